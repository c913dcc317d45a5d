/*
 * Resolves, tests and sets a text style reference that the caller holds as a bare object id, with
 * the database supplying the style table and the first style. Asking for a name can already write
 * the id, whereas setting one changes it only after the lookup has succeeded.
 */
#include "database/mtext/WzDbTextStyleRef.h"

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/errors/WzError.h"

WzString TextStyleRef::textStyleName(WzDbObjectId& styleId, const WzDbObjectImpl* pRecord)
{
    if (styleId.isNull() && pRecord && pRecord->m_pDatabase) styleId = pRecord->m_pDatabase->firstTextStyleId();
    return styleId.isNull() ? WzString() : symbolRecordName(styleId);
}

bool TextStyleRef::isFirstTextStyle(const WzDbObjectId& styleId, WzDbDatabase* pDb)
{
    if (!pDb) throw WzError(eNoDatabase);
    return styleId.isNull() || styleId == pDb->firstTextStyleId();
}

bool TextStyleRef::setTextStyleName(WzDbObjectId& styleId, WzDbObjectImpl* pRecord, const WzString& name,
                                    WzDbFiler* pFiler)
{
    WzDbDatabase* pDb = pRecord && pRecord->m_pDatabase ? pRecord->m_pDatabase : (pFiler ? pFiler->database() : nullptr);
    if (!pDb) throw WzError(eNoDatabase);
    const WzDbObjectId found = findSymbolRecord(pDb->textStyleTableId(), name);
    if (found.isNull())
    {
        WzDbFilerController* pController = pFiler ? pFiler->controller() : nullptr;
        // The audit is reached only through the filer's controller; if either is absent, the
        // return value alone tells of the failure.
        if (WzDbAuditInfo* pAudit = pController ? pController->auditInfo() : nullptr)
        {
            // Unlike textStyleName, this leaves a null id null and reports an empty current name.
            const WzString current = styleId.isNull() ? WzString() : symbolRecordName(styleId);
            pAudit->reportError(WzString(u"AcDbText"), formatMessageArgs(eTextStyle, name.chars()),
                                WzString(messageText(eInvalid)), current);
            pAudit->errorsFound(1);
            pAudit->errorsFixed(1);
        }
        return false;
    }
    styleId = found;
    return true;
}
