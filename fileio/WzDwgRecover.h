#pragma once
// The recover controller of DWG files of releases 13 to 2000: it reads a
// drawing on which the normal loader has failed, never trusting an address it
// cannot check. Every section is read in its own guarded step (a failure is
// reported and the next section still read); a damaged object map is rebuilt
// from the object records; every record is read at once with checks of its
// offset, size, CRC, handle, graphics and data; afterwards the tables,
// dictionaries and standard records every drawing must have are made to exist.
//
// Everything is reported to the audit info through the recover mixin and
// counted. Records are read when their ids are first opened (through a
// WzObjRecoverResolver on the id); such reads nest, so they are capped in
// depth and an id being read is never read again inside its own read.

#include <cstdint>
#include <deque>
#include <vector>

#include "fileio/WzDbRecover.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/filing/WzDwgInController.h"

class WzDbSymbolTable;
class WzDbDictionary;
class WzDwgRecover;
class WzDbDatabaseFiledData;

// Stands on the id of one object-map entry until its record is read: asked
// for the object protocol it lets the database's recover controller read the
// entry.
class WzObjRecoverResolver : public WzRxObject
{
public:
    WzObjRecoverResolver(WzDbDatabase* pDb, std::uint32_t index) noexcept : m_pDb(pDb), m_index(index) {}
    // The object read (with a reference for the caller), or null.
    WzRxObject* queryProtocol(const WzRxClass* pClass) const override;
    std::uint32_t index() const noexcept { return m_index; }

private:
    WzDbDatabase* m_pDb;
    std::uint32_t m_index;
};

// The record stream of recover mode: after a rebuilt map, a reference to a
// handle below the handle seed that has no id yet gets one (marked erased at
// the end when nothing fills it); a data size beyond the record leaves the
// data part at the record's end instead of failing.
class WzObjectDwgRecoverStream : public WzDwgFileSplitStream
{
public:
    explicit WzObjectDwgRecoverStream(WzDwgRecover* pRecover) noexcept : m_pRecover(pRecover) {}
    WzDbObjectId idForHandle(std::uint64_t handle) override;
    void partition() override;

private:
    WzDwgRecover* m_pRecover;
};

class WzDwgRecover : public WzDwgInController, public WzDbRecover
{
    WZ_RX_DECLARE_MEMBERS(WzDwgRecover)

public:
    static WzRxObjectPtr pseudoConstructor();

    // Nested record reads deeper than this fail (169).
    static constexpr int kMaxRecordDepth = 64;

    // One row per symbol table: its class, its record class and the
    // database's slot of its id.
    struct TableDescriptor
    {
        WzRxClass* m_pTableClass = nullptr;
        WzRxClass* m_pRecordClass = nullptr;
        WzDbObjectId WzDbDatabaseFiledData::*m_slot = nullptr;
    };
    enum : int
    {
        kBlockTable = 0,
        kLayerTable,
        kTextStyleTable,
        kLinetypeTable,
        kViewTable,
        kUcsTable,
        kViewportTable,
        kRegAppTable,
        kDimStyleTable,
        kVXTable,
        kTableCount,
    };

    // --- the controller's slots ----------------------------------------------------
    // Reads the entry of the index (not an address): see the resolver.
    WzDbObjectPtr loadObject(std::uint64_t index) override;
    // Wraps the stream in a CRC-16 stream, binds database and meter, starts
    // the recover and fills the table descriptors; reads nothing.
    void startLoading(WzDbDatabase* pDb, WzDbHostAppProgressMeter* pMeter) override;
    // The whole recover, stage by stage.
    void loadObjects() override;
    bool supportsPartialLoad() const override { return false; }
    // Null throws 20.
    void setAuditInfo(WzDbAuditInfo* pAuditInfo) override;

    // --- file header stage ------------------------------------------------------------
    void recoverFileHeader();
    void readSectionLocators();
    void findSecondHeader(std::uint64_t endOfObjFreeSpace, bool bKnown);
    void readSecondHeader(std::uint64_t address);
    void recoverClasses();
    void checkStandardClass(WzRxClass* pClass);
    // Positions the stream at a section: the file header's address, the
    // second header's, then the sentinel's position; else "Unable to recover
    // address of section %ls" and 170.
    void locateSection(std::uint64_t fileHeaderAddress, std::uint64_t secondHeaderAddress, const WzString& name,
                       const std::uint8_t* pSentinel);

    // --- object map and records ---------------------------------------------------------
    void recoverObjectMap();
    void rebuildObjectMap();
    void classifyEntries();
    void reattachEntities();
    void eraseUnresolvedReferences();
    void loadQueuedObjects();
    bool isMapRebuilt() const noexcept { return m_bMapRebuilt; }
    // Notes an id made for a reference during reading (after a rebuild).
    void noteReferenceId(const WzDbObjectId& id) { m_referenceIds.push_back(id); }

    // --- tables, dictionaries and standard records ------------------------------------------
    void recoverTables(int first, int last);
    void collectRecords(WzRxClass* pRecordClass, std::vector<WzDbObjectId>& ids);
    void checkTableRecords(int descriptor, bool bLoad);
    void recoverRootDictionaries();
    void ensureDictionaryEntry(WzDbDictionary* pRoot, WzDbObjectId WzDbDatabaseFiledData::*slot,
                               const WzString& className, const WzString& key);
    WzDbObjectId createRootObject(const WzDbObjectId& id, WzRxClass* pClass);
    WzDbObjectPtr createStandardObject(WzRxClass* pClass);
    void recoverStandardRecords();
    void ensureLayouts();

    const TableDescriptor& tableDescriptor(int i) const noexcept { return m_tables[i]; }
    const WzDwgFileSectionsInfo& secondHeaderLocators() const noexcept { return m_secondLocators; }

protected:
    WzDwgRecover() = default;
    ~WzDwgRecover() override;

private:
    friend class WzObjectDwgRecoverStream;
    WzDbObjectPtr readEntry(std::uint32_t index);
    void dropResolver(const WzDbObjectId& id);
    // The first record start after the classes section (see the scan).
    std::uint64_t firstRecordAfter(std::uint64_t from, std::uint64_t fallback);
    void attachResolver(const WzDbObjectId& id, std::uint32_t index);
    // The object map address of the locator table (0 when none is trusted).
    std::uint64_t mapAddress() const noexcept { return m_locators[kObjectMap].m_address; }
    void noteTableObject(std::uint32_t index);
    void placeTableRecord(WzDbObject* pObject);
    // The symbol table behind a descriptor's slot.
    WzDbObjectId& tableSlot(int descriptor);

    TableDescriptor m_tables[kTableCount];
    // Per table: the entry noted first with its table class (-1 none) and
    // the record ids gathered for it.
    std::int64_t m_tableEntry[kTableCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<WzDbObjectId> m_tableRecords[kTableCount];
    WzDwgFileSectionsInfo m_secondLocators;
    bool m_bMapRebuilt = false;
    bool m_bTablesInRepair = false;
    std::vector<WzDbObjectId> m_referenceIds;
    std::vector<WzDbObjectId> m_paperSpaceBlocks;
    // One buffer per nesting depth; a deque keeps the outer ones in place.
    std::deque<WzUInt8Array> m_buffers;
    int m_depth = 0;
};

using WzDwgRecoverPtr = WzSmartPtr<WzDwgRecover>;
