#pragma once
// Base of everything that can draw itself: the attribute step, world and
// viewport drawing, identity and the graphics-cache node, in slot order.
// The public steps (setAttributes, worldDraw, viewportDraw,
// viewportDrawLogicalFlags, drawableFlags) ask the drawable overrules first;
// classes override the "sub" steps.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxOverrule.h"

class WzGsCache;
class WzGiDrawableTraits;
class WzGiWorldDraw;
class WzGiViewportDraw;
class WzGeExtents3d;
class WzGiContext;

// Where a drawn box is asked for (WzGiDrawable::drawnBox): what a
// drawable's drawing takes from beyond its own data.
struct WzGiDrawnBoxQuery
{
    // The context the drawable would be drawn in (fonts, text extents);
    // null when there is none.
    WzGiContext* pContext = nullptr;
    // Inside a block reference's drawing: the layer that entities on layer
    // 0 take and the linetype ByBlock takes; null at the top level.
    WzDbObjectId inheritedLayerId;
    WzDbObjectId inheritedLinetypeId;
    // Answered: a drawable whose drawing charges the context's work budget
    // (see WzGiContext::chargeDraw) names what the count depends on beyond
    // the view (a block reference: its block and what it passes on), so that
    // drawables naming the same ids are known to charge the same count. Null
    // for one that charges nothing; one that cannot name it answers no box.
    mutable WzDbObjectId chargedAs[3];
    // Set by an asker that leaves out only what it has seen charge: asked
    // by a drawable that names chargedAs before it works out its box, false
    // when no count is known for what it names yet (the drawable then
    // answers none at once: it is drawn, and its count seen).
    bool (*pCountKnown)(const WzGiDrawnBoxQuery& query) = nullptr;
    const void* pAsker = nullptr;
};

class WzGiDrawable : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiDrawable)

    // Kinds answered by drawableType (a light answers its light type).
    enum DrawableType : std::int32_t
    {
        kGeometry = 0,
        kSun = 1,
        kSolidBackground = 5,
        kGradientBackground = 6,
        kImageBackground = 7,
        kSkyBackground = 11,
        kImageBasedLightingBackground = 12,
    };

    // Bits of the attribute flags answered by setAttributes.
    enum SetAttributesFlags : std::uint32_t
    {
        kDrawableNone = 0,
        kDrawableIsAnEntity = 0x1,
        kDrawableUsesNesting = 0x2,       // drawn when its layer is off, not when frozen
        kDrawableIsCompoundObject = 0x4,  // by-block values inside resolve against it
        kDrawableIsInvisible = 0x10,
        kDrawableIsModelerGeometry = 0x40,
        kDrawableIsDimension = 0x80,      // with 0x1 and 0x4
        kDrawableRaisesToParent = 0x100,  // passed up to the enclosing drawable
        kDrawableIsExternalReference = 0x2000,
    };

    // 1
    virtual DrawableType drawableType() const { return kGeometry; }
    // 2
    virtual std::uint32_t setAttributes(WzGiDrawableTraits* pTraits);
    // 3: true when drawn completely, false when viewportDraw must follow.
    virtual bool worldDraw(WzGiWorldDraw* pWd);
    // 4
    virtual void viewportDraw(WzGiViewportDraw* pVd);
    // 5: whether the drawable lives in a database (it then has an id).
    virtual bool isPersistent() const = 0;
    // 6: the id of a persistent drawable, null otherwise.
    virtual WzDbObjectId id() const = 0;
    // 7, 8: what the graphics system caches for the drawable (not owned): a
    // node of some model or another kind of cache. Code that needs a node
    // takes it with WzGsNode::ofDrawable.
    virtual void setGsNode(WzGsCache* pCache) = 0;
    virtual WzGsCache* gsNode() const = 0;
    // 9
    virtual std::uint32_t viewportDrawLogicalFlags(WzGiViewportDraw* pVd);
    // 10: 35 "Invalid extents" without touching the box unless the class
    // knows its extents.
    virtual WzResult bounds(WzGeExtents3d& extents) const;
    // 11
    virtual std::uint32_t drawableFlags();
    // A box sure to hold every point the drawable's own drawing produces,
    // under any view, in the coordinates it draws in (world coordinates at
    // the top level, the block's inside a block); false when there is none
    // to be sure of (or an overrule changes the drawing). Cheap, and never
    // smaller than what is drawn: a measuring pass leaves out what cannot
    // widen the extents gathered so far.
    bool drawnBox(WzGeExtents3d& box) const;
    bool drawnBox(WzGeExtents3d& box, const WzGiDrawnBoxQuery& query) const;
    // 12-16: the class's own behaviour.
    virtual std::uint32_t subSetAttributes(WzGiDrawableTraits*) { return 0; }
    virtual bool subWorldDraw(WzGiWorldDraw*) { return true; }
    virtual void subViewportDraw(WzGiViewportDraw*) {}
    virtual std::uint32_t subViewportDrawLogicalFlags(WzGiViewportDraw*) { return 0; }
    // The low four bits of the class descriptor's custom flags.
    virtual std::uint32_t subDrawableFlags();
    // The class's own drawnBox (false: none).
    virtual bool subDrawnBox(WzGeExtents3d&, const WzGiDrawnBoxQuery&) const { return false; }

protected:
    WzGiDrawable() = default;
};

using WzGiDrawablePtr = WzSmartPtr<WzGiDrawable>;

// Changes what drawables of a class do when drawn. Attached to a class
// descriptor's drawable list (kind 0) and asked in list order while the
// runtime's overruling switch is on; each operation's base passes the call
// on to the next applicable overrule or to the drawable's own step.
class WzGiDrawableOverrule : public WzRxOverrule
{
    WZ_RX_DECLARE_MEMBERS(WzGiDrawableOverrule)

    static constexpr unsigned kListKind = 0;

    bool isApplicable(const WzRxObject*) const override { return true; }
    virtual std::uint32_t setAttributes(WzGiDrawable* pSubject, WzGiDrawableTraits* pTraits);
    virtual bool worldDraw(WzGiDrawable* pSubject, WzGiWorldDraw* pWd);
    virtual void viewportDraw(WzGiDrawable* pSubject, WzGiViewportDraw* pVd);
    virtual std::uint32_t viewportDrawLogicalFlags(WzGiDrawable* pSubject, WzGiViewportDraw* pVd);
    virtual std::uint32_t drawableFlags(WzGiDrawable* pSubject);
};
