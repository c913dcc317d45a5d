#pragma once
// The three iterator kinds of entity containers: over the paged id list of a
// container in a database, over the paged object list of one that is not,
// and over entities chained by their previous and next ids (older drawings).

#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objectmodel/WzLinkedArray.h"

class WzDbObjectIteratorImpl : public WzDbObjectIterator
{
public:
    // 20 "Null object pointer" without a list.
    explicit WzDbObjectIteratorImpl(const WzLinkedArray* pList);
    // A new iterator over the list, not started.
    static WzDbObjectIteratorPtr createObject(const WzLinkedArray* pList);

    void start(bool forward = true, bool skipErased = true) override;
    bool done() const override;
    WzDbObjectId objectId() const override;
    WzDbObjectPtr entity(int openMode = WzDb::kForRead, bool openErased = false) override;
    void step(bool forward = true, bool skipErased = true) override;
    bool seekObject(const WzDbObject* pObject) override;
    bool seekId(const WzDbObjectId& id) override;
    // Moves past erased ids (a null id counts as erased) in a direction.
    virtual void skipErased(bool forward);
    // A new iterator of the same kind over the same list at the same position.
    WzRxObjectPtr cloneObject() const override;

protected:
    // One entry in a direction, across pages; moving back from the first
    // entry or on from the last ends the walk.
    void move(bool forward) noexcept;
    // Positions on the first entry equal to the item, else at the end; 28 for
    // an empty page that is not the last.
    bool seekEntry(std::uintptr_t item);
    std::uintptr_t current() const noexcept { return m_pPage->m_slots[m_nIndex]; }

    const WzLinkedArray* m_pList;
    WzLinkedArray::Page* m_pPage = nullptr;
    std::uint32_t m_nIndex = 0;
};

// Over counted object pointers: objects without ids.
class WzDbNonDBROObjectIteratorImpl : public WzDbObjectIteratorImpl
{
public:
    explicit WzDbNonDBROObjectIteratorImpl(const WzLinkedArray* pList) : WzDbObjectIteratorImpl(pList) {}
    static WzDbObjectIteratorPtr createObject(const WzLinkedArray* pList);

    // The objects have no ids: 4 "Not applicable".
    WzDbObjectId objectId() const override;
    // The stored object itself with a reference added; the mode is not used.
    WzDbObjectPtr entity(int openMode = WzDb::kForRead, bool openErased = false) override;
    bool seekObject(const WzDbObject* pObject) override;
    // Compares the id with the stored pointers: an object list holds no ids,
    // so the iterator ends up at its end.
    bool seekId(const WzDbObjectId& id) override;
    // Objects without ids are never erased: nothing to skip.
    void skipErased(bool forward) override;
    WzRxObjectPtr cloneObject() const override;
};

// Over entities chained by the links each entity keeps.
class WzDbAc15ListObjectIteratorImpl : public WzDbObjectIterator
{
public:
    WzDbAc15ListObjectIteratorImpl(const WzDbObjectId& firstId, const WzDbObjectId& lastId)
        : m_firstId(firstId), m_lastId(lastId)
    {
    }
    static WzDbObjectIteratorPtr createObject(const WzDbObjectId& firstId, const WzDbObjectId& lastId);

    void start(bool forward = true, bool skipErased = true) override;
    bool done() const override;
    WzDbObjectId objectId() const override;
    WzDbObjectPtr entity(int openMode = WzDb::kForRead, bool openErased = false) override;
    // Follows the current entity's link: an id that cannot be opened throws
    // WzError_WithId, an object that is no entity WzError_NotThatKindOfClass.
    void step(bool forward = true, bool skipErased = true) override;
    bool seekObject(const WzDbObject* pObject) override;
    // Searches forward from the start; erased entities are not skipped
    // during the search; an id that cannot be opened ends it.
    bool seekId(const WzDbObjectId& id) override;
    WzRxObjectPtr cloneObject() const override;

private:
    void skipErasedLinks(bool forward);

    WzDbObjectId m_currentId;
    WzDbObjectId m_firstId;
    WzDbObjectId m_lastId;
};
