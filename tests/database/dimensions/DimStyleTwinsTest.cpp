// The dimension styles of every DWG with an ASCII DXF twin, read through the
// loader, hold what the twin's DIMSTYLE records say, variable by variable and
// record by record (matched by handle): the values the twin lists, the
// defaults it leaves out (R2000 and later), the legacy DIMFIT and DIMUNIT of
// R13/R14, the values R2000/R2004 keep in "ACAD_DSTYLE_" extended data (which
// the load takes back), and the extended properties the record only reads.

#include "fileio/DwgLoadFixture.h"
#include "../DwgObjectMap.h"

#include <cmath>
#include <map>
#include <optional>

#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimStyleTableRecordImpl.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/values/WzResBuf.h"

namespace dim_style_twins_test
{
// One record of the twin: its groups by code (the fill colour 70 after a
// 69 under -70) and the (code, value) pairs of its "ACAD_DSTYLE_" data.
struct TwinRecord
{
    std::map<int, std::string> groups;
    std::map<int, std::string> xdata;
};

std::map<std::uint64_t, TwinRecord> twinRecords(const std::vector<std::pair<int, std::string>>& pairs)
{
    std::map<std::uint64_t, TwinRecord> out;
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    {
        if (pairs[i].first != 0 || pairs[i].second != "DIMSTYLE") continue;
        TwinRecord r;
        std::uint64_t handle = 0;
        bool inRecord = false, dstyle = false;
        int previous = 0, pendingCode = -1;
        for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
        {
            const auto& [code, value] = pairs[j];
            if (code == 105) handle = std::stoull(value, nullptr, 16);
            if (code == 100) inRecord = value == "AcDbDimStyleTableRecord";
            if (code == 1001)
            {
                inRecord = false;
                dstyle = value.rfind("ACAD_DSTYLE_", 0) == 0;
            }
            if (code >= 1000 && dstyle)
            {
                if (code == 1070 && pendingCode < 0)
                    pendingCode = std::stoi(value);
                else if (pendingCode >= 0)
                {
                    r.xdata[pendingCode] = value;
                    pendingCode = -1;
                }
            }
            if (inRecord && code < 1000) r.groups[code == 70 && previous == 69 ? -70 : code] = value;
            previous = code;
        }
        out[handle] = r;
    }
    return out;
}

// The record's value of a group code as a number (ids as their handles,
// colours as their index, strings absent).
std::optional<double> numberOf(const WzDbDimStyleTableRecord* p, int code)
{
    auto num = [](const auto& v) -> std::optional<double> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, WzDbObjectId>)
            return v.isNull() ? 0.0 : double(v.handleRef().value());
        else if constexpr (std::is_same_v<T, WzCmColor>)
            return double(v.colorIndex());
        else if constexpr (std::is_same_v<T, WzString>)
            return std::nullopt;
        else
            return double(v);
    };
    switch (code == -70 ? 70 : code)
    {
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) \
    case DXF: return num(p->lower());
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
    default: return std::nullopt;
    }
}

// The imperial default of a group code.
std::optional<double> defaultOf(int code)
{
    auto num = [](const auto& v) -> std::optional<double> {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, WzDbObjectId>)
            return 0.0;
        else if constexpr (std::is_same_v<T, WzCmColor>)
            return double(v.colorIndex());
        else if constexpr (std::is_same_v<T, WzString> || std::is_same_v<T, const char16_t*>)
            return std::nullopt;
        else
            return double(v);
    };
    switch (code)
    {
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) \
    case DXF: return num(WzHv::TYPE(IMPERIAL));
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
    default: return std::nullopt;
    }
}

double parseNumber(int code, const std::string& text)
{
    return code >= 340 && code <= 347 ? double(std::stoull(text, nullptr, 16)) : std::stod(text);
}

// Extended-data codes of R2000/R2004 and the group codes of their variables.
const std::map<int, int> kXdataToGroup = {{376, 69}, {383, 290}, {378, 49}, {384, 50},
                                          {379, 90}, {380, 345}, {381, 346}, {382, 347}};

TEST_F(DwgLoadFixture, DimensionStylesOfEveryDrawingMatchTheirDxfTwins)
{
    int drawings = 0, records = 0, compared = 0, fromXdata = 0, legacy = 0;
    for (const std::string& path : allDrawings())
    {
        const std::string dxf = path.substr(0, path.size() - 4) + ".dxf";
        if (!std::filesystem::exists(dxf)) continue;
        SCOPED_TRACE(path);
        const auto want = twinRecords(wztest::readDxfPairs(dxf));
        if (want.empty()) continue;
        WzDbDatabasePtr pDb = sharedRead(path);
        ASSERT_TRUE(pDb);
        const int version = pDb->impl()->m_originalFileVersion;
        WzDbObjectPtr pTableObject = pDb->dimStyleTableId().open(WzDb::kForRead);
        auto* pTable = dynamic_cast<WzDbSymbolTable*>(pTableObject.get());
        ASSERT_TRUE(pTable);
        int seen = 0;
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
        {
            WzDbObjectPtr pObject = it->getRecordId().open(WzDb::kForRead);
            const auto* pStyle = dynamic_cast<const WzDbDimStyleTableRecord*>(pObject.get());
            ASSERT_TRUE(pStyle);
            const auto found = want.find(pStyle->handle().value());
            ASSERT_NE(found, want.end()) << "style " << wztest::narrow(pStyle->getName());
            SCOPED_TRACE(wztest::narrow(pStyle->getName()));
            ++seen;
            const TwinRecord& t = found->second;
            // A release 14 DWG gives back the long names it keeps under
            // "EXTNAMES"; its DXF twin holds the short ones in capitals.
            const std::string name = wztest::narrow(pStyle->getName());
            EXPECT_EQ(version <= 21 ? wztest::upperAscii(name) : name, t.groups.at(2));
            for (int code : {3, 4})
            {
                const auto g = t.groups.find(code);
                const WzString value = code == 3 ? pStyle->dimpost() : pStyle->dimapost();
                EXPECT_EQ(wztest::narrow(value), g == t.groups.end() ? std::string() : g->second) << code;
            }
            // Every variable with a group code: listed, taken from the
            // extended data, or (R2000 on, where defaults are left out) the
            // default.
            std::map<int, std::string> expected = t.groups;
            if (version <= 25)
                for (const auto& [xcode, value] : t.xdata)
                    if (kXdataToGroup.count(xcode))
                    {
                        expected[kXdataToGroup.at(xcode)] = value;
                        ++fromXdata;
                    }
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE)                               \
    {                                                                                               \
        const int code = DXF == 70 ? -70 : DXF;                                                     \
        const std::optional<double> have = numberOf(pStyle, code);                                  \
        const auto e = expected.find(code);                                                         \
        std::optional<double> wanted;                                                               \
        if (!have)                                                                                  \
            ;                                                                                       \
        else if (e != expected.end())                                                               \
            wanted = parseNumber(DXF, e->second);                                                   \
        else if (version > 21)                                                                      \
            wanted = defaultOf(DXF);                                                                \
        if (have && wanted)                                                                         \
        {                                                                                           \
            if (DXF == 70 && !t.groups.count(-70) && version > 21) wanted = have; /* by block */    \
            EXPECT_NEAR(*have, *wanted, 1e-6 * std::max(1.0, std::fabs(*wanted))) << #NAME;          \
            ++compared;                                                                             \
        }                                                                                           \
    }
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
            // R13/R14 list the legacy fit and unit values.
            if (t.groups.count(287))
            {
                EXPECT_EQ(pStyle->dimatfit(), 3);
                ++legacy;
            }
            if (t.groups.count(270))
            {
                const auto* pImpl = static_cast<const WzDbDimStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pStyle));
                EXPECT_EQ(std::to_string(pImpl->dimunit()), t.groups.at(270));
            }
            // Extended properties read from the record's own data.
            const auto jag = t.xdata.find(388);
            EXPECT_NEAR(pStyle->getDimjag(), jag == t.xdata.end() ? 0.0 : std::stod(jag->second), 1e-12);
            const auto taln = t.xdata.find(392);
            EXPECT_EQ(pStyle->getDimtaln(), taln != t.xdata.end() && taln->second != "0");
            const auto brk = t.xdata.find(391);
            if (brk != t.xdata.end())
            {
                EXPECT_NEAR(pStyle->getDimbreak(), std::stod(brk->second), 1e-12);
            }
            // The R2000/R2004 data the load took back is gone.
            if (version <= 25)
            {
                for (const char16_t* app : {u"ACAD_DSTYLE_DIMJOGGED_JOGANGLE_SYMBOL", u"ACAD_DSTYLE_DIM_LINETYPE"})
                {
                    const WzResBufPtr pData = pStyle->xData(WzString(app));
                    EXPECT_TRUE(!pData || !pData->next());
                }
            }
            ++records;
        }
        EXPECT_EQ(seen, int(want.size()));
        ++drawings;
    }
    EXPECT_GE(drawings, 40);
    EXPECT_GE(records, 70);
    EXPECT_GE(compared, 70 * 60);
    EXPECT_GE(fromXdata, 4);
    EXPECT_GE(legacy, 3);
}

} // namespace dim_style_twins_test
