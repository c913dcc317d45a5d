#pragma once
// Draw contexts that list what a drawable draws instead of drawing it: their
// queries are the vectorizer's (except dragging), primitives are ignored,
// model transforms stack, and each nested drawable goes to a callback. Block
// contents and container children are listed through them.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiWorldDraw.h"

// The geometry a display container hands to its drawable: primitives are
// ignored, nested drawables go to the container, model transforms stack.
template <class TGeometry>
class WzGsListingGeometry : public TGeometry
{
public:
    using DrawFn = void (*)(void* pData, WzGiDrawable* pDrawable);
    WzGsListingGeometry(DrawFn fn, void* pData) : m_fn(fn), m_pData(pData) {}

    WzGeMatrix3d getModelToWorldTransform() const override
    {
        return m_stack.empty() ? WzGeMatrix3d() : m_stack.back();
    }
    WzGeMatrix3d getWorldToModelTransform() const override { return getModelToWorldTransform().inverse(); }
    void pushModelTransform(const WzGeMatrix3d& xfm) override
    {
        m_stack.push_back(m_stack.empty() ? xfm : m_stack.back() * xfm);
    }
    void pushModelTransform(const WzGeVector3d& normal) override
    {
        pushModelTransform(WzGeMatrix3d::planeToWorld(normal));
    }
    void popModelTransform() override
    {
        if (!m_stack.empty()) m_stack.pop_back();
    }
    void draw(WzGiDrawable* pDrawable) override
    {
        if (pDrawable) m_fn(m_pData, pDrawable);
    }

private:
    DrawFn m_fn;
    void* m_pData;
    std::vector<WzGeMatrix3d> m_stack;
};

// Draw contexts whose queries are the vectorizer's (except dragging).
template <class TBase, class TGeometry>
class WzGsListingDraw : public TBase
{
public:
    WzGsListingDraw(WzGiWorldDraw& forward, typename WzGsListingGeometry<TGeometry>::DrawFn fn, void* pData)
        : m_forward(forward), m_geometry(fn, pData)
    {
    }
    WzGiRegenType regenType() const override { return m_forward.regenType(); }
    bool regenAbort() const override { return m_forward.regenAbort(); }
    WzGiSubEntityTraits& subEntityTraits() const override { return m_forward.subEntityTraits(); }
    WzGiGeometry* rawGeometry() const override { return &m_geometry; }
    bool isDragging() const override { return false; }
    double deviation(std::int32_t type, const WzGePoint3d& p) const override { return m_forward.deviation(type, p); }
    std::uint32_t numberOfIsolines() const override { return m_forward.numberOfIsolines(); }
    WzGiContext* context() override { return m_forward.context(); }
    const WzGiPathNode* currentGiPath() const override { return m_forward.currentGiPath(); }
    bool displayModelerSilhouettes() const override { return m_forward.displayModelerSilhouettes(); }

protected:
    WzGiWorldDraw& m_forward;
    mutable WzStaticRxObject<WzGsListingGeometry<TGeometry>> m_geometry;
};

class WzGsWorldListingDraw : public WzGsListingDraw<WzGiWorldDraw, WzGiDummyWorldGeometry>
{
public:
    using WzGsListingDraw::WzGsListingDraw;
    WzGiWorldGeometry& geometry() const override { return m_geometry; }
};

class WzGsViewportListingDraw : public WzGsListingDraw<WzGiViewportDraw, WzGiDummyViewportGeometry>
{
public:
    using WzGsListingDraw::WzGsListingDraw;
    WzGiViewportGeometry& geometry() const override { return m_geometry; }
    WzGiViewport& viewport() const override { return *WzGiDummyViewport::instance(); }
    std::uint32_t sequenceNumber() const override { return 0; }
    bool isValidId(std::uint32_t) const override { return false; }
    WzDbObjectId viewportObjectId() const override { return WzDbObjectId(); }
};

