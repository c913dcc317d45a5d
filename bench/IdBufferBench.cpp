// An id buffer emptied through its walk's removeCurrent: each removal costs
// the same however long the list is, so the time grows with the count alone
// (200,000 and 10^6 ids).

#include <benchmark/benchmark.h>

#include "BenchEngine.h"
#include "database/objects/WzDbIdBuffer.h"
#include "database/registry/WzDbDatabase.h"

static void BM_IdBufferEmptiedThroughRemoveCurrent(benchmark::State& state)
{
    wzBenchEngine();
    const std::uint32_t count = std::uint32_t(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        const WzDbIdBufferPtr pBuffer = WzDbIdBuffer::createObject();
        auto* pImpl = static_cast<WzDbIdBufferImpl*>(WzDbObjectImpl::getImpl(pBuffer.get()));
        for (std::uint32_t i = 0; i < count; ++i) pImpl->m_ids.append(WzDbObjectId());
        state.ResumeTiming();
        const WzDbIdBufferIteratorPtr pIt = pBuffer->newIdIterator();
        while (!pIt->done()) pIt->removeCurrent();
        benchmark::DoNotOptimize(pBuffer->ids().length());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IdBufferEmptiedThroughRemoveCurrent)->Arg(200000)->Arg(1000000)->Unit(benchmark::kMillisecond);
