#include "database/objects/WzDbWipeoutVariables.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbNamedSettingsObject.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbWipeoutVariables, WzDbObject, AcDbWipeoutVariables)
WZ_DB_DEFINE_CREATOR(AcDbWipeoutVariables, &WzDbWipeoutVariables::pseudoConstructor)

namespace
{
WzDbWipeoutVariablesImpl* wipeoutImpl(const WzDbWipeoutVariables* p)
{
    return static_cast<WzDbWipeoutVariablesImpl*>(WzDbObjectImpl::getImpl(p));
}

// The rows of WzDbWipeoutVariables.fields.def as one visit.
#define WZ_ROWS WipeoutFieldRows
#define WZ_ROWS_TABLE "database/objects/WzDbWipeoutVariables.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WzDbWipeoutVariables::WzDbWipeoutVariables(WzDbWipeoutVariablesImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbWipeoutVariables> WzDbWipeoutVariables::createObject()
{
    return wzCreateObjectWithImpl<WzDbWipeoutVariables, WzDbWipeoutVariablesImpl>();
}

WzRxObjectPtr WzDbWipeoutVariables::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

bool WzDbWipeoutVariables::displayFrame() const
{
    requireReadOpen();
    return wipeoutImpl(this)->m_displayFrame == 1;
}

void WzDbWipeoutVariables::setDisplayFrame(bool on, bool alsoHeader)
{
    requireWriteOpen(true, true);
    wipeoutImpl(this)->m_displayFrame = on ? 1 : 0;
    if (!alsoHeader) return;
    if (WzDbDatabase* pDb = database()) pDb->setWIPEOUTFRAME(on ? 1 : 0);
}

WzDbWipeoutVariablesPtr WzDbWipeoutVariables::openWipeoutVariables(WzDbDatabase* pDb, int mode)
{
    const WzDbObjectPtr p = openNamedSettingsObject(pDb, WzString(u"ACAD_WIPEOUT_VARS"), mode, desc(), false,
                                                    mode == WzDb::kForWrite, nullptr);
    return p ? checkedCast<WzDbWipeoutVariables>(p.get()) : nullptr;
}

const WzRxClass* WzDbWipeoutVariables::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

void WzDbWipeoutVariables::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    wzfields::writeDwgTable(pFiler, *wipeoutImpl(this), WipeoutFieldRows{});
}

WzResult WzDbWipeoutVariables::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    return wzfields::readDwgRows(pFiler, *wipeoutImpl(this), WipeoutFieldRows{});
}

void WzDbWipeoutVariables::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    pFiler->writeString(100, WzString(u"AcDbWipeoutVariables"));
    wzfields::writeDxfTable(pFiler, *wipeoutImpl(this), WipeoutFieldRows{});
}

WzResult WzDbWipeoutVariables::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbWipeoutVariables"))) return eOk;
    wzfields::readDxfGroupsToEnd(pFiler, *wipeoutImpl(this), WipeoutFieldRows{});
    return eOk;
}

WzSmartPtr<WzResBuf> getWipeoutFrameSysVar(WzDbDatabase* pDb)
{
    if (!pDb) return nullptr;
    WzSmartPtr<WzResBuf> p = WzResBuf::newBuffer(5003);
    p->setInt16Value(pDb->getWIPEOUTFRAME());
    return p;
}

void setWipeoutFrameSysVar(WzDbDatabase* pDb, const WzResBuf* pValue)
{
    if (!pDb) return;
    const std::int16_t value = pValue->int16Value();
    pDb->setWIPEOUTFRAME(value);
    if (pDb->namedObjectsDictionaryId().isNull()) return;
    if (const WzDbWipeoutVariablesPtr pVars = WzDbWipeoutVariables::openWipeoutVariables(pDb, WzDb::kForWrite))
        pVars->setDisplayFrame(value > 0, false);
}
