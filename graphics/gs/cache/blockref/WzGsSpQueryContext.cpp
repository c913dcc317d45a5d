/*
 * Runs a block reference's own query when its marker is met during a spatial query, passing on the
 * same shape, tolerance and visitor.
 */
#include "graphics/gs/cache/blockref/WzGsSpQueryContext.h"

#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"

bool WzGsSpQueryContext::dispatchNested(WzGsNode& node)
{
    auto* pReference = dynamic_cast<WzGsBlockReferenceNode*>(&node);
    if (!pReference) return false;
    // Back to the outer reference's block on every way out.
    struct Back
    {
        // A reference, so the destructor restores the context's own field.
        WzGsBlockNode*& pCurrent;
        WzGsBlockNode* pSaved;
        ~Back() { pCurrent = pSaved; }
    } back{m_pBlockNode, m_pBlockNode};
    m_pBlockNode = pReference->blockNode();
    pReference->spatialQueryNested(m_shape, m_tol, m_visitor);
    return true;
}
