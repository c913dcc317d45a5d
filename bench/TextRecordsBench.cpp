// Loading reads every text: 1,000,000 TEXT records in the R2000 compact form
// and 1,000,000 ATTRIB records read from memory, each record from its common
// entity data on (through the record stream of the fuzz harnesses, a file
// filer of R2000). "per_record" is the time of one record, "allocs_per_record"
// the heap allocations of one (the text string's own at most).

#include <benchmark/benchmark.h>

#include <cstdint>

#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/text/WzDbAttribute.h"
#include "fuzz/FuzzDwgStream.h"
#include "runtime/WzResBuf.h"

// Heap allocations of this program so far (counted by its operator new).
std::uint64_t wzBenchHeapAllocations() noexcept;

namespace
{
constexpr int kTextRecords = 1000000;

struct TextSetup
{
    TextSetup()
    {
        if (!WzDbObject::desc()) WzDbObject::rxInit();
        if (!WzDbDatabase::desc()) WzDbDatabase::rxInit();
        if (!WzResBuf::desc()) WzResBuf::rxInit();
        for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbObjectContextData,
                                 WzDbClass::AcDbAnnotScaleObjectContextData, WzDbClass::AcDbTextObjectContextData,
                                 WzDbClass::AcDbText, WzDbClass::AcDbAttribute})
            if (!wzDbClassDesc(id)) wzDbRegisterClass(id);
        m_pDb = WzDbDatabase::createObject();
    }
    WzDbDatabasePtr m_pDb;
};

TextSetup& textSetup()
{
    static TextSetup s;
    return s;
}

// A centred text of a drawing: string, height, rotation, both points.
template <class TText>
WzSmartPtr<TText> sampleText()
{
    WzSmartPtr<TText> p = TText::createObject();
    p->setTextString(WzString(u"some text"));
    p->setHeight(0.2);
    p->setRotation(0.35);
    p->setHorizontalMode(1);
    p->setPosition(WzGePoint3d(24.826, 57.7467, 0.0));
    p->setAlignmentPoint(WzGePoint3d(25.311, 57.7467, 0.0));
    return p;
}

template <class TText>
void readRecords(benchmark::State& state, const TText* pSource)
{
    WzDbDatabase* pDb = textSetup().m_pDb.get();
    WzUInt8Array bytes;
    {
        FuzzDwgStream w;
        w.m_pDb = pDb;
        w.openWrite(bytes);
        pSource->writeDwgFields(&w);
        w.closeWrite();
    }
    WzSmartPtr<TText> pTarget = TText::createObject();
    // The reader itself allocates once per record for its view of the bytes:
    // measured alone and taken off.
    std::uint64_t allocations = 0, readerAllocations = 0;
    {
        const std::uint64_t before = wzBenchHeapAllocations();
        FuzzDwgStream r;
        r.m_pDb = pDb;
        r.openRead(bytes);
        readerAllocations = wzBenchHeapAllocations() - before;
    }
    for (auto _ : state)
    {
        const std::uint64_t before = wzBenchHeapAllocations();
        for (int i = 0; i < kTextRecords; ++i)
        {
            FuzzDwgStream r;
            r.m_pDb = pDb;
            r.openRead(bytes);
            pTarget->readDwgFields(&r);
        }
        allocations += wzBenchHeapAllocations() - before;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kTextRecords);
    const double records = double(state.iterations()) * kTextRecords;
    state.counters["allocs_per_record"] = double(allocations) / records - double(readerAllocations);
    state.counters["per_record"] =
        benchmark::Counter(double(kTextRecords), benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

void textRecords(benchmark::State& state)
{
    textSetup();
    readRecords(state, sampleText<WzDbText>().get());
}

void attributeRecords(benchmark::State& state)
{
    textSetup();
    WzDbAttributePtr p = sampleText<WzDbAttribute>();
    p->setTag(WzString(u"ATTRIBUTE2"));
    readRecords(state, p.get());
}
} // namespace

BENCHMARK(textRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(attributeRecords)->Unit(benchmark::kMillisecond);
