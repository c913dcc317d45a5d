// Layer records: defaults, the lineweight index table, the DWG state word by
// version, DXF colours and the deferred linetype, viewport overrides, drawing
// traits, special names and the audit.

#include "CommonDataFixture.h"

#include <cstring>

#include "database/filing/DxfLoadResolver.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objects/WzDbXrecord.h"
#include "database/symboltables/WzDbLayerTableRecordImpl.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiLayerTraits.h"
#include "runtime/host/WzDbHostAppServices.h"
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
        // The base still handles the report, so the audit info behaves as usual besides keeping
        // the texts. The object is passed on but not kept in the report.
        WzDbAuditInfo::reportError(pObject, value, validation, defaultValue);
        m_reports.push_back({value, validation, defaultValue});
    }
    struct Report
    {
        WzString value, validation, defaultValue;
    };
    // Reports stand in the order they arrive, so the tests take the first one by index 0 after
    // checking the size.
    std::vector<Report> m_reports;
};

// Gives a filer the audit info and the resolver chain that a test wants the reader to meet. Both
// are plain pointers to objects local to the test, not owned here, so they must live as long as
// the filer is read. One that is left null stands for a load without that service.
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
        // Both arguments go into one number, the type in the upper 32 bits and the handle below:
        // type 2 with handle 0x1F gives 0x20000001F.
        add("plotstyle", std::uint64_t(type) << 32 | id.handleRef().value());
    }
    void setLineType(const WzDbObjectId& id) override { add("linetype", id.handleRef().value()); }
    // A negative lineweight appears as its 64-bit unsigned form, so -3 is written as
    // 18446744073709551613.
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
        // The base suite comes up first and goes down last, so the xrecord class is registered and
        // unregistered while the base setup is in place. The override, round trip and annotation
        // scale tests need that class to create their xrecords.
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
        // The cast is unchecked, so the object must be a layer record. Tests go through the
        // implementation to see or set the stored field where the public getter answers something
        // else: for "Defpoints" m_bPlottable is true while isPlottable() is false.
        return static_cast<WzDbLayerTableRecordImpl*>(WzDbObjectImpl::getImpl(p));
    }
    // A layer's own DWG fields written with one filer and read back into a
    // new resident layer.
    WzDbLayerTableRecordPtr dwgCopy(const WzDbObjectId& id, int version, WzDbFiler::Kind kind = WzDbFiler::FileFiler,
                                    WzDbLayerTableRecordPtr pInto = WzDbLayerTableRecordPtr())
    {
        WzUInt8Array bytes;
        // Writer and reader below must have the same kind and version, since the fields present in
        // the bytes depend on the version.
        KindDwgFiler w(kind, version, m_pDb.get());
        w.openWrite(bytes);
        open(id, WzDb::kForRead)->writeDwgFields(&w);
        w.closeWrite();
        // A caller passes its own target to see which fields the reader leaves alone. A new target
        // joins the database before it is read, so its defaults, such as the lineweight -3, are
        // what remains for fields the bytes don't carry.
        if (!pInto)
        {
            pInto = WzDbLayerTableRecord::createObject();
            m_pDb->addObject(pInto.get(), m_pDb->layerTableId());
        }
        KindDwgFiler r(kind, version, m_pDb.get());
        r.openRead(bytes);
        // EXPECT is used because a failed ASSERT returns without a value, which does not compile
        // in a function that returns a pointer.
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
        // Only the layer's kind fields are written, without those of its base classes, so the
        // state word is the first thing in the bytes and one readInt16 fetches it.
        implOf(p.get())->writeDwgKindFields(p.get(), &w);
        w.closeWrite();
        KindDwgFiler r(WzDbFiler::FileFiler, 23, m_pDb.get());
        r.openRead(bytes);
        // The word is made unsigned so that shifting it right by 5 in the tests yields the
        // lineweight index with no sign bits dragged in.
        return std::uint16_t(r.readInt16());
    }
    // One override entry: tag, viewport, value, closing brace.
    static void appendEntry(std::vector<WzResBufPtr>& items, const char16_t* tag, const WzDbObjectId& viewport,
                            const WzResBufPtr& value)
    {
        // Each entry adds exactly four items with the codes 102, 335, the value's own code and
        // 102. Entries for several viewports follow one another in the same list and become one
        // chain.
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
        // The items are linked through plain pointers, while the vector, taken by value, holds
        // every item until the chain has been handed to the xrecord. The first item becomes the
        // head; an empty list would leave the head null.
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
    // The value -3 is what index 31 of the lineweight table reads as. It is also what later tests
    // expect whenever a lineweight was not carried over.
    EXPECT_EQ(p->lineWeight(), -3);
    EXPECT_TRUE(p->isPlottable());
    EXPECT_FALSE(p->isOff());
    EXPECT_FALSE(p->isFrozen());
    EXPECT_FALSE(p->isLocked());
    EXPECT_FALSE(p->isFrozenInNewViewports());
    EXPECT_TRUE(p->isInUse());
    // The getter's answer is compared with the database's own Continuous id, and the next check
    // makes sure that this id really leads to a record of that name.
    EXPECT_EQ(p->linetypeObjectId(), m_pDb->impl()->m_linetypeContinuousId);
    EXPECT_EQ(symbolRecordName(p->linetypeObjectId()), WzString(u"Continuous"));
    // Without a database nothing defaults.
    const WzDbLayerTableRecordPtr pLoose = WzDbLayerTableRecord::createObject();
    EXPECT_TRUE(pLoose->linetypeObjectId().isNull());
    EXPECT_TRUE(pLoose->materialId().isNull());
}

TEST_F(LayerRecordTest, LineweightIndexTable)
{
    // There are 32 entries because the index takes five bits in the state word. Indexes 0 to 23
    // are the real weights in ascending order, 24 to 27 read as 0, and the last four hold the
    // negative special values.
    const std::int32_t expected[32] = {0,   5,   9,   13,  15,  18,  20,  25, 30, 35, 40, 50, 53, 60, 70, 80,
                                       90,  100, 106, 120, 140, 158, 200, 211, 0, 0,  0,  0,  -1, -1, -2, -3};
    for (std::uint32_t i = 0; i < 32; ++i) EXPECT_EQ(layerLineweightOfIndex(i), expected[i]) << i;
    // An index past the table is answered with -1 rather than refused, which is what makes a
    // stored 255 readable.
    for (std::uint32_t i : {32u, 200u, 255u}) EXPECT_EQ(layerLineweightOfIndex(i), -1) << i;
    struct Case
    {
        std::int32_t lineweight;
        std::uint8_t index;
    };
    // The way back needs an exact match: 7 lies between the weights 5 and 9 and is not rounded but
    // gives 255. Where several indexes read the same, one is fixed: weight 0 gives index 0, not
    // 24, and -1 gives 29, not 28.
    const Case cases[] = {{0, 0},  {5, 1},  {211, 23}, {-1, 29}, {-2, 30},
                          {-3, 31}, {7, 255}, {212, 255}, {-4, 255}, {2000, 255}};
    for (const Case& c : cases) EXPECT_EQ(layerLineweightIndexOf(c.lineweight), c.index) << c.lineweight;
    // Index 28 and 29 both read as ByLayer; ByLayer written back is 29.
    const WzDbLayerTableRecordPtr p = open(m_layerA);
    // Index 28 is put in the field directly because no lineweight maps to it, so the setter could
    // not produce it.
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
    // The word is the index 13 shifted left by 5, 0x1A0, plus 0x10 for plottable, plus 0x0B for
    // off, frozen and locked together. The bit 4 stays clear.
    EXPECT_EQ(stateWord(m_layerA), 0x1BB);
    // The versions lie on both sides of the point where the lineweight enters the format, and each
    // is run with three kinds of filer because copying and undo use the same field methods as
    // files.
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
            // Version 21 drops the lineweight, so the new layer shows its default -3; from 23 on
            // the 60 comes back through index 13.
            EXPECT_EQ(q->lineWeight(), version <= 21 ? -3 : 60) << version;
        }
    }
    // Version 21 carries no lineweight, plottable or plot style: the reader keeps its own.
    {
        const WzDbLayerTableRecordPtr pInto = WzDbLayerTableRecord::createObject();
        m_pDb->addObject(pInto.get(), m_pDb->layerTableId());
        // The target gets values that differ from the source's in all three fields. If the reader
        // wrongly reset or took over one of them, the checks after the copy would show it.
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
    // Shifting out the five flag bits leaves the index alone. Written unchanged, 255 would need
    // eight bits and show up here as 255 instead of 29.
    EXPECT_EQ(stateWord(m_layerA) >> 5, 29);
    EXPECT_EQ(dwgCopy(m_layerA, 23)->lineWeight(), -1);
    // "Defpoints" is written as not plottable whatever its byte says.
    const WzDbObjectId defpoints = addLayer(u"DEFPOINTS");
    // The stored flag stays true: the special name decides at the moment of writing and does not
    // alter the record. The ordinary layer, checked last, keeps the bit 0x10.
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
        // Both fields are set in the implementation, so no setter gets a chance to correct them
        // before they are written.
        implOf(p.get())->m_color = WzCmColor::constructFromMethod(WzCmEntityColor::kByBlock);
        implOf(p.get())->m_linetypeId = WzDbObjectId();
        // Without a database the null linetype cannot default to Continuous.
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, version, m_pDb.get());
        w.openWrite(bytes);
        WzDbDatabase* pDb = implOf(p.get())->m_pDatabase;
        implOf(p.get())->m_pDatabase = nullptr;
        p->writeDwgFields(&w);
        // The database pointer returns right after the write, since the layer is still resident
        // and is opened again for the second version.
        implOf(p.get())->m_pDatabase = pDb;
        w.closeWrite();
        const WzDbLayerTableRecordPtr q = WzDbLayerTableRecord::createObject();
        m_pDb->addObject(q.get(), m_pDb->layerTableId());
        KindDwgFiler r(WzDbFiler::FileFiler, version, m_pDb.get());
        // The controller must be set before the read, because it is through it that the reader
        // reaches the audit info.
        r.m_pController = pController.get();
        r.openRead(bytes);
        ASSERT_EQ(q->readDwgFields(&r), eOk);
        EXPECT_EQ(q->color().colorMethod(), WzCmEntityColor::kByACI) << version;
        EXPECT_EQ(q->color().colorIndex(), 7) << version;
        // A null linetype read from a file becomes the ByLayer linetype, unlike the Continuous
        // that a new layer has.
        EXPECT_EQ(q->linetypeObjectId(), m_pDb->impl()->m_linetypeByLayerId) << version;
    }
    // One report per version makes two. Both come from the linetype: the ByBlock colour is turned
    // into index 7 without a report.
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
            // The off state travels as the sign of the colour index: index 5 on a layer that is
            // off is written as -5.
            EXPECT_EQ(g->int16Value(), -5);
        }
    }
    // 290 only when not plottable; 347 from version 26, 348 from 30.
    const std::vector<int> tail = {62, 6, 370, 390, 347};
    // Only the end of the group list is compared, since the groups before it come from the base
    // classes. The size check comes first because stepping back further than the list is long
    // would be undefined.
    ASSERT_GE(codes.size(), tail.size());
    EXPECT_EQ(std::vector<int>(codes.end() - std::ptrdiff_t(tail.size()), codes.end()), tail);

    struct Case
    {
        std::int16_t value;
        std::uint16_t index;
        bool off;
        int reports;
    };
    // The sign is taken off before the range test, so 255 and -255 are both valid while 0 and 256
    // fall outside. With -300 the index becomes 7 but the layer still turns off: a bad index does
    // not lose the state.
    const Case cases[] = {{-5, 5, true, 0}, {5, 5, false, 0}, {255, 255, false, 0}, {-255, 255, true, 0},
                          {0, 7, false, 1}, {256, 7, false, 1}, {-300, 7, true, 1}};
    for (const Case& c : cases)
    {
        RecordingAudit audit;
        const WzSmartPtr<AuditingController> pController = WzRxObjectImpl<AuditingController>::createObject();
        pController->m_pAudit = &audit;
        WzDxfGroupFiler f;
        // The layer being read is not in a database itself, so the linetype name "DASHED" is
        // looked up in the filer's database.
        f.setDatabase(m_pDb.get());
        f.setController(pController.get());
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbLayerTableRecord")));
        f.append(WzResBuf::newStringBuffer(2, WzString(u"Read")));
        f.append(WzResBuf::newInt16Buffer(70, 0));
        f.append(WzResBuf::newInt16Buffer(62, c.value));
        f.append(WzResBuf::newStringBuffer(6, WzString(u"DASHED")));
        f.append(WzResBuf::newInt16Buffer(370, 35));
        // The next 0 group ends the record, as it would in a file where another object follows.
        f.append(WzResBuf::newStringBuffer(0, WzString(u"LAYER")));
        const WzDbLayerTableRecordPtr q = WzDbLayerTableRecord::createObject();
        ASSERT_EQ(q->readDxfFields(&f), eOk);
        EXPECT_EQ(q->color().colorIndex(), c.index) << c.value;
        EXPECT_EQ(q->isOff(), c.off) << c.value;
        EXPECT_EQ(q->lineWeight(), 35) << c.value;
        // The bad colour must not stop the reader: the linetype and lineweight groups after it
        // still arrive.
        EXPECT_EQ(implOf(q.get())->m_linetypeId, m_dashed) << c.value;
        ASSERT_EQ(int(audit.m_reports.size()), c.reports) << c.value;
        if (c.reports)
        {
            WzString expected;
            // The report quotes the value as it was read, sign included, so -300 gives "Color
            // index -300".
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
    // The two versions lie on either side of the limit for group 420, which is written only above
    // 23, so the older one has no true colour to read back. Not being plottable is written in
    // both.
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
        // readDxfFields starts at the record's subclass markers, so the filer is moved past the
        // leading groups until it stands on AcDbSymbolTableRecord. The string is read only when
        // the code is 100, thanks to the short-circuiting condition.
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
    // The whole output is compared here, not just its end, so an extra group in the R12 form would
    // fail.
    EXPECT_EQ(std::vector<int>(r12Codes.begin(), r12Codes.end()), (std::vector<int>{2, 70, 62, 6}));
    WzDxfGroupFiler in;
    in.setDatabase(m_pDb.get());
    in.append(WzResBuf::newStringBuffer(2, WzString(u"Old")));
    in.append(WzResBuf::newInt16Buffer(70, 4));
    in.append(WzResBuf::newInt16Buffer(62, -3));
    // The lower-case name must find the same linetype as "DASHED", so the lookup ignores case.
    in.append(WzResBuf::newStringBuffer(6, WzString(u"dashed")));
    // This group does not belong to the R12 form. The reader must pass it by, which is why the
    // lineweight is still -3 at the end.
    in.append(WzResBuf::newInt16Buffer(370, 35));
    in.append(WzResBuf::newStringBuffer(0, WzString(u"LAYER")));
    const WzDbLayerTableRecordPtr q = WzDbLayerTableRecord::createObject();
    ASSERT_EQ(q->readDxfFieldsR12(&in), eOk);
    EXPECT_EQ(q->getName(), WzString(u"Old"));
    // Value 4 in group 70 locks the layer, and the -3 in group 62 gives both the off state and
    // index 3.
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
    // With the table's id null the name "DASHED" cannot be found during the read, although the
    // linetype itself exists. The id is kept in a local so it can be put back.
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
        // The layer joins the database before the read, so that it can be opened again by its id
        // once the resolver has run and q is gone.
        id = m_pDb->addObject(q.get(), m_pDb->layerTableId());
        ASSERT_EQ(q->readDxfFields(&f), eOk);
        // Nothing is stored yet and the read still succeeds; the pending name sits in the resolver
        // chain instead.
        EXPECT_TRUE(implOf(q.get())->m_linetypeId.isNull());
        EXPECT_FALSE(resolvers.isEmpty());
    }
    // The table must be back before runAll, because the resolver looks the name up again at that
    // point. The result 0 together with the id found shows that it succeeded.
    m_pDb->impl()->m_linetypeTableId = linetypeTable;
    EXPECT_EQ(resolvers.runAll(), 0);
    EXPECT_EQ(implOf(open(id, WzDb::kForRead).get())->m_linetypeId, m_dashed);
    // Another controller without resolvers ignores the group.
    m_pDb->impl()->m_linetypeTableId = WzDbObjectId();
    WzDxfGroupFiler g;
    // This filer has a database but no controller, so there is no chain to defer to. The read
    // still returns eOk and the linetype stays null.
    g.setDatabase(m_pDb.get());
    g.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbLayerTableRecord")));
    g.append(WzResBuf::newStringBuffer(6, WzString(u"DASHED")));
    const WzDbLayerTableRecordPtr r = WzDbLayerTableRecord::createObject();
    ASSERT_EQ(r->readDxfFields(&g), eOk);
    EXPECT_TRUE(implOf(r.get())->m_linetypeId.isNull());
    m_pDb->impl()->m_linetypeTableId = linetypeTable;
}

// --- viewport overrides -------------------------------------------------------------------------

TEST_F(LayerRecordTest, ViewportOverridesFoundKeptAndRemoved)
{
    // The overrides refer to viewports by id only, so these objects merely have to exist.
    const WzDbObjectId vp1 = addClosed(), vp2 = addClosed(), vp3 = addClosed();
    auto int32Value = [](int code, std::int32_t v) { return WzResBuf::newInt32Buffer(code, v); };
    auto idValue = [](int code, const WzDbObjectId& id) {
        WzResBufPtr p = WzResBuf::newBuffer(code);
        p->setObjectId(id);
        return p;
    };
    WzCmColor red;
    red.setRGB(255, 0, 0);
    {
        std::vector<WzResBufPtr> items;
        // Group 420 holds a signed 32-bit number, so the raw colour with its method byte on top is
        // cast. The entry for vp2 carries an index colour, 3, in the same group, so both forms of
        // colour have to be understood.
        appendEntry(items, u"{ADSK_LYR_COLOR_OVERRIDE", vp1, int32Value(420, std::int32_t(red.color())));
        appendEntry(items, u"{ADSK_LYR_COLOR_OVERRIDE", vp2, int32Value(420, std::int32_t(0xC3000003u)));
        setOverrideXrecord(m_layerA, u"ADSK_XREC_LAYER_COLOR_OVR", items);
    }
    // A 335 that names vp3 after a tag of another kind is no colour override.
    const WzDbObjectId lineweights = [&] {
        std::vector<WzResBufPtr> items;
        // The tag differs from the colour tag only by its ending "_X", and it sits in the
        // lineweight xrecord. Tags have to match as a whole, so the 50 must not be taken as an
        // override for vp3.
        appendEntry(items, u"{ADSK_LYR_COLOR_OVERRIDE_X", vp3, int32Value(91, 50));
        appendEntry(items, u"{ADSK_LYR_LINEWT_OVERRIDE", vp1, int32Value(91, 35));
        return setOverrideXrecord(m_layerA, u"ADSK_XREC_LAYER_LINEWT_OVR", items);
    }();
    {
        std::vector<WzResBufPtr> items;
        appendEntry(items, u"{ADSK_LYR_LINETYPE_OVERRIDE", vp1, idValue(343, m_dashed));
        setOverrideXrecord(m_layerA, u"ADSK_XREC_LAYER_LINETYPE_OVR", items);
    }
    const WzDbLayerTableRecordPtr p = open(m_layerA, WzDb::kForRead);
    // The flag must be written on every call, not just when an override is found. The checks
    // alternate between found and not found so that a value left over from the call before would
    // show.
    bool over = false;
    EXPECT_EQ(p->viewportColor(vp1, &over).color(), red.color());
    EXPECT_TRUE(over);
    EXPECT_EQ(p->viewportColor(vp2, &over).colorIndex(), 3);
    EXPECT_TRUE(over);
    EXPECT_EQ(p->viewportColor(vp3, &over).colorIndex(), 7);
    EXPECT_FALSE(over);
    // A null viewport id is answered with the layer's own colour and no override.
    EXPECT_EQ(p->viewportColor(WzDbObjectId(), &over).colorIndex(), 7);
    EXPECT_FALSE(over);
    EXPECT_EQ(p->viewportLineWeight(vp1, &over), 35);
    EXPECT_TRUE(over);
    EXPECT_EQ(p->viewportLineWeight(vp3, &over), -3);
    EXPECT_FALSE(over);
    EXPECT_EQ(p->viewportLinetypeObjectId(vp1, &over), m_dashed);
    EXPECT_TRUE(over);
    // Without an entry for vp2 the layer's own linetype comes back, the Continuous it was created
    // with.
    EXPECT_EQ(p->viewportLinetypeObjectId(vp2, &over), m_pDb->impl()->m_linetypeContinuousId);
    EXPECT_FALSE(over);
    // There is no transparency xrecord at all, so the layer's own value 0 is returned.
    EXPECT_EQ(p->viewportTransparency(vp1, &over), 0u);
    EXPECT_FALSE(over);
    EXPECT_TRUE(p->hasViewportOverrides(vp1));
    EXPECT_TRUE(p->hasViewportOverrides(vp2));
    EXPECT_FALSE(p->hasViewportOverrides(vp3));
    EXPECT_TRUE(p->hasAnyOverrides());
    p->downgradeOpen();
    // The qualified call skips virtual dispatch and runs the base version. Both steps come before
    // the layer is opened again for writing.
    p->WzDbObject::downgradeOpen();

    // Removing vp1 keeps vp2's colour and the stray entry of the lineweights;
    // the linetype xrecord, left empty, is erased.
    open(m_layerA)->removeViewportOverrides(vp1);
    const WzDbLayerTableRecordPtr q = open(m_layerA, WzDb::kForRead);
    EXPECT_FALSE(q->hasViewportOverrides(vp1));
    EXPECT_EQ(q->viewportColor(vp2, &over).colorIndex(), 3);
    EXPECT_TRUE(over);
    EXPECT_FALSE(lineweights.isErased());
    const WzDbXrecordPtr pLineweights = checkedCast<WzDbXrecord>(lineweights.openOrThrow(WzDb::kForRead).get());
    // The four codes are the stray vp3 entry, complete. The entry of vp1 that followed it is gone,
    // and the xrecord is not erased because it still holds something.
    EXPECT_EQ(common_data_test::codesOf(pLineweights->dataChain()), (std::vector<int>{102, 335, 91, 102}));
    EXPECT_EQ(implOf(q.get())->m_overrideCache, 0);
    q->downgradeOpen();
    q->WzDbObject::downgradeOpen();
    open(m_layerA)->removeViewportOverrides(vp2);
    const WzDbLayerTableRecordPtr r = open(m_layerA, WzDb::kForRead);
    // No viewport has a usable override any more, yet hasAnyOverrides still answers true: the two
    // questions differ, as one looks for an entry of the viewport and the other for anything left
    // at all.
    EXPECT_FALSE(r->hasViewportOverrides(vp2));
    EXPECT_TRUE(r->hasAnyOverrides());  // the lineweights' stray entry stays
}

// --- drawing ----------------------------------------------------------------------------------------

TEST_F(LayerRecordTest, DrawingHandsTraitsAndFlags)
{
    {
        const WzDbLayerTableRecordPtr p = open(m_pDb->impl()->m_layerZeroId);
        p->setIsFrozen(true);
        p->setIsLocked(true);
        p->setLineWeight(35);
        WzCmColor c;
        c.setColorIndex(1);
        p->setColor(c);
    }
    RecordingLayerTraits traits;
    const std::uint32_t flags = open(m_pDb->impl()->m_layerZeroId)->setAttributes(&traits);
    EXPECT_EQ(flags, 0x8000u | 0x10000u | 0x40000u | 0x80000u);
    const std::string continuous = std::to_string(m_pDb->impl()->m_linetypeContinuousId.handleRef().value());
    ASSERT_EQ(traits.m_calls.size(), 6u);
    // The colour index 1 reaches the traits resolved to its RGB value: the lower 24 bits are
    // FF0000, red.
    EXPECT_EQ(traits.m_calls[0], "color=" + std::to_string(0xC2FF0000u));
    // Only the first 10 characters, the length of "plotstyle=", are compared because the id behind
    // them is not the point of the test. The material call is treated likewise with 9.
    EXPECT_EQ(traits.m_calls[1].substr(0, 10), "plotstyle=");
    EXPECT_EQ(traits.m_calls[2], "linetype=" + continuous);
    EXPECT_EQ(traits.m_calls[3], "lineweight=35");
    EXPECT_EQ(traits.m_calls[4].substr(0, 9), "material=");
    EXPECT_EQ(traits.m_calls[5], "transparency=0");
    // Off and not plottable ("Defpoints"): other bits; other traits: nothing.
    const WzDbObjectId defpoints = addLayer(u"Defpoints");
    open(defpoints)->setIsOff(true);
    RecordingLayerTraits more;
    // The returned bits share none with those of the frozen and locked layer above, so the states
    // can be told apart from the flags alone.
    EXPECT_EQ(open(defpoints)->setAttributes(&more), 0x20000u);
    WzStaticRxObject<WzGiDummySubEntityTraits> plain;
    // These traits do not offer the layer interface. The layer then hands nothing over and returns
    // 0 instead of failing.
    EXPECT_EQ(open(defpoints)->setAttributes(&plain), 0u);
    // World drawing is complete without overrides, and the first answer stays.
    WzStaticRxObject<WzGiDummyWorldDraw> wd(plain);
    EXPECT_TRUE(open(m_layerA)->worldDraw(&wd));
    std::vector<WzResBufPtr> items;
    appendEntry(items, u"{ADSK_LYR_COLOR_OVERRIDE", addClosed(), WzResBuf::newInt32Buffer(420, 0));
    setOverrideXrecord(m_layerA, u"ADSK_XREC_LAYER_COLOR_OVR", items);
    // The layer has an override by now, but it was drawn before that and keeps its first answer.
    EXPECT_TRUE(open(m_layerA)->worldDraw(&wd));
    EXPECT_TRUE(open(m_hidden)->worldDraw(&wd));
    std::vector<WzResBufPtr> hiddenItems;
    appendEntry(hiddenItems, u"{ADSK_LYR_COLOR_OVERRIDE", addClosed(), WzResBuf::newInt32Buffer(420, 0));
    const WzDbObjectId fresh = addLayer(u"Fresh");
    // The override is in place before the layer is drawn for the first time, so here the first
    // answer is already false.
    setOverrideXrecord(fresh, u"ADSK_XREC_LAYER_COLOR_OVR", hiddenItems);
    EXPECT_FALSE(open(fresh)->worldDraw(&wd));
}

// --- names and erasing --------------------------------------------------------------------------------

TEST_F(LayerRecordTest, SpecialNamesRenamesAndErasing)
{
    struct NameCase
    {
        const char16_t* name;
        bool hidden;
        bool plottable;
    };
    // A leading star hides a layer but leaves it plottable. "Defpoints" matches in any mix of case
    // but only as the whole name, so "Defpoints2" is an ordinary layer.
    const NameCase names[] = {{u"*ADSK_CONSTRAINTS", true, true}, {u"Defpoints", false, false},
                              {u"dEFpOINTS", false, false},     {u"Defpoints2", false, true}};
    for (const NameCase& c : names)
    {
        const WzDbLayerTableRecordPtr p = open(addLayer(c.name));
        EXPECT_EQ(p->isHidden(), c.hidden);
        EXPECT_EQ(p->isPlottable(), c.plottable);
    }
    EXPECT_FALSE(open(m_pDb->impl()->m_layerZeroId)->isHidden());
    // A layer that has neither a name nor a database must answer as well, and is not hidden.
    EXPECT_FALSE(WzDbLayerTableRecord::createObject()->isHidden());
    // Layer "0" keeps its name; other layers rename freely.
    const WzDbLayerTableRecordPtr pZero = open(m_pDb->impl()->m_layerZeroId);
    // Setting the name it already has is no rename and passes; the refusal concerns only a
    // different name.
    EXPECT_NO_THROW(pZero->setName(WzString(u"0")));
    try
    {
        pZero->setName(WzString(u"Zero"));
        // Reached only when no exception was thrown, so a rename that goes through is reported
        // instead of passing unnoticed.
        ADD_FAILURE() << "renamed layer 0";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eInvalidInput);
    }
    EXPECT_EQ(pZero->getName(), WzString(u"0"));
    // Erasing layer "0" is refused with a return code, unlike the rename, which throws.
    EXPECT_EQ(pZero->erase(true), eObjectCantBeErased);
    pZero->downgradeOpen();
    pZero->WzDbObject::downgradeOpen();
    const WzDbLayerTableRecordPtr pWalls = open(m_layerA);
    pWalls->setName(WzString(u"Walls2"));
    EXPECT_EQ(pWalls->getName(), WzString(u"Walls2"));
    // The current layer cannot be erased; another can.
    m_pDb->impl()->m_CLAYER = m_layerA;
    EXPECT_EQ(pWalls->erase(true), eObjectCantBeErased);
    // With no current layer set the same object can be erased, so the earlier refusal came from
    // being current and not from the rename.
    m_pDb->impl()->m_CLAYER = WzDbObjectId();
    EXPECT_EQ(pWalls->erase(true), eOk);
}

TEST_F(LayerRecordTest, DescriptionAndTransparencyFromExtendedData)
{
    const WzDbLayerTableRecordPtr p = open(m_layerA);
    EXPECT_EQ(p->description(), WzString());
    p->setDescription(WzString(u"Outer walls"));
    EXPECT_EQ(p->description(), WzString(u"Outer walls"));
    // The description lives in the extended data: 1001 is the application name, followed by two
    // strings.
    EXPECT_EQ(common_data_test::codesOf(p->xData(WzString(u"AcAecLayerStandard"))), (std::vector<int>{1001, 1000, 1000}));
    // A second description replaces the first one rather than being added to it.
    p->setDescription(WzString(u"Inner"));
    EXPECT_EQ(p->description(), WzString(u"Inner"));
    // Without a database: 122.
    const WzDbLayerTableRecordPtr pLoose = WzDbLayerTableRecord::createObject();
    try
    {
        pLoose->setDescription(WzString(u"x"));
        ADD_FAILURE() << "no database";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNoDatabase);
    }
    // The first 1071 of "AcCmTransparency", read once and kept.
    registerRegApp(m_pDb.get(), WzString(u"AcCmTransparency"));
    p->setXData(chain({WzResBuf::newStringBuffer(1001, WzString(u"AcCmTransparency")),
                       WzResBuf::newInt32Buffer(1071, 0x0200004C), WzResBuf::newInt32Buffer(1071, 7)})
                    .get());
    // The first of the two numbers counts, and the 7 behind it is ignored.
    EXPECT_EQ(p->transparency(), 0x0200004Cu);
    p->setXData(chain({WzResBuf::newStringBuffer(1001, WzString(u"AcCmTransparency")),
                       WzResBuf::newInt32Buffer(1071, 9)})
                    .get());
    // The extended data now says 9, but the value from the earlier call stays: once transparency()
    // has read it, replacing the extended data has no effect on this object.
    EXPECT_EQ(p->transparency(), 0x0200004Cu);
}

// --- audit --------------------------------------------------------------------------------------------

TEST_F(LayerRecordTest, AuditTable)
{
    struct Case
    {
        std::uint32_t color;
        const char* linetype;  // "bylayer", "dashed", "bad"
        const char* value;
        const char* validation;
        const char* defaultText;
    };
    // Each row has exactly one defect, the other field being valid, so exactly one report may
    // come. In the raw colour the top byte is the method: 0xC3 with value 0 is an index out of
    // range, and 0xC0 is 192, which is no known method.
    const Case cases[] = {
        {0xC3000000u, "dashed", "Color index 0", "Not 1..255", "Set to 7"},
        {0xC0000000u, "dashed", "Color method 192", "Not ByLayer, ByBlock, ByPen, Foreground, LayerOff, LayerFrozen, None, ByColor, or ByACI", "Set to ByACI"},
        {0xC2123456u, "bylayer", "LineType Id", "Invalid", "Set to default LineType \"Continuous\""},
        {0xC2123456u, "bad", "LineType Id", "Invalid", "Set to default LineType \"Continuous\""},
    };
    // The reports must be the same with and without fixing, "Set to" texts included; only what
    // happens to the record differs.
    for (const bool fix : {false, true})
    {
        for (const Case& c : cases)
        {
            const WzDbObjectId id = addLayer(fix ? u"AuditFix" : u"Audit");
            {
                const WzDbLayerTableRecordPtr p = open(id);
                // The raw value goes straight into the field, since an ordinary setter takes a
                // finished colour.
                implOf(p.get())->m_color.setRawColor(c.color);
                const std::string lt = c.linetype;
                implOf(p.get())->m_linetypeId = lt == "bylayer" ? m_pDb->impl()->m_linetypeByLayerId
                                                 : lt == "dashed" ? m_dashed
                                                                  : m_otherOwner;
            }
            RecordingAudit audit;
            audit.setFixErrors(fix);
            {
                const WzDbLayerTableRecordPtr p = open(id, WzDb::kForRead);
                // The layer is open for reading only, also when errors are to be fixed, so the
                // audit must get its write access by itself.
                implOf(p.get())->audit(p.get(), &audit);
            }
            ASSERT_EQ(audit.m_reports.size(), 1u) << c.value;
            // Only the beginning is compared because the value can go on, for instance with the
            // handle in brackets after "LineType Id".
            EXPECT_EQ(wztest::narrow(audit.m_reports[0].value).substr(0, std::strlen(c.value)), c.value);
            EXPECT_EQ(wztest::narrow(audit.m_reports[0].validation), c.validation);
            EXPECT_EQ(wztest::narrow(audit.m_reports[0].defaultValue), c.defaultText);
            EXPECT_EQ(audit.errorCount(), 1);
            const WzDbLayerTableRecordPtr p = open(id, WzDb::kForRead);
            if (fix)
            {
                // rfind with position 0 asks whether the text starts with "Color". For those rows
                // both defects end as index 7, raw 0xC3000007; the linetype rows must keep their
                // colour.
                EXPECT_EQ(p->color().color(), std::string(c.value).rfind("Color", 0) == 0 ? 0xC3000007u : c.color);
                EXPECT_EQ(p->linetypeObjectId(),
                          std::string(c.linetype) == "dashed" ? m_dashed : m_pDb->impl()->m_linetypeContinuousId);
            }
            else
            {
                EXPECT_EQ(p->color().color(), c.color);
            }
            p->downgradeOpen();
            p->WzDbObject::downgradeOpen();
            // The layer is erased so that the next row can add a fresh one under the same name.
            open(id)->erase(true);
        }
    }
    // A plot style name id outside the plot style names is set to null when fixing.
    const WzDbObjectId id = addLayer(u"Styled");
    {
        const WzDbLayerTableRecordPtr p = open(id);
        p->setPlotStyleNameId(m_otherOwner);
        // A valid linetype keeps the plot style as the only defect, so that a single report is
        // expected.
        p->setLinetypeObjectId(m_dashed);
    }
    RecordingAudit audit;
    audit.setFixErrors(true);
    {
        const WzDbLayerTableRecordPtr p = open(id, WzDb::kForRead);
        implOf(p.get())->audit(p.get(), &audit);
    }
    ASSERT_EQ(audit.m_reports.size(), 1u);
    EXPECT_EQ(wztest::narrow(audit.m_reports[0].defaultValue), "Set to Null");
    // The stored field is compared rather than the getter's answer, to see that the wrong id has
    // really gone from the record.
    EXPECT_NE(implOf(open(id, WzDb::kForRead).get())->m_plotStyleNameId, m_otherOwner);
}

// --- conversions for older versions -------------------------------------------------------------------

TEST_F(LayerRecordTest, SpecialNamesOnSaveAndLoad)
{
    const WzDbObjectId plainLights = addLayer(u"ADSK_SYSTEM_LIGHTS");
    // This layer and the one before occupy the names the conversion would try first. Without its
    // star the name is "ADSK_SYSTEM_LIGHTS", which is taken, and so is the one with 1, so the
    // result ends in 2.
    addLayer(u"ADSK_SYSTEM_LIGHTS1");
    const WzDbObjectId lights = addLayer(u"*ADSK_SYSTEM_LIGHTS");
    {
        const WzDbLayerTableRecordPtr p = open(lights);
        // Version 25 is the newest here for which the name is changed. The layer is frozen, locked
        // and described in the same step, which the load conversion later undoes.
        implOf(p.get())->decomposeForSave(p.get(), 0, 25);
        EXPECT_EQ(p->getName(), WzString(u"ADSK_SYSTEM_LIGHTS2"));
        EXPECT_TRUE(p->isFrozen());
        EXPECT_TRUE(p->isLocked());
        EXPECT_EQ(p->description(), WzString(u"Special layer for Autodesk lights, do not use"));
    }
    // Version 26 keeps the name.
    const WzDbObjectId constraints = addLayer(u"*ADSK_CONSTRAINTS");
    {
        const WzDbLayerTableRecordPtr p = open(constraints);
        implOf(p.get())->decomposeForSave(p.get(), 0, 26);
        EXPECT_EQ(p->getName(), WzString(u"*ADSK_CONSTRAINTS"));
    }
    // A layer named "*" alone is erased.
    const WzDbObjectId star = addLayer(u"*");
    {
        const WzDbLayerTableRecordPtr p = open(star);
        // Dropping the star would leave an empty name, so the conversion removes the layer instead
        // of renaming it.
        implOf(p.get())->decomposeForSave(p.get(), 0, 25);
    }
    EXPECT_TRUE(star.isErased());
    // Loading: the old names take their current form, thawed and unlocked
    // with an empty description; a name held by another record stays.
    {
        // This works only after the block above: "*ADSK_SYSTEM_LIGHTS" is free because its former
        // holder was renamed for saving.
        const WzDbLayerTableRecordPtr p = open(plainLights);
        p->setIsFrozen(true);
        p->setIsLocked(true);
        p->setDescription(WzString(u"old"));
        implOf(p.get())->restoreAfterLoad(p.get(), 0, 27);
        EXPECT_EQ(p->getName(), WzString(u"*ADSK_SYSTEM_LIGHTS"));
        EXPECT_FALSE(p->isFrozen());
        EXPECT_FALSE(p->isLocked());
        EXPECT_EQ(p->description(), WzString());
    }
    const WzDbLayerTableRecordPtr pOld = open(addLayer(u"*LayerNameForDynamicConstraint"));
    implOf(pOld.get())->restoreAfterLoad(pOld.get(), 0, 27);
    EXPECT_EQ(pOld->getName(), WzString(u"*LayerNameForDynamicConstraint"));  // "*ADSK_CONSTRAINTS" is taken
    // Erasing the holder frees the name, and the same call that changed nothing a moment ago now
    // renames the layer.
    open(constraints)->erase(true);
    implOf(pOld.get())->restoreAfterLoad(pOld.get(), 0, 27);
    EXPECT_EQ(pOld->getName(), WzString(u"*ADSK_CONSTRAINTS"));
}

TEST_F(LayerRecordTest, RoundTripXrecordRestoresWhatOlderVersionsLose)
{
    WzCmColor trueColor;
    trueColor.setRGB(12, 130, 250);
    const std::uint16_t nearest = WzCmEntityColor::nearestColorIndex(12, 130, 250);
    // The two rounds differ in whether the colour index was edited in the older version. In both
    // the layer first goes through the save conversion, then gets the reduced values, and then the
    // load conversion.
    for (const bool changedBeforeLoad : {false, true})
    {
        const WzDbObjectId id = addLayer(changedBeforeLoad ? u"Changed" : u"Kept");
        {
            const WzDbLayerTableRecordPtr p = open(id);
            p->setColor(trueColor);
            p->setLineWeight(50);
            p->setIsPlottable(false);
            try
            {
                // Version 21 can hold neither the true colour nor the lineweight nor the plottable
                // flag, so all of them are put into an xrecord on the layer.
                implOf(p.get())->decomposeForSave(p.get(), 0, 21);
            }
            catch (const WzError& e)
            {
                FAIL() << "save conversion: " << e.code();
            }
            const WzDbXrecordPtr pXrec = getOrCreateXrecord(p.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), false, 1);
            // The chain is checked only if the save conversion really left an xrecord behind. It
            // then consists of five sections, each opened by a 102 and holding one value, except
            // the first, which holds two.
            ASSERT_TRUE(pXrec);
            // The name in capitals keeps the given one first ("EXTNAMES").
            EXPECT_EQ(common_data_test::codesOf(pXrec->dataChain()),
                      (std::vector<int>{102, 1, 2, 102, 280, 102, 280, 102, 70, 102, 90}));
        }
        {
            // What a version 21 file gives back: the index colour, the
            // default lineweight, plottable.
            const WzDbLayerTableRecordPtr p = open(id);
            WzCmColor index;
            // For the edited layer an index is needed that surely differs from the nearest one: 2
            // when the nearest is 1, otherwise 1. The other layer gets the nearest index itself,
            // which is what an unedited file would hold.
            index.setColorIndex(changedBeforeLoad ? std::uint16_t(nearest == 1 ? 2 : 1) : nearest);
            p->setColor(index);
            p->setLineWeight(-3);
            p->setIsPlottable(true);
            implOf(p.get())->restoreAfterLoad(p.get(), 0, 21);
            // The lineweight and the plottable flag return in both rounds, whatever happened to
            // the colour.
            EXPECT_EQ(p->lineWeight(), 50);
            EXPECT_FALSE(p->isPlottable());
            // The true colour is restored only while the index is still its nearest match. A
            // different index means the colour was changed on purpose in the older version, so
            // that index wins.
            if (changedBeforeLoad)
            {
                EXPECT_TRUE(p->color().isByACI());
            }
            else
            {
                EXPECT_EQ(p->color().color(), trueColor.color());
            }
            // Nothing is left: the xrecord and the extension dictionary go.
            EXPECT_TRUE(p->extensionDictionaryId().isNull());
        }
    }
}
TEST_F(LayerRecordTest, AnnotationScaleLayersGoOnLoadAndTheCurrentLayerReturns)
{
    // The layer a per-scale copy was made from, its scale, and what the
    // current layer becomes when the copy was current.
    struct Case
    {
        bool scale;       // the first id names a scale
        int copiedFrom;   // 0 none, 1 a live layer, 2 an erased one
        bool current;
        bool goes;
        int clayerAfter;  // 0 the copy, 1 the layer copied from, 2 layer "0", 3 unchanged other
    };
    // A layer with a live scale goes in every row, whatever it was copied from. Only if it was
    // current is the current layer replaced: by its origin when that is alive, by layer "0" when
    // it is erased or null. The last row has no scale and the layer stays.
    const Case cases[] = {{true, 1, true, true, 1},  {true, 2, true, true, 2}, {true, 0, true, true, 2},
                          {true, 1, false, true, 3}, {false, 1, true, false, 0}};
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(n);
        WzString name;
        // The counter gives each row names of its own, as the layers of earlier rows may still be
        // there.
        name.format(u"Notes_%d", n++);
        const WzDbObjectId copy = addLayer(name.chars());
        const WzDbObjectId from = addLayer((name + WzString(u"_from")).chars());
        const WzDbObjectId scale = c.scale ? addClosed() : WzDbObjectId();
        if (c.copiedFrom == 2) open(from)->erase(true);
        const WzDbObjectId other = m_layerA;
        // Set before the load conversion, which both reads and replaces it.
        m_pDb->impl()->m_CLAYER = c.current ? copy : other;
        {
            const WzDbLayerTableRecordPtr p = open(copy);
            const WzDbXrecordPtr pInfo = getOrCreateXrecord(p.get(), WzString(u"ASDK_XREC_ANNO_SCALE_INFO"), true, 1);
            WzResBufPtr pScale = WzResBuf::newBuffer(340), pFrom = WzResBuf::newBuffer(340);
            pScale->setObjectId(scale);
            pFrom->setObjectId(c.copiedFrom ? from : WzDbObjectId());
            // The data is a number, the scale's id, the id of the layer copied from, and a closing
            // number. Both ids have the code 340, so only their order tells them apart.
            pInfo->setDataChain(common_data_test::chain({WzResBuf::newInt16Buffer(70, 1), pScale, pFrom,
                                                         WzResBuf::newInt16Buffer(70, -1)})
                                    .get());
            implOf(p.get())->restoreAfterLoad(p.get(), 0, 27);
        }
        EXPECT_EQ(copy.isErased(), c.goes);
        // The places in this array are the values of clayerAfter, so the two must be changed
        // together.
        const WzDbObjectId expected[] = {copy, from, m_pDb->layerZeroId(), other};
        EXPECT_EQ(m_pDb->impl()->m_CLAYER, expected[c.clayerAfter]);
    }
}
TEST_F(LayerRecordTest, ClonedLayersMeetTheirNamesakeByVisretain)
{
    // The clone is placed under the key its source had; a namesake there
    // is kept apart with VISRETAIN on and taken over with it off, whatever
    // mode the mapping had, which comes back afterwards.
    for (const bool visretain : {true, false})
    {
        SCOPED_TRACE(visretain);
        m_pDb->impl()->m_VISRETAIN = visretain;
        // Two dictionaries play the tables of source and target, both in the same database, so the
        // clone and its namesake meet without a second drawing.
        const WzDbDictionaryPtr pFrom = WzDbDictionary::createObject();
        const WzDbDictionaryPtr pTo = WzDbDictionary::createObject();
        m_pDb->addObject(pFrom.get());
        m_pDb->addObject(pTo.get());
        const WzDbObjectId source = pFrom->setAt(WzString(u"Walls"), WzDbLayerTableRecord::createObject().get());
        const WzDbObjectId namesake = pTo->setAt(WzString(u"Walls"), WzDbLayerTableRecord::createObject().get());
        const WzDbLayerTableRecordPtr pClone = WzDbLayerTableRecord::createObject();
        // The clone enters the database without an owner; placing it under a key is left to
        // appendToOwner.
        m_pDb->addObject(pClone.get());
        WzDbIdMappingImpl mapping;
        mapping.setSourceDatabase(m_pDb.get());
        // The mode set here is neither wanted nor used for layers. It is only there to see that
        // appendToOwner puts it back after working with its own.
        mapping.setDuplicateRecordMode(WzDbIdMapping::kDrcMangleName);
        WzDbIdPair pair;
        // The key id leads to the source, whose name in its dictionary, "Walls", is the one the
        // clone is to be placed under.
        pair.m_key = source;
        pair.m_value = pClone->objectId();
        pair.m_bCloned = true;
        // The pair is changed by the call, and the checks below read the outcome from it.
        pClone->appendToOwner(pair, pTo.get(), mapping);
        EXPECT_EQ(mapping.duplicateRecordMode(), WzDbIdMapping::kDrcMangleName);
        // Kept apart: the pair names the namesake and the clone is not one;
        // taken over: the clone holds the namesake's id.
        EXPECT_EQ(pair.m_value, namesake);
        EXPECT_EQ(pair.m_bCloned, !visretain);
        // With VISRETAIN on the clone keeps its own id and stays apart. With it off the namesake's
        // id now belongs to the clone, so existing references to that id lead to the new layer.
        EXPECT_EQ(pClone->objectId() == namesake, !visretain);
    }
}
} // namespace layer_record_test
