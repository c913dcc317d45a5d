// The default objects of a new database, in the order that gives a new
// drawing its fixed handles (1 to 0x1A, 4 and 0x13 left out), and the reduced
// forms that R12 readers start from.

#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "database/layouts/WzDbLayoutOperations.h"
#include "database/layouts/WzDbLayoutUpdater.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/scene/WzDbVisualStyle.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbLayerTableRecordImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbTextStyleTableRecordImpl.h"
#include "database/leaders/WzDbMlineStyleImpl.h"
#include "database/filing/WzDbFilerController.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxSystemServices.h"

namespace
{
// A new object of a registered class, made through its class descriptor (255
// "Not initialized yet" while the class is not registered).
WzDbObjectPtr newDefaultObject(WzDbClass::Id classId)
{
    WzRxClass* pClass = wzDbClassDesc(classId);
    if (!pClass) throw WzError(eNotInitializedYet);
    WzDbObjectPtr pObject = checkedCast<WzDbObject>(pClass->createObject().get());
    // An empty result is refused with the same error, so the helpers below use the object without
    // testing it.
    if (!pObject) throw WzError(eNotInitializedYet);
    return pObject;
}

// The typed form of newDefaultObject; T must fit the class that the id names.
template <class T>
WzSmartPtr<T> newDefault(WzDbClass::Id classId)
{
    return checkedCast<T>(newDefaultObject(classId).get());
}

// Opens for write and throws on failure, so callers can chain on the result. They use it as a
// temporary, which lets go of the table at the end of the statement.
WzSmartPtr<WzDbSymbolTable> openDefaultTable(const WzDbObjectId& id)
{
    return checkedCast<WzDbSymbolTable>(id.openOrThrow(WzDb::kForWrite).get());
}

// A new record of the class, named, added to the table.
WzDbObjectId addDefaultRecord(const WzDbObjectId& tableId, WzDbSymbolTableRecord* pRecord, const char16_t* name)
{
    // The name is written straight into the implementation record, and before add, so that the
    // table receives a record that already has its name. The cast is unchecked: pRecord has to be
    // a symbol table record with such an implementation.
    static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord))->assignName(WzString(name));
    return openDefaultTable(tableId)->add(pRecord);
}

WzDbDictionaryPtr openDefaultDictionary(const WzDbObjectId& id)
{
    return checkedCast<WzDbDictionary>(id.openOrThrow(WzDb::kForWrite).get());
}

// A new object put into a dictionary under a key.
WzDbObjectId putNewDefault(const WzDbObjectId& dictionaryId, const char16_t* key, WzDbClass::Id classId)
{
    // Made before the dictionary is opened, so an unregistered class throws with the dictionary
    // untouched.
    const WzDbObjectPtr pObject = newDefaultObject(classId);
    return openDefaultDictionary(dictionaryId)->setAt(WzString(key), pObject.get());
}

// A block record of a space, added to the block table; R12 files name it
// with "$".
WzDbObjectId addDefaultSpace(WzDbDatabase* pDb, const char16_t* name, const char16_t* r12Name, int version)
{
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = newDefault<WzDbBlockTableRecord>(WzDbClass::AcDbBlockTableRecord);
    const WzDbObjectId id = addDefaultRecord(pDb->blockTableId(), pBlock.get(), name);
    // The block joins the table under its "*" name first and is renamed afterwards, for instance
    // from "*Model_Space" to "$MODEL_SPACE". The id returned is the same either way.
    if (before(version, WzDwgVersion::R13)) pBlock->setName(WzString(r12Name));
    return id;
}

} // namespace

// Fills the database step by step; each object added takes the next free handle, so changing the
// order of steps changes the handles of a new drawing. Ids are kept in the private record as they
// arise, and later steps use them: the plot style entry for layer "0", ByLayer for the multiline
// style, the text style for the dimension style. The measurement (nonzero: metric) selects the
// defaults and the dimension style's name.
void WzDbDatabase::createDefaultObjects(std::int32_t measurement)
{
    WzDbDatabaseImpl* pImpl = impl();
    const bool readingFile = pImpl->m_bReadingFile;
    // The two flags give three cases: a new drawing (both false), a read from another source
    // (readingFile alone) and a DWG read (both true). A DWG read gets the fewest objects: no layer
    // "0", no "Standard" text style, no "ACAD" registration and no Continuous linetype.
    const bool readingDwg = readingFile && pImpl->m_sourceFileType == 0;
    // Stays 33 for a new drawing; its one use below is to choose the names of the two spaces.
    int version = 33;

    // 1, 2, 3: host service hook (none here), header defaults, code page.
    if (!readingFile)
    {
        pImpl->setDefaults(measurement);
        pImpl->m_fileName = WzString();
    }
    else
    {
        // On a read the header defaults are not applied; only the version is taken over and
        // INSUNITS set to 0.
        version = pImpl->m_nFileVersion;
        setINSUNITS(0);
    }
    // Comes after setDefaults, so the system's code page replaces the default one. Without system
    // services the value is left as it is.
    if (WzRxSystemServices* pServices = rxSystemServices())
        pImpl->m_DWGCODEPAGE = std::int32_t(pServices->systemCodePage());

    // 4: the tables.
    auto addTable = [this](WzDbClass::Id classId) { return addObject(newDefaultObject(classId).get()); };
    pImpl->m_blockTableId = addTable(WzDbClass::AcDbBlockTable);
    pImpl->m_layerTableId = addTable(WzDbClass::AcDbLayerTable);
    pImpl->m_textStyleTableId = addTable(WzDbClass::AcDbTextStyleTable);
    // Leaves handle 4 out. The first three tables took 1 to 3, and raising the seed to 5 gives 5
    // to the linetype table. When handles started elsewhere the test fails and nothing is skipped.
    if (nextHandle().value() == 4) pImpl->m_HANDSEED = 5;
    pImpl->m_linetypeTableId = addTable(WzDbClass::AcDbLinetypeTable);
    pImpl->m_viewTableId = addTable(WzDbClass::AcDbViewTable);
    pImpl->m_ucsTableId = addTable(WzDbClass::AcDbUCSTable);
    pImpl->m_viewportTableId = addTable(WzDbClass::AcDbViewportTable);
    pImpl->m_regAppTableId = addTable(WzDbClass::AcDbRegAppTable);
    pImpl->m_dimStyleTableId = addTable(WzDbClass::AcDbDimStyleTable);
    pImpl->m_vxTableId = addTable(WzDbClass::AcDbVXTable);

    // 5, 6, 7: the named objects dictionary, groups, plot style names.
    pImpl->m_namedObjectsDictId = addObject(newDefaultObject(WzDbClass::AcDbDictionary).get());
    pImpl->m_groupDictId = putNewDefault(pImpl->m_namedObjectsDictId, u"ACAD_GROUP", WzDbClass::AcDbDictionary);
    pImpl->m_plotStyleNameDictId =
        putNewDefault(pImpl->m_namedObjectsDictId, u"ACAD_PLOTSTYLENAME", WzDbClass::AcDbDictionaryWithDefault);
    // This one placeholder serves twice: as the default entry of the plot style dictionary and as
    // the plot style of layer "0" below.
    const WzDbObjectId normalId = putNewDefault(pImpl->m_plotStyleNameDictId, u"Normal", WzDbClass::AcDbPlaceHolder);
    checkedCast<WzDbDictionaryWithDefault>(pImpl->m_plotStyleNameDictId.openOrThrow(WzDb::kForWrite).get())
        ->setDefaultId(normalId);

    // 8: layer "0", text style "Standard", RegApp "ACAD".
    if (!readingDwg)
    {
        const WzDbLayerTableRecordPtr pLayer = newDefault<WzDbLayerTableRecord>(WzDbClass::AcDbLayerTableRecord);
        pImpl->m_layerZeroId = addDefaultRecord(pImpl->m_layerTableId, pLayer.get(), u"0");
        pLayer->setPlotStyleNameId(normalId);

        const WzSmartPtr<WzDbSymbolTableRecord> pStyle =
            newDefault<WzDbSymbolTableRecord>(WzDbClass::AcDbTextStyleTableRecord);
        auto* pStyleImpl = static_cast<WzDbTextStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pStyle.get()));
        pStyleImpl->setMeasurementDefaults(measurement);
        pImpl->m_textStyleStandardId = addDefaultRecord(pImpl->m_textStyleTableId, pStyle.get(), u"Standard");
        pStyleImpl->setFileName(nullptr, WzString(u"txt"));

        registerAppName(WzString(u"ACAD"));
        // Leaves 0x13 out in the same way: layer "0", the text style and "ACAD" took 0x10 to 0x12,
        // so ByBlock gets 0x14.
        if (nextHandle().value() == 0x13) pImpl->m_HANDSEED = 0x14;
    }

    // 9, 10: the linetypes.
    auto addLinetype = [&](const char16_t* name) {
        const WzSmartPtr<WzDbLinetypeTableRecord> pLinetype =
            newDefault<WzDbLinetypeTableRecord>(WzDbClass::AcDbLinetypeTableRecord);
        // The string_view makes this a comparison of the text; two plain pointers would compare
        // addresses.
        if (name == std::u16string_view(u"Continuous")) pLinetype->setDescription(WzString(u"Solid line"));
        return addDefaultRecord(pImpl->m_linetypeTableId, pLinetype.get(), name);
    };
    // ByBlock and ByLayer are made in all three cases, since the multiline style and CELTYPE below
    // need the ByLayer id.
    pImpl->m_linetypeByBlockId = addLinetype(u"ByBlock");
    pImpl->m_linetypeByLayerId = addLinetype(u"ByLayer");
    if (!readingDwg) pImpl->m_linetypeContinuousId = addLinetype(u"Continuous");

    // 11, 12, 13: multiline styles, plot settings, layouts.
    pImpl->m_mlineStyleDictId = putNewDefault(pImpl->m_namedObjectsDictId, u"ACAD_MLINESTYLE", WzDbClass::AcDbDictionary);
    const WzDbObjectId mlineStyleId = putNewDefault(pImpl->m_mlineStyleDictId, u"Standard", WzDbClass::AcDbMlineStyle);
    // open gives a null pointer on failure where openOrThrow would throw, so in that case the
    // style just keeps its initial content.
    if (const WzDbObjectPtr pStyle = mlineStyleId.open(WzDb::kForWrite))
        static_cast<WzDbMlineStyleImpl*>(WzDbObjectImpl::getImpl(pStyle.get()))->makeStandard(pImpl->m_linetypeByLayerId);
    setCMLSTYLE(mlineStyleId);
    pImpl->m_plotSettingsDictId =
        putNewDefault(pImpl->m_namedObjectsDictId, u"ACAD_PLOTSETTINGS", WzDbClass::AcDbDictionary);
    pImpl->m_layoutDictId = putNewDefault(pImpl->m_namedObjectsDictId, u"ACAD_LAYOUT", WzDbClass::AcDbDictionary);

    // 14 to 18: the spaces, the layout updater and the spaces' layouts.
    pImpl->m_filedPaperSpaceBlockId = addDefaultSpace(this, u"*Paper_Space", u"$PAPER_SPACE", version);
    // Attached after the paper space block is added but before the first layout and the model
    // space are made. Moving it changes which of these steps happen with the updater in place.
    WzDbLayoutUpdater::attachTo(this);
    createDefaultPaperLayout(this, pImpl->m_filedPaperSpaceBlockId, 1);
    pImpl->m_modelSpaceId = addDefaultSpace(this, u"*Model_Space", u"$MODEL_SPACE", version);
    createModelLayout(this, pImpl->m_modelSpaceId);

    // 19: a second layout and the dimension style of a new drawing.
    WzDbObjectId dimStyleId;
    // Remains null on a read, and so does DIMSTYLE, which is set from it near the end.
    if (!readingFile)
    {
        const WzSmartPtr<WzDbBlockTableRecord> pSecond =
            newDefault<WzDbBlockTableRecord>(WzDbClass::AcDbBlockTableRecord);
        // The inner call runs first: the block is added to the table, and its id then goes to the
        // layout made for it.
        createDefaultPaperLayout(this, addDefaultRecord(pImpl->m_blockTableId, pSecond.get(), u"*Paper_Space"), 2);

        const WzSmartPtr<WzDbSymbolTableRecord> pDimStyle =
            newDefault<WzDbSymbolTableRecord>(WzDbClass::AcDbDimStyleTableRecord);
        auto* pDimImpl = static_cast<WzDbDimStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pDimStyle.get()));
        // The qualified name runs the dimension variables' own setDefaults and bypasses any
        // override in the record's class. The text style is set after it, so the defaults cannot
        // overwrite it.
        pDimImpl->WzDimensionInfo::setDefaults(measurement);
        pDimImpl->m_DIMTXSTY = pImpl->m_textStyleStandardId;
        dimStyleId = addDefaultRecord(pImpl->m_dimStyleTableId, pDimStyle.get(), measurement ? u"ISO-25" : u"Standard");
        // Fills the cache that standardDimStyleId reads, which then needs no search.
        pImpl->m_dimStyleStandardId = dimStyleId;
    }

    // 20
    pImpl->m_HANDSEED = nextHandle().value() + 1;

    // 21: what only a new drawing has. Visual styles, materials, scales and
    // the table and multileader styles are made through their classes; their
    // content comes with those classes.
    if (!readingFile)
    {
        const WzSmartPtr<WzDbSymbolTableRecord> pActive =
            newDefault<WzDbSymbolTableRecord>(WzDbClass::AcDbViewportTableRecord);
        static_cast<WzDbViewportTableRecordImpl*>(WzDbObjectImpl::getImpl(pActive.get()))->setDefaults(measurement != 0);
        addDefaultRecord(pImpl->m_viewportTableId, pActive.get(), u"*Active");
        pImpl->m_visualStyleDictId =
            putNewDefault(pImpl->m_namedObjectsDictId, u"ACAD_VISUALSTYLE", WzDbClass::AcDbDictionary);
        wzCreatePresetVisualStyles(this);
        // Runs only when the call that asks for the dictionary comes back with a null id. The
        // dictionary goes first because the three materials are filed in it.
        if (materialDictionaryId(true).isNull())
        {
            pImpl->m_materialDictId = putNewDefault(pImpl->m_namedObjectsDictId, u"ACAD_MATERIAL", WzDbClass::AcDbDictionary);
            pImpl->m_materialByBlockId = putNewDefault(pImpl->m_materialDictId, u"ByBlock", WzDbClass::AcDbMaterial);
            pImpl->m_materialByLayerId = putNewDefault(pImpl->m_materialDictId, u"ByLayer", WzDbClass::AcDbMaterial);
            pImpl->m_materialGlobalId = putNewDefault(pImpl->m_materialDictId, u"Global", WzDbClass::AcDbMaterial);
        }
        // These three calls are made for their effect; the ids they return are not needed here.
        scaleListDictionaryId(true);
        currentTableStyleId();
        currentMLeaderStyleId();
    }

    // 22 to 24: the current layer, styles and linetype.
    if (!readingDwg)
    {
        // Skipped for a DWG read, because the layer and text style ids used here were not made
        // above in that case.
        setCLAYER(pImpl->m_layerZeroId);
        setTEXTSTYLE(pImpl->m_textStyleStandardId);
        setDIMTXSTY(pImpl->m_textStyleStandardId);
    }
    setCELTYPE(pImpl->m_linetypeByLayerId);
    // Written to the member directly, unlike the setters above, so no change is notified.
    pImpl->m_DIMSTYLE = dimStyleId;

    // 25, 26 (the current layout comes with the layout class)
    initializeDates();
    std::int32_t suppression = pImpl->m_nUndoSuppression.load();
    // Lowers the undo suppression by one but never below 0: 1 becomes 0, which ends the
    // suspension, and 0 stays 0. A failed exchange reloads the current count into suppression, so
    // the test against 0 is repeated with the fresh value.
    while (suppression > 0 && !pImpl->m_nUndoSuppression.compare_exchange_weak(suppression, suppression - 1))
    {
    }
}
