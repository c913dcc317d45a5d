#pragma once
// The spatial index a block kept of its entities. It is read only so that
// drawings holding one load without loss: read from a file it removes itself
// from its dictionary and erases itself, since nothing here keeps it current.

#include <cstdint>

#include "database/blockref/WzDbIndex.h"
#include "database/filing/WzBitBuffer.h"
#include "runtime/objects/WzArray.h"

class WzDbSpatialIndexImpl : public WzDbIndexImpl
{
public:
    // Filed as is, not interpreted.
    WzArray<std::uint8_t> m_binaryData;
    WzDbObjectIdArray m_objectIds;
    // The bits of a file record past the known fields, kept verbatim.
    WzBitBuffer m_trailingBits;
    double m_spatialValues[6] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
};

class WzDbSpatialIndex : public WzDbIndex
{
    WZ_RX_DECLARE_MEMBERS(WzDbSpatialIndex)

    static WzSmartPtr<WzDbSpatialIndex> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzArray<std::uint8_t> binaryData() const;
    WzDbObjectIdArray objectIds() const;
    const double* spatialValues() const;

    // No walk, whatever the filter; rebuilding builds nothing.
    WzRxObjectPtr newIterator(const WzDbFilter* pFilter) const override;
    void rebuildFull() override;
    void rebuildModified() override;

    // Read by a file filer the index takes the rest of the record, leaves
    // its dictionary, erases itself and answers 88 "Object was erased".
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    // Read through its own marker it leaves its dictionary and erases itself;
    // 69 "Bad Dxf sequence" for a stray group in its bytes.
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbSpatialIndex(WzDbSpatialIndexImpl* pImpl) noexcept;
};

using WzDbSpatialIndexPtr = WzSmartPtr<WzDbSpatialIndex>;
