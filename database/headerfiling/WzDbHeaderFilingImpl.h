#pragma once
// What the header filing's own files share.

class WzDbDatabase;
class WzDbAuditInfo;
class WzDbDictionary;
template <class T> class WzSmartPtr;

// The current text style's fixed height as TEXTSIZE, stored directly. A
// height of 0 (no fixed height) is not taken: texts drawn at TEXTSIZE would
// vanish. A TEXTSTYLE naming something else leaves TEXTSIZE as read.
void takeTextSizeFromStyle(WzDbDatabase* pDb);

// The named-objects dictionary open for write, or null when a damaged record
// left it erased: the read goes on without what it holds, as it does for
// every other record that fails.
WzSmartPtr<WzDbDictionary> openNamedObjectsForFiling(WzDbDatabase* pDb);

// The report of the read the database is being finished by (recovering);
// null otherwise.
WzDbAuditInfo* headerFilingAudit(const WzDbDatabase* pDb) noexcept;

// Makes a report the database's current one for a scope.
class WzHeaderFilingAuditScope
{
public:
    WzHeaderFilingAuditScope(const WzDbDatabase* pDb, WzDbAuditInfo* pAuditInfo) noexcept;
    ~WzHeaderFilingAuditScope();
    WzHeaderFilingAuditScope(const WzHeaderFilingAuditScope&) = delete;
    WzHeaderFilingAuditScope& operator=(const WzHeaderFilingAuditScope&) = delete;

private:
    const WzDbDatabase* m_pPreviousDb;
    WzDbAuditInfo* m_pPreviousAudit;
};

// Sets the database's undo recording aside for a scope.
class WzUndoSuspension
{
public:
    explicit WzUndoSuspension(WzDbDatabase* pDb);
    ~WzUndoSuspension();
    WzUndoSuspension(const WzUndoSuspension&) = delete;
    WzUndoSuspension& operator=(const WzUndoSuspension&) = delete;

private:
    WzDbDatabase* m_pDb;
};
