/*
 * Builds the text naming an object in audit reports; reportError and describeObjectOrHandle share
 * describeObject, so both word an object alike.
 */
#include "database/audit/WzDbAuditInfo.h"

#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbStub.h"

WzString describeObject(const WzRxObject* pObject)
{
    const WzSmartPtr<WzDbObject> pDbObject = tryCast<WzDbObject>(pObject);
    if (!pDbObject)
        return WzString(u"Null");
    const WzRxClass* pClass = pDbObject->dynamicClass();
    WzString text = pClass ? pClass->className() : WzString();
    const WzDbStub* pStub = pDbObject->id().stub();
    text += u"(";
    // Without a stub, a default-constructed handle is written instead of dereferencing null.
    text += (pStub ? pStub->handle() : WzDbHandle()).toHexString();
    text += u")";
    return text;
}

WzString describeObjectOrHandle(WzDbStub* pId)
{
    const WzDbObjectId id(pId);
    if (const WzDbObjectPtr pObject = id.open(WzDb::kForRead))
        return describeObject(pObject.get());
    return WzDbObjectId::handleText(id);
}

void WzDbAuditInfo::reportError(const WzRxObject* pObject, const WzString& value, const WzString& validation,
                                const WzString& defaultValue)
{
    // The WzString first argument selects the text overload inherited from WzAuditInfo, so this
    // call does not recurse.
    reportError(describeObject(pObject), value, validation, defaultValue);
}
