// What ties an object to its dimension style in an audit, and the drawing's
// own dimension variables as a style record.

#include "database/audit/WzAuditInfo.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDimVarAudit.h"
#include "database/header/WzSysVarErrors.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"

WzDbObjectId auditDimStyleReference(WzAuditInfo* pAuditInfo, const WzDbObject* pObject, const WzDbObjectId& styleId)
{
    if (!pAuditInfo || !pObject) return WzDbObjectId();
    WzDbObjectPtr pStyle;
    if (!styleId.isNull() && styleId.openObject(pStyle, WzDb::kForRead, false) == eOk &&
        dynamic_cast<const WzDbDimStyleTableRecord*>(pStyle.get()))
        return WzDbObjectId();
    WzDbDatabase* pDb = pObject->database();
    const WzDbObjectId first = pDb ? pDb->firstDimStyleId() : WzDbObjectId();
    WzString firstName;
    WzDbObjectPtr pFirst;
    if (!first.isNull() && first.openObject(pFirst, WzDb::kForRead, false) == eOk)
        if (const auto* pRecord = dynamic_cast<const WzDbDimStyleTableRecord*>(pFirst.get()))
            firstName = pRecord->getName();
    pAuditInfo->errorsFound(1);
    const WzString handle = WzDbObjectId::handleText(styleId);
    pAuditInfo->reportError(pObject, formatMessageArgs(eDimensionStyle, handle.chars()), WzString(messageText(eInvalid)),
                            firstName);
    if (!pAuditInfo->fixErrors() || first.isNull()) return WzDbObjectId();
    pAuditInfo->errorsFixed(1);
    return first;
}

void WzDbDatabase::getDimstyleData(WzDbDimStyleTableRecord* pRecord) const
{
    if (!pRecord) throw WzError(eNullObjectPointer);
    WzDbObject::requireWriteOpen(pRecord);
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) pRecord->set##NAME(lower());
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
}
