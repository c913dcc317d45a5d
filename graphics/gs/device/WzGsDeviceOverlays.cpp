// The device's overlays: which are in use, which are wholly out of date, and
// the merged invalid rectangles of each.

#include <algorithm>
#include <cstdint>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/view/WzGsViewBase.h"

namespace
{
// Damage is kept at two levels: a bit in the invalid mask of m_overlays for a whole overlay, and a
// list of rectangles for parts of one. A reported rectangle is clipped to the output, then either
// merged into the lists or, when it covers the output or partial updates are not supported, turned
// into bits. Setting bits through invalidateOverlays empties the lists concerned, and overlays
// whose bit is set take no new rectangles. The queries read these same masks and lists, while
// attaching and detaching models decides which overlays are in use.
const std::uint32_t kRenderTypeOverlays[13] = {3, 12, 4, 0, 9, 1, 6, 7, 8, 10, 5, 11, 2};

// Orders each axis on its own. The intersection in invalidateOverlaysRect would take a reversed
// rectangle for an empty one.
void orderRect(WzGsDCRect& r) noexcept
{
    if (r.m_min.x > r.m_max.x) std::swap(r.m_min.x, r.m_max.x);
    if (r.m_min.y > r.m_max.y) std::swap(r.m_min.y, r.m_max.y);
}

// Whether two ranges overlap or lie within 9 pixels of each other; computed
// in 64 bits so that rectangles near the 32-bit limits do not wrap.
bool nearRanges(std::int32_t aLow, std::int32_t aHigh, std::int32_t bLow, std::int32_t bHigh) noexcept
{
    // The gap of 9 is inclusive: 0..10 and 19..30 are near (19 - 10 = 9), 0..10 and 20..30 are
    // not.
    return static_cast<std::int64_t>(aLow) - bHigh <= 9 && static_cast<std::int64_t>(bLow) - aHigh <= 9;
}
}  // namespace

std::uint32_t WzGsBaseVectorizeDevice::renderTypeToOverlay(std::int32_t renderType) const
{
    // Without the flag every type shares overlay 0: type 0 gives index 3, whose entry is 0.
    if (!(m_flags & kGsDeviceOverlaysPerRenderType)) renderType = 0;
    // Types -3 to 9 map to indices 0 to 12, so type 1 reads entry 4 and gives overlay 9. The sum
    // is 64-bit because a type near the 32-bit maximum would overflow.
    const std::int64_t index = static_cast<std::int64_t>(renderType) + 3;
    if (index < 0 || index > 12) return 0;
    return kRenderTypeOverlays[index];
}

void WzGsBaseVectorizeDevice::addInvalidRect(std::vector<WzGsDCRect>& list, const WzGsDCRect& rect)
{
    if (list.empty())
    {
        list.push_back(rect);
        return;
    }
    WzGsDCRect r = rect;
    for (;;)
    {
        // A target equal to the list size means that no entry has absorbed r yet.
        std::size_t target = list.size();
        bool removed = false;
        std::size_t count = list.size();
        for (std::size_t i = 0; i < count;)
        {
            const WzGsDCRect& e = list[i];
            const bool isNear = nearRanges(r.m_min.x, r.m_max.x, e.m_min.x, e.m_max.x) ||
                                nearRanges(r.m_min.y, r.m_max.y, e.m_min.y, e.m_max.y);
            if (!isNear)
            {
                ++i;
                continue;
            }
            // r grows during the scan, so later entries are tested against the union. With 0..10
            // and 30..40 listed on both axes, adding 15..25 first gives 0..25, which then reaches
            // the second entry and ends as one rectangle 0..40.
            r.m_min.x = std::min(r.m_min.x, e.m_min.x);
            r.m_min.y = std::min(r.m_min.y, e.m_min.y);
            r.m_max.x = std::max(r.m_max.x, e.m_max.x);
            r.m_max.y = std::max(r.m_max.y, e.m_max.y);
            if (target == list.size())
            {
                target = i;
                ++i;
            }
            else
            {
                // The erased entry lies behind target, so target stays valid; i stays put because
                // the next entry moves into its place.
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                --count;
                removed = true;
            }
            list[target] = r;
        }
        if (target == list.size())
        {
            list.push_back(r);
            return;
        }
        // After a removal the scan restarts with the larger r, giving entries passed over earlier
        // another test. Each repeat follows a shortened list, so the loop ends.
        if (!removed) return;
    }
}

void WzGsBaseVectorizeDevice::invalidateOverlaysRect(std::uint32_t mask, const WzGsDCRect& rect)
{
    if ((m_flags & kGsDeviceInvalid) || mask == 0) return;
    // The empty rectangle a view sends for an area outside it changes nothing.
    if (rect.m_min.x == 2147483647 && rect.m_min.y == 2147483647 && rect.m_max.x == -2147483647 - 1 &&
        rect.m_max.y == -2147483647 - 1)
        return;
    WzMutexGuard guard(m_invalidationLock);
    if (!supportsPartialUpdate())
    {
        invalidateOverlays(mask);
        return;
    }
    WzGsDCRect r = rect;
    // Must follow the test for the empty rectangle: ordering that one would turn it into the full
    // 32-bit range and invalidate everything.
    orderRect(r);
    WzGsDCRect out = m_outputRect;
    orderRect(out);
    WzGsDCRect i;
    i.m_min.x = std::max(r.m_min.x, out.m_min.x);
    i.m_max.x = std::min(r.m_max.x, out.m_max.x);
    i.m_min.y = std::max(r.m_min.y, out.m_min.y);
    i.m_max.y = std::min(r.m_max.y, out.m_max.y);
    // Only a strictly reversed result is empty; a rectangle that merely shares an edge with the
    // output is kept.
    if (i.m_min.x > i.m_max.x || i.m_min.y > i.m_max.y) return;
    if (i == out)
    {
        invalidateOverlays(mask);
        return;
    }
    // An overlay already wholly invalid needs no rectangles.
    m_overlays.forEach(mask & ~m_overlays.invalidMask(),
                       [&](std::uint32_t, GsDeviceOverlayData& d) { addInvalidRect(d.invalidRects, i); });
}

void WzGsBaseVectorizeDevice::invalidateOverlays(std::uint32_t mask)
{
    if ((m_flags & kGsDeviceInvalid) || mask == 0) return;
    // Bits of overlays not in use are dropped, so that the comparison with the allocated mask
    // below can hold.
    m_overlays.setInvalidMask(m_overlays.invalidMask() | (mask & m_overlays.allocatedMask()));
    m_overlays.forEach(mask, [](std::uint32_t, GsDeviceOverlayData& d) { d.invalidRects.clear(); });
    if (m_overlays.invalidMask() == m_overlays.allocatedMask()) invalidate();
}

void WzGsBaseVectorizeDevice::clearInvalidRects(std::uint32_t mask)
{
    m_overlays.forEach(mask, [](std::uint32_t, GsDeviceOverlayData& d) { d.invalidRects.clear(); });
}

// Looks at the lists only: an overlay invalid as a whole, with its list emptied, does not count.
bool WzGsBaseVectorizeDevice::hasInvalidRects(std::uint32_t mask) const
{
    bool any = false;
    m_overlays.forEach(mask, [&](std::uint32_t, const GsDeviceOverlayData& d) { any = any || !d.invalidRects.empty(); });
    return any;
}

bool WzGsBaseVectorizeDevice::unionInvalidRects(WzGsDCRect& out, std::uint32_t mask) const
{
    bool any = false;
    m_overlays.forEach(mask, [&](std::uint32_t, const GsDeviceOverlayData& d) {
        for (const WzGsDCRect& r : d.invalidRects)
        {
            if (!any)
            {
                // The first rectangle replaces whatever the caller had in out; with no rectangles
                // at all, out is left untouched.
                out = r;
                any = true;
                continue;
            }
            out.m_min.x = std::min(out.m_min.x, r.m_min.x);
            out.m_min.y = std::min(out.m_min.y, r.m_min.y);
            out.m_max.x = std::max(out.m_max.x, r.m_max.x);
            out.m_max.y = std::max(out.m_max.y, r.m_max.y);
        }
    });
    return any;
}

// Gives 2 for wholly invalid, 1 for some invalid rectangles and 0 otherwise.
int WzGsBaseVectorizeDevice::overlayState(std::uint32_t overlay) const
{
    // Shifting a 32-bit value by 32 or more is undefined, so this test comes before the mask is
    // read.
    if (overlay >= 32) return 0;
    if (m_overlays.invalidMask() & (1u << overlay)) return 2;
    const GsDeviceOverlayData* p = m_overlays.record(overlay);
    return p && !p->invalidRects.empty() ? 1 : 0;
}

bool WzGsBaseVectorizeDevice::isViewAreaInvalid(const WzGsViewImpl* pView, bool answerWhenNoRects,
                                                std::uint32_t mask) const
{
    const std::uint32_t m = mask & m_overlays.allocatedMask();
    if (m == 0) return answerWhenNoRects;
    bool hadRects = false;
    bool haveScreen = false;
    WzGsDCRect screen;
    for (std::uint32_t i = 0; i < 32; ++i)
    {
        if (!(m & (1u << i))) continue;
        const GsDeviceOverlayData* p = m_overlays.record(i);
        if (!p) continue;
        if (!p->invalidRects.empty())
        {
            hadRects = true;
            if (!haveScreen)
            {
                // The screen rectangle is fetched once, and only when some overlay has rectangles
                // to compare.
                pView->screenRectInt(screen);
                haveScreen = true;
            }
            for (const WzGsDCRect& r : p->invalidRects)
                if (std::max(r.m_min.x, screen.m_min.x) <= std::min(r.m_max.x, screen.m_max.x) &&
                    std::max(r.m_min.y, screen.m_min.y) <= std::min(r.m_max.y, screen.m_max.y))
                    return true;
        }
        else if ((m_overlays.invalidMask() & (1u << i)) && pView->isViewportOnDevice())
            return true;
    }
    // Rectangles that all miss the view are a definite no; the caller's default applies only when
    // no rectangles were found.
    return hadRects ? false : answerWhenNoRects;
}

void WzGsBaseVectorizeDevice::attachViewModel(WzGsViewImpl* pView, const WzGsBaseModel* pModel)
{
    const std::uint32_t i = overlayOf(pModel);
    if (pView) pView->useOverlay(i);
    // A true result marks the overlay wholly invalid before onOverlayAdded runs, so the hook
    // already sees the bit set.
    if (m_overlays.useOverlay(i))
    {
        m_overlays.setInvalidMask(m_overlays.invalidMask() | (1u << i));
        onOverlayAdded(i);
    }
}

void WzGsBaseVectorizeDevice::detachViewModel(WzGsViewImpl* pView, const WzGsBaseModel* pModel)
{
    // The overlay is worked out again from the model, so it must still be the one used at
    // attachment for the uses to balance.
    const std::uint32_t i = overlayOf(pModel);
    if (pView) pView->releaseOverlay(i);
    if (m_overlays.releaseOverlay(i)) onOverlayRemoved(i);
}

std::vector<WzGsDCRect> WzGsBaseVectorizeDevice::invalidRects(std::uint32_t overlay) const
{
    const GsDeviceOverlayData* p = m_overlays.record(overlay);
    return p ? p->invalidRects : std::vector<WzGsDCRect>();
}
