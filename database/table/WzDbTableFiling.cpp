// The table's fields, filed from WzDbTable.fields.def: DWG in both layouts
// (the older layouts' inline cells, overrides and borders; the newer
// layout's embedded content and break data) and the DXF groups.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDbHeldStateKinds.h"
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

// What a read repaired, to the loader's audit or else as a warning.
void reportRepaired(const WzDbObject* pTable, WzDbFiler* pFiler, const WzDbTableImpl& r, std::uint32_t count,
                    const WzString& text, const WzString& fix, const WzString& fixed)
{
    if (count == 0) return;
    if (WzAuditInfo* pAudit = tableFilerAudit(pFiler))
    {
        pAudit->reportError(const_cast<WzDbObject*>(pTable), text, fix, fix);
        pAudit->errorsFound(std::int32_t(count));
        pAudit->errorsFixed(std::int32_t(count));
        return;
    }
    WzDbDatabase* pDb = pFiler->database() ? pFiler->database() : r.m_pDatabase;
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        pServices->warning(WzString(u"Table: ") + text + fixed);
}

void reportReplaced(const WzDbObject* pTable, WzDbFiler* pFiler, const WzDbTableImpl& r, std::uint32_t count)
{
    reportRepaired(pTable, pFiler, r, count, WzString(u"Table numbers that are not finite"),
                   WzString(u"Set to their defaults."), WzString(u" set to their defaults"));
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

void reportSkipped(const WzDbObject* pTable, WzDbDxfFiler* pFiler, const WzDbTableImpl& r, std::uint32_t count)
{
    reportRepaired(pTable, pFiler, r, count, WzString(u"Table groups that fit no cell or flag"), WzString(u"Skipped."),
                   WzString(u" skipped"));
}

// A DWG record files one row per height and one column per width: the DXF
// read gives the grid of cells read as many of each, so that a later DWG
// write neither loses a row whose 141 is missing nor adds one for a spare
// height. A missing size is 0, as the conversion after loading takes it; a
// spare one is dropped and counted as skipped. Gives the missing ones.
// (A read without cells keeps the grid it had, and fits the sizes to it.)
std::uint32_t fitSizesToCells(WzDbTableImpl& t, std::uint32_t& spare)
{
    std::uint32_t missing = 0;
    const std::uint32_t rows = t.legacyCells.length();
    std::uint32_t columns = 0;
    for (const WzArray<WzTableLegacyCell>& row : t.legacyCells) columns = std::max(columns, row.length());
    const auto fit = [&](WzArray<double>& sizes, std::uint32_t n) {
        while (sizes.length() < n)
        {
            sizes.append(0.0);
            ++missing;
        }
        if (sizes.length() > n)
        {
            spare += sizes.length() - n;
            sizes.setLogicalLength(n);
        }
    };
    fit(t.rowHeights, rows);
    fit(t.columnWidths, columns);
    return missing;
}

// Bits a cell record takes at the least: type, edge byte, two bits, two
// 32-bit counts, a double and the overrides bit.
constexpr std::uint64_t kTableMinCellBits = 19;

// The inline-cell layout: files before 2010, and every filer that is not a
// file filer (it keeps the inline cells beside the newer layout's content).
bool olderLayout(int version, WzDbFiler::Kind kind)
{
    return before(version, WzDwgVersion::R2010) || kind != WzDbFiler::FileFiler;
}

// What the table's field table files: the table's record, the numbers a
// read replaced, and for a DXF read the flag bits still waiting for their
// values, the format data met so far and the groups skipped.
struct TableFiling
{
    // Numbers that are not finite take their defaults (reported), never
    // refusing the read.
    static constexpr bool kChecksItsNumbers = true;
    explicit TableFiling(WzDbTableImpl& table) : t(table) {}
    WzDbTableImpl& t;
    TableReadReport report;
    WzDbDatabase* pDb = nullptr;
    std::int32_t pendingTable = 0;
    std::int32_t pendingColor = 0;
    std::int32_t pendingLineweight = 0;
    std::int32_t pendingVisibility = 0;
    std::int32_t dataType = 0;
    std::int32_t unitType = 0;
    std::uint32_t skipped = 0;
    // A DXF read made the grid of its cells (a read without them keeps the
    // grid it had).
    bool cellsRead = false;
    const WzDbObjectImpl* filedObject() const noexcept { return &t; }
};

struct TableDirection
{
    template <class F> static void after(F*, TableFiling& r)
    {
        r.t.horizontalDirection = tableDirectionOrDefault(r.t.horizontalDirection, r.report);
    }
};

// A DXF flag word also marks its bits as waiting for their values.
struct PendingTableBits
{
    template <class F> static void after(F*, TableFiling& r) { r.pendingTable = r.t.tableOverrideFlags; }
};
struct PendingBorderColors
{
    template <class F> static void after(F*, TableFiling& r) { r.pendingColor = r.t.borderColorOverrideFlags; }
};
struct PendingBorderLineweights
{
    template <class F> static void after(F*, TableFiling& r) { r.pendingLineweight = r.t.borderLineweightOverrideFlags; }
};
struct PendingBorderVisibility
{
    template <class F> static void after(F*, TableFiling& r) { r.pendingVisibility = r.t.borderVisibilityOverrideFlags; }
};

// The block the table inserts, in DXF (DWG files it with the block
// reference's fields).
struct TableBlock
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, TableFiling& r)
    {
        if (code != 343) return false;
        r.t.assignBlock(pFiler->readObjectId());
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const TableFiling& r) { pFiler->writeObjectId(343, r.t.m_blockRecordId); }
};

// The grid's counts; DWG files the column widths and row heights with them.
struct TableSizes
{
    static void readDwg(WzDbDwgFiler* pFiler, TableFiling& r)
    {
        WzDbTableImpl& t = r.t;
        const std::int32_t columns = pFiler->readInt32();
        const std::int32_t rows = pFiler->readInt32();
        tableCheckedCount(pFiler, columns, 2);
        tableCheckedCount(pFiler, rows, 2);
        // Every width and height is a double of two bits at the least.
        tableCheckedCount(pFiler, std::int64_t(columns) + std::int64_t(rows), 2);
        // Every cell takes its record: the grid must fit what is left.
        tableCheckedCount(pFiler, std::int64_t(rows) * std::int64_t(columns), kTableMinCellBits);
        t.numColumns = columns;
        t.numRows = rows;
        t.columnWidths.clear();
        t.rowHeights.clear();
        for (std::int32_t i = 0; i < columns; ++i) t.columnWidths.append(r.report.finiteOr(pFiler->readDouble(), 0.0));
        for (std::int32_t i = 0; i < rows; ++i) t.rowHeights.append(r.report.finiteOr(pFiler->readDouble(), 0.0));
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const TableFiling& r)
    {
        // The counts written are those of the arrays and cells written.
        pFiler->writeInt32(std::int32_t(r.t.columnWidths.length()));
        pFiler->writeInt32(std::int32_t(r.t.rowHeights.length()));
        for (double w : r.t.columnWidths) pFiler->writeDouble(w);
        for (double h : r.t.rowHeights) pFiler->writeDouble(h);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, TableFiling& r)
    {
        if (code == 91)
            r.t.numRows = pFiler->readInt32();
        else if (code == 92)
            r.t.numColumns = pFiler->readInt32();
        else
            return false;
        return true;
    }
    // DXF counts the cells written.
    static void writeDxf(WzDbDxfFiler* pFiler, const TableFiling& r)
    {
        const WzDbTableImpl& t = r.t;
        pFiler->writeInt32(91, std::int32_t(t.legacyCells.length()));
        pFiler->writeInt32(92, t.legacyCells.isEmpty() ? 0 : std::int32_t(t.legacyCells[0].length()));
    }
};

// The DXF row heights and column widths (DWG files them with the counts).
struct RowHeightsAndColumnWidths
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, TableFiling& r)
    {
        if (code == 141)
            r.t.rowHeights.append(r.report.finiteOr(pFiler->readDouble(), 0.0));
        else if (code == 142)
            r.t.columnWidths.append(r.report.finiteOr(pFiler->readDouble(), 0.0));
        else
            return false;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const TableFiling& r)
    {
        for (double h : r.t.rowHeights) pFiler->writeDouble(141, h);
        for (double w : r.t.columnWidths) pFiler->writeDouble(142, w);
    }
};

// The inline cells, row by row.
struct TableCells
{
    static void readDwg(WzDbDwgFiler* pFiler, TableFiling& r)
    {
        WzDbTableImpl& t = r.t;
        t.resizeLegacyCells(t.numRows, t.numColumns);
        for (std::uint32_t row = 0; row < t.legacyCells.length(); ++row)
            for (std::uint32_t column = 0; column < t.legacyCells[row].length(); ++column)
                t.legacyCells[row][column].readDwg(pFiler);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const TableFiling& r)
    {
        const WzDbTableImpl& t = r.t;
        const std::uint32_t columns = t.columnWidths.length();
        for (std::uint32_t row = 0; row < t.rowHeights.length(); ++row)
            for (std::uint32_t column = 0; column < columns; ++column)
            {
                const bool held = row < t.legacyCells.length() && column < t.legacyCells[row].length();
                (held ? t.legacyCells[row][column] : WzTableLegacyCell()).writeDwg(pFiler);
            }
    }
    // The cells follow, row by row: a grid is sized only when the counts
    // came first, and no larger than the cells that follow can fill (each
    // cell is one 171 group at the least).
    static bool readDxf(WzDbDxfFiler* pFiler, int code, TableFiling& r)
    {
        if (code != 171) return false;
        WzDbTableImpl& t = r.t;
        pFiler->pushBackGroup();
        const std::int64_t rows = t.numRows, columns = t.numColumns;
        const bool sized = rows > 0 && columns > 0;
        // A cell the grid takes is read into its place in its row (a table's
        // cells are many): only one past the grid is read aside. A row takes
        // room for the whole row once a whole row of cells was read.
        WzArray<WzArray<WzTableLegacyCell>> grid;
        WzArray<WzTableLegacyCell> line;
        std::int64_t read = 0;
        const auto closeLine = [&] {
            if (grid.isEmpty() && line.physicalLength() != line.length())
            {
                // The first row was grown cell by cell: it keeps no spare room.
                WzArray<WzTableLegacyCell> exact;
                exact.reserve(line.length());
                exact.append(line);
                line = std::move(exact);
            }
            grid.append(line);
            line = WzArray<WzTableLegacyCell>();
        };
        while (!pFiler->atEndOfSubclass())
        {
            if (pFiler->nextGroupCode() != 171)
            {
                pFiler->pushBackGroup();
                break;
            }
            const std::int16_t first = pFiler->readInt16();
            if (sized && read < rows * columns)
            {
                if (line.isEmpty() && !grid.isEmpty()) line.reserve(std::uint32_t(columns));
                const std::uint32_t slot = line.append();
                // A cell that fails to read fails the table's read: the grid
                // it had stays.
                line.writableAt(slot).readDxf(pFiler, first, r.pDb);
                ++read;
                if (std::int64_t(line.length()) == columns) closeLine();
            }
            else
            {
                WzTableLegacyCell cell;
                cell.readDxf(pFiler, first, r.pDb);
                ++r.skipped;
            }
        }
        if (!sized) return true;
        r.cellsRead = true;
        // Cells short of the grid keep their defaults, as long as the cells
        // read fill whole rows' worth: a grid the cells cannot fill is not
        // sized beyond them (memory follows the file).
        if (read < rows * columns) ++r.skipped;
        // A grid wider than the cells read is the one row of them.
        if (!line.isEmpty() || grid.isEmpty())
        {
            if (!grid.isEmpty())
                while (std::int64_t(line.length()) < columns) line.append();
            grid.append(line);
        }
        t.legacyCells = std::move(grid);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const TableFiling& r)
    {
        for (const WzArray<WzTableLegacyCell>& row : r.t.legacyCells)
            for (const WzTableLegacyCell& cell : row) cell.writeDxf(pFiler, pFiler->database());
    }
};

// The value of a DXF override group goes to the first of its bits still
// pending in the word; a value no bit waits for is skipped.
void takeTableOverride(TableFiling& r, std::initializer_list<int> bits, const WzTableOverrideValue& v)
{
    const int bit = takePendingTableBit(r.pendingTable, bits);
    if (bit < 0)
        ++r.skipped;
    else
        r.t.setTableOverride(bit + 1, v);
}
void takeBorderColor(TableFiling& r, std::initializer_list<int> bits, const WzCmColor& color)
{
    const int bit = takePendingTableBit(r.pendingColor, bits);
    if (bit < 0)
        ++r.skipped;
    else
        r.t.setTableOverride(40 + bit, WzTableOverrideValue::ofColor(color));
}

// The table-level overrides: in DWG the block behind its bit, in DXF one
// group per value (the colour groups 63 and 64 serve the border colours too,
// once no table bit waits for them).
struct TableOverrides
{
    static void readDwg(WzDbDwgFiler* pFiler, TableFiling& r) { readTableOverridesDwg(pFiler, r.t, r.report); }
    static void writeDwg(WzDbDwgFiler* pFiler, const TableFiling& r) { writeTableOverridesDwg(pFiler, r.t); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, TableFiling& r)
    {
        switch (code)
        {
        case 280: takeTableOverride(r, {0}, WzTableOverrideValue::ofBool(pFiler->readInt8() != 0)); break;
        case 281: takeTableOverride(r, {1}, WzTableOverrideValue::ofBool(pFiler->readInt8() != 0)); break;
        case 70: takeTableOverride(r, {2}, WzTableOverrideValue::ofInt16(pFiler->readInt16())); break;
        case 40:
            takeTableOverride(r, {3}, WzTableOverrideValue::ofDouble(r.report.finiteOr(pFiler->readDouble(), 0.0)));
            break;
        case 41:
            takeTableOverride(r, {4}, WzTableOverrideValue::ofDouble(r.report.finiteOr(pFiler->readDouble(), 0.0)));
            break;
        case 64:
        {
            const WzCmColor color = readTableDxfColor(pFiler, 2);
            const int bit = takePendingTableBit(r.pendingTable, {7, 5, 6});
            if (bit >= 0)
                r.t.setTableOverride(bit + 1, WzTableOverrideValue::ofColor(color));
            else
                takeBorderColor(r, {0, 6, 12}, color);
            break;
        }
        case 63:
        {
            const WzCmColor color = readTableDxfColor(pFiler, 1);
            const int bit = takePendingTableBit(r.pendingTable, {13, 11, 12});
            if (bit >= 0)
                r.t.setTableOverride(bit + 1, WzTableOverrideValue::ofColor(color));
            else
                takeBorderColor(r, {3, 9, 15}, color);
            break;
        }
        case 283: takeTableOverride(r, {10, 8, 9}, WzTableOverrideValue::ofBool(pFiler->readInt8() != 0)); break;
        case 170: takeTableOverride(r, {16, 14, 15}, WzTableOverrideValue::ofInt16(pFiler->readInt16())); break;
        case 7:
        {
            WzDbObjectId style = wzTableTextStyleNamed(r.pDb, pFiler->readStringValue());
            if (style.isNull() && r.pDb) style = r.pDb->firstTextStyleId();
            takeTableOverride(r, {19, 17, 18}, WzTableOverrideValue::ofId(style));
            break;
        }
        case 140:
            takeTableOverride(r, {22, 20, 21},
                              WzTableOverrideValue::ofDouble(r.report.finiteOr(pFiler->readDouble(), 0.0)));
            break;
        case 97: r.dataType = pFiler->readInt32(); break;
        case 98: r.unitType = pFiler->readInt32(); break;
        case 4:
            takeTableOverride(r, {23, 24, 25},
                              WzTableOverrideValue::ofFormat(r.dataType, r.unitType, pFiler->readStringValue()));
            break;
        default: return false;
        }
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const TableFiling& r)
    {
        const WzDbTableImpl& t = r.t;
        const std::int32_t word = t.tableOverrideFlags;
        if (word == 0) return;
        const auto valueOf = [&t](std::int32_t key) { return tableOverrideOf(t, key); };
        const auto has = [word](std::int32_t key) { return (word & (1 << (key - 1))) != 0; };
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
};

struct BorderColors
{
    static void readDwg(WzDbDwgFiler* pFiler, TableFiling& r) { readBorderDwg(pFiler, r.t, TableBorder::Color); }
    static void writeDwg(WzDbDwgFiler* pFiler, const TableFiling& r) { writeBorderDwg(pFiler, r.t, TableBorder::Color); }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, TableFiling& r)
    {
        switch (code)
        {
        case 65: takeBorderColor(r, {1, 7, 13}, readTableDxfColor(pFiler, 3)); break;
        case 66: takeBorderColor(r, {2, 8, 14}, readTableDxfColor(pFiler, 4)); break;
        case 68: takeBorderColor(r, {4, 10, 16}, readTableDxfColor(pFiler, 6)); break;
        case 69: takeBorderColor(r, {5, 11, 17}, readTableDxfColor(pFiler, 7)); break;
        default: return false;
        }
        return true;
    }
    // By colour group (the file's order of the edges), then title, header
    // and data rows.
    static void writeDxf(WzDbDxfFiler* pFiler, const TableFiling& r)
    {
        const std::int32_t colors = r.t.borderColorOverrideFlags;
        if (colors == 0) return;
        const struct
        {
            int offset;
            int k;
        } order[] = {{1, 3}, {2, 0}, {3, 1}, {4, 2}, {6, 4}, {7, 5}};
        for (const auto& o : order)
            for (int g = 0; g < 3; ++g)
            {
                const int bit = 6 * g + o.k;
                if (colors & (1 << bit)) tableOverrideOf(r.t, 40 + bit).color.writeDxf(pFiler, o.offset);
            }
    }
};

struct BorderLineweights
{
    static void readDwg(WzDbDwgFiler* pFiler, TableFiling& r) { readBorderDwg(pFiler, r.t, TableBorder::Lineweight); }
    static void writeDwg(WzDbDwgFiler* pFiler, const TableFiling& r)
    {
        writeBorderDwg(pFiler, r.t, TableBorder::Lineweight);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, TableFiling& r)
    {
        if (code < 274 || code > 279) return false;
        const std::int16_t weight = pFiler->readInt16();
        const int bit = takePendingTableEdge(r.pendingLineweight, code - 274);
        if (bit < 0)
            ++r.skipped;
        else
            r.t.setTableOverride(70 + bit, WzTableOverrideValue::ofInt16(weight));
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const TableFiling& r)
    {
        if (const std::int32_t weights = r.t.borderLineweightOverrideFlags)
            for (int bit = 0; bit < 18; ++bit)
                if (weights & (1 << bit)) pFiler->writeInt16(274 + bit % 6, tableOverrideOf(r.t, 70 + bit).i16);
    }
};

// Visibility is filed inverted: 1 for a hidden border.
struct BorderVisibility
{
    static void readDwg(WzDbDwgFiler* pFiler, TableFiling& r) { readBorderDwg(pFiler, r.t, TableBorder::Visibility); }
    static void writeDwg(WzDbDwgFiler* pFiler, const TableFiling& r)
    {
        writeBorderDwg(pFiler, r.t, TableBorder::Visibility);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, TableFiling& r)
    {
        if (code < 284 || code > 289) return false;
        const bool visible = pFiler->readInt8() == 0;
        const int bit = takePendingTableEdge(r.pendingVisibility, code - 284);
        if (bit < 0)
            ++r.skipped;
        else
            r.t.setTableOverride(100 + bit, WzTableOverrideValue::ofBool(visible));
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const TableFiling& r)
    {
        if (const std::int32_t visibility = r.t.borderVisibilityOverrideFlags)
            for (int bit = 0; bit < 18; ++bit)
                if (visibility & (1 << bit))
                    pFiler->writeInt8(284 + bit % 6, tableOverrideOf(r.t, 100 + bit).b ? 0 : 1);
    }
};

// A file's writer keeps the newer layout's content and geometry objects of
// an older table among the references it files.
struct KeptObjects
{
    static void writeDwg(WzDbDwgFiler* pFiler, const TableFiling& r)
    {
        if (!pFiler->controller()) return;
        if (!r.t.contentObjectId.isNull()) pFiler->addReference(r.t.contentObjectId, WzDb::kHardPointerRef);
        if (!r.t.tableGeometryId.isNull()) pFiler->addReference(r.t.tableGeometryId, WzDb::kHardPointerRef);
    }
};

// The newer layout's cell data, embedded in the record.
struct Content
{
    static void readDwg(WzDbDwgFiler* pFiler, TableFiling& r)
    {
        // The content's reader checks its counts against the data left.
        if (!r.t.content) r.t.content = WzDbTableContent::createObject();
        WzDbLinkedTableDataImpl::of(r.t.content.get())->readDwgContentData(pFiler, true);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const TableFiling& r)
    {
        const WzDbTableContentPtr pContent = r.t.content ? r.t.content : WzDbTableContent::createObject();
        WzDbLinkedTableDataImpl::of(pContent.get())->writeDwgContentData(pFiler, true);
    }
};

// A fragment offset; not finite, none.
WzGeVector3d readTableOffset(WzDbDwgFiler* pFiler, TableReadReport& report)
{
    const WzGeVector3d offset = pFiler->readVector3d();
    if (isFinite(offset)) return offset;
    ++report.replaced;
    return WzGeVector3d();
}

// The break data: options, spacing and the fragments' heights.
struct Breaks
{
    static void readDwg(WzDbDwgFiler* pFiler, TableFiling& r)
    {
        WzDbTableImpl& t = r.t;
        t.hasBreakData = pFiler->readInt32();
        if (t.hasBreakData == 0) return;
        t.breakOptions = pFiler->readInt32();
        t.breakFlowDirection = pFiler->readInt32();
        t.breakSpacing = r.report.finiteOr(pFiler->readDouble(), 0.99);
        t.breakReserved1 = pFiler->readInt32();
        t.breakReserved2 = pFiler->readInt32();
        // A height record: a vector, a double and a 32-bit value.
        const std::uint32_t n = tableCheckedCount(pFiler, pFiler->readInt32(), 10);
        t.breakHeights.clear();
        for (std::uint32_t i = 0; i < n; ++i)
        {
            WzTableBreakHeight h;
            h.offset = readTableOffset(pFiler, r.report);
            h.height = r.report.finiteOr(pFiler->readDouble(), 0.0);
            h.flags = std::uint32_t(pFiler->readInt32());
            t.breakHeights.append(h);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const TableFiling& r)
    {
        const WzDbTableImpl& t = r.t;
        if (t.hasBreakData == 0)
        {
            pFiler->writeInt32(0);
            return;
        }
        pFiler->writeInt32(1);
        pFiler->writeInt32(t.breakOptions);
        pFiler->writeInt32(t.breakFlowDirection);
        pFiler->writeDouble(t.breakSpacing);
        pFiler->writeInt32(t.breakReserved1);
        pFiler->writeInt32(t.breakReserved2);
        pFiler->writeInt32(std::int32_t(t.breakHeights.length()));
        for (const WzTableBreakHeight& h : t.breakHeights)
        {
            pFiler->writeVector3d(h.offset);
            pFiler->writeDouble(h.height);
            pFiler->writeInt32(std::int32_t(h.flags));
        }
    }
};

// The rows each fragment shows.
struct RowRanges
{
    static void readDwg(WzDbDwgFiler* pFiler, TableFiling& r)
    {
        WzDbTableImpl& t = r.t;
        const std::uint32_t m = tableCheckedCount(pFiler, pFiler->readInt32(), 10);
        t.breakRowRanges.clear();
        for (std::uint32_t i = 0; i < m; ++i)
        {
            WzTableBreakRowRange range;
            range.offset = readTableOffset(pFiler, r.report);
            range.firstRow = pFiler->readInt32();
            range.lastRow = pFiler->readInt32();
            t.breakRowRanges.append(range);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const TableFiling& r)
    {
        const WzDbTableImpl& t = r.t;
        if (t.hasBreakData == 0)
        {
            // One range over the whole table.
            pFiler->writeInt32(1);
            pFiler->writeVector3d(WzGeVector3d());
            pFiler->writeInt32(0);
            pFiler->writeInt32(std::int32_t(t.rowHeights.length()) - 1);
            return;
        }
        pFiler->writeInt32(std::int32_t(t.breakRowRanges.length()));
        for (const WzTableBreakRowRange& range : t.breakRowRanges)
        {
            pFiler->writeVector3d(range.offset);
            pFiler->writeInt32(range.firstRow);
            pFiler->writeInt32(range.lastRow);
        }
    }
};

// Records of a table that stays in memory (copies, clones, undo, pages)
// carry what its file record leaves out or rebuilds: the counts and override
// words as held, the pick state, the state bits, whether it has content at
// all and the in-memory marks; undo and pages also the objects it names (a
// copy or a clone gets its own). The cached entities are drawn from the cells, so a read that
// replaces the cells drops them.
bool filesHeldTableState(int kind)
{
    return carriesHeldStateOrCopy(kind);
}

struct TableHeldStateStep
{
    static void readDwg(WzDbDwgFiler* pFiler, TableFiling& r)
    {
        WzDbTableImpl& t = r.t;
        const std::int32_t rows = pFiler->readInt32();
        const std::int32_t columns = pFiler->readInt32();
        std::int32_t words[4];
        for (std::int32_t& word : words) word = pFiler->readInt32();
        std::int32_t selection[4];
        for (std::int32_t& index : selection) index = pFiler->readInt32();
        const WzGePoint3d hit = pFiler->readPoint3d();
        requireFinite(isFinite(hit));
        const std::uint8_t flags = pFiler->readUInt8();
        const bool behind = pFiler->readBool();
        const bool converted = pFiler->readBool();
        const bool hasContent = pFiler->readBool();
        if (!isInMemoryCopy(pFiler->kind()))
        {
            const WzDbObjectId contentObject = pFiler->readSoftPointerId();
            const WzDbObjectId geometry = pFiler->readSoftPointerId();
            // An id takes a byte at the least.
            const std::uint32_t n = tableCheckedCount(pFiler, pFiler->readInt32(), 8);
            WzDbObjectIdArray fragments;
            for (std::uint32_t i = 0; i < n; ++i) fragments.append(pFiler->readSoftPointerId());
            t.contentObjectId = contentObject;
            t.tableGeometryId = geometry;
            t.fragmentTableIds = fragments;
            t.stateFlags = flags;
        }
        t.numRows = rows;
        t.numColumns = columns;
        t.tableOverrideFlags = words[0];
        t.borderColorOverrideFlags = words[1];
        t.borderLineweightOverrideFlags = words[2];
        t.borderVisibilityOverrideFlags = words[3];
        for (int i = 0; i < 4; ++i) t.subSelection[i] = selection[i];
        t.lastHitPoint = hit;
        t.legacyCellsBehindContent = behind;
        t.loadConverted = converted;
        if (!hasContent) t.content = nullptr;
        t.cachedEntities.clear();
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const TableFiling& r)
    {
        const WzDbTableImpl& t = r.t;
        pFiler->writeInt32(t.numRows);
        pFiler->writeInt32(t.numColumns);
        for (std::int32_t word : {t.tableOverrideFlags, t.borderColorOverrideFlags, t.borderLineweightOverrideFlags,
                                  t.borderVisibilityOverrideFlags})
            pFiler->writeInt32(word);
        for (std::int32_t index : t.subSelection) pFiler->writeInt32(index);
        pFiler->writePoint3d(t.lastHitPoint);
        pFiler->writeUInt8(t.stateFlags);
        pFiler->writeBool(t.legacyCellsBehindContent);
        pFiler->writeBool(t.loadConverted);
        pFiler->writeBool(t.content != nullptr);
        if (isInMemoryCopy(pFiler->kind())) return;
        pFiler->writeSoftPointerId(t.contentObjectId);
        pFiler->writeSoftPointerId(t.tableGeometryId);
        pFiler->writeInt32(std::int32_t(t.fragmentTableIds.length()));
        for (const WzDbObjectId& id : t.fragmentTableIds) pFiler->writeSoftPointerId(id);
    }
};

// The rows of WzDbTable.fields.def as one visit.
#define WZ_ROWS TableFieldRows
#define WZ_ROWS_TABLE "database/table/WzDbTable.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WzResult WzDbTable::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbBlockReference::readDwgFields(pFiler);
    if (result != eOk) return result;
    wzQueueTableSync(this, pFiler);
    auto* r = static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(this));
    r->stateFlags &= std::uint8_t(~0x2);
    TableFiling filing(*r);
    const WzResult read = wzfields::readDwgRows(pFiler, filing, TableFieldRows{});
    if (r->hasBreakData != 0) r->hasBreakData = 1;
    reportReplaced(this, pFiler, *r, filing.report.replaced);
    return read;
}

void WzDbTable::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbBlockReference::writeDwgFields(pFiler);
    const TableFiling filing(*static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(this)));
    wzfields::writeDwgTable(pFiler, filing, TableFieldRows{});
}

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
    TableFiling filing(*r);
    filing.pDb = pFiler->database();
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        wzfields::readDxfGroupRows(pFiler, code, filing, TableFieldRows{});
    }
    if (filing.pendingTable != 0 || filing.pendingColor != 0 || filing.pendingLineweight != 0 ||
        filing.pendingVisibility != 0)
        ++filing.skipped;
    // Sizes without cells stay as read while the cells a DWG write files for
    // them (one per height and width) are no more than the sizes read:
    // beyond, the write would do work the file does not hold.
    const std::uint64_t heights = r->rowHeights.length(), widths = r->columnWidths.length();
    const bool sizesKept = !filing.cellsRead && heights * widths <= heights + widths;
    const std::uint32_t missing = sizesKept ? 0 : fitSizesToCells(*r, filing.skipped);
    reportRepaired(this, pFiler, *r, missing, WzString(u"Table row heights or column widths missing"),
                   WzString(u"Set to 0."), WzString(u" set to 0"));
    reportReplaced(this, pFiler, *r, filing.report.replaced);
    reportSkipped(this, pFiler, *r, filing.skipped);
    return eOk;
}

void WzDbTable::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbBlockReference::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbTable"));
    const TableFiling filing(*static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(this)));
    wzfields::writeDxfTable(pFiler, filing, TableFieldRows{});
}
