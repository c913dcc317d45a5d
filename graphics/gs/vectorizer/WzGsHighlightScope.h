#pragma once
// Carries highlighting into the display of one graphics node: the branch of
// the highlighted path that matches the node becomes the vectorizer's current
// branch, and the vectorizer's highlighted bit is set for the node as a whole
// (or cleared when the branch's markers or children decide further down).
// Everything is put back when the scope ends, on every path out.

#include "graphics/gs/cache/WzGsMarkerBranch.h"

class WzGsCacheVectorizer;
class WzGsNode;

class WzGsHighlightScope
{
public:
    // pOwnBranch: the branch the node keeps of its own, which wins over the
    // one found below the vectorizer's current branch (null: none).
    WzGsHighlightScope(WzGsNode& node, WzGsCacheVectorizer& vectorizer, WzGsMarkerBranch* pOwnBranch = nullptr);
    ~WzGsHighlightScope();
    WzGsHighlightScope(const WzGsHighlightScope&) = delete;
    WzGsHighlightScope& operator=(const WzGsHighlightScope&) = delete;

    bool isActive() const noexcept { return m_active; }
    // The node was marked highlighted for the scope's duration.
    bool markedNode() const noexcept { return m_markedNode; }

private:
    WzGsNode& m_node;
    WzGsCacheVectorizer& m_vect;
    WzGsMarkerBranch::Ptr m_savedBranch;
    bool m_savedHighlighted;
    bool m_active = false;
    bool m_markedNode = false;
    bool m_branchCleared = false;
};
