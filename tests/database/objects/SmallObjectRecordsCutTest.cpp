// The small objects, the symbol tables and their records of real drawings,
// written as DWG records in the file form of every release and read back
// whole, then cut short at every byte: a whole record reads back into the
// same record, and a cut one is refused (an error thrown or a result other
// than eOk), never taken as read. Counts that announce more than a record
// holds end in an error; DXF groups left out, doubled or out of order read
// into a record that files again the same; the colour index before 2004
// through each filer kind.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/objects/WzDbColor.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/objects/WzDbFieldList.h"
#include "database/objects/WzDbIdBuffer.h"
#include "database/objects/WzDbModelDocViewStyle.h"
#include "database/objects/WzDbRasterVariables.h"
#include "database/objects/WzDbSortentsTable.h"
#include "database/objects/WzDbVbaProject.h"
#include "database/objects/WzDbWipeoutVariables.h"
#include "database/objects/WzDbXrecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/WzFlatFiler.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/undo/WzDbUndoFiler.h"
#include "database/symboltables/WzDbAbstractViewTableRecord.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "database/objects/WzDbColorImpl.h"
#include "tests/database/CommonDataFixture.h"
#include "fileio/DwgLoadFixture.h"
#include "runtime/values/WzResBuf.h"

namespace small_object_records_cut_test
{
// Releases whose record forms differ: R14, 2000 (split handles, the
// variables of 2000 on), 2007 (string part), 2010 (record form) and 2018
// (full colours, view style fields).
const int kVersions[] = {21, 23, 27, 29, 33};

class RecordLoader : public WzDbFilerController
{
};

struct Record
{
    WzUInt8Array bytes;
    std::uint64_t dataEnd = 0;
};

WzDwgFileSplitStream& streamFor(int version, WzDwgFileSplitStream& s2000, WzDwgR21FileSplitStream& s2007,
                                WzDwgR24FileSplitStream& s2010)
{
    if (version >= 29) return s2010;
    if (version >= 27) return s2007;
    return s2000;
}

// The object's fields as a record of the release's file form (data, string
// and handle parts).
Record writeRecord(const WzDbObject* p, int version, WzDbFilerController* pLoader)
{
    WzDwgFileSplitStream s2000;
    WzDwgR21FileSplitStream s2007;
    WzDwgR24FileSplitStream s2010;
    WzDwgFileSplitStream& w = streamFor(version, s2000, s2007, s2010);
    Record out;
    w.openWrite(out.bytes, pLoader);
    w.setSplitMode(true);
    if (version < 29) w.writeSizePlaceholder();
    p->writeDwgFields(&w);
    w.closeWrite();
    out.dataEnd = w.dataEnd();
    return out;
}

// Reads the first `length` bytes of a record into pTo: its result, or the
// code of the error thrown (-1 for none).
WzResult readRecord(WzDbObject* pTo, const Record& record, std::uint32_t length, int version,
                    WzDbFilerController* pLoader, int& thrown)
{
    WzUInt8Array bytes;
    bytes.setLogicalLength(length);
    std::copy(record.bytes.asArrayPtr(), record.bytes.asArrayPtr() + length, bytes.asArrayPtr());
    WzDwgFileSplitStream s2000;
    WzDwgR21FileSplitStream s2007;
    WzDwgR24FileSplitStream s2010;
    WzDwgFileSplitStream& r = streamFor(version, s2000, s2007, s2010);
    thrown = -1;
    try
    {
        r.openRead(bytes, pLoader);
        // A record cut before its handle part names a shorter data part, as a
        // damaged record header would.
        if (version >= 29) r.setDataEnd(std::min<std::uint64_t>(record.dataEnd, std::uint64_t(length) * 8));
        r.partition();
        r.setCurrentObject(pTo->objectId());
        return pTo->readDwgFields(&r);
    }
    catch (const WzError& e)
    {
        thrown = e.code();
        return e.code();
    }
}

// A group as text: its code and value.
std::string groupText(const WzResBuf& g)
{
    std::string text = std::to_string(g.typeCode()) + "=";
    try
    {
        switch (dxfValueTypeOfGroupCode(g.typeCode()))
        {
        case 1:
        case 2:
        case 11:
        {
            const WzString value = g.stringValue();
            text += std::string(value.chars(), value.chars() + value.getLength());
            break;
        }
        case 3: text += g.boolValue() ? "1" : "0"; break;
        case 4: text += std::to_string(g.int8Value()); break;
        case 5: text += std::to_string(g.int16Value()); break;
        case 6: text += std::to_string(g.int32Value()); break;
        case 18: text += std::to_string(g.int64Value()); break;
        case 7:
        case 8: text += std::to_string(g.doubleValue()); break;
        case 9:
        {
            double x = 0, y = 0, z = 0;
            g.point3dValue(x, y, z);
            text += std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(z);
            break;
        }
        default: text += std::to_string(g.handleValue()); break;
        }
    }
    catch (const WzError& e)
    {
        text += "error " + std::to_string(e.code());
    }
    return text;
}

// The object's DXF groups from its first subclass marker on (before it: its
// own handle and owner), or every group of the R12 form.
std::vector<std::string> dxfGroupsOf(const WzDbObject* p, int version, bool r12)
{
    WzDxfGroupFiler f;
    f.setDatabase(p->database());
    f.setFileVersion(version);
    if (r12)
        checkedCast<WzDbSymbolTableRecord>(const_cast<WzDbObject*>(p))->writeDxfFieldsR12(&f);
    else
        p->writeDxfFields(&f);
    std::vector<std::string> out;
    bool own = r12;
    for (const WzResBufPtr& g : f.groups())
    {
        own = own || g->typeCode() == 100;
        if (own) out.push_back(groupText(*g));
    }
    return out;
}

bool isFiledHere(const WzDbObject* p)
{
    for (const WzRxClass* pClass :
         {WzDbDictionary::desc(), WzDbDictionaryVar::desc(), WzDbXrecord::desc(), WzDbSortentsTable::desc(),
          WzDbIdBuffer::desc(), WzDbFieldList::desc(), WzDbVbaProject::desc(), WzDbRasterVariables::desc(),
          WzDbWipeoutVariables::desc(), WzDbColor::desc(), WzDbModelDocViewStyle::desc(), WzDbSymbolTable::desc(),
          WzDbSymbolTableRecord::desc()})
        if (pClass && p->dynamicClass()->isDerivedFrom(pClass)) return true;
    return false;
}

class SmallObjectRecordsCutTest : public DwgLoadFixture
{
protected:
    // One object of each class filed by these tables in the drawing.
    static std::vector<WzDbObjectPtr> objectsOf(WzDbDatabase* pDb)
    {
        std::map<std::string, int> perClass;
        std::vector<WzDbObjectPtr> out;
        for (auto& [handle, p] : objectsByHandle(pDb, [](const WzDbObject* p) { return isFiledHere(p); }))
        {
            const WzString name = p->dynamicClass()->className();
            int& n = perClass[std::string(name.chars(), name.chars() + name.getLength())];
            if (n++ < 1) out.push_back(p);
        }
        return out;
    }
};

TEST_F(SmallObjectRecordsCutTest, EveryCutOfEveryReleaseIsRefused)
{
    int objects = 0, cuts = 0;
    for (const char* name : {"2000/TS1.dwg", "2018/Leader.dwg"})
    {
        SCOPED_TRACE(name);
        const WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pDb);
        const WzSmartPtr<RecordLoader> pLoader = WzRxObjectImpl<RecordLoader>::createObject();
        pLoader->setDatabase(pDb.get());
        for (const WzDbObjectPtr& pSource : objectsOf(pDb.get()))
        {
            ++objects;
            const WzString className = pSource->dynamicClass()->className();
            const std::string what = std::string(className.chars(), className.chars() + className.getLength()) +
                                     " " + std::to_string(pSource->objectId().handleRef().value());
            for (const int version : kVersions)
            {
                SCOPED_TRACE(what + " version " + std::to_string(version));
                pLoader->setVersion(version, 0);
                const Record record = writeRecord(pSource.get(), version, pLoader.get());
                auto fresh = [&] {
                    const WzDbObjectPtr p = checkedCast<WzDbObject>(pSource->dynamicClass()->createObject().get());
                    pDb->addObject(p.get());
                    return p;
                };
                {
                    const WzDbObjectPtr pWhole = fresh();
                    int thrown = -1;
                    const WzResult result =
                        readRecord(pWhole.get(), record, record.bytes.length(), version, pLoader.get(), thrown);
                    EXPECT_EQ(thrown, -1);
                    // A dependent record that the drawing does not keep is
                    // erased by the read.
                    if (result != eObjectWasErased)
                    {
                        EXPECT_EQ(result, eOk);
                        // What was read files as it came.
                        // (A dictionary's file read drops the entries of
                        // erased objects and numbers anonymous keys anew.)
                        const Record again = writeRecord(pWhole.get(), version, pLoader.get());
                        if (!pSource->dynamicClass()->isDerivedFrom(WzDbDictionary::desc()))
                        {
                            EXPECT_TRUE(again.bytes == record.bytes);
                        }
                    }
                }
                // Every byte of a short record; of a long one the first and
                // last bytes (counts, the string and handle parts).
                const std::uint32_t n = record.bytes.length();
                for (std::uint32_t length = 0; length < n; length = n > 128 && length == 63 ? n - 64 : length + 1)
                {
                    ++cuts;
                    const WzDbObjectPtr pCut = fresh();
                    int thrown = -1;
                    const WzResult result = readRecord(pCut.get(), record, length, version, pLoader.get(), thrown);
                    EXPECT_NE(result, eOk) << "cut at " << length << " of " << n;
                }
            }
        }
    }
    EXPECT_GE(objects, 30);
    EXPECT_GE(cuts, 10000);
}

// The DXF groups of each object with one group left out, doubled, or moved
// after the next, read into a new object: the read refuses them, or what it
// took files again the same (it reads back into the same groups).
TEST_F(SmallObjectRecordsCutTest, DamagedDxfGroupsReadIntoAStableRecord)
{
    int objects = 0, damaged = 0;
    std::map<std::string, int> perClass;
    for (const char* name : {"2000/TS1.dwg", "2018/Leader.dwg"})
    {
        SCOPED_TRACE(name);
        const WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pDb);
        for (const WzDbObjectPtr& pSource : objectsOf(pDb.get()))
        {
            const WzString className = pSource->dynamicClass()->className();
            const std::string what = std::string(className.chars(), className.chars() + className.getLength());
            // A table's DXF read leaves its records to the records' own reads.
            if (perClass[what]++ > 0 || pSource->dynamicClass()->isDerivedFrom(WzDbSymbolTable::desc())) continue;
            ++objects;
            const bool record = pSource->dynamicClass()->isDerivedFrom(WzDbSymbolTableRecord::desc());
            for (const int version : {16, 33})
            {
                const bool r12 = version == 16;
                if (r12 && !record) continue;
                // The dimension style's own groups are the variables' table
                // (the record's common groups are those of every record).
                if (what == "AcDbDimStyleTableRecord") continue;
                SCOPED_TRACE(what + " version " + std::to_string(version));
                WzDxfGroupFiler source;
                source.setDatabase(pDb.get());
                source.setFileVersion(version);
                if (r12)
                    checkedCast<WzDbSymbolTableRecord>(pSource.get())->writeDxfFieldsR12(&source);
                else
                    pSource->writeDxfFields(&source);
                const WzArray<WzResBufPtr> groups = source.groups();
                // Reads the groups into a new object: its result (or the
                // error's code) and the object.
                auto readInto = [&](const WzArray<WzResBufPtr>& in, WzDbObjectPtr& pTo) -> WzResult {
                    pTo = checkedCast<WzDbObject>(pSource->dynamicClass()->createObject().get());
                    pDb->addObject(pTo.get());
                    WzDxfGroupFiler f;
                    f.setDatabase(pDb.get());
                    f.setFileVersion(version);
                    for (const WzResBufPtr& g : in) f.append(g);
                    try
                    {
                        return r12 ? checkedCast<WzDbSymbolTableRecord>(pTo.get())->readDxfFieldsR12(&f)
                                   : pTo->readDxfFields(&f);
                    }
                    catch (const WzError& e)
                    {
                        return e.code();
                    }
                };
                auto writeOf = [&](const WzDbObject* p, std::vector<std::string>& out) -> bool {
                    try
                    {
                        out = dxfGroupsOf(p, version, r12);
                        return true;
                    }
                    catch (const WzError&)
                    {
                        // A record the read left without a name is refused
                        // by the writer: reported, nothing to compare.
                        return false;
                    }
                };
                WzDbObjectPtr pWhole;
                ASSERT_EQ(readInto(groups, pWhole), eOk);
                std::vector<std::string> want, got;
                ASSERT_TRUE(writeOf(pSource.get(), want));
                ASSERT_TRUE(writeOf(pWhole.get(), got));
                EXPECT_EQ(got, want);
                // Every group of a short list; of a long one the first and
                // the last groups.
                const std::uint32_t n = groups.length();
                for (std::uint32_t i = 0; i < n; i = n > 48 && i == 23 ? n - 24 : i + 1)
                    for (int damage = 0; damage < 3; ++damage)
                    {
                        if (damage == 2 && i + 1 >= n) continue;
                        WzArray<WzResBufPtr> in;
                        for (std::uint32_t k = 0; k < n; ++k)
                        {
                            if (damage == 0 && k == i) continue;
                            if (damage == 2 && k == i) continue;
                            in.append(groups[k]);
                            if (damage == 1 && k == i) in.append(groups[k]);
                            if (damage == 2 && k == i + 1) in.append(groups[i]);
                        }
                        ++damaged;
                        const std::string where =
                            std::string(damage == 0 ? "without" : damage == 1 ? "doubled" : "moved") + " group " +
                            std::to_string(i) + " (" + groupText(*groups[i]) + ")";
                        WzDbObjectPtr pFirst, pSecond;
                        if (readInto(in, pFirst) != eOk) continue;
                        std::vector<std::string> first, second;
                        if (!writeOf(pFirst.get(), first)) continue;
                        WzDxfGroupFiler again;
                        again.setDatabase(pDb.get());
                        again.setFileVersion(version);
                        if (r12)
                            checkedCast<WzDbSymbolTableRecord>(pFirst.get())->writeDxfFieldsR12(&again);
                        else
                            pFirst->writeDxfFields(&again);
                        EXPECT_EQ(readInto(again.groups(), pSecond), eOk) << where;
                        ASSERT_TRUE(writeOf(pSecond.get(), second)) << where;
                        EXPECT_EQ(second, first) << where;
                    }
            }
        }
    }
    EXPECT_GE(objects, 15);
    EXPECT_GE(damaged, 600);
}

// A record stream that writes another value in place of the 32-bit integer
// of one call (counted from 1): a count that announces more than follows.
class LyingStream : public WzDwgFileSplitStream
{
public:
    void writeInt32(std::int32_t value) override
    {
        WzDwgFileSplitStream::writeInt32(++m_calls == m_target ? m_value : value);
    }
    int m_calls = 0;
    int m_target = 0;
    std::int32_t m_value = 0;
};

// The counts these records read (dictionary entries, table records, sort
// entries, ids, xrecord and VBA bytes) announcing 2^31 - 1, or -1 (read
// unsigned: 2^32 - 1 where a count is unsigned), over a record holding a few
// entries: the read ends in an error once the record runs out, having kept no
// more than the record held.
TEST_F(SmallObjectRecordsCutTest, CountsBeyondTheRecordEndInAnError)
{
    const WzDbDatabasePtr pDb = read(testdata() + "/drawings/2000/TS1.dwg");
    ASSERT_TRUE(pDb);
    const WzSmartPtr<RecordLoader> pLoader = WzRxObjectImpl<RecordLoader>::createObject();
    pLoader->setDatabase(pDb.get());
    pLoader->setVersion(23, 0);
    std::vector<WzDbObjectPtr> sources;
    for (const WzRxClass* pClass : {WzDbDictionary::desc(), WzDbSymbolTable::desc(), WzDbSortentsTable::desc(),
                                    WzDbFieldList::desc(), WzDbXrecord::desc()})
        for (const auto& [handle, p] : objectsByHandle(pDb.get(), [&](const WzDbObject* p) {
                 return p->dynamicClass()->isDerivedFrom(pClass);
             }))
        {
            sources.push_back(p);
            break;
        }
    const WzSmartPtr<WzDbVbaProject> pVba = WzDbVbaProject::createObject();
    for (std::uint8_t b : {1, 2, 3, 4}) static_cast<WzDbVbaProjectImpl*>(WzDbObjectImpl::getImpl(pVba.get()))->m_data.append(b);
    pDb->addObject(pVba.get());
    sources.push_back(WzDbObjectPtr(pVba.get()));
    const WzSmartPtr<WzDbIdBuffer> pIds = WzDbIdBuffer::createObject();
    pDb->addObject(pIds.get());
    for (const WzDbObjectPtr& p : sources) pIds->appendId(p->objectId());
    sources.push_back(WzDbObjectPtr(pIds.get()));
    ASSERT_EQ(sources.size(), 7u);
    for (const WzDbObjectPtr& pSource : sources)
    {
        const WzString className = pSource->dynamicClass()->className();
        SCOPED_TRACE(std::string(className.chars(), className.chars() + className.getLength()));
        // The 32-bit integers the object's base writes come first.
        LyingStream counting;
        WzUInt8Array scratch;
        counting.openWrite(scratch, pLoader.get());
        counting.setSplitMode(true);
        counting.writeSizePlaceholder();
        pSource->WzDbObject::writeDwgFields(&counting);
        const int baseCalls = counting.m_calls;
        counting.closeWrite();
        for (const std::int32_t count : {std::int32_t(0x7FFFFFFF), std::int32_t(-1)})
        {
            SCOPED_TRACE(count);
            LyingStream w;
            w.m_target = baseCalls + 1;
            w.m_value = count;
            Record record;
            w.openWrite(record.bytes, pLoader.get());
            w.setSplitMode(true);
            w.writeSizePlaceholder();
            pSource->writeDwgFields(&w);
            w.closeWrite();
            ASSERT_GT(w.m_calls, baseCalls);
            const WzDbObjectPtr pRead = checkedCast<WzDbObject>(pSource->dynamicClass()->createObject().get());
            pDb->addObject(pRead.get());
            int thrown = -1;
            readRecord(pRead.get(), record, record.bytes.length(), 23, pLoader.get(), thrown);
            EXPECT_NE(thrown, -1);
        }
    }
}

// A view's height or width that is no number (NaN, either infinity) reads
// back from a record of any release as the file streams read such numbers,
// 0 (the audit then puts 1 in place of a height that is not above 0), and
// the other fields as they were.
TEST_F(SmallObjectRecordsCutTest, ViewSizesThatAreNoNumberReadBackAsZero)
{
    const WzDbDatabasePtr pDb = read(testdata() + "/drawings/2000/TS1.dwg");
    ASSERT_TRUE(pDb);
    const WzSmartPtr<RecordLoader> pLoader = WzRxObjectImpl<RecordLoader>::createObject();
    pLoader->setDatabase(pDb.get());
    WzSmartPtr<WzDbAbstractViewTableRecord> pView;
    for (const auto& [handle, p] : objectsByHandle(pDb.get(), [](const WzDbObject* p) {
             return p->dynamicClass()->isDerivedFrom(WzDbAbstractViewTableRecord::desc());
         }))
    {
        pView = checkedCast<WzDbAbstractViewTableRecord>(p.get());
        break;
    }
    ASSERT_TRUE(pView);
    auto* pImpl = static_cast<WzDbAbstractViewTableRecordImpl*>(WzDbObjectImpl::getImpl(pView.get()));
    const double kept[2] = {pImpl->m_height, pImpl->m_width};
    const double center = pView->centerPoint().x;
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity()};
    for (const int version : kVersions)
        for (const double value : bad)
            for (const bool height : {true, false})
            {
                SCOPED_TRACE(std::to_string(version) + (height ? " height " : " width ") + std::to_string(value));
                (height ? pImpl->m_height : pImpl->m_width) = value;
                pLoader->setVersion(version, 0);
                const Record record = writeRecord(pView.get(), version, pLoader.get());
                pImpl->m_height = kept[0];
                pImpl->m_width = kept[1];
                const WzDbObjectPtr pRead = checkedCast<WzDbObject>(pView->dynamicClass()->createObject().get());
                pDb->addObject(pRead.get());
                int thrown = -1;
                ASSERT_EQ(readRecord(pRead.get(), record, record.bytes.length(), version, pLoader.get(), thrown), eOk);
                const auto* pGot = checkedCast<WzDbAbstractViewTableRecord>(pRead.get()).get();
                EXPECT_EQ(pGot->height(), height ? 0.0 : kept[0]);
                EXPECT_EQ(pGot->width(), height ? kept[1] : 0.0);
                EXPECT_EQ(pGot->centerPoint().x, center);
            }
}

// Before 2004 a colour is its 16-bit index; only a file read keeps it, so an
// index colour filed at such a release by another kind of filer comes back by
// layer. The filers that copy, undo, page and clone have no controller and file
// at the current release, so none of them meets that form.
TEST_F(SmallObjectRecordsCutTest, ColourIndexBefore2004ComesBackFromFilesOnly)
{
    const WzDbDatabasePtr pDb = read(testdata() + "/drawings/2000/TS1.dwg");
    ASSERT_TRUE(pDb);
    const WzSmartPtr<WzDbColor> pColor = WzDbColor::createObject();
    pDb->addObject(pColor.get());
    static_cast<WzDbColorImpl*>(WzDbObjectImpl::getImpl(pColor.get()))->m_color.setColorIndex(5);
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
        bool kept;
    };
    const Case cases[] = {{WzDbFiler::FileFiler, 23, true},  {WzDbFiler::CopyFiler, 23, false},
                          {WzDbFiler::UndoFiler, 23, false}, {WzDbFiler::PageFiler, 21, false},
                          {WzDbFiler::CopyFiler, 25, true},  {WzDbFiler::UndoFiler, 33, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(int(c.kind)) + " at " + std::to_string(c.version));
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(c.kind, c.version, pDb.get());
        w.openWrite(bytes);
        pColor->writeDwgFields(&w);
        w.closeWrite();
        const WzSmartPtr<WzDbColor> pRead = WzDbColor::createObject();
        pDb->addObject(pRead.get());
        common_data_test::KindDwgFiler r(c.kind, c.version, pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(pRead->readDwgFields(&r), eOk);
        const WzCmColor& got = static_cast<WzDbColorImpl*>(WzDbObjectImpl::getImpl(pRead.get()))->m_color;
        EXPECT_EQ(got.colorIndex(), c.kept ? 5 : 256);
    }
    // The in-memory filers file at the current release.
    EXPECT_EQ(WzDbUndoFiler::createObject(pDb.get())->fileVersion(), WzDb::kCurrentFileVersion);
    WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> copy(nullptr, pDb.get());
    EXPECT_EQ(copy.fileVersion(), WzDb::kCurrentFileVersion);
    WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>> page(nullptr, pDb.get());
    EXPECT_EQ(page.fileVersion(), WzDb::kCurrentFileVersion);
}
} // namespace small_object_records_cut_test
