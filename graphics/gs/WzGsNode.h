#pragma once
// The graphics cache node of a drawable. Only what a drawable tells its node is
// declared so far; the cache itself belongs to the graphics system.

class WzGsNode
{
public:
    virtual ~WzGsNode() = default;
    // The drawable the node caches is being destroyed: the node must forget it.
    virtual void drawableDestroyed() = 0;
};
