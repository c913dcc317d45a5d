// Xrecords are many in real drawings: 100,000 xrecords of 20 items each read
// from their DWG data in the R2000 (classic) and 2018 (UTF-16) forms and
// walked as result-buffer chains. Counters give ns per xrecord and per item.

#include <benchmark/benchmark.h>

#include "database/filing/WzDwgStream.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/values/WzResBuf.h"

namespace
{
constexpr int kXrecords = 100000;
constexpr int kItems = 20;

// Fixes the version the xrecord sees when it is written or read, with maintenance version 0. The
// same version must be used both ways, or the bytes would be read in another form than they were
// written.
class XrecBenchStream : public WzDwgStream
{
public:
    explicit XrecBenchStream(int version) : m_version(version) {}
    Kind kind() const override { return CopyFiler; }
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return m_version;
    }

private:
    int m_version;
};

struct XrecSetup
{
    // Registers what the benchmark needs, and only where it is not registered yet. It has to run
    // before the first xrecord is created.
    XrecSetup()
    {
        if (!WzResBuf::desc()) WzResBuf::rxInit();
        if (!wzDbClassDesc(WzDbClass::AcDbXrecord)) wzDbRegisterClass(WzDbClass::AcDbXrecord);
    }
};

// Twenty items of the usual kinds: names, integers, reals, points, handles.
WzResBufPtr benchChain()
{
    WzResBufPtr pHead, pTail;
    // Appends to the chain: pHead stays on the first buffer, which leads to the rest through the
    // next links, and pTail saves walking the chain on each append.
    auto add = [&](const WzResBufPtr& p) {
        if (pTail)
            pTail->setNextBuffer(p.get());
        else
            pHead = p;
        pTail = p;
    };
    // Each round adds five items, so 20 items take four rounds and the handles run from 0x1A0 to
    // 0x1A3.
    for (int i = 0; i < kItems / 5; ++i)
    {
        add(WzResBuf::newStringBuffer(1, WzString(u"RoundTripValue")));
        add(WzResBuf::newInt16Buffer(70, std::int16_t(i)));
        add(WzResBuf::newDoubleBuffer(40, 2.5 * i));
        add(WzResBuf::newPointBuffer(10, i, 2.0 * i, 0.5));
        WzResBufPtr pRef = WzResBuf::newBuffer(340);
        pRef->setHandleValue(0x1A0 + i);
        add(pRef);
    }
    return pHead;
}

void readAndWalk(benchmark::State& state, int version)
{
    // A function-local static, so the setup runs once although two benchmarks come through here.
    static XrecSetup s_setup;
    const WzDbXrecordPtr pSource = WzDbXrecord::createObject();
    // Set before the data chain and the write so that the source matches the version: 23 comes
    // before R2007 and is classic, 33 is not.
    static_cast<WzDbXrecordImpl*>(WzDbObjectImpl::getImpl(pSource.get()))->m_bClassic = before(version, WzDwgVersion::R2007);
    pSource->setDataChain(benchChain().get());
    WzUInt8Array bytes;
    {
        // Writes the bytes once, outside the timing. The writer is closed and gone before a reader
        // opens them.
        XrecBenchStream w(version);
        w.openWrite(bytes);
        pSource->writeDwgFields(&w);
        w.closeWrite();
    }
    // One target takes all the reads, so creating objects is not part of the time.
    const WzDbXrecordPtr pTarget = WzDbXrecord::createObject();
    std::int64_t items = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kXrecords; ++i)
        {
            // A new stream per read starts again at the beginning of the data.
            XrecBenchStream r(version);
            r.openRead(bytes);
            pTarget->readDwgFields(&r);
            // Counts the buffers really found, so the time per item does not rest on the assumed
            // 20.
            for (WzResBufPtr p = pTarget->dataChain(); p; p = p->next()) ++items;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kXrecords);
    // An inverted rate is the elapsed seconds divided by the count: 2.5e-7 stands for 250 ns per
    // xrecord.
    state.counters["ns_per_xrecord"] = benchmark::Counter(double(state.iterations()) * kXrecords,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_item"] =
        benchmark::Counter(double(items), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

static void BM_XrecordReadAndWalkR2000(benchmark::State& state) { readAndWalk(state, 23); }
BENCHMARK(BM_XrecordReadAndWalkR2000)->Unit(benchmark::kMillisecond);

static void BM_XrecordReadAndWalk2018(benchmark::State& state) { readAndWalk(state, 33); }
BENCHMARK(BM_XrecordReadAndWalk2018)->Unit(benchmark::kMillisecond);
