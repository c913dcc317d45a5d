#pragma once
// A block reference's own list of the entity nodes made for its block's
// entities, in the order they were drawn (the draw order of display), with
// the bookkeeping of what a pass left out.

#include <cstdint>

#include "graphics/gs/cache/blockref/WzGsBlockReferenceNodeImpl.h"

class WzGsReferenceImpl : public WzGsBlockReferenceNodeImpl
{
public:
    enum Flags : std::uint32_t
    {
        kListIncomplete = 1,  // the next update walks the block again
        kNodesDropped = 2,    // nodes were left out in a pass that was not the last viewport's
        kIndexStale = 4,      // the spatial index is rebuilt before use
    };

    WzGsReferenceImpl() = default;

    bool invalidate(WzGsContainerNode* pContainer, WzGsViewImpl* pView, std::uint32_t mask) override;
    bool destroySubitems() override { return destroyNodes(); }
    bool destroyNodes() override;
    WzGsEntityNode* firstEntity() const override { return m_pFirst; }
    void display(WzGsDisplayContext& context, bool highlighted) override;
    bool select(WzGsCacheVectorizer& vectorizer, bool testExtents) override;
    void keepMetafilesForReuse() override;
    void releaseReuseMetafiles() override;
    void pruneReuseMetafiles() override;

    // Appends a node at the end of the list (it is listed, flag 0x800); a
    // node whose drawable did not report itself serial counts as serial.
    void append(WzGsEntityNode* pNode);
    std::uint32_t entityCount() const noexcept { return m_entityCount; }
    std::uint32_t serialCount() const noexcept { return m_serialCount; }
    std::uint32_t flags() const noexcept { return m_flags; }
    void setFlags(std::uint32_t flags) noexcept { m_flags = flags; }
    std::uint32_t droppedAwareness() const noexcept { return m_droppedAwareness; }
    void addDroppedAwareness(std::uint32_t aware) noexcept { m_droppedAwareness |= aware; }

private:
    friend class WzGsWorldDrawRegen;
    ~WzGsReferenceImpl() override;

    WzGsEntityNode* m_pFirst = nullptr;
    WzGsEntityNode* m_pLast = nullptr;
    std::uint32_t m_entityCount = 0;
    std::uint32_t m_serialCount = 0;
    std::uint32_t m_flags = kIndexStale;
    std::uint32_t m_droppedAwareness = 0;
};
