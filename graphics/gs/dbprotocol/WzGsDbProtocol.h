#pragma once
// How the graphics system reaches database behaviour: a process-wide table of
// the database's protocol classes, resolved by name once they are registered,
// the lookup of an object's extension along its class chain, one accessor per
// protocol, and the object-id helpers the node cache uses.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzRxClass.h"

class WzDbDatabase;
class WzDbBaseDatabasePE;
class WzDbBaseLayoutPE;
class WzDbBaseBlockRefPE;
class WzRxIterator;

// Positions of the table, in its order.
enum WzGsDbProtocol : int
{
    kGsPeDatabase = 0,
    kGsPeHostAppServices,
    kGsPeLayer,
    kGsPeVisualStyle,
    kGsPeLayout,
    kGsPeAbstractView,
    kGsPeBlock,
    kGsPeBlockRef,
    kGsPeSortEnts,
    kGsPeLongTransaction,
    kGsPeHatch,
    kGsPeMaterial,
    kGsPeAnnotationScale,
    kGsPeCount
};

// Looks the names up in the class dictionary: entries still unresolved are
// filled, resolved ones are kept. WzError_NotThatKindOfClass when a name is
// bound to something that is not a class descriptor.
void resolveProtocolClasses();
// Releases every descriptor the table holds.
void releaseProtocolClasses();
// The descriptor of a position (null while unresolved).
WzRxClass* protocolClass(WzGsDbProtocol which);
// The extension registered for the protocol on the object's class or the
// nearest of its parents; no reference is added (the class holds it).
WzRxObject* protocolExtension(const WzRxObject* pObject, const WzRxClass* pProtocol);

// Accessors: the object's extension of one protocol, null for a null object
// or an unresolved protocol.
WzRxObject* databasePE(const WzRxObject* pObject);
WzRxObject* layoutPE(const WzRxObject* pObject);
WzRxObject* abstractViewPE(const WzRxObject* pObject);
WzRxObject* blockPE(const WzRxObject* pObject);
WzRxObject* blockRefPE(const WzRxObject* pObject);
WzRxObject* sortEntsPE(const WzRxObject* pObject);
WzRxObject* longTransactionPE(const WzRxObject* pObject);
WzRxObject* annotationScalePE(const WzRxObject* pObject);
// The database of the object's id (written to the output, null without one)
// and that database's extension.
WzRxObject* databasePEOfOwnerDatabase(const WzRxObject* pObject, WzDbDatabase*& pDatabase);
// The host application services of a database object through its extension.
WzRxObject* hostAppServicesOf(const WzRxObject* pObject);
// The object has a layout extension whose record differs from the object.
bool isLayoutOfOtherRecord(const WzRxObject* pObject);
// The object's block-reference extension accepts it; the optional output
// (untouched otherwise) tells whether it is a multiple block reference.
bool isBlockReference(const WzRxObject* pObject, bool* pIsOtherKind = nullptr);

// The current long transaction of the object's database (null: none, or no
// database linkage).
WzDbObjectId currentLongTransactionOf(const WzRxObject* pObject);
// Through the long-transaction extension of a transaction object: the block
// it edits, whether an id is in its work set, and a walk over the work set's
// objects (null / false / null without the extension).
WzDbObjectId longTransactionBlockId(const WzRxObject* pTransaction);
bool isInLongTransactionWorkSet(const WzRxObject* pTransaction, WzDbObjectId id);
WzSmartPtr<WzRxIterator> longTransactionWorkSet(const WzRxObject* pTransaction);

// Id helpers, through the object model's own stub operations.
WzDbDatabase* idStubDatabase(WzDbObjectId id);
WzDbObjectId idStubOwner(WzDbObjectId id);
WzDbDatabase* resolvedDatabaseOfId(WzDbObjectId id);
WzDbObjectId resolvedId(WzDbObjectId id);
bool isRedirected(WzDbObjectId id);
void setRedirected(WzDbObjectId id, bool on);
void setStubMark(WzDbObjectId id, bool on);
bool isIdErased(WzDbObjectId id);
