// Annotative hatches evaluated with their per-scale data: the data's own
// pattern lines and loops, dashes kept in the data (and in the record for
// the default data), the stroke count of the current annotation scale, and
// the turn of a pattern seen through a paper-space viewport.

#include "../annotation/PerClassDataFixture.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "database/annotation/WzDbHatchContextData.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/annotation/WzDbScale.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchDashBudget.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "geometry/base/WzGeMatrix3d.h"

namespace hatch_scale_data_test
{
using per_class_data_test::PerClassDataTest;

constexpr double kPi = std::numbers::pi;

class HatchScaleDataTest : public PerClassDataTest
{
protected:
    static WzDbHatchImpl* rec(const WzDbHatch* p) { return static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p)); }
    static WzDbHatchScaleContextDataImpl* drec(const WzDbHatchScaleContextData* p)
    {
        return static_cast<WzDbHatchScaleContextDataImpl*>(WzDbObjectImpl::getImpl(p));
    }
    // ANSI31 over the square (0, 0)-(10, 10) with data for 1:1 (default)
    // and 1:4.
    WzSmartPtr<WzDbHatch> annotativeSquare()
    {
        WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
        p->setPattern(WzDbHatch::kPreDefined, WzString(u"ANSI31"));
        WzArray<WzGePoint2d> square;
        for (const auto& xy : {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 10.0}, {0.0, 10.0}})
            square.append(WzGePoint2d(xy.first, xy.second));
        p->appendLoop(WzDbHatchLoop::kExternal | WzDbHatchLoop::kPolyline, square, WzArray<double>());
        const WzDbObjectContextInterfacePtr pInterface = queryObjectContextInterface(p.get());
        EXPECT_EQ(pInterface->addContext(p.get(), scale(u"1:1").get()), eOk);
        EXPECT_EQ(pInterface->addContext(p.get(), scale(u"1:4").get()), eOk);
        return p;
    }
    WzDbHatchScaleContextDataPtr dataAt(const WzDbHatch* p, std::size_t i)
    {
        const WzDbContextDataList* pList =
            wzContextDataSet(p)->findCollection(WzString(kWzAnnotationScalesCollection));
        return checkedCast<WzDbHatchScaleContextData>(pList->entry(i).m_pData.get());
    }
    // The sum of the dash lengths: the area over the line spacing.
    static double inked(const WzArray<WzGePoint2d>& starts, const WzArray<WzGePoint2d>& ends)
    {
        double total = 0.0;
        for (std::uint32_t i = 0; i < starts.length(); ++i) total += (ends[i] - starts[i]).length();
        return total;
    }
};

// The 1:4 data holds ANSI31 four times as wide: its dashes, a quarter of the
// ink, go to the data and leave the record's caches alone; the default data
// shares the record's. Loops of the data stand in when it has one per loop.
TEST_F(HatchScaleDataTest, DashesOfScaleDataGoToTheData)
{
    WzSmartPtr<WzDbHatch> p = annotativeSquare();
    WzDbHatchImpl* r = rec(p.get());
    const WzDbHatchScaleContextDataPtr pDefault = dataAt(p.get(), 0);
    const WzDbHatchScaleContextDataPtr pQuarter = dataAt(p.get(), 1);
    ASSERT_TRUE(pDefault->isDefault());
    ASSERT_FALSE(pQuarter->isDefault());

    EXPECT_EQ(r->evaluateHatch(1000000, 0.0, false, pQuarter.get()), 0);
    EXPECT_TRUE(r->m_strokeStarts.isEmpty());
    EXPECT_FALSE(r->m_strokesValid);
    const WzDbHatchScaleContextDataImpl* q = drec(pQuarter.get());
    EXPECT_TRUE(q->m_strokesValid);
    // ANSI31's lines lie 0.125 apart, four times that at 1:4.
    EXPECT_NEAR(inked(q->m_strokeStarts, q->m_strokeEnds), 100.0 / 0.5, 2 * 10.0 * std::sqrt(2.0));

    EXPECT_EQ(r->evaluateHatch(1000000, 0.0, false, pDefault.get()), 0);
    EXPECT_NEAR(inked(r->m_strokeStarts, r->m_strokeEnds), 100.0 / 0.125, 2 * 10.0 * std::sqrt(2.0));
    EXPECT_EQ(drec(pDefault.get())->m_strokeStarts.length(), r->m_strokeStarts.length());

    // The data's own loop, a square of 4, replaces the record's.
    WzDbHatchScaleContextDataImpl* w = drec(pQuarter.get());
    w->m_loops = r->m_loops;
    WzArray<WzGePoint2d>& corners = w->m_loops[0].m_vertices;
    for (std::uint32_t i = 0; i < corners.length(); ++i) corners[i] = WzGePoint2d(corners[i].x * 0.4, corners[i].y * 0.4);
    EXPECT_EQ(r->evaluateHatch(1000000, 0.0, false, pQuarter.get()), 0);
    for (std::uint32_t i = 0; i < w->m_strokeStarts.length(); ++i)
        for (const WzGePoint2d& e : {w->m_strokeStarts[i], w->m_strokeEnds[i]})
            EXPECT_TRUE(e.x < 4.0 + 1e-9 && e.y < 4.0 + 1e-9);
    EXPECT_NEAR(inked(w->m_strokeStarts, w->m_strokeEnds), 16.0 / 0.5, 2 * 4.0 * std::sqrt(2.0));

    // The stroke count follows the drawing's current annotation scale.
    w->m_loops.clear();
    r->invalidateCaches(pQuarter.get());
    EXPECT_FALSE(w->m_strokesValid);
    m_pDb->setCANNOSCALE(scale(u"1:4").get());
    const std::uint32_t quarterCount = p->strokeCount();
    EXPECT_TRUE(w->m_strokesValid);
    EXPECT_EQ(quarterCount, w->m_strokeStarts.length());
    m_pDb->setCANNOSCALE(scale(u"1:1").get());
    EXPECT_GT(p->strokeCount(), 3 * quarterCount);
}

// The default data's dashes are the record's: evaluating it again replaces
// them, so they leave room in the shared budget for their own successors.
// Drawn again with only its own dashes held, the hatch keeps its pattern.
TEST_F(HatchScaleDataTest, DefaultDataEvaluatedAgainKeepsItsShareOfTheBudget)
{
    WzSmartPtr<WzDbHatch> p = annotativeSquare();
    WzDbHatchImpl* r = rec(p.get());
    const WzDbHatchScaleContextDataPtr pDefault = dataAt(p.get(), 0);
    const std::shared_ptr<WzDbHatchDashBudget> pBudget = wzHatchDashBudget(m_pDb.get());
    ASSERT_TRUE(pBudget);
    ASSERT_EQ(r->evaluateHatch(1000000, 0.0, false, pDefault.get()), 0);
    const std::uint32_t dashes = r->m_strokeStarts.length();
    ASSERT_GT(dashes, 10u);
    // Others hold all the rest.
    const std::uint64_t others = WzDbHatchDashBudget::kDashes - pBudget->held;
    pBudget->held += others;
    const bool told = pBudget->told;
    EXPECT_EQ(r->evaluateHatch(1000000, 0.0, false, pDefault.get()), 0);
    EXPECT_FALSE(r->m_fillAsSolid);
    EXPECT_EQ(r->m_strokeStarts.length(), dashes);
    EXPECT_EQ(drec(pDefault.get())->m_strokeStarts.length(), dashes);
    EXPECT_EQ(pBudget->held, WzDbHatchDashBudget::kDashes);
    pBudget->held -= others;
    pBudget->told = told;
    r->resetCaches();
}

// A turned pattern: the dashes of ANSI31 (at 45 degrees) turned by -r run
// at 45 - r degrees; and the turn a viewport asks for against closed forms.
TEST_F(HatchScaleDataTest, PatternTurnsByTheViewportRotation)
{
    WzSmartPtr<WzDbHatch> p = annotativeSquare();
    WzDbHatchImpl* r = rec(p.get());
    const double turn = kPi / 9;
    ASSERT_EQ(r->evaluateHatch(1000000, turn, false), 0);
    ASSERT_FALSE(r->m_strokeStarts.isEmpty());
    for (std::uint32_t i = 0; i < r->m_strokeStarts.length(); ++i)
    {
        const WzGeVector2d d = r->m_strokeEnds[i] - r->m_strokeStarts[i];
        const double a = std::remainder(std::atan2(d.y, d.x) - (kPi / 4 - turn), kPi);
        EXPECT_NEAR(a, 0.0, 1e-9);
    }

    struct Case
    {
        const char* what;
        WzGeVector3d view;
        double twist;      // the eye frame turned by -twist about z
        double direction;  // angle of the pattern direction
        double patternAngle;
        double expected;
    };
    const Case cases[] = {
        {"plan view, no twist", {0, 0, 1}, 0.0, 0.3, 0.3, 0.0},
        {"twisted viewport", {0, 0, 2}, 0.5, 0.7, 0.2, (0.7 - 0.5) - 0.2},
        {"direction past a turn", {0, 0, 1}, 0.0, 2 * kPi - 0.1, 0.0, 2 * kPi - 0.1},
        // The negated direction at pi + 0.4, measured about -z: pi - 0.4.
        {"looking against the normal", {0, 0, -1}, 0.0, 0.4, 0.1, -(kPi - 0.4) - 0.1},
        {"oblique view", {1, 0, 1}, 0.0, 0.4, 0.1, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzGeMatrix3d worldToEye;
        worldToEye.setToRotation(-c.twist, WzGeVector3d(0, 0, 1));
        const WzGeVector3d direction(std::cos(c.direction), std::sin(c.direction), 0.0);
        const double got =
            WzDbHatchImpl::patternRotation(c.view, worldToEye, WzGeVector3d(0, 0, 1), direction, c.patternAngle);
        EXPECT_NEAR(got, c.expected, 1e-9);
    }
    // Non-finite vectors give no turn rather than an error.
    const double nan = std::nan("");
    for (const auto& [view, direction] :
         {std::pair{WzGeVector3d(nan, 0, 1), WzGeVector3d(1, 0, 0)}, {WzGeVector3d(0, 0, 1), WzGeVector3d(nan, 0, 0)},
          {WzGeVector3d(0, 0, 1), WzGeVector3d(HUGE_VAL, 1, 0)}})
        EXPECT_EQ(WzDbHatchImpl::patternRotation(view, WzGeMatrix3d(), WzGeVector3d(0, 0, 1), direction, 0.2), 0.0);
    // A direction far shorter than a unit (but not zero) turns the same way.
    const double past = 2 * kPi - 0.3;
    const WzGeVector3d tiny(2e-10 * std::cos(past), 2e-10 * std::sin(past), 0.0);
    EXPECT_NEAR(WzDbHatchImpl::patternRotation(WzGeVector3d(0, 0, 1), WzGeMatrix3d(), WzGeVector3d(0, 0, 1), tiny, 0.0),
                past, 1e-9);
}
} // namespace hatch_scale_data_test
