// Underlay definitions and references made by hand: the transform against
// closed forms, DXF defaults and flags, hostile counts, the audit, the lazy
// load without a module and its "NOLOAD" marker, the definition dictionary,
// and, through a fake module attached to the PDF definition class, the
// loaded path: layer overrides, balanced clip pushes (also when the item's
// draw throws) and the compatible boundary of an inverted clip.

#include "../curves/CurveFixture.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "database/audit/WzDbAuditInfo.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/underlays/WzDbDwfReference.h"
#include "database/underlays/WzDbPdfDefinition.h"
#include "database/underlays/WzDbPdfReference.h"
#include "database/underlays/WzDbUnderlayFile.h"
#include "database/underlays/WzDbUnderlayHostPE.h"
#include "database/underlays/WzDbUnderlayReferenceImpl.h"
#include "gi/WzGiClipBoundary.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/versions/WzDwgVersion.h"

namespace underlay_reference_test
{
using common_data_test::KindDwgFiler;
using curve_test::CurveTest;
using curve_test::kPi;
using wztest::thrownCode;

// An item of 20 x 20 with layers "A" and "B" (both reported off), counting
// its draws; it may throw from its world draw.
class FakeItem : public WzDbUnderlayItem
{
public:
    // The corners are handed out swapped, (20, 20) as the minimum and (0, 0) as the maximum, so a
    // user of them has to put them in order. The keyhole test still expects every point to lie
    // between 0 and 20.
    void getExtents(WzGePoint2d& minimum, WzGePoint2d& maximum) const override
    {
        minimum = WzGePoint2d(20.0, 20.0);
        maximum = WzGePoint2d(0.0, 0.0);
    }
    void worldDraw(WzGiWorldDraw*, const WzDbUnderlayDrawSettings&) const override
    {
        ++draws;
        // The exception leaves in the middle of the reference's draw, after its clip was pushed,
        // which is the moment the balance test is about.
        if (throws) throw std::runtime_error("item");
    }
    // One snap point: the item's (1, 2) through the matrix it is given.
    WzResult getOsnapPoints(const WzGeMatrix3d& underlayToWorld, int snapMode, std::int64_t, const WzGePoint3d&,
                            const WzGePoint3d&, const WzGeMatrix3d& insertion, const WzGeMatrix3d&,
                            WzArray<WzGePoint3d>& snapPoints, WzArray<std::int32_t>&) const override
    {
        lastSnapMode = snapMode;
        // The item notes which insertion matrix it was given, so a test can tell that the
        // reference's placement arrives in the first matrix and not in this one.
        insertionWasIdentity = insertion.isEqualTo(WzGeMatrix3d());
        snapPoints.append(WzGePoint3d(1.0, 2.0, 0.0).transformBy(underlayToWorld));
        return eOk;
    }
    std::int32_t layerCount() const override { return 2; }
    // Indices 0 and 1 match layerCount(); any other index is refused and leaves the entry
    // untouched.
    WzResult getLayer(std::int32_t index, UnderlayLayerEntry& layer) const override
    {
        if (index < 0 || index > 1) return eInvalidIndex;
        layer.name = WzString(index == 0 ? u"A" : u"B");
        // Both layers say 0, so a state of 1 seen through a reference can come from its override
        // data alone.
        layer.state = 0;
        return eOk;
    }
    // The records are mutable because the overridden methods that write them are const.
    mutable int draws = 0;
    mutable int lastSnapMode = -1;
    mutable bool insertionWasIdentity = false;
    bool throws = false;
};

// Knows one item, under the name "1", which is also the item name a new PDF definition has.
// Another name gives a null pointer.
class FakeFile : public WzDbUnderlayFile
{
public:
    WzSmartPtr<WzDbUnderlayItem> getItem(const WzString& name) const override
    {
        return name == WzString(u"1") ? WzSmartPtr<WzDbUnderlayItem>(pItem) : WzSmartPtr<WzDbUnderlayItem>();
    }
    // A plain pointer set by attachHost(); the fixture's counted pointer holds the item.
    WzDbUnderlayItem* pItem = nullptr;
};

// Stands in for a loading module: it ignores the database and both strings, so no underlay file is
// needed on disk, and it hands out the same file at each call.
class FakeHost : public WzDbUnderlayHostPE
{
public:
    WzResult loadUnderlayFile(WzDbDatabase*, const WzString&, const WzString&,
                              WzSmartPtr<WzDbUnderlayFile>& file) const override
    {
        // Counted so that a test can show that repeated queries share one load.
        ++loads;
        file = WzSmartPtr<WzDbUnderlayFile>(pFile);
        return eOk;
    }
    mutable int loads = 0;
    WzDbUnderlayFile* pFile = nullptr;
};

// Counts the clip and transform pushes of a draw.
class ClipCountingGeometry : public draw_test::RecordingWorldGeometry
{
public:
    // The inverted state is read from the abstract boundary, which may be null, and the points
    // from the record. Both describe the latest push, while the counters add up over the whole
    // draw.
    void pushClipBoundary(WzGiClipBoundary* pBoundary, WzGiAbstractClipBoundary* pAbstract) override
    {
        ++clipPushes;
        inverted = pAbstract && pAbstract->type() == kWzGiClipBoundaryInverted;
        pushedPoints = pBoundary->m_Points;
    }
    // Sent on with a null abstract boundary, so both forms of the push are counted alike and this
    // one leaves inverted false.
    void pushClipBoundary(WzGiClipBoundary* pBoundary) override { pushClipBoundary(pBoundary, nullptr); }
    void popClipBoundary() override { ++clipPops; }
    int clipPushes = 0, clipPops = 0;
    bool inverted = false;
    WzArray<WzGePoint2d> pushedPoints;
};
class ClipCountingDraw : public draw_test::WorldDrawOf<draw_test::RecordingTraits, ClipCountingGeometry>
{
};

// Fixture for PDF and DWF references. The fake item, file and host exist in every test but stay
// unconnected until attachHost() is called, so a test can look at the state without a module
// first. The host hangs on the PDF definition's class description, which outlives a single test,
// so the tear-down has to take it off again.
class UnderlayReferenceTest : public CurveTest
{
protected:
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        s_classes.registerMissing({WzDbClass::AcDbDictionary, WzDbClass::AcDbXrecord, WzDbClass::AcDbUnderlayDefinition,
                                   WzDbClass::AcDbPdfDefinition, WzDbClass::AcDbDwfDefinition,
                                   WzDbClass::AcDbUnderlayReference, WzDbClass::AcDbPdfReference,
                                   WzDbClass::AcDbDwfReference, WzDbClass::WzDbUnderlayHostPE,
                                   WzDbClass::WzDbUnderlayFile});
        // The item class is not in the list above, so it is started by hand here and ended by hand
        // in the tear-down, before the others are unregistered.
        WzDbUnderlayItem::rxInit();
    }
    static void TearDownTestSuite()
    {
        WzDbUnderlayItem::rxUninit();
        s_classes.unregister();
        CurveTest::TearDownTestSuite();
    }
    void TearDown() override
    {
        // Left in place, the host would serve the PDF definitions of later tests, and the test
        // without a module would find one. The flag limits the removal to tests that attached it.
        if (m_hostAttached) WzDbPdfDefinition::desc()->removeProtocolExtension(WzDbUnderlayHostPE::desc());
        CurveTest::TearDown();
    }
    // Links item, file and host first and attaches the host last, so it is complete when a
    // definition asks for it. A test calls this before making the definition it wants loaded.
    void attachHost()
    {
        m_file.pItem = &m_item;
        m_host.pFile = &m_file;
        WzDbPdfDefinition::desc()->addProtocolExtension(WzDbUnderlayHostPE::desc(), &m_host);
        m_hostAttached = true;
    }
    // The cast is unchecked: the object passed must be an underlay reference.
    static WzDbUnderlayReferenceImpl* impl(const WzDbObject* p)
    {
        return static_cast<WzDbUnderlayReferenceImpl*>(WzDbObjectImpl::getImpl(p));
    }
    // Only the id is returned, which is what a reference stores.
    WzDbObjectId definition()
    {
        return make<WzDbPdfDefinition>()->objectId();
    }

    static common_data_test::SuiteClasses s_classes;
    // Counted: the definition keeps its item after the test's own members go.
    WzSmartPtr<FakeItem> m_pItem = WzRxObjectImpl<FakeItem>::createObject();
    WzSmartPtr<FakeFile> m_pFile = WzRxObjectImpl<FakeFile>::createObject();
    WzSmartPtr<FakeHost> m_pHost = WzRxObjectImpl<FakeHost>::createObject();
    // Members are initialised in the order of their declaration, so these references have to stay
    // below the counted pointers they are bound to.
    FakeItem& m_item = *m_pItem;
    FakeFile& m_file = *m_pFile;
    FakeHost& m_host = *m_pHost;
    bool m_hostAttached = false;
};
common_data_test::SuiteClasses UnderlayReferenceTest::s_classes;

TEST_F(UnderlayReferenceTest, TransformPlacesItemPointsAndSetTransformGivesThePlacementBack)
{
    const WzSmartPtr<WzDbPdfReference> p = make<WzDbPdfReference>();
    WzDbUnderlayReferenceImpl* r = impl(p.get());
    // The fields are set directly, so the first check tests transform() without depending on the
    // setters.
    r->m_position = WzGePoint3d(10.0, 5.0, 0.0);
    r->m_rotation = kPi / 2.0;
    r->m_scaleX = r->m_scaleY = r->m_scaleZ = 2.0;
    // Scale, turn, move: (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0) after the quarter turn, then
    // (10, 7, 0).
    const WzGePoint3d mapped = WzGePoint3d(1.0, 0.0, 0.0).transformBy(p->transform());
    EXPECT_NEAR(mapped.x, 10.0, 1e-12);
    EXPECT_NEAR(mapped.y, 7.0, 1e-12);
    EXPECT_NEAR(mapped.z, 0.0, 1e-12);

    // A tilted plane, an angle past a turn's half and unequal factors come back.
    const WzGeVector3d normal = WzGeVector3d(0.3, -0.4, 0.866).normal();
    r->m_normal = normal;
    r->m_position = WzGePoint3d(-3.0, 7.5, 2.25);
    // More than half a turn: an angle recovered in the range from -pi to pi would be 5.5 - 2 pi,
    // about -0.783, so it has to be brought back into one positive turn.
    r->m_rotation = 5.5;
    // Three different factors show up an exchange of axes when the matrix is taken apart.
    r->m_scaleX = 0.25;
    r->m_scaleY = 3.0;
    r->m_scaleZ = 1.5;
    // The reference's own matrix is fed back, so the placement has to be recovered from the matrix
    // alone and must equal the fields set above.
    ASSERT_EQ(p->setTransform(p->transform()), eOk);
    EXPECT_TRUE(p->normal().isEqualTo(normal, WzGeTolerance(1e-12, 1e-12)));
    EXPECT_NEAR(p->rotation(), 5.5, 1e-12);
    EXPECT_NEAR(p->scaleFactors().sx, 0.25, 1e-12);
    EXPECT_NEAR(p->scaleFactors().sy, 3.0, 1e-12);
    EXPECT_NEAR(p->scaleFactors().sz, 1.5, 1e-12);
    EXPECT_TRUE(p->position().isEqualTo(WzGePoint3d(-3.0, 7.5, 2.25), WzGeTolerance(1e-12, 1e-12)));

    // A shear and a flattened z axis are refused and change nothing.
    WzGeMatrix3d shear;
    // The x axis stays (1, 0, 0) while the y axis becomes (0.5, 1, 0): they are no longer at right
    // angles, and no rotation with three factors describes that.
    shear.entry[0][1] = 0.5;
    WzGeMatrix3d flat;
    // The z axis has no length left, so no direction can be taken from it.
    flat.entry[2][2] = 0.0;
    for (const WzGeMatrix3d& m : {shear, flat}) EXPECT_EQ(p->setTransform(m), eCannotTransformByNonOrthoMatrix);
    EXPECT_NEAR(p->rotation(), 5.5, 1e-12);

    // A mirror makes the x factor negative; the mirrored item point lands
    // where the mirror puts it.
    const WzGePoint3d before = WzGePoint3d(2.0, 1.0, 0.0).transformBy(p->transform());
    WzGeMatrix3d mirror;
    // Negates x, a mirror at the yz plane. A rotation with positive factors cannot express it, so
    // one factor has to take the sign.
    mirror.entry[0][0] = -1.0;
    ASSERT_EQ(p->transformBy(mirror), eOk);
    EXPECT_LT(p->scaleFactors().sx, 0.0);
    const WzGePoint3d after = WzGePoint3d(2.0, 1.0, 0.0).transformBy(p->transform());
    EXPECT_TRUE(after.isEqualTo(WzGePoint3d(-before.x, before.y, before.z), WzGeTolerance(1e-9, 1e-9)));
    // The rotation that comes with the negative factor must still lie in one turn, from 0 up to
    // but not including 2 pi.
    EXPECT_GE(p->rotation(), 0.0);
    EXPECT_LT(p->rotation(), 2.0 * kPi);
}

TEST_F(UnderlayReferenceTest, DxfDefaultsByKindFlagsAndRotationsInOneTurn)
{
    // The PDF kind's contrast and fade differ from the defaults written.
    const WzSmartPtr<WzDbPdfReference> pdf = make<WzDbPdfReference>();
    const std::string pdfText = writtenDxf(pdf.get());
    // The writer right-aligns these integers in six columns, hence the blanks in the expected
    // strings.
    EXPECT_EQ(groupValues(pdfText, 281), (std::vector<std::string>{"   100"}));
    EXPECT_EQ(groupValues(pdfText, 282), (std::vector<std::string>{"     0"}));
    const WzSmartPtr<WzDbDwfReference> dwf = make<WzDbDwfReference>();
    const std::string dwfText = writtenDxf(dwf.get());
    // The DWF kind starts out with the values that count as defaults, so both groups are left out.
    EXPECT_TRUE(groupValues(dwfText, 281).empty());
    EXPECT_TRUE(groupValues(dwfText, 282).empty());

    // The file gives degrees and the getter radians: 370 turns into 10 degrees, -10 into 350 and
    // 720 into 0.
    const struct
    {
        const char* rotation;
        double radians;
    } cases[] = {{"370", 10.0 * kPi / 180.0}, {"-10", 350.0 * kPi / 180.0}, {"720", 0.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rotation);
        const WzSmartPtr<WzDbPdfReference> p = make<WzDbPdfReference>();
        // The repeated pairs of groups 11 and 21 are the clip points (1, 2) and (3, 4).
        const std::string groups = std::string("100\nAcDbEntity\n8\n0\n100\nAcDbUnderlayReference\n280\n1\n50\n") +
                                   c.rotation + "\n11\n1\n21\n2\n11\n3\n21\n4\n";
        ASSERT_EQ(readDxf(p.get(), groups), eOk);
        EXPECT_EQ(p->flags(), 1);  // clipping on, not shown
        EXPECT_NEAR(p->rotation(), c.radians, 1e-12);
        EXPECT_EQ(p->clipBoundary().length(), 2u);
        // A second read starts from an empty boundary.
        ASSERT_EQ(readDxf(p.get(), groups), eOk);
        EXPECT_EQ(p->clipBoundary().length(), 2u);
    }
}

TEST_F(UnderlayReferenceTest, HostileClipCountsAreRefusedBeforeAnythingGrows)
{
    const WzSmartPtr<WzDbPdfReference> p = make<WzDbPdfReference>();
    // The first count would ask for a huge array if it were believed; the second is a modest one
    // that the data still does not fill.
    for (const std::int32_t count : {0x7fffffff, 3})
    {
        SCOPED_TRACE(count);
        // The record is written by hand in the order the reader takes it: normal, position, four
        // numbers, definition id, three bytes, the count and then the points.
        const WzUInt8Array bytes = handMade(WzDbFiler::FileFiler, 31, [&](KindDwgFiler& w) {
            w.writeVector3d(WzGeVector3d(0.0, 0.0, 1.0));
            w.writePoint3d(WzGePoint3d(0.0, 0.0, 0.0));
            for (int i = 0; i < 4; ++i) w.writeDouble(1.0);
            w.writeHardPointerId(WzDbObjectId());
            w.writeUInt8(0x1b);
            w.writeUInt8(50);
            w.writeUInt8(50);
            w.writeInt32(count);
            w.writeRawPoint2d(WzGePoint2d(1.0, 2.0)); // one point where more are announced
        });
        WzResult result = eOk;
        const WzResult thrown = thrownCode([&] { result = readDwg(p.get(), bytes, WzDbFiler::FileFiler, 31); });
        // The refusal may arrive as a thrown code or as a returned one; both count, as long as it
        // is eObjectImproperlyRead.
        EXPECT_EQ(thrown == eOk ? result : thrown, eObjectImproperlyRead);
        // The limit covers both counts: a refused read may keep a few points but must not have
        // made room for the announced two thousand million.
        EXPECT_LE(impl(p.get())->m_clipBoundary.length(), 3u);
    }
}

// A zero, tiny or long normal from a file would leave the reference with no
// plane to draw in: both forms validate it as other entities' normals are.
TEST_F(UnderlayReferenceTest, NormalsFromFilesAreValidated)
{
    // A zero or vanishing vector becomes the z axis; the others keep their direction and get unit
    // length, as (3, 0, 4) divided by 5 gives (0.6, 0, 0.8). The text starts with the value of
    // group 210, whose code the test puts in front.
    const struct
    {
        const char* dxf;
        WzGeVector3d given, expected;
    } cases[] = {
        {"0\n220\n0\n230\n0", {0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}},
        {"1e-300\n220\n0\n230\n0", {1e-300, 0.0, 0.0}, {0.0, 0.0, 1.0}},
        {"0\n220\n0\n230\n5", {0.0, 0.0, 5.0}, {0.0, 0.0, 1.0}},
        {"0\n220\n0\n230\n-1", {0.0, 0.0, -1.0}, {0.0, 0.0, -1.0}},
        {"3\n220\n0\n230\n4", {3.0, 0.0, 4.0}, {0.6, 0.0, 0.8}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dxf);
        const WzSmartPtr<WzDbPdfReference> fromDxf = make<WzDbPdfReference>();
        ASSERT_EQ(readDxf(fromDxf.get(), std::string("100\nAcDbEntity\n8\n0\n100\nAcDbUnderlayReference\n210\n") +
                                               c.dxf + "\n"),
                  eOk);
        EXPECT_TRUE(fromDxf->normal().isEqualTo(c.expected)) << fromDxf->normal().x << " " << fromDxf->normal().z;
        // The transform builds its axes from the normal, so this shows that the stored normal is
        // usable.
        EXPECT_NO_THROW(fromDxf->transform());

        const WzSmartPtr<WzDbPdfReference> fromDwg = make<WzDbPdfReference>();
        // The same vector goes through the binary form, so both readers are held to the same
        // result.
        const WzUInt8Array bytes = handMade(WzDbFiler::FileFiler, 31, [&](KindDwgFiler& w) {
            w.writeVector3d(c.given);
            w.writePoint3d(WzGePoint3d(0.0, 0.0, 0.0));
            for (int i = 0; i < 4; ++i) w.writeDouble(1.0);
            w.writeHardPointerId(WzDbObjectId());
            w.writeUInt8(0x0b);
            w.writeUInt8(50);
            w.writeUInt8(50);
            // A count of zero ends the record: no clip points follow.
            w.writeInt32(0);
        });
        ASSERT_EQ(readDwg(fromDwg.get(), bytes, WzDbFiler::FileFiler, 31), eOk);
        EXPECT_TRUE(fromDwg->normal().isEqualTo(c.expected)) << fromDwg->normal().x << " " << fromDwg->normal().z;
        EXPECT_NO_THROW(fromDwg->transform());
    }
}

TEST_F(UnderlayReferenceTest, AuditErasesAReferenceWithoutDefinition)
{
    for (const bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        // A new reference has a null definition id, which is the single error the audit is to
        // find.
        const WzSmartPtr<WzDbPdfReference> p = make<WzDbPdfReference>();
        WzDbAuditInfo audit;
        audit.setFixErrors(fix);
        p->audit(&audit);
        EXPECT_EQ(audit.errorCount(), 1);
        // Without the fix option the error is counted and the reference left alone; with it the
        // erasure counts as the fix.
        EXPECT_EQ(audit.fixCount(), fix ? 1 : 0);
        EXPECT_EQ(p->isErased(), fix);
    }
    const WzSmartPtr<WzDbPdfReference> kept = make<WzDbPdfReference>();
    kept->setDefinitionId(definition());
    WzDbAuditInfo audit;
    // Fixing is on, so a wrongly reported error would also show as an erased reference.
    audit.setFixErrors(true);
    kept->audit(&audit);
    EXPECT_EQ(audit.errorCount(), 0);
    EXPECT_FALSE(kept->isErased());
}

TEST_F(UnderlayReferenceTest, WithoutAModuleTheDefinitionFailsOnceAndTheMarkerSuppressesIt)
{
    using Kind = WzDbUnderlayDefinitionImpl::Kind;
    const WzSmartPtr<WzDbPdfDefinition> p = make<WzDbPdfDefinition>();
    EXPECT_EQ(p->itemName(), WzString(u"1"));
    // No load() has been called yet: the queries alone bring about the attempt, and its failure is
    // remembered.
    EXPECT_FALSE(p->isLoaded());
    EXPECT_TRUE(p->loadFailed());
    // The count belongs to the process, not to the object, so an earlier test may have raised it
    // already. Later checks compare with this value instead of a fixed number.
    const int requests = underlayModuleRequests(Kind::kPdf);
    EXPECT_LE(requests, 1);
    EXPECT_FALSE(p->isLoaded());
    // An explicit load without a host names the missing protocol extension instead of a file
    // error.
    EXPECT_EQ(p->load(WzString()), eProtocolExtensionObjectIsBad);
    const WzSmartPtr<WzDbPdfDefinition> other = make<WzDbPdfDefinition>();
    EXPECT_FALSE(other->isLoaded());
    EXPECT_EQ(underlayModuleRequests(Kind::kPdf), requests); // asked once per run

    // "NOLOAD" first among the "ACAD" strings suppresses the load; second, not.
    for (const bool first : {true, false})
    {
        SCOPED_TRACE(first);
        const WzSmartPtr<WzDbPdfDefinition> q = make<WzDbPdfDefinition>();
        // The chain starts with the application name in group 1001, and its strings follow as
        // group 1000. pLast moves along the end while pChain keeps the head.
        WzResBufPtr pChain = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        WzResBufPtr pLast = pChain;
        for (const char16_t* text : first ? std::vector<const char16_t*>{u"NOLOAD", u"x"}
                                          : std::vector<const char16_t*>{u"x", u"NOLOAD"})
            pLast = pLast->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString(text)).get());
        q->setXData(pChain.get());
        // No file is read here, so the step that follows a load is called by hand to evaluate the
        // marker.
        static_cast<WzDbUnderlayDefinitionImpl*>(WzDbObjectImpl::getImpl(q.get()))->restoreAfterLoad(q.get(), 0, 31);
        EXPECT_EQ(q->isLoadSuppressed(), first);
        EXPECT_FALSE(q->isLoaded());
        // A suppressed definition is neither loaded nor failed; when the marker comes second the
        // load is tried and fails.
        EXPECT_EQ(q->loadFailed(), !first);
    }
}

TEST_F(UnderlayReferenceTest, DefinitionDictionaryIsCreatedAndKeysStayUnique)
{
    // The definition dictionary is kept inside the named objects dictionary, so the test adds one
    // if the database has none.
    if (m_pDb->namedObjectsDictionaryId().isNull())
        m_pDb->impl()->m_namedObjectsDictId = m_pDb->addObject(WzDbDictionary::createObject().get());
    // Created without being put into the database: adding it to the dictionary is what gives it
    // its id.
    const WzSmartPtr<WzDbPdfDefinition> a = WzDbPdfDefinition::createObject();
    // An empty key is refused by an exception, and the definition can still be added under a
    // proper name afterwards.
    EXPECT_EQ(thrownCode([&] { a->addToDefinitionDictionary(m_pDb.get(), WzString()); }), eInvalidInput);
    const WzDbObjectId id = a->addToDefinitionDictionary(m_pDb.get(), WzString(u"plan"));
    ASSERT_FALSE(id.isNull());
    const WzDbDictionaryPtr pNamed =
        checkedCast<WzDbDictionary>(m_pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead).get());
    const WzDbObjectId dictId = pNamed->getAt(WzString(u"ACAD_PDFDEFINITIONS"));
    ASSERT_FALSE(dictId.isNull());
    EXPECT_EQ(checkedCast<WzDbDictionary>(dictId.openOrThrow(WzDb::kForRead).get())->getAt(WzString(u"plan")), id);
    EXPECT_EQ(a->addToDefinitionDictionary(m_pDb.get(), WzString(u"other")), id); // already resident
    const WzSmartPtr<WzDbPdfDefinition> b = WzDbPdfDefinition::createObject();
    // A second definition under a used key is refused; the entry is not replaced and no other name
    // is made up.
    EXPECT_EQ(thrownCode([&] { b->addToDefinitionDictionary(m_pDb.get(), WzString(u"plan")); }), eDuplicateKey);
}

TEST_F(UnderlayReferenceTest, LoadedThroughAModuleOverridesLayersAndBalancesClipsAlsoWhenTheItemThrows)
{
    // Attached before the first query, because a failed load would be remembered by the
    // definition.
    attachHost();
    const WzDbObjectId defId = definition();
    const WzSmartPtr<WzDbPdfReference> p = make<WzDbPdfReference>();
    p->setDefinitionId(defId);
    // Only "A" is listed as switched off: "B" is on though the item says off.
    WzResBufPtr pChain = WzResBuf::newStringBuffer(1001, WzString(u"AdeskUnderlayLayerOverrideData"));
    pChain->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString(u"A")).get());
    registerRegApp(m_pDb.get(), WzString(u"AdeskUnderlayLayerOverrideData"));
    p->setXData(pChain.get());
    ASSERT_EQ(p->underlayLayerCount(), 2);
    UnderlayLayerEntry a, b;
    EXPECT_EQ(p->underlayLayer(0, a), eOk);
    EXPECT_EQ(p->underlayLayer(1, b), eOk);
    EXPECT_EQ(a.state, 0);
    EXPECT_EQ(b.state, 1);
    // The layer count and both layer queries were served by one load.
    EXPECT_EQ(m_host.loads, 1);

    // Clipped by a polygon: one push, one pop, also when the item throws.
    p->setClipBoundary([] {
        // Three points make a polygon; the two points used further down are taken as opposite
        // corners of a rectangle.
        WzArray<WzGePoint2d> q;
        for (const WzGePoint2d& v : {WzGePoint2d(2, 2), WzGePoint2d(8, 3), WzGePoint2d(5, 9)}) q.append(v);
        return q;
    }());
    for (const bool throws : {false, true})
    {
        SCOPED_TRACE(throws);
        m_item.throws = throws;
        // A new recorder for each pass, so the counts start at zero.
        ClipCountingDraw wd;
        bool threw = false;
        try
        {
            EXPECT_FALSE(p->worldDraw(&wd));
        }
        catch (const std::runtime_error&)
        {
            threw = true;
        }
        // The item's exception has to reach the caller: the draw tidies up its pushes but does not
        // swallow it.
        EXPECT_EQ(threw, throws);
        EXPECT_EQ(wd.geometry_.clipPushes, 1);
        EXPECT_EQ(wd.geometry_.clipPops, 1);
        EXPECT_EQ(wd.geometry_.pushes, wd.geometry_.pops);
        EXPECT_FALSE(wd.geometry_.inverted);
    }
    // Reset, because the draw at the end of this test has no handler for the exception.
    m_item.throws = false;

    // An inverted rectangle on the item's lower left sides: the keyhole is
    // built from the stored corners moved 4e-4 inside, and the pushed record
    // carries it while the inverted boundary keeps the clip's own points.
    p->setFlags(std::uint8_t(p->flags() | WzDbUnderlayReferenceImpl::kClipInverted));
    p->setClipBoundary([] {
        WzArray<WzGePoint2d> q;
        q.append(WzGePoint2d(0.0, 0.0));
        q.append(WzGePoint2d(10.0, 10.0));
        return q;
    }());
    // Needs the loaded item: the outer rectangle comes from its extents.
    const WzArray<WzGePoint2d> keyhole = impl(p.get())->compatibleBoundary();
    // Every corner of the moved rectangle is on the keyhole, and the outer
    // rectangle is the item's.
    ASSERT_GE(keyhole.length(), 8u);
    // The corner (0, 0) lies on the item's own sides and moves to (0.0004, 0.0004); the sides at
    // 10 are well inside the 20 x 20 item and stay.
    const WzGePoint2d inner[] = {{4e-4, 4e-4}, {4e-4, 10.0}, {10.0, 10.0}, {10.0, 4e-4}};
    for (const WzGePoint2d& c : inner)
    {
        bool found = false;
        // The order of the points is left open, so each corner is searched for. The tolerance is
        // far below the shift of 4e-4, so an unmoved corner does not pass.
        for (const WzGePoint2d& q : keyhole) found = found || (std::fabs(q.x - c.x) < 1e-12 && std::fabs(q.y - c.y) < 1e-12);
        EXPECT_TRUE(found) << c.x << "," << c.y;
    }
    for (const WzGePoint2d& q : keyhole) EXPECT_TRUE(q.x >= 0.0 && q.y >= 0.0 && q.x <= 20.0 && q.y <= 20.0);
    ClipCountingDraw wd;
    p->worldDraw(&wd);
    EXPECT_TRUE(wd.geometry_.inverted);
    EXPECT_EQ(wd.geometry_.pushedPoints.length(), keyhole.length());
    EXPECT_EQ(wd.geometry_.clipPushes, wd.geometry_.clipPops);
}
// Snap points come from the loaded item through the reference's transform;
// without a definition or a loaded one the codes say which is missing.
TEST_F(UnderlayReferenceTest, SnapPointsComeFromTheLoadedItemThroughTheTransform)
{
    const WzSmartPtr<WzDbPdfReference> p = make<WzDbPdfReference>();
    WzDbUnderlayReferenceImpl* r = impl(p.get());
    r->m_position = WzGePoint3d(3.0, -4.0, 0.5);
    r->m_rotation = 0.7;
    r->m_scaleX = 2.0;
    r->m_scaleY = 0.5;
    WzArray<WzGePoint3d> points;
    const WzGePoint3d pick(1.0, 1.0, 0.0);
    // No definition id is set yet, and that is reported before anything is loaded.
    EXPECT_EQ(p->getOsnapPoints(1, 0, pick, pick, WzGeMatrix3d(), points), eNullObjectId);
    p->setDefinitionId(definition());
    // The id is valid now but there is no host, so the item is missing and the code differs from
    // the one above.
    EXPECT_EQ(p->getOsnapPoints(1, 0, pick, pick, WzGeMatrix3d(), points), eFileNotFound);
    EXPECT_TRUE(points.isEmpty());

    attachHost();
    // A new definition is used, since the first one has already failed to load and keeps that
    // result.
    p->setDefinitionId(definition());
    ASSERT_EQ(p->getOsnapPoints(4, 0, pick, pick, WzGeMatrix3d(), points), eOk);
    ASSERT_EQ(points.length(), 1u);
    // (1, 2) scaled to (2, 1), turned by 0.7, moved to the position.
    const double c = std::cos(0.7), s = std::sin(0.7);
    // With cos 0.7 about 0.7648 and sin 0.7 about 0.6442 the point comes to about (3.8855,
    // -1.9467, 0.5).
    EXPECT_NEAR(points[0].x, 3.0 + 2.0 * c - 1.0 * s, 1e-12);
    EXPECT_NEAR(points[0].y, -4.0 + 2.0 * s + 1.0 * c, 1e-12);
    EXPECT_NEAR(points[0].z, 0.5, 1e-12);
    EXPECT_EQ(m_item.lastSnapMode, 4);
    EXPECT_TRUE(m_item.insertionWasIdentity);
}

// Saved for a release before R2010, an inverted clip goes out as its
// keyhole with the true boundary in the round-trip record, which the load
// step takes back; newer releases, a plain clip and SAVEROUNDTRIP off write
// nothing, and R12 erases the reference.
TEST_F(UnderlayReferenceTest, AnInvertedClipTravelsThroughOlderFilesAsItsKeyhole)
{
    // The keyhole is built around the item's extents, so the definitions here have to be loadable.
    attachHost();
    const WzArray<WzGePoint2d> square = [] {
        WzArray<WzGePoint2d> q;
        // Four corners that form no rectangle, so the stored points are used as a polygon.
        for (const WzGePoint2d& v : {WzGePoint2d(2, 2), WzGePoint2d(12, 3), WzGePoint2d(11, 14), WzGePoint2d(3, 12)})
            q.append(v);
        return q;
    }();
    const auto reference = [&](bool inverted) {
        const WzSmartPtr<WzDbPdfReference> p = make<WzDbPdfReference>();
        p->setDefinitionId(definition());
        p->setClipBoundary(square);
        if (inverted) p->setFlags(std::uint8_t(p->flags() | WzDbUnderlayReferenceImpl::kClipInverted));
        return p;
    };
    // Compares the lengths first, which keeps the index valid in both arrays, and then the points
    // in their order.
    const auto sameAs = [](const WzArray<WzGePoint2d>& a, const WzArray<WzGePoint2d>& b) {
        if (a.length() != b.length()) return false;
        for (std::uint32_t i = 0; i < a.length(); ++i)
            if (!a[i].isEqualTo(b[i])) return false;
        return true;
    };
    const int r2007 = dwgCode(WzDwgVersion::AC1021), r2010 = dwgCode(WzDwgVersion::AC1024);
    // The two cases that need no conversion: a plain clip for an older release and an inverted one
    // for a release that can store it. Boundary and extension dictionary must stay as they were.
    for (const auto& [inverted, version] : {std::pair{false, r2007}, std::pair{true, r2010}})
    {
        const WzSmartPtr<WzDbPdfReference> p = reference(inverted);
        impl(p.get())->decomposeForSave(p.get(), 0, version);
        EXPECT_TRUE(sameAs(p->clipBoundary(), square));
        EXPECT_TRUE(p->extensionDictionary().isNull());
    }

    const WzSmartPtr<WzDbPdfReference> p = reference(true);
    // Computed before the save step, which puts the keyhole in place of the boundary it is derived
    // from.
    const WzArray<WzGePoint2d> keyhole = impl(p.get())->compatibleBoundary();
    // Makes sure the two outlines differ, as otherwise the comparisons below would prove nothing.
    ASSERT_GT(keyhole.length(), square.length());
    impl(p.get())->decomposeForSave(p.get(), 0, r2007);
    EXPECT_TRUE(sameAs(p->clipBoundary(), keyhole));
    // The extension dictionary appears with the record that holds the true boundary; without it
    // the load step could not get the square back.
    EXPECT_FALSE(p->extensionDictionary().isNull());
    // Read back: the square again, the keyhole kept as the saved boundary.
    impl(p.get())->restoreAfterLoad(p.get(), 0, r2007);
    EXPECT_TRUE(sameAs(p->clipBoundary(), square));
    EXPECT_TRUE(sameAs(impl(p.get())->m_savedBoundary, keyhole));
    // The flag has to be set again after the round trip, or the square would clip away the outside
    // instead of the inside.
    EXPECT_TRUE(p->flags() & WzDbUnderlayReferenceImpl::kClipInverted);

    {
        // Host services of the test's own, given back on every way out.
        WzStaticRxObject<HvHostAppServices> services;
        // The guard is declared after the services, so it is destroyed before them: the database
        // gets its former services back while the temporary ones still exist, also when a check or
        // an exception leaves the block early.
        struct Lend
        {
            WzDbDatabase* pDb;
            WzDbHostAppServices* pPrevious;
            ~Lend() { pDb->setAppServices(pPrevious); }
        } lend{m_pDb.get(), m_pDb->appServices()};
        m_pDb->setAppServices(&services);
        // With the setting off the true boundary could not be kept beside the keyhole, so the save
        // step leaves the reference unchanged.
        services.setSAVEROUNDTRIP(false);
        const WzSmartPtr<WzDbPdfReference> off = reference(true);
        impl(off.get())->decomposeForSave(off.get(), 0, r2007);
        EXPECT_TRUE(sameAs(off->clipBoundary(), square));
        EXPECT_TRUE(off->extensionDictionary().isNull());
    }

    const WzSmartPtr<WzDbPdfReference> r12 = reference(true);
    // No conversion is tried for this release: the save step removes the reference itself.
    impl(r12.get())->decomposeForSave(r12.get(), 0, dwgCode(WzDwgVersion::AC1009));
    EXPECT_TRUE(r12->isErased());
}
} // namespace underlay_reference_test
