// The plot area of the current layout on a layout helper: the printable
// rectangle at a resolution from the paper size, margins and rotation, the
// plotted area clipped into it, and the view aimed at a plot window.

#include <fstream>
#include <iterator>

#include "converter/CConverter.h"
#include "database/registry/WzDbDatabase.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "graphics/rasterdevice/HvWinGDIModuleImage.h"
#include "render/layout/WzDbLayoutViews.h"
#include "render/layout/WzDbPlotArea.h"
#include "runtime/errors/WzError.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
// Replaces the value of the first group `code` after `from` in DXF text.
void setGroup(std::string& text, std::size_t from, const std::string& code, const std::string& value)
{
    const std::string key = "\r\n" + code + "\r\n";
    const std::size_t at = text.find(key, from);
    ASSERT_NE(at, std::string::npos) << code;
    const std::size_t start = at + key.size();
    const std::size_t end = text.find("\r\n", start);
    text.replace(start, end - start, value);
}

struct PlotCase
{
    const char* what;
    std::vector<std::pair<std::string, std::string>> groups;  // of the model layout's plot settings
    WzGsDCRect expected;
};

class PlotAreaTest : public ::testing::TestWithParam<PlotCase>
{
};

TEST_P(PlotAreaTest, ThePrintableRectangleFollowsThePaperMarginsAndRotation)
{
    const PlotCase& k = GetParam();
    ScratchFolder scratch;
    std::ifstream in(std::string(WZ_SOURCE_DIR) + "/samples/sample-plan.dxf", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t settings = text.find("AcDbPlotSettings");
    ASSERT_NE(settings, std::string::npos);
    for (const auto& [code, value] : k.groups) setGroup(text, settings, code, value);
    const std::string path = scratch.file("plot.dxf");
    std::ofstream(path, std::ios::binary) << text;

    IConverterPtr c = createConverter();
    CConverter& converter = static_cast<CConverter&>(*c);
    WzSmartPtr<WzDbDatabase> pDb = converter.readOrRecover(u16(path));
    ASSERT_TRUE(pDb);
    CIMGRender& context = converter.context();
    context.setDatabase(pDb.get());
    {
        const WzGsDevicePtr pDevice = hvLoadWinGDIModule()->createDevice();
        const WzGsLayoutHelperPtr pHelper = buildActiveLayoutViews(pDevice.get(), &context);
        ASSERT_TRUE(pHelper);
        const WzGsDCRect r = setupPlotArea(pHelper.get(), pDb.get(), 0, 254);
        EXPECT_EQ(r.m_min.x, k.expected.m_min.x) << k.what;
        EXPECT_EQ(r.m_min.y, k.expected.m_min.y) << k.what;
        EXPECT_EQ(r.m_max.x, k.expected.m_max.x) << k.what;
        EXPECT_EQ(r.m_max.y, k.expected.m_max.y) << k.what;
        if (std::string(k.what).find("window") != std::string::npos)
        {
            // The window's centre and size in the view.
            auto* pView = dynamic_cast<WzGsViewImpl*>(
                static_cast<WzGsModelLayoutHelper*>(pHelper.get())->activeView().get());
            ASSERT_NE(pView, nullptr);
            EXPECT_NEAR(pView->target().x, 30.0, 1e-9) << k.what;
            EXPECT_NEAR(pView->target().y, 20.0, 1e-9) << k.what;
            EXPECT_NEAR(pView->storedFieldWidth(), 60.0, 1e-9) << k.what;
            EXPECT_NEAR(pView->storedFieldHeight(), 40.0, 1e-9) << k.what;
        }
        // The device is neither kind of helper.
        EXPECT_THROW(setupPlotArea(pDevice.get(), pDb.get(), 0, 254), WzError) << k.what;
    }
    context.setDatabase(nullptr);
}

// Paper 297 x 210 mm at 254 dpi: 10 pixels per millimetre.
const PlotCase kPlotCases[] = {
    {"layout, no margins", {{"74", "5"}}, {{0, 0}, {2970, 2100}}},
    {"layout, turned a quarter", {{"73", "1"}}, {{0, 0}, {2100, 2970}}},
    {"layout with margins",
     {{"40", "10.0"}, {"41", "5.0"}, {"42", "7.5"}, {"43", "2.5"}},
     {{100, 50}, {2895, 2075}}},
    {"margins turned with the paper",
     {{"40", "10.0"}, {"41", "5.0"}, {"42", "7.5"}, {"43", "2.5"}, {"73", "1"}},
     {{25, 100}, {2050, 2895}}},
    // A 60 x 40 window at 1:1 centred on the paper.
    {"centred window",
     {{"48", "0.0"}, {"49", "0.0"}, {"140", "60.0"}, {"141", "40.0"}, {"70", "1700"}, {"74", "4"}},
     {{1185, 850}, {1785, 1250}}},
    // The same window placed by the plot offset instead.
    {"offset window",
     {{"46", "20.0"}, {"47", "30.0"}, {"48", "0.0"}, {"49", "0.0"}, {"140", "60.0"}, {"141", "40.0"},
      {"70", "1696"}, {"74", "4"}},
     {{200, 300}, {800, 700}}},
};

INSTANTIATE_TEST_SUITE_P(SamplePlan, PlotAreaTest, ::testing::ValuesIn(kPlotCases),
                         [](const ::testing::TestParamInfo<PlotCase>& info) {
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });
} // namespace
