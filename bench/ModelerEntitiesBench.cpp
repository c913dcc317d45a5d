// The modeler-geometry entities: reading 2007/ATMOS-DC22S.dwg (58 solids,
// whose models are kept as read, not parsed), writing every solid's record
// as a 2018 and a 2000 DWG file and as a 2010 DXF file would hold it (its
// SAB models go to the older DWG and to DXF as the modeler's SAT), and the
// copy and undo of a body holding a 10 MB model.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchEngine.h"
#include "BenchModeler.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/undo/WzDbUndoFiler.h"
#include "modeler/service/ModelerModule.h"
#include "modeler/service/WzModelerGeometryCreatorABImpl.h"
#include "runtime/streams/WzFileStreams.h"

namespace
{
constexpr int kModelerBenchR2000 = 23, kModelerBenchR2010 = 29, kModelerBenchR2018 = 33;

std::vector<std::uint8_t> modelerBenchBytes(const std::string& name)
{
    const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path();
    std::ifstream in(root / ".." / "shared" / "testdata" / "drawings" / name, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The modeler as the converter has it: a SAB model goes to a DWG before
// 2004 or to a DXF file as the modeler's SAT of it.
void modelerBenchModule()
{
    wzBenchModeler();
}

WzDbDatabasePtr modelerBenchRead(std::vector<std::uint8_t>& file)
{
    modelerBenchModule();
    WzFlatMemStreamPtr pStream = newFlatMemStream(file.data(), file.size());
    WzRxObjectPtr pObject = wzBenchEngine().services.readFileFromStream(pStream.get());
    return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(pObject.get()));
}

// A DWG bit stream of a file of the release (or a copy in a database).
class ModelerBenchFileStream : public WzDwgStream
{
public:
    explicit ModelerBenchFileStream(int version, Kind kind = FileFiler, WzDbDatabase* pDb = nullptr)
        : m_version(version), m_kind(kind), m_pDb(pDb)
    {
    }
    Kind kind() const override { return m_kind; }
    WzDbDatabase* database() const override { return m_pDb; }
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return m_version;
    }

private:
    int m_version;
    Kind m_kind;
    WzDbDatabase* m_pDb;
};

std::vector<WzDbEntityPtr> modelerBenchSolids(WzDbDatabase* pDb)
{
    std::vector<WzDbEntityPtr> out;
    const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForRead);
    auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
    if (!pBlock) return out;
    for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
    {
        WzDbEntityPtr p(dynamic_cast<WzDbEntity*>(e->objectId().open(WzDb::kForRead).get()));
        if (p && dynamic_cast<WzDb3dSolid*>(p.get())) out.push_back(p);
    }
    return out;
}

void BM_ModelerEntitiesReadAtmos(benchmark::State& state)
{
    std::vector<std::uint8_t> file = modelerBenchBytes("2007/ATMOS-DC22S.dwg");
    std::size_t solids = 0;
    for (auto _ : state)
    {
        const WzDbDatabasePtr pDb = modelerBenchRead(file);
        if (!pDb)
        {
            state.SkipWithError("ATMOS-DC22S.dwg did not read");
            return;
        }
        solids = modelerBenchSolids(pDb.get()).size();
    }
    state.counters["solids"] = double(solids);
}
BENCHMARK(BM_ModelerEntitiesReadAtmos)->Unit(benchmark::kMillisecond);

// Every solid's own fields as a file record of the release (0: DXF 2010).
void BM_ModelerEntitiesWriteAtmos(benchmark::State& state)
{
    std::vector<std::uint8_t> file = modelerBenchBytes("2007/ATMOS-DC22S.dwg");
    const WzDbDatabasePtr pDb = modelerBenchRead(file);
    if (!pDb)
    {
        state.SkipWithError("ATMOS-DC22S.dwg did not read");
        return;
    }
    const std::vector<WzDbEntityPtr> solids = modelerBenchSolids(pDb.get());
    const int version = int(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        bytes = 0;
        for (const WzDbEntityPtr& p : solids)
        {
            if (version == 0)
            {
                WzDxfGroupFiler f;
                f.setKind(WzDbFiler::FileFiler);
                f.setFileVersion(kModelerBenchR2010);
                f.setDatabase(pDb.get());
                p->writeDxfFields(&f);
                bytes += std::size_t(f.groups().length());
                continue;
            }
            WzUInt8Array record;
            ModelerBenchFileStream w(version);
            w.openWrite(record);
            p->writeDwgFields(&w);
            w.closeWrite();
            bytes += record.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["solids"] = double(solids.size());
    // Bytes of the DWG records; groups of the DXF ones.
    state.counters[version == 0 ? "groups" : "bytes"] = double(bytes);
}
BENCHMARK(BM_ModelerEntitiesWriteAtmos)
    ->Arg(kModelerBenchR2018)
    ->Arg(kModelerBenchR2000)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

// A body holding a 10 MB model in a new drawing's model space.
struct ModelerBenchBigBody
{
    WzDbDatabasePtr pDb;
    WzDbObjectId id;
    ModelerBenchBigBody()
    {
        pDb = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(wzBenchEngine().services.createDatabase(true).get()));
        pDb->createDefaultObjects(0);
        const WzDbBodyPtr pBody(new WzDbBody());
        WzMemoryStreamPtr pModel = newMemoryStream(1 << 20);
        const std::string line(99, 'm');
        for (int i = 0; i < 100000; ++i)
        {
            pModel->writeBytes(line.data(), std::uint32_t(line.size()));
            pModel->writeByte('\n');
        }
        pModel->rewind();
        static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pBody.get()))->m_pModelData =
            WzStreamBufPtr(pModel.get());
        const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        id = static_cast<WzDbBlockTableRecord*>(pSpace.get())->appendEntity(pBody.get());
    }
};

void BM_ModelerEntitiesCopyBigModel(benchmark::State& state)
{
    ModelerBenchBigBody big;
    const WzDbObjectPtr pSource = big.id.openOrThrow(WzDb::kForRead);
    for (auto _ : state)
    {
        WzUInt8Array bytes;
        ModelerBenchFileStream w(kModelerBenchR2018, WzDbFiler::CopyFiler, big.pDb.get());
        w.openWrite(bytes);
        pSource->writeDwgFields(&w);
        w.closeWrite();
        const WzDbBodyPtr pCopy(new WzDbBody());
        ModelerBenchFileStream r(kModelerBenchR2018, WzDbFiler::CopyFiler, big.pDb.get());
        r.openRead(bytes);
        benchmark::DoNotOptimize(pCopy->readDwgFields(&r));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 10000000);
}
BENCHMARK(BM_ModelerEntitiesCopyBigModel)->Unit(benchmark::kMillisecond);

// The undo record of the body: written as a write-open writes it, and read
// back as undo restores the entity from it.
void BM_ModelerEntitiesUndoBigModel(benchmark::State& state)
{
    ModelerBenchBigBody big;
    const WzDbObjectPtr p = big.id.openOrThrow(WzDb::kForWrite);
    for (auto _ : state)
    {
        const WzSmartPtr<WzDbUndoFiler> pUndo = WzDbUndoFiler::createObject(big.pDb.get());
        p->writeDwg(pUndo.get());
        pUndo->seek(0, 0);
        benchmark::DoNotOptimize(p->readDwg(pUndo.get()));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * 10000000);
}
BENCHMARK(BM_ModelerEntitiesUndoBigModel)->Unit(benchmark::kMillisecond);

// One SAT line of a DXF record in 16 MB of 255-byte group 3 pieces, read
// back as the model's text.
void BM_ModelerEntitiesLongSatLineDxf(benchmark::State& state)
{
    WzDxfGroupFiler f;
    f.setKind(WzDbFiler::CopyFiler);
    const std::u16string piece(255, u'x');
    for (int i = 0; i < 65536; ++i) f.writeString(3, WzString(piece.c_str(), 255));
    f.writeString(1, WzString(u"#"));
    for (auto _ : state)
    {
        f.seek(0, 0);
        benchmark::DoNotOptimize(wzmodeler::readSatDxf(&f));
    }
}
BENCHMARK(BM_ModelerEntitiesLongSatLineDxf)->Unit(benchmark::kMillisecond);
} // namespace

