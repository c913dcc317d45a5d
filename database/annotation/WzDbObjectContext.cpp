/*
 * Implements annotation scales as counted objects and keeps them by name in two collections per
 * database, one for plain scales and one for their view variants. A context is either
 * free-standing, with its values in its own record, or bound by id to a scale object, which then
 * supplies the units and receives changes. Adding a context creates the scale object and binds the
 * context to it; removing a bound one erases that object. The current context is looked up lazily
 * and cached in the collection. Iterators walk a collection's map directly, and the manager hands
 * out collections by name to the lookup functions at the end.
 */
#include "database/annotation/WzDbObjectContext.h"

#include <cmath>

#include "database/annotation/WzDbScale.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/errors/WzError.h"

// Each string is both the answer of a collection's name() and the key collectionOf() looks up in
// the manager, so a collection has to be registered under exactly this text to be found.
const char16_t* const kWzAnnotationScalesCollection = u"ACDB_ANNOTATIONSCALES";
const char16_t* const kWzAnnotationScaleViewCollection = u"ACDB_ANNOTATIONSCALE_VIEW_COLLECTION";

// The abstract context, collection and iterator bases get no creator, as they have pure virtual
// members; the concrete classes name their pseudoConstructor.
WZ_DB_DEFINE_MEMBERS(WzDbObjectContext, WzRxObject, WzDbObjectContext)
WZ_DB_DEFINE_MEMBERS(WzDbAnnotationScale, WzDbObjectContext, WzDbAnnotationScale)
WZ_DB_DEFINE_CREATOR(WzDbAnnotationScale, &WzDbAnnotationScale::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbAnnotationScaleView, WzDbAnnotationScale, WzDbAnnotationScaleView)
WZ_DB_DEFINE_CREATOR(WzDbAnnotationScaleView, &WzDbAnnotationScaleView::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbObjectContextCollection, WzRxObject, WzDbObjectContextCollection)
WZ_DB_DEFINE_MEMBERS(WzDbObjectContextCollectionIterator, WzRxObject, WzDbObjectContextCollectionIterator)
WZ_DB_DEFINE_MEMBERS(WzDbAnnotationScaleCollection, WzDbObjectContextCollection, WzDbAnnotationScaleCollection)
WZ_DB_DEFINE_CREATOR(WzDbAnnotationScaleCollection, &WzDbAnnotationScaleCollection::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbAnnotationScaleViewCollection, WzDbAnnotationScaleCollection,
                     WzDbAnnotationScaleViewCollection)
WZ_DB_DEFINE_CREATOR(WzDbAnnotationScaleViewCollection, &WzDbAnnotationScaleViewCollection::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbAnnotationScaleCollectionIterator, WzDbObjectContextCollectionIterator,
                     WzDbAnnotationScaleCollectionIterator)
WZ_DB_DEFINE_CREATOR(WzDbAnnotationScaleCollectionIterator, &WzDbAnnotationScaleCollectionIterator::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbAnnotationScaleViewCollectionIterator, WzDbAnnotationScaleCollectionIterator,
                     WzDbAnnotationScaleViewCollectionIterator)
WZ_DB_DEFINE_CREATOR(WzDbAnnotationScaleViewCollectionIterator,
                     &WzDbAnnotationScaleViewCollectionIterator::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbObjectContextManager, WzRxObject, WzDbObjectContextManager)
WZ_DB_DEFINE_CREATOR(WzDbObjectContextManager, &WzDbObjectContextManager::pseudoConstructor)

namespace
{
// Drawing units this close to 0 count as 0 in scaleRatio(), which would otherwise divide by them.
constexpr double kUnitsTolerance = 1e-10;

// The bound scale object opened for read (throws when it does not open or
// is of another class).
WzDbScalePtr openBoundScale(const WzDbObjectId& id, int mode)
{
    // The pointer openOrThrow() returns lives to the end of this statement, so the object stays
    // held while the cast result is built.
    return checkedCast<WzDbScale>(id.openOrThrow(mode).get());
}
} // namespace

// --- contexts ----------------------------------------------------------------------

WzSmartPtr<WzDbAnnotationScale> WzDbAnnotationScale::createObject()
{
    return WzRxObjectImpl<WzDbAnnotationScale>::createObject();
}

WzRxObjectPtr WzDbAnnotationScale::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

WzString WzDbAnnotationScale::name() const
{
    // A stored name wins even when the context is bound. The units go the other way round: there
    // the scale object wins and the record is only the fallback.
    if (!m_data.m_name.isEmpty() || m_data.m_scaleId.isNull()) return m_data.m_name;
    return openBoundScale(m_data.m_scaleId, WzDb::kForRead)->scaleName();
}

WzResult WzDbAnnotationScale::setName(const WzString& name)
{
    m_data.m_name = name;
    if (!m_data.m_scaleId.isNull()) openBoundScale(m_data.m_scaleId, WzDb::kForWrite)->setScaleName(name);
    return eOk;
}

WzString WzDbAnnotationScale::collectionName() const
{
    return WzString(kWzAnnotationScalesCollection);
}

double WzDbAnnotationScale::paperUnits() const
{
    // The record's units count only while the context is unbound; a bound context opens its scale
    // object on each call, so a failed open throws from this getter.
    if (m_data.m_scaleId.isNull()) return m_data.m_paperUnits;
    return openBoundScale(m_data.m_scaleId, WzDb::kForRead)->paperUnits();
}

double WzDbAnnotationScale::drawingUnits() const
{
    if (m_data.m_scaleId.isNull()) return m_data.m_drawingUnits;
    return openBoundScale(m_data.m_scaleId, WzDb::kForRead)->drawingUnits();
}

WzResult WzDbAnnotationScale::setPaperUnits(double value)
{
    // A NaN is refused like a value not above 0.
    if (!(value > 0.0) || !std::isfinite(value)) return eInvalidInput;
    m_data.m_paperUnits = value;
    if (!m_data.m_scaleId.isNull()) openBoundScale(m_data.m_scaleId, WzDb::kForWrite)->setPaperUnits(value);
    return eOk;
}

WzResult WzDbAnnotationScale::setDrawingUnits(double value)
{
    // 0, -1 and NaN fail the first test. Positive infinity passes it and is stopped by the second.
    if (!(value > 0.0) || !std::isfinite(value)) return eInvalidInput;
    m_data.m_drawingUnits = value;
    if (!m_data.m_scaleId.isNull()) openBoundScale(m_data.m_scaleId, WzDb::kForWrite)->setDrawingUnits(value);
    return eOk;
}

WzResult WzDbAnnotationScale::scaleRatio(double& ratio) const
{
    if (!m_data.m_scaleId.isNull())
    {
        // A bound context takes the ratio as the scale object computes it; the checks below apply
        // to unbound records only.
        ratio = openBoundScale(m_data.m_scaleId, WzDb::kForRead)->scaleRatio();
        return eOk;
    }
    // Written as a negated comparison so that NaN drawing units are refused too: no comparison
    // with NaN is true.
    if (!(std::fabs(m_data.m_drawingUnits) > kUnitsTolerance)) return eAnArithmeticOverflow;
    // Units copied from a damaged scale may give a quotient past the range
    // or below 0: no ratio is given for them either.
    const double quotient = m_data.m_paperUnits / m_data.m_drawingUnits;
    // Paper 1 and drawing 50 give 0.02, which passes. Paper 1e308 over drawing 1e-9 clears the
    // tolerance but overflows to infinity, and paper -1 over 50 gives -0.02; both are refused, as
    // is a quotient of 0.
    if (!std::isfinite(quotient) || !(quotient > 0.0)) return eAnArithmeticOverflow;
    ratio = quotient;
    return eOk;
}

void WzDbAnnotationScale::copyFrom(const WzRxObject* pSource)
{
    if (!pSource) return;
    if (const auto pScale = tryCast<WzDbAnnotationScale>(pSource))
    {
        // The id is copied along with the values, so the copy of a bound context is bound to the
        // same scale object, and setting units on the copy changes that object.
        m_data = pScale->m_data;
        return;
    }
    // Compares for the exact class, so an object of a class derived from WzDbScale is not
    // accepted. The match is also what permits the static_cast below.
    if (pSource->dynamicClass() && pSource->dynamicClass() == WzDbScale::desc())
    {
        m_data = static_cast<const WzDbScale*>(pSource)->scaleData();
        // With the id cleared, the copied values stand on their own: reads come from the record
        // and setters leave the source scale alone.
        m_data.m_scaleId = WzDbObjectId();
    }
}

WzSmartPtr<WzDbAnnotationScaleView> WzDbAnnotationScaleView::createObject()
{
    return WzRxObjectImpl<WzDbAnnotationScaleView>::createObject();
}

WzRxObjectPtr WzDbAnnotationScaleView::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

WzString WzDbAnnotationScaleView::collectionName() const
{
    return WzString(kWzAnnotationScaleViewCollection);
}

// --- collections -------------------------------------------------------------------

WzSmartPtr<WzDbAnnotationScaleCollection> WzDbAnnotationScaleCollection::createObject()
{
    return WzRxObjectImpl<WzDbAnnotationScaleCollection>::createObject();
}

WzRxObjectPtr WzDbAnnotationScaleCollection::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

WzString WzDbAnnotationScaleCollection::name() const
{
    return WzString(kWzAnnotationScalesCollection);
}

WzRxClass* WzDbAnnotationScaleCollection::contextClass() const
{
    return WzDbAnnotationScale::desc();
}

// The database is taken from the requesting object, not from m_pDb. Without a requester the answer
// is whatever is cached, possibly null. Once the cache is filled, later calls ignore the requester
// until the cache is reset. The cached object comes straight from the database and is not looked
// up in m_contexts.
WzDbObjectContextPtr WzDbAnnotationScaleCollection::currentContext(const WzDbObject* pRequestingObject) const
{
    if (!m_pCurrent && pRequestingObject)
        if (WzDbDatabase* pDb = pRequestingObject->database())
            m_pCurrent = WzDbObjectContextPtr(pDb->currentAnnotationScale().get());
    return m_pCurrent;
}

WzResult WzDbAnnotationScaleCollection::setCurrentContext(const WzDbObjectContext* pContext)
{
    // Only the name of the given context matters. A free-standing context named "1:2" makes the
    // collection's own "1:2" entry current, and only this collection's cache changes.
    if (!pContext) return eInvalidInput;
    const WzString name = pContext->name();
    if (name.isEmpty()) return eInvalidInput;
    const auto found = m_contexts.find(name);
    if (found == m_contexts.end()) return eKeyNotFound;
    m_pCurrent = found->second;
    return eOk;
}

WzResult WzDbAnnotationScaleCollection::addContext(WzDbObjectContext* pContext)
{
    if (!pContext) return eInvalidInput;
    // The class query adds a reference of its own.
    if (!WzRxObjectPtr(pContext->queryProtocol(contextClass()), kWzAttach)) return eInvalidInput;
    const WzString name = pContext->name();
    if (name.isEmpty()) return eInvalidInput;
    // Tested before the database, so a name already registered answers eOk even in a collection
    // without one; eNoDatabase comes up only for new names.
    if (m_contexts.count(name)) return eOk;
    if (!m_pDb) return eNoDatabase;
    auto* pScaleContext = static_cast<WzDbAnnotationScale*>(pContext->queryProtocol(WzDbAnnotationScale::desc()));
    // Balances the reference the class query added.
    const WzDbAnnotationScalePtr pHeld(pScaleContext, kWzAttach);

    const WzDbDictionaryPtr pList =
        checkedCast<WzDbDictionary>(m_pDb->scaleListDictionaryId(true).openOrThrow(WzDb::kForWrite).get());
    const WzDbScalePtr pScale = WzDbScale::createObject();
    // Read through the accessors, so a context that is already bound passes on the values of its
    // present scale object, not those of its record.
    pScale->setDrawingUnits(pScaleContext->drawingUnits());
    pScale->setPaperUnits(pScaleContext->paperUnits());
    pScale->setIsTemporary(false);
    pScale->setIsUnitScale(false);
    pScale->setScaleName(name);
    // The dictionary key is not the scale's name; the name is kept on the scale object itself, set
    // just above.
    const WzDbObjectId id = pList->setAt(WzString(u"*A"), pScale.get());
    WzDbAnnotationScaleData data = pScaleContext->data();
    // Binding has to follow the copying of the units: once the id is set, drawingUnits() and
    // paperUnits() read from the new scale object instead of the caller's values.
    data.m_scaleId = id;
    pScaleContext->setData(data);
    // This method registers the context last, so a throw while opening the scale list leaves no
    // entry made here.
    m_contexts[name] = WzDbObjectContextPtr(pContext);
    return eOk;
}

WzResult WzDbAnnotationScaleCollection::removeContext(const WzString& name)
{
    // Compared by name, because currentContext() may have cached the database's own object instead
    // of the registered entry. This runs before the lookup, so the cache is cleared even when the
    // name turns out not to be registered.
    if (m_pCurrent && m_pCurrent->name() == name) m_pCurrent = nullptr;
    const auto found = m_contexts.find(name);
    if (found == m_contexts.end()) return eKeyNotFound;
    // Copied by value, because the entry it comes from can disappear during the erase below.
    const WzDbObjectId id = found->second->contextId();
    if (!id.isNull() && !id.isErased())
    {
        // The scale's erase step removes the name from both collections.
        const WzDbObjectPtr pScale = id.openOrThrow(WzDb::kForWrite);
        const WzResult erased = pScale->erase(true);
        // When the scale refuses to be erased, the entry stays registered and the caller gets the
        // scale's error.
        if (erased != eOk) return erased;
        // Erased by key and not through the iterator, which is invalid once the scale's erase step
        // has removed the entry. Erasing an absent key does nothing.
        m_contexts.erase(name);
        return eOk;
    }
    // Reached by unbound contexts and by those whose scale is already erased; no scale was touched
    // here, so the iterator is still valid.
    m_contexts.erase(found);
    return eOk;
}

WzResult WzDbAnnotationScaleCollection::lockContext(const WzDbObjectContext*)
{
    return eNotImplementedYet;
}

WzResult WzDbAnnotationScaleCollection::unlockContext()
{
    return eNotImplementedYet;
}

WzDbObjectContextPtr WzDbAnnotationScaleCollection::getContext(const WzString& name) const
{
    const auto found = m_contexts.find(name);
    return found == m_contexts.end() ? WzDbObjectContextPtr() : found->second;
}

bool WzDbAnnotationScaleCollection::hasContext(const WzString& name) const
{
    return m_contexts.count(name) != 0;
}

WzDbObjectContextCollectionIteratorPtr WzDbAnnotationScaleCollection::newIterator() const
{
    auto pIt = WzRxObjectImpl<WzDbAnnotationScaleCollectionIterator>::createObject();
    // An iterator without a collection counts as done, so it must be attached before it is handed
    // out.
    pIt->attach(this);
    return WzDbObjectContextCollectionIteratorPtr(pIt.get());
}

void WzDbAnnotationScaleCollection::putContext(const WzString& name, WzDbObjectContext* pContext)
{
    m_contexts[name] = WzDbObjectContextPtr(pContext);
}

void WzDbAnnotationScaleCollection::dropContext(const WzString& name)
{
    const auto found = m_contexts.find(name);
    if (found == m_contexts.end()) return;
    // Compared by object, unlike in removeContext(): a cached context that merely has the same
    // name stays. The test needs the entry, so it precedes the erase.
    if (m_pCurrent.get() == found->second.get()) m_pCurrent = nullptr;
    m_contexts.erase(found);
}

void WzDbAnnotationScaleCollection::rekeyContext(const WzString& oldName, const WzString& newName)
{
    const auto found = m_contexts.find(oldName);
    if (found == m_contexts.end()) return;
    // This reference keeps the context alive between the erase and the insertion, when the map no
    // longer holds it. An entry already under the new name is replaced, and the context's own
    // stored name is not changed here.
    const WzDbObjectContextPtr pContext = found->second;
    m_contexts.erase(found);
    m_contexts[newName] = pContext;
}

WzSmartPtr<WzDbAnnotationScaleViewCollection> WzDbAnnotationScaleViewCollection::createObject()
{
    return WzRxObjectImpl<WzDbAnnotationScaleViewCollection>::createObject();
}

WzRxObjectPtr WzDbAnnotationScaleViewCollection::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

WzString WzDbAnnotationScaleViewCollection::name() const
{
    return WzString(kWzAnnotationScaleViewCollection);
}

WzRxClass* WzDbAnnotationScaleViewCollection::contextClass() const
{
    return WzDbAnnotationScaleView::desc();
}

WzDbObjectContextPtr WzDbAnnotationScaleViewCollection::currentContext(const WzDbObject* pRequestingObject) const
{
    if (!m_pCurrent && pRequestingObject)
        if (WzDbDatabase* pDb = pRequestingObject->database())
            if (const WzDbAnnotationScalePtr pScale = pDb->currentAnnotationScale())
            {
                // The database's current scale is a plain context, so its name is used to find the
                // matching view context. If there is none, the cache stays empty and the next call
                // with a requester tries again.
                const auto found = m_contexts.find(pScale->name());
                if (found != m_contexts.end()) m_pCurrent = found->second;
            }
    return m_pCurrent;
}

WzDbObjectContextCollectionIteratorPtr WzDbAnnotationScaleViewCollection::newIterator() const
{
    auto pIt = WzRxObjectImpl<WzDbAnnotationScaleViewCollectionIterator>::createObject();
    pIt->attach(this);
    return WzDbObjectContextCollectionIteratorPtr(pIt.get());
}

WzDbAnnotationScaleCollectionPtr createAnnotationScaleCollection(WzDbDatabase* pDb)
{
    WzDbAnnotationScaleCollectionPtr p(WzDbAnnotationScaleCollection::createObject());
    // addContext() needs this for new names. The pointer is not counted, so the collection does
    // not keep its database alive.
    p->setDatabase(pDb);
    return p;
}

WzDbAnnotationScaleCollectionPtr createAnnotationScaleViewCollection(WzDbDatabase* pDb)
{
    WzDbAnnotationScaleCollectionPtr p(WzDbAnnotationScaleViewCollection::createObject().get());
    p->setDatabase(pDb);
    return p;
}

// --- iterators ---------------------------------------------------------------------

WzRxObjectPtr WzDbAnnotationScaleCollectionIterator::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzDbAnnotationScaleCollectionIterator>::createObject());
}

void WzDbAnnotationScaleCollectionIterator::attach(const WzDbAnnotationScaleCollection* pCollection)
{
    // The counted pointer needs a non-const object; the iterator itself only reads the map.
    m_pCollection = const_cast<WzDbAnnotationScaleCollection*>(pCollection);
    start();
}

WzResult WzDbAnnotationScaleCollectionIterator::start()
{
    // Entries come in code unit order, so "1:10" precedes "1:2". The position points into the live
    // map: erasing the entry it stands on invalidates it, while changes to other entries do not.
    if (m_pCollection) m_position = m_pCollection->contexts().begin();
    return eOk;
}

// True means that a step was made, not that a context follows. With one entry the first call
// answers true and lands on the end, where context() is null; the second answers false. Loops
// should therefore test done().
bool WzDbAnnotationScaleCollectionIterator::next()
{
    if (done()) return false;
    ++m_position;
    return true;
}

bool WzDbAnnotationScaleCollectionIterator::done() const
{
    // The null test comes first, since an iterator that was never attached has no position to
    // compare.
    return !m_pCollection || m_position == m_pCollection->contexts().end();
}

WzDbObjectContextPtr WzDbAnnotationScaleCollectionIterator::context() const
{
    return done() ? WzDbObjectContextPtr() : m_position->second;
}

WzRxObjectPtr WzDbAnnotationScaleViewCollectionIterator::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzDbAnnotationScaleViewCollectionIterator>::createObject());
}

// --- manager -----------------------------------------------------------------------

WzSmartPtr<WzDbObjectContextManager> WzDbObjectContextManager::createObject()
{
    return WzRxObjectImpl<WzDbObjectContextManager>::createObject();
}

WzRxObjectPtr WzDbObjectContextManager::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

WzResult WzDbObjectContextManager::registerContextCollection(const WzString& name,
                                                             WzDbObjectContextCollection* pCollection)
{
    if (name.isEmpty() || !pCollection) return eInvalidInput;
    // eOk does not tell whether the given collection was stored; an earlier one under the same
    // name stays in place.
    if (m_collections.count(name)) return eOk;
    m_collections[name] = WzDbObjectContextCollectionPtr(pCollection);
    return eOk;
}

WzDbObjectContextCollection* WzDbObjectContextManager::contextCollection(const WzString& name) const
{
    const auto found = m_collections.find(name);
    // The pointer is not counted; it stays valid only while the manager or another holder keeps
    // the collection.
    return found == m_collections.end() ? nullptr : found->second.get();
}

namespace
{
// Null has several causes: no database, no manager, no collection under the name, or one of
// another class. Callers of the two functions below have to test for it.
WzDbAnnotationScaleCollection* collectionOf(const WzDbDatabase* pDb, const char16_t* name)
{
    if (!pDb) return nullptr;
    WzDbObjectContextManager* pManager = const_cast<WzDbDatabase*>(pDb)->objectContextManager().get();
    if (!pManager) return nullptr;
    // Only the database's own collections are of this class; a collection a
    // caller registered under the name first is not one of them.
    return dynamic_cast<WzDbAnnotationScaleCollection*>(pManager->contextCollection(WzString(name)));
}
} // namespace

WzDbAnnotationScaleCollection* annotationScaleCollection(const WzDbDatabase* pDb)
{
    return collectionOf(pDb, kWzAnnotationScalesCollection);
}

WzDbAnnotationScaleCollection* annotationScaleViewCollection(const WzDbDatabase* pDb)
{
    return collectionOf(pDb, kWzAnnotationScaleViewCollection);
}
