// The layer index: its entries filed in DWG and DXF, and the walk over the
// id buffers of the layers a layer filter names.

#include "database/blockref/WzDbLayerIndex.h"

#include "database/blockref/WzDbLayerFilter.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbIdBuffer.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbBlockIterator, WzRxObject, WzDbBlockIterator)
WZ_DB_DEFINE_MEMBERS(WzDbFilteredBlockIterator, WzDbBlockIterator, WzDbFilteredBlockIterator)
WZ_DB_DEFINE_MEMBERS(WzDbLayerIndex, WzDbIndex, AcDbLayerIndex)
WZ_DB_DEFINE_CREATOR(AcDbLayerIndex, &WzDbLayerIndex::pseudoConstructor)

namespace
{
// Walks the id buffers of the filter's layers one after the other. Layers
// whose buffer holds no id are stepped over, so `id` is null only past the
// last layer.
class LayerIndexIterator : public WzDbFilteredBlockIterator
{
public:
    LayerIndexIterator(const WzDbLayerIndex* pIndex, const WzDbLayerFilter* pFilter)
        : m_pIndex(const_cast<WzDbLayerIndex*>(pIndex))
    {
        const int layers = pFilter->layerCount();
        for (int i = 0; i < layers; ++i)
        {
            const WzDbObjectPtr pObject = pIndex->idBufferFor(pFilter->layerNameAt(i)).openOrThrow(WzDb::kForRead);
            const auto* pBuffer = dynamic_cast<const WzDbIdBuffer*>(pObject.get());
            if (!pBuffer) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbIdBuffer::desc());
            m_layers.append(pBuffer->newIdIterator());
        }
        start();
    }
    void start() override
    {
        m_at = 0;
        if (!m_layers.isEmpty()) m_layers[0]->restart();
        settle();
    }
    WzDbObjectId next() override
    {
        if (m_at >= m_layers.length()) return WzDbObjectId();
        m_layers[m_at]->advance();
        settle();
        return id();
    }
    WzDbObjectId id() const override
    {
        return m_at < m_layers.length() ? m_layers[m_at]->currentId() : WzDbObjectId();
    }
    bool seek(const WzDbObjectId& wanted) override
    {
        for (m_at = 0; m_at < m_layers.length(); ++m_at)
            if (!m_layers[m_at]->seekId(wanted)) return true;
        return false;
    }
    double expectedShare() const override { return 0.0; }
    bool accepts(const WzDbObjectId&) const override { return true; }

private:
    // Moves past layers whose walk has ended, starting each one reached.
    void settle()
    {
        while (m_at < m_layers.length() && m_layers[m_at]->done())
            if (++m_at < m_layers.length()) m_layers[m_at]->restart();
    }
    WzDbLayerIndexPtr m_pIndex;
    WzArray<WzDbIdBufferIteratorPtr> m_layers;
    std::size_t m_at = 0;
};

// The filers that carry the entries: a file and the id walk.
bool carriesLayerEntries(WzDbFiler::Kind kind) { return kind == WzDbFiler::FileFiler || kind == WzDbFiler::IdFiler; }
bool carriesLayerEntries(const WzDbFiler* pFiler) { return carriesLayerEntries(pFiler->kind()); }

// The entries as filed: the index changes only once a read has ended.
struct LayerIndexFiling
{
    WzDbLayerIndexImpl* pObject;
    WzArray<WzDbLayerIndexEntry> entries;
    // A DXF entry not yet closed by its 90.
    WzDbLayerIndexEntry pending;
    // The entries a DWG record announces (what a write files).
    std::int32_t count = std::int32_t(pObject->m_entries.length());
    const WzDbObjectImpl* filedObject() const noexcept { return pObject; }
};

// An entry takes its bit-coded count (2 bits at least) and a reference (a
// byte at least): a larger number is no record.
struct LayerIndexCountRead
{
    static void after(WzDbDwgFiler* pFiler, LayerIndexFiling& r)
    {
        if (r.count < 0 || std::uint64_t(r.count) > pFiler->bitsLeft() / 2 ||
            std::uint64_t(r.count) > pFiler->referenceBitsLeft() / 8)
            throw WzError(eObjectImproperlyRead);
    }
    static void after(WzDbDxfFiler*, LayerIndexFiling&) {}
};

struct LayerIndexEntries
{
    static void readDwg(WzDbDwgFiler* pFiler, LayerIndexFiling& r)
    {
        if (carriesLayerEntries(pFiler))
        {
            for (std::int32_t i = 0; i < r.count; ++i)
            {
                WzDbLayerIndexEntry entry;
                entry.count = pFiler->readInt32();
                entry.layerName = pFiler->readString();
                entry.idBufferId = pFiler->readHardOwnershipId();
                r.entries.append(entry);
            }
        }
        r.pObject->m_entries = r.entries;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const LayerIndexFiling& r)
    {
        if (!carriesLayerEntries(pFiler)) return;
        for (const WzDbLayerIndexEntry& entry : r.pObject->m_entries)
        {
            pFiler->writeInt32(entry.count);
            pFiler->writeString(entry.layerName);
            pFiler->writeHardOwnershipId(entry.idBufferId);
        }
    }
    // A 90 closes an entry; the name and id before it carry over to the next.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, LayerIndexFiling& r)
    {
        if (code == 8)
            r.pending.layerName = pFiler->readStringValue();
        else if (code == 360)
            r.pending.idBufferId = pFiler->readObjectId();
        else if (code == 90)
        {
            r.pending.count = pFiler->readInt32();
            r.entries.append(r.pending);
        }
        else
            return false;
        return true;
    }
    // A DXF read adds its entries to those the index holds.
    static WzResult endDxf(WzDbDxfFiler*, LayerIndexFiling& r)
    {
        for (const WzDbLayerIndexEntry& entry : r.entries) r.pObject->m_entries.append(entry);
        return eOk;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const LayerIndexFiling& r)
    {
        for (const WzDbLayerIndexEntry& entry : r.pObject->m_entries)
        {
            pFiler->writeString(8, entry.layerName);
            pFiler->writeObjectId(360, entry.idBufferId);
            pFiler->writeInt32(90, entry.count);
        }
    }
};

#define WZ_ROWS LayerIndexFieldRows
#define WZ_ROWS_TABLE "database/blockref/WzDbLayerIndex.fields.def"
#include "database/filing/WzDbFieldRows.inc"

} // namespace

WzDbLayerIndex::WzDbLayerIndex(WzDbLayerIndexImpl* pImpl) noexcept : WzDbIndex(pImpl) {}
WzSmartPtr<WzDbLayerIndex> WzDbLayerIndex::createObject()
{
    return wzCreateObjectWithImpl<WzDbLayerIndex, WzDbLayerIndexImpl>();
}
WzRxObjectPtr WzDbLayerIndex::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzArray<WzDbLayerIndexEntry> WzDbLayerIndex::entries() const
{
    return wzcurves::readable<WzDbLayerIndexImpl>(this)->m_entries;
}

void WzDbLayerIndex::appendEntry(const WzDbLayerIndexEntry& entry)
{
    wzcurves::writable<WzDbLayerIndexImpl>(this)->m_entries.append(entry);
}

WzDbObjectId WzDbLayerIndex::idBufferFor(const WzString& layerName) const
{
    for (const WzDbLayerIndexEntry& entry : wzcurves::readable<WzDbLayerIndexImpl>(this)->m_entries)
        if (entry.layerName.compareNoCase(layerName) == 0) return entry.idBufferId;
    return WzDbObjectId();
}

WzRxObjectPtr WzDbLayerIndex::newIterator(const WzDbFilter* pFilter) const
{
    if (!pFilter) return WzRxObjectPtr();
    const auto* pLayers = dynamic_cast<const WzDbLayerFilter*>(pFilter);
    if (!pLayers) throw WzError_NotThatKindOfClass(pFilter->dynamicClass(), WzDbLayerFilter::desc());
    if (!isUpToDate() || !pLayers->allLayersExist(database())) return WzRxObjectPtr();
    return WzRxObjectImpl<LayerIndexIterator, WzDbFilteredBlockIterator>::createObject(this, pLayers);
}

namespace
{
// The layer index's filing for its entry points (WzDbFiledClass.h): its
// entries are gathered while a read goes.
struct LayerIndexFiledClass
{
    using Impl = WzDbLayerIndexImpl;
    using Rows = LayerIndexFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbLayerIndex";
    static constexpr bool kLeavesFailedRead = true;
    static LayerIndexFiling filed(WzDbLayerIndexImpl* pImpl, const WzDbLayerIndex*)
    {
        return LayerIndexFiling{pImpl, {}, {}};
    }
};
} // namespace

WZ_FILED_OBJECT(WzDbLayerIndex, WzDbIndex, LayerIndexFiledClass)

const WzRxClass* WzDbLayerIndex::filedStateClass() const
{
    return filedThrough(WzDbIndex::filedStateClass(), WzDbIndex::desc(), desc());
}
