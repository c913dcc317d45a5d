// The layers of every DWG with an ASCII DXF twin, read through the loader,
// hold what the twin's LAYER records say: name, colour (negative when off),
// linetype, lineweight, plottable, frozen and locked.

#include "fileio/DwgLoadFixture.h"

#include <filesystem>
#include <map>

#include "../DwgDrawingFixture.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/values/WzCmColor.h"

namespace layer_twins_test
{
struct TwinLayer
{
    int colour = 7;
    std::string linetype = "CONTINUOUS";
    int lineweight = -3;
    int plottable = -1; // -1: the twin's release has no such group
    int flags = 0;
};

// The LAYER records of the twin's TABLES section, by upper-case name.
std::map<std::string, TwinLayer> twinLayers(const std::vector<std::pair<int, std::string>>& pairs)
{
    std::map<std::string, TwinLayer> out;
    bool inTables = false;
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    {
        if (pairs[i].first == 2 && i > 0 && pairs[i - 1].first == 0 && pairs[i - 1].second == "SECTION")
            inTables = pairs[i].second == "TABLES";
        if (!inTables || pairs[i].first != 0 || pairs[i].second != "LAYER") continue;
        TwinLayer layer;
        std::string name;
        for (std::size_t k = i + 1; k < pairs.size() && pairs[k].first != 0; ++k)
        {
            const auto& [code, value] = pairs[k];
            if (code == 2) name = value;
            if (code == 62) layer.colour = std::stoi(value);
            if (code == 6) layer.linetype = value;
            if (code == 370) layer.lineweight = std::stoi(value);
            if (code == 290) layer.plottable = std::stoi(value) != 0 ? 1 : 0;
            if (code == 70) layer.flags = std::stoi(value);
        }
        for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
        for (char& c : layer.linetype) c = char(std::toupper(static_cast<unsigned char>(c)));
        if (!name.empty()) out[name] = layer;
    }
    return out;
}

std::string upper(const WzString& s)
{
    std::string out = wztest::narrow(s);
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

TEST_F(DwgLoadFixture, LayersOfEveryDrawingMatchTheirDxfTwins)
{
    int drawings = 0, layers = 0;
    for (const std::string& path : allDrawings())
    {
        const std::string dxf = path.substr(0, path.size() - 4) + ".dxf";
        if (!std::filesystem::exists(dxf)) continue;
        SCOPED_TRACE(path);
        const auto& pairs = wztest::readDxfPairs(dxf);
        const std::map<std::string, TwinLayer> want = twinLayers(pairs);
        ASSERT_FALSE(want.empty());
        WzDbDatabasePtr pDb = sharedRead(path);
        ASSERT_TRUE(pDb);
        WzDbObjectPtr pTableObject = pDb->layerTableId().open(WzDb::kForRead);
        auto* pTable = dynamic_cast<WzDbSymbolTable*>(pTableObject.get());
        ASSERT_TRUE(pTable);
        std::map<std::string, bool> seen;
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
        {
            WzDbObjectPtr pObject = it->getRecordId().open(WzDb::kForRead);
            const auto* pLayer = dynamic_cast<const WzDbLayerTableRecord*>(pObject.get());
            ASSERT_TRUE(pLayer);
            // Long names of release 13 and 14 come back from the DWG only,
            // and the special layers take their current form on a read: the
            // twin holds the stored form of such a name.
            std::string name = upper(pLayer->getName());
            if (!want.count(name)) name = wztest::shortRecordName(wztest::narrow(pLayer->getName()));
            seen[name] = true;
            const auto found = want.find(name);
            // Every layer of the drawing is in its twin.
            if (found == want.end())
            {
                ADD_FAILURE() << "layer " << name << " is not in the twin";
                continue;
            }
            const TwinLayer& t = found->second;
            SCOPED_TRACE(name);
            EXPECT_EQ(pLayer->isOff(), t.colour < 0);
            const WzCmColor colour = pLayer->color();
            if (colour.colorMethod() == WzCmEntityColor::kByACI)
            {
                EXPECT_EQ(int(colour.colorIndex()), std::abs(t.colour));
            }
            WzDbObjectPtr pLinetype = pLayer->linetypeObjectId().open(WzDb::kForRead);
            const auto* pLinetypeRecord = dynamic_cast<const WzDbSymbolTableRecord*>(pLinetype.get());
            ASSERT_TRUE(pLinetypeRecord);
            EXPECT_EQ(upper(pLinetypeRecord->getName()), t.linetype);
            if (pDb->impl()->m_loadedFileVersion >= 23)
            {
                EXPECT_EQ(pLayer->lineWeight(), t.lineweight);
            }
            if (t.plottable >= 0)
            {
                EXPECT_EQ(pLayer->isPlottable(), t.plottable == 1);
            }
            // A special layer renamed by the read is thawed and unlocked.
            const bool renamed = wztest::isSavedSpecialLayer(name) && upper(pLayer->getName()) != name;
            EXPECT_EQ(pLayer->isFrozen(), !renamed && (t.flags & 1) != 0);
            EXPECT_EQ(pLayer->isLocked(), !renamed && (t.flags & 4) != 0);
            ++layers;
        }
        // Every layer of the twin is in the drawing, bar one: the twin of
        // 2018/Leader names a layer "0 @ 1" that its DWG does not hold.
        for (const auto& [name, layer] : want)
            if (!seen.count(name) && name != "0 @ 1") ADD_FAILURE() << "twin layer " << name << " missing";
        ++drawings;
    }
    EXPECT_GE(drawings, 30);
    EXPECT_GE(layers, 100);
}
} // namespace layer_twins_test
