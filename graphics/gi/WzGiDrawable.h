#pragma once
// Base of everything that can draw itself. Only the part the database object
// base needs is declared so far; the drawing operations join it with the
// graphics interface.

#include <cstdint>

#include "runtime/WzRxObject.h"

class WzGsNode;
class WzDbStub;
class WzGiDrawableTraits;
class WzGiWorldDraw;

class WzGiDrawable : public WzRxObject
{
public:
    // Kinds answered by drawableType.
    enum DrawableType : std::int32_t
    {
        kGeometry = 0,
    };

    virtual DrawableType drawableType() const { return kGeometry; }
    // The attribute step before drawing: hands the drawable's traits over and
    // answers its drawable flags (0 for a drawable that sets none).
    virtual std::uint32_t setAttributes(WzGiDrawableTraits*) { return 0; }
    // Draws into the context; true when nothing depends on the viewport.
    virtual bool worldDraw(WzGiWorldDraw*) { return true; }
    // Whether the drawable lives in a database (it then has an id).
    virtual bool isPersistent() const = 0;
    // The drawable's id stub, or null when it is not persistent.
    virtual WzDbStub* id() const = 0;
    // The graphics cache node kept for the drawable (not owned).
    virtual void setGsNode(WzGsNode* pNode) = 0;
    virtual WzGsNode* gsNode() const = 0;

protected:
    WzGiDrawable() = default;
};
