// Stored proxies turned back into objects of their registered classes (a
// line with its graphics, a dictionary variable with text apart or inside
// the bits), the refusals (unknown class, newer data, wrong kind) and the
// report of a failed read (kept or removed by the class); the choice of the
// written form; and the DXF proxy record written per version and read back.

#include "../SysVarsFixture.h"

#include <string>
#include <vector>

#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbLine.h"
#include "database/filing/WzDwgMakeProxy.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/WzProxyClass.h"
#include "database/leaders/WzDbMlineStyle.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/registry/WzRxClassesDictionaryImpl.h"
#include "runtime/values/WzResBuf.h"

namespace proxy_restore_test
{
// An audit report that keeps its lines.
class LineAudit : public WzDbAuditInfo
{
public:
    void reportError(const WzRxObject*, const WzString& value, const WzString& validation,
                     const WzString& defaultValue) override
    {
        m_lines.push_back(wztest::narrow(value) + "|" + wztest::narrow(validation) + "|" + wztest::narrow(defaultValue));
    }
    std::vector<std::string> m_lines;
};

std::vector<std::uint8_t> graphicsOf(const WzDbObject* p)
{
    std::uint32_t n = 0;
    const std::uint8_t* q = static_cast<const WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p))->graphicsData(n);
    return std::vector<std::uint8_t>(q, q + n);
}

class ProxyRestoreTest : public SysVarsFixture
{
protected:
    void SetUp() override
    {
        SysVarsFixture::SetUp();
        m_pDb = WzDbDatabase::createObject();
        m_pDb->createDefaultObjects(0);
        m_pImpl = m_pDb->impl();
    }
    // A dictionary variable as a proxy of its data for a version, resident.
    WzDbProxyObjectPtr variableProxy(const char16_t* value, int version)
    {
        WzSmartPtr<WzDbDictionaryVar> pVar = WzDbDictionaryVar::createObject();
        pVar->setValue(WzString(value));
        WzDbProxyObjectPtr pProxy = makeProxyObject(pVar.get(), version, 0);
        m_pDb->addObject(pProxy.get());
        return pProxy;
    }
};

TEST_F(ProxyRestoreTest, StoredProxiesComeBackAsTheirClass)
{
    // A line entity: its points, its layer (common data) and its graphics.
    for (int version : {24, 27, 32})
    {
        SCOPED_TRACE(version);
        WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(WzGePoint3d(1.5, -2, 3));
        pLine->setEndPoint(WzGePoint3d(-4, 5.25, 0));
        pLine->setColorIndex(5);
        std::uint8_t* pBytes =
            static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pLine.get()))->setGraphicsDataSize(12);
        for (int i = 0; i < 12; ++i) pBytes[i] = std::uint8_t(0x30 + i);
        WzDbProxyEntityPtr pProxy = makeProxyEntity(pLine.get(), version, 0);
        const WzDbObjectId id = m_pDb->addObject(pProxy.get());
        ASSERT_EQ(restoreProxiedClass(pProxy.get(), nullptr), eOk);
        EXPECT_FALSE(pProxy->isDatabaseResident());
        pProxy = nullptr;
        const WzDbObjectPtr pBack = id.openOrThrow(WzDb::kForRead);
        const WzSmartPtr<WzDbLine> pRestored = tryCast<WzDbLine>(pBack.get());
        ASSERT_TRUE(pRestored);
        const WzGePoint3d start = pRestored->startPoint(), end = pRestored->endPoint();
        EXPECT_EQ(std::vector<double>({start.x, start.y, start.z}), std::vector<double>({1.5, -2, 3}));
        EXPECT_EQ(std::vector<double>({end.x, end.y, end.z}), std::vector<double>({-4, 5.25, 0}));
        EXPECT_EQ(pRestored->colorIndex(), 5);
        std::vector<std::uint8_t> expected;
        for (int i = 0; i < 12; ++i) expected.push_back(std::uint8_t(0x30 + i));
        EXPECT_EQ(graphicsOf(pRestored.get()), expected);
    }
    // A dictionary variable: 8-bit text in the 2004 bits, UTF-16 apart from
    // 2007 on.
    for (int version : {25, 27})
    {
        SCOPED_TRACE(version);
        WzDbProxyObjectPtr pProxy = variableProxy(u"value \u00e9 kept", version);
        const WzDbObjectId id = pProxy->objectId();
        ASSERT_EQ(restoreProxiedClass(pProxy.get(), nullptr), eOk);
        pProxy = nullptr;
        const WzSmartPtr<WzDbDictionaryVar> pVar = tryCast<WzDbDictionaryVar>(id.openOrThrow(WzDb::kForRead).get());
        ASSERT_TRUE(pVar);
        EXPECT_EQ(pVar->value(), WzString(u"value \u00e9 kept"));
    }
}

TEST_F(ProxyRestoreTest, ProxiesThatCannotComeBackStay)
{
    struct Case
    {
        const char* what;
        const char16_t* className;  // a class of the drawing's list
        bool entity;
        int version;
    };
    // The proxy's own class stands for a class nobody registered; data of a
    // version newer than 33; an object class held by a proxy entity.
    for (const Case& c : {Case{"unknown", u"NoSuchClass", false, 27}, Case{"newer", u"AcDbDictionaryVar", false, 34},
                          Case{"kind", u"AcDbDictionaryVar", true, 27}})
    {
        SCOPED_TRACE(c.what);
        WzSmartPtr<WzProxyClass> pClass = WzRxObjectImpl<WzProxyClass>::createObject();
        pClass->setClassName(WzString(c.className));
        WzDbObjectPtr pProxy = c.entity ? WzDbObjectPtr(WzDbProxyEntity::createObject().get())
                                        : WzDbObjectPtr(WzDbProxyObject::createObject().get());
        WzDbProxyData& data = dynamic_cast<WzDbProxyDataOwner*>(pProxy.get())->proxyData();
        data.m_pClass = WzRxClassPtr(pClass.get());
        data.m_fileVersion = c.version;
        m_pDb->addObject(pProxy.get());
        LineAudit audit;
        EXPECT_EQ(restoreProxiedClass(pProxy.get(), &audit), eOk);
        EXPECT_TRUE(pProxy->isDatabaseResident());
        EXPECT_TRUE(audit.m_lines.empty());
    }
}

TEST_F(ProxyRestoreTest, FailedReadsAreReportedAndKeptOrRemoved)
{
    // A dictionary variable whose data was cut stays a proxy ("Skip"); a
    // multiline style, a built-in DWG object type, is to be removed (41).
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        WzDbProxyObjectPtr pVar = variableProxy(u"some text", 27);
        pVar->proxyData().m_data.setBitCount(3);
        pVar->proxyData().m_strings.clear();
        LineAudit audit;
        audit.setFixErrors(fix);
        EXPECT_EQ(restoreProxiedClass(pVar.get(), &audit), eOk);
        EXPECT_TRUE(pVar->isDatabaseResident());
        EXPECT_EQ(audit.errorCount(), 1);
        EXPECT_EQ(audit.fixCount(), fix ? 1 : 0);
        EXPECT_EQ(audit.m_lines, std::vector<std::string>{"Can't restore AcDbDictionaryVar from Proxy|Invalid|Skip"});

        WzDbMlineStylePtr pStyle = WzDbMlineStyle::createObject();
        pStyle->setName(WzString(u"Cut"));
        WzDbProxyObjectPtr pProxy = makeProxyObject(pStyle.get(), 27, 0);
        pProxy->proxyData().m_data.setBitCount(2);
        m_pDb->addObject(pProxy.get());
        LineAudit removal;
        removal.setFixErrors(fix);
        EXPECT_EQ(restoreProxiedClass(pProxy.get(), &removal), eObjectToBeDeleted);
        EXPECT_EQ(removal.m_lines, std::vector<std::string>{"Can't restore AcDbMlineStyle from Proxy|Invalid|Removed"});
        EXPECT_EQ(removal.fixCount(), fix ? 1 : 0);
        // The data is left as it was for whoever keeps the proxy.
        EXPECT_FALSE(pProxy->proxyData().m_bWriteAsRead);
    }
}

TEST_F(ProxyRestoreTest, WrittenFormFollowsFilerFormAndVersion)
{
    struct Case
    {
        int kind;  // filer kind
        bool dxfFiler, dxfData;
        int dataVersion, target;
        bool asRead;
    };
    const Case cases[] = {
        {0, false, false, 27, 27, true},  {0, false, false, 27, 32, false}, {0, false, false, 27, 25, false},
        {0, false, false, 19, 21, true},  {0, false, false, 21, 19, false}, {0, true, true, 25, 25, true},
        {0, true, false, 25, 25, false},  {0, false, true, 25, 25, false},  {1, false, false, 27, 27, false},
        {2, true, true, 27, 27, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dataVersion * 100 + c.target);
        WzDbProxyData data;
        data.m_bDxfData = c.dxfData;
        data.m_fileVersion = c.dataVersion;
        WzSmartPtr<WzProxyClass> pClass = WzRxObjectImpl<WzProxyClass>::createObject();
        data.m_pClass = WzRxClassPtr(pClass.get());
        EXPECT_EQ(data.chooseWrittenForm(c.kind, c.dxfFiler, c.target), c.asRead);
        EXPECT_EQ(data.m_bWriteAsRead, c.asRead);
        const WzRxClass* pGiven = WzDbProxyObject::desc();
        EXPECT_EQ(data.filedClass(pGiven), c.asRead ? pClass.get() : pGiven);
    }
}

TEST_F(ProxyRestoreTest, DxfRecordByVersionReadsBack)
{
    WzSmartPtr<WzProxyClass> pClass = WzRxObjectImpl<WzProxyClass>::createObject();
    pClass->setClassName(WzString(u"WrittenThing"));
    std::uint32_t index = 0;
    m_pDb->drawingClasses().putAt(WzString(u"WrittenThing"), pClass.get(), &index);
    const WzDbObjectId target = m_pDb->objectIdForHandle(WzDbHandle(m_pImpl->nextFreeHandle()), true);
    struct Case
    {
        int version;
        bool entity, references, strings;
        std::vector<int> codes;  // the proxy groups, after the base data
    };
    const Case cases[] = {
        // R14: the zombie marker, no version fields; no 94 without references.
        {20, false, false, false, {100, 90, 1, 93, 310}},
        {21, false, true, false, {100, 90, 1, 93, 310, 340, 94}},
        // 2004: 95 and 70; an entity without graphics gives the empty head.
        {25, true, true, false, {100, 90, 1, 95, 70, 92, 310, 93, 310, 340, 94}},
        // 2007: the string part apart (96, 311); 2018: 64-bit sizes, 71 and 97.
        {27, false, false, true, {100, 90, 1, 95, 70, 96, 311, 93, 310}},
        {32, true, true, true, {100, 90, 1, 71, 97, 70, 160, 310, 162, 311, 161, 310, 340, 94}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        WzDbObjectPtr pProxy = c.entity ? WzDbObjectPtr(WzDbProxyEntity::createObject().get())
                                        : WzDbObjectPtr(WzDbProxyObject::createObject().get());
        WzDbProxyData& data = dynamic_cast<WzDbProxyDataOwner*>(pProxy.get())->proxyData();
        data.m_pClass = WzRxClassPtr(pClass.get());
        data.m_fileVersion = c.version;
        data.m_maintenance = 7;
        for (std::uint8_t b : {0xA5, 0x5A, 0xF0}) data.m_data.bytes().append(b);
        data.m_data.setBitCount(20);
        if (c.strings)
        {
            data.m_strings.bytes().append(0x81);
            data.m_strings.setBitCount(8);
        }
        if (c.references) data.m_references.append(WzDbProxyReference{target, WzDb::kHardPointerRef});
        WzDxfGroupFiler out;
        out.setDatabase(m_pDb.get());
        out.setFileVersion(c.version);
        pProxy->writeDxfFields(&out);
        // The groups after the common data start at the proxy marker.
        const WzArray<int> all = out.codes();
        std::vector<int> codes;
        bool inProxy = false;
        for (std::uint32_t i = 0; i < all.length(); ++i)
        {
            if (all[i] == 100 && wztest::narrow(out.groups()[i]->stringValue()).find("AcDbZombie") == 0) inProxy = true;
            if (all[i] == 100 && wztest::narrow(out.groups()[i]->stringValue()).find("AcDbProxy") == 0) inProxy = true;
            if (inProxy) codes.push_back(all[i]);
        }
        EXPECT_EQ(codes, c.codes);

        // Read back (the class by name through the drawing's list).
        out.rewind();
        WzDbObjectPtr pBack = c.entity ? WzDbObjectPtr(WzDbProxyEntity::createObject().get())
                                       : WzDbObjectPtr(WzDbProxyObject::createObject().get());
        ASSERT_EQ(pBack->readDxfFields(&out), eOk);
        const WzDbProxyData& b = dynamic_cast<WzDbProxyDataOwner*>(pBack.get())->proxyData();
        EXPECT_EQ(b.m_pClass.get(), pClass.get());
        EXPECT_EQ(b.m_data.bitCount(), 20u);
        EXPECT_EQ(b.m_data.bytes()[0], 0xA5);
        EXPECT_EQ(b.m_strings.bitCount(), c.strings ? 8u : 0u);
        EXPECT_EQ(b.m_references.length(), c.references ? 1u : 0u);
        if (c.version >= 22)
        {
            EXPECT_EQ(b.m_fileVersion, c.version);
            EXPECT_EQ(b.m_maintenance, 7);
        }
        if (c.entity)
        {
            EXPECT_EQ(graphicsOf(pBack.get()), (std::vector<std::uint8_t>{8, 0, 0, 0, 0, 0, 0, 0}));
        }
    }
    // 2007 data written for 2004 takes its text back into the bits.
    WzDbProxyObjectPtr pNewer = WzDbProxyObject::createObject();
    WzDbProxyData& data = pNewer->proxyData();
    data.m_pClass = WzRxClassPtr(pClass.get());
    data.m_fileVersion = 27;
    for (std::uint8_t b : {0xA5, 0x5A, 0xF0}) data.m_data.bytes().append(b);
    data.m_data.setBitCount(20);
    WzDxfGroupFiler out;
    out.setDatabase(m_pDb.get());
    out.setFileVersion(25);
    pNewer->writeDxfFields(&out);
    bool sawStringGroups = false;
    std::int32_t bits = -1;
    for (std::uint32_t i = 0; i < out.groups().length(); ++i)
    {
        const int code = out.groups()[i]->typeCode();
        sawStringGroups = sawStringGroups || code == 96 || code == 311;
        if (code == 93) bits = out.groups()[i]->int32Value();
    }
    EXPECT_FALSE(sawStringGroups);
    EXPECT_EQ(bits, 21);  // the 20 bits and the clear flag bit of an empty string part

    // A proxy entity writes nothing at all for R12.
    WzDbProxyEntityPtr pEntity = WzDbProxyEntity::createObject();
    pEntity->proxyData().m_pClass = WzRxClassPtr(pClass.get());
    WzDxfGroupFiler r12;
    r12.setDatabase(m_pDb.get());
    r12.setFileVersion(16);
    pEntity->writeDxfFields(&r12);
    EXPECT_EQ(r12.groups().length(), 0u);
}

TEST_F(ProxyRestoreTest, DxfDataIsReplayedAfterTheHeader)
{
    // A record kept as DXF groups of its class goes out as those groups,
    // after group 70; written as read, only the groups go.
    WzSmartPtr<WzProxyClass> pClass = WzRxObjectImpl<WzProxyClass>::createObject();
    pClass->setClassName(WzString(u"GroupThing"));
    m_pDb->drawingClasses().putAt(WzString(u"GroupThing"), pClass.get());
    WzDxfGroupFiler in;
    in.setDatabase(m_pDb.get());
    in.setFileVersion(27);
    for (const WzResBufPtr& g : {WzResBuf::newStringBuffer(100, WzString(u"AcDbGroupThing")),
                                 WzResBuf::newDoubleBuffer(40, 2.5), WzResBuf::newInt16Buffer(70, 3)})
        in.append(g);
    WzDbProxyObjectPtr p = WzDbProxyObject::createObject();
    p->proxyData().m_pClass = WzRxClassPtr(pClass.get());
    ASSERT_EQ(p->readDxfFields(&in), eOk);
    ASSERT_TRUE(p->proxyData().m_bDxfData);
    for (bool asRead : {false, true})
    {
        SCOPED_TRACE(asRead);
        WzDxfGroupFiler out;
        out.setDatabase(m_pDb.get());
        out.setFileVersion(27);
        p->proxyData().chooseWrittenForm(0, true, asRead ? 27 : 32);
        p->writeDxfFields(&out);
        EXPECT_FALSE(p->proxyData().m_bWriteAsRead);
        std::vector<int> codes;
        for (int code : out.codes()) codes.push_back(code);
        // The object's own groups (handle, owner) come first.
        std::vector<int> tail(codes.end() - (asRead ? 3 : 8), codes.end());
        const std::vector<int> expected =
            asRead ? std::vector<int>{100, 40, 70} : std::vector<int>{100, 90, 1, 95, 70, 100, 40, 70};
        EXPECT_EQ(tail, expected);
        EXPECT_EQ(out.groups()[out.groups().length() - 2]->doubleValue(), 2.5);
    }
}

} // namespace proxy_restore_test
