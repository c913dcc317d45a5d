// Entity property helpers: copying properties, the owning block, material
// mapping through xdata, colour index audit, plot style names and the
// annotative xdata marker.

#include "database/CommonDataFixture.h"

#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/WzMaterialMapping.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objects/WzDbColor.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/values/WzCmEntityColor.h"

#include <memory>

namespace common_data_test
{
// The source gets a distinctive value for each property under test, and the copy is then checked
// property by property. Two things are deliberately not plain copies: an unset linetype is
// resolved to an id, and the cache bit stays behind.
TEST_F(CommonDataTest, CopyPropertiesFromTakesTheCommonProperties)
{
    WzDbEntityPtr src = newEntity(m_otherOwner);
    src->setLayer(m_layerA);
    src->setColorIndex(3);
    src->setTransparency(0x020000B2u);
    src->setLinetypeScale(2.5);
    src->setLineWeight(35);
    src->setCastShadows(false);
    src->setVisibility(1);
    WzDbEntityImpl* pSrc = implOf(src.get());
    // These members are written on the implementation object, past the setters of the entity. That
    // is how a negative plot style type gets in at all, and it leaves m_setFlags untouched by the
    // plot style.
    pSrc->m_plotStyleNameType = -1;
    pSrc->m_plotStyleNameId = m_otherOwner;
    pSrc->m_materialId = m_dashed;  // any id: copied as it stands
    pSrc->setMaterialMode(WzDbEntityImpl::kMaterialNone);
    pSrc->m_entityFlags |= WzDbEntityImpl::kLinestyleAnswerCached;  // a cache bit, not a property

    WzDbEntityPtr dst = newEntity(m_otherOwner);
    // The target starts with a linetype of its own, so the check on m_linetypeId below fails if
    // the copy skips a source linetype that was never set.
    dst->setLinetype(m_dashed);
    dst->copyPropertiesFrom(src.get());
    WzDbEntityImpl* pDst = implOf(dst.get());
    EXPECT_EQ(dst->layerId(), m_layerA);
    EXPECT_EQ(dst->colorIndex(), 3);
    EXPECT_EQ(dst->transparency(), 0x020000B2u);
    EXPECT_DOUBLE_EQ(dst->linetypeScale(), 2.5);
    EXPECT_EQ(dst->lineWeight(), 35);
    EXPECT_FALSE(dst->castShadows());
    // Only casting was switched off on the source. Receiving shadows is a separate answer and has
    // to stay on.
    EXPECT_TRUE(dst->receiveShadows());
    EXPECT_EQ(dst->visibility(), 1);
    // An unset source linetype is read as ByLayer, and that id is copied.
    EXPECT_EQ(pDst->m_linetypeId, m_pDb->byLayerLinetypeId());
    EXPECT_EQ(dst->plotStyleNameType(), 0);  // negative types count as 0
    EXPECT_EQ(dst->plotStyleNameId(), m_otherOwner);
    EXPECT_EQ(pDst->m_materialId, m_dashed);
    EXPECT_EQ(pDst->materialMode(), WzDbEntityImpl::kMaterialNone);
    // A cached answer belongs to the entity it was worked out for. If the bit travelled, the
    // target would claim to have an answer it never computed.
    EXPECT_EQ(pDst->m_entityFlags & WzDbEntityImpl::kLinestyleAnswerCached, 0);
    // The set flags travel with the values, and the copy itself adds kPlotStyleSet, because it
    // gives the target an explicit plot style even where the source was not marked as having one.
    EXPECT_EQ(pDst->m_setFlags, pSrc->m_setFlags | WzDbEntityImpl::kPlotStyleSet);
}

// The walk follows owner ids upwards from the entity and has three ways to end: at a block table
// record, at an owner already met, and at an owner that cannot be opened. Each part below builds a
// chain for one of them.
TEST_F(CommonDataTest, OwnerBlockIdWalksUpAndStopsAtALoopOrAMissingOwner)
{
    WzRxClass* pBlockClass = wzDbClassDesc(WzDbClass::AcDbBlockTableRecord);
    ASSERT_NE(pBlockClass, nullptr);
    const WzDbObjectId block =
        m_pDb->addObject(checkedCast<WzDbObject>(pBlockClass->createObject().get()).get(), m_otherOwner);
    // A plain object between the entity and the block makes the walk take more than one step, so
    // returning the direct owner would fail here.
    const WzDbObjectId middle = addClosed(block);
    WzDbEntityPtr p = newEntity(middle);
    EXPECT_EQ(p->ownerBlockId(), block);

    // Two objects owning each other: the walk ends without a block.
    const WzDbObjectId a = addClosed();
    const WzDbObjectId b = addClosed(a);
    // The loop can be closed only after both objects exist, since each needs the id of the other.
    // The walk from the entity then runs b, a, b and has to notice that it has come round.
    a.openOrThrow(WzDb::kForWrite)->setOwnerId(b);
    WzDbEntityPtr looped = newEntity(b);
    EXPECT_TRUE(looped->ownerBlockId().isNull());

    // An owner that cannot be opened ends the walk with its id.
    const WzDbObjectId missing = m_pDb->objectIdForHandle(WzDbHandle(0x7FFF0), true);
    // The handle gets an id but no object, so there is nothing to open and ask for a further
    // owner. The expected result is that same id and not null, which tells this end apart from the
    // loop.
    WzDbEntityPtr orphan = newEntity(missing);
    EXPECT_EQ(orphan->ownerBlockId(), missing);
}

// A mapping is stored as one or two xdata lists and read back from them, with a cached copy in the
// implementation object. The test goes through writing, rereading, shrinking to one list, removal
// and a malformed list, in that order on one entity.
TEST_F(CommonDataTest, MaterialMappingLivesInTheXData)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    EXPECT_EQ(p->materialMapping(), nullptr);

    // The two tilings differ on purpose (2 and 3). The second list, ACAD_MATERIAL_MAPPER_2, is
    // expected only in that case.
    WzMaterialMapping mapping;
    mapping.m_projection = 2;
    mapping.m_uTiling = 2;
    mapping.m_vTiling = 3;
    mapping.m_autoTransform = 4;
    // A rotated, scaled and moved frame: the points written are the origin and
    // the ends of the three axes.
    mapping.m_transform.setCoordSystem(WzGePoint3d(1, -2, 0.5), WzGeVector3d(0, 2, 0), WzGeVector3d(-2, 0, 0),
                                       WzGeVector3d(0, 0, 2));
    ASSERT_EQ(p->setMaterialMapping(&mapping), eOk);
    const WzResBufPtr mapper = p->xData(WzString(u"ACAD_MATERIAL_MAPPER"));
    // The application name comes first, then three integers, then four points: the origin followed
    // by the ends of the x, y and z axes.
    ASSERT_EQ(codesOf(mapper), (std::vector<int>{1001, 1070, 1070, 1070, 1011, 1011, 1011, 1011}));
    double x, y, z;
    // Five steps from the application name pass the three integers and the origin. The x axis (0,
    // 2, 0) added to the origin (1, -2, 0.5) ends at (1, 0, 0.5), so a list holding bare axis
    // vectors would fail.
    mapper->next()->next()->next()->next()->next()->point3dValue(x, y, z);  // end of the x axis
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(y, 0.0);
    EXPECT_DOUBLE_EQ(z, 0.5);
    ASSERT_EQ(codesOf(p->xData(WzString(u"ACAD_MATERIAL_MAPPER_2"))), (std::vector<int>{1001, 1070, 1070}));

    // A modified entity reads its mapping from the xdata again.
    WzDbEntityImpl* pImpl = implOf(p.get());
    // The cached mapping is dropped and the entity marked modified, which clears the cached bit.
    // Without this the comparison below could be answered from memory and would say nothing about
    // the xdata.
    pImpl->editRare().m_pMaterialMapping.reset();
    pImpl->setModified(true);
    EXPECT_EQ(pImpl->m_entityFlags & WzDbEntityImpl::kMaterialMappingCached, 0);
    const WzMaterialMapping* pBack = p->materialMapping();
    ASSERT_NE(pBack, nullptr);
    // Equality covers the tilings and the whole transform, so both lists must have been read: the
    // first alone cannot tell that the two tilings differ.
    EXPECT_TRUE(*pBack == mapping);

    // With both tilings at 2 the first list is enough. The second has to be removed and not just
    // left unwritten, or a later read would pick up the old value 3.
    mapping.m_vTiling = 2;
    p->setMaterialMapping(&mapping);
    EXPECT_FALSE(p->xData(WzString(u"ACAD_MATERIAL_MAPPER_2")));
    ASSERT_TRUE(p->xData(WzString(u"ACAD_MATERIAL_MAPPER")));

    // Null means no mapping: the remaining list goes too, and the getter answers null again.
    p->setMaterialMapping(nullptr);
    EXPECT_FALSE(p->xData(WzString(u"ACAD_MATERIAL_MAPPER")));
    EXPECT_EQ(p->materialMapping(), nullptr);

    // A list of another form leaves no mapping.
    registerRegApp(m_pDb.get(), WzString(u"ACAD_MATERIAL_MAPPER"));
    // This list begins like a good one but has a single point where four are needed. The reader
    // must reject it as a whole, without filling a mapping halfway.
    const WzResBufPtr bad = chain({WzResBuf::newStringBuffer(1001, WzString(u"ACAD_MATERIAL_MAPPER")),
                                   WzResBuf::newInt16Buffer(1070, 1), WzResBuf::newInt16Buffer(1070, 1),
                                   WzResBuf::newInt16Buffer(1070, 1), WzResBuf::newPointBuffer(1011, 0, 0, 0)});
    p->setXData(bad.get());
    EXPECT_EQ(p->materialMapping(), nullptr);
}

// The audit looks at the index of a packed colour and reports it, with repair depending on the
// audit settings. The table pairs one bad index with both settings and adds the limits that must
// pass.
TEST_F(CommonDataTest, AuditColorIndexReportsAndFixesIndicesOutOfRange)
{
    struct Case
    {
        // In the indexed cases the low 16 bits hold the index: 0x012C is 300 and 0x0100 is 256.
        std::uint32_t packed;
        bool fix;
        bool passes;
        // This equals the packed value except where a bad index is also fixed, so the table shows
        // that auditing without fixing changes nothing.
        std::uint32_t after;
    };
    const Case cases[] = {
        {0xC300012Cu, true, false, 0xC0000000u},   // index 300: made ByLayer
        {0xC300012Cu, false, false, 0xC300012Cu},  // reported only
        {0xC3000100u, true, true, 0xC3000100u},    // 256 passes
        {0xC3000000u, true, true, 0xC3000000u},    // 0 passes
        {0xC2FFFFFFu, true, true, 0xC2FFFFFFu},    // true colours are not tested
    };
    WzDbEntityPtr p = newEntity(m_otherOwner);
    for (const Case& c : cases)
    {
        // Each case gets its own audit object, because the error and fix counts add up over calls
        // and are compared with 0 or 1 here.
        WzDbAuditInfo audit;
        audit.setFixErrors(c.fix);
        WzCmEntityColor color(c.packed);
        EXPECT_EQ(auditColorIndex(color, &audit, m_pDb->appServices(), p.get(), 0), c.passes) << std::hex << c.packed;
        EXPECT_EQ(color.color(), c.after) << std::hex << c.packed;
        // An error counts whether or not it is repaired; the fix count rises only when the value
        // was really changed.
        EXPECT_EQ(audit.errorCount(), c.passes ? 0 : 1);
        EXPECT_EQ(audit.fixCount(), !c.passes && c.fix ? 1 : 0);
        if (!c.passes && m_pDb->appServices())
        {
            // The report text is checked only if the drawing has host services, which are passed
            // to the audit. The size is asserted first, since the following lines index the first
            // entry.
            ASSERT_EQ(audit.reportLines().size(), 1u);
            EXPECT_EQ(audit.reportLines()[0].value, WzString(u"Color index 300"));
            EXPECT_EQ(audit.reportLines()[0].validation, WzString(u"Not 1..255, ByBlock, or ByLayer"));
            EXPECT_EQ(audit.reportLines()[0].defaultValue, WzString(u"Set to ByLayer"));
        }
    }
}

// The plot style mode decides which argument counts: the colour word when m_PSTYLEMODE is 1, the
// id when it is 0.
TEST_F(CommonDataTest, PlotStyleNamesFromColourOrDictionary)
{
    // Without a database there is no mode to consult, and the name comes back empty instead of as
    // a failure.
    EXPECT_EQ(plotStyleNameFor(nullptr, WzDbObjectId(), 7), WzString());
    m_pDb->impl()->m_PSTYLEMODE = 1;
    // Words 1 to 255 give the Color_ names, 0 is ByBlock, and everything from 256 up is ByLayer.
    // The words with the top bit set matter: taking only the low byte of 0x8001 would give
    // Color_1, and reading the word as signed would make it negative.
    const std::pair<std::uint16_t, const char16_t*> cases[] = {
        {0, u"ByBlock"}, {256, u"ByLayer"}, {300, u"ByLayer"}, {7, u"Color_7"}, {255, u"Color_255"},
        {0x8001, u"ByLayer"}, {0x8000, u"ByLayer"}};
    for (const auto& [word, name] : cases)
        EXPECT_EQ(plotStyleNameFor(m_pDb.get(), WzDbObjectId(), word), WzString(name)) << word;
    m_pDb->impl()->m_PSTYLEMODE = 0;
    // Without a plot style name dictionary every entry reads as "Normal".
    EXPECT_EQ(plotStyleNameFor(m_pDb.get(), m_otherOwner, 7), WzString(u"Normal"));
}

// The flag is read from the list stored under the annotative application name, counting items
// after that name. The cases cover no list, a good list, a zero in the deciding place, a list that
// is too short, and the second application name.
TEST_F(CommonDataTest, AnnotativeFlagReadsTheFourthItem)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(p.get());
    EXPECT_FALSE(pImpl->hasAnnotativeXDataFlag());
    setAnnotativeXData(p.get(), WzString(u"AcadAnnotative"));
    EXPECT_EQ(codesOf(p->xData(WzString(u"AcadAnnotative"))),
              (std::vector<int>{1001, 1000, 1002, 1070, 1070, 1002}));
    EXPECT_TRUE(pImpl->hasAnnotativeXDataFlag());

    // The fourth item decides; a short list is not annotative.
    const auto withItems = [&](const char16_t* app, std::initializer_list<WzResBufPtr> items) {
        // The application name takes index 0, so the given items start at 1 and the fourth item is
        // all[4].
        std::vector<WzResBufPtr> all{WzResBuf::newStringBuffer(1001, WzString(app))};
        all.insert(all.end(), items.begin(), items.end());
        WzResBufPtr head = all[0];
        // The buffers are linked one to the next in the order given, which makes the first one the
        // head of the whole list.
        for (std::size_t i = 1; i < all.size(); ++i) all[i - 1]->setNextBuffer(all[i].get());
        // The application has to be registered in the drawing before xdata can be stored under its
        // name.
        registerRegApp(m_pDb.get(), WzString(app));
        p->setXData(head.get());
    };
    // The items after the name are a string, a brace, 1 and 0. The fourth is 0, so the answer is
    // no, although the third is 1: counting the name as an item would wrongly give yes.
    withItems(u"AcadAnnotative", {WzResBuf::newStringBuffer(1000, WzString(u"AnnotativeData")),
                                  WzResBuf::newStringBuffer(1002, WzString(u"{")), WzResBuf::newInt16Buffer(1070, 1),
                                  WzResBuf::newInt16Buffer(1070, 0)});
    EXPECT_FALSE(pImpl->hasAnnotativeXDataFlag());
    // Three items, each of them 1, leave no fourth to read. A short list has to answer no and not
    // fall back to its last item.
    withItems(u"AcadAnnotative", {WzResBuf::newInt16Buffer(1070, 1), WzResBuf::newInt16Buffer(1070, 1),
                                  WzResBuf::newInt16Buffer(1070, 1)});
    EXPECT_FALSE(pImpl->hasAnnotativeXDataFlag());
    // Without "AcadAnnotative" the decomposition marker answers.
    p->setXData(WzResBuf::newStringBuffer(1001, WzString(u"AcadAnnotative")).get());
    // The list set just before holds only an application name, which removes the xdata of that
    // application. The answer can then come only from the marker set here.
    setAnnotativeXData(p.get(), WzString(u"AcadAnnotativeDecomposition"));
    EXPECT_TRUE(pImpl->hasAnnotativeXDataFlag());

    // Dimension and text styles answer from the same marker.
    WzDbDimStyleTableRecordImpl style;
    // The style record is a bare implementation object in no drawing, so the flag is read from its
    // own xdata alone.
    EXPECT_FALSE(style.isAnnotative());
    const WzResBufPtr marker = chain({WzResBuf::newStringBuffer(1001, WzString(u"AcadAnnotative")),
                                      WzResBuf::newStringBuffer(1000, WzString(u"AnnotativeData")),
                                      WzResBuf::newStringBuffer(1002, WzString(u"{")),
                                      WzResBuf::newInt16Buffer(1070, 1), WzResBuf::newInt16Buffer(1070, 1),
                                      WzResBuf::newStringBuffer(1002, WzString(u"}"))});
    style.setXData(marker.get(), false, 16384, false);
    EXPECT_TRUE(style.isAnnotative());
}

// Both failures are thrown and not returned. They are told apart by their codes: no drawing to
// look in, and a drawing that lacks the name.
TEST_F(CommonDataTest, MaterialByNameNeedsADatabaseAndAKnownName)
{
    WzDbEntityPtr loose(new WzDbEntity(), kWzAttach);
    EXPECT_EQ(thrownCode([&] { loose->setMaterial(WzString(u"Global")); }), eNoDatabase);
    WzDbEntityPtr p = newEntity(m_otherOwner);
    EXPECT_EQ(thrownCode([&] { p->setMaterial(WzString(u"NoSuchMaterial")); }), eInvalidSymbolTableName);
    // The failed call must leave the material id as it was, still null.
    EXPECT_EQ(implOf(p.get())->m_materialId, WzDbObjectId());
}
} // namespace common_data_test

namespace common_data_test
{
// One list holds an item of each kind that may or may not follow a transform. Points,
// displacements, directions, distances and scale factors each have their own rule, while codes
// 1010 and 1040 must come through unchanged under every transform.
TEST_F(CommonDataTest, TransformXDataMovesWorldItems)
{
    WzDbEntityPtr p = newEntity(m_otherOwner);
    const WzResBufPtr items = chain({WzResBuf::newStringBuffer(1001, WzString(u"ACAD")),
                                     WzResBuf::newPointBuffer(1010, 1, 2, 3), WzResBuf::newPointBuffer(1011, 1, 2, 3),
                                     WzResBuf::newPointBuffer(1012, 1, 2, 3), WzResBuf::newPointBuffer(1013, 0, 0, 1),
                                     WzResBuf::newDoubleBuffer(1040, 5.0), WzResBuf::newDoubleBuffer(1041, 5.0),
                                     WzResBuf::newDoubleBuffer(1042, 0.5)});
    struct Case
    {
        const char* name;
        WzGeMatrix3d xform;
        // The factor expected on codes 1041 and 1042. It carries a sign: under the mirror 5.0
        // becomes -5.0 and 0.5 becomes -0.5.
        double scale;
        // False means the direction is compared with the untouched (0, 0, 1), as a pure move turns
        // nothing.
        bool turnsDirections;
    };
    WzGeMatrix3d mirror;
    // Each point goes to the opposite side of (1, -1, 2): (1, 2, 3) lands on (1, -4, 1) and the
    // origin on (2, -2, 4).
    mirror.setToMirroring(WzGePoint3d(1, -1, 2));  // a point reflection: determinant -1
    const WzGeMatrix3d turn = WzGeMatrix3d::rotation(0.9, WzGeVector3d(1, 1, -2), WzGePoint3d(4, -1, 2));
    WzGeMatrix3d scaled = turn;
    // Multiplying from the left puts the scaling after the turn. Its centre is not the origin, so
    // the combined matrix has a translation as well.
    scaled.preMultBy(WzGeMatrix3d().setToScaling(3.0, WzGePoint3d(1, 0, 0)));
    const Case cases[] = {{"move", WzGeMatrix3d::translation(WzGeVector3d(5, -6, 7)), 1.0, false},
                          {"turn and scale", scaled, 3.0, true},
                          {"mirror", mirror, -1.0, true}};
    for (const Case& c : cases)
    {
        // The list is set afresh for each case, because the transform changes the stored xdata and
        // the cases would otherwise build on each other.
        p->setXData(items.get());
        transformXData(p.get(), c.xform);
        WzResBufPtr q = p->xData(WzString(u"ACAD"))->next();
        const auto point = [](const WzResBufPtr& b) {
            double x, y, z;
            b->point3dValue(x, y, z);
            return WzGePoint3d(x, y, z);
        };
        EXPECT_TRUE(point(q).isEqualTo(WzGePoint3d(1, 2, 3))) << c.name;  // 1010 stays
        q = q->next();
        EXPECT_TRUE(point(q).isEqualTo(WzGePoint3d(1, 2, 3).transformBy(c.xform))) << c.name;
        q = q->next();
        const WzGePoint3d moved = WzGePoint3d(1, 2, 3).transformBy(c.xform);
        // Subtracting the image of the origin takes the translation out, which is what sets a
        // displacement apart from a position. For the move, (6, -4, 10) minus (5, -6, 7) gives (1,
        // 2, 3) again.
        const WzGePoint3d base = WzGePoint3d(0, 0, 0).transformBy(c.xform);
        EXPECT_TRUE(point(q).isEqualTo(WzGePoint3d(moved.x - base.x, moved.y - base.y, moved.z - base.z))) << c.name;
        q = q->next();
        const WzGePoint3d tip = WzGePoint3d(0, 0, 1).transformBy(c.xform);
        // The direction is not brought back to unit length: after the scaling by 3 its expected
        // length is 3.
        const WzGePoint3d dir = c.turnsDirections ? WzGePoint3d(tip.x - base.x, tip.y - base.y, tip.z - base.z)
                                                  : WzGePoint3d(0, 0, 1);
        EXPECT_TRUE(point(q).isEqualTo(dir)) << c.name;
        q = q->next();
        EXPECT_DOUBLE_EQ(q->doubleValue(), 5.0) << c.name;  // 1040 stays
        q = q->next();
        EXPECT_NEAR(q->doubleValue(), 5.0 * c.scale, 1e-12) << c.name;
        q = q->next();
        EXPECT_NEAR(q->doubleValue(), 0.5 * c.scale, 1e-12) << c.name;
    }
    WzDbEntityPtr bare = newEntity(m_otherOwner);
    transformXData(bare.get(), scaled);  // no xdata: nothing to do
    EXPECT_FALSE(bare->xData(WzString()));
}

// Positions in this test are byte offsets into the xdata buffer. The test writes a string, a
// braced integer and a trailing integer, then cuts out the braced part and checks that the walk
// goes on with what followed it.
TEST_F(CommonDataTest, EraseRangeRemovesItemsOfTheWalkedRange)
{
    WzXDataIteratorImpl::Bytes bytes;
    WzXDataIteratorImpl it(&bytes, 0, 0);
    it.writeString(1000, WzString(u"a"));
    // A write leaves the iterator on the item it wrote. Stepping past it puts the next write at
    // the end of the buffer instead of over this item.
    it.next();
    it.writeString(1002, WzString(u"{"));
    it.next();
    const std::uint32_t open = 5;  // 1000 "a": code, length, code page, one byte
    it.setInt16(1070, 7);
    it.next();
    it.writeString(1002, WzString(u"}"));
    it.next();
    const std::uint32_t afterClose = it.position();
    it.setInt16(1070, 9);
    it.next();
    // A 16-bit item takes three bytes, one for the code and two for the value. The final length
    // check relies on this.
    ASSERT_EQ(bytes.length(), afterClose + 3);

    // The iterator is put in front of the range, so its later position comes from the erase and
    // not from where the writing stopped.
    it.setPosition(0);
    // An end past the buffer and a range running backwards are both refused, and the good erase
    // that follows shows the buffer was left intact.
    EXPECT_EQ(thrownCode([&] { it.eraseRange(open, bytes.length() + 1); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { it.eraseRange(afterClose, open); }), eInvalidIndex);
    it.eraseRange(open, afterClose);
    // The iterator now stands where the range began, on the item that moved up into the gap: the
    // trailing 9.
    EXPECT_EQ(it.position(), open);
    EXPECT_EQ(it.groupCode(), 1070);
    EXPECT_EQ(it.readInt16(), 9);
    EXPECT_TRUE(it.next() == false || it.done());
    // Eight bytes remain, five of the string and three of the last integer.
    EXPECT_EQ(bytes.length(), open + 3);
}

// A mapping over pairs given by the test.
class PairMapping : public WzDbIdMapping
{
public:
    PairMapping(WzDbDatabase* pDb, int context) : m_pDb(pDb), m_context(context) {}
    WzDbDatabase* sourceDatabase() const override { return m_pDb; }
    // Source and destination are the same drawing, which is the setting in which a reference may
    // keep its old target.
    WzDbDatabase* destinationDatabase() const override { return m_pDb; }
    int cloneContext() const override { return m_context; }
    // The first pair with this key wins. On a miss the value in the caller's pair is left alone
    // and only the return value tells.
    bool lookup(WzDbIdPair& pair) const override
    {
        for (const auto& [key, value] : m_pairs)
            if (key == pair.m_key)
            {
                pair.m_value = value;
                return true;
            }
        return false;
    }
    WzDbDatabase* m_pDb;
    int m_context;
    std::vector<std::pair<WzDbObjectId, WzDbObjectId>> m_pairs;
};

// Cloning has to redirect two kinds of reference in xdata: the application that owns a list, and
// the handles stored under code 1005. The mapping covers the application and one of the handles;
// the other handles show what happens without an entry.
TEST_F(CommonDataTest, XDataReferencesFollowTheCloneMapping)
{
    const WzDbObjectId source = addClosed(), copy = addClosed(), unmapped = addClosed();
    const WzDbObjectId otherApp = registerRegApp(m_pDb.get(), WzString(u"COPYAPP"));
    const auto handleOf = [](const WzDbObjectId& id) { return id.handleRef().value(); };
    struct Case
    {
        int context;
        // The order matches the order in which the handles are put into the list below.
        std::uint64_t expect[4];  // mapped, unmapped, missing, zero
    };
    // A mapped handle changes to the copy in contexts 1 and 2 and stays in context 0. An unmapped
    // one that exists is kept, and one that leads to no object becomes 0.
    const Case cases[] = {{1, {handleOf(copy), handleOf(unmapped), 0, 0}},
                          {2, {handleOf(copy), handleOf(unmapped), 0, 0}},
                          {0, {handleOf(source), handleOf(unmapped), 0, 0}}};  // one database: kept
    for (const Case& c : cases)
    {
        WzDbEntityPtr p = newEntity(m_otherOwner);
        p->setXData(chain({WzResBuf::newStringBuffer(1001, WzString(u"ACAD")), handleBuffer(1005, handleOf(source)),
                           handleBuffer(1005, handleOf(unmapped)), handleBuffer(1005, 0xFFFFF1),
                           handleBuffer(1005, 0)})
                        .get());
        PairMapping mapping(m_pDb.get(), c.context);
        // The application is mapped in every case, so the list moves to COPYAPP even in context 0,
        // where the handles stay.
        mapping.m_pairs = {{source, copy}, {m_regAppAcad, otherApp}};
        WzDbObjectImpl::getImpl(p.get())->translateXDataIds(mapping);
        EXPECT_FALSE(p->xData(WzString(u"ACAD"))) << c.context;
        WzXDataBuffer* pBuffer = WzDbObjectImpl::getImpl(p.get())->xdataBuffer();
        WzXDataGroup group;
        ASSERT_TRUE(pBuffer->findGroup(WzString(u"COPYAPP"), group)) << c.context;
        EXPECT_EQ(group.m_appId, otherApp);
        // The iterator is handed over to the caller, so the unique pointer takes care of deleting
        // it.
        std::unique_ptr<WzXDataIteratorImpl> pIt(group.newIterator());
        for (std::uint64_t expect : c.expect)
        {
            // Asserted before each read, so that a list which lost an item stops the test and is
            // not read past its end.
            ASSERT_FALSE(pIt->done());
            EXPECT_EQ(pIt->readHandle(), expect) << c.context;
            pIt->next();
        }
    }
}
} // namespace common_data_test

namespace common_data_test
{
// The colour is written for two file versions and both streams are read back into one target
// object. What a version cannot express must come back as a definite state and not as a leftover
// of the target.
TEST_F(CommonDataTest, ColourObjectDxfFieldsByVersion)
{
    WzSmartPtr<WzDbColor> src = WzDbColor::createObject();
    WzCmColor named;
    named.setRGB(10, 20, 30);
    named.setNames(WzString(u"Gold"), WzString());
    src->setCmColor(named);
    m_pDb->addObject(src.get(), m_otherOwner);

    const auto tail = [](const WzDxfGroupFiler& f) {
        std::vector<int> codes;
        bool after = false;
        for (int c : f.codes())
        {
            // The test for the marker comes after the push, so the marker itself is left out and
            // only the codes behind it are collected.
            if (after) codes.push_back(c);
            if (c == 100) after = true;  // the colour's marker is the only one
        }
        return codes;
    };
    WzDxfGroupFiler r2000;
    r2000.setDatabase(m_pDb.get());
    r2000.setFileVersion(23);
    src->writeDxfFields(&r2000);
    EXPECT_EQ(tail(r2000), std::vector<int>{});  // the marker alone

    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    f.setFileVersion(27);
    src->writeDxfFields(&f);
    EXPECT_EQ(tail(f), (std::vector<int>{62, 420, 430}));
    // The empty book name is written as UNNAMED, and the reading below must turn it back into an
    // empty one.
    EXPECT_EQ(f.groups()[f.groups().length() - 1]->stringValue(), WzString(u"UNNAMED$Gold"));

    WzSmartPtr<WzDbColor> dst = WzDbColor::createObject();
    WzCmColor start;
    // The target begins with another colour, so a read that sets nothing cannot pass for a good
    // one.
    start.setColorIndex(5);
    dst->setCmColor(start);
    m_pDb->addObject(dst.get(), m_otherOwner);
    // After writing, the filer stands behind its last group; reading starts from the first only
    // once it is rewound.
    f.rewind();
    ASSERT_EQ(dst->readDxfFields(&f), eOk);
    EXPECT_EQ(dst->cmColor().color(), named.color());
    EXPECT_EQ(dst->cmColor().colorName(), WzString(u"Gold"));
    EXPECT_EQ(dst->cmColor().bookName(), WzString());

    // The R2000 form holds no colour: reading it leaves the colour by layer.
    r2000.rewind();
    // The target still holds the gold colour from the first read. ByLayer therefore proves that
    // the read resets the colour when the record has none.
    ASSERT_EQ(dst->readDxfFields(&r2000), eOk);
    EXPECT_EQ(dst->cmColor().colorMethod(), WzCmEntityColor::kByLayer);
}
} // namespace common_data_test

namespace common_data_test
{
// The lookup goes from the names of the colour to the key book$name in the colour dictionary, and
// then compares the colour found with the one being set. Only a match on both binds the id.
TEST_F(CommonDataTest, SetColorBindsANamedColourToItsColourBookObject)
{
    WzCmColor gold;
    gold.setRGB(10, 20, 30);
    gold.setNames(WzString(u"Gold"), WzString(u"BOOK"));
    WzSmartPtr<WzDbDictionary> pDict = WzDbDictionary::createObject();
    m_pDb->impl()->m_colorDictId = m_pDb->addObject(pDict.get(), m_otherOwner);
    WzSmartPtr<WzDbColor> pColor = WzDbColor::createObject();
    pColor->setCmColor(gold);
    const WzDbObjectId colorId = pDict->setAt(WzString(u"BOOK$Gold"), pColor.get());
    ASSERT_FALSE(colorId.isNull());
    // The test lets go of the colour and the dictionary before setColor has to look them up.
    pColor.release();
    pDict.release();

    WzDbEntityPtr p = newEntity(m_otherOwner);
    p->setColor(gold);
    EXPECT_EQ(implOf(p.get())->m_colorBookColorId, colorId);
    EXPECT_EQ(p->colorWithColorBook().colorName(), WzString(u"Gold"));

    // Another colour under the same name, or no name at all, binds nothing.
    WzCmColor other = gold;
    // Only blue differs, 31 against 30, while name and book still lead to the dictionary entry.
    // The entry is found but must not be bound.
    other.setRGB(10, 20, 31);
    p->setColor(other);
    EXPECT_TRUE(implOf(p.get())->m_colorBookColorId.isNull());
    // The entity is bound again first, so the null id checked at the end shows that the plain
    // colour clears an existing binding.
    p->setColor(gold);
    WzCmColor plain;
    // The values are equal to those of the gold colour, yet without a name there is no key to look
    // up.
    plain.setRGB(10, 20, 30);
    p->setColor(plain);
    EXPECT_TRUE(implOf(p.get())->m_colorBookColorId.isNull());
}
} // namespace common_data_test

namespace common_data_test
{
// Setting a plot style by name ends in a type and, for names that are neither ByLayer nor ByBlock,
// an id in the plot style dictionary. The steps build on each other: the dictionary made for
// Normal later takes the new entry Thin.
TEST_F(CommonDataTest, PlotStyleNamesByNameFindOrAddEntries)
{
    WzDbEntityPtr loose(new WzDbEntity(), kWzAttach);
    EXPECT_EQ(thrownCode([&] { loose->setPlotStyleNameByName(WzString(u"Thin")); }), eNoDatabase);

    WzDbEntityPtr p = newEntity(m_otherOwner);
    // The two reserved names are matched without regard to case and become types 0 and 1; other
    // names become type 3.
    EXPECT_EQ(p->setPlotStyleNameByName(WzString(u"bylayer")), eOk);
    EXPECT_EQ(p->plotStyleNameType(), 0);
    EXPECT_EQ(p->setPlotStyleNameByName(WzString(u"BYBLOCK")), eOk);
    EXPECT_EQ(p->plotStyleNameType(), 1);

    // The dictionary is made with its "Normal" entry, which is its default.
    EXPECT_EQ(p->setPlotStyleNameByName(WzString(u"Normal")), eOk);
    EXPECT_EQ(p->plotStyleNameType(), 3);
    const WzDbObjectId normal = p->plotStyleNameId();
    ASSERT_FALSE(normal.isNull());
    EXPECT_EQ(defaultPlotStyleNameId(m_pDb.get()), normal);

    // A new name becomes a placeholder entry.
    EXPECT_EQ(p->setPlotStyleNameByName(WzString(u"Thin")), eOk);
    EXPECT_EQ(p->plotStyleNameType(), 3);
    const WzDbObjectId thin = p->plotStyleNameId();
    ASSERT_FALSE(thin.isNull());
    EXPECT_NE(thin, normal);
    EXPECT_TRUE(tryCast<WzDbPlaceHolder>(thin.open().get()));
    WzDbObjectId again;
    // The same name in lower case has to find the existing entry. A case-sensitive lookup would
    // add a second one.
    EXPECT_EQ(getOrAddPlotStyleName(m_pDb.get(), WzString(u"thin"), again), eOk);
    EXPECT_EQ(again, thin);

    // The stored spelling comes back, not that of the last lookup, and a null id reads as Normal.
    EXPECT_EQ(plotStyleNameFor(m_pDb.get(), thin, 0), WzString(u"Thin"));
    EXPECT_EQ(plotStyleNameFor(m_pDb.get(), WzDbObjectId(), 0), WzString(u"Normal"));

    // In this mode plot styles follow from the colour, so named ones are refused, by a returned
    // code and not by a throw.
    m_pDb->impl()->m_PSTYLEMODE = 1;
    EXPECT_EQ(p->setPlotStyleNameByName(WzString(u"Thick")), ePlotStyleInColorDependentMode);
    EXPECT_EQ(getOrAddPlotStyleName(m_pDb.get(), WzString(u"Thick"), again), ePlotStyleInColorDependentMode);
    // The missing database is reported as such; there is no mode to read without one.
    EXPECT_EQ(getOrAddPlotStyleName(nullptr, WzString(u"Thick"), again), eNoDatabase);
    m_pDb->impl()->m_PSTYLEMODE = 0;
}
} // namespace common_data_test
