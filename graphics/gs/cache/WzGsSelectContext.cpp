/*
 * Passes nested-contents selection on to a block reference node, and keeps the visitor's shape and
 * recording transform matched to the space being selected. Both scopes change the visitor when
 * built and restore it when destroyed, so they must end in reverse order of creation.
 */
#include "graphics/gs/cache/WzGsSelectContext.h"

#include "geometry/spatialindex/WzSiShapes.h"
#include "graphics/gs/cache/WzGsSelection.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"

bool WzGsSelectContext::dispatchNested(WzGsNode& node)
{
    auto* pReference = dynamic_cast<WzGsBlockReferenceNode*>(&node);
    return pReference && pReference->selectNested(m_vectorizer, m_pDrawable, m_visitor, m_mode);
}

const WzSiShape* WzGsSelectContext::shape() const noexcept { return m_visitor.shape(); }

void WzGsSelectContext::setShape(const WzSiShape* pShape) noexcept { m_visitor.setShape(pShape); }

void WzGsSelectContext::select(WzGsEntityNode& node) { m_visitor.visit(&node, false); }

WzGsSelectRecordingScope::WzGsSelectRecordingScope(WzSiSelectVisitor& visitor, const WzGeMatrix3d& placement)
    : m_visitor(visitor), m_pSaved(std::make_unique<WzGeMatrix3d>(visitor.recordingToWorld()))
{
    m_visitor.setRecordingToWorld(*m_pSaved * placement);
}

WzGsSelectRecordingScope::~WzGsSelectRecordingScope() { m_visitor.setRecordingToWorld(*m_pSaved); }

WzGsSelectShapeScope::WzGsSelectShapeScope(WzGsSelectContext& context, const WzGeMatrix3d& toSpace)
    : m_context(context), m_pSaved(context.shape())
{
    // The result may rest on m_holder, so it must not be used after this scope ends. With no shape
    // set, the visitor stays without one.
    if (m_pSaved) m_context.setShape(WzSi::transformedShape(*m_pSaved, m_holder, toSpace));
}

WzGsSelectShapeScope::~WzGsSelectShapeScope() { m_context.setShape(m_pSaved); }
