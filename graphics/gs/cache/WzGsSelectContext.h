#pragma once
// What a block reference node's selection hands down its own recording: a
// nested-contents marker reached while the recording is played for
// selection dispatches the node's selection of its contents and attributes,
// whose nodes go to the selection's visitor.

#include <cstdint>
#include <memory>

#include "graphics/gs/cache/WzGsDisplayContext.h"

class WzGeMatrix3d;
class WzGiDrawable;
class WzGsEntityNode;
class WzSiSelectVisitor;
class WzSiShape;

class WzGsSelectContext : public WzGsBaseContext
{
public:
    WzGsSelectContext(WzGsCacheVectorizer& vectorizer, WzGiDrawable* pDrawable, WzSiSelectVisitor& visitor,
                      std::int32_t mode) noexcept
        : m_vectorizer(vectorizer), m_pDrawable(pDrawable), m_visitor(visitor), m_mode(mode)
    {
    }
    // The block reference node's selection below its marker; false for any
    // other node.
    bool dispatchNested(WzGsNode& node) override;
    // Off layers' parts are not selected.
    bool hasFlag2() const override { return false; }

    WzGsCacheVectorizer& vectorizer() const noexcept { return m_vectorizer; }
    WzGiDrawable* drawable() const noexcept { return m_pDrawable; }
    WzSiSelectVisitor& visitor() const noexcept { return m_visitor; }
    std::int32_t mode() const noexcept { return m_mode; }
    // The visitor's shape, in the space of the nodes being selected.
    const WzSiShape* shape() const noexcept;
    void setShape(const WzSiShape* pShape) noexcept;
    // One node of the contents is selected as the visitor selects it.
    void select(WzGsEntityNode& node);

private:
    WzGsCacheVectorizer& m_vectorizer;
    WzGiDrawable* m_pDrawable;
    WzSiSelectVisitor& m_visitor;
    std::int32_t m_mode;
};

// The recordings below lie in a space placed in the one the visitor's
// recordings lay in (a shared definition's, an array's first cell moved to
// another cell), for a scope.
class WzGsSelectRecordingScope
{
public:
    WzGsSelectRecordingScope(WzSiSelectVisitor& visitor, const WzGeMatrix3d& placement);
    ~WzGsSelectRecordingScope();
    WzGsSelectRecordingScope(const WzGsSelectRecordingScope&) = delete;
    WzGsSelectRecordingScope& operator=(const WzGsSelectRecordingScope&) = delete;

private:
    WzSiSelectVisitor& m_visitor;
    std::unique_ptr<WzGeMatrix3d> m_pSaved;
};

// The visitor's shape taken into another space for a scope (the inverse of
// what places that space in the one the shape is in), and back on every
// way out.
class WzGsSelectShapeScope
{
public:
    WzGsSelectShapeScope(WzGsSelectContext& context, const WzGeMatrix3d& toSpace);
    ~WzGsSelectShapeScope();
    WzGsSelectShapeScope(const WzGsSelectShapeScope&) = delete;
    WzGsSelectShapeScope& operator=(const WzGsSelectShapeScope&) = delete;

private:
    WzGsSelectContext& m_context;
    const WzSiShape* m_pSaved;
    std::unique_ptr<WzSiShape> m_holder;
};
