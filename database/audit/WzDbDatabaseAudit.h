#pragma once
// The audit of a whole database: every table, record, entity and dictionary
// reached from the symbol tables and the named-objects dictionary is checked
// by its own audit and by the audit filer; with fixing on what is found is
// repaired. Then block references that insert themselves are removed.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/text/WzString.h"

class WzAuditInfo;
class WzDbAuditController;
class WzDbAuditFiler;
class WzDbAuditInfo;
class WzDbDatabase;
class WzDbDictionary;
class WzDbHostAppServices;

// The entry: audits the database with a controller of its own and reports
// the summary lines "%d objects audited" and "Total errors found during audit
// %d, fixed %d". A null report throws 20. Errors outside the per-object step
// (the header, the named-objects dictionary's class, the block reference
// check) leave as WzError.
void auditDatabaseWithController(WzDbDatabase* pDatabase, WzDbAuditInfo* pAuditInfo);

// The database's own audit: the entry above. A report that is not a
// database report gets the counts, the audited objects and the lines of a
// database report the audit ran with.
void auditWholeDatabase(WzDbDatabase* pDatabase, WzAuditInfo* pAuditInfo);

// The driver under a caller's controller.
void auditDatabase(WzDbAuditController* pController, WzDbDatabase* pDatabase, WzDbAuditInfo* pAuditInfo);

// The header's audit: the default objects, every checked header variable
// and the header's relations to the named objects. A null argument throws 20.
void auditDatabaseHeader(WzDbDatabase* pDatabase, WzAuditInfo* pAuditInfo);

// Audits the object and then, breadth first, every object it owns.
void auditObjectTree(const WzDbObjectId& id, WzAuditInfo* pAuditInfo, WzDbAuditFiler* pFiler);

void auditNamedObjectsDictionary(const WzDbObjectId& dictionaryId, WzAuditInfo* pAuditInfo,
                                 WzDbAuditFiler* pFiler);
// True when the entry under the key exists and is of the class (or derived);
// an entry of another class is reported and, with fixing, erased.
bool checkRootEntryClass(const WzString& key, const char16_t* className, WzDbDictionary* pDictionary,
                         WzAuditInfo* pAuditInfo);
// The entry under the key must be a dictionary (with default when asked);
// its entries that are not of the entry class are reported and, with fixing,
// removed.
void checkRootDictionaryEntries(const WzString& key, const char16_t* entryClassName, WzDbDictionary* pDictionary,
                                WzAuditInfo* pAuditInfo, bool withDefault);

// Whether the object's class or one of its parents is registered under the
// name, or the object is a proxy of the class of that name.
bool isOfClassNamed(const WzRxObject* pObject, const char16_t* className);

// The prefix of names that repairs make up ("$HV_AUDIT_GENERATED" as the
// services word it; the literal without services).
WzString auditGeneratedPrefix(WzDbHostAppServices* pServices);
// Prefix, "_" and the handle text of the id ("(2F)", "(0)" for the null id).
WzString auditGeneratedNameForId(const WzDbObjectId& id, WzDbHostAppServices* pServices);
// Prefix, "_" and the number.
WzString auditGeneratedNameForIndex(int number, WzDbHostAppServices* pServices);

// A message of the table as the database's host services word it (the
// table's own text without services).
WzString auditMessage(const WzDbDatabase* pDatabase, std::uint32_t code);
// The same message with its printf-style arguments filled in.
WzString auditMessageArgs(const WzDbDatabase* pDatabase, std::uint32_t code, ...);
