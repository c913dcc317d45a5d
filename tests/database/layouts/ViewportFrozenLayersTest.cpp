// Long frozen-layer lists of a viewport read from DXF: every id given once,
// in the order first given, and only ids of layer records kept after the
// load, whatever the list holds besides (repeats, missing objects, other
// entities).

#include "fileio/DwgLoadFixture.h"
#include "../DwgObjectMap.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "database/layouts/WzDbViewport.h"

namespace viewport_frozen_layers_test
{
using wztest::thrownCode;

// Inserts groups right after the "AcDbViewport" marker of the record with
// the given handle; true when the record was found.
bool insertViewportGroups(std::vector<std::pair<int, std::string>>& pairs, const std::string& handle,
                          const std::vector<std::pair<int, std::string>>& groups)
{
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        if (pairs[i].first != 5 || pairs[i].second != handle) continue;
        for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
            if (pairs[j].first == 100 && pairs[j].second.rfind("AcDbViewport", 0) == 0)
            {
                pairs.insert(pairs.begin() + std::ptrdiff_t(j + 1), groups.begin(), groups.end());
                return true;
            }
        return false;
    }
    return false;
}

// In example_2018.dxf the layers are 10, 89, 8A, 37F and 75D; 84 is the
// overall viewport of the paper layout and 88 its floating viewport.
TEST_F(DwgLoadFixture, LongFrozenLayerListsKeepEachLayerOnceInFirstOrder)
{
    const std::string source = testdata() + "/drawings/example_2018.dxf";
    struct Case
    {
        const char* what;
        int count;
        // The i-th frozen layer group's handle.
        std::function<std::string(int)> handleAt;
        std::vector<std::uint64_t> expected;
    };
    const char* cycle[] = {"75D", "84", "89", "10", "89", "75D", "FFFF0"};
    const std::vector<Case> cases = {
        {"a short cycle of layers, a viewport and a missing object", 7 * 3000,
         [&](int i) { return std::string(cycle[i % 7]); }, {0x75D, 0x89, 0x10}},
        // Every id another missing object, layers between them.
        {"many distinct missing objects", 20000,
         [](int i) {
             if (i == 4000) return std::string("8A");
             if (i == 19999) return std::string("37F");
             if (i % 5000 == 17) return std::string("10");
             char text[16];
             std::snprintf(text, sizeof text, "%X", 0x100000 + i);
             return std::string(text);
         },
         {0x10, 0x8A, 0x37F}},
    };
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wz-frozen-layers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto pairs = wztest::readDxfPairs(source);
        std::vector<std::pair<int, std::string>> groups;
        for (int i = 0; i < c.count; ++i) groups.emplace_back(331, c.handleAt(i));
        ASSERT_TRUE(insertViewportGroups(pairs, "88", groups));
        const std::filesystem::path path = folder / ("frozen" + std::to_string(++n) + ".dxf");
        {
            std::ofstream out(path, std::ios::binary);
            for (const auto& [code, value] : pairs) out << code << "\r\n" << value << "\r\n";
        }
        WzDbDatabasePtr pDb;
        ASSERT_EQ(thrownCode([&] { pDb = read(path.string()); }), 0);
        ASSERT_TRUE(pDb);
        const WzDbObjectPtr pObject = pDb->getObjectId(false, WzDbHandle(0x88)).openOrThrow(WzDb::kForRead);
        const auto* pViewport = dynamic_cast<const WzDbViewport*>(pObject.get());
        ASSERT_TRUE(pViewport);
        std::vector<std::uint64_t> got;
        for (const WzDbObjectId& id : pViewport->frozenLayers()) got.push_back(id.handleRef().value());
        EXPECT_EQ(got, c.expected);
        for (std::uint64_t h : c.expected)
        {
            EXPECT_TRUE(pViewport->isLayerFrozenInViewport(pDb->getObjectId(false, WzDbHandle(h))));
        }
        // Freezing them again and more besides keeps each once.
        {
            const WzDbObjectPtr pWrite = pDb->getObjectId(false, WzDbHandle(0x88)).openOrThrow(WzDb::kForWrite);
            WzDbObjectIdArray more;
            for (int i = 0; i < 5000; ++i)
                more.append(pDb->getObjectId(false, WzDbHandle(i % 2 ? 0x8A : 0x10)));
            more.append(WzDbObjectId());
            checkedCast<WzDbViewport>(pWrite.get())->freezeLayersInViewport(more);
            std::vector<std::uint64_t> after;
            for (const WzDbObjectId& id : checkedCast<WzDbViewport>(pWrite.get())->frozenLayers())
                after.push_back(id.handleRef().value());
            std::vector<std::uint64_t> want = c.expected;
            for (std::uint64_t h : {std::uint64_t(0x10), std::uint64_t(0x8A)})
                if (std::find(want.begin(), want.end(), h) == want.end()) want.push_back(h);
            EXPECT_EQ(after, want);
        }
    }
    std::filesystem::remove_all(folder);
}
} // namespace viewport_frozen_layers_test
