/*
 * Marks the views that need no drawing, plans batches for the rest and runs the batches one after
 * another. The overlap plan puts overlapping views in different batches and keeps their given
 * order, while the plain plan does not look at rectangles. With fewer than two views to draw, no
 * pool or a single thread, the calling thread displays them one by one. The device carries the
 * parallel-screen-pass flag for the whole job, and the runtime's thread counter is raised only
 * around a batch that uses workers.
 */
#include "graphics/gs/mt/WzGsParallelDisplay.h"

#include <algorithm>

#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/mt/WzGsMtServices.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizer.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/host/WzMutex.h"

// With 7 views and 3 threads the batches are 3, 3 and 1; no views give no batches, and 0 threads
// count as 1.
std::vector<std::uint32_t> planViewBatches(std::uint32_t viewCount, std::uint32_t threads)
{
    std::vector<std::uint32_t> out;
    if (threads == 0) threads = 1;
    for (std::uint32_t left = viewCount; left > 0;)
    {
        const std::uint32_t n = std::min(left, threads);
        out.push_back(n);
        left -= n;
    }
    return out;
}

bool displayRectsOverlap(const WzGsDisplayRect& a, const WzGsDisplayRect& b) noexcept
{
    if (a.empty || b.empty) return false;
    // Widened to 64 bits, since the difference of two far-apart 32-bit values would overflow.
    // Spans 0 to 100 and 98 to 200 share 2 pixels and do not count; a start at 97 gives 3, which
    // does if the other direction agrees.
    const std::int64_t w = std::int64_t(std::min(a.x1, b.x1)) - std::max(a.x0, b.x0);
    const std::int64_t h = std::int64_t(std::min(a.y1, b.y1)) - std::max(a.y0, b.y0);
    return w > 2 && h > 2;
}

void planOverlapBatches(const std::vector<WzGsDisplayRect>& rects, std::uint32_t threads,
                        std::vector<std::uint32_t>& order, std::vector<std::uint32_t>& batches)
{
    order.clear();
    batches.clear();
    const auto n = std::uint32_t(rects.size());
    if (n == 0) return;
    if (threads == 0) threads = 1;
    order.push_back(0);
    batches.push_back(1);
    bool anyOverlap = false;
    // Starts at 1, as the first view is alone in its batch and cannot clash. Without an overlap, 6
    // views and 4 threads give batches 1, 4 and 1.
    for (std::uint32_t i = 1; i < n && !anyOverlap; ++i)
        for (std::uint32_t j = i + 1; j < n && !anyOverlap; ++j) anyOverlap = displayRectsOverlap(rects[i], rects[j]);
    if (!anyOverlap)
    {
        for (std::uint32_t i = 1; i < n; ++i) order.push_back(i);
        for (std::uint32_t b : planViewBatches(n - 1, threads)) batches.push_back(b);
        return;
    }
    std::vector<bool> placed(n, false);
    placed[0] = true;
    // Each pass opens a group with the earliest unplaced view. Say view 2 overlaps views 1 and 3,
    // nothing else overlaps, and 4 threads serve views 0 to 4: view 1 takes view 4 along, view 3
    // is held back because view 2 must come first, and the result is order 0, 1, 4, 2, 3 with
    // sizes 1, 2, 1, 1.
    for (std::uint32_t start = 1; start < n; ++start)
    {
        if (placed[start]) continue;
        // Views unplaced when the group starts: a later view may not
        // overlap any of them that lies between the group's first view and it.
        const std::vector<bool> unplacedAtStart = [&] {
            std::vector<bool> u(n);
            for (std::uint32_t k = 0; k < n; ++k) u[k] = !placed[k];
            return u;
        }();
        std::uint32_t size = 1;
        placed[start] = true;
        order.push_back(start);
        for (std::uint32_t j = start + 1; j < n && size < threads; ++j)
        {
            if (placed[j] || displayRectsOverlap(rects[start], rects[j])) continue;
            // Members already taken into this group are still unplaced in the snapshot, so this
            // also keeps them from overlapping one another; testing placed instead would miss
            // them.
            bool clear = true;
            for (std::uint32_t k = start + 1; k < j && clear; ++k)
                if (unplacedAtStart[k] && displayRectsOverlap(rects[k], rects[j])) clear = false;
            if (!clear) continue;
            placed[j] = true;
            order.push_back(j);
            ++size;
        }
        batches.push_back(size);
    }
}

namespace
{
// The threads a parallel display may use: the device's "MaxRegenThreads"
// when it has one, else the pool's thread count, within the pool's limit.
std::uint32_t pdThreadRequest(WzGsBaseVectorizeDevice& device, const WzGsMtServices& services)
{
    std::int64_t count = 0;
    std::uint32_t request = std::uint32_t(std::max<std::int32_t>(services.poolThreadCount, 1));
    // The cut to 65535 is made in 64 bits, before narrowing; a property below 1 gives 1 thread.
    if (wzGsDeviceIntProperty(&device, u"MaxRegenThreads", count))
        request = count < 1 ? 1u : std::uint32_t(std::min<std::int64_t>(count, 0xFFFF));
    if (services.threadPool)
    {
        const std::uint32_t limit = (device.regenFlags() & kGsRegenAlternateThreadLimit)
                                        ? services.threadPool->alternateThreadLimit()
                                        : services.threadPool->threadLimit();
        // A limit of 0 sets no bound; a request of 12 under a limit of 8 becomes 8.
        if (limit > 0) request = std::min(request, limit);
    }
    return request;
}

WzGsDisplayRect pdClampedRect(WzGsViewImpl& view, const WzGsDCRect& output)
{
    WzGsDCRect r;
    view.screenRectInt(r);
    WzGsDisplayRect out;
    const std::int32_t ox0 = std::min(output.m_min.x, output.m_max.x), ox1 = std::max(output.m_min.x, output.m_max.x);
    const std::int32_t oy0 = std::min(output.m_min.y, output.m_max.y), oy1 = std::max(output.m_min.y, output.m_max.y);
    // Against an output of 0 to 800, a view from 700 to 900 becomes 700 to 800; one from 900 to
    // 1000 becomes 900 to 800, which the test at the end calls empty.
    out.x0 = std::max(std::min(r.m_min.x, r.m_max.x), ox0);
    out.x1 = std::min(std::max(r.m_min.x, r.m_max.x), ox1);
    out.y0 = std::max(std::min(r.m_min.y, r.m_max.y), oy0);
    out.y1 = std::min(std::max(r.m_min.y, r.m_max.y), oy1);
    std::vector<std::int32_t> counts;
    std::vector<WzGsDCPoint> points;
    view.viewportClipRegion(counts, points);
    // The clip region is taken as the box around its points, which may report an overlap its
    // outline does not have; that costs a batch, not the order.
    if (!points.empty())
    {
        std::int32_t cx0 = points[0].x, cx1 = points[0].x, cy0 = points[0].y, cy1 = points[0].y;
        for (const WzGsDCPoint& p : points)
        {
            cx0 = std::min(cx0, p.x), cx1 = std::max(cx1, p.x);
            cy0 = std::min(cy0, p.y), cy1 = std::max(cy1, p.y);
        }
        out.x0 = std::max(out.x0, cx0), out.x1 = std::min(out.x1, cx1);
        out.y0 = std::max(out.y0, cy0), out.y1 = std::min(out.y1, cy1);
    }
    out.empty = out.x0 >= out.x1 || out.y0 >= out.y1;
    return out;
}

// The job's clean-up, also when an exception passes.
class PdJobScope
{
public:
    explicit PdJobScope(WzGsBaseVectorizeDevice& device) : m_device(device)
    {
        m_device.setFlags(m_device.flags() | kGsDeviceParallelScreenPass);
    }
    ~PdJobScope() { m_device.setFlags(m_device.flags() & ~kGsDeviceParallelScreenPass); }
    PdJobScope(const PdJobScope&) = delete;
    PdJobScope& operator=(const PdJobScope&) = delete;

private:
    WzGsBaseVectorizeDevice& m_device;
};

struct PdWork
{
    WzGsBaseVectorizeDevice* pDevice;
    WzGsViewImpl* pView;
};

// A worker's entry: displays its view; a failure is recorded by the
// device's step, anything else is kept from leaving the worker.
void pdDisplayOneView(void* pData)
{
    auto* p = static_cast<PdWork*>(pData);
    try
    {
        p->pDevice->displayViewStep(*p->pView, true);
    }
    catch (...)
    {
        // The step records every failure of the view itself; what escapes
        // it (the flag update) cannot be reported from a worker.
    }
}

void pdSequential(WzGsBaseVectorizeDevice& device, const std::vector<WzGsViewImpl*>& batch)
{
    for (WzGsViewImpl* v : batch)
    {
        // A break requested before a view's turn leaves it and the rest of the batch undisplayed
        // here.
        if (device.userBreakRequested()) break;
        device.displayViewStep(*v, true);
    }
}

// Registers the workers with the thread counter for the batch's run, so
// that every lazy mutex is taken meanwhile.
class PdThreadsScope
{
public:
    explicit PdThreadsScope(std::vector<std::uint32_t> ids) : m_ids(std::move(ids))
    {
        globalThreadCounter().increase();
        threadsStarted(std::uint32_t(m_ids.size()), m_ids.data(), 0);
    }
    ~PdThreadsScope()
    {
        globalThreadCounter().decrease();
        try
        {
            threadsStopped(std::uint32_t(m_ids.size()), m_ids.data());
        }
        catch (...)
        {
            // No thread table: nothing was listed that could stay listed.
        }
    }
    PdThreadsScope(const PdThreadsScope&) = delete;
    PdThreadsScope& operator=(const PdThreadsScope&) = delete;

private:
    std::vector<std::uint32_t> m_ids;
};

void pdParallel(WzGsBaseVectorizeDevice& device, WzRxThreadPoolService& pool, const std::vector<WzGsViewImpl*>& batch)
{
    std::vector<WzSmartPtr<WzRxThreadPoolService::Thread>> threads;
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 1; i < batch.size(); ++i)
    {
        threads.push_back(pool.newThread());
        // With a batch of 4 and only 2 threads to be had, view 0 runs here, views 1 and 2 on
        // workers, and view 3 after the joins.
        if (!threads.back()) threads.pop_back();
        else ids.push_back(threads.back()->id());
    }
    // The counter is read before PdThreadsScope raises it; below 2, the calling thread is
    // registered along with the workers.
    if (globalThreadCounter().count() < 2) ids.push_back(currentThreadId());
    // Sized once, as the workers hold pointers to its elements.
    std::vector<PdWork> work(batch.size());
    for (std::size_t i = 0; i < batch.size(); ++i) work[i] = {&device, batch[i]};
    {
        const PdThreadsScope counted(ids);
        std::size_t started = 0;
        try
        {
            for (std::size_t i = 0; i < threads.size(); ++i, ++started) threads[i]->run(&pdDisplayOneView, &work[i + 1]);
            pdDisplayOneView(&work[0]);
        }
        catch (...)
        {
            // started counts just the threads whose run returned; they use work by pointer, so
            // they are joined before unwinding frees it.
            for (std::size_t i = 0; i < started; ++i) threads[i]->wait();
            throw;
        }
        for (auto& t : threads) t->wait();
        // Views no worker could be had for are shown here.
        for (std::size_t i = threads.size() + 1; i < batch.size(); ++i) pdDisplayOneView(&work[i]);
    }
}
}  // namespace

bool displayViewsInParallel(WzGsBaseVectorizeDevice& device, const std::vector<WzGsViewImpl*>& views)
{
    const PdJobScope scope(device);
    // Stays 0 when the views end up being displayed one by one.
    device.setParallelDisplayThreads(0);
    // Hidden views and views off the device are only marked; the others wait.
    std::vector<WzGsViewImpl*> kept;
    for (WzGsViewImpl* v : views)
    {
        if (!v || v->isValid()) continue;
        if (!v->isVisible() || !v->isViewportOnDevice())
            device.displayViewStep(*v, false);
        else
            kept.push_back(v);
    }
    const WzGsMtServices* pServices = mtServicesOf(device);
    WzRxThreadPoolService* pPool = pServices ? pServices->threadPool.get() : nullptr;
    std::uint32_t threads = 0;
    if (pPool && kept.size() >= 2)
        threads = std::min<std::uint32_t>(pdThreadRequest(device, *pServices), std::uint32_t(kept.size()));
    if (threads <= 1)
    {
        for (WzGsViewImpl* v : kept) device.displayViewStep(*v, true);
        return true;
    }
    device.setParallelDisplayThreads(threads);
    std::vector<std::uint32_t> order, sizes;
    // More than one thread means at least two kept views, so front() exists; its flag picks the
    // plan for all of them.
    if (kept.front()->storedClientInfo().flags & 0x2)
    {
        std::vector<WzGsDisplayRect> rects;
        for (WzGsViewImpl* v : kept) rects.push_back(pdClampedRect(*v, device.outputRect()));
        planOverlapBatches(rects, threads, order, sizes);
    }
    else
    {
        for (std::uint32_t i = 0; i < kept.size(); ++i) order.push_back(i);
        sizes = planViewBatches(std::uint32_t(kept.size()), threads);
    }
    // Start of the current batch within order, whose entries are positions in kept, not in views.
    std::size_t at = 0;
    for (std::uint32_t size : sizes)
    {
        std::vector<WzGsViewImpl*> batch;
        for (std::uint32_t k = 0; k < size; ++k) batch.push_back(kept[order[at + k]]);
        at += size;
        if (batch.size() == 1)
            pdSequential(device, batch);
        else
            pdParallel(device, *pPool, batch);
    }
    return true;
}
