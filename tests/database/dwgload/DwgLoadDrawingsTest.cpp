// Every DWG of releases 13 to 2018 of the test data loads through the host
// services' read.

#include "DwgLoadFixture.h"

#include <set>

#include "DwgTwinCounts.h"
#include "database/registry/WzDbDrawingSummary.h"

namespace dwgload_drawings_test
{
TEST_F(DwgLoadFixture, EveryDrawingLoads)
{
    const auto drawings = allDrawings();
    ASSERT_GE(drawings.size(), 100u);
    for (const std::string& path : drawings)
    {
        SCOPED_TRACE(path);
        WzDbDatabasePtr pDb;
        try
        {
            pDb = read(path);
        }
        catch (const WzError& e)
        {
            ADD_FAILURE() << "error " << e.code() << " " << wztest::narrow(e.description());
            continue;
        }
        ASSERT_TRUE(pDb);
        const WzDwgLoadCounts& c = pDb->impl()->m_loadCounts;
        // Every record of the map is read, none fails, none is refused.
        EXPECT_GT(c.m_read, 10u);
        EXPECT_EQ(c.m_read, c.m_mapEntries);
        EXPECT_EQ(c.m_failed, 0u);
        EXPECT_EQ(c.m_refusedEntries, 0u);
    }
}
} // namespace dwgload_drawings_test

namespace dwgload_twin_test
{
// Entities per block and class of every DWG with a DXF twin match the twin.
TEST_F(DwgLoadFixture, EntityCountsMatchTheDxfTwins)
{
    int compared = 0;
    for (const std::string& path : allDrawings())
    {
        std::string dxf = path.substr(0, path.size() - 4) + ".dxf";
        if (!std::filesystem::exists(dxf)) continue;
        SCOPED_TRACE(path);
        WzDbDatabasePtr pDb = read(path);
        ASSERT_TRUE(pDb);
        const WzDbDrawingSummary summary = summarizeDrawing(pDb.get());
        using Counts = std::map<std::pair<std::string, std::string>, int>;
        const wztest::DxfTwin twin = wztest::scanDxfTwin(dxf);
        bool twinHasProxies = false;
        for (const auto& [key, n] : twin.entities) twinHasProxies |= key.second == "ACAD_PROXY_ENTITY";
        Counts got;
        std::set<std::pair<std::string, std::string>> proxyKeys;
        for (const auto& [key, n] : summary.m_entities)
        {
            const auto proxy = summary.m_proxies.find(key);
            const int proxies = proxy == summary.m_proxies.end() ? 0 : proxy->second;
            const std::string block = wztest::normalBlockName(key.first);
            if (proxies) proxyKeys.insert({block, key.second});
            // A DXF writes a proxy under the proxy's own record name.
            if (twinHasProxies && proxies) got[{block, "ACAD_PROXY_ENTITY"}] += proxies;
            // The class table names PDF underlays by their reference class.
            const std::string name = key.second == "PDFREFERENCE" ? "PDFUNDERLAY" : key.second;
            if (n - (twinHasProxies ? proxies : 0) > 0) got[{block, name}] += n - (twinHasProxies ? proxies : 0);
        }
        Counts want = twin.entities;
        const std::string file = std::filesystem::path(path).filename().string();
        if (file == "example_r13.dwg" || file == "example_r14.dwg")
        {
            // These twins were written with the table, the arc dimension and
            // the light exploded into anonymous blocks and inserts, and with
            // one paper-space viewport: those entries cannot compare.
            for (Counts* pCounts : {&got, &want})
                for (auto it = pCounts->begin(); it != pCounts->end();)
                {
                    const auto& [block, name] = it->first;
                    const bool skip = block == "*X" || (block == "*MODEL_SPACE" && name == "INSERT") ||
                                      (block == "*PAPER_SPACE" && name == "VIEWPORT") || name == "ACAD_PROXY_ENTITY" ||
                                      proxyKeys.count(it->first);
                    it = skip ? pCounts->erase(it) : std::next(it);
                }
        }
        EXPECT_EQ(got, want);
        ++compared;
    }
    EXPECT_GE(compared, 30);
}
} // namespace dwgload_twin_test
