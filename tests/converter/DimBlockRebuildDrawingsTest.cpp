// The rotated and aligned dimensions of real drawings rebuilt in memory and
// compared with the blocks the drawings stored: the stored measurement, the
// measurement text, and every line, solid, insert and point by class and
// coordinates (order free); texts by contents and location within 1% of
// their height. Dimensions whose geometry differs are listed by handle (text
// widths of stand-in fonts move gaps and outside texts).

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "converter/CConverter.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimensions/kinds/WzDbAlignedDimension.h"
#include "database/dimensions/kinds/WzDbDiametricDimension.h"
#include "database/dimensions/kinds/WzDbRadialDimension.h"
#include "database/dimensions/kinds/WzDbRotatedDimension.h"
#include "database/meshes/WzDbSolid.h"
#include "database/mtext/WzDbMText.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "tests/converter/ConverterFixture.h"
#include "tests/converter/DimBlockPieces.h"

using namespace convtest;
using namespace dim_block_pieces;

namespace dim_block_rebuild_drawings_test
{
bool isLinearDimension(const WzDbObject* p)
{
    return dynamic_cast<const WzDbRotatedDimension*>(p) || dynamic_cast<const WzDbAlignedDimension*>(p);
}

bool isRadialDimension(const WzDbObject* p)
{
    return dynamic_cast<const WzDbRadialDimension*>(p) || dynamic_cast<const WzDbDiametricDimension*>(p);
}

std::vector<WzDbObjectPtr> linearDimensions(WzDbDatabase* pDb, bool (*kind)(const WzDbObject*) = isLinearDimension)
{
    std::vector<WzDbObjectPtr> out;
    const WzDbObjectPtr pTableObject = pDb->blockTableId().open(WzDb::kForRead);
    const auto* pTable = dynamic_cast<const WzDbBlockTable*>(pTableObject.get());
    if (!pTable) return out;
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
    {
        const WzDbObjectPtr pBlockObject = it->getRecordId().open(WzDb::kForRead);
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pBlockObject.get());
        if (!pBlock) continue;
        for (WzDbObjectIteratorPtr e = pBlock->newIterator(true, true); !e->done(); e->step(true, true))
        {
            WzDbObjectPtr pObject = e->entity(WzDb::kForRead, false);
            if (kind(pObject.get())) out.push_back(pObject);
        }
    }
    return out;
}

class DimBlockRebuildDrawingsTest : public ::testing::Test
{
protected:
    // The drawing as the converter's load reads it (its read, or recovery),
    // read once: the load's list of views plays no part here.
    WzSmartPtr<WzDbDatabase> load(const char* drawing)
    {
        m_c = createConverter();
        m_impl = &static_cast<CConverter&>(*m_c);
        return m_impl->readOrRecover(u16(testdata(drawing)));
    }
    IConverterPtr m_c;
    CConverter* m_impl = nullptr;
};

// Everything but the text and the dimension line pieces, which follow the
// text's size: extension lines, arrowheads, inserts and points.
bool sameFrame(const std::vector<Piece>& stored, const std::vector<Piece>& rebuilt)
{
    std::vector<Piece> a, b;
    for (const Piece& p : stored)
        if (p.kind != 'T' && p.kind != 'L') a.push_back(p);
    for (const Piece& p : rebuilt)
        if (p.kind != 'T' && p.kind != 'L') b.push_back(p);
    std::size_t linesA = 0, linesB = 0;
    for (const Piece& p : stored) linesA += p.kind == 'L';
    for (const Piece& p : rebuilt) linesB += p.kind == 'L';
    return linesA == linesB && sameBlock(a, b);
}

struct Tally
{
    int dimensions = 0, measured = 0, texts = 0, blocks = 0, frames = 0;
    std::string differing;
};

Tally rebuildAll(WzDbDatabase* pDb, bool (*kind)(const WzDbObject*) = isLinearDimension)
{
    Tally tally;
    for (const WzDbObjectPtr& pObject : linearDimensions(pDb, kind))
    {
        auto* pDim = static_cast<WzDbDimension*>(pObject.get());
        if (pDim->dimBlockId().isNull() || pDim->isAnnotative()) continue;
        const std::vector<Piece> stored = piecesOf(pDim->dimBlockId());
        if (stored.empty()) continue;
        const double storedMeasurement = pDim->measurement();
        const WzSmartPtr<WzDbDimensionRecomputePE> pe = dimensionRecomputePE(pDim);
        if (!pe) continue;
        ++tally.dimensions;
        WzDbObjectPtr pWritable = pDim->objectId().open(WzDb::kForWrite);
        auto* pW = static_cast<WzDbDimension*>(pWritable.get());
        pe->rebuildDimBlock(pW, nullptr);
        const std::vector<Piece> rebuilt = piecesOf(pW->dimBlockId());
        // Older files store no measurement (-1).
        if (storedMeasurement < 0.0 ||
            std::fabs(pW->measurement() - storedMeasurement) <= 1e-9 * std::max(1.0, std::fabs(storedMeasurement)))
            ++tally.measured;
        if (decodedPercents(textOf(stored)) == decodedPercents(textOf(rebuilt))) ++tally.texts;
        if (sameFrame(stored, rebuilt)) ++tally.frames;
        if (sameBlock(stored, rebuilt))
            ++tally.blocks;
        else
        {
            char handle[32];
            std::snprintf(handle, sizeof handle, "%llx ", static_cast<unsigned long long>(pW->handle().value()));
            tally.differing += handle;
        }
    }
    return tally;
}

TEST_F(DimBlockRebuildDrawingsTest, LinearDimensionsRebuildToTheirStoredBlocks)
{
    // Texts that differ: the alternate value of two dimensions of Dynblocks
    // takes the decimal comma of DIMDSEP where the stored text has a point;
    // the R14 DXF copy's header reads DIMDSEP 46 where its DWG holds 44, so
    // every text of it takes a point where the stored one has a comma (the
    // DWG rebuilds them as stored).
    const struct
    {
        const char* drawing;
        int dimensions, differingTexts;
    } cases[] = {{"drawings/example_2000.dwg", 5, 0}, {"drawings/example_2018.dwg", 5, 0},
                 {"drawings/example_r14.dwg", 5, 0},  {"drawings/2000/TS1.dwg", 1, 0},
                 {"drawings/2018/TS1.dxf", 1, 0},     {"drawings/2013/gh109_1.dwg", 14, 0},
                 {"drawings/2000/entities-2d.dwg", 1, 0}, {"drawings/2018/LiveSection1.dwg", 1, 0},
                 {"drawings/2013/gh44-error.dwg", 0, 0}, {"drawings/2018/Dynblocks.dwg", 12, 2},
                 {"drawings/example_r14.dxf", 5, 5}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.drawing);
        WzSmartPtr<WzDbDatabase> pDb = load(c.drawing);
        ASSERT_TRUE(pDb);
        const Tally t = rebuildAll(pDb.get());
        EXPECT_EQ(t.dimensions, c.dimensions);
        EXPECT_EQ(t.measured, t.dimensions);
        EXPECT_EQ(t.texts, t.dimensions - c.differingTexts);
        // Extension lines, arrowheads, inserts and definition points as stored.
        EXPECT_EQ(t.frames, t.dimensions);
        // The dimension line's gap and the text's offset follow the text's
        // size in the stand-in font: those blocks are listed.
        RecordProperty(c.drawing, t.differing.empty() ? "all blocks as stored" : "font differences " + t.differing);
    }
}

TEST_F(DimBlockRebuildDrawingsTest, RadialDimensionsRebuildToTheirStoredBlocks)
{
    // One radial (1FC, R1.1897) and one diametric (1EA, %%c2.3794) dimension
    // each, the DXF copies with their extension-arc data and style override.
    const struct
    {
        const char* drawing;
        double radius;
    } cases[] = {{"drawings/2000/TS1.dwg", 1.189696055},
                 {"drawings/2000/TS1.dxf", 1.189696055},
                 {"drawings/2018/TS1.dxf", 1.189696055}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.drawing);
        WzSmartPtr<WzDbDatabase> pDb = load(c.drawing);
        ASSERT_TRUE(pDb);
        const std::vector<WzDbObjectPtr> found = linearDimensions(pDb.get(), isRadialDimension);
        ASSERT_EQ(found.size(), 2u);
        const Tally t = rebuildAll(pDb.get(), isRadialDimension);
        EXPECT_EQ(t.dimensions, 2);
        EXPECT_EQ(t.measured, 2);
        EXPECT_EQ(t.texts, 2);
        EXPECT_EQ(t.frames, 2);
        RecordProperty(c.drawing, t.differing.empty() ? "all blocks as stored" : "font differences " + t.differing);
        for (const WzDbObjectPtr& p : found)
        {
            const auto* pDim = static_cast<const WzDbDimension*>(p.get());
            const double expected = dynamic_cast<const WzDbRadialDimension*>(pDim) ? c.radius : 2.379392111;
            EXPECT_NEAR(pDim->measurement(), expected, 1e-9);
        }
    }
}
} // namespace dim_block_rebuild_drawings_test

namespace dim_block_rebuild_drawings_test
{
TEST(DimBlockRebuildImageTest, DxfWithoutDimensionBlocksDrawsLikeTheOriginal)
{
    for (const char* drawing : {"drawings/2013/gh109_1.dxf", "drawings/2000/entities-2d.dxf"})
    {
        SCOPED_TRACE(drawing);
        ScratchFolder scratch;
        const std::string copy = scratch.file("copy.dxf");
        copyWithoutDimensionBlocks(testdata(drawing), copy);
        {
            // The copy's linear dimensions come without blocks; the load
            // builds them.
            IConverterPtr c = createConverter();
            ASSERT_EQ(c->put_InputFile(u16(copy)), ConvResult::kOk);
            WzSmartPtr<WzDbDatabase> pDb = static_cast<CConverter&>(*c).readOrRecover(u16(copy));
            ASSERT_TRUE(pDb);
            const std::vector<WzDbObjectPtr> dimensions = linearDimensions(pDb.get());
            ASSERT_FALSE(dimensions.empty());
            const std::uint64_t firstHandleMadeByTheLoad = dxfHandleSeed(copy);
            ASSERT_GT(firstHandleMadeByTheLoad, 0u);
            for (const WzDbObjectPtr& p : dimensions)
            {
                // Built by the load: the file names none.
                const WzDbObjectId block = static_cast<const WzDbDimension*>(p.get())->dimBlockId();
                EXPECT_FALSE(block.isNull());
                EXPECT_GE(block.handleRef().value(), firstHandleMadeByTheLoad);
            }
        }
        const std::string original = convertedImage(testdata(drawing), scratch.file("original"));
        const std::string rebuilt = convertedImage(copy, scratch.file("rebuilt"));
        ASSERT_FALSE(original.empty());
        ASSERT_FALSE(rebuilt.empty());
        const DecodedImage a = decodeImage(original), b = decodeImage(rebuilt);
        ASSERT_TRUE(a.ok() && b.ok());
        ASSERT_EQ(a.width, b.width);
        const std::vector<bool> inkA = inkOf(a), inkB = inkOf(b);
        const double recall = covered(inkA, inkB, int(a.width), int(a.height));
        const double precision = covered(inkB, inkA, int(a.width), int(a.height));
        const double f1 = recall + precision > 0.0 ? 2.0 * recall * precision / (recall + precision) : 0.0;
        EXPECT_GE(f1, 0.95) << "recall " << recall << " precision " << precision;
        // Without the rebuild the copy would lose every dimension's ink.
        EXPECT_GT(recall, 0.95);
    }
}
} // namespace dim_block_rebuild_drawings_test
