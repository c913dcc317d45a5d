#pragma once
// Names of the parts of an entity (its faces, edges and vertices) and the path
// that leads to one: the entity's id, preceded by the ids of the block
// references that hold it, and the part's kind and 1-based index. Selection
// turns graphics markers into such paths and back.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"

class WzDbSubentityId
{
public:
    enum Kind : std::int32_t
    {
        kNull = 0,
        kFace = 1,
        kEdge = 2,
        kVertex = 3,
    };

    WzDbSubentityId() noexcept = default;
    WzDbSubentityId(std::int32_t kind, std::int64_t index) noexcept : m_kind(kind), m_index(index) {}

    std::int32_t type() const noexcept { return m_kind; }
    void setType(std::int32_t kind) noexcept { m_kind = kind; }
    std::int64_t index() const noexcept { return m_index; }
    void setIndex(std::int64_t index) noexcept { m_index = index; }

    friend bool operator==(const WzDbSubentityId& a, const WzDbSubentityId& b) noexcept
    {
        return a.m_kind == b.m_kind && a.m_index == b.m_index;
    }
    friend bool operator!=(const WzDbSubentityId& a, const WzDbSubentityId& b) noexcept { return !(a == b); }

private:
    std::int32_t m_kind = kNull;
    std::int64_t m_index = 0;
};

class WzDbSubentityPath
{
public:
    WzDbSubentityPath() = default;
    // The entity alone.
    WzDbSubentityPath(const WzDbObjectId& entityId, const WzDbSubentityId& subentId) : m_subentId(subentId)
    {
        m_objectIds.append(entityId);
    }
    WzDbSubentityPath(const WzDbObjectIdArray& objectIds, const WzDbSubentityId& subentId)
        : m_objectIds(objectIds), m_subentId(subentId)
    {
    }

    // The block references, outermost first, then the entity.
    const WzDbObjectIdArray& objectIds() const noexcept { return m_objectIds; }
    WzDbObjectIdArray& objectIds() noexcept { return m_objectIds; }
    const WzDbSubentityId& subentId() const noexcept { return m_subentId; }
    WzDbSubentityId& subentId() noexcept { return m_subentId; }

    friend bool operator==(const WzDbSubentityPath& a, const WzDbSubentityPath& b)
    {
        if (a.m_subentId != b.m_subentId || a.m_objectIds.length() != b.m_objectIds.length()) return false;
        for (std::uint32_t i = 0; i < a.m_objectIds.length(); ++i)
            if (a.m_objectIds[i] != b.m_objectIds[i]) return false;
        return true;
    }
    friend bool operator!=(const WzDbSubentityPath& a, const WzDbSubentityPath& b) { return !(a == b); }

private:
    WzDbObjectIdArray m_objectIds;
    WzDbSubentityId m_subentId;
};

using WzDbSubentityPathArray = WzArray<WzDbSubentityPath>;
