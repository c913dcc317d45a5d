#pragma once
// A database object holding an ordered list of ids. Drawings store the
// per-layer data of layer indexes this way, and older files mark an unloaded
// external reference with an empty one.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"

class WzDbIdBufferImpl : public WzDbObjectImpl
{
public:
    WzDbObjectIdArray m_ids;
    // Carried by DWG filing only.
    std::uint8_t m_dwgByte = 0;
};

class WzDbIdBuffer : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbIdBuffer)

    static WzSmartPtr<WzDbIdBuffer> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzDbObjectIdArray ids() const;
    void appendId(const WzDbObjectId& id);

    // Files keep live ids only; in-memory filers keep every id in place.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbIdBuffer(WzDbIdBufferImpl* pImpl) noexcept;
};

using WzDbIdBufferPtr = WzSmartPtr<WzDbIdBuffer>;
