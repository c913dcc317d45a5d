#pragma once
// What a conveyor node may ask about the drawing in progress: the state of the
// vectorizer that drives the chain. Not a runtime object. Also the deviation
// source a node reads its curve tolerances from.

#include <cstdint>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzGiContext;
class WzGiDrawable;
class WzGiSubEntityTraits;
class WzGiSubEntityTraitsData;
class WzGiDrawableDesc;
class WzGiViewport;
class WzGsView;
class WzRxObject;
class WzGiPathNode;

// Kinds of deviation asked for.
enum WzGiDeviationType : std::int32_t
{
    kWzGiMaxDevForCircle = 0,
    kWzGiMaxDevForCurve = 1,
    kWzGiMaxDevForBoundary = 2,
    kWzGiMaxDevForIsoline = 3,
    kWzGiMaxDevForFacet = 4,
};

// A lineweight override in force while drawing: flag 1 carries a lineweight
// scale (with the pixel width derived from it), flag 2 two line style codes.
// The neutral entry changes nothing.
struct WzGiLineweightOverrideEntry
{
    std::uint32_t flags = 0;
    double scale = 1.0;
    double pixelWidth = 1.0;
    std::uint32_t lineStyleCode1 = 2;
    std::uint32_t lineStyleCode2 = 2;
};

class WzGiDeviation
{
public:
    virtual ~WzGiDeviation() = default;
    // The deviation of a kind at a point on the curve.
    virtual double deviation(std::int32_t deviationType, const WzGePoint3d& pointOnCurve) const = 0;
};

class WzGiConveyorContext
{
public:
    virtual ~WzGiConveyorContext() = default;
    // 1-9
    virtual WzGiContext& giContext() const = 0;
    virtual WzGiSubEntityTraits& subEntityTraits() const = 0;
    virtual const WzGiSubEntityTraitsData& effectiveTraits() const = 0;
    // Pushes every field through the traits setters.
    virtual void setEffectiveTraits(const WzGiSubEntityTraitsData& traits, const WzGeVector3d* pFillNormal = nullptr) = 0;
    // Whether geometry with the current effective traits is drawn: true
    // unless the traits record is hidden or frozen (the owner answers).
    virtual bool effectivelyVisible() const = 0;
    virtual const WzGiDrawableDesc* currentDrawableDesc() const = 0;
    virtual const WzGiDrawable* currentDrawable() const = 0;
    virtual const WzGiViewport* giViewport() const = 0;
    virtual const WzGsView* gsView() const = 0;
    // 10, 11: called before each primitive leaves the owner, and before a text.
    virtual void onTraitsModified() {}
    virtual void onTextProcessing(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&) {}
    // 12-14
    virtual bool regenAbort() const = 0;
    virtual const WzGiPathNode* currentGiPath() const = 0;
    virtual const WzGiDeviation& eyeDeviation() const = 0;
    // 15, 16: sub-objects of the owner's model-to-view node.
    virtual WzRxObject* modelToViewNodePart1() const { return nullptr; }
    virtual WzRxObject* modelToViewNodePart2() const { return nullptr; }
    // 17, 18
    virtual const WzGeMatrix3d& modelToWorldForNode() const = 0;
    virtual const WzGeMatrix3d& worldToModelForNode() const = 0;
    // 19-21
    virtual std::uint32_t reservedQuery19() const { return 0; }
    // The owner's mode flags.
    virtual std::uint32_t contextFlags() const { return 0; }
    virtual double reservedScale21() const { return 1.0; }
    // The lineweight override in force, or null when there is none.
    virtual const WzGiLineweightOverrideEntry* lineweightOverride() const { return nullptr; }
};
