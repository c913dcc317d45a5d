// A conversion with plot generation on: the drawing's lines come out of the
// plot generator as bands of the plot style's lineweight in device pixels at
// the image's resolution, with its caps and joins; with plot generation off
// the same drawing keeps its thin lines.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "converter/CConverter.h"
#include "database/registry/WzDbDatabase.h"
#include "render/plotstyles/WzPsPlotStyles.h"
#include "tests/converter/ConverterFixture.h"

namespace
{
using namespace convtest;

// Every colour and every name draws in the object's colour and linetype at
// the first lineweight of the table, with round caps and joins.
class RoundStyle : public WzPsPlotStyle
{
public:
    bool fillData(WzPsPlotStyleData& data) const override
    {
        data.lineweight = 1.0;  // the first of the table's lineweights
        data.endStyle = 2;
        data.joinStyle = 2;
        return true;
    }
};

class OneStyleTable : public WzPsPlotStyleTable
{
public:
    OneStyleTable() : m_pStyle(WzRxObjectImpl<RoundStyle, WzPsPlotStyle>::createObject()) {}
    WzPsPlotStylePtr plotStyleAt(std::int32_t) const override { return m_pStyle; }
    WzPsPlotStylePtr plotStyleNamed(const WzString&) const override { return m_pStyle; }
    std::uint32_t lineweightCount() const override { return 1; }
    double lineweightAt(std::uint32_t) const override { return 0.5; }

private:
    WzPsPlotStylePtr m_pStyle;
};

class ConverterPlotGenerationTest : public ::testing::Test
{
protected:
    // Ink (pixels that are not the background) of the drawing converted with
    // plot generation on or off.
    std::uint64_t inkOf(bool plotGeneration, DecodedImage* pImage = nullptr)
    {
        IConverterPtr c = createConverter();
        auto& converter = static_cast<CConverter&>(*c);
        WzSmartPtr<WzDbDatabase> pDb = converter.readOrRecover(u16(testdata("drawings/example_2018.dwg")));
        EXPECT_TRUE(pDb);
        if (!pDb) return 0;
        CIMGRender& context = converter.context();
        context.settings().imageFormat = 3;
        context.settings().width = 400;
        context.settings().height = 300;
        context.settings().dpi = 300;
        context.setPlotGeneration(plotGeneration);
        if (plotGeneration) context.setPlotStyleTable(WzRxObjectImpl<OneStyleTable>::createObject().get());
        const std::string out = scratch.file(plotGeneration ? "plotted" : "plain");
        std::u16string error;
        EXPECT_EQ(context.renderAndSave(pDb.get(), u16(out), error), 0) << u8(error);
        EXPECT_EQ(context.report().failedCalls, 0u);
        const DecodedImage image = decodeImage(out + ".png");
        EXPECT_TRUE(image.ok());
        std::uint64_t ink = 0;
        const std::uint32_t background = image.at(0, 0);
        for (std::uint32_t y = 0; y < image.height; ++y)
            for (std::uint32_t x = 0; x < image.width; ++x)
                if (image.at(int(x), int(y)) != background) ++ink;
        if (pImage) *pImage = image;
        return ink;
    }
    ScratchFolder scratch;
};

TEST_F(ConverterPlotGenerationTest, LineweightsOfThePlotStyleWidenTheDrawingsLines)
{
    const std::uint64_t plain = inkOf(false);
    const std::uint64_t plotted = inkOf(true);
    ASSERT_GT(plain, 100u);
    // At 300 dots an inch the bands (the drawing's named styles take the
    // default record's 0.25 mm, about 3 pixels) cover far more than thin lines.
    EXPECT_GT(plotted, 2 * plain) << plain << " " << plotted;
}
}  // namespace
