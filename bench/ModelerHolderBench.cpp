// The holders of solid models: the end-marker scan of a 4 MB SAB model as a
// holder keeps it (MB/s), and the parses of each model of example_2018.dwg
// over two frames, each frame asking every region, solid and body for its
// body as drawing does (counter parses_per_entity, which must be 1).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "BenchEngine.h"
#include "BenchModeler.h"
#include "database/modelerapi/WzDummyModelerGeometry.h"
#include "database/modelerapi/WzModelerServices.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "modeler/service/ModelerModule.h"
#include "modeler/service/WzModelerGeometryCreatorABImpl.h"
#include "runtime/objects/WzRxDictionary.h"

namespace
{
// The modeler's creator, counting the models it reads.
class HolderBenchCreator : public WzModelerGeometryCreatorABImpl
{
    WZ_RX_DECLARE_MEMBERS(HolderBenchCreator)

public:
    // Static because the benchmark never holds an instance: the modeler makes them through the
    // registered class description. It is a plain integer, so reads have to come from one thread
    // at a time.
    static std::uint64_t s_reads;
    WzResult readBodiesFromStream(std::vector<WzModelerGeometryPtr>& bodies, WzStreamBuf* pStream,
                                  bool standardLayout) override
    {
        // Counted before the base class reads, so a read that fails counts too.
        ++s_reads;
        return WzModelerGeometryCreatorABImpl::readBodiesFromStream(bodies, pStream, standardLayout);
    }
};
std::uint64_t HolderBenchCreator::s_reads = 0;
WzRxObjectPtr holderBenchNewCreator() { return WzRxObjectImpl<HolderBenchCreator>::createObject(); }
} // namespace
WZ_RX_DEFINE_MEMBERS_CONS(HolderBenchCreator, WzModelerGeometryCreatorABImpl, &holderBenchNewCreator)

namespace
{
void holderBenchSabScan(benchmark::State& state)
{
    // Header, 4 MB of record bytes, then the marker.
    std::string model = "ACIS BinaryFile";
    // The length is given because the bytes hold zeros; without it the string would end after two
    // of the four.
    model += std::string("\xbc\x02\x00\x00", 4);
    std::mt19937 random(7);
    // Lower-case letters alone, from a fixed seed: no byte here can equal a token tag or the
    // capital of "End", so nothing resembles the marker before the real one.
    for (std::size_t i = 0; i < (std::size_t(4) << 20); ++i) model += char('a' + random() % 26);
    // Each token is a tag byte, a length byte and the text, so "End" becomes 0e 03 45 6e 64.
    for (const char* token : {"End", "of", "ACIS"}) model += std::string(1, '\x0e') + char(std::strlen(token)) + token;
    model += std::string(1, '\x0d') + char(4) + "data";
    WzMemoryStreamPtr pIn = newMemoryStream(65536);
    pIn->writeBytes(model.data(), std::uint32_t(model.size()));
    auto pDummy = WzRxObjectImpl<WzDummyModelerGeometry>::createObject();
    for (auto _ : state)
    {
        // Each pass has to begin at the header, and the stream stands past it after the write and
        // after an earlier pass.
        pIn->rewind();
        std::uint32_t format = 0;
        pDummy->readModel(pIn.get(), &format, true);
        benchmark::DoNotOptimize(format);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(model.size()));
}
BENCHMARK(holderBenchSabScan)->Unit(benchmark::kMillisecond);

void holderBenchParsesOverTwoFrames(benchmark::State& state)
{
    WzBenchEngine& engine = wzBenchModeler();
    const WzRxDictionaryPtr pServices = rxServiceDictionary();
    const WzString name(wz::modelerapi::kCreatorServiceName);
    const WzRxObjectPtr pModulesCreator = pServices->getAt(name);
    HolderBenchCreator::rxInit();
    // Follows rxInit, which sets up the description stored here. The one it replaces stays held in
    // pModulesCreator until it is put back.
    pServices->putAt(name, HolderBenchCreator::desc());
    std::uint64_t entities = 0, reads = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::string path = std::string(WZ_TESTDATA) + "/drawings/example_2018.dwg";
        const std::u16string wide(path.begin(), path.end());
        const WzRxObjectPtr pRead = engine.services.readFile(WzString(wide.c_str()));
        // Null when the read gives no database; the handle walk is then skipped, no entity is
        // found and the ratio ends as 0.
        const WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(pRead.get()));
        std::vector<WzDbEntityPtr> found;
        for (std::uint64_t h = 1; pDb && h < std::uint64_t(pDb->handleSeed()); ++h)
        {
            const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(h));
            WzDbObjectPtr p;
            if (id.isNull() || id.openObject(p, WzDb::kForRead, false) != eOk) continue;
            if (dynamic_cast<WzDb3dSolid*>(p.get()) || dynamic_cast<WzDbRegion*>(p.get()) ||
                dynamic_cast<WzDbBody*>(p.get()))
                found.push_back(WzDbEntityPtr(static_cast<WzDbEntity*>(p.get())));
        }
        // Cleared after the load, so that models read while opening the drawing stay out of the
        // count.
        HolderBenchCreator::s_reads = 0;
        state.ResumeTiming();
        // The second frame shows whether bodies are kept: 5 entities parsed once give 5 / 5 = 1,
        // while parsing again in each frame would give 10 / 5 = 2.
        for (int frame = 0; frame < 2; ++frame)
            for (const WzDbEntityPtr& p : found)
            {
                const WzModelerGeometryPtr pBody = wzModelerBodyOf(p.get());
                WzGeMatrix3d xform;
                if (pBody) benchmark::DoNotOptimize(pBody->getTransformation(xform) + pBody->bodyKind());
            }
        state.PauseTiming();
        entities += found.size();
        reads += HolderBenchCreator::s_reads;
        found.clear();
        state.ResumeTiming();
    }
    // Put back before rxUninit, so the dictionary does not go on naming a description that has
    // been withdrawn.
    pServices->putAt(name, pModulesCreator.get());
    HolderBenchCreator::rxUninit();
    state.counters["entities"] = double(entities) / double(state.iterations());
    state.counters["parses_per_entity"] = entities ? double(reads) / double(entities) : 0.0;
}
// The count is fixed because the load is untimed: a count chosen from the timed part alone could
// repeat the load many times.
BENCHMARK(holderBenchParsesOverTwoFrames)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
