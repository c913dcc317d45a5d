/*
 * Checks that a style id opens as a dimension style record and otherwise reports an error, naming
 * the first record of the drawing's style table as the replacement. The id itself changes only
 * when fixing is on and such a record was found.
 */
#include "database/leaders/WzDimStyleRefAudit.h"

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/errors/WzError.h"

void auditDimStyleRef(WzAuditInfo* pAuditInfo, WzDbObject* pObject, WzDbObjectId& styleId)
{
    if (!pAuditInfo || !pObject) return;
    WzDbObjectPtr pStyle;
    if (!styleId.isNull() && styleId.openObject(pStyle, WzDb::kForRead, false) == eOk &&
        tryCast<WzDbDimStyleTableRecord>(pStyle.get()))
        return;
    WzDbDatabase* pDb = pObject->database();
    WzDbObjectId firstId;
    if (pDb)
    {
        WzDbObjectPtr pTable;
        if (pDb->dimStyleTableId().openObject(pTable, WzDb::kForRead, false) == eOk)
            if (const auto pDimStyles = tryCast<WzDbSymbolTable>(pTable.get()))
            {
                const auto pIterator = pDimStyles->newIterator();
                // With an empty or unopenable table firstId stays null; the error is then still
                // reported and counted, but not fixed.
                if (pIterator && !pIterator->done()) firstId = pIterator->getRecordId();
            }
    }
    pAuditInfo->errorsFound(1);
    pAuditInfo->reportError(pObject, auditMessageArgs(pDb, eDimensionStyle, WzDbObjectId::handleText(styleId).chars()),
                            auditMessage(pDb, eInvalid), symbolRecordName(firstId));
    if (!pAuditInfo->fixErrors() || firstId.isNull()) return;
    // Write access is taken only once a replacement is certain, so a pass that merely reports does
    // not request it.
    pObject->requireWriteOpen();
    styleId = firstId;
    pAuditInfo->errorsFixed(1);
}
