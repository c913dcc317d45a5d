// The common data of every entity of the example drawing saved in each
// release from R13 to 2018, read by the loader, against the groups of the
// DXF file saved from the same drawing: owner, reactors, extension
// dictionary, layer, linetype, colour, linetype scale, lineweight,
// visibility and transparency, matched by handle.

#include "DwgLoadFixture.h"

#include <map>
#include <string>
#include <vector>

#include "database/DwgObjectMap.h"
#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbObjectImpl.h"

namespace
{
// What the DXF says of one entity's common data.
struct TwinEntity
{
    std::string type;
    std::uint64_t handle = 0;
    std::uint64_t owner = 0;
    std::vector<std::uint64_t> reactors;
    std::uint64_t extensionDictionary = 0;
    std::map<int, std::string> groups;  // the first value of each other code
};

std::uint64_t hexValue(const std::string& text) { return std::stoull(text, nullptr, 16); }

// The entities of the ENTITIES section of a DXF file.
std::vector<TwinEntity> twinEntities(const std::string& path)
{
    const auto& pairs = wztest::readDxfPairs(path);
    std::vector<TwinEntity> out;
    bool inEntities = false;
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        if (pairs[i].first == 2 && pairs[i].second == "ENTITIES") inEntities = true;
        if (pairs[i].first == 0 && pairs[i].second == "ENDSEC") inEntities = false;
        if (!inEntities || pairs[i].first != 0) continue;
        TwinEntity e;
        e.type = pairs[i].second;
        std::string brace;  // the open 102 group
        for (std::size_t k = i + 1; k < pairs.size() && pairs[k].first != 0; ++k)
        {
            const int code = pairs[k].first;
            const std::string& value = pairs[k].second;
            if (code == 102)
            {
                brace = value.rfind('{', 0) == 0 ? value : std::string();
                continue;
            }
            if (code == 1001) break;  // extended data follows
            if (brace == "{ACAD_REACTORS" && code == 330)
                e.reactors.push_back(hexValue(value));
            else if (brace == "{ACAD_XDICTIONARY" && code == 360)
                e.extensionDictionary = hexValue(value);
            else if (code == 5)
                e.handle = hexValue(value);
            else if (code == 330 && !e.owner)
                e.owner = hexValue(value);
            else if (!e.groups.count(code))
                e.groups[code] = value;
        }
        if (e.handle) out.push_back(e);
    }
    return out;
}
} // namespace

class CommonDataLoadReviewTest : public DwgLoadFixture
{
};

TEST_F(CommonDataLoadReviewTest, EntitiesOfEveryReleaseMatchTheirDxfTwins)
{
    for (const char* name : {"example_r13", "example_r14", "example_2000", "example_2004", "example_2007",
                             "example_2010", "example_2013", "example_2018"})
    {
        SCOPED_TRACE(name);
        for (const char* extension : {".dwg", ".dxf"})
        {
            SCOPED_TRACE(extension);
            WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + name + extension);
            ASSERT_TRUE(pDb);
            const bool dxf = std::string(extension) == ".dxf";
            const std::vector<TwinEntity> twins = twinEntities(testdata() + "/drawings/" + name + ".dxf");
            // R13 and R14 twins show newer entities as their writer converted
            // them (blocks, new dictionaries, dropped reactors); tables,
            // multileaders, solids and viewports get dictionaries of their own
            // on the way into and out of older files.
            const bool oldRelease = std::string(name) == "example_r13" || std::string(name) == "example_r14";
            int checked = 0;
            for (const TwinEntity& e : twins)
            {
                const std::string where = e.type + " " + std::to_string(e.handle);
                const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(e.handle));
                WzDbObjectPtr pObject = id.open(WzDb::kForRead);
                // The R13 twin numbers the vertices its writer made of the
                // drawing's polylines anew: those handles are not in the file;
                // read from the twin, the polylines become lightweight ones and
                // leave their vertices erased.
                const bool vertexPart = e.type == "VERTEX" || e.type == "SEQEND";
                if ((id.isNull() || id.isErased()) && oldRelease && vertexPart) continue;
                ASSERT_TRUE(pObject) << where;
                const WzDbEntity* p = tryCast<WzDbEntity>(pObject.get()).get();
                ASSERT_TRUE(p) << where;
                const auto has = [&](int code) { return e.groups.count(code) != 0; };
                const auto text = [&](int code) { return e.groups.at(code); };

                // Read from DXF, the vertices of a polyface mesh and the entities
                // of the R14 twin's model space do not come back to the owner
                // their 330 names (left to the DXF loader).
                const bool ownerLeftOpen = dxf && (std::string(name) == "example_r14" || vertexPart);
                if (!ownerLeftOpen)
                {
                    EXPECT_EQ(p->ownerId().handleRef().value(), e.owner) << where;
                }
                const WzDbObjectIdArray& reactors = WzDbObjectImpl::getImpl(p)->m_persistentReactors;
                std::vector<std::uint64_t> reactorHandles;
                for (const WzDbObjectId& r : reactors) reactorHandles.push_back(r.handleRef().value());
                const bool converted = (oldRelease && !dxf) || e.type == "ACAD_TABLE" || e.type == "MULTILEADER" ||
                                       e.type == "3DSOLID" || e.type == "VIEWPORT" ||
                                       // A light takes its photometric record back, and the
                                       // dictionary it leaves empty goes.
                                       e.type == "LIGHT";
                if (!oldRelease || (dxf && e.type != "POLYLINE"))
                {
                    EXPECT_EQ(reactorHandles, e.reactors) << where;
                }
                const WzDbObjectId dict = p->extensionDictionary();
                if (!converted)
                {
                    EXPECT_EQ(dict.isNull() ? 0 : dict.handleRef().value(), e.extensionDictionary) << where;
                }

                // Or the long or current form of the name the twin stores.
                const std::string layer = wztest::narrow(p->layerName());
                EXPECT_TRUE(layer == text(8) || wztest::shortRecordName(layer) == text(8))
                    << where << " " << layer << " " << text(8);
                const std::string linetype = has(6) ? text(6) : "ByLayer";
                EXPECT_EQ(p->linetypeName().compareNoCase(WzString(linetype.c_str(), kCodePageAnsi1252)), 0)
                    << where << " " << wztest::narrow(p->linetypeName());
                if (!has(420) && !has(430))
                {
                    EXPECT_EQ(p->colorIndex(), has(62) ? std::stoi(text(62)) : 256) << where;
                }
                EXPECT_DOUBLE_EQ(p->linetypeScale(), has(48) ? std::stod(text(48)) : 1.0) << where;
                EXPECT_EQ(p->lineWeight(), has(370) ? std::stoi(text(370)) : -1) << where;
                EXPECT_EQ(p->visibility(), has(60) ? std::stoi(text(60)) : 0) << where;
                if (has(440))
                {
                    EXPECT_EQ(std::int32_t(p->transparency()), std::stoi(text(440))) << where;
                }
                ++checked;
            }
            EXPECT_GE(checked, 20);
        }
    }
}
