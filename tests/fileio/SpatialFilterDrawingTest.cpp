// The clip filter of a real drawing reads back what it writes, as a file
// record (DWG of its own release and the newest, in the parts a file splits
// a record into; DXF) and through the filers that are no files, into a
// filter that lives in the same drawing.

#include "DwgLoadFixture.h"
#include "database/CommonDataFixture.h"
#include "database/DxfItems.h"

#include "database/blockref/WzDbSpatialFilter.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/filing/WzDxfGroupFiler.h"

namespace spatial_filter_drawing_test
{
using namespace dxf_items;

// Each pass writes the filter through one filer, reads the result into a new object in the same
// database, and compares the two objects' DXF items with a tolerance of 0.0.
TEST_F(DwgLoadFixture, ARealDrawingsClipFilterReadsBackWhatItWrites)
{
    // Its own copy: the test adds filters to it.
    const WzDbDatabasePtr pDb = read(testdata() + "/drawings/2013/gh44-error.dwg");
    ASSERT_TRUE(pDb);
    const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(0xbb75));
    ASSERT_FALSE(id.isNull());
    const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
    // The copies are made from this object's runtime class, so a handle naming something else must
    // stop the test here.
    ASSERT_TRUE(dynamic_cast<const WzDbSpatialFilter*>(p.get()));
    const std::vector<Item> written = dxfItems(p.get());
    // This list is the reference for each comparison below; the lower bound keeps a nearly empty
    // list from matching a nearly empty copy.
    ASSERT_GT(written.size(), 30u);
    // Adding the copy to the database, under the source's owner, gives it the object id that
    // setCurrentObject takes below.
    auto newCopy = [&] {
        const WzDbObjectPtr pCopy = checkedCast<WzDbObject>(p->dynamicClass()->createObject().get());
        pDb->addObject(pCopy.get(), p->ownerId());
        return pCopy;
    };
    const WzSmartPtr<WzDbFilerController> pLoader = WzRxObjectImpl<WzDbFilerController>::createObject();
    pLoader->setDatabase(pDb.get());
    // AC1018 comes before R2010 and so takes the older stream pair; the other two versions take
    // whichever pair since() picks.
    for (const int version : {dwgCode(WzDwgVersion::AC1018), pDb->sourceFileVersion(), int(WzDb::kCurrentFileVersion)})
    {
        SCOPED_TRACE("DWG file at " + std::to_string(version));
        pLoader->setVersion(version, 0);
        WzDwgFileSplitStream w2000, r2000;
        WzDwgR24FileSplitStream w2010, r2010;
        const bool r2010Form = since(version, WzDwgVersion::R2010);
        // Both pairs exist in each pass, but only the pair bound here is used, through the base
        // class.
        WzDwgFileSplitStream& w = r2010Form ? w2010 : w2000;
        WzDwgFileSplitStream& r = r2010Form ? r2010 : r2000;
        WzUInt8Array record;
        w.openWrite(record, pLoader.get());
        w.setSplitMode(true);
        if (!r2010Form) w.writeSizePlaceholder();
        p->writeDwgFields(&w);
        w.closeWrite();
        const WzDbObjectPtr pCopy = newCopy();
        r.openRead(record, pLoader.get());
        // The newer form got no size placeholder when written, so the reader learns from the
        // writer where the data ends, before it partitions the record.
        if (r2010Form) r.setDataEnd(w.dataEnd());
        r.partition();
        r.setCurrentObject(pCopy->objectId());
        // Starting from a failure code means a read that throws, and so assigns nothing, cannot
        // pass the second check.
        WzResult result = eNotImplemented;
        EXPECT_EQ(wztest::thrownCode([&] { result = pCopy->readDwgFields(&r); }), eOk);
        EXPECT_EQ(result, eOk);
        expectSameItems(dxfItems(pCopy.get()), written, 0.0);
        pCopy->erase(true);
    }
    // Two kinds at two versions make four passes; here the bytes stay in one piece, with no
    // partition step.
    for (const WzDbFiler::Kind kind : {WzDbFiler::CopyFiler, WzDbFiler::UndoFiler})
        for (const int version : {pDb->sourceFileVersion(), int(WzDb::kCurrentFileVersion)})
        {
            SCOPED_TRACE("DWG kind " + std::to_string(int(kind)) + " at " + std::to_string(version));
            WzUInt8Array bytes;
            common_data_test::KindDwgFiler w(kind, version, pDb.get());
            w.openWrite(bytes);
            p->writeDwgFields(&w);
            w.closeWrite();
            const WzDbObjectPtr pCopy = newCopy();
            common_data_test::KindDwgFiler r(kind, version, pDb.get());
            r.openRead(bytes);
            WzResult result = eNotImplemented;
            EXPECT_EQ(wztest::thrownCode([&] { result = pCopy->readDwgFields(&r); }), eOk);
            EXPECT_EQ(result, eOk);
            expectSameItems(dxfItems(pCopy.get()), written, 0.0);
            pCopy->erase(true);
        }
    for (const WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
    {
        SCOPED_TRACE("DXF kind " + std::to_string(int(kind)));
        WzDxfGroupFiler f;
        f.setKind(kind);
        f.setDatabase(pDb.get());
        p->writeDxfFields(&f);
        // One filer serves both ways: a group 0 item closes the list, as the next object would in
        // a DXF file, and rewind then returns to the first item for reading.
        f.append(WzResBuf::newStringBuffer(0, WzString(u"END")));
        f.rewind();
        const WzDbObjectPtr pCopy = newCopy();
        WzResult result = eNotImplemented;
        EXPECT_EQ(wztest::thrownCode([&] { result = pCopy->readDxfFields(&f); }), eOk);
        EXPECT_EQ(result, eOk);
        expectSameItems(dxfItems(pCopy.get()), written, 0.0);
        pCopy->erase(true);
    }
}
} // namespace spatial_filter_drawing_test
