// A real drawing's model space wblock-cloned into a new drawing: drawn
// through the raster device, the copy is the image of its source, pixel for
// pixel (the records, styles and blocks its entities use came along).

#include <algorithm>
#include <string>
#include <vector>

#include "DrawingFixture.h"
#include "database/objectmodel/WzDbIdMapping.h"

using namespace rastertest;

namespace
{
// Both databases go through one helper with the same image size and default options, so any
// difference between the two pixel lists comes from the databases themselves.
class WblockImageTest : public DrawingViewTest
{
protected:
    static constexpr int kImageW = 400;
    static constexpr int kImageH = 300;

    // Flattens the bitmap row by row: pixel (x, y) lands at y * 400 + x, so (10, 2) is element 810
    // of 120000. The zoom check is an EXPECT because a fatal ASSERT cannot be used in a function
    // that returns a value.
    std::vector<ARGB> image(WzDbDatabase* pDb)
    {
        HvRasterBitmap bitmap;
        const Rendered r = renderModelSpace(pDb, bitmap, kImageW, kImageH, RenderOptions());
        EXPECT_TRUE(r.zoomed);
        std::vector<ARGB> out;
        for (int y = 0; y < kImageH; ++y)
            for (int x = 0; x < kImageW; ++x) out.push_back(bitmap.pixel(x, y));
        return out;
    }
};

TEST_F(WblockImageTest, AWblockedModelSpaceDrawsAsItsSource)
{
    for (const char* name : {"example_2000.dwg", "example_2018.dwg"})
    {
        SCOPED_TRACE(name);
        const std::string path = std::string(WZ_TESTDATA) + "/drawings/" + name;
        // Widens byte by byte, so the test data path has to be plain ASCII.
        const std::u16string wide(path.begin(), path.end());
        const WzRxObjectPtr pRead = m_services.readFile(WzString(wide.c_str()));
        WzDbDatabasePtr pSource(dynamic_cast<WzDbDatabase*>(pRead.get()));
        ASSERT_TRUE(pSource);
        // The ids are gathered in an inner scope, so the iterator and the opened block record are
        // released before the clone starts.
        WzDbObjectIdArray ids;
        {
            WzDbObjectPtr pSpace = pSource->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
            for (WzDbObjectIteratorPtr it = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get())->newIterator();
                 !it->done(); it->step())
                ids.append(it->objectId());
        }
        ASSERT_GT(ids.length(), 10u);
        const WzRxObjectPtr pMade = m_services.createDatabase(true);
        WzDbDatabasePtr pCopy(dynamic_cast<WzDbDatabase*>(pMade.get()));
        ASSERT_TRUE(pCopy);
        pCopy->createDefaultObjects(0);
        {
            WzDbIdMappingImpl mapping;
            pSource->wblockCloneObjects(ids, pCopy->modelSpaceBlockId(), mapping, 1);
        }
        const std::vector<ARGB> source = image(pSource.get());
        // Guards against an empty pass: two all-black images would also compare equal.
        ASSERT_GT(std::count_if(source.begin(), source.end(), [](ARGB c) { return c != kBlack; }), 200);
        const std::vector<ARGB> copy = image(pCopy.get());
        std::size_t differing = 0;
        // Each mismatch adds 1; both lists hold 120000 pixels, so one index serves both.
        for (std::size_t i = 0; i < source.size(); ++i) differing += source[i] != copy[i];
        EXPECT_EQ(differing, 0u);
    }
}
} // namespace
