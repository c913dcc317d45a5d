// The small objects of the named-objects dictionary: the dictionary with a
// default and the placeholder, dictionary variables, the field list, the VBA
// project, and the raster and wipeout variables, each with its filing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "database/DictionaryFixture.h"
#include "database/CommonDataFixture.h"
#include "database/ObjectModelFixture.h"
#include "database/filing/DxfLoadResolver.h"
#include "fileio/WzDwgFileLoader.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/header/WzSysVarErrors.h"
#include "database/fields/WzDbField.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/objects/WzDbFieldList.h"
#include "database/objects/WzDbColor.h"
#include "database/objects/WzDbColorImpl.h"
#include "database/objects/WzDbIdBuffer.h"
#include "database/objects/WzDbModelDocViewStyle.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/misc/WzCellStyle.h"
#include "database/misc/WzDbCellStyleMap.h"
#include "database/misc/WzDbCellStyleMapImpl.h"
#include "database/objects/WzDbRasterVariables.h"
#include "database/tablevalues/WzDbDataCell.h"
#include "database/tablevalues/WzDbDataColumn.h"
#include "database/tablevalues/WzDbDataTable.h"
#include "database/tablevalues/WzDbDataTableImpl.h"
#include "database/tablevalues/WzDbTableGeometry.h"
#include "database/tablevalues/tabledata/WzDbDataLink.h"
#include "database/tablevalues/tabledata/WzDbLinkedData.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "database/raster/WzDbRasterImageDef.h"
#include "database/raster/WzDbRasterImageDefReactor.h"
#include "database/objects/WzDbVbaProject.h"
#include "database/objects/WzDbWipeoutVariables.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxInit.h"
#include "tests/support/WzTestSupport.h"

namespace named_settings_objects_test
{
using common_data_test::KindDwgFiler;
using wztest::thrownCode;

// The class list is a template argument of the fixture below, so it has to be a constant with a
// fixed address. A test that needs a class outside this list registers it itself, as
// FieldListSaveConversion does with AcDbProxyObject around its one call.
const WzDbClass::Id kClasses[] = {WzDbClass::AcDbDictionary,         WzDbClass::AcDbDictionaryWithDefault,
                                  WzDbClass::AcDbPlaceHolder,        WzDbClass::AcDbDictionaryVar,
                                  WzDbClass::AcDbFieldList,          WzDbClass::AcDbVbaProject,
                                  WzDbClass::AcDbRasterVariables,    WzDbClass::AcDbWipeoutVariables,
                                  WzDbClass::AcDbColor,              WzDbClass::AcDbIdBuffer,
                                  WzDbClass::AcDbModelDocViewStyle,  WzDbClass::AcDbRasterImageDefReactor,
                                  WzDbClass::AcDbRasterImageDef,     WzDbClass::AcDbCellStyleMap,
                                  WzDbClass::AcDbField,              WzDbClass::WzDbDataCell,
                                  WzDbClass::WzDbDataColumn,         WzDbClass::AcDbDataTable,
                                  WzDbClass::AcDbTableGeometry,      WzDbClass::AcDbLinkedData,
                                  WzDbClass::AcDbDataLink,           WzDbClass::AcDbLinkedTableData,
                                  WzDbClass::AcDbFormattedTableData, WzDbClass::AcDbTableContent};

// Collects the codes of warnings so a test can count them. Overriding one overload of warning
// would hide the others from callers of this type, which is why the using declaration brings them
// back in. The list only grows, so a test that counts per case must clear it before each read.
class CodeServices : public WzDbHostAppServices
{
public:
    using WzDbHostAppServices::warning;
    void warning(const void*, WzResult code, WzDbStub*) override { m_codes.push_back(code); }
    WzDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
    std::vector<int> m_codes;
};

// A controller that queues resolvers as a DXF loader does.
class TestController : public WzDbFilerController
{
public:
    // Hands out the address of its own member, so the controller must outlive both the read that
    // queues resolvers and the test's later runAll on the same chain. A null result stands for a
    // controller without a queue.
    DxfLoadResolverChain* dxfResolverChain() override { return m_bQueue ? &m_chain : nullptr; }
    bool m_bQueue = true;
    DxfLoadResolverChain m_chain;
};

// A paged loader whose only section is the VBA project's (none when empty).
class VbaSectionLoader : public WzDwgFileLoader
{
public:
    // Builds a new stream on each call and answers with a raw pointer. The pointer stays good only
    // until the next call or the end of the loader, since m_pStream holds the stream. An empty
    // m_section or another section name gives null, which is how a test plays a file without the
    // section.
    WzStreamBuf* pagedSection(const WzString& name) override
    {
        if (m_section.empty() || name != WzString(u"AcDb:VBAProject")) return nullptr;
        m_pStream = newMemoryStream();
        m_pStream->writeBytes(m_section.data(), std::uint32_t(m_section.size()));
        // Left anywhere: the loader seeks itself.
        m_pStream->seek(3, 0);
        return m_pStream.get();
    }
    std::vector<std::uint8_t> m_section;
    // Keeps the last stream handed out alive while the object being read still uses the raw
    // pointer.
    WzMemoryStreamPtr m_pStream;
};

// Gives each test a fresh database with recording services and an empty named-objects dictionary,
// which the variable objects and the field list are filed under. Objects made through added()
// belong to this database, so they have ids and handles that filers and resolvers can use.
class NamedSettingsObjectsTest : public dictionary_fixture::RegisteredClassesTest<kClasses>
{
protected:
    void SetUp() override
    {
        // Has to come first, because the lines after it already work on m_pDb.
        ObjectModelTest::SetUp();
        m_pDb->setAppServices(&m_services);
        const WzDbDictionaryPtr pNamed = WzDbDictionary::createObject();
        // The id goes straight into the database's implementation, and namedObjectsDictionaryId()
        // then finds the dictionary. Without it namedObjects() would have nothing to open.
        m_pDb->impl()->m_namedObjectsDictId = m_pDb->addObject(pNamed.get());
    }
    // m_services is a member of this class and is destroyed before the members of its bases, m_pDb
    // among them. Letting the database go here means it never outlives the services it was given.
    void TearDown() override { m_pDb = nullptr; }

    template <class T>
    WzSmartPtr<T> added()
    {
        // The object is returned still open, so a test can fill or read into it at once. Tests
        // that need to open it again by id let this pointer go first, by ending a scope or
        // assigning null.
        WzSmartPtr<T> p = T::createObject();
        m_pDb->addObject(p.get());
        return p;
    }
    WzDbDictionaryPtr namedObjects(int mode = WzDb::kForRead)
    {
        // Throws when the dictionary cannot be opened in the wanted mode. Callers mostly use the
        // result as a temporary, so the dictionary is released at the end of the statement and the
        // next call can open it in another mode.
        return checkedCast<WzDbDictionary>(m_pDb->namedObjectsDictionaryId().openOrThrow(mode).get());
    }

    WzStaticRxObject<CodeServices> m_services;
};

// --- dictionary with default, placeholder -------------------------------------------------

TEST_F(NamedSettingsObjectsTest, DictionaryWithDefaultKeepsTheLast340AfterItsMarker)
{
    const WzDbDictionaryWithDefaultPtr pNew = WzDbDictionaryWithDefault::createObject();
    EXPECT_TRUE(pNew->defaultId().isNull());
    EXPECT_TRUE(WzDbObjectImpl::getImpl(pNew.get())->isSet(WzDbObjectImpl::kSaveVersion));
    // Three ids with separate parts: first and second are what the file names, and kept is set
    // before the read, so a result equal to kept shows that the read left the default alone.
    const WzDbObjectId first = addClosed(), second = addClosed(), kept = addClosed();
    struct Case
    {
        const char* what;
        bool marker;
        std::vector<WzDbObjectId> defaults;
        WzDbObjectId expected;
    };
    // With two 340 groups the last one wins, so first is replaced by second. Without the class's
    // own marker the 340 still belongs to the plain dictionary part and is not taken as the
    // default. With the marker but no 340 the old default stays; the read does not reset it to
    // null.
    const Case cases[] = {
        {"two 340s", true, {first, second}, second},
        {"no marker", false, {first}, kept},
        {"marker, no 340", true, {}, kept},
    };
    for (const Case& c : cases)
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbDictionary")));
        if (c.marker) f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbDictionaryWithDefault")));
        for (const WzDbObjectId& id : c.defaults)
        {
            WzResBufPtr p = WzResBuf::newBuffer(340);
            p->setObjectId(id);
            f.append(p);
        }
        const WzDbDictionaryWithDefaultPtr p = added<WzDbDictionaryWithDefault>();
        p->setDefaultId(kept);
        ASSERT_EQ(p->readDxfFields(&f), eOk) << c.what;
        EXPECT_EQ(p->defaultId(), c.expected) << c.what;
    }
    // DWG: the dictionary's data, then the default.
    const WzDbDictionaryWithDefaultPtr pSource = added<WzDbDictionaryWithDefault>();
    // The same kind and version are given to the writing and the reading filer, because both
    // decide how a record is laid out. The write is closed before the bytes are opened for
    // reading.
    pSource->setDefaultId(second);
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::CopyFiler, 23, m_pDb.get());
    w.openWrite(bytes);
    pSource->writeDwgFields(&w);
    w.closeWrite();
    const WzDbDictionaryWithDefaultPtr pRead = added<WzDbDictionaryWithDefault>();
    KindDwgFiler r(WzDbFiler::CopyFiler, 23, m_pDb.get());
    r.openRead(bytes);
    ASSERT_EQ(pRead->readDwgFields(&r), eOk);
    EXPECT_EQ(pRead->defaultId(), second);
}

TEST_F(NamedSettingsObjectsTest, PlaceholderMarkerOnlyUpToVersion21)
{
    // The two versions lie on either side of the limit: 21 writes the subclass marker and 23
    // leaves it out. Both forms must read back without an error.
    for (int version : {21, 23})
    {
        const WzDbPlaceHolderPtr p = added<WzDbPlaceHolder>();
        WzDxfGroupFiler f;
        f.setFileVersion(version);
        f.setDatabase(m_pDb.get());
        p->writeDxfFields(&f);
        bool marker = false;
        for (const WzResBufPtr& g : f.groups())
            marker = marker || (g->typeCode() == 100 && g->stringValue() == WzString(u"AcDbPlaceHolder"));
        EXPECT_EQ(marker, version == 21);
        // A group of code 0 starts the next object, so it gives the read something to stop at.
        // Finding it with nextGroupCode afterwards proves that the read neither stopped early nor
        // ran past its own record.
        f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
        f.rewind();
        const WzDbPlaceHolderPtr pRead = added<WzDbPlaceHolder>();
        ASSERT_EQ(pRead->readDxfFields(&f), eOk) << version;
        // Everything up to the next object is read.
        EXPECT_EQ(f.nextGroupCode(), 0) << version;
    }
}

// --- dictionary variables ---------------------------------------------------------------------

TEST_F(NamedSettingsObjectsTest, DictionaryVariableTextForms)
{
    // This variable is in no database and its text is empty, so the first calls test the
    // conversions on empty text.
    const WzDbDictionaryVarPtr p = WzDbDictionaryVar::createInstance();
    int n = 0;
    // Starts as true so that the check below means something: valueAsBool on empty text reports
    // failure and still sets the result to false.
    bool b = true;
    double d = 0, x = 0, y = 0;
    EXPECT_FALSE(p->valueAsInt(n));
    EXPECT_FALSE(p->valueAsBool(b));
    EXPECT_FALSE(b);
    EXPECT_FALSE(p->valueAsDouble(d));
    p->setValue(true);
    EXPECT_EQ(p->value(), WzString(u"1"));
    p->setValue(-7);
    EXPECT_EQ(p->value(), WzString(u"-7"));
    // Reals are written with six decimals, and a point is two such reals joined by a semicolon.
    // The point (1.0, 2.0) becomes 1.000000;2.000000 and reads back exactly.
    p->setValue(2.5);
    EXPECT_EQ(p->value(), WzString(u"2.500000"));
    p->setValue(1.0, 2.0);
    EXPECT_EQ(p->value(), WzString(u"1.000000;2.000000"));
    ASSERT_TRUE(p->valueAsPoint2d(x, y));
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 2.0);

    struct Reading
    {
        const char16_t* text;
        bool intOk;
        int intValue;
        bool doubleOk;
        double doubleValue;
        bool pointOk;
    };
    // Numbers are read from the front of the text and the rest is ignored: 12abc gives 12, and
    // -3.75 as an integer stops at the point and gives -3. Text without digits counts as 0 and
    // still succeeds. Integers too large for int stop at its limits, but a real that overflows,
    // such as 1e999, fails, while its integer reading is the 1 before the e. A point needs a
    // number on both sides of the semicolon, so 5; is none.
    const Reading readings[] = {
        {u"12abc", true, 12, true, 12.0, false},
        {u"0", true, 0, true, 0.0, false},
        {u"  -3.75;-1e3", true, -3, true, -3.75, true},
        {u"abc", true, 0, true, 0.0, false},
        {u"99999999999", true, std::numeric_limits<int>::max(), true, 99999999999.0, false},
        {u"-99999999999", true, std::numeric_limits<int>::min(), true, -99999999999.0, false},
        {u"1e999", true, 1, false, 0.0, false},
        {u"nan", true, 0, true, 0.0, false},
        {u"5;", true, 5, true, 5.0, false},
    };
    for (const Reading& r : readings)
    {
        p->setValue(WzString(r.text));
        // No row expects -1, for the integer or for the real, so a conversion that reports success
        // without setting its result is caught. Where the real is refused, d is not looked at.
        n = -1;
        EXPECT_EQ(p->valueAsInt(n), r.intOk) << wztest::narrow(WzString(r.text));
        EXPECT_EQ(n, r.intValue) << wztest::narrow(WzString(r.text));
        d = -1;
        EXPECT_EQ(p->valueAsDouble(d), r.doubleOk) << wztest::narrow(WzString(r.text));
        if (r.doubleOk) { EXPECT_EQ(d, r.doubleValue) << wztest::narrow(WzString(r.text)); }
        EXPECT_EQ(p->valueAsPoint2d(x, y), r.pointOk) << wztest::narrow(WzString(r.text));
    }
    p->setValue(WzString(u"0"));
    EXPECT_TRUE(p->valueAsBool(b));
    EXPECT_FALSE(b);
}

TEST_F(NamedSettingsObjectsTest, DictionaryVariableRefusesValuesTheTextCannotCarry)
{
    // The database has no such variable yet, so opening for write makes it. Its place in the
    // dictionary also gives it a name, which the error text below has to contain.
    const WzDbDictionaryVarPtr pVar = openDictionaryVariable(m_pDb.get(), WzString(u"LAYEREVAL"), WzDb::kForWrite);
    ASSERT_TRUE(pVar);
    pVar->setValue(3);
    // The limit lies between 9.99e99, accepted further down, and 1e100, refused here with either
    // sign. Infinity and NaN are refused in the same way.
    for (double bad : {1e100, -1e100, std::numeric_limits<double>::infinity(), std::nan("")})
    {
        // Caught by hand instead of through thrownCode because the description is checked as well
        // as the code.
        try
        {
            pVar->setValue(bad);
            ADD_FAILURE() << bad;
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), eInvalidInput) << bad;
            EXPECT_NE(wztest::narrow(e.description()).find("LAYEREVAL"), std::string::npos) << bad;
        }
        // The first coordinate is fine and only the second is bad. The value must still be 3
        // afterwards, so a point is checked as a whole before any text is replaced.
        EXPECT_EQ(thrownCode([&] { pVar->setValue(1.0, bad); }), eInvalidInput);
        EXPECT_EQ(pVar->value(), WzString(u"3"));
    }
    pVar->setValue(9.99e99);
    // A variable outside any dictionary has no name to report, and the refusal must still arrive
    // as eInvalidInput.
    const WzDbDictionaryVarPtr pLoose = WzDbDictionaryVar::createInstance();
    EXPECT_EQ(thrownCode([&] { pLoose->setValue(2e100); }), eInvalidInput);
}

TEST_F(NamedSettingsObjectsTest, DictionaryVariableFiling)
{
    const WzDbDictionaryVarPtr pSource = added<WzDbDictionaryVar>();
    // 200 lies above the range of a signed byte, where it would come back as -56, so this value
    // also checks that the schema is read back unsigned.
    pSource->setSchema(200);
    pSource->setValue(WzString(u"Standard"));
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    pSource->writeDxfFields(&f);
    const WzArray<int> codes = f.codes();
    ASSERT_GE(codes.length(), 3u);
    // Only the last three groups are compared, as the groups before them come from the base class:
    // the marker, then the schema under 280 and the text under 1. The order matters to anything
    // that reads these files.
    EXPECT_EQ(std::vector<int>(codes.end() - 3, codes.end()), (std::vector<int>{100, 280, 1}));
    f.rewind();
    const WzDbDictionaryVarPtr pRead = added<WzDbDictionaryVar>();
    ASSERT_EQ(pRead->readDxfFields(&f), eOk);
    EXPECT_EQ(pRead->value(), WzString(u"Standard"));
    EXPECT_EQ(pRead->schema(), 200);
    // Another marker keeps the defaults.
    WzDxfGroupFiler g;
    // The class name is not the marker this object files its data under. The read skips what
    // follows and still returns eOk, so the text in group 1 is lost without an error and the value
    // stays empty.
    g.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbDictionaryVar")));
    g.append(WzResBuf::newStringBuffer(1, WzString(u"x")));
    const WzDbDictionaryVarPtr pOther = added<WzDbDictionaryVar>();
    ASSERT_EQ(pOther->readDxfFields(&g), eOk);
    EXPECT_TRUE(pOther->value().isEmpty());

    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::CopyFiler, 27, m_pDb.get());
    w.openWrite(bytes);
    pSource->writeDwgFields(&w);
    w.closeWrite();
    KindDwgFiler r(WzDbFiler::CopyFiler, 27, m_pDb.get());
    r.openRead(bytes);
    const WzDbDictionaryVarPtr pDwg = added<WzDbDictionaryVar>();
    ASSERT_EQ(pDwg->readDwgFields(&r), eOk);
    EXPECT_EQ(pDwg->value(), WzString(u"Standard"));
    EXPECT_EQ(pDwg->schema(), 200);
}

// --- field list ---------------------------------------------------------------------------------

TEST_F(NamedSettingsObjectsTest, FieldListKeepsEachIdOnce)
{
    const WzDbFieldListPtr p = added<WzDbFieldList>();
    const WzDbObjectId a = addClosed(), b = addClosed(), c = addClosed();
    // Adding a second time changes nothing: a, b, a leaves two ids with b at index 1. Index 2
    // equals the count and is the first one refused.
    p->addId(a);
    p->addId(b);
    p->addId(a);
    EXPECT_EQ(p->count(), 2u);
    EXPECT_EQ(p->idAt(1), b);
    EXPECT_EQ(thrownCode([&] { p->idAt(2); }), eInvalidIndex);
    // Removing an id the list does not hold is no error and leaves the count alone. Removing a, at
    // the front, moves b from index 1 to index 0, so indexes kept across a removal go stale.
    EXPECT_EQ(p->removeField(c), eOk);
    EXPECT_EQ(p->count(), 2u);
    EXPECT_EQ(p->removeField(a), eOk);
    EXPECT_EQ(p->idAt(0), b);
}

TEST_F(NamedSettingsObjectsTest, FieldListDwgDropsNullIdsAndRefusesLongCounts)
{
    const WzDbObjectId a = addClosed(), b = addClosed();
    WzUInt8Array bytes;
    KindDwgFiler w(WzDbFiler::CopyFiler, 25, m_pDb.get());
    w.openWrite(bytes);
    // The qualified call skips the virtual one and writes only the base object's part. The test
    // can then write the list's own part by hand, in the order the reader expects: count, flag,
    // ids.
    WzDbFieldList::createObject()->WzDbObject::writeDwgFields(&w);
    // The count covers the null id too. The reader has to take three ids from the stream and keep
    // two; counting only the kept ones would leave the stream out of step.
    w.writeInt32(3);
    w.writeBool(true);
    w.writeSoftPointerId(a);
    w.writeSoftPointerId(WzDbObjectId());
    w.writeSoftPointerId(b);
    w.closeWrite();
    KindDwgFiler r(WzDbFiler::CopyFiler, 25, m_pDb.get());
    r.openRead(bytes);
    const WzDbFieldListPtr p = added<WzDbFieldList>();
    ASSERT_EQ(p->readDwgFields(&r), eOk);
    ASSERT_EQ(p->count(), 2u);
    EXPECT_EQ(p->idAt(0), a);
    EXPECT_EQ(p->idAt(1), b);
    EXPECT_TRUE(static_cast<WzDbFieldListImpl*>(WzDbObjectImpl::getImpl(p.get()))->m_bFlag);

    // A count far beyond the data: 83, nothing sized from it.
    WzUInt8Array forged;
    KindDwgFiler w2(WzDbFiler::CopyFiler, 25, m_pDb.get());
    w2.openWrite(forged);
    WzDbFieldList::createObject()->WzDbObject::writeDwgFields(&w2);
    // As an unsigned number this is 4294967295 ids, with no id data following at all. The read
    // must throw instead of reserving room for that many.
    w2.writeInt32(-1);
    w2.writeBool(false);
    w2.closeWrite();
    KindDwgFiler r2(WzDbFiler::CopyFiler, 25, m_pDb.get());
    r2.openRead(forged);
    EXPECT_EQ(thrownCode([&] { added<WzDbFieldList>()->readDwgFields(&r2); }), eObjectImproperlyRead);
}

TEST_F(NamedSettingsObjectsTest, FieldListDxfHandlesResolveAfterTheFileIsRead)
{
    const WzDbObjectId early = addClosed();
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    // This controller offers a resolver chain, so the list queues its handles during the read
    // instead of looking them up.
    WzStaticRxObject<TestController> controller;
    controller.setDatabase(m_pDb.get());
    f.setController(&controller);
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbIdSet")));
    f.append(WzResBuf::newInt32Buffer(90, 3));
    const std::uint64_t laterHandle = 0x5000;
    // The three handles cover the three outcomes: one names an object that exists already, one an
    // object added after the read, and one (0xFFFFF) an object that never appears.
    for (std::uint64_t h : {early.handleRef().value(), laterHandle, std::uint64_t(0xFFFFF)})
    {
        WzResBufPtr p = WzResBuf::newBuffer(330);
        p->setHandleValue(h);
        f.append(p);
    }
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbFieldList")));
    // The id outlives the inner scope, while the pointer does not. The list must be released
    // before the resolvers run, because they reach it by id and change it.
    WzDbObjectId listId;
    {
        const WzDbFieldListPtr p = added<WzDbFieldList>();
        listId = p->objectId();
        ASSERT_EQ(p->readDxfFields(&f), eOk);
        EXPECT_EQ(p->count(), 0u);  // nothing until the resolvers run
        EXPECT_TRUE(f.atEndOfFile());
    }
    // The object of the second handle comes later in the file.
    WzDbHandle later(laterHandle);
    TestObjectPtr pLater(new TestObject(), kWzAttach);
    // The handle is passed in, so the new object gets exactly the 0x5000 that the list's second
    // group named. Resolving that group before this line would have found nothing.
    const WzDbObjectId laterId = m_pDb->addObject(pLater.get(), WzDbObjectId(), &later);
    pLater = nullptr;
    // The result is 0 although 0xFFFFF matches no object: an unknown handle is dropped and does
    // not make the run fail.
    EXPECT_EQ(controller.m_chain.runAll(), 0);
    const WzDbFieldListPtr pRead = checkedCast<WzDbFieldList>(listId.openOrThrow(WzDb::kForRead).get());
    // The two ids that were found stand in the order of the file, without a gap or a null for the
    // third.
    ASSERT_EQ(pRead->count(), 2u);
    EXPECT_EQ(pRead->idAt(0), early);
    EXPECT_EQ(pRead->idAt(1), laterId);
}

TEST_F(NamedSettingsObjectsTest, FieldListErasedBeforeItsResolverRunsIsSkipped)
{
    const WzDbObjectId target = addClosed();
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    WzStaticRxObject<TestController> controller;
    f.setController(&controller);
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbIdSet")));
    WzResBufPtr pRef = WzResBuf::newBuffer(330);
    pRef->setHandleValue(target.handleRef().value());
    f.append(pRef);
    WzDbObjectId listId;
    {
        const WzDbFieldListPtr p = added<WzDbFieldList>();
        listId = p->objectId();
        ASSERT_EQ(p->readDxfFields(&f), eOk);
        // Erasing happens after the read has queued its resolver and before the chain runs, so the
        // resolver meets a list that is gone. It must pass over it and still report 0.
        ASSERT_EQ(p->erase(true), eOk);
    }
    EXPECT_EQ(controller.m_chain.runAll(), 0);
    // Without a loader the handles resolve at once.
    f.setController(nullptr);
    // The same groups are read a second time, now without a controller and so without a chain. The
    // id is in the list as soon as the read returns. These groups have no count under 90, which
    // shows that the reader does not depend on one.
    f.rewind();
    const WzDbFieldListPtr pNow = added<WzDbFieldList>();
    ASSERT_EQ(pNow->readDxfFields(&f), eOk);
    ASSERT_EQ(pNow->count(), 1u);
    EXPECT_EQ(pNow->idAt(0), target);
}

TEST_F(NamedSettingsObjectsTest, FieldListSaveConversion)
{
    struct Case
    {
        int version;
        bool roundTrip;
        bool removed;
        bool proxy;
    };
    // Below 24 and without round trip the entry is removed from the dictionary. With round trip,
    // 21 keeps the entry and saves a proxy in its place, while 23 keeps the list itself. 16
    // removes the entry even with round trip on, and 24 needs no conversion at all.
    const Case cases[] = {{16, true, true, false},  {21, false, true, false}, {23, false, true, false},
                          {21, true, false, true},  {23, true, false, false}, {24, false, false, false}};
    for (const Case& c : cases)
    {
        m_services.setSAVEROUNDTRIP(c.roundTrip);
        const WzDbFieldListPtr p = WzDbFieldList::createObject();
        // The opened dictionary is a temporary and is released at the end of this statement, so
        // the conversion below is free to open it and take the entry out.
        namedObjects(WzDb::kForWrite)->setAt(WzString(u"ACAD_FIELDLIST"), p.get());
        // AcDbProxyObject is not in kClasses and is registered only for the length of the call. It
        // is taken out again right after, so each case starts from the same set of classes.
        wzDbRegisterClass(WzDbClass::AcDbProxyObject);
        const WzDbProxyObjectPtr pProxy =
            static_cast<WzDbFieldListImpl*>(WzDbObjectImpl::getImpl(p.get()))->convertForSave(p.get(), 1, c.version);
        wzDbUnregisterClass(WzDbClass::AcDbProxyObject);
        EXPECT_EQ(namedObjects()->has(WzString(u"ACAD_FIELDLIST")), !c.removed) << c.version << c.roundTrip;
        EXPECT_EQ(bool(pProxy), c.proxy) << c.version << c.roundTrip;
        // Entries that survived are removed by hand, so the next case's list goes in under a free
        // key and the check on has() speaks of that case alone.
        if (!c.removed) namedObjects(WzDb::kForWrite)->removeByKey(WzString(u"ACAD_FIELDLIST"));
    }
    m_services.setSAVEROUNDTRIP(true);
}

// --- VBA project -----------------------------------------------------------------------------------

TEST_F(NamedSettingsObjectsTest, VbaProjectBytesByFilerVersionAndSection)
{
    std::vector<std::uint8_t> project;
    // The values wrap at 256, so i = 37 gives 259, stored as 3. As 7 and 256 share no factor, a
    // value comes back only after 256 bytes, and a read that is off by a few bytes cannot match.
    for (int i = 0; i < 300; ++i) project.push_back(std::uint8_t(i * 7));
    const WzDbVbaProjectPtr pSource = added<WzDbVbaProject>();
    auto& data = static_cast<WzDbVbaProjectImpl*>(WzDbObjectImpl::getImpl(pSource.get()))->m_data;
    for (std::uint8_t b : project) data.append(b);

    // In the object's data for memory filers and older files.
    for (auto [kind, version] : {std::pair{WzDbFiler::CopyFiler, 27}, std::pair{WzDbFiler::FileFiler, 23}})
    {
        // Each pair meets one of the two conditions: the copy filer keeps the bytes in the record
        // although its version is 27, and the file filer does so because 23 is below the limit of
        // 24.
        WzUInt8Array bytes;
        KindDwgFiler w(kind, version, m_pDb.get());
        w.openWrite(bytes);
        pSource->writeDwgFields(&w);
        w.closeWrite();
        KindDwgFiler r(kind, version, m_pDb.get());
        r.openRead(bytes);
        const WzDbVbaProjectPtr pRead = added<WzDbVbaProject>();
        ASSERT_EQ(pRead->readDwgFields(&r), eOk);
        EXPECT_EQ(std::vector<std::uint8_t>(pRead->data().begin(), pRead->data().end()), project) << version;
    }
    // From version code 24 a file keeps only the length; the bytes come from
    // the section, which must hold them after its 16 bytes.
    struct Case
    {
        // The project has 300 bytes, so 316 is the smallest section that can hold it after the 16
        // in front. 400 leaves 84 spare bytes, which must not end up in the data. 315 is one byte
        // short, 10 does not even fill the first 16, and 0 makes the loader answer with null.
        std::size_t sectionBytes;
        bool loaded;
    };
    // The paged loader's own section lookup answers; no section at all is
    // the case of 0 bytes.
    for (const Case& c : {Case{316, true}, Case{400, true}, Case{315, false}, Case{10, false}, Case{0, false}})
    {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, 27, m_pDb.get());
        w.openWrite(bytes);
        pSource->writeDwgFields(&w);
        w.closeWrite();
        WzStaticRxObject<VbaSectionLoader> controller;
        controller.setDatabase(m_pDb.get());
        // Fills the first 16 bytes with 0xEE, then the project, then zeros. As the project begins
        // with 0, a read that failed to skip the first 16 would differ at its very first byte.
        for (std::size_t i = 0; i < c.sectionBytes; ++i)
            controller.m_section.push_back(i < 16 ? 0xEE : i - 16 < project.size() ? project[i - 16] : 0);
        KindDwgFiler r(WzDbFiler::FileFiler, 27, m_pDb.get());
        // The filer only borrows the controller, which is declared before it in the same scope and
        // so lives longer. Without it the read would have no way to reach the section.
        r.m_pController = &controller;
        r.openRead(bytes);
        // The services object is shared by all cases of this test, so codes from an earlier case
        // would spoil the count below.
        m_services.m_codes.clear();
        const WzDbVbaProjectPtr pRead = added<WzDbVbaProject>();
        ASSERT_EQ(pRead->readDwgFields(&r), eOk) << c.sectionBytes;
        EXPECT_EQ(std::vector<std::uint8_t>(pRead->data().begin(), pRead->data().end()),
                  c.loaded ? project : std::vector<std::uint8_t>())
            << c.sectionBytes;
        // A section that is missing or too short is no failed read: the result is eOk, the data is
        // empty and exactly one warning tells of the loss.
        EXPECT_EQ(m_services.m_codes.size(), c.loaded ? 0u : 1u) << c.sectionBytes;
    }
}

TEST_F(NamedSettingsObjectsTest, VbaProjectDxfNothingBefore22AndBytesBackAt23)
{
    const WzDbVbaProjectPtr pSource = added<WzDbVbaProject>();
    auto& data = static_cast<WzDbVbaProjectImpl*>(WzDbObjectImpl::getImpl(pSource.get()))->m_data;
    for (int i = 0; i < 500; ++i) data.append(std::uint8_t(i));
    WzDxfGroupFiler old;
    old.setFileVersion(21);
    // The whole object is written here, not just its fields, so a length of 0 shows that not even
    // the opening group of the object gets out.
    pSource->writeDxf(&old);
    EXPECT_EQ(old.groups().length(), 0u);
    WzDxfGroupFiler f;
    f.setFileVersion(23);
    f.setDatabase(m_pDb.get());
    pSource->writeDxfFields(&f);
    f.rewind();
    const WzDbVbaProjectPtr pRead = added<WzDbVbaProject>();
    ASSERT_EQ(pRead->readDxfFields(&f), eOk);
    EXPECT_TRUE(pRead->data() == data);
}

// --- raster and wipeout variables --------------------------------------------------------------------

TEST_F(NamedSettingsObjectsTest, RasterVariablesAreMadeOnFirstOpenWithUnitsFromInsunits)
{
    EXPECT_FALSE(WzDbRasterVariables::openRasterVariables(nullptr, WzDb::kForRead));
    // The index is the INSUNITS value: 1 (inches) gives 5, 4 (millimetres) gives 1 and 10 (yards)
    // gives 7, while 11 to 20 map to themselves. Values outside 0 to 20, here -1, 21 and 22, give
    // 0.
    const int expected[] = {0, 5, 6, 8, 1, 2, 3, 4, 9, 10, 7, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 0, 0};
    for (int ins = 0; ins <= 22; ++ins) EXPECT_EQ(WzDbRasterVariables::imageUnitsOfInsUnits(ins), expected[ins]) << ins;
    EXPECT_EQ(WzDbRasterVariables::imageUnitsOfInsUnits(-1), 0);

    m_pDb->impl()->m_INSUNITS = 1;
    WzDbObjectId id;
    {
        // Opening for read is enough to make the missing object. It then comes back as asked,
        // without write access, although it was only just created. Its units are 5 because
        // INSUNITS is 1 at this moment.
        const WzDbRasterVariablesPtr p = WzDbRasterVariables::openRasterVariables(m_pDb.get(), WzDb::kForRead);
        ASSERT_TRUE(p);
        EXPECT_FALSE(p->isWriteEnabled());
        EXPECT_EQ(p->imageUnits(), 5);
        EXPECT_EQ(p->imageFrame(), 1);
        EXPECT_EQ(p->imageQuality(), 1);
        id = p->objectId();
    }
    // Changing INSUNITS now must have no effect. The second open finds the object by its entry,
    // with the same id, and the units stay 5 instead of becoming the 0 that a new object would
    // get.
    m_pDb->impl()->m_INSUNITS = 0;
    {
        const WzDbRasterVariablesPtr p = WzDbRasterVariables::openRasterVariables(m_pDb.get(), WzDb::kForWrite);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->objectId(), id);
        EXPECT_EQ(p->imageUnits(), 5);
        // The setters differ in strictness: a negative frame is refused, while units outside the
        // known range are stored unchanged.
        EXPECT_EQ(thrownCode([&] { p->setImageFrame(-1); }), eInvalidInput);
        p->setImageFrame(0);
        p->setImageUnits(99);  // kept as given
        EXPECT_EQ(p->imageUnits(), 99);
    }
    // An entry of another class is the wrong class for the raster variables,
    // null for the wipeout variables.
    const WzDbDictionaryPtr pNamed = namedObjects(WzDb::kForWrite);
    TestObjectPtr pOther(new TestObject(), kWzAttach);
    // This key already held the raster variables made above, and the entry now leads to an object
    // of another class.
    pNamed->setAt(WzString(u"ACAD_IMAGE_VARS"), pOther.get());
    TestObjectPtr pOther2(new TestObject(), kWzAttach);
    pNamed->setAt(WzString(u"ACAD_WIPEOUT_VARS"), pOther2.get());
    // The open calls below have to read this dictionary while pNamed still holds it. An object
    // open for read can be opened for read again, which is not so while it is open for write.
    pNamed->downgradeOpen();
    pOther = nullptr;
    pOther2 = nullptr;
    EXPECT_EQ(thrownCode([&] { WzDbRasterVariables::openRasterVariables(m_pDb.get(), WzDb::kForRead); }),
              eNotThatKindOfClass);
    EXPECT_FALSE(WzDbWipeoutVariables::openWipeoutVariables(m_pDb.get(), WzDb::kForWrite));
}

TEST_F(NamedSettingsObjectsTest, WipeoutVariablesAreMadeForWriteOnly)
{
    // In contrast to the raster variables, opening for read makes nothing when the entry is
    // missing: the result is null and the dictionary stays as it was.
    EXPECT_FALSE(WzDbWipeoutVariables::openWipeoutVariables(m_pDb.get(), WzDb::kForRead));
    EXPECT_FALSE(namedObjects()->has(WzString(u"ACAD_WIPEOUT_VARS")));
    {
        const WzDbWipeoutVariablesPtr p = WzDbWipeoutVariables::openWipeoutVariables(m_pDb.get(), WzDb::kForWrite);
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->displayFrame());
        // The starting value 2 is one that setDisplayFrame does not produce here, so it shows
        // whether the header was touched. With false as second argument WIPEOUTFRAME stays 2; with
        // true it follows the new setting and becomes 1.
        m_pDb->impl()->m_WIPEOUTFRAME = 2;
        p->setDisplayFrame(false, false);
        EXPECT_EQ(m_pDb->getWIPEOUTFRAME(), 2);
        p->setDisplayFrame(true, true);
        EXPECT_EQ(m_pDb->getWIPEOUTFRAME(), 1);
        // Writes a value past the setter. 2 is not zero, yet displayFrame() answers false, so the
        // stored number is not simply taken as true when non-zero.
        static_cast<WzDbWipeoutVariablesImpl*>(WzDbObjectImpl::getImpl(p.get()))->m_displayFrame = 2;
        EXPECT_FALSE(p->displayFrame());
    }
    const WzDbWipeoutVariablesPtr p = WzDbWipeoutVariables::openWipeoutVariables(m_pDb.get(), WzDb::kForRead);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->displayFrame());
}

TEST_F(NamedSettingsObjectsTest, RasterAndWipeoutVariablesFiling)
{
    const WzDbRasterVariablesPtr pRaster = added<WzDbRasterVariables>();
    // There is no setter for this in use here, so it goes in through the implementation. The
    // numbers chosen differ from those of a new object (frame 1, quality 1), so a field that is
    // not filed cannot pass unnoticed.
    static_cast<WzDbRasterVariablesImpl*>(WzDbObjectImpl::getImpl(pRaster.get()))->m_classVersion = 7;
    pRaster->setImageFrame(2);
    pRaster->setImageQuality(0);
    pRaster->setImageUnits(25);
    const WzDbWipeoutVariablesPtr pWipe = added<WzDbWipeoutVariables>();
    pWipe->setDisplayFrame(false, false);
    for (int version : {21, 23, 27})
    {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, version, m_pDb.get());
        w.openWrite(bytes);
        pRaster->writeDwgFields(&w);
        // Both objects go into one stream, one after the other. The second can be read correctly
        // only if the first takes exactly the bits it wrote, at every version.
        pWipe->writeDwgFields(&w);
        w.closeWrite();
        KindDwgFiler r(WzDbFiler::FileFiler, version, m_pDb.get());
        r.openRead(bytes);
        const WzDbRasterVariablesPtr pR = added<WzDbRasterVariables>();
        const WzDbWipeoutVariablesPtr pW = added<WzDbWipeoutVariables>();
        ASSERT_EQ(pR->readDwgFields(&r), eOk);
        ASSERT_EQ(pW->readDwgFields(&r), eOk);
        EXPECT_EQ(static_cast<WzDbRasterVariablesImpl*>(WzDbObjectImpl::getImpl(pR.get()))->m_classVersion, 7);
        EXPECT_EQ(pR->imageFrame(), 2);
        EXPECT_EQ(pR->imageQuality(), 0);
        EXPECT_EQ(pR->imageUnits(), 25);
        EXPECT_FALSE(pW->displayFrame());

        WzDxfGroupFiler f;
        f.setFileVersion(version);
        f.setDatabase(m_pDb.get());
        pRaster->writeDxfFields(&f);
        // Separates the two records in the shared filer. The raster read stops in front of this
        // group, and the check on nextGroupCode takes it away, so the wipeout read starts at its
        // own fields.
        f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDOBJ")));
        pWipe->writeDxfFields(&f);
        f.rewind();
        const WzDbRasterVariablesPtr pRd = added<WzDbRasterVariables>();
        ASSERT_EQ(pRd->readDxfFields(&f), eOk);
        EXPECT_EQ(f.nextGroupCode(), 0);
        const WzDbWipeoutVariablesPtr pWd = added<WzDbWipeoutVariables>();
        // Sets the opposite of what the file holds, so the false checked below must come from the
        // read and not from how the object began.
        pWd->setDisplayFrame(true, false);
        ASSERT_EQ(pWd->readDxfFields(&f), eOk);
        EXPECT_EQ(pRd->imageUnits(), 25);
        EXPECT_EQ(pRd->imageFrame(), 2);
        EXPECT_FALSE(pWd->displayFrame());
    }
}

// --- every filer kind ---------------------------------------------------------------------------

// The view styles are not built here: this one gives the base a body.
class FiledViewStyle : public WzDbModelDocViewStyle
{
public:
    // Only passes the implementation on to the base; the object is built from the two parts by
    // wzCreateObjectWithImpl in the class table below.
    explicit FiledViewStyle(WzDbModelDocViewStyleImpl* p) noexcept : WzDbModelDocViewStyle(p) {}
};

// One way of filing an object: the form of the data, the filer kind and the file version. The kind
// is used only for DWG streams and group filers. The ASCII and binary DXF forms take just the
// version, so a kind given there changes nothing.
struct FilerCase
{
    const char* name;
    enum Form
    {
        kDwg,
        kGroups,
        kAscii,
        kBinary
    } form;
    WzDbFiler::Kind kind;
    int version;
};

// Carries the stream, version and database to a DXF filer. Each run uses two, one for writing and
// one for reading, so nothing but the text passes from one side to the other.
class DxfStreamController : public WzDbFilerController
{
};

// The cast is not checked: T must be the implementation class of that very object. It also gives a
// pointer that can write even when the object is const, so the state functions have to keep to
// reading.
template <class T> T* implOf(const WzDbObject* p) { return static_cast<T*>(WzDbObjectImpl::getImpl(p)); }

// Text by handle and not by address, so results can be compared and read in a failure message.
// Null has a word of its own that no handle can produce.
std::string idText(const WzDbObjectId& id)
{
    return id.isNull() ? std::string("null") : std::to_string(id.handleRef().value());
}
std::string idsText(const WzDbObjectIdArray& ids)
{
    std::string text;
    // Each id is closed by a semicolon, so order, number and null entries all show in the text:
    // two ids with a null between them give 17;null;18; for handles 17 and 18.
    for (const WzDbObjectId& id : ids) text += idText(id) + ";";
    return text;
}

// An image definition with every field away from its default, and its
// fields as text (the active name, or the stored one where a read takes that).
void fillImageDef(WzDbRasterImageDefImpl* r)
{
    r->m_classVersion = -4, r->m_imageSize[0] = 640.0, r->m_imageSize[1] = 0.5;
    // 1/640 has no exact binary form, so a real filed with too few digits would come back changed.
    // imageDefState prints 17 significant digits, enough to tell any two doubles apart.
    r->m_pixelSize[0] = 1.0 / 640.0, r->m_pixelSize[1] = -2.0;
    r->m_loaded = false, r->m_resolutionUnits = 250;
    r->m_sourceFile.setTrackedFileName(WzString(u"pictures/plan.png"), nullptr, false);
    // Differs from the stored name on purpose of the comparison: only then can a state tell
    // whether a read kept the active name or took the stored one instead.
    r->m_activeFileName = WzString(u"/found/pictures/plan.png");
}
std::string imageDefState(const WzDbRasterImageDefImpl* r, bool active)
{
    char text[160];
    std::snprintf(text, sizeof text, "%d,%.17g,%.17g,%.17g,%.17g,%d,%d,", r->m_classVersion, r->m_imageSize[0],
                  r->m_imageSize[1], r->m_pixelSize[0], r->m_pixelSize[1], r->m_loaded, r->m_resolutionUnits);
    // With active false the stored name appears twice. That is the text expected after a read that
    // sets the active name from the stored one.
    return text + wztest::narrow(r->m_sourceFile.fileName()) + "," +
           wztest::narrow(active ? r->m_activeFileName : r->m_sourceFile.fileName());
}

// Files pFrom through the case's filer and reads it into pTo.
void fileThrough(WzDbDatabase* pDb, const FilerCase& c, const WzDbObject* pFrom, WzDbObject* pTo)
{
    // Stays eOk unless a read sets it. Errors can come as a return value or as an exception, so
    // both are checked. A failed ASSERT leaves only this function, or only the inner lambda, and
    // the calling test goes on to compare the states.
    WzResult result = eOk;
    if (c.form == FilerCase::kDwg)
    {
        WzUInt8Array bytes;
        KindDwgFiler w(c.kind, c.version, pDb);
        w.openWrite(bytes);
        ASSERT_EQ(thrownCode([&] { pFrom->writeDwgFields(&w); }), eOk);
        w.closeWrite();
        KindDwgFiler r(c.kind, c.version, pDb);
        r.openRead(bytes);
        ASSERT_EQ(thrownCode([&] { result = pTo->readDwgFields(&r); }), eOk);
        // A record ends on a whole byte, so up to 7 bits of filling may remain. With 8 or more the
        // reader has left something unread that the writer put there.
        EXPECT_LT(r.bitsLeft(), 8u);
    }
    else if (c.form == FilerCase::kGroups)
    {
        WzDxfGroupFiler f;
        f.setDatabase(pDb);
        // One filer both writes and reads, so kind and version are set once, before the write, and
        // hold for both directions.
        f.setKind(c.kind);
        f.setFileVersion(c.version);
        ASSERT_EQ(thrownCode([&] { pFrom->writeDxfFields(&f); }), eOk);
        f.rewind();
        ASSERT_EQ(thrownCode([&] { result = pTo->readDxfFields(&f); }), eOk);
    }
    else
    {
        // Makes a memory stream that holds the text and stands at its start. Empty text is not
        // written at all, which leaves an empty stream for the writer.
        auto stream = [](const std::string& text) {
            WzStreamBufPtr s(static_cast<WzStreamBuf*>(newMemoryStream().get()));
            if (!text.empty()) s->writeBytes(text.data(), std::uint32_t(text.size()));
            s->rewind();
            return s;
        };
        // A generic lambda, because the ASCII and binary filers are two unrelated arguments to the
        // same steps. It takes the writer's stream apart into plain text and feeds that to a
        // separate reader.
        auto run = [&](auto* pWriter, auto* pReader) {
            WzStaticRxObject<DxfStreamController> out;
            out.setStream(stream("").get());
            out.setVersion(c.version, 0);
            out.setDatabase(pDb);
            pWriter->setController(&out);
            ASSERT_EQ(thrownCode([&] { pFrom->writeDxfFields(pWriter); }), eOk);
            // Closes the record with a group of code 0, where a next object would begin, so the
            // reader can tell where the fields end.
            pWriter->writeInt16(0, 0);
            WzStreamBuf* s = out.stream();
            std::string text(std::size_t(s->size()), '\0');
            // Writing left the stream at its end, so without the rewind the copy would read
            // nothing.
            s->rewind();
            if (!text.empty()) s->readBytes(text.data(), std::uint32_t(text.size()));
            WzStaticRxObject<DxfStreamController> in;
            // ASCII text gets the end-of-file group added by hand, as the writer is only asked for
            // the fields. The binary form is read back exactly as written.
            in.setStream(stream(text + (c.form == FilerCase::kAscii ? "0\nEOF\n" : "")).get());
            in.setVersion(c.version, 0);
            in.setDatabase(pDb);
            pReader->setController(&in);
            ASSERT_EQ(thrownCode([&] { result = pTo->readDxfFields(pReader); }), eOk);
        };
        if (c.form == FilerCase::kAscii)
        {
            WzStaticRxObject<WzDbAsciiDxfFilerImpl> w, r;
            run(&w, &r);
        }
        else
        {
            WzStaticRxObject<WzDbBinaryDxfFilerImpl> w, r;
            run(&w, &r);
        }
    }
    EXPECT_EQ(result, eOk);
}

// Every object class filed from a field table in this file, each field away
// from its default, through DWG streams of every release and kind, and DXF
// group filers (file and bag kind), ASCII and binary DXF: the record read
// back holds, field by field, what that filer carries (state(from, &case)),
// and what it does not carry as a read leaves it.
TEST_F(NamedSettingsObjectsTest, FieldTableObjectsThroughEveryFilerKind)
{
    // The versions lie on both sides of the limits the states below use: 25 for the colour and the
    // VBA section, 26 for the field's format and 33 for the view style. The copy, undo and page
    // kinds differ from files in what they keep, so a new case has to be checked against each
    // state that looks at the kind.
    const FilerCase cases[] = {
        {"R14 file stream", FilerCase::kDwg, WzDbFiler::FileFiler, 21},
        {"2000 file stream", FilerCase::kDwg, WzDbFiler::FileFiler, 23},
        {"2004 file stream", FilerCase::kDwg, WzDbFiler::FileFiler, 25},
        {"2013 file stream", FilerCase::kDwg, WzDbFiler::FileFiler, 31},
        {"2018 file stream", FilerCase::kDwg, WzDbFiler::FileFiler, 33},
        {"copy-kind stream", FilerCase::kDwg, WzDbFiler::CopyFiler, 33},
        {"undo-kind stream", FilerCase::kDwg, WzDbFiler::UndoFiler, 33},
        {"page-kind stream", FilerCase::kDwg, WzDbFiler::PageFiler, 23},
        {"2000 DXF groups", FilerCase::kGroups, WzDbFiler::FileFiler, 23},
        {"2018 DXF groups", FilerCase::kGroups, WzDbFiler::FileFiler, 33},
        {"bag groups", FilerCase::kGroups, WzDbFiler::BagFiler, 33},
        {"2000 ASCII DXF", FilerCase::kAscii, WzDbFiler::FileFiler, 23},
        {"2018 ASCII DXF", FilerCase::kAscii, WzDbFiler::FileFiler, 33},
        {"2018 binary DXF", FilerCase::kBinary, WzDbFiler::FileFiler, 33},
    };
    const WzDbObjectId one = addClosed(), two = addClosed();
    // Both helpers accept the null case, which stands for the object as it is: it counts as not
    // DXF and as recent, so nothing is masked out of the state.
    auto dxf = [](const FilerCase* c) { return c && c->form != FilerCase::kDwg; };
    auto since2004 = [](const FilerCase* c) { return !c || c->version >= 25; };
    struct Class
    {
        const char* name;
        // Called for the source, for the untouched comparison object and for every read, including
        // each shortened record, so it must give a new object each time.
        std::function<WzDbObjectPtr()> make;
        // Has to change something that state shows, or the check before the case loop fails.
        std::function<void(WzDbObject*)> fill;
        // The fields as they are (null case), or as a read through the case
        // leaves a new object.
        std::function<std::string(const WzDbObject*, const FilerCase*)> state;
    };
    const Class classes[] = {
        {"raster variables", [&] { return WzDbObjectPtr(added<WzDbRasterVariables>()); },
         [](WzDbObject* p) {
             auto* r = implOf<WzDbRasterVariablesImpl>(p);
             // Set directly in the implementation, past the setters and their checks. The negative
             // version shows that its sign survives.
             r->m_classVersion = -7, r->m_imageFrame = 2, r->m_imageQuality = 0, r->m_imageUnits = 25;
         },
         [](const WzDbObject* p, const FilerCase*) {
             auto* r = implOf<WzDbRasterVariablesImpl>(p);
             return std::to_string(r->m_classVersion) + "," + std::to_string(r->m_imageFrame) + "," +
                    std::to_string(r->m_imageQuality) + "," + std::to_string(r->m_imageUnits);
         }},
        {"wipeout variables", [&] { return WzDbObjectPtr(added<WzDbWipeoutVariables>()); },
         [](WzDbObject* p) { implOf<WzDbWipeoutVariablesImpl>(p)->m_displayFrame = -2; },
         [](const WzDbObject* p, const FilerCase*) {
             // Reads the stored number and not displayFrame(), which would reduce it to true or
             // false and hide a -2 that came back as another value.
             return std::to_string(implOf<WzDbWipeoutVariablesImpl>(p)->m_displayFrame);
         }},
        {"dictionary variable", [&] { return WzDbObjectPtr(added<WzDbDictionaryVar>()); },
         [](WzDbObject* p) {
             implOf<WzDbDictionaryVarImpl>(p)->m_schema = 200;
             implOf<WzDbDictionaryVarImpl>(p)->m_value = WzString(u"Standard");
         },
         [](const WzDbObject* p, const FilerCase*) {
             return std::to_string(implOf<WzDbDictionaryVarImpl>(p)->m_schema) + "," +
                    wztest::narrow(implOf<WzDbDictionaryVarImpl>(p)->m_value);
         }},
        {"dictionary with default", [&] { return WzDbObjectPtr(added<WzDbDictionaryWithDefault>()); },
         [&](WzDbObject* p) { implOf<WzDbDictionaryWithDefaultImpl>(p)->m_defaultId = two; },
         [](const WzDbObject* p, const FilerCase*) {
             return idText(implOf<WzDbDictionaryWithDefaultImpl>(p)->m_defaultId);
         }},
        {"colour", [&] { return WzDbObjectPtr(added<WzDbColor>()); },
         [](WzDbObject* p) {
             WzCmColor& color = implOf<WzDbColorImpl>(p)->m_color;
             color.setRGB(10, 20, 30);
             color.setNames(WzString(u"Red"), WzString(u"Book"));
         },
         [&](const WzDbObject* p, const FilerCase* c) {
             WzCmColor color = implOf<WzDbColorImpl>(p)->m_color;
             // Before 2004 DXF has no colour (a read starts by layer) and a
             // DWG file its index alone; the colour's own reader takes that
             // index from files only.
             if (!since2004(c))
             {
                 const std::uint16_t index = color.colorIndex();
                 color = WzCmColor();
                 // Of the cases below version 25, only the DWG files get the index back. The page
                 // stream of version 23 and the 2000 DXF forms expect an untouched WzCmColor.
                 if (!dxf(c) && c->kind == WzDbFiler::FileFiler) color.setColorIndex(index);
             }
             char text[16];
             std::snprintf(text, sizeof text, "%08x", color.color());
             return std::string(text) + wztest::narrow(color.colorName()) + "/" + wztest::narrow(color.bookName());
         }},
        {"VBA project", [&] { return WzDbObjectPtr(added<WzDbVbaProject>()); },
         [](WzDbObject* p) {
             WzArray<std::uint8_t>& data = implOf<WzDbVbaProjectImpl>(p)->m_data;
             // The 0 in the middle would cut the data short if it were handled as text, and 250
             // lies above the range of a signed byte.
             for (std::uint8_t b : {1, 2, 0, 250}) data.append(b);
         },
         [&](const WzDbObject* p, const FilerCase* c) {
             // A file from 2004 on keeps the bytes in a section this stream
             // has not.
             if (c && !dxf(c) && c->kind == WzDbFiler::FileFiler && since2004(c)) return std::string();
             std::string text;
             for (std::uint8_t b : implOf<WzDbVbaProjectImpl>(p)->m_data) text += std::to_string(b) + ";";
             return text;
         }},
        {"field list", [&] { return WzDbObjectPtr(added<WzDbFieldList>()); },
         [&](WzDbObject* p) {
             auto* r = implOf<WzDbFieldListImpl>(p);
             r->m_ids.append(one), r->m_ids.append(two), r->m_bFlag = true;
         },
         [&](const WzDbObject* p, const FilerCase* c) {
             auto* r = implOf<WzDbFieldListImpl>(p);
             // DXF has no group for the flag, so after a DXF read it is expected to be off even
             // though the source has it on.
             return idsText(r->m_ids) + (r->m_bFlag && !dxf(c) ? "flag" : "");
         }},
        {"id buffer", [&] { return WzDbObjectPtr(added<WzDbIdBuffer>()); },
         [&](WzDbObject* p) {
             auto* r = implOf<WzDbIdBufferImpl>(p);
             // The ids are in the opposite order to their creation, so a filer that sorted them
             // would be found out. The byte exists only in DWG, and a DXF read leaves it 0.
             r->m_ids.append(two), r->m_ids.append(one), r->m_dwgByte = 7;
         },
         [&](const WzDbObject* p, const FilerCase* c) {
             auto* r = implOf<WzDbIdBufferImpl>(p);
             return idsText(r->m_ids) + std::to_string(dxf(c) ? 0 : r->m_dwgByte);
         }},
        {"view style base",
         [&] {
             // The wrapper is paired with its implementation directly and then added to the
             // database by hand, which is what added() does for the other classes.
             WzSmartPtr<FiledViewStyle> p = wzCreateObjectWithImpl<FiledViewStyle, WzDbModelDocViewStyleImpl>();
             m_pDb->addObject(p.get());
             return WzDbObjectPtr(p);
         },
         [](WzDbObject* p) {
             auto* r = implOf<WzDbModelDocViewStyleImpl>(p);
             r->m_description = WzString(u"Detail"), r->m_switch = true;
             r->m_displayName = WzString(u"Shown"), r->m_flags = -5;
         },
         [](const WzDbObject* p, const FilerCase* c) {
             auto* r = implOf<WzDbModelDocViewStyleImpl>(p);
             // Before 2018 a read clears what the file cannot hold.
             const bool later = !c || c->version >= 33;
             // The short text for earlier versions stands for an empty display name and flags of
             // 0, the same text that an object with both cleared gives: nothing, a comma and 0.
             return wztest::narrow(r->m_description) + (r->m_switch ? ",on," : ",off,") +
                    (later ? wztest::narrow(r->m_displayName) + "," + std::to_string(r->m_flags) : std::string(",0"));
         }},
        {"image definition reactor", [&] { return WzDbObjectPtr(added<WzDbRasterImageDefReactor>()); },
         [&](WzDbObject* p) {
             implOf<WzDbRasterImageDefReactorImpl>(p)->m_classVersion = -3;
             // The owner is just an id here. It gives the state something to show that is neither
             // null nor set by the read target's own creation.
             p->setOwnerId(one);
         },
         [&](const WzDbObject* p, const FilerCase* c) {
             // DXF names the owner again; a copy-kind stream leaves it to
             // the copy.
             const bool owner = !c || dxf(c) || c->kind != WzDbFiler::CopyFiler;
             return std::to_string(implOf<WzDbRasterImageDefReactorImpl>(p)->m_classVersion) + "," +
                    (owner ? idText(p->ownerId()) : std::string("null"));
         }},
        {"image definition", [&] { return WzDbObjectPtr(added<WzDbRasterImageDef>()); },
         [](WzDbObject* p) { fillImageDef(implOf<WzDbRasterImageDefImpl>(p)); },
         [&](const WzDbObject* p, const FilerCase* c) {
             // Only an undo record keeps the active name; any other read
             // takes the stored name for it.
             const bool active = !c || (!dxf(c) && c->kind == WzDbFiler::UndoFiler);
             return imageDefState(implOf<WzDbRasterImageDefImpl>(p), active);
         }},
        {"field", [&] { return WzDbObjectPtr(added<WzDbField>()); },
         [&](WzDbObject* p) {
             auto* r = implOf<WzDbFieldImpl>(p);
             // The backslashes and quotation marks are part of the code and must pass through the
             // text forms unchanged.
             r->m_evaluatorId = WzString(u"AcVar"), r->m_fieldCode = WzString(u"\\AcVar Date \\f \"M/d/yyyy\"");
             r->m_childIds.append(one), r->m_objectIds.append(two), r->m_objectIds.append(one);
             r->m_format = WzString(u"%lu2");
             r->m_evaluationOption = 3, r->m_extraOptions = -1, r->m_fieldState = 2, r->m_evaluationStatus = 8;
             r->m_evaluationErrorNumber = -7, r->m_evaluationErrorMessage = WzString(u"failed");
             r->m_value.setDouble(2.5), r->m_valueKey = WzString(u"ACFD_FIELD_VALUE");
             r->m_valueString = WzString(u"2.50");
             r->m_data.append(WzFieldDataEntry{WzString(u"Key"), WzFieldValue(WzString(u"entry"))});
             r->m_data.append(WzFieldDataEntry{WzString(u"Other"), WzFieldValue(4.0)});
         },
         [&](const WzDbObject* p, const FilerCase* c) {
             auto* r = implOf<WzDbFieldImpl>(p);
             // Releases before 2007 keep the format beside the value, which
             // takes it when read.
             const bool older = c && c->version < 26;
             // Version 25 expects %lu2 twice, once as the field's format and once as the value's.
             // From 26 on the field's format comes back empty and the value's own format string is
             // expected instead.
             const bool format = !c || older;
             std::string text = wztest::narrow(r->m_evaluatorId) + "|" + wztest::narrow(r->m_fieldCode) + "|" +
                                idsText(r->m_childIds) + "|" + idsText(r->m_objectIds) + "|" +
                                (format ? wztest::narrow(r->m_format) : std::string()) + "|";
             for (std::int32_t x : {r->m_evaluationOption, r->m_extraOptions, r->m_fieldState, r->m_evaluationStatus,
                                    r->m_evaluationErrorNumber})
                 text += std::to_string(x) + ",";
             text += wztest::narrow(r->m_evaluationErrorMessage) + "|" + wztest::narrow(r->m_valueKey) + "|" +
                     std::to_string(r->m_value.doubleValue()) + "/" +
                     (older ? wztest::narrow(r->m_format) : wztest::narrow(r->m_value.formatString())) + "|" +
                     wztest::narrow(r->m_valueString);
             for (const WzFieldDataEntry& e : r->m_data)
                 text += "|" + wztest::narrow(e.key) + "=" + wztest::narrow(e.value.stringValue()) + "/" +
                         std::to_string(e.value.doubleValue());
             return text;
         }},
        {"data table", [&] { return WzDbObjectPtr(added<WzDbDataTable>()); },
         [&](WzDbObject* p) {
             auto* t = static_cast<WzDbDataTable*>(p);
             implOf<WzDbDataTableImpl>(p)->m_flags = 5;
             t->setTableName(WzString(u"Parts"));
             // One column for each type code that the cells below can hold, in the same order.
             // Columns are appended before any row, and every row brings one cell per column.
             const std::int32_t types[] = {1, 2, 3, 4, 5, 10, 11};
             const char16_t* names[] = {u"int", u"real", u"text", u"point", u"id", u"flag", u"vector"};
             for (int c = 0; c < 7; ++c) t->appendColumn(types[c], WzString(names[c]));
             for (int row = 0; row < 2; ++row)
             {
                 WzArray<WzDbDataCellPtr> cells;
                 for (int c = 0; c < 7; ++c) cells.append(WzDbDataCell::createInstance());
                 cells[0]->set(std::int32_t(7 - row)), cells[1]->set(0.25 + row), cells[2]->set(WzString(u"text"));
                 // Row 0 refers to two and row 1 to one, and the other values vary with the row as
                 // well, so swapped rows or columns change the text.
                 cells[3]->set(WzGePoint3d(1.0, 2.0, 3.0 + row)), cells[4]->set(row ? one : two);
                 cells[5]->set(row == 1), cells[6]->setVector(WzGeVector3d(0.0, -1.0, row));
                 t->appendRow(cells);
             }
         },
         [&](const WzDbObject* p, const FilerCase*) {
             auto* r = implOf<WzDbDataTableImpl>(p);
             std::string text = std::to_string(r->m_flags) + "," + std::to_string(r->m_numColumns) + "," +
                                std::to_string(r->m_numRows) + "," + wztest::narrow(r->m_name);
             for (const WzDbDataColumnPtr& c : r->m_columns)
             {
                 text += "|" + std::to_string(c->columnType()) + ":" + wztest::narrow(c->columnName());
                 for (std::uint32_t i = 0; i < c->numCells(); ++i)
                 {
                     const WzDbDataCellPtr cell = c->getCellAt(i);
                     char part[96];
                     WzGePoint3d pt;
                     WzGeVector3d v;
                     switch (cell->cellType())
                     {
                     case 1: std::snprintf(part, sizeof part, "%d", cell->getInteger()); break;
                     case 2: std::snprintf(part, sizeof part, "%g", cell->getDouble()); break;
                     case 4:
                         pt = cell->getPoint();
                         std::snprintf(part, sizeof part, "%g,%g,%g", pt.x, pt.y, pt.z);
                         break;
                     case 10: std::snprintf(part, sizeof part, "%d", cell->getBool()); break;
                     case 11:
                         v = cell->getVector();
                         std::snprintf(part, sizeof part, "%g,%g,%g", v.x, v.y, v.z);
                         break;
                     // Types 3 and 5 to 9 have no text here and are added after the switch. The
                     // buffer must be emptied for them, or the text of an earlier cell could be
                     // repeated.
                     default: part[0] = 0; break;
                     }
                     text += ";" + std::to_string(cell->cellType()) + "/" + part;
                     if (cell->cellType() == 3) text += wztest::narrow(cell->getString());
                     if (cell->cellType() >= 5 && cell->cellType() <= 9) text += idText(cell->getObjectId());
                 }
             }
             return text;
         }},
        {"table geometry", [&] { return WzDbObjectPtr(added<WzDbTableGeometry>()); },
         [&](WzDbObject* p) {
             auto* g = static_cast<WzDbTableGeometry*>(p);
             g->setSize(2, 3);
             for (std::uint32_t row = 0; row < 2; ++row)
                 for (std::uint32_t column = 0; column < 3; ++column)
                 {
                     WzTableCellGeometry cell;
                     cell.value93 = std::int32_t(10 * row + column), cell.value40 = 0.5 + row, cell.value41 = -1.0 - column;
                     // The references alternate like a chessboard, so cells filed column by column
                     // but read row by row would be noticed.
                     cell.id330 = (row + column) % 2 ? one : two;
                     // The column number is also the number of contents: 0, 1 and 2. Each row thus
                     // has a cell without contents, one with a single entry and one with several.
                     for (std::uint32_t k = 0; k < column; ++k)
                     {
                         WzTableContentGeometry content;
                         content.vector10 = WzGeVector3d(1.0, k, 0.0), content.vector11 = WzGeVector3d(0.0, 1.0, k);
                         content.value43 = 0.25, content.value44 = 2.0 + k, content.value45 = -3.0, content.value46 = 4.5;
                         cell.contents.append(content);
                     }
                     g->setCellAt(row, column, cell);
                 }
         },
         [&](const WzDbObject* p, const FilerCase*) {
             const auto* g = static_cast<const WzDbTableGeometry*>(p);
             std::string text = std::to_string(g->numRows()) + "x" + std::to_string(g->numColumns());
             for (std::uint32_t row = 0; row < std::uint32_t(g->numRows()); ++row)
                 for (std::uint32_t column = 0; column < std::uint32_t(g->numColumns()); ++column)
                 {
                     const WzTableCellGeometry& cell = g->cellAt(row, column);
                     char part[96];
                     // count94, and value95 further down, are not set when the table is filled.
                     // They are printed all the same, so the read must bring back whatever the
                     // source holds there.
                     std::snprintf(part, sizeof part, "|%d,%g,%g,%d,", cell.value93, cell.value40, cell.value41,
                                   cell.count94);
                     text += part + idText(cell.id330);
                     for (const WzTableContentGeometry& k : cell.contents)
                     {
                         std::snprintf(part, sizeof part, ";%g,%g,%g/%g,%g,%g/%g,%g,%g,%g/%d", k.vector10.x, k.vector10.y,
                                       k.vector10.z, k.vector11.x, k.vector11.y, k.vector11.z, k.value43, k.value44,
                                       k.value45, k.value46, k.value95);
                         text += part;
                     }
                 }
             return text;
         }},
        {"linked data", [&] { return WzDbObjectPtr(added<WzDbLinkedData>()); },
         [](WzDbObject* p) {
             static_cast<WzDbLinkedData*>(p)->setName(WzString(u"Linked"));
             static_cast<WzDbLinkedData*>(p)->setDescription(WzString(u"Its description"));
         },
         [](const WzDbObject* p, const FilerCase*) {
             const auto* d = static_cast<const WzDbLinkedData*>(p);
             return wztest::narrow(d->name()) + "|" + wztest::narrow(d->description());
         }},
        {"data link", [&] { return WzDbObjectPtr(added<WzDbDataLink>()); },
         [&](WzDbObject* p) {
             auto* r = implOf<WzDbDataLinkImpl>(p);
             r->m_text1 = WzString(u"link"), r->m_text300 = WzString(u"a"), r->m_text301 = WzString(u"b");
             r->m_text302 = WzString(u"c"), r->m_text304 = WzString(u"d");
             // The flag for custom data goes together with the two items appended below; the low
             // bits are there to show that the other flags survive beside it.
             r->m_optionFlags = WzDbDataLinkImpl::kHasCustomData | 0x3, r->m_value91 = 7, r->m_value92 = -9;
             r->m_value93 = 11;
             // Gives -4, -1, 2 and so on up to 17: eight different values, two of them negative,
             // so both a shift by one and a lost sign are visible.
             for (int i = 0; i < 8; ++i) r->m_values170[i] = std::int16_t(i * 3 - 4);
             r->m_objectIds.append(one), r->m_objectIds.append(two), r->m_ownedId = two;
             for (const char16_t* key : {u"first", u"second"})
             {
                 WzCustomDataItem item;
                 item.m_key = WzString(key);
                 r->m_customDataItems.append(item);
             }
         },
         [&](const WzDbObject* p, const FilerCase*) {
             auto* r = implOf<WzDbDataLinkImpl>(p);
             std::string text = wztest::narrow(r->m_text1) + wztest::narrow(r->m_text300) +
                                wztest::narrow(r->m_text301) + wztest::narrow(r->m_text302) +
                                wztest::narrow(r->m_text304) + "|" + std::to_string(r->m_optionFlags) + "," +
                                std::to_string(r->m_value91) + "," + std::to_string(r->m_value92) + "," +
                                std::to_string(r->m_value93) + "|";
             for (std::int16_t v : r->m_values170) text += std::to_string(v) + ",";
             text += "|" + idsText(r->m_objectIds) + "|" + idText(r->m_ownedId);
             for (const WzCustomDataItem& item : r->m_customDataItems) text += "|" + wztest::narrow(item.m_key);
             return text;
         }},
        {"table content", [&] { return WzDbObjectPtr(added<WzDbTableContent>()); },
         [&](WzDbObject* p) {
             static_cast<WzDbTableContent*>(p)->setName(WzString(u"Content"));
             WzDbLinkedTableDataImpl::of(static_cast<WzDbTableContent*>(p))->m_tableStyleId = two;
         },
         [&](const WzDbObject* p, const FilerCase*) {
             const auto* t = static_cast<const WzDbTableContent*>(p);
             return wztest::narrow(t->name()) + "|" + idText(WzDbLinkedTableDataImpl::of(t)->m_tableStyleId);
         }},
        {"cell style map", [&] { return WzDbObjectPtr(added<WzDbCellStyleMap>()); },
         [](WzDbObject* p) {
             WzCellStyleArray styles;
             for (std::uint32_t i = 0; i < 4; ++i)
             {
                 WzCellStyle style;
                 style.m_styleId = i + 1, style.m_styleClass = i % 2 + 1;
                 // The list starts as title, header, data, added. This is not the order DXF
                 // writes, so the rearranging in the state below is really put to use.
                 style.m_name = WzString(i == 0 ? u"_TITLE" : i == 1 ? u"_HEADER" : i == 2 ? u"_DATA" : u"Added");
                 styles.append(style);
             }
             static_cast<WzDbCellStyleMap*>(p)->setCellStyles(styles);
         },
         [&](const WzDbObject* p, const FilerCase* c) {
             // DXF writes the header, data and title styles first; a read
             // keeps the file's order.
             const WzCellStyleArray& list = implOf<WzDbCellStyleMapImpl>(p)->m_cellStyles;
             std::string text;
             for (std::uint32_t i = 0; i < list.length(); ++i)
             {
                 // For DXF the first three places are taken from indexes 1, 2 and 0: header, data,
                 // title. The fourth style and any after it stay in place, and other filers keep
                 // the source order throughout.
                 const WzCellStyle& style = list[dxf(c) && i < 3 ? (i + 1) % 3 : i];
                 text += std::to_string(style.m_styleId) + "," + std::to_string(style.m_styleClass) + "," +
                         wztest::narrow(style.m_name) + ";";
             }
             return text;
         }},
    };
    for (const Class& k : classes)
    {
        SCOPED_TRACE(k.name);
        const WzDbObjectPtr pFrom = k.make();
        k.fill(pFrom.get());
        // Guards the whole loop: if the filled object looked like a new one, a filer that carries
        // nothing would pass every case. The failure ends the test, not just this class.
        ASSERT_NE(k.state(pFrom.get(), nullptr), k.state(k.make().get(), nullptr)) << "fields left at defaults";
        for (const FilerCase& c : cases)
        {
            SCOPED_TRACE(c.name);
            const WzDbObjectPtr pTo = k.make();
            fileThrough(m_pDb.get(), c, pFrom.get(), pTo.get());
            // The left side is what the read object holds, unmasked. The right side is the source
            // as this case is expected to leave it, so a field the filer does not carry must come
            // back with its expected value and is not ignored.
            EXPECT_EQ(k.state(pTo.get(), nullptr), k.state(pFrom.get(), &c));
        }
        // A record cut short at any byte is refused, never taken as read.
        for (int version : {23, 27, 33})
        {
            SCOPED_TRACE(version);
            WzUInt8Array bytes;
            KindDwgFiler w(WzDbFiler::FileFiler, version, m_pDb.get());
            w.openWrite(bytes);
            pFrom->writeDwgFields(&w);
            w.closeWrite();
            // Starts with no data at all and ends with only the last byte missing. That byte still
            // holds data, since fileThrough found fewer than 8 unused bits after a full read, so
            // even the longest cut loses something.
            for (std::uint32_t cut = 0; cut < bytes.length(); ++cut)
            {
                WzUInt8Array part;
                for (std::uint32_t i = 0; i < cut; ++i) part.append(bytes[i]);
                KindDwgFiler r(WzDbFiler::FileFiler, version, m_pDb.get());
                r.openRead(part);
                const WzDbObjectPtr pTo = k.make();
                WzResult result = eOk;
                const WzResult thrown = thrownCode([&] { result = pTo->readDwgFields(&r); });
                // Either way of refusing is accepted, an exception or an error result. Only a
                // quiet eOk fails.
                EXPECT_TRUE(thrown != eOk || result != eOk) << "cut at " << cut << " of " << bytes.length();
            }
        }
    }
}

// A size that is no number refuses a DXF read, and the definition keeps
// every field it had, its file name too (the name comes before the sizes).
TEST_F(NamedSettingsObjectsTest, ImageDefinitionRefusedReadKeepsItsFields)
{
    const WzDbRasterImageDefPtr pFrom = added<WzDbRasterImageDef>();
    fillImageDef(implOf<WzDbRasterImageDefImpl>(pFrom.get()));
    // Gives the source a stored name unlike the target's, so a name taken over by the refused read
    // would show.
    implOf<WzDbRasterImageDefImpl>(pFrom.get())->m_sourceFile.setTrackedFileName(WzString(u"other.png"), nullptr,
                                                                                  false);
    // The two codes carry the image size and the pixel size. Each is spoiled in a run of its own,
    // so both checks are reached.
    for (const int code : {10, 11})
    {
        SCOPED_TRACE(code);
        const WzDbRasterImageDefPtr pTo = added<WzDbRasterImageDef>();
        fillImageDef(implOf<WzDbRasterImageDefImpl>(pTo.get()));
        // The source has -4 here. Sizes, units and the loaded state are equal in both objects, so
        // the version and the file name are what would give away a read that was applied in part.
        implOf<WzDbRasterImageDefImpl>(pTo.get())->m_classVersion = 9;
        const std::string before = imageDefState(implOf<WzDbRasterImageDefImpl>(pTo.get()), true);
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(33);
        pFrom->writeDxfFields(&f);
        // The loop changes the filer's own groups through the shared pointers. Requiring exactly
        // one hit makes sure that the bad number is really in the data; otherwise the read would
        // succeed for a reason that has nothing to do with the check.
        int found = 0;
        for (const WzResBufPtr& pGroup : f.groups())
            if (pGroup->typeCode() == code) pGroup->setPoint2dValue(1.0, std::nan("")), ++found;
        ASSERT_EQ(found, 1);
        f.rewind();
        // The refusal comes back as a result and not as an exception, and the state taken before
        // the read must match to the last character.
        EXPECT_EQ(pTo->readDxfFields(&f), eObjectImproperlyRead);
        EXPECT_EQ(imageDefState(implOf<WzDbRasterImageDefImpl>(pTo.get()), true), before);
    }
}
} // namespace named_settings_objects_test
