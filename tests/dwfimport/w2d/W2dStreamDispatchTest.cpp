// One W2D stream read twice: measured, fitted onto the paper, then made;
// the sheet opcodes; and streams that are damaged or too large.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/layouts/WzDbLayout.h"
#include "database/summaryinfo/WzDbDatabaseSummaryInfo.h"
#include "dwfimport/toolkit/DwfKitEventStream.h"
#include "dwfimport/w2d/W2dStreamImport.h"
#include "tests/dwfimport/w2d/W2dImportFixture.h"

namespace {

using namespace w2dtest;
using dwftest::W2dEventsBuilder;
using HV_DWF_IMPORT::W2dLogicalBox;

// The length is passed along, so a text with a null character inside is compared whole.
std::u16string dispatchText(const WzString& s) { return std::u16string(s.chars(), std::size_t(s.getLength())); }

// A 16-number transform (drawing to logical units) as the units opcode holds it.
std::vector<DwfKitValue> unitsOperands(const std::u16string& name, const double m[16])
{
    // Seventeen operands in all: the name, then the numbers in the order of the array, so m[12]
    // and m[13] carry the move in x and y.
    std::vector<DwfKitValue> v{text(name)};
    for (int i = 0; i < 16; ++i) v.push_back(real(m[i]));
    return v;
}

using W2dStreamDispatchTest = W2dImportTest;

// The measuring pass alone: what the extents become.
W2dLogicalBox dispatchMeasured(HV_DWF_IMPORT::DwfImporter& importer, const W2dEventsBuilder& events)
{
    // Clears what an earlier stream left in the importer. The viewport test below runs several
    // streams through one importer, and their extents must not add up.
    importer.resetW2dState();
    DwfKit::DwfKitEventStream stream = *events.build();
    // Has to be set before the stream is read. It selects measuring, so the caller gets the
    // extents and the units transform without running a whole import().
    importer.extentsPass = true;
    HV_DWF_IMPORT::importW2dStream(importer, stream);
    return importer.paperMapping.extents;
}

// The scale is the smaller of paper width / drawing width and paper height / drawing height, times
// 0.95 for the margin. For 1000 x 500 on 200 x 100 that is 0.2 * 0.95 = 0.19, so the far corner
// lands on (190, 95).
TEST_F(W2dStreamDispatchTest, ExtentsFitOnThePaperWithAMarginAndCentreOnlyWhatLiesOff)
{
    // Paper 200 x 100 mm; expected ends of the first and last point.
    struct Case
    {
        const char* what;
        std::vector<DwfKitPoint> points;
        double x0, y0, x1, y1;
    };
    // 4000 x 500 gives 200 / 4000 * 0.95 = 0.0475, hence 190 and 23.75. With no height, the width
    // alone chooses the scale; x starts at -100, so its 190 mm are centred between 5 and 195,
    // while y = 50 is merely scaled to 9.5. The last drawing is 100 x 500, fitted by height to
    // 0.19, and it keeps its offset: 3 * 0.19 = 0.57 and 507 * 0.19 = 96.33.
    const Case cases[] = {
        {"the sheet's own aspect keeps the origin", {{0, 0}, {1000, 500}}, 0, 0, 190, 95},
        {"wider than the sheet fits by width", {{0, 0}, {4000, 500}}, 0, 0, 190, 23.75},
        {"no height fits by width and centres x only", {{-100, 50}, {900, 50}}, 5, 9.5, 195, 9.5},
        {"off the sheet on both axes centres both", {{-500, -250}, {500, 250}}, 5, 2.5, 195, 97.5},
        {"taller than the sheet fits by height", {{3, 7}, {103, 507}}, 0.57, 1.33, 19.57, 96.33},
    };
    for (const Case& k : cases)
    {
        // importStream adds to m_db, so without a new drawing the count of one entity below would
        // fail from the second case on.
        m_db = newDatabase();
        ASSERT_EQ(importStream(W2dEventsBuilder().polyline(k.points)), 0) << k.what;
        const auto entities = modelEntities();
        ASSERT_EQ(entities.size(), 1u) << k.what;
        // A polyline of two points becomes a line entity; a case with more points would break this
        // cast.
        const auto line = checkedCast<WzDbLine>(entities[0].get());
        EXPECT_NEAR(line->startPoint().x, k.x0, 1e-9) << k.what;
        EXPECT_NEAR(line->startPoint().y, k.y0, 1e-9) << k.what;
        EXPECT_NEAR(line->endPoint().x, k.x1, 1e-9) << k.what;
        EXPECT_NEAR(line->endPoint().y, k.y1, 1e-9) << k.what;
    }
}

// The expected boxes are in logical units, before any fit. A viewport's contour counts by itself,
// and what is drawn under it cannot widen the box beyond that contour, so the first three cases
// all end at 0 to 100.
TEST_F(W2dStreamDispatchTest, MeasuringCountsVisibleDrawablesInsideTheViewportOnly)
{
    const WzDbDatabasePtr db = newDatabase();
    // One importer serves all the cases, so the test also shows that no box carries over from one
    // stream to the next.
    const WzSmartPtr<HV_DWF_IMPORT::DwfImporter> importer = newImporter(db.get(), "");
    // The operands are the name, the number of contours, the number of points in the contour, then
    // the points.
    const std::vector<DwfKitValue> viewport{text(u"vp"), integer(1), integer(4),
                                            points({{0, 0}, {100, 0}, {100, 100}, {0, 100}})};
    struct Case
    {
        const char* what;
        W2dEventsBuilder events;
        W2dLogicalBox box;
    };
    // In the relative case the previous point is (10, 10): adding (5, -20) gives (15, -10), and
    // adding (100, 0) gives (115, -10), so the box runs from (10, -10) to (115, 10). The ellipse
    // has radii 30 and -50; the sign is dropped and the larger one, 50, is used on both axes
    // around (100, 200), which covers the ellipse however it is turned.
    const Case cases[] = {
        {"outside the viewport's box",
         W2dEventsBuilder().event(DwfOpcode::kViewport, viewport).polyline({{200, 200}, {300, 300}}),
         {0, 0, 100, 100}},
        {"partly outside the viewport's box",
         W2dEventsBuilder().event(DwfOpcode::kViewport, viewport).polyline({{50, 50}, {150, 50}}),
         {0, 0, 100, 100}},
        {"inside it", W2dEventsBuilder().event(DwfOpcode::kViewport, viewport).polyline({{-0, 20}, {30, 40}}),
         {0, 0, 100, 100}},
        {"invisible", W2dEventsBuilder()
                          .event(DwfOpcode::kVisibility, {integer(0)})
                          .polyline({{-70, 20}, {30, 40}})
                          .event(DwfOpcode::kVisibility, {integer(1)})
                          .polyline({{1, 2}, {3, 4}}),
         {1, 2, 3, 4}},
        {"relative points count from the previous point, across opcodes",
         W2dEventsBuilder().polyline({{10, 10}}).polyline({{5, -20}, {100, 0}}, true), {10, -10, 115, 10}},
        {"an ellipse by its larger radius",
         W2dEventsBuilder().event(DwfOpcode::kOutlineEllipse,
                                  {points({{100, 200}}), integer(30), integer(-50), integer(0), integer(0), integer(0)}),
         {50, 150, 150, 250}},
    };
    for (const Case& k : cases)
    {
        const W2dLogicalBox box = dispatchMeasured(*importer, k.events);
        // Exact comparison works here because the expected coordinates are whole numbers that no
        // scale has touched.
        EXPECT_EQ(box.minX, k.box.minX) << k.what;
        EXPECT_EQ(box.minY, k.box.minY) << k.what;
        EXPECT_EQ(box.maxX, k.box.maxX) << k.what;
        EXPECT_EQ(box.maxY, k.box.maxY) << k.what;
        // The box of the last viewport is cleared by the end of the stream, so it does not bound
        // what a later read meets before its first viewport.
        EXPECT_TRUE(importer->paperMapping.viewportBox.isZero()) << k.what;
    }
}

// A transform is taken when it is finite, can be inverted and is not the identity; the first such
// one wins. toPaper applies its inverse: (1100 - 1000) / 100 = 1 and (2300 - 2000) / 100 = 3.
TEST_F(W2dStreamDispatchTest, UnitsTakeTheFirstRealTransformOnly)
{
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Drawing units to logical: x 100, y 100, moved by (1000, 2000) (column by column).
    const double real100[16] = {100, 0, 0, 0, 0, 100, 0, 0, 0, 0, 1, 0, 1000, 2000, 0, 1};
    // If this one replaced the first, (1100, 2300) would land at (550, 1150), so the third case
    // tells the two apart.
    const double other[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const double singular[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double notFinite[16] = {nan, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Each number is finite, but the determinant is 1e200 cubed, far beyond the double limit of
    // about 1.8e308. A check of the single numbers would let it pass.
    const double overflowing[16] = {1e200, 0, 0, 0, 0, 1e200, 0, 0, 0, 0, 1e200, 0, 0, 0, 0, 1};
    struct Case
    {
        const char* what;
        std::vector<const double*> units;
        bool useMatrix;
        double x, y;  // where logical (1100, 2300) lands
    };
    const Case cases[] = {
        {"identity", {identity}, false, 0, 0},
        {"a real transform maps back to drawing units", {real100}, true, 1, 3},
        {"a second one changes nothing", {real100, other}, true, 1, 3},
        {"a singular one is not taken", {singular, real100}, true, 1, 3},
        {"a non-finite one is not taken", {notFinite}, false, 0, 0},
        {"one whose determinant overflows is not taken", {overflowing}, false, 0, 0},
    };
    for (const Case& k : cases)
    {
        const WzDbDatabasePtr db = newDatabase();
        const WzSmartPtr<HV_DWF_IMPORT::DwfImporter> importer = newImporter(db.get(), "");
        W2dEventsBuilder events;
        for (const double* m : k.units) events.event(DwfOpcode::kUnits, unitsOperands(u"Millimeters", m));
        // The units are taken in the measuring pass, so this pass alone is enough to set
        // useMatrix.
        dispatchMeasured(*importer, events);
        EXPECT_EQ(importer->paperMapping.useMatrix, k.useMatrix) << k.what;
        // The zeros in the cases without a transform are fillers and are not compared.
        if (!k.useMatrix) continue;
        const WzGePoint3d p = importer->paperMapping.toPaper(1100, 2300);
        EXPECT_NEAR(p.x, k.x, 1e-12) << k.what;
        EXPECT_NEAR(p.y, k.y, 1e-12) << k.what;
    }
}

TEST_F(W2dStreamDispatchTest, SheetOpcodesActInTheirPass)
{
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ASSERT_EQ(importStream(W2dEventsBuilder()
                               .event(DwfOpcode::kTitle, {text(u"Plan")})
                               .event(DwfOpcode::kAuthor, {text(u"Someone")})
                               .event(DwfOpcode::kCreator, {text(u"A program")})
                               .event(DwfOpcode::kCopyright, {text(u"(c) 2026")})
                               .event(DwfOpcode::kCreationTime, {text(u"not parsed")})
                               .event(DwfOpcode::kUnits, unitsOperands(u"Meters", identity))
                               .event(DwfOpcode::kBackground, {integer(0x00102030)})
                               .polyline({{0, 0}, {10, 10}})),
              0);
    const WzDbDatabaseSummaryInfoPtr info = databaseSummaryInfo(m_db.get());
    EXPECT_EQ(dispatchText(info->title()), u"Plan");
    EXPECT_EQ(dispatchText(info->author()), u"Someone");
    EXPECT_EQ(dispatchText(info->lastSavedBy()), u"A program");
    // Added once: the measuring pass leaves the document information alone.
    EXPECT_EQ(info->customCount(), 2);
    WzString value;
    EXPECT_TRUE(info->customValue(WzString(u"Copyright"), value));
    EXPECT_EQ(dispatchText(value), u"(c) 2026");
    EXPECT_TRUE(info->customValue(WzString(u"Creation time"), value));
    EXPECT_EQ(dispatchText(value), u"not parsed");
    // The unit name counts even though its identity transform is not taken: "Meters" gives 6.
    EXPECT_EQ(m_db->getINSUNITS(), 6);
    // The first and third colour bytes change places: 0x10, 0x20, 0x30 in the stream comes out as
    // 0x30, 0x20, 0x10.
    EXPECT_EQ(getVariant(*m_importer, u"Background")->asInt32(), 0x00302010);

    // A new drawing, so that the 6 set above cannot hide what the lower-case name does. An unknown
    // name ends at 0 and is no error.
    m_db = newDatabase();
    ASSERT_EQ(importStream(W2dEventsBuilder().event(DwfOpcode::kUnits, unitsOperands(u"meters", identity))), 0);
    EXPECT_EQ(m_db->getINSUNITS(), 0) << "names compare exactly";
}

// A usable size in the stream replaces the paper of 200 x 100: 40 x 400 is fitted by width, 40 /
// 1000 * 0.95 = 0.038, which gives (38, 19). One bad number is enough to drop the pair, and the
// fit goes back to 200 x 100 with (190, 95).
TEST_F(W2dStreamDispatchTest, PlotInformationChoosesTheSheetUnlessItIsNoSize)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        double width, height;
        std::int64_t units;
        double endX, endY;  // the end of a 1000 x 500 polyline
    };
    const Case cases[] = {
        {"millimetres", 40, 400, 2, 38, 19},
        {"not a number", nan, 400, 2, 190, 95},
        {"infinite", 40, inf, 2, 190, 95},
        {"negative", -40, 400, 2, 190, 95},
        {"zero", 0, 0, 2, 190, 95},
    };
    for (const Case& k : cases)
    {
        m_db = newDatabase();
        ASSERT_EQ(importStream(W2dEventsBuilder()
                                   .event(DwfOpcode::kPlotInfo, {real(k.width), real(k.height), integer(k.units)})
                                   .polyline({{0, 0}, {1000, 500}})),
                  0)
            << k.what;
        const auto entities = modelEntities();
        ASSERT_EQ(entities.size(), 1u) << k.what;
        const auto line = checkedCast<WzDbLine>(entities[0].get());
        EXPECT_NEAR(line->endPoint().x, k.endX, 1e-9) << k.what;
        EXPECT_NEAR(line->endPoint().y, k.endY, 1e-9) << k.what;
        EXPECT_EQ(m_db->getMEASUREMENT(), 1) << k.what;
    }
}

// Only the width is bad; the height of 297 is good. One bad side must be enough to warn once and
// leave the layout's paper alone, and the line must still get finite coordinates.
TEST_F(W2dStreamDispatchTest, APaperOfNoSizeLeavesTheLayoutsPlotSettingsAndTheMappingFinite)
{
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -210.0,
                             0.0};
    for (double v : values)
    {
        m_db = newDatabase();
        // The size before the import is what the later one is compared with. The inner scope lets
        // go of the layout, so that it is not held open for read while the import runs.
        double w0 = 0.0, h0 = 0.0;
        {
            const auto layout = checkedCast<WzDbLayout>(m_db->currentLayoutId().openOrThrow(WzDb::kForRead).get());
            layout->paperSize(w0, h0);
        }
        ASSERT_EQ(importStream(W2dEventsBuilder().polyline({{0, 0}, {1000, 500}}), v, 297.0), 0) << v;
        EXPECT_EQ(m_importer->warningCount, 1u) << v;
        const auto layout = checkedCast<WzDbLayout>(m_db->currentLayoutId().openOrThrow(WzDb::kForRead).get());
        double w = 0.0, h = 0.0;
        layout->paperSize(w, h);
        // Compared exactly, since a setting that was not touched gives back the same number.
        EXPECT_EQ(w, w0) << v;
        EXPECT_EQ(h, h0) << v;
        const auto entities = modelEntities();
        ASSERT_EQ(entities.size(), 1u);
        const auto line = checkedCast<WzDbLine>(entities[0].get());
        EXPECT_TRUE(std::isfinite(line->endPoint().x) && std::isfinite(line->endPoint().y)) << v;
    }
}

// In the first case the scale would be near 1e300, and a coordinate of 2^31 times that passes the
// double limit of about 1.8e308. In the second, the fit by height gives a scale near 1e-300, and
// centring would divide the width of 1e300 by it, which overflows too. So it is not enough that
// the sheet's sizes are finite and positive.
TEST_F(W2dStreamDispatchTest, ASheetTooLargeOrTooFlatToFitOntoKeepsEveryPointFinite)
{
    // The fit measures the line; the invisible polyline lies outside it,
    // across the whole logical range.
    struct Case
    {
        const char* what;
        double width, height;
        std::int32_t left, right;
    };
    const Case cases[] = {
        {"a sheet the width of the number range", 1e300, 1e300, 0, 1},
        {"a sheet far wider than high, the drawing off its left edge", 1e300, 1e-300, -1000, 1000},
    };
    for (const Case& k : cases)
    {
        m_db = newDatabase();
        // The invisible polyline has three points, which makes it a polyline entity and not a
        // line, and it reaches both ends of the int32 range. The lowest value is written as a
        // difference because 2147483648 does not fit an int.
        const W2dEventsBuilder events =
            W2dEventsBuilder()
                .event(DwfOpcode::kPlotInfo, {real(k.width), real(k.height), integer(2)})
                .polyline({{k.left, 0}, {k.right, 1}})
                .event(DwfOpcode::kVisibility, {integer(0)})
                .polyline({{2147483647, 2147483647}, {-2147483647 - 1, -2147483647 - 1}, {5, 5}});
        ASSERT_EQ(importStream(events), 0) << k.what;
        EXPECT_EQ(m_importer->warningCount, 1u) << k.what;
        const auto entities = modelEntities();
        // Invisible geometry is left out of the measuring but is still made, hence two entities.
        ASSERT_EQ(entities.size(), 2u) << k.what;
        const auto line = checkedCast<WzDbLine>(entities[0].get());
        EXPECT_EQ(line->endPoint().x, double(k.right)) << k.what << ": the logical units kept";
        const auto polyline = checkedCast<WzDbPolyline>(entities[1].get());
        for (std::uint32_t i = 0; i < polyline->numVerts(); ++i)
        {
            WzGePoint2d p;
            polyline->getPointAt(i, p);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << k.what << ", vertex " << i;
        }
    }
}

TEST_F(W2dStreamDispatchTest, TheLayoutGetsTheClosestMediaItsLimitsAndTheDrawingsUnits)
{
    ASSERT_EQ(importStream(W2dEventsBuilder().polyline({{0, 0}, {1000, 500}}), 297.0, 210.0), 0);
    const auto layout = checkedCast<WzDbLayout>(m_db->currentLayoutId().openOrThrow(WzDb::kForRead).get());
    double w = 0.0, h = 0.0;
    layout->paperSize(w, h);
    EXPECT_NEAR(w, 297.0, 1e-6);
    EXPECT_NEAR(h, 210.0, 1e-6);
    EXPECT_EQ(layout->paperRotation(), 0);
    // Without "DWF6 ePlot.pc3" among the devices, the first one.
    EXPECT_EQ(dispatchText(layout->plotDeviceName()), u"None");
    // The limits take the sheet's own numbers and are compared exactly; the paper size above
    // belongs to the chosen media and is compared with a tolerance.
    EXPECT_EQ(layout->limitsMax().x, 297.0);
    EXPECT_EQ(layout->limitsMax().y, 210.0);
    EXPECT_EQ(m_db->getMEASUREMENT(), 1);
}

TEST_F(W2dStreamDispatchTest, AnOlderDwfLandsInModelSpaceOnTheGivenPaper)
{
    // The steps of importStream are repeated here because that method passes a fixed version text,
    // and this test needs an older one.
    m_reader.setW2dStream(W2dEventsBuilder().polyline({{-300, 100}, {700, 600}}).build());
    m_importer = newImporter(m_db.get(), "(DWF V00.55)(W2D V00.55)");
    putVariant(*m_importer, u"PaperWidth", doubleVariant(297.0));
    putVariant(*m_importer, u"PaperHeight", doubleVariant(210.0));
    ASSERT_EQ(m_importer->import(), 0);
    const auto entities = modelEntities();
    ASSERT_EQ(entities.size(), 1u);
    // 1000 x 500 on 297 x 210: scale 0.297 * 0.95, x centred (it starts below 0).
    const double s = 0.297 * 0.95;
    // 297 / s is about 1052.63 logical units, which leaves 52.63 to spare. Half of it plus the 300
    // that brings the start to zero gives about 326.32, so the line runs from about 7.4 to 289.6
    // with the same gap on both sides.
    const double offsetX = (297.0 / s - 1000.0) / 2.0 + 300.0;
    const auto line = checkedCast<WzDbLine>(entities[0].get());
    EXPECT_NEAR(line->startPoint().x, (-300 + offsetX) * s, 1e-9);
    // y starts at 100, not below 0, so it is scaled without being centred.
    EXPECT_NEAR(line->startPoint().y, 100 * s, 1e-9);
    EXPECT_NEAR(line->endPoint().x, (700 + offsetX) * s, 1e-9);
    EXPECT_NEAR(line->endPoint().y, 600 * s, 1e-9);
    // These checks do not use the formula above: whatever the offset, the line has to lie on the
    // sheet.
    EXPECT_GT(line->startPoint().x, 0.0);
    EXPECT_LT(line->endPoint().x, 297.0);
    EXPECT_LT(line->endPoint().y, 210.0);
    const auto layout = checkedCast<WzDbLayout>(m_db->currentLayoutId().openOrThrow(WzDb::kForRead).get());
    EXPECT_TRUE(layout->isModelSpaceLayout());
    EXPECT_EQ(layout->limitsMax().x, 297.0);
    EXPECT_EQ(layout->limitsMax().y, 210.0);
}

TEST_F(W2dStreamDispatchTest, APortraitSheetTurnsTheMediaAndKeepsItsOwnLimits)
{
    ASSERT_EQ(importStream(W2dEventsBuilder().polyline({{0, 0}, {500, 1000}}), 210.0, 297.0), 0);
    const auto layout = checkedCast<WzDbLayout>(m_db->currentLayoutId().openOrThrow(WzDb::kForRead).get());
    double w = 0.0, h = 0.0;
    layout->paperSize(w, h);
    // Rotations 1 and 3 are the quarter turns, where the media's width lies along the sheet's
    // height. The test accepts both an upright media and a turned one, as long as the result is
    // 210 x 297.
    const bool turned = layout->paperRotation() == 1 || layout->paperRotation() == 3;
    EXPECT_NEAR(turned ? h : w, 210.0, 1e-6);
    EXPECT_NEAR(turned ? w : h, 297.0, 1e-6);
    EXPECT_EQ(layout->limitsMax().x, 210.0);
    EXPECT_EQ(layout->limitsMax().y, 297.0);
    // The width would allow 210 / 500 = 0.42 but the height only 0.297, so the height decides and
    // the line ends near (141.1, 282.2).
    const auto line = checkedCast<WzDbLine>(modelEntities()[0].get());
    // Fitted by height to the sheet itself: 297 / 1000 with the margin.
    EXPECT_NEAR(line->endPoint().x, 500 * 0.297 * 0.95, 1e-9);
    EXPECT_NEAR(line->endPoint().y, 1000 * 0.297 * 0.95, 1e-9);
}

// --- hostile streams ------------------------------------------------------------------------

TEST_F(W2dStreamDispatchTest, DamagedEventsEndTheStreamKeepingWhatWasMade)
{
    const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    struct Case
    {
        const char* what;
        W2dEventsBuilder damage;
    };
    // In the relative case the previous point is (100, 50): 100 + kMax - 200 still fits int32, but
    // the second step of that size does not. The contour counts 3 + 3 ask for six points where
    // three are held. The contour count of 1000000 is followed by a single operand, so reading
    // that many counts would run past the end.
    const Case cases[] = {
        {"a point count of 2^31", W2dEventsBuilder().event(DwfOpcode::kPolyline,
                                                           {integer(std::int64_t(1) << 31), points({{0, 0}, {1, 1}})})},
        {"a count larger than the points held",
         W2dEventsBuilder().event(DwfOpcode::kPolygon, {integer(3), points({{0, 0}, {1, 1}})})},
        {"a relative point leaving int32",
         W2dEventsBuilder().polyline({{kMax - 200, 0}, {kMax - 200, 0}}, true)},
        {"contours adding up to more points than held",
         W2dEventsBuilder().event(DwfOpcode::kContourSet,
                                  {integer(2), integer(3), integer(3), points({{0, 0}, {1, 0}, {1, 1}})})},
        {"a contour count past the operands",
         W2dEventsBuilder().event(DwfOpcode::kContourSet, {integer(1000000), points({{0, 0}})})},
        {"a text without position", W2dEventsBuilder().event(DwfOpcode::kText, {text(u"x")})},
    };
    for (const Case& k : cases)
    {
        m_db = newDatabase();
        W2dEventsBuilder events;
        events.polyline({{0, 0}, {100, 50}});
        W2dEventsBuilder all = events;
        // The damaged event, then one that is never reached.
        for (const DwfKit::DwfKitEvent& e : [&] {
                 // The damage is held as a builder, so its stream is drained into a list, up to
                 // the null that next() returns at the end, and each event is added again behind
                 // the first polyline.
                 std::vector<DwfKit::DwfKitEvent> v;
                 DwfKit::DwfKitEventStream s = *k.damage.build();
                 while (const DwfKit::DwfKitEvent* p = s.next()) v.push_back(*p);
                 return v;
             }())
            all.event(e.opcode, e.operands, e.nesting);
        // Goes to (-100, -50) on purpose: if the measuring pass read it, the box would be 200 x
        // 100 and the first line would end at x = 195 instead of 190.
        all.polyline({{0, 0}, {-100, -50}});
        ASSERT_EQ(importStream(all), 0) << k.what;
        // One warning, although the stream is read twice: the same damage must not be reported by
        // both passes.
        EXPECT_EQ(m_importer->warningCount, 1u) << k.what;
        const auto entities = modelEntities();
        ASSERT_GE(entities.size(), 1u) << k.what;
        // The damaged event may leave an entity of its own, so one or two are accepted.
        EXPECT_LE(entities.size(), 2u) << k.what;
        const auto line = checkedCast<WzDbLine>(entities[0].get());
        // 200 / 100 * 0.95 = 1.9, so x = 100 ends at 190. This also shows that the far point of
        // the relative case did not enter the extents.
        EXPECT_NEAR(line->endPoint().x, 190.0, 1e-9) << k.what;
        for (const auto& e : entities)
        {
            // The entity of a damaged event may be of another type, hence a cast that may fail. If
            // the event behind the damage were drawn, its line would end at -100 * 1.9 = -190.
            if (const auto l = tryCast<WzDbLine>(e.get()))
            {
                EXPECT_GE(l->endPoint().x, 0.0) << k.what << ": the event after the damage was read";
            }
        }
    }
}

// Each event lies one level deeper than the one before, so code that called itself for each level
// would run out of stack. The limit ends the stream with one warning, and the line made before it
// stays.
TEST_F(W2dStreamDispatchTest, AMillionNestedOpcodesStopAtTheNestingLimit)
{
    W2dEventsBuilder events;
    events.polyline({{0, 0}, {100, 50}});
    for (std::uint32_t i = 1; i <= 1000000; ++i) events.event(DwfOpcode::kObjectNode, {}, i);
    ASSERT_EQ(importStream(events), 0);
    EXPECT_EQ(m_importer->warningCount, 1u);
    EXPECT_EQ(modelEntities().size(), 1u);
}

TEST_F(W2dStreamDispatchTest, AStreamCutInsideAnEventKeepsItsEntities)
{
    // Both polylines are complete before the cut, so both are kept; the half event gives the
    // single warning.
    ASSERT_EQ(importStream(W2dEventsBuilder().polyline({{0, 0}, {100, 50}}).polyline({{0, 0}, {10, 5}}).cutInsideNextEvent()),
              0);
    EXPECT_EQ(m_importer->warningCount, 1u);
    EXPECT_EQ(modelEntities().size(), 2u);
}

TEST_F(W2dStreamDispatchTest, TheImportMakesNoMoreEntitiesAndRecordsThanItsLimit)
{
    W2dEventsBuilder events;
    for (int i = 0; i < 10; ++i)
        events.event(DwfOpcode::kLayer, {integer(i), text(u"L" + std::u16string(1, char16_t(u'a' + i)))})
            .polyline({{0, 0}, {i, 10}});
    // importStream makes the importer and runs it in one call, but recordLimit has to be set
    // between those two steps.
    m_reader.setW2dStream(events.build());
    m_importer = newImporter(m_db.get(), "(W2D V06.00)");
    m_importer->recordLimit = 7;
    ASSERT_EQ(m_importer->import(), 0);
    // Layer records count towards the limit just as entities do.
    EXPECT_EQ(m_importer->recordsMade, 7u);
    // Thirteen of the twenty events come after the limit is reached, yet the import warns once.
    EXPECT_EQ(m_importer->warningCount, 1u);
    // Layer, line, layer, line, ...: four layers and three lines.
    EXPECT_EQ(modelEntities().size(), 3u);
}

} // namespace
