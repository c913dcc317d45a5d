/*
 * Keeps the wipeout frame switch in two places, a settings object and the WIPEOUTFRAME header
 * variable, and carries changes between them. The object's setter can push its value on to the
 * header; the system variable setter goes the other way, header first and then the object. Reading
 * the system variable looks at the header alone and opens no object. The field rows bound near the
 * end serve the object's filing.
 */
#include "database/objects/WzDbWipeoutVariables.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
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
    // Makes no open check of its own, so the accessors run theirs before they call it.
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
    // The field is 16 bits wide and is compared with 1, not tested for non-zero: a stored 2 would
    // answer false.
    return wipeoutImpl(this)->m_displayFrame == 1;
}

void WzDbWipeoutVariables::setDisplayFrame(bool on, bool alsoHeader)
{
    requireWriteOpen(true, true);
    wipeoutImpl(this)->m_displayFrame = on ? 1 : 0;
    if (!alsoHeader) return;
    // An object that belongs to no database keeps the new value for itself.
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

namespace
{
// The wipeout settings' filing for their entry points (WzDbFiledClass.h).
struct WipeoutFiledClass
{
    using Impl = WzDbWipeoutVariablesImpl;
    using Rows = WipeoutFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbWipeoutVariables";
    static constexpr bool kLeavesFailedRead = true;
    static constexpr bool kDxfReadsToEnd = true;
};
} // namespace

WZ_FILED_OBJECT(WzDbWipeoutVariables, WzDbObject, WipeoutFiledClass)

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
    // A null database is let through above, but the caller must pass a buffer.
    const std::int16_t value = pValue->int16Value();
    pDb->setWIPEOUTFRAME(value);
    // Tested before the open below, which in write mode would try to make the object.
    if (pDb->namedObjectsDictionaryId().isNull()) return;
    // The object holds just on or off while the header keeps the number itself: a header value of
    // 2 becomes 1 in the object. Passing false for alsoHeader matters here, since true would write
    // that 1 back over the 2.
    if (const WzDbWipeoutVariablesPtr pVars = WzDbWipeoutVariables::openWipeoutVariables(pDb, WzDb::kForWrite))
        pVars->setDisplayFrame(value > 0, false);
}
