#pragma once
// The index a block keeps of its entities by layer: one id buffer per layer,
// which a layer filter walks through a filtered block iterator.

#include <cstdint>

#include "database/blockref/WzDbFilteredBlockIterator.h"
#include "database/blockref/WzDbIndex.h"
#include "runtime/objects/WzArray.h"
#include "runtime/text/WzString.h"

struct WzDbLayerIndexEntry
{
    WzString layerName;
    // Kept as read.
    std::int32_t count = 0;
    // The id buffer listing the layer's entities; owned by the index.
    WzDbObjectId idBufferId;
};

class WzDbLayerIndexImpl : public WzDbIndexImpl
{
public:
    WzArray<WzDbLayerIndexEntry> m_entries;
};

class WzDbLayerIndex : public WzDbIndex
{
    WZ_RX_DECLARE_MEMBERS(WzDbLayerIndex)

    static WzSmartPtr<WzDbLayerIndex> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzArray<WzDbLayerIndexEntry> entries() const;
    void appendEntry(const WzDbLayerIndexEntry& entry);
    // The id buffer of the first entry of that name, letter case aside; the
    // null id when none matches.
    WzDbObjectId idBufferFor(const WzString& layerName) const;

    // A walk over the filter's layers, in its order: null for a null filter,
    // an index that is not current or a filter naming a layer the drawing
    // lacks; WzError_NotThatKindOfClass for a filter other than a layer
    // filter. A filter layer without an entry throws 21 "Null object Id".
    WzRxObjectPtr newIterator(const WzDbFilter* pFilter) const override;

    // Entries travel with file and id filers only; other filers carry none.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbLayerIndex(WzDbLayerIndexImpl* pImpl) noexcept;
};

using WzDbLayerIndexPtr = WzSmartPtr<WzDbLayerIndex>;
