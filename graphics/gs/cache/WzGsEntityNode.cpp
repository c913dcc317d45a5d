/*
 * Keeps an entity node's extents, its per-view validity and the links that chain it into draw
 * lists. An update from bounds takes the node out of the parent's spatial index, reads the
 * drawable's box, marks the view valid and inserts the node again. The next pointer and the list
 * and index marks live either in the node itself or in one link per viewport; kPerViewportLinks
 * tells which, and the accessors branch on it. The index changes run under the model's spatial
 * index lock.
 */
#include "graphics/gs/cache/WzGsEntityNode.h"

#include "geometry/spatialindex/WzSiSpatialIndex.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsModelHelper.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"

WzGsEntityNode::WzGsEntityNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, bool attach)
    : WzGsNode(pModel, pDrawable)
{
    if (attach) attachToDrawable(pDrawable);
}

WzGsEntityNode::~WzGsEntityNode()
{
    // Records are released while the node is still whole; a record's destructor may call its
    // device's update manager.
    m_reuse.release();
    m_current.release();
    detachIfAttached();
}

bool WzGsEntityNode::extents(WzGeExtents3d& box) const
{
    // On false the caller's box is left untouched.
    if (!(m_flags & kExtentsValid) || (m_flags & kExtentsOutOfRange)) return false;
    box = m_extents;
    return true;
}


bool WzGsEntityNode::isValidFor(std::uint32_t viewIndex) const noexcept
{
    // A view index the vector has not grown to yet counts as not valid.
    return viewIndex < m_valid.size() && m_valid[viewIndex];
}

void WzGsEntityNode::updateFromBounds(WzGsUpdateContext& context, WzGsContainerNode* pParent,
                                      WzSiSpatialIndex* pIndex)
{
    const std::uint32_t v = context.viewIndexOfModel(static_cast<const WzGsBaseModel*>(model()));
    if ((context.flags() & WzGsUpdateContext::kSkipStatic) && isValidFor(v)) return;
    const WzGiDrawablePtr pDrawable = underlyingDrawable();
    // Leaves the node not marked valid, so a later pass tries again.
    if (!pDrawable) return;
    // Out of the index while the extents change, back in with the new ones.
    const bool indexed = pParent && pIndex && vpFlag(v, kInSpatialIndex);
    WzGsBaseModel* pModel = pIndex ? baseModel() : nullptr;
    if (indexed)
    {
        WzMutexGuard guard(wzGsSpatialIndexLock(pModel));
        pIndex->remove(this);
        setVpFlag(v, kInSpatialIndex, false);
    }
    WzGeExtents3d box;
    // A drawable that fails to give bounds gets the default-constructed box, and the view is still
    // marked valid below.
    setExtentsFrom(pDrawable->bounds(box) == 0 ? box : WzGeExtents3d());
    if (v >= m_valid.size()) m_valid.resize(std::size_t(v) + 1, false);
    m_valid[v] = true;
    if (pParent && pIndex)
    {
        WzMutexGuard guard(wzGsSpatialIndexLock(pModel));
        pIndex->insert(this);
        // Marked per viewport, so the next update knows it has to remove the node first.
        setVpFlag(v, kInSpatialIndex, true);
    }
}


void WzGsEntityNode::setAwareFlags(std::uint32_t viewIndex, std::uint32_t flags)
{
    // Views skipped over by the growth get flags 0.
    if (viewIndex >= m_aware.size()) m_aware.resize(std::size_t(viewIndex) + 1, 0);
    m_aware[viewIndex] = flags;
}

std::uint32_t WzGsEntityNode::linkCount() const noexcept
{
    return hasPerViewportLinks() ? static_cast<std::uint32_t>(m_links.size()) : 1u;
}

void WzGsEntityNode::setViewportCount(std::uint32_t highestIndex)
{
    constexpr std::uint32_t kMarks = kInList | kInSpatialIndex;
    if (highestIndex == 0)
    {
        if (!hasPerViewportLinks()) return;
        // Copied out first, because the links are cleared below; links of viewports above 0 are
        // discarded.
        const Link first = m_links.empty() ? Link() : m_links.front();
        m_pNext = first.next;
        m_flags.assignBits(kMarks | kPerViewportLinks, first.flags & kMarks);
        m_links.clear();
        return;
    }
    if (!hasPerViewportLinks())
    {
        m_links.assign(std::size_t(highestIndex) + 1, Link());
        // The single link becomes viewport 0's, and its marks move from the node's flag word into
        // the link.
        m_links[0] = Link{m_pNext, m_flags & kMarks};
        m_pNext = nullptr;
        m_flags.assignBits(kMarks | kPerViewportLinks, kPerViewportLinks);
        return;
    }
    // Only grows: with 4 links, a call with highestIndex 1 keeps all 4.
    if (highestIndex + 1 > m_links.size()) m_links.resize(std::size_t(highestIndex) + 1);
}

void WzGsEntityNode::moveSingleLinkTo(std::uint32_t viewport)
{
    constexpr std::uint32_t kMarks = kInList | kInSpatialIndex;
    // For viewport 0 the single form already serves, and existing per-viewport links are not
    // rearranged.
    if (viewport == 0 || hasPerViewportLinks()) return;
    m_links.assign(std::size_t(viewport) + 1, Link());
    // For viewport 2 this leaves links 0 and 1 empty and puts the old link and marks in the third.
    m_links[viewport] = Link{m_pNext, m_flags & kMarks};
    m_pNext = nullptr;
    m_flags.assignBits(kMarks | kPerViewportLinks, kPerViewportLinks);
}

WzGsEntityNode* WzGsEntityNode::nextEntity(std::uint32_t viewport) const
{
    // With a single link the viewport is ignored, so an index of any size gets the same answer.
    if (!hasPerViewportLinks()) return m_pNext;
    if (viewport >= m_links.size()) throw WzError_InvalidIndex();
    return m_links[viewport].next;
}

void WzGsEntityNode::setNextEntity(std::uint32_t viewport, WzGsEntityNode* pNext)
{
    if (!hasPerViewportLinks())
    {
        m_pNext = pNext;
        return;
    }
    if (viewport >= m_links.size()) throw WzError_InvalidIndex();
    m_links[viewport].next = pNext;
}

bool WzGsEntityNode::vpFlag(std::uint32_t viewport, std::uint32_t bit) const
{
    if (!hasPerViewportLinks()) return (m_flags & bit) != 0;
    if (viewport >= m_links.size()) throw WzError_InvalidIndex();
    return (m_links[viewport].flags & bit) != 0;
}

void WzGsEntityNode::setVpFlag(std::uint32_t viewport, std::uint32_t bit, bool on)
{
    // The single form changes the node's own flag word, which then holds for all viewports.
    if (!hasPerViewportLinks())
    {
        m_flags.setBits(bit, on);
        return;
    }
    if (viewport >= m_links.size()) throw WzError_InvalidIndex();
    std::uint32_t& word = m_links[viewport].flags;
    word = on ? (word | bit) : (word & ~bit);
}
