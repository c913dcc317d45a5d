// Table styles in DWG and DXF files, and what the load takes back from older
// files: the formats of the 2007 layout kept in the round-trip xrecord, the
// cell styles kept in a cell style map and the table template.

#include <cmath>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/misc/WzDbCellStyleMap.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/scene/WzDbResBufChainBuilder.h"
#include "database/scene/WzDbTableStyleImpl.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
const char16_t kTsfMapKey[] = u"ACAD_ROUNDTRIP_2008_TABLESTYLE_CELLSTYLEMAP";
const char16_t kTsfTemplateKey[] = u"ACAD_ROUNDTRIP_2008_TABLESTYLE_TEMPLATE";
const char16_t kTsfRoundTripKey[] = u"ACAD_XREC_ROUNDTRIP";

WzDbTableStyleImpl* tsfImpl(const WzDbTableStyle* p)
{
    return static_cast<WzDbTableStyleImpl*>(WzDbObjectImpl::getImpl(p));
}

// A standard position of the older layouts: 0 data, 1 title, 2 header.
WzCellStyle& tsfStandard(WzDbTableStyleImpl& s, std::uint32_t at)
{
    if (s.m_cellStyles.length() <= at) s.m_cellStyles.setLogicalLength(at + 1);
    return s.m_cellStyles[at];
}

// The text style record of a name (null when none, or a shape file).
WzDbObjectId tsfTextStyleByName(WzDbDatabase* pDb, const WzString& name)
{
    if (!pDb || name.isEmpty()) return WzDbObjectId();
    const WzDbObjectId id = findSymbolRecord(pDb->textStyleTableId(), name);
    if (id.isNull()) return id;
    const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
    const auto* pStyle = dynamic_cast<const WzDbTextStyleTableRecord*>(pObject.get());
    return pStyle && !pStyle->isShapeFile() ? id : WzDbObjectId();
}

WzString tsfTextStyleName(const WzDbObjectId& id)
{
    if (id.isNull()) return WzString();
    const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
    const auto* pStyle = dynamic_cast<const WzDbSymbolTableRecord*>(pObject.get());
    return pStyle ? pStyle->getName() : WzString();
}
} // namespace

namespace
{
// What the table style's rows file: the record's members, the flow direction
// as filed (a read stores it through the class), and where a DXF read stands
// in its cell blocks.
struct TableStyleFiling
{
    TableStyleFiling(WzDbTableStyleImpl& record, const WzDbTableStyle* pObject, WzDbDatabase* pDatabase)
        : self(record), pStyle(const_cast<WzDbTableStyle*>(pObject)), pDb(pDatabase),
          flow(std::int16_t(record.m_flowDirection))
    {
    }
    WzDbTableStyleImpl& self;
    WzDbTableStyle* pStyle;
    WzDbDatabase* pDb;
    std::int16_t flow;
    // The DXF cell block being read, the blocks begun, and what ends the read.
    std::uint32_t current = 0;
    std::uint32_t counter = 0;
    WzResult failure = eOk;
    // Nothing refuses the table style's numbers: they are taken as they come.
    static constexpr bool kChecksItsNumbers = true;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
};

// DWG stores the direction through the class; DXF takes only 1 as upward,
// the legacy copy saying what the flag says, or the older DWG record written
// from it could not be read back.
struct TableFlowStep
{
    static void after(WzDbDwgFiler*, TableStyleFiling& r) { r.pStyle->setFlowDirection(r.flow); }
    static void after(WzDbDxfFiler*, TableStyleFiling& r)
    {
        WzDbTableStyleImpl& s = r.self;
        s.m_flowDirection = r.flow == 1 ? 1 : 0;
        if (r.flow == 1)
            s.m_tableCellStyle.m_formatFlags |= WzCellStyle::kFlowUpward;
        else
            s.m_tableCellStyle.m_formatFlags &= ~WzCellStyle::kFlowUpward;
    }
};
// The data, title and header cells of the older layout: DWG records before
// 2010, and the three DXF blocks (each begun by its text style, 7).
struct TableLegacyCellsStep
{
    static void readDwg(WzDbDwgFiler* pFiler, TableStyleFiling& r)
    {
        WzDbTableStyleImpl& s = r.self;
        const int version = pFiler->fileVersion();
        for (std::uint32_t at = 0; at < 3; ++at)
        {
            WzCellStyle& cell = tsfStandard(s, at);
            cell.m_textStyleId = pFiler->readHardPointerId();
            cell.m_textHeight = pFiler->readDouble();
            cell.m_alignment = std::uint32_t(std::int32_t(pFiler->readInt16()));
            cell.m_contentColor.readDwgFull(pFiler);
            cell.m_backgroundColor.readDwgFull(pFiler);
            cell.m_backgroundFilled = pFiler->readBool();
            for (WzGridFormat& grid : cell.m_gridFormats)
            {
                grid.m_lineWeight = pFiler->readInt16();
                grid.m_invisible = pFiler->readBool() ? 0 : 1;
                grid.m_color.readDwgFull(pFiler);
            }
            if (since(version, WzDwgVersion::R2007))
            {
                cell.m_dataType = std::uint32_t(pFiler->readInt32());
                cell.m_unitType = std::uint32_t(pFiler->readInt32());
                cell.m_formatString = pFiler->readString();
            }
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const TableStyleFiling& r)
    {
        const int version = pFiler->fileVersion();
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            const WzCellStyle& cell = standardOrDefault(r.self, i);
            pFiler->writeHardPointerId(cell.m_textStyleId);
            pFiler->writeDouble(cell.m_textHeight);
            pFiler->writeInt16(std::int16_t(cell.m_alignment));
            cell.m_contentColor.writeDwgFull(pFiler);
            cell.m_backgroundColor.writeDwgFull(pFiler);
            pFiler->writeBool(cell.m_backgroundFilled);
            for (const WzGridFormat& grid : cell.m_gridFormats)
            {
                pFiler->writeInt16(std::int16_t(grid.m_lineWeight));
                pFiler->writeBool(grid.m_invisible == 0);
                grid.m_color.writeDwgFull(pFiler);
            }
            if (since(version, WzDwgVersion::R2007))
            {
                pFiler->writeInt32(std::int32_t(cell.m_dataType));
                pFiler->writeInt32(std::int32_t(cell.m_unitType));
                pFiler->writeString(cell.m_formatString);
            }
        }
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, TableStyleFiling& r)
    {
        WzDbTableStyleImpl& s = r.self;
        if (code == 7)
        {
            // More blocks than cell styles: this record fails, the file's
            // other records still load.
            if (r.counter >= s.m_cellStyles.length())
            {
                r.failure = eInvalidIndex;
                return true;
            }
            r.current = r.counter++;
            s.m_cellStyles[r.current].m_textStyleId = tsfTextStyleByName(r.pDb, pFiler->readStringValue());
            return true;
        }
        if (r.current >= s.m_cellStyles.length()) return false;
        WzCellStyle& cell = s.m_cellStyles[r.current];
        if (code >= 62 && code <= 69)
        {
            pFiler->pushBackGroup();
            WzCmColor& color = code == 62   ? cell.m_contentColor
                               : code == 63 ? cell.m_backgroundColor
                                            : cell.m_gridFormats[code - 64].m_color;
            color.readDxf(pFiler, code - 62);
            return true;
        }
        if (code >= 274 && code <= 279)
        {
            cell.m_gridFormats[code - 274].m_lineWeight = pFiler->readInt16();
            return true;
        }
        if (code >= 284 && code <= 289)
        {
            cell.m_gridFormats[code - 284].m_invisible = pFiler->readInt16() == 0 ? 1 : 0;
            return true;
        }
        switch (code)
        {
        case 1: cell.m_formatString = pFiler->readStringValue(); return true;
        case 90: cell.m_dataType = pFiler->readUInt32(); return true;
        case 91: cell.m_unitType = pFiler->readUInt32(); return true;
        case 140: cell.m_textHeight = pFiler->readDouble(); return true;
        case 170: cell.m_alignment = std::uint32_t(std::int32_t(pFiler->readInt16())); return true;
        case 283: cell.m_backgroundFilled = pFiler->readInt16() != 0; return true;
        default: return false;
        }
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const TableStyleFiling& r)
    {
        const int version = pFiler->fileVersion();
        for (std::uint32_t i = 0; i < 3; ++i)
        {
            const WzCellStyle& cell = standardOrDefault(r.self, i);
            pFiler->writeName(7, tsfTextStyleName(cell.m_textStyleId));
            pFiler->writeDouble(140, cell.m_textHeight);
            pFiler->writeInt16(170, std::int16_t(cell.m_alignment));
            cell.m_contentColor.writeDxf(pFiler, 0);
            cell.m_backgroundColor.writeDxf(pFiler, 1);
            pFiler->writeUInt8(283, cell.m_backgroundFilled ? 1 : 0);
            if (since(version, WzDwgVersion::R2007))
            {
                pFiler->writeUInt32(90, cell.m_dataType);
                pFiler->writeUInt32(91, cell.m_unitType);
                pFiler->writeString(1, cell.m_formatString);
            }
            for (int j = 0; j < WzCellStyle::kGridCount; ++j)
            {
                const WzGridFormat& grid = cell.m_gridFormats[j];
                pFiler->writeInt16(274 + j, std::int16_t(grid.m_lineWeight));
                pFiler->writeUInt8(284 + j, grid.m_invisible == 0 ? 1 : 0);
                grid.m_color.writeDxf(pFiler, j + 2);
            }
        }
    }
    // A standard cell the record may lack (fewer than three styles) files
    // as a new one.
    static const WzCellStyle& standardOrDefault(const WzDbTableStyleImpl& s, std::uint32_t at)
    {
        static const WzCellStyle defaults;
        return at < s.m_cellStyles.length() ? s.m_cellStyles[at] : defaults;
    }
};
// The table's own cell style of 2010-on records, with its id, class and
// name; the flow direction follows its flag.
struct TableCellStyleStep
{
    static void readDwg(WzDbDwgFiler* pFiler, TableStyleFiling& r)
    {
        WzCellStyle& cell = r.self.m_tableCellStyle;
        cell.readDwg(pFiler);
        cell.m_styleId = std::uint32_t(pFiler->readInt32());
        cell.m_styleClass = std::uint32_t(pFiler->readInt32());
        cell.m_name = pFiler->readString();
        r.self.m_flowDirection = (cell.m_formatFlags & WzCellStyle::kFlowUpward) ? 1 : 0;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const TableStyleFiling& r)
    {
        const WzCellStyle& cell = r.self.m_tableCellStyle;
        cell.writeDwg(pFiler);
        pFiler->writeInt32(std::int32_t(cell.m_styleId));
        pFiler->writeInt32(std::int32_t(cell.m_styleClass));
        pFiler->writeString(cell.m_name);
    }
};
// The cell styles of 2010-on records: a count, then each with the writer's
// order number, filed by its id (title, header and data first under 1, 2, 3).
struct TableCellStylesStep
{
    static void readDwg(WzDbDwgFiler* pFiler, TableStyleFiling& r)
    {
        WzDbTableStyleImpl& s = r.self;
        const std::int32_t count = pFiler->readInt32();
        // An entry holds at least five numbers of two bits each.
        if (count < 0) throw WzError_DwgObjectImproperlyRead();
        if (std::uint64_t(count) * 10 > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
        s.m_cellStyles.setLogicalLength(3);
        for (std::int32_t i = 0; i < count; ++i)
        {
            pFiler->readInt32();  // the writer's order number: each files by its id
            WzCellStyle cell;
            cell.readDwg(pFiler);
            cell.m_styleId = std::uint32_t(pFiler->readInt32());
            cell.m_styleClass = std::uint32_t(pFiler->readInt32());
            cell.m_name = pFiler->readString();
            s.fileCellStyleById(cell);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const TableStyleFiling& r)
    {
        const WzDbTableStyleImpl& s = r.self;
        const std::uint32_t count = s.m_cellStyles.length() < 3 ? 3 : s.m_cellStyles.length();
        pFiler->writeInt32(std::int32_t(count));
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const std::uint32_t position = i == 0 ? 1 : i == 1 ? 2 : i == 2 ? 0 : i;
            const WzCellStyle& cell = TableLegacyCellsStep::standardOrDefault(s, position);
            pFiler->writeInt32(i < 3 ? std::int32_t(i + 1) : std::int32_t(cell.m_styleId));
            cell.writeDwg(pFiler);
            pFiler->writeInt32(std::int32_t(cell.m_styleId));
            pFiler->writeInt32(std::int32_t(cell.m_styleClass));
            pFiler->writeString(cell.m_name);
        }
    }
};
// The 2010-on record has no place for the values of the older layout (the
// margin pair, the flags word, the flow and the two suppression switches):
// a file's load composes them from the cell styles; records that stay in
// memory (copies, undo, paging, clones) carry them as held, since each has a
// setter of its own.
struct TableHeldValuesStep
{
    static void readDwg(WzDbDwgFiler* pFiler, TableStyleFiling& r)
    {
        WzDbTableStyleImpl& s = r.self;
        const double horizontal = pFiler->readDouble();
        const double vertical = pFiler->readDouble();
        if (!std::isfinite(horizontal) || !std::isfinite(vertical)) throw WzError_DwgObjectImproperlyRead();
        s.m_horizontalMargin = horizontal;
        s.m_verticalMargin = vertical;
        s.m_flags = pFiler->readInt16();
        s.m_flowDirection = pFiler->readInt32();
        s.m_titleSuppressed = pFiler->readBool();
        s.m_headerSuppressed = pFiler->readBool();
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const TableStyleFiling& r)
    {
        const WzDbTableStyleImpl& s = r.self;
        pFiler->writeDouble(s.m_horizontalMargin);
        pFiler->writeDouble(s.m_verticalMargin);
        pFiler->writeInt16(s.m_flags);
        pFiler->writeInt32(s.m_flowDirection);
        pFiler->writeBool(s.m_titleSuppressed);
        pFiler->writeBool(s.m_headerSuppressed);
    }
};

// The rows of WzDbTableStyle.fields.def as one visit.
#define WZ_ROWS TableStyleFieldRows
#define WZ_ROWS_TABLE "database/scene/WzDbTableStyle.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

// --- DWG and DXF ---------------------------------------------------------------------------

namespace
{
// The table style's filing (WzDbFiledClass.h): the rows visit a
// TableStyleFiling, a DWG read that fails leaves what it set, and a DXF read
// takes the groups as they come to the end of the data, ending at the first
// block its cell styles cannot hold. The database names the text styles of a
// DXF read (the object's own where the filer has none).
struct TableStyleFiledClass
{
    using Impl = WzDbTableStyleImpl;
    using Rows = TableStyleFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbTableStyle";
    static constexpr bool kLeavesFailedRead = true;
    static constexpr bool kDxfReadsToEnd = true;
    static TableStyleFiling filed(WzDbTableStyleImpl* p, const WzDbTableStyle* pStyle, const WzDbFiler* pFiler)
    {
        return TableStyleFiling{*p, pStyle, pFiler->database() ? pFiler->database() : pStyle->database()};
    }
    static WzResult dxfStopped(const TableStyleFiling& filed) { return filed.failure; }
};
} // namespace

WZ_FILED_OBJECT(WzDbTableStyle, WzDbObject, TableStyleFiledClass)

// --- what the load takes back ---------------------------------------------------------------

void WzDbTableStyleImpl::applyLegacyMargins(int format, int version, bool metric)
{
    if (m_cellStyles.length() < 3) m_cellStyles.setLogicalLength(3);
    if (format == 1 || before(version, WzDwgVersion::R2010))
    {
        const double spacing = metric ? 0.18 : 0.06;
        auto apply = [&](WzCellStyle& cell) {
            cell.m_margins[0] = cell.m_margins[2] = m_verticalMargin;
            cell.m_margins[1] = cell.m_margins[3] = m_horizontalMargin;
            cell.m_margins[4] = cell.m_margins[5] = spacing;
        };
        apply(m_tableCellStyle);
        for (const std::uint32_t at : {1u, 2u, 0u})
        {
            WzCellStyle& cell = m_cellStyles[at];
            apply(cell);
            cell.m_marginOverride = 1;
            if (!cell.m_backgroundFilled) cell.m_backgroundColor.setColorMethod(WzCmEntityColor::kNone);
        }
        m_cellStyles[1].m_formatFlags = WzCellStyle::kTitleFlag;
        return;
    }
    if (m_tableCellStyle.m_marginOverride == 0)
    {
        const double top = m_cellStyles[0].m_margins[0];
        m_verticalMargin = top;
        m_tableCellStyle.m_margins[0] = m_tableCellStyle.m_margins[2] = top;
        const double left = m_cellStyles[0].m_margins[1];
        m_horizontalMargin = left;
        m_tableCellStyle.m_margins[1] = m_tableCellStyle.m_margins[3] = left;
    }
    else
    {
        m_verticalMargin = m_tableCellStyle.m_margins[0];
        m_horizontalMargin = m_tableCellStyle.m_margins[1];
    }
}

namespace
{
// The 2007 formats of the round-trip block into the cell styles found by name.
void tsfTakePre2007Block(WzDbTableStyleImpl& s, const WzResBuf* p)
{
    auto cellNamed = [&](const char16_t* name) -> WzCellStyle* {
        const int at = s.indexOfCellStyle(WzString(name));
        return at < 0 ? nullptr : &s.m_cellStyles[std::uint32_t(at)];
    };
    static const char16_t* const kNames[] = {u"_DATA", u"_TITLE", u"_HEADER"};
    for (; p && p->typeCode() != 102; p = p->next().get())
    {
        const int code = p->typeCode();
        if (code >= 1 && code <= 3)
        {
            if (WzCellStyle* pCell = cellNamed(kNames[code - 1])) pCell->m_formatString = p->stringValue();
        }
        else if (code >= 90 && code <= 95)
        {
            if (WzCellStyle* pCell = cellNamed(kNames[(code - 90) / 2]))
            {
                const std::uint32_t value = std::uint32_t(p->int32Value());
                if ((code - 90) % 2 == 0)
                    pCell->m_dataType = value;
                else
                    pCell->m_unitType = value;
            }
        }
    }
}

// Drops a consumed entry of the extension dictionary and erases its object
// (open for write by the caller).
void tsfDropEntry(WzDbDictionary* pExt, const WzString& key, WzDbObject* pEntry)
{
    pExt->removeByKey(key);
    if (!pEntry->isWriteEnabled()) pEntry->upgradeOpen();
    pEntry->erase(true);
}
} // namespace

void WzDbTableStyleImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbObjectImpl::restoreAfterLoad(pObject, format, version);
    if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
    WzDbDatabase* pDb = pObject->database();
    const bool metric = pDb && pDb->getMEASUREMENT() != 0;
    const bool olderLayout = format == 1 || before(version, WzDwgVersion::R2010);
    if (m_cellStyles.length() < 3) m_cellStyles.setLogicalLength(3);
    const WzDbObjectId extId = pObject->extensionDictionary();
    WzDbDictionaryPtr pExt =
        extId.isNull() ? WzDbDictionaryPtr() : tryCast<WzDbDictionary>(extId.open(WzDb::kForWrite).get());
    if (!pExt)
    {
        applyLegacyMargins(format, version, metric);
        return;
    }
    auto listed = [&]() { return pDb && pDb->impl()->isInRecomposeList(pObject->objectId()); };
    auto copyFromMap = [&](const WzDbCellStyleMap& map) {
        m_cellStyles.setLogicalLength(3);
        for (const WzCellStyle& entry : map.cellStyles()) fileCellStyleById(entry);
    };

    bool mapApplied = false;
    const WzDbObjectId roundTripId = pExt->getAt(WzString(kTsfRoundTripKey));
    if (const WzDbXrecordPtr pRoundTrip =
            roundTripId.isNull() ? WzDbXrecordPtr() : tryCast<WzDbXrecord>(roundTripId.open(WzDb::kForWrite).get()))
    {
        WzResult status = eOk;
        const WzResBufPtr pChain = pRoundTrip->dataChain(&status);
        const WzResBuf* p = pChain.get();
        while (p && p->typeCode() != 102) p = p->next().get();
        const WzString block = p ? p->stringValue() : WzString();
        bool consumed = false;
        if (block == WzString(u"ACAD_ROUNDTRIP_PRE2007_TABLESTYLE"))
        {
            tsfTakePre2007Block(*this, p->next().get());
            consumed = true;
        }
        else if (block == WzString(kTsfMapKey) && listed())
        {
            mapApplied = true;
            for (p = p->next().get(); p && p->typeCode() != 102; p = p->next().get())
            {
                if (p->typeCode() != 360) continue;
                const WzDbObjectId mapId = p->objectId(pDb);
                const WzDbObjectPtr pMapObject = mapId.isNull() ? WzDbObjectPtr() : mapId.open(WzDb::kForRead);
                if (const auto* pMap = dynamic_cast<const WzDbCellStyleMap*>(pMapObject.get())) copyFromMap(*pMap);
            }
            consumed = true;
        }
        if (consumed) tsfDropEntry(pExt.get(), WzString(kTsfRoundTripKey), pRoundTrip.get());
    }

    const WzDbObjectId mapId = pExt->getAt(WzString(kTsfMapKey));
    const WzDbObjectPtr pMapObject = mapId.isNull() ? WzDbObjectPtr() : mapId.open(WzDb::kForWrite);
    const auto* pMap = dynamic_cast<const WzDbCellStyleMap*>(pMapObject.get());
    bool marginsOfTable = false;
    if (pMap && listed())
    {
        m_cellStyles.setLogicalLength(3);
        static const char16_t* const kNames[] = {u"_DATA", u"_TITLE", u"_HEADER"};
        for (const WzCellStyle& entry : pMap->cellStyles())
        {
            const std::uint32_t id = entry.m_styleId;
            if (id < 1 || id > 3)
            {
                m_cellStyles.append(entry);
                continue;
            }
            const std::uint32_t at = id == 3 ? 0 : id;
            WzCellStyle& cell = m_cellStyles[at];
            // The older layout carried these itself.
            const WzCellStyle kept = cell;
            cell = entry;
            cell.m_name = WzString(kNames[at]);
            if (olderLayout)
            {
                cell.m_alignment = kept.m_alignment;
                cell.m_contentColor = kept.m_contentColor;
                cell.m_textStyleId = kept.m_textStyleId;
                cell.m_textHeight = kept.m_textHeight;
            }
        }
        tsfDropEntry(pExt.get(), WzString(kTsfMapKey), pMapObject.get());
        marginsOfTable = true;
    }
    else if (mapApplied)
        marginsOfTable = true;
    else
        applyLegacyMargins(format, version, metric);
    if (marginsOfTable && olderLayout)
    {
        m_tableCellStyle.m_margins[0] = m_tableCellStyle.m_margins[2] = m_verticalMargin;
        m_tableCellStyle.m_margins[1] = m_tableCellStyle.m_margins[3] = m_horizontalMargin;
        m_tableCellStyle.m_margins[4] = m_tableCellStyle.m_margins[5] = 0.06;
    }

    const WzDbObjectId templateId = pExt->getAt(WzString(kTsfTemplateKey));
    if (const WzDbObjectPtr pTemplate = templateId.isNull() ? WzDbObjectPtr() : templateId.open(WzDb::kForWrite))
    {
        const WzRxClass* pTemplateClass = wzDbClassDesc(WzDbClass::AcDbTableTemplate);
        const WzRxClass* pClass = pTemplate->dynamicClass();
        if (pTemplateClass && pClass && pClass->isDerivedFrom(pTemplateClass))
        {
            pExt->removeByKey(WzString(kTsfTemplateKey));
            pTemplate->setOwnerId(pObject->objectId());
            m_templateId = templateId;
        }
    }

    pExt = WzDbDictionaryPtr();
    pObject->dropEmptyExtensionDictionary();
}

// --- what a save for an older version keeps apart --------------------------------------------

void WzDbTableStyleImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    WzDbDatabase* pDb = pObject->database();
    const WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr;
    const bool roundTrip = !pServices || pServices->getSAVEROUNDTRIP();
    if (before(version, WzDwgVersion::R13) || (format == 1 && before(version, WzDwgVersion::R2000)) || (!roundTrip && before(version, WzDwgVersion::R2004)))
    {
        pObject->requireWriteOpen();
        const WzDbObjectPtr pOwner = pObject->ownerId().openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbDictionary>(pOwner.get())->removeById(pObject->objectId());
        return;
    }
    if (format == 1 && before(version, WzDwgVersion::R2004)) return;
    if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
    m_horizontalMargin = m_tableCellStyle.m_margins[1];
    m_verticalMargin = m_tableCellStyle.m_margins[0];
    if (m_cellStyles.length() < 3) m_cellStyles.setLogicalLength(3);
    if (before(version, WzDwgVersion::R2007))
    {
        ResBufChainBuilder chain;
        auto add = [&chain](const WzResBufPtr& p) { chain.add(p); };
        add(WzResBuf::newStringBuffer(102, WzString(u"ACAD_ROUNDTRIP_PRE2007_TABLESTYLE")));
        const std::uint32_t order[] = {0, 1, 2};
        for (const std::uint32_t at : order)
        {
            const WzCellStyle& cell = m_cellStyles[at];
            add(WzResBuf::newInt32Buffer(90 + 2 * int(at), std::int32_t(cell.m_dataType)));
            add(WzResBuf::newInt32Buffer(91 + 2 * int(at), std::int32_t(cell.m_unitType)));
            add(WzResBuf::newStringBuffer(1 + int(at), cell.m_formatString));
        }
        if (const WzDbXrecordPtr pRoundTrip = getOrCreateXrecord(pObject, WzString(kTsfRoundTripKey), true, 1))
            pRoundTrip->setDataChain(chain.head().get());
    }
    if (before(version, WzDwgVersion::AC1024) || format != 0)
    {
        pObject->ensureExtensionDictionary();
        const WzDbDictionaryPtr pExt =
            checkedCast<WzDbDictionary>(pObject->extensionDictionary().openOrThrow(WzDb::kForWrite).get());
        const WzDbCellStyleMapPtr pMap = WzDbCellStyleMap::createObject();
        pMap->setCellStyles(m_cellStyles);
        pExt->setAt(WzString(kTsfMapKey), pMap.get());
        if (pDb) pDb->impl()->addToRecomposeList(pObject->objectId());
    }
    // A DXF file keeps the style's table template in its extension
    // dictionary; the next load makes the style its owner again.
    if (!m_templateId.isNull() && format == 1 && since(version, WzDwgVersion::AC1015))
    {
        const WzDbObjectPtr pTemplate = m_templateId.openOrThrow(WzDb::kForWrite);
        const WzRxClass* pTemplateClass = wzDbClassDesc(WzDbClass::AcDbTableTemplate);
        const WzRxClass* pClass = pTemplate->dynamicClass();
        if (!pTemplateClass || !pClass || !pClass->isDerivedFrom(pTemplateClass))
            throw WzError_NotThatKindOfClass(pClass, pTemplateClass);
        pObject->ensureExtensionDictionary();
        const WzDbDictionaryPtr pExt =
            checkedCast<WzDbDictionary>(pObject->extensionDictionary().openOrThrow(WzDb::kForWrite).get());
        pExt->setAt(WzString(kTsfTemplateKey), pTemplate.get());
        if (pDb) pDb->impl()->addToRecomposeList(m_templateId);
    }
}
