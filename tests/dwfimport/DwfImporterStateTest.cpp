// The importer's working state after construction and after a sheet, the
// stream wrapper the reading library reads through, and the result texts.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "dwfimport/DwfImportResult.h"
#include "dwfimport/DwfProgress.h"
#include "dwfimport/DwfProgressMonitor.h"
#include "dwfimport/DwfStreamWrapper.h"
#include "tests/dwfimport/DwfImportFixture.h"

namespace {

using HV_DWF_IMPORT::DwfImporter;
using HV_DWF_IMPORT::W2dPaperMapping;

// The comparison is exact, with no tolerance, so it suits matrices that were set to identity and
// not ones that were computed to it. An entry of 1e-17 off the diagonal already makes the answer
// false.
bool isIdentity(const WzGeMatrix3d& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (m.entry[r][c] != (r == c ? 1.0 : 0.0)) return false;
    return true;
}

using DwfImporterStateTest = DwfImportTest;

TEST_F(DwfImporterStateTest, NewImporterHoldsTheResetValues)
{
    const WzSmartPtr<DwfImporter> importer = DwfImporter::createObject();
    EXPECT_TRUE(importer->extentsPass);
    EXPECT_TRUE(importer->suppressMetadata);
    EXPECT_FALSE(importer->dwfxInput);
    EXPECT_EQ(importer->paperMapping.paperUnits, W2dPaperMapping::kUnitsNotSet);
    EXPECT_EQ(importer->paperMapping.scale, 1.0);
    EXPECT_FALSE(importer->paperMapping.useMatrix);
    EXPECT_TRUE(importer->paperMapping.extents.isEmpty());
    // An empty box is held inverted: the minimum is the largest 32-bit integer and the maximum the
    // smallest.
    EXPECT_EQ(importer->paperMapping.extents.minX, 2147483647);
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
    // negating that literal would give a wider type.
    EXPECT_EQ(importer->paperMapping.extents.maxY, -2147483647 - 1);
    EXPECT_TRUE(importer->paperMapping.viewportBox.isZero());
    EXPECT_EQ(importer->fontTable.currentFont, -1);
    EXPECT_TRUE(isIdentity(importer->paperMapping.packageMatrix));
    EXPECT_TRUE(isIdentity(importer->paperMapping.logicalToPaper));
    EXPECT_TRUE(importer->layoutNames.empty());
    EXPECT_TRUE(importer->entityContext.currentBlock.isNull());
}

TEST_F(DwfImporterStateTest, ResetKeepsPaperMatricesAndNames)
{
    const WzSmartPtr<DwfImporter> importer = DwfImporter::createObject();
    // This is a reference into the importer, so the checks after the reset see the importer's own
    // mapping and not a copy from before it.
    W2dPaperMapping& m = importer->paperMapping;
    m.setUpLayoutPaper(420.0, 297.0, true);
    m.scale = 3.0;
    m.offsetX = 5.0;
    m.useMatrix = true;
    m.extents = HV_DWF_IMPORT::W2dLogicalBox{0, 0, 10, 10};
    m.packageMatrix.entry[0][3] = 7.0;
    importer->layoutNames.push_back(WzString(u"Plan"));
    importer->entityContext.paletteMap[0xFFFFFF] = 7;
    importer->extentsPass = false;
    importer->suppressMetadata = false;
    importer->fontTable.currentFont = 2;
    // The reset splits the state in two. Units, scale, offset, the matrix flag, the extents, both
    // pass flags and the current font go back to their starting values, while the paper size, the
    // package matrix, the layout names and the palette map stay.
    importer->resetW2dState();
    // Only the units return to "not set"; the width and height of the last paper remain readable
    // until another set-up replaces them.
    EXPECT_EQ(m.paperUnits, W2dPaperMapping::kUnitsNotSet);
    EXPECT_EQ(m.paperWidth, 420.0);
    EXPECT_EQ(m.paperHeight, 297.0);
    EXPECT_EQ(m.scale, 1.0);
    EXPECT_EQ(m.offsetX, 0.0);
    EXPECT_FALSE(m.useMatrix);
    EXPECT_TRUE(m.extents.isEmpty());
    EXPECT_EQ(m.packageMatrix.entry[0][3], 7.0);
    EXPECT_EQ(importer->layoutNames.size(), 1u);
    EXPECT_EQ(importer->entityContext.paletteMap.size(), 1u);
    EXPECT_TRUE(importer->extentsPass);
    EXPECT_TRUE(importer->suppressMetadata);
    EXPECT_EQ(importer->fontTable.currentFont, -1);
}

TEST_F(DwfImporterStateTest, PaperIsFixedByTheFirstSetUpAfterAReset)
{
    const WzSmartPtr<DwfImporter> importer = DwfImporter::createObject();
    // A separate mapping is built on the importer here, so the importer's own paperMapping plays
    // no part in this test.
    W2dPaperMapping m(*importer);
    m.setUpLayoutPaper(11.0, 8.5, false);
    // The second call must change neither the size nor the units: the units stay inches from the
    // first call, although this one passes true, the millimetre choice.
    m.setUpLayoutPaper(420.0, 297.0, true);
    EXPECT_EQ(m.paperUnits, W2dPaperMapping::kInches);
    EXPECT_EQ(m.paperWidth, 11.0);
    EXPECT_EQ(m.paperHeight, 8.5);
}

TEST_F(DwfImporterStateTest, FitPutsTheExtentsOnThePaperOrLeavesTheMapping)
{
    struct Case
    {
        HV_DWF_IMPORT::W2dLogicalBox extents;
        double width, height;
        double scale, offsetX, offsetY;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // In the first case the box is 4000 by 1000 on a 400 by 200 paper. The ratios are 0.1 and 0.2;
    // the smaller one times 0.95 gives 0.095. The paper is then 400 / 0.095 = 4210.5 logical units
    // wide, which leaves 210.5 over; half of that plus 1000, to bring minX from -1000 to zero, is
    // 1105.3. The y offset stays 0 because 0 to 1000 already lies within the paper's 2105 units of
    // height.
    const Case cases[] = {
        // Wider than the sheet's aspect: fitted by width, 5% margin, centred where outside.
        {{-1000, 0, 3000, 1000}, 400.0, 200.0, 0.095, (400.0 / 0.095 - 4000) * 0.5 + 1000, 0.0},
        // Zero height: by width alone.
        {{0, 50, 2000, 50}, 400.0, 200.0, 0.19, 0.0, 0.0},
        // A whole-range box: spans in 64 bits, scale finite.
        {{-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647}, 400.0, 200.0, 200.0 / 4294967295.0 * 0.95,
         (400.0 / (200.0 / 4294967295.0 * 0.95) - 4294967295.0) * 0.5 + 2147483648.0, 2147483648.0 - 0.0 * 0.5},
        // Nothing measured, a point, a paper without size: the mapping stays.
        {HV_DWF_IMPORT::W2dLogicalBox::empty(), 400.0, 200.0, 1.0, 0.0, 0.0},
        {{5, 5, 5, 5}, 400.0, 200.0, 1.0, 0.0, 0.0},
        {{0, 0, 100, 100}, 0.0, 0.0, 1.0, 0.0, 0.0},
        {{0, 0, 100, 100}, inf, 200.0, 1.0, 0.0, 0.0},
    };
    for (const Case& k : cases)
    {
        const WzSmartPtr<DwfImporter> importer = DwfImporter::createObject();
        W2dPaperMapping m(*importer);
        m.extents = k.extents;
        m.setUpLayoutPaper(k.width, k.height, true);
        m.fitToPaper();
        // The tolerance is relative to the scale, because the whole-range box is fitted at about
        // 4.4e-8 and a fixed tolerance would say little about so small a number.
        EXPECT_NEAR(m.scale, k.scale, 1e-12 * k.scale) << k.extents.minX << " " << k.width;
        EXPECT_NEAR(m.offsetX, k.offsetX, 1e-6 * (1.0 + std::fabs(k.offsetX))) << k.extents.minX;
        // For the whole-range box the expected y offset is worked out from the fitted scale. It
        // comes to about 2.26e9, so a difference of one unit is allowed.
        if (k.extents.minY == -2147483647 - 1)
        {
            EXPECT_NEAR(m.offsetY, (200.0 / m.scale - 4294967295.0) * 0.5 + 2147483648.0, 1.0);
        }
        else
            EXPECT_NEAR(m.offsetY, k.offsetY, 1e-9);
        // This matters most for the infinite paper width and the paper without size, where a
        // division carried through would leave an infinity or a NaN in the mapping.
        EXPECT_TRUE(std::isfinite(m.scale) && std::isfinite(m.offsetX) && std::isfinite(m.offsetY));
    }
}

TEST_F(DwfImporterStateTest, StreamWrapperCutsReadsToWhatIsLeftAndIgnoresUnknownOrigins)
{
    const WzSmartPtr<WzStreamBuf> stream = dwftest::dwfMemoryStream(std::string(100, 'x'));
    // The wrapper starts where the stream stands, so 10 of the 100 bytes are left to it.
    stream->seek(90, 0);
    HV_DWF_IMPORT::DwfStreamWrapper wrapper(stream.get());
    EXPECT_EQ(wrapper.available(), 10u);
    char buffer[64];
    // The zero fill lets the check on buffer[10] show that the read wrote nothing behind the 10
    // bytes it reported.
    std::memset(buffer, 0, sizeof(buffer));
    EXPECT_EQ(wrapper.read(buffer, sizeof(buffer)), 10u);
    EXPECT_EQ(buffer[9], 'x');
    EXPECT_EQ(buffer[10], '\0');
    EXPECT_EQ(wrapper.available(), 0u);
    EXPECT_EQ(wrapper.read(buffer, 5), 0u);
    // The wrapper takes the origin first and the offset second, the reverse of the stream's own
    // seek above.
    EXPECT_EQ(wrapper.seek(0, 40), 40u);
    // An origin outside 0 to 2 answers 0, which could also mean the start of the stream. The
    // stream itself is therefore asked below whether it still stands at 40.
    EXPECT_EQ(wrapper.seek(3, 10), 0u);
    EXPECT_EQ(wrapper.seek(-1, 10), 0u);
    EXPECT_EQ(stream->position(), 40u);
    // Origin 1 counts from the current position, 40 - 15 = 25, and origin 2 from the end, 100 - 1
    // = 99.
    EXPECT_EQ(wrapper.seek(1, -15), 25u);
    EXPECT_EQ(wrapper.seek(2, -1), 99u);
}

TEST_F(DwfImporterStateTest, StreamWrapperAdvancesProgressByPositionAndNeverPastTheMeter)
{
    struct CountingMeter : WzDbHostAppProgressMeter
    {
        void start(const WzString&) override {}
        void stop() override {}
        void meterProgress() override { ++steps; }
        void setLimit(int) override {}
        int steps = 0;
    } meter;
    const WzSmartPtr<WzStreamBuf> stream = dwftest::dwfMemoryStream(std::string(200, 'y'));
    HV_DWF_IMPORT::DwfProgress progress{&meter, 0, nullptr};
    HV_DWF_IMPORT::DwfStreamWrapper wrapper(stream.get(), &progress);
    char buffer[200];
    // 49 bytes are 24.5%: rounded away from zero to 25 steps.
    wrapper.read(buffer, 49);
    EXPECT_EQ(meter.steps, 25);
    EXPECT_EQ(progress.steps, 25);
    // More is asked for than the buffer holds. The read relies on being cut to the 151 bytes left,
    // which fit, and brings the meter from 25 to 100.
    wrapper.read(buffer, 500);
    EXPECT_EQ(meter.steps, 100);
    // A record that has advanced further is not moved back, nor past 100.
    progress.advanceTo(1000);
    EXPECT_EQ(meter.steps, 100);
}

TEST_F(DwfImporterStateTest, MonitorAdvancesBySheetShareFromTheRecordsStart)
{
    struct CountingMeter : WzDbHostAppProgressMeter
    {
        void start(const WzString&) override {}
        void stop() override {}
        void meterProgress() override { ++steps; }
        void setLimit(int) override {}
        int steps = 0;
    };
    struct Case
    {
        std::uint64_t length;
        std::int32_t sheets;
        std::int32_t startSteps;
        std::vector<std::uint64_t> reads;
        int steps;  // meter steps taken
    };
    // In the first case two sheets get 100 / 2 = 50 steps each. Reads of 3 and 2 make 5 of 10
    // bytes, half the share, so 25 steps are taken and the record goes from 50 to 75. With no
    // sheets at all the stream has the full 100 steps.
    const Case cases[] = {
        // Half of a stream of the second of two sheets: 25 of its 50 steps.
        {10, 2, 50, {3, 2}, 25},
        {10, 2, 50, {10}, 50},
        // Reads past the stream's length count as its end.
        {10, 4, 0, {7, 9, 1000}, 25},
        // The whole part of the share: 1 of 3 bytes of one sheet is 33.3 steps.
        {3, 1, 0, {1}, 33},
        // An empty stream or no sheets never divide by zero.
        {0, 1, 0, {5}, 0},
        {10, 0, 0, {10}, 100},
    };
    for (const Case& k : cases)
    {
        CountingMeter meter;
        HV_DWF_IMPORT::DwfProgress progress{&meter, k.startSteps, nullptr};
        HV_DWF_IMPORT::DwfProgressMonitor monitor(k.length, k.sheets, progress);
        // Each call passes the size of one read, not a running total; the monitor adds them up.
        for (std::uint64_t n : k.reads) monitor.notify(n);
        EXPECT_EQ(meter.steps, k.steps) << k.length << " " << k.sheets;
        EXPECT_EQ(progress.steps, k.startSteps + k.steps) << k.length << " " << k.sheets;
    }
}

TEST(DwfImportResultTest, EveryCodeHasItsOwnText)
{
    std::vector<std::u16string> texts;
    for (std::int32_t code = 0; code <= 5; ++code)
    {
        const std::u16string text = HV_DWF_IMPORT::dwfImportResultText(code);
        EXPECT_FALSE(text.empty());
        // The text is compared before it is added to the list, so it meets the earlier texts but
        // not itself.
        for (const std::u16string& other : texts) EXPECT_NE(text, other) << code;
        texts.push_back(text);
    }
    // 6 and -1 lie just outside the known codes on either side, and both get the common fallback
    // text.
    EXPECT_EQ(std::u16string(HV_DWF_IMPORT::dwfImportResultText(6)), u"unknown result");
    EXPECT_EQ(std::u16string(HV_DWF_IMPORT::dwfImportResultText(-1)), u"unknown result");
}

} // namespace
