/*
 * Turns the drawing calls of drawables into primitives on a conveyor, with the traits in force at
 * each call resolved against layer and enclosing block. A drawable enters through draw, which sets
 * its attributes, decides on visibility and lets it draw back into this same object. Trait setters
 * only record a value and a change bit; effectiveTraits resolves them when a primitive or draw
 * asks. Primitives then go into one of three entries, for model, eye or device coordinates, that
 * meet in one output. Nested drawables of a compound object run under a by-block save state, and
 * beginViewVectorization and endViewVectorization bracket a pass by resetting caches and shared
 * pointers.
 */
#include "graphics/vectorizer/WzGiBaseVectorizer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiClipBoundary.h"
#include "gi/WzGiDgLinetypeModifiers.h"
#include "gi/WzGiDrawGrants.h"
#include "gi/WzGiImageBGRA32.h"
#include "gi/WzGiOwnContent.h"
#include "gi/WzGiTextPlacement.h"
#include "gi/WzGiViewport.h"
#include "gi/raster/WzGiRasterImageBGRA32.h"
#include "gi/gsinterface/WzGsView.h"
#include "gi/linetype/WzGiLinetyper.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

namespace
{
// Draw flags of clip boundaries: draw the outline never (0x40000); set while
// the boundaries leave nothing visible (0x80000); the owner asks to forget
// both when visible again (0x20000).
constexpr std::uint32_t kNoClipOutline = 0x40000;
constexpr std::uint32_t kClippedAwayFlag = 0x80000;
constexpr std::uint32_t kForgetClipFlags = 0x20000;
// Bits of the traits copied singly when nothing else changed.
constexpr std::uint32_t kFullResolveBits = 0x1E0FFF;

// A colour counts as ByBlock by its method or as colour index 0, since both forms reach the
// traits.
bool vectIsByBlockColor(const WzCmEntityColor& c)
{
    return c.colorMethod() == WzCmEntityColor::kByBlock ||
           (c.colorMethod() == WzCmEntityColor::kByACI && (c.color() & 0xFFFF) == 0);
}

// Index 256 is the other form of ByLayer, just as index 0 is of ByBlock.
bool vectIsByLayerColor(const WzCmEntityColor& c)
{
    return c.colorMethod() == WzCmEntityColor::kByLayer ||
           (c.colorMethod() == WzCmEntityColor::kByACI && (c.color() & 0xFFFF) == 256);
}

}  // namespace

bool wzGiSameMapper(const WzGiMapper* a, const WzGiMapper* b)
{
    // A null mapper equals only another null one.
    if (!a || !b) return a == b;
    if (a->m_projection != b->m_projection || a->m_uTiling != b->m_uTiling || a->m_vTiling != b->m_vTiling ||
        a->m_autoTransform != b->m_autoTransform)
        return false;
    // The comparison is written negated so that a NaN entry makes the mappers differ; with a plain
    // "greater than" test it would pass as equal.
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            if (!(std::fabs(a->m_transform(r, c) - b->m_transform(r, c)) <= 1e-10)) return false;
    return true;
}

// The viewport draw context of the vectorizer: everything is the owner's.
class WzGiBaseVectorizer::ViewportDraw : public WzGiViewportDraw
{
public:
    explicit ViewportDraw(WzGiBaseVectorizer& owner) : m_owner(owner) {}
    // Counting is switched off: the vectorizer creates this object and deletes it in its
    // destructor, so a smart pointer that lets go of it must not destroy it.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    WzGiRegenType regenType() const override { return m_owner.regenType(); }
    bool regenAbort() const override { return m_owner.regenAbort(); }
    WzGiSubEntityTraits& subEntityTraits() const override { return m_owner; }
    WzGiGeometry* rawGeometry() const override { return m_owner.rawGeometry(); }
    bool isDragging() const override { return m_owner.isDragging(); }
    double deviation(std::int32_t type, const WzGePoint3d& p) const override { return m_owner.deviation(type, p); }
    std::uint32_t numberOfIsolines() const override { return m_owner.numberOfIsolines(); }
    WzGiContext* context() override { return m_owner.context(); }
    const WzGiPathNode* currentGiPath() const override { return m_owner.currentGiPath(); }
    bool displayModelerSilhouettes() const override { return m_owner.displayModelerSilhouettes(); }
    WzGiViewport& viewport() const override { return m_owner.viewport(); }
    WzGiViewportGeometry& geometry() const override { return m_owner; }
    std::uint32_t sequenceNumber() const override { return m_owner.sequenceNumber(); }
    bool isValidId(std::uint32_t id) const override { return m_owner.isValidId(id); }
    WzDbObjectId viewportObjectId() const override { return m_owner.viewportObjectId(); }

private:
    WzGiBaseVectorizer& m_owner;
};

// --- construction ----------------------------------------------------------------------

WzGiBaseVectorizer::WzGiBaseVectorizer()
    : m_pContext(DummyContext::instance()),
      m_pMapperStore(&m_ownMapper),
      m_pModifiersStore(&m_ownModifiers),
      m_pViewportDraw(nullptr)
{
    m_pModelToView = createInstance<WzGiModelToViewProc>();
    m_pXform = createInstance<WzGiXform>();
    if (!m_pModelToView || !m_pXform) rxThrowNotInitialized();
    // The nodes have to exist before they can be wired, and they are tested for null just above.
    connectConveyor();
    m_pViewportDraw = new ViewportDraw(*this);
    m_effective = m_traits;
    // Outside a pass layer records could change unnoticed, so the cache stays off until
    // beginViewVectorization.
    m_layerTraitsCache.setEnabled(false);
}

WzGiBaseVectorizer::~WzGiBaseVectorizer()
{
    // Counted save states may outlive the vectorizer: they restore nothing then.
    for (WzGiByBlockSaveState* p = m_pTopSaveState; p; p = p->m_pBelow)
        p->m_pVect = nullptr;
    delete m_pViewportDraw;
    // beginViewVectorization gave both nodes this object as draw context. It is withdrawn here
    // too, for the case that a pass was never ended.
    m_pModelToView->setDrawContext(nullptr);
    m_pXform->setDrawContext(nullptr);
    // Taken down from the end: the output connector lets go of both nodes.
    m_output.removeSource(m_pModelToView->output());
    m_output.removeSource(m_pXform->output());
}

void WzGiBaseVectorizer::connectConveyor()
{
    // Model primitives enter before the model transform, eye primitives after it, and device
    // primitives bypass this node through m_pXform. Both nodes feed m_output, so a receiver
    // connects once.
    m_pModelToView->modelInput().addSource(m_worldEntry);
    m_pModelToView->eyeInput().addSource(m_eyeEntry);
    m_pXform->input().addSource(m_deviceEntry);
    m_output.addSource(m_pModelToView->output());
    m_output.addSource(m_pXform->output());
}

WzGiViewportDraw& WzGiBaseVectorizer::viewportDrawContext() noexcept
{
    return *m_pViewportDraw;
}

WzRxObject* WzGiBaseVectorizer::queryProtocol(const WzRxClass* pClass) const
{
    auto* self = const_cast<WzGiBaseVectorizer*>(this);
    if (!pClass) return nullptr;
    if (pClass == WzGsView::desc()) return nullptr;  // no view behind the base
    // The calls are qualified with the base class to bypass virtual dispatch; an ordinary call
    // would come back to this override and recurse without end. The first base that answers wins.
    WzRxObject* p = static_cast<const WzGiSubEntityTraits*>(this)->WzGiSubEntityTraits::queryProtocol(pClass);
    if (!p) p = static_cast<const WzGiWorldDraw*>(this)->WzGiWorldDraw::queryProtocol(pClass);
    if (!p) p = self->m_pViewportDraw->queryProtocol(pClass);
    if (!p) p = static_cast<const WzGiWorldGeometry*>(this)->WzGiWorldGeometry::queryProtocol(pClass);
    if (!p) p = static_cast<const WzGiViewportGeometry*>(this)->WzGiViewportGeometry::queryProtocol(pClass);
    return p;
}

// --- own operations ----------------------------------------------------------------------

void WzGiBaseVectorizer::setContext(WzGiContext* pContext)
{
    // The pointer is never left null: the shared dummy context stands in, and the rest of the
    // class calls through it without a test.
    m_pContext = pContext ? pContext : DummyContext::instance();
}

WzDbObjectId WzGiBaseVectorizer::refreshLayerTraits(WzDbObjectId layerId)
{
    // Resetting first means that a null or unopenable layer leaves default data behind rather than
    // that of the previous layer.
    m_layerTaker.reset();
    if (layerId.isNull()) return WzDbObjectId();
    const WzDbObjectId viewport = viewportObjectId();
    // A record may answer differently for each viewport, so a kept entry counts only for the
    // viewport it was read in.
    if (const LayerTraitsMemo* pKept = m_layerTraitsCache.find(layerId); pKept && pKept->viewport == viewport)
    {
        m_layerTaker.data() = pKept->data;
        return pKept->answered;
    }
    WzGiDrawablePtr pLayer = m_pContext->openDrawable(layerId);
    if (!pLayer) return WzDbObjectId();
    // The record's return value supplies the layer flags, and its draw calls then fill in the
    // remaining data. As with any drawable, viewportDraw is asked only when worldDraw returns
    // false.
    m_layerTaker.data().m_flags = pLayer->setAttributes(&m_layerTaker);
    m_layerTaker.setServed(this);
    if (!pLayer->worldDraw(&m_layerTaker.worldDraw())) pLayer->viewportDraw(&m_layerTaker.viewportDraw());
    const WzDbObjectId answered = pLayer->id();
    // The id the record itself gives is kept with the data, because it can differ from the id
    // asked for and isLayerVisible is called with it.
    m_layerTraitsCache.put(layerId, LayerTraitsMemo{m_layerTaker.data(), answered, viewport});
    return answered;
}

const WzGiLayerTraitsData& WzGiBaseVectorizer::layerTraitsData() const
{
    return m_layerTaker.data();
}

bool WzGiBaseVectorizer::isLayerVisible(WzDbObjectId) const
{
    return true;
}

void WzGiBaseVectorizer::setTraitsChanged(std::uint32_t bits, bool on)
{
    m_changed = on ? (m_changed | bits) : (m_changed & ~bits);
}

void WzGiBaseVectorizer::setAllTraitsChanged()
{
    m_changed = kWzGiAllChanged;
}

void WzGiBaseVectorizer::layerVisibility(WzGiSubEntityTraitsData& t)
{
    // The layer is read again only when the id differs from the last one. m_layerTaker therefore
    // holds the data of the layer passed in most recently, which affectTraits relies on.
    if (t.m_layerId != m_currentLayer)
    {
        m_currentLayer = t.m_layerId;
        m_answeredLayer = refreshLayerTraits(t.m_layerId);
    }
    const std::uint32_t f = m_layerTaker.data().m_flags;
    t.m_visibility = 0;
    // While plotting, a layer that is not plottable is treated as frozen. Off is added separately,
    // so both bits can be set at once.
    if ((f & WzGiLayerTraitsData::kFrozen) ||
        (!(f & WzGiLayerTraitsData::kPlottable) && m_pContext->isPlotGeneration()))
        t.m_visibility = WzGiSubEntityTraitsData::kLayerFrozen;
    if (f & WzGiLayerTraitsData::kOff) t.m_visibility |= WzGiSubEntityTraitsData::kLayerOff;
}

void WzGiBaseVectorizer::affectTraits(const WzGiSubEntityTraitsData* pB, WzGiSubEntityTraitsData& t)
{
    // The order matters: layer and material are looked up first, ByBlock values are replaced next,
    // and ByLayer values last. A value inherited from the block that still says ByLayer is thus
    // resolved as well.
    layerVisibility(t);
    setCurrentMaterial(t.m_materialId);
    // Contents on layer zero take the enclosing reference's layer. The second lookup also makes
    // m_layerTaker hold that layer, from which the ByLayer values below are read.
    if (pB && (m_layerTaker.data().m_flags & WzGiLayerTraitsData::kLayerZero))
    {
        t.m_layerId = pB->m_layerId;
        layerVisibility(t);
    }
    // The layer a colour comes from travels with it through ByBlock, however
    // deep: the colour alone cannot tell two indexes of one RGB apart.
    if (vectIsByBlockColor(t.m_color))
    {
        // Outside a block ByBlock has no source, so the default colour is used.
        t.m_color = pB ? pB->m_color : WzCmEntityColor(WzGiSubEntityTraitsData::kDefaultColor);
        t.m_colorLayerId = pB ? pB->m_colorLayerId : WzDbObjectId();
    }
    else
        t.m_colorLayerId = WzDbObjectId();
    // -2 stands for ByBlock, -1 for ByLayer and -3 for the default weight. Without a block, -2
    // turns into -3 here and into the context's default weight further down.
    if (t.m_lineWeight == -2) t.m_lineWeight = pB ? pB->m_lineWeight : -3;
    // Type 1 takes the block's plot style and type 0 the layer's. Without a block, type 1 becomes
    // type 2 with a null id.
    if (t.m_plotStyleNameType == 1)
    {
        t.m_plotStyleNameType = pB ? pB->m_plotStyleNameType : 2;
        t.m_plotStyleNameId = pB ? pB->m_plotStyleNameId : WzDbObjectId();
    }
    // setCurrentMaterial above left the kind of this material in m_materialFlags: 0x8000 is
    // ByBlock, 0x10000 ByLayer. After the swap the flags must describe the block's material,
    // because the ByLayer test below reads them again.
    if ((m_materialFlags & 0x8000) && pB)
    {
        t.m_materialId = pB->m_materialId;
        setCurrentMaterial(t.m_materialId);
    }
    // The top byte holds the method: 1 is ByBlock and 0 is ByLayer, so 0x01000000 takes the
    // block's value here.
    if ((t.m_transparency >> 24) == 1)
        t.m_transparency = pB ? pB->m_transparency : WzGiSubEntityTraitsData::kDefaultTransparency;

    // This reference is taken only now, after the last call that can load another layer into
    // m_layerTaker.
    const WzGiLayerTraitsData& L = m_layerTaker.data();
    // The override makes colour, line weight, plot style and transparency come from the layer
    // whatever the entity says. Material is not affected by it.
    const bool x = (m_drawingFlags & kXrefOverride) != 0;
    if (x || vectIsByLayerColor(t.m_color))
    {
        t.m_color = L.m_color;
        t.m_colorLayerId = t.m_layerId;
    }
    // A layer weight of -1 has nothing further to refer to, so it becomes the default, -3, which
    // the next line replaces.
    if (x || t.m_lineWeight == -1) t.m_lineWeight = L.m_lineweight == -1 ? -3 : L.m_lineweight;
    if (t.m_lineWeight == -3) t.m_lineWeight = m_pContext->defaultLineweight();
    if (x || t.m_plotStyleNameType == 0)
    {
        t.m_plotStyleNameType = L.m_plotStyleNameType;
        t.m_plotStyleNameId = L.m_plotStyleNameId;
    }
    // A layer refused by isLayerVisible, which a derived class can override, is reported as
    // frozen, so later tests need no separate case.
    if (!(t.m_visibility & WzGiSubEntityTraitsData::kLayerFrozen) && !isLayerVisible(m_answeredLayer))
        t.m_visibility |= WzGiSubEntityTraitsData::kLayerFrozen;
    if (m_materialFlags & 0x10000) t.m_materialId = L.m_materialId;
    if (x || (t.m_transparency >> 24) == 0) t.m_transparency = L.m_transparency;
}

// Gives the by-block copy a real linetype before the contents inherit it. It must run after
// affectTraits on the same copy, since the ByLayer case reads the layer data that call left
// loaded.
void WzGiBaseVectorizer::resolveByBlockLinetype(const WzGiSubEntityTraitsData* pPrevious,
                                                WzGiSubEntityTraitsData& byBlock)
{
    const WzDbObjectId id = byBlock.m_linetypeId;
    if (id.isNull()) return;
    // Successive drawables often share a linetype, so the kind of the last id is remembered and
    // the record is not opened again.
    if (id != m_lastLinetypeKindId)
    {
        // Only the reserved records answer ByBlock or ByLayer, and they
        // answer before reading anything else.
        m_lastLinetypeKindId = id;
        // The kind is cleared first: a record that cannot be opened counts as an ordinary linetype
        // and its id is kept.
        m_lastLinetypeKind = 0;
        if (WzGiDrawablePtr pLinetype = m_pContext->openDrawable(id))
            m_lastLinetypeKind = pLinetype->setAttributes(nullptr) & (kWzGiLinetypeByBlock | kWzGiLinetypeByLayer);
    }
    // The layer is the copy's own, as affectTraits left it (layer 0 inside
    // a block already took the enclosing reference's).
    if (m_lastLinetypeKind & kWzGiLinetypeByBlock)
        byBlock.m_linetypeId = pPrevious ? pPrevious->m_linetypeId : WzDbObjectId();
    else if (m_lastLinetypeKind & kWzGiLinetypeByLayer)
        byBlock.m_linetypeId = layerTraitsData().m_linetypeId;
}

void WzGiBaseVectorizer::setMaterialTraits(WzDbObjectId materialId, const WzGiMaterialTraitsData& data, bool force)
{
    // Repeating the last material is skipped unless forced. A null id is stored every time, as it
    // cannot identify the data.
    if (!force && !materialId.isNull() && materialId == m_lastMaterialTraitsId) return;
    m_lastMaterialTraitsId = materialId;
    m_materialTaker.data() = data;
}

void WzGiBaseVectorizer::setCurrentMaterial(WzDbObjectId m)
{
    if (m == m_lastMaterial) return;
    // The id is noted before the lookup, so a material that cannot be opened is not tried again
    // until another one is set. Its flags stay 0, an ordinary material.
    m_lastMaterial = m;
    m_materialFlags = 0;
    if (m.isNull()) return;
    // When both reserved materials are known and belong to the same database as this one,
    // comparing ids settles the kind without opening a record.
    if (!m_byLayerMaterial.isNull() && !m_byBlockMaterial.isNull() &&
        m_pContext->idDatabase(m_byLayerMaterial) == m_pContext->idDatabase(m) &&
        m_pContext->idDatabase(m_byBlockMaterial) == m_pContext->idDatabase(m))
    {
        m_materialFlags = m == m_byBlockMaterial ? 0x8000u : (m == m_byLayerMaterial ? 0x10000u : 0u);
        return;
    }
    if (m == m_byBlockMaterial)
    {
        m_materialFlags = 0x8000;
        return;
    }
    if (m == m_byLayerMaterial)
    {
        m_materialFlags = 0x10000;
        return;
    }
    // Only here is the record opened and asked. Passing null traits requests just the flags, of
    // which the two kind bits are kept.
    WzGiDrawablePtr pMaterial = m_pContext->openDrawable(m);
    if (!pMaterial) return;
    m_materialFlags = pMaterial->setAttributes(nullptr) & 0x18000u;
    // The first material of each kind is remembered, so later calls with the same id take the
    // short ways above.
    if ((m_materialFlags & 0x10000) && m_byLayerMaterial.isNull()) m_byLayerMaterial = m;
    if ((m_materialFlags & 0x8000) && m_byBlockMaterial.isNull()) m_byBlockMaterial = m;
}

std::int64_t WzGiBaseVectorizer::setSelectionMarkerValue(std::int64_t marker)
{
    const std::int64_t old = m_marker;
    // The previous marker is kept beside the new one, so the last change stays visible after the
    // call.
    m_prevMarker = m_marker;
    m_marker = marker;
    return old;
}

WzGiConveyorOutput& WzGiBaseVectorizer::output()
{
    return m_output;
}

void WzGiBaseVectorizer::beginViewVectorization()
{
    // The remembered layer and the taker are reset together. layerVisibility does not refresh when
    // the ids are equal, so a drawable with a null layer must find default data here.
    m_currentLayer = WzDbObjectId();
    m_answeredLayer = WzDbObjectId();
    m_layerTaker.reset();
    // Layer records are read afresh each pass, so a changed record shows then;
    // outside a pass nothing is kept.
    m_layerTraitsCache.clear();
    m_layerTraitsCache.setEnabled(true);
    // The nodes use this object as context only during a pass; endViewVectorization takes it back.
    m_pModelToView->setDrawContext(this);
    m_pXform->setDrawContext(this);
    m_pTop = nullptr;
    m_pByBlock = nullptr;
    // The stores go back to the vectorizer's own, since a save state redirects them into itself
    // while it is in force.
    m_pMapperStore = &m_ownMapper;
    m_pModifiersStore = &m_ownModifiers;
    m_pFill = WzGiFillPtr();
    m_modeFlags |= 0xF;
    // Forgetting the reserved materials matters because the context, and with it the database, may
    // have changed since the last pass.
    m_lastMaterial = m_byLayerMaterial = m_byBlockMaterial = WzDbObjectId();
    m_lastLinetypeKindId = WzDbObjectId();
    m_lastLinetypeKind = 0;
    m_materialFlags = 0;
    m_materialCache.clear();
    m_materialCache.setEnabled(true);
    m_lastMaterialTraitsId = WzDbObjectId();
    m_materialTaker.reset();
    m_traits = WzGiSubEntityTraitsData();
    m_fullReset = false;
    // With everything marked changed, the first effectiveTraits() of the pass does a full resolve,
    // so the plain copy in the next line is only a starting value.
    m_changed = kWzGiAllChanged;
    m_effective = m_traits;
}

void WzGiBaseVectorizer::endViewVectorization()
{
    m_layerTraitsCache.clear();
    m_layerTraitsCache.setEnabled(false);
    m_materialCache.setEnabled(false);
    m_materialCache.clear();
    m_pModelToView->setDrawContext(nullptr);
    m_pXform->setDrawContext(nullptr);
    m_pTop = nullptr;
    m_pByBlock = nullptr;
    m_pMapperStore = &m_ownMapper;
    m_pModifiersStore = &m_ownModifiers;
    // The traits carry plain pointers into the stores and to the fill. They are cleared and copied
    // to m_effective before m_pFill lets go, so that neither copy points to a released fill.
    m_traits.m_pMapper = nullptr;
    m_traits.m_pLineStyleModifiers = nullptr;
    m_traits.m_pFill = nullptr;
    m_effective = m_traits;
    m_pFill = WzGiFillPtr();
}

std::uint32_t WzGiBaseVectorizer::drawableAttributes(WzGiDrawable* pDrawable)
{
    // A compound object leaves traits of its contents behind, so the drawable after it starts from
    // fresh defaults. Otherwise only the traits listed below are put back, and the others carry
    // over to the next drawable.
    if (m_fullReset)
    {
        m_traits = WzGiSubEntityTraitsData();
        m_pFill = WzGiFillPtr();
        m_fullReset = false;
        m_changed = kWzGiAllChanged;
    }
    else
    {
        // Each reset tests first and sets its change bit only for a real difference, which spares
        // effectiveTraits a needless resolve.
        if (m_traits.m_flags)
        {
            m_traits.m_flags = 0;
            m_changed |= kWzGiSelectionGeomChanged | kWzGiSectionableChanged | kWzGiSelectionFlagsChanged;
        }
        // The mask keeps the three clip flags 0x20000, 0x40000 and 0x80000 among others, so the
        // clipping state outlives the change of drawable. The remaining flags belong to the
        // previous drawable alone.
        const std::uint32_t kept = m_traits.m_drawFlags & 0x2F00A5u;
        if (kept != m_traits.m_drawFlags)
        {
            m_traits.m_drawFlags = kept;
            m_changed |= kWzGiDrawFlagsChanged;
        }
        if (m_traits.m_fillType != 2)
        {
            m_traits.m_fillType = 2;
            m_changed |= kWzGiFillTypeChanged;
        }
        if (m_traits.m_pLineStyleModifiers)
        {
            m_traits.m_pLineStyleModifiers = nullptr;
            m_changed |= kWzGiLineStyleModifiersChanged;
        }
        if (!m_traits.m_plotStyleNameId.isNull())
        {
            m_traits.m_plotStyleNameId = WzDbObjectId();
            m_changed |= kWzGiPlotStyleChanged;
        }
        // A material a drawable set between its primitives is its own: the
        // attribute step sets one only when asked for it, so it would pass on
        // to the next drawable.
        if (!m_traits.m_materialId.isNull())
        {
            m_traits.m_materialId = WzDbObjectId();
            m_changed |= kWzGiMaterialChanged;
        }
    }
    // The drawable writes its attributes through the setters of this object. The cast picks one of
    // its several base classes, and the returned flags steer the rest of draw.
    return pDrawable->setAttributes(static_cast<WzGiSubEntityTraits*>(this));
}

bool WzGiBaseVectorizer::doDraw(std::uint32_t, WzGiDrawable* pDrawable)
{
    // A false result means that the picture depends on the viewport, so viewportDraw is called as
    // well unless only world drawing is wanted.
    const bool done = pDrawable->worldDraw(this);
    if (!done && !(m_drawingFlags & kWorldDrawOnly)) pDrawable->viewportDraw(m_pViewportDraw);
    return done;
}

void WzGiBaseVectorizer::setEyeToOutputTransform(const WzGeMatrix3d& xfm)
{
    // Both nodes need the same matrix, or device primitives and model primitives would no longer
    // meet in the same output coordinates.
    m_pXform->setTransform(xfm);
    m_pModelToView->setEyeToOutputTransform(xfm);
}

const WzGeMatrix3d& WzGiBaseVectorizer::eyeToOutputTransform() const
{
    return m_pModelToView->eyeToOutputTransform();
}

// --- draw contexts -------------------------------------------------------------------------

bool WzGiBaseVectorizer::regenAbort() const
{
    return m_pContext->contextRegenAbort();
}

WzGiSubEntityTraits& WzGiBaseVectorizer::subEntityTraits() const
{
    return *const_cast<WzGiBaseVectorizer*>(this);
}

WzGiGeometry* WzGiBaseVectorizer::rawGeometry() const
{
    return static_cast<WzGiWorldGeometry*>(const_cast<WzGiBaseVectorizer*>(this));
}

WzGiWorldGeometry& WzGiBaseVectorizer::geometry() const
{
    return *const_cast<WzGiBaseVectorizer*>(this);
}

std::uint32_t WzGiBaseVectorizer::numberOfIsolines() const
{
    return m_pContext->numberOfIsolines();
}

const WzGiPathNode* WzGiBaseVectorizer::currentGiPath() const
{
    if (!m_pTop) return nullptr;
    // The marker is copied into the top node only on request, since it can change between
    // primitives. Nodes further up received theirs when the nested draw began.
    m_pTop->m_marker = m_marker;
    return m_pTop;
}

bool WzGiBaseVectorizer::displayModelerSilhouettes() const
{
    return (m_pContext->silhouetteFlags() & 0x2u) != 0;
}

WzGiViewport& WzGiBaseVectorizer::viewport() const
{
    return *WzGiDummyViewport::instance();
}

// --- traits setters ----------------------------------------------------------------------

void WzGiBaseVectorizer::setColor(std::uint16_t colorIndex)
{
    // An index comparison means something only for indexed colours. For an RGB colour colorIndex()
    // could match by chance, so the new colour is then always stored.
    if (m_traits.m_color.colorMethod() != WzCmEntityColor::kByColor && m_traits.m_color.colorIndex() == colorIndex)
        return;
    WzCmEntityColor c;
    c.setColorIndex(colorIndex);
    m_traits.m_color = c;
    m_changed |= kWzGiColorChanged;
}

void WzGiBaseVectorizer::setTrueColor(const WzCmEntityColor& color)
{
    if (m_traits.m_color == color) return;
    m_traits.m_color = color;
    m_changed |= kWzGiColorChanged;
}

void WzGiBaseVectorizer::setLayer(WzDbObjectId layerId)
{
    if (m_traits.m_layerId == layerId) return;
    m_traits.m_layerId = layerId;
    m_changed |= kWzGiLayerChanged;
}

void WzGiBaseVectorizer::setLineType(WzDbObjectId linetypeId)
{
    if (m_traits.m_linetypeId == linetypeId) return;
    m_traits.m_linetypeId = linetypeId;
    m_changed |= kWzGiLineTypeChanged;
}

void WzGiBaseVectorizer::setSelectionMarker(std::int64_t marker)
{
    // Inside an attribute segment draw numbers the drawables itself, and markers set by their own
    // code must not disturb that count.
    if (m_drawingFlags & kAttributesSegment) return;
    // Setting the same marker again still updates m_prevMarker, so the two are equal afterwards.
    if (marker != m_marker)
        setSelectionMarkerValue(marker);
    else
        m_prevMarker = m_marker;
}

void WzGiBaseVectorizer::setFillType(std::int32_t fillType)
{
    if (m_traits.m_fillType == fillType) return;
    m_traits.m_fillType = fillType;
    m_changed |= kWzGiFillTypeChanged;
}

void WzGiBaseVectorizer::setLineWeight(std::int32_t lineweight)
{
    if (m_traits.m_lineWeight == lineweight) return;
    m_traits.m_lineWeight = lineweight;
    m_changed |= kWzGiLineWeightChanged;
}

void WzGiBaseVectorizer::setLineTypeScale(double scale)
{
    if (m_traits.m_linetypeScale == scale) return;
    m_traits.m_linetypeScale = scale;
    m_changed |= kWzGiLineTypeScaleChanged;
}

void WzGiBaseVectorizer::setThickness(double thickness)
{
    if (m_traits.m_thickness == thickness) return;
    m_traits.m_thickness = thickness;
    m_changed |= kWzGiThicknessChanged;
}

void WzGiBaseVectorizer::setPlotStyleName(std::int32_t type, WzDbObjectId id)
{
    if (m_traits.m_plotStyleNameType == type && m_traits.m_plotStyleNameId == id) return;
    m_traits.m_plotStyleNameType = type;
    m_traits.m_plotStyleNameId = id;
    m_changed |= kWzGiPlotStyleChanged;
}

void WzGiBaseVectorizer::setMaterial(WzDbObjectId materialId)
{
    if (m_traits.m_materialId == materialId) return;
    m_traits.m_materialId = materialId;
    m_changed |= kWzGiMaterialChanged;
}

void WzGiBaseVectorizer::setMapper(const WzGiMapper* pMapper)
{
    // Mappers are compared by content, because a drawable may pass a different object with the
    // same values.
    if (wzGiSameMapper(m_traits.m_pMapper, pMapper)) return;
    m_changed |= kWzGiMapperChanged;
    if (pMapper)
    {
        // The mapper is copied into the current store, so the caller's object need not outlive the
        // call. The test avoids copying the store onto itself when its own address is passed in.
        if (pMapper != m_pMapperStore) *m_pMapperStore = *pMapper;
        m_traits.m_pMapper = m_pMapperStore;
    }
    else
        m_traits.m_pMapper = nullptr;
}

void WzGiBaseVectorizer::setVisualStyle(WzDbObjectId id)
{
    if (m_traits.m_visualStyleId == id) return;
    m_traits.m_visualStyleId = id;
    m_changed |= kWzGiVisualStyleChanged;
}

void WzGiBaseVectorizer::setTransparency(std::uint32_t transparency)
{
    if (m_traits.m_transparency == transparency) return;
    m_traits.m_transparency = transparency;
    m_changed |= kWzGiTransparencyChanged;
}

void WzGiBaseVectorizer::setDrawFlags(std::uint32_t flags)
{
    // Differences in 0x80000, the clipped-away bit, and 0x10000 do not count as a change. Going
    // from 0x40000 to 0xC0000 stores the flags but triggers no resolve.
    if ((m_traits.m_drawFlags ^ flags) & ~0x90000u) m_changed |= kWzGiDrawFlagsChanged;
    m_traits.m_drawFlags = flags;
}

void WzGiBaseVectorizer::setSelectionGeom(bool on)
{
    if (selectionGeom() == on) return;
    m_traits.m_flags = std::uint16_t(on ? m_traits.m_flags | WzGiSubEntityTraitsData::kSelectionGeom
                                        : m_traits.m_flags & ~WzGiSubEntityTraitsData::kSelectionGeom);
    m_changed |= kWzGiSelectionGeomChanged;
}

void WzGiBaseVectorizer::setShadowFlags(std::uint32_t flags)
{
    if (m_traits.m_shadowFlags == flags) return;
    m_traits.m_shadowFlags = flags;
    m_changed |= kWzGiShadowFlagsChanged;
}

void WzGiBaseVectorizer::setSectionable(bool on)
{
    if (sectionable() == on) return;
    m_traits.m_flags = std::uint16_t(on ? m_traits.m_flags | WzGiSubEntityTraitsData::kSectionable
                                        : m_traits.m_flags & ~WzGiSubEntityTraitsData::kSectionable);
    m_changed |= kWzGiSectionableChanged;
}

void WzGiBaseVectorizer::setSelectionFlags(std::uint8_t flags)
{
    if (selectionFlags() == flags) return;
    // The low byte of m_flags holds the selection flags. The upper byte is kept because other
    // bits, set by other setters, share the field.
    m_traits.m_flags = std::uint16_t((m_traits.m_flags & 0xFF00) | flags);
    m_changed |= kWzGiSelectionFlagsChanged;
}

std::uint16_t WzGiBaseVectorizer::color() const
{
    return m_traits.m_color.colorIndex();
}

void WzGiBaseVectorizer::setSecondaryTrueColor(const WzCmEntityColor& color)
{
    if (m_traits.m_secondaryColor == color) return;
    m_traits.m_secondaryColor = color;
    m_changed |= kWzGiSecondaryColorChanged;
}

void WzGiBaseVectorizer::setLineStyleModifiers(const WzGiLineStyleModifiers* pModifiers)
{
    // As with the mapper, the modifiers are compared by content and copied into the current store.
    if (wzGiSameLineStyleModifiers(m_traits.m_pLineStyleModifiers, pModifiers)) return;
    m_changed |= kWzGiLineStyleModifiersChanged;
    if (pModifiers)
    {
        if (pModifiers != m_pModifiersStore) *m_pModifiersStore = *pModifiers;
        m_traits.m_pLineStyleModifiers = m_pModifiersStore;
    }
    else
        m_traits.m_pLineStyleModifiers = nullptr;
}

void WzGiBaseVectorizer::setFill(const WzGiFill* pFill)
{
    // Fills are compared by address and not copied. m_pFill holds the object while the traits
    // carry only the plain pointer.
    if (m_traits.m_pFill == pFill) return;
    m_pFill = WzGiFillPtr(const_cast<WzGiFill*>(pFill));
    m_traits.m_pFill = pFill;
    m_changed |= kWzGiFillChanged;
}

// --- conveyor context ----------------------------------------------------------------------

const WzGiSubEntityTraitsData& WzGiBaseVectorizer::effectiveTraits() const
{
    // Nothing changed since the last resolve, so the cached result stands. This keeps a long run
    // of primitives with the same traits cheap.
    if (!(m_changed & kWzGiAllChanged)) return m_effective;
    auto* self = const_cast<WzGiBaseVectorizer*>(this);
    if (m_changed & kFullResolveBits)
    {
        // A trait that can depend on layer or block has changed, and such traits influence each
        // other, so the whole set is built again from the raw values.
        m_effective = m_traits;
        self->affectTraits(m_pByBlock, m_effective);
    }
    else
    {
        // These five groups depend on neither layer nor block, so they are copied alone and the
        // resolved rest is kept. The three that share m_flags each replace only their own bits.
        if (m_changed & kWzGiDrawFlagsChanged) m_effective.m_drawFlags = m_traits.m_drawFlags;
        if (m_changed & kWzGiSelectionGeomChanged)
            m_effective.m_flags = std::uint16_t((m_effective.m_flags & ~WzGiSubEntityTraitsData::kSelectionGeom) |
                                                (m_traits.m_flags & WzGiSubEntityTraitsData::kSelectionGeom));
        if (m_changed & kWzGiShadowFlagsChanged) m_effective.m_shadowFlags = m_traits.m_shadowFlags;
        if (m_changed & kWzGiSectionableChanged)
            m_effective.m_flags = std::uint16_t((m_effective.m_flags & ~WzGiSubEntityTraitsData::kSectionable) |
                                                (m_traits.m_flags & WzGiSubEntityTraitsData::kSectionable));
        if (m_changed & kWzGiSelectionFlagsChanged)
            m_effective.m_flags = std::uint16_t((m_effective.m_flags & 0xFF00) | (m_traits.m_flags & 0xFF));
    }
    // Clearing the bits comes last and closes the resolve; setters called from now on mark their
    // changes afresh.
    m_changed = 0;
    return m_effective;
}

void WzGiBaseVectorizer::setEffectiveTraits(const WzGiSubEntityTraitsData& t, const WzGeVector3d* pFillNormal)
{
    // The values go through the setters, so only real differences are marked and the mapper and
    // modifiers land in the current stores.
    setTrueColor(t.m_color);
    setFillType(t.m_fillType);
    setLayer(t.m_layerId);
    setLineType(t.m_linetypeId);
    setLineTypeScale(t.m_linetypeScale);
    setLineWeight(t.m_lineWeight);
    setPlotStyleName(t.m_plotStyleNameType, t.m_plotStyleNameId);
    setMaterial(t.m_materialId);
    setThickness(t.m_thickness);
    setMapper(t.m_pMapper);
    setVisualStyle(t.m_visualStyleId);
    setTransparency(t.m_transparency);
    setDrawFlags(t.m_drawFlags);
    setSelectionGeom((t.m_flags & WzGiSubEntityTraitsData::kSelectionGeom) != 0);
    setShadowFlags(t.m_shadowFlags);
    setSectionable((t.m_flags & WzGiSubEntityTraitsData::kSectionable) != 0);
    setSelectionFlags(std::uint8_t(t.m_flags & 0xFF));
    setFillPlane(pFillNormal);
    setSecondaryTrueColor(t.m_secondaryColor);
    setLineStyleModifiers(t.m_pLineStyleModifiers);
    setFill(t.m_pFill);
    // Resolving at once makes m_effective current for code that reads it directly.
    effectiveTraits();
}

bool WzGiBaseVectorizer::effectivelyVisible() const
{
    // An off or frozen layer hides geometry unless the matching drawing flag asks for it. If both
    // bits are set, both flags are needed.
    const std::uint16_t v = effectiveTraits().m_visibility;
    if ((v & WzGiSubEntityTraitsData::kLayerOff) && !(m_drawingFlags & kDrawLayerOff)) return false;
    if ((v & WzGiSubEntityTraitsData::kLayerFrozen) && !(m_drawingFlags & kDrawLayerFrozen)) return false;
    return true;
}

const WzGeMatrix3d& WzGiBaseVectorizer::modelToWorldForNode() const
{
    return m_pModelToView->modelToWorldTransform();
}

const WzGeMatrix3d& WzGiBaseVectorizer::worldToModelForNode() const
{
    return m_pModelToView->worldToModelTransform();
}

// --- primitives --------------------------------------------------------------------------

bool WzGiBaseVectorizer::startGeometry()
{
    // The visibility test comes first because it also resolves the traits. The primitives below
    // read the thickness directly from m_effective and depend on that.
    return effectivelyVisible() && !regenAbort() && !dropsOwnGeometry();
}

const WzGeVector3d* WzGiBaseVectorizer::extrusion(const WzGeVector3d& normal, WzGeVector3d& out) const
{
    // The vector is written to storage the caller provides, so the returned pointer may be used
    // only while the caller's local is alive.
    return wzGiThicknessExtrusion(normal, m_effective.m_thickness, out);
}

WzGeMatrix3d WzGiBaseVectorizer::getModelToWorldTransform() const
{
    return m_pModelToView->modelToWorldTransform();
}

WzGeMatrix3d WzGiBaseVectorizer::getWorldToModelTransform() const
{
    return m_pModelToView->worldToModelTransform();
}

void WzGiBaseVectorizer::pushModelTransform(const WzGeMatrix3d& xfm)
{
    m_pModelToView->pushModelTransform(xfm);
}

void WzGiBaseVectorizer::pushModelTransform(const WzGeVector3d& normal)
{
    // A normal alone stands for the plane it defines, so its plane-to-world matrix is pushed. It
    // is popped like any other transform.
    m_pModelToView->pushModelTransform(WzGeMatrix3d::planeToWorld(normal));
}

void WzGiBaseVectorizer::popModelTransform()
{
    m_pModelToView->popModelTransform();
}

void WzGiBaseVectorizer::circle(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c)
{
    if (!startGeometry()) return;
    onTraitsModified();
    WzGeVector3d e;
    // The normal comes from the three points: (0,0,0), (1,0,0), (0,1,0) give (0,0,1). Points on
    // one line give a zero vector.
    const WzGeVector3d n = (b - a).crossProduct(c - a);
    worldOut().circle3ptProc(a, b, c, extrusion(n, e));
}

void WzGiBaseVectorizer::circle(const WzGePoint3d& center, double radius, const WzGeVector3d& normal)
{
    if (!startGeometry()) return;
    onTraitsModified();
    WzGeVector3d e;
    worldOut().circleProc(center, radius, normal, extrusion(normal, e));
}

void WzGiBaseVectorizer::circularArc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                                     std::int32_t arcType)
{
    if (!startGeometry()) return;
    onTraitsModified();
    WzGeVector3d e;
    // The order of the points decides the sign of the normal and thus the side to which a
    // thickness extends.
    const WzGeVector3d n = (point - start).crossProduct(end - start);
    worldOut().circArc3ptProc(start, point, end, arcType, extrusion(n, e));
}

void WzGiBaseVectorizer::circularArc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                     const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType)
{
    if (!startGeometry()) return;
    onTraitsModified();
    WzGeVector3d e;
    worldOut().circArcProc(center, radius, normal, startVector, sweepAngle, arcType, extrusion(normal, e));
}

void WzGiBaseVectorizer::polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                                  std::int64_t base)
{
    if (!startGeometry() || count == 0 || !pPoints) return;
    onTraitsModified();
    WzGeVector3d e;
    // Without a normal there is no direction for the thickness, so the polyline is passed on flat.
    const WzGeVector3d* pE = pNormal ? extrusion(*pNormal, e) : nullptr;
    // In this mode each segment becomes a polyline of its own with its own marker: four points
    // with base 100 give markers 100, 101 and 102. A base of 0 or less sends the line in one
    // piece.
    if ((m_modeFlags & kPolylineSegmentMarkers) && base > 0)
    {
        // One point has no segment and the loop below would emit nothing, so it is sent by itself.
        if (count == 1)
        {
            setSelectionMarker(base);
            worldOut().polylineProc(1, pPoints, pNormal, pE, -1);
            return;
        }
        for (std::uint32_t i = 0; i + 1 < count; ++i)
        {
            setSelectionMarker(base + std::int64_t(i));
            worldOut().polylineProc(2, pPoints + i, pNormal, pE, -1);
        }
        return;
    }
    worldOut().polylineProc(count, pPoints, pNormal, pE, base);
}

void WzGiBaseVectorizer::polygon(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal)
{
    if (!startGeometry() || count == 0 || !pPoints) return;
    onTraitsModified();
    worldOut().polygonProc(count, pPoints, pNormal, nullptr);
}

void WzGiBaseVectorizer::polygon(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (!startGeometry() || count == 0 || !pPoints) return;
    onTraitsModified();
    worldOut().polygonProc(count, pPoints, nullptr, nullptr);
}

void WzGiBaseVectorizer::pline(const WzGiPolyline& polyline, std::uint32_t fromIndex, std::uint32_t numSegs)
{
    if (!startGeometry()) return;
    onTraitsModified();
    // The conveyor takes the end of the range: 0 still runs through the last.
    std::uint32_t end = 0;
    // The range end is limited instead of wrapping: from 2 with 3 segments gives 5, while a sum
    // past 32 bits gives 0xFFFFFFFF. A wrapped sum could become 0 and mean "through the last".
    if (numSegs != 0) end = fromIndex > 0xFFFFFFFFu - numSegs ? 0xFFFFFFFFu : fromIndex + numSegs;
    worldOut().plineProc(polyline, nullptr, fromIndex, end);
}

void WzGiBaseVectorizer::mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                              const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                              const WzGiVertexData* pVertexData)
{
    // An empty mesh is ignored without being counted as dropped.
    if (rows == 0 || columns == 0) return;
    // Cells and edges are counted in 32 bits downstream.
    if (std::uint64_t(rows) * std::uint64_t(columns) > 0x7FFFFFFFull || !pVertices)
    {
        // Such a mesh, for example 50000 by 50000 with its 2.5 billion vertices, is left out whole
        // and shows up only in this counter.
        ++m_droppedShells;
        return;
    }
    if (!startGeometry()) return;
    onTraitsModified();
    worldOut().meshProc(rows, columns, pVertices, pEdgeData, pFaceData, pVertexData);
}

// The list holds loops, each a count followed by that many vertex indexes, with a negative count
// for a hole in the face before it. With 7 vertices, {4,0,1,2,3,-3,4,5,6} is valid: the first loop
// ends at position 5 and the hole at 9, exactly the list's size.
bool wzGiValidShell(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
                    const std::int32_t* pFaceList)
{
    // The size is later passed on as a signed 32-bit number, so larger lists are refused.
    if (faceListSize > 0x7FFFFFFFu) return false;
    if (faceListSize == 0) return true;
    if (!pFaceList || (numVertices && !pVertices)) return false;
    std::uint32_t i = 0;
    bool sawFace = false;
    while (i < faceListSize)
    {
        const std::int32_t n = pFaceList[i];
        // A loop needs a count and may not be a hole before any face.
        if (n == 0 || n == INT32_MIN || (n < 0 && !sawFace)) return false;
        // INT32_MIN was refused above, because negating it would overflow.
        const std::uint32_t len = std::uint32_t(n < 0 ? -n : n);
        // Written as a subtraction so that it cannot wrap: i is below the size here, so the right
        // side is at least 0. The sum of i and a huge count could wrap and let the loop read past
        // the list.
        if (len > faceListSize - i - 1) return false;
        for (std::uint32_t k = 1; k <= len; ++k)
        {
            const std::int32_t index = pFaceList[i + k];
            // The sign is tested before the conversion to unsigned. With no vertices at all, any
            // index fails here.
            if (index < 0 || std::uint32_t(index) >= numVertices) return false;
        }
        if (n > 0) sawFace = true;
        // Steps over the count and its indexes. Since len is at least 1, the loop always moves
        // forward and ends.
        i += len + 1;
    }
    return true;
}

void WzGiBaseVectorizer::shell(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
                               const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData,
                               const WzGiFaceData* pFaceData, const WzGiVertexData* pVertexData)
{
    // The check comes before the visibility test, so a malformed shell is counted even when it
    // would not have been drawn.
    if (!wzGiValidShell(numVertices, pVertices, faceListSize, pFaceList))
    {
        ++m_droppedShells;
        return;
    }
    if (!startGeometry()) return;
    onTraitsModified();
    worldOut().shellProc(numVertices, pVertices, std::int32_t(faceListSize), pFaceList, pEdgeData, pFaceData,
                         pVertexData);
}

void WzGiBaseVectorizer::textVectors(const WzGeVector3d& n, const WzGeVector3d& d, double h, double w, double a,
                                     bool backward, bool upsideDown, WzGeVector3d& u, WzGeVector3d& v) const
{
    wzGiTextVectors(n, d, h, w, a, backward, upsideDown, u, v);
}

void WzGiBaseVectorizer::text(const WzGePoint3d& position, const WzGeVector3d& normal,
                              const WzGeVector3d& direction, const char16_t* pMsg, std::int32_t length, bool raw,
                              const WzGiTextStyle& style)
{
    if (!startGeometry()) return;
    onTraitsModified();
    WzGeVector3d u, v;
    // Size, width, slant and mirroring go into the two vectors, which span the text in model
    // space.
    textVectors(normal, direction, style.textSize(), style.xScale(), style.obliquingAngle(), style.isBackward(),
                style.isUpsideDown(), u, v);
    // The style is changed for the conveyor on a member copy, so the caller's style stays as it
    // was.
    m_passedStyle = style;
    wzGiPlainTextStyle(m_passedStyle);
    onTextProcessing(position, u, v);
    WzGeVector3d e;
    passText(position, u, v, pMsg, length, raw, &m_passedStyle, extrusion(normal, e));
}

void WzGiBaseVectorizer::text(const WzGePoint3d& position, const WzGeVector3d& normal,
                              const WzGeVector3d& direction, double height, double width, double oblique,
                              const WzString& msg)
{
    if (!startGeometry()) return;
    onTraitsModified();
    m_pContext->defaultTextStyle(m_textStyle);
    WzGeVector3d u, v;
    textVectors(normal, direction, height, width, oblique, m_textStyle.isBackward(), m_textStyle.isUpsideDown(), u,
                v);
    // The height is already part of u and v; leaving a size in the style would apply it a second
    // time.
    m_textStyle.setTextSize(1.0);
    onTextProcessing(position, u, v);
    WzGeVector3d e;
    passText(position, u, v, msg.chars(), std::int32_t(msg.getLength()), true, &m_textStyle, extrusion(normal, e));
}

void WzGiBaseVectorizer::passText(const WzGePoint3d& position, const WzGeVector3d& u, const WzGeVector3d& v,
                                  const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle* pStyle,
                                  const WzGeVector3d* pExtrusion)
{
    // A text of a copy, or one a linetype lays along a curve, is charged.
    const bool own = m_ownDepth == 0 || m_ownDepth == m_depth;
    // The mark is taken back by a destructor, so the context is reset even if the conveyor throws.
    // With a null context the object does nothing.
    struct OwnText
    {
        const WzGiContext* pContext;
        ~OwnText()
        {
            if (pContext) pContext->setDrawingOwnText(false);
        }
    } mark{own ? m_pContext : nullptr};
    // Only text drawn directly by an own entity, or outside any entity, is marked. One level
    // deeper m_depth differs from m_ownDepth and the mark stays off.
    if (mark.pContext) mark.pContext->setDrawingOwnText(true);
    worldOut().textProc(position, u, v, pMsg, length, raw, pStyle, pExtrusion);
}

void WzGiBaseVectorizer::xline(const WzGePoint3d& first, const WzGePoint3d& second)
{
    if (!startGeometry()) return;
    onTraitsModified();
    // The conveyor wants a base point and a direction, so the second point is turned into a
    // difference.
    worldOut().xlineDirProc(first, second - first);
}

void WzGiBaseVectorizer::ray(const WzGePoint3d& base, const WzGePoint3d& through)
{
    if (!startGeometry()) return;
    onTraitsModified();
    worldOut().rayDirProc(base, through - base);
}

void WzGiBaseVectorizer::nurbs(const WzGeNurbCurve3d& curve)
{
    if (!startGeometry()) return;
    onTraitsModified();
    worldOut().nurbsProc(curve);
}

void WzGiBaseVectorizer::ellipArc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEnds, std::int32_t arcType)
{
    if (!startGeometry()) return;
    onTraitsModified();
    worldOut().ellipArcProc(arc, pEnds, std::uint32_t(arcType), nullptr);
}

void WzGiBaseVectorizer::worldLine(const WzGePoint3d points[2])
{
    if (!startGeometry()) return;
    onTraitsModified();
    // The points are in world coordinates, but the entry applies the current model transform.
    // Taking them back to model space first lets the two cancel out.
    const WzGeMatrix3d& toModel = m_pModelToView->worldToModelTransform();
    m_pair[0] = toModel.multiplyPoint(points[0]);
    m_pair[1] = toModel.multiplyPoint(points[1]);
    worldOut().polylineProc(2, m_pair, nullptr, nullptr, -1);
}

void WzGiBaseVectorizer::image(const WzGiImageBGRA32& img, const WzGePoint3d& origin, const WzGeVector3d& uVec,
                               const WzGeVector3d& vVec, std::int32_t transparencyMode)
{
    // An image without pixels has nothing a device could read.
    if (!img.image() || img.width() == 0 || img.height() == 0) return;
    if (!startGeometry()) return;
    onTraitsModified();
    // The wrapper lives for this call only: whoever keeps the image past it
    // keeps a copy or a clone.
    WzStaticRxObject<WzGiRasterImageBGRA32> raster(&img, transparencyMode);
    worldOut().rasterProc(origin, uVec, vVec, &raster, nullptr, 0, transparencyMode != 0, 50.0, 50.0, 0.0);
}

void WzGiBaseVectorizer::edge(const WzArray<WzGeCurve2d*>& edges)
{
    if (!startGeometry() || edges.isEmpty()) return;
    onTraitsModified();
    worldOut().edgeProc(edges, nullptr);
}

void WzGiBaseVectorizer::polypoint(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormals,
                                   const std::int64_t* pMarkers)
{
    // The shorter forms fill the absent arrays with null and the point size with 0, so all the
    // work is in the last overload.
    polypoint(count, pPoints, nullptr, nullptr, pNormals, pMarkers, 0);
}

void WzGiBaseVectorizer::polypoint(std::uint32_t count, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors,
                                   const WzGeVector3d* pNormals, const std::int64_t* pMarkers)
{
    polypoint(count, pPoints, pColors, nullptr, pNormals, pMarkers, 0);
}

void WzGiBaseVectorizer::polypoint(std::uint32_t count, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors,
                                   const std::uint32_t* pTransparency, const WzGeVector3d* pNormals,
                                   const std::int64_t* pMarkers, std::int32_t pointSize)
{
    if (!startGeometry() || count == 0 || !pPoints) return;
    onTraitsModified();
    const WzGeVector3d* pExtrusions = nullptr;
    const double t = m_effective.m_thickness;
    if (pNormals && t != 0.0)
    {
        // The array is a member and is set to the needed length here, so repeated calls can reuse
        // it.
        m_extrusions.setLogicalLength(count);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const double len = pNormals[i].length();
            // Each normal is scaled to the thickness whatever its length: (0,0,2) with thickness 5
            // gives (0,0,5). A zero or non-finite length has no usable direction and gets a
            // default vector.
            m_extrusions.setAt(i, len > 0.0 && std::isfinite(len) ? pNormals[i] * (t / len) : WzGeVector3d());
        }
        pExtrusions = m_extrusions.asArrayPtr();
    }
    worldOut().polypointProc(count, pPoints, pColors, pTransparency, pNormals, pExtrusions, pMarkers, pointSize);
}

void WzGiBaseVectorizer::rowOfDots(std::uint32_t count, const WzGePoint3d& start, const WzGeVector3d& step)
{
    if (!startGeometry() || count == 0) return;
    onTraitsModified();
    worldOut().rowOfDotsProc(count, start, step);
}

void WzGiBaseVectorizer::startAttributesSegment()
{
    m_drawingFlags |= kAttributesSegment;
    // A segment that starts without a marker also clears the previous one, so no older marker is
    // taken for its predecessor.
    if (m_marker == 0) m_prevMarker = 0;
}

void WzGiBaseVectorizer::polylineEye(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (!startGeometry() || count == 0 || !pPoints) return;
    onTraitsModified();
    // Entering at the eye input leaves out the model transforms, since the points are already in
    // eye coordinates.
    m_eyeEntry.geometry().polylineProc(count, pPoints, nullptr, nullptr, -1);
}

void WzGiBaseVectorizer::polygonEye(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (!startGeometry() || count == 0 || !pPoints) return;
    onTraitsModified();
    m_eyeEntry.geometry().polygonProc(count, pPoints, nullptr, nullptr);
}

void WzGiBaseVectorizer::polylineDc(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (!startGeometry() || count == 0 || !pPoints) return;
    onTraitsModified();
    // Device points go through m_pXform, so neither model transforms nor the node's clipping apply
    // to them.
    m_deviceEntry.geometry().polylineProc(count, pPoints, nullptr, nullptr, -1);
}

void WzGiBaseVectorizer::polygonDc(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (!startGeometry() || count == 0 || !pPoints) return;
    onTraitsModified();
    m_deviceEntry.geometry().polygonProc(count, pPoints, nullptr, nullptr);
}

void WzGiBaseVectorizer::rasterImageDc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                       const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary,
                                       std::uint32_t numBoundaryPoints, bool transparency, double brightness,
                                       double contrast, double fade)
{
    if (!startGeometry()) return;
    onTraitsModified();
    worldOut().rasterProc(origin, u, v, pImage, pBoundary, numBoundaryPoints, transparency, brightness, contrast,
                          fade);
}

void WzGiBaseVectorizer::metafileDc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                                    const WzGiMetafile* pMetafile, bool dcAligned, bool allowClipping)
{
    if (!startGeometry()) return;
    onTraitsModified();
    worldOut().metafileProc(origin, u, v, pMetafile, dcAligned, allowClipping);
}

// --- clip boundaries --------------------------------------------------------------------------

void WzGiBaseVectorizer::drawClipOutline(const WzGiClipBoundary& boundary, const WzGiAbstractClipBoundary* pAbstract)
{
    // The outline, from clip space back through the block into the model:
    // the boundary's own points, or the loops an extended boundary holds.
    const WzGeMatrix3d toModel = boundary.m_xInverseBlockRefXForm * boundary.m_xToClipSpace.inverse();
    // Draws one closed loop given in clip space; fewer than two points enclose nothing.
    auto drawLoop = [&](const WzGePoint2d* pts, std::uint32_t n) {
        if (n < 2) return;
        WzArray<WzGePoint3d> outline;
        if (n == 2)
        {
            // Two points are opposite corners of a rectangle: (0,0) and (4,3) become (0,0), (0,3),
            // (4,3), (4,0) and (0,0) again.
            const WzGePoint2d a = pts[0], b = pts[1];
            for (const WzGePoint2d& q : {a, WzGePoint2d(a.x, b.y), b, WzGePoint2d(b.x, a.y), a})
                outline.append(toModel.multiplyPoint(WzGePoint3d(q.x, q.y, 0.0)));
        }
        else
        {
            for (std::uint32_t i = 0; i < n; ++i) outline.append(toModel.multiplyPoint(WzGePoint3d(pts[i].x, pts[i].y, 0.0)));
            // The first point is repeated at the end because polyline does not close a line.
            outline.append(outline.first());
        }
        // Going through the public polyline applies the usual visibility test and the current
        // traits to the outline.
        polyline(outline.length(), outline.asArrayPtr(), nullptr, -1);
    };
    if (const auto* pExt = dynamic_cast<const WzGiExtendedClipBoundary*>(pAbstract))
    {
        const WzGiExtendedClipBoundary& ext = *pExt;
        std::uint64_t at = 0;
        for (std::uint32_t i = 0; i < ext.m_loopCounts.length(); ++i)
        {
            // The sign of a loop count does not matter for the outline, only its size. Widening
            // first keeps the absolute value of the smallest 32-bit number from overflowing.
            const std::uint64_t n = std::uint64_t(std::llabs(std::int64_t(ext.m_loopCounts[i])));
            // Counts that claim more points than are stored end the drawing before anything is
            // read past the array.
            if (at + n > ext.m_clipPoints.length()) break;
            drawLoop(ext.m_clipPoints.asArrayPtr() + at, std::uint32_t(n));
            at += n;
        }
        return;
    }
    drawLoop(boundary.m_Points.asArrayPtr(), boundary.m_Points.length());
}

void WzGiBaseVectorizer::pushClipBoundary(WzGiClipBoundary* pBoundary)
{
    pushClipBoundary(pBoundary, nullptr);
}

void WzGiBaseVectorizer::pushClipBoundary(WzGiClipBoundary* pBoundary, WzGiAbstractClipBoundary* pAbstract)
{
    if (!pBoundary) return;
    const bool outlineAsked = pBoundary->m_bDrawBoundary ||
                              ((m_drawingFlags & kDrawInvisible) && !(m_traits.m_drawFlags & kNoClipOutline));
    // The outline is drawn before the push; afterwards the boundary would clip its own outline.
    if (outlineAsked) drawClipOutline(*pBoundary, pAbstract);
    // The state is taken before the push so that onClipChange can tell whether this boundary
    // brought the change.
    const bool was = m_pModelToView->isClippedAway();
    m_pModelToView->pushClipBoundary(*pBoundary, pAbstract);
    onClipChange(was);
}

void WzGiBaseVectorizer::popClipBoundary()
{
    const bool was = m_pModelToView->isClippedAway();
    m_pModelToView->popClipBoundary();
    onClipChange(was);
}

void WzGiBaseVectorizer::onClipChange(bool was)
{
    const bool now = m_pModelToView->isClippedAway();
    // Further boundaries inside an already invisible region change nothing. Without this test the
    // entries would be attached or detached twice.
    if (now == was) return;
    if (now)
    {
        m_pModelToView->modelInput().removeSource(m_worldEntry);
        m_pModelToView->eyeInput().removeSource(m_eyeEntry);
        // The detached entries are pointed at an empty geometry, so primitives can still be sent
        // but go nowhere. Device primitives are not cut off.
        m_worldEntry.setDestination(WzGiEmptyGeometry::kVoid());
        m_eyeEntry.setDestination(WzGiEmptyGeometry::kVoid());
        if (m_traits.m_drawFlags & kNoClipOutline) m_traits.m_drawFlags |= kClippedAwayFlag;
    }
    else
    {
        // Something is visible again, so both entries return to the places connectConveyor gave
        // them.
        m_pModelToView->modelInput().addSource(m_worldEntry);
        m_pModelToView->eyeInput().addSource(m_eyeEntry);
        // The mask 0xC0000 is the outline bit 0x40000 and the clipped-away bit 0x80000 together.
        if (m_traits.m_drawFlags & kForgetClipFlags) m_traits.m_drawFlags &= ~0xC0000u;
    }
}

// --- nested drawables ---------------------------------------------------------------------------

bool WzGiBaseVectorizer::needsDrawing(std::uint32_t f) const
{
    // This reads m_effective without resolving, so effectiveTraits() must have run since the last
    // change; draw calls it just before.
    const std::uint16_t v = m_effective.m_visibility;
    if ((f & WzGiDrawable::kDrawableIsInvisible) && !(m_drawingFlags & kDrawInvisible)) return false;
    if (!(m_drawingFlags & kDrawLayerFrozen) && (v & WzGiSubEntityTraitsData::kLayerFrozen)) return false;
    // The tests go from strict to lenient: invisibility and freezing hide the drawable with all
    // its contents, while an off layer hides only simple ones.
    if (m_drawingFlags & kDrawLayerOff) return true;
    if (f & WzGiDrawable::kDrawableUsesNesting) return true;
    // Contents can lie on other layers, so a compound object is entered even when its own layer is
    // off. Flags 0x85 mark a dimension, which kDimensionsAsSimple makes follow its layer like a
    // simple entity.
    if ((f & WzGiDrawable::kDrawableIsCompoundObject) && !((m_drawingFlags & kDimensionsAsSimple) && (f & 0x85) == 0x85))
        return true;
    return !(v & WzGiSubEntityTraitsData::kLayerOff);
}

void WzGiBaseVectorizer::noteOwnEntity(std::uint32_t flags) noexcept
{
    // Only the outermost entity on the path is noted, because the depth is stored while it is
    // still 0. The Level object in draw clears it when that entity ends.
    if (m_ownDepth == 0 && (flags & WzGiDrawable::kDrawableIsAnEntity)) m_ownDepth = m_depth;
}

namespace
{
// An own entity's own content (a table's cells, drawn below it) is bounded by
// the file as the own entities are. Only compound entities hold any: the
// others are not asked.
void grantOwnContentOf(const WzGiDrawable* pDrawable, std::uint32_t flags, const WzGiContext* pContext)
{
    if (!(flags & WzGiDrawable::kDrawableIsCompoundObject)) return;
    const auto* pContent = dynamic_cast<const WzGiOwnContent*>(pDrawable);
    if (!pContent) return;
    const auto* pGrants = dynamic_cast<const WzGiDrawGrants*>(pContext);
    if (!pGrants) return;
    // A zero answer grants nothing, so the call is left out.
    if (const std::uint64_t draws = pContent->ownContentDraws()) pGrants->grantDraws(draws);
}
} // namespace

void WzGiBaseVectorizer::draw(WzGiDrawable* pDrawable)
{
    // Nothing can show through an empty clip region, so whole subtrees are dropped here without
    // even asking for their attributes.
    if (!pDrawable || regenAbort() || m_pModelToView->isClippedAway()) return;
    noteNesting(m_depth + 1);
    // Drawing data may nest without end or insert itself.
    if (m_depth >= kMaxNesting)
    {
        ++m_skippedTooDeep;
        return;
    }
    // What lies below one of the drawing's own entities (a block's
    // entities, an array's copies) costs the context's work budget; the own
    // entities, the space's and each viewport's, are bounded by the file.
    if (m_ownDepth != 0 && !m_pContext->chargeDraw(1))
    {
        ++m_skippedOverBudget;
        return;
    }
    // A drawable already on the current path would insert itself without end. Those with an id are
    // compared by id, as each opening may give another object; those without one can only be
    // compared by address.
    const WzDbObjectId id = pDrawable->id();
    for (const WzGiDrawableDesc* p = m_pTop; p; p = p->m_pParent)
        if (id.isNull() ? (p->m_id.isNull() && p->m_pDrawable == pDrawable) : p->m_id.stub() == id.stub())
        {
            ++m_skippedCycles;
            return;
        }

    // The path node lives on the stack of this call, so the chain from m_pTop is valid only while
    // the draws are running.
    WzGiDrawableDesc desc;
    desc.m_pParent = m_pTop;
    desc.m_id = id;
    desc.m_pDrawable = pDrawable;
    if (m_pTop) m_pTop->m_marker = m_marker;
    const std::uint32_t savedSegment = m_drawingFlags & kAttributesSegment;
    if (savedSegment)
    {
        // Each drawable of an attribute segment gets the next marker, and
        // keeps it when it ends.
        m_prevMarker = m_marker;
        ++m_marker;
    }
    // Saved after the increment, so the new number survives the end of the drawable: with marker 7
    // before, the first drawable has 8, leaves 8 behind, and the next one gets 9.
    const std::int64_t savedMarker = m_marker;
    const std::int64_t savedPrevMarker = m_prevMarker;
    // Restores the level on every way out, exceptions included. m_ownDepth has to be compared
    // before m_depth is lowered, or the entity that set it would not be recognised.
    struct Level
    {
        WzGiBaseVectorizer& v;
        WzGiDrawableDesc& d;
        std::int64_t marker, prevMarker;
        std::uint32_t segment;
        ~Level()
        {
            if (v.m_ownDepth == v.m_depth) v.m_ownDepth = 0;
            v.m_marker = marker;
            v.m_prevMarker = prevMarker;
            v.m_drawingFlags = (v.m_drawingFlags & ~kAttributesSegment) | segment;
            v.m_pTop = d.m_pParent;
            --v.m_depth;
        }
    } level{*this, desc, savedMarker, savedPrevMarker, savedSegment};
    m_pTop = &desc;
    ++m_depth;

    std::uint32_t flags = 0;
    const WzGiDrawableDesc* pParent = desc.m_pParent;
    if (pParent && (pParent->m_flags & WzGiDrawable::kDrawableIsCompoundObject))
    {
        // Contents of a compound object inherit from it, so the current traits are saved as their
        // by-block source. The destructor puts the compound's own traits back at the end of this
        // block.
        WzStaticRxObject<WzGiByBlockSaveState> save(*this);
        // The copy is resolved before the drawable sets its attributes. At deeper levels ByBlock
        // then finds finished values instead of a chain to follow.
        affectTraits(save.previousByBlock(), save.byBlockTraits());
        resolveByBlockLinetype(save.previousByBlock(), save.byBlockTraits());
        flags = drawableAttributes(pDrawable);
        m_attributeFlags = flags;
        desc.m_flags = flags;
        noteOwnEntity(flags);
        if (m_ownDepth == m_depth) grantOwnContentOf(pDrawable, flags, m_pContext);
        // needsDrawing reads the resolved visibility, so the traits the drawable has just set must
        // be resolved first.
        effectiveTraits();
        if (needsDrawing(flags))
        {
            const bool dimension = (pParent->m_flags & 0x85) == 0x85;
            const std::uint32_t savedDim = m_drawingFlags & kDrawingDimension;
            if (dimension) m_drawingFlags |= kDrawingDimension;
            try
            {
                doDraw(flags, pDrawable);
            }
            catch (...)
            {
                // Level does not restore this bit, so it is put back here before the exception
                // moves on.
                m_drawingFlags = (m_drawingFlags & ~kDrawingDimension) | savedDim;
                throw;
            }
            m_drawingFlags = (m_drawingFlags & ~kDrawingDimension) | savedDim;
        }
        // The save state restores the traits but not the change bits. Marking everything makes the
        // next use resolve against the outer block again.
        m_changed = kWzGiAllChanged;
    }
    else
    {
        // At the top level, or below a container that is not compound, there is no new by-block
        // source and the traits simply carry on.
        flags = drawableAttributes(pDrawable);
        m_attributeFlags = flags;
        desc.m_flags = flags;
        noteOwnEntity(flags);
        if (m_ownDepth == m_depth) grantOwnContentOf(pDrawable, flags, m_pContext);
        if (flags & WzGiDrawable::kDrawableIsExternalReference)
        {
            // The context is asked when a reference is entered by this branch, so the flag follows
            // its current setting.
            if (m_pContext->xrefOverride())
                m_drawingFlags |= kXrefOverride;
            else
                m_drawingFlags &= ~kXrefOverride;
        }
        effectiveTraits();
        if (needsDrawing(flags))
            doDraw(flags, pDrawable);
        else
        {
            const std::int32_t type = pDrawable->drawableType();
            // Drawables of these types are drawn even when the visibility test fails.
            if (type == 1 || type == 2 || type == 3 || type == 10) doDraw(flags, pDrawable);
        }
    }
    // m_attributeFlags now holds what the last nested draw left, or this drawable's own flags if
    // nothing was nested. After a compound object the next drawableAttributes starts from fresh
    // traits.
    if (m_attributeFlags & WzGiDrawable::kDrawableIsCompoundObject) m_fullReset = true;
    m_attributeFlags = flags;
    if ((flags & WzGiDrawable::kDrawableIsExternalReference) && (m_drawingFlags & kXrefOverride))
    {
        bool enclosing = false;
        for (const WzGiDrawableDesc* p = pParent; p && !enclosing; p = p->m_pParent)
            enclosing = (p->m_flags & WzGiDrawable::kDrawableIsExternalReference) != 0;
        // The override ends with the outermost reference only; ending a nested one must not switch
        // it off for the rest of the enclosing one.
        if (!enclosing) m_drawingFlags &= ~kXrefOverride;
    }
    if ((flags & WzGiDrawable::kDrawableRaisesToParent) && desc.m_pParent)
        desc.m_pParent->m_flags |= WzGiDrawable::kDrawableRaisesToParent;
}

// --- by-block save state --------------------------------------------------------------------

WzGiByBlockSaveState::WzGiByBlockSaveState(WzGiBaseVectorizer& v)
    : m_pVect(&v),
      m_pBelow(v.m_pTopSaveState),
      m_byBlock(v.m_traits),
      m_traits(v.m_traits),
      m_effective(v.m_effective),
      m_mapper(*v.m_pMapperStore),
      m_modifiers(*v.m_pModifiersStore),
      m_pSavedFill(v.m_pFill),
      m_pPrevByBlock(v.m_pByBlock),
      m_pPrevMapperStore(v.m_pMapperStore),
      m_pPrevModifiersStore(v.m_pModifiersStore)
{
    // The contents write their mapper and modifiers into the save state's
    // stores, so the compound's own stores stay as the by-block copy sees them.
    v.m_pByBlock = &m_byBlock;
    v.m_pMapperStore = &m_mapper;
    v.m_pModifiersStore = &m_modifiers;
    // The states form a doubly linked chain, newest on top. It lets a state be released out of
    // order and lets the vectorizer's destructor reach them all.
    if (m_pBelow) m_pBelow->m_pAbove = this;
    v.m_pTopSaveState = this;
}

WzSmartPtr<WzGiByBlockSaveState> WzGiByBlockSaveState::create(WzGiBaseVectorizer& vectorizer)
{
    // This is the counted form, for holders not tied to one scope. Its release can come in any
    // order, which the destructor handles.
    return WzSmartPtr<WzGiByBlockSaveState>(new WzRxObjectImpl<WzGiByBlockSaveState>(vectorizer), kWzAttach);
}

WzGiByBlockSaveState::~WzGiByBlockSaveState()
{
    // The neighbours are joined first, since this is needed however the state ends.
    if (m_pBelow) m_pBelow->m_pAbove = m_pAbove;
    if (m_pAbove)
    {
        // Released before a later state: that one stays in force and, when
        // it goes, puts back what this one saved. It points into this one's
        // stores no longer.
        WzGiByBlockSaveState& up = *m_pAbove;
        // If A is saved, then B, and A goes first, B takes over A's saved values. When B goes
        // later, the vectorizer returns to the point before A.
        up.m_pBelow = m_pBelow;
        up.m_pPrevByBlock = m_pPrevByBlock;
        up.m_pPrevMapperStore = m_pPrevMapperStore;
        up.m_pPrevModifiersStore = m_pPrevModifiersStore;
        up.m_pSavedFill = m_pSavedFill;
        up.m_traits = m_traits;
        up.m_effective = m_effective;
        return;
    }
    // The vectorizer was destroyed first and cleared this pointer, so there is nothing to restore.
    if (!m_pVect) return;
    WzGiBaseVectorizer& v = *m_pVect;
    // This was the newest state. The stores go back along with the traits, because the mapper and
    // modifier pointers in the saved traits refer to the outer stores and not to the ones that end
    // with this object.
    v.m_pTopSaveState = m_pBelow;
    v.m_pByBlock = m_pPrevByBlock;
    v.m_pMapperStore = m_pPrevMapperStore;
    v.m_pModifiersStore = m_pPrevModifiersStore;
    v.m_pFill = m_pSavedFill;
    v.m_traits = m_traits;
    v.m_effective = m_effective;
}
