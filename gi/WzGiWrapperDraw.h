/*
 * Forwards each virtual of a draw context to another context held by reference, so a subclass
 * changes what it overrides and the drawable gets the wrapped answers elsewhere. The template
 * carries what world and viewport drawing share, and two concrete classes add the calls that
 * belong to one kind. Nothing is cached: an answer is fetched from the wrapped context at the time
 * of the call.
 */
#pragma once
// Draw contexts that hand every question on to the context they wrap; a
// class that watches a drawing overrides the geometry and traits it hands
// out and keeps the rest of the wrapped context.

#include "gi/WzGiViewport.h"
#include "gi/WzGiWorldDraw.h"

// TBase: WzGiWorldDraw or WzGiViewportDraw.
template <class TBase>
class WzGiWrapperCommonDrawT : public TBase
{
public:
    using Wrapped = TBase;
    explicit WzGiWrapperCommonDrawT(TBase& wrapped) noexcept : m_wrapped(wrapped) {}
    TBase& wrappedDraw() const noexcept { return m_wrapped; }

    WzGiRegenType regenType() const override { return m_wrapped.regenType(); }
    bool regenAbort() const override { return m_wrapped.regenAbort(); }
    WzGiSubEntityTraits& subEntityTraits() const override { return m_wrapped.subEntityTraits(); }
    // Forwarded separately from geometry(). A subclass that puts its own geometry in place has to
    // override both, or a drawable that asks through the other one draws straight into the wrapped
    // geometry.
    WzGiGeometry* rawGeometry() const override { return m_wrapped.rawGeometry(); }
    bool isDragging() const override { return m_wrapped.isDragging(); }
    double deviation(std::int32_t deviationType, const WzGePoint3d& pointOnCurve) const override
    {
        return m_wrapped.deviation(deviationType, pointOnCurve);
    }
    std::uint32_t numberOfIsolines() const override { return m_wrapped.numberOfIsolines(); }
    WzGiContext* context() override { return m_wrapped.context(); }
    const WzGiPathNode* currentGiPath() const override { return m_wrapped.currentGiPath(); }
    bool displayModelerSilhouettes() const override { return m_wrapped.displayModelerSilhouettes(); }

private:
    // Not owned, so the wrapped context must outlive the wrapper. A reference cannot be reseated,
    // which also rules out assigning one wrapper to another.
    TBase& m_wrapped;
};

class WzGiWrapperWorldDraw : public WzGiWrapperCommonDrawT<WzGiWorldDraw>
{
public:
    using WzGiWrapperCommonDrawT<WzGiWorldDraw>::WzGiWrapperCommonDrawT;
    WzGiWorldGeometry& geometry() const override { return wrappedDraw().geometry(); }
};

class WzGiWrapperViewportDraw : public WzGiWrapperCommonDrawT<WzGiViewportDraw>
{
public:
    using WzGiWrapperCommonDrawT<WzGiViewportDraw>::WzGiWrapperCommonDrawT;
    WzGiViewport& viewport() const override { return wrappedDraw().viewport(); }
    WzGiViewportGeometry& geometry() const override { return wrappedDraw().geometry(); }
    std::uint32_t sequenceNumber() const override { return wrappedDraw().sequenceNumber(); }
    bool isValidId(std::uint32_t viewportId) const override { return wrappedDraw().isValidId(viewportId); }
    WzDbObjectId viewportObjectId() const override { return wrappedDraw().viewportObjectId(); }
};
