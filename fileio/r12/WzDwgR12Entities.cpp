// The entity records of R12-and-older DWG files: the common body fields, the
// reader of each type and the conversion of the record's extended data.

#include "fileio/r12/WzDwgR12FileLoader.h"
#include "fileio/r12/WzDwgR12LoaderRecord.h"

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/curves/WzDbPolylinesR12Dwg.h"
#include "database/dimensions/WzDbDimensionR12Dwg.h"
#include "database/entities/WzDbEntity.h"
#include "database/entities/WzDbEntityLoading.h"
#include "fileio/r12/WzDwgR12XDataIterator.h"
#include "database/layouts/WzDbViewport.h"
#include "database/meshes/WzDbFace.h"
#include "database/meshes/WzDbSolid.h"
#include "database/meshes/WzDbTrace.h"
#include "database/objectmodel/WzDbObjectLoading.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "database/symboltables/WzDbBlockR12DwgFields.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTableLoading.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbShape.h"
#include "database/text/WzDbText.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// An entity of a fixed class whose own fields its class's R12 DWG table reads.
template <WzDbClass::Id Row, class C> WzSmartPtr<WzDbEntity> readKindOf(WzDwgR12FileLoader&, WzDbR12DwgRecord& record)
{
    // The record gets a bare pointer while pEntity keeps the entity alive. A result other than eOk
    // is thrown before the caller can add the entity to the database, so a partly read one never
    // gets there.
    WzSmartPtr<WzDbEntity> pEntity = WzDbR12DwgRecord::newEntity(Row);
    record.object = pEntity.get();
    const WzResult result = checkedCast<C>(pEntity.get())->readR12DwgFields(record);
    if (result != eOk) throw WzError(result);
    return pEntity;
}

// A kind with no fields of its own.
template <WzDbClass::Id Row> WzSmartPtr<WzDbEntity> newKindOf(WzDwgR12FileLoader&, WzDbR12DwgRecord&)
{
    // Nothing is taken from the body here. For type 12, readEntityBody goes on to read the block's
    // fields from the same record, so consuming bytes would shift them.
    return WzDbR12DwgRecord::newEntity(Row);
}

// A block reference, or an array reference when any of option bits 4 to 7
// is set; attributes follow it when bit 7 of the flags byte is set, and
// only then: a run left open by a record skipped before does not carry over.
WzSmartPtr<WzDbEntity> readInsert(WzDwgR12FileLoader& loader, WzDbR12DwgRecord& record)
{
    // readEntityList tests this flag once the insert is built and calls readFollowers when it is
    // set; readSequenceEnd clears it.
    loader.attributesFollow = (record.flags & 0x80) != 0;
    // Options 0x0030 leave 0x30 under the mask and give the array class; options 0x000F leave 0
    // and give the plain reference.
    if (record.options & 0xF0) return readKindOf<WzDbClass::AcDbMInsertBlock, WzDbMInsertBlock>(loader, record);
    return readKindOf<WzDbClass::AcDbBlockReference, WzDbBlockReference>(loader, record);
}

// Vertices always follow a polyline.
WzSmartPtr<WzDbEntity> readPolyline(WzDwgR12FileLoader& loader, WzDbR12DwgRecord& record)
{
    loader.attributesFollow = true;
    return wzDbReadR12DwgPolyline(record);
}

// readFollowers sets pFollowerParent for the length of a run and nulls it on leaving, so the
// vertex reader learns here which polyline the vertex belongs to.
WzSmartPtr<WzDbEntity> readVertex(WzDwgR12FileLoader& loader, WzDbR12DwgRecord& record)
{
    return wzDbReadR12DwgVertex(record, loader.pFollowerParent);
}

WzSmartPtr<WzDbEntity> readDimension(WzDwgR12FileLoader&, WzDbR12DwgRecord& record)
{
    return wzDbReadR12DwgDimension(record);
}

// The sequence end closing attributes holds one more value, not kept.
WzSmartPtr<WzDbEntity> readSequenceEnd(WzDwgR12FileLoader& loader, WzDbR12DwgRecord& record)
{
    WzSmartPtr<WzDbEntity> pEntity = WzDbR12DwgRecord::newEntity(WzDbClass::AcDbSequenceEnd);
    // The flag is still set from the insert or polyline that opened the run. Clearing it closes
    // the run, so a further sequence end without a new run reads no value.
    if (loader.attributesFollow)
    {
        record.filer()->readInt32();
        loader.attributesFollow = false;
    }
    return pEntity;
}

// The entity kinds by the record's type code, each with the reader of its
// fields, which makes the entity of the class they choose.
struct R12EntityKind
{
    // The record's type byte without its top bit, which marks an erased record.
    int type;
    // Returns an entity that is not yet in the database; readEntityBody adds it. A null result is
    // allowed and ends the record without an object.
    WzSmartPtr<WzDbEntity> (*read)(WzDwgR12FileLoader&, WzDbR12DwgRecord&);
};
// Codes 5, 6, 10 and 18 have no row: isR12EntityType refuses the first three, and readEntity
// follows 18 as a jump before it looks for a body. Codes 1 and 21 both make lines. A row added
// here also needs its code accepted by isR12EntityType.
const R12EntityKind kR12EntityKinds[] = {
    {1, &readKindOf<WzDbClass::AcDbLine, WzDbLine>},
    {2, &readKindOf<WzDbClass::AcDbPoint, WzDbPoint>},
    {3, &readKindOf<WzDbClass::AcDbCircle, WzDbCircle>},
    {4, &readKindOf<WzDbClass::AcDbShape, WzDbShape>},
    {7, &readKindOf<WzDbClass::AcDbText, WzDbText>},
    {8, &readKindOf<WzDbClass::AcDbArc, WzDbArc>},
    {9, &readKindOf<WzDbClass::AcDbTrace, WzDbTrace>},
    {11, &readKindOf<WzDbClass::AcDbSolid, WzDbSolid>},
    // The BLOCK record's own fields belong to its block record (below).
    {12, &newKindOf<WzDbClass::AcDbBlockBegin>},
    {13, &newKindOf<WzDbClass::AcDbBlockEnd>},
    {14, &readInsert},
    {15, &readKindOf<WzDbClass::AcDbAttributeDefinition, WzDbAttributeDefinition>},
    {16, &readKindOf<WzDbClass::AcDbAttribute, WzDbAttribute>},
    {17, &readSequenceEnd},
    {19, &readPolyline},
    {20, &readVertex},
    {21, &readKindOf<WzDbClass::AcDbLine, WzDbLine>},
    {22, &readKindOf<WzDbClass::AcDbFace, WzDbFace>},
    {23, &readDimension},
    {24, &readKindOf<WzDbClass::AcDbViewport, WzDbViewport>},
};
} // namespace

// For these four types, from AC1005 on, flag 0x04 does not announce an elevation. Reading one
// would take eight bytes of the entity's own fields. With flags 0x04 a type 3 record has an
// elevation double, a type 1 record has none.
bool WzDwgR12FileLoader::flagsMeanNoZ() const noexcept
{
    const int t = entity.type;
    return since(version(), WzDwgVersion::AC1005) && (t == 1 || t == 2 || t == 21 || t == 22);
}

// Reads the optional fields that stand before the entity's own. The fields carry no tags, so the
// flag bits and the order of these tests alone decide what the next bytes mean. Flags 0x09, for
// example, take one colour byte and then an eight-byte thickness.
void WzDwgR12FileLoader::readCommonEntityFields(WzR12DwgFiler* pFiler)
{
    R12EntityHeader& h = entity;
    const int v = version();
    if (h.flags & 0x01) h.colorIndex = pFiler->readUInt8();
    if (h.flags & 0x02)
    {
        WzDbDatabaseFiledData* p = database()->filedData();
        // From AC1007 the index has two bytes, with 0x7FFE for by-block and 0x7FFF for by-layer.
        // Older files have one byte, where 255 is by-block and there is no code for by-layer.
        // Without flag 0x02 the id stays unset, and addReadEntity puts by-layer in its place.
        if (since(v, WzDwgVersion::AC1007))
        {
            const std::int16_t index = pFiler->readInt16();
            if (index == 0x7FFE)
                h.linetypeId = p->m_linetypeByBlockId;
            else if (index == 0x7FFF)
                h.linetypeId = p->m_linetypeByLayerId;
            else
                h.linetypeId = recordIdByIndex(kR12Linetype, index);
        }
        else
        {
            const std::uint8_t index = pFiler->readUInt8();
            h.linetypeId = index == 255 ? p->m_linetypeByBlockId : recordIdByIndex(kR12Linetype, index);
        }
    }
    if ((h.flags & 0x04) && !flagsMeanNoZ()) h.elevation = pFiler->readDouble();
    if (h.flags & 0x08) h.thickness = pFiler->readDouble();
    // The handle is a byte count followed by that many bytes, the highest first: count 2 with
    // bytes 0x01, 0x2A gives 0x012A. More than eight bytes would not fit the 64-bit value and are
    // refused.
    if ((h.flags & 0x20) && since(v, WzDwgVersion::AC1005))
    {
        const std::uint8_t n = pFiler->readUInt8();
        if (n > 8) throw WzError(eInvalidInput);
        std::uint64_t handle = 0;
        for (std::uint8_t i = 0; i < n; ++i) handle = (handle << 8) | pFiler->readUInt8();
        h.handle = handle;
    }
    // Bit 0 sends the entity to the paper owner in readEntityList; otherwise it goes to the model
    // owner.
    if (since(v, WzDwgVersion::AC1007) && (h.extraFlags & 0x04)) h.paperSpace = (pFiler->readInt16() & 1) != 0;
}

// The entity enters the database first, since readEntityBody later needs its object id. The layer
// "0" fallback relies on resolveHeaderReferences having set m_layerZeroId before any entity is
// read.
void WzDwgR12FileLoader::addReadEntity(WzDbEntity* pEntity)
{
    addObjectWithHandle(pEntity, entity.handle);
    WzDbDatabaseFiledData* p = database()->filedData();
    // A negative index or an empty slot ends up on layer "0", but an index past the records read
    // makes recordIdByIndex throw. The lookup also marks the layer as referenced, which matters in
    // finishTables.
    WzDbObjectId layer = entity.layerIndex < 0 ? p->m_layerZeroId : recordIdByIndex(kR12Layer, entity.layerIndex);
    if (layer.isNull()) layer = p->m_layerZeroId;
    WzDbEntityLoading::setCommonPropertiesRaw(pEntity, layer,
                                              entity.linetypeId.isNull() ? p->m_linetypeByLayerId : entity.linetypeId,
                                              entity.colorIndex);
    if (entity.xdata.length()) convertXData(pEntity);
}

// Splits the record's flat extended data into one buffer chain per application: a 1001 head with
// the application's name, then its items up to the next 1001. Data that does not begin with a 1001
// item is dropped.
void WzDwgR12FileLoader::convertXData(WzDbEntity* pEntity)
{
    WzDwgR12XDataIteratorImpl it(&entity.xdata, this);
    if (it.done() || it.groupCode() != 1001) return;
    WzDbDatabase* pDb = database();
    while (!it.done() && it.groupCode() == 1001)
    {
        const std::int16_t index = it.indexValue();
        const WzDbObjectId appId = recordIdByIndex(kR12AppId, index);
        const WzString appName = it.readString();
        {
            // With bit 0x80 cleared, finishTables no longer considers this application for erasing
            // as unreferenced.
            WzDbObjectPtr pApp = appId.open(WzDb::kForWrite);
            if (pApp)
                WzDbSymbolTableLoading::setRecordFlagsRaw(
                    pApp.get(), std::uint8_t(WzDbSymbolTableLoading::recordFlagsRaw(pApp.get()) & ~0x80));
        }
        if (!it.next()) break;
        WzResBufPtr pHead = WzResBuf::newBuffer(1001);
        pHead->setStringValue(appName);
        WzResBuf* pTail = pHead.get();
        // An application name with no items after it attaches nothing to the entity.
        bool any = false;
        while (!it.done() && it.groupCode() != 1001)
        {
            WzResBufPtr pItem;
            // Layers are stored by reference and handed on as names. This branch must step the
            // iterator itself, and at the last item it moves to the end so that both loops stop;
            // the other branch leaves the stepping to getCurResBuf.
            if (it.groupCode() == 1003)
            {
                pItem = WzResBuf::newBuffer(1003);
                const WzDbObjectId layer = it.layerId();
                pItem->setStringValue(symbolRecordName(layer));
                if (!it.next()) it.setPosition(it.endPosition());
            }
            else
                pItem = it.getCurResBuf(pDb);
            pTail->setNextBuffer(pItem.get());
            pTail = pItem.get();
            any = true;
        }
        if (any) pEntity->setXData(pHead.get());
    }
}

// Turns the body bytes that readEntity has buffered into a database entity: common fields, the
// type's own reader, the add, then the links that need an object id.
WzDbObjectPtr WzDwgR12FileLoader::readEntityBody(WzR12DwgFiler* pFiler)
{
    readCommonEntityFields(pFiler);
    const int type = entity.type;
    const R12EntityKind* pKind = nullptr;
    for (const R12EntityKind& kind : kR12EntityKinds)
        if (kind.type == type) pKind = &kind;
    // readEntity has already checked the code with isR12EntityType, so this throw catches a code
    // that is accepted there but has no row in the table.
    if (!pKind) throw WzError(eIllegalEntityType);
    R12LoaderRecord record(this, pFiler, nullptr, entity);
    WzSmartPtr<WzDbEntity> pEntity = pKind->read(*this, record);
    WzDbBlockR12DwgFields block;
    // Must follow the kind's reader, because both read on from the same position in the body.
    if (type == 12) block.read(record);
    if (!pEntity) return WzDbObjectPtr();
    addReadEntity(pEntity.get());
    if (type == 12 || type == 13)
    {
        // Only a block definition's own list sets its begin and end.
        if (paperOwner == modelOwner && !modelOwner.isNull())
        {
            // readBlockDefinitions passes the block's id as both owners, while the main list
            // passes two different spaces; that is how the two are told apart.
            WzDbObjectPtr pOwner = modelOwner.openOrThrow(WzDb::kForWrite);
            auto pBlock = checkedCast<WzDbBlockTableRecord>(pOwner.get());
            if (type == 12)
            {
                WzDbSymbolTableLoading::setBlockOriginRaw(pBlock, block.origin);
                WzDbSymbolTableLoading::setBlockBeginIdRaw(pBlock, pEntity->objectId());
                if (!block.path.isEmpty()) pBlock->setPathName(block.path);
            }
            else
                WzDbSymbolTableLoading::setBlockEndIdRaw(pBlock, pEntity->objectId());
            // readEntityList does not append types 12 and 13 to the block, so their owner is set
            // here.
            WzDbObjectLoading::setOwnerIdRaw(pEntity.get(), modelOwner);
        }
    }
    else if (type == 24)
        linkViewportToVx(checkedCast<WzDbViewport>(pEntity.get()));
    return WzDbObjectPtr(pEntity.get());
}

// Pairs a viewport with its table record by file position: vxLinks holds where the record's entity
// starts, and recordStart is where the current one was read. It therefore has to run before the
// next readEntity call.
void WzDwgR12FileLoader::linkViewportToVx(WzDbViewport* pViewport)
{
    const std::int16_t number = pViewport->numberAsRead();
    for (const auto& [recordId, position] : vxLinks)
    {
        if (position != recordStart) continue;
        WzDbObjectPtr pVx = recordId.open(WzDb::kForWrite);
        auto* pRecord = dynamic_cast<WzDbVXTableRecord*>(pVx.get());
        if (!pRecord) break;
        // A record named with a number n chains to the table's record n.
        const WzString name = WzDbSymbolTableLoading::recordNameRaw(pRecord);
        int next = 0;
        // "12" gives 1, then 12. A character that is not a digit resets the number to 0, which
        // means no chain, as does an empty name. Stopping at 0x8000 keeps the product far below
        // the int limit.
        for (int i = 0; i < name.getLength() && next < 0x8000; ++i)
        {
            const char16_t c = name.charAt(i);
            if (c < u'0' || c > u'9')
            {
                next = 0;
                break;
            }
            next = next * 10 + int(c - u'0');
        }
        const WzDbObjectIdArray& vxIds = tables[kR12Vx].ids;
        if (next > 0 && std::uint32_t(next) < vxIds.length()) pRecord->m_id348 = vxIds[std::uint32_t(next)];
        // The old name held the chain number, so it may be replaced only after the parsing above.
        WzDbSymbolTableLoading::assignRecordNameRaw(pRecord, number == 1 ? WzString(u"1") : WzString());
        pRecord->m_id338 = pViewport->objectId();
        // The record's on bit is the one the header record class reads
        // (0x01); the sheet's own viewport carries it in these files.
        pViewport->setR12VxRecordRaw(recordId, (WzDbSymbolTableLoading::recordFlagsRaw(pRecord) & 0x01) != 0);
        if (number == cvport) database()->filedData()->m_viewportEntityHeaderId = recordId;
        break;
    }
}
