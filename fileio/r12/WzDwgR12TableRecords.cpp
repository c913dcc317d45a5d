// The table records of R12-and-older DWG files: the common part every record
// starts with, then the fields of its kind.

#include <cmath>
#include <cstdio>
#include <string>

#include "fileio/r12/WzDwgR12FileLoader.h"
#include "fileio/r12/WzDwgR12LoaderRecord.h"

#include "database/audit/WzDbAuditInfo.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/symboltables/WzDbSymbolTableLoading.h"
#include "database/symboltables/WzDbSymbolTableRecordR12DwgFields.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/symboltables/WzDbUCSTableRecord.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
// The flag of a text style record that holds a shape file: such a style may
// have an empty name in every release and stays outside the table's names.
constexpr std::uint8_t kShapeFileStyle = 0x01;

WzString numberedName(const WzString& name, std::int32_t number)
{
    WzString out;
    out.format(u"%ls_%d", name.chars(), int(number));
    return out;
}

// A record added without the name checks of the table (VX records keep the
// name they were read with, even an empty one).
WzDbObjectId addRecordRaw(WzDbSymbolTable* pTable, WzDbSymbolTableRecord* pRecord)
{
    WzDbDatabase* pDb = pTable->database();
    const WzDbObjectId id = pDb->addObject(pRecord, pTable->objectId());
    WzDbSymbolTableLoading::appendRecordRaw(pTable, pRecord);
    WzDbSymbolTableLoading::markUnsortedRaw(pTable);
    return id;
}
template <class C> WzResult readRecordFieldsOf(WzDbSymbolTableRecord* pRecord, WzDbR12DwgRecord& record)
{
    return checkedCast<C>(pRecord)->readR12DwgFields(record);
}

// A record being read, once it is named and in its table.
struct R12RecordRead
{
    WzDwgR12FileLoader& loader;
    WzR12DwgFiler* pFiler;
    WzDbSymbolTableRecord* pRecord;
    // The name the file gave, before a duplicate was renamed.
    const WzString& name;
};

// --- the loader's steps after a kind's own part -------------------------------------

// The definition's place in the blocks section, from the blocks' start.
void keepBlockOffset(R12RecordRead& r)
{
    r.loader.tables[kR12Block].blockOffsets.push_back(r.pFiler->readInt32() & 0x3FFFFFFF);
}

// The linetype's fields (WzDbLinetypeTableRecord.r12dwg.def), through its
// setters.
void readLinetype(R12RecordRead& r)
{
    WzDbLinetypeR12DwgFields fields;
    {
        R12LoaderRecord record(&r.loader, r.pFiler, r.pRecord);
        fields.read(record);
    }
    auto pLinetype = checkedCast<WzDbLinetypeTableRecord>(r.pRecord);
    pLinetype->setDescription(fields.description);
    pLinetype->setAlignment(fields.alignment);
    pLinetype->setDashCount(fields.dashes());
    for (std::uint8_t i = 0; i < fields.dashes(); ++i) pLinetype->setDashLengthR12(i, fields.dashLengths[i]);
    pLinetype->setPatternLength(fields.patternLength);
}

// A negative colour is a layer switched off; a colour outside 1..255 is
// repaired to 7 (reported), and a dependent layer's is 7. The linetype index
// is resolved against the file's linetypes (or ByBlock/ByLayer), except for
// an external reference's layer when its state is not retained.
void resolveLayer(R12RecordRead& r)
{
    WzDbLayerR12DwgFields layer;
    {
        R12LoaderRecord record(&r.loader, r.pFiler, r.pRecord);
        layer.read(record);
    }
    WzDbDatabase* pDb = r.loader.database();
    std::int16_t colour = layer.colour;
    const std::int16_t linetype = layer.linetype;
    if (colour < 0)
    {
        WzDbSymbolTableLoading::setLayerOffRaw(r.pRecord, true);
        colour = std::int16_t(colour == -32768 ? 32767 : -colour);
    }
    if (WzDbSymbolTableLoading::recordFlagsRaw(r.pRecord) & 0x80)
        colour = 7;
    else if (colour < 1 || colour > 255)
    {
        WzString message, fix;
        message.format(messageText(eColorIndex), int(colour));
        fix.format(messageText(eSetToInteger2), 7);
        colour = 7;
        r.loader.reportFix(r.pRecord, message, WzString(messageText(eNotColorIndex)), fix);
    }
    WzDbSymbolTableLoading::setLayerColorIndexRaw(r.pRecord, std::uint16_t(colour));
    const bool retain = pDb->filedData()->m_VISRETAIN != 0;
    if ((!retain && r.name.find(u'|') >= 0) || linetype < 0) return;
    if (linetype == 0x7FFE)
        WzDbSymbolTableLoading::setLayerLinetypeIdRaw(r.pRecord, pDb->filedData()->m_linetypeByBlockId);
    else if (linetype == 0x7FFF)
        WzDbSymbolTableLoading::setLayerLinetypeIdRaw(r.pRecord, pDb->filedData()->m_linetypeByLayerId);
    else
    {
        const WzDbObjectId id = r.loader.readRecordId(kR12Linetype, linetype);
        if (!id.isNull())
        {
            WzDbSymbolTableLoading::setLayerLinetypeIdRaw(r.pRecord, id);
            r.loader.markReferenced(kR12Linetype, id);
        }
    }
}

// An application record has no fields; its dependency bits are not kept.
void clearAppIdDependency(R12RecordRead& r)
{
    WzDbSymbolTableLoading::setRecordFlagsRaw(
        r.pRecord, std::uint8_t(WzDbSymbolTableLoading::recordFlagsRaw(r.pRecord) & ~0x30));
}

// A VX record names its viewport by number and waits for the viewport
// entity at the file position it gives (-1: none; a negative position
// counts from the extras section).
void linkVx(R12RecordRead& r)
{
    WzDbVXR12DwgFields vx;
    {
        R12LoaderRecord record(&r.loader, r.pFiler, r.pRecord);
        vx.read(record);
    }
    const std::int32_t position = vx.position;
    const std::int16_t viewport = vx.viewport;
    if (position == -1) return;
    std::int64_t at = position;
    if (position < 0) at = std::int64_t(std::uint32_t(position) & 0x7FFFFFFFu) + r.loader.extrasStart;
    if (viewport != 0) WzDbSymbolTableLoading::assignRecordNameRaw(r.pRecord, WzString(std::to_string(viewport).c_str()));
    r.loader.vxLinks.emplace_back(r.pRecord->objectId(), at);
}

// Each table kind's part after the common one, in order: its own fields
// through its class's R12 DWG table, then the loader's step (which reads
// the values that are the loader's own); null where a kind has none.
struct R12RecordKind
{
    WzResult (*readFields)(WzDbSymbolTableRecord*, WzDbR12DwgRecord&);
    void (*afterRead)(R12RecordRead&);
};
const R12RecordKind kR12RecordKinds[kR12TableCount] = {
    {nullptr, nullptr},                                            // (not used)
    {nullptr, &keepBlockOffset},                                   // BLOCK
    {nullptr, &readLinetype},                                      // LTYPE
    {nullptr, &resolveLayer},                                      // LAYER
    {&readRecordFieldsOf<WzDbTextStyleTableRecord>, nullptr},      // STYLE
    {&readRecordFieldsOf<WzDbViewTableRecord>, nullptr},           // VIEW
    {&readRecordFieldsOf<WzDbUCSTableRecord>, nullptr},            // UCS
    {&readRecordFieldsOf<WzDbViewportTableRecord>, nullptr},       // VPORT
    {nullptr, &clearAppIdDependency},                              // APPID
    {&readRecordFieldsOf<WzDbDimStyleTableRecord>, nullptr},       // DIMSTYLE
    {nullptr, &linkVx},                                            // VX
};
} // namespace

void WzDwgR12FileLoader::readTableRecord(int tableIndex, WzR12DwgFiler* pFiler, WzDbSymbolTable* pTable,
                                         std::int32_t number)
{
    WzRxObjectPtr pNew = wzDbClassDesc(r12RecordClassOf(tableIndex))->createObject();
    auto pRecord = checkedCast<WzDbSymbolTableRecord>(pNew.get());
    const int v = version();

    // The common part; the file's bit 0x20 (referenced) is not kept.
    WzDbSymbolTableRecordR12DwgFields common;
    {
        R12LoaderRecord record(this, pFiler, pRecord);
        common.read(record);
    }
    std::uint8_t flags = std::uint8_t(common.flags & ~0x20);
    WzString name = common.name;
    if (common.xrefIndex >= 0 && name.find(u'|') >= 0)
    {
        const WzDbObjectId block = readRecordId(kR12Block, common.xrefIndex);
        if (!block.isNull())
        {
            WzDbSymbolTableLoading::setXrefBlockIdRaw(pRecord, block);
            flags = std::uint8_t(flags | 0x10);
        }
    }
    WzDbSymbolTableLoading::setRecordFlagsRaw(pRecord, flags);

    // Naming.
    const bool starBlock = tableIndex == kR12Block && !name.isEmpty() && name.chars()[0] == u'*';
    if (tableIndex == kR12Block)
    {
        auto pBlock = checkedCast<WzDbBlockTableRecord>(pRecord);
        if (name.isEmpty())
        {
            name = WzString(u"*U");
            WzDbSymbolTableLoading::markBlockAnonymousRaw(pBlock);
        }
        pBlock->setNameFromFile(name, v);
        name = WzDbSymbolTableLoading::recordNameRaw(pRecord);
    }
    else if (tableIndex != kR12Vx && !(tableIndex == kR12Style && (WzDbSymbolTableLoading::recordFlagsRaw(pRecord) & kShapeFileStyle)))
    {
        if (name.isEmpty()) name = WzString(u"$TEMP_REC") + WzString(std::to_string(number).c_str());
        WzDbSymbolTableLoading::assignRecordNameRaw(pRecord, name);
    }
    else
        WzDbSymbolTableLoading::assignRecordNameRaw(pRecord, name);

    // Duplicate names.
    if (tableIndex != kR12Vx && tableIndex != kR12Vport && !starBlock)
    {
        const WzDbObjectId existing = pTable->getAt(name);
        if (!existing.isNull())
        {
            WzString newName = numberedName(name, number);
            while (!pTable->getAt(newName).isNull()) newName = numberedName(newName, number);
            WzDbObjectPtr pOld = existing.openOrThrow(WzDb::kForWrite);
            auto pOldRecord = checkedCast<WzDbSymbolTableRecord>(pOld.get());
            const std::uint8_t oldFlags = WzDbSymbolTableLoading::recordFlagsRaw(pOldRecord);
            if (oldFlags & 0x80)
                pOldRecord->setName(newName);
            else
            {
                if (tableIndex == kR12Block)
                    checkedCast<WzDbBlockTableRecord>(pRecord)->setNameFromFile(newName, v);
                else
                    WzDbSymbolTableLoading::assignRecordNameRaw(pRecord, newName);
            }
            if (!(oldFlags & 0x80) && !(WzDbSymbolTableLoading::recordFlagsRaw(pRecord) & 0x80))
            {
                WzString message;
                message.format(messageText(eDuplicateRecordName2), name.chars());
                reportFix(pRecord, message, WzString(messageText(eInvalid)), WzString(messageText(eRepaired)));
            }
        }
    }

    // Into the table.
    if (tableIndex == kR12Vx || tableIndex == kR12Vport || name.isEmpty() ||
        (tableIndex == kR12Style && (WzDbSymbolTableLoading::recordFlagsRaw(pRecord) & kShapeFileStyle)))
        addRecordRaw(pTable, pRecord);
    else
        pTable->add(pRecord);

    // The kind's own part.
    const R12RecordKind& kind = kR12RecordKinds[tableIndex];
    if (kind.readFields)
    {
        R12LoaderRecord record(this, pFiler, pRecord);
        const WzResult result = kind.readFields(pRecord, record);
        if (result != eOk) throw WzError(result);
    }
    if (kind.afterRead)
    {
        R12RecordRead read{*this, pFiler, pRecord, name};
        kind.afterRead(read);
    }

    R12TableDescriptor& d = tables[tableIndex];
    d.ids.append(pRecord->objectId());
    d.referenced.push_back(0);
    d.names.push_back(WzDbSymbolTableLoading::recordNameRaw(pRecord));
}
