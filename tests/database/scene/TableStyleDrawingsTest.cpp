// Table styles of real drawings: every record loads as a table style, the
// DWG and DXF saves of one drawing give the same styles by handle once the
// load has taken back what older layouts keep apart (the 2007 formats of the
// round-trip xrecord, the cell style map), none of that data is left, and
// every drawing ends naming a table style and a multileader style.

#include "fileio/DwgLoadFixture.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "database/objects/WzDbDictionary.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/scene/WzDbTableStyleImpl.h"

namespace table_style_drawings_test
{
std::string tsdNarrow(const WzString& s)
{
    std::string out;
    for (int i = 0; i < s.getLength(); ++i) out += char(s.charAt(i) < 128 ? s.charAt(i) : '?');
    return out;
}

// What the 2007 record of a standard cell style carries itself.
std::string tsdLegacyCell(const WzCellStyle& c)
{
    std::ostringstream out;
    out << tsdNarrow(c.m_name) << " text " << c.m_textStyleId.handleRef().value() << ' ' << c.m_textHeight
        << " align " << c.m_alignment << " colour " << std::hex << c.m_contentColor.color() << " back "
        << c.m_backgroundColor.color() << std::dec << ' ' << c.m_backgroundFilled;
    for (const WzGridFormat& g : c.m_gridFormats)
        out << " | " << g.m_lineWeight << ' ' << g.m_invisible << ' ' << std::hex << g.m_color.color() << std::dec;
    return out.str();
}

// The identity, flags and the four edge margins: what the table cell style
// shows whatever the layout.
std::string tsdCellFrame(const WzCellStyle& c)
{
    std::ostringstream out;
    out << tsdNarrow(c.m_name) << " id " << c.m_styleId << " class " << c.m_styleClass << " kind " << c.m_kind
        << " flags " << std::hex << c.m_formatFlags << std::dec << " margins";
    for (int i = 0; i < 4; ++i) out << ' ' << c.m_margins[i];
    return out.str();
}

std::string tsdCell(const WzCellStyle& c)
{
    std::ostringstream out;
    out << tsdCellFrame(c) << ' ' << c.m_margins[4] << ' ' << c.m_margins[5] << " own " << c.m_marginOverride
        << " data " << c.m_hasData << " flags " << std::hex << c.m_formatOverrideFlags << '/' << c.m_overrideFlags
        << '/' << c.m_propertyFlags << std::dec << " text " << c.m_textStyleId.handleRef().value() << ' '
        << c.m_textHeight << " align " << c.m_alignment << " colour " << std::hex << c.m_contentColor.color()
        << " back " << c.m_backgroundColor.color() << std::dec << ' ' << c.m_backgroundFilled << " value "
        << c.m_dataType << '/' << c.m_unitType << " '" << tsdNarrow(c.m_formatString) << "' rot " << c.m_rotation
        << " scale " << c.m_blockScale << " layout " << c.m_contentLayout;
    for (const WzGridFormat& g : c.m_gridFormats)
        out << " | " << g.m_gridKind << (g.m_present ? "+" : "-") << ' ' << g.m_lineWeight << ' ' << g.m_invisible
            << ' ' << std::hex << g.m_color.color() << std::dec << ' ' << g.m_lineStyle << ' '
            << g.m_doubleLineSpacing << ' ' << g.m_linetypeId.handleRef().value();
    return out.str();
}

struct TsdStyle
{
    // What both records of every version carry.
    std::string legacy;
    // The table cell style whole, and the rest of the style.
    std::string tableCell, tableFrame, rest;
};

TsdStyle tsdDescribe(const WzDbTableStyle& style, const WzDbTableStyleImpl& s)
{
    TsdStyle d;
    std::ostringstream head;
    head << tsdNarrow(style.description()) << " flow " << style.flowDirection() << '/' << s.m_flowDirection
         << " flags " << s.m_flags << " margins " << s.m_horizontalMargin << ' ' << s.m_verticalMargin
         << " suppressed " << s.m_titleSuppressed << s.m_headerSuppressed;
    d.legacy = head.str();
    for (std::uint32_t i = 0; i < 3 && i < s.m_cellStyles.length(); ++i) d.legacy += "\n  " + tsdLegacyCell(s.m_cellStyles[i]);
    d.tableCell = tsdCell(s.m_tableCellStyle);
    d.tableFrame = tsdCellFrame(s.m_tableCellStyle);
    for (const WzCellStyle& c : s.m_cellStyles) d.rest += "\n  " + tsdCell(c);
    return d;
}

class TableStyleDrawingsTest : public DwgLoadFixture
{
protected:
    // The table styles of "ACAD_TABLESTYLE" by handle; each with no
    // round-trip data left.
    std::map<std::uint64_t, TsdStyle> styles(const std::string& path, int* pVersion = nullptr)
    {
        std::map<std::uint64_t, TsdStyle> out;
        const WzDbDatabasePtr pDb = sharedRead(path);
        EXPECT_TRUE(pDb) << path;
        if (!pDb) return out;
        expectCurrentStyles(pDb.get(), path);
        if (pVersion) *pVersion = pDb->version();
        const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pDb->tableStyleDictionaryId(false).open().get());
        if (!pDict) return out;
        for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
        {
            const WzDbObjectPtr pObject = it->objectId().open();
            const WzDbTableStylePtr pStyle = tryCast<WzDbTableStyle>(pObject.get());
            EXPECT_TRUE(pStyle) << path;
            if (!pStyle) continue;
            const WzDbDictionaryPtr pExt = tryCast<WzDbDictionary>(pStyle->extensionDictionary().open().get());
            if (pExt)
            {
                EXPECT_FALSE(pExt->has(WzString(u"ACAD_XREC_ROUNDTRIP"))) << path;
                EXPECT_FALSE(pExt->has(WzString(u"ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP"))) << path;
            }
            const auto& s = *static_cast<const WzDbTableStyleImpl*>(WzDbObjectImpl::getImpl(pStyle.get()));
            out[it->objectId().handleRef().value()] = tsdDescribe(*pStyle, s);
        }
        return out;
    }
    static void expectCurrentStyles(WzDbDatabase* pDb, const std::string& path)
    {
        const WzDbObjectPtr pTable = pDb->getCTABLESTYLE().open();
        EXPECT_TRUE(tryCast<WzDbTableStyle>(pTable.get())) << path;
        const WzDbObjectPtr pMLeader = pDb->getCMLEADERSTYLE().open();
        EXPECT_TRUE(tryCast<WzDbMLeaderStyle>(pMLeader.get())) << path;
    }
};
WZTEST_SUITE_SHARES_DRAWINGS(TableStyleDrawingsTest);

// Differences the files hold:
// - some DXF saves hold no table style at all (2000/entities-2d,
//   2000/entities-3d, sample_2000): their load makes its own;
// - the DXF saves of 2000/PolyLine2D and 2000/PolyLine3D keep no cell style
//   map: only what the 2007 record carries agrees;
// - a DXF record has no table cell style, while DWG files from 2010 on file
//   it: there its identity, flags and edge margins agree, its value kind,
//   own-margins flag, spacing margins, height and grid lines are the
//   defaults (spacing 0.06) on the DXF side.
TEST_F(TableStyleDrawingsTest, TwinsGiveTheSameStyles)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(testdata()) / "drawings";
    const std::vector<std::string> noDxfStyles = {"entities-2d.dwg", "entities-3d.dwg", "sample_2000.dwg"};
    const std::vector<std::string> noDxfMap = {"PolyLine2D.dwg", "PolyLine3D.dwg"};
    auto listed = [](const std::vector<std::string>& list, const fs::path& p) {
        return std::find(list.begin(), list.end(), p.filename().string()) != list.end();
    };
    int pairs = 0, compared = 0, whole = 0;
    std::vector<fs::path> dwgs;
    for (const char* dir : {"2000", "2004", "2007", "2010", "2013", "2018", "."})
        for (const auto& e : fs::directory_iterator(root / dir))
            if (e.path().extension() == ".dwg") dwgs.push_back(e.path());
    for (const fs::path& dwg : dwgs)
    {
        fs::path dxf = dwg;
        dxf.replace_extension(".dxf");
        if (!fs::exists(dxf)) continue;
        if (dwg.filename().string().rfind("example_r1", 0) == 0) continue;
        SCOPED_TRACE(dwg.string());
        int version = 0;
        const auto fromDwg = styles(dwg.string(), &version);
        const auto fromDxf = styles(dxf.string());
        bool shared = false;
        for (const auto& entry : fromDwg) shared = shared || fromDxf.count(entry.first) != 0;
        // Without styles of its own the DXF load made a standard one.
        if (!shared)
        {
            EXPECT_TRUE(listed(noDxfStyles, dwg));
            continue;
        }
        EXPECT_FALSE(listed(noDxfStyles, dwg));
        EXPECT_EQ(fromDwg.size(), fromDxf.size());
        ++pairs;
        for (const auto& [handle, style] : fromDwg)
        {
            const auto at = fromDxf.find(handle);
            if (at == fromDxf.end())
            {
                ADD_FAILURE() << "no DXF style " << std::hex << handle;
                continue;
            }
            ++compared;
            EXPECT_EQ(style.legacy, at->second.legacy) << std::hex << handle;
            if (listed(noDxfMap, dwg)) continue;
            ++whole;
            EXPECT_EQ(style.rest, at->second.rest) << std::hex << handle;
            if (version >= 29)
            {
                EXPECT_EQ(style.tableFrame, at->second.tableFrame) << std::hex << handle;
            }
            else
            {
                EXPECT_EQ(style.tableCell, at->second.tableCell) << std::hex << handle;
            }
        }
    }
    EXPECT_GT(pairs, 20);
    EXPECT_GT(compared, 20);
    EXPECT_GT(whole, 20);
}

// Drawings older than table styles, or whose styles stay proxies, end with
// a current table and multileader style all the same.
TEST_F(TableStyleDrawingsTest, OldDrawingsEndWithCurrentStyles)
{
    for (const char* name : {"example_r12.dxf", "example_r13.dwg", "example_r13.dxf", "example_r14.dwg", "example_r14.dxf"})
    {
        SCOPED_TRACE(name);
        const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pDb);
        expectCurrentStyles(pDb.get(), name);
    }
}
} // namespace table_style_drawings_test
