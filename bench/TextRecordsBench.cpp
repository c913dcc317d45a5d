// Loading reads every text: 1,000,000 TEXT records in the R2000 compact form
// and 1,000,000 ATTRIB records read from memory, each record from its common
// entity data on (through the record stream of the fuzz harnesses, a file
// filer of R2000), and 100,000 MTEXT records of 200 characters in the R2000
// and 2018 forms (2018 also with three dynamic columns) and as DXF groups.
// "per_record" is the time of one record, "allocs_per_record" the heap
// allocations of one (the strings' and the column heights' own at most).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "database/filing/WzDxfGroupFiler.h"
#include "database/mtext/WzDbMText.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/text/WzDbAttribute.h"
#include "fuzz/FuzzDwgStream.h"
#include "runtime/values/WzResBuf.h"

// Heap allocations of this program so far (counted by its operator new).
std::uint64_t wzBenchHeapAllocations() noexcept;

namespace
{
constexpr int kTextRecords = 1000000;
constexpr int kMTextRecords = 100000;

struct TextSetup
{
    TextSetup()
    {
        if (!WzDbObject::desc()) WzDbObject::rxInit();
        if (!WzDbDatabase::desc()) WzDbDatabase::rxInit();
        if (!WzResBuf::desc()) WzResBuf::rxInit();
        for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbObjectContextData,
                                 WzDbClass::AcDbAnnotScaleObjectContextData, WzDbClass::AcDbTextObjectContextData,
                                 WzDbClass::AcDbText, WzDbClass::AcDbAttribute, WzDbClass::AcDbMText,
                                 WzDbClass::AcDbMTextObjectContextData})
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
void readRecords(benchmark::State& state, const TText* pSource, int records = kTextRecords, int version = 23)
{
    WzDbDatabase* pDb = textSetup().m_pDb.get();
    WzUInt8Array bytes;
    {
        FuzzDwgStream w;
        w.m_pDb = pDb;
        w.m_version = version;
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
        r.m_version = version;
        r.openRead(bytes);
        readerAllocations = wzBenchHeapAllocations() - before;
    }
    for (auto _ : state)
    {
        const std::uint64_t before = wzBenchHeapAllocations();
        for (int i = 0; i < records; ++i)
        {
            FuzzDwgStream r;
            r.m_pDb = pDb;
            r.m_version = version;
            r.openRead(bytes);
            pTarget->readDwgFields(&r);
        }
        allocations += wzBenchHeapAllocations() - before;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * records);
    const double total = double(state.iterations()) * records;
    state.counters["allocs_per_record"] = double(allocations) / total - double(readerAllocations);
    state.counters["per_record"] =
        benchmark::Counter(double(records), benchmark::Counter::kIsIterationInvariantRate |
                                                benchmark::Counter::kInvert);
}

// A multiline text of 200 characters with format codes, optionally in three
// dynamic columns of manual height.
WzDbMTextPtr sampleMText(bool columns)
{
    WzDbMTextPtr p = WzDbMText::createObject();
    std::u16string text = u"{\\fArial|b1;Heading}\\P";
    while (text.size() < 200) text += u"some words of a paragraph ";
    text.resize(200);
    p->setContents(WzString(text.data(), int(text.size())));
    p->setTextHeight(2.5);
    p->setWidth(60.0);
    p->setLocation(WzGePoint3d(24.826, 57.7467, 0.0));
    p->setAttachment(5);
    if (columns)
    {
        p->setDynamicColumns(20.0, 1.5, false);
        p->setColumnCount(3);
    }
    return p;
}

void mtextRecords2000(benchmark::State& state)
{
    textSetup();
    readRecords(state, sampleMText(false).get(), kMTextRecords, 23);
}

void mtextRecords2018(benchmark::State& state)
{
    textSetup();
    readRecords(state, sampleMText(false).get(), kMTextRecords, 33);
}

void mtextRecords2018Columns(benchmark::State& state)
{
    textSetup();
    readRecords(state, sampleMText(true).get(), kMTextRecords, 33);
}

void mtextDxfGroups(benchmark::State& state)
{
    WzDbDatabase* pDb = textSetup().m_pDb.get();
    const WzDbMTextPtr pSource = sampleMText(true);
    WzDxfGroupFiler filer;
    filer.setDatabase(pDb);
    filer.setFileVersion(33);
    pSource->writeDxfFields(&filer);
    const WzDbMTextPtr pTarget = WzDbMText::createObject();
    std::uint64_t allocations = 0;
    for (auto _ : state)
    {
        const std::uint64_t before = wzBenchHeapAllocations();
        for (int i = 0; i < kMTextRecords; ++i)
        {
            filer.rewind();
            pTarget->readDxf(&filer);
        }
        allocations += wzBenchHeapAllocations() - before;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMTextRecords);
    state.counters["allocs_per_record"] = double(allocations) / (double(state.iterations()) * kMTextRecords);
    state.counters["per_record"] =
        benchmark::Counter(double(kMTextRecords), benchmark::Counter::kIsIterationInvariantRate |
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
BENCHMARK(mtextRecords2000)->Unit(benchmark::kMillisecond);
BENCHMARK(mtextRecords2018)->Unit(benchmark::kMillisecond);
BENCHMARK(mtextRecords2018Columns)->Unit(benchmark::kMillisecond);
BENCHMARK(mtextDxfGroups)->Unit(benchmark::kMillisecond);
