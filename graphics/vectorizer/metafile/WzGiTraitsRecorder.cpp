/*
 * Turns trait changes into metafile records and plays them back. recordTraits compares incoming
 * traits with m_pState, the copy of what was last recorded, and appends either one RecTraitsSingle
 * per changed trait or a complete record. takeTrait copies a value into a record and applyTrait
 * writes it out again, both to the player and to m_pState, so the two switches must agree on which
 * TraitValue member a bit uses. In by-block mode the records share m_pState with the recorder and
 * play into it. The first recording after construction or restart is complete, so the single
 * records that follow have a base to modify.
 */
#include "graphics/vectorizer/metafile/WzGiTraitsRecorder.h"

#include <bit>

#include "gi/WzGiDgLinetypeModifiers.h"
#include "gi/WzGiShellData.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "graphics/vectorizer/metafile/WzGiMetafiler.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"

namespace
{
// One trait as a record keeps it.
struct TraitValue
{
    // Shared by the colour, layer and secondary colour bits; a record serves one bit, so the uses
    // cannot collide.
    WzCmEntityColor color;
    WzDbObjectId id;
    double scale = 1.0;
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0;
    bool flag = false;
    // A copy owned by the record, so playback does not depend on the recorded object's lifetime.
    // Null means the source had none, and applyTrait passes that null on.
    std::unique_ptr<WzGiMapper> pMapper;
    std::unique_ptr<WzGiLineStyleModifiers> pModifiers;
    WzGiFillPtr pFill;
    // Meaningful for the fill plane bit while flag is true; flag false stands for no plane.
    WzGeVector3d normal;
};

// A fill clone; WzError_NotThatKindOfClass when the clone is no fill.
WzGiFillPtr cloneFill(const WzGiFill* pFill)
{
    // No fill is a valid trait value and stays null instead of being cloned.
    if (!pFill) return WzGiFillPtr();
    const WzRxObjectPtr pClone = pFill->cloneObject();
    auto* p = dynamic_cast<WzGiFill*>(pClone.get());
    if (!p) rxThrowNotThatKindOfClass(pClone.get(), WzGiFill::desc());
    return WzGiFillPtr(p);
}

// Copies the one trait selected by bit. Scale and plane come as arguments because the caller may
// take the scale from the live traits and keeps the plane outside the traits data. An unknown bit
// leaves v at its defaults.
void takeTrait(TraitValue& v, std::uint32_t bit, const WzGiSubEntityTraitsData& t, double scale,
               const WzGeVector3d* pPlane)
{
    switch (bit)
    {
    case kWzGiRecColor: v.color = t.m_color; break;
    case kWzGiRecFillType: v.i32 = t.m_fillType; break;
    // The layer record carries the colour too, because changedTraits drops the colour bit when the
    // layer changes.
    case kWzGiRecLayer:
        v.id = t.m_layerId;
        v.color = t.m_color;
        break;
    case kWzGiRecLineType:
        v.id = t.m_linetypeId;
        v.scale = scale;
        break;
    case kWzGiRecLineWeight: v.i32 = t.m_lineWeight; break;
    case kWzGiRecPlotStyle:
        v.i32 = t.m_plotStyleNameType;
        v.id = t.m_plotStyleNameId;
        break;
    case kWzGiRecMaterial: v.id = t.m_materialId; break;
    case kWzGiRecMapper:
        if (t.m_pMapper) v.pMapper = std::make_unique<WzGiMapper>(*t.m_pMapper);
        break;
    case kWzGiRecVisualStyle: v.id = t.m_visualStyleId; break;
    case kWzGiRecTransparency: v.u32 = t.m_transparency; break;
    case kWzGiRecDrawFlags: v.u32 = t.m_drawFlags; break;
    case kWzGiRecSelectionGeom: v.flag = (t.m_flags & WzGiSubEntityTraitsData::kSelectionGeom) != 0; break;
    case kWzGiRecShadowFlags: v.u32 = t.m_shadowFlags; break;
    case kWzGiRecSectionable: v.flag = (t.m_flags & WzGiSubEntityTraitsData::kSectionable) != 0; break;
    // Keeps the low eight flag bits, so m_flags 0x1A5 is stored as 0xA5 and the narrowing cast in
    // applyTrait loses nothing.
    case kWzGiRecSelectionFlags: v.u32 = t.m_flags & 0xFF; break;
    case kWzGiRecFillPlane:
        v.flag = pPlane != nullptr;
        if (pPlane) v.normal = *pPlane;
        break;
    case kWzGiRecSecondaryColor: v.color = t.m_secondaryColor; break;
    case kWzGiRecLineStyleModifiers:
        if (t.m_pLineStyleModifiers) v.pModifiers = std::make_unique<WzGiLineStyleModifiers>(*t.m_pLineStyleModifiers);
        break;
    case kWzGiRecFill: v.pFill = cloneFill(t.m_pFill); break;
    default: break;
    }
}

// Counterpart of takeTrait, reading the same members for the same bit. The target is the player's
// traits or a by-block store, so playback and the recorder's state update go through identical
// setters.
void applyTrait(WzGiSubEntityTraits& t, std::uint32_t bit, const TraitValue& v)
{
    switch (bit)
    {
    case kWzGiRecColor: t.setTrueColor(v.color); break;
    case kWzGiRecFillType: t.setFillType(v.i32); break;
    // One record sets both, with the colour after the layer; no separate colour record follows in
    // the same group.
    case kWzGiRecLayer:
        t.setLayer(v.id);
        t.setTrueColor(v.color);
        break;
    case kWzGiRecLineType:
        t.setLineType(v.id);
        t.setLineTypeScale(v.scale);
        break;
    case kWzGiRecLineWeight: t.setLineWeight(v.i32); break;
    case kWzGiRecPlotStyle: t.setPlotStyleName(v.i32, v.id); break;
    case kWzGiRecMaterial: t.setMaterial(v.id); break;
    case kWzGiRecMapper: t.setMapper(v.pMapper.get()); break;
    case kWzGiRecVisualStyle: t.setVisualStyle(v.id); break;
    case kWzGiRecTransparency: t.setTransparency(v.u32); break;
    case kWzGiRecDrawFlags: t.setDrawFlags(v.u32); break;
    case kWzGiRecSelectionGeom: t.setSelectionGeom(v.flag); break;
    case kWzGiRecShadowFlags: t.setShadowFlags(v.u32); break;
    case kWzGiRecSectionable: t.setSectionable(v.flag); break;
    case kWzGiRecSelectionFlags: t.setSelectionFlags(std::uint8_t(v.u32)); break;
    case kWzGiRecFillPlane: t.setFillPlane(v.flag ? &v.normal : nullptr); break;
    case kWzGiRecSecondaryColor: t.setSecondaryTrueColor(v.color); break;
    case kWzGiRecLineStyleModifiers: t.setLineStyleModifiers(v.pModifiers.get()); break;
    case kWzGiRecFill: t.setFill(v.pFill.get()); break;
    default: break;
    }
}

// One changed trait. The sub-entity family sets the player's traits (a TM
// record then tells the player); the by-block family sets the store.
class RecTraitsSingle : public CBaseRecord
{
public:
    RecTraitsSingle(std::uint32_t bit, bool tm, WzGiByBlockStore* pStore) : m_bit(bit), m_tm(tm), m_pStore(pStore) {}
    void play(WzGiConveyorGeometry&, WzGiConveyorContext& c) const override
    {
        // By-block values end in the store: the player's own traits are untouched and it gets no
        // notification.
        if (m_pStore)
        {
            applyTrait(*m_pStore, m_bit, m_value);
            return;
        }
        applyTrait(c.subEntityTraits(), m_bit, m_value);
        // Just one record of a group has m_tm set, so the player reacts once, after the group's
        // other drawing traits are in place.
        if (m_tm) c.onTraitsModified();
    }
    std::uint64_t memoryUsage() const override { return 16; }
    TraitValue m_value;

private:
    std::uint32_t m_bit;
    bool m_tm;
    // Null for the sub-entity family. Otherwise a counted reference to the recorder's m_pState,
    // the same object changedTraits compares against.
    WzGiByBlockStorePtr m_pStore;
};

// Every trait at once.
class RecTraits : public CBaseRecord
{
public:
    // Sets the traits one by one from the record's own copy and notifies once at the end. The fill
    // plane is not among them, which is why recordTraits writes it as a separate record.
    void play(WzGiConveyorGeometry&, WzGiConveyorContext& c) const override
    {
        WzGiSubEntityTraits& t = c.subEntityTraits();
        const WzGiSubEntityTraitsData& d = m_traits.data();
        t.setTrueColor(d.m_color);
        t.setFillType(d.m_fillType);
        t.setLayer(d.m_layerId);
        t.setLineType(d.m_linetypeId);
        t.setLineTypeScale(d.m_linetypeScale);
        t.setLineWeight(d.m_lineWeight);
        t.setPlotStyleName(d.m_plotStyleNameType, d.m_plotStyleNameId);
        t.setMaterial(d.m_materialId);
        t.setMapper(d.m_pMapper);
        t.setVisualStyle(d.m_visualStyleId);
        t.setTransparency(d.m_transparency);
        t.setDrawFlags(d.m_drawFlags);
        t.setSelectionGeom((d.m_flags & WzGiSubEntityTraitsData::kSelectionGeom) != 0);
        t.setShadowFlags(d.m_shadowFlags);
        t.setSectionable((d.m_flags & WzGiSubEntityTraitsData::kSectionable) != 0);
        t.setSelectionFlags(std::uint8_t(d.m_flags & 0xFF));
        t.setSecondaryTrueColor(d.m_secondaryColor);
        t.setLineStyleModifiers(d.m_pLineStyleModifiers);
        t.setFill(d.m_pFill);
        c.onTraitsModified();
    }
    std::uint64_t memoryUsage() const override { return 136; }
    WzGiSubEntityTraitsForData m_traits;
};

// The by-block traits at once: copied into the store, which the player's
// vectorizer then resolves by-block values against.
class RecByLayerTraits : public CBaseRecord
{
public:
    explicit RecByLayerTraits(WzGiByBlockStore* pStore) : m_pStore(pStore) {}
    void play(WzGiConveyorGeometry&, WzGiConveyorContext& c) const override
    {
        // The store is filled before the vectorizer is pointed at it. By-block single records
        // played later rewrite this store and do not call setByBlockTraits again, so they rely on
        // a complete record having been played first.
        m_pStore->assign(m_traits.data());
        // Traits objects that are not a WzGiBaseVectorizer are skipped; for them just the store is
        // updated.
        if (auto* pVect = dynamic_cast<WzGiBaseVectorizer*>(&c.subEntityTraits()))
            pVect->setByBlockTraits(&m_pStore->data());
    }
    std::uint64_t memoryUsage() const override { return 16; }
    WzGiSubEntityTraitsForData m_traits;

private:
    WzGiByBlockStorePtr m_pStore;
};

// Bits in the order single records are written; the fill plane comes last.
constexpr std::uint32_t kRecordOrder[] = {
    kWzGiRecColor,         kWzGiRecFillType,          kWzGiRecLayer,         kWzGiRecLineType,
    kWzGiRecLineWeight,    kWzGiRecPlotStyle,         kWzGiRecMaterial,      kWzGiRecMapper,
    kWzGiRecVisualStyle,   kWzGiRecTransparency,      kWzGiRecDrawFlags,     kWzGiRecSelectionGeom,
    kWzGiRecShadowFlags,   kWzGiRecSectionable,       kWzGiRecSelectionFlags, kWzGiRecSecondaryColor,
    kWzGiRecLineStyleModifiers, kWzGiRecFill,         kWzGiRecFillPlane,
};
}  // namespace

// The state object is created attached, so the smart pointer takes over its initial reference.
// By-block records add their own references and can keep it alive after the recorder is gone.
WzGiTraitsRecorder::WzGiTraitsRecorder(bool byBlock)
    : m_byBlock(byBlock), m_pState(new WzGiByBlockStore(), kWzAttach)
{
}

// Clearing m_recorded sends the next recordTraits down the complete path. Forgetting the plane
// makes a live plane count as changed again, so the new metafile gets its plane record. The state,
// the pending mask and the enabled flag stay as they are.
void WzGiTraitsRecorder::restart() noexcept
{
    m_recorded = false;
    m_hasFillPlane = false;
    m_fillPlane = WzGeVector3d();
}

// Compares the live plane with the remembered one and, on a change, remembers the new one. A
// second call with the same live traits therefore returns false, so a caller must use a true
// result at once.
bool WzGiTraitsRecorder::fillPlaneChanged(WzGiSubEntityTraits& live)
{
    WzGeVector3d normal;
    const bool present = live.fillPlane(normal);
    // Absent before and now is no change, and the normals are compared when both exist. Gaining or
    // losing a plane counts as a change.
    if (present == m_hasFillPlane && (!present || normal.isEqualTo(m_fillPlane))) return false;
    m_hasFillPlane = present;
    m_fillPlane = present ? normal : WzGeVector3d();
    return true;
}

// Builds the mask of traits that differ from the state, starting from the pending bits so that
// those are recorded even when the values match. With live traits it also consumes a fill plane
// change through fillPlaneChanged, so it is not a pure query.
std::uint32_t WzGiTraitsRecorder::changedTraits(const WzGiSubEntityTraitsData& t, WzGiSubEntityTraits* pLive,
                                                bool liveScale)
{
    const WzGiSubEntityTraitsData& s = m_pState->data();
    std::uint32_t mask = m_pending;
    if (t.m_color.color() != s.m_color.color()) mask |= kWzGiRecColor;
    if (t.m_fillType != s.m_fillType) mask |= kWzGiRecFillType;
    // A layer record also holds the colour, so the colour bit is removed: colour and layer changed
    // together give 0x4, not 0x5.
    if (t.m_layerId != s.m_layerId) mask = (mask | kWzGiRecLayer) & ~std::uint32_t(kWzGiRecColor);
    // With liveScale the scale comes from the live traits instead of the traits data; recordTraits
    // makes the same choice when it fills the record.
    const double scale = liveScale && pLive ? pLive->lineTypeScale() : t.m_linetypeScale;
    if (t.m_linetypeId != s.m_linetypeId || !(scale == s.m_linetypeScale)) mask |= kWzGiRecLineType;
    if (t.m_lineWeight != s.m_lineWeight) mask |= kWzGiRecLineWeight;
    if (t.m_plotStyleNameType != s.m_plotStyleNameType || t.m_plotStyleNameId != s.m_plotStyleNameId)
        mask |= kWzGiRecPlotStyle;
    if (t.m_materialId != s.m_materialId) mask |= kWzGiRecMaterial;
    if (!wzGiSameMapper(t.m_pMapper, s.m_pMapper)) mask |= kWzGiRecMapper;
    if (t.m_visualStyleId != s.m_visualStyleId) mask |= kWzGiRecVisualStyle;
    if (t.m_transparency != s.m_transparency) mask |= kWzGiRecTransparency;
    if (t.m_drawFlags != s.m_drawFlags) mask |= kWzGiRecDrawFlags;
    if ((t.m_flags ^ s.m_flags) & WzGiSubEntityTraitsData::kSelectionGeom) mask |= kWzGiRecSelectionGeom;
    if (t.m_shadowFlags != s.m_shadowFlags) mask |= kWzGiRecShadowFlags;
    if ((t.m_flags ^ s.m_flags) & WzGiSubEntityTraitsData::kSectionable) mask |= kWzGiRecSectionable;
    if ((t.m_flags ^ s.m_flags) & 0xFF) mask |= kWzGiRecSelectionFlags;
    if (t.m_secondaryColor.color() != s.m_secondaryColor.color()) mask |= kWzGiRecSecondaryColor;
    if (!wzGiSameLineStyleModifiers(t.m_pLineStyleModifiers, s.m_pLineStyleModifiers))
        mask |= kWzGiRecLineStyleModifiers;
    // The fill by identity: the state keeps a clone, so the source it was taken from is compared.
    if (t.m_pFill != m_fillSource) mask |= kWzGiRecFill;
    if (pLive && fillPlaneChanged(*pLive)) mask |= kWzGiRecFillPlane;
    return mask;
}

// Returns false when disabled or when nothing changed. Otherwise it appends single records or a
// complete one, brings the state up to date and clears the pending mask.
bool WzGiTraitsRecorder::recordTraits(WzGiMetafilerImpl& metafiler, const WzGiSubEntityTraitsData& t,
                                      WzGiSubEntityTraits* pLive)
{
    if (!m_enabled) return false;
    WzGiConveyorContext* pContext = metafiler.drawContext();
    // True implies a non-null pLive, which the later pLive->lineTypeScale() calls depend on.
    const bool liveScale = pLive && pContext && (pContext->contextFlags() & 0x800u);
    std::uint32_t mask = 0;
    if (m_recorded)
    {
        mask = changedTraits(t, pLive, liveScale);
        if (!mask) return false;
        const int n = std::popcount(mask);
        // Up to eight changes go out as single records; nine or more fall through to the complete
        // record below.
        if (n <= 8)
        {
            // The player hears of the change after the last record that
            // sets a trait it draws with; the fill plane, written last,
            // is not one (a change of it alone needs no notice).
            int left = std::popcount(mask & ~std::uint32_t(kWzGiRecFillPlane));
            // Example: mask 0x8009 (colour, line type, fill plane) gives left = 2. Colour lowers
            // it to 1, line type to 0 and so carries the notification, and the fill plane follows
            // without one.
            for (std::uint32_t bit : kRecordOrder)
            {
                if (!(mask & bit)) continue;
                if (bit == kWzGiRecFillPlane && !pLive) continue;
                const bool tm = bit != kWzGiRecFillPlane && --left == 0;
                auto* pRec = new RecTraitsSingle(bit, tm, m_byBlock ? m_pState.get() : nullptr);
                const double scale = liveScale ? pLive->lineTypeScale() : t.m_linetypeScale;
                // Until addRecord the record belongs to this function, and copying a trait can
                // throw, for instance when a fill's clone is no fill, so it is deleted before the
                // exception goes on.
                try
                {
                    takeTrait(pRec->m_value, bit, t, scale, m_hasFillPlane ? &m_fillPlane : nullptr);
                }
                catch (...)
                {
                    delete pRec;
                    throw;
                }
                metafiler.addRecord(pRec);
                // The state follows what was recorded.
                applyTrait(*m_pState, bit, pRec->m_value);
                if (bit == kWzGiRecFill) m_fillSource = t.m_pFill;
            }
            m_pending = 0;
            return true;
        }
    }
    else if (pLive && fillPlaneChanged(*pLive))
        mask = kWzGiRecFillPlane;

    // The state is updated first because the complete records below copy from it.
    m_pState->assign(t);
    m_fillSource = t.m_pFill;
    if (pLive && (mask & kWzGiRecFillPlane))
    {
        // Written ahead of the complete record, which does not hold the plane and, in the
        // sub-entity family, ends with the notification. The scale argument is not used for this
        // bit.
        auto* pRec = new RecTraitsSingle(kWzGiRecFillPlane, false, m_byBlock ? m_pState.get() : nullptr);
        takeTrait(pRec->m_value, kWzGiRecFillPlane, t, 1.0, m_hasFillPlane ? &m_fillPlane : nullptr);
        metafiler.addRecord(pRec);
    }
    if (!m_byBlock)
    {
        auto* pRec = new RecTraits();
        try
        {
            pRec->m_traits.assign(m_pState->data());
            if (liveScale) pRec->m_traits.setLineTypeScale(pLive->lineTypeScale());
        }
        catch (...)
        {
            delete pRec;
            throw;
        }
        metafiler.addRecord(pRec);
    }
    else
    {
        auto* pRec = new RecByLayerTraits(m_pState.get());
        try
        {
            pRec->m_traits.assign(m_pState->data());
        }
        catch (...)
        {
            delete pRec;
            throw;
        }
        metafiler.addRecord(pRec);
    }
    m_recorded = true;
    m_pending = 0;
    return true;
}

// Returns the same change bits as the recorder's masks. Any of the three pointers may be null, and
// vertices contribute true colours alone. Edges with layer and line type arrays, for example, give
// 0x4 | 0x8 = 0xC.
std::uint32_t WzGiTraitsRecorder::elementDataTraits(const WzGiEdgeData* pE, const WzGiFaceData* pF,
                                                    const WzGiVertexData* pV) noexcept
{
    std::uint32_t mask = 0;
    if ((pE && (pE->colors() || pE->trueColors())) || (pF && (pF->colors() || pF->trueColors())) ||
        (pV && pV->trueColors()))
        mask |= kWzGiRecColor;
    if ((pE && pE->layerIds()) || (pF && pF->layerIds())) mask |= kWzGiRecLayer;
    if (pE && pE->linetypeIds()) mask |= kWzGiRecLineType;
    if (pF && pF->materials()) mask |= kWzGiRecMaterial;
    if (pF && pF->mappers()) mask |= kWzGiRecMapper;
    if (pF && pF->transparency()) mask |= kWzGiRecTransparency;
    return mask;
}
