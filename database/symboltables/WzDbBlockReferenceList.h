#pragma once
// The references a block record lists. The audit and a partial load ask
// whether a reference is listed once per reference, so a list that grows
// long gets an index of its ids; every change goes through this class so
// that the index never disagrees with the list.

#include <cstdint>
#include <memory>
#include <unordered_set>

#include "runtime/values/WzDbObjectId.h"

class WzDbBlockReferenceList
{
public:
    using size_type = WzDbObjectIdArray::size_type;

    WzDbBlockReferenceList() = default;
    WzDbBlockReferenceList(const WzDbBlockReferenceList& other) : m_ids(other.m_ids) {}
    WzDbBlockReferenceList(WzDbBlockReferenceList&&) noexcept = default;
    WzDbBlockReferenceList& operator=(const WzDbBlockReferenceList& other)
    {
        if (this != &other) assign(other.m_ids);
        return *this;
    }
    WzDbBlockReferenceList& operator=(WzDbBlockReferenceList&&) noexcept = default;
    WzDbBlockReferenceList& operator=(const WzDbObjectIdArray& ids)
    {
        assign(ids);
        return *this;
    }

    const WzDbObjectIdArray& ids() const noexcept { return m_ids; }
    size_type length() const noexcept { return m_ids.length(); }
    bool isEmpty() const noexcept { return m_ids.isEmpty(); }
    const WzDbObjectId& operator[](size_type i) const { return m_ids[i]; }

    void append(const WzDbObjectId& id);
    void setAt(size_type i, const WzDbObjectId& id);
    // Keeps the first n ids (n not past the length).
    void setLogicalLength(size_type n);
    void assign(const WzDbObjectIdArray& ids);
    // Whether an id equal to id is listed.
    bool contains(const WzDbObjectId& id) const;

private:
    // Shorter lists are searched id by id.
    static constexpr size_type kIndexedFrom = 32;

    struct Index
    {
        std::unordered_set<const void*> stubs;
        const WzDbDatabase* pDatabase = nullptr;
        // Ids of another database compare through their redirections, so
        // with one listed the stubs alone do not answer.
        bool foreign = false;
    };
    void note(Index& index, const WzDbObjectId& id) const;

    WzDbObjectIdArray m_ids;
    mutable std::unique_ptr<Index> m_pIndex;
};
