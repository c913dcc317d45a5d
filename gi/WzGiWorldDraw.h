#pragma once
// The draw contexts a drawable is handed: what is common to world and
// viewport drawing, and what each adds. A context lives for one call and is
// never owned by the drawable.

#include <cstdint>

#include "gi/WzGiGeometry.h"
#include "gi/WzGiPathNode.h"

class WzGiContext;
class WzGiSubEntityTraits;
class WzGiViewport;

// Regeneration types answered by regenType.
enum WzGiRegenType : std::int32_t
{
    kWzGiStandardDisplay = 2,
    kWzGiObliqueExtentsCalc = 4,
    kWzGiForProxyGraphics = 6,
    kWzGiForExtents = 7,
};

class WzGiCommonDraw : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiCommonDraw)

    virtual WzGiRegenType regenType() const = 0;
    // True once the drawable should stop drawing.
    virtual bool regenAbort() const = 0;
    virtual WzGiSubEntityTraits& subEntityTraits() const = 0;
    virtual WzGiGeometry* rawGeometry() const = 0;
    virtual bool isDragging() const = 0;
    virtual double deviation(std::int32_t deviationType, const WzGePoint3d& pointOnCurve) const = 0;
    virtual std::uint32_t numberOfIsolines() const = 0;
    virtual WzGiContext* context() = 0;
    virtual const WzGiPathNode* currentGiPath() const = 0;
    virtual bool displayModelerSilhouettes() const = 0;
};

class WzGiWorldDraw : public WzGiCommonDraw
{
    WZ_RX_DECLARE_MEMBERS(WzGiWorldDraw)

    virtual WzGiWorldGeometry& geometry() const = 0;
};

class WzGiViewportDraw : public WzGiCommonDraw
{
    WZ_RX_DECLARE_MEMBERS(WzGiViewportDraw)

    virtual WzGiViewport& viewport() const = 0;
    virtual WzGiViewportGeometry& geometry() const = 0;
    // Number of the drawing pass.
    virtual std::uint32_t sequenceNumber() const = 0;
    virtual bool isValidId(std::uint32_t viewportId) const = 0;
    virtual WzDbObjectId viewportObjectId() const = 0;
};
