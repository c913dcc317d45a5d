// Filing of table data, DWG and DXF, from one field table per record kind
// (the `*.fields.def` files beside this one): the data block with its
// columns, rows, cells, cell contents, attribute texts and custom data
// items, and the formatted layer with its merged ranges.
//
// DWG counts are checked against the data left before a record is read;
// records grow as they are read, so that a count sizes nothing. DXF files
// every column, row and cell as three blocks (linked, formatted and table)
// between begin and end tags whatever the object's class; a block's groups
// are offered only to the ranks of that block. Counts the file announces
// bound the markers that follow.

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
namespace linked_table_filing1
{
// Least bits of the main data stream one entry takes (strings and handles
// may live in streams of their own, so they count nothing here).
constexpr std::uint64_t kLtdColumnBits = 12;   // 4 BL, format kind and flag
constexpr std::uint64_t kLtdRowBits = 14;      // cell count, 3 BL, format, BD
constexpr std::uint64_t kLtdCellBits = 18;     // 6 BL and the format
constexpr std::uint64_t kLtdItemBits = 2;      // the value's data type
constexpr std::uint64_t kLtdContentBits = 6;   // type, count, flag
constexpr std::uint64_t kLtdAttributeBits = 2; // the ordinal
constexpr std::uint64_t kLtdRangeBits = 8;     // 4 BL

constexpr std::int32_t kValueContent = WzCellContent::kValue;
constexpr std::int32_t kFieldContent = WzCellContent::kField;
constexpr std::int32_t kBlockContent = WzCellContent::kBlock;

// A count read from a file: negative, or more entries of at least minBits
// each than the data left holds, is damage (83). Computed in 64 bits.
std::uint32_t ltdCheckedCount(WzDbDwgFiler* pFiler, std::int32_t count, std::uint64_t minBits)
{
    if (count < 0 || std::uint64_t(count) * minBits > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
    return std::uint32_t(count);
}

// --- DXF block helpers ---------------------------------------------------------------------------

bool ltdAtEnd(WzDbDxfFiler* pFiler) { return pFiler->atEndOfFile() || pFiler->isAtEndOfData(); }

bool ltdIs(const WzString& text, const char16_t* expected) { return text == expected; }

// The next index of a list the file announced `announced` entries for: 28
// when the file gives more.
std::uint32_t ltdNextIndex(std::uint32_t& next, std::int64_t announced)
{
    if (std::int64_t(next) >= announced) throw WzError_InvalidIndex();
    return next++;
}

// Announced counts: a negative one announces nothing.
std::int64_t ltdAnnounced(WzDbDxfFiler* pFiler)
{
    const std::int32_t n = pFiler->readInt32();
    return n < 0 ? 0 : n;
}

// Truncates to what the count announces; entries beyond what is there are
// added by the markers that fill them.
template <class T> void ltdShrinkTo(WzArray<T>& list, std::int64_t announced)
{
    if (std::int64_t(list.length()) > announced) list.setLogicalLength(std::uint32_t(announced));
}

template <class T> T& ltdSlot(WzArray<T>& list, std::uint32_t index)
{
    while (list.length() <= index) list.append();
    return list[index];
}

// Reads up to the 309 group with `endTag` (or the end of the subclass data);
// `group` takes every other group.
template <class F> void ltdBlock(WzDbDxfFiler* pFiler, const char16_t* endTag, F&& group)
{
    while (!ltdAtEnd(pFiler))
    {
        const int code = pFiler->nextGroupCode();
        if (code == 309)
        {
            if (ltdIs(pFiler->readStringValue(), endTag)) return;
            continue;
        }
        group(code);
    }
}

// Steps through a record's groups to the begin tags (group 1) of its
// blocks: `tagged` reads the block a tag begins and answers true when the
// record ends with it; `other` takes every other group.
template <class F, class G> void ltdBeginTags(WzDbDxfFiler* pFiler, F&& tagged, G&& other)
{
    while (!ltdAtEnd(pFiler))
    {
        const int code = pFiler->nextGroupCode();
        if (code != 1)
        {
            other(code);
            continue;
        }
        if (tagged(pFiler->readStringValue())) return;
    }
}

// The begin group a reader needs next: another code is pushed back, a 1
// with another text is consumed; false for both.
bool ltdEnter(WzDbDxfFiler* pFiler, const char16_t* beginTag)
{
    if (ltdAtEnd(pFiler)) return false;
    if (pFiler->nextGroupCode() != 1)
    {
        pFiler->pushBackGroup();
        return false;
    }
    return ltdIs(pFiler->readStringValue(), beginTag);
}

void ltdReadTableFormatBlock(WzDbDxfFiler* pFiler, WzTableFormat& format)
{
    // The format reader starts after its begin group.
    if (ltdEnter(pFiler, u"TABLEFORMAT_BEGIN")) format.readDxfTableFormat(pFiler);
}

void ltdWriteTableFormatBlock(WzDbDxfFiler* pFiler, const char16_t* marker, const WzTableFormat& format)
{
    pFiler->writeString(300, WzString(marker));
    format.writeDxfTableFormat(pFiler);
}

// Offers one DXF group to the ranks first..last of a table (one block of a
// record); the other rows and steps never see it.
template <class V> class RankWindow
{
public:
    RankWindow(V& inner, int first, int last) : m_inner(inner), m_first(first), m_last(last) {}

    template <class Dwg, class Dxf, class When, class T, class Cond>
    void field(When when, int groupCode, int rank, T& member, Cond cond)
    {
        m_bRowInWindow = rank >= m_first && rank <= m_last;
        if (m_bRowInWindow) m_inner.template field<Dwg, Dxf>(when, groupCode, rank, member, cond);
    }

    // The per-field step of the row just visited, when that row was offered
    // the group.
    template <class Then, class When, class R> void then(When when, int groupCode, R& record)
    {
        if (m_bRowInWindow) m_inner.template then<Then>(when, groupCode, record);
    }

    template <class Step, class When, class R> void step(When when, int rank, R& record)
    {
        if (rank >= m_first && rank <= m_last) m_inner.template step<Step>(when, rank, record);
    }

private:
    V& m_inner;
    int m_first;
    int m_last;
    bool m_bRowInWindow = false;
};

// The ranks of one block's groups: those of the rows between its begin and
// end tag rows, named as in the table.
struct LtdRanks
{
    int first;
    int last;
};
template <class Rows> consteval LtdRanks ltdBetween(const char* beginRow, const char* endRow)
{
    return {Rows::dxfRankOf(beginRow) + 1, Rows::dxfRankOf(endRow) - 1};
}

// Whether a row or step of the block's ranks took the group of that code.
template <class R, class Rows> bool ltdBlockGroup(WzDbDxfFiler* pFiler, int code, R& record, Rows rows, LtdRanks ranks)
{
    wzfields::DxfGroupReader reader(pFiler, wzfields::filedObject(record));
    reader.setCode(code);
    RankWindow<wzfields::DxfGroupReader> window(reader, ranks.first, ranks.last);
    rows(window, record);
    return reader.taken();
}

template <class R, class Rows> void ltdWriteDxf(WzDbDxfFiler* pFiler, const R& record, Rows rows)
{
    wzfields::writeDxfTable(pFiler, record, rows, Rows::kDxfRanks);
}

// One block of a record: its begin and end tag, the ranks of its groups and
// whether the record ends with it.
struct LtdBlock
{
    const char16_t* begin;
    const char16_t* end;
    LtdRanks ranks;
    bool endsRecord;
};

// Reads the block the tag begins, its groups offered to the block's ranks:
// 1 when the record ends with it, 0 when it goes on, -1 for a tag of none.
template <class R, class Rows>
int ltdReadBlock(WzDbDxfFiler* pFiler, const WzString& tag, R& record, Rows rows, std::initializer_list<LtdBlock> blocks)
{
    for (const LtdBlock& b : blocks)
    {
        if (!ltdIs(tag, b.begin)) continue;
        ltdBlock(pFiler, b.end, [&](int c) { ltdBlockGroup(pFiler, c, record, rows, b.ranks); });
        return b.endsRecord ? 1 : 0;
    }
    return -1;
}

// --- the records the tables are expanded for -----------------------------------------------------
// Each takes the numbers as they come (table data never refused one) and
// reports against no object. The writers hand them the records they file;
// no writer changes what it is handed.

struct ItemFiling
{
    static constexpr bool kChecksItsNumbers = true;
    explicit ItemFiling(const WzCustomDataItem& i) : item(const_cast<WzCustomDataItem&>(i)) {}
    WzCustomDataItem& item;
    const WzDbObjectImpl* filedObject() const noexcept { return nullptr; }
};

struct AttributeFiling
{
    static constexpr bool kChecksItsNumbers = true;
    AttributeFiling(const WzCellAttributeValue& v, std::int32_t p)
        : value(const_cast<WzCellAttributeValue&>(v)), position(p)
    {
    }
    WzCellAttributeValue& value;
    // Where the text stands in its content, from 1: what writers file.
    std::int32_t position;
    const WzDbObjectImpl* filedObject() const noexcept { return nullptr; }
};

struct RangeFiling
{
    static constexpr bool kChecksItsNumbers = true;
    explicit RangeFiling(const WzCellRange& r) : range(const_cast<WzCellRange&>(r)) {}
    WzCellRange& range;
    const WzDbObjectImpl* filedObject() const noexcept { return nullptr; }
};

struct ContentFiling
{
    static constexpr bool kChecksItsNumbers = true;
    ContentFiling(const WzCellContent& c, std::int32_t* pFields)
        : content(const_cast<WzCellContent&>(c)), pFieldCount(pFields)
    {
    }
    WzCellContent& content;
    // The field contents of the cell a DWG read counts; null for writers.
    std::int32_t* pFieldCount;
    // The attribute texts announced (91) and read (92) by a DXF read.
    std::int64_t announced = 0;
    std::uint32_t current = 0;
    bool holdsObject() const noexcept
    {
        return content.m_contentType == kFieldContent || content.m_contentType == kBlockContent;
    }
    // The texts of the DXF blocks.
    static constexpr const char16_t* kContentBegin = u"CELLCONTENT_BEGIN";
    static constexpr const char16_t* kContentEnd = u"CELLCONTENT_END";
    static constexpr const char16_t* kFormattedBegin = u"FORMATTEDCELLCONTENT_BEGIN";
    static constexpr const char16_t* kFormattedEnd = u"FORMATTEDCELLCONTENT_END";
    const WzDbObjectImpl* filedObject() const noexcept { return nullptr; }
};

struct CellFiling
{
    static constexpr bool kChecksItsNumbers = true;
    explicit CellFiling(const WzLinkedTableCell& c)
        : cell(const_cast<WzLinkedTableCell&>(c)), items(cell.m_customDataItems),
          dxfLinkState(c.m_linkState == WzLinkedTableCell::kLinkAnchor ? 1 : c.m_linkState)
    {
    }
    // A write leaves a shared format shared.
    WzTableFormat& formatToRead() { return cell.formatForWrite(); }
    const WzTableFormat& formatToWrite() const { return cell.format(); }
    WzLinkedTableCell& cell;
    WzCustomDataItemArray& items;
    // The link state as DXF files it: an anchor is 1.
    std::int32_t dxfLinkState;
    // A DXF read's table block: the first 91 is the geometry flag, the
    // second the geometry integer.
    bool nextIsFlag = true;
    static constexpr const char16_t* kFormatMarker = u"CELLTABLEFORMAT";
    // The texts of the DXF blocks.
    static constexpr const char16_t* kLinkedBegin = u"LINKEDTABLEDATACELL_BEGIN";
    static constexpr const char16_t* kLinkedEnd = u"LINKEDTABLEDATACELL_END";
    static constexpr const char16_t* kFormattedBegin = u"FORMATTEDTABLEDATACELL_BEGIN";
    static constexpr const char16_t* kFormattedEnd = u"FORMATTEDTABLEDATACELL_END";
    static constexpr const char16_t* kTableBegin = u"TABLECELL_BEGIN";
    static constexpr const char16_t* kTableEnd = u"TABLECELL_END";
    const WzDbObjectImpl* filedObject() const noexcept { return nullptr; }
};

struct RowFiling
{
    static constexpr bool kChecksItsNumbers = true;
    RowFiling(const WzDbLinkedTableDataImpl& t, const WzLinkedTableRow& rw)
        : table(const_cast<WzDbLinkedTableDataImpl&>(t)), row(const_cast<WzLinkedTableRow&>(rw)),
          items(row.m_customDataItems), format(row.m_format), announced(row.m_cells.length())
    {
    }
    WzTableFormat& formatToRead() { return format; }
    const WzTableFormat& formatToWrite() const { return format; }
    WzDbLinkedTableDataImpl& table;
    WzLinkedTableRow& row;
    WzCustomDataItemArray& items;
    WzTableFormat& format;
    // The cells a DXF read was announced (90) and has read.
    std::int64_t announced;
    std::uint32_t next = 0;
    // Whether a DWG read got past the row's cell count.
    bool cellsCounted = false;
    static constexpr const char16_t* kFormatMarker = u"ROWTABLEFORMAT";
    // The texts of the DXF blocks.
    static constexpr const char16_t* kLinkedBegin = u"LINKEDTABLEDATAROW_BEGIN";
    static constexpr const char16_t* kLinkedEnd = u"LINKEDTABLEDATAROW_END";
    static constexpr const char16_t* kFormattedBegin = u"FORMATTEDTABLEDATAROW_BEGIN";
    static constexpr const char16_t* kFormattedEnd = u"FORMATTEDTABLEDATAROW_END";
    static constexpr const char16_t* kTableBegin = u"TABLEROW_BEGIN";
    static constexpr const char16_t* kTableEnd = u"TABLEROW_END";
    const WzDbObjectImpl* filedObject() const noexcept { return nullptr; }
};

struct ColumnFiling
{
    static constexpr bool kChecksItsNumbers = true;
    explicit ColumnFiling(const WzLinkedTableColumn& c)
        : column(const_cast<WzLinkedTableColumn&>(c)), items(column.m_customDataItems), format(column.m_format)
    {
    }
    WzTableFormat& formatToRead() { return format; }
    const WzTableFormat& formatToWrite() const { return format; }
    WzLinkedTableColumn& column;
    WzCustomDataItemArray& items;
    WzTableFormat& format;
    static constexpr const char16_t* kFormatMarker = u"COLUMNTABLEFORMAT";
    // The texts of the DXF blocks.
    static constexpr const char16_t* kLinkedBegin = u"LINKEDTABLEDATACOLUMN_BEGIN";
    static constexpr const char16_t* kLinkedEnd = u"LINKEDTABLEDATACOLUMN_END";
    static constexpr const char16_t* kFormattedBegin = u"FORMATTEDTABLEDATACOLUMN_BEGIN";
    static constexpr const char16_t* kFormattedEnd = u"FORMATTEDTABLEDATACOLUMN_END";
    static constexpr const char16_t* kTableBegin = u"TABLECOLUMN_BEGIN";
    static constexpr const char16_t* kTableEnd = u"TABLECOLUMN_END";
    const WzDbObjectImpl* filedObject() const noexcept { return nullptr; }
};

struct TableFiling
{
    static constexpr bool kChecksItsNumbers = true;
    TableFiling(const WzDbLinkedTableDataImpl& table, bool strings)
        : t(const_cast<WzDbLinkedTableDataImpl&>(table)), withStrings(strings),
          columnsAnnounced(t.m_columns.length()), rowsAnnounced(t.m_rows.length()), idsAnnounced(t.m_fieldIds.length())
    {
    }
    WzDbLinkedTableDataImpl& t;
    // The linked data's name and description come first (the table
    // entity's record).
    bool withStrings;
    // What a DXF read was announced and has read.
    std::int64_t columnsAnnounced;
    std::int64_t rowsAnnounced;
    std::int64_t idsAnnounced;
    std::uint32_t nextColumn = 0;
    std::uint32_t nextRow = 0;
    std::uint32_t nextId = 0;
    const WzDbObjectImpl* filedObject() const noexcept { return nullptr; }
};

struct FormattedFiling
{
    static constexpr bool kChecksItsNumbers = true;
    FormattedFiling(const WzDbLinkedTableDataImpl& table, bool linked)
        : t(const_cast<WzDbLinkedTableDataImpl&>(table)), withLinkedData(linked)
    {
    }
    WzDbLinkedTableDataImpl& t;
    // The data block comes first (the table entity's record).
    bool withLinkedData;
    // The range a DXF read fills next: ranges grow with the groups, also
    // beyond the count, so the count sizes nothing.
    std::uint32_t currentRange = 0;
    const WzDbObjectImpl* filedObject() const noexcept { return nullptr; }
};

// --- the steps -----------------------------------------------------------------------------------

struct ItemValue
{
    static void readDwg(WzDbDwgFiler* pFiler, ItemFiling& r) { r.item.m_value.readDwgFields(pFiler); }
    static void writeDwg(WzDbDwgFiler* pFiler, const ItemFiling& r) { r.item.m_value.writeDwgFields(pFiler); }
    static void writeDxf(WzDbDxfFiler* pFiler, const ItemFiling& r)
    {
        pFiler->writeString(301, WzString(u"DATAMAP_VALUE"));
        r.item.m_value.writeDxfFields(pFiler);
    }
};

// The ordinal a read gives is the one the attribute keeps.
struct AttributeOrdinalRead
{
    template <class F> static void after(F*, AttributeFiling& r) { r.value.m_ordinal = r.position; }
};

// The rows of WzCustomDataItem.fields.def as one visit.
#define WZ_ROWS ItemRows
#define WZ_ROWS_TABLE "database/tablevalues/tabledata/WzCustomDataItem.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The rows of WzCellAttributeValue.fields.def as one visit.
#define WZ_ROWS AttributeRows
#define WZ_ROWS_TABLE "database/tablevalues/tabledata/WzCellAttributeValue.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The rows of WzCellRange.fields.def as one visit.
#define WZ_ROWS RangeRows
#define WZ_ROWS_TABLE "database/tablevalues/tabledata/WzCellRange.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The custom data items of a column, row or cell: DWG a count and the
// items; DXF 301 "CUSTOMDATA" and the DATAMAP block.
void ltdReadItems(WzDbDwgFiler* pFiler, WzCustomDataItemArray& items)
{
    const std::uint32_t count = ltdCheckedCount(pFiler, pFiler->readInt32(), kLtdItemBits);
    items.setLogicalLength(0);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        WzCustomDataItem item;
        ItemFiling filing(item);
        wzfields::readDwgRows(pFiler, filing, ItemRows{});
        items.append(item);
    }
}

void ltdWriteItems(WzDbDwgFiler* pFiler, const WzCustomDataItemArray& items)
{
    pFiler->writeInt32(std::int32_t(items.length()));
    for (const WzCustomDataItem& item : items) wzfields::writeDwgTable(pFiler, ItemFiling(item), ItemRows{});
}

struct RecordCustomData
{
    template <class R> static void readDwg(WzDbDwgFiler* pFiler, R& r) { ltdReadItems(pFiler, r.items); }
    template <class R> static void writeDwg(WzDbDwgFiler* pFiler, const R& r) { ltdWriteItems(pFiler, r.items); }
    template <class R> static bool readDxf(WzDbDxfFiler* pFiler, int code, R& r)
    {
        if (code != 301) return false;
        if (ltdIs(pFiler->readStringValue(), u"CUSTOMDATA")) WzDbLinkedTableDataImpl::readDataMapBlock(pFiler, r.items);
        return true;
    }
    template <class R> static void writeDxf(WzDbDxfFiler* pFiler, const R& r)
    {
        pFiler->writeString(301, WzString(u"CUSTOMDATA"));
        WzDbLinkedTableDataImpl::writeDataMapBlock(pFiler, r.items);
    }
};

// The format of a column, row or cell: DWG the format record; DXF the
// record's marker (300) and the table format block. A row's and a cell's
// formatted block read the marker and then the block; the column's reader
// meets the block's begin group itself (see ltdReadColumn).
struct RecordFormat
{
    template <class R> static void readDwg(WzDbDwgFiler* pFiler, R& r) { r.formatToRead().readDwg(pFiler); }
    template <class R> static void writeDwg(WzDbDwgFiler* pFiler, const R& r) { r.formatToWrite().writeDwg(pFiler); }
    template <class R> static bool readDxf(WzDbDxfFiler* pFiler, int code, R& r)
    {
        if (code != 300) return false;
        if (ltdIs(pFiler->readStringValue(), R::kFormatMarker)) ltdReadTableFormatBlock(pFiler, r.formatToRead());
        return true;
    }
    template <class R> static void writeDxf(WzDbDxfFiler* pFiler, const R& r)
    {
        ltdWriteTableFormatBlock(pFiler, R::kFormatMarker, r.formatToWrite());
    }
};

// --- cell contents

struct ContentValue
{
    static void readDwg(WzDbDwgFiler* pFiler, ContentFiling& r) { r.content.m_value.readDwgFields(pFiler); }
    static void writeDwg(WzDbDwgFiler* pFiler, const ContentFiling& r) { r.content.m_value.writeDwgFields(pFiler); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, ContentFiling& r)
    {
        if (code != 300) return false;
        if (ltdIs(pFiler->readStringValue(), u"VALUE")) r.content.m_value.readDxfFields(pFiler);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const ContentFiling& r)
    {
        if (r.content.m_contentType != kValueContent) return;
        pFiler->writeString(300, WzString(u"VALUE"));
        r.content.m_value.writeDxfFields(pFiler);
    }
};

struct ContentCountsField
{
    static void readDwg(WzDbDwgFiler*, ContentFiling& r)
    {
        if (r.pFieldCount) ++*r.pFieldCount;
    }
};

// DWG the count (checked) and the texts; DXF 91 and the texts, each ended
// by its 92 (a text beyond the count announced is 28).
struct ContentAttributes
{
    static void readDwg(WzDbDwgFiler* pFiler, ContentFiling& r)
    {
        const std::uint32_t count = ltdCheckedCount(pFiler, pFiler->readInt32(), kLtdAttributeBits);
        for (std::uint32_t a = 0; a < count; ++a)
        {
            WzCellAttributeValue value;
            AttributeFiling filing(value, std::int32_t(a + 1));
            wzfields::readDwgRows(pFiler, filing, AttributeRows{});
            r.content.m_attributeValues.append(value);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const ContentFiling& r)
    {
        const WzArray<WzCellAttributeValue>& values = r.content.m_attributeValues;
        pFiler->writeInt32(std::int32_t(values.length()));
        for (std::uint32_t a = 0; a < values.length(); ++a)
            wzfields::writeDwgTable(pFiler, AttributeFiling(values[a], std::int32_t(a + 1)), AttributeRows{});
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, ContentFiling& r)
    {
        WzArray<WzCellAttributeValue>& values = r.content.m_attributeValues;
        if (code == 91)
        {
            r.announced = ltdAnnounced(pFiler);
            ltdShrinkTo(values, r.announced);
            return true;
        }
        if (code != 330 && code != 301 && code != 92) return false;
        if (std::int64_t(r.current) >= r.announced) throw WzError_InvalidIndex();
        AttributeFiling filing(ltdSlot(values, r.current), std::int32_t(r.current + 1));
        wzfields::readDxfGroupRows(pFiler, code, filing, AttributeRows{});
        if (code == 92) ++r.current;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const ContentFiling& r)
    {
        const WzArray<WzCellAttributeValue>& values = r.content.m_attributeValues;
        pFiler->writeInt32(91, std::int32_t(values.length()));
        for (std::uint32_t a = 0; a < values.length(); ++a)
            ltdWriteDxf(pFiler, AttributeFiling(values[a], std::int32_t(a + 1)), AttributeRows{});
    }
};

struct ContentFormat
{
    static void readDwg(WzDbDwgFiler* pFiler, ContentFiling& r)
    {
        r.content.formatForWrite().readDwgContentFormat(pFiler);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const ContentFiling& r)
    {
        r.content.format().writeDwgContentFormat(pFiler);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, ContentFiling& r)
    {
        if (code != 300) return false;
        if (ltdIs(pFiler->readStringValue(), u"CONTENTFORMAT")) r.content.formatForWrite().readDxfContentFormat(pFiler);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const ContentFiling& r)
    {
        if (r.content.m_hasContentFormat != 0) r.content.format().writeDxfContentFormat(pFiler);
    }
};


// The rows of WzCellContent.fields.def as one visit.
#define WZ_ROWS ContentRows
#define WZ_ROWS_TABLE "database/tablevalues/tabledata/WzCellContent.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// A content's DXF record after its 302 "CONTENT": the content block and the
// formatted content block, which ends the record. A VALUE marker outside
// the content block is read and dropped.
void ltdReadContent(WzDbDxfFiler* pFiler, WzCellContent& content)
{
    ContentFiling filing(content, nullptr);
    const auto other = [&](int code) {
        if (code != 300 || !ltdIs(pFiler->readStringValue(), u"VALUE")) return;
        WzTableCellValue dropped;
        dropped.readDxfFields(pFiler);
    };
    ltdBeginTags(pFiler, [&](const WzString& tag) {
        if (ltdIs(tag, u"CELLCONTENT_BEGIN"))
        {
            filing.announced = content.m_attributeValues.length();
            filing.current = 0;
        }
        return ltdReadBlock(pFiler, tag, filing, ContentRows{},
                            {{u"CELLCONTENT_BEGIN", u"CELLCONTENT_END", ltdBetween<ContentRows>("kContentBegin", "kContentEnd"), false},
                             {u"FORMATTEDCELLCONTENT_BEGIN", u"FORMATTEDCELLCONTENT_END",
                              ltdBetween<ContentRows>("kFormattedBegin", "kFormattedEnd"), true}}) == 1;
    }, other);
}

// --- cells

// The link state a DXF read gives: 1 is an anchor.
struct CellLinkStateRead
{
    static void after(WzDbDwgFiler*, CellFiling&) {}
    static void after(WzDbDxfFiler*, CellFiling& r)
    {
        r.cell.m_linkState = r.dxfLinkState == 1 ? WzLinkedTableCell::kLinkAnchor : r.dxfLinkState;
    }
};

// DWG the count (checked) and the contents, each through its own table; DXF
// 95 and a 302 "CONTENT" record per content. A read takes the contents the
// markers bring, whatever 95 says.
struct CellContents
{
    static void readDwg(WzDbDwgFiler* pFiler, CellFiling& r)
    {
        r.cell.m_fieldContentCount = 0;
        const std::uint32_t count = ltdCheckedCount(pFiler, pFiler->readInt32(), kLtdContentBits);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            WzCellContent content;
            ContentFiling filing(content, &r.cell.m_fieldContentCount);
            wzfields::readDwgRows(pFiler, filing, ContentRows{});
            r.cell.m_contents.append(content);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const CellFiling& r)
    {
        const WzArray<WzCellContent>& contents = r.cell.m_contents;
        pFiler->writeInt32(std::int32_t(contents.length()));
        for (const WzCellContent& content : contents)
            wzfields::writeDwgTable(pFiler, ContentFiling(content, nullptr), ContentRows{});
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, CellFiling& r)
    {
        if (code != 302) return false;
        if (ltdIs(pFiler->readStringValue(), u"CONTENT"))
        {
            WzCellContent content;
            ltdReadContent(pFiler, content);
            r.cell.m_contents.append(content);
        }
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const CellFiling& r)
    {
        const WzArray<WzCellContent>& contents = r.cell.m_contents;
        pFiler->writeInt32(95, std::int32_t(contents.length()));
        for (const WzCellContent& content : contents)
        {
            pFiler->writeString(302, WzString(u"CONTENT"));
            ltdWriteDxf(pFiler, ContentFiling(content, nullptr), ContentRows{});
        }
    }
};

// DWG the flag; DXF 91 for the flag and, with geometry, 91 again for the
// geometry integer. A DXF read takes its 91s in turn: flag, integer, flag…
struct CellGeometryFlag
{
    static void readDwg(WzDbDwgFiler* pFiler, CellFiling& r) { r.cell.m_hasGeometry = pFiler->readInt32(); }
    static void writeDwg(WzDbDwgFiler* pFiler, const CellFiling& r) { pFiler->writeInt32(r.cell.m_hasGeometry); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, CellFiling& r)
    {
        if (code != 91) return false;
        (r.nextIsFlag ? r.cell.m_hasGeometry : r.cell.m_geometryValue91) = pFiler->readInt32();
        r.nextIsFlag = !r.nextIsFlag;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const CellFiling& r)
    {
        pFiler->writeInt32(91, r.cell.m_hasGeometry);
        if (r.cell.m_hasGeometry != 0) pFiler->writeInt32(91, r.cell.m_geometryValue91);
    }
};

// DWG only: the item count (checked), the geometry reference and the items.
struct CellGeometryItems
{
    static void readDwg(WzDbDwgFiler* pFiler, CellFiling& r)
    {
        const std::uint32_t items = ltdCheckedCount(pFiler, pFiler->readInt32(), kWzTableGeometryItemMinBits);
        r.cell.m_geometryId330 = pFiler->readSoftPointerId();
        for (std::uint32_t i = 0; i < items; ++i)
        {
            WzTableDataGeometryItem item;
            readDwgGeometryItem(pFiler, item);
            r.cell.m_geometryItems.append(item);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const CellFiling& r)
    {
        const WzArray<WzTableDataGeometryItem>& items = r.cell.m_geometryItems;
        pFiler->writeInt32(std::int32_t(items.length()));
        pFiler->writeSoftPointerId(r.cell.m_geometryId330);
        for (const WzTableDataGeometryItem& item : items) writeDwgGeometryItem(pFiler, item);
    }
};


// The rows of WzLinkedTableCell.fields.def as one visit.
#define WZ_ROWS CellRows
#define WZ_ROWS_TABLE "database/tablevalues/tabledata/WzLinkedTableCell.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// A cell's DXF record after its 300 "CELL": the linked, the formatted and
// the table block, which ends the record.
void ltdReadCell(WzDbDxfFiler* pFiler, WzLinkedTableCell& cell)
{
    CellFiling filing(cell);
    ltdBeginTags(pFiler, [&](const WzString& tag) {
        if (ltdIs(tag, u"TABLECELL_BEGIN")) filing.nextIsFlag = true;
        return ltdReadBlock(pFiler, tag, filing, CellRows{},
                            {{u"LINKEDTABLEDATACELL_BEGIN", u"LINKEDTABLEDATACELL_END",
                              ltdBetween<CellRows>("kLinkedBegin", "kLinkedEnd"), false},
                             {u"FORMATTEDTABLEDATACELL_BEGIN", u"FORMATTEDTABLEDATACELL_END",
                              ltdBetween<CellRows>("kFormattedBegin", "kFormattedEnd"), false},
                             {u"TABLECELL_BEGIN", u"TABLECELL_END", ltdBetween<CellRows>("kTableBegin", "kTableEnd"),
                              true}}) == 1;
    }, [](int) {});
}

// --- rows

// A cell read after another shares the formats it holds alike with it (its
// own, and each content's with the content of that place): a row of cells
// formatted alike holds its formats once.
void ltdShareAlikeFormats(WzArray<WzLinkedTableCell>& cells, std::uint32_t index)
{
    if (index == 0 || index >= cells.length()) return;
    const WzLinkedTableCell& before = static_cast<const WzArray<WzLinkedTableCell>&>(cells)[index - 1];
    WzLinkedTableCell& cell = cells[index];
    cell.m_sharedFormat.shareIfAlike(before.m_sharedFormat);
    const std::uint32_t n = std::min(cell.m_contents.length(), before.m_contents.length());
    for (std::uint32_t k = 0; k < n; ++k)
        cell.m_contents[k].m_sharedFormat.shareIfAlike(before.m_contents[k].m_sharedFormat);
}

// DWG the cell count and the cells: a writer files the width of row 0 for
// every row (a shorter row is 28); DXF 90 and a 300 "CELL" record per cell
// (a cell beyond the count announced is 28).
struct RowCells
{
    static void readDwg(WzDbDwgFiler* pFiler, RowFiling& r)
    {
        const std::uint32_t cells = ltdCheckedCount(pFiler, pFiler->readInt32(), kLtdCellBits);
        r.cellsCounted = true;
        for (std::uint32_t c = 0; c < cells; ++c)
        {
            const std::uint32_t at = r.row.m_cells.append();
            r.table.readDwgCell(pFiler, r.row.m_cells[at]);
            ltdShareAlikeFormats(r.row.m_cells, at);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const RowFiling& r)
    {
        const WzArray<WzLinkedTableCell>& cells = r.row.m_cells;
        const std::uint32_t width = std::uint32_t(r.table.numColumns());
        if (cells.length() < width) throw WzError_InvalidIndex();
        pFiler->writeInt32(std::int32_t(width));
        for (std::uint32_t c = 0; c < width; ++c) r.table.writeDwgCell(pFiler, cells[c]);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, RowFiling& r)
    {
        if (code == 90)
        {
            r.announced = ltdAnnounced(pFiler);
            ltdShrinkTo(r.row.m_cells, r.announced);
            return true;
        }
        if (code != 300) return false;
        if (ltdIs(pFiler->readStringValue(), u"CELL"))
        {
            const std::uint32_t at = ltdNextIndex(r.next, r.announced);
            ltdReadCell(pFiler, ltdSlot(r.row.m_cells, at));
            ltdShareAlikeFormats(r.row.m_cells, at);
        }
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const RowFiling& r)
    {
        const WzArray<WzLinkedTableCell>& cells = r.row.m_cells;
        pFiler->writeInt32(90, std::int32_t(cells.length()));
        for (const WzLinkedTableCell& cell : cells)
        {
            pFiler->writeString(300, WzString(u"CELL"));
            ltdWriteDxf(pFiler, CellFiling(cell), CellRows{});
        }
    }
};


// The rows of WzLinkedTableRow.fields.def as one visit.
#define WZ_ROWS RowRows
#define WZ_ROWS_TABLE "database/tablevalues/tabledata/WzLinkedTableRow.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// A row's DXF record after its 301 "ROW": its begin group, the linked
// block's groups up to the first begin tag, then the formatted and the
// table block, which ends the record.
void ltdReadRow(WzDbDxfFiler* pFiler, const WzDbLinkedTableDataImpl& table, WzLinkedTableRow& row)
{
    if (!ltdEnter(pFiler, u"LINKEDTABLEDATAROW_BEGIN")) return;
    RowFiling filing(table, row);
    // 309 "LINKEDTABLEDATAROW_END" goes to no rank.
    const auto other = [&](int code) { ltdBlockGroup(pFiler, code, filing, RowRows{}, ltdBetween<RowRows>("kLinkedBegin", "kLinkedEnd")); };
    ltdBeginTags(pFiler, [&](const WzString& tag) {
        return ltdReadBlock(pFiler, tag, filing, RowRows{},
                            {{u"FORMATTEDTABLEDATAROW_BEGIN", u"FORMATTEDTABLEDATAROW_END",
                              ltdBetween<RowRows>("kFormattedBegin", "kFormattedEnd"), false},
                             {u"TABLEROW_BEGIN", u"TABLEROW_END", ltdBetween<RowRows>("kTableBegin", "kTableEnd"), true}}) == 1;
    }, other);
}

// --- columns


// The rows of WzLinkedTableColumn.fields.def as one visit.
#define WZ_ROWS ColumnRows
#define WZ_ROWS_TABLE "database/tablevalues/tabledata/WzLinkedTableColumn.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// A column's DXF record after its 300 "COLUMN": the linked, the formatted
// and the table block, which ends the record. The formatted block holds the
// table format's begin group directly after its marker; a block without
// the marker is left unread, and the column's table block still follows.
void ltdReadColumn(WzDbDxfFiler* pFiler, WzLinkedTableColumn& column)
{
    ColumnFiling filing(column);
    ltdBeginTags(pFiler, [&](const WzString& tag) {
        if (ltdIs(tag, u"FORMATTEDTABLEDATACOLUMN_BEGIN"))
        {
            if (ltdAtEnd(pFiler)) return true;
            if (pFiler->nextGroupCode() != 300)
            {
                pFiler->pushBackGroup();
                return false;
            }
            if (!ltdIs(pFiler->readStringValue(), ColumnFiling::kFormatMarker)) return false;
            ltdBlock(pFiler, u"FORMATTEDTABLEDATACOLUMN_END", [&](int c) {
                if (c == 1 && ltdIs(pFiler->readStringValue(), u"TABLEFORMAT_BEGIN"))
                    column.m_format.readDxfTableFormat(pFiler);
            });
            return false;
        }
        return ltdReadBlock(pFiler, tag, filing, ColumnRows{},
                            {{u"LINKEDTABLEDATACOLUMN_BEGIN", u"LINKEDTABLEDATACOLUMN_END",
                              ltdBetween<ColumnRows>("kLinkedBegin", "kLinkedEnd"), false},
                             {u"TABLECOLUMN_BEGIN", u"TABLECOLUMN_END", ltdBetween<ColumnRows>("kTableBegin", "kTableEnd"),
                              true}}) == 1;
    }, [](int) {});
}

// --- the data block

// DWG the count (checked) and the columns; DXF 90 and a 300 "COLUMN" record
// per column (a column beyond the count announced is 28).
struct TableColumns
{
    static void readDwg(WzDbDwgFiler* pFiler, TableFiling& r)
    {
        const std::uint32_t columns = ltdCheckedCount(pFiler, pFiler->readInt32(), kLtdColumnBits);
        r.t.m_columns.setLogicalLength(0);
        for (std::uint32_t c = 0; c < columns; ++c)
        {
            WzLinkedTableColumn column;
            ColumnFiling filing(column);
            wzfields::readDwgRows(pFiler, filing, ColumnRows{});
            r.t.m_columns.append(column);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const TableFiling& r)
    {
        const WzArray<WzLinkedTableColumn>& columns = r.t.m_columns;
        pFiler->writeInt32(std::int32_t(columns.length()));
        for (const WzLinkedTableColumn& column : columns)
            wzfields::writeDwgTable(pFiler, ColumnFiling(column), ColumnRows{});
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, TableFiling& r)
    {
        if (code == 90)
        {
            r.columnsAnnounced = ltdAnnounced(pFiler);
            ltdShrinkTo(r.t.m_columns, r.columnsAnnounced);
            return true;
        }
        if (code != 300) return false;
        if (ltdIs(pFiler->readStringValue(), u"COLUMN"))
            ltdReadColumn(pFiler, ltdSlot(r.t.m_columns, ltdNextIndex(r.nextColumn, r.columnsAnnounced)));
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const TableFiling& r)
    {
        const WzArray<WzLinkedTableColumn>& columns = r.t.m_columns;
        pFiler->writeInt32(90, std::int32_t(columns.length()));
        for (const WzLinkedTableColumn& column : columns)
        {
            pFiler->writeString(300, WzString(u"COLUMN"));
            ltdWriteDxf(pFiler, ColumnFiling(column), ColumnRows{});
        }
    }
};

// DWG the count (checked) and the rows; DXF 91 and a 301 "ROW" record per
// row (a row beyond the count announced is 28).
struct TableRows
{
    static void readDwg(WzDbDwgFiler* pFiler, TableFiling& r)
    {
        const std::uint32_t rows = ltdCheckedCount(pFiler, pFiler->readInt32(), kLtdRowBits);
        r.t.m_rows.setLogicalLength(0);
        for (std::uint32_t i = 0; i < rows; ++i)
        {
            WzLinkedTableRow& row = r.t.m_rows[r.t.m_rows.append()];
            RowFiling filing(r.t, row);
            try
            {
                wzfields::readDwgRows(pFiler, filing, RowRows{});
            }
            catch (...)
            {
                // The cell count comes before the row: a row refused there
                // was never read and is not kept.
                if (!filing.cellsCounted) r.t.m_rows.removeLast();
                throw;
            }
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const TableFiling& r)
    {
        const WzArray<WzLinkedTableRow>& rows = r.t.m_rows;
        pFiler->writeInt32(std::int32_t(rows.length()));
        for (const WzLinkedTableRow& row : rows) wzfields::writeDwgTable(pFiler, RowFiling(r.t, row), RowRows{});
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, TableFiling& r)
    {
        if (code == 91)
        {
            r.rowsAnnounced = ltdAnnounced(pFiler);
            ltdShrinkTo(r.t.m_rows, r.rowsAnnounced);
            return true;
        }
        if (code != 301) return false;
        if (ltdIs(pFiler->readStringValue(), u"ROW"))
            ltdReadRow(pFiler, r.t, ltdSlot(r.t.m_rows, ltdNextIndex(r.nextRow, r.rowsAnnounced)));
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const TableFiling& r)
    {
        const WzArray<WzLinkedTableRow>& rows = r.t.m_rows;
        pFiler->writeInt32(91, std::int32_t(rows.length()));
        for (const WzLinkedTableRow& row : rows)
        {
            pFiler->writeString(301, WzString(u"ROW"));
            ltdWriteDxf(pFiler, RowFiling(r.t, row), RowRows{});
        }
    }
};

// The owned field objects, gathered from the field contents before they are
// written. Through the table entity's record (with the strings) a file
// filer before 2013, and the filers that are not file, deep clone or
// wblock clone filers, write none.
struct TableFieldIds
{
    static void readDwg(WzDbDwgFiler* pFiler, TableFiling& r)
    {
        const std::int32_t count = pFiler->readInt32();
        if (count < 0) throw WzError_DwgObjectImproperlyRead();
        r.t.m_fieldIds.setLogicalLength(0);
        for (std::int32_t i = 0; i < count; ++i) r.t.m_fieldIds.append(pFiler->readHardOwnershipId());
        // The ids end the block: rows of unequal length are completed now
        // (a DXF read does so at its end).
        r.t.makeRectangularAfterRead(pFiler);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const TableFiling& r)
    {
        r.t.collectFieldIds();
        const WzDbFiler::Kind kind = pFiler->kind();
        const bool withIds = (pFiler->fileVersion() > dwgCode(WzDwgVersion::AC1024) && kind == WzDbFiler::FileFiler) ||
                             !r.withStrings || kind == WzDbFiler::DeepCloneFiler ||
                             kind == WzDbFiler::WblockCloneFiler;
        const WzDbObjectIdArray& ids = r.t.m_fieldIds;
        const std::uint32_t count = withIds ? ids.length() : 0;
        pFiler->writeInt32(std::int32_t(count));
        for (std::uint32_t i = 0; i < count; ++i) pFiler->writeHardOwnershipId(ids[i]);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, TableFiling& r)
    {
        if (code == 92)
        {
            r.idsAnnounced = ltdAnnounced(pFiler);
            ltdShrinkTo(r.t.m_fieldIds, r.idsAnnounced);
            return true;
        }
        if (code != 360) return false;
        ltdSlot(r.t.m_fieldIds, ltdNextIndex(r.nextId, r.idsAnnounced)) = pFiler->readObjectId();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const TableFiling& r)
    {
        r.t.collectFieldIds();
        const WzDbObjectIdArray& ids = r.t.m_fieldIds;
        pFiler->writeInt32(92, std::int32_t(ids.length()));
        for (const WzDbObjectId& id : ids) pFiler->writeObjectId(360, id);
    }
};

// The rows of WzDbLinkedTableData.fields.def as one visit.
#define WZ_ROWS TableRowsOfData
#define WZ_ROWS_TABLE "database/tablevalues/tabledata/WzDbLinkedTableData.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// --- the formatted layer

struct FormattedLinkedData
{
    static void readDwg(WzDbDwgFiler* pFiler, FormattedFiling& r) { r.t.readDwgData(pFiler, true); }
    static void writeDwg(WzDbDwgFiler* pFiler, const FormattedFiling& r) { r.t.writeDwgData(pFiler, true); }
};

struct FormattedTableFormat
{
    static void readDwg(WzDbDwgFiler* pFiler, FormattedFiling& r) { r.t.m_tableFormat.readDwg(pFiler); }
    static void writeDwg(WzDbDwgFiler* pFiler, const FormattedFiling& r) { r.t.m_tableFormat.writeDwg(pFiler); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, FormattedFiling& r)
    {
        if (code != 300) return false;
        if (ltdIs(pFiler->readStringValue(), u"TABLEFORMAT")) ltdReadTableFormatBlock(pFiler, r.t.m_tableFormat);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const FormattedFiling& r)
    {
        ltdWriteTableFormatBlock(pFiler, u"TABLEFORMAT", r.t.m_tableFormat);
    }
};

// DWG the count (checked) and the ranges; DXF 90 and the ranges' groups. A
// DXF read keeps the ranges as they come: 90 only truncates, each 94 ends a
// range.
struct FormattedMergedRanges
{
    static void readDwg(WzDbDwgFiler* pFiler, FormattedFiling& r)
    {
        const std::uint32_t count = ltdCheckedCount(pFiler, pFiler->readInt32(), kLtdRangeBits);
        r.t.m_mergedRanges.setLogicalLength(0);
        for (std::uint32_t i = 0; i < count; ++i)
        {
            WzCellRange range;
            RangeFiling filing(range);
            wzfields::readDwgRows(pFiler, filing, RangeRows{});
            r.t.m_mergedRanges.append(range);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const FormattedFiling& r)
    {
        const WzArray<WzCellRange>& ranges = r.t.m_mergedRanges;
        pFiler->writeInt32(std::int32_t(ranges.length()));
        for (const WzCellRange& range : ranges) wzfields::writeDwgTable(pFiler, RangeFiling(range), RangeRows{});
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, FormattedFiling& r)
    {
        if (code == 90)
        {
            ltdShrinkTo(r.t.m_mergedRanges, ltdAnnounced(pFiler));
            return true;
        }
        if (code < 91 || code > 94) return false;
        RangeFiling filing(ltdSlot(r.t.m_mergedRanges, r.currentRange));
        wzfields::readDxfGroupRows(pFiler, code, filing, RangeRows{});
        if (code == 94) ++r.currentRange;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const FormattedFiling& r)
    {
        const WzArray<WzCellRange>& ranges = r.t.m_mergedRanges;
        pFiler->writeInt32(90, std::int32_t(ranges.length()));
        for (const WzCellRange& range : ranges) ltdWriteDxf(pFiler, RangeFiling(range), RangeRows{});
    }
};

// The rows of WzDbFormattedTableData.fields.def as one visit.
#define WZ_ROWS FormattedRows
#define WZ_ROWS_TABLE "database/tablevalues/tabledata/WzDbFormattedTableData.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace linked_table_filing1
} // namespace

using namespace linked_table_filing1;

void WzCustomDataItem::readDwg(WzDbDwgFiler* pFiler)
{
    ItemFiling filing(*this);
    wzfields::readDwgRows(pFiler, filing, ItemRows{});
}

void WzCustomDataItem::writeDwg(WzDbDwgFiler* pFiler) const
{
    wzfields::writeDwgTable(pFiler, ItemFiling(*this), ItemRows{});
}

void WzDbLinkedTableDataImpl::readDwgContentFormat(WzDbDwgFiler* pFiler, WzCellContent& content)
{
    content.m_hasContentFormat = pFiler->readInt16();
    if (content.m_hasContentFormat != 0) content.formatForWrite().readDwgContentFormat(pFiler);
}

void WzDbLinkedTableDataImpl::writeDwgContentFormat(WzDbDwgFiler* pFiler, const WzCellContent& content)
{
    pFiler->writeInt16(std::int16_t(content.m_hasContentFormat));
    if (content.m_hasContentFormat != 0) content.format().writeDwgContentFormat(pFiler);
}

void WzDbLinkedTableDataImpl::readDwgCell(WzDbDwgFiler* pFiler, WzLinkedTableCell& cell)
{
    CellFiling filing(cell);
    wzfields::readDwgRows(pFiler, filing, CellRows{});
}

void WzDbLinkedTableDataImpl::writeDwgCell(WzDbDwgFiler* pFiler, const WzLinkedTableCell& cell) const
{
    wzfields::writeDwgTable(pFiler, CellFiling(cell), CellRows{});
}

void WzDbLinkedTableDataImpl::readDwgData(WzDbDwgFiler* pFiler, bool withLinkedDataStrings)
{
    TableFiling filing(*this, withLinkedDataStrings);
    wzfields::readDwgRows(pFiler, filing, TableRowsOfData{});
}

void WzDbLinkedTableDataImpl::writeDwgData(WzDbDwgFiler* pFiler, bool withLinkedDataStrings)
{
    wzfields::writeDwgTable(pFiler, TableFiling(*this, withLinkedDataStrings), TableRowsOfData{});
}

void WzDbLinkedTableDataImpl::readFormattedDwgData(WzDbDwgFiler* pFiler, bool withLinkedData)
{
    FormattedFiling filing(*this, withLinkedData);
    wzfields::readDwgRows(pFiler, filing, FormattedRows{});
}

void WzDbLinkedTableDataImpl::writeFormattedDwgData(WzDbDwgFiler* pFiler, bool withLinkedData)
{
    wzfields::writeDwgTable(pFiler, FormattedFiling(*this, withLinkedData), FormattedRows{});
}

void WzDbLinkedTableDataImpl::readDwgContentData(WzDbDwgFiler* pFiler, bool withFormattedData)
{
    if (withFormattedData) readFormattedDwgData(pFiler, true);
    m_tableStyleId = pFiler->readHardPointerId();
}

void WzDbLinkedTableDataImpl::writeDwgContentData(WzDbDwgFiler* pFiler, bool withFormattedData)
{
    if (withFormattedData) writeFormattedDwgData(pFiler, true);
    pFiler->writeHardPointerId(m_tableStyleId);
}

void WzDbLinkedTableDataImpl::readDataMapBlock(WzDbDxfFiler* pFiler, WzCustomDataItemArray& items)
{
    if (!ltdEnter(pFiler, u"DATAMAP_BEGIN")) return;
    std::int64_t announced = items.length();
    std::uint32_t current = 0;
    ltdBlock(pFiler, u"DATAMAP_END", [&](int c) {
        if (c == 90)
        {
            announced = ltdAnnounced(pFiler);
            ltdShrinkTo(items, announced);
        }
        else if (c == 300)
        {
            if (std::int64_t(current) >= announced) throw WzError_InvalidIndex();
            ItemFiling filing(ltdSlot(items, current));
            wzfields::readDxfGroupRows(pFiler, c, filing, ItemRows{});
        }
        else if (c == 301 && ltdIs(pFiler->readStringValue(), u"DATAMAP_VALUE"))
        {
            // The value marker ends an item.
            if (std::int64_t(current) >= announced) throw WzError_InvalidIndex();
            ltdSlot(items, current).m_value.readDxfFields(pFiler);
            ++current;
        }
    });
}

void WzDbLinkedTableDataImpl::writeDataMapBlock(WzDbDxfFiler* pFiler, const WzCustomDataItemArray& items)
{
    pFiler->writeString(1, WzString(u"DATAMAP_BEGIN"));
    pFiler->writeInt32(90, std::int32_t(items.length()));
    for (const WzCustomDataItem& item : items) ltdWriteDxf(pFiler, ItemFiling(item), ItemRows{});
    pFiler->writeString(309, WzString(u"DATAMAP_END"));
}

void WzDbLinkedTableDataImpl::readDxfData(WzDbDxfFiler* pFiler)
{
    TableFiling filing(*this, false);
    while (!ltdAtEnd(pFiler)) wzfields::readDxfGroupRows(pFiler, pFiler->nextGroupCode(), filing, TableRowsOfData{});
    makeRectangularAfterRead(pFiler);
}

void WzDbLinkedTableDataImpl::writeDxfData(WzDbDxfFiler* pFiler)
{
    ltdWriteDxf(pFiler, TableFiling(*this, false), TableRowsOfData{});
}

void WzDbLinkedTableDataImpl::readFormattedDxfData(WzDbDxfFiler* pFiler)
{
    FormattedFiling filing(*this, false);
    while (!ltdAtEnd(pFiler)) wzfields::readDxfGroupRows(pFiler, pFiler->nextGroupCode(), filing, FormattedRows{});
}

void WzDbLinkedTableDataImpl::writeFormattedDxfData(WzDbDxfFiler* pFiler) const
{
    ltdWriteDxf(pFiler, FormattedFiling(*this, false), FormattedRows{});
}
