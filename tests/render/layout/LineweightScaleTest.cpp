// Device units per hundredth of a millimetre of lineweight, from a view's
// world-to-device matrix, the drawing's units and the layout's plot scale.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbPlotSettings.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "gi/gsinterface/WzGsView.h"
#include "render/layout/WzGsLayoutHelperImpl.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
namespace
{
// A view whose world-to-device matrix the test chooses.
class MatrixView : public WzGsView
{
public:
    bool worldToDeviceMatrix(WzGeMatrix3d& m) const override
    {
        m = matrix;
        return true;
    }
    WzGeMatrix3d matrix;
};

WzGeMatrix3d scaled(double sx, double sy)
{
    WzGeMatrix3d m;
    m(0, 0) = sx;
    m(1, 1) = sy;
    return m;
}

// A quarter turn scaled by s: world y runs along device x.
WzGeMatrix3d turned(double s)
{
    WzGeMatrix3d m;
    m(0, 0) = 0.0;
    m(1, 1) = 0.0;
    m(0, 1) = s;
    m(1, 0) = -s;
    return m;
}
}  // namespace

class LineweightScaleTest : public LayoutHelperTest
{
};

TEST_F(LineweightScaleTest, ScaleFromMatrixUnitsAndPlotScale)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    WzStaticRxObject<MatrixView> view;
    const WzSmartPtr<WzDbLayout> layout = WzDbLayout::createObject();
    auto* fields = static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(layout.get()));
    const auto setFlag = [&](std::int16_t bit, bool on) {
        fields->m_plotFlags = static_cast<std::int16_t>(on ? (fields->m_plotFlags | bit) : (fields->m_plotFlags & ~bit));
    };

    // Without a layout: the larger diagonal entry × 0.01, in inches for an
    // imperial drawing.
    db->setMEASUREMENT(1);
    view.matrix = WzGeMatrix3d();
    EXPECT_DOUBLE_EQ(lineweightToDcScale(&view, db.get(), nullptr, false), 0.01);
    view.matrix = scaled(3.0, 7.0);
    EXPECT_DOUBLE_EQ(lineweightToDcScale(&view, db.get(), nullptr, false), 0.07);
    view.matrix = turned(5.0);
    EXPECT_DOUBLE_EQ(lineweightToDcScale(&view, db.get(), nullptr, false), 0.05);
    db->setMEASUREMENT(0);
    view.matrix = WzGeMatrix3d();
    EXPECT_DOUBLE_EQ(lineweightToDcScale(&view, db.get(), nullptr, false), 0.01 / 25.4);

    // With a layout: the device length of 1/k paper units, k the plot scale.
    struct Case
    {
        double numerator, denominator;
        WzGeMatrix3d matrix;
        double expected;  // millimetre paper
    };
    const Case cases[] = {
        {1.0, 1.0, scaled(2.0, 4.0), 0.04},
        {1.0, 4.0, scaled(2.0, 4.0), 0.16},    // 1/k = 4 paper units
        {-1.0, 4.0, scaled(2.0, 4.0), 0.16},   // a negative scale counts as positive
        {1.0, 0.0, scaled(2.0, 4.0), 0.04},    // zero denominator: k = 1
        {0.0, 5.0, scaled(2.0, 4.0), 0.04},    // zero scale: k = 1
        {2.0, 1.0, turned(10.0), 0.05},        // turned: along device x
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.numerator) + "/" + std::to_string(c.denominator));
        fields->m_paperUnits = 1;
        setFlag(WzDbPlotSettingsImpl::kUseStandardScale, false);
        fields->m_customNumerator = c.numerator;
        fields->m_customDenominator = c.denominator;
        view.matrix = c.matrix;
        const double got = lineweightToDcScale(&view, db.get(), layout.get(), false);
        EXPECT_NEAR(got, c.expected, 1e-12);
        fields->m_paperUnits = 0;
        EXPECT_NEAR(lineweightToDcScale(&view, db.get(), layout.get(), false), c.expected / 25.4, 1e-12);
    }

    // Plot generation: nothing unless lineweights print; scaled lineweights
    // follow the plot scale.
    fields->m_paperUnits = 1;
    fields->m_customNumerator = 1.0;
    fields->m_customDenominator = 4.0;
    view.matrix = scaled(2.0, 4.0);
    setFlag(WzDbPlotSettingsImpl::kPrintLineweights, false);
    EXPECT_EQ(lineweightToDcScale(&view, db.get(), layout.get(), true), 0.0);
    setFlag(WzDbPlotSettingsImpl::kPrintLineweights, true);
    setFlag(WzDbPlotSettingsImpl::kScaleLineweights, false);
    EXPECT_NEAR(lineweightToDcScale(&view, db.get(), layout.get(), true), 0.16, 1e-12);
    setFlag(WzDbPlotSettingsImpl::kScaleLineweights, true);
    EXPECT_NEAR(lineweightToDcScale(&view, db.get(), layout.get(), true), 0.04, 1e-12);

    // A matrix that is no number gives 0, never NaN.
    view.matrix = scaled(std::numeric_limits<double>::quiet_NaN(), 1.0);
    const double nan = lineweightToDcScale(&view, db.get(), layout.get(), false);
    EXPECT_TRUE(std::isfinite(nan));
    view.matrix = scaled(std::numeric_limits<double>::infinity(), 1.0);
    EXPECT_TRUE(std::isfinite(lineweightToDcScale(&view, db.get(), nullptr, false)));
}
}  // namespace layouttest
