// The draw order of real drawings: the blocks of three DWG files walk in the
// order their DXF twin's SORTENTSTABLE (331 entity, 5 sort handle) gives,
// worked out here independently: by sort key (the explicit sort handle, else
// the own handle), an entity under its own handle before those carrying it
// as explicit key, then in the order of the twin's entries.

#include "DwgLoadFixture.h"
#include "database/DwgDrawingFixture.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "database/objects/WzDbSortentsTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"

namespace draw_order_twins_test
{
struct TwinTable
{
    std::uint64_t block = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> entries;  // entity, sort handle
};

std::vector<TwinTable> twinTables(const std::vector<std::pair<int, std::string>>& pairs)
{
    std::vector<TwinTable> out;
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    {
        if (pairs[i].first != 0 || pairs[i].second != "SORTENTSTABLE") continue;
        TwinTable t;
        bool marker = false;
        std::uint64_t entity = 0;
        for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
        {
            const auto& [code, value] = pairs[j];
            if (code == 100 && value == "AcDbSortentsTable") marker = true;
            if (!marker) continue;
            if (code == 330) t.block = std::stoull(value, nullptr, 16);
            if (code == 331) entity = std::stoull(value, nullptr, 16);
            if (code == 5) t.entries.emplace_back(entity, std::stoull(value, nullptr, 16));
        }
        out.push_back(t);
    }
    return out;
}

TEST_F(DwgLoadFixture, BlocksWalkInTheDrawOrderOfTheirTwinsSortentsTable)
{
    int tables = 0, explicitEntries = 0;
    for (const char* name : {"2000/PolyLine2D", "2000/TS1", "2004/Surface"})
    {
        SCOPED_TRACE(name);
        const std::string base = testdata() + "/drawings/" + name;
        const std::vector<TwinTable> twins = twinTables(wztest::readDxfPairs(base + ".dxf"));
        ASSERT_FALSE(twins.empty());
        WzDbDatabasePtr pDb = sharedRead(base + ".dwg");
        ASSERT_TRUE(pDb);
        for (const TwinTable& twin : twins)
        {
            const WzDbObjectId blockId = pDb->getObjectId(false, WzDbHandle(twin.block));
            WzDbObjectPtr pObject = blockId.open(WzDb::kForRead);
            auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pObject.get());
            ASSERT_TRUE(pBlock);
            // The twin's order of the block's live entities.
            std::map<std::uint64_t, std::pair<std::uint64_t, std::size_t>> keyOf;  // own -> key, entry index
            for (std::size_t k = 0; k < twin.entries.size(); ++k)
                if (twin.entries[k].first != 0) keyOf[twin.entries[k].first] = {twin.entries[k].second, k};
            std::vector<std::tuple<std::uint64_t, int, std::size_t, std::uint64_t>> want;
            for (WzDbObjectIteratorPtr it = pBlock->newIterator(true, true); !it->done(); it->step(true, true))
            {
                const std::uint64_t own = it->objectId().handleRef().value();
                const auto found = keyOf.find(own);
                if (found == keyOf.end())
                    want.emplace_back(own, 0, 0, own);
                else
                {
                    const auto [key, index] = found->second;
                    want.emplace_back(key, key == own ? 0 : 1, index, own);
                    ++explicitEntries;
                }
            }
            std::sort(want.begin(), want.end());
            std::vector<std::uint64_t> wantHandles, got;
            for (const auto& w : want) wantHandles.push_back(std::get<3>(w));
            for (WzDbObjectIteratorPtr it = pBlock->newSortedEntityIterator(true, true, true); !it->done();
                 it->step(true, true))
                got.push_back(it->objectId().handleRef().value());
            EXPECT_EQ(got, wantHandles);
            ++tables;
        }
    }
    EXPECT_GE(tables, 3);
    EXPECT_GE(explicitEntries, 20);
}
} // namespace draw_order_twins_test
