// A real drawing's linetype through the classic linetyper: the LINEs on
// layer DOTE of gh109_1, read from the DWG and from the DXF, are dashed as
// the open-curve fit of the layer's linetype predicts at LTSCALE x CELTSCALE
// x the entity's scale.

#include <cmath>
#include <vector>

#include "database/curves/WzDbLine.h"
#include "database/entities/WzDbEntity.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "graphics/conveyor/ConveyorTestSink.h"
#include "gi/conveyor/WzGiCreateByClass.h"
#include "gi/linetype/WzGiLinetyperImpl.h"
#include "graphics/linetype/LinetypeFixture.h"
#include "graphics/vectorizer/DrawingsFixture.h"

namespace linetype_drawings_test
{
// Lets the linetyper resolve linetype ids against a database that was read from disk instead of
// the records of the base fake.
class DatabaseConveyorContext : public simplifier_test::FakeConveyorContext
{
public:
    WzGiContext& giContext() const override { return drawing; }
    // Mutable because giContext() is const yet hands out a non-const reference. The test sets pDb
    // on it before the context goes to the linetyper.
    mutable WzStaticRxObject<DrawingsDatabaseContext> drawing;
};

// Dashes along a line of length L, in lengths from its start: the pattern's
// repetitions keep their length and the remainder is split between the ends.
std::vector<std::pair<double, double>> expectedDashes(double L, const std::vector<double>& pattern, double scale)
{
    // P is the length of one repetition, gaps included. The fit below is meant for lines of at
    // least one P.
    double P = 0;
    for (double d : pattern) P += std::fabs(d) * scale;
    // The small addend keeps a line that is an exact multiple of P from losing a repetition to
    // rounding, as when L / P comes out just under 4.
    const double n = std::floor(L / P + 1e-10);
    const double d0 = pattern[0] * scale;
    // Half the remainder plus half the first dash goes to each end. For {2, -1} at L = 10, P is 3,
    // n is 3, the remainder is 1 and the offset is (1 + 2) / 2 = 1.5.
    const double offset = (L - n * P + d0) / 2;  // the pattern starts with a dash
    std::vector<std::pair<double, double>> out{{0, offset}};
    double cur = offset;
    // The opening piece already stands for element 0 of the first repetition, so that pass starts
    // at element 1. In the example the loop adds 2.5 to 4.5 and 5.5 to 7.5, and leaves cur at 8.5
    // for the closing piece.
    for (int k = 0; k < int(n); ++k)
        for (std::size_t i = k == 0 ? 1 : 0; i < pattern.size(); ++i)
        {
            const double len = pattern[i] * scale;
            if (len > 0) out.push_back({cur, cur + len});
            if (len == 0) out.push_back({cur, cur});
            cur += std::fabs(len);
        }
    out.push_back({cur, std::min(L, cur + offset)});
    return out;
}

struct LineResult
{
    std::string handle;
    std::vector<std::pair<double, double>> dashes;
};

class LinetypeDrawingsTest : public DrawingsTestBase
{
protected:
    // Gives one result per matching line in the order of model space, so the two file formats can
    // be compared by index. A database that can't be read gives an empty list, which the test's
    // size check then stops on.
    std::vector<LineResult> dashesOf(const std::string& path)
    {
        std::vector<LineResult> results;
        WzDbDatabasePtr pDb = read(path);
        EXPECT_TRUE(pDb);
        if (!pDb) return results;
        DatabaseConveyorContext context;
        context.drawing.pDb = pDb.get();
        WzGiLinetyperPtr pNode = wzGiCreateByClass<WzGiLinetyper>();
        pNode->setDrawContext(&context);
        RecordingSink sink;
        WzGiConveyorEntryPoint source;
        pNode->input().addSource(source);
        pNode->output().setDestination(sink);
        const double ltscale = pDb->getLTSCALE() * pDb->getCELTSCALE();
        WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForRead);
        auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
        EXPECT_NE(pBlock, nullptr);
        if (!pBlock) return results;
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        {
            WzDbObjectPtr pObject = it->entity();
            auto* pLine = dynamic_cast<WzDbLine*>(pObject.get());
            if (!pLine) continue;
            WzDbObjectPtr pLayerObject = pLine->layerId().open(WzDb::kForRead);
            auto* pLayer = dynamic_cast<WzDbLayerTableRecord*>(pLayerObject.get());
            if (!pLayer || pLayer->getName().compare(WzString(u"DOTE")) != 0) continue;
            // The entity's linetype is ByLayer: the layer's is asked next.
            std::uint32_t state = pNode->setLinetype(pLine->linetypeId(), ltscale * pLine->linetypeScale(), 0);
            // The bit 0x10000 answers that the id was ByLayer and names no pattern of its own. The
            // second call has to answer 0, or no dashes would be laid.
            EXPECT_EQ(state & 0x10000u, 0x10000u);
            state = pNode->setLinetype(pLayer->linetypeObjectId(), ltscale * pLine->linetypeScale(), 0);
            EXPECT_EQ(state, 0u);
            sink.clear();
            const WzGePoint3d pts[2] = {pLine->startPoint(), pLine->endPoint()};
            // The destination is asked for after setLinetype, since the linetyper can relink its
            // sources when the linetype changes.
            source.destination().polylineProc(2, pts, nullptr, nullptr, -1);
            LineResult r;
            const WzString handle = WzDbObjectId::handleText(pLine->objectId());
            for (int i = 0; i < handle.getLength(); ++i) r.handle.push_back(char(handle.chars()[i]));
            for (const ConveyorCall& c : sink.calls)
            {
                EXPECT_EQ(c.op, "polyline");
                // Distance from the start point is enough to place a dash, because the line is
                // straight. A dot has one point, so both ends come out equal.
                r.dashes.push_back({c.points.front().distanceTo(pts[0]), c.points.back().distanceTo(pts[0])});
            }
            const double L = pts[0].distanceTo(pts[1]);
            // One repetition is 2 + 0.2 + 0.02 + 0.2 = 2.42 before scaling. The 0.02 element is a
            // very short dash, not a dot.
            const auto expected = expectedDashes(L, {2, -0.2, 0.02, -0.2}, ltscale * pLine->linetypeScale());
            EXPECT_EQ(r.dashes.size(), expected.size()) << r.handle;
            // The size check above doesn't stop the test, so the shorter list bounds the loop.
            for (std::size_t i = 0; i < std::min(r.dashes.size(), expected.size()); ++i)
            {
                EXPECT_NEAR(r.dashes[i].first, expected[i].first, 1e-6 * L) << r.handle << " dash " << i;
                EXPECT_NEAR(r.dashes[i].second, expected[i].second, 1e-6 * L) << r.handle << " dash " << i;
            }
            results.push_back(r);
        }
        // Unlinks the entry point while both are alive: source is declared after pNode and is
        // destroyed before it.
        pNode->input().removeSource(source);
        return results;
    }
};

TEST_F(LinetypeDrawingsTest, Gh109DoteLinesAreDashedAlikeFromDwgAndDxf)
{
    const std::string base = std::string(WZ_TESTDATA) + "/drawings/2013/gh109_1";
    const std::vector<LineResult> dwg = dashesOf(base + ".dwg");
    const std::vector<LineResult> dxf = dashesOf(base + ".dxf");
    ASSERT_EQ(dwg.size(), 4u);
    ASSERT_EQ(dxf.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(dwg[i].handle, dxf[i].handle);
        // A line of n repetitions gives 2n + 1 pieces under this four-element pattern, so the 7
        // asked for below means at least three repetitions.
        ASSERT_EQ(dwg[i].dashes.size(), dxf[i].dashes.size());
        // Long lines under a pattern 2420 units long: many dashes.
        EXPECT_GE(dwg[i].dashes.size(), 7u);
        for (std::size_t k = 0; k < dwg[i].dashes.size(); ++k)
        {
            EXPECT_NEAR(dwg[i].dashes[k].first, dxf[i].dashes[k].first, 1e-6);
            EXPECT_NEAR(dwg[i].dashes[k].second, dxf[i].dashes[k].second, 1e-6);
        }
    }
}
}  // namespace linetype_drawings_test
