// Copies of symbol table records: the names they take in the destination
// table, what happens when the name is taken there, and the merge of a
// record into another table.

#include "database/objectmodel/WzDbIdMapping.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
using CloneAppend = WzDbSymbolTableRecordImpl::CloneAppend;

// The owner a copy takes when it is mapped onto a record of the destination
// (it joins no table): the destination database, as for dictionaries.
void giveDestinationOwner(WzDbObject* pRecord, const WzDbIdMapping& mapping)
{
    if (WzDbDatabase* pDest = mapping.destinationDatabase()) pRecord->setOwnerId(pDest->objectId());
}

void warnCloneHost(const WzDbObject* pRecord, WzResult code, const WzDbObjectId& sourceId)
{
    WzDbDatabase* pDb = pRecord->database();
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        pServices->warning(sourceId.stub(), code);
}

// The pair maps onto another record (or nothing), not cloned, recorded.
void mapOnto(WzDbIdPair& pair, const WzDbObjectId& target, WzDbIdMapping& mapping)
{
    pair.m_value = target;
    pair.m_bCloned = false;
    mapping.assign(pair);
}

WzString xrefSerialName(const WzString& prefix, int n, const WzString& name)
{
    WzString text;
    text.format(u"%ls$%d$%ls", prefix.chars(), n, name.chars());
    return text;
}
} // namespace

bool WzDbSymbolTableRecordImpl::mangleName(int mode, int kind, WzString& name, int number, const WzString& prefix)
{
    if (kind == 3 && mode == 4)
        name = prefix + WzString(u"|") + name;
    else if (kind == 5)
    {
        WzString stripped = m_name;
        if (stripped.getLength() > 1 && stripped.chars()[0] == u'$')
        {
            const int second = stripped.mid(1).find(u'$');
            if (second >= 0) stripped = stripped.mid(second + 2);
        }
        for (int i = 1; i < stripped.getLength(); ++i)
            if (stripped.chars()[i] == u'|')
            {
                stripped = stripped.mid(i + 1);
                break;
            }
        name = stripped;
    }
    else
    {
        WzString serial;
        serial.format(u"$%d$", number);
        name = prefix + serial + name;
    }
    assignName(name);
    return true;
}

CloneAppend WzDbSymbolTableRecordImpl::appendClone(WzDbObject* pRecord, WzDbSymbolTable* pTable,
                                                   WzDbIdMapping& mapping, WzDbIdPair& pair)
{
    // The one retry after an empty name was replaced.
    for (int attempt = 0;; ++attempt)
    {
        try
        {
            pTable->add(static_cast<WzDbSymbolTableRecord*>(pRecord));
            return CloneAppend::Appended;
        }
        catch (const WzError& error)
        {
            const int policy = mapping.duplicateRecordMode();
            switch (error.code())
            {
            case eDuplicateRecordName:
            {
                const WzDbObjectId holder = WzError_DuplicateRecordName::holderOf(error);
                if (policy == WzDbIdMapping::kDrcXrefMangleName || policy == WzDbIdMapping::kDrcMangleName)
                    return CloneAppend::NameTaken;
                if (policy == WzDbIdMapping::kDrcReplace)
                {
                    pair.m_value = holder;
                    mapping.assign(pair);
                    pRecord->swapIdWith(holder, false, false);
                    // The entry now opens the copy, whose name may differ in case.
                    static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable))->m_bSorted = false;
                    return CloneAppend::Appended;
                }
                mapOnto(pair, holder, mapping);
                giveDestinationOwner(pRecord, mapping);
                return CloneAppend::Appended;
            }
            case eNotThatKindOfClass:
                warnCloneHost(pRecord, eNotThatKindOfClass, pair.m_key);
                mapOnto(pair, WzDbObjectId(), mapping);
                giveDestinationOwner(pRecord, mapping);
                return CloneAppend::Refused;
            case eEmptyRecordName:
            {
                if (attempt > 0) throw;
                warnCloneHost(pRecord, eEmptyRecordName, pair.m_key);
                const WzDbObjectId holder = pTable->getAt(WzString(), false);
                if (!holder.isNull())
                {
                    mapOnto(pair, holder, mapping);
                    giveDestinationOwner(pRecord, mapping);
                    return CloneAppend::Appended;
                }
                // Out of every table, so that the new name is stored as it is.
                pRecord->setOwnerId(WzDbObjectId());
                WzString name;
                if (mapping.cloneContext() == WzDbIdMapping::kDcXrefBind)
                    name = generatedName(pair.m_key) + WzString(u"_XREF");
                else
                    name = generatedName(m_id.isNull() ? pair.m_key : m_id);
                static_cast<WzDbSymbolTableRecord*>(pRecord)->setName(name);
                break;
            }
            default: throw;
            }
        }
    }
}

CloneAppend WzDbSymbolTableRecordImpl::appendAndMarkResolved(WzDbObject* pRecord, WzDbSymbolTable* pTable,
                                                             WzDbIdMapping& mapping, WzDbIdPair& pair)
{
    const CloneAppend outcome = appendClone(pRecord, pTable, mapping, pair);
    if (pair.m_value.isNull()) return outcome;
    // The record the pair maps to: this copy (its id may have changed hands)
    // or the holder of the name.
    if (pair.m_value == pRecord->objectId())
    {
        if (isXrefDependent()) m_flags = std::uint8_t(m_flags | kDependencyResolved);
        return outcome;
    }
    const WzDbObjectPtr pTarget = pair.m_value.open(WzDb::kForWrite);
    if (auto* pImpl = pTarget ? dynamic_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pTarget.get()))
                              : nullptr)
        if (pImpl->isXrefDependent()) pImpl->m_flags = std::uint8_t(pImpl->m_flags | kDependencyResolved);
    return outcome;
}

void WzDbSymbolTableRecordImpl::appendCloneToTable(WzDbObject* pRecord, WzDbSymbolTable* pTable,
                                                   WzDbIdMapping& mapping, WzDbIdPair& pair)
{
    const WzString original = m_name;
    const int context = mapping.cloneContext();
    const int policy = mapping.duplicateRecordMode();
    const WzDbObjectId xrefBlock = mapping.xrefBlockId();
    const WzString prefix = xrefBlock.isNull() ? WzString() : symbolRecordName(xrefBlock);

    // Names "...$n$..." by a counter until one is free. Only live records
    // hold names, so one of entryCount() + 1 candidates always is; a kind
    // that keeps its name is mapped onto the record holding it.
    auto appendNumbered = [&](int mode, int kind) {
        const std::uint32_t last = pTable->entryCount() + 1;
        for (std::uint32_t n = 0; n <= last; ++n)
        {
            WzString name = original;
            const bool renamed = mangleName(mode, kind, name, int(n), prefix);
            const CloneAppend outcome = appendClone(pRecord, pTable, mapping, pair);
            if (outcome != CloneAppend::NameTaken) return;
            if (!renamed)
            {
                mapOnto(pair, pTable->getAt(m_name, false), mapping);
                giveDestinationOwner(pRecord, mapping);
                return;
            }
        }
        throw WzError(eOutOfRange);
    };

    if (!xrefBlock.isNull())
    {
        if (context == WzDbIdMapping::kDcBlock)
            appendNumbered(WzDbIdMapping::kDcBlock, WzDbIdMapping::kDrcXrefMangleName);
        else if (context == WzDbIdMapping::kDcXrefBind)
        {
            setXrefBlock(xrefBlock);
            WzString name = original;
            mangleName(WzDbIdMapping::kDcXrefBind, WzDbIdMapping::kDrcXrefMangleName, name, 0, prefix);
            appendAndMarkResolved(pRecord, pTable, mapping, pair);
        }
        else if (context == WzDbIdMapping::kDcXrefInsert)
            appendClone(pRecord, pTable, mapping, pair);
        return;
    }
    if (policy == WzDbIdMapping::kDrcMangleName)
        appendNumbered(context, WzDbIdMapping::kDrcMangleName);
    else
    {
        if (policy == WzDbIdMapping::kDrcUnmangleName)
        {
            WzString name = original;
            mangleName(context, WzDbIdMapping::kDrcUnmangleName, name, 0, prefix);
        }
        appendClone(pRecord, pTable, mapping, pair);
    }
}

void WzDbSymbolTableRecordImpl::mergeIntoTable(WzDbObject* pRecord, WzDbIdPair& pair, WzDbIdMapping& mapping,
                                               WzDbIdMapping& resultMapping)
{
    const WzDbObjectPtr pObject = pair.m_key.openOrThrow(WzDb::kForRead);
    const WzString sourceName = checkedCast<WzDbSymbolTableRecord>(pObject.get())->getName();
    WzDbObjectId mappedOnto;
    if (mapping.duplicateRecordMode() == WzDbIdMapping::kDrcXrefMangleName)
    {
        const WzString prefix = symbolRecordName(mapping.xrefBlockId());
        // A table holds fewer names than it has entries: one of these is free.
        std::uint32_t last = 1;
        const WzDbObjectPtr pOwner = pRecord->ownerId().open(WzDb::kForRead);
        if (auto* pTable = dynamic_cast<WzDbSymbolTable*>(pOwner.get())) last = pTable->entryCount() + 1;
        for (std::uint32_t n = 0;; ++n)
        {
            if (n > last) throw WzError(eOutOfRange);
            try
            {
                rename(pRecord, xrefSerialName(prefix, int(n), sourceName));
                break;
            }
            catch (const WzError& error)
            {
                if (error.code() != eDuplicateRecordName) throw;
            }
        }
    }
    else
    {
        try
        {
            rename(pRecord, sourceName);
        }
        catch (const WzError& error)
        {
            if (error.code() != eDuplicateRecordName) throw;
            mappedOnto = WzError_DuplicateRecordName::holderOf(error);
            mapOnto(pair, mappedOnto, mapping);
            giveDestinationOwner(pRecord, mapping);
        }
    }
    WzDbIdPair result;
    result.m_key = pair.m_key;
    result.m_value = mappedOnto.isNull() ? pRecord->objectId() : mappedOnto;
    result.m_bCloned = mappedOnto.isNull();
    result.m_bOwnerXlated = mappedOnto.isNull();
    resultMapping.assign(result);
}

void WzDbSymbolTableRecord::appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping)
{
    auto* pTable = dynamic_cast<WzDbSymbolTable*>(pOwner);
    if (!pTable)
    {
        WzDbObject::appendToOwner(pair, pOwner, mapping);
        return;
    }
    requireWriteOpen(true, true);
    static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(this))
        ->appendCloneToTable(this, pTable, mapping, pair);
}
