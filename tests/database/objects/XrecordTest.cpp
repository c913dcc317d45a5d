// Xrecords: the item layout of both forms, chains in and out, items that
// cannot be stored, hostile data, DWG and DXF filing by version and kind,
// form conversion, the audit, the save conversion and key paths.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "database/DictionaryFixture.h"
#include "database/CommonDataFixture.h"
#include "database/ObjectModelFixture.h"
#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/registry/WzDbClassTable.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxInit.h"
#include "support/WzTestSupport.h"

namespace xrecord_test
{
using common_data_test::KindDwgFiler;
using wztest::thrownCode;
using Bytes = std::vector<std::uint8_t>;

// The array is a template argument of the fixture below, so it has to stay at namespace scope. The
// tests use dictionaries for the key paths, proxies for the save conversion and the iterator class
// for walking the items.
const WzDbClass::Id kClasses[] = {WzDbClass::AcDbDictionary, WzDbClass::AcDbXrecord, WzDbClass::AcDbProxyObject,
                                  WzDbClass::WzDbXrecordIterator};

// Host services that keep the codes they are warned with.
class CodeServices : public WzDbHostAppServices
{
public:
    using WzDbHostAppServices::warning;
    void warning(const void*, WzResult code, WzDbStub*) override { m_codes.push_back(code); }
    // A warning that comes as text alone leaves -1, so it breaks an exact comparison of the
    // expected codes and does not pass unseen.
    void warning(const void*, const WzString&) override { m_codes.push_back(-1); }
    WzDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
    // The codes add up over a whole test, so a test clears the list just before the call whose
    // warnings it checks.
    std::vector<int> m_codes;
};

// Links the given buffers themselves, without copies, and returns the first; an empty list gives
// null. The link of the last buffer is left as it was, so a buffer that already has a successor
// brings it along. A buffer used in two chains is linked anew by the second.
WzResBufPtr chainOf(std::initializer_list<WzResBufPtr> items)
{
    WzResBufPtr pHead, pTail;
    for (const WzResBufPtr& p : items)
    {
        if (pTail)
            pTail->setNextBuffer(p.get());
        else
            pHead = p;
        pTail = p;
    }
    return pHead;
}

// Stores a bare handle value. No object with that handle needs to exist, which lets a test file a
// reference to nothing.
WzResBufPtr refBuffer(int code, std::uint64_t handle)
{
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setHandleValue(handle);
    return p;
}

// The type codes in chain order, and an empty vector for a null chain. The walk borrows raw
// pointers, so the caller has to hold the head of the chain while it runs.
std::vector<int> codesOf(const WzResBuf* p)
{
    std::vector<int> out;
    for (; p; p = p->next().get()) out.push_back(p->typeCode());
    return out;
}

// Each test gets a database whose warnings end in m_services. The static helpers reach below the
// public interface: they read and write the stored bytes and the flag that tells the classic 8-bit
// form from the UTF-16 one.
class XrecordTest : public dictionary_fixture::RegisteredClassesTest<kClasses>
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        // The services can be set only after the base has made the database.
        m_pDb->setAppServices(&m_services);
    }
    // m_services belongs to this class and is destroyed before the members of the base. Letting
    // the database go here keeps it from outliving the services it was given.
    void TearDown() override { m_pDb = nullptr; }

    static WzDbXrecordImpl* implOf(const WzDbObject* p)
    {
        // The cast is unchecked: the object passed in has to be an xrecord.
        return static_cast<WzDbXrecordImpl*>(WzDbObjectImpl::getImpl(p));
    }
    static Bytes dataOf(const WzDbXrecord* p)
    {
        const WzArray<std::uint8_t>& d = implOf(p)->m_data;
        // A copy, so that the bytes compared do not change when the record is written again.
        return Bytes(d.asArrayPtr(), d.asArrayPtr() + d.length());
    }
    // Puts bytes into the record without going through the item writers, so nothing is checked on
    // the way in. This is how the tests get damaged data. The form is set together with the bytes
    // because it decides how the strings among them are read.
    static void setData(WzDbXrecord* p, const Bytes& bytes, bool classic)
    {
        WzArray<std::uint8_t>& d = implOf(p)->m_data;
        d.setLogicalLength(0);
        for (std::uint8_t b : bytes) d.append(b);
        implOf(p)->m_bClassic = classic;
    }
    // An xrecord that has a database and an object id. Tests of the drawing's code page, of
    // references, of the audit and of saving need one; tests of the item layout get by with
    // createObject alone.
    WzDbXrecordPtr addXrecord()
    {
        WzDbXrecordPtr p = WzDbXrecord::createObject();
        m_pDb->addObject(p.get());
        return p;
    }

    WzStaticRxObject<CodeServices> m_services;
};

// A record without items answers a null chain and an iterator that is done from the start, so
// callers have to expect both.
TEST_F(XrecordTest, NewXrecordHasNoDataAndTheDefaultFlags)
{
    const WzDbXrecordPtr p = WzDbXrecord::createObject();
    EXPECT_EQ(p->mergeStyle(), 1);
    EXPECT_TRUE(p->isXlateReferences());
    EXPECT_FALSE(p->isClassicForm());
    EXPECT_FALSE(p->dataChain());
    EXPECT_TRUE(p->newIterator()->done());
    p->setMergeStyle(4);
    p->setXlateReferences(false);
    EXPECT_EQ(p->mergeStyle(), 4);
    EXPECT_FALSE(p->isXlateReferences());
    // With the reference switch off the field holds the bare style 4, so no bit of the switch or
    // of the old style 1 is left behind.
    EXPECT_EQ(implOf(p.get())->m_mergeFlags, 0x04);
}

TEST_F(XrecordTest, ItemsAreLaidOutAsInTheFileAndComeBackEqual)
{
    const WzDbXrecordPtr p = WzDbXrecord::createObject();
    // The three items cover a value with a length field, a short fixed one and a long fixed one.
    const WzResBufPtr pChain = chainOf({WzResBuf::newStringBuffer(1, WzString(u"abc")), WzResBuf::newInt16Buffer(70, 5),
                                        WzResBuf::newPointBuffer(10, 1.5, -2.0, 0.25)});
    ASSERT_EQ(p->setDataChain(pChain.get()), eOk);
    const Bytes data = dataOf(p.get());
    // The text takes 2 bytes of code, 2 of length and 3 units of 2 bytes, which is 10. The integer
    // takes 2 + 2, and the point 2 + 3 * 8 = 26.
    ASSERT_EQ(data.size(), 10u + 4u + 26u);
    // Codes, lengths and units are stored low byte first, and the length counts units, not bytes:
    // 3 for "abc". No terminator follows the text.
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 14), (Bytes{1, 0, 3, 0, 'a', 0, 'b', 0, 'c', 0, 70, 0, 5, 0}));
    EXPECT_EQ(data[14], 10);
    double y;
    // The point begins at byte 14, its code fills 14 and 15, x fills 16 to 23, and so y begins at
    // 24. Copying the bytes out avoids reading a double through a pointer into a byte array.
    std::memcpy(&y, &data[16 + 8], 8);
    EXPECT_EQ(y, -2.0);

    const WzResBufPtr pBack = p->dataChain();
    EXPECT_EQ(codesOf(pBack.get()), (std::vector<int>{1, 70, 10}));
    EXPECT_EQ(pBack->stringValue(), WzString(u"abc"));
    EXPECT_EQ(pBack->next()->int16Value(), 5);
    EXPECT_TRUE(pBack->next()->next()->point3dValue<WzGePoint3d>().distanceTo(WzGePoint3d(1.5, -2.0, 0.25)) == 0.0);

    // Every other kind, appended after the first three.
    WzArray<std::uint8_t> chunk;
    // 255 bytes is the most that the one length byte of a chunk can tell.
    for (int i = 0; i < 255; ++i) chunk.append(std::uint8_t(i));
    const WzResBufPtr pChunk = WzResBuf::newBuffer(310);
    pChunk->setBinaryChunkValue(chunk);
    const WzResBufPtr pBool = WzResBuf::newBuffer(290);
    pBool->setBoolValue(true);
    const WzResBufPtr pInt8 = WzResBuf::newBuffer(280);
    pInt8->setInt8Value(-3);
    const WzResBufPtr pInt64 = WzResBuf::newBuffer(160);
    // The value does not fit into 32 bits, so a writer or reader that cuts it would show.
    pInt64->setInt64Value(-(std::int64_t(1) << 40));
    const WzResBufPtr pMore =
        chainOf({pChunk, pBool, pInt8, pInt64, WzResBuf::newInt32Buffer(90, -70000), WzResBuf::newDoubleBuffer(50, 0.5),
                 refBuffer(330, 0x1A2B), refBuffer(360, 0xFFFFFFFFFFull), refBuffer(1005, 0x77)});
    // Appending has to leave the three items already stored as they are; the code list below
    // begins with them.
    ASSERT_EQ(p->appendDataChain(pMore.get()), eOk);
    const WzResBufPtr pAll = p->dataChain();
    EXPECT_EQ(codesOf(pAll.get()), (std::vector<int>{1, 70, 10, 310, 290, 280, 160, 90, 50, 330, 360, 1005}));
    // Steps over the first three items to the chunk.
    const WzResBuf* q = pAll->next()->next()->next().get();
    EXPECT_EQ(q->binaryChunkValue().length(), 255u);
    EXPECT_EQ(q->binaryChunkValue()[254], 254);
    // From here on each check first moves q one item along, so the order of these lines is the
    // order of the chain. Taking a line out or swapping two shifts what the others compare.
    EXPECT_TRUE((q = q->next().get())->boolValue());
    EXPECT_EQ((q = q->next().get())->int8Value(), -3);
    EXPECT_EQ((q = q->next().get())->int64Value(), -(std::int64_t(1) << 40));
    EXPECT_EQ((q = q->next().get())->int32Value(), -70000);
    EXPECT_EQ((q = q->next().get())->doubleValue(), 0.5);
    EXPECT_EQ((q = q->next().get())->handleValue(), 0x1A2Bu);
    // The handle has 40 bits, more than a 32-bit field could carry.
    EXPECT_EQ((q = q->next().get())->handleValue(), 0xFFFFFFFFFFu);
    EXPECT_EQ((q = q->next().get())->handleValue(), 0x77u);
}

// Items appended by readers: at the end of the data the bytes only grow
// (many times over the data's own step); inside the data the item replaces
// the one at the position as writeItem does, the bytes after it move along
// and stay; the position ends past the item either way. Fixed items of every
// size, a text, and a text past the length field (refused, nothing stored).
TEST_F(XrecordTest, AppendedItemsLandAtThePositionAndLeaveTheRestAsItWas)
{
    // The iterator writes straight into this array, which has to outlive it. The vector next to it
    // is built by hand to the same layout.
    WzArray<std::uint8_t> data;
    WzDbXrecordR21IteratorImpl it(&data);
    Bytes want;
    for (int i = 0; i < 600; ++i)
    {
        // The three arrays run in parallel: value kind, a group code of that kind, and the number
        // of value bytes. Entry 2, for example, is kind 5, code 70 and 2 bytes.
        const int kinds[] = {3, 4, 5, 6, 7, 18};
        const int codes[] = {290, 280, 70, 90, 40, 160};
        const unsigned sizes[] = {1, 1, 2, 4, 8, 8};
        const int k = i % 6;
        // Unsigned multiplication wraps, so large factors are harmless, and the pattern changes
        // from item to item so that a misplaced one is noticed.
        const std::uint64_t bits = 0x0102030405060708ull * std::uint64_t(i + 1);
        it.appendFixed(codes[k], kinds[k], bits);
        want.push_back(std::uint8_t(codes[k]));
        want.push_back(std::uint8_t(codes[k] >> 8));
        // Just the low bytes of the pattern are stored, lowest first. For i = 2 the pattern ends
        // in 0x1518, so code 70 is followed by 0x18 and 0x15. The boolean kind is not reduced to 0
        // or 1 either: its first item stores 0x08.
        for (unsigned b = 0; b < sizes[k]; ++b) want.push_back(std::uint8_t(bits >> (8 * b)));
        // Stops at the first wrong position, since the items after it would be off as well.
        ASSERT_EQ(it.position(), data.length()) << i;
    }
    const char16_t text[] = u"ab\u00e9";
    // The count is in units, without the terminating zero. The accented letter is one unit, 0xE9
    // 0x00 in the data.
    it.appendUnits(1, text, 3);
    for (std::uint8_t b : Bytes{1, 0, 3, 0, 'a', 0, 'b', 0, 0xE9, 0}) want.push_back(b);
    EXPECT_EQ(Bytes(data.asArrayPtr(), data.asArrayPtr() + data.length()), want);
    EXPECT_EQ(it.position(), data.length());
    // One unit more than the longest text of 32,767.
    const std::u16string longText(32768, u'x');
    EXPECT_EQ(thrownCode([&] { it.appendUnits(1, longText.data(), 32768); }), eInvalidGroupCode);
    // A refusal must not leave a code or a length without its value, because every later item
    // would then be read from the wrong place.
    EXPECT_EQ(data.length(), want.size());

    // Inside the data: the second item (an 8-bit value, 3 bytes) replaced.
    WzDbXrecordR21IteratorImpl inside(&data);
    // The first item is code 290 with one value byte, so the second begins at byte 3.
    inside.advance();
    ASSERT_EQ(inside.position(), 3u);
    // Makes room for an item of code 310 with 3 value bytes and returns where the value goes; the
    // caller fills it in. The pointer leads into the array, so it has to be used before anything
    // makes the array grow again.
    std::uint8_t* p = inside.appendItem(310, 3);
    // The first value byte is the chunk's own length, here the 2 bytes that follow.
    p[0] = 2;
    p[1] = 0xAB;
    p[2] = 0xCD;
    // Two bytes of code and three of value: the position ends at 8.
    EXPECT_EQ(inside.position(), 3u + 5u);
    Bytes expected(want.begin(), want.begin() + 3);
    for (std::uint8_t b : Bytes{0x36, 0x01, 2, 0xAB, 0xCD}) expected.push_back(b);
    // The old item filled bytes 3 to 5, so the rest is taken up again from byte 6 and lies two
    // bytes further on than before.
    expected.insert(expected.end(), want.begin() + 6, want.end());
    EXPECT_EQ(Bytes(data.asArrayPtr(), data.asArrayPtr() + data.length()), expected);
    // The walk reads the whole data item by item to its end.
    WzDbXrecordR21IteratorImpl walk(&data);
    int items = 0;
    for (; !walk.done(); walk.advance()) ++items;
    // 600 fixed items and the text. The replacement put one item in the place of another, so the
    // count is the same as before it.
    EXPECT_EQ(items, 600 + 1);
    EXPECT_EQ(walk.position(), data.length());
}

// An item that draws an error does not stop the chain: setDataChain goes on with the items after
// it and returns the error at the end.
TEST_F(XrecordTest, ItemsThatCannotBeStoredAnswer67AndTheRestStays)
{
    struct Case
    {
        const char* what;
        WzResBufPtr pItem;
        // What setDataChain returns and whether the item is kept are separate answers. The text at
        // 5005 is reported and still stored, while code 5000 is left out without an error.
        WzResult result;
        bool stored;
    };
    WzArray<std::uint8_t> big;
    // One byte more than a chunk's length byte can tell.
    for (int i = 0; i < 256; ++i) big.append(7);
    const WzResBufPtr pBigChunk = WzResBuf::newBuffer(310);
    pBigChunk->setBinaryChunkValue(big);
    std::u16string longText(32768, u'x');
    const WzResBufPtr pEntity = WzResBuf::newBuffer(-1);
    const Case cases[] = {
        {"result code 5000", WzResBuf::newBuffer(5000), eOk, false},
        {"string at 5005", WzResBuf::newStringBuffer(5005, WzString(u"kept")), eInvalidGroupCode, true},
        {"code of no kind", WzResBuf::newBuffer(2000), eInvalidGroupCode, false},
        {"entity name", pEntity, eInvalidGroupCode, false},
        {"code 0", WzResBuf::newStringBuffer(0, WzString(u"LINE")), eInvalidGroupCode, true},
        {"string over 32767", WzResBuf::newStringBuffer(1, WzString(longText.c_str())), eInvalidGroupCode, false},
        {"chunk over 255", pBigChunk, eInvalidGroupCode, false},
        {"reference at 5006", WzResBuf::newBuffer(5006), eInvalidGroupCode, false},
    };
    for (const Case& c : cases)
    {
        // Both forms have to give the same answers, though their strings are laid out differently.
        for (bool classic : {false, true})
        {
            const WzDbXrecordPtr p = WzDbXrecord::createObject();
            // The form is set before the chain goes in, because the items are written in the form
            // the record has at that moment.
            implOf(p.get())->m_bClassic = classic;
            const WzResBufPtr pChain =
                chainOf({WzResBuf::newInt16Buffer(70, 1), c.pItem, WzResBuf::newStringBuffer(3, WzString(u"after"))});
            EXPECT_EQ(p->setDataChain(pChain.get()), c.result) << c.what;
            const WzResBufPtr pBack = p->dataChain();
            // The item stands between two good ones, so the codes read back show that it left no
            // trace and that the item after it can still be reached.
            std::vector<int> expected{70};
            if (c.stored) expected.push_back(c.pItem->typeCode());
            expected.push_back(3);
            EXPECT_EQ(codesOf(pBack.get()), expected) << c.what << " classic " << classic;
            // A matching code would not be enough: a wrong length before it could still spoil the
            // text of the last item.
            EXPECT_EQ(WzResBuf::lastInChain(pBack.get())->stringValue(), WzString(u"after")) << c.what;
            // The item lives on in the table and goes into a second chain in the next pass.
            // Cutting it loose here drops this pass's last buffer from it.
            pChain->next()->setNextBuffer(nullptr);
        }
    }
    // A 32,767-unit string is the longest kept.
    const WzDbXrecordPtr p = WzDbXrecord::createObject();
    const WzResBufPtr pMax = WzResBuf::newStringBuffer(1, WzString(std::u16string(32767, u'y').c_str()));
    EXPECT_EQ(p->setDataChain(pMax.get()), eOk);
    // The full length comes back, so the limit of 32,767 is inclusive.
    EXPECT_EQ(p->dataChain()->stringValue().getLength(), 32767);
}

TEST_F(XrecordTest, NonFiniteDoublesReadAsZero)
{
    const WzDbXrecordPtr p = WzDbXrecord::createObject();
    const double inf = std::numeric_limits<double>::infinity();
    // A NaN, an infinity and, in z, the smallest subnormal number. The last one is finite but is
    // expected back as 0 too.
    const WzResBufPtr pChain = chainOf({WzResBuf::newDoubleBuffer(40, std::nan("")), WzResBuf::newDoubleBuffer(41, -inf),
                                        WzResBuf::newPointBuffer(10, 1.0, inf, 4.9e-324)});
    ASSERT_EQ(p->setDataChain(pChain.get()), eOk);
    const WzResBufPtr pBack = p->dataChain();
    EXPECT_EQ(pBack->doubleValue(), 0.0);
    EXPECT_EQ(pBack->next()->doubleValue(), 0.0);
    double x, y, z;
    pBack->next()->next()->point3dValue(x, y, z);
    // Each coordinate is judged by itself: the good x stays although y and z beside it turn to
    // zero.
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(z, 0.0);
}

// A length or a code is checked against the bytes that remain before anything is read. The same
// damage has to be answered alike by the chain, the status, the iterator, the version check and
// the audit.
TEST_F(XrecordTest, HostileDataIsReportedNeverWalkedPast)
{
    struct Case
    {
        const char* what;
        Bytes data;
        bool classic;
        int status;
        std::size_t itemsBefore;  // items the iterator reads before the bad one
    };
    // The second case, for example, says 5 units, which is 10 bytes, where 2 are left. The chunk
    // claims 200 bytes and has 3. The truncated handle is code 330 (0x4A, 1) with 3 of its 8
    // bytes, after one good item. The last case is code 2000, which has no value kind.
    const Case cases[] = {
        {"one byte of a group code", {70}, false, eInvalidIndex, 0},
        {"string length past the end (UTF-16)", {1, 0, 5, 0, 'a', 0}, false, eInvalidIndex, 0},
        {"one byte of a string's length (UTF-16)", {70, 0, 1, 0, 1, 0, 5}, false, eInvalidIndex, 1},
        {"one byte of a string's length (classic)", {1, 0, 5}, true, eInvalidIndex, 0},
        {"string length 0xFFFF (UTF-16)", {1, 0, 0xFF, 0xFF, 'a', 0}, false, eInvalidIndex, 0},
        {"string length 0x8000 (classic)", {1, 0, 0x00, 0x80, 30, 'a'}, true, eInvalidIndex, 0},
        {"string length above the record", {70, 0, 1, 0, 1, 0, 0xF0, 0xFF, 30}, true, eInvalidIndex, 1},
        {"chunk past the end", {0x36, 1, 200, 1, 2, 3}, false, eInvalidIndex, 0},
        {"truncated double", {40, 0, 0, 0, 0, 0}, false, eInvalidIndex, 0},
        {"truncated handle after an item", {70, 0, 9, 0, 0x4A, 1, 1, 2, 3}, false, eInvalidIndex, 1},
        {"code of no kind", {0xD0, 0x07, 1, 2}, false, eInvalidGroupCode, 0},
    };
    for (const Case& c : cases)
    {
        const WzDbXrecordPtr p = addXrecord();
        setData(p.get(), c.data, c.classic);
        WzResult status = eOk;
        // Given a status to fill, dataChain returns null and sets it. The call without one, two
        // lines on, throws the same code instead.
        EXPECT_FALSE(p->dataChain(&status)) << c.what;
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(thrownCode([&] { p->dataChain(); }), c.status) << c.what;
        EXPECT_EQ(p->dataStatus(), c.status) << c.what;
        // The iterator reads the good items, then refuses to move past the bad one.
        const WzDbXrecordIteratorPtr it = p->newIterator();
        std::size_t read = 0;
        int error = 0;
        while (!it->done() && !error)
        {
            // Either of the two calls may be the one that refuses. The item counts as read only
            // when both pass, and the first error ends the loop, so a walk that cannot advance
            // does not go round forever.
            error = thrownCode([&] {
                it->currentItem();
                it->next();
            });
            if (!error) ++read;
        }
        EXPECT_EQ(read, c.itemsBefore) << c.what;
        EXPECT_EQ(error, c.status) << c.what;
        // Data that cannot be read does not count as fit for any version, even if its first items
        // would be.
        EXPECT_FALSE(p->isDataCompatible(21)) << c.what;

        // The audit reports the data and, when fixing, removes it.
        for (bool fix : {false, true})
        {
            // The pass without fixing comes first, since the fixing one empties the record and
            // would leave nothing to report.
            WzAuditInfo info;
            info.setFixErrors(fix);
            p->audit(&info);
            EXPECT_EQ(info.errorCount(), 1) << c.what;
            ASSERT_EQ(info.reportLines().size(), 1u);
            // A code of no kind has a message of its own; the other errors are reported with the
            // general text of their code.
            EXPECT_EQ(info.reportLines()[0].value, c.status == eInvalidGroupCode
                                                       ? WzString(u"XRecord contains invalid groupcode")
                                                       : formatMessage(c.status))
                << c.what;
            // The report says so in both passes; just the fixing one empties the data, as the next
            // check shows.
            EXPECT_EQ(info.reportLines()[0].defaultValue, WzString(u"Removed"));
            EXPECT_EQ(dataOf(p.get()).empty(), fix) << c.what;
        }
        // An empty record is valid, so after the fix both checks pass again.
        EXPECT_TRUE(p->isDataCompatible(21));
        EXPECT_EQ(p->dataStatus(), eOk);
    }
}

// The audit's walk over the data answers what building the chain answers, for
// items of every value kind in both forms cut at every byte or with any one
// byte set to a value that breaks a code, a length or a code page.
TEST_F(XrecordTest, StatusWalkAnswersAsTheChainForEveryCutOrDamagedByte)
{
    // The code pages and string lengths differ between the forms, so each form gets its own set of
    // inputs.
    for (bool classic : {false, true})
    {
        Bytes good;
        // Adds one item by hand, the code low byte first. The caller gives the value bytes with
        // any length field already in them.
        auto item = [&](int code, Bytes value) {
            good.push_back(std::uint8_t(code));
            good.push_back(std::uint8_t(code >> 8));
            good.insert(good.end(), value.begin(), value.end());
        };
        // Both texts have two characters. The classic one puts a code page byte between the length
        // and the characters and uses one byte for each; the other uses two and has no code page.
        item(1, classic ? Bytes{2, 0, 30, 'a', 0xE9} : Bytes{2, 0, 'a', 0, 0xE9, 0});
        item(10, Bytes(24, 0x3F));
        // The bytes of positive infinity, so the walk also meets a double that is well formed but
        // not finite.
        item(40, {0, 0, 0, 0, 0, 0, 0xF0, 0x7F});
        item(70, {0xFF, 0xFF});
        item(90, {1, 2, 3, 4});
        item(160, Bytes(8, 0x80));
        item(280, {0x80});
        item(290, {2});
        item(310, {3, 1, 2, 3});
        item(330, {0x4A, 0, 0, 0, 0, 0, 0, 0});
        item(1071, {9, 0, 0, 0});
        item(5005, Bytes(8, 1));
        std::vector<Bytes> inputs;
        // The upper bound is included: the cuts run from no data at all to the complete data.
        for (std::size_t n = 0; n <= good.size(); ++n) inputs.emplace_back(good.begin(), good.begin() + long(n));
        for (std::size_t i = 0; i < good.size(); ++i)
            for (std::uint8_t v : {0x00, 0x01, 0x1E, 0x7F, 0x80, 0xFF})
            {
                // Each input changes one byte of the undamaged data, so damage does not add up
                // from one input to the next.
                Bytes b = good;
                b[i] = v;
                inputs.push_back(b);
            }
        const WzDbXrecordPtr p = addXrecord();
        // One slot for good data, one for eInvalidIndex and one for any other code.
        int seen[3] = {};  // inputs answering 0, 28 and 67
        for (const Bytes& b : inputs)
        {
            setData(p.get(), b, classic);
            WzResult status = eOk;
            // The chain is built only for its status; passing the variable keeps damaged input
            // from throwing here.
            p->dataChain(&status);
            EXPECT_EQ(p->dataStatus(), status) << "classic " << classic << ", " << ::testing::PrintToString(b);
            ++seen[status == eOk ? 0 : status == eInvalidIndex ? 1 : 2];
        }
        // The comparison would also pass if every input gave the same answer. These checks make
        // sure that good data and both sorts of failure did occur.
        EXPECT_GT(seen[0], 0);
        EXPECT_GT(seen[1], 0);
        EXPECT_GT(seen[2], 0);
        EXPECT_EQ(seen[0] + seen[1] + seen[2], int(inputs.size()));
    }
}

TEST_F(XrecordTest, ClassicStringsReadInTheirCodePageOrTheDrawings)
{
    const WzDbXrecordPtr p = addXrecord();
    // Strings that do not settle their own code page are read in this one, so the record has to
    // belong to the database.
    m_pDb->impl()->m_DWGCODEPAGE = kCodePageAnsi1251;
    // 0xC0 0xE1 in 1251 is "Аб"; the first item names 1252 ("Àá").
    setData(p.get(), {1, 0, 2, 0, std::uint8_t(kCodePageAnsi1252), 0xC0, 0xE1,  //
                      2, 0, 2, 0, 0xEE, 0xC0, 0xE1,  //
                      3, 0, 2, 0, 0, 0xC0, 0xE1},
            true);
    const WzResBufPtr pBack = p->dataChain();
    ASSERT_EQ(codesOf(pBack.get()), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(pBack->stringValue(), WzString(u"\u00C0\u00E1"));
    // The code page bytes 0xEE and 0 both end in the drawing's 1251, where 0xC0 and 0xE1 are
    // Cyrillic letters. The first item, with the same two bytes, keeps to the 1252 it names.
    EXPECT_EQ(pBack->next()->stringValue(), WzString(u"\u0410\u0431"));
    EXPECT_EQ(pBack->next()->next()->stringValue(), WzString(u"\u0410\u0431"));
}

TEST_F(XrecordTest, DwgFilingByVersionKeepsTheFormAndConvertsOnWrite)
{
    // The reference needs a real object to lead to, as its id is looked up again after reading.
    const WzDbObjectId target = addClosed();
    const std::uint64_t h = target.handleRef().value();
    // The versions lie on both sides of two limits: the merge style is filed above 21, and the
    // UTF-16 form is used from 26 on.
    for (int version : {16, 21, 23, 25, 27, 33})
    {
        for (bool classicSource : {false, true})
        {
            SCOPED_TRACE("version " + std::to_string(version) + (classicSource ? " classic" : " utf-16"));
            const WzDbXrecordPtr pSource = addXrecord();
            // Has to come before setDataChain, which stores the strings in the record's current
            // form.
            implOf(pSource.get())->m_bClassic = classicSource;
            pSource->setMergeStyle(3);
            // The Cyrillic letter is there to show the loss that an 8-bit form can bring.
            const WzResBufPtr pChain = chainOf({WzResBuf::newStringBuffer(1, WzString(u"Ж text")),
                                                WzResBuf::newInt16Buffer(70, -4), refBuffer(360, h)});
            ASSERT_EQ(pSource->setDataChain(pChain.get()), eOk);

            WzUInt8Array bytes;
            KindDwgFiler w(WzDbFiler::CopyFiler, version, m_pDb.get());
            w.openWrite(bytes);
            pSource->writeDwgFields(&w);
            w.closeWrite();

            const WzDbXrecordPtr pRead = addXrecord();
            KindDwgFiler r(WzDbFiler::CopyFiler, version, m_pDb.get());
            r.openRead(bytes);
            ASSERT_EQ(pRead->readDwgFields(&r), eOk);
            // The form read depends on the version filed and not on the source: a UTF-16 record
            // written at 25 comes back classic, and a classic one written at 27 comes back as
            // UTF-16.
            EXPECT_EQ(pRead->isClassicForm(), version < 26);
            EXPECT_EQ(pSource->isClassicForm(), classicSource);  // the source keeps its form
            // Versions 16 and 21 do not carry the style, so the new record keeps its default of 1
            // and the 3 of the source is lost.
            EXPECT_EQ(pRead->mergeStyle(), version > 21 ? 3 : 1);
            const WzResBufPtr pBack = pRead->dataChain();
            ASSERT_EQ(codesOf(pBack.get()), (std::vector<int>{1, 70, 360}));
            // A classic string holds what the system code page can say.
            const bool eightBit = classicSource || version < 26;
            const WzCodePageId cp = rxSystemServices()->systemCodePage();
            const WzAnsiString ansi(WzString(u"Ж text"), cp);
            // The expected text makes the same trip through the system code page, so the test
            // holds on machines with different ones.
            const WzString expected = eightBit ? WzString(ansi.chars(), ansi.getLength(), cp) : WzString(u"Ж text");
            EXPECT_EQ(wztest::narrow(pBack->stringValue()), wztest::narrow(expected));
            EXPECT_EQ(pBack->next()->int16Value(), -4);
            EXPECT_EQ(pBack->next()->next()->objectId(m_pDb.get()), target);
        }
    }
}

TEST_F(XrecordTest, DwgTranslationKindsFileTheDataAsResultBuffers)
{
    const WzDbObjectId target = addClosed();
    // For these kinds too, a text and a reference have to survive the trip, each read with the
    // same kind and version as it was written.
    for (WzDbFiler::Kind kind : {WzDbFiler::IdTranslationFiler, WzDbFiler::DeepCloneFiler, WzDbFiler::WblockCloneFiler})
    {
        const WzDbXrecordPtr pSource = addXrecord();
        const WzResBufPtr pChain = chainOf({WzResBuf::newStringBuffer(1, WzString(u"x")), refBuffer(340, target.handleRef().value())});
        ASSERT_EQ(pSource->setDataChain(pChain.get()), eOk);
        WzUInt8Array bytes;
        KindDwgFiler w(kind, 33, m_pDb.get());
        w.openWrite(bytes);
        pSource->writeDwgFields(&w);
        w.closeWrite();
        const WzDbXrecordPtr pRead = addXrecord();
        KindDwgFiler r(kind, 33, m_pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(pRead->readDwgFields(&r), eOk) << kind;
        const WzResBufPtr pBack = pRead->dataChain();
        ASSERT_EQ(codesOf(pBack.get()), (std::vector<int>{1, 340})) << kind;
        // The reference resolves to the very object it was made from, as source and copy share the
        // database.
        EXPECT_EQ(pBack->next()->objectId(m_pDb.get()), target);
    }
}

TEST_F(XrecordTest, DwgLengthsBeyondTheDataAreRefusedBeforeAllocating)
{
    // The largest positive 32-bit count, two that are negative when read as signed (-1 and the
    // lowest value), and 40, which looks reasonable but is more than the 8 bytes that follow.
    for (std::uint32_t n : {0x7FFFFFFFu, 0xFFFFFFFFu, 0x80000000u, 40u})
    {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::CopyFiler, 27, m_pDb.get());
        w.openWrite(bytes);
        // The qualified call writes the fields of the base class alone, so that the length and the
        // data after it can be made up by hand.
        WzDbXrecord::createObject()->WzDbObject::writeDwgFields(&w);
        w.writeInt32(std::int32_t(n));
        for (int i = 0; i < 8; ++i) w.writeUInt8(1);
        w.closeWrite();
        const WzDbXrecordPtr pRead = addXrecord();
        KindDwgFiler r(WzDbFiler::CopyFiler, 27, m_pDb.get());
        r.openRead(bytes);
        // The failure comes as an exception, not as the returned status that other reads in these
        // tests check.
        EXPECT_EQ(thrownCode([&] { pRead->readDwgFields(&r); }), eObjectImproperlyRead) << n;
        // The buffer must not have been sized by the claimed count: it holds 64 KB at the most
        // when the read gives up.
        EXPECT_LE(implOf(pRead.get())->m_data.length(), 1u << 16);
    }
}

TEST_F(XrecordTest, DxfFilingByVersion)
{
    const WzDbObjectId owned = addClosed();
    for (int version : {16, 21, 23, 27})
    {
        SCOPED_TRACE(version);
        const WzDbXrecordPtr pSource = addXrecord();
        // Neither the default 1 nor the 5 set on the reading side below, so the check can tell
        // where the style came from.
        pSource->setMergeStyle(2);
        const WzResBufPtr pChain =
            chainOf({WzResBuf::newStringBuffer(1, WzString(u"a")), refBuffer(360, owned.handleRef().value()),
                     refBuffer(360, 0xBADBAD), WzResBuf::newDoubleBuffer(40, 2.5)});
        ASSERT_EQ(pSource->setDataChain(pChain.get()), eOk);
        WzDxfGroupFiler f;
        f.setFileVersion(version);
        f.setDatabase(m_pDb.get());
        pSource->writeDxfFields(&f);
        const WzArray<int> codes = f.codes();
        std::vector<int> got(codes.begin(), codes.end());
        // The owner reference to no object is left out.
        std::vector<int> tail = {100, 1, 360, 40};
        // Above 21 the merge style follows the marker: the tail is then 100, 280, 1, 360, 40,
        // otherwise 100, 1, 360, 40.
        if (version > 21) tail.insert(tail.begin() + 1, 280);
        // Guards the subtraction in the next check, which would run off the front of a shorter
        // list.
        ASSERT_GE(got.size(), tail.size());
        // The comparison is made from the end, so the groups that the base class writes before the
        // marker do not matter.
        EXPECT_EQ(std::vector<int>(got.end() - std::ptrdiff_t(tail.size()), got.end()), tail);

        f.rewind();
        const WzDbXrecordPtr pRead = addXrecord();
        pRead->setMergeStyle(5);
        ASSERT_EQ(pRead->readDxfFields(&f), eOk);
        // Reading from DXF gives the UTF-16 form even at version 16, unlike the DWG filing above.
        EXPECT_FALSE(pRead->isClassicForm());
        // Up to 21 there is no 280 to read, and the style already set stays; above it the written
        // 2 replaces the 5.
        EXPECT_EQ(pRead->mergeStyle(), version > 21 ? 2 : 5);
        const WzResBufPtr pBack = pRead->dataChain();
        EXPECT_EQ(codesOf(pBack.get()), (std::vector<int>{1, 360, 40}));
        EXPECT_EQ(pBack->next()->objectId(m_pDb.get()), owned);
    }
    // No 280 after the marker above version 21: merge style 1.
    WzDxfGroupFiler g;
    g.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbXrecord")));
    g.append(WzResBuf::newInt16Buffer(70, 9));
    const WzDbXrecordPtr pRead = addXrecord();
    // Differs from the 1 expected afterwards, so it shows that the read resets the style.
    pRead->setMergeStyle(4);
    ASSERT_EQ(pRead->readDxfFields(&g), eOk);
    EXPECT_EQ(pRead->mergeStyle(), 1);
    // The group right after the marker is not a 280, so it has to be kept as the first item and
    // not be lost to the look for a merge style.
    EXPECT_EQ(codesOf(pRead->dataChain().get()), (std::vector<int>{70}));
}

// Groups of every value kind read from DXF give the items the same buffers
// give through setDataChain; a chunk too long for its length byte is
// reported and skipped, the groups after it still read.
TEST_F(XrecordTest, DxfGroupsOfEveryKindReadAsTheirBuffersStore)
{
    const WzDbObjectId owned = addClosed();
    // Makes a buffer of a code and lets the caller set its value, for the kinds built here without
    // a ready-made function.
    const auto with = [](int code, auto set) {
        WzResBufPtr p = WzResBuf::newBuffer(code);
        set(p.get());
        return p;
    };
    WzArray<std::uint8_t> bytes;
    for (std::uint8_t b : {0x00, 0x7F, 0xFF}) bytes.append(b);
    WzArray<std::uint8_t> tooLong;
    // More than the 255 bytes a chunk may have.
    tooLong.resize(300, 0xAB);
    // Builds new buffers on every call. The filer and the chain each need a set of their own,
    // because chaining changes the links of the buffers.
    const auto makeItems = [&] {
        return std::vector<WzResBufPtr>{
            WzResBuf::newStringBuffer(1, WzString(u"text")),
            WzResBuf::newStringBuffer(300, WzString(u"")),
            WzResBuf::newBoolBuffer(290, true),
            with(280, [](WzResBuf* p) { p->setInt8Value(-3); }),
            WzResBuf::newInt16Buffer(70, -2),
            WzResBuf::newInt32Buffer(90, -70000),
            with(160, [](WzResBuf* p) { p->setInt64Value(-(std::int64_t(1) << 40) - 7); }),
            WzResBuf::newDoubleBuffer(40, -2.5e-300),
            WzResBuf::newDoubleBuffer(50, 1.25),
            WzResBuf::newPointBuffer(10, 1.0, -2.0, 3.5),
            with(310, [&](WzResBuf* p) { p->setBinaryChunkValue(bytes); }),
            with(310, [&](WzResBuf* p) { p->setBinaryChunkValue(tooLong); }),
            refBuffer(340, owned.handleRef().value()),
            refBuffer(360, owned.handleRef().value()),
            WzResBuf::newInt32Buffer(1071, 123456)};
    };
    WzResBufPtr pHead, pTail;
    WzDxfGroupFiler g;
    g.setFileVersion(27);
    g.setDatabase(m_pDb.get());
    g.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbXrecord")));
    // The reader takes this first 280 as the merge style. The 280 among the items comes later and
    // has to stay an item.
    g.append(with(280, [](WzResBuf* p) { p->setInt8Value(1); }));
    for (const WzResBufPtr& p : makeItems()) g.append(p);
    for (const WzResBufPtr& pCopy : makeItems())
    {
        // The long chunk goes to the filer alone. In the chain it would make setDataChain return
        // an error and end the test early.
        if (pCopy->typeCode() == 310 && pCopy->binaryChunkValue().length() > 255) continue;
        if (pTail)
            pTail->setNextBuffer(pCopy.get());
        else
            pHead = pCopy;
        pTail = pCopy;
    }
    const WzDbXrecordPtr pSource = addXrecord();
    ASSERT_EQ(pSource->setDataChain(pHead.get()), eOk);
    const WzDbXrecordPtr pRead = addXrecord();
    m_services.m_codes.clear();
    ASSERT_EQ(pRead->readDxfFields(&g), eOk);
    // One warning for the long chunk and none for the other groups.
    EXPECT_EQ(m_services.m_codes, std::vector<int>{eInvalidGroupCode});
    const WzResBufPtr pWant = pSource->dataChain();
    const WzResBufPtr pGot = pRead->dataChain();
    ASSERT_EQ(codesOf(pGot.get()), codesOf(pWant.get()));
    // The code lists were found equal, so both chains have the same length and no item is left
    // uncompared.
    for (const WzResBuf *a = pGot.get(), *b = pWant.get(); a && b; a = a->next().get(), b = b->next().get())
    {
        SCOPED_TRACE(a->typeCode());
        // The value kind picks the getter. Kinds without a case of their own are compared as
        // handles.
        switch (dxfValueTypeOfGroupCode(a->typeCode()))
        {
        case 1:
        case 2:
        case 11:
        case 12: EXPECT_TRUE(a->stringValue() == b->stringValue()); break;
        case 3: EXPECT_EQ(a->boolValue(), b->boolValue()); break;
        case 4: EXPECT_EQ(a->int8Value(), b->int8Value()); break;
        case 5: EXPECT_EQ(a->int16Value(), b->int16Value()); break;
        case 6: EXPECT_EQ(a->int32Value(), b->int32Value()); break;
        case 18: EXPECT_EQ(a->int64Value(), b->int64Value()); break;
        case 7:
        // Compared exactly, since both sides should hold the same bits and -2.5e-300 would vanish
        // in any tolerance.
        case 8: EXPECT_EQ(a->doubleValue(), b->doubleValue()); break;
        case 9: EXPECT_EQ(a->point3dValue<WzGePoint3d>().distanceTo(b->point3dValue<WzGePoint3d>()), 0.0); break;
        case 10:
        {
            const WzArray<std::uint8_t>& x = a->binaryChunkValue();
            const WzArray<std::uint8_t>& y = b->binaryChunkValue();
            ASSERT_EQ(x.length(), y.length());
            for (std::uint32_t i = 0; i < x.length(); ++i) EXPECT_EQ(x[i], y[i]);
            break;
        }
        default: EXPECT_EQ(a->handleValue(), b->handleValue()); break;
        }
    }
}

// Texts and chunks read from an ASCII DXF file go into the items as the
// file's values: escapes undone, chunks decoded; a text too long for its
// length field and a chunk too long for its length byte are reported and
// left out, the groups after them still read.
TEST_F(XrecordTest, DxfFileTextsAndChunksGoStraightIntoTheItems)
{
    class FileController : public WzDbFilerController
    {
    public:
        FileController() = default;
    };
    // Every group is a line with the code and a line with the value. In the third text ^J stands
    // for a line feed and a caret before a blank for the caret itself; the fourth value is an
    // empty line.
    std::string file = "100\nAcDbXrecord\n280\n     1\n  1\nplain\n  1\ncaret ^J and ^ here\n  1\n\n";
    // 0x8000 is 32,768 characters, one more than the length field takes.
    file += "300\n" + std::string(0x8000, 'x') + "\n";
    // The words at the front are 32 characters long, so the text comes to exactly 32,767.
    file += "  2\nlast text of the largest length " + std::string(0x7FFF - 32, 'y') + "\n";
    // 512 digits make 256 bytes, one too many. The chunk after them has an odd number of digits,
    // and the 70 shows that reading goes on to the end.
    file += "310\nDEADBEEF\n310\n" + std::string(512, 'A') + "\n310\nabc\n 70\n     5\n  0\nEOF\n";
    WzStaticRxObject<FileController> controller;
    WzStreamBufPtr pStream(static_cast<WzStreamBuf*>(newMemoryStream().get()));
    pStream->writeBytes(file.data(), std::uint32_t(file.size()));
    // Writing leaves the position at the end of the stream; the filer has to start at the front.
    pStream->rewind();
    controller.setStream(pStream.get());
    controller.setVersion(27, 0);
    controller.setDatabase(m_pDb.get());
    WzStaticRxObject<WzDbAsciiDxfFilerImpl> filer;
    filer.setController(&controller);

    const WzDbXrecordPtr pRead = addXrecord();
    m_services.m_codes.clear();
    ASSERT_EQ(pRead->readDxfFields(&filer), eOk);
    // One warning for the long text and one for the long chunk.
    EXPECT_EQ(m_services.m_codes, (std::vector<int>{eInvalidGroupCode, eInvalidGroupCode}));
    const WzResBufPtr pGot = pRead->dataChain();
    // The 300 and the long 310 are missing, while the empty text keeps its place as the third
    // item.
    ASSERT_EQ(codesOf(pGot.get()), (std::vector<int>{1, 1, 1, 2, 310, 310, 70}));
    const WzResBuf* p = pGot.get();
    EXPECT_TRUE(p->stringValue() == WzString(u"plain"));
    p = p->next().get();
    EXPECT_TRUE(p->stringValue() == WzString(u"caret \n and ^here"));
    p = p->next().get();
    EXPECT_TRUE(p->stringValue().isEmpty());
    p = p->next().get();
    EXPECT_EQ(p->stringValue().getLength(), 0x7FFF);
    p = p->next().get();
    const auto bytesOf = [](const WzResBuf* q) {
        const WzArray<std::uint8_t>& a = q->binaryChunkValue();
        return Bytes(a.asArrayPtr(), a.asArrayPtr() + a.length());
    };
    EXPECT_EQ(bytesOf(p), (Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
    p = p->next().get();
    // With an odd number of digits the first one stands alone: abc is read as 0A BC.
    EXPECT_EQ(bytesOf(p), (Bytes{0x0A, 0xBC}));
    EXPECT_EQ(p->next()->int16Value(), 5);
}

TEST_F(XrecordTest, DxfLongStringsAreWrittenInPiecesWithAWarning)
{
    const WzDbXrecordPtr p = addXrecord();
    std::u16string text;
    // The letters run on through the alphabet, so a piece that is lost, repeated or out of order
    // changes the joined text.
    for (int i = 0; i < 3000; ++i) text += char16_t(u'a' + i % 26);
    ASSERT_EQ(p->setDataChain(WzResBuf::newStringBuffer(1, WzString(text.c_str())).get()), eOk);
    for (WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
    {
        m_services.m_codes.clear();
        WzDxfGroupFiler f;
        f.setKind(kind);
        f.setDatabase(m_pDb.get());
        p->writeDxfFields(&f);
        std::u16string joined;
        int pieces = 0;
        for (const WzResBufPtr& g : f.groups())
        {
            if (g->typeCode() != 1) continue;
            ++pieces;
            joined += g->stringValue().chars();
            // A file filer gets pieces of 255 characters at most, a copy filer the whole text at
            // once.
            EXPECT_LE(g->stringValue().getLength(), kind == WzDbFiler::FileFiler ? 255 : 3000);
        }
        EXPECT_EQ(joined, text);
        // 3000 characters are 11 pieces of 255, which makes 2805, and a last one of 195.
        EXPECT_EQ(pieces, kind == WzDbFiler::FileFiler ? 12 : 1);
        // The warning comes once for the text, not once for each of its 12 pieces.
        EXPECT_EQ(m_services.m_codes, kind == WzDbFiler::FileFiler ? std::vector<int>{eStringTooLong} : std::vector<int>{});
    }
}

TEST_F(XrecordTest, DxfGroupsTheDataCannotHoldAreReportedAndSkipped)
{
    WzDxfGroupFiler g;
    // At 21 no merge style is expected after the marker, so the data begins with the 70.
    g.setFileVersion(21);
    g.setDatabase(m_pDb.get());
    g.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbXrecord")));
    g.append(WzResBuf::newInt16Buffer(70, 9));
    // 40,000 characters are above the limit of 32,767; the two short groups around it have to be
    // read all the same.
    g.append(WzResBuf::newStringBuffer(1, WzString(std::u16string(40000, u'z').c_str())));
    g.append(WzResBuf::newInt16Buffer(71, 8));
    const WzDbXrecordPtr pRead = addXrecord();
    m_services.m_codes.clear();
    ASSERT_EQ(pRead->readDxfFields(&g), eOk);
    EXPECT_EQ(codesOf(pRead->dataChain().get()), (std::vector<int>{70, 71}));
    EXPECT_EQ(m_services.m_codes, std::vector<int>{eInvalidGroupCode});
}

TEST_F(XrecordTest, AuditResetsAMergeStyleAboveFive)
{
    const WzDbXrecordPtr p = addXrecord();
    // The setter takes a style out of range as it is; it is the audit that finds it.
    p->setMergeStyle(9);
    p->setXlateReferences(true);
    WzAuditInfo info;
    info.setFixErrors(true);
    p->audit(&info);
    EXPECT_EQ(info.errorCount(), 1);
    EXPECT_EQ(info.fixCount(), 1);
    ASSERT_EQ(info.reportLines().size(), 1u);
    EXPECT_EQ(info.reportLines()[0].value, WzString(u"Duplicate record cloning (merge) flag (9)"));
    EXPECT_EQ(info.reportLines()[0].validation, WzString(u"Not 0..5"));
    // The style goes back to the default of 1, not to the nearest valid 5.
    EXPECT_EQ(p->mergeStyle(), 1);
    // The reference switch is kept beside the style and must not be lost when the style is reset.
    EXPECT_TRUE(p->isXlateReferences());
}

TEST_F(XrecordTest, SaveConversionByVersionAndRoundTripSetting)
{
    struct Case
    {
        int version;
        int code;          // the one item
        bool roundTrip;
        bool erased;
        bool proxy;
    };
    // At 16 the record is erased whatever it holds. At 21 a 290 item does not fit: with the
    // round-trip setting on the record becomes a proxy, with it off it is erased. A 280 does fit
    // there, and so does a 290 at 23. A 420 is too new for 23 but stays at 27.
    const Case cases[] = {
        {16, 1, true, true, false},   {21, 290, true, false, true}, {21, 290, false, true, false},
        {21, 280, true, false, false}, {23, 290, true, false, false}, {23, 420, false, true, false},
        {27, 420, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.version) + " code " + std::to_string(c.code));
        m_services.setSAVEROUNDTRIP(c.roundTrip);
        const WzDbXrecordPtr p = addXrecord();
        WzResBufPtr pItem = WzResBuf::newBuffer(c.code);
        if (c.code == 1) pItem->setStringValue(WzString(u"x"));
        if (c.code == 290) pItem->setBoolValue(true);
        if (c.code == 280) pItem->setInt8Value(1);
        if (c.code == 420) pItem->setInt32Value(0x123456);
        ASSERT_EQ(p->setDataChain(pItem.get()), eOk);
        // Version 16 is the exception: the record is erased there although its data counts as
        // compatible, so the erasing does not rest on the item.
        EXPECT_EQ(p->isDataCompatible(c.version), !c.proxy && !(c.erased && c.version >= 17));
        // Taken before the conversion, which may erase the object that the id is asked about
        // afterwards.
        const WzDbObjectId id = p->objectId();
        const WzDbProxyObjectPtr pProxy = implOf(p.get())->convertForSave(p.get(), 1, c.version);
        EXPECT_EQ(id.isErased(), c.erased);
        EXPECT_EQ(bool(pProxy), c.proxy);
        // The proxy notes the version it was made for, which is the one being saved.
        if (pProxy) { EXPECT_EQ(pProxy->proxyData().m_fileVersion, c.version); }
    }
    m_services.setSAVEROUNDTRIP(true);
}

TEST_F(XrecordTest, KeyPathsMakeOrFindNestedDictionaries)
{
    const WzDbObjectId id = addClosed();
    const WzDbObjectPtr pOwner = id.openOrThrow(WzDb::kForWrite);
    WzArray<WzString> keys;
    keys.append(WzString(u"APP"));
    keys.append(WzString(u"SUB"));
    keys.append(WzString(u"DATA"));
    // Without leave to create, a missing path answers null, and the owner does not even get an
    // extension dictionary.
    EXPECT_FALSE(getOrCreateXrecordByPath(pOwner.get(), keys, false, 2));
    EXPECT_TRUE(pOwner->extensionDictionaryId().isNull());
    // Makes the dictionaries for the first two keys and the xrecord under the last one, with the
    // merge style given.
    WzDbXrecordPtr pMade = getOrCreateXrecordByPath(pOwner.get(), keys, true, 3);
    ASSERT_TRUE(pMade);
    EXPECT_EQ(pMade->mergeStyle(), 3);
    const WzDbObjectId madeId = pMade->objectId();
    // Lets go of the record before it is looked up again, since the lookup opens it for writing.
    pMade = nullptr;
    WzDbXrecordPtr pFound = getOrCreateXrecordByPath(pOwner.get(), keys, false, 5);
    ASSERT_TRUE(pFound);
    EXPECT_EQ(pFound->objectId(), madeId);
    // The style passed in counts for a new record alone: the one found keeps its 3 and does not
    // take the 5.
    EXPECT_EQ(pFound->mergeStyle(), 3);
    EXPECT_TRUE(pFound->isWriteEnabled());
    pFound = nullptr;
    // "APP" holds a dictionary: asking for an xrecord there is the wrong class.
    EXPECT_EQ(thrownCode([&] { getOrCreateXrecord(pOwner.get(), WzString(u"APP"), true, 1); }), eNotThatKindOfClass);
    // Cuts the path back to APP and SUB, which exist by now, and ends it in a key that does not.
    keys.setLogicalLength(2);
    keys.append(WzString(u"OTHER"));
    // A path that is there up to its last key still answers null when nothing may be created.
    EXPECT_FALSE(getOrCreateXrecordByPath(pOwner.get(), keys, false, 1));
}
} // namespace xrecord_test
