#pragma once
// A compound id as the path of block references that reach an object: the
// containers first, in the order given, then the object (the leaf). Each
// entry keeps a kind (0 when set here), whether its id belongs to the
// path's database (1) or another (2), and the id. Files read append to the
// path; a DWG count is checked against the record's bits, and DXF groups
// come in one order only (69 otherwise).

#include <cstdint>

#include "database/blockref/WzDbCompoundObjectIdImpl.h"
#include "runtime/objects/WzArray.h"

struct WzDbBlockRefPathEntry
{
    std::int8_t kind = 0;
    std::int8_t databaseFlag = 1;
    WzDbObjectId id;
};

class WzDbImpBlockRefPathObjectId : public WzDbCompoundObjectIdImpl
{
    WZ_RX_DECLARE_MEMBERS(WzDbImpBlockRefPathObjectId)

    static WzSmartPtr<WzDbImpBlockRefPathObjectId> createObject();
    static WzRxObjectPtr pseudoConstructor();

    const WzArray<WzDbBlockRefPathEntry>& entries() const noexcept { return m_path; }

    bool isEqualTo(const WzDbCompoundObjectIdImpl* pOther) const override;
    WzDbObjectId topId() const override;
    WzDbObjectId leafId() const override;
    bool isSimple() const override { return m_path.length() < 2; }
    void dwgInFields(WzDbDwgFiler* pFiler) override;
    void dwgOutFields(WzDbDwgFiler* pFiler) const override;
    WzResult dxfInFields(WzDbDxfFiler* pFiler) override;
    void dxfOutFields(WzDbDxfFiler* pFiler) const override;
    void copyFrom(const WzDbCompoundObjectIdImpl* pOther, WzDbDatabase* pDb) override;
    void setId(const WzDbObjectId& id) override;
    void setPath(const WzDbObjectId& leaf, const WzDbObjectIdArray& containers, WzDbDatabase* pDb) override;
    void getFullPath(WzDbObjectIdArray& ids) const override;
    void getPath(WzDbObjectIdArray& ids) const override;
    std::uint32_t setFullPath(const WzDbObjectIdArray& ids, WzDbDatabase* pDb) override;
    bool remapIds(const WzDbIdMapping& mapping) override;
    void getTransform(WzGeMatrix3d& m) const override;

private:
    WzArray<WzDbBlockRefPathEntry> m_path;
};
