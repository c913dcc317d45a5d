// The cell formats are filed from field tables (the `*.fields.def` files
// beside this one): the table format with its margins and grid lines, the
// content format and the identity of a named style. Each DXF block is read
// to its 309 group, its groups offered to the rows of its own table; groups
// no row takes are passed over. Cell formats never refused a number, so
// the values are taken as they come.

#include "database/misc/WzCellStyle.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "runtime/errors/WzError.h"

namespace
{
namespace cell_style_filing
{
WzCmColor cellColorOfMethod(std::uint8_t method)
{
    WzCmColor c;
    c.setColorMethod(method);
    return c;
}

// An index colour outside 0..257 becomes by layer.
void cellNormaliseIndex(WzCmColor& color)
{
    if (color.isByACI() && (color.color() & 0xFFFFu) > 257) color.setColorIndex(256);
}

// A count read from a file: negative, or more entries of at least minBits
// each than the data left holds, is damage (83). Filers that are no bit
// stream carry data the system wrote itself.
void cellCheckCount(WzDbDwgFiler* pFiler, std::int32_t count, std::uint64_t minBits)
{
    if (count < 0) throw WzError_DwgObjectImproperlyRead();
    if (std::uint64_t(count) * minBits > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
}

bool cellTextIs(WzDbDxfFiler* pFiler, const char16_t* text)
{
    return pFiler->readStringValue() == WzString(text);
}

// The begin group of an inner block: false (block skipped, the group left
// for the caller) when the next group is no 1, or a 1 with another text.
bool cellEnterBlock(WzDbDxfFiler* pFiler, const char16_t* beginText)
{
    if (pFiler->isAtEndOfData()) return false;
    if (pFiler->nextGroupCode() != 1)
    {
        pFiler->pushBackGroup();
        return false;
    }
    return cellTextIs(pFiler, beginText);
}

// The records the tables are expanded for: they report against no object
// and take the numbers as they come. Writers hand them what they file and
// change nothing.
struct ContentFormatFiling
{
    static constexpr bool kChecksItsNumbers = true;
    explicit ContentFormatFiling(const WzContentFormat& format) : f(const_cast<WzContentFormat&>(format)) {}
    WzContentFormat& f;
    // The texts of the DXF block.
    static constexpr const char16_t* kMarker = u"CONTENTFORMAT";
    static constexpr const char16_t* kBegin = u"CONTENTFORMAT_BEGIN";
    static constexpr const char16_t* kEnd = u"CONTENTFORMAT_END";
    const WzDbObjectImpl* filedObject() const noexcept { return nullptr; }
};

struct GridFiling
{
    static constexpr bool kChecksItsNumbers = true;
    explicit GridFiling(const WzGridFormat& grid) : g(const_cast<WzGridFormat&>(grid)) {}
    WzGridFormat& g;
    // The texts of the DXF block.
    static constexpr const char16_t* kMarker = u"GRIDFORMAT";
    static constexpr const char16_t* kBegin = u"GRIDFORMAT_BEGIN";
    static constexpr const char16_t* kEnd = u"GRIDFORMAT_END";
    const WzDbObjectImpl* filedObject() const noexcept { return nullptr; }
};

struct CellStyleFiling
{
    static constexpr bool kChecksItsNumbers = true;
    explicit CellStyleFiling(const WzCellStyle& style) : s(const_cast<WzCellStyle&>(style)) {}
    WzCellStyle& s;
    // The texts of the DXF blocks: the format, the margins and the style's
    // identity.
    static constexpr const char16_t* kFormatBegin = u"TABLEFORMAT_BEGIN";
    static constexpr const char16_t* kFormatEnd = u"TABLEFORMAT_END";
    static constexpr const char16_t* kMarginMarker = u"MARGIN";
    static constexpr const char16_t* kMarginBegin = u"CELLMARGIN_BEGIN";
    static constexpr const char16_t* kMarginEnd = u"CELLMARGIN_END";
    static constexpr const char16_t* kStyleBegin = u"CELLSTYLE_BEGIN";
    static constexpr const char16_t* kStyleEnd = u"CELLSTYLE_END";
    // The grid kind the last 95 of a DXF read named.
    std::uint32_t currentKind = 0;
    const WzDbObjectImpl* filedObject() const noexcept { return nullptr; }
};

// Reads a block's groups up to its 309 group (whatever its text) or the end
// of the data.
template <class R, class Rows> void cellReadBlock(WzDbDxfFiler* pFiler, R& record, Rows rows)
{
    wzfields::DxfGroupReader reader(pFiler, nullptr);
    while (!pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == 309)
        {
            pFiler->readStringValue();
            return;
        }
        reader.setCode(code);
        rows(reader, record);
    }
}

// What a colour row's read leaves: DWG reads an index beyond 257 as by
// layer; a background that has a colour is filled.
struct ContentColorRead
{
    static void after(WzDbDwgFiler*, ContentFormatFiling& r) { cellNormaliseIndex(r.f.m_contentColor); }
    static void after(WzDbDxfFiler*, ContentFormatFiling&) {}
};
struct GridColorRead
{
    static void after(WzDbDwgFiler*, GridFiling& r) { cellNormaliseIndex(r.g.m_color); }
    static void after(WzDbDxfFiler*, GridFiling&) {}
};
struct FormatBackgroundRead
{
    static void after(WzDbDwgFiler*, CellStyleFiling& r)
    {
        cellNormaliseIndex(r.s.m_backgroundColor);
        markFilled(r);
    }
    static void after(WzDbDxfFiler*, CellStyleFiling& r) { markFilled(r); }
    static void markFilled(CellStyleFiling& r)
    {
        if (r.s.m_backgroundColor.colorMethod() != WzCmEntityColor::kNone) r.s.m_backgroundFilled = true;
    }
};

// DWG keeps the value read; DXF reads it as a switch; both write 1 or 0.
struct GridInvisible
{
    static void readDwg(WzDbDwgFiler* pFiler, GridFiling& r) { r.g.m_invisible = pFiler->readInt32(); }
    static void writeDwg(WzDbDwgFiler* pFiler, const GridFiling& r)
    {
        pFiler->writeInt32(r.g.m_invisible != 0 ? 1 : 0);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, GridFiling& r)
    {
        if (code != 93) return false;
        r.g.m_invisible = pFiler->readInt32() != 0 ? 1 : 0;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const GridFiling& r)
    {
        pFiler->writeInt32(93, r.g.m_invisible != 0 ? 1 : 0);
    }
};

// The rows of WzContentFormat.fields.def as one visit.
#define WZ_ROWS ContentFormatRows
#define WZ_ROWS_TABLE "database/misc/WzContentFormat.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The rows of WzGridFormat.fields.def as one visit.
#define WZ_ROWS GridRows
#define WZ_ROWS_TABLE "database/misc/WzGridFormat.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The rows of WzCellMargins.fields.def as one visit.
#define WZ_ROWS MarginRows
#define WZ_ROWS_TABLE "database/misc/WzCellMargins.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The rows of WzCellStyleIdentity.fields.def as one visit.
#define WZ_ROWS IdentityRows
#define WZ_ROWS_TABLE "database/misc/WzCellStyleIdentity.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// Offers a group only to the row of one rank: the n-th 40 of the margin
// block to the n-th margin.
template <class V> class OneRank
{
public:
    OneRank(V& inner, int rank) : m_inner(inner), m_rank(rank) {}
    template <class Dwg, class Dxf, class When, class T, class Cond>
    void field(When when, int groupCode, int rank, T& member, Cond cond)
    {
        if (rank == m_rank) m_inner.template field<Dwg, Dxf>(when, groupCode, rank, member, cond);
    }
    template <class Step, class When, class R> void step(When, int, R&) {}

private:
    V& m_inner;
    int m_rank;
};

// The content format's DXF block after its marker.
void readContentFormatBlock(WzDbDxfFiler* pFiler, WzContentFormat& format)
{
    if (!cellEnterBlock(pFiler, u"CONTENTFORMAT_BEGIN")) return;
    ContentFormatFiling filing(format);
    cellReadBlock(pFiler, filing, ContentFormatRows{});
}

// The content format in its place: DWG its eleven items, DXF its block after
// a 300 "CONTENTFORMAT" (a 300 with another text is passed over).
struct FormatContent
{
    static void readDwg(WzDbDwgFiler* pFiler, CellStyleFiling& r) { r.s.readDwgContentFormat(pFiler); }
    static void writeDwg(WzDbDwgFiler* pFiler, const CellStyleFiling& r) { r.s.writeDwgContentFormat(pFiler); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, CellStyleFiling& r)
    {
        if (code != 300) return false;
        if (cellTextIs(pFiler, u"CONTENTFORMAT")) readContentFormatBlock(pFiler, r.s);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const CellStyleFiling& r)
    {
        if (r.s.m_hasData != 0) r.s.writeDxfContentFormat(pFiler);
    }
};

// DWG the six margins when they are the format's own (1); DXF the margin
// block after a 301 "MARGIN", written when they are not 0.
struct FormatMargins
{
    static void readDwg(WzDbDwgFiler* pFiler, CellStyleFiling& r) { wzfields::readDwgRows(pFiler, r, MarginRows{}); }
    static void writeDwg(WzDbDwgFiler* pFiler, const CellStyleFiling& r)
    {
        wzfields::writeDwgTable(pFiler, r, MarginRows{});
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, CellStyleFiling& r)
    {
        if (code != 301) return false;
        if (cellTextIs(pFiler, u"MARGIN") && cellEnterBlock(pFiler, u"CELLMARGIN_BEGIN"))
        {
            // The margins' rows follow one another from the first one's rank.
            constexpr int kFirstMarginRank = MarginRows::dxfRankOf("s.m_margins[0]");
            static_assert(MarginRows::dxfRankOf("s.m_margins[5]") == kFirstMarginRank + 5);
            wzfields::DxfGroupReader reader(pFiler, nullptr);
            int next = 0;
            while (!pFiler->isAtEndOfData())
            {
                const int group = pFiler->nextGroupCode();
                if (group == 309)
                {
                    pFiler->readStringValue();
                    break;
                }
                if (group != 40 || next == WzCellStyle::kMarginCount) continue;
                reader.setCode(group);
                OneRank<wzfields::DxfGroupReader> window(reader, kFirstMarginRank + next++);
                MarginRows{}(window, r);
            }
        }
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const CellStyleFiling& r)
    {
        if (r.s.m_hasData != 0 && r.s.m_marginOverride != 0)
            wzfields::writeDxfTable(pFiler, r, MarginRows{}, MarginRows::kDxfRanks);
    }
};

// DWG the count of grid lines present (checked: each entry holds at least
// its kind, two bits) and the entries, each kept in the line of its kind;
// DXF 94, then per line its 95 kind and block.
struct FormatGrids
{
    static void readDwg(WzDbDwgFiler* pFiler, CellStyleFiling& r)
    {
        const std::int32_t count = pFiler->readInt32();
        cellCheckCount(pFiler, count, 2);
        for (std::int32_t i = 0; i < count; ++i)
        {
            WzGridFormat read;
            GridFiling filing(read);
            wzfields::readDwgRows(pFiler, filing, GridRows{});
            if (read.m_gridKind == 0) continue;
            if (WzGridFormat* pEntry = r.s.findGridFormat(read.m_gridKind))
            {
                *pEntry = read;
                pEntry->m_present = true;
            }
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const CellStyleFiling& r)
    {
        pFiler->writeInt32(presentCount(r.s));
        for (const WzGridFormat& g : r.s.m_gridFormats)
            if (g.m_present) wzfields::writeDwgTable(pFiler, GridFiling(g), GridRows{});
    }
    // A block whose kind names no line is read and dropped; the line it
    // names is present even when the block is missing.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, CellStyleFiling& r)
    {
        if (code == 95)
        {
            r.currentKind = pFiler->readUInt32();
            return true;
        }
        if (code != 302) return false;
        if (cellTextIs(pFiler, u"GRIDFORMAT"))
        {
            WzGridFormat dropped;
            WzGridFormat* pEntry = r.s.findGridFormat(r.currentKind);
            if (pEntry) pEntry->m_present = true;
            if (cellEnterBlock(pFiler, u"GRIDFORMAT_BEGIN"))
            {
                GridFiling filing(pEntry ? *pEntry : dropped);
                cellReadBlock(pFiler, filing, GridRows{});
            }
        }
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const CellStyleFiling& r)
    {
        if (r.s.m_hasData == 0) return;
        pFiler->writeInt32(94, presentCount(r.s));
        for (const WzGridFormat& g : r.s.m_gridFormats)
        {
            if (!g.m_present) continue;
            pFiler->writeUInt32(95, g.m_gridKind);
            wzfields::writeDxfTable(pFiler, GridFiling(g), GridRows{}, GridRows::kDxfRanks);
        }
    }
    static std::int32_t presentCount(const WzCellStyle& s)
    {
        std::int32_t present = 0;
        for (const WzGridFormat& g : s.m_gridFormats) present += g.m_present ? 1 : 0;
        return present;
    }
};

// The rows of WzCellStyle.fields.def as one visit.
#define WZ_ROWS TableFormatRows
#define WZ_ROWS_TABLE "database/misc/WzCellStyle.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace cell_style_filing
} // namespace

namespace csf = cell_style_filing;

WzGridFormat::WzGridFormat() : m_color(csf::cellColorOfMethod(WzCmEntityColor::kByBlock)) {}

WzContentFormat::WzContentFormat() : m_contentColor(csf::cellColorOfMethod(WzCmEntityColor::kByBlock)) {}

WzCellStyle::WzCellStyle() : m_backgroundColor(csf::cellColorOfMethod(WzCmEntityColor::kNone))
{
    for (int i = 0; i < kGridCount; ++i) m_gridFormats[i].m_gridKind = 1u << i;
}

int gridKindIndex(std::uint32_t kind)
{
    for (int i = 0; i < WzCellStyle::kGridCount; ++i)
        if (kind == 1u << i) return i;
    return -1;
}

WzGridFormat* WzCellStyle::findGridFormat(std::uint32_t kind)
{
    for (WzGridFormat& g : m_gridFormats)
        if (g.m_gridKind == kind) return &g;
    return nullptr;
}

const WzGridFormat* WzCellStyle::findGridFormat(std::uint32_t kind) const
{
    return const_cast<WzCellStyle*>(this)->findGridFormat(kind);
}

// --- DWG ---------------------------------------------------------------------------------

void WzContentFormat::readDwgContentFormat(WzDbDwgFiler* pFiler)
{
    csf::ContentFormatFiling filing(*this);
    wzfields::readDwgRows(pFiler, filing, csf::ContentFormatRows{});
}

void WzContentFormat::writeDwgContentFormat(WzDbDwgFiler* pFiler) const
{
    wzfields::writeDwgTable(pFiler, csf::ContentFormatFiling(*this), csf::ContentFormatRows{});
}

void WzCellStyle::readDwg(WzDbDwgFiler* pFiler)
{
    csf::CellStyleFiling filing(*this);
    wzfields::readDwgRows(pFiler, filing, csf::TableFormatRows{});
}

void WzCellStyle::writeDwg(WzDbDwgFiler* pFiler) const
{
    wzfields::writeDwgTable(pFiler, csf::CellStyleFiling(*this), csf::TableFormatRows{});
}

// --- DXF ---------------------------------------------------------------------------------

void WzContentFormat::readDxfContentFormat(WzDbDxfFiler* pFiler) { csf::readContentFormatBlock(pFiler, *this); }

void WzContentFormat::writeDxfContentFormat(WzDbDxfFiler* pFiler) const
{
    wzfields::writeDxfTable(pFiler, csf::ContentFormatFiling(*this), csf::ContentFormatRows{},
                            csf::ContentFormatRows::kDxfRanks);
}

void WzCellStyle::readDxfTableFormat(WzDbDxfFiler* pFiler)
{
    csf::CellStyleFiling filing(*this);
    csf::cellReadBlock(pFiler, filing, csf::TableFormatRows{});
}

void WzCellStyle::writeDxfTableFormat(WzDbDxfFiler* pFiler) const
{
    wzfields::writeDxfTable(pFiler, csf::CellStyleFiling(*this), csf::TableFormatRows{},
                            csf::TableFormatRows::kDxfRanks);
}

void WzCellStyle::readDxfCellStyle(WzDbDxfFiler* pFiler)
{
    csf::CellStyleFiling filing(*this);
    csf::cellReadBlock(pFiler, filing, csf::IdentityRows{});
}

void WzCellStyle::writeDxfCellStyle(WzDbDxfFiler* pFiler) const
{
    wzfields::writeDxfTable(pFiler, csf::CellStyleFiling(*this), csf::IdentityRows{}, csf::IdentityRows::kDxfRanks);
}
