// After the file header stage of recover mode: the symbol tables and their
// records, the named objects dictionary with its standard entries and the
// standard records are made to exist and to be consistent. Every repair is
// reported.

#include "database/audit/WzDbAuditInfo.h"
#include "fileio/WzDwgRecover.h"
#include "database/layouts/WzDbLayoutOperations.h"
#include "database/objectmodel/WzDbObjectLoading.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableLoading.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
// A null id, a WzError from the open and a null result all count as not opening. The class is not
// looked at, so an object of the wrong class still passes; recoverOpensAs is the test where the
// class matters.
bool recoverOpens(const WzDbObjectId& id)
{
    if (id.isNull()) return false;
    try
    {
        return bool(id.open(WzDb::kForRead));
    }
    catch (const WzError&)
    {
        return false;
    }
}

// Whether the id opens for read as an object of the class (or derived).
bool recoverOpensAs(const WzDbObjectId& id, const WzRxClass* pClass)
{
    if (id.isNull()) return false;
    try
    {
        const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        return pObject && pClass && pObject->dynamicClass()->isDerivedFrom(pClass);
    }
    catch (const WzError&)
    {
        return false;
    }
}

// Turns a WzError into a null pointer, so that callers can feed the result straight to
// dynamic_cast: one null test then covers a null id, a failed open and an object of the wrong
// class. The object stays open for write as long as the returned pointer lives.
WzDbObjectPtr recoverOpenWrite(const WzDbObjectId& id)
{
    if (id.isNull()) return WzDbObjectPtr();
    try
    {
        return id.open(WzDb::kForWrite);
    }
    catch (const WzError&)
    {
        return WzDbObjectPtr();
    }
}

// The class is looked up by its name and the result is asked for its WzDbObject side; a missing
// descriptor, an unknown class and an object that is no database object each throw their own
// error. The attach form of the pointer takes over the reference queryProtocol gave instead of
// adding a second one. The new object has no id or owner yet: the caller binds or adds it.
WzDbObjectPtr newObjectOfClass(const WzRxClass* pClass)
{
    if (!pClass) throw WzError(eNotInitializedYet);
    WzRxObjectPtr pNew = createObjectOfClass(pClass->className());
    if (!pNew) throw WzError(eNoClassId);
    WzRxObject* p = pNew->queryProtocol(WzDbObject::desc());
    if (!p) throw WzError_NotThatKindOfClass(pNew->dynamicClass(), WzDbObject::desc());
    return WzDbObjectPtr(static_cast<WzDbObject*>(p), kWzAttach);
}

// The same creation for callers that hold only a class name, as ensureDictionaryEntry does; there
// is no descriptor to be null, so an unknown name ends in eNoClassId.
WzDbObjectPtr newObjectOfClassName(const WzString& name)
{
    WzRxObjectPtr pNew = createObjectOfClass(name);
    if (!pNew) throw WzError(eNoClassId);
    WzRxObject* p = pNew->queryProtocol(WzDbObject::desc());
    if (!p) throw WzError_NotThatKindOfClass(pNew->dynamicClass(), WzDbObject::desc());
    return WzDbObjectPtr(static_cast<WzDbObject*>(p), kWzAttach);
}

// A new record of the class with the name, owned by the table, bound to the
// id when there is one, else added to the database; answers its id.
WzDbObjectId bindOrAddRecord(WzDbDatabase* pDb, WzDbClass::Id recordClass, const WzString& name,
                             const WzDbObjectId& id, const WzDbObjectId& tableId)
{
    WzDbObjectPtr pRecord = newObjectOfClass(wzDbClassDesc(recordClass));
    WzDbSymbolTableLoading::assignRecordNameRaw(pRecord.get(), name);
    if (!id.isNull())
    {
        // Binding to the given id lets whatever already refers to that id reach the new record.
        // The owner is written separately here, while on the other path addObject receives it as
        // an argument.
        id.bindObject(pRecord.get());
        WzDbObjectLoading::setOwnerIdRaw(pRecord.get(), tableId);
        return id;
    }
    return pDb->addObject(pRecord.get(), tableId);
}
} // namespace

// Makes an empty object of the class under the given id, or under the next free handle when the id
// is null, with the database itself as owner. The id comes in by value, so the caller must store
// the returned one: for a null argument it is the only way to reach the new object.
WzDbObjectId WzDwgRecover::createRootObject(const WzDbObjectId& given, WzRxClass* pClass)
{
    WzDbDatabase* pDb = database();
    WzDbObjectId id = given;
    if (id.isNull()) id = pDb->objectIdForHandle(pDb->nextHandle(), true);
    reportRecoverError(formatMessageArgs(eRootObject, pClass ? pClass->className().chars() : u""),
                       formatMessage(eCreated));
    WzDbObjectPtr pObject = newObjectOfClass(pClass);
    dropResolver(id);
    id.bindObject(pObject.get());
    WzDbObjectLoading::setOwnerIdRaw(pObject.get(), pDb->objectId());
    return id;
}

// The class check comes before the creation. The object comes back without id or owner, and the
// caller files it in its dictionary.
WzDbObjectPtr WzDwgRecover::createStandardObject(WzRxClass* pClass)
{
    checkStandardClass(pClass);
    return newObjectOfClass(pClass);
}

// Handles the descriptors first to last, both included. For each table it first makes the slot
// open as the table class, creating or moving an object if need be, and then fills m_tableRecords,
// on which checkTableRecords later works. A table that cannot be repaired ends the recovery with
// eRecoveryFailed.
void WzDwgRecover::recoverTables(int first, int last)
{
    for (int t = first; t <= last; ++t)
    {
        const TableDescriptor& d = m_tables[t];
        // A negative m_tableEntry means that no entry stands for this table, which leaves the
        // noted id null. The noted id can differ from the database's own id in the slot, and the
        // repair below chooses between the two.
        const WzDbObjectId noted = m_tableEntry[t] >= 0 ? m_entries[std::size_t(m_tableEntry[t])].m_id : WzDbObjectId();
        WzDbObjectId& slot = tableSlot(t);
        m_bTablesInRepair = true;
        if (!recoverOpensAs(slot, d.m_pTableClass))
        {
            // An object of another class under the database's id stays where
            // it is (it may well be what its owner lists): the table gets an
            // id of its own instead.
            if (recoverOpens(slot)) slot = WzDbObjectId();
            // A slot that holds an id keeps it: the table is moved or created there, so references
            // to that id go on working. With an empty slot the noted id is taken over, and only
            // when both are null does the table get a new handle.
            if (!slot.isNull())
            {
                if (!noted.isNull() && noted != slot && recoverOpens(noted))
                {
                    // The table was found under another handle: it moves to the
                    // database's id.
                    WzDbObjectPtr pFound = noted.open(WzDb::kForRead, true);
                    dropResolver(slot);
                    slot.bindObject(pFound.get());
                    // The object now belongs to the slot's id; clearing the noted stub keeps two
                    // ids from holding the same object.
                    noted.stub()->setObject(nullptr);
                    reportRecoverError(formatMessageArgs(eRootObject, d.m_pTableClass->className().chars()),
                                       formatMessage(eCreated));
                }
                else
                    slot = createRootObject(slot, d.m_pTableClass);
            }
            else if (!noted.isNull())
                slot = recoverOpens(noted) ? noted : createRootObject(noted, d.m_pTableClass);
            else
                slot = createRootObject(WzDbObjectId(), d.m_pTableClass);
            // The repair above tests the noted id only for opening, not for its class. If it holds
            // an object of another class, this second test catches it and the recovery stops here.
            // The flag is lowered first because the throw skips the line that normally does it.
            if (!recoverOpensAs(slot, d.m_pTableClass))
            {
                m_bTablesInRepair = false;
                reportRecoverError(eUnableToRecoverRootTables, eFailed);
                throw WzError(eRecoveryFailed);
            }
        }
        m_bTablesInRepair = false;
        std::vector<WzDbObjectId>& records = m_tableRecords[t];
        // Only a table that was loaded without an error is trusted to have queued its own records.
        // With m_tableEntry at -1, or with an entry marked as faulty, the records are gathered by
        // class instead.
        const bool bReadWell = m_tableEntry[t] >= 0 && m_entries[std::size_t(m_tableEntry[t])].m_loaded &&
                               !m_entries[std::size_t(m_tableEntry[t])].m_error;
        QueuedId next;
        if (bReadWell)
        {
            while (takeQueued(next) && next.m_pStub) records.push_back(WzDbObjectId(next.m_pStub));
        }
        else
        {
            // The queue is still emptied on this path, though its ids are dropped: left in place,
            // they would be taken for records of the next table in the loop.
            collectRecords(d.m_pRecordClass, records);
            while (takeQueued(next))
            {
            }
        }
    }
    // Loading waits until the tables of the whole range stand, since the loop uses the same queue
    // to collect record ids.
    loadQueuedObjects();
}

// Matches the exact class descriptor, so entries of derived classes are not collected. The ids are
// appended in entry order, and what the vector already holds stays.
void WzDwgRecover::collectRecords(WzRxClass* pRecordClass, std::vector<WzDbObjectId>& ids)
{
    for (const Entry& e : m_entries)
        if (e.m_pClass == pRecordClass) ids.push_back(e.m_id);
}

// Replaces records whose class is not exactly the table's record class by a new object under the
// same id. Only the name is carried over; other data of the old record are lost. With bLoad false
// the caller has to load the queue itself.
void WzDwgRecover::checkTableRecords(int descriptor, bool bLoad)
{
    const TableDescriptor& d = m_tables[descriptor];
    for (const WzDbObjectId& id : m_tableRecords[descriptor])
    {
        WzDbObjectPtr pObject;
        try
        {
            pObject = id.open(WzDb::kForRead);
        }
        catch (const WzError&)
        {
            continue;
        }
        auto* pRecord = dynamic_cast<WzDbSymbolTableRecord*>(pObject.get());
        // An object that is no symbol table record at all is left alone here, as is an id that
        // does not open. A record of a derived class does not pass this test and is replaced.
        if (!pRecord || pRecord->dynamicClass() == d.m_pRecordClass) continue;
        const WzString className = d.m_pRecordClass->className();
        reportRecoverError(formatMessageArgs(eInvalidClassTypeOf, describeObject(pRecord).chars()), className,
                           className);
        // The name is copied out while the old record is still held; after the release below,
        // pRecord must not be used any more. The release comes before the bind, so this function
        // no longer holds the old object when the id gets its new one.
        const WzString name = pRecord->getName();
        WzDbObjectPtr pNew = newObjectOfClass(d.m_pRecordClass);
        WzDbSymbolTableLoading::assignRecordNameRaw(pNew.get(), name);
        pObject.release();
        id.bindObject(pNew.get());
        const WzDbObjectId owner =
            m_tableEntry[descriptor] >= 0 ? m_entries[std::size_t(m_tableEntry[descriptor])].m_id : tableSlot(descriptor);
        WzDbObjectLoading::setOwnerIdRaw(pNew.get(), owner);
    }
    if (bLoad) loadQueuedObjects();
}

// Brings the cached id in the database and the root's entry under the key together. If the cached
// id opens, it wins and a broken or absent entry is rewritten from it; if only the entry opens,
// the cached id is taken from it; if neither does, a new object is made. When both open they are
// left as they are, even if they differ. Only opening is tested, not the class.
void WzDwgRecover::ensureDictionaryEntry(WzDbDictionary* pRoot, WzDbObjectId WzDbDatabaseFiledData::*slot,
                                         const WzString& className, const WzString& key)
{
    WzDbObjectId& cached = database()->filedData()->*slot;
    const WzDbObjectId entry = pRoot->getAt(key);
    if (recoverOpens(cached))
    {
        if (!recoverOpens(entry))
        {
            // Open for write: the entry takes the root as its owner.
            WzDbObjectPtr pObject = cached.open(WzDb::kForWrite);
            if (!entry.isNull()) pRoot->removeById(entry);
            pRoot->setAt(key, pObject.get());
        }
        return;
    }
    if (recoverOpens(entry))
    {
        cached = entry;
        return;
    }
    reportRecoverError(formatMessageArgs(eQualifiedName, className.chars(), key.chars()), formatMessage(eCreated));
    WzDbObjectPtr pNew = newObjectOfClassName(className);
    // An id that is already known is used again, the cached one first, so that references to it
    // reach the new object. For example, with a null cached id and an entry that does not open,
    // the object is bound to the entry's id, the stale entry is removed, and setAt files the
    // object again and supplies the cached id.
    const WzDbObjectId target = !cached.isNull() ? cached : entry;
    if (!target.isNull())
    {
        dropResolver(target);
        target.bindObject(pNew.get());
    }
    if (!entry.isNull()) pRoot->removeById(entry);
    cached = pRoot->setAt(key, pNew.get());
}

// Needs the tables in place and must run before recoverStandardRecords, which takes the plot style
// of a new layer 0 from the dictionary set up here. The root stays open for write through all the
// entry repairs and is let go before the queue is loaded.
void WzDwgRecover::recoverRootDictionaries()
{
    WzDbDatabase* pDb = database();
    WzDbDatabaseFiledData* pFiled = pDb->filedData();
    if (recoverOpens(pFiled->m_namedObjectsDictId))
        loadQueuedObjects();
    else
        pFiled->m_namedObjectsDictId = createRootObject(pFiled->m_namedObjectsDictId, wzDbClassDesc(WzDbClass::AcDbDictionary));
    WzDbObjectPtr pRootObject = recoverOpenWrite(pFiled->m_namedObjectsDictId);
    auto* pRoot = dynamic_cast<WzDbDictionary*>(pRootObject.get());
    // The first test only asked whether the id opens. An object of another class under the root's
    // id therefore shows up here, and it ends the recovery instead of being replaced.
    if (!pRoot)
    {
        reportRecoverError(eUnableToRecoverRootTables, eFailed);
        throw WzError(eRecoveryFailed);
    }
    const WzString dictionary(u"AcDbDictionary");
    ensureDictionaryEntry(pRoot, &WzDbDatabaseFiledData::m_groupDictId, dictionary, WzString(u"ACAD_GROUP"));
    ensureDictionaryEntry(pRoot, &WzDbDatabaseFiledData::m_mlineStyleDictId, dictionary, WzString(u"ACAD_MLINESTYLE"));
    {
        WzDbObjectPtr pStyles = recoverOpenWrite(pFiled->m_mlineStyleDictId);
        if (auto* pDict = dynamic_cast<WzDbDictionary*>(pStyles.get()))
        {
            WzDbObjectPtr pStandard;
            // A WzError from a damaged entry is swallowed and leaves pStandard null, so a broken
            // style is handled just like a missing one. Its old entry is then removed before the
            // new style is filed under the name.
            try
            {
                pStandard = pDict->openAt(WzString(u"Standard"), WzDb::kForRead);
            }
            catch (const WzError&)
            {
            }
            if (!pStandard)
            {
                reportRecoverError(eMLineStyleStandard, eCreated);
                // The multiline style's own data are not built: an empty style
                // stands under the name.
                WzDbObjectPtr pStyle = newObjectOfClass(wzDbClassDesc(WzDbClass::AcDbMlineStyle));
                const WzDbObjectId old = pDict->getAt(WzString(u"Standard"));
                if (!old.isNull()) pDict->removeById(old);
                pDict->setAt(WzString(u"Standard"), pStyle.get());
            }
        }
    }
    // The next three dictionaries are required from R2000 on. An older drawing gets one only if it
    // shows a trace of it, either an id in the database or an entry in the root: an R14 drawing
    // with neither gets none of them.
    const int code = version();
    if (since(code, WzDwgVersion::R2000) || !pFiled->m_plotStyleNameDictId.isNull() || pRoot->has(WzString(u"ACAD_PLOTSTYLENAME")))
    {
        if (pFiled->m_plotStyleNameDictId.isNull()) pFiled->m_plotStyleNameDictId = pRoot->getAt(WzString(u"ACAD_PLOTSTYLENAME"));
        // ensureDictionaryEntry creates by class name without checking the class, so the check has
        // to come before it.
        checkStandardClass(wzDbClassDesc(WzDbClass::AcDbDictionaryWithDefault));
        ensureDictionaryEntry(pRoot, &WzDbDatabaseFiledData::m_plotStyleNameDictId, WzString(u"AcDbDictionaryWithDefault"),
                              WzString(u"ACAD_PLOTSTYLENAME"));
        WzDbObjectPtr pNames = recoverOpenWrite(pFiled->m_plotStyleNameDictId);
        if (auto* pDict = dynamic_cast<WzDbDictionaryWithDefault*>(pNames.get()))
        {
            const WzDbObjectId defaultId = pDict->defaultId();
            if (!recoverOpens(defaultId))
            {
                reportRecoverError(ePlotStyleNormal, eCreated);
                WzDbObjectPtr pNormal = createStandardObject(wzDbClassDesc(WzDbClass::AcDbPlaceHolder));
                // A default id that does not open is kept and given the new placeholder. Say the
                // default is D and "Normal" names another id N: the placeholder is bound to D, the
                // entries of both D and N are removed, and the placeholder is filed as "Normal",
                // with the id from setAt becoming the default.
                if (!defaultId.isNull())
                {
                    dropResolver(defaultId);
                    defaultId.bindObject(pNormal.get());
                    pDict->removeById(defaultId);
                }
                const WzDbObjectId old = pDict->getAt(WzString(u"Normal"));
                if (!old.isNull() && old != defaultId) pDict->removeById(old);
                pDict->setDefaultId(pDict->setAt(WzString(u"Normal"), pNormal.get()));
            }
        }
    }
    if (since(code, WzDwgVersion::R2000) || !pFiled->m_plotSettingsDictId.isNull() || pRoot->has(WzString(u"ACAD_PLOTSETTINGS")))
        ensureDictionaryEntry(pRoot, &WzDbDatabaseFiledData::m_plotSettingsDictId, dictionary, WzString(u"ACAD_PLOTSETTINGS"));
    if (since(code, WzDwgVersion::R2000) || !pFiled->m_layoutDictId.isNull() || pRoot->has(WzString(u"ACAD_LAYOUT")))
        ensureDictionaryEntry(pRoot, &WzDbDatabaseFiledData::m_layoutDictId, dictionary, WzString(u"ACAD_LAYOUT"));
    pRootObject.release();
    loadQueuedObjects();
}

// Works table by table: wrong record classes are put right first, then the records a drawing
// cannot do without are looked up and made if missing. It relies on the record lists from
// recoverTables. A table that does not open as expected is passed over.
void WzDwgRecover::recoverStandardRecords()
{
    WzDbDatabase* pDb = database();
    WzDbDatabaseFiledData* pFiled = pDb->filedData();

    checkTableRecords(kRegAppTable, true);
    {
        WzDbObjectPtr pObject = recoverOpenWrite(pFiled->m_regAppTableId);
        if (auto* pTable = dynamic_cast<WzDbSymbolTable*>(pObject.get()))
        {
            if (pTable->getAt(WzString(u"ACAD")).isNull())
            {
                reportRecoverError(eRegAppACAD, eCreated);
                // If the table's first record id does not open, the new ACAD record is bound to
                // it, so that references to that id find an application again. Otherwise the
                // record is added to the table as a new one.
                const WzDbObjectId firstId = WzDbSymbolTableLoading::firstRecordIdRaw(pTable);
                if (!firstId.isNull() && !recoverOpens(firstId))
                    bindOrAddRecord(pDb, WzDbClass::AcDbRegAppTableRecord, WzString(u"ACAD"), firstId,
                                    pFiled->m_regAppTableId);
                else
                {
                    WzDbObjectPtr pRecord = newObjectOfClass(wzDbClassDesc(WzDbClass::AcDbRegAppTableRecord));
                    WzDbSymbolTableLoading::assignRecordNameRaw(pRecord.get(), WzString(u"ACAD"));
                    pTable->add(static_cast<WzDbSymbolTableRecord*>(pRecord.get()));
                }
            }
        }
    }
    for (int t : {kTextStyleTable, kUcsTable, kViewportTable, kViewTable, kLinetypeTable}) checkTableRecords(t, true);
    {
        WzDbObjectPtr pObject = recoverOpenWrite(pFiled->m_linetypeTableId);
        if (auto* pTable = dynamic_cast<WzDbLinetypeTable*>(pObject.get()))
        {
            struct
            {
                WzDbObjectId WzDbDatabaseFiledData::*m_dbId;
                WzDbObjectId& (*m_tableSlot)(WzDbLinetypeTable*);
                std::uint32_t m_message;
                const char16_t* m_name;
            } specials[2] = {
                {&WzDbDatabaseFiledData::m_linetypeByBlockId, &WzDbSymbolTableLoading::linetypeByBlockSlot, eLineTypeByBlock,
                 u"ByBlock"},
                {&WzDbDatabaseFiledData::m_linetypeByLayerId, &WzDbSymbolTableLoading::linetypeByLayerSlot, eLineTypeByLayer,
                 u"ByLayer"},
            };
            // A damaged record read as an object of another class is no
            // linetype: every entity naming the id would keep pointing at it.
            const WzRxClass* pRecordClass = wzDbClassDesc(WzDbClass::AcDbLinetypeTableRecord);
            for (const auto& s : specials)
            {
                // Both names are references, so the assignments below change the database and the
                // table directly. The database's id is preferred, then the table's own. If neither
                // opens as a linetype, a new record takes the database's id, or a new one when
                // that is null, and both places receive it.
                WzDbObjectId& dbId = pFiled->*(s.m_dbId);
                WzDbObjectId& tableOwn = s.m_tableSlot(pTable);
                if (recoverOpensAs(dbId, pRecordClass)) continue;
                if (recoverOpensAs(tableOwn, pRecordClass))
                {
                    dbId = tableOwn;
                    continue;
                }
                reportRecoverError(s.m_message, eCreated);
                dbId = bindOrAddRecord(pDb, WzDbClass::AcDbLinetypeTableRecord, WzString(s.m_name), dbId,
                                       pFiled->m_linetypeTableId);
                tableOwn = dbId;
            }
            if (!recoverOpensAs(pFiled->m_linetypeContinuousId, pRecordClass))
            {
                // Continuous is found by its name, not through a slot of the table as ByBlock and
                // ByLayer are. A record is created only if the table has no entry of that name.
                pFiled->m_linetypeContinuousId = pTable->getAt(WzString(u"Continuous"));
                if (pFiled->m_linetypeContinuousId.isNull())
                {
                    reportRecoverError(eLineTypeContinuous, eCreated);
                    WzDbObjectPtr pRecord = newObjectOfClass(wzDbClassDesc(WzDbClass::AcDbLinetypeTableRecord));
                    WzDbSymbolTableLoading::assignRecordNameRaw(pRecord.get(), WzString(u"Continuous"));
                    if (auto* pLt = dynamic_cast<WzDbLinetypeTableRecord*>(pRecord.get()))
                        pLt->setDescription(WzString(u"Solid line"));
                    pFiled->m_linetypeContinuousId = pTable->add(static_cast<WzDbSymbolTableRecord*>(pRecord.get()));
                }
            }
        }
    }
    checkTableRecords(kLayerTable, true);
    {
        WzDbObjectPtr pObject = recoverOpenWrite(pFiled->m_layerTableId);
        if (auto* pTable = dynamic_cast<WzDbSymbolTable*>(pObject.get()))
        {
            if (!recoverOpens(pTable->getAt(WzString(u"0"))))
            {
                reportRecoverError(eLayerZero, eCreated);
                WzDbObjectPtr pRecord = newObjectOfClass(wzDbClassDesc(WzDbClass::AcDbLayerTableRecord));
                WzDbSymbolTableLoading::assignRecordNameRaw(pRecord.get(), WzString(u"0"));
                pFiled->m_layerZeroId = pTable->add(static_cast<WzDbSymbolTableRecord*>(pRecord.get()));
                // A new layer 0 gets the default plot style name only if that default opens. In a
                // drawing without the dictionary the id is null, the cast gives null and the layer
                // is left without one.
                WzDbObjectPtr pNames = recoverOpenWrite(pFiled->m_plotStyleNameDictId);
                if (auto* pDict = dynamic_cast<WzDbDictionaryWithDefault*>(pNames.get()))
                    if (recoverOpens(pDict->defaultId()))
                        if (auto* pLayer = dynamic_cast<WzDbLayerTableRecord*>(pRecord.get()))
                            pLayer->setPlotStyleNameId(pDict->defaultId());
            }
        }
    }
    // Neither the block nor the dimension style check loads the queue; the single call at the end
    // of the function does it for both.
    checkTableRecords(kBlockTable, false);
    {
        WzDbObjectPtr pObject = recoverOpenWrite(pFiled->m_blockTableId);
        if (auto* pTable = dynamic_cast<WzDbSymbolTable*>(pObject.get()))
        {
            // References into the table object: assigning to them changes the table itself, and
            // they may be used only while pObject holds it.
            WzDbObjectId& modelSpace = WzDbSymbolTableLoading::modelSpaceSlot(pTable);
            WzDbObjectId& paperSpace = WzDbSymbolTableLoading::paperSpaceSlot(pTable);
            const int code = version();
            auto layoutOf = [](WzDbObject* pBlock) { return WzDbSymbolTableLoading::blockLayoutIdRaw(pBlock); };
            // The drawing's paper space is the block the header names, else
            // the table's; the one found (or made) becomes both, so that the
            // layout repair after this finds a block behind it.
            auto isPaperBlock = [](const WzDbObject* pObject) {
                const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject);
                return pBlock && (isPaperSpaceName(pBlock->storedName(), 33) ||
                                  isPaperSpaceName(pBlock->storedName(), 16));
            };
            WzDbObjectPtr pPaper = recoverOpenWrite(pFiled->m_filedPaperSpaceBlockId);
            // The header's block must also have a paper space name; the table's block only has to
            // be a block record. If the header names an ordinary block such as "Door", the table's
            // block is opened instead and its id overwrites the header's.
            if (!isPaperBlock(pPaper.get())) pPaper = recoverOpenWrite(paperSpace);
            if (dynamic_cast<WzDbBlockTableRecord*>(pPaper.get()))
            {
                pFiled->m_filedPaperSpaceBlockId = pPaper->objectId();
                if (paperSpace.isNull()) paperSpace = pPaper->objectId();
                // Only reported at this point; no layout is made in this function.
                if (since(code, WzDwgVersion::R2000) && layoutOf(pPaper.get()).isNull())
                    reportRecoverError(ePaperSpaceHasNoLayout, eCreated);
            }
            else
            {
                reportRecoverError(ePaperSpace, eCreated);
                paperSpace = bindOrAddRecord(pDb, WzDbClass::AcDbBlockTableRecord, WzString(u"*Paper_Space"),
                                             paperSpace, pFiled->m_blockTableId);
                pFiled->m_filedPaperSpaceBlockId = paperSpace;
            }
            WzDbObjectPtr pModel = recoverOpenWrite(pFiled->m_modelSpaceId);
            if (dynamic_cast<WzDbBlockTableRecord*>(pModel.get()))
            {
                // Here the header's id wins without a test of the name, and the table's slot
                // follows it. If the header's id fails, the table's block is used, and failing
                // that a new block is bound to the header's id. In each case both end up with the
                // same id.
                modelSpace = pFiled->m_modelSpaceId;
                if (since(code, WzDwgVersion::R2000) && layoutOf(pModel.get()).isNull())
                    reportRecoverError(eModelSpaceHasNoLayout, eCreated);
            }
            else
            {
                reportRecoverError(eModelSpace, eCreated);
                WzDbObjectPtr pOwn = recoverOpenWrite(modelSpace);
                if (dynamic_cast<WzDbBlockTableRecord*>(pOwn.get()))
                    pFiled->m_modelSpaceId = modelSpace;
                else
                    pFiled->m_modelSpaceId = bindOrAddRecord(pDb, WzDbClass::AcDbBlockTableRecord,
                                                            WzString(u"*Model_Space"), pFiled->m_modelSpaceId,
                                                            pFiled->m_blockTableId);
                modelSpace = pFiled->m_modelSpaceId;
            }
        }
    }
    checkTableRecords(kDimStyleTable, false);
    loadQueuedObjects();
}

// Gives each collected paper space block a layout unless it already has a usable one. The
// database's current paper space block is skipped.
void WzDwgRecover::ensureLayouts()
{
    WzDbDatabase* pDb = database();
    const WzDbObjectId paper = pDb->paperSpaceBlockId();
    for (const WzDbObjectId& blockId : m_paperSpaceBlocks)
    {
        if (blockId == paper) continue;
        WzDbObjectId layoutId;
        {
            // The inner scope closes the block again before createLayoutObject is called with its
            // id.
            const WzDbObjectPtr pObject = blockId.open(WzDb::kForRead);
            const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
            if (!pBlock) continue;
            layoutId = pBlock->getLayoutId();
        }
        const WzDbDictionaryPtr pDict =
            checkedCast<WzDbDictionary>(pDb->layoutDictionaryId(true).openOrThrow(WzDb::kForWrite).get());
        // Both conditions are needed: a layout that opens but is not listed in the dictionary does
        // not count, and the block gets a new one.
        if (recoverOpens(layoutId) && pDict->hasObject(layoutId)) continue;
        // The first free "Layout<n>", counting from the number of layouts.
        std::uint32_t n = pDict->numEntries();
        // With the entries Model, Layout1 and Layout3 the count is 3, so Layout3 is tried, found
        // taken, and Layout4 is used. The limit on the tries is enough, because a dictionary of N
        // entries cannot occupy N + 1 different names.
        WzString name = formatMessageArgs(eLayoutName, int(n));
        for (std::uint32_t tries = 0; pDict->has(name) && tries <= pDict->numEntries(); ++tries)
            name = formatMessageArgs(eLayoutName, int(++n));
        createLayoutObject(pDb, name, blockId);
    }
}
