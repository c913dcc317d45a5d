#pragma once
// Annotation scales as light counted context objects, the two collections a
// database keeps of them ("ACDB_ANNOTATIONSCALES" and
// "ACDB_ANNOTATIONSCALE_VIEW_COLLECTION"), their iterators and the
// object-context manager that holds the collections by name. None of these is
// a database object: they are never filed. A context bound to a scale object
// of "ACAD_SCALELIST" reads and writes its values through that object.

#include <map>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;
class WzDbObject;

// Orders names by their 16-bit code units (WzString::compare).
struct WzContextNameLess
{
    bool operator()(const WzString& a, const WzString& b) const { return a.compare(b) < 0; }
};

extern const char16_t* const kWzAnnotationScalesCollection;  // "ACDB_ANNOTATIONSCALES"
extern const char16_t* const kWzAnnotationScaleViewCollection;  // "ACDB_ANNOTATIONSCALE_VIEW_COLLECTION"

class WzDbObjectContext : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectContext)

    virtual WzString name() const = 0;
    virtual WzResult setName(const WzString& name) = 0;
    // For annotation scales the id of the bound scale object (null unbound).
    virtual WzDbObjectId contextId() const = 0;
    virtual WzString collectionName() const = 0;
};

using WzDbObjectContextPtr = WzSmartPtr<WzDbObjectContext>;

// The values of an annotation scale; a scale object keeps the same record.
struct WzDbAnnotationScaleData
{
    WzString m_name;
    double m_paperUnits = 1.0;
    double m_drawingUnits = 1.0;
    bool m_isUnitScale = false;
    bool m_isTemporary = true;
    WzDbObjectId m_scaleId;
};

class WzDbAnnotationScale : public WzDbObjectContext
{
    WZ_RX_DECLARE_MEMBERS(WzDbAnnotationScale)

    // A new free-standing (temporary, unbound) context.
    static WzSmartPtr<WzDbAnnotationScale> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // The stored name when not empty; else, bound, the scale object's name.
    WzString name() const override;
    // Stores the name; bound, renames the scale object too (both collections
    // follow). 0.
    WzResult setName(const WzString& name) override;
    WzDbObjectId contextId() const override { return m_data.m_scaleId; }
    WzString collectionName() const override;

    // Bound: the scale object's values (opened for read); else the record's.
    double paperUnits() const;
    double drawingUnits() const;
    // Values not above 0: 5 "Invalid input", nothing changes. Bound contexts
    // pass the value to the scale object (write-open step). 0.
    WzResult setPaperUnits(double value);
    WzResult setDrawingUnits(double value);
    // Paper units / drawing units. Bound: 0 for drawing units within 1e-10
    // of 0, answering 0. Unbound: such units answer 309 with ratio untouched.
    WzResult scaleRatio(double& ratio) const;
    bool isUnitScale() const { return m_data.m_isUnitScale; }
    bool isTemporary() const { return m_data.m_isTemporary; }
    bool refersToScale(const WzDbObjectId& id) const { return m_data.m_scaleId == id; }
    // From another annotation scale (or view): every value; from an object of
    // exactly the scale object's class: its annotation-scale part (unbound).
    // Other sources change nothing.
    void copyFrom(const WzRxObject* pSource);
    void copyContentsFrom(const WzRxObject* pSource) override { copyFrom(pSource); }

    // The record itself, for the scale list code that fills contexts.
    const WzDbAnnotationScaleData& data() const noexcept { return m_data; }
    void setData(const WzDbAnnotationScaleData& data) { m_data = data; }

protected:
    WzDbAnnotationScale() = default;
    WzDbAnnotationScaleData m_data;
};

using WzDbAnnotationScalePtr = WzSmartPtr<WzDbAnnotationScale>;

// The context kept in the view collection.
class WzDbAnnotationScaleView : public WzDbAnnotationScale
{
    WZ_RX_DECLARE_MEMBERS(WzDbAnnotationScaleView)

    static WzSmartPtr<WzDbAnnotationScaleView> createObject();
    static WzRxObjectPtr pseudoConstructor();
    WzString collectionName() const override;

protected:
    WzDbAnnotationScaleView() = default;
};

class WzDbObjectContextCollectionIterator;
using WzDbObjectContextCollectionIteratorPtr = WzSmartPtr<WzDbObjectContextCollectionIterator>;

class WzDbObjectContextCollection : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectContextCollection)

    virtual WzString name() const = 0;
    virtual WzDbObjectContextPtr currentContext(const WzDbObject* pRequestingObject) const = 0;
    virtual WzResult setCurrentContext(const WzDbObjectContext* pContext) = 0;
    virtual WzResult addContext(WzDbObjectContext* pContext) = 0;
    virtual WzResult removeContext(const WzString& name) = 0;
    // Locking contexts is not built: 3 "Not implemented yet".
    virtual WzResult lockContext(const WzDbObjectContext* pContext) = 0;
    virtual WzResult unlockContext() = 0;
    // Whether the collection lists every context of its kind (always).
    virtual bool hasAllContexts() const = 0;
    virtual WzDbObjectContextPtr getContext(const WzString& name) const = 0;
    virtual bool hasContext(const WzString& name) const = 0;
    virtual WzDbObjectContextCollectionIteratorPtr newIterator() const = 0;
};

using WzDbObjectContextCollectionPtr = WzSmartPtr<WzDbObjectContextCollection>;
using WzDbContextMap = std::map<WzString, WzDbObjectContextPtr, WzContextNameLess>;

class WzDbObjectContextCollectionIterator : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectContextCollectionIterator)

    virtual WzResult start() = 0;
    // False (unmoved) at the end; otherwise steps on and answers true.
    virtual bool next() = 0;
    virtual bool done() const = 0;
    // The context at the position; null when done.
    virtual WzDbObjectContextPtr context() const = 0;
};

class WzDbAnnotationScaleCollection : public WzDbObjectContextCollection
{
    WZ_RX_DECLARE_MEMBERS(WzDbAnnotationScaleCollection)

    static WzSmartPtr<WzDbAnnotationScaleCollection> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzString name() const override;
    // The database's current annotation scale, cached on first use.
    WzDbObjectContextPtr currentContext(const WzDbObject* pRequestingObject) const override;
    // 5 for null or a nameless context, 26 for an unregistered name; else
    // the registered context of the name becomes current.
    WzResult setCurrentContext(const WzDbObjectContext* pContext) override;
    // 5 for null, another class or an empty name; a registered name changes
    // nothing. Otherwise a new scale object is added to the scale list and
    // the context is bound to it and registered.
    WzResult addContext(WzDbObjectContext* pContext) override;
    // 26 for an unregistered name. A bound context's scale object is erased
    // (its erase removes the name from both collections); otherwise only the
    // entry goes.
    WzResult removeContext(const WzString& name) override;
    WzResult lockContext(const WzDbObjectContext* pContext) override;
    WzResult unlockContext() override;
    bool hasAllContexts() const override { return true; }
    WzDbObjectContextPtr getContext(const WzString& name) const override;
    bool hasContext(const WzString& name) const override;
    WzDbObjectContextCollectionIteratorPtr newIterator() const override;

    // The class a context must answer to be added.
    virtual WzRxClass* contextClass() const;

    WzDbDatabase* database() const noexcept { return m_pDb; }
    void setDatabase(WzDbDatabase* pDb) noexcept { m_pDb = pDb; }
    // Registers (or replaces) the context under the name; no checks.
    void putContext(const WzString& name, WzDbObjectContext* pContext);
    // Removes the entry of the name (and the cache when it is that entry).
    void dropContext(const WzString& name);
    // Moves an entry to another name (nothing when the old name is absent).
    void rekeyContext(const WzString& oldName, const WzString& newName);
    // The cached current context; null until asked.
    WzDbObjectContextPtr cachedCurrent() const { return m_pCurrent; }
    void setCachedCurrent(WzDbObjectContext* pContext) { m_pCurrent = pContext; }
    bool isEmpty() const noexcept { return m_contexts.empty(); }
    const WzDbContextMap& contexts() const noexcept { return m_contexts; }

protected:
    WzDbAnnotationScaleCollection() = default;
    WzDbDatabase* m_pDb = nullptr;
    mutable WzDbObjectContextPtr m_pCurrent;
    WzDbContextMap m_contexts;
};

using WzDbAnnotationScaleCollectionPtr = WzSmartPtr<WzDbAnnotationScaleCollection>;

class WzDbAnnotationScaleViewCollection : public WzDbAnnotationScaleCollection
{
    WZ_RX_DECLARE_MEMBERS(WzDbAnnotationScaleViewCollection)

    static WzSmartPtr<WzDbAnnotationScaleViewCollection> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzString name() const override;
    // The view context of the database's current annotation scale's name.
    WzDbObjectContextPtr currentContext(const WzDbObject* pRequestingObject) const override;
    WzDbObjectContextCollectionIteratorPtr newIterator() const override;
    WzRxClass* contextClass() const override;

protected:
    WzDbAnnotationScaleViewCollection() = default;
};

class WzDbAnnotationScaleCollectionIterator : public WzDbObjectContextCollectionIterator
{
    WZ_RX_DECLARE_MEMBERS(WzDbAnnotationScaleCollectionIterator)

    static WzRxObjectPtr pseudoConstructor();
    // Positioned at the collection's first context. The iterator keeps the
    // collection alive.
    void attach(const WzDbAnnotationScaleCollection* pCollection);

    WzResult start() override;
    bool next() override;
    bool done() const override;
    WzDbObjectContextPtr context() const override;

protected:
    WzDbAnnotationScaleCollectionIterator() = default;
    WzSmartPtr<WzDbAnnotationScaleCollection> m_pCollection;
    WzDbContextMap::const_iterator m_position;
};

class WzDbAnnotationScaleViewCollectionIterator : public WzDbAnnotationScaleCollectionIterator
{
    WZ_RX_DECLARE_MEMBERS(WzDbAnnotationScaleViewCollectionIterator)

    static WzRxObjectPtr pseudoConstructor();

protected:
    WzDbAnnotationScaleViewCollectionIterator() = default;
};

// New empty collections bound to the database.
WzDbAnnotationScaleCollectionPtr createAnnotationScaleCollection(WzDbDatabase* pDb);
WzDbAnnotationScaleCollectionPtr createAnnotationScaleViewCollection(WzDbDatabase* pDb);

// The per-database registry of context collections by name.
class WzDbObjectContextManager : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectContextManager)

    static WzSmartPtr<WzDbObjectContextManager> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // 5 for an empty name or null; a taken name keeps its collection (0).
    WzResult registerContextCollection(const WzString& name, WzDbObjectContextCollection* pCollection);
    // The collection of the name, or null.
    WzDbObjectContextCollection* contextCollection(const WzString& name) const;

protected:
    WzDbObjectContextManager() = default;
    std::map<WzString, WzDbObjectContextCollectionPtr, WzContextNameLess> m_collections;
};

using WzDbObjectContextManagerPtr = WzSmartPtr<WzDbObjectContextManager>;

// The database's annotation scale collection (or view collection); null
// without database.
WzDbAnnotationScaleCollection* annotationScaleCollection(const WzDbDatabase* pDb);
WzDbAnnotationScaleCollection* annotationScaleViewCollection(const WzDbDatabase* pDb);
