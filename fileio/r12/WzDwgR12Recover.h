#pragma once
// The loader of DWG files of the releases before 13 in recover mode: the same
// load, with every step catching the engine's errors, reporting them and going
// on (a second header and sentinels for lost addresses, a search for the next
// readable entity record, new handles for duplicates, records made for
// indexes that name none).

#include "fileio/WzDbRecover.h"
#include "fileio/r12/WzDwgR12FileLoader.h"

class WzDwgR12Recover : public WzDwgR12FileLoader, public WzDbRecover
{
    WZ_RX_DECLARE_MEMBERS(WzDwgR12Recover)

public:
    static WzRxObjectPtr pseudoConstructor();

    void setAuditInfo(WzDbAuditInfo* pAuditInfo) override;
    void startLoading(WzDbDatabase* pDb, WzDbHostAppProgressMeter* pMeter) override;
    void loadObjects() override;
    // Only the line with the error count.
    void endRecover() override;

    void readHeader() override;
    void readTable(int tableIndex) override;
    void readTableRecord(int tableIndex, WzR12DwgFiler* pFiler, WzDbSymbolTable* pTable,
                         std::int32_t number) override;
    bool readEntity(WzDbObjectPtr& pObject) override;
    void addObjectWithHandle(WzDbObject* pObject, std::uint64_t handle) override;
    bool seekTo(std::int64_t position, const WzString& label) override;
    void checkCrc(const WzString& label) override;
    WzDbObjectId recordIdByIndex(int tableIndex, std::int32_t index) override;

private:
    void reportSkip(const WzString& message);
    void readSecondHeader();
    // After a bad record: the record that follows by its length, or (version
    // 14 on) the next position holding a record whose CRC checks out. False
    // ends the list.
    bool findNextEntity();

    // Bytes the searches of one load may still examine: a damaged file costs
    // a bounded multiple of its size, however many records are bad.
    std::uint64_t m_scanBudget = 0;
    bool m_scanBudgetSet = false;
};
