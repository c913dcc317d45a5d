// Block records of real R13, R14 and R2000 drawings read through the record
// streams, numbered by their block table as a load numbers them, against the
// BLOCK_RECORD entries of their DXF twins: every record's name, numbered
// anonymous names included, and the layout of the R2000 spaces.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "DwgObjectMap.h"
#include "ObjectModelFixture.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "runtime/values/WzResBuf.h"

namespace block_record_drawings_test
{
using wztest::drawingPath;

// Reads the block table and block records of four drawings one record at a time and compares them,
// by handle, with the BLOCK_RECORD entries of the DXF file of the same name. Each drawing gets a
// fresh database and loader, which the fixture holds and its helpers read through, so both are set
// before the first record is read. An id is made for each handle in the object map, records of
// types 48 and 49 are loaded, and anonymous blocks are renumbered before names are compared. A
// last pass looks for entries of the DXF that were not loaded.
class RecordLoader : public WzDbFilerController
{
};

// The order matters: set-up registers front to back and teardown unregisters back to front, so a
// base such as AcDbSymbolTable is there before AcDbBlockTable and goes after it.
const WzDbClass::Id kClasses[] = {WzDbClass::AcDbEntity, WzDbClass::AcDbSymbolTable,
                                  WzDbClass::AcDbSymbolTableRecord, WzDbClass::AcDbBlockTable,
                                  WzDbClass::AcDbBlockTableRecord, WzDbClass::WzDbSymbolTableIterator,
                                  WzDbClass::WzDbBlockTableIterator};

class BlockRecordDrawingsTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        ObjectModelTest::SetUpTestSuite();
        WzResBuf::rxInit();
        for (WzDbClass::Id id : kClasses) wzDbRegisterClass(id);
    }
    static void TearDownTestSuite()
    {
        for (auto it = std::rbegin(kClasses); it != std::rend(kClasses); ++it) wzDbUnregisterClass(*it);
        WzResBuf::rxUninit();
        ObjectModelTest::TearDownTestSuite();
    }

    // Reads one object record of the file into a new object of the class.
    bool readRecord(const wztest::DwgObjectMap& file, std::uint64_t handle, WzDbObject* pObject)
    {
        WzUInt8Array rec;
        if (!file.record(handle, rec)) return false;
        const WzDbObjectId id = m_pDb->getObjectId(true, WzDbHandle(handle));
        // An id that already has an object is refused, so a handle is loaded at most once per
        // database.
        if (id.stub()->object()) return false;
        // Id and database are set before any field is read; the test later uses objectId() to set
        // owners and to match records with the DXF.
        id.bindObject(pObject);
        WzDbObjectImpl::getImpl(pObject)->m_id = id;
        WzDbObjectImpl::getImpl(pObject)->m_pDatabase = m_pDb.get();
        WzDwgFileSplitStream s;
        s.openRead(rec, m_pLoader.get());
        s.setCurrentObject(id);
        s.readObjectType();
        // Exactly one of the two partition() calls runs: here if the size directly follows the
        // type, otherwise only after the handle and extended data have been read.
        if (file.sizeAfterType()) s.partition();
        EXPECT_EQ(s.readHandle(), handle);
        WzDbObjectImpl::getImpl(pObject)->readXDataDwg(pObject, &s);
        if (!file.sizeAfterType()) s.partition();
        return pObject->readDwgFields(&s) == eOk;
    }

    // Peeks at the type through a stream of its own, so readRecord can still start the record from
    // its beginning. A missing record and a type that throws WzError both give -1, which the
    // callers treat as neither table nor block record.
    int typeOf(const wztest::DwgObjectMap& file, std::uint64_t handle)
    {
        WzUInt8Array rec;
        if (!file.record(handle, rec)) return -1;
        WzDwgFileSplitStream s;
        s.openRead(rec, m_pLoader.get());
        try
        {
            return s.readObjectType();
        }
        catch (const WzError&)
        {
            return -1;
        }
    }

    WzSmartPtr<RecordLoader> m_pLoader;
};

TEST_F(BlockRecordDrawingsTest, BlockRecordsMatchTheirDxfTwins)
{
    for (const char* name : {"example_r13", "example_r14", "example_2000", "sample_2000"})
    {
        SCOPED_TRACE(name);
        m_pDb = WzDbDatabase::createObject();
        const wztest::DwgObjectMap file(drawingPath(std::string(name) + ".dwg"));
        ASSERT_TRUE(file.ok());
        m_pLoader = WzRxObjectImpl<RecordLoader>::createObject();
        m_pLoader->setDatabase(m_pDb.get());
        m_pLoader->setVersion(file.version(), 0);
        m_pDb->impl()->m_loadedFileVersion = file.version();
        // Ids exist for the whole map before any reading, so a reference to an object that is
        // never loaded here, such as a layout, can still resolve to a handle.
        for (const auto& entry : file.map()) m_pDb->getObjectId(true, WzDbHandle(entry.first));

        // The block table (type 48) first, then its records (type 49).
        std::vector<WzDbBlockTableRecordPtr> records;
        WzSmartPtr<WzDbBlockTable> pTable;
        for (const auto& entry : file.map())
        {
            const int type = typeOf(file, entry.first);
            if (type == 48 && !pTable)
            {
                pTable = WzDbBlockTable::createObject();
                ASSERT_TRUE(readRecord(file, entry.first, pTable.get()));
                m_pDb->impl()->m_blockTableId = pTable->objectId();
            }
            else if (type == 49)
            {
                WzDbBlockTableRecordPtr p = WzDbBlockTableRecord::createObject();
                // A record that fails to load is just left out here; the last pass over the DXF
                // entries reports it if its handle is there.
                if (readRecord(file, entry.first, p.get())) records.push_back(p);
            }
        }
        ASSERT_TRUE(pTable);
        ASSERT_GE(records.size(), 2u);
        // Owners wait until the loop is over, because map order may bring a record before its
        // table.
        for (const WzDbBlockTableRecordPtr& p : records)
            WzDbObjectImpl::getImpl(p.get())->setOwnerIdRaw(pTable->objectId());
        // Has to run before the name checks, which expect getName() to include the number of an
        // anonymous block.
        pTable->renumberAnonymousBlocks(false);

        // The DXF twin's BLOCK_RECORD entries by handle.
        std::map<std::uint64_t, std::map<int, std::string>> dxf;
        const auto& pairs = wztest::readDxfPairs(drawingPath(std::string(name) + ".dxf"));
        for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
        {
            // Group 0 is tested as well as the text, since the header of the table itself carries
            // BLOCK_RECORD as its name in group 2.
            if (pairs[i].first != 0 || pairs[i].second != "BLOCK_RECORD") continue;
            std::map<int, std::string> groups;
            // An entry ends at the next group 0. The first value of a repeated code wins, so with
            // several 1001 groups only the first application name is seen below.
            for (std::size_t k = i + 1; k < pairs.size() && pairs[k].first != 0; ++k)
                if (!groups.count(pairs[k].first)) groups[pairs[k].first] = pairs[k].second;
            // Handles are hexadecimal text, so "1F" becomes key 31; an entry without a handle
            // cannot be matched and is dropped.
            if (groups.count(5)) dxf[std::stoull(groups[5], nullptr, 16)] = groups;
        }
        ASSERT_FALSE(dxf.empty());
        int checked = 0, anonymous = 0;
        for (const WzDbBlockTableRecordPtr& p : records)
        {
            const std::uint64_t handle = p->objectId().handleRef().value();
            const auto it = dxf.find(handle);
            if (it == dxf.end()) continue;
            const std::string where = name + std::string(" ") + it->second[2];
            const WzString fullName = p->getName();
            // A twin saved with the true name in extended data names the
            // record "*U" (the save conversion for older versions).
            std::string expected = it->second[2];
            if (it->second.count(1001) && it->second[1001].rfind("ACDBDYNAMICBLOCKTRUENAME", 0) == 0)
                expected = it->second[1000];
            // R13 and R14 DXF write the spaces in capitals.
            EXPECT_EQ(fullName.compareNoCase(WzString(expected.c_str(), kCodePageAnsi1252)), 0)
                << where << " read " << wztest::narrow(fullName);
            if (p->isAnonymous())
            {
                ++anonymous;
                // Only the two-character prefix is stored, such as "*D"; the number is added by
                // getName().
                EXPECT_EQ(p->storedName().getLength(), 2) << where;
            }
            // Version 23 is release 2000; older drawings and entries without group 340 skip the
            // layout check.
            if (file.version() >= 23 && it->second.count(340))
            {
                EXPECT_EQ(p->getLayoutId().handleRef().value(), std::stoull(it->second[340], nullptr, 16)) << where;
            }
            ++checked;
        }
        for (const auto& [handle, groups] : dxf)
        {
            bool found = false;
            for (const WzDbBlockTableRecordPtr& p : records) found = found || p->objectId().handleRef().value() == handle;
            // The twins are separate saves: a record only the twin has is
            // no block record of the drawing.
            if (!found)
            {
                // A handle that the drawing lacks gives -1 and passes, while a type 49 means a
                // block record was there but did not load.
                EXPECT_NE(typeOf(file, handle), 49) << name << " record not read: " << std::hex << handle;
            }
        }
        // Entries without a partner are skipped above, so this makes sure that at least three
        // records were really compared.
        EXPECT_GT(checked, 2);
        // Records and table are released before the database, because readRecord pointed them at
        // it.
        records.clear();
        pTable = WzSmartPtr<WzDbBlockTable>();
        m_pDb = WzDbDatabasePtr();
        m_pLoader = WzSmartPtr<RecordLoader>();
    }
}
} // namespace block_record_drawings_test
