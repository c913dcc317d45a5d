// The table content of the example drawings: every DWG holds its table's
// content (a TABLECONTENT object owned by the table's round-trip record,
// applied to the table when loaded, or the newer layout's own), and the
// table's content matches that of the DXF twin (and of the binary DXF):
// grid size, cell texts and values, content formats, cell styles, merged
// ranges, row heights, column widths and the table style. The contents of
// the DXF saves from 2000 to 2018 agree with one another.

#include "fileio/DwgLoadFixture.h"

#include <sstream>

#include "database/objects/WzDbDictionary.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"

namespace table_content_drawings_test
{
// The table every example drawing holds.
constexpr std::uint64_t kTcdTableHandle = 0x4F2;

// The table's own content, reached from the table (handles of other
// objects differ between twins). The round-trip record and its content copy
// are applied and erased by the load: what stays is the table's content,
// and no content copy remains in the drawing.
WzDbTableContentPtr tcdContentOf(DwgLoadFixture* pFixture, WzDbDatabase* pDb, std::string& why)
{
    (void)pFixture;
    const WzDbObjectId tableId = pDb->getObjectId(false, WzDbHandle(kTcdTableHandle));
    WzDbObjectPtr pObject;
    if (tableId.isNull() || tableId.openObject(pObject, WzDb::kForRead, false) != eOk)
    {
        why = "no table 4F2";
        return WzDbTableContentPtr();
    }
    const WzSmartPtr<WzDbTable> pTable = tryCast<WzDbTable>(pObject.get());
    const auto* p = pTable ? static_cast<const WzDbTableImpl*>(WzDbObjectImpl::getImpl(pTable.get())) : nullptr;
    if (!p || !p->content)
    {
        why = "no table content";
        return WzDbTableContentPtr();
    }
    const WzDbObjectId extId = pTable->extensionDictionary();
    WzDbObjectPtr pExtObject;
    if (!extId.isNull() && extId.openObject(pExtObject, WzDb::kForRead, false) == eOk)
        if (const WzSmartPtr<WzDbDictionary> pExt = tryCast<WzDbDictionary>(pExtObject.get()))
            if (pExt->has(WzString(u"ACAD_XREC_ROUNDTRIP")))
            {
                why = "the ACAD_XREC_ROUNDTRIP record stayed";
                return WzDbTableContentPtr();
            }
    return p->content;
}

std::string tcdText(const WzString& s)
{
    std::string out;
    for (int i = 0; i < s.getLength(); ++i)
    {
        const char16_t c = s.chars()[i];
        if (c < 0x80)
            out += char(c);
        else
            out += "\\u" + std::to_string(unsigned(c));
    }
    return out;
}

std::string tcdStyleName(const WzDbObjectId& id)
{
    WzDbObjectPtr p;
    if (id.isNull() || id.openObject(p, WzDb::kForRead, false) != eOk) return "<none>";
    const WzSmartPtr<WzDbTableStyle> pStyle = tryCast<WzDbTableStyle>(p.get());
    return pStyle ? tcdText(pStyle->name()) : "<not a table style>";
}

// One line per property, so that two drawings compare line by line.
std::vector<std::string> tcdDescribe(const WzDbTableContent* pContent)
{
    std::vector<std::string> lines;
    WzDbLinkedTableDataImpl* p = WzDbLinkedTableDataImpl::of(pContent);
    const auto add = [&lines](const std::string& key, const std::string& value) { lines.push_back(key + " = " + value); };
    add("size", std::to_string(p->numRows()) + "x" + std::to_string(p->numColumns()) + " columns " +
                    std::to_string(p->m_columns.length()));
    add("table style", tcdStyleName(p->m_tableStyleId));
    for (std::uint32_t i = 0; i < p->m_mergedRanges.length(); ++i)
    {
        const WzCellRange& r = p->m_mergedRanges[i];
        add("merged " + std::to_string(i), std::to_string(r.m_minRow) + "," + std::to_string(r.m_minColumn) + "-" +
                                               std::to_string(r.m_maxRow) + "," + std::to_string(r.m_maxColumn));
    }
    for (std::int32_t c = 0; c < std::int32_t(p->m_columns.length()); ++c)
    {
        std::ostringstream s;
        s << pContent->columnWidth(c) << " style " << tcdText(pContent->cellStyle(-1, c));
        add("column " + std::to_string(c), s.str());
    }
    for (std::int32_t r = 0; r < p->numRows(); ++r)
    {
        std::ostringstream s;
        s << pContent->rowHeight(r) << " style " << tcdText(pContent->cellStyle(r, -1));
        add("row " + std::to_string(r), s.str());
        for (std::int32_t c = 0; c < p->numColumns(); ++c)
        {
            const WzLinkedTableCell& cell = *p->cellAt(r, c);
            const std::string at = "cell " + std::to_string(r) + "," + std::to_string(c);
            add(at + " style", tcdText(pContent->cellStyle(r, c)));
            add(at + " state", std::to_string(cell.m_state) + " link " + std::to_string(cell.m_linkState));
            for (std::uint32_t k = 0; k < cell.m_contents.length(); ++k)
            {
                const WzCellContent& content = cell.m_contents[k];
                std::ostringstream v;
                v << "type " << content.m_contentType << " value type " << content.m_value.dataType();
                if (content.m_value.dataType() == WzTableCellValue::kDataString)
                    v << " '" << tcdText(content.m_value.stringValue()) << "'";
                else if (content.m_value.dataType() == WzTableCellValue::kDataDouble)
                    v << " " << content.m_value.doubleValue();
                else if (content.m_value.dataType() == WzTableCellValue::kDataLong)
                    v << " " << content.m_value.longValue();
                v << " format " << content.m_hasContentFormat << " height " << content.format().m_textHeight
                  << " align " << content.format().m_alignment << " data " << content.format().m_dataType;
                add(at + " content " + std::to_string(k), v.str());
            }
        }
    }
    return lines;
}

class TableContentDrawingsTest : public DwgLoadFixture
{
protected:
    std::string drawing(const std::string& name) { return testdata() + "/drawings/" + name; }

    std::vector<std::string> described(const std::string& name)
    {
        SCOPED_TRACE(name);
        const WzDbDatabasePtr pDb = sharedRead(drawing(name));
        if (!pDb)
        {
            ADD_FAILURE() << "not read";
            return {};
        }
        std::string why;
        const WzDbTableContentPtr pContent = tcdContentOf(this, pDb.get(), why);
        if (!pContent)
        {
            ADD_FAILURE() << why;
            return {};
        }
        const auto copies = objectsByHandle(pDb.get(), [](WzDbObject* q) { return hasProtocol<WzDbTableContent>(q); });
        EXPECT_TRUE(copies.empty()) << "table contents left in the drawing: " << copies.size();
        return tcdDescribe(pContent.get());
    }
};

// How a save may differ without the content differing.
enum TcdLeniency
{
    kTcdExact,
    // An empty general value (512) is read as an empty text (4) from DWG
    // and from the older DXF value layout of 2000 and 2004.
    kTcdEmptyValuesAlike,
    // The binary DXF of 2000 was written by another writer: its content
    // formats keep their defaults and cells without contents got an empty
    // text. Texts, styles, grid, ranges and sizes still agree.
    kTcdTextsOnly,
    // A DXF table builds its content from its older cell records on
    // loading (over the round-trip copy it applies): every cell that is
    // not covered by a merge gets a content, empty ones an empty text.
    // Empty contents count as none; everything else is compared.
    kTcdBuiltFromRecords,
};

std::string tcdNormalised(const std::string& line, TcdLeniency leniency)
{
    std::string out = line;
    if (leniency == kTcdExact) return out;
    const std::size_t general = out.find("value type 512 format");
    if (general != std::string::npos) out.replace(general, 14, "value type 4 ''");
    if (leniency == kTcdTextsOnly)
    {
        const std::size_t format = out.find(" format ");
        if (out.find(" content ") != std::string::npos && format != std::string::npos) out.erase(format);
    }
    return out;
}

void tcdExpectSame(const std::vector<std::string>& a, const std::vector<std::string>& b, const std::string& what,
                   TcdLeniency leniency = kTcdExact)
{
    SCOPED_TRACE(what);
    ASSERT_FALSE(b.empty());
    std::vector<std::string> x, y;
    for (const auto* pair : {&a, &b})
        for (const std::string& l : *pair)
        {
            const std::string n = tcdNormalised(l, leniency);
            // Empty texts count as no content when only texts are compared.
            const bool content = n.find(" content ") != std::string::npos;
            if ((leniency == kTcdTextsOnly || leniency == kTcdBuiltFromRecords) && content && n.find("''") != std::string::npos)
                continue;
            // A record's empty cell gives a content without a value.
            if (leniency == kTcdBuiltFromRecords && content && n.find("value type 0 format") != std::string::npos)
                continue;
            (pair == &a ? x : y).push_back(n);
        }
    EXPECT_EQ(x.size(), y.size());
    int shown = 0;
    for (std::size_t i = 0; i < std::min(x.size(), y.size()) && shown < 12; ++i)
        if (x[i] != y[i])
        {
            ADD_FAILURE() << x[i] << "\n   vs " << y[i];
            ++shown;
        }
}

TEST_F(TableContentDrawingsTest, EveryDwgMatchesItsDxfTwin)
{
    std::vector<std::string> of2000;
    for (const char* year : {"2000", "2004", "2007", "2010", "2013", "2018", "r13", "r14"})
    {
        const std::string stem = std::string("example_") + year;
        const bool release14 = year[0] == 'r';
        const std::vector<std::string> dwg = described(stem + ".dwg");
        ASSERT_FALSE(dwg.empty()) << stem;
        EXPECT_EQ(dwg[0], "size = 20x9 columns 9") << stem;
        if (std::string(year) == "2000")
        {
            of2000 = dwg;
            tcdExpectSame(dwg, described(stem + ".dxfb"), stem + " dwg vs dxfb", kTcdTextsOnly);
        }
        if (!release14)
        {
            tcdExpectSame(dwg, described(stem + ".dxf"), stem + " dwg vs dxf", kTcdBuiltFromRecords);
            continue;
        }
        // DXF of releases 13 and 14 has no table content object (only its
        // class): their DWG content is held against the 2000 save instead.
        tcdExpectSame(of2000, dwg, stem + " dwg vs 2000 dwg", kTcdEmptyValuesAlike);
        const WzDbDatabasePtr pDxf = sharedRead(drawing(stem + ".dxf"));
        ASSERT_TRUE(pDxf);
        const auto contents = objectsByHandle(pDxf.get(), [](WzDbObject* p) { return hasProtocol<WzDbTableContent>(p); });
        EXPECT_TRUE(contents.empty()) << stem;
    }
}

TEST_F(TableContentDrawingsTest, TheContentHoldsTextsStylesAndFormats)
{
    const std::vector<std::string> lines = described("example_2018.dwg");
    ASSERT_FALSE(lines.empty());
    const auto has = [&lines](const std::string& prefix) {
        for (const std::string& l : lines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(has("cell 0,0 style = _TITLE"));
    EXPECT_TRUE(has("cell 1,0 style = _HEADER"));
    EXPECT_TRUE(has("cell 2,0 style = _DATA"));
    EXPECT_TRUE(has("merged 0 = 0,0-0,8"));
    EXPECT_TRUE(has("cell 0,0 content 0 = type 1 value type 4 '"));
    for (const std::string& l : lines)
        if (l.rfind("table style", 0) == 0)
        {
            EXPECT_NE(l, "table style = <none>");
        }
}

TEST_F(TableContentDrawingsTest, DxfSavesFrom2000To2018Agree)
{
    const std::vector<std::string> first = described("example_2000.dxf");
    for (const char* year : {"2004", "2007", "2010", "2013", "2018"})
        tcdExpectSame(first, described(std::string("example_") + year + ".dxf"), std::string("2000 vs ") + year,
                      kTcdBuiltFromRecords);
}
} // namespace table_content_drawings_test
