// Every drawing of the test data that has a DXF twin (not only the example
// drawings): its layouts, plot settings and viewports read from the DWG hold
// what the DXF says, frozen-layer lists and clip boundaries included.

#include "fileio/DwgLoadFixture.h"
#include "LayoutTwinRecords.h"

#include <filesystem>
#include <set>

#include "database/layouts/WzDbViewport.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

namespace layout_twins_review_test
{
using namespace layout_twins_test;

// A drawing to load and the DXF of the same base name that says what it must hold.
struct ReviewTwinInput
{
    std::string read;
    std::string twin;
};

std::vector<ReviewTwinInput> reviewTwinInputs(const std::string& root)
{
    namespace fs = std::filesystem;
    std::vector<ReviewTwinInput> out;
    // The empty name stands for root itself. Folders are not searched recursively, so no drawing
    // is listed twice.
    for (const char* dir : {"r13", "r14", "2000", "2004", "2007", "2010", "2013", "2018", ""})
    {
        const fs::path folder = fs::path(root) / dir;
        if (!fs::exists(folder)) continue;
        for (const auto& e : fs::directory_iterator(folder))
        {
            // The comparison is case-sensitive: a file ending in ".DWG" is passed over.
            if (e.path().extension() != ".dwg") continue;
            fs::path twin = e.path();
            twin.replace_extension(".dxf");
            if (fs::exists(twin)) out.push_back({e.path().string(), twin.string()});
        }
    }
    // Directory iteration has no specified order; sorting keeps the sequence of drawings the same
    // from run to run.
    std::sort(out.begin(), out.end(), [](const ReviewTwinInput& a, const ReviewTwinInput& b) { return a.read < b.read; });
    return out;
}

// The ids of the groups `code` of a record, as handles resolved in the
// database (0 groups and unresolved handles give null ids).
std::set<std::uint64_t> reviewHandlesOf(const std::multimap<int, std::string>& g, int code)
{
    std::set<std::uint64_t> out;
    const auto [from, to] = g.equal_range(code);
    // Wraps the value in a one-entry map to reuse the trimming of groupText, then parses it as
    // hex. Repeated handles merge in the set, and a code without groups gives an empty set.
    for (auto it = from; it != to; ++it) out.insert(std::stoull(groupText({{code, it->second}}, code), nullptr, 16));
    return out;
}

// Walks from the DXF side: each record must lead by its handle to an object of the right class in
// the loaded drawing. A failed ASSERT ends the whole test, since the checks after it would use a
// null pointer, while a failed EXPECT lets the remaining records run.
TEST_F(DwgLoadFixture, EveryTwinDrawingsLayoutsAndViewportsMatchTheirDxf)
{
    int drawings = 0, layouts = 0, viewports = 0, frozen = 0;
    for (const ReviewTwinInput& input : reviewTwinInputs(testdata() + "/drawings"))
    {
        SCOPED_TRACE(input.read);
        const auto layoutRecords = twinRecordsOf(input.twin, "LAYOUT");
        const auto viewportRecords = twinRecordsOf(input.twin, "VIEWPORT");
        // Decided before the DWG is read, so a twin without such records costs no load and does
        // not count as a drawing.
        if (layoutRecords.empty() && viewportRecords.empty()) continue;
        WzDbDatabasePtr pDb = sharedRead(input.read);
        ASSERT_TRUE(pDb);
        ++drawings;
        for (const TwinRecord& r : layoutRecords)
        {
            SCOPED_TRACE(r.handle);
            // pObject has to outlive pLayout, which is only a raw view of the object it holds.
            const WzDbObjectPtr pObject = idOfHandle(pDb.get(), r.handle).open(WzDb::kForRead);
            const auto* pLayout = dynamic_cast<const WzDbLayout*>(pObject.get());
            ASSERT_TRUE(pLayout);
            // One LAYOUT record feeds both checks, each with the groups of its own subclass.
            expectPlotSettings(pLayout, r.sub("AcDbPlotSettings"));
            expectLayout(pLayout, r.sub("AcDbLayout"), pDb.get());
            const WzDbObjectPtr pBlockObject = pLayout->blockTableRecordId().open(WzDb::kForRead);
            const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pBlockObject.get());
            ASSERT_TRUE(pBlock);
            // The link must hold both ways: the layout names its block, and that block names the
            // layout.
            EXPECT_EQ(pBlock->getLayoutId(), pLayout->objectId());
            ++layouts;
        }
        for (const TwinRecord& r : viewportRecords)
        {
            SCOPED_TRACE(r.handle);
            const WzDbObjectPtr pObject = idOfHandle(pDb.get(), r.handle).open(WzDb::kForRead);
            const auto* p = dynamic_cast<const WzDbViewport*>(pObject.get());
            ASSERT_TRUE(p);
            const auto& g = r.sub("AcDbViewport");
            expectNumbers(g, {{10, [&] { return p->centerPoint().x; }},
                              {20, [&] { return p->centerPoint().y; }},
                              {40, [&] { return p->width(); }},
                              {41, [&] { return p->height(); }}});
            // Frozen layers by handle, in any order.
            std::set<std::uint64_t> want = reviewHandlesOf(g, 331);
            // Handles under 331 and 341 both count as frozen layers and are merged. With neither
            // present, the viewport must report an empty list.
            for (std::uint64_t h : reviewHandlesOf(g, 341)) want.insert(h);
            WzDbObjectIdArray layers;
            p->getFrozenLayerList(layers);
            std::set<std::uint64_t> got;
            // Reduced to handle values in a set, so the order of the list does not affect the
            // comparison.
            for (const WzDbObjectId& id : layers) got.insert(id.handleRef().value());
            EXPECT_EQ(got, want);
            frozen += int(want.size());
            // Only a record with a 340 group has its clip entity compared; without the guard, the
            // empty text would make idOfHandle throw.
            if (g.count(340))
            {
                EXPECT_EQ(p->nonRectClipEntityId(), idOfHandle(pDb.get(), groupText(g, 340)));
            }
            ++viewports;
        }
    }
    // Lower bounds keep the test from passing when the folders are missing or few twins are found,
    // as the loops would then check little or nothing.
    EXPECT_GE(drawings, 20);
    EXPECT_GE(layouts, 60);
    EXPECT_GE(viewports, 20);
    (void)frozen;
}
} // namespace layout_twins_review_test
