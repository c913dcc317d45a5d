// Graphics cache bookkeeping: an update manager's pass over 100,000
// elements (keep-all and within a budget) and their removal, and the cache filer writing and
// reading records shaped like entity node states (MB/s).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "geometry/base/WzGeExtents3d.h"
#include "graphics/gs/cache/WzGsUpdateManager.h"
#include "graphics/gs/persist/WzGsFilerV100Impl.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/streams/WzStreamBuf.h"

namespace
{
// Measures the cache's bookkeeping without any drawing work: the update manager gets this empty
// callback and plain bytes as elements, and the filer writes and reads made-up records in memory.
// The manager benchmarks register elements by address, then call process to complete the pass. In
// the filer benchmarks gcbWriteRecords produces the stream, and the read benchmark takes the same
// fields back, section by section.
void gcbIgnore(WzGsUpdateManager::Notification, std::uint32_t, WzDbObjectId, WzGsNode*, std::uint8_t*) {}

// One pass: 100,000 elements registered (every other one new), then
// processed. Mode 1 keeps about half within its budget.
void BM_UpdateManagerPass(benchmark::State& state)
{
    constexpr std::size_t kElements = 100000;
    const auto manager = WzRxObjectImpl<WzGsUpdateManagerBase>::createObject();
    manager->setCallback(&gcbIgnore);
    if (state.range(0) == 1)
    {
        WzGsUpdateManager::UpdateManagerSettings s;
        s.mode = WzGsUpdateManager::kBudget;
        // Half of 100,000 times 1,000 is 50,000,000. The elements are registered with 1,000 to
        // 1,006 each, about 100 million for all of them, so they cannot all fit.
        s.memoryLimit = kElements * 1000 / 2;
        s.minimumBudget = 0;
        manager->setSettings(s);
    }
    // An element is known by the address of its byte here, so the vector gets its full size at
    // once and must not grow while the manager uses it.
    std::vector<std::uint8_t> states(kElements, 0);
    const WzGeExtents3d none;
    std::uint32_t pass = 0;
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < kElements; ++i)
        {
            // Pass 0 registers the odd elements, pass 1 the even ones, and so on. Each pass thus
            // handles 50,000, none of them registered in the pass before, which is why the items
            // below count half of kElements.
            if (((i + pass) & 1) == 0) continue;
            if (state.range(0) == 1)
                manager->addElement(0, nullptr, &states[i], 1000 + (i % 7), nullptr, none, true);
            else
                manager->addElementUnprioritized(0, nullptr, &states[i]);
        }
        manager->process();
        ++pass;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(kElements / 2));
}
// Argument 0 leaves the manager's settings as created, 1 sets the budget.
BENCHMARK(BM_UpdateManagerPass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Records going away one by one after a pass kept 100,000 of them.
void BM_UpdateManagerRemoval(benchmark::State& state)
{
    constexpr std::size_t kElements = 100000;
    std::vector<std::uint8_t> states(kElements, 0);
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new manager for each iteration, since the timed loop takes every record out again. It
        // also goes away while the clock runs, by then with its records removed.
        const auto manager = WzRxObjectImpl<WzGsUpdateManagerBase>::createObject();
        manager->setCallback(&gcbIgnore);
        for (auto& s : states) manager->addElementUnprioritized(0, nullptr, &s);
        manager->process();
        state.ResumeTiming();
        for (auto& s : states) manager->removeElement(&s);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(kElements));
}
BENCHMARK(BM_UpdateManagerRemoval)->Unit(benchmark::kMillisecond);

// 100,000 records of a section each: tag, extents, two ids, flags.
void gcbWriteRecords(WzGsFilerV100Impl& f, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
    {
        f.writeSectionBegin(6);
        f.writeExtents3d(WzGeExtents3d(WzGePoint3d(double(i), 0, 0), WzGePoint3d(double(i) + 1, 1, 1)));
        f.writeUInt64(i);
        // The reader only adds this value to a sum, so the filer's own address serves as well as
        // another.
        f.writePointer(&f);
        f.writeULong(std::uint32_t(i));
        f.writeBool(true);
        f.writeSectionEnd(6);
    }
    // Ends the reader's loop, which goes on only while the next section is a 6.
    f.writeEofSection();
}

// Keeps the runtime up for one benchmark. It is declared first there, so streams and filers are
// destroyed before the runtime shuts down, and the services member outlives the call to
// rxUninitialize.
class GcbRuntime
{
public:
    GcbRuntime() { rxInitialize(&m_services); }
    ~GcbRuntime() { rxUninitialize(); }

private:
    WzStaticRxObject<RxSystemServicesImpl> m_services;
};

void BM_CacheFilerWrite(benchmark::State& state)
{
    GcbRuntime runtime;
    std::uint64_t bytes = 0;
    for (auto _ : state)
    {
        const WzMemoryStreamPtr s = newMemoryStream(65536);
        // Declared after the stream, so the filer is gone before the stream it writes to.
        WzGsFilerV100Impl f;
        f.setStream(s.get(), true);
        gcbWriteRecords(f, 100000);
        bytes += s->size();
    }
    state.SetBytesProcessed(std::int64_t(bytes));
}
BENCHMARK(BM_CacheFilerWrite)->Unit(benchmark::kMillisecond);

void BM_CacheFilerRead(benchmark::State& state)
{
    GcbRuntime runtime;
    const WzMemoryStreamPtr s = newMemoryStream(65536);
    {
        // The inner scope ends the writer before the first read begins.
        WzGsFilerV100Impl f;
        f.setStream(s.get(), true);
        gcbWriteRecords(f, 100000);
    }
    std::uint64_t bytes = 0;
    for (auto _ : state)
    {
        // Every iteration reads the same bytes from the start with a filer of its own.
        s->rewind();
        WzGsFilerV100Impl f;
        if (!f.setStream(s.get(), false)) state.SkipWithError("no header");
        std::uint64_t sum = 0;
        while (f.readSection() == 6)
        {
            WzGeExtents3d e;
            f.readExtents3d(e);
            sum += f.readUInt64() + f.readPointer() + f.readULong() + (f.readBool() ? 1 : 0);
            f.readSectionEnd();
        }
        // Using the sum keeps the compiler from dropping the reads.
        benchmark::DoNotOptimize(sum);
        bytes += s->size();
    }
    state.SetBytesProcessed(std::int64_t(bytes));
}
BENCHMARK(BM_CacheFilerRead)->Unit(benchmark::kMillisecond);
}  // namespace
