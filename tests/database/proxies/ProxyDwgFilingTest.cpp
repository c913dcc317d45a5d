// Proxies made by hand: the operations their class's proxy flags gate (209
// when refused), the merge style of proxy objects, the proxy's whole state
// through in-memory filers, and stored proxy records of DWG files (the R14
// header, the R2000 header with data-is-DXF, a class the file does not
// list, the record of an unknown class read raw).

#include <gtest/gtest.h>

#include "../ObjectModelFixture.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/WzProxyClass.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/proxies/WzDbProxyEntityImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzRxClassesDictionaryImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/values/WzResBuf.h"
#include "tests/support/WzTestSupport.h"

namespace proxy_dwg_filing_test
{
// The kind, version and database come from the constructor, so a test can pose as any filer over a
// plain byte array. The database pointer is held raw and is not owned, so the database must
// outlive the filer.
class ProxyTestFiler : public WzDwgStream
{
public:
    ProxyTestFiler(int version, Kind kind, WzDbDatabase* pDb) : m_version(version), m_kind(kind), m_pDb(pDb) {}
    Kind kind() const override { return m_kind; }
    WzDbDatabase* database() const override { return m_pDb; }
    int fileVersion(int* pMaint) const override
    {
        // Callers may pass null when they don't want the maintenance number. The fixed 3 is what
        // RecordOfAnUnknownClassIsKeptRaw later expects in a proxy whose versions come from the
        // filer.
        if (pMaint) *pMaint = 3;
        return m_version;
    }

private:
    int m_version;
    Kind m_kind;
    WzDbDatabase* m_pDb;
};

// Builds the class description that a proxy points to through m_pClass. The local pointer is gone
// on return, so the returned one has to keep the class alive by itself.
WzRxClassPtr proxyClassNamed(const char16_t* name, std::uint32_t flags, bool entity)
{
    WzSmartPtr<WzProxyClass> p = WzRxObjectImpl<WzProxyClass>::createObject();
    p->setClassName(WzString(name));
    p->setProxyFlags(flags);
    p->setIsAnEntity(entity);
    // The DXF name differs from the class name on purpose: "Gated" gives "DXF_Gated". A proxy that
    // returned one name for the other would fail the name checks.
    p->setDxfName(WzString(u"DXF_") + WzString(name));
    p->setApplicationName(WzString(u"Test application"));
    return WzRxClassPtr(p.get());
}

class ProxyDwgFilingTest : public ObjectModelTest
{
protected:
    // This hides the base fixture's static function of the same name, so the base must be called
    // explicitly, and first. TearDownTestSuite undoes the steps in exactly the reverse order; a
    // step added here needs its counterpart there.
    static void SetUpTestSuite()
    {
        ObjectModelTest::SetUpTestSuite();
        WzResBuf::rxInit();
        // Base class first: WzDbProxyEntity derives from WzDbEntity, so AcDbEntity is registered
        // ahead of it and unregistered after it.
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
};

TEST_F(ProxyDwgFilingTest, ProxyFlagsGateTheOperations)
{
    // The two extremes: no operation bit at all, and 1023 = 0x3FF, the ten lowest bits all set.
    for (std::uint32_t flags : {0u, 1023u})
    {
        SCOPED_TRACE(flags);
        WzDbProxyEntityPtr p = WzDbProxyEntity::createObject();
        p->proxyData().m_pClass = proxyClassNamed(u"Gated", flags, true);
        m_pDb->addObject(p.get());
        const bool allowed = flags != 0;
        EXPECT_EQ(wztest::narrow(p->proxiedClassName()), "Gated");
        EXPECT_EQ(wztest::narrow(p->proxiedDxfName()), "DXF_Gated");
        EXPECT_EQ(wztest::narrow(p->applicationDescription()), "Test application");
        // Only this one code counts as a refusal. A setter that fails for some other reason still
        // passes as "not refused"; erase alone is also required to return eOk.
        auto refused = [&](WzResult r) { return r == eNotAllowedForThisProxy; };
        WzCmColor red;
        red.setColorIndex(1);
        // With flags 0, allowed is false and each call must be refused; with 1023 the same lines
        // demand the opposite.
        EXPECT_EQ(refused(p->setColor(red)), !allowed);
        EXPECT_EQ(refused(p->setColorIndex(3)), !allowed);
        EXPECT_EQ(refused(p->setLayer(WzString(u"0"))), !allowed);
        EXPECT_EQ(refused(p->setLinetypeScale(2.0)), !allowed);
        EXPECT_EQ(refused(p->setVisibility(1)), !allowed);
        EXPECT_EQ(refused(p->subTransformBy(WzGeMatrix3d::kIdentity)), !allowed);
        // Erasing comes last, so that the setters above act on a proxy that is not erased. The
        // result is kept because it is checked twice and a second call would meet an object in
        // another state.
        const WzResult erased = p->erase();
        EXPECT_EQ(refused(erased), !allowed);
        EXPECT_EQ(erased == eOk, allowed);
    }
    // Proxy objects: erasing, and the merge style of their flags.
    struct Case
    {
        std::uint32_t flags;
        int mergeStyle;
        bool erases;
    };
    // Bit 0x100 gives style 2 even when 0x200 is set too (0x300), 0x200 alone gives 4, and neither
    // gives 1. Erasing depends on the lowest bit, which only 0x101 has.
    for (const Case& c : {Case{0x300, 2, false}, Case{0x200, 4, false}, Case{0, 1, false}, Case{0x101, 2, true}})
    {
        WzDbProxyObjectPtr p = WzDbProxyObject::createObject();
        p->proxyData().m_pClass = proxyClassNamed(u"GatedObject", c.flags, false);
        m_pDb->addObject(p.get());
        // The flags are printed in decimal on failure, so the first case shows up as 768.
        EXPECT_EQ(p->mergeStyle(), c.mergeStyle) << c.flags;
        EXPECT_EQ(wztest::narrow(p->proxiedDxfName()), "DXF_GatedObject");
        EXPECT_EQ(wztest::narrow(p->applicationDescription()), "Test application");
        EXPECT_EQ(p->erase() == eOk, c.erases) << c.flags;
    }
}

TEST_F(ProxyDwgFilingTest, InMemoryFilersCarryTheWholeProxy)
{
    // Class by name, versions, data, string data and references of each kind.
    const WzRxClassPtr pClass = proxyClassNamed(u"KeptByName", 0x81, false);
    // The class has to be in the drawing's dictionary before anything is read back: the check
    // below compares pointers, so the reader must find this very class by its name and not make a
    // similar one.
    m_pDb->drawingClasses().appendUnindexed(WzString(u"KeptByName"), pClass.get());
    WzDbProxyObjectPtr p = WzDbProxyObject::createObject();
    WzDbProxyData& data = p->proxyData();
    data.m_pClass = pClass;
    data.m_fileVersion = 27;
    data.m_maintenance = 9;
    data.m_bDxfData = true;
    for (std::uint8_t b : {0xDE, 0xAD, 0xBE}) data.m_data.bytes().append(b);
    // 21 bits in three bytes leave three bits of the last byte outside the count. The check for
    // 0xBE after reading covers them as well, so whole bytes must travel, not just the counted
    // bits.
    data.m_data.setBitCount(21);
    data.m_strings.bytes().append(0x42);
    data.m_strings.setBitCount(8);
    for (int kind = 0; kind < 4; ++kind)
    {
        WzDbProxyReference r;
        r.m_type = WzDb::ReferenceType(kind);
        // Type 1 carries a null id, so a null reference must keep its type and its place in the
        // list. The others get ids for handles 0x40, 0x42 and 0x43, for which this test adds no
        // objects.
        r.m_id = kind == 1 ? WzDbObjectId() : m_pDb->getObjectId(true, WzDbHandle(0x40 + kind));
        data.m_references.append(r);
    }
    for (WzDbFiler::Kind kind : {WzDbFiler::CopyFiler, WzDbFiler::UndoFiler, WzDbFiler::WblockCloneFiler})
    {
        SCOPED_TRACE(kind);
        WzUInt8Array bytes;
        ProxyTestFiler w(33, kind, m_pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        w.closeWrite();
        WzDbProxyObjectPtr back = WzDbProxyObject::createObject();
        ProxyTestFiler r(33, kind, m_pDb.get());
        r.openRead(bytes);
        // An assertion that stops the test, since the field checks below mean nothing after a
        // failed read. The length check further down stops it too, before the loop indexes the
        // array.
        ASSERT_EQ(back->readDwgFields(&r), eOk);
        const WzDbProxyData& b = back->proxyData();
        EXPECT_EQ(b.m_pClass.get(), pClass.get());
        EXPECT_EQ(b.m_fileVersion, 27);
        EXPECT_EQ(b.m_maintenance, 9);
        EXPECT_TRUE(b.m_bDxfData);
        EXPECT_EQ(b.m_data.bitCount(), 21u);
        EXPECT_EQ(b.m_data.bytes()[2], 0xBE);
        EXPECT_EQ(b.m_strings.bitCount(), 8u);
        ASSERT_EQ(b.m_references.length(), 4u);
        for (std::uint32_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ(b.m_references[k].m_type, data.m_references[k].m_type);
            EXPECT_EQ(b.m_references[k].m_id, data.m_references[k].m_id);
        }
    }
    // A count of references past the data ends in the filer's error.
    WzUInt8Array bytes;
    ProxyTestFiler w(33, WzDbFiler::CopyFiler, m_pDb.get());
    w.openWrite(bytes);
    // The qualified call bypasses the proxy's override and writes only the base object's part. The
    // proxy's own fields then follow by hand, in the order and widths in which readDwgFields takes
    // them; a change of that layout has to be repeated here.
    p->WzDbObject::writeDwgFields(&w);
    w.writeBool(false);
    w.writeBool(false);
    w.writeString(WzString());
    w.writeInt16(27);
    w.writeInt32(0);
    for (int k = 0; k < 4; ++k) w.writeInt32(0);
    // Announces 2147483647 references and then ends the stream, so the reader runs out of data
    // while taking them. It must throw a WzError, not return a result code.
    w.writeInt32(0x7FFFFFFF);
    w.closeWrite();
    WzDbProxyObjectPtr back = WzDbProxyObject::createObject();
    ProxyTestFiler r(33, WzDbFiler::CopyFiler, m_pDb.get());
    r.openRead(bytes);
    EXPECT_THROW(back->readDwgFields(&r), WzError);
}

// A proxy object and a proxy entity, every part of the proxy's state set,
// through every in-memory filer kind at releases on both sides of the 2018
// change of the version fields: each comes back field by field.
TEST_F(ProxyDwgFilingTest, ProxyFieldsThroughEveryFilerKind)
{
    const WzRxClassPtr pClass = proxyClassNamed(u"EveryKind", 0x81, false);
    m_pDb->drawingClasses().appendUnindexed(WzString(u"EveryKind"), pClass.get());
    // One filler for both the object and the entity, so that the comparison below is the same for
    // the two and any difference comes from their own filing code.
    const auto fill = [&](WzDbProxyData& data) {
        data.m_pClass = pClass;
        data.m_bWrapper = true;
        data.m_fileVersion = 27;
        data.m_maintenance = 9;
        data.m_bDxfData = true;
        for (std::uint8_t b : {0xDE, 0xAD, 0xBE, 0x01}) data.m_data.bytes().append(b);
        // Only three bits of the fourth byte are counted, and 13 bits of the strings use five of
        // the second byte. The byte arrays are later compared whole, so the uncounted bits must
        // survive too.
        data.m_data.setBitCount(27);
        for (std::uint8_t b : {0x42, 0x43}) data.m_strings.bytes().append(b);
        data.m_strings.setBitCount(13);
        for (int kind = 0; kind < 4; ++kind)
        {
            WzDbProxyReference r;
            // Types run 3, 2, 1, 0 while the handles rise, so a reader that took the position in
            // the list for the type would be caught. The null id falls on kind 2, which is type 1.
            r.m_type = WzDb::ReferenceType(3 - kind);
            r.m_id = kind == 2 ? WzDbObjectId() : m_pDb->getObjectId(true, WzDbHandle(0x50 + kind));
            data.m_references.append(r);
        }
    };
    WzDbProxyObjectPtr pObject = WzDbProxyObject::createObject();
    fill(pObject->proxyData());
    WzDbProxyEntityPtr pEntity = WzDbProxyEntity::createObject();
    fill(pEntity->proxyData());
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
    };
    // Each pair runs once for the object and once for the entity: eight cases, sixteen round
    // trips. Writer and reader always share kind and version, as the layout depends on them.
    const Case cases[] = {{WzDbFiler::CopyFiler, 21},       {WzDbFiler::CopyFiler, 33},
                          {WzDbFiler::UndoFiler, 23},       {WzDbFiler::UndoFiler, 33},
                          {WzDbFiler::IdFiler, 27},         {WzDbFiler::PageFiler, 25},
                          {WzDbFiler::DeepCloneFiler, 31},  {WzDbFiler::WblockCloneFiler, 19}};
    for (const Case& c : cases)
        for (const bool entity : {false, true})
        {
            SCOPED_TRACE(::testing::Message() << c.kind << " " << c.version << (entity ? " entity" : " object"));
            // The two proxy classes are unrelated pointer types, so one branch must be cast to the
            // common base for the conditional to compile. The filing calls then go through the
            // virtual functions.
            const WzDbObject* pFrom = entity ? static_cast<const WzDbObject*>(pEntity.get()) : pObject.get();
            WzUInt8Array bytes;
            ProxyTestFiler w(c.version, c.kind, m_pDb.get());
            w.openWrite(bytes);
            pFrom->writeDwgFields(&w);
            w.closeWrite();
            WzDbProxyObjectPtr backObject = WzDbProxyObject::createObject();
            WzDbProxyEntityPtr backEntity = WzDbProxyEntity::createObject();
            WzDbObject* pTo = entity ? static_cast<WzDbObject*>(backEntity.get()) : backObject.get();
            ProxyTestFiler r(c.version, c.kind, m_pDb.get());
            r.openRead(bytes);
            ASSERT_EQ(pTo->readDwgFields(&r), eOk);
            // Only the padding of the last byte may remain. A field that is written but not read
            // back, if it takes eight bits or more, fails here even when all the compared members
            // agree.
            EXPECT_LT(r.bitsLeft(), 8u);
            const WzDbProxyData& a = entity ? pEntity->proxyData() : pObject->proxyData();
            const WzDbProxyData& b = entity ? backEntity->proxyData() : backObject->proxyData();
            EXPECT_EQ(b.m_pClass.get(), pClass.get());
            EXPECT_EQ(b.m_bWrapper, a.m_bWrapper);
            EXPECT_EQ(b.m_bDxfData, a.m_bDxfData);
            EXPECT_EQ(b.m_fileVersion, a.m_fileVersion);
            EXPECT_EQ(b.m_maintenance, a.m_maintenance);
            EXPECT_EQ(b.m_data.bitCount(), a.m_data.bitCount());
            EXPECT_TRUE(b.m_data.bytes() == a.m_data.bytes());
            EXPECT_EQ(b.m_strings.bitCount(), a.m_strings.bitCount());
            EXPECT_TRUE(b.m_strings.bytes() == a.m_strings.bytes());
            ASSERT_EQ(b.m_references.length(), a.m_references.length());
            for (std::uint32_t k = 0; k < a.m_references.length(); ++k)
            {
                EXPECT_EQ(b.m_references[k].m_type, a.m_references[k].m_type);
                EXPECT_EQ(b.m_references[k].m_id, a.m_references[k].m_id);
            }
        }
}

// A proxy object's record through DXF group filers of file and bag kind at
// the releases that change its groups (95 from 2000, the string bits apart
// from 2007, 64-bit sizes from 2010, 71 and 97 from 2018): class, versions,
// data and string bits and references come back.
TEST_F(ProxyDwgFilingTest, ProxyDxfFieldsThroughEveryFilerKind)
{
    const WzRxClassPtr pClass = proxyClassNamed(u"ByDxf", 0x81, false);
    m_pDb->drawingClasses().putAt(WzString(u"ByDxf"), pClass.get());
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
        // The version the data itself was saved in, apart from the version of the filer. Where the
        // two differ, as in 23 and 21 or 33 and 31, the test shows that the reader does not put
        // the filer's version in its place.
        int dataVersion;
        bool strings;
    };
    // Separate string bits are set only for data versions from 27 up; the cases with 21 and 23
    // leave that buffer empty and expect a count of 0 back.
    const Case cases[] = {{WzDbFiler::FileFiler, 23, 21, false}, {WzDbFiler::FileFiler, 27, 27, true},
                          {WzDbFiler::FileFiler, 29, 29, true},  {WzDbFiler::FileFiler, 33, 33, true},
                          {WzDbFiler::BagFiler, 25, 23, false},  {WzDbFiler::BagFiler, 33, 31, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.kind << " " << c.version);
        WzDbProxyObjectPtr p = WzDbProxyObject::createObject();
        WzDbProxyData& data = p->proxyData();
        data.m_pClass = pClass;
        data.m_fileVersion = c.dataVersion;
        data.m_maintenance = 4;
        for (std::uint8_t b : {0x12, 0x34, 0x56, 0x78, 0x9A}) data.m_data.bytes().append(b);
        // Four full bytes and five bits of 0x9A, so the bit count cannot be recovered from the
        // number of bytes and has to be carried by the groups.
        data.m_data.setBitCount(37);
        if (c.strings)
        {
            for (std::uint8_t b : {0x42, 0x43}) data.m_strings.bytes().append(b);
            data.m_strings.setBitCount(16);
        }
        for (int kind = 0; kind < 4; ++kind)
        {
            WzDbProxyReference r;
            r.m_type = WzDb::ReferenceType(kind);
            r.m_id = m_pDb->getObjectId(true, WzDbHandle(0x60 + kind));
            data.m_references.append(r);
        }
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        // Version, kind and database must be set before writing, because they decide which groups
        // the proxy puts out.
        f.setFileVersion(c.version);
        f.setKind(c.kind);
        p->writeDxfFields(&f);
        // The same filer serves for reading, so it goes back to the first group; its version and
        // kind stay as they were for writing.
        f.seek(0, 0);
        WzDbProxyObjectPtr back = WzDbProxyObject::createObject();
        ASSERT_EQ(back->readDxfFields(&f), eOk);
        const WzDbProxyData& b = back->proxyData();
        EXPECT_EQ(b.m_pClass.get(), pClass.get());
        EXPECT_FALSE(b.m_bDxfData);
        EXPECT_EQ(b.m_fileVersion, c.dataVersion);
        EXPECT_EQ(b.m_maintenance, 4);
        EXPECT_EQ(b.m_data.bitCount(), 37u);
        EXPECT_TRUE(b.m_data.bytes() == data.m_data.bytes());
        EXPECT_EQ(b.m_strings.bitCount(), c.strings ? 16u : 0u);
        ASSERT_EQ(b.m_references.length(), 4u);
        for (std::uint32_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ(b.m_references[k].m_type, data.m_references[k].m_type);
            EXPECT_EQ(b.m_references[k].m_id, data.m_references[k].m_id);
        }
    }
}

TEST_F(ProxyDwgFilingTest, StoredProxyHeadersByFileVersion)
{
    const WzRxClassPtr pListed = proxyClassNamed(u"ListedClass", 1, false);
    // DWG files number their own classes from 500, so this entry is the one that number 500 in the
    // records below must lead to.
    m_pDb->drawingClasses().appendUnindexed(WzString(u"ListedClass"), pListed.get());
    struct Case
    {
        int version;
        bool dxfData;
    };
    // Version 21 stores no DXF flag, yet the reader must report DXF data for it. From 23 on the
    // flag is in the record, and 23 is tried with both values.
    for (const Case& c : {Case{21, true}, Case{23, false}, Case{23, true}, Case{25, false}})
    {
        SCOPED_TRACE(c.version);
        WzUInt8Array bytes;
        ProxyTestFiler w(c.version, WzDbFiler::FileFiler, m_pDb.get());
        w.openWrite(bytes);
        WzDbProxyObjectPtr pBase = WzDbProxyObject::createObject();
        pBase->WzDbObject::writeDwgFields(&w);
        if (c.version <= 21)
        {
            w.writeInt32(499);
            w.writeInt32(500);
        }
        else
        {
            w.writeInt32(c.dxfData ? 7 : 500);  // replaced by the second number when DXF
            // Versions above 23 hold the class name as well, behind a "cn:" prefix. Only the case
            // with 25 gets here, and name and number point to the same class.
            if (c.version > 23) w.writeString(WzString(u"cn:ListedClass"));
            // The low word is the version of the data, 23, and the high word is 2. In the case
            // with file version 25 the proxy must still report 23, so the number comes from the
            // record and not from the filer.
            w.writeInt32((2 << 16) | 23);
            w.writeBool(c.dxfData);
            if (c.dxfData)
            {
                w.writeInt32(499);
                w.writeInt32(500);
            }
        }
        // Thirteen bits, 1001001001001, stand in for the class's data. The first one is set, so
        // the test for 0x80 below shows that the data starts at the top bit of its own buffer,
        // wherever the header ended in the stream.
        for (int k = 0; k < 13; ++k) w.writeBool((k % 3) == 0);
        w.closeWrite();
        WzDbProxyObjectPtr p = WzDbProxyObject::createObject();
        ProxyTestFiler r(c.version, WzDbFiler::FileFiler, m_pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(p->readDwgFields(&r), eOk);
        const WzDbProxyData& data = p->proxyData();
        EXPECT_EQ(data.m_pClass.get(), pListed.get());
        EXPECT_EQ(data.m_bDxfData, c.dxfData);
        EXPECT_EQ(data.m_fileVersion, c.version <= 21 ? 21 : 23);
        // The rest of the stream is the data, padding bits included.
        EXPECT_GE(data.m_data.bitCount(), 13u);
        EXPECT_EQ(data.m_data.bytes()[0] & 0x80, 0x80);
    }
    // A class number the file does not list: 289.
    WzUInt8Array bytes;
    ProxyTestFiler w(21, WzDbFiler::FileFiler, m_pDb.get());
    w.openWrite(bytes);
    WzDbProxyObjectPtr pBase = WzDbProxyObject::createObject();
    pBase->WzDbObject::writeDwgFields(&w);
    w.writeInt32(499);
    // The database still lists only the class of number 500 for this test, so 777 leads nowhere.
    w.writeInt32(777);
    w.closeWrite();
    WzDbProxyObjectPtr p = WzDbProxyObject::createObject();
    ProxyTestFiler r(21, WzDbFiler::FileFiler, m_pDb.get());
    r.openRead(bytes);
    // Caught by hand because the code of the error matters, not just its type; a read that returns
    // normally is reported as a failure.
    try
    {
        p->readDwgFields(&r);
        ADD_FAILURE() << "read";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNoClassId);
    }
}

TEST_F(ProxyDwgFilingTest, TextOfNewerDataTravelsInsideTheBitsOfOlderFiles)
{
    // A proxy of 2007 data (version 27) with a string part: written for a
    // 2000 or 2004 file the text goes back into the data bits (string data,
    // size word, flag), read from such a file it is taken out again; data
    // of version 25 is written as it stands.
    const WzRxClassPtr pListed = proxyClassNamed(u"TextClass", 1, false);
    m_pDb->drawingClasses().putAt(WzString(u"TextClass"), pListed.get());
    WzBitBuffer strings;
    {
        WzDwgR21Stream t;
        t.openWrite(strings.bytes());
        t.writeString(WzString(u"kept text"));
        // The stream fills the byte array only, so the exact bit count must be copied over by
        // hand, and while the stream is still open. The data part below does the same.
        strings.setBitCount(t.endBit());
        t.closeWrite();
    }
    // With an empty string part the counts compared below would be 0 for both data versions and
    // the test would no longer tell them apart.
    ASSERT_GT(strings.bitCount(), 0u);
    for (int fileVersion : {22, 23, 25})
        for (int dataVersion : {25, 27})
        {
            // File and data version in one number: 22 and 27 show as 2227.
            SCOPED_TRACE(fileVersion * 100 + dataVersion);
            WzDbProxyObjectPtr p = WzDbProxyObject::createObject();
            WzDbProxyData& data = p->proxyData();
            data.m_pClass = pListed;
            data.m_fileVersion = dataVersion;
            {
                WzDwgStream d;
                d.openWrite(data.m_data.bytes());
                d.writeInt32(1234567);
                d.writeDouble(-2.5);
                d.writeBool(true);
                data.m_data.setBitCount(d.endBit());
                d.closeWrite();
            }
            if (dataVersion > 25) data.m_strings = strings;
            // The length before writing. After reading, the data must have exactly this many bits
            // again, which proves that the whole string tail was cut off and nothing else.
            const std::uint64_t dataBits = data.m_data.bitCount();
            WzUInt8Array bytes;
            ProxyTestFiler w(fileVersion, WzDbFiler::FileFiler, m_pDb.get());
            w.openWrite(bytes);
            p->writeDwgFields(&w);
            const std::uint64_t end = w.endBit();
            w.closeWrite();
            WzDbProxyObjectPtr back = WzDbProxyObject::createObject();
            ProxyTestFiler r(fileVersion, WzDbFiler::FileFiler, m_pDb.get());
            // The flag that announces a string part is the last bit of the record, so the reader
            // must know where the record really ends. Opened as bare bytes, the stream would end
            // in padding bits and the flag would be looked for in the wrong place.
            const WzBitBuffer written(bytes, end);
            r.openRead(written);
            ASSERT_EQ(back->readDwgFields(&r), eOk);
            const WzDbProxyData& b = back->proxyData();
            EXPECT_EQ(b.m_fileVersion, dataVersion);
            EXPECT_EQ(b.m_data.bitCount(), dataBits);
            EXPECT_EQ(b.m_strings.bitCount(), dataVersion > 25 ? strings.bitCount() : 0u);
            // Equal bit counts do not prove equal content, so the values are decoded again from
            // the bits that came back.
            WzDwgStream d;
            d.openRead(b.m_data);
            EXPECT_EQ(d.readInt32(), 1234567);
            EXPECT_EQ(d.readDouble(), -2.5);
            if (dataVersion > 25)
            {
                WzDwgR21Stream t;
                t.openRead(b.m_strings);
                EXPECT_EQ(wztest::narrow(t.readString()), "kept text");
            }
        }
}

TEST_F(ProxyDwgFilingTest, RecordOfAnUnknownClassIsKeptRaw)
{
    // The reader made the proxy for the class: no header, the filer's
    // version, DWG data.
    const WzRxClassPtr pClass = proxyClassNamed(u"Unknown", 0, true);
    WzUInt8Array bytes;
    ProxyTestFiler w(23, WzDbFiler::FileFiler, m_pDb.get());
    w.openWrite(bytes);
    WzDbProxyEntityPtr pBase = WzDbProxyEntity::createObject();
    pBase->WzDbEntity::writeDwgFields(&w);
    // Marks where the class's own fields begin, after the common entity part, so the expected size
    // does not depend on how long that part is.
    const std::uint64_t start = w.bitPosition();
    w.writeDouble(1.5);
    w.writeInt32(-7);
    const std::uint64_t end = w.bitPosition();
    w.closeWrite();
    WzDbProxyEntityPtr p = WzDbProxyEntity::createObject();
    // Setting the class before the read is what tells the proxy that no header follows. The class
    // is not entered in the drawing's dictionary, so the pointer must simply be kept.
    p->proxyData().m_pClass = pClass;
    ProxyTestFiler r(23, WzDbFiler::FileFiler, m_pDb.get());
    r.openRead(bytes);
    ASSERT_EQ(p->readDwgFields(&r), eOk);
    const WzDbProxyData& data = p->proxyData();
    EXPECT_EQ(data.m_pClass.get(), pClass.get());
    EXPECT_FALSE(data.m_bDxfData);
    EXPECT_EQ(data.m_fileVersion, 23);
    // Nothing in the record gives the versions; 23 and 3 are what ProxyTestFiler::fileVersion
    // reports.
    EXPECT_EQ(data.m_maintenance, 3);
    // The stream was opened as whole bytes, so up to seven padding bits may be kept with the data:
    // for 100 written bits, any count from 100 to 107 passes.
    EXPECT_GE(data.m_data.bitCount(), end - start);
    EXPECT_LT(data.m_data.bitCount(), end - start + 8);
    EXPECT_EQ(p->graphicsMetafileType(), 0);
}

} // namespace proxy_dwg_filing_test
