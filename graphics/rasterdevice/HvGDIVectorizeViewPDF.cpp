#include "graphics/rasterdevice/HvGDIVectorizeViewPDF.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/symboltables/WzDbLayerTableRecord.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiSelfGdiDrawable.h"
#include "gi/WzGiTextStyle.h"
#include "gi/conveyor/WzGiCreateByClass.h"
#include "gi/plotgen/WzGiPlotGenerator.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "graphics/rasterdevice/CIMGRenderSurface.h"
#include "graphics/rasterdevice/HvDeviceRounding.h"
#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzCachedCast.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

namespace {

// Traits draw flags that keep a fill in wireframe mode 1.
constexpr std::uint32_t kHvFillKeepingDrawFlags = 0x108010;
// The vectorizer's flag of a pass that draws only the main render type.
constexpr std::uint32_t kHvMainRenderTypeOnly = 0x8000;

// A recorded TrueType text: the filled box of its extents and its glyphs,
// each its own list. Played, it draws the box when the text is under one
// pixel high on the playing view's device (and no plot is generated), else
// the glyphs; what it skips it simply does not play, so the list plays the
// same every time, also after a record threw.
class HvTextBoxRecord : public WzGiGeometryMetafile::Record
{
public:
    HvTextBoxRecord(const WzGeVector3d& size, WzGiGeometryMetafilePtr pBox, WzGiGeometryMetafilePtr pGlyphs)
        : m_size(size), m_pBox(std::move(pBox)), m_pGlyphs(std::move(pGlyphs))
    {
    }
    void play(WzGiConveyorGeometry& geometry, WzGiConveyorContext& context) const override
    {
        bool small = false;
        if (const auto* pView = dynamic_cast<const HvGDIVectorizeViewPDF*>(&context))
        {
            WzGeVector3d d = m_size;
            d.transformBy(pView->worldToDeviceMatrix(0));
            small = std::hypot(d.x, d.y) < 1.0 && !context.giContext().isPlotGeneration();
        }
        (small ? m_pBox : m_pGlyphs)->play(geometry, context);
    }
    std::uint64_t memoryUsage() const override
    {
        return sizeof(*this) + m_pBox->memoryUsage() + m_pGlyphs->memoryUsage();
    }

private:
    WzGeVector3d m_size;
    WzGiGeometryMetafilePtr m_pBox;
    WzGiGeometryMetafilePtr m_pGlyphs;
};

// A TrueType state change: the device geometry draws what follows as
// TrueType glyphs (or not).
class HvTrueTypeRecord : public WzGiGeometryMetafile::Record
{
public:
    explicit HvTrueTypeRecord(bool on) : m_on(on) {}
    void play(WzGiConveyorGeometry&, WzGiConveyorContext& context) const override
    {
        if (auto* pView = dynamic_cast<HvGDIVectorizeViewPDF*>(&context))
            pView->playTrueTypeState(m_on);
    }
    std::uint64_t memoryUsage() const override { return sizeof(*this); }

private:
    bool m_on;
};

// A highlight state change of the recorded geometry.
class HvHighlightRecord : public WzGiGeometryMetafile::Record
{
public:
    explicit HvHighlightRecord(bool on) : m_on(on) {}
    void play(WzGiConveyorGeometry&, WzGiConveyorContext& context) const override
    {
        if (auto* pView = dynamic_cast<HvGDIVectorizeViewPDF*>(&context))
            pView->playHighlightState(m_on);
    }
    std::uint64_t memoryUsage() const override { return sizeof(*this); }

private:
    bool m_on;
};

// After a highlight change with traits: the playing view makes its pen anew.
class HvTraitsAgainRecord : public WzGiGeometryMetafile::Record
{
public:
    void play(WzGiConveyorGeometry&, WzGiConveyorContext& context) const override
    {
        if (auto* pView = dynamic_cast<HvGDIVectorizeViewPDF*>(&context))
            pView->playTraitsAgain();
    }
    std::uint64_t memoryUsage() const override { return sizeof(*this); }
};

// An owner-draw object recorded with its eye-coordinate frame; played, the
// playing view hands it on.
class HvOwnerDrawRecord : public WzGiGeometryMetafile::Record
{
public:
    HvOwnerDrawRecord(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                      const WzGiSelfGdiDrawable* pDrawable)
        : m_origin(origin), m_u(u), m_v(v), m_pDrawable(const_cast<WzGiSelfGdiDrawable*>(pDrawable))
    {
    }
    void play(WzGiConveyorGeometry&, WzGiConveyorContext& context) const override
    {
        if (auto* pView = dynamic_cast<HvGDIVectorizeViewPDF*>(&context))
            pView->handOwnerDraw(m_origin, m_u, m_v);
    }
    std::uint64_t memoryUsage() const override { return sizeof(*this); }

private:
    WzGePoint3d m_origin;
    WzGeVector3d m_u, m_v;
    WzSmartPtr<WzGiSelfGdiDrawable> m_pDrawable;
};

} // namespace

void HvGDIVectorizeViewPDF::ownerDrawDc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                        const WzGiSelfGdiDrawable* pDrawable)
{
    HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice();
    if (!pDrawable || !pDevice || pDevice->geometry().reducedOutput())
        return;
    if (m_pRecording)
    {
        m_pMetafiler->flush(true);
        m_pMetafiler->addRecord(new HvOwnerDrawRecord(origin, u, v, pDrawable));
        return;
    }
    handOwnerDraw(origin, u, v);
}

void HvGDIVectorizeViewPDF::handOwnerDraw(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v)
{
    HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice();
    if (!pDevice || pDevice->geometry().reducedOutput())
        return;
    const WzGeMatrix3d toDevice = worldToDeviceMatrix(0) * eyeToWorld();
    WzGePoint3d o = origin;
    WzGeVector3d du = u, dv = v;
    o.transformBy(toDevice);
    du.transformBy(toDevice);
    dv.transformBy(toDevice);
    pDevice->geometry().drawOwnerDrawObject(o, du, dv, false);
}

void HvGDIVectorizeViewPDF::playTrueTypeState(bool on)
{
    if (HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice())
        pDevice->geometry().setTrueTypeText(on);
}

void HvGDIVectorizeViewPDF::playHighlightState(bool on)
{
    setVectFlags(WzGsBaseVectorizer::kOptHighlighted, on);
}

void HvGDIVectorizeViewPDF::playTraitsAgain()
{
    if (!m_pRecording)
        onTraitsApplied();
}

void HvGDIVectorizeViewPDF::setTrueTypeState(bool on)
{
    if (m_pRecording)
        m_currentTrueType = on;
    else if (HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice())
        pDevice->geometry().setTrueTypeText(on);
}

void HvGDIVectorizeViewPDF::recordTrueTypeState()
{
    if (m_pRecording && m_currentTrueType != m_recordedTrueType)
    {
        m_pMetafiler->flush(true);
        m_recordedTrueType = m_currentTrueType;
        m_pMetafiler->addRecord(new HvTrueTypeRecord(m_currentTrueType));
    }
}

HvGDIVectorizeViewPDF::HvGDIVectorizeViewPDF()
    : m_pMetafiler(wzGiCreateByClass<WzGiMetafiler>()), m_pDepthClipper(wzGiCreateByClass<WzGiOrthoClipper>()),
      m_pPerspective(wzGiCreateByClass<WzGiPerspectivePreprocessor>()),
      m_pEyeToDevice(wzGiCreateByClass<WzGiXform>())
{
    m_pPerspective->enable(false);
    m_pPerspective->input().addSource(m_pDepthClipper->output());
    m_pEyeToDevice->input().addSource(m_pPerspective->output());
    // The metafiler takes what the device geometry would: curves it keeps as
    // lines are reduced as finely as the device reduces them when drawn
    // directly, so a replay draws the same pixels.
    if (m_pMetafiler)
        m_pMetafiler->setDeviation(HvGiGDIGeometryPDF::deviationValues());
}

HvGDIVectorizeViewPDF::~HvGDIVectorizeViewPDF()
{
    if (m_depthClipped)
        m_pDepthClipper->input().removeSource(output());
    m_pEyeToDevice->input().removeSource(m_pPerspective->output());
    m_pPerspective->input().removeSource(m_pDepthClipper->output());
    m_pPerspective->setDrawContext(nullptr);
    if (m_pMetafiler)
    {
        m_pMetafiler->setDrawContext(nullptr);
        m_pMetafiler->setMetafile(nullptr);
    }
    if (HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice())
    {
        HvGiGDIGeometryPDF& geometry = pDevice->geometry();
        if (geometry.drawContext() == this)
            geometry.setDrawContext(nullptr);
        if (geometry.currentView() == this)
            geometry.setCurrentView(nullptr);
    }
}

HvGsGDIVectorizeDevicePDF* HvGDIVectorizeViewPDF::gdiDevice() const
{
    return wzCachedDynamicCast<HvGsGDIVectorizeDevicePDF>(device());
}

std::uint32_t HvGDIVectorizeViewPDF::maxRegenThreads() const
{
    const HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice();
    if (!pDevice || !pDevice->deviceProps().multithreadEnabled())
        return 1;
    return pDevice->deviceProps().maxRegenThreads;
}

WzGsBaseVectorizer* HvGDIVectorizeViewPDF::acquireVectorizer(bool forScreen)
{
    // Each holder gets a vectorizer nobody else holds, whatever order the
    // earlier ones were given back in: the own one first, then the kept
    // clones in the order they were made.
    const auto held = [this](const WzGsBaseVectorizer* p) {
        return std::find(m_heldVectorizers.begin(), m_heldVectorizers.end(), p) != m_heldVectorizers.end();
    };
    WzGsBaseVectorizer* pFree = held(this) ? nullptr : this;
    for (std::size_t i = 0; !pFree && i < m_extraViews.size(); ++i)
        if (!held(m_extraViews[i].get()))
            pFree = m_extraViews[i].get();
    m_heldVectorizers.reserve(m_heldVectorizers.size() + 1);
    if (!pFree)
    {
        WzSmartPtr<WzGsViewImpl> pClone = cloneView(true, false);
        auto* pView = dynamic_cast<HvGDIVectorizeViewPDF*>(pClone.get());
        if (!pView)
            throw WzError(eNotInitializedYet);
        pView->setUserGiContext(userGiContext());
        pView->m_pRenderContext = m_pRenderContext;
        m_extraViews.emplace_back(pView);
        pFree = pView;
    }
    // A lent vectorizer records as the view does: a regeneration worker must
    // never draw into the surface itself.
    if (auto* pView = dynamic_cast<HvGDIVectorizeViewPDF*>(pFree); pView && pView != this)
    {
        pView->m_recordsDisplayLists = m_recordsDisplayLists;
        pView->m_recordOnly = !forScreen;
    }
    m_heldVectorizers.push_back(pFree);
    return pFree;
}

void HvGDIVectorizeViewPDF::releaseVectorizer(WzGsBaseVectorizer* pVectorizer)
{
    // One not handed out (or none named) gives back the latest.
    const auto it = std::find(m_heldVectorizers.begin(), m_heldVectorizers.end(), pVectorizer);
    if (it != m_heldVectorizers.end())
        m_heldVectorizers.erase(it);
    else if (!m_heldVectorizers.empty())
        m_heldVectorizers.pop_back();
}

void HvGDIVectorizeViewPDF::setRenderContext(CIMGRenderSurface* pSurface)
{
    m_pRenderContext = pSurface;
    if (HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice())
        pDevice->setRenderContext(pSurface);
}

void HvGDIVectorizeViewPDF::setMode(std::int32_t mode)
{
    const HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice();
    const bool hiddenLines = pDevice && pDevice->hiddenLineOption();
    if ((mode == 2 && !hiddenLines) || mode > 2)
        mode = 1;
    WzGsBaseViewVectorizer::setMode(mode);
}

void HvGDIVectorizeViewPDF::beginViewPass()
{
    HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice();
    // A plot is generated through the device's plot generator; asked before
    // the pass begins, so that a failure leaves nothing to end.
    if (pDevice && pDevice->userGiContext() && pDevice->userGiContext()->isPlotGeneration())
        pDevice->plotGenerator();
    WzGsBaseViewVectorizer::beginViewPass();
    m_drawnClasses.clear();
    if (!pDevice || (vectFlags() & kHvMainRenderTypeOnly) || m_recordOnly)
        return;
    HvGiGDIGeometryPDF& geometry = pDevice->geometry();
    geometry.setDrawContext(this);
    geometry.setCurrentView(this);
    const WzGiContext& context = giContext();
    geometry.setLineweightStyle(context.lineweightStyle(0) != 0, context.lineweightStyle(1),
                                context.lineweightStyle(2));
    if (m_pRenderContext)
        geometry.setRenderContext(m_pRenderContext);
    output().setDestination(geometry);
    if (context.isPlotGeneration())
    {
        // The chain ends in the plot generator, at the device's resolution.
        auto* pGenerator = dynamic_cast<WzGiPlotGenerator*>(pDevice->plotGenerator().get());
        if (pGenerator)
        {
            const WzCommonDeviceProps& props = pDevice->deviceProps();
            pGenerator->setDrawContext(this);
            pGenerator->setDpi(props.dpi > 0 ? props.dpi : 1);
            pGenerator->input().addSource(output());
            m_pPlotGenerator = pGenerator;
        }
    }
    beginDepthClip(geometry);
    // The view's rectangle on the device clips what it draws.
    WzGsDCRect rect;
    screenRectInt(rect);
    geometry.pushClipRect(std::min(rect.m_min.x, rect.m_max.x), std::min(rect.m_min.y, rect.m_max.y),
                          std::max(rect.m_min.x, rect.m_max.x), std::max(rect.m_min.y, rect.m_max.y));
    m_clipPushed = true;
    // A clip region of the viewport narrows it further (popped with the rectangle).
    std::vector<std::int32_t> counts;
    std::vector<WzGePoint2d> region;
    viewportClipRegion(counts, region);
    if (!counts.empty())
    {
        std::vector<WzGePoint3d> points;
        points.reserve(region.size());
        for (const WzGePoint2d& p : region)
            points.emplace_back(p.x, p.y, 0.0);
        geometry.setClipPolygons(static_cast<std::uint32_t>(points.size()), points.data(), counts.data(),
                                 static_cast<std::uint32_t>(counts.size()));
    }
}

void HvGDIVectorizeViewPDF::beginDepthClip(HvGiGDIGeometryPDF& geometry)
{
    bool frontOn = isFrontClipped();
    double front = frontClip();
    if (isPerspective())
    {
        // Nothing at or behind the eye (the projection puts it at the focal
        // length in front of the target) reaches the projection.
        // A front clip that is not a number counts as off.
        const double limit = 0.9 * focalLength();
        front = frontOn && front < limit ? front : limit;
        frontOn = true;
    }
    const bool backOn = isBackClipped();
    if (!frontOn && !backOn)
        return;
    m_pDepthClipper->setDrawContext(this);
    m_pDepthClipper->setBoundary(0, nullptr, backOn, backClip(), frontOn, front);
    m_pPerspective->setDrawContext(this);
    m_pPerspective->setDeviationSource(&eyeDeviation());
    m_pPerspective->enable(isPerspective());
    m_pEyeToDevice->setDrawContext(this);
    m_pEyeToDevice->setTransform(worldToDeviceMatrix(0) * eyeToWorld());
    // The clipped geometry goes where the chain ended: the plot generator
    // while plotting, else the device.
    if (m_pPlotGenerator)
    {
        m_pPlotGenerator->input().removeSource(output());
        m_pPlotGenerator->input().addSource(m_pEyeToDevice->output());
    }
    else
        m_pEyeToDevice->output().setDestination(geometry);
    setEyeToOutputTransform(WzGeMatrix3d());
    m_pDepthClipper->input().addSource(output());
    m_depthClipped = true;
}

void HvGDIVectorizeViewPDF::endDepthClip()
{
    if (!m_depthClipped)
        return;
    m_depthClipped = false;
    m_pDepthClipper->input().removeSource(output());
    if (m_pPlotGenerator)
    {
        m_pPlotGenerator->input().removeSource(m_pEyeToDevice->output());
        m_pPlotGenerator->input().addSource(output());
    }
    else if (HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice())
        output().setDestination(pDevice->geometry());
    setEyeToOutputTransform(worldToDeviceMatrix(0) * eyeToWorld());
}

void HvGDIVectorizeViewPDF::endViewPass()
{
    endDepthClip();
    if (m_pPlotGenerator)
    {
        m_pPlotGenerator->input().removeSource(output());
        m_pPlotGenerator->setDrawContext(nullptr);
        m_pPlotGenerator = nullptr;
        if (HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice())
            output().setDestination(pDevice->geometry());
    }
    if (m_clipPushed)
    {
        m_clipPushed = false;
        if (HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice())
            pDevice->geometry().popClip();
    }
    WzGsBaseViewVectorizer::endViewPass();
}

void HvGDIVectorizeViewPDF::applyFading(HvGiGDIGeometryPDF& geometry, const HvGsGDIVectorizeDevicePDF& device) const
{
    // A source fades when it has a percentage for the pass and applies to
    // what is drawn now; each active source fades what the others left.
    const std::uint32_t word = fadeWord();
    std::int32_t remaining = 100;
    bool any = false;
    for (int i = 0; i < 3; ++i)
    {
        if ((word >> i & 1u) == 0 || (word >> (i + 4) & 1u) == 0)
            continue;
        any = true;
        // A percentage past 100 would turn the factor negative.
        const std::int32_t p = static_cast<std::int32_t>(std::min<std::uint32_t>(percentage(i), 100u));
        remaining = (100 - p) * remaining / 100;
    }
    if (!any)
    {
        geometry.setFading(false, 0, 0);
        return;
    }
    const std::int32_t fade = 100 - remaining;
    geometry.setFading(true, static_cast<std::uint8_t>(255 - static_cast<std::int32_t>(fade * 2.55)),
                       device.backgroundColor());
}

std::int32_t HvGDIVectorizeViewPDF::layerColorIndex(const WzDbObjectId& layerId)
{
    if (layerId.isNull()) return -1;
    if (layerId == m_lastIndexedLayer) return m_lastLayerIndex;
    std::int32_t index = -1;
    const WzDbObjectPtr pObject = layerId.open(WzDb::kForRead);
    if (const auto* pLayer = wzCachedDynamicCast<WzDbLayerTableRecord>(pObject.get()))
    {
        const WzCmColor color = pLayer->color();
        if (color.colorMethod() == WzCmEntityColor::kByACI) index = color.colorIndex();
    }
    m_lastIndexedLayer = layerId;
    m_lastLayerIndex = index;
    return index;
}

std::uint16_t HvGDIVectorizeViewPDF::penIndexOfTrueColor(std::uint32_t rgb)
{
    rgb &= 0xFFFFFFu;
    // Several indexes share one RGB (1 and 10 are both red): the layer the
    // colour came from (through ByLayer and any ByBlock) tells which. A
    // cached index whose RGB differs is asked again, so a changed layer is
    // never read stale.
    const auto fromLayer = [&](const WzDbObjectId& id) -> std::int32_t {
        std::int32_t index = layerColorIndex(id);
        if (index >= 1 && index <= 255 && WzCmEntityColor::indexToRgb(std::uint8_t(index)) != rgb && !id.isNull())
        {
            m_lastIndexedLayer = WzDbObjectId();
            index = layerColorIndex(id);
        }
        return index >= 1 && index <= 255 && WzCmEntityColor::indexToRgb(std::uint8_t(index)) == rgb ? index : -1;
    };
    const std::int32_t index = fromLayer(effectiveTraits().m_colorLayerId);
    if (index >= 0) return std::uint16_t(index);
    return WzCmEntityColor::nearestColorIndex(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
}

void HvGDIVectorizeViewPDF::applyEntityColor(HvGiGDIGeometryPDF& geometry, const WzCmEntityColor& color)
{
    geometry.setEntityColor(color);
    const std::uint8_t method = color.colorMethod();
    if (method == WzCmEntityColor::kByColor) geometry.setPenColorIndex(penIndexOfTrueColor(color.color()));
}

void HvGDIVectorizeViewPDF::onTraitsApplied()
{
    WzGsBaseViewVectorizer::onTraitsApplied();
    // While a list is recorded only the list hears of traits, and of the
    // highlight and TrueType states the traits are drawn with.
    if (m_pRecording)
    {
        const bool highlighted = (vectFlags() & WzGsBaseVectorizer::kOptHighlighted) != 0;
        bool highlightRecorded = false;
        if (highlighted != m_recordedHighlight)
        {
            m_pMetafiler->flush(true);
            m_pMetafiler->addRecord(new HvHighlightRecord(highlighted));
            m_recordedHighlight = highlighted;
            highlightRecorded = true;
        }
        if (m_pMetafiler->saveTraits() && highlightRecorded)
            m_pMetafiler->addRecord(new HvTraitsAgainRecord());
        recordTrueTypeState();
        return;
    }
    HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice();
    if (!pDevice || (vectFlags() & kHvMainRenderTypeOnly))
        return;
    HvGiGDIGeometryPDF& geometry = pDevice->geometry();
    applyFading(geometry, *pDevice);
    const WzGiSubEntityTraitsData& traits = effectiveTraits();
    // Transparency by alpha blends as a plot with transparency does; by
    // layer and by block it is resolved by now, anything else is opaque.
    if (CIMGRenderSurface* pSurface = geometry.renderContext())
        pSurface->alpha = (traits.transparency() >> 24) == 2 ? std::uint8_t(traits.transparency() & 0xFFu) : 255;
    const bool filled =
        traits.fillType() == 1 && (mode() != 1 || (traits.drawFlags() & kHvFillKeepingDrawFlags) != 0);
    const bool highlighted = (vectFlags() & WzGsBaseVectorizer::kOptHighlighted) != 0;
    const bool plotStyled = (vectFlags() & kFlagPlotStyles) && mode() == 0 && !geometry.dragging();
    // A conversion draws with reduced output; a plot generated there still
    // takes the plot style's pen, so that its lineweights show in the image.
    if (geometry.reducedOutput() && !(plotStyled && giContext().isPlotGeneration()))
    {
        geometry.setBackgroundMode(wz::gdi::kOpaque);
        geometry.setLineweight(0);
        applyEntityColor(geometry, traits.trueColor());
        geometry.setLinetype(HvGiGDIGeometryPDF::kDottedLinetype);
        geometry.setFillStyle(filled ? HvGiGDIGeometryPDF::kFillDiagonalPattern : HvGiGDIGeometryPDF::kFillNone);
        geometry.selectPenAndBrush(true);
        return;
    }
    if (plotStyled)
    {
        // The pen of the plot style in force.
        const WzPsPlotStyleValues& style = effectivePlotStyle();
        geometry.setEntityColor(style.color);
        if (giContext().isPlotGeneration())
        {
            geometry.setLineweight(1);
            geometry.setLinetype(0);
            geometry.setFillStyle(HvGiGDIGeometryPDF::kFillSolid);
            // The plot generator draws the plot style's wide lines.
            if (auto* pGenerator = dynamic_cast<WzGiPlotGenerator*>(pDevice->plotGenerator().get()))
            {
                WzGiPlotGenerator::PlotStyle plot;
                plot.linetype = static_cast<std::int16_t>(style.linetype);
                plot.fillCode = static_cast<std::int16_t>(style.fill_style);
                plot.endStyle = static_cast<std::int16_t>(style.endStyle);
                plot.joinStyle = static_cast<std::int16_t>(style.joinStyle);
                // A negative value takes the object's own lineweight
                // (hundredths of a millimetre).
                const std::int32_t own = traits.lineWeight();
                plot.lineweight = style.lineweight >= 0.0 ? style.lineweight : (own > 0 ? own / 100.0 : 0.0);
                plot.lineweightScale = lineweightToDcScale();
                pGenerator->setPlotStyle(plot);
            }
        }
        else
        {
            geometry.setLineweight(hvRoundToInt(scaledLineweight(style.lineweight)));
            geometry.setLinetype(style.linetype);
            geometry.setCapStyle(style.endStyle);
            geometry.setJoinStyle(style.joinStyle);
            geometry.setFillStyle(style.fill_style);
        }
        geometry.setBackgroundMode(wz::gdi::kTransparent);
        geometry.selectPenAndBrush(false);
        return;
    }
    if (geometry.dragging())
    {
        // Dragged geometry is drawn XORed with the first palette colour.
        const WzCmEntityColor& color = traits.trueColor();
        std::uint32_t count = 0;
        const std::uint32_t* pPalette = pDevice->logicalPalette(count);
        if (!pPalette || count == 0)
            throw WzError(eInvalidIndex);
        std::uint32_t colorRef = 0;
        const std::uint8_t method = color.colorMethod();
        if (method == WzCmEntityColor::kByACI || method == WzCmEntityColor::kLayerFrozen)
        {
            const std::uint32_t index = color.color() & 0xFFFFu;
            if (index >= count)
                throw WzError(eInvalidIndex);
            colorRef = pPalette[index];
        }
        else
        {
            const std::uint32_t rgb = color.color();
            colorRef = (rgb >> 16 & 0xFFu) | (rgb & 0xFF00u) | (rgb & 0xFFu) << 16;
        }
        geometry.setColor((colorRef ^ pPalette[0]) & 0x00FFFFFFu);
    }
    else
        applyEntityColor(geometry, traits.trueColor());
    const double pixels = scaledLineweight(traits.lineWeight() > 0 ? traits.lineWeight() / 100.0 : 0.0);
    geometry.setLineweight(std::isfinite(pixels) ? hvRoundDevice(pixels) : 0);
    if (highlighted)
    {
        geometry.setLinetype(HvGiGDIGeometryPDF::kDottedLinetype);
        geometry.setFillStyle(filled ? HvGiGDIGeometryPDF::kFillDiagonalPattern : HvGiGDIGeometryPDF::kFillNone);
    }
    else
    {
        geometry.setLinetype(0);
        geometry.setFillStyle(filled ? HvGiGDIGeometryPDF::kFillSolid : HvGiGDIGeometryPDF::kFillNone);
    }
    geometry.selectPenAndBrush(highlighted);
}

HvGDIVectorizeViewPDF::Nested HvGDIVectorizeViewPDF::nestedClass(const WzRxClass* pClass)
{
    for (const auto& [pKnown, nested] : m_drawnClasses)
        if (pKnown == pClass)
            return nested;
    const WzString name = pClass->className();
    // A viewport met in the sheet draws its frame, as the paper view shows
    // it; what it looks onto is a view of its own.
    const Nested nested = name.compareNoCase(WzString(u"AcDbLayout")) == 0     ? Nested::kLeftOut
                          : name.compareNoCase(WzString(u"AcDbViewport")) == 0 ? Nested::kSheetOnly
                                                                                : Nested::kDrawn;
    // A drawing holds few classes; past the bound each name is compared as before.
    if (m_drawnClasses.size() < 64)
        m_drawnClasses.emplace_back(pClass, nested);
    return nested;
}

void HvGDIVectorizeViewPDF::draw(WzGiDrawable* pDrawable)
{
    if (pDrawable)
    {
        // Layouts met inside another drawable are not drawn, nor viewports
        // met inside an entity (a block's copy of one): only the sheet's own
        // viewports have frames.
        if (const WzRxClass* pClass = pDrawable->dynamicClass())
        {
            const Nested nested = nestedClass(pClass);
            if (nested == Nested::kLeftOut || (nested == Nested::kSheetOnly && m_ownDepth != 0))
                return;
        }
    }
    WzGsBaseViewVectorizer::draw(pDrawable);
}

WzRxObjectPtr HvGDIVectorizeViewPDF::metafileCreate()
{
    if (!m_recordsDisplayLists || !m_pMetafiler)
        return WzRxObjectPtr();
    return WzRxObjectPtr(WzGiGeometryMetafile::create().get());
}

void HvGDIVectorizeViewPDF::metafileBegin(WzRxObject* pList)
{
    auto* pMetafile = dynamic_cast<WzGiGeometryMetafile*>(pList);
    if (!pMetafile || !m_pMetafiler || m_pRecording)
        return;
    m_pMetafiler->setDrawContext(this);
    m_pMetafiler->setMetafile(pMetafile);
    m_pMetafiler->input().addSource(deviceOutput());
    m_pRecording = pMetafile;
    m_recordedHighlight = (vectFlags() & WzGsBaseVectorizer::kOptHighlighted) != 0;
    m_currentTrueType = m_recordedTrueType = false;
    // The first primitive records the traits it is drawn with.
    setAllTraitsChanged();
}

void HvGDIVectorizeViewPDF::metafileEnd(WzRxObject* pList)
{
    if (!m_pRecording || dynamic_cast<WzGiGeometryMetafile*>(pList) != m_pRecording)
        return;
    // A list ends as it began: not TrueType.
    m_currentTrueType = false;
    recordTrueTypeState();
    m_pMetafiler->flush(true);
    m_pMetafiler->input().removeSource(deviceOutput());
    m_pMetafiler->setMetafile(nullptr);
    m_pRecording = nullptr;
    if (m_depthClipped)
        m_pDepthClipper->input().addSource(deviceOutput());
    else if (m_pPlotGenerator)
    {
        // Listed once: the generator outlives the view.
        m_pPlotGenerator->input().removeSource(deviceOutput());
        m_pPlotGenerator->input().addSource(deviceOutput());
    }
    else if (HvGsGDIVectorizeDevicePDF* pDevice = gdiDevice())
        deviceOutput().setDestination(pDevice->geometry());
}

bool HvGDIVectorizeViewPDF::acceptsSharedReferences() const
{
    return !m_depthClipped && WzGsBaseViewVectorizer::acceptsSharedReferences();
}

void HvGDIVectorizeViewPDF::metafilePlay(WzRxObject* pList)
{
    auto* pMetafile = dynamic_cast<WzGiGeometryMetafile*>(pList);
    if (!pMetafile)
        return;
    // The states a list sets last only while it plays.
    struct StateBack
    {
        HvGDIVectorizeViewPDF& view;
        bool highlighted;
        ~StateBack()
        {
            view.setVectFlags(WzGsBaseVectorizer::kOptHighlighted, highlighted);
            view.playTrueTypeState(false);
        }
    } back{*this, (vectFlags() & WzGsBaseVectorizer::kOptHighlighted) != 0};
    pMetafile->play(playbackDestination(), *this);
}

void HvGDIVectorizeViewPDF::text(const WzGePoint3d& position, const WzGeVector3d& normal,
                                 const WzGeVector3d& direction, const char16_t* pMsg, std::int32_t length, bool raw,
                                 const WzGiTextStyle& style)
{
    // A text held back makes no text-box record either.
    if (dropsOwnGeometry()) return;
    // Glyphs of TrueType text are drawn in the TrueType state, cleared after
    // the text also when it throws.
    const bool trueType = !style.isShxFont();
    struct TrueTypeEnd
    {
        HvGDIVectorizeViewPDF& view;
        bool on;
        ~TrueTypeEnd()
        {
            if (on)
                view.setTrueTypeState(false);
        }
    } trueTypeEnd{*this, trueType};
    if (trueType)
        setTrueTypeState(true);
    // The box goes with TrueType text recorded in a list, drawn as it is in
    // mode 0, not quick, without thickness.
    if (!m_pRecording || !trueType || mode() != 0 || giContext().quickTextMode() ||
        std::fabs(effectiveTraits().m_thickness) > 1e-10)
    {
        recordTrueTypeState();
        WzGsBaseViewVectorizer::text(position, normal, direction, pMsg, length, raw, style);
        return;
    }
    WzGeVector3d u, v;
    textVectors(normal, direction, style.textSize(), style.xScale(), style.obliquingAngle(), style.isBackward(),
                style.isUpsideDown(), u, v);
    WzGePoint3d low, high;
    giContext().textExtentsBox(style, pMsg, length, raw ? 1u : 0u, low, high, nullptr);
    const double ul = u.length(), vl = v.length();
    const WzGeVector3d across = ul > 0.0 && std::isfinite(ul) ? u / ul : WzGeVector3d(1, 0, 0);
    const WzGeVector3d up = vl > 0.0 && std::isfinite(vl) ? v / vl : WzGeVector3d(0, 1, 0);
    // What decides whether the text is readable: its height, or for
    // vertical text its width.
    const WzGeVector3d height = up * (high.y - low.y);
    const WzGeVector3d width = across * (high.x - low.x);
    const WzGeVector3d size = style.isVertical() ? width : height;
    const WzGePoint3d corner = position + across * low.x + up * low.y;
    const WzGePoint3d box[4] = {corner, corner + height, corner + height + width, corner + width};

    WzGiGeometryMetafile* pMain = m_pRecording;
    WzGiGeometryMetafilePtr pBox = WzGiGeometryMetafile::create();
    WzGiGeometryMetafilePtr pGlyphs = WzGiGeometryMetafile::create();
    struct BackToMain
    {
        HvGDIVectorizeViewPDF& view;
        WzGiGeometryMetafile* pMain;
        ~BackToMain()
        {
            view.m_pMetafiler->flush(true);
            view.m_pMetafiler->addToMetafile(pMain);
            // The next primitive of the main list records its traits anew,
            // and the TrueType state the played part leaves.
            view.setAllTraitsChanged();
            view.m_recordedTrueType = true;
        }
    } back{*this, pMain};
    m_pMetafiler->flush(true);
    // Each part plays alone: each records its own TrueType state.
    m_pMetafiler->setMetafile(pBox.get());
    m_recordedTrueType = false;
    setAllTraitsChanged();
    {
        const std::int32_t fillType = subEntityTraits().fillType();
        subEntityTraits().setFillType(1);
        polygon(4, box);
        subEntityTraits().setFillType(fillType);
    }
    m_pMetafiler->flush(true);
    m_pMetafiler->setMetafile(pGlyphs.get());
    m_recordedTrueType = false;
    setAllTraitsChanged();
    WzGsBaseViewVectorizer::text(position, normal, direction, pMsg, length, raw, style);
    m_pMetafiler->flush(true);
    m_pMetafiler->addToMetafile(pMain);
    m_pMetafiler->addRecord(new HvTextBoxRecord(size, std::move(pBox), std::move(pGlyphs)));
}
