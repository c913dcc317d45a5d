#pragma once
// The draw context a block draws itself into to list its contents for a
// block reference's plain list: everything but nested drawables is ignored
// (queries go to the vectorizer's own draw context), and each entity the block
// draws finds or gets its node, linked in drawing order. Nodes of the
// previous list are reused where the entities come in the same order; a new
// entity is linked before the node expected next.

#include <cstdint>

#include "graphics/gs/cache/WzGsListingDraw.h"

class WzGiDrawable;
class WzGiPathNode;
class WzGsBaseModel;
class WzGsEntityNode;
class WzGsReferenceImpl;

class WzGsWorldDrawRegen : public WzGsWorldListingDraw
{
public:
    // pPath: the drawable path of the drawing in progress (a block reference
    // inserting a block on it is not listed); may be null.
    WzGsWorldDrawRegen(WzGiWorldDraw& forward, WzGsBaseModel& model, WzGsReferenceImpl& list,
                       const WzGiPathNode* pPath);
    ~WzGsWorldDrawRegen();
    WzGsWorldDrawRegen(const WzGsWorldDrawRegen&) = delete;
    WzGsWorldDrawRegen& operator=(const WzGsWorldDrawRegen&) = delete;

    // True when the drawable's node is in the list afterwards.
    virtual bool drawNested(WzGiDrawable* pDrawable);

    std::uint32_t count() const noexcept { return m_count; }
    std::uint32_t serialCount() const noexcept { return m_serialCount; }
    std::uint32_t nodesMade() const noexcept { return m_made; }
    // The last node linked or passed (null: none).
    WzGsEntityNode* tail() const noexcept { return m_pTail; }

protected:
    // A new unattached node for the drawable, or null (no node wanted, or a
    // reference to a block on the path).
    WzGsEntityNode* makeNode(WzGiDrawable* pDrawable);
    void link(WzGsEntityNode* pNode);
    // The node of the old list expected next, when it holds the drawable.
    // Nodes of erased entities at the cursor are first set behind the list:
    // the block draws them no more, and the entities after them must still
    // find their nodes here rather than get second ones.
    WzGsEntityNode* nodeAtCursor(const WzGiDrawable* pDrawable);
    // Passes the node at the cursor: it stays in the list.
    void pass();
    WzGsBaseModel& model() const noexcept { return m_model; }
    WzGsReferenceImpl& list() const noexcept { return m_list; }

private:
    static void drawNestedOf(void* pData, WzGiDrawable* pDrawable);
    void setErasedAside();

    WzGsBaseModel& m_model;
    WzGsReferenceImpl& m_list;
    const WzGiPathNode* m_pPath;
    WzGsEntityNode* m_pCursor;
    WzGsEntityNode* m_pTail = nullptr;
    std::uint32_t m_count = 0;
    std::uint32_t m_serialCount = 0;
    std::uint32_t m_made = 0;
    // Nodes of erased entities taken from the cursor, in list order: linked
    // again behind every other node when the draw ends.
    WzGsEntityNode* m_pAsideFirst = nullptr;
    WzGsEntityNode* m_pAsideLast = nullptr;
    std::uint32_t m_asideCount = 0;
    std::uint32_t m_asideSerial = 0;
};
