#pragma once
// A path to an entity through the entities it is nested in, handed to the
// graphics model for highlighting: a singly linked list whose head is the
// innermost link. A resident entity is known by its id; one outside any
// database is held by a reference.

#include <cstdint>
#include <memory>

#include "database/objectmodel/WzDbObject.h"
#include "gi/WzGiPathNode.h"

class WzDbGsPath
{
public:
    class Node : public WzGiPathNode
    {
    public:
        const WzGiPathNode* parent() const override { return m_pNext.get(); }
        WzDbObjectId persistentDrawableId() const override { return m_id; }
        const WzGiDrawable* transientDrawable() const override { return m_pTransient.get(); }
        std::int64_t selectionMarker() const override { return m_marker; }

        std::unique_ptr<Node> m_pNext;
        WzDbObjectId m_id;
        WzDbObjectPtr m_pTransient;
        std::int64_t m_marker = 0;
    };

    // Pushes a link of an id at the head.
    void addNode(const WzDbObjectId& id, std::int64_t marker = 0)
    {
        auto pNode = std::make_unique<Node>();
        pNode->m_id = id;
        pNode->m_marker = marker;
        push(std::move(pNode));
    }
    // Pushes a link of an entity: its id when resident, else the entity.
    void addNode(const WzDbObject* pObject, std::int64_t marker = 0)
    {
        auto pNode = std::make_unique<Node>();
        if (pObject->isDatabaseResident())
            pNode->m_id = pObject->objectId();
        else
            pNode->m_pTransient = pObject;
        pNode->m_marker = marker;
        push(std::move(pNode));
    }
    const Node* head() const noexcept { return m_pHead.get(); }
    // Frees every link (iteratively: paths from data may be long).
    void clear() noexcept
    {
        while (m_pHead) m_pHead = std::move(m_pHead->m_pNext);
    }
    ~WzDbGsPath() { clear(); }

private:
    void push(std::unique_ptr<Node> pNode)
    {
        pNode->m_pNext = std::move(m_pHead);
        m_pHead = std::move(pNode);
    }
    std::unique_ptr<Node> m_pHead;
};
