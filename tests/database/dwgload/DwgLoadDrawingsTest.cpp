// Every DWG of releases 13 to 2018 of the test data loads through the host
// services' read.

#include "DwgLoadFixture.h"

#include <cstdio>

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
        std::printf("%s map %u read %u incomplete %u failed %u refused %u\n", path.c_str(), c.m_mapEntries, c.m_read,
                    c.m_incomplete, c.m_failed, c.m_refusedEntries);
        EXPECT_GT(c.m_read, 10u);
        EXPECT_EQ(c.m_failed, 0u);
    }
}
} // namespace dwgload_drawings_test
