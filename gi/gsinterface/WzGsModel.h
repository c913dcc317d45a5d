#pragma once
// The graphics model that caches what drawables draw. The interface holds what
// the database asks of it; the graphics system's model derives from it.

#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzGiDrawable;
class WzGiPathNode;

class WzGsModel : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGsModel)

    // Highlights (or ends the highlight of) the drawable at the end of the
    // path, the innermost link being the one given.
    virtual void highlight(const WzGiPathNode& path, bool bDoIt) = 0;
    // A drawable joined or left a parent (an entity moved between blocks);
    // nothing here.
    virtual void onAdded(WzGiDrawable* /*pAdded*/, WzGiDrawable* /*pParent*/) {}
    virtual void onRemoved(WzGiDrawable* /*pRemoved*/, WzGiDrawable* /*pParent*/) {}
    // Whether lights inside blocks light the drawing (LIGHTSINBLOCKS).
    virtual void enableLightsInBlocks(bool /*enable*/) {}
    virtual bool lightsInBlocksEnabled() const { return true; }

protected:
    WzGsModel() = default;
};

using WzGsModelPtr = WzSmartPtr<WzGsModel>;
