#pragma once
// Parallel display of the views of one device on the workers of the
// thread-pool service: the views are cut into batches no larger than the
// thread count; each batch runs with its first view on the calling thread
// and the others on workers, which the calling thread joins before the
// next batch. Without a service every view is displayed in order on the
// calling thread.

#include <cstdint>
#include <vector>

#include "runtime/host/WzGsDevice.h"

class WzGsBaseVectorizeDevice;
class WzGsViewImpl;

// The plain plan: batches of the thread count in view order, the remainder
// forming a last, smaller batch.
std::vector<std::uint32_t> planViewBatches(std::uint32_t viewCount, std::uint32_t threads);

// A view's device rectangle clamped to the output rectangle (corners
// ordered), or empty.
struct WzGsDisplayRect
{
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty = true;
};
// Two views overlap when their rectangles intersect by more than 2 pixels
// in both directions.
bool displayRectsOverlap(const WzGsDisplayRect& a, const WzGsDisplayRect& b) noexcept;
// The overlap plan: the first view is a batch of its own; the others go in
// groups of views that do not overlap, formed greedily in view order.
// `order` receives the view indexes batch by batch, `batches` the sizes.
void planOverlapBatches(const std::vector<WzGsDisplayRect>& rects, std::uint32_t threads,
                        std::vector<std::uint32_t>& order, std::vector<std::uint32_t>& batches);

// Displays the device's invalid views (the list given, in order); true when
// it did, false to let the device use its own loop. Records each view's
// failure in the device's update record.
bool displayViewsInParallel(WzGsBaseVectorizeDevice& device, const std::vector<WzGsViewImpl*>& views);
