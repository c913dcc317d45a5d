// The table's DWG fields (from WzDbTable.fields.def) and its DXF groups:
// the older layouts' inline cells, the table-level override blocks and the
// break data of the newer layout.

#include <cmath>

#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/registry/WzDbDatabase.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

using namespace wzcurves;

namespace
{
namespace tablecoding
{
struct BSX {};
struct BL {};
struct BS {};
struct RC {};
struct B {};
struct HH {};
struct HS {};
struct DIR {};
} // namespace tablecoding

// Where the fields of a filer go: the layout by version code and kind.
struct TableFilingContext
{
    int v = 0;
    bool file = false;
    bool newLayout() const { return since(v, WzDwgVersion::R2010); }
    // A filer that is not a file filer keeps the inline cells too, beside
    // the content of the newer layout.
    bool older() const { return !newLayout() || !file; }
    bool newer() const { return newLayout(); }
};

// Numbers of a read that were not finite and took their defaults.
struct TableReadReport
{
    std::uint32_t replaced = 0;
    double finiteOr(double x, double fallback)
    {
        if (std::isfinite(x)) return x;
        ++replaced;
        return fallback;
    }
};

WzAuditInfo* tableFilerAudit(WzDbFiler* pFiler)
{
    WzDbFilerController* pController = pFiler ? pFiler->controller() : nullptr;
    return pController ? pController->auditInfo() : nullptr;
}

void reportReplaced(const WzDbObject* pTable, WzDbFiler* pFiler, const WzDbTableImpl& r, std::uint32_t count)
{
    if (count == 0) return;
    const WzString text(u"Table numbers that are not finite");
    if (WzAuditInfo* pAudit = tableFilerAudit(pFiler))
    {
        pAudit->reportError(const_cast<WzDbObject*>(pTable), text, WzString(u"Set to their defaults."),
                            WzString(u"Set to their defaults."));
        pAudit->errorsFound(std::int32_t(count));
        pAudit->errorsFixed(std::int32_t(count));
        return;
    }
    WzDbDatabase* pDb = pFiler->database() ? pFiler->database() : r.m_pDatabase;
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        pServices->warning(WzString(u"Table: ") + text + u" set to their defaults");
}

// A count read from the record, refused when negative or when its items
// (each at least minBits) cannot fit in what is left.
std::uint32_t tableCheckedCount(WzDbDwgFiler* pFiler, std::int64_t count, std::uint64_t minBits)
{
    if (count < 0 || std::uint64_t(count) * minBits > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
    return std::uint32_t(count);
}

WzGeVector3d tableDirectionOrDefault(const WzGeVector3d& v, TableReadReport& report)
{
    WzGeVector3d unit = v;
    WzGeStatus status = kGeOk;
    if (isFinite(v)) unit.normalize(WzGeSettings::defaultTolerance, status);
    if (!isFinite(v) || status != kGeOk)
    {
        ++report.replaced;
        return WzGeVector3d::kXAxis;
    }
    return unit;
}

// --- the table-level override blocks --------------------------------------------------------------

void readTableOverridesDwg(WzDbDwgFiler* pFiler, WzDbTableImpl& r, TableReadReport& report)
{
    if (!pFiler->readBool())
    {
        r.tableOverrideFlags = r.borderColorOverrideFlags = r.borderLineweightOverrideFlags =
            r.borderVisibilityOverrideFlags = 0;
        r.tableOverrides.clear();
        return;
    }
    const int version = pFiler->fileVersion();
    r.tableOverrideFlags = pFiler->readInt32();
    const std::int32_t word = r.tableOverrideFlags;
    for (int bit = 0; bit < 26; ++bit)
    {
        if (!(word & (1 << bit))) continue;
        const std::int32_t key = bit + 1;
        WzCmColor color;
        if (bit == 0)
            r.setTableOverride(key, WzTableOverrideValue::ofBool(pFiler->readBool()));
        else if (bit == 1)
            r.setTableOverride(key, WzTableOverrideValue::ofBool(true));
        else if (bit == 2 || (bit >= 14 && bit <= 16))
            r.setTableOverride(key, WzTableOverrideValue::ofInt16(pFiler->readInt16()));
        else if (bit == 3 || bit == 4 || (bit >= 20 && bit <= 22))
            r.setTableOverride(key, WzTableOverrideValue::ofDouble(report.finiteOr(pFiler->readDouble(), 0.0)));
        else if ((bit >= 5 && bit <= 7) || (bit >= 11 && bit <= 13))
        {
            color.readDwgFull(pFiler);
            r.setTableOverride(key, WzTableOverrideValue::ofColor(color));
        }
        else if (bit >= 8 && bit <= 10)
            r.setTableOverride(key, WzTableOverrideValue::ofBool(pFiler->readBool()));
        else if (bit >= 17 && bit <= 19)
            r.setTableOverride(key, WzTableOverrideValue::ofId(pFiler->readHardPointerId()));
        else if (bit >= 23 && since(version, WzDwgVersion::R2007))
        {
            const std::int32_t dataType = pFiler->readInt32();
            const std::int32_t unitType = pFiler->readInt32();
            r.setTableOverride(key, WzTableOverrideValue::ofFormat(dataType, unitType, pFiler->readString()));
        }
    }
}

WzTableOverrideValue tableOverrideOf(const WzDbTableImpl& r, std::int32_t key)
{
    const WzTableOverride* o = wzFindTableOverride(r.tableOverrides, key);
    return o ? o->value : WzTableOverrideValue();
}

void writeTableOverridesDwg(WzDbDwgFiler* pFiler, const WzDbTableImpl& r)
{
    const std::int32_t word = r.tableOverrideFlags;
    pFiler->writeBool(word != 0);
    if (word == 0) return;
    const int version = pFiler->fileVersion();
    pFiler->writeInt32(word);
    for (int bit = 0; bit < 26; ++bit)
    {
        if (!(word & (1 << bit))) continue;
        const WzTableOverrideValue v = tableOverrideOf(r, bit + 1);
        if (bit == 0)
            pFiler->writeBool(v.b);
        else if (bit == 1)
            continue;
        else if (bit == 2 || (bit >= 14 && bit <= 16))
            pFiler->writeInt16(v.i16);
        else if (bit == 3 || bit == 4 || (bit >= 20 && bit <= 22))
            pFiler->writeDouble(v.d);
        else if ((bit >= 5 && bit <= 7) || (bit >= 11 && bit <= 13))
            v.color.writeDwgFull(pFiler);
        else if (bit >= 8 && bit <= 10)
            pFiler->writeBool(v.b);
        else if (bit >= 17 && bit <= 19)
            pFiler->writeHardPointerId(v.id);
        else if (bit >= 23 && since(version, WzDwgVersion::R2007))
        {
            pFiler->writeInt32(v.dataType);
            pFiler->writeInt32(v.unitType);
            pFiler->writeString(v.format);
        }
    }
}

enum class TableBorder { Color, Lineweight, Visibility };

void readBorderDwg(WzDbDwgFiler* pFiler, WzDbTableImpl& r, TableBorder kind)
{
    if (!pFiler->readBool()) return;
    const std::int32_t word = pFiler->readInt32();
    switch (kind)
    {
    case TableBorder::Color: r.borderColorOverrideFlags = word; break;
    case TableBorder::Lineweight: r.borderLineweightOverrideFlags = word; break;
    case TableBorder::Visibility: r.borderVisibilityOverrideFlags = word; break;
    }
    for (int i = 0; i < 18; ++i)
    {
        if (!(word & (1 << i))) continue;
        if (kind == TableBorder::Color)
        {
            WzCmColor color;
            color.readDwgFull(pFiler);
            r.setTableOverride(40 + i, WzTableOverrideValue::ofColor(color));
        }
        else if (kind == TableBorder::Lineweight)
            r.setTableOverride(70 + i, WzTableOverrideValue::ofInt16(pFiler->readInt16()));
        else
            r.setTableOverride(100 + i, WzTableOverrideValue::ofBool(pFiler->readInt16() == 0));
    }
}

void writeBorderDwg(WzDbDwgFiler* pFiler, const WzDbTableImpl& r, TableBorder kind)
{
    const std::int32_t word = kind == TableBorder::Color        ? r.borderColorOverrideFlags
                              : kind == TableBorder::Lineweight ? r.borderLineweightOverrideFlags
                                                           : r.borderVisibilityOverrideFlags;
    pFiler->writeBool(word != 0);
    if (word == 0) return;
    pFiler->writeInt32(word);
    for (int i = 0; i < 18; ++i)
    {
        if (!(word & (1 << i))) continue;
        if (kind == TableBorder::Color)
            tableOverrideOf(r, 40 + i).color.writeDwgFull(pFiler);
        else if (kind == TableBorder::Lineweight)
            pFiler->writeInt16(tableOverrideOf(r, 70 + i).i16);
        else
            pFiler->writeInt16(tableOverrideOf(r, 100 + i).b ? 0 : 1);
    }
}

// --- the DWG visitors --------------------------------------------------------------------------------

// Bits a cell record takes at the least: type, edge byte, two bits, two
// 32-bit counts, a double and the overrides bit.
constexpr std::uint64_t kTableMinCellBits = 19;

class TableDwgReader
{
public:
    TableDwgReader(WzDbDwgFiler* pFiler, TableReadReport& report) : m_pFiler(pFiler), m_report(report) {}

    void field(bool when, tablecoding::BSX, std::int32_t& m)
    {
        if (go(when)) m = m_pFiler->readInt16();
    }
    void field(bool when, tablecoding::BL, std::int32_t& m)
    {
        if (go(when)) m = m_pFiler->readInt32();
    }
    void field(bool when, tablecoding::BS, std::int16_t& m)
    {
        if (go(when)) m = m_pFiler->readInt16();
    }
    void field(bool when, tablecoding::RC, std::uint8_t& m)
    {
        if (go(when)) m = m_pFiler->readUInt8();
    }
    void field(bool when, tablecoding::B, bool& m)
    {
        if (go(when)) m = m_pFiler->readBool();
    }
    void field(bool when, tablecoding::HH, WzDbObjectId& m)
    {
        if (go(when)) m = m_pFiler->readHardPointerId();
    }
    void field(bool when, tablecoding::HS, WzDbObjectId& m)
    {
        if (go(when)) m = m_pFiler->readSoftPointerId();
    }
    void field(bool when, tablecoding::DIR, WzGeVector3d& m)
    {
        if (go(when)) m = tableDirectionOrDefault(m_pFiler->readVector3d(), m_report);
    }

    void stepSizes(bool when, WzDbTableImpl& r)
    {
        if (!go(when)) return;
        const std::int32_t columns = m_pFiler->readInt32();
        const std::int32_t rows = m_pFiler->readInt32();
        tableCheckedCount(m_pFiler, columns, 2);
        tableCheckedCount(m_pFiler, rows, 2);
        // Every width and height is a double of two bits at the least.
        tableCheckedCount(m_pFiler, std::int64_t(columns) + std::int64_t(rows), 2);
        // Every cell takes its record: the grid must fit what is left.
        tableCheckedCount(m_pFiler, std::int64_t(rows) * std::int64_t(columns), kTableMinCellBits);
        r.numColumns = columns;
        r.numRows = rows;
        r.columnWidths.clear();
        r.rowHeights.clear();
        for (std::int32_t i = 0; i < columns; ++i) r.columnWidths.append(m_report.finiteOr(m_pFiler->readDouble(), 0.0));
        for (std::int32_t i = 0; i < rows; ++i) r.rowHeights.append(m_report.finiteOr(m_pFiler->readDouble(), 0.0));
    }
    void stepCells(bool when, WzDbTableImpl& r)
    {
        if (!go(when)) return;
        r.resizeLegacyCells(r.numRows, r.numColumns);
        for (std::uint32_t row = 0; row < r.legacyCells.length(); ++row)
            for (std::uint32_t column = 0; column < r.legacyCells[row].length(); ++column)
                r.legacyCells[row][column].readDwg(m_pFiler);
    }
    void stepTableOverrides(bool when, WzDbTableImpl& r)
    {
        if (go(when)) readTableOverridesDwg(m_pFiler, r, m_report);
    }
    void stepBorderColors(bool when, WzDbTableImpl& r)
    {
        if (go(when)) readBorderDwg(m_pFiler, r, TableBorder::Color);
    }
    void stepBorderLineweights(bool when, WzDbTableImpl& r)
    {
        if (go(when)) readBorderDwg(m_pFiler, r, TableBorder::Lineweight);
    }
    void stepBorderVisibility(bool when, WzDbTableImpl& r)
    {
        if (go(when)) readBorderDwg(m_pFiler, r, TableBorder::Visibility);
    }
    void stepKeptObjects(bool, WzDbTableImpl&) {}
    void stepContent(bool when, WzDbTableImpl& r)
    {
        if (!go(when)) return;
        // The content's reader checks its counts against the data left.
        if (!r.content) r.content = WzDbTableContent::createObject();
        WzDbLinkedTableDataImpl::of(r.content.get())->readDwgContentData(m_pFiler, true);
    }
    void stepBreaks(bool when, WzDbTableImpl& r)
    {
        if (!go(when)) return;
        r.hasBreakData = m_pFiler->readInt32();
        if (r.hasBreakData == 0) return;
        r.breakOptions = m_pFiler->readInt32();
        r.breakFlowDirection = m_pFiler->readInt32();
        r.breakSpacing = m_report.finiteOr(m_pFiler->readDouble(), 0.99);
        r.breakReserved1 = m_pFiler->readInt32();
        r.breakReserved2 = m_pFiler->readInt32();
        // A height record: a vector, a double and a 32-bit value.
        const std::uint32_t n = tableCheckedCount(m_pFiler, m_pFiler->readInt32(), 10);
        r.breakHeights.clear();
        for (std::uint32_t i = 0; i < n; ++i)
        {
            WzTableBreakHeight h;
            h.offset = readOffset();
            h.height = m_report.finiteOr(m_pFiler->readDouble(), 0.0);
            h.flags = std::uint32_t(m_pFiler->readInt32());
            r.breakHeights.append(h);
        }
    }
    void stepRowRanges(bool when, WzDbTableImpl& r)
    {
        if (!go(when)) return;
        const std::uint32_t m = tableCheckedCount(m_pFiler, m_pFiler->readInt32(), 10);
        r.breakRowRanges.clear();
        for (std::uint32_t i = 0; i < m; ++i)
        {
            WzTableBreakRowRange range;
            range.offset = readOffset();
            range.firstRow = m_pFiler->readInt32();
            range.lastRow = m_pFiler->readInt32();
            r.breakRowRanges.append(range);
        }
    }

    WzResult result() const noexcept { return m_result; }

private:
    bool go(bool when) const noexcept { return when && m_result == eOk; }
    // A fragment offset; not finite, none.
    WzGeVector3d readOffset()
    {
        const WzGeVector3d offset = m_pFiler->readVector3d();
        if (isFinite(offset)) return offset;
        ++m_report.replaced;
        return WzGeVector3d();
    }
    WzDbDwgFiler* m_pFiler;
    TableReadReport& m_report;
    WzResult m_result = eOk;
};

class TableDwgWriter
{
public:
    explicit TableDwgWriter(WzDbDwgFiler* pFiler) : m_pFiler(pFiler) {}

    void field(bool when, tablecoding::BSX, std::int32_t m)
    {
        if (when) m_pFiler->writeInt16(std::int16_t(m & 0xFFFF));
    }
    void field(bool when, tablecoding::BL, std::int32_t m)
    {
        if (when) m_pFiler->writeInt32(m);
    }
    void field(bool when, tablecoding::BS, std::int16_t m)
    {
        if (when) m_pFiler->writeInt16(m);
    }
    void field(bool when, tablecoding::RC, std::uint8_t m)
    {
        if (when) m_pFiler->writeUInt8(m);
    }
    void field(bool when, tablecoding::B, bool m)
    {
        if (when) m_pFiler->writeBool(m);
    }
    void field(bool when, tablecoding::HH, const WzDbObjectId& m)
    {
        if (when) m_pFiler->writeHardPointerId(m);
    }
    void field(bool when, tablecoding::HS, const WzDbObjectId& m)
    {
        if (when) m_pFiler->writeSoftPointerId(m);
    }
    void field(bool when, tablecoding::DIR, const WzGeVector3d& m)
    {
        if (when) m_pFiler->writeVector3d(m);
    }

    void stepSizes(bool when, const WzDbTableImpl& r)
    {
        if (!when) return;
        // The counts written are those of the arrays and cells written.
        m_pFiler->writeInt32(std::int32_t(r.columnWidths.length()));
        m_pFiler->writeInt32(std::int32_t(r.rowHeights.length()));
        for (double w : r.columnWidths) m_pFiler->writeDouble(w);
        for (double h : r.rowHeights) m_pFiler->writeDouble(h);
    }
    void stepCells(bool when, const WzDbTableImpl& r)
    {
        if (!when) return;
        const std::uint32_t columns = r.columnWidths.length();
        for (std::uint32_t row = 0; row < r.rowHeights.length(); ++row)
            for (std::uint32_t column = 0; column < columns; ++column)
            {
                const bool held = row < r.legacyCells.length() && column < r.legacyCells[row].length();
                (held ? r.legacyCells[row][column] : WzTableLegacyCell()).writeDwg(m_pFiler);
            }
    }
    void stepTableOverrides(bool when, const WzDbTableImpl& r)
    {
        if (when) writeTableOverridesDwg(m_pFiler, r);
    }
    void stepBorderColors(bool when, const WzDbTableImpl& r)
    {
        if (when) writeBorderDwg(m_pFiler, r, TableBorder::Color);
    }
    void stepBorderLineweights(bool when, const WzDbTableImpl& r)
    {
        if (when) writeBorderDwg(m_pFiler, r, TableBorder::Lineweight);
    }
    void stepBorderVisibility(bool when, const WzDbTableImpl& r)
    {
        if (when) writeBorderDwg(m_pFiler, r, TableBorder::Visibility);
    }
    void stepKeptObjects(bool when, const WzDbTableImpl& r)
    {
        if (!when || !m_pFiler->controller()) return;
        if (!r.contentObjectId.isNull()) m_pFiler->addReference(r.contentObjectId, WzDb::kHardPointerRef);
        if (!r.tableGeometryId.isNull()) m_pFiler->addReference(r.tableGeometryId, WzDb::kHardPointerRef);
    }
    void stepContent(bool when, const WzDbTableImpl& r)
    {
        if (!when) return;
        const WzDbTableContentPtr pContent = r.content ? r.content : WzDbTableContent::createObject();
        WzDbLinkedTableDataImpl::of(pContent.get())->writeDwgContentData(m_pFiler, true);
    }
    void stepBreaks(bool when, const WzDbTableImpl& r)
    {
        if (!when) return;
        if (r.hasBreakData == 0)
        {
            m_pFiler->writeInt32(0);
            return;
        }
        m_pFiler->writeInt32(1);
        m_pFiler->writeInt32(r.breakOptions);
        m_pFiler->writeInt32(r.breakFlowDirection);
        m_pFiler->writeDouble(r.breakSpacing);
        m_pFiler->writeInt32(r.breakReserved1);
        m_pFiler->writeInt32(r.breakReserved2);
        m_pFiler->writeInt32(std::int32_t(r.breakHeights.length()));
        for (const WzTableBreakHeight& h : r.breakHeights)
        {
            m_pFiler->writeVector3d(h.offset);
            m_pFiler->writeDouble(h.height);
            m_pFiler->writeInt32(std::int32_t(h.flags));
        }
    }
    void stepRowRanges(bool when, const WzDbTableImpl& r)
    {
        if (!when) return;
        if (r.hasBreakData == 0)
        {
            // One range over the whole table.
            m_pFiler->writeInt32(1);
            m_pFiler->writeVector3d(WzGeVector3d());
            m_pFiler->writeInt32(0);
            m_pFiler->writeInt32(std::int32_t(r.rowHeights.length()) - 1);
            return;
        }
        m_pFiler->writeInt32(std::int32_t(r.breakRowRanges.length()));
        for (const WzTableBreakRowRange& range : r.breakRowRanges)
        {
            m_pFiler->writeVector3d(range.offset);
            m_pFiler->writeInt32(range.firstRow);
            m_pFiler->writeInt32(range.lastRow);
        }
    }

private:
    WzDbDwgFiler* m_pFiler;
};

// The rows of WzDbTable.fields.def as one visit.
template <class V, class R> void visitTableFields(V& visit, R& r, const TableFilingContext& c)
{
#define WZ_TABLE_FIELD(WHEN, CODING, MEMBER) visit.field(bool(WHEN), tablecoding::CODING{}, r.MEMBER);
#define WZ_TABLE_STEP(WHEN, STEP) visit.step##STEP(bool(WHEN), r);
#include "database/table/WzDbTable.fields.def"
#undef WZ_TABLE_STEP
#undef WZ_TABLE_FIELD
}

TableFilingContext tableFilingContextOf(const WzDbFiler* pFiler)
{
    TableFilingContext c;
    c.v = pFiler->fileVersion();
    c.file = pFiler->kind() == WzDbFiler::FileFiler;
    return c;
}
} // namespace

WzResult WzDbTable::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbBlockReference::readDwgFields(pFiler);
    if (result != eOk) return result;
    wzQueueTableSync(this, pFiler);
    auto* r = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(this));
    r->stateFlags &= std::uint8_t(~0x2);
    TableReadReport report;
    TableDwgReader reader(pFiler, report);
    visitTableFields(reader, *r, tableFilingContextOf(pFiler));
    if (r->hasBreakData != 0) r->hasBreakData = 1;
    reportReplaced(this, pFiler, *r, report.replaced);
    return reader.result();
}

void WzDbTable::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    const auto* r = static_cast<const WzDbTableImpl*>(requireReadOpen());
    WzDbBlockReference::writeDwgFields(pFiler);
    TableDwgWriter writer(pFiler);
    visitTableFields(writer, *r, tableFilingContextOf(pFiler));
}

// --- DXF ------------------------------------------------------------------------------------------------

namespace
{
// The first of the bits still pending in the word: its bit is cleared and
// its index answered; -1 when none is.
int takePendingTableBit(std::int32_t& pending, std::initializer_list<int> bits)
{
    for (int bit : bits)
        if (pending & (1 << bit))
        {
            pending &= ~(1 << bit);
            return bit;
        }
    return -1;
}

// The border bit of edge k in the first group (title, header, data) that
// still has a pending bit; -1 when none has.
int takePendingTableEdge(std::int32_t& pending, int k)
{
    for (int g = 0; g < 3; ++g)
    {
        if (!(pending & (0x3F << (6 * g)))) continue;
        const int bit = 6 * g + k;
        if (!(pending & (1 << bit))) return -1;
        pending &= ~(1 << bit);
        return bit;
    }
    return -1;
}

WzCmColor readTableDxfColor(WzDbDxfFiler* pFiler, int offset)
{
    pFiler->pushBackGroup();
    WzCmColor color;
    color.readDxf(pFiler, offset);
    return color;
}

// What the DXF read skipped (counts beyond the grid, cells before the sizes,
// values without a pending flag).
struct TableDxfSkips
{
    std::uint32_t count = 0;
};

void reportSkipped(const WzDbObject* pTable, WzDbDxfFiler* pFiler, const WzDbTableImpl& r, std::uint32_t count)
{
    if (count == 0) return;
    const WzString text(u"Table groups that fit no cell or flag");
    if (WzAuditInfo* pAudit = tableFilerAudit(pFiler))
    {
        pAudit->reportError(const_cast<WzDbObject*>(pTable), text, WzString(u"Skipped."), WzString(u"Skipped."));
        pAudit->errorsFound(std::int32_t(count));
        pAudit->errorsFixed(std::int32_t(count));
        return;
    }
    WzDbDatabase* pDb = pFiler->database() ? pFiler->database() : r.m_pDatabase;
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        pServices->warning(WzString(u"Table: ") + text + u" skipped");
}

} // namespace

WzResult WzDbTable::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbBlockReference::readDxfFields(pFiler);
    if (result != eOk) return result;
    wzQueueTableSync(this, pFiler);
    if (!pFiler->atSubclassData(WzString(u"AcDbTable"))) return eOk;
    auto* r = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(this));
    r->stateFlags &= std::uint8_t(~0x2);
    r->rowHeights.clear();
    r->columnWidths.clear();
    std::int32_t pendingTable = 0, pendingColor = 0, pendingLineweight = 0, pendingVisibility = 0;
    std::int32_t dataType = 0, unitType = 0;
    TableReadReport report;
    TableDxfSkips skips;
    WzDbDatabase* pDb = pFiler->database();
    const auto takeTable = [&](std::initializer_list<int> bits, const WzTableOverrideValue& v) {
        const int bit = takePendingTableBit(pendingTable, bits);
        if (bit < 0)
            ++skips.count;
        else
            r->setTableOverride(bit + 1, v);
    };
    const auto takeBorderColor = [&](std::initializer_list<int> bits, const WzCmColor& color) {
        const int bit = takePendingTableBit(pendingColor, bits);
        if (bit < 0)
            ++skips.count;
        else
            r->setTableOverride(40 + bit, WzTableOverrideValue::ofColor(color));
    };
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        switch (code)
        {
        case 342: r->tableStyleId = pFiler->readObjectId(); break;
        case 343: r->assignBlock(pFiler->readObjectId()); break;
        case 11: r->horizontalDirection = tableDirectionOrDefault(pFiler->readVector3d(), report); break;
        case 90: r->tableValueFlags = pFiler->readInt32(); break;
        case 91: r->numRows = pFiler->readInt32(); break;
        case 92: r->numColumns = pFiler->readInt32(); break;
        case 93: r->tableOverrideFlags = pendingTable = pFiler->readInt32(); break;
        case 94: r->borderColorOverrideFlags = pendingColor = pFiler->readInt32(); break;
        case 95: r->borderLineweightOverrideFlags = pendingLineweight = pFiler->readInt32(); break;
        case 96: r->borderVisibilityOverrideFlags = pendingVisibility = pFiler->readInt32(); break;
        case 280: takeTable({0}, WzTableOverrideValue::ofBool(pFiler->readInt8() != 0)); break;
        case 281: takeTable({1}, WzTableOverrideValue::ofBool(pFiler->readInt8() != 0)); break;
        case 70: takeTable({2}, WzTableOverrideValue::ofInt16(pFiler->readInt16())); break;
        case 40: takeTable({3}, WzTableOverrideValue::ofDouble(report.finiteOr(pFiler->readDouble(), 0.0))); break;
        case 41: takeTable({4}, WzTableOverrideValue::ofDouble(report.finiteOr(pFiler->readDouble(), 0.0))); break;
        case 64:
        {
            const WzCmColor color = readTableDxfColor(pFiler, 2);
            const int bit = takePendingTableBit(pendingTable, {7, 5, 6});
            if (bit >= 0)
                r->setTableOverride(bit + 1, WzTableOverrideValue::ofColor(color));
            else
                takeBorderColor({0, 6, 12}, color);
            break;
        }
        case 63:
        {
            const WzCmColor color = readTableDxfColor(pFiler, 1);
            const int bit = takePendingTableBit(pendingTable, {13, 11, 12});
            if (bit >= 0)
                r->setTableOverride(bit + 1, WzTableOverrideValue::ofColor(color));
            else
                takeBorderColor({3, 9, 15}, color);
            break;
        }
        case 65: takeBorderColor({1, 7, 13}, readTableDxfColor(pFiler, 3)); break;
        case 66: takeBorderColor({2, 8, 14}, readTableDxfColor(pFiler, 4)); break;
        case 68: takeBorderColor({4, 10, 16}, readTableDxfColor(pFiler, 6)); break;
        case 69: takeBorderColor({5, 11, 17}, readTableDxfColor(pFiler, 7)); break;
        case 283: takeTable({10, 8, 9}, WzTableOverrideValue::ofBool(pFiler->readInt8() != 0)); break;
        case 170: takeTable({16, 14, 15}, WzTableOverrideValue::ofInt16(pFiler->readInt16())); break;
        case 7:
        {
            WzDbObjectId style = wzTableTextStyleNamed(pDb, pFiler->readStringValue());
            if (style.isNull() && pDb) style = pDb->firstTextStyleId();
            takeTable({19, 17, 18}, WzTableOverrideValue::ofId(style));
            break;
        }
        case 140:
            takeTable({22, 20, 21}, WzTableOverrideValue::ofDouble(report.finiteOr(pFiler->readDouble(), 0.0)));
            break;
        case 97: dataType = pFiler->readInt32(); break;
        case 98: unitType = pFiler->readInt32(); break;
        case 4:
            takeTable({23, 24, 25}, WzTableOverrideValue::ofFormat(dataType, unitType, pFiler->readStringValue()));
            break;
        case 274:
        case 275:
        case 276:
        case 277:
        case 278:
        case 279:
        {
            const std::int16_t weight = pFiler->readInt16();
            const int bit = takePendingTableEdge(pendingLineweight, code - 274);
            if (bit < 0)
                ++skips.count;
            else
                r->setTableOverride(70 + bit, WzTableOverrideValue::ofInt16(weight));
            break;
        }
        case 284:
        case 285:
        case 286:
        case 287:
        case 288:
        case 289:
        {
            const bool visible = pFiler->readInt8() == 0;
            const int bit = takePendingTableEdge(pendingVisibility, code - 284);
            if (bit < 0)
                ++skips.count;
            else
                r->setTableOverride(100 + bit, WzTableOverrideValue::ofBool(visible));
            break;
        }
        case 141: r->rowHeights.append(report.finiteOr(pFiler->readDouble(), 0.0)); break;
        case 142: r->columnWidths.append(report.finiteOr(pFiler->readDouble(), 0.0)); break;
        case 171:
        {
            // The cells follow, row by row: a grid is sized only when the
            // counts came first, and no larger than the cells that follow
            // can fill (each cell is one 171 group at the least).
            pFiler->pushBackGroup();
            const std::int64_t rows = r->numRows, columns = r->numColumns;
            WzArray<WzTableLegacyCell> cells;
            while (!pFiler->atEndOfSubclass())
            {
                if (pFiler->nextGroupCode() != 171)
                {
                    pFiler->pushBackGroup();
                    break;
                }
                WzTableLegacyCell cell;
                cell.readDxf(pFiler, pFiler->readInt16(), pDb);
                if (std::int64_t(cells.length()) < rows * columns)
                    cells.append(cell);
                else
                    ++skips.count;
            }
            if (rows <= 0 || columns <= 0)
            {
                skips.count += cells.length();
                break;
            }
            // Cells short of the grid keep their defaults, as long as the
            // cells read fill whole rows' worth: a grid the cells cannot
            // fill is not sized beyond them (memory follows the file).
            const std::int64_t read = std::int64_t(cells.length());
            if (read < rows * columns) ++skips.count;
            r->legacyCells.clear();
            if (columns > read)
            {
                r->legacyCells.append(cells);
                break;
            }
            const std::int64_t fullRows = (read + columns - 1) / columns;
            for (std::int64_t row = 0; row < fullRows; ++row)
            {
                WzArray<WzTableLegacyCell> line;
                for (std::int64_t column = 0; column < columns; ++column)
                {
                    const std::int64_t at = row * columns + column;
                    line.append(at < read ? cells[std::uint32_t(at)] : WzTableLegacyCell());
                }
                r->legacyCells.append(line);
            }
            break;
        }
        default: break;
        }
    }
    if (pendingTable != 0 || pendingColor != 0 || pendingLineweight != 0 || pendingVisibility != 0) ++skips.count;
    reportReplaced(this, pFiler, *r, report.replaced);
    reportSkipped(this, pFiler, *r, skips.count);
    return eOk;
}

void WzDbTable::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    const auto* r = static_cast<const WzDbTableImpl*>(requireReadOpen());
    WzDbBlockReference::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbTable"));
    pFiler->writeObjectId(342, r->tableStyleId);
    pFiler->writeObjectId(343, r->m_blockRecordId);
    pFiler->writeVector3d(11, r->horizontalDirection);
    pFiler->writeInt32(90, r->tableValueFlags);
    pFiler->writeInt32(91, std::int32_t(r->legacyCells.length()));
    pFiler->writeInt32(92, r->legacyCells.isEmpty() ? 0 : std::int32_t(r->legacyCells[0].length()));
    pFiler->writeInt32(93, r->tableOverrideFlags);
    pFiler->writeInt32(94, r->borderColorOverrideFlags);
    pFiler->writeInt32(95, r->borderLineweightOverrideFlags);
    pFiler->writeInt32(96, r->borderVisibilityOverrideFlags);
    const auto valueOf = [r](std::int32_t key) { return tableOverrideOf(*r, key); };
    const std::int32_t word = r->tableOverrideFlags;
    const auto has = [word](std::int32_t key) { return (word & (1 << (key - 1))) != 0; };
    if (word != 0)
    {
        if (has(1)) pFiler->writeInt8(280, valueOf(1).b ? 1 : 0);
        if (has(2)) pFiler->writeInt8(281, valueOf(2).b ? 1 : 0);
        if (has(3)) pFiler->writeInt16(70, valueOf(3).i16);
        if (has(4)) pFiler->writeDouble(40, valueOf(4).d);
        if (has(5)) pFiler->writeDouble(41, valueOf(5).d);
        for (std::int32_t key : {8, 6, 7})
            if (has(key)) valueOf(key).color.writeDxf(pFiler, 2);
        for (std::int32_t key : {11, 9, 10})
            if (has(key)) pFiler->writeInt8(283, valueOf(key).b ? 1 : 0);
        for (std::int32_t key : {14, 12, 13})
            if (has(key)) valueOf(key).color.writeDxf(pFiler, 1);
        for (std::int32_t key : {17, 15, 16})
            if (has(key)) pFiler->writeInt16(170, valueOf(key).i16);
        for (std::int32_t key : {20, 18, 19})
            if (has(key)) pFiler->writeString(7, wzTableRecordName(valueOf(key).id));
        for (std::int32_t key : {23, 21, 22})
            if (has(key)) pFiler->writeDouble(140, valueOf(key).d);
        if (since(pFiler->fileVersion(), WzDwgVersion::R2007))
            for (std::int32_t key : {24, 25, 26})
                if (has(key))
                {
                    const WzTableOverrideValue v = valueOf(key);
                    pFiler->writeInt32(97, v.dataType);
                    pFiler->writeInt32(98, v.unitType);
                    pFiler->writeString(4, v.format);
                }
    }
    if (const std::int32_t colors = r->borderColorOverrideFlags)
    {
        const struct { int offset; int k; } order[] = {{1, 3}, {2, 0}, {3, 1}, {4, 2}, {6, 4}, {7, 5}};
        for (const auto& o : order)
            for (int g = 0; g < 3; ++g)
            {
                const int bit = 6 * g + o.k;
                if (colors & (1 << bit)) valueOf(40 + bit).color.writeDxf(pFiler, o.offset);
            }
    }
    if (const std::int32_t weights = r->borderLineweightOverrideFlags)
        for (int bit = 0; bit < 18; ++bit)
            if (weights & (1 << bit)) pFiler->writeInt16(274 + bit % 6, valueOf(70 + bit).i16);
    if (const std::int32_t visibility = r->borderVisibilityOverrideFlags)
        for (int bit = 0; bit < 18; ++bit)
            if (visibility & (1 << bit)) pFiler->writeInt8(284 + bit % 6, valueOf(100 + bit).b ? 0 : 1);
    for (double h : r->rowHeights) pFiler->writeDouble(141, h);
    for (double w : r->columnWidths) pFiler->writeDouble(142, w);
    for (const WzArray<WzTableLegacyCell>& row : r->legacyCells)
        for (const WzTableLegacyCell& cell : row) cell.writeDxf(pFiler, pFiler->database());
}
