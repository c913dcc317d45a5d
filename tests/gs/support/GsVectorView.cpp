/*
 * Copies each primitive that reaches the end of a view's conveyor, together with the pen, traits,
 * override and marker in force at that moment. While a display list is being filled, the device
 * output leads to the metafiler instead of the recorder; metafileEnd() leads it back, and
 * metafilePlay() sends the list on to the playback destination. A view that lends several
 * vectorizers takes them from its pool, gives clones its own switches and has them count their
 * passes with it.
 */
#include "gs/support/GsVectorView.h"

#include <cstdio>

#include "geometry/curves/WzGeCurve2d.h"
#include "gi/WzGiRasterImage.h"
#include "runtime/errors/WzError.h"

#include "gi/conveyor/WzGiCreateByClass.h"
#include "graphics/vectorizer/metafile/WzGiGeometryMetafile.h"
#include "gi/gsinterface/WzGsNode.h"

namespace gstest
{
// The points are copied, as the caller's array need not outlive the call; a null array leaves them
// empty whatever n says. Callers add what is special to a kind through primitives.back()
// afterwards, so each call must append exactly one entry.
void GsPrimitiveRecorder::record(const char* kind, std::uint32_t n, const WzGePoint3d* p)
{
    GsPrimitive prim;
    prim.kind = kind;
    if (p) prim.points.assign(p, p + n);
    const WzGiSubEntityTraitsData& e = m_v.effectiveTraits();
    const WzPsPlotStyleValues& pen = m_v.effectivePlotStyle();
    // Only the low 24 bits are kept: 0xC2FF8000 becomes 0xFF8000.
    prim.rgb = pen.color.color() & 0xFFFFFFu;
    prim.colorPolicy = pen.color_policy;
    prim.penLineweight = pen.lineweight;
    prim.fillStyle = pen.fill_style;
    prim.lineweight = e.m_lineWeight;
    prim.traits = e;
    if (const WzGiLineweightOverrideEntry* pOverride = m_v.lineweightOverride())
    {
        prim.hasOverride = true;
        prim.lineweightOverride = *pOverride;
    }
    prim.marker = m_v.selectionMarker();
    primitives.push_back(std::move(prim));
}

// A null curve, or one without both ends, gives no points but still counts in the detail: three
// edges, one of them unbounded, give four points and "3". The matrix is not applied.
void GsPrimitiveRecorder::edgeProc(const WzArray<WzGeCurve2d*>& edges, const WzGeMatrix3d*)
{
    std::vector<WzGePoint3d> ends;
    for (std::uint32_t i = 0; i < edges.length(); ++i)
    {
        WzGePoint2d a, b;
        if (edges[i] && edges[i]->hasStartPoint(a) && edges[i]->hasEndPoint(b))
        {
            ends.emplace_back(a.x, a.y, 0.0);
            ends.emplace_back(b.x, b.y, 0.0);
        }
    }
    record("edge", std::uint32_t(ends.size()), ends.data());
    primitives.back().detail = std::to_string(edges.length());
}

std::string GsPrimitiveRecorder::imagePixels(const WzGiRasterImage* pImage)
{
    if (!pImage) return "none";
    const std::uint32_t w = pImage->pixelWidth(), h = pImage->pixelHeight();
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    const WzGiRasterImage::PixelFormat f = pImage->pixelFormat();
    // Larger images and other pixel depths are told apart by size alone: 100 by 20 pixels give
    // just "100x20".
    if (w > 64 || h > 64 || (f.bitsPerPixel != 24 && f.bitsPerPixel != 32)) return size;
    // A channel of no bits reads as 0xFF, which makes an image without alpha opaque. Channels
    // narrower than eight bits are not scaled up.
    const auto field = [](std::uint32_t bits, std::uint8_t offset, std::uint8_t count) -> std::uint32_t
    { return count ? (bits >> offset) & ((1u << count) - 1u) : 0xFFu; };
    const std::uint32_t bytes = f.bitsPerPixel / 8u;
    std::vector<std::uint8_t> line(pImage->scanLineSize());
    std::string pixels;
    try
    {
        // One scan line is read at a time, so the buffer needs room for one only.
        for (std::uint32_t y = 0; y < h; ++y)
        {
            pImage->scanLines(line.data(), y, 1);
            for (std::uint32_t x = 0; x < w; ++x)
            {
                std::uint32_t bits = 0;
                // The lowest byte comes first: bytes 56 34 12 give 0x123456, which with eight-bit
                // channels, red at offset 16, green at 8, blue at 0 and no alpha is written as "
                // ff123456".
                for (std::uint32_t k = 0; k < bytes; ++k) bits |= std::uint32_t(line[x * bytes + k]) << (8 * k);
                const std::uint32_t argb = field(bits, f.alphaOffset, f.numAlphaBits) << 24 |
                                           field(bits, f.redOffset, f.numRedBits) << 16 |
                                           field(bits, f.greenOffset, f.numGreenBits) << 8 |
                                           field(bits, f.blueOffset, f.numBlueBits);
                char hex[12];
                std::snprintf(hex, sizeof hex, " %08x", argb);
                pixels += hex;
            }
        }
    }
    catch (const WzError&)
    {
        // An image without pixels to read is known by its size alone.
        return size;
    }
    return size + pixels;
}

GsVectorView::GsVectorView(GsCallLog*) : m_recorder(*this)
{
    m_pMetafiler = wzGiCreateByClass<WzGiMetafiler>();
    output().setDestination(m_recorder);
}

// The recorder and the metafiler hold this view as their draw context, so they let go of it here,
// before any member is destroyed.
GsVectorView::~GsVectorView()
{
    m_recorder.setDrawContext(nullptr);
    m_pMetafiler->setDrawContext(nullptr);
    m_pMetafiler->setMetafile(nullptr);
}

WzGsBaseVectorizer* GsVectorView::obtainVectorizer(bool)
{
    // A view that lends one vectorizer is its own and leaves the pool alone.
    if (lentVectorizers <= 1) return this;
    WzGsBaseVectorizer* p = m_pool.acquire(*this, this);
    // The pool may hand back this view itself, which must not become its own lender. The switches
    // are copied at every loan, so a clone used again follows changes made since.
    if (auto* pClone = dynamic_cast<GsVectorView*>(p); pClone && pClone != this)
    {
        pClone->displayLists = displayLists;
        pClone->sharedReferences = sharedReferences;
        pClone->nodeExtents = nodeExtents;
        pClone->m_pLender = this;
    }
    return p;
}

void GsVectorView::releaseVectorizer(WzGsBaseVectorizer* pVectorizer)
{
    // The held count covers a view whose lentVectorizers was lowered to 1 while loans were still
    // out.
    if (lentVectorizers > 1 || m_pool.heldCount() > 0) m_pool.release(pVectorizer);
}

WzRxObjectPtr GsVectorView::metafileCreate()
{
    // Without display lists the result is null and nothing is counted.
    if (!displayLists) return WzRxObjectPtr();
    ++listsMade;
    return WzRxObjectPtr(WzGiGeometryMetafile::create());
}

void GsVectorView::metafileBegin(WzRxObject* pList)
{
    auto* pMetafile = dynamic_cast<WzGiGeometryMetafile*>(pList);
    if (!pMetafile) return;
    m_pMetafiler->setDrawContext(this);
    m_pMetafiler->setMetafile(pMetafile);
    m_pMetafiler->input().addSource(deviceOutput());
    // Must be set before the next traits are applied, since onTraitsApplied() saves them to the
    // list only while recording.
    m_recording = true;
    // The first primitive records the traits it is drawn with.
    setAllTraitsChanged();
}

void GsVectorView::metafileEnd(WzRxObject* pList)
{
    // An end without a begun recording changes nothing.
    if (!m_recording || !dynamic_cast<WzGiGeometryMetafile*>(pList)) return;
    // Flushed while the metafile is still attached, so that what the metafiler holds back goes
    // into this list.
    m_pMetafiler->flush(true);
    m_pMetafiler->input().removeSource(deviceOutput());
    m_pMetafiler->setMetafile(nullptr);
    deviceOutput().setDestination(m_recorder);
    m_recording = false;
}

void GsVectorView::metafilePlay(WzRxObject* pList)
{
    auto* pMetafile = dynamic_cast<WzGiGeometryMetafile*>(pList);
    if (!pMetafile) return;
    ++listsPlayed;
    // Noted before playing, so that entry k of both vectors belongs to play k, counted from 0.
    playModes.push_back(playMode());
    playStates.push_back(displayState());
    pMetafile->play(playbackDestination(), *this);
}

void GsVectorView::onTraitsApplied()
{
    WzGsBaseViewVectorizer::onTraitsApplied();
    if (m_recording) m_pMetafiler->saveTraits();
}

// Nothing is sent when startGeometry() refuses. onTraitsModified() comes before the primitive, so
// that traits the drawable has just set are dealt with first.
void GsVectorView::shape(const WzGePoint3d& position, const WzGeVector3d& direction, const WzGeVector3d& upVector,
                         std::int32_t shapeNumber, const WzGiTextStyle& style)
{
    if (!startGeometry()) return;
    onTraitsModified();
    worldOut().shapeProc(position, direction, upVector, shapeNumber, &style, nullptr);
}

void GsVectorView::boxedText(const WzGePoint3d& position, const WzGeVector3d& direction,
                             const WzGeVector3d& upVector, const char16_t* pMsg, const WzGiTextStyle& style,
                             const WzGePoint3d box[2])
{
    if (!startGeometry()) return;
    onTraitsModified();
    worldOut().textProc2(position, direction, upVector, pMsg, -1, false, &style, nullptr, box);
}

void GsVectorView::beginViewPass()
{
    WzGsBaseViewVectorizer::beginViewPass();
    // Clones on several workers may count at the same time, so the addition is atomic; relaxed
    // order is enough for a bare count. The view's own passes are not counted, as it has no
    // lender.
    if (m_pLender) m_pLender->lentPassesBegun.fetch_add(1, std::memory_order_relaxed);
    // As a device attaches its geometry: the view's render mode and the
    // context's fill mode of this pass.
    m_recorder.setDrawContext(this);
}

void GsVectorView::geometryPass()
{
    // Noted before the base class runs, here and in the two passes below, so a pass started from
    // within another is listed after it.
    passes.push_back("geometry");
    WzGsBaseViewVectorizer::geometryPass();
}

void GsVectorView::screenPass()
{
    passes.push_back("screen");
    WzGsBaseViewVectorizer::screenPass();
}

void GsVectorView::updateView()
{
    passes.push_back("update");
    WzGsBaseViewVectorizer::updateView();
}

GsTestDrawable::~GsTestDrawable()
{
    // Tells the node last given to setGsNode() that its drawable is going away.
    if (m_pNode) m_pNode->drawableDestroyed();
}

GsTestDrawablePtr makeTestDrawable(GsTestDrawable::DrawFn fn, WzDbObjectId id)
{
    // A null id makes the drawable non-persistent; an empty function draws nothing, though the
    // draw is still counted.
    return GsTestDrawablePtr(WzRxObjectImpl<GsTestDrawable>::createObject(std::move(fn), id));
}
}  // namespace gstest
