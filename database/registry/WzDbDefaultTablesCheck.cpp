// Repair of what a drawing read from DXF (or a damaged one under audit) may
// lack: the symbol tables, the records every drawing has and the root
// dictionaries. Silent with repair, or reporting through an audit info and
// repairing only when it fixes errors.

#include "database/audit/WzAuditInfo.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbSymbolTableKinds.h"
#include "database/symboltables/WzDbTextStyleTableRecordImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
// One finding: the four texts (where, what, what is wrong, what was done),
// counted found and, when repairing, fixed.
void reportMissing(WzAuditInfo* pAudit, bool repair, const WzRxObject* pWhere, const WzString& what,
                   const WzString& wrong = WzString())
{
    // Silent repair passes a null audit info and ends here, so callers report every finding
    // without testing for one first.
    if (!pAudit) return;
    if (pWhere)
        pAudit->reportError(pWhere, what, wrong, WzString(messageText(eCreated)));
    else
        pAudit->reportError(WzString(messageText(eDatabase)), what, wrong, WzString(messageText(eCreated)));
    pAudit->errorsFound(1);
    if (repair) pAudit->errorsFixed(1);
}

// Never returns null: a class without a descriptor and a failed creation both throw
// eNotInitializedYet, so callers use the result without a test. The new object belongs to no
// database until the caller adds it to a table, a dictionary or the database itself.
WzDbObjectPtr newCheckedObject(WzDbClass::Id classId)
{
    WzRxClass* pClass = wzDbClassDesc(classId);
    if (!pClass) throw WzError(eNotInitializedYet);
    WzDbObjectPtr p = checkedCast<WzDbObject>(pClass->createObject().get());
    if (!p) throw WzError(eNotInitializedYet);
    return p;
}

// The id must lead to an object that really opens; being non-null is not enough. The kind of
// object is not looked at, so this suits settings such as TEXTSTYLE, where only a dangling
// reference needs replacing.
bool isValidObject(const WzDbObjectId& id)
{
    if (id.isNull() || id.isErased()) return false;
    return bool(id.open(WzDb::kForRead));
}

// The name is set on the record's implementation before the add, so the table already receives a
// named record. Duplicates are not looked for: the caller must have found the name missing. The
// table is upgraded to write access only when it is not open that way yet.
WzDbObjectId addNamedRecord(WzDbSymbolTable* pTable, WzDbSymbolTableRecord* pRecord, const WzString& name)
{
    static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord))->assignName(name);
    if (!pTable->isWriteEnabled()) pTable->upgradeOpen();
    return pTable->add(pRecord);
}

// Walks the ids in stored order and passes over null and erased ones, so "first" means the first
// record still in use. With the ids null, erased A, B, the result is B. A table with nothing left
// gives a null id.
WzDbObjectId firstLiveRecord(const WzDbSymbolTable* pTable)
{
    const auto* pImpl = static_cast<const WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable));
    for (const WzDbObjectId& id : pImpl->m_recordIds)
        if (!id.isNull() && !id.isErased()) return id;
    return WzDbObjectId();
}
} // namespace

// One routine serves all the tables: the member pointer picks the id field that is read and, after
// a creation, overwritten. An id that opens to an object of another class counts as missing, just
// like one that does not open. The table comes back non-null, because callers dereference it at
// once; that is why a missing table without repair throws instead of returning null.
WzSmartPtr<WzDbSymbolTable> WzDbDatabaseImpl::ensureSymbolTable(WzDbDatabase* pDb, WzAuditInfo* pAudit, bool repair,
                                                                WzDbHostAppServices*, WzDbObjectId WzDbDatabaseFiledData::*member,
                                                                unsigned classId)
{
    // An audit info overrules the argument: its own fix setting decides, and the repair value
    // passed in counts only in silent mode. The other check routines here follow the same rule.
    if (pAudit) repair = pAudit->fixErrors();
    WzDbDatabaseImpl* pImpl = pDb->impl();
    WzRxClass* pClass = wzDbClassDesc(WzDbClass::Id(classId));
    WzDbObjectPtr pObject = (pImpl->*member).open(WzDb::kForWrite);
    if (pObject && pClass && pObject->dynamicClass()->isDerivedFrom(pClass))
        return checkedCast<WzDbSymbolTable>(pObject.get());
    if (pAudit)
        reportMissing(pAudit, repair, nullptr,
                      formatMessageArgs(eMissingSymbolTable2, pClass ? pClass->className().chars() : u""));
    // The finding is already recorded at this point. The exception also leaves checkDefaultTables,
    // so the tables after this one go unchecked in that run.
    if (!repair) throw WzError(eMissingSymbolTable);
    const WzDbObjectPtr pTable = newCheckedObject(WzDbClass::Id(classId));
    // The field is updated straight away, so later code that goes through the database's id
    // reaches the new table instead of the lost one.
    pImpl->*member = pDb->addObject(pTable.get());
    return checkedCast<WzDbSymbolTable>(pTable.get());
}

// Does not search the table: it reports and creates unconditionally, so call it only once the
// linetype is known to be absent. Without repair the finding is still reported and the result is a
// null id, which callers have to expect.
WzDbObjectId WzDbDatabaseImpl::ensureLinetypeRecord(WzAuditInfo* pAudit, bool repair, WzDbHostAppServices*,
                                                    WzDbSymbolTable* pLinetypes, const WzString& name,
                                                    const WzString& description)
{
    if (pAudit) repair = pAudit->fixErrors();
    reportMissing(pAudit, repair, pLinetypes, formatMessageArgs(eLineTypeMissing, name.chars()));
    if (!repair) return WzDbObjectId();
    const WzSmartPtr<WzDbLinetypeTableRecord> pRecord =
        checkedCast<WzDbLinetypeTableRecord>(newCheckedObject(WzDbClass::AcDbLinetypeTableRecord).get());
    pRecord->setDescription(description);
    return addNamedRecord(pLinetypes, pRecord.get(), name);
}

// The order of the sections matters. The text style comes before the dimension style, because a
// new dimension style takes over the id of the "Standard" text style stored just before. Each
// section first makes sure of its table and then looks for the record, so existing records are
// kept and only gaps are filled.
void WzDbDatabaseImpl::checkDefaultTables(WzDbDatabase* pDb, WzAuditInfo* pAudit, bool repair)
{
    if (pAudit) repair = pAudit->fixErrors();
    WzDbDatabaseImpl* pImpl = pDb->impl();
    WzDbHostAppServices* pServices = pDb->appServices();

    // Linetypes: ByBlock, ByLayer, then "Continuous" first among the records.
    const WzSmartPtr<WzDbSymbolTable> pLinetypes =
        ensureSymbolTable(pDb, pAudit, repair, pServices, &WzDbDatabaseImpl::m_linetypeTableId, WzDbClass::AcDbLinetypeTable);
    // The test is on the id held by the database, not on a search by name in the table.
    if (pImpl->m_linetypeByBlockId.isNull())
        ensureLinetypeRecord(pAudit, repair, pServices, pLinetypes.get(), WzString(u"ByBlock"), WzString());
    if (pImpl->m_linetypeByLayerId.isNull())
        ensureLinetypeRecord(pAudit, repair, pServices, pLinetypes.get(), WzString(u"ByLayer"), WzString());
    // The ids returned by the two calls above are dropped; the table's own byBlockId and byLayerId
    // are read back instead. A null one leaves the database field as it was.
    if (const WzSmartPtr<WzDbLinetypeTable> pTyped = tryCast<WzDbLinetypeTable>(pLinetypes.get()))
    {
        if (!pTyped->byBlockId().isNull()) pImpl->m_linetypeByBlockId = pTyped->byBlockId();
        if (!pTyped->byLayerId().isNull()) pImpl->m_linetypeByLayerId = pTyped->byLayerId();
    }
    const WzString continuous(u"Continuous");
    WzDbObjectId continuousId;
    // Three cases follow: "Continuous" is already the first live record, it exists further down,
    // or it is absent. Case is ignored here, so a first record named "CONTINUOUS" is accepted as
    // it stands.
    const WzDbObjectId first = firstLiveRecord(pLinetypes.get());
    if (!first.isNull() && symbolRecordName(first).compareNoCase(continuous) == 0)
        continuousId = first;
    else
    {
        continuousId = pLinetypes->getAt(continuous);
        if (!continuousId.isNull())
        {
            // Taken before the move, so that the report gives the position where the record was
            // found and not its new one.
            const std::int16_t index = pLinetypes->indexOfId(continuousId);
            if (pAudit)
            {
                pAudit->reportError(pLinetypes.get(), formatMessageArgs(eLineTypeContinuousHasInvalidIndex, int(index)),
                                    formatMessageArgs(eNotInteger, 0), formatMessageArgs(eSetToInteger, 0));
                pAudit->errorsFound(1);
                if (repair) pAudit->errorsFixed(1);
            }
            if (repair)
            {
                // Only the order changes. The record keeps its id, so continuousId stays good for
                // the assignment after this block.
                if (!pLinetypes->isWriteEnabled()) pLinetypes->upgradeOpen();
                pLinetypes->moveToFront(continuousId);
            }
        }
        else
            continuousId = ensureLinetypeRecord(pAudit, repair, pServices, pLinetypes.get(), continuous,
                                                WzString(u"Solid line"));
    }
    if (repair && !continuousId.isNull() && pImpl->m_linetypeContinuousId != continuousId)
        pImpl->m_linetypeContinuousId = continuousId;

    // Text style "Standard".
    const std::int32_t measurement = pImpl->m_MEASUREMENT;
    const WzSmartPtr<WzDbSymbolTable> pStyles = ensureSymbolTable(pDb, pAudit, repair, pServices,
                                                                  &WzDbDatabaseImpl::m_textStyleTableId,
                                                                  WzDbClass::AcDbTextStyleTable);
    // A null id here is the sign to create the style. Without repair it stays null, and the block
    // that stores it below is skipped.
    WzDbObjectId standardId = pStyles->getAt(WzString(u"Standard"));
    if (standardId.isNull())
    {
        reportMissing(pAudit, repair, nullptr, WzString(messageText(eTextStyleStandardMissing)));
        if (repair)
        {
            const WzSmartPtr<WzDbSymbolTableRecord> pStyle =
                checkedCast<WzDbSymbolTableRecord>(newCheckedObject(WzDbClass::AcDbTextStyleTableRecord).get());
            auto* pStyleImpl = static_cast<WzDbTextStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pStyle.get()));
            // The drawing's MEASUREMENT value selects the defaults, the same value that later
            // picks the name and defaults of the dimension style, so both styles agree on the unit
            // system.
            pStyleImpl->setMeasurementDefaults(measurement);
            pStyleImpl->setFileName(nullptr, WzString(u"txt"));
            standardId = addNamedRecord(pStyles.get(), pStyle.get(), WzString(u"Standard"));
        }
    }
    // The Standard id is stored on every repair run, while TEXTSTYLE and DIMTXSTY change only when
    // they lead to no object. A current style that still opens therefore survives, even if it is
    // not "Standard".
    if (repair)
    {
        pImpl->m_textStyleStandardId = standardId;
        if (!isValidObject(pImpl->m_TEXTSTYLE)) pImpl->m_TEXTSTYLE = standardId;
        if (!isValidObject(pImpl->m_DIMTXSTY)) pImpl->m_DIMTXSTY = standardId;
    }

    // The default dimension style (the first record stands in for it).
    const WzSmartPtr<WzDbSymbolTable> pDimStyles = ensureSymbolTable(pDb, pAudit, repair, pServices,
                                                                     &WzDbDatabaseImpl::m_dimStyleTableId,
                                                                     WzDbClass::AcDbDimStyleTable);
    // A nonzero MEASUREMENT looks for "ISO-25", zero for "Standard". The same name is given to the
    // style if one has to be created.
    const WzString dimName(measurement ? u"ISO-25" : u"Standard");
    WzDbObjectId dimStyleId = pDimStyles->getAt(dimName);
    // A drawing with nonzero MEASUREMENT whose only dimension style is "Standard" finds no
    // "ISO-25" and takes "Standard" here, with no finding and no new record. Only a table without
    // live records goes on to the creation below.
    if (dimStyleId.isNull()) dimStyleId = firstLiveRecord(pDimStyles.get());
    if (dimStyleId.isNull())
    {
        reportMissing(pAudit, repair, pDimStyles.get(), WzString(messageText(eDimensionStyleStandardMissing)));
        if (repair)
        {
            const WzSmartPtr<WzDbSymbolTableRecord> pDim =
                checkedCast<WzDbSymbolTableRecord>(newCheckedObject(WzDbClass::AcDbDimStyleTableRecord).get());
            auto* pDimImpl = static_cast<WzDbDimStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pDim.get()));
            pDimImpl->WzDimensionInfo::setDefaults(measurement);
            // Relies on the text style section having run: under repair it has just stored this
            // id.
            pDimImpl->m_DIMTXSTY = pImpl->m_textStyleStandardId;
            dimStyleId = addNamedRecord(pDimStyles.get(), pDim.get(), dimName);
        }
    }
    if (repair)
    {
        pImpl->m_dimStyleStandardId = dimStyleId;
        // As with the text style, a current dimension style that opens is left alone; only a
        // dangling one falls back to the default.
        if (!isValidObject(pImpl->m_DIMSTYLE)) pImpl->m_DIMSTYLE = dimStyleId;
    }

    // Viewport "*Active".
    const WzSmartPtr<WzDbSymbolTable> pViewports = ensureSymbolTable(pDb, pAudit, repair, pServices,
                                                                     &WzDbDatabaseImpl::m_viewportTableId,
                                                                     WzDbClass::AcDbViewportTable);
    // Presence is enough. A tiled screen layout has several records of this same name, so neither
    // their number nor a particular one is checked.
    if (!pViewports->has(WzString(u"*Active")))
    {
        reportMissing(pAudit, repair, pViewports.get(), WzString(messageText(eViewportActiveMissing)));
        if (repair)
        {
            const WzSmartPtr<WzDbSymbolTableRecord> pActive =
                checkedCast<WzDbSymbolTableRecord>(newCheckedObject(WzDbClass::AcDbViewportTableRecord).get());
            addNamedRecord(pViewports.get(), pActive.get(), WzString(u"*Active"));
        }
    }

    // Layers (layer "0" is only looked up here), applications, views, UCSs.
    const WzSmartPtr<WzDbSymbolTable> pLayers = ensureSymbolTable(pDb, pAudit, repair, pServices,
                                                                  &WzDbDatabaseImpl::m_layerTableId,
                                                                  WzDbClass::AcDbLayerTable);
    if (repair && pImpl->m_layerZeroId.isNull()) pImpl->m_layerZeroId = pLayers->getAt(WzString(u"0"));
    const WzSmartPtr<WzDbSymbolTable> pRegApps = ensureSymbolTable(pDb, pAudit, repair, pServices,
                                                                   &WzDbDatabaseImpl::m_regAppTableId,
                                                                   WzDbClass::AcDbRegAppTable);
    ensureAcadApplication(pRegApps.get(), pAudit);
    // The returned tables are not needed for these two; the calls are made for their effect,
    // creating the table or throwing when repair is off.
    ensureSymbolTable(pDb, pAudit, repair, pServices, &WzDbDatabaseImpl::m_viewTableId, WzDbClass::AcDbViewTable);
    ensureSymbolTable(pDb, pAudit, repair, pServices, &WzDbDatabaseImpl::m_ucsTableId, WzDbClass::AcDbUCSTable);
}

// The named objects dictionary has to be settled first, because the group and multiline style
// dictionaries are stored in it. Findings without repair do not throw here, unlike missing tables:
// the routine records them and goes on wherever it still can.
void WzDbDatabaseImpl::checkDefaultDictionaries(WzDbDatabase* pDb, WzAuditInfo* pAudit, bool repair)
{
    const bool silent = !pAudit;
    if (pAudit) repair = pAudit->fixErrors();
    WzDbDatabaseImpl* pImpl = pDb->impl();

    if (!isValidObject(pImpl->m_namedObjectsDictId))
    {
        reportMissing(pAudit, repair, nullptr, WzString(messageText(eNamedObjectsDictionaryMissing)));
        // With no root dictionary there is nothing to look the others up in, so an audit without
        // repair ends here after this one finding.
        if (!repair) return;
        pImpl->m_namedObjectsDictId = pDb->addObject(newCheckedObject(WzDbClass::AcDbDictionary).get());
    }
    // Opens by the stored id at each call, so it also reaches a root dictionary created just
    // above. It is called only under repair, which keeps a plain audit from opening the dictionary
    // for writing through it.
    auto openNamed = [&]() {
        return checkedCast<WzDbDictionary>(pImpl->m_namedObjectsDictId.openOrThrow(WzDb::kForWrite).get());
    };

    if (pDb->groupDictionaryId(true).isNull())
    {
        reportMissing(pAudit, repair, nullptr, formatMessageArgs(eDictionaryMissing, u"ACAD_GROUP"));
        if (repair)
        {
            const WzDbObjectPtr pGroups = newCheckedObject(WzDbClass::AcDbDictionary);
            checkedCast<WzDbDictionary>(pGroups.get())->setMergeStyle(1);
            // setAt both files the new dictionary under its key and gives the id that is cached in
            // the database.
            pImpl->m_groupDictId = openNamed()->setAt(WzString(u"ACAD_GROUP"), pGroups.get());
        }
    }

    const WzString mlineKey(u"ACAD_MLINESTYLE");
    WzDbObjectId stylesId = pDb->mlineStyleDictionaryId(true);
    // The cast matters as much as the id: an entry that opens as something other than a dictionary
    // is treated as missing too.
    WzDbDictionaryPtr pStyles = tryCast<WzDbDictionary>(stylesId.open(WzDb::kForWrite).get());
    if (!pStyles)
    {
        reportMissing(pAudit, repair, nullptr, formatMessageArgs(eDictionaryMissing, mlineKey.chars()));
        if (repair)
        {
            const WzDbDictionaryPtr pNamed = openNamed();
            const WzDbObjectId old = pNamed->getAt(mlineKey);
            // An entry under this key that does not open as a dictionary is taken out first, so
            // the new dictionary does not share the key with a useless one.
            if (!old.isNull() && !tryCast<WzDbDictionary>(old.open(WzDb::kForRead).get()))
            {
                pNamed->removeByKey(mlineKey);
            }
            const WzDbObjectPtr pNew = newCheckedObject(WzDbClass::AcDbDictionary);
            stylesId = pNamed->setAt(mlineKey, pNew.get());
            pImpl->m_mlineStyleDictId = stylesId;
            // Keeps the new, still empty dictionary at hand, so the check below adds its
            // "Standard" style in the same run.
            pStyles = checkedCast<WzDbDictionary>(pNew.get());
        }
    }
    WzDbObjectId standardId;
    if (pStyles)
    {
        const WzString standard(u"Standard");
        standardId = pStyles->getAt(standard);
        if (!tryCast<WzDbMlineStyle>(standardId.open(WzDb::kForRead).get()))
        {
            reportMissing(pAudit, repair, pStyles.get(), WzString(messageText(eMLineStyleStandardMissing)));
            // Forgets an id that leads to no multiline style. Without this, an audit that does not
            // repair would go on carrying the wrong object's id.
            standardId = WzDbObjectId();
            if (repair)
            {
                // The name may be taken by an object of another class, which has to go before the
                // new style is stored under it.
                if (pStyles->has(standard))
                {
                    pStyles->removeByKey(standard);
                }
                // The style's own content (elements, ByLayer linetype) comes
                // with the multiline style class.
                const WzDbObjectPtr pStyle = newCheckedObject(WzDbClass::AcDbMlineStyle);
                standardId = pStyles->setAt(standard, pStyle.get());
            }
        }
    }
    // CMLSTYLE is mended only in silent repair; under an audit it is left as it is, with no
    // finding. The null test keeps a failed search from replacing one unusable reference with
    // another.
    if (silent && repair && !standardId.isNull() && !tryCast<WzDbMlineStyle>(pImpl->m_CMLSTYLE.open(WzDb::kForRead).get()))
        pImpl->m_CMLSTYLE = standardId;

    pDb->plotSettingsDictionaryId(true);
    pDb->plotStyleNameDictionaryId(true);
}
