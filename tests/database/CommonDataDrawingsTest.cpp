// Common entity data of real R13, R14 and R2000 drawings, read through the
// record streams: the entities of drawings/2000 against their property dumps,
// and the entities of example_r13, example_r14 and example_2000 against the
// 8, 6, 62 and 370 groups of their DXF twins; every entity read writes its
// common data back bit for bit. A small reader of the R13-R2000 object map
// stands in for the loader's.

#include "DwgDrawingFixture.h"

namespace common_data_drawings_test
{
using wztest::drawingPath;
using wztest::narrow;
using wztest::R2000Objects;
using wztest::readDump;
using wztest::readDxfPairs;
using wztest::TestLoader;
using CommonDataDrawingsTest = wztest::DwgDrawingTest;

// Both tests walk a drawing beside a text twin and use the hexadecimal handle as the key that
// joins the two. Each pass makes a fresh database in m_pDb, opens the drawing as R2000Objects,
// fills the tables with loadTables, then lets readEntity fetch one entity per handle for
// comparison and for the write-back check. The tables have to be loaded first, as the checks ask
// entities for layer and linetype names. A pass ends by dropping the database and the loader, so
// the next starts afresh. A minimum count keeps either test from passing when no entity was
// matched.
TEST_F(CommonDataDrawingsTest, EntitiesOfThe2000DrawingsMatchTheirDumps)
{
    const char* names[] = {"Arc", "ConstructionLine", "Donut", "Ellipse", "Helix", "Line", "Multiline", "Point",
                           "PolyLine3D", "Polygon", "Polyline", "RAY", "Spline", "TS1", "Text", "circle"};
    int checked = 0;
    for (const char* name : names)
    {
        m_pDb = WzDbDatabase::createObject();
        const R2000Objects file(drawingPath(std::string("2000/") + name + ".dwg"));
        ASSERT_TRUE(file.ok()) << name;
        loadTables(file);
        for (const auto& dump : readDump(drawingPath(std::string("2000/") + name + ".txt")))
        {
            const auto handleIt = dump.find("Handle");
            if (handleIt == dump.end()) continue;
            const std::uint64_t handle = std::stoull(handleIt->second, nullptr, 16);
            WzDbEntityPtr p = readEntity(file, handle);
            ASSERT_TRUE(p) << name << " " << handleIt->second;
            const std::string where = std::string(name) + " " + handleIt->second;
            EXPECT_EQ(narrow(p->layerName()), dump.at("Layer")) << where;
            // Linetype names are compared without regard to case, so BYLAYER in a dump equals
            // ByLayer in the drawing.
            EXPECT_EQ(p->linetypeName().compareNoCase(WzString(dump.at("Linetype").c_str(), kCodePageAnsi1252)), 0)
                << where << " " << narrow(p->linetypeName());
            EXPECT_DOUBLE_EQ(p->linetypeScale(), std::stod(dump.at("LinetypeScale"))) << where;
            EXPECT_EQ(p->lineWeight(), std::stoi(dump.at("Lineweight"))) << where;
            if (dump.at("PlotStyleName") == "ByLayer")
            {
                EXPECT_EQ(p->plotStyleNameType(), 0) << where;
            }
            // The dump writes true as -1, while a visibility of 0 means the entity is shown.
            EXPECT_EQ(p->visibility() == 0, dump.at("Visible") == "-1") << where;
            // at() throws on a missing key, so a dump without EntityTransparency is filtered by
            // count() first. The check looks at the top byte alone, which is 0 for ByLayer.
            if (dump.count("EntityTransparency") && dump.at("EntityTransparency") == "ByLayer")
            {
                EXPECT_EQ(p->transparency() >> 24, 0u) << where;
            }
            expectWritesBackBitForBit(p.get(), where);
            ++checked;
            p->WzDbObject::downgradeOpen();
        }
        m_pDb = WzDbDatabasePtr();
        m_pLoader = WzSmartPtr<TestLoader>();
    }
    EXPECT_GE(checked, 40);
}

TEST_F(CommonDataDrawingsTest, EntitiesOfTheR13ToR2000ExamplesMatchTheirDxfTwins)
{
    for (const char* name : {"example_r13", "example_r14", "example_2000"})
    {
        SCOPED_TRACE(name);
        m_pDb = WzDbDatabase::createObject();
        const R2000Objects file(drawingPath(std::string(name) + ".dwg"));
        ASSERT_TRUE(file.ok());
        loadTables(file);
        const auto pairs = readDxfPairs(drawingPath(std::string(name) + ".dxf"));
        int checked = 0;
        bool inEntities = false;
        for (std::size_t i = 0; i < pairs.size(); ++i)
        {
            if (pairs[i].first == 2 && pairs[i].second == "ENTITIES") inEntities = true;
            if (pairs[i].first == 0 && pairs[i].second == "ENDSEC") inEntities = false;
            if (!inEntities || pairs[i].first != 0) continue;
            // One entity's groups up to the next group 0.
            std::map<int, std::string> groups;
            // The first value of a repeated code wins: the common groups stand ahead of the
            // entity's own, so a later group with the same code cannot replace them.
            for (std::size_t k = i + 1; k < pairs.size() && pairs[k].first != 0; ++k)
                if (!groups.count(pairs[k].first)) groups[pairs[k].first] = pairs[k].second;
            if (!groups.count(5)) continue;
            const std::uint64_t handle = std::stoull(groups[5], nullptr, 16);
            WzDbEntityPtr p = readEntity(file, handle);
            // An entity that readEntity does not return is passed over here, where the dump test
            // would stop; at least 10 per drawing must still be checked.
            if (!p) continue;
            const std::string where = pairs[i].second + " " + groups[5];
            EXPECT_EQ(narrow(p->layerName()), groups[8]) << where;
            const std::string linetype = groups.count(6) ? groups[6] : "ByLayer";
            EXPECT_EQ(p->linetypeName().compareNoCase(WzString(linetype.c_str(), kCodePageAnsi1252)), 0) << where;
            // DXF leaves out groups at their default: no 62 means colour 256 (ByLayer), and no 370
            // means lineweight -1 (ByLayer).
            EXPECT_EQ(p->colorIndex(), groups.count(62) ? std::stoi(groups[62]) : 256) << where;
            EXPECT_EQ(p->lineWeight(), groups.count(370) ? std::stoi(groups[370]) : -1) << where;
            expectWritesBackBitForBit(p.get(), where);
            ++checked;
            p->WzDbObject::downgradeOpen();
        }
        EXPECT_GE(checked, 10);
        m_pDb = WzDbDatabasePtr();
        m_pLoader = WzSmartPtr<TestLoader>();
    }
}
} // namespace common_data_drawings_test
