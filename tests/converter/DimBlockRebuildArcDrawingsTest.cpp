// The angular, arc-length and ordinate dimensions of real drawings rebuilt
// in memory and compared with the blocks the drawings stored: the stored
// measurement, the measurement text, and every line, arc, solid, insert and
// point by class and coordinates (order free). Dimensions whose geometry
// differs are listed by handle (text widths of stand-in fonts move the gaps
// cut into the arcs and texts placed beside them).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "converter/CConverter.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimensions/kinds/WzDb2LineAngularDimension.h"
#include "database/dimensions/kinds/WzDb3PointAngularDimension.h"
#include "database/dimensions/kinds/WzDbArcDimension.h"
#include "database/dimensions/kinds/WzDbOrdinateDimension.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "tests/converter/DimBlockPieces.h"

namespace dim_block_rebuild_arc_drawings_test
{
using namespace dim_block_pieces;

bool isArcKind(const WzDbObject* p)
{
    return dynamic_cast<const WzDb3PointAngularDimension*>(p) || dynamic_cast<const WzDb2LineAngularDimension*>(p) ||
           dynamic_cast<const WzDbArcDimension*>(p) || dynamic_cast<const WzDbOrdinateDimension*>(p);
}

std::vector<WzDbObjectPtr> arcKindDimensions(WzDbDatabase* pDb)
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
            if (isArcKind(pObject.get())) out.push_back(pObject);
        }
    }
    return out;
}

// One dimension's comparison.
struct Outcome
{
    std::string handle;
    double storedMeasurement = 0.0, measurement = 0.0;
    bool measured = false, text = false, frame = false, block = false;
    std::u16string storedText, rebuiltText;
};

std::string narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) out += c < 128 ? char(c) : '?';
    return out;
}

std::string describe(const std::vector<Piece>& pieces)
{
    std::string out;
    char buffer[160];
    for (const Piece& p : pieces)
    {
        out += p.kind;
        for (const WzGePoint3d& q : p.points)
        {
            std::snprintf(buffer, sizeof buffer, " (%.6f %.6f)", q.x, q.y);
            out += buffer;
        }
        if (p.kind == 'T') out += " " + narrow(p.contents);
        out += "\n";
    }
    return out;
}

// Everything but the texts and the dimension line's arcs and lines, which
// follow the text's size: extension lines, arrowheads, inserts and points
// are compared; lines and arcs only by their number.
bool sameFrame(const std::vector<Piece>& stored, const std::vector<Piece>& rebuilt)
{
    const auto frameOf = [](const std::vector<Piece>& pieces, std::size_t& strokes) {
        std::vector<Piece> out;
        strokes = 0;
        for (const Piece& p : pieces)
        {
            if (p.kind == 'T') continue;
            if (p.kind == 'L' || p.kind == 'A')
                ++strokes;
            else
                out.push_back(p);
        }
        return out;
    };
    std::size_t a = 0, b = 0;
    const std::vector<Piece> fa = frameOf(stored, a), fb = frameOf(rebuilt, b);
    return a == b && sameBlock(fa, fb);
}

std::vector<Outcome> rebuildAll(WzDbDatabase* pDb)
{
    std::vector<Outcome> out;
    const bool verbose = std::getenv("WZ_DIM_PIECES") != nullptr;
    for (const WzDbObjectPtr& pObject : arcKindDimensions(pDb))
    {
        auto* pDim = static_cast<WzDbDimension*>(pObject.get());
        if (pDim->dimBlockId().isNull() || pDim->isAnnotative()) continue;
        const std::vector<Piece> stored = piecesOf(pDim->dimBlockId());
        if (stored.empty()) continue;
        const WzSmartPtr<WzDbDimensionRecomputePE> pe = dimensionRecomputePE(pDim);
        if (!pe) continue;
        Outcome o;
        char handle[32];
        std::snprintf(handle, sizeof handle, "%llx", static_cast<unsigned long long>(pDim->handle().value()));
        o.handle = handle;
        o.storedMeasurement = pDim->measurement();
        WzDbObjectPtr pWritable = pDim->objectId().open(WzDb::kForWrite);
        auto* pW = static_cast<WzDbDimension*>(pWritable.get());
        pe->rebuildDimBlock(pW, nullptr);
        const std::vector<Piece> rebuilt = piecesOf(pW->dimBlockId());
        o.measurement = pW->measurement();
        // Older files store no measurement (-1).
        o.measured = o.storedMeasurement < 0.0 ||
                     std::fabs(o.measurement - o.storedMeasurement) <= 1e-9 * std::max(1.0, std::fabs(o.storedMeasurement));
        o.storedText = decodedPercents(textOf(stored));
        o.rebuiltText = decodedPercents(textOf(rebuilt));
        o.text = o.storedText == o.rebuiltText;
        o.frame = sameFrame(stored, rebuilt);
        o.block = sameBlock(stored, rebuilt);
        if (verbose)
            std::cout << "== " << o.handle << " measured " << o.measurement
                      << " stored " << o.storedMeasurement << "\n-- stored\n"
                      << describe(stored) << "-- rebuilt\n"
                      << describe(rebuilt);
        out.push_back(o);
    }
    return out;
}

class DimBlockRebuildArcDrawingsTest : public ::testing::Test
{
protected:
    WzSmartPtr<WzDbDatabase> load(const char* drawing)
    {
        // Read once, as the converter's load reads it (its list of views
        // plays no part here).
        m_c = createConverter();
        return static_cast<CConverter&>(*m_c).readOrRecover(u16(testdata(drawing)));
    }
    IConverterPtr m_c;
};

TEST_F(DimBlockRebuildArcDrawingsTest, ArcKindsRebuildToTheirStoredBlocks)
{
    const struct
    {
        const char* drawing;
        int dimensions;
        // The R13 and R14 DXF copies' headers read DIMDSEP 46 where their
        // DWGs hold 44: their ordinates write a point where the stored text
        // has a comma (the DWGs rebuild them as stored). Their arc-length
        // dimension is an insert, so only the DWGs hold it.
        bool pointForComma;
    } cases[] = {{"drawings/example_r13.dwg", 5, false},  {"drawings/example_r14.dwg", 5, false},
                 {"drawings/example_r13.dxf", 4, true},   {"drawings/example_r14.dxf", 4, true},
                 {"drawings/example_2000.dwg", 5, false}, {"drawings/example_2000.dxf", 5, false},
                 {"drawings/example_2004.dwg", 5, false}, {"drawings/example_2007.dxf", 5, false},
                 {"drawings/example_2010.dwg", 5, false}, {"drawings/example_2013.dxf", 5, false},
                 {"drawings/example_2018.dwg", 5, false}, {"drawings/example_2018.dxf", 5, false},
                 {"drawings/2000/TS1.dwg", 3, false},     {"drawings/2000/TS1.dxf", 3, false},
                 {"drawings/2018/TS1.dxf", 3, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.drawing);
        WzSmartPtr<WzDbDatabase> pDb = load(c.drawing);
        ASSERT_TRUE(pDb);
        const std::vector<Outcome> outcomes = rebuildAll(pDb.get());
        EXPECT_EQ(int(outcomes.size()), c.dimensions);
        std::string differing;
        for (const Outcome& o : outcomes)
        {
            SCOPED_TRACE(o.handle);
            EXPECT_TRUE(o.measured) << o.measurement << " stored " << o.storedMeasurement;
            std::u16string expected = o.storedText;
            if (c.pointForComma && expected.find(u',') != std::u16string::npos) expected[expected.find(u',')] = u'.';
            EXPECT_EQ(o.rebuiltText, expected) << narrow(o.rebuiltText) << " stored " << narrow(o.storedText);
            EXPECT_TRUE(o.frame);
            if (!o.block) differing += o.handle + " ";
        }
        RecordProperty(c.drawing, differing.empty() ? "all blocks as stored" : "font differences " + differing);
    }
}

TEST(DimBlockRebuildArcImageTest, DxfWithoutDimensionBlocksDrawsLikeTheOriginal)
{
    // example_2000 at its layout's view: its extents reach a ray and far
    // entities, which would leave the dimensions a few pixels wide.
    const struct
    {
        const char* drawing;
        std::int16_t zoom;
    } cases[] = {{"drawings/example_2000.dxf", 1}, {"drawings/2000/TS1.dxf", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.drawing);
        ScratchFolder scratch;
        const std::string copy = scratch.file("copy.dxf");
        copyWithoutDimensionBlocks(testdata(c.drawing), copy);
        {
            IConverterPtr converter = createConverter();
            ASSERT_EQ(converter->put_InputFile(u16(copy)), ConvResult::kOk);
            WzSmartPtr<WzDbDatabase> pDb = static_cast<CConverter&>(*converter).readOrRecover(u16(copy));
            ASSERT_TRUE(pDb);
            const std::vector<WzDbObjectPtr> dimensions = arcKindDimensions(pDb.get());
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
        const std::string original = convertedImage(testdata(c.drawing), scratch.file("original"), c.zoom);
        const std::string rebuilt = convertedImage(copy, scratch.file("rebuilt"), c.zoom);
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
        RecordProperty(c.drawing, std::to_string(f1));
        if (std::getenv("WZ_DIM_PIECES")) std::cout << c.drawing << " F1 " << f1 << "\n";
    }
}
} // namespace dim_block_rebuild_arc_drawings_test
