#pragma once
// The graphics model that caches what drawables draw. Only what the database
// asks of it so far is declared; the model itself belongs to the graphics
// system.

class WzGiDrawable;
class WzGiPathNode;

class WzGsModel
{
public:
    virtual ~WzGsModel() = default;
    // Highlights (or ends the highlight of) the drawable at the end of the
    // path, the innermost link being the one given.
    virtual void highlight(const WzGiPathNode& path, bool bDoIt) = 0;
    // A drawable joined or left a parent (an entity moved between blocks);
    // nothing here.
    virtual void onAdded(WzGiDrawable* /*pAdded*/, WzGiDrawable* /*pParent*/) {}
    virtual void onRemoved(WzGiDrawable* /*pRemoved*/, WzGiDrawable* /*pParent*/) {}
};
