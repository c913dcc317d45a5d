/*
 * Registers the symbol table classes once for the suite and gives every test's database its own
 * set of seven tables, made before the test body runs. Class registration has to come first,
 * because SetUp already creates objects of those classes. The helpers keep no table open between
 * calls: each opens the table by the id the database holds and returns a smart pointer. A test can
 * therefore write through one helper and check through another.
 */
#pragma once
// The symbol table tests' fixture: a database with the tables the tests fill,
// record helpers and DWG round trips through filers of every kind.

#include "CommonDataFixture.h"

#include "database/audit/WzAuditInfo.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbSymbolTableKinds.h"
#include "database/symboltables/WzDbTextStyleTableRecordImpl.h"
#include "gi/WzGiLinetypeTraits.h"
#include "gi/WzGiSubEntityTraits.h"
#include "support/WzTestSupport.h"

namespace symbol_table_test
{
using common_data_test::KindDwgFiler;

// Order matters: the two base classes stand before the tables and records derived from them.
// Registration walks the list forwards and unregistration backwards, so a new class belongs after
// its base.
const WzDbClass::Id kTableClasses[] = {
    WzDbClass::AcDbSymbolTable,        WzDbClass::AcDbSymbolTableRecord,   WzDbClass::AcDbLayerTable,
    WzDbClass::AcDbLayerTableRecord,   WzDbClass::AcDbBlockTable,          WzDbClass::AcDbBlockTableRecord,
    WzDbClass::AcDbRegAppTable,        WzDbClass::AcDbRegAppTableRecord,   WzDbClass::AcDbTextStyleTable,
    WzDbClass::AcDbTextStyleTableRecord, WzDbClass::AcDbDimStyleTable,     WzDbClass::AcDbDimStyleTableRecord,
    WzDbClass::AcDbUCSTable,           WzDbClass::AcDbUCSTableRecord,      WzDbClass::WzDbSymbolTableIterator,
    WzDbClass::WzDbBlockTableIterator, WzDbClass::AcDbLinetypeTable,      WzDbClass::AcDbLinetypeTableRecord,
    WzDbClass::WzDbLinetypeTableIterator};

// Reads the records of a group list: "0 LAYER" (or another record name)
// starts a record of the class the test chose, read by its own DXF read.
class RecordController : public WzDbFilerController
{
public:
    // Must be set before the first read, as readNextObject calls it without a null test.
    WzRxObjectPtr (*m_create)() = nullptr;
    WzDbAuditInfo* m_pAudit = nullptr;
    // Off: the record's groups are left for the table to meet.
    bool m_bReadFields = true;
    WzDbAuditInfo* auditInfo() const override { return m_pAudit; }
    // The class comes from m_create alone; the record name in the group is not compared with it.
    // Thus "0 LAYER" read with a block record creator gives a block record.
    WzDbObjectPtr readNextObject(WzDbDxfFiler* pFiler) override
    {
        // Steps onto the group that starts the record, so that readDxf carries on from there.
        pFiler->nextGroupCode();
        const WzDbObjectPtr pRecord = checkedCast<WzDbObject>(m_create().get());
        if (m_bReadFields) pRecord->readDxf(pFiler);
        return pRecord;
    }
};

class SymbolTableTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        ObjectModelTest::SetUpTestSuite();
        WzResBuf::rxInit();
        for (WzDbClass::Id id : kTableClasses) wzDbRegisterClass(id);
    }
    static void TearDownTestSuite()
    {
        // Derived classes go before their bases, the reverse of registration; the base suite's
        // teardown comes last for the same reason.
        for (auto it = std::rbegin(kTableClasses); it != std::rend(kTableClasses); ++it) wzDbUnregisterClass(*it);
        WzResBuf::rxUninit();
        ObjectModelTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // m_pDb is used from here on, so the base SetUp must have run.
        WzDbDatabaseImpl* pImpl = m_pDb->impl();
        pImpl->m_layerTableId = m_pDb->addObject(WzDbLayerTable::createObject().get());
        pImpl->m_blockTableId = m_pDb->addObject(WzDbBlockTable::createObject().get());
        pImpl->m_regAppTableId = m_pDb->addObject(checkedCast<WzDbObject>(wzDbCreate_AcDbRegAppTable().get()).get());
        pImpl->m_textStyleTableId =
            m_pDb->addObject(checkedCast<WzDbObject>(wzDbCreate_AcDbTextStyleTable().get()).get());
        pImpl->m_dimStyleTableId = m_pDb->addObject(wzCreateObjectWithImpl<WzDbDimStyleTable, WzDbDimStyleTableImpl>().get());
        pImpl->m_ucsTableId = m_pDb->addObject(checkedCast<WzDbObject>(wzDbCreate_AcDbUCSTable().get()).get());
        pImpl->m_linetypeTableId = m_pDb->addObject(WzDbLinetypeTable::createObject().get());
    }
    WzSmartPtr<WzDbLinetypeTable> linetypes()
    {
        return checkedCast<WzDbLinetypeTable>(m_pDb->linetypeTableId().openOrThrow(WzDb::kForWrite).get());
    }
    // Writes the name straight into the impl, where newLayer and newBlock go through setName, so
    // whatever setName checks is not run here. An error from add still reaches the caller.
    WzDbObjectId addLinetype(const char16_t* name)
    {
        const WzSmartPtr<WzDbLinetypeTableRecord> p = WzDbLinetypeTableRecord::createObject();
        static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()))->assignName(WzString(name));
        return linetypes()->add(p.get());
    }
    WzSmartPtr<WzDbLinetypeTableRecord> linetype(const WzDbObjectId& id)
    {
        return checkedCast<WzDbLinetypeTableRecord>(id.openOrThrow(WzDb::kForWrite).get());
    }

    WzSmartPtr<WzDbSymbolTable> table(const WzDbObjectId& id, int mode = WzDb::kForWrite)
    {
        return checkedCast<WzDbSymbolTable>(id.openOrThrow(mode).get());
    }
    WzSmartPtr<WzDbSymbolTable> layers(int mode = WzDb::kForWrite) { return table(m_pDb->layerTableId(), mode); }
    WzSmartPtr<WzDbBlockTable> blocks()
    {
        return checkedCast<WzDbBlockTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
    }
    static WzSmartPtr<WzDbLayerTableRecord> newLayer(const char16_t* name)
    {
        WzSmartPtr<WzDbLayerTableRecord> p = WzDbLayerTableRecord::createObject();
        p->setName(WzString(name));
        return p;
    }
    // Both temporaries, the open table and the new record, live until the whole expression ends,
    // so the raw pointer stays valid during add.
    WzDbObjectId addLayer(const char16_t* name) { return layers()->add(newLayer(name).get()); }
    static WzSmartPtr<WzDbBlockTableRecord> newBlock(const char16_t* name)
    {
        WzSmartPtr<WzDbBlockTableRecord> p = WzDbBlockTableRecord::createObject();
        p->setName(WzString(name));
        return p;
    }
    static std::string nameOf(const WzDbObjectId& id) { return wztest::narrow(symbolRecordName(id)); }
    // The cast is unchecked, so p must really be a symbol table. For members of one kind of table
    // the caller casts further, as to WzDbLinetypeTableImpl.
    static WzDbSymbolTableImpl* implOf(const WzDbSymbolTable* p)
    {
        return static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(p));
    }
    // Turns only a WzError into its code; any other exception passes through to the test. A call
    // that returns normally gives eOk.
    static WzResult codeOf(const std::function<void()>& f)
    {
        try
        {
            f();
        }
        catch (const WzError& e)
        {
            return e.code();
        }
        return eOk;
    }
    // Writes with one filer and reads the bytes back with another of the same kind.
    WzResult dwgRoundTrip(WzDbFiler::Kind kind, int version, const std::function<void(WzDbDwgFiler*)>& write,
                          const std::function<WzResult(WzDbDwgFiler*)>& read)
    {
        WzUInt8Array bytes;
        KindDwgFiler w(kind, version, m_pDb.get());
        w.openWrite(bytes);
        write(&w);
        // Closed before the bytes are opened for reading, so the reader gets finished output. A
        // failing write shows as an exception, while the returned code is the read callback's.
        w.closeWrite();
        KindDwgFiler r(kind, version, m_pDb.get());
        r.openRead(bytes);
        return read(&r);
    }
    // skipErased governs the steps only: the record the iterator already stands on is collected
    // first, erased or not. The guard ends a walk that never gets done, and also cuts a long one
    // without notice: 250 records give 100 ids.
    static std::vector<WzDbObjectId> walk(const WzDbSymbolTableIteratorPtr& pIt, bool skipErased)
    {
        std::vector<WzDbObjectId> ids;
        for (int guard = 0; !pIt->done() && guard < 100; ++guard, pIt->step(true, skipErased))
            ids.push_back(pIt->getRecordId());
        return ids;
    }
};
} // namespace symbol_table_test
