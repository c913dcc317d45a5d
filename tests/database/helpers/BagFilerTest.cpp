// The result-buffer filer: writing appends buffers after the current one,
// reading walks the chain, the group tests look one buffer ahead, seeking
// and pushing back, values of every kind and a whole object filed through it.

#include <gtest/gtest.h>

#include <vector>

#include "../SysVarsFixture.h"
#include "database/filing/datastorage/WzDsObjects.h"
#include "fileio/helpers/WzBagFiler.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/objects/WzDbRasterVariables.h"
#include "database/objects/WzDbXrecord.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/errors/WzError.h"

namespace bag_filer_test
{
using wztest::thrownCode;

// Runs a bag through its write, seek and read cycle. SetUp gives each test a database with default
// objects, and the tests make their own bags with newBag(). The usual order is to write values,
// call seek(0, 0), then alternate nextItem(), which makes a buffer current and returns its code,
// with a typed read of that buffer. Without the seek the position stays at the last buffer
// written, and nothing is left to read. chain() shows what is stored, readAll() what a reader
// still meets.
class BagFilerTest : public SysVarsFixture
{
protected:
    void SetUp() override
    {
        // The next line uses m_pDb, so the base set-up has to run first.
        SysVarsFixture::SetUp();
        m_pDb->createDefaultObjects(0);
    }
    // Creates the bag through its class descriptor, as code that knows only the class would. The
    // result takes a reference of its own before p gives its one up, so a new bag counts exactly
    // one. An object of another class makes the cast null, and the caller gets a null pointer.
    WzSmartPtr<WzBagFiler> newBag()
    {
        WzRxClass* pClass = WzBagFiler::desc();
        EXPECT_TRUE(pClass);
        WzRxObjectPtr p = pClass->createObject();
        return WzSmartPtr<WzBagFiler>(dynamic_cast<WzBagFiler*>(p.get()));
    }
    // The codes of the chain from its head.
    static std::vector<int> chain(WzBagFiler* pBag)
    {
        std::vector<int> out;
        // Goes from buffer to buffer by next() and not by nextItem(), so buffers before the
        // reading position are listed too.
        for (WzResBufPtr p = pBag->head(); p; p = p->next()) out.push_back(p->typeCode());
        return out;
    }
    // Collects codes from the present position on and leaves the bag at its end. After writing, a
    // seek to the start must come first, or the list is empty.
    static std::vector<int> readAll(WzBagFiler* pBag)
    {
        std::vector<int> out;
        // -9999 is what nextItem() answers when no buffer is left; it ends the loop and is not put
        // in the list.
        for (int code = pBag->nextItem(); code != -9999; code = pBag->nextItem()) out.push_back(code);
        return out;
    }
};

TEST_F(BagFilerTest, IdentityAndClass)
{
    WzSmartPtr<WzBagFiler> pBag = newBag();
    ASSERT_TRUE(pBag);
    EXPECT_EQ(pBag->kind(), WzDbFiler::BagFiler);
    // An arbitrary mark: 77 is still there after the call, so fileVersion() returns 33 without
    // touching its argument.
    int maintenance = 77;
    EXPECT_EQ(pBag->fileVersion(&maintenance), 33);
    EXPECT_EQ(maintenance, 77);
    EXPECT_EQ(pBag->precision(), -1);
    EXPECT_FALSE(pBag->wantsDefaultValues());
    EXPECT_EQ(pBag->referenceCount(), 1u);
    EXPECT_EQ(wztest::narrow(pBag->desc()->parentClass()->className()), "WzDbCommonDxfFilerImpl");
    // The query answers the filer itself with a reference added.
    const WzRxObjectPtr pAsDxf(pBag->queryProtocol(WzDbDxfFiler::desc()), kWzAttach);
    // Both sides are compared as the same base pointer type. pAsDxf attached to the reference the
    // query had added, hence a count of 2; a pointer adding its own would make it 3 and leave one
    // reference unreleased.
    EXPECT_EQ(pAsDxf.get(), static_cast<WzRxObject*>(pBag.get()));
    EXPECT_EQ(pBag->referenceCount(), 2u);
}

TEST_F(BagFilerTest, WritesBuildTheChainAndReadsWalkIt)
{
    WzSmartPtr<WzBagFiler> pBag = newBag();
    pBag->writeInt16(70, 3);
    pBag->writeString(1, WzString(u"text"));
    pBag->writeDouble(40, 2.5);
    // The position is the index of the current buffer, not the number of buffers: three writes end
    // at 2.
    EXPECT_EQ(pBag->tell(), 2);
    pBag->seek(0, 0);
    // Position 0 here means before the head is read. The first nextItem() therefore gives 70, the
    // head itself, and not the buffer after it.
    EXPECT_EQ(pBag->tell(), 0);
    EXPECT_EQ(readAll(pBag.get()), (std::vector<int>{70, 1, 40}));
    EXPECT_EQ(pBag->nextItem(), -9999);  // stays at the end

    // seek(0, 2) and a write: appended after the last buffer.
    pBag->seek(0, 2);
    // The bag had been read to its end and sought to the end as well; the new buffer joins the
    // chain and the three older ones stay.
    pBag->writeInt32(90, 7);
    EXPECT_EQ(chain(pBag.get()), (std::vector<int>{70, 1, 40, 90}));
    // A write after a seek into the middle drops the rest.
    pBag->seek(1, 0);
    EXPECT_EQ(pBag->tell(), 1);
    // Buffer 1 is the string, so the new buffer goes in as number 2 and the old 40 and 90 are
    // gone.
    pBag->writeBool(290, true);
    EXPECT_EQ(chain(pBag.get()), (std::vector<int>{70, 1, 290}));
    // A seek past the end stops at the last buffer.
    pBag->seek(10, 0);
    // The chain holds buffers 0 to 2 at this point, so a seek to 10 ends at 2 without an error.
    EXPECT_EQ(pBag->tell(), 2);

    // Unsupported seeks.
    EXPECT_EQ(thrownCode([&] { pBag->seek(-1, 0); }), eInvalidInput);
    // Origin 1, relative to the current buffer, is refused even for an offset of 0. From the end
    // only offset 0 is taken, and from the start no negative one.
    EXPECT_EQ(thrownCode([&] { pBag->seek(0, 1); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { pBag->seek(1, 2); }), eInvalidInput);
    // An origin outside 0 to 2 raises nothing and moves nothing. The position checked next is
    // still 2 after all four calls.
    EXPECT_EQ(thrownCode([&] { pBag->seek(3, 7); }), 0);
    EXPECT_EQ(pBag->tell(), 2);
}

TEST_F(BagFilerTest, ReadsOfEveryKind)
{
    // Values go in one after another and come out in the same order. Each typed read works on the
    // buffer nextItem() has just made current and does not move on by itself.
    WzSmartPtr<WzBagFiler> pBag = newBag();
    pBag->writeInt8(280, -5);
    // Too large for 32 bits and negative, so a value cut to an int on the way would show.
    pBag->writeInt64(160, -1234567890123);
    pBag->writeAngle(50, 4.0);  // radians stay radians
    // Written with two coordinates and read back below as a 3D point, whose z is then 0.
    pBag->writePoint2d(10, WzGePoint2d(4, 5));
    pBag->writeScale3d(11, WzGeScale3d(1, -2, 3));
    // The zero in the middle shows that a chunk is not ended by a zero byte, and 255 that bytes
    // stay unsigned.
    const std::uint8_t bytes[3] = {9, 0, 255};
    pBag->writeBinaryChunk(310, bytes, 3);
    pBag->writeHandle(5, 0x2AF);
    pBag->seek(0, 0);
    EXPECT_EQ(pBag->nextItem(), 280);
    EXPECT_EQ(pBag->readInt8(), -5);
    EXPECT_EQ(pBag->nextItem(), 160);
    EXPECT_EQ(pBag->readInt64(), -1234567890123);
    EXPECT_EQ(pBag->nextItem(), 50);
    EXPECT_EQ(pBag->readAngle(), 4.0);
    EXPECT_EQ(pBag->nextItem(), 10);
    const WzGePoint3d p = pBag->readPoint3d();
    EXPECT_EQ(p.x, 4.0);
    EXPECT_EQ(p.y, 5.0);
    EXPECT_EQ(p.z, 0.0);
    EXPECT_EQ(pBag->nextItem(), 11);
    // The y factor is the negative one, so a lost sign would show here.
    EXPECT_EQ(pBag->readScale3d().sy, -2.0);
    EXPECT_EQ(pBag->nextItem(), 310);
    const WzArray<std::uint8_t> chunk = pBag->readBinaryChunk();
    ASSERT_EQ(chunk.length(), 3u);
    EXPECT_EQ(chunk[2], 255);
    EXPECT_EQ(pBag->nextItem(), 5);
    EXPECT_EQ(pBag->readHandle(), 0x2AFu);
    // A value of another kind: the buffer's own error.
    EXPECT_EQ(thrownCode([&] { pBag->readDouble(); }), eInvalidResBuf);
}

TEST_F(BagFilerTest, NothingToReadOrWriteAfter)
{
    WzSmartPtr<WzBagFiler> pBag = newBag();
    // With no buffer at all the first step already answers the end code.
    EXPECT_EQ(pBag->nextItem(), -9999);
    // On an empty bag the reads fall into two groups: the integer and the object id throw, while
    // the string, the chunk and the point come back empty or zero. A caller cannot take a missing
    // exception as proof that a value was there.
    EXPECT_EQ(thrownCode([&] { pBag->readInt16(); }), eNullObjectPointer);
    EXPECT_EQ(thrownCode([&] { pBag->readObjectId(); }), eNullObjectPointer);
    EXPECT_TRUE(pBag->readStringValue().isEmpty());
    EXPECT_EQ(pBag->readBinaryChunk().length(), 0u);
    EXPECT_EQ(pBag->readPoint3d().x, 0.0);
    WzResBufPtr pOne = WzResBuf::newInt16Buffer(70, 1);
    // writeItem() needs a current buffer to append after and throws in an empty bag. The typed
    // writes have no such need, as the other tests start their chains with them.
    EXPECT_EQ(thrownCode([&] { pBag->writeItem(*pOne); }), eNullObjectPointer);
    // No next buffer counts as the end of both the object and the subclass, but not as extended
    // data.
    EXPECT_TRUE(pBag->atEndOfObject());
    EXPECT_TRUE(pBag->atEndOfSubclass());
    EXPECT_FALSE(pBag->atExtendedData());
    // Pushing back and seeking in an empty bag must simply do nothing; the position stays 0.
    pBag->pushBackItem();
    pBag->seek(0, 0);
    pBag->seek(0, 2);
    EXPECT_EQ(pBag->tell(), 0);
}

TEST_F(BagFilerTest, WriteItemCopiesBuffers)
{
    WzSmartPtr<WzBagFiler> pBag = newBag();
    // Gives the bag its first buffer, without which writeItem() would throw.
    pBag->writeInt16(70, 1);
    WzResBufPtr pSource = WzResBuf::newStringBuffer(3, WzString(u"copied"));
    pBag->writeItem(*pSource);
    // Changed after the write: had the bag linked the source itself into its chain, the read below
    // would give the new text.
    pSource->setStringValue(WzString(u"changed"));
    pBag->seek(0, 0);
    EXPECT_EQ(readAll(pBag.get()), (std::vector<int>{70, 3}));
    // readAll() ran into the end, yet the last buffer is still current, so its value can be read.
    EXPECT_EQ(wztest::narrow(pBag->readStringValue()), "copied");
    EXPECT_NE(pBag->current().get(), pSource.get());
}

TEST_F(BagFilerTest, GroupTestsLookAtTheNextBuffer)
{
    // The buffer after the one read, and what each test answers for it.
    struct Case
    {
        int code;
        bool endOfSubclass;
        bool endOfObject;
        bool extendedData;
    };
    // Code 0 ends everything, 100 and 101 end only the subclass, and 1001 and -3 end it by opening
    // extended data. 5 is an ordinary group. 1000 is one too when it comes next: its neighbour
    // 1001 starts extended data, 1000 does not.
    const Case cases[] = {
        {0, true, true, false},      {100, true, false, false},  {101, true, false, false},
        {1001, true, false, true},   {-3, true, false, true},    {5, false, false, false},
        {1000, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        WzSmartPtr<WzBagFiler> pBag = newBag();
        // This is the buffer that gets read. The case's code comes right after it and is only
        // looked at by the three tests.
        pBag->writeInt16(70, 1);
        // Picks the writer that fits the code: the start of extended data has a call of its own,
        // the text codes take a string, and 5 takes a handle.
        if (c.code == -3)
            pBag->writeXDataStart();
        else if (c.code == 0 || c.code == 100 || c.code == 101 || c.code == 1001 || c.code == 1000)
            pBag->writeString(c.code, WzString(u"x"));
        else
            pBag->writeHandle(c.code, 1);
        // Follows the tested buffer, so there is an application name to arrive at once -3 has been
        // passed.
        pBag->writeString(1001, WzString(u"APP"));
        pBag->seek(0, 0);
        ASSERT_EQ(pBag->nextItem(), 70);
        EXPECT_EQ(pBag->atEndOfSubclass(), c.endOfSubclass);
        EXPECT_EQ(pBag->atEndOfObject(), c.endOfObject);
        EXPECT_EQ(pBag->atExtendedData(), c.extendedData);
        // -3 is stepped over: the application name comes next.
        if (c.code == -3)
        {
            EXPECT_EQ(pBag->nextItem(), 1001);
        }
    }

    // Subclass data: a matching marker is stepped over, another is left.
    WzSmartPtr<WzBagFiler> pBag = newBag();
    pBag->writeString(100, WzString(u"AcDbEntity"));
    pBag->writeString(8, WzString(u"0"));
    pBag->writeString(101, WzString(u"Embedded Object"));
    pBag->writeInt16(70, 4);
    pBag->seek(0, 0);
    // At the start the head is the buffer looked at.
    EXPECT_FALSE(pBag->atSubclassData(WzString(u"AcDbLine")));
    // Names are compared with regard to case. The two failed tests leave the position alone, so
    // the third still finds the marker at the head.
    EXPECT_FALSE(pBag->atSubclassData(WzString(u"acdbentity")));
    EXPECT_TRUE(pBag->atSubclassData(WzString(u"AcDbEntity")));
    EXPECT_EQ(pBag->nextItem(), 8);
    // Code 101 is consumed by the successful test, just as the matching 100 was, so the next item
    // is 70.
    EXPECT_TRUE(pBag->atEmbeddedObjectStart());
    EXPECT_EQ(pBag->nextItem(), 70);
    // 70 was the last buffer; running out of buffers counts as the end of the object even without
    // a group 0.
    EXPECT_TRUE(pBag->atEndOfObject());
}

TEST_F(BagFilerTest, PushBackReadsTheBufferAgain)
{
    WzSmartPtr<WzBagFiler> pBag = newBag();
    pBag->writeInt16(70, 1);
    pBag->writeInt16(71, 2);
    pBag->seek(0, 0);
    EXPECT_EQ(pBag->nextItem(), 70);
    pBag->pushBackItem();  // the head itself
    // Returning to the head needs care, as no buffer stands before it: the next item must again be
    // 70, not 71.
    EXPECT_EQ(pBag->nextItem(), 70);
    EXPECT_EQ(pBag->nextItem(), 71);
    pBag->pushBackItem();
    EXPECT_EQ(pBag->nextItem(), 71);
    // The value belongs to the buffer read a second time, so code and content are both back in
    // step.
    EXPECT_EQ(pBag->readInt16(), 2);
    EXPECT_EQ(pBag->nextItem(), -9999);
    pBag->pushBackItem();  // after the end: still at the end
    EXPECT_EQ(pBag->nextItem(), -9999);
}

TEST_F(BagFilerTest, ObjectIdsTravelByHandleOrAsThemselves)
{
    const WzDbObjectId id = m_pDb->blockTableId();
    ASSERT_FALSE(id.isNull());
    WzSmartPtr<WzBagFiler> pBag = newBag();
    // The bag needs a database before a handle can be read back as an object id.
    pBag->setDatabase(m_pDb.get());
    pBag->writeObjectId(330, id);
    pBag->writeObjectId(-1, id);
    pBag->seek(0, 0);
    EXPECT_EQ(pBag->nextItem(), 330);
    // The id written under 330 can be read as a plain handle and as an id. The one under -1 is
    // only asked for as an id.
    EXPECT_EQ(pBag->readHandle(), id.handleRef().value());
    EXPECT_EQ(pBag->readObjectId(), id);
    EXPECT_EQ(pBag->nextItem(), -1);
    EXPECT_EQ(pBag->readObjectId(), id);
}

TEST_F(BagFilerTest, AnObjectFilesThroughTheBagAndBack)
{
    // A data-storage schema written to the bag and read back from it.
    WzSmartPtr<WzDs::Schema> pSchema = WzDs::Schema::createInstance();
    pSchema->m_id = 4;
    pSchema->m_name = WzString(u"AcDbDs::IndexedPropertySchema");
    WzDs::SchemaProperty& property = pSchema->m_properties.emplace_back();
    property.m_name = WzString(u"AcDs:Indexable");
    property.m_type = 1;
    property.m_default.m_type = 1;
    property.m_default.m_pValue = WzResBuf::newBoolBuffer(292, true);
    WzSmartPtr<WzBagFiler> pBag = newBag();
    pSchema->writeDxf(pBag.get());
    // The schema's own groups come first, then those of its one property, with the default value's
    // buffer last under its own code 292.
    EXPECT_EQ(chain(pBag.get()), (std::vector<int>{90, 1, 2, 280, 91, 292}));
    pBag->seek(0, 0);
    WzSmartPtr<WzDs::Schema> pBack = WzDs::Schema::createInstance();
    // The schema wrote no group 0, so its reader starts straight at the head. The database objects
    // in the next test differ in this.
    pBack->readDxf(pBag.get());
    EXPECT_EQ(pBack->m_id, 4);
    EXPECT_EQ(wztest::narrow(pBack->m_name), "AcDbDs::IndexedPropertySchema");
    ASSERT_EQ(pBack->m_properties.size(), 1u);
    EXPECT_EQ(pBack->m_properties[0].m_value8, 1);
    ASSERT_TRUE(pBack->m_properties[0].m_default.m_pValue);
    EXPECT_TRUE(pBack->m_properties[0].m_default.m_pValue->boolValue());
}

TEST_F(BagFilerTest, DatabaseObjectsFileTheirOwnGroupsThroughTheBag)
{
    // Each object writes its whole DXF form into a bag; as a loader does, the
    // reader takes the record's group 0 and a new object of the class reads
    // the rest.
    const WzSmartPtr<WzDbRasterVariables> pRaster = WzDbRasterVariables::createObject();
    pRaster->setImageFrame(2);
    pRaster->setImageQuality(0);
    pRaster->setImageUnits(17);
    WzSmartPtr<WzBagFiler> pBag = newBag();
    pRaster->writeDxf(pBag.get());
    pBag->seek(0, 0);
    // Takes group 0 out of the way before readDxf(), which expects to start after it. The string
    // read next is still that buffer's value, the record name.
    ASSERT_EQ(pBag->nextGroupCode(), 0);
    EXPECT_EQ(wztest::narrow(pBag->readStringValue()), "RASTERVARIABLES");
    const WzSmartPtr<WzDbRasterVariables> pRasterBack = WzDbRasterVariables::createObject();
    ASSERT_EQ(pRasterBack->readDxf(pBag.get()), eOk);
    EXPECT_EQ(pRasterBack->imageFrame(), 2);
    EXPECT_EQ(pRasterBack->imageQuality(), 0);
    EXPECT_EQ(pRasterBack->imageUnits(), 17);

    const WzSmartPtr<WzDbDictionaryVar> pVar = WzDbDictionaryVar::createObject();
    // Two letters lie outside ASCII, so a passage through a narrow encoding that lost them would
    // show.
    pVar->setValue(WzString(u"Gr\u00FC\u00DFe 42"));
    // Each object gets a new bag; otherwise the reader would meet the raster record first.
    pBag = newBag();
    pVar->writeDxf(pBag.get());
    pBag->seek(0, 0);
    ASSERT_EQ(pBag->nextGroupCode(), 0);
    const WzSmartPtr<WzDbDictionaryVar> pVarBack = WzDbDictionaryVar::createObject();
    ASSERT_EQ(pVarBack->readDxf(pBag.get()), eOk);
    EXPECT_TRUE(pVarBack->value() == WzString(u"Gr\u00FC\u00DFe 42"));
    // The schema number was never set here, so it is compared with that of the object written.
    EXPECT_EQ(pVarBack->schema(), pVar->schema());

    // An xrecord's items of several kinds, a point and a chunk among them.
    const WzSmartPtr<WzDbXrecord> pXrec = WzDbXrecord::createObject();
    WzResBufPtr pChain = WzResBuf::newStringBuffer(1, WzString(u"first"));
    // Points at the end of the chain without owning it. pChain holds the head and the links hold
    // the rest, so the buffers outlive the temporaries they were made in.
    WzResBuf* pLast = pChain.get();
    pLast = pLast->setNextBuffer(WzResBuf::newPointBuffer(10, 1.25, -3.5, 1e-9).get()).get();
    pLast = pLast->setNextBuffer(WzResBuf::newInt16Buffer(70, -12).get()).get();
    pLast = pLast->setNextBuffer(WzResBuf::newDoubleBuffer(40, 6.0221e23).get()).get();
    WzResBufPtr pChunk = WzResBuf::newBuffer(310);
    WzArray<std::uint8_t> bytes;
    // The product wraps at 256: i = 19 gives 247 and i = 20 gives 260, stored as 4. The pattern
    // therefore covers high and low bytes.
    for (int i = 0; i < 200; ++i) bytes.append(std::uint8_t(i * 13));
    pChunk->setBinaryChunkValue(bytes);
    pLast->setNextBuffer(pChunk.get());
    ASSERT_EQ(pXrec->setDataChain(pChain.get()), eOk);
    pBag = newBag();
    pXrec->writeDxf(pBag.get());
    pBag->seek(0, 0);
    ASSERT_EQ(pBag->nextGroupCode(), 0);
    const WzSmartPtr<WzDbXrecord> pXrecBack = WzDbXrecord::createObject();
    ASSERT_EQ(pXrecBack->readDxf(pBag.get()), eOk);
    std::vector<int> codes;
    const WzResBufPtr pBack = pXrecBack->dataChain();
    for (WzResBufPtr p = pBack; p; p = p->next()) codes.push_back(p->typeCode());
    // Exactly the five items return, in order: the record's own groups are not mixed in, and the
    // 200 bytes are still one 310 buffer.
    ASSERT_EQ(codes, (std::vector<int>{1, 10, 70, 40, 310}));
    WzResBufPtr q = pBack->next();
    double x = 0, y = 0, z = 0;
    // q starts at the second item, because the first is the string. The coordinates are compared
    // for equality, so even 1e-9 may not be rounded away.
    q->point3dValue(x, y, z);
    EXPECT_EQ(x, 1.25);
    EXPECT_EQ(y, -3.5);
    EXPECT_EQ(z, 1e-9);
    q = q->next();
    EXPECT_EQ(q->int16Value(), -12);
    q = q->next();
    EXPECT_EQ(q->doubleValue(), 6.0221e23);
    q = q->next();
    EXPECT_TRUE(q->binaryChunkValue() == bytes);
}
} // namespace bag_filer_test
