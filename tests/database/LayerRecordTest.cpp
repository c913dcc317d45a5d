// Layer records: defaults, the lineweight index table, the DWG state word by
// version, DXF colours and the deferred linetype, viewport overrides, drawing
// traits, special names and the audit.

#include "CommonDataFixture.h"

#include "database/fileio/DxfLoadResolver.h"
#include "database/objects/WzDbXrecord.h"
#include "database/symboltables/WzDbLayerTableRecordImpl.h"
#include "graphics/gi/WzGiDummyDraw.h"
#include "graphics/gi/WzGiLayerTraits.h"
#include "runtime/WzDbHostAppServices.h"
#include "support/WzTestSupport.h"

namespace layer_record_test
{
using common_data_test::chain;
using common_data_test::KindDwgFiler;

// An audit info that keeps its reports.
class RecordingAudit : public WzDbAuditInfo
{
public:
    void reportError(const WzRxObject* pObject, const WzString& value, const WzString& validation,
                     const WzString& defaultValue) override
    {
        WzDbAuditInfo::reportError(pObject, value, validation, defaultValue);
        m_reports.push_back({value, validation, defaultValue});
    }
    struct Report
    {
        WzString value, validation, defaultValue;
    };
    std::vector<Report> m_reports;
};

class AuditingController : public WzDbFilerController
{
public:
    WzDbAuditInfo* m_pAudit = nullptr;
    DxfLoadResolverChain* m_pChain = nullptr;
    WzDbAuditInfo* auditInfo() const override { return m_pAudit; }
    DxfLoadResolverChain* dxfResolverChain() override { return m_pChain; }
};

// Layer traits that write what they receive as text, in order.
class RecordingLayerTraitsBase : public WzGiDrawableTraits, public WzGiLayerTraits
{
public:
    void setColor(const WzCmEntityColor& c) override { add("color", c.color()); }
    void setPlotStyleName(std::int32_t type, const WzDbObjectId& id) override
    {
        add("plotstyle", std::uint64_t(type) << 32 | id.handleRef().value());
    }
    void setLineType(const WzDbObjectId& id) override { add("linetype", id.handleRef().value()); }
    void setLineWeight(std::int32_t lw) override { add("lineweight", std::uint64_t(std::int64_t(lw))); }
    void setMaterial(const WzDbObjectId& id) override { add("material", id.handleRef().value()); }
    void setTransparency(std::uint32_t t) override { add("transparency", t); }
    void add(const char* what, std::uint64_t value) { m_calls.push_back(std::string(what) + "=" + std::to_string(value)); }
    std::vector<std::string> m_calls;
};
using RecordingLayerTraits = WzStaticRxObject<RecordingLayerTraitsBase>;

class LayerRecordTest : public common_data_test::CommonDataTest
{
protected:
    static void SetUpTestSuite()
    {
        CommonDataTest::SetUpTestSuite();
        wzDbRegisterClass(WzDbClass::AcDbXrecord);
    }
    static void TearDownTestSuite()
    {
        wzDbUnregisterClass(WzDbClass::AcDbXrecord);
        CommonDataTest::TearDownTestSuite();
    }

    static WzDbLayerTableRecordPtr open(const WzDbObjectId& id, int mode = WzDb::kForWrite)
    {
        return checkedCast<WzDbLayerTableRecord>(id.openOrThrow(mode).get());
    }
    static WzDbLayerTableRecordImpl* implOf(const WzDbObject* p)
    {
        return static_cast<WzDbLayerTableRecordImpl*>(WzDbObjectImpl::getImpl(p));
    }
    // A layer's own DWG fields written with one filer and read back into a
    // new resident layer.
    WzDbLayerTableRecordPtr dwgCopy(const WzDbObjectId& id, int version, WzDbFiler::Kind kind = WzDbFiler::FileFiler,
                                    WzDbLayerTableRecordPtr pInto = WzDbLayerTableRecordPtr())
    {
        WzUInt8Array bytes;
        KindDwgFiler w(kind, version, m_pDb.get());
        w.openWrite(bytes);
        open(id, WzDb::kForRead)->writeDwgFields(&w);
        w.closeWrite();
        if (!pInto)
        {
            pInto = WzDbLayerTableRecord::createObject();
            m_pDb->addObject(pInto.get(), m_pDb->layerTableId());
        }
        KindDwgFiler r(kind, version, m_pDb.get());
        r.openRead(bytes);
        EXPECT_EQ(pInto->readDwgFields(&r), eOk);
        return pInto;
    }
    // The 16-bit state word a layer writes to a version code 23 file.
    std::uint16_t stateWord(const WzDbObjectId& id)
    {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, 23, m_pDb.get());
        w.openWrite(bytes);
        const WzDbLayerTableRecordPtr p = open(id, WzDb::kForRead);
        implOf(p.get())->writeDwgKindFields(p.get(), &w);
        w.closeWrite();
        KindDwgFiler r(WzDbFiler::FileFiler, 23, m_pDb.get());
        r.openRead(bytes);
        return std::uint16_t(r.readInt16());
    }
    // One override entry: tag, viewport, value, closing brace.
    static void appendEntry(std::vector<WzResBufPtr>& items, const char16_t* tag, const WzDbObjectId& viewport,
                            const WzResBufPtr& value)
    {
        items.push_back(WzResBuf::newStringBuffer(102, WzString(tag)));
        WzResBufPtr pId = WzResBuf::newBuffer(335);
        pId->setObjectId(viewport);
        items.push_back(pId);
        items.push_back(value);
        items.push_back(WzResBuf::newStringBuffer(102, WzString(u"}")));
    }
    WzDbObjectId setOverrideXrecord(const WzDbObjectId& layer, const char16_t* key, std::vector<WzResBufPtr> items)
    {
        const WzDbLayerTableRecordPtr p = open(layer);
        const WzDbXrecordPtr pXrec = getOrCreateXrecord(p.get(), WzString(key), true, 1);
        WzResBufPtr head;
        WzResBuf* pLast = nullptr;
        for (const WzResBufPtr& item : items)
        {
            if (pLast)
                pLast->setNextBuffer(item.get());
            else
                head = item;
            pLast = item.get();
        }
        EXPECT_EQ(pXrec->setDataChain(head.get()), eOk);
        return pXrec->objectId();
    }
};

// --- defaults and indexes ------------------------------------------------------------------------

TEST_F(LayerRecordTest, NewLayerDefaults)
{
    const WzDbLayerTableRecordPtr p = open(m_layerA);
    EXPECT_EQ(p->color().colorIndex(), 7);
    EXPECT_EQ(p->lineWeight(), -3);
    EXPECT_TRUE(p->isPlottable());
    EXPECT_FALSE(p->isOff());
    EXPECT_FALSE(p->isFrozen());
    EXPECT_FALSE(p->isLocked());
    EXPECT_FALSE(p->isFrozenInNewViewports());
    EXPECT_TRUE(p->isInUse());
    EXPECT_EQ(p->linetypeObjectId(), m_pDb->impl()->m_linetypeContinuousId);
    EXPECT_EQ(symbolRecordName(p->linetypeObjectId()), WzString(u"Continuous"));
    // Without a database nothing defaults.
    const WzDbLayerTableRecordPtr pLoose = WzDbLayerTableRecord::createObject();
    EXPECT_TRUE(pLoose->linetypeObjectId().isNull());
    EXPECT_TRUE(pLoose->materialId().isNull());
}

TEST_F(LayerRecordTest, LineweightIndexTable)
{
    const std::int32_t expected[32] = {0,   5,   9,   13,  15,  18,  20,  25, 30, 35, 40, 50, 53, 60, 70, 80,
                                       90,  100, 106, 120, 140, 158, 200, 211, 0, 0,  0,  0,  -1, -1, -2, -3};
    for (std::uint32_t i = 0; i < 32; ++i) EXPECT_EQ(layerLineweightOfIndex(i), expected[i]) << i;
    for (std::uint32_t i : {32u, 200u, 255u}) EXPECT_EQ(layerLineweightOfIndex(i), -1) << i;
    struct Case
    {
        std::int32_t lineweight;
        std::uint8_t index;
    };
    const Case cases[] = {{0, 0},  {5, 1},  {211, 23}, {-1, 29}, {-2, 30},
                          {-3, 31}, {7, 255}, {212, 255}, {-4, 255}, {2000, 255}};
    for (const Case& c : cases) EXPECT_EQ(layerLineweightIndexOf(c.lineweight), c.index) << c.lineweight;
    // Index 28 and 29 both read as ByLayer; ByLayer written back is 29.
    const WzDbLayerTableRecordPtr p = open(m_layerA);
    implOf(p.get())->m_lineweightIndex = 28;
    EXPECT_EQ(p->lineWeight(), -1);
    p->setLineWeight(p->lineWeight());
    EXPECT_EQ(implOf(p.get())->m_lineweightIndex, 29);
}

// --- DWG --------------------------------------------------------------------------------------------

TEST_F(LayerRecordTest, StateWordAndDwgRoundTripsByVersion)
{
    {
        const WzDbLayerTableRecordPtr p = open(m_layerA);
        p->setIsOff(true);
        p->setIsFrozen(true);
        p->setIsLocked(true);
        p->setLineWeight(60);  // index 13
        WzCmColor c;
        c.setColorIndex(5);
        p->setColor(c);
        p->setLinetypeObjectId(m_dashed);
    }
    EXPECT_EQ(stateWord(m_layerA), 0x1BB);
    for (int version : {21, 23, 27, 31})
    {
        for (const auto kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler, WzDbFiler::UndoFiler})
        {
            const WzDbLayerTableRecordPtr q = dwgCopy(m_layerA, version, kind);
            EXPECT_TRUE(q->isOff()) << version;
            EXPECT_TRUE(q->isFrozen()) << version;
            EXPECT_TRUE(q->isLocked()) << version;
            EXPECT_FALSE(q->isFrozenInNewViewports()) << version;
            EXPECT_EQ(q->color().colorIndex(), 5) << version;
            EXPECT_EQ(q->linetypeObjectId(), m_dashed) << version;
            EXPECT_EQ(q->lineWeight(), version <= 21 ? -3 : 60) << version;
        }
    }
    // Version 21 carries no lineweight, plottable or plot style: the reader keeps its own.
    {
        const WzDbLayerTableRecordPtr pInto = WzDbLayerTableRecord::createObject();
        m_pDb->addObject(pInto.get(), m_pDb->layerTableId());
        pInto->setLineWeight(25);
        pInto->setIsPlottable(false);
        pInto->setPlotStyleNameId(m_otherOwner);
        open(m_layerA)->setIsPlottable(true);
        dwgCopy(m_layerA, 21, WzDbFiler::FileFiler, pInto);
        EXPECT_EQ(pInto->lineWeight(), 25);
        EXPECT_FALSE(pInto->isPlottable());
        EXPECT_EQ(implOf(pInto.get())->m_plotStyleNameId, m_otherOwner);
    }
    // An index outside the table (255) is written as ByLayer, within five bits.
    implOf(open(m_layerA).get())->m_lineweightIndex = 255;
    EXPECT_EQ(stateWord(m_layerA) >> 5, 29);
    EXPECT_EQ(dwgCopy(m_layerA, 23)->lineWeight(), -1);
    // "Defpoints" is written as not plottable whatever its byte says.
    const WzDbObjectId defpoints = addLayer(u"DEFPOINTS");
    EXPECT_TRUE(implOf(open(defpoints).get())->m_bPlottable);
    EXPECT_EQ(stateWord(defpoints) & 0x10, 0);
    EXPECT_EQ(stateWord(m_layerA) & 0x10, 0x10);
}

TEST_F(LayerRecordTest, DwgReadRepairsByBlockColourAndNullLinetype)
{
    RecordingAudit audit;
    const WzSmartPtr<AuditingController> pController = WzRxObjectImpl<AuditingController>::createObject();
    pController->m_pAudit = &audit;
    for (int version : {23, 27})
    {
        const WzDbLayerTableRecordPtr p = open(m_layerA);
        implOf(p.get())->m_color = WzCmColor::constructFromMethod(WzCmEntityColor::kByBlock);
        implOf(p.get())->m_linetypeId = WzDbObjectId();
        // Without a database the null linetype cannot default to Continuous.
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, version, m_pDb.get());
        w.openWrite(bytes);
        WzDbDatabase* pDb = implOf(p.get())->m_pDatabase;
        implOf(p.get())->m_pDatabase = nullptr;
        p->writeDwgFields(&w);
        implOf(p.get())->m_pDatabase = pDb;
        w.closeWrite();
        const WzDbLayerTableRecordPtr q = WzDbLayerTableRecord::createObject();
        m_pDb->addObject(q.get(), m_pDb->layerTableId());
        KindDwgFiler r(WzDbFiler::FileFiler, version, m_pDb.get());
        r.m_pController = pController.get();
        r.openRead(bytes);
        ASSERT_EQ(q->readDwgFields(&r), eOk);
        EXPECT_EQ(q->color().colorMethod(), WzCmEntityColor::kByACI) << version;
        EXPECT_EQ(q->color().colorIndex(), 7) << version;
        EXPECT_EQ(q->linetypeObjectId(), m_pDb->impl()->m_linetypeByLayerId) << version;
    }
    ASSERT_EQ(audit.m_reports.size(), 2u);
    EXPECT_EQ(wztest::narrow(audit.m_reports[0].value), "LineType Id (0)");
    EXPECT_EQ(audit.m_reports[0].defaultValue, WzString(u"Set to default LineType \"ByLayer\""));
    EXPECT_EQ(audit.errorCount(), 2);
}

// --- DXF ---------------------------------------------------------------------------------------------

TEST_F(LayerRecordTest, DxfColourSignAndBadIndexes)
{
    {
        const WzDbLayerTableRecordPtr p = open(m_layerA);
        WzCmColor c;
        c.setColorIndex(5);
        p->setColor(c);
        p->setIsOff(true);
    }
    WzDxfGroupFiler out;
    out.setFileVersion(27);
    open(m_layerA, WzDb::kForRead)->writeDxfFields(&out);
    std::vector<int> codes;
    for (const WzResBufPtr& g : out.groups())
    {
        codes.push_back(g->typeCode());
        if (g->typeCode() == 62)
        {
            EXPECT_EQ(g->int16Value(), -5);
        }
    }
    // 290 only when not plottable; 347 from version 26, 348 from 30.
    const std::vector<int> tail = {62, 6, 370, 390, 347};
    ASSERT_GE(codes.size(), tail.size());
    EXPECT_EQ(std::vector<int>(codes.end() - std::ptrdiff_t(tail.size()), codes.end()), tail);

    struct Case
    {
        std::int16_t value;
        std::uint16_t index;
        bool off;
        int reports;
    };
    const Case cases[] = {{-5, 5, true, 0}, {5, 5, false, 0}, {255, 255, false, 0}, {-255, 255, true, 0},
                          {0, 7, false, 1}, {256, 7, false, 1}, {-300, 7, true, 1}};
    for (const Case& c : cases)
    {
        RecordingAudit audit;
        const WzSmartPtr<AuditingController> pController = WzRxObjectImpl<AuditingController>::createObject();
        pController->m_pAudit = &audit;
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setController(pController.get());
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbLayerTableRecord")));
        f.append(WzResBuf::newStringBuffer(2, WzString(u"Read")));
        f.append(WzResBuf::newInt16Buffer(70, 0));
        f.append(WzResBuf::newInt16Buffer(62, c.value));
        f.append(WzResBuf::newStringBuffer(6, WzString(u"DASHED")));
        f.append(WzResBuf::newInt16Buffer(370, 35));
        f.append(WzResBuf::newStringBuffer(0, WzString(u"LAYER")));
        const WzDbLayerTableRecordPtr q = WzDbLayerTableRecord::createObject();
        ASSERT_EQ(q->readDxfFields(&f), eOk);
        EXPECT_EQ(q->color().colorIndex(), c.index) << c.value;
        EXPECT_EQ(q->isOff(), c.off) << c.value;
        EXPECT_EQ(q->lineWeight(), 35) << c.value;
        EXPECT_EQ(implOf(q.get())->m_linetypeId, m_dashed) << c.value;
        ASSERT_EQ(int(audit.m_reports.size()), c.reports) << c.value;
        if (c.reports)
        {
            WzString expected;
            expected.format(u"Color index %d", int(c.value));
            EXPECT_EQ(audit.m_reports[0].value, expected);
            EXPECT_EQ(audit.m_reports[0].validation, WzString(u"Not 1..255"));
            EXPECT_EQ(audit.m_reports[0].defaultValue, WzString(u"Set to 7"));
        }
    }
}

TEST_F(LayerRecordTest, DxfTrueColourPlottableAndR12)
{
    {
        const WzDbLayerTableRecordPtr p = open(m_layerA);
        WzCmColor c;
        c.setRGB(10, 200, 30);
        c.setNames(WzString(u"Leaf"), WzString(u"Book"));
        p->setColor(c);
        p->setIsPlottable(false);
    }
    for (int version : {22, 24})
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(version);
        open(m_layerA, WzDb::kForRead)->writeDxfFields(&f);
        bool has420 = false, has290 = false;
        for (const WzResBufPtr& g : f.groups())
        {
            has420 = has420 || g->typeCode() == 420;
            if (g->typeCode() == 290)
            {
                has290 = true;
                EXPECT_FALSE(g->boolValue());
            }
        }
        EXPECT_EQ(has420, version > 23);
        EXPECT_TRUE(has290);
        f.rewind();
        while (f.groups()[f.position()]->typeCode() != 100 ||
               f.groups()[f.position()]->stringValue() != WzString(u"AcDbSymbolTableRecord"))
            f.nextGroupCode();
        const WzDbLayerTableRecordPtr q = WzDbLayerTableRecord::createObject();
        ASSERT_EQ(q->readDxfFields(&f), eOk);
        EXPECT_FALSE(q->isPlottable());
        if (version > 23)
        {
            EXPECT_EQ(q->color().color(), open(m_layerA, WzDb::kForRead)->color().color());
            EXPECT_EQ(q->color().colorName(), WzString(u"Leaf"));
        }
    }
    // R12: 2, 70, 62, 6 only; the reader takes nothing else.
    WzDxfGroupFiler r12;
    r12.setFileVersion(16);
    open(m_layerA, WzDb::kForRead)->writeDxfFieldsR12(&r12);
    const WzArray<int> r12Codes = r12.codes();
    EXPECT_EQ(std::vector<int>(r12Codes.begin(), r12Codes.end()), (std::vector<int>{2, 70, 62, 6}));
    WzDxfGroupFiler in;
    in.setDatabase(m_pDb.get());
    in.append(WzResBuf::newStringBuffer(2, WzString(u"Old")));
    in.append(WzResBuf::newInt16Buffer(70, 4));
    in.append(WzResBuf::newInt16Buffer(62, -3));
    in.append(WzResBuf::newStringBuffer(6, WzString(u"dashed")));
    in.append(WzResBuf::newInt16Buffer(370, 35));
    in.append(WzResBuf::newStringBuffer(0, WzString(u"LAYER")));
    const WzDbLayerTableRecordPtr q = WzDbLayerTableRecord::createObject();
    ASSERT_EQ(q->readDxfFieldsR12(&in), eOk);
    EXPECT_EQ(q->getName(), WzString(u"Old"));
    EXPECT_TRUE(q->isLocked());
    EXPECT_TRUE(q->isOff());
    EXPECT_EQ(q->color().colorIndex(), 3);
    EXPECT_EQ(implOf(q.get())->m_linetypeId, m_dashed);
    EXPECT_EQ(q->lineWeight(), -3);
}

TEST_F(LayerRecordTest, LinetypeNamedBeforeTheLinetypeTableResolvesLater)
{
    // The linetype table is not there yet: the name waits for the loader.
    const WzDbObjectId linetypeTable = m_pDb->impl()->m_linetypeTableId;
    m_pDb->impl()->m_linetypeTableId = WzDbObjectId();
    DxfLoadResolverChain resolvers;
    const WzSmartPtr<AuditingController> pController = WzRxObjectImpl<AuditingController>::createObject();
    pController->m_pChain = &resolvers;
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.setController(pController.get());
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbLayerTableRecord")));
    f.append(WzResBuf::newStringBuffer(2, WzString(u"Late")));
    f.append(WzResBuf::newStringBuffer(6, WzString(u"DASHED")));
    WzDbObjectId id;
    {
        const WzDbLayerTableRecordPtr q = WzDbLayerTableRecord::createObject();
        id = m_pDb->addObject(q.get(), m_pDb->layerTableId());
        ASSERT_EQ(q->readDxfFields(&f), eOk);
        EXPECT_TRUE(implOf(q.get())->m_linetypeId.isNull());
        EXPECT_FALSE(resolvers.isEmpty());
    }
    m_pDb->impl()->m_linetypeTableId = linetypeTable;
    EXPECT_EQ(resolvers.runAll(), 0);
    EXPECT_EQ(implOf(open(id, WzDb::kForRead).get())->m_linetypeId, m_dashed);
    // Another controller without resolvers ignores the group.
    m_pDb->impl()->m_linetypeTableId = WzDbObjectId();
    WzDxfGroupFiler g;
    g.setDatabase(m_pDb.get());
    g.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbLayerTableRecord")));
    g.append(WzResBuf::newStringBuffer(6, WzString(u"DASHED")));
    const WzDbLayerTableRecordPtr r = WzDbLayerTableRecord::createObject();
    ASSERT_EQ(r->readDxfFields(&g), eOk);
    EXPECT_TRUE(implOf(r.get())->m_linetypeId.isNull());
    m_pDb->impl()->m_linetypeTableId = linetypeTable;
}
} // namespace layer_record_test
