// Object record streams: part boundaries, handle references resolved against
// the database being loaded, references reported to the loader, and the
// string part of 2007-and-later records.

#include <gtest/gtest.h>

#include "DwgBitsTestSupport.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgFileStream.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"
#include "support/WzTestSupport.h"

using namespace dwgtest;

namespace dwgrecord
{
// Adds nothing to the controller. SetUp needs a type to instantiate through WzRxObjectImpl, and
// the tests then observe the load queue and the marks of the base class.
class TestLoader : public WzDbFilerController
{
};

using wztest::thrownCode;

// A record: RL data size, the data fields, for 2007 and later the string part,
// then the handle part.
struct RecordBuilder
{
    // Fields and handles default to functions that do nothing, so that the builder can call them
    // unchecked: calling an empty std::function throws. Only strings is tested before use.
    std::function<void(WzDwgStream&)> fields = [](WzDwgStream&) {};
    std::function<void(WzDwgStream&)> strings;  // none: no string part at all (2000 form)
    std::function<void(WzDwgStream&)> handles = [](WzDwgStream&) {};

    // The data size counts bits from the start of the record, its own 32 included, up to the first
    // handle: a body of one bit gives 33. The string part belongs to the counted range, so it has
    // to be appended before d is taken. The body is copied by bits, and the handles follow at once
    // without padding to a byte.
    WzUInt8Array build(std::uint64_t* pDataEnd = nullptr) const
    {
        WzBitBuffer body = written(fields, false);
        if (strings) WzBitBuffer::appendStringPart(body, written(strings, true));
        const std::uint64_t d = 32 + body.bitCount();
        if (pDataEnd) *pDataEnd = d;
        WzUInt8Array rec;
        WzDwgStream w;
        w.openWrite(rec);
        w.writeRawLong(std::int32_t(d));
        w.writeBits(body);
        handles(w);
        w.closeWrite();
        return rec;
    }
    // Runs f on a stream over a bit buffer of its own. Text goes through the 2007 stream,
    // everything else through the plain one.
    static WzBitBuffer written(const std::function<void(WzDwgStream&)>& f, bool bUtf16)
    {
        WzBitBuffer b;
        WzDwgStream plain;
        WzDwgR21Stream wide;
        WzDwgStream& w = bUtf16 ? static_cast<WzDwgStream&>(wide) : plain;
        w.openWrite(b.bytes());
        f(w);
        // The bytes alone cannot tell used bits from the padding of the last byte. Without the
        // exact count, whatever is appended next would land at the wrong bit.
        b.setBitCount(w.endBit());
        w.closeWrite();
        return b;
    }
};

class DwgRecordStreamTest : public ::testing::Test
{
protected:
    // Runs once, before the first SetUp creates a database and a loader. TearDownTestSuite undoes
    // the registrations in the reverse order.
    static void SetUpTestSuite()
    {
        WzDbObject::rxInit();
        WzDbDatabase::rxInit();
        WzDbFilerController::rxInit();
    }
    static void TearDownTestSuite()
    {
        WzDbFilerController::rxUninit();
        WzDbDatabase::rxUninit();
        WzDbObject::rxUninit();
    }
    // Every test gets a fresh database and loader, so stubs, owners, marks and queue entries of
    // one test cannot show up in another.
    void SetUp() override
    {
        m_pDb = WzDbDatabase::createObject();
        m_pLoader = WzRxObjectImpl<TestLoader>::createObject();
        m_pLoader->setDatabase(m_pDb.get());
    }
    // Passing true makes the database create the entry when the handle is new; a known handle
    // gives the same id again. Calling this for a handle therefore makes it known, so a test that
    // needs an unknown handle must write the bare number instead.
    WzDbObjectId idOf(std::uint64_t h) { return m_pDb->getObjectId(true, WzDbHandle(h)); }

    // Declared before the loader, which was given a plain pointer to the database: members are
    // destroyed in reverse order, so this reference to the database is released last.
    WzDbDatabasePtr m_pDb;
    WzSmartPtr<TestLoader> m_pLoader;
};

// With 0x10 as the current object, code 6 means one up (0x11), code 12 subtracts its offset (0x10
// - 3 = 0x0D), code 8 means one down (0x0F) and code 10 adds its offset (0x10 + 2 = 0x12). Codes 4
// and 5 carry the handle itself.
TEST_F(DwgRecordStreamTest, RelativeHandlesResolveAgainstTheCurrentObject)
{
    for (std::uint64_t h : {0x0Du, 0x0Fu, 0x10u, 0x11u, 0x12u, 0x40u}) idOf(h);
    RecordBuilder rb;
    rb.fields = [](WzDwgStream& s) { s.writeInt16(7); };
    rb.handles = [](WzDwgStream& s) {
        s.writeHandleWithCode(6, 0);
        s.writeHandleWithCode(12, 3);
        s.writeHandleWithCode(8, 0);
        s.writeHandleWithCode(10, 2);
        s.writeHandleWithCode(4, 0x40);
        s.writeHandleWithCode(5, 0x99);  // unknown to the database
        s.writeHandleWithCode(7, 1);
    };
    const WzUInt8Array rec = rb.build();
    WzDwgFileSplitStream s;
    s.openRead(rec, m_pLoader.get());
    s.partition();
    // Supplies the base for the relative codes, so it has to come before the first reference is
    // read.
    s.setCurrentObject(idOf(0x10));
    EXPECT_EQ(s.readInt16(), 7);
    EXPECT_EQ(s.readSoftPointerId(), idOf(0x11));
    EXPECT_EQ(s.readSoftPointerId(), idOf(0x0D));
    EXPECT_EQ(s.readSoftPointerId(), idOf(0x0F));
    EXPECT_EQ(s.readSoftPointerId(), idOf(0x12));
    EXPECT_EQ(s.readSoftPointerId(), idOf(0x40));
    // 0x99 was never passed to idOf. An unknown handle reads as a null id and is still consumed,
    // which lets the next read reach code 7, a code that is refused.
    EXPECT_TRUE(s.readSoftPointerId().isNull());
    EXPECT_EQ(thrownCode([&] { s.readSoftPointerId(); }), eDwgNeedsRecovery);
    // The data part ends where the handles begin.
    EXPECT_EQ(thrownCode([&] { s.readBool(); }), eObjectImproperlyRead);
}

// The current object 0x20 becomes the owner of 0x21, which has none, while 0x22 keeps the owner
// 0x23 set beforehand. Ownership references enter the load queue, a repeated one only once. The
// hard pointer just marks its stub, and the soft pointer to 0x22 adds no entry.
TEST_F(DwgRecordStreamTest, OwnershipSetsMissingOwnersAndQueuesOnce)
{
    const WzDbObjectId owner = idOf(0x20), free = idOf(0x21), owned = idOf(0x22), other = idOf(0x23);
    owned.stub()->setOwnerId(other);
    WzDbDatabasePtr pOtherDb = WzDbDatabase::createObject();
    RecordBuilder rb;
    rb.handles = [](WzDwgStream& s) {
        s.writeHandleWithCode(3, 0x21);
        s.writeHandleWithCode(2, 0x22);
        s.writeHandleWithCode(5, 0x23);
        s.writeHandleWithCode(3, 0x21);
        s.writeHandleWithCode(4, 0x22);
    };
    const WzUInt8Array rec = rb.build();
    WzDwgFileSplitStream s;
    s.openRead(rec, m_pLoader.get());
    s.partition();
    s.setCurrentObject(owner);
    EXPECT_EQ(s.readHardOwnershipId(), free);
    EXPECT_EQ(s.readSoftOwnershipId(), owned);
    EXPECT_EQ(s.readHardPointerId(), other);
    EXPECT_EQ(s.readHardOwnershipId(), free);
    EXPECT_EQ(s.readSoftPointerId(), owned);
    EXPECT_EQ(free.stub()->ownerId(), owner);
    EXPECT_EQ(owned.stub()->ownerId(), other);
    EXPECT_TRUE(other.stub()->isSet(WzDbFilerController::kHardPointerMark));
    const auto& queue = m_pLoader->loadQueue();
    ASSERT_EQ(queue.length(), 2u);
    EXPECT_EQ(queue[0].m_pStub, free.stub());
    EXPECT_EQ(queue[1].m_pStub, owned.stub());
    // The queue files 0x22 as a hard ownership reference although it was read through
    // readSoftOwnershipId.
    EXPECT_EQ(queue[1].m_type, WzDb::kHardOwnershipRef);

    // An id of another database is not the loader's business.
    m_pLoader->handleReference(pOtherDb->getObjectId(true, WzDbHandle(5)), WzDb::kHardOwnershipRef);
    EXPECT_EQ(m_pLoader->loadQueue().length(), 2u);
}

TEST_F(DwgRecordStreamTest, SingleModeReadsReferencesInline)
{
    idOf(0x30);
    WzUInt8Array rec;
    WzDwgStream w;
    w.openWrite(rec);
    w.writeInt16(3);
    w.writeHandleWithCode(5, 0x30);
    w.writeInt16(4);
    w.closeWrite();
    WzDwgFileSplitStream s;
    // Set before opening: this record has no data size in front, and its reference sits between
    // the two numbers. The partition call below must then leave the read position alone, or the
    // first number would be lost.
    s.setSplitMode(false);
    s.openRead(rec, m_pLoader.get());
    s.partition();
    EXPECT_EQ(s.readInt16(), 3);
    EXPECT_EQ(s.readHardPointerId(), idOf(0x30));
    EXPECT_EQ(s.readInt16(), 4);
    EXPECT_TRUE(idOf(0x30).stub()->isSet(WzDbFilerController::kHardPointerMark));
}

// The size claims 1000 bits, but the record holds only that size and one short number. After the
// failed partition the end is still that of the whole record and the position is just behind the
// size, so the number can be read.
TEST_F(DwgRecordStreamTest, DataSizeBeyondTheRecordFailsTheHandleSeek)
{
    WzUInt8Array rec;
    WzDwgStream w;
    w.openWrite(rec);
    w.writeRawLong(1000);
    w.writeInt16(9);
    w.closeWrite();
    WzDwgFileSplitStream s;
    s.openRead(rec, m_pLoader.get());
    EXPECT_EQ(thrownCode([&] { s.partition(); }), eOutOfRange);
    EXPECT_EQ(s.endBit(), std::uint64_t(rec.length()) * 8);
    EXPECT_EQ(s.readInt16(), 9);
}

TEST_F(DwgRecordStreamTest, FileStreamReportsByTheReferenceCode)
{
    const WzDbObjectId a = idOf(0x50), b = idOf(0x51);
    WzUInt8Array rec;
    WzDwgFileStream w;
    w.openWrite(rec, m_pLoader.get());
    w.writeHardOwnershipId(a);
    w.writeSoftPointerId(b);
    w.writeHardPointerId(b);
    w.writeSoftOwnershipId(WzDbObjectId());
    w.closeWrite();
    WzDwgFileStream r;
    r.openRead(rec, m_pLoader.get());
    EXPECT_EQ(r.kind(), WzDbFiler::FileFiler);
    EXPECT_EQ(r.database(), m_pDb.get());
    EXPECT_EQ(r.readHardOwnershipId(), a);
    EXPECT_EQ(r.readSoftPointerId(), b);
    // Id b was already written as a hard pointer and read as a soft one. The missing mark shows
    // that neither of these sets it; only the hard pointer read that follows does.
    EXPECT_FALSE(b.stub()->isSet(WzDbFilerController::kHardPointerMark));
    EXPECT_EQ(r.readHardPointerId(), b);
    EXPECT_TRUE(b.stub()->isSet(WzDbFilerController::kHardPointerMark));
    EXPECT_TRUE(r.readSoftOwnershipId().isNull());
    // Only the hard ownership of a is queued. The null soft ownership id adds no entry.
    ASSERT_EQ(m_pLoader->loadQueue().length(), 1u);
}

TEST_F(DwgRecordStreamTest, StringPartOfA2007Record)
{
    idOf(0x60);
    RecordBuilder rb;
    rb.fields = [](WzDwgStream& s) {
        s.writeInt32(123456);
        s.writeDouble(2.5);
    };
    rb.strings = [](WzDwgStream& s) {
        s.writeString(u"Layer \u00e9");
        s.writeString(u"");
    };
    rb.handles = [](WzDwgStream& s) { s.writeHandleWithCode(4, 0x60); };
    const WzUInt8Array rec = rb.build();
    WzDwgR21FileSplitStream s;
    s.openRead(rec, m_pLoader.get());
    s.partition();
    // Taken after partition, when the data, string and handle parts each have their own position.
    // The second pass shows that restoring rewinds all three, even after reads that failed at the
    // end of a part.
    const auto saved = s.savePositions();
    for (int pass = 0; pass < 2; ++pass)
    {
        EXPECT_EQ(s.readInt32(), 123456);
        // Text is read between two numbers although it is stored behind both: strings advance
        // their own position and leave the data position untouched.
        EXPECT_EQ(s.readString(), WzString(u"Layer \u00e9"));
        EXPECT_EQ(s.readDouble(), 2.5);
        EXPECT_TRUE(s.readString().isEmpty());
        EXPECT_EQ(s.readSoftPointerId(), idOf(0x60));
        EXPECT_EQ(thrownCode([&] { s.readBool(); }), eObjectImproperlyRead);
        EXPECT_EQ(thrownCode([&] { s.readString(); }), eObjectImproperlyRead);
        s.restorePositions(saved);
    }
}

TEST_F(DwgRecordStreamTest, ReopeningLeavesNothingOfTheEarlierRecordBound)
{
    WzDwgR21FileSplitStream s;
    {
        RecordBuilder rb;
        rb.strings = [](WzDwgStream& w) { w.writeString(u"old"); };
        const WzUInt8Array first = rb.build();
        s.openRead(first, m_pLoader.get());
        s.partition();
    }
    // The first record's bytes are gone; the bit-buffer form has no string part.
    const WzBitBuffer second = bitsFrom(leBits(33, 4) + "0");
    // The body is a single clear bit, so the data size is 32 + 1 = 33. That last bit is the string
    // flag, and being clear it must also drop the string part bound by the first record.
    s.openRead(second, m_pLoader.get());
    s.partition();
    EXPECT_EQ(thrownCode([&] { s.readString(); }), eObjectImproperlyRead);

    WzDwgFileSplitStream single;
    {
        const WzUInt8Array first = RecordBuilder().build();
        single.openRead(first, m_pLoader.get());
    }
    single.setSplitMode(false);
    single.openRead(second, m_pLoader.get());
    // Turning split mode on after opening creates no handle part. The reference read has to fail
    // rather than use anything kept from the first record, whose bytes are gone by now.
    single.setSplitMode(true);
    EXPECT_EQ(thrownCode([&] { single.readSoftPointerId(); }), eObjectImproperlyRead);
}

TEST_F(DwgRecordStreamTest, ClearStringFlagMeansNoStrings)
{
    RecordBuilder rb;
    rb.fields = [](WzDwgStream& s) { s.writeInt16(5); };
    // A function that writes nothing is not the same as no function: the builder still appends a
    // string part, here just the clear flag. The flag is not data either, so a bool read after the
    // number fails.
    rb.strings = [](WzDwgStream&) {};
    const WzUInt8Array rec = rb.build();
    WzDwgR21FileSplitStream s;
    s.openRead(rec, m_pLoader.get());
    s.partition();
    EXPECT_EQ(s.readInt16(), 5);
    EXPECT_EQ(thrownCode([&] { s.readString(); }), eObjectImproperlyRead);
    EXPECT_EQ(thrownCode([&] { s.readBool(); }), eObjectImproperlyRead);
}

// The string part is located from its end: the flag is the last bit, the size word stands before
// it and further size words before that. The top bit of a word announces another one, the lower 15
// bits carry size. Each case must fail in partition, before any string is read.
TEST_F(DwgRecordStreamTest, OversizedOrOverlongStringPartsAreRefused)
{
    struct Case
    {
        const char* name;
        std::string tail;  // bits before the flag, then the flag
    } const cases[] = {
        // One size word claiming more string bits than the record has.
        {"size beyond the data", leBits(0x0400, 2) + "1"},
        // Five words, each saying that another follows.
        {"too many size words", leBits(0x8001, 2) + leBits(0x8001, 2) + leBits(0x8001, 2) + leBits(0x8001, 2) +
                                    leBits(0x8001, 2) + "1"},
        // A word chain running off the front of the record.
        {"words before the record", leBits(0x8001, 2) + "1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // For a single size word this gives 32 + 17 = 49 bits. The first case claims 0x0400 = 1024
        // bits of text, far more than that. In the last case a second word would have to start at
        // bit 16, inside the data size itself.
        const std::uint64_t d = 32 + c.tail.size();
        const WzBitBuffer rec = bitsFrom(leBits(d, 4) + c.tail);
        WzDwgR21FileSplitStream s;
        s.openRead(rec.bytes(), m_pLoader.get());
        EXPECT_EQ(thrownCode([&] { s.partition(); }), eObjectImproperlyRead);
    }
}

// One size word holds at most 32767, so 40000 bits need two. The low word is 40000 - 32768 = 7232
// with the top bit set, and the high word is 1.
TEST(DwgStringPartTest, LargeStringPartsTakeTwoSizeWords)
{
    WzBitBuffer data = RecordBuilder::written([](WzDwgStream& s) { s.writeInt16(300); }, false);
    const std::uint64_t dataBits = data.bitCount();
    WzBitBuffer strings;
    strings.bytes().setLogicalLength(5000);
    // A varying byte pattern, so that bits shifted or lost in the round trip show up in the
    // comparison.
    for (std::uint32_t i = 0; i < 5000; ++i) strings.bytes()[i] = std::uint8_t(i * 7);
    strings.setBitCount(40000);
    WzBitBuffer::appendStringPart(data, strings);
    ASSERT_EQ(data.bitCount(), dataBits + 40000 + 32 + 1);

    WzDwgStream r;
    r.openRead(data);
    // Counted back from the end: 1 flag bit and 16 bits lead to the low word, another 16 to the
    // high word, which is stored in front of it.
    r.seek(std::int64_t(data.bitCount() - 17), 0);
    const std::uint16_t low = std::uint16_t(r.readRawShort());
    r.seek(std::int64_t(data.bitCount() - 33), 0);
    const std::uint16_t high = std::uint16_t(r.readRawShort());
    EXPECT_EQ(low, 0x8000 | (40000 & 0x7FFF));
    EXPECT_EQ(high, 40000 >> 15);

    WzBitBuffer back;
    // Cuts the string part off data in place, which is why the reader has to be opened on data
    // again below.
    WzBitBuffer::splitStringPart(data, back);
    EXPECT_EQ(data.bitCount(), dataBits);
    EXPECT_EQ(back.bitCount(), 40000u);
    EXPECT_TRUE(back.bytes() == strings.bytes());
    r.openRead(data);
    EXPECT_EQ(r.readInt16(), 300);
}

// Two bits choose the form. 00 is followed by the type in one byte, 01 by the type less 0x1F0 in
// one byte (0x1F2 gives 2), and 10 by two bytes, low byte first. 752 is 0x1F0 + 256, the first
// value too large for the second form.
TEST(DwgStringPartTest, R24ObjectTypeCode)
{
    struct Case
    {
        int type;
        const char* bits;
    } const cases[] = {{0x1F2, "01 00000010"}, {752, "10 11110000 00000010"}, {77, "00 01001101"}};
    for (const auto& c : cases)
    {
        WzUInt8Array bytes;
        WzDwgR24FileSplitStream w;
        w.openWrite(bytes, nullptr);
        w.writeObjectType(c.type);
        const std::uint64_t n = w.endBit();
        w.closeWrite();
        EXPECT_EQ(textOf(bytes, n), compact(c.bits));
        WzDwgR24FileSplitStream r;
        r.openRead(bytes, nullptr);
        EXPECT_EQ(r.readObjectType(), c.type);
    }
}
// Writing in split mode and reading the record back: the data size, the string
// part and the handle part must land where the readers look for them.
TEST_F(DwgRecordStreamTest, SplitModeWriteReadsBack)
{
    const WzDbObjectId self = idOf(0x70), target = idOf(0x72), owned = idOf(0x73);
    // 2100 characters of 16 bits make 33600 bits, more than the 32767 one size word can hold, so
    // this text also exercises the second word.
    const WzString longText(std::u16string(2100, u'\u00e9').c_str());  // string part above 2^15 bits
    enum Form { k2000, k2007, k2010 };
    for (Form form : {k2000, k2007, k2010})
    {
        SCOPED_TRACE(int(form));
        WzDwgFileSplitStream split2000;
        WzDwgR21FileSplitStream split2007;
        WzDwgR24FileSplitStream split2010;
        WzDwgFileSplitStream* pWriter = form == k2000 ? &split2000 : form == k2007 ? &split2007 : &split2010;
        WzUInt8Array rec;
        WzDwgFileSplitStream& w = *pWriter;
        w.openWrite(rec, m_pLoader.get());
        w.setSplitMode(true);
        w.writeObjectType(0x1F2);
        // The placeholder reserves the data size right behind the type, where partition looks for
        // it, and closeWrite fills it in. The 2010 form has no such field; its reader is told the
        // end of the data through setDataEnd before partition.
        if (form != k2010) w.writeSizePlaceholder();
        w.writeInt16(-5);
        w.writeHardPointerId(target);
        w.writeDouble(1.25);
        if (form != k2000)
        {
            w.writeString(u"Wall");
            w.writeString(longText);
        }
        w.writeHardOwnershipId(owned);
        // Stored relative to self, so it reads back as target only because the reader names self
        // as its current object.
        w.writeRelativeSoftPointer(self, target);
        w.writeBool(true);
        w.closeWrite();
        const std::uint64_t dataEnd = w.dataEnd();

        WzDwgFileSplitStream read2000;
        WzDwgR21FileSplitStream read2007;
        WzDwgR24FileSplitStream read2010;
        WzDwgFileSplitStream& r = form == k2000 ? read2000 : form == k2007 ? static_cast<WzDwgFileSplitStream&>(read2007) : read2010;
        r.openRead(rec, m_pLoader.get());
        if (form == k2010) r.setDataEnd(dataEnd);
        EXPECT_EQ(r.readObjectType(), 0x1F2);
        r.partition();
        r.setCurrentObject(self);
        EXPECT_EQ(r.readInt16(), -5);
        EXPECT_EQ(r.readHardPointerId(), target);
        EXPECT_EQ(r.readDouble(), 1.25);
        if (form != k2000)
        {
            EXPECT_EQ(r.readString(), WzString(u"Wall"));
            EXPECT_EQ(r.readString(), longText);
        }
        EXPECT_EQ(r.readHardOwnershipId(), owned);
        EXPECT_EQ(r.readSoftPointerId(), target);
        EXPECT_TRUE(r.readBool());
        // Each part ends where the next begins.
        EXPECT_EQ(thrownCode([&] { r.readBool(); }), eObjectImproperlyRead);
        if (form != k2000)
        {
            EXPECT_EQ(thrownCode([&] { r.readString(); }), eObjectImproperlyRead);
        }
        // The first form sets the owner. The stub is shared by all three, so for the later forms
        // this shows that an existing owner stays.
        EXPECT_EQ(owned.stub()->ownerId(), self);
    }
}

TEST_F(DwgRecordStreamTest, SplitModeWriteMisuseFails)
{
    // No placeholder: patching the data size would overwrite the record's start.
    WzUInt8Array rec;
    WzDwgFileSplitStream w;
    w.openWrite(rec, m_pLoader.get());
    w.setSplitMode(true);
    w.writeInt16(1);
    // Closing fails but still ends write mode, so the stream is not left half open.
    EXPECT_EQ(thrownCode([&] { w.closeWrite(); }), eInvalidInput);
    EXPECT_FALSE(w.isWriteMode());

    // Single mode has no string part to keep text in.
    WzDwgR21FileSplitStream single;
    WzUInt8Array header;
    single.openWrite(header, m_pLoader.get());
    // The refused string must leave no bits behind: the number written next is the first thing the
    // plain stream reads back.
    EXPECT_EQ(thrownCode([&] { single.writeString(u"x"); }), eNotApplicable);
    single.writeInt16(2);
    single.closeWrite();
    WzDwgStream r;
    r.openRead(header);
    EXPECT_EQ(r.readInt16(), 2);
}

// The plain bit stream files ids as handle references: bytes from a file
// never become the address of a stub. Only a stream whose data stays in the
// process carries ids themselves, and it says so.
class DatabaseStream : public WzDwgStream
{
public:
    explicit DatabaseStream(WzDbDatabase* pDb) : m_pDb(pDb) {}
    WzDbDatabase* database() const override { return m_pDb; }

private:
    // Not owned: the database has to outlive the stream.
    WzDbDatabase* m_pDb;
};

// With this answer the base stream stores the id itself instead of a handle. Reading back then
// needs no database, but the bytes mean something only within the same process.
class IdCopyStream : public WzDwgStream
{
public:
    bool idsAsAddresses() const override { return true; }
};

TEST_F(DwgRecordStreamTest, PlainStreamsFileIdsAsHandles)
{
    const WzDbObjectId known = idOf(0x2A);
    WzUInt8Array bytes;
    {
        DatabaseStream w(m_pDb.get());
        w.openWrite(bytes);
        w.writeSoftPointerId(known);
        w.writeHardOwnershipId(WzDbObjectId());
        w.writeHandleWithCode(5, 0x77);  // a handle the database does not know
        // Room for what an in-memory reference would take.
        for (int i = 0; i < 16; ++i) w.writeRawChar(0xA5);
        w.closeWrite();
    }
    // Code 4, one byte, the handle.
    ASSERT_GE(bytes.length(), 2u);
    // The high half of the byte is the reference code 4, the low half the number of handle bytes,
    // 1.
    EXPECT_EQ(bytes[0], 0x41);
    EXPECT_EQ(bytes[1], 0x2A);

    DatabaseStream r(m_pDb.get());
    r.openRead(bytes);
    // Starts at a value no reference type is expected to have, so a type left unset would fail the
    // check.
    int type = -1;
    EXPECT_EQ(r.readReference(&type), known);
    EXPECT_EQ(type, 0);
    EXPECT_TRUE(r.readHardOwnershipId().isNull());
    EXPECT_TRUE(r.readHardPointerId().isNull());

    // Without a database a handle names nothing: the read is refused.
    WzDwgStream plain;
    plain.openRead(bytes);
    EXPECT_EQ(thrownCode([&] { plain.readSoftPointerId(); }), eNotApplicable);
    // The null handle needs no database.
    plain.openRead(bytes);
    // Steps over the first reference as a bare handle, which needs no lookup, and so brings the
    // stream to the null one.
    plain.readHandle();
    EXPECT_TRUE(plain.readSoftOwnershipId().isNull());
}

TEST_F(DwgRecordStreamTest, StreamsThatCarryIdsOptIn)
{
    const WzDbObjectId a = idOf(0x31), b = idOf(0x32);
    WzUInt8Array bytes;
    IdCopyStream w;
    w.openWrite(bytes);
    w.writeHardPointerId(a);
    w.writeSoftOwnershipId(b);
    w.closeWrite();
    // Two bits of code and the 8 bytes of the id, twice.
    EXPECT_EQ(bytes.length(), 17u);
    IdCopyStream r;
    r.openRead(bytes);
    int type = -1;
    EXPECT_EQ(r.readReference(&type), a);
    EXPECT_EQ(type, int(WzDb::kHardPointerRef));
    EXPECT_EQ(r.readSoftOwnershipId(), b);
}
} // namespace dwgrecord
