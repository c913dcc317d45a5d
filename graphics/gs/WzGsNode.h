#pragma once
// The graphics cache node of a drawable. Only what a drawable tells its node is
// declared so far; the cache itself belongs to the graphics system.

class WzGsModel;

class WzGsNode
{
public:
    virtual ~WzGsNode() = default;
    // The model the node belongs to (null while it belongs to none).
    virtual WzGsModel* model() const { return nullptr; }
    // The drawable the node caches is being destroyed: the node must forget it.
    virtual void drawableDestroyed() = 0;
};
