/*
 * Answers the graphics system's questions about database objects without calling their classes
 * directly. A process-wide table pairs each protocol name with a class descriptor, and
 * resolveProtocolClasses must have filled an entry before its accessor can find anything. A query
 * then goes through gsAccess to the class chain walk in protocolExtension, casts the extension
 * found to its protocol type and calls it with the object. A missing object, descriptor or
 * extension ends in null, false or a null id instead of an error. The id helpers at the end work
 * on stubs and do not use the table.
 */
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"

#include "database/dbcontext/WzDbBaseProtocolExtensions.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"

namespace
{
// One row of the table; pClass stays null until the name has been found in the class dictionary.
struct GsProtocolEntry
{
    WzRxClassPtr pClass;
    const char16_t* name;
    bool resolved = false;
};

// Rows are indexed directly by WzGsDbProtocol, so their order must match the enum: kGsPeLayout is
// 4 and has to meet u"WzDbBaseLayoutPE" in the fifth row. A new protocol needs its row and its
// enumerator at the same position.
GsProtocolEntry g_gsProtocols[kGsPeCount] = {
    {nullptr, u"WzDbBaseDatabasePE"},        {nullptr, u"WzDbBaseHostAppServices"},
    {nullptr, u"WzDbBaseLayerPE"},           {nullptr, u"WzDbBaseVisualStylePE"},
    {nullptr, u"WzDbBaseLayoutPE"},          {nullptr, u"WzAbstractViewPE"},
    {nullptr, u"WzDbBaseBlockPE"},           {nullptr, u"WzDbBaseBlockRefPE"},
    {nullptr, u"WzDbBaseSortEntsPE"},        {nullptr, u"WzDbBaseLongTransactionPE"},
    {nullptr, u"WzDbBaseHatchPE"},           {nullptr, u"WzDbBaseMaterialPE"},
    {nullptr, u"WzDbBaseAnnotationScalePE"},
};

// Indexes the table without a range check, so callers must pass a real position and not
// kGsPeCount. Before resolution the descriptor is null and the result is null too, just as for an
// object that lacks the extension.
WzRxObject* gsAccess(const WzRxObject* pObject, WzGsDbProtocol which)
{
    if (!pObject) return nullptr;
    const WzRxClass* pProtocol = g_gsProtocols[which].pClass.get();
    return pProtocol ? protocolExtension(pObject, pProtocol) : nullptr;
}

WzDbObjectId gsObjectIdOf(const WzRxObject* pObject)
{
    const auto* pDbObject = dynamic_cast<const WzDbObject*>(pObject);
    return pDbObject ? pDbObject->objectId() : WzDbObjectId();
}
}  // namespace

void resolveProtocolClasses()
{
    const WzRxDictionaryPtr pDictionary = rxClassDictionary();
    if (!pDictionary) return;
    // Classes registered after an earlier call are picked up; entries
    // already resolved keep their descriptors.
    for (GsProtocolEntry& e : g_gsProtocols)
    {
        if (e.resolved) continue;
        const WzRxObjectPtr pFound = pDictionary->getAt(WzString(e.name));
        // A name that is not registered yet is no error: the row stays unresolved and the next
        // call tries it again.
        if (!pFound) continue;
        auto* pClass = dynamic_cast<WzRxClass*>(pFound.get());
        // Rows handled before the throw keep their descriptors, so the table may be left partly
        // resolved.
        if (!pClass) throw WzError_NotThatKindOfClass(pFound->dynamicClass(), WzRxClass::desc());
        e.pClass = pClass;
        e.resolved = true;
    }
}

void releaseProtocolClasses()
{
    for (GsProtocolEntry& e : g_gsProtocols)
    {
        e.pClass = nullptr;
        // Clearing the flag together with the pointer lets a later resolveProtocolClasses fill the
        // row again; with the flag still set it would be skipped and stay null.
        e.resolved = false;
    }
}

WzRxClass* protocolClass(WzGsDbProtocol which)
{
    return which >= 0 && which < kGsPeCount ? g_gsProtocols[which].pClass.get() : nullptr;
}

WzRxObject* protocolExtension(const WzRxObject* pObject, const WzRxClass* pProtocol)
{
    if (!pObject || !pProtocol) return nullptr;
    // The walk ends before the root class, so an extension registered on WzRxObject itself is not
    // found.
    const WzRxClass* pRoot = WzRxObject::desc();
    // The class chain is a chain of registered descriptors; a budget keeps a
    // damaged one from looping.
    int budget = 1000;
    for (const WzRxClass* p = pObject->dynamicClass(); p && p != pRoot && budget-- > 0; p = p->parentClass())
    {
        const WzRxObjectPtr pExt = p->protocolExtension(pProtocol);
        if (pExt) return pExt.get();  // the class keeps its reference
    }
    return nullptr;
}

WzRxObject* databasePE(const WzRxObject* p) { return gsAccess(p, kGsPeDatabase); }
WzRxObject* layoutPE(const WzRxObject* p) { return gsAccess(p, kGsPeLayout); }
WzRxObject* abstractViewPE(const WzRxObject* p) { return gsAccess(p, kGsPeAbstractView); }
WzRxObject* blockPE(const WzRxObject* p) { return gsAccess(p, kGsPeBlock); }
WzRxObject* blockRefPE(const WzRxObject* p) { return gsAccess(p, kGsPeBlockRef); }
WzRxObject* sortEntsPE(const WzRxObject* p) { return gsAccess(p, kGsPeSortEnts); }
WzRxObject* longTransactionPE(const WzRxObject* p) { return gsAccess(p, kGsPeLongTransaction); }
WzRxObject* annotationScalePE(const WzRxObject* p) { return gsAccess(p, kGsPeAnnotationScale); }

WzRxObject* databasePEOfOwnerDatabase(const WzRxObject* pObject, WzDbDatabase*& pDatabase)
{
    // An object that is not a WzDbObject gives a null id and so a null database, which databasePE
    // then turns into a null extension.
    pDatabase = idStubDatabase(gsObjectIdOf(pObject));
    return databasePE(static_cast<const WzRxObject*>(pDatabase));
}

WzRxObject* hostAppServicesOf(const WzRxObject* pObject)
{
    const auto* pPE = dynamic_cast<const WzDbBaseDatabasePE*>(databasePE(pObject));
    return pPE ? pPE->hostAppServices(pObject) : nullptr;
}

bool isLayoutOfOtherRecord(const WzRxObject* pObject)
{
    const auto* pPE = dynamic_cast<const WzDbBaseLayoutPE*>(layoutPE(pObject));
    if (!pPE) return false;
    // Compares stub pointers, so ids are equal here when they share the same stub.
    return pPE->blockTableRecordId(pObject).stub() != gsObjectIdOf(pObject).stub();
}

bool isBlockReference(const WzRxObject* pObject, bool* pIsOtherKind)
{
    const auto* pPE = dynamic_cast<const WzDbBaseBlockRefPE*>(blockRefPE(pObject));
    if (!pPE || !pPE->isBlockReference(pObject)) return false;
    if (pIsOtherKind) *pIsOtherKind = pPE->isMInsert(pObject);
    return true;
}

WzDbObjectId currentLongTransactionOf(const WzRxObject* pObject)
{
    WzDbDatabase* pDb = nullptr;
    const auto* pPE = dynamic_cast<const WzDbBaseDatabasePE*>(databasePEOfOwnerDatabase(pObject, pDb));
    // pDb is an output of the call above and is tested as well because it becomes the argument.
    return pPE && pDb ? pPE->currentLongTransaction(static_cast<const WzRxObject*>(pDb)) : WzDbObjectId();
}

WzDbObjectId longTransactionBlockId(const WzRxObject* pTransaction)
{
    const auto* pPE = dynamic_cast<const WzDbBaseLongTransactionPE*>(longTransactionPE(pTransaction));
    return pPE ? pPE->blockId(pTransaction) : WzDbObjectId();
}

bool isInLongTransactionWorkSet(const WzRxObject* pTransaction, WzDbObjectId id)
{
    const auto* pPE = dynamic_cast<const WzDbBaseLongTransactionPE*>(longTransactionPE(pTransaction));
    return pPE && !id.isNull() && pPE->isInWorkSet(pTransaction, id);
}

WzSmartPtr<WzRxIterator> longTransactionWorkSet(const WzRxObject* pTransaction)
{
    const auto* pPE = dynamic_cast<const WzDbBaseLongTransactionPE*>(longTransactionPE(pTransaction));
    return pPE ? pPE->workSetIterator(pTransaction, false, true) : WzSmartPtr<WzRxIterator>();
}

// --- id helpers ------------------------------------------------------------------------------

WzDbDatabase* idStubDatabase(WzDbObjectId id)
{
    return id.isNull() ? nullptr : id.database();
}

WzDbObjectId idStubOwner(WzDbObjectId id)
{
    return id.isNull() ? WzDbObjectId() : id.stub()->ownerId();
}

WzDbDatabase* resolvedDatabaseOfId(WzDbObjectId id)
{
    return id.isNull() ? nullptr : id.resolvedDatabase();
}

WzDbObjectId resolvedId(WzDbObjectId id)
{
    // Ids without the kRedirected flag return unchanged; the others are resolved in the by-value
    // parameter, which leaves the caller's id as it was.
    if (id.isNull() || !id.stub()->isSet(WzDbStub::kRedirected)) return id.isNull() ? WzDbObjectId() : id;
    id.resolveRedirection();
    return id;
}

bool isRedirected(WzDbObjectId id)
{
    return !id.isNull() && id.stub()->isSet(WzDbStub::kRedirected);
}

void setRedirected(WzDbObjectId id, bool on)
{
    if (id.isNull()) return;
    if (on)
        id.stub()->setFlags(WzDbStub::kRedirected);
    else
        id.stub()->clearFlags(WzDbStub::kRedirected);
}

void setStubMark(WzDbObjectId id, bool on)
{
    if (id.isNull()) return;
    // The mark is the stub's kLockExempt flag, separate from the redirection flag set above.
    if (on)
        id.stub()->setFlags(WzDbStub::kLockExempt);
    else
        id.stub()->clearFlags(WzDbStub::kLockExempt);
}

bool isIdErased(WzDbObjectId id)
{
    // Null and invalid ids count as erased, so a false result means that the id is valid and its
    // object not erased. The null test has to stay first, as it keeps the other two calls from a
    // null id.
    return id.isNull() || !id.isValid() || id.isErased();
}
