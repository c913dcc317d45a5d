#pragma once
// What a block reference node's spatial query hands down its own recording:
// a nested-contents marker reached for the view dispatches the reference's
// query of its contents and attributes, whose nodes go to the query's
// visitor. While one reference answers, the context names its block node.

#include "geometry/base/WzGeTolerance.h"
#include "graphics/gs/cache/WzGsDisplayContext.h"

class WzGsBlockNode;
class WzGsViewImpl;
class WzSiShape;
class WzSiVisitor;

class WzGsSpQueryContext : public WzGsBaseContext
{
public:
    WzGsSpQueryContext(WzGsViewImpl* pView, const WzSiShape& shape, const WzGeTolerance& tol,
                       WzSiVisitor& visitor) noexcept
        : m_pView(pView), m_shape(shape), m_tol(tol), m_visitor(visitor)
    {
    }
    // The block reference node's query below its marker (true); false for
    // any other node.
    bool dispatchNested(WzGsNode& node) override;
    // Off layers' markers are not followed.
    bool hasFlag2() const override { return false; }

    WzGsViewImpl* view() const noexcept { return m_pView; }
    const WzSiShape& shape() const noexcept { return m_shape; }
    const WzGeTolerance& tolerance() const noexcept { return m_tol; }
    WzSiVisitor& visitor() const noexcept { return m_visitor; }
    // The block node of the reference answering (null outside a dispatch).
    WzGsBlockNode* blockNode() const noexcept { return m_pBlockNode; }

private:
    WzGsViewImpl* m_pView;
    const WzSiShape& m_shape;
    WzGeTolerance m_tol;
    WzSiVisitor& m_visitor;
    WzGsBlockNode* m_pBlockNode = nullptr;
};
