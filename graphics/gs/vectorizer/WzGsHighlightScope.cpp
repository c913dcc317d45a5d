/*
 * Matches one graphics node against the vectorizer's current highlight branch while the node is
 * drawn. The constructor looks up the child branch for the drawable at the head of the description
 * path, then settles the branch and the highlighted bit; the destructor puts back what was
 * changed. Scopes must end in reverse order of creation, since each saves the state its enclosing
 * scope had set.
 */
#include "graphics/gs/vectorizer/WzGsHighlightScope.h"

#include "gi/WzGiPathNode.h"
#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"

WzGsHighlightScope::WzGsHighlightScope(WzGsNode& node, WzGsCacheVectorizer& vectorizer, WzGsMarkerBranch* pOwnBranch)
    : m_node(node), m_vect(vectorizer), m_savedHighlighted(vectorizer.isHighlighted())
{
    WzGsMarkerBranch* pCurrent = m_vect.highlightBranch();
    const WzGiPathNode* pDesc = m_vect.drawableDescHead();
    WzGsMarkerBranch* pChild = nullptr;
    if (pCurrent && pDesc)
    {
        const WzDbObjectId id = pDesc->persistentDrawableId();
        // A drawable with a null persistent id can only be matched by its transient pointer.
        pChild = !id.isNull() ? pCurrent->findChild(id) : pCurrent->findChild(pDesc->transientDrawable());
    }
    const bool nodeHighlighted = m_node.isHighlighted();
    const bool nested = m_node.isReference();
    m_active = m_savedHighlighted || nodeHighlighted || pChild;
    if (!m_active)
    {
        // A nested level without a matching child highlights nothing.
        if (pCurrent && nested)
        {
            m_savedBranch = pCurrent;
            m_branchCleared = true;
            m_vect.setHighlightBranch(nullptr);
        }
        return;
    }

    bool highlighted = true;
    // An inherited highlighted bit is not enough: when neither the node nor a child branch asks
    // for highlighting, the bit goes off. Below a parent, a node's own highlighting also counts
    // only if the vectorizer was already highlighted.
    if ((pDesc && pDesc->parent() && !m_savedHighlighted) || (!nodeHighlighted && !pChild))
        highlighted = false;
    else if (!nodeHighlighted && nested && pChild && !pChild->hasMarkers() && !pChild->hasChildren())
    {
        // The whole reference is highlighted: its subtree is marked for the
        // scope so that nested nodes draw highlighted without branches.
        m_node.highlight(true, true);
        m_markedNode = true;
    }

    m_savedBranch = pCurrent;
    WzGsMarkerBranch* pBranch = pOwnBranch ? pOwnBranch : pChild;
    m_vect.setHighlightBranch(pBranch);
    if (pBranch)
    {
        // Children decide below a node that holds nested nodes only; markers
        // decide per primitive.
        if (pBranch->hasChildren() && !nested) highlighted = false;
        if (pBranch->hasMarkers()) highlighted = false;
    }
    m_vect.setHighlighted(highlighted);
}

WzGsHighlightScope::~WzGsHighlightScope()
{
    if (m_active)
    {
        m_vect.setHighlighted(m_savedHighlighted);
        m_vect.setHighlightBranch(m_savedBranch.get());
        if (m_markedNode) m_node.highlight(false, false);
    }
    else if (m_branchCleared)
        m_vect.setHighlightBranch(m_savedBranch.get());
}
