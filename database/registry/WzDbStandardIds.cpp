// The database's ids of standard records and named dictionaries: cached,
// looked up again while the cache is null or erased, and the named
// dictionaries made on demand.

#include "database/annotation/WzDbScale.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "runtime/errors/WzError.h"

namespace
{
bool isLiveStandardId(const WzDbObjectId& id)
{
    return !id.isNull() && !id.isErased();
}

WzSmartPtr<WzDbSymbolTable> openTable(const WzDbObjectId& tableId)
{
    return checkedCast<WzDbSymbolTable>(tableId.openOrThrow(WzDb::kForRead).get());
}

// A record of a table by name; erased records are not found.
WzDbObjectId recordByName(const WzDbObjectId& tableId, const char16_t* name)
{
    openTable(tableId);
    return findSymbolRecord(tableId, WzString(name));
}

WzDbObjectId firstRecord(const WzDbObjectId& tableId)
{
    const WzSmartPtr<WzDbSymbolTable> pTable = openTable(tableId);
    const auto* pImpl = static_cast<const WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
    for (const WzDbObjectId& id : pImpl->m_recordIds)
        if (!id.isErased()) return id;
    return WzDbObjectId();
}

enum class CreateWhen
{
    kMissingOrErased,  // the looked-up id is null or erased
    kKeyAbsent,        // the key is not in the named-objects dictionary
    kScaleList,        // absent, not a dictionary, or an empty dictionary
};

enum class Content
{
    kEmpty,
    kStandardMlineStyle,
    kPlotStyleNormal,
    kDefaultScales,
};

struct NamedDictionary
{
    const char16_t* key;
    WzDbObjectId WzDbDatabaseImpl::*cache;
    CreateWhen when;
    Content content;
    bool suspendUndo;
};

const NamedDictionary kGroup{u"ACAD_GROUP", &WzDbDatabaseImpl::m_groupDictId, CreateWhen::kMissingOrErased,
                             Content::kEmpty, false};
const NamedDictionary kMlineStyle{u"ACAD_MLINESTYLE", &WzDbDatabaseImpl::m_mlineStyleDictId,
                                  CreateWhen::kMissingOrErased, Content::kStandardMlineStyle, false};
const NamedDictionary kLayout{u"ACAD_LAYOUT", &WzDbDatabaseImpl::m_layoutDictId, CreateWhen::kMissingOrErased,
                              Content::kEmpty, true};
const NamedDictionary kPlotSettings{u"ACAD_PLOTSETTINGS", &WzDbDatabaseImpl::m_plotSettingsDictId,
                                    CreateWhen::kMissingOrErased, Content::kEmpty, true};
const NamedDictionary kColor{u"ACAD_COLOR", &WzDbDatabaseImpl::m_colorDictId, CreateWhen::kMissingOrErased,
                             Content::kEmpty, true};
const NamedDictionary kTableStyle{u"ACAD_TABLESTYLE", &WzDbDatabaseImpl::m_tableStyleDictId,
                                  CreateWhen::kKeyAbsent, Content::kEmpty, true};
const NamedDictionary kMLeaderStyle{u"ACAD_MLEADERSTYLE", &WzDbDatabaseImpl::m_mleaderStyleDictId,
                                    CreateWhen::kKeyAbsent, Content::kEmpty, true};
const NamedDictionary kPlotStyleName{u"ACAD_PLOTSTYLENAME", &WzDbDatabaseImpl::m_plotStyleNameDictId,
                                     CreateWhen::kMissingOrErased, Content::kPlotStyleNormal, true};
const NamedDictionary kScaleList{u"ACAD_SCALELIST", &WzDbDatabaseImpl::m_scaleListDictId, CreateWhen::kScaleList,
                                 Content::kDefaultScales, true};
const NamedDictionary kDetailViewStyle{u"ACAD_DETAILVIEWSTYLE", &WzDbDatabaseImpl::m_detailViewStyleDictId,
                                       CreateWhen::kKeyAbsent, Content::kEmpty, true};
const NamedDictionary kSectionViewStyle{u"ACAD_SECTIONVIEWSTYLE", &WzDbDatabaseImpl::m_sectionViewStyleDictId,
                                        CreateWhen::kKeyAbsent, Content::kEmpty, true};

// Raises the database's undo suppression for a scope.
class UndoSuspension
{
public:
    UndoSuspension(WzDbDatabase* pDb, bool on) : m_pDb(on ? pDb : nullptr)
    {
        if (m_pDb) m_pDb->suspendUndoRecording(true);
    }
    ~UndoSuspension()
    {
        if (m_pDb) m_pDb->suspendUndoRecording(false);
    }
    UndoSuspension(const UndoSuspension&) = delete;
    UndoSuspension& operator=(const UndoSuspension&) = delete;

private:
    WzDbDatabase* m_pDb;
};

WzDbObjectPtr newObjectOfClass(WzRxClass* pClass)
{
    if (!pClass) throw WzError(eNotInitializedYet);
    WzDbObjectPtr p = checkedCast<WzDbObject>(pClass->createObject().get());
    if (!p) throw WzError(eNotInitializedYet);
    return p;
}

WzDbObjectId namedDictionaryId(WzDbDatabase* pDb, const NamedDictionary& row, bool create)
{
    WzDbObjectId& cached = pDb->impl()->*row.cache;
    if (isLiveStandardId(cached)) return cached;

    WzDbDictionaryPtr pNamed;
    if (row.content == Content::kPlotStyleNormal)
    {
        WzDbObjectPtr pOpened;
        if (pDb->namedObjectsDictionaryId().openObject(pOpened, WzDb::kForRead, false) != eOk) return WzDbObjectId();
        pNamed = checkedCast<WzDbDictionary>(pOpened.get());
    }
    else
    {
        pNamed = checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead).get());
    }
    WzResult status = eOk;
    cached = pNamed->getAt(WzString(row.key), &status);
    if (!create) return cached;

    bool make = false;
    switch (row.when)
    {
    case CreateWhen::kMissingOrErased: make = cached.isNull() || cached.isErased(); break;
    case CreateWhen::kKeyAbsent: make = status != eOk; break;
    case CreateWhen::kScaleList:
    {
        WzDbObjectPtr pOld;
        const WzDbDictionaryPtr pOldDict =
            cached.openObject(pOld, WzDb::kForRead, false) == eOk ? tryCast<WzDbDictionary>(pOld.get()) : nullptr;
        make = status != eOk || !pOldDict || pOldDict->numEntries() == 0;
        break;
    }
    }
    if (!make) return cached;

    const UndoSuspension suspension(pDb, row.suspendUndo);
    const WzResult upgraded = pNamed->upgradeOpen();
    if (upgraded != eOk) throw WzError(upgraded);
    WzDbDictionaryPtr pNew = row.content == Content::kPlotStyleNormal
                                 ? WzDbDictionaryPtr(checkedCast<WzDbDictionaryWithDefault>(
                                       newObjectOfClass(WzDbDictionaryWithDefault::desc()).get()))
                                 : checkedCast<WzDbDictionary>(newObjectOfClass(WzDbDictionary::desc()).get());
    const WzDbObjectId newId = pNamed->setAt(WzString(row.key), pNew.get());
    cached = newId;
    switch (row.content)
    {
    case Content::kStandardMlineStyle:
    {
        const WzSmartPtr<WzDbMlineStyle> pStyle = WzDbMlineStyle::createStandard(pDb->byLayerLinetypeId());
        pNew->setAt(WzString(u"Standard"), pStyle.get());
        break;
    }
    case Content::kPlotStyleNormal:
    {
        const WzDbObjectPtr pHolder = newObjectOfClass(WzDbPlaceHolder::desc());
        const WzDbObjectId holderId = pNew->setAt(WzString(u"Normal"), pHolder.get());
        static_cast<WzDbDictionaryWithDefault*>(pNew.get())->setDefaultId(holderId);
        break;
    }
    case Content::kDefaultScales:
        pNamed = nullptr;
        pNew = nullptr;
        addDefaultScales(pDb);
        break;
    case Content::kEmpty: break;
    }
    return cached;
}
} // namespace

// --- records --------------------------------------------------------------------------

WzDbObjectId WzDbDatabase::layerZeroId()
{
    WzDbObjectId& cached = impl()->m_layerZeroId;
    if (!isLiveStandardId(cached)) cached = recordByName(layerTableId(), u"0");
    return cached;
}

WzDbObjectId WzDbDatabase::defpointsLayerId(bool create)
{
    const WzDbObjectId found = recordByName(layerTableId(), u"Defpoints");
    if (!found.isNull() || !create) return found;
    const UndoSuspension suspension(this, true);
    return addSymbolRecord(layerTableId(), WzDbLayerTableRecord::createObject().get(), WzString(u"Defpoints"));
}

WzDbObjectId WzDbDatabase::firstTextStyleId()
{
    return firstRecord(textStyleTableId());
}

WzDbObjectId WzDbDatabase::firstDimStyleId()
{
    return firstRecord(dimStyleTableId());
}

WzDbObjectId WzDbDatabase::acadRegAppId()
{
    WzDbObjectId& cached = impl()->m_regAppAcadId;
    if (!isLiveStandardId(cached)) cached = recordByName(regAppTableId(), u"ACAD");
    return cached;
}

namespace
{
void refreshByLayerByBlock(WzDbDatabase* pDb)
{
    const WzSmartPtr<WzDbLinetypeTable> pTable =
        checkedCast<WzDbLinetypeTable>(pDb->linetypeTableId().openOrThrow(WzDb::kForRead).get());
    pDb->impl()->m_linetypeByLayerId = pTable->byLayerId();
    pDb->impl()->m_linetypeByBlockId = pTable->byBlockId();
}
} // namespace

WzDbObjectId WzDbDatabase::continuousLinetypeId()
{
    WzDbObjectId& cached = impl()->m_linetypeContinuousId;
    if (!isLiveStandardId(cached))
    {
        cached = recordByName(linetypeTableId(), u"Continuous");
        refreshByLayerByBlock(this);
    }
    return cached;
}

WzDbObjectId WzDbDatabase::byBlockLinetypeId()
{
    if (!isLiveStandardId(impl()->m_linetypeByBlockId)) refreshByLayerByBlock(this);
    return impl()->m_linetypeByBlockId;
}

WzDbObjectId WzDbDatabase::modelSpaceBlockId()
{
    return impl()->m_modelSpaceId;
}

WzDbObjectId WzDbDatabase::paperSpaceBlockId()
{
    return impl()->m_filedPaperSpaceBlockId;
}

bool WzDbDatabase::registerAppName(const WzString& name)
{
    bool added = false;
    registerRegApp(this, name, &added);
    return added;
}

// --- named dictionaries ------------------------------------------------------------------

WzDbObjectId WzDbDatabase::groupDictionaryId(bool create) { return namedDictionaryId(this, kGroup, create); }
WzDbObjectId WzDbDatabase::mlineStyleDictionaryId(bool create) { return namedDictionaryId(this, kMlineStyle, create); }
WzDbObjectId WzDbDatabase::layoutDictionaryId(bool create) { return namedDictionaryId(this, kLayout, create); }
WzDbObjectId WzDbDatabase::plotSettingsDictionaryId(bool create)
{
    return namedDictionaryId(this, kPlotSettings, create);
}
WzDbObjectId WzDbDatabase::colorDictionaryId(bool create) { return namedDictionaryId(this, kColor, create); }
WzDbObjectId WzDbDatabase::tableStyleDictionaryId(bool create) { return namedDictionaryId(this, kTableStyle, create); }
WzDbObjectId WzDbDatabase::mleaderStyleDictionaryId(bool create)
{
    return namedDictionaryId(this, kMLeaderStyle, create);
}
WzDbObjectId WzDbDatabase::plotStyleNameDictionaryId(bool create)
{
    return namedDictionaryId(this, kPlotStyleName, create);
}
WzDbObjectId WzDbDatabase::scaleListDictionaryId(bool create) { return namedDictionaryId(this, kScaleList, create); }
WzDbObjectId WzDbDatabase::detailViewStyleDictionaryId(bool create)
{
    return namedDictionaryId(this, kDetailViewStyle, create);
}
WzDbObjectId WzDbDatabase::sectionViewStyleDictionaryId(bool create)
{
    return namedDictionaryId(this, kSectionViewStyle, create);
}
