/*
 * Lets a layer record draw itself while only its traits are kept. The record is handed one of two
 * nested draw contexts, which forward questions about regeneration, context and viewport to the
 * served vectorizer. Setters write into m_data, and getters for traits a layer does not carry read
 * the served vectorizer's current traits. With no vectorizer served, contexts and getters fall
 * back to fixed defaults, so setServed() belongs before the layer draws.
 */
#include "graphics/vectorizer/WzGiLayerTraitsTaker.h"

#include "graphics/vectorizer/WzGiBaseVectorizer.h"

// The taker's draw contexts: they draw nothing and answer the served
// vectorizer's regeneration type, abort test, context and viewport.
class WzGiLayerTraitsTaker::WorldDraw : public WzGiDummyWorldDraw
{
public:
    explicit WorldDraw(WzGiLayerTraitsTaker& taker) : WzGiDummyWorldDraw(taker), m_taker(taker) {}
    // Counting does nothing because the taker owns this context and deletes it in its destructor;
    // a smart pointer to it must not outlive the taker.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    WzGiRegenType regenType() const override
    {
        return m_taker.served() ? m_taker.served()->regenType() : kWzGiStandardDisplay;
    }
    bool regenAbort() const override { return m_taker.served() && m_taker.served()->regenAbort(); }
    WzGiContext* context() override
    {
        // Without a served vectorizer a shared dummy context is answered.
        return m_taker.served() ? m_taker.served()->context() : DummyContext::instance();
    }

private:
    WzGiLayerTraitsTaker& m_taker;
};

class WzGiLayerTraitsTaker::ViewportDraw : public WzGiDummyViewportDraw
{
public:
    explicit ViewportDraw(WzGiLayerTraitsTaker& taker) : WzGiDummyViewportDraw(taker), m_taker(taker) {}
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    WzGiRegenType regenType() const override
    {
        return m_taker.served() ? m_taker.served()->regenType() : kWzGiStandardDisplay;
    }
    bool regenAbort() const override { return m_taker.served() && m_taker.served()->regenAbort(); }
    WzGiContext* context() override
    {
        return m_taker.served() ? m_taker.served()->context() : DummyContext::instance();
    }
    WzGiViewport& viewport() const override
    {
        // The taker's own viewport wins even when a vectorizer is served. It is read at each call,
        // not in the constructor, because WzGiLayerTraitsTakerView sets it only after this context
        // has been made.
        if (m_taker.m_pOwnViewport) return *m_taker.m_pOwnViewport;
        return m_taker.served() ? m_taker.served()->viewport() : WzGiDummyViewportDraw::viewport();
    }
    std::uint32_t sequenceNumber() const override
    {
        return m_taker.served() ? m_taker.served()->sequenceNumber() : 0;
    }
    // Unserved, no id is valid, just as the sequence number is 0 and the viewport id is null.
    bool isValidId(std::uint32_t id) const override { return m_taker.served() && m_taker.served()->isValidId(id); }
    WzDbObjectId viewportObjectId() const override
    {
        return m_taker.served() ? m_taker.served()->viewportObjectId() : WzDbObjectId();
    }

private:
    WzGiLayerTraitsTaker& m_taker;
};

WzGiLayerTraitsTaker::WzGiLayerTraitsTaker()
    : m_pWorldDraw(new WorldDraw(*this)), m_pViewportDraw(new ViewportDraw(*this))
{
}

WzGiLayerTraitsTaker::~WzGiLayerTraitsTaker()
{
    // Both contexts hold a reference to this taker, so they go before its members do.
    delete m_pViewportDraw;
    delete m_pWorldDraw;
}

WzGiWorldDraw& WzGiLayerTraitsTaker::worldDraw() noexcept
{
    return *m_pWorldDraw;
}

WzGiViewportDraw& WzGiLayerTraitsTaker::viewportDraw() noexcept
{
    return *m_pViewportDraw;
}

const WzGiSubEntityTraitsData* WzGiLayerTraitsTaker::servedTraits() const noexcept
{
    // Points at the live traits of the served vectorizer, not at a copy, so the getters below
    // answer what is current at the moment of the call.
    return m_pServed ? &m_pServed->traitsData() : nullptr;
}

void WzGiLayerTraitsTaker::setPlotStyleName(std::int32_t type, const WzDbObjectId& id)
{
    m_data.m_plotStyleNameType = type;
    m_data.m_plotStyleNameId = id;
}

// The two base classes declare this setter with different parameter types, by reference and by
// value. Both overloads must fill the same two fields, whichever interface the layer record draws
// through.
void WzGiLayerTraitsTaker::setPlotStyleName(std::int32_t type, WzDbObjectId id)
{
    m_data.m_plotStyleNameType = type;
    m_data.m_plotStyleNameId = id;
}

void WzGiLayerTraitsTaker::setColor(std::uint16_t colorIndex)
{
    // Builds a fresh colour, so nothing of an earlier true colour survives in the record.
    WzCmEntityColor c;
    c.setColorIndex(colorIndex);
    m_data.m_color = c;
}

std::uint16_t WzGiLayerTraitsTaker::color() const
{
    return m_data.m_color.colorIndex();
}

WzDbObjectId WzGiLayerTraitsTaker::layer() const
{
    const WzGiSubEntityTraitsData* p = servedTraits();
    return p ? p->m_layerId : WzDbObjectId();
}

std::int32_t WzGiLayerTraitsTaker::fillType() const
{
    const WzGiSubEntityTraitsData* p = servedTraits();
    // Unserved, filling is reported as never.
    return p ? p->m_fillType : kFillNever;
}

double WzGiLayerTraitsTaker::lineTypeScale() const
{
    const WzGiSubEntityTraitsData* p = servedTraits();
    return p ? p->m_linetypeScale : 0.0;
}

double WzGiLayerTraitsTaker::thickness() const
{
    const WzGiSubEntityTraitsData* p = servedTraits();
    return p ? p->m_thickness : 0.0;
}

WzDbObjectId WzGiLayerTraitsTaker::material() const
{
    const WzGiSubEntityTraitsData* p = servedTraits();
    return p ? p->m_materialId : WzDbObjectId();
}

const WzGiMapper* WzGiLayerTraitsTaker::mapper() const
{
    const WzGiSubEntityTraitsData* p = servedTraits();
    return p ? p->m_pMapper : nullptr;
}

WzDbObjectId WzGiLayerTraitsTaker::visualStyle() const
{
    const WzGiSubEntityTraitsData* p = servedTraits();
    return p ? p->m_visualStyleId : WzDbObjectId();
}

std::uint32_t WzGiLayerTraitsTaker::drawFlags() const
{
    const WzGiSubEntityTraitsData* p = servedTraits();
    return p ? p->m_drawFlags : 0;
}
