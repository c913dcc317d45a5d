/*
 * Reaches past the public interface of tables and records into their implementation objects, where
 * a reader of drawing files stores or fetches single fields. No open mode is checked here, so
 * callers must themselves keep names, flags, ids and owners consistent with one another. Arguments
 * that arrive as general objects are cast with a check where a derived implementation is needed;
 * block records arrive already typed and are mostly cast without one. A record joins its table
 * through appendRecordRaw, after which the name index of a table with more than one record counts
 * as unsorted.
 */
#include "database/symboltables/WzDbSymbolTableLoading.h"

#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/dimensions/WzDbDimStyleTableRecordImpl.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/symboltables/WzDbLayerTableRecordImpl.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbTextStyleTableRecordImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
WzDbSymbolTableRecordImpl* recordImpl(const WzDbObject* pRecord)
{
    auto* pImpl = dynamic_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
    if (!pImpl) throw WzError(eNotThatKindOfClass);
    return pImpl;
}

// The template argument says which kind of table the caller needs. A table of another kind throws
// here, before a reference into the wrong class could be handed out.
template <class TImpl>
TImpl* tableImpl(const WzDbSymbolTable* pTable)
{
    auto* pImpl = dynamic_cast<TImpl*>(WzDbObjectImpl::getImpl(pTable));
    if (!pImpl) throw WzError(eNotThatKindOfClass);
    return pImpl;
}

WzDbLayerTableRecordImpl* layerImpl(WzDbObject* pLayer)
{
    auto* pImpl = dynamic_cast<WzDbLayerTableRecordImpl*>(WzDbObjectImpl::getImpl(pLayer));
    if (!pImpl) throw WzError(eNotThatKindOfClass);
    return pImpl;
}
} // namespace

WzString WzDbSymbolTableLoading::recordNameRaw(const WzDbObject* pRecord)
{
    return recordImpl(pRecord)->nameCopy();
}

void WzDbSymbolTableLoading::assignRecordNameRaw(WzDbObject* pRecord, const WzString& name)
{
    // Does not go through rename, so neither its refusal of an empty name nor its search for a
    // duplicate applies.
    recordImpl(pRecord)->assignName(name);
}

void WzDbSymbolTableLoading::appendRecordRaw(WzDbSymbolTable* pTable, WzDbObject* pRecord)
{
    auto* pImpl = static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable));
    // The id is copied into the table now, so the record must already have its id when it is
    // appended.
    const WzDbObjectId id = WzDbObjectImpl::getImpl(pRecord)->m_id;
    const bool wasEmpty = pImpl->m_recordIds.isEmpty();
    // The sorted index holds positions in m_recordIds, so the length has to be taken before the id
    // is appended: with three records listed, the index gets 3 and the id then lands at position
    // 3.
    pImpl->m_sortedIndex.append(pImpl->m_recordIds.length());
    pImpl->m_recordIds.append(id);
    // One entry is in order by itself. With more, the new position stands last in the index
    // whatever the record's name is, so the order can't be relied on.
    pImpl->m_bSorted = wasEmpty;
    WzDbObjectImpl::getImpl(pRecord)->setOwnerIdRaw(pImpl->m_id);
}

WzDbObjectId WzDbSymbolTableLoading::firstRecordIdRaw(const WzDbSymbolTable* pTable)
{
    const WzDbObjectIdArray& ids = tableImpl<WzDbSymbolTableImpl>(pTable)->m_recordIds;
    return ids.isEmpty() ? WzDbObjectId() : ids[0];
}

WzDbObjectId& WzDbSymbolTableLoading::linetypeByBlockSlot(WzDbLinetypeTable* pTable)
{
    // The caller gets a reference into the table's implementation object; it must not be used
    // after that object is gone.
    return tableImpl<WzDbLinetypeTableImpl>(pTable)->m_byBlockId;
}

WzDbObjectId& WzDbSymbolTableLoading::linetypeByLayerSlot(WzDbLinetypeTable* pTable)
{
    return tableImpl<WzDbLinetypeTableImpl>(pTable)->m_byLayerId;
}

WzDbObjectId& WzDbSymbolTableLoading::modelSpaceSlot(WzDbSymbolTable* pBlockTable)
{
    return tableImpl<WzDbBlockTableImpl>(pBlockTable)->m_modelSpaceId;
}

WzDbObjectId& WzDbSymbolTableLoading::paperSpaceSlot(WzDbSymbolTable* pBlockTable)
{
    return tableImpl<WzDbBlockTableImpl>(pBlockTable)->m_paperSpaceId;
}

WzDbObjectId WzDbSymbolTableLoading::blockLayoutIdRaw(const WzDbObject* pBlock)
{
    auto* pImpl = dynamic_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock));
    return pImpl ? pImpl->m_layoutId : WzDbObjectId();
}

void WzDbSymbolTableLoading::setBlockBeginIdRaw(WzDbBlockTableRecord* pBlock, const WzDbObjectId& beginId)
{
    static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock))->m_blockBeginId = beginId;
}

void WzDbSymbolTableLoading::setBlockEndIdRaw(WzDbBlockTableRecord* pBlock, const WzDbObjectId& endId)
{
    static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock))->m_blockEndId = endId;
}

void WzDbSymbolTableLoading::setBlockOriginRaw(WzDbBlockTableRecord* pBlock, const WzGePoint3d& origin)
{
    static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock))->m_origin = origin;
}

std::uint8_t WzDbSymbolTableLoading::recordFlagsRaw(const WzDbObject* pRecord)
{
    return recordImpl(pRecord)->m_flags;
}

void WzDbSymbolTableLoading::setRecordFlagsRaw(WzDbObject* pRecord, std::uint8_t flags)
{
    // Replaces the whole byte. To add 0x10 to a record that has 0x80, read the flags first and
    // pass 0x90.
    recordImpl(pRecord)->m_flags = flags;
}

void WzDbSymbolTableLoading::setXrefBlockIdRaw(WzDbObject* pRecord, const WzDbObjectId& blockId)
{
    // Stores the id alone. Unlike setXrefBlock it leaves the dependency flag as it is, so the flag
    // has to be set separately.
    recordImpl(pRecord)->m_xrefBlockId = blockId;
}

void WzDbSymbolTableLoading::initTextStyleRaw(WzDbObject* pStyle, const WzString& fileName)
{
    auto* pImpl = dynamic_cast<WzDbTextStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pStyle));
    if (!pImpl) throw WzError(eNotThatKindOfClass);
    // The defaults go in first, so that the font file given by the caller has the last word.
    pImpl->setMeasurementDefaults(0);
    pImpl->setFileName(nullptr, fileName);
}

void WzDbSymbolTableLoading::initDimStyleRaw(WzDbObject* pStyle, const WzDbObjectId& textStyleId)
{
    auto* pImpl = dynamic_cast<WzDbDimStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pStyle));
    if (!pImpl) throw WzError(eNotThatKindOfClass);
    pImpl->WzDimensionInfo::setDefaults(0);
    // Set after the defaults, which would otherwise be free to replace the text style.
    pImpl->m_DIMTXSTY = textStyleId;
}

void WzDbSymbolTableLoading::markUnsortedRaw(WzDbObject* pTable) noexcept
{
    // The cast is tested here and not left to tableImpl, whose throw would end the program inside
    // a noexcept function.
    if (auto* pImpl = dynamic_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable))) pImpl->m_bSorted = false;
}

void WzDbSymbolTableLoading::setHasAttributeDefinitionsRaw(WzDbBlockTableRecord* pBlock, bool has)
{
    static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock))
        ->setFlag(WzDbBlockTableRecordImpl::kHasAttributeDefinitions, has);
}

void WzDbSymbolTableLoading::markBlockAnonymousRaw(WzDbBlockTableRecord* pBlock)
{
    static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock))
        ->setFlag(WzDbBlockTableRecordImpl::kAnonymous, true);
}

void WzDbSymbolTableLoading::setLayerOffRaw(WzDbObject* pLayer, bool off)
{
    layerImpl(pLayer)->m_bOff = off;
}

void WzDbSymbolTableLoading::setLayerColorIndexRaw(WzDbObject* pLayer, std::uint16_t colorIndex)
{
    layerImpl(pLayer)->m_color.setColorIndex(colorIndex);
}

void WzDbSymbolTableLoading::setLayerLinetypeIdRaw(WzDbObject* pLayer, const WzDbObjectId& linetypeId)
{
    layerImpl(pLayer)->m_linetypeId = linetypeId;
}
