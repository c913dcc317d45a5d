/*
 * Turns material traits into mapper entries, one for a channel whose bit is set in the traits'
 * channel word. The plain item holds the entry of channel 0 together with the mapper, key and
 * matrix it was last set up from, which the comparison methods read. The render item wraps such a
 * plain item and adds seven entry slots for channels 1 to 7. Both go through the same set-up
 * function, which picks an entry setter by form and then has the entry rebuild its transforms.
 * Later changes of object, model or input transform go to entries that already exist, so a set-up
 * must come first.
 */
#include "gi/texture/WzGiMapperItem.h"

#include "gi/WzGiMaterialTraits.h"
#include "runtime/errors/WzError.h"

const WzGiMaterialMapRecord* wzGiMaterialChannelMap(const WzGiMaterialTraitsData& traits, int channel) noexcept
{
    switch (channel)
    {
    case 0: return &traits.m_diffuseMap;
    case 1: return &traits.m_specularMap;
    case 2: return &traits.m_reflectionMap;
    case 3: return &traits.m_opacityMap;
    case 4: return &traits.m_bumpMap;
    case 5: return &traits.m_refractionMap;
    case 6: return &traits.m_normalMap;
    case 7: return &traits.m_extraMap;
    default: return nullptr;
    }
}

// The range test comes before the shift, because shifting by a negative count is undefined.
// Channel 3 tests 1 << 3 = 8, so a channel word of 0x9 has channels 0 and 3. A true result also
// means that wzGiMaterialChannelMap gives a non-null map for the same number.
bool wzGiMaterialChannelPresent(const WzGiMaterialTraitsData& traits, int channel) noexcept
{
    return channel >= 0 && channel < 8 && (std::uint32_t(traits.m_channelFlags) & (1u << channel)) != 0;
}

namespace
{
WzGiMapperItemEntryPtr mapperItemNewMapperEntry()
{
    // A class that makes something else is refused by the checked creation.
    return createInstance<WzGiMapperItemEntry>();
}

// Forms of a channel set-up: A the traits alone, B with the object matrix,
// C with the drawable's mapper, D with both.
enum mapperItemSetupForm
{
    kMapperItemFormA,
    kMapperItemFormB,
    kMapperItemFormC,
    kMapperItemFormD,
};

// One channel's set-up on its entry slot.
void mapperItemSetUpChannel(WzGiMapperItemEntryPtr& pEntry, int channel, mapperItemSetupForm form, const WzGiMapperRecord* pMapper,
                  const WzGiMaterialTraitsData& traits, const WzGeMatrix3d* pObject)
{
    // The null slot left here stands for "no mapping": the setters and tests of both items skip
    // it.
    if (!wzGiMaterialChannelPresent(traits, channel))
    {
        pEntry = WzGiMapperItemEntryPtr();
        return;
    }
    // No null test is needed, since a channel that is present lies in 0 to 7. The map is a local
    // copy, and m below refers into that copy.
    const WzGiMaterialMapRecord map = *wzGiMaterialChannelMap(traits, channel);
    // An entry already in the slot is reused, so what the chosen setter does not write stays as it
    // was. Forms A and C leave the object transform of an earlier set-up in place, and
    // updateTransforms may read it.
    if (!pEntry) pEntry = mapperItemNewMapperEntry();
    if (!pEntry) return;
    const WzGiMapperRecord& m = map.m_mapper;
    // A form that names a drawable mapper without one falls back to the
    // form without it.
    if ((form == kMapperItemFormC || form == kMapperItemFormD) && !pMapper) form = form == kMapperItemFormC ? kMapperItemFormA : kMapperItemFormB;
    // By now D without a drawable mapper runs as B, and C as A. B and D dereference pObject, so a
    // caller asking for either must pass a matrix. The fallback never leads from a form without a
    // matrix to one that needs it.
    switch (form)
    {
    case kMapperItemFormA: pEntry->setMapper(m); break;
    case kMapperItemFormB: pEntry->setMapperAndObject(m, *pObject); break;
    case kMapperItemFormC: pEntry->setMappers(*pMapper, m); break;
    case kMapperItemFormD: pEntry->setMappersAndObject(*pMapper, m, *pObject); break;
    }
    // The setters leave the object and output transforms unresolved; without this call the entry
    // would go on mapping with the output transform of its earlier set-up.
    pEntry->updateTransforms();
}

// Channel 0 only. The setChannel family changes the entry and leaves the recorded mapper, key and
// matrix alone; the setMapping family changes both. The isSame methods look at the record and not
// at the entry.
class WzGiMapperItemImpl : public WzGiMapperItem
{
public:
    void setChannelWithMapperAndObject(const WzGiMapperRecord* pMapper, const WzGiMaterialTraitsData& traits,
                                       const WzGeMatrix3d& object) override
    {
        mapperItemSetUpChannel(m_pEntry, 0, kMapperItemFormD, pMapper, traits, &object);
    }
    void setChannelWithMapper(const WzGiMapperRecord* pMapper, const WzGiMaterialTraitsData& traits) override
    {
        mapperItemSetUpChannel(m_pEntry, 0, kMapperItemFormC, pMapper, traits, nullptr);
    }
    void setChannelWithObject(const WzGiMaterialTraitsData& traits, const WzGeMatrix3d& object) override
    {
        mapperItemSetUpChannel(m_pEntry, 0, kMapperItemFormB, nullptr, traits, &object);
    }
    void setChannel(const WzGiMaterialTraitsData& traits) override
    {
        mapperItemSetUpChannel(m_pEntry, 0, kMapperItemFormA, nullptr, traits, nullptr);
    }
    WzGiMapperItemEntryPtr entry() const override { return m_pEntry; }
    void setMapping(const WzGiMapperRecord* pMapper, const WzGiMaterialTraitsData& traits, const WzGeMatrix3d& object,
                    const void* pKey) override
    {
        // The record follows the set-up, so an exception thrown by the set-up leaves the old
        // record standing. It is written for an absent channel too, and then the comparisons can
        // match while entry() is null.
        setChannelWithMapperAndObject(pMapper, traits, object);
        record(pMapper, pKey, object);
    }
    void setMapping(const WzGiMapperRecord* pMapper, const WzGiMaterialTraitsData& traits, const void* pKey) override
    {
        setChannelWithMapper(pMapper, traits);
        // A set-up without an object matrix records the identity, so a later comparison that
        // includes a matrix matches when it is given the identity.
        record(pMapper, pKey, WzGeMatrix3d::kIdentity);
    }
    void setMapping(const WzGiMaterialTraitsData& traits, const WzGeMatrix3d& object, const void* pKey) override
    {
        setChannelWithObject(traits, object);
        record(nullptr, pKey, object);
    }
    void setMapping(const WzGiMaterialTraitsData& traits, const void* pKey) override
    {
        setChannel(traits);
        record(nullptr, pKey, WzGeMatrix3d::kIdentity);
    }
    void setObjectMatrix(const WzGeMatrix3d& m, bool update) override
    {
        // When the entry does not follow the object matrix, nothing changes, the recorded matrix
        // included, and isSameMatrix goes on comparing with the old one.
        if (!m_pEntry || !m_pEntry->fitsObjectMatrix()) return;
        m_pEntry->setObjectTransform(m);
        // With update false the new object transform is stored but not yet used for mapping; a
        // later call has to update the entry.
        if (update) m_pEntry->updateTransforms();
        m_matrix = m;
    }
    void setObjectExtents(const WzGeExtents3d& extents, bool update) override
    {
        if (!m_pEntry || !m_pEntry->fitsObjectExtents()) return;
        m_pEntry->setObjectExtents(extents);
        if (update) m_pEntry->updateTransforms();
        // The matrix recorded is the one the entry derived from the box, not one the caller
        // passed. A box from (0, 0, 0) to (2, 4, 1) records a scaling by 2, 4 and 1.
        m_matrix = m_pEntry->objectTransform();
    }
    void setObjectPoints(std::int32_t count, const WzGePoint3d* pPoints, bool update) override
    {
        if (!m_pEntry || !m_pEntry->fitsObjectExtents()) return;
        m_pEntry->setObjectPoints(count, pPoints);
        if (update) m_pEntry->updateTransforms();
        m_matrix = m_pEntry->objectTransform();
    }
    void setObjectTransform(const WzGeMatrix3d& m, bool update) override
    {
        // The test is the one for extents, unlike in setObjectMatrix: here the matrix takes the
        // place of one derived from a box.
        if (!m_pEntry || !m_pEntry->fitsObjectExtents()) return;
        m_pEntry->setObjectTransform(m);
        if (update) m_pEntry->updateTransforms();
        m_matrix = m;
    }
    void setModelTransform(const WzGeMatrix3d& m, bool update) override
    {
        if (!m_pEntry) return;
        // The model transform is not part of the record, so no comparison notices a change of it.
        m_pEntry->setModelTransform(m);
        if (update) m_pEntry->updateTransforms();
    }
    bool isSameMatrix(const WzGeMatrix3d& m) const override { return m_matrix == m; }
    bool isSameMapping(const WzGiMapperRecord* pMapper, const void* pKey, const WzGeMatrix3d& m) const override
    {
        return isSameMapping(pMapper, pKey) && m_matrix == m;
    }
    bool isSameMapping(const WzGiMapperRecord* pMapper, const void* pKey) const override
    {
        // "No mapper" is a value of its own: a null argument matches only a recorded null, and a
        // given mapper is compared by content, not by address. The key is compared as a bare
        // pointer and never dereferenced. The traits are not recorded, so they take no part in the
        // answer.
        const bool mappingMatches = m_hasMapper ? (pMapper && *pMapper == m_mapper) : !pMapper;
        return mappingMatches && pKey == m_pKey;
    }
    bool isSameKeyAndMatrix(const void* pKey, const WzGeMatrix3d& m) const override
    {
        return pKey == m_pKey && m_matrix == m;
    }
    bool isSameKey(const void* pKey) const override { return pKey == m_pKey; }
    // An absent entry answers true here and false in the tests below. The render item joins these
    // answers with "and", so a missing channel 0 must not turn the result false.
    bool hasSeparateMappers() const override { return !m_pEntry || m_pEntry->hasSeparateMappers(); }
    bool fitsObjectExtents() const override { return m_pEntry && m_pEntry->fitsObjectExtents(); }
    bool fitsObjectMatrix() const override { return m_pEntry && m_pEntry->fitsObjectMatrix(); }
    bool needsVertexData() const override { return m_pEntry && m_pEntry->needsVertexData(); }
    bool takesInputOrigin() const override { return m_pEntry && m_pEntry->takesInputOrigin(); }
    void setInputOrigin(const WzGePoint3d& origin) override
    {
        // The test is false without an entry, which also guards the dereference.
        if (takesInputOrigin()) m_pEntry->setInputOrigin(origin);
    }
    void setInputOriginFromPoints(std::int32_t count, const WzGePoint3d* pPoints) override
    {
        if (takesInputOrigin()) m_pEntry->setInputOriginFromPoints(count, pPoints);
    }
    void setInputTransform(const WzGeMatrix3d& m, bool onlyIfOrigin) override
    {
        // With onlyIfOrigin false the matrix goes to an entry of any kind, even one whose input
        // transform the next updateTransforms works out anew from the object.
        if (!m_pEntry || (onlyIfOrigin && !m_pEntry->takesInputOrigin())) return;
        m_pEntry->setInputTransform(m);
    }

    void copyContentsFrom(const WzRxObject* pSource) override
    {
        const auto* p = dynamic_cast<const WzGiMapperItemImpl*>(pSource);
        // The cast gives null for a null source as well as for another class, so both end in this
        // error.
        if (!p) throw WzError(eNotApplicable);
        if (p == this) return;
        m_hasMapper = p->m_hasMapper;
        m_mapper = p->m_mapper;
        m_pKey = p->m_pKey;
        m_matrix = p->m_matrix;
        // The entry is cloned rather than shared, so later setters on either item leave the
        // other's mapping alone. The key stays the same pointer in both.
        m_pEntry = p->m_pEntry ? WzGiMapperItemEntryPtr(checkedCast<WzGiMapperItemEntry>(p->m_pEntry->cloneObject().get()))
                               : WzGiMapperItemEntryPtr();
    }

private:
    void record(const WzGiMapperRecord* pMapper, const void* pKey, const WzGeMatrix3d& m)
    {
        m_hasMapper = pMapper != nullptr;
        // Without a mapper the stored record is reset, and m_hasMapper alone tells that state from
        // a drawable mapper that happens to equal a default record.
        m_mapper = pMapper ? *pMapper : WzGiMapperRecord();
        m_pKey = pKey;
        m_matrix = m;
    }

    WzGiMapperItemEntryPtr m_pEntry;
    bool m_hasMapper = false;
    WzGiMapperRecord m_mapper;
    // Identity token of the caller: not owned, and compared by address only.
    const void* m_pKey = nullptr;
    WzGeMatrix3d m_matrix;
};

// The channel methods without a number, entry() and the isSame methods forward to the inner item,
// so comparisons rest on its record alone. That suffices after setMapping, which gives the other
// channels the same mapper and object.
class WzGiMapperRenderItemImpl : public WzGiMapperRenderItem
{
public:
    // The inner item is used without a null test throughout the class, so it has to exist from
    // here on.
    WzGiMapperRenderItemImpl() : m_pItem(createInstance<WzGiMapperItem>()) {}

    // --- the first channel: the inner item --------------------------------------------
    void setChannelWithMapperAndObject(const WzGiMapperRecord* pMapper, const WzGiMaterialTraitsData& traits,
                                       const WzGeMatrix3d& object) override
    {
        m_pItem->setChannelWithMapperAndObject(pMapper, traits, object);
    }
    void setChannelWithMapper(const WzGiMapperRecord* pMapper, const WzGiMaterialTraitsData& traits) override
    {
        m_pItem->setChannelWithMapper(pMapper, traits);
    }
    void setChannelWithObject(const WzGiMaterialTraitsData& traits, const WzGeMatrix3d& object) override
    {
        m_pItem->setChannelWithObject(traits, object);
    }
    void setChannel(const WzGiMaterialTraitsData& traits) override { m_pItem->setChannel(traits); }
    WzGiMapperItemEntryPtr entry() const override { return m_pItem->entry(); }
    bool isSameMatrix(const WzGeMatrix3d& m) const override { return m_pItem->isSameMatrix(m); }
    bool isSameMapping(const WzGiMapperRecord* pMapper, const void* pKey, const WzGeMatrix3d& m) const override
    {
        return m_pItem->isSameMapping(pMapper, pKey, m);
    }
    bool isSameMapping(const WzGiMapperRecord* pMapper, const void* pKey) const override
    {
        return m_pItem->isSameMapping(pMapper, pKey);
    }
    bool isSameKeyAndMatrix(const void* pKey, const WzGeMatrix3d& m) const override
    {
        return m_pItem->isSameKeyAndMatrix(pKey, m);
    }
    bool isSameKey(const void* pKey) const override { return m_pItem->isSameKey(pKey); }

    // --- every channel ------------------------------------------------------------------
    void setMapping(const WzGiMapperRecord* pMapper, const WzGiMaterialTraitsData& traits, const WzGeMatrix3d& object,
                    const void* pKey) override
    {
        m_pItem->setMapping(pMapper, traits, object, pKey);
        // Channels run from 1 because the inner item has just done channel 0. With a channel word
        // of 0x5, the inner item and channel 2 get entries, and the slots of channels 1 and 3 to 7
        // are released.
        for (int c = 1; c <= kChannelCount; ++c) mapperItemSetUpChannel(slot(c), c, kMapperItemFormD, pMapper, traits, &object);
    }
    void setMapping(const WzGiMapperRecord* pMapper, const WzGiMaterialTraitsData& traits, const void* pKey) override
    {
        m_pItem->setMapping(pMapper, traits, pKey);
        for (int c = 1; c <= kChannelCount; ++c) mapperItemSetUpChannel(slot(c), c, kMapperItemFormC, pMapper, traits, nullptr);
    }
    void setMapping(const WzGiMaterialTraitsData& traits, const WzGeMatrix3d& object, const void* pKey) override
    {
        m_pItem->setMapping(traits, object, pKey);
        for (int c = 1; c <= kChannelCount; ++c) mapperItemSetUpChannel(slot(c), c, kMapperItemFormB, nullptr, traits, &object);
    }
    void setMapping(const WzGiMaterialTraitsData& traits, const void* pKey) override
    {
        m_pItem->setMapping(traits, pKey);
        for (int c = 1; c <= kChannelCount; ++c) mapperItemSetUpChannel(slot(c), c, kMapperItemFormA, nullptr, traits, nullptr);
    }
    void setObjectMatrix(const WzGeMatrix3d& m, bool update) override
    {
        // Channels may carry different auto transforms, so the test is made per entry and one call
        // can change some channels and pass over others. The recorded matrix follows channel 0
        // only.
        if (m_pItem->fitsObjectMatrix()) m_pItem->setObjectMatrix(m, update);
        eachEntry(&WzGiMapperItemEntry::fitsObjectMatrix, update, [&](WzGiMapperItemEntry& e) { e.setObjectTransform(m); });
    }
    void setObjectExtents(const WzGeExtents3d& extents, bool update) override
    {
        if (m_pItem->fitsObjectExtents()) m_pItem->setObjectExtents(extents, update);
        eachEntry(&WzGiMapperItemEntry::fitsObjectExtents, update,
                  [&](WzGiMapperItemEntry& e) { e.setObjectExtents(extents); });
    }
    void setObjectPoints(std::int32_t count, const WzGePoint3d* pPoints, bool update) override
    {
        if (m_pItem->fitsObjectExtents()) m_pItem->setObjectPoints(count, pPoints, update);
        eachEntry(&WzGiMapperItemEntry::fitsObjectExtents, update,
                  [&](WzGiMapperItemEntry& e) { e.setObjectPoints(count, pPoints); });
    }
    void setObjectTransform(const WzGeMatrix3d& m, bool update) override
    {
        if (m_pItem->fitsObjectExtents()) m_pItem->setObjectTransform(m, update);
        eachEntry(&WzGiMapperItemEntry::fitsObjectExtents, update, [&](WzGiMapperItemEntry& e) { e.setObjectTransform(m); });
    }
    void setModelTransform(const WzGeMatrix3d& m, bool update) override
    {
        m_pItem->setModelTransform(m, update);
        // The null test selects every present entry, since a model transform applies whatever the
        // auto transform is.
        eachEntry(nullptr, update, [&](WzGiMapperItemEntry& e) { e.setModelTransform(m); });
    }
    bool hasSeparateMappers() const override
    {
        // True only when no present channel says otherwise; with no entries at all the answer is
        // true.
        bool all = m_pItem->hasSeparateMappers();
        forEachEntry([&](const WzGiMapperItemEntry& e) { all = all && e.hasSeparateMappers(); });
        return all;
    }
    bool fitsObjectExtents() const override
    {
        // One channel that follows the extents is enough for true, which tells the caller that
        // computing them is worthwhile. The setters then sort out which entries take them.
        return anyOf(m_pItem->fitsObjectExtents(), &WzGiMapperItemEntry::fitsObjectExtents);
    }
    bool fitsObjectMatrix() const override
    {
        return anyOf(m_pItem->fitsObjectMatrix(), &WzGiMapperItemEntry::fitsObjectMatrix);
    }
    bool needsVertexData() const override
    {
        return anyOf(m_pItem->needsVertexData(), &WzGiMapperItemEntry::needsVertexData);
    }
    bool takesInputOrigin() const override
    {
        return anyOf(m_pItem->takesInputOrigin(), &WzGiMapperItemEntry::takesInputOrigin);
    }
    void setInputOrigin(const WzGePoint3d& origin) override
    {
        m_pItem->setInputOrigin(origin);
        // The inner item makes this test itself; the entries in the slots are reached directly, so
        // it is repeated here.
        forEachEntry([&](WzGiMapperItemEntry& e) {
            if (e.takesInputOrigin()) e.setInputOrigin(origin);
        });
    }
    void setInputOriginFromPoints(std::int32_t count, const WzGePoint3d* pPoints) override
    {
        m_pItem->setInputOriginFromPoints(count, pPoints);
        forEachEntry([&](WzGiMapperItemEntry& e) {
            if (e.takesInputOrigin()) e.setInputOriginFromPoints(count, pPoints);
        });
    }
    void setInputTransform(const WzGeMatrix3d& m, bool onlyIfOrigin) override
    {
        m_pItem->setInputTransform(m, onlyIfOrigin);
        forEachEntry([&](WzGiMapperItemEntry& e) {
            if (!onlyIfOrigin || e.takesInputOrigin()) e.setInputTransform(m);
        });
    }

    // --- channels 1 to 7 --------------------------------------------------------------
    void setChannelWithMapperAndObject(int channel, const WzGiMapperRecord* pMapper,
                                       const WzGiMaterialTraitsData& traits, const WzGeMatrix3d& object) override
    {
        // A single channel is set up without touching the inner item's record. slot() throws for
        // channel 0 or 8 before anything has changed.
        mapperItemSetUpChannel(slot(channel), channel, kMapperItemFormD, pMapper, traits, &object);
    }
    void setChannelWithMapper(int channel, const WzGiMapperRecord* pMapper,
                              const WzGiMaterialTraitsData& traits) override
    {
        mapperItemSetUpChannel(slot(channel), channel, kMapperItemFormC, pMapper, traits, nullptr);
    }
    void setChannelWithObject(int channel, const WzGiMaterialTraitsData& traits, const WzGeMatrix3d& object) override
    {
        mapperItemSetUpChannel(slot(channel), channel, kMapperItemFormB, nullptr, traits, &object);
    }
    void setChannel(int channel, const WzGiMaterialTraitsData& traits) override
    {
        mapperItemSetUpChannel(slot(channel), channel, kMapperItemFormA, nullptr, traits, nullptr);
    }
    WzGiMapperItemEntryPtr channelEntry(int channel) const override
    {
        // The cast lets the const method share the range check in slot(); the slot is only read.
        // An absent channel gives null, while a number out of range throws.
        return const_cast<WzGiMapperRenderItemImpl*>(this)->slot(channel);
    }

    void copyContentsFrom(const WzRxObject* pSource) override
    {
        const auto* p = dynamic_cast<const WzGiMapperRenderItemImpl*>(pSource);
        if (!p) throw WzError(eNotApplicable);
        if (p == this) return;
        // Inner item and entries are cloned one by one, so the copy shares no mutable mapping
        // state with its source. Absent channels are copied as null, which also drops entries this
        // item held before.
        m_pItem = checkedCast<WzGiMapperItem>(p->m_pItem->cloneObject().get());
        for (int c = 0; c < kChannelCount; ++c)
            m_channels[c] = p->m_channels[c]
                                ? WzGiMapperItemEntryPtr(
                                      checkedCast<WzGiMapperItemEntry>(p->m_channels[c]->cloneObject().get()))
                                : WzGiMapperItemEntryPtr();
    }

private:
    WzGiMapperItemEntryPtr& slot(int channel)
    {
        // Channel c lives at index c - 1, so channel 7 is index 6. Channel 0 belongs to the inner
        // item and is refused here.
        if (channel < 1 || channel > kChannelCount) throw WzError_InvalidIndex();
        return m_channels[channel - 1];
    }
    // The change on every present entry that passes the test (all without
    // one), each updated after it when asked.
    template <class F>
    void eachEntry(bool (WzGiMapperItemEntry::*fits)() const, bool update, F set)
    {
        forEachEntry([&](WzGiMapperItemEntry& e) {
            if (fits && !(e.*fits)()) return;
            set(e);
            // The update must follow the change, because updateTransforms reads the object
            // transform that the change has just stored.
            if (update) e.updateTransforms();
        });
    }
    template <class F>
    void forEachEntry(F f)
    {
        for (WzGiMapperItemEntryPtr& p : m_channels)
            if (p) f(*p);
    }
    template <class F>
    void forEachEntry(F f) const
    {
        for (const WzGiMapperItemEntryPtr& p : m_channels)
            if (p) f(*p);
    }
    bool anyOf(bool inner, bool (WzGiMapperItemEntry::*test)() const) const
    {
        // Seeded with the inner item's answer; once true, the remaining entries are skipped over
        // without being asked.
        bool any = inner;
        forEachEntry([&](const WzGiMapperItemEntry& e) { any = any || (e.*test)(); });
        return any;
    }

    WzGiMapperItemPtr m_pItem;
    // Channels 1 to 7 in order; null where the traits lack the channel or nothing has been set up
    // yet.
    WzGiMapperItemEntryPtr m_channels[kChannelCount];
};
}  // namespace

WzRxObjectPtr wzGiCreateMapperItem()
{
    return rxCreateCounted<WzGiMapperItemImpl>();
}

WzRxObjectPtr wzGiCreateMapperRenderItem()
{
    // The class has internal linkage, so code elsewhere gets its objects through this function and
    // uses them by the abstract interface.
    return rxCreateCounted<WzGiMapperRenderItemImpl>();
}
