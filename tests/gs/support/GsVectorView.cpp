#include "gs/support/GsVectorView.h"

#include "graphics/gi/conveyor/WzGiCreateByClass.h"
#include "graphics/gi/metafile/WzGiGeometryMetafile.h"
#include "graphics/gs/WzGsNode.h"

namespace gstest
{
void GsPrimitiveRecorder::record(const char* kind, std::uint32_t n, const WzGePoint3d* p)
{
    GsPrimitive prim;
    prim.kind = kind;
    if (p) prim.points.assign(p, p + n);
    const WzGiSubEntityTraitsData& e = m_v.effectiveTraits();
    const WzPsPlotStyleValues& pen = m_v.effectivePlotStyle();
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

GsVectorView::GsVectorView(GsCallLog*) : m_recorder(*this)
{
    m_pMetafiler = wzGiCreateByClass<WzGiMetafiler>();
    output().setDestination(m_recorder);
}

GsVectorView::~GsVectorView()
{
    m_pMetafiler->setDrawContext(nullptr);
    m_pMetafiler->setMetafile(nullptr);
}

WzRxObjectPtr GsVectorView::metafileCreate()
{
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
    m_recording = true;
    // The first primitive records the traits it is drawn with.
    setAllTraitsChanged();
}

void GsVectorView::metafileEnd(WzRxObject* pList)
{
    if (!m_recording || !dynamic_cast<WzGiGeometryMetafile*>(pList)) return;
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
    playModes.push_back(playMode());
    pMetafile->play(deviceOutput().destination(), *this);
}

void GsVectorView::onTraitsApplied()
{
    WzGsBaseViewVectorizer::onTraitsApplied();
    if (m_recording) m_pMetafiler->saveTraits();
}

void GsVectorView::beginViewPass()
{
    WzGsBaseViewVectorizer::beginViewPass();
}

void GsVectorView::geometryPass()
{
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
    if (m_pNode) m_pNode->drawableDestroyed();
}

GsTestDrawablePtr makeTestDrawable(GsTestDrawable::DrawFn fn, WzDbObjectId id)
{
    return GsTestDrawablePtr(WzRxObjectImpl<GsTestDrawable>::createObject(std::move(fn), id));
}
}  // namespace gstest
