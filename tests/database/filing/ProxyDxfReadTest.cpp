// A proxy read from DXF groups: the proxy record's sizes, chunks, versions,
// class and references, the refusals of a class the file does not list, and
// a record filed under its own class kept as DXF data that the proxy filer
// gives back group by group.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/ObjectModelFixture.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/WzProxyClass.h"
#include "database/filing/helpers/WzProxyDxfFilers.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxInit.h"
#include "support/WzTestSupport.h"

namespace proxy_dxf_read_test
{
// A controller listing one class, number 500, with an audit report.
class ListingController : public WzDbFilerController
{
public:
    // Just 500 resolves. A group 91 holding 501 or -7 gets null here, and the read then ends with
    // eNoClassId.
    WzRxClass* fileClassForNumber(std::int32_t number) const override
    {
        return number == 500 ? m_pListed.get() : nullptr;
    }
    // The report is borrowed, not owned. Tests point m_pAudit at a local object, so they set it
    // back to null before that object goes out of scope.
    WzDbAuditInfo* auditInfo() const override { return m_pAudit; }
    WzRxClassPtr m_pListed;
    WzDbAuditInfo* m_pAudit = nullptr;
};

// An audit report that keeps what it is told.
class KeepingAudit : public WzDbAuditInfo
{
public:
    // The override stores the text and does no counting itself, so errorCount() and fixCount() in
    // the tests check the base class's bookkeeping.
    void reportError(const WzRxObject*, const WzString& value, const WzString& validation,
                     const WzString& defaultValue) override
    {
        // The three parts are joined with bars so that one string comparison checks value,
        // validation and default together, as in "Proxy Class Id - 501|Invalid|Skip".
        m_lines.push_back(wztest::narrow(value) + "|" + wztest::narrow(validation) + "|" + wztest::narrow(defaultValue));
    }
    std::vector<std::string> m_lines;
};

WzResBufPtr proxyText(int code, const char16_t* text) { return WzResBuf::newStringBuffer(code, WzString(text)); }
WzResBufPtr proxyInt(int code, std::int32_t v) { return WzResBuf::newInt32Buffer(code, v); }
WzResBufPtr proxyShort(int code, std::int16_t v) { return WzResBuf::newInt16Buffer(code, v); }
// Builds one 310 group. The bytes are copied into a WzArray because that is what the chunk setter
// is given. A chunk does not say what it belongs to; the length group read before it decides that.
WzResBufPtr proxyChunk(std::vector<std::uint8_t> bytes)
{
    WzResBufPtr p = WzResBuf::newBuffer(310);
    WzArray<std::uint8_t> a;
    for (std::uint8_t b : bytes) a.append(b);
    p->setBinaryChunkValue(a);
    return p;
}

class ProxyDxfReadTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        // The base suite comes up first, then the result buffers, then the classes, with
        // AcDbEntity ahead of AcDbProxyEntity. The tear-down undoes these steps in exactly the
        // reverse order, so a class added here must be added there too, at the mirrored place.
        ObjectModelTest::SetUpTestSuite();
        WzResBuf::rxInit();
        for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbProxyEntity, WzDbClass::AcDbProxyObject})
            wzDbRegisterClass(id);
    }
    static void TearDownTestSuite()
    {
        for (WzDbClass::Id id : {WzDbClass::AcDbProxyObject, WzDbClass::AcDbProxyEntity, WzDbClass::AcDbEntity})
            wzDbUnregisterClass(id);
        WzResBuf::rxUninit();
        ObjectModelTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        // The base set-up has to run first, since m_pDb is handed to the filer below.
        ObjectModelTest::SetUp();
        m_pListed = WzRxObjectImpl<WzProxyClass>::createObject();
        // The name matters to the last test, which files a record under the subclass marker
        // "MyThing".
        m_pListed->setClassName(WzString(u"MyThing"));
        // Fixture and controller point at the same class object, which lets a test compare the
        // class found by number 500 with m_pListed by address.
        m_controller.m_pListed = WzRxClassPtr(m_pListed.get());
        m_filer.setDatabase(m_pDb.get());
        // Version 27 stands for the file. The data can carry its own version in group 95; without
        // that group the last test finds 27 in the proxy data.
        m_filer.setFileVersion(27);
        m_filer.setController(&m_controller);
    }
    WzDxfGroupFiler m_filer;
    WzStaticRxObject<ListingController> m_controller;
    WzProxyClassPtr m_pListed;
};

TEST_F(ProxyDxfReadTest, RecordGroupsFillDataGraphicsVersionsAndReferences)
{
    const WzDbObjectId a = addClosed(), b = addClosed();
    // The two codes differ on purpose: a 340 reference has to come back as type 1 and a 360
    // reference as type 3.
    WzResBufPtr refA = WzResBuf::newBuffer(340), refB = WzResBuf::newBuffer(360);
    refA->setObjectId(a);
    refB->setObjectId(b);
    // The order of the groups carries meaning. Group 92 announces 3 graphics bytes and the chunk
    // after it supplies them; group 93 announces 12 data bits and the next two chunks are joined
    // for them. Group 95 packs two numbers: (3 << 16) | 25 gives version 25 from the low half and
    // maintenance 3 from the high half.
    for (const WzResBufPtr& g :
         {proxyText(100, u"AcDbEntity"), proxyText(100, u"AcDbProxyEntity"), proxyInt(90, 498), proxyInt(91, 500),
          proxyInt(95, (3 << 16) | 25), proxyShort(70, 0), proxyInt(92, 3), proxyChunk({1, 2, 3}),
          proxyInt(93, 12), proxyChunk({0xAB}), proxyChunk({0xCD}), refA, refB, proxyInt(94, 0)})
        m_filer.append(g);
    const WzDbProxyEntityPtr p = WzDbProxyEntity::createObject();
    ASSERT_EQ(p->readDxfFields(&m_filer), eOk);
    const WzDbProxyData& data = p->proxyData();
    EXPECT_EQ(data.m_pClass.get(), m_pListed.get());
    EXPECT_EQ(data.m_fileVersion, 25);
    EXPECT_EQ(data.m_maintenance, 3);
    EXPECT_FALSE(data.m_bDxfData);
    // Twelve bits of the two chunks; the chunks after 92 are the graphics.
    EXPECT_EQ(data.m_data.bitCount(), 12u);
    // Twelve bits need two bytes, so both stay, and the second is kept as 0xCD with its unused low
    // four bits unmasked.
    EXPECT_EQ(std::vector<std::uint8_t>(data.m_data.bytes().begin(), data.m_data.bytes().end()),
              (std::vector<std::uint8_t>{0xAB, 0xCD}));
    std::uint32_t n = 0;
    // The graphics are stored with the entity's implementation object and not in the proxy data,
    // hence the way through getImpl. The call also sets n to the byte count.
    const std::uint8_t* pGraphics =
        static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p.get()))->graphicsData(n);
    // This must stop the test on a mismatch, because the next line reads three bytes through the
    // pointer.
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(std::vector<std::uint8_t>(pGraphics, pGraphics + 3), (std::vector<std::uint8_t>{1, 2, 3}));
    // The closing group 94 adds no reference, so the length is 2 and the entries keep the order in
    // which they were filed.
    ASSERT_EQ(data.m_references.length(), 2u);
    EXPECT_EQ(data.m_references[0].m_id, a);
    EXPECT_EQ(int(data.m_references[0].m_type), 1);
    EXPECT_EQ(data.m_references[1].m_id, b);
    EXPECT_EQ(int(data.m_references[1].m_type), 3);
}

TEST_F(ProxyDxfReadTest, TextOfNewerDataIsTakenOutOfTheBitsOfOlderFiles)
{
    // Data of version 27 in a 2004 file holds its string part inside the
    // bits: it is split out. A 2007 file, data of version 25 and bits whose
    // end is no string part keep the bits as they are.
    WzBitBuffer strings;
    {
        WzDwgR21Stream t;
        t.openWrite(strings.bytes());
        t.writeString(WzString(u"abc"));
        // The end bit is taken while the stream is still open. The byte array alone cannot give
        // this length, as the last byte may be partly used.
        strings.setBitCount(t.endBit());
        t.closeWrite();
    }
    WzBitBuffer bits;
    {
        WzDwgStream d;
        d.openWrite(bits.bytes());
        d.writeInt32(42);
        bits.setBitCount(d.endBit());
        d.closeWrite();
    }
    // The length is saved before the string part is appended, since appending makes bits longer.
    // It is the length the data must shrink back to after a split.
    const std::uint64_t own = bits.bitCount();
    WzBitBuffer::appendStringPart(bits, strings);
    struct Case
    {
        int fileVersion, dataVersion;
        bool split;
    };
    // The first two cases pair a file version below 27 with data of 27 or more and expect a split.
    // The other two each break one half of that condition: 27 with 27 has a file that is new
    // enough, and 23 with 25 has data that is too old.
    for (const Case& c : {Case{23, 27, true}, Case{25, 28, true}, Case{27, 27, false}, Case{23, 25, false}})
    {
        SCOPED_TRACE(c.fileVersion * 100 + c.dataVersion);
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(c.fileVersion);
        f.setController(&m_controller);
        WzResBufPtr chunk = WzResBuf::newBuffer(310);
        chunk->setBinaryChunkValue(bits.bytes());
        // Group 93 passes the exact bit count, not the byte count times eight. The string part is
        // found from the end of the bits, so padding counted as data would hide it.
        for (const WzResBufPtr& g : {proxyText(100, u"AcDbProxyObject"), proxyInt(91, 500), proxyInt(95, c.dataVersion),
                                     proxyInt(93, std::int32_t(bits.bitCount())), chunk})
            f.append(g);
        const WzDbProxyObjectPtr q = WzDbProxyObject::createObject();
        ASSERT_EQ(q->readDxfFields(&f), eOk);
        const WzDbProxyData& data = q->proxyData();
        // In a split the two counts are the lengths measured before joining, so whatever the
        // joining added belongs to neither part. Without a split everything stays in m_data and
        // m_strings is empty.
        EXPECT_EQ(data.m_data.bitCount(), c.split ? own : bits.bitCount());
        EXPECT_EQ(data.m_strings.bitCount(), c.split ? strings.bitCount() : 0u);
    }
    // Bits that end in a set flag without room for a size word stay whole.
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.setFileVersion(23);
    f.setController(&m_controller);
    // Versions 23 and 27 are those of the first split case, so nothing but the bits can prevent
    // the split here. The last of the 8 bits is set like a string flag, but just 7 bits stand
    // before it.
    for (const WzResBufPtr& g : {proxyText(100, u"AcDbProxyObject"), proxyInt(91, 500), proxyInt(95, 27),
                                 proxyInt(93, 8), proxyChunk({0xFF})})
        f.append(g);
    const WzDbProxyObjectPtr q = WzDbProxyObject::createObject();
    ASSERT_EQ(q->readDxfFields(&f), eOk);
    EXPECT_EQ(q->proxyData().m_data.bitCount(), 8u);
    EXPECT_EQ(q->proxyData().m_strings.bitCount(), 0u);
}

TEST_F(ProxyDxfReadTest, BitCountsPastTheBytesAndUnknownClassesAreRefused)
{
    // More bits declared than bytes given: only the bytes count (a recover
    // read reports the cut).
    for (const WzResBufPtr& g : {proxyText(100, u"AcDbProxyObject"), proxyInt(91, 500), proxyInt(93, 4000),
                                 proxyChunk({7, 8})})
        m_filer.append(g);
    const WzDbProxyObjectPtr p = WzDbProxyObject::createObject();
    ASSERT_EQ(p->readDxfFields(&m_filer), eOk);
    EXPECT_EQ(p->proxyData().m_data.bitCount(), 16u);
    EXPECT_EQ(p->proxyData().m_data.bytes().length(), 2u);
    // 17 is one bit more than the two bytes hold and tests the exact limit; 1000000 is far beyond
    // it. The bytes come in two chunks, so the limit of 16 must be taken from their sum.
    for (std::int32_t bits : {17, 1000000})
    {
        SCOPED_TRACE(bits);
        // A new report for each count keeps the expected totals at one error and one fix.
        KeepingAudit audit;
        m_controller.m_pAudit = &audit;
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(27);
        f.setController(&m_controller);
        for (const WzResBufPtr& g : {proxyText(100, u"AcDbProxyObject"), proxyInt(91, 500), proxyInt(93, bits),
                                     proxyChunk({7}), proxyChunk({8})})
            f.append(g);
        const WzDbProxyObjectPtr q = WzDbProxyObject::createObject();
        ASSERT_EQ(q->readDxfFields(&f), eOk);
        EXPECT_EQ(q->proxyData().m_data.bitCount(), 16u);
        EXPECT_EQ(q->proxyData().m_data.bytes().length(), 2u);
        EXPECT_EQ(audit.errorCount(), 1);
        EXPECT_EQ(audit.fixCount(), 1);
        // The entry names the declared count and the corrected one, for example "Proxy data bits
        // 17|Invalid|Set to 16".
        EXPECT_EQ(audit.m_lines,
                  std::vector<std::string>{"Proxy data bits " + std::to_string(bits) + "|Invalid|Set to 16"});
        // The report ends with this pass of the loop while the controller lives on, so the pointer
        // is cleared.
        m_controller.m_pAudit = nullptr;
    }

    struct Case
    {
        const char* what;
        // The one group that differs between the cases; the rest of the record is the same and
        // well formed.
        WzResBufPtr classGroup;
        const char* audited;  // the report's entry, or none
    };
    // All four cases end in the same result code, but a number that finds no class is also
    // reported, while an unknown name or a missing class is not. The last case puts a 90 group in
    // the class group's place, so the record has neither a 91 nor a 1.
    const Case cases[] = {
        {"number not listed", proxyInt(91, 501), "Proxy Class Id - 501|Invalid|Skip"},
        {"number below the list", proxyInt(91, -7), "Proxy Class Id - -7|Invalid|Skip"},
        {"name not listed", proxyText(1, u"NoSuchClass"), nullptr},
        {"no class at all", proxyInt(90, 499), nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        KeepingAudit audit;
        m_controller.m_pAudit = &audit;
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(27);
        f.setController(&m_controller);
        for (const WzResBufPtr& g : {proxyText(100, u"AcDbProxyObject"), c.classGroup, proxyInt(93, 8), proxyChunk({1})})
            f.append(g);
        const WzDbProxyObjectPtr q = WzDbProxyObject::createObject();
        EXPECT_EQ(q->readDxfFields(&f), eNoClassId);
        EXPECT_EQ(audit.errorCount(), c.audited ? 1 : 0);
        EXPECT_EQ(audit.fixCount(), c.audited ? 1 : 0);
        // A null entry means an empty report, so the list is compared with an empty vector.
        EXPECT_EQ(audit.m_lines, c.audited ? std::vector<std::string>{c.audited} : std::vector<std::string>());
        m_controller.m_pAudit = nullptr;
    }
}

TEST_F(ProxyDxfReadTest, RecordOfItsOwnClassIsKeptAsDxfDataAndReadBackByTheProxyFiler)
{
    const WzDbObjectId owner = addClosed();
    WzResBufPtr ref = WzResBuf::newBuffer(330);
    ref->setObjectId(owner);
    // The first marker is the record's own class name and not a proxy class name, and that makes
    // the read keep the groups as DXF data. The values cover a real, text beyond ASCII, a
    // reference and a short integer. No group 91 is present, which is why the class is set on the
    // proxy before reading.
    const std::vector<WzResBufPtr> groups = {proxyText(100, u"MyThing"), WzResBuf::newDoubleBuffer(40, -2.5),
                                             proxyText(1, u"Gr\u00FC\u00DFe"), ref, proxyShort(70, 7)};
    for (const WzResBufPtr& g : groups) m_filer.append(g);
    const WzDbProxyObjectPtr p = WzDbProxyObject::createObject();
    // The class the record was filed under is known before the groups.
    p->proxyData().m_pClass = WzRxClassPtr(m_pListed.get());
    ASSERT_EQ(p->readDxfFields(&m_filer), eOk);
    WzDbProxyData& data = p->proxyData();
    EXPECT_TRUE(data.m_bDxfData);
    // With no group 95 in the record, the version kept is the filer's own.
    EXPECT_EQ(data.m_fileVersion, 27);

    WzProxy2OrigDxfFiler back;
    back.openForReading(m_pDb.get(), data);
    // Each value is read after its code has been fetched, in filing order. The subclass marker
    // comes back as an ordinary first group.
    EXPECT_EQ(back.nextGroupCode(), 100);
    EXPECT_EQ(wztest::narrow(back.readStringValue()), "MyThing");
    EXPECT_EQ(back.nextGroupCode(), 40);
    // -2.5 has an exact binary form, so a plain equality test is enough.
    EXPECT_EQ(back.readDouble(), -2.5);
    EXPECT_EQ(back.nextGroupCode(), 1);
    EXPECT_TRUE(back.readStringValue() == WzString(u"Gr\u00FC\u00DFe"));
    EXPECT_EQ(back.nextGroupCode(), 330);
    EXPECT_EQ(back.readObjectId(), owner);
    EXPECT_EQ(back.nextGroupCode(), 70);
    EXPECT_EQ(back.readInt16(), 7);
    // The end is reached once the value of the last group has been read, which shows that nothing
    // was added after the filed groups.
    EXPECT_TRUE(back.atEndOfObject());
}
} // namespace proxy_dxf_read_test
