// Loading is hot: the common entity data of 100,000 records in the R2000 and
// 2018 file forms, and the extended data of 100,000 objects (DWG block read).
// Reported per record (items_per_second gives records per second).

#include <benchmark/benchmark.h>

#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDwgStream.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Writes one object's data into a byte array once, outside the timed loop, then decodes those
// bytes 100,000 times per pass into a single target, so no file access is measured. The stream
// class answers the questions a reader or writer asks: filer kind, file version and database.
// Bytes have to be read with the version and kind they were written with. A single Setup, built on
// first use, holds the drawing that both benchmarks share.
class BenchStream : public WzDwgStream
{
public:
    BenchStream(int version, WzDbDatabase* pDb, Kind kind = FileFiler) : m_version(version), m_pDb(pDb), m_kind(kind)
    {
    }
    Kind kind() const override { return m_kind; }
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return m_version;
    }
    WzDbDatabase* database() const override { return m_pDb; }

private:
    int m_version;
    // Borrowed: the static Setup keeps the drawing alive for longer than any stream here.
    WzDbDatabase* m_pDb;
    Kind m_kind;
};

constexpr int kRecords = 100000;

struct Setup
{
    Setup()
    {
        // A class that already has a descriptor is skipped, so this setup can follow another one
        // in the same program.
        if (!WzDbObject::desc()) WzDbObject::rxInit();
        if (!WzDbDatabase::desc()) WzDbDatabase::rxInit();
        if (!WzResBuf::desc()) WzResBuf::rxInit();
        // Base classes stand before the classes derived from them, such as the symbol table before
        // the registered application table.
        for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbSymbolTable, WzDbClass::AcDbSymbolTableRecord,
                                 WzDbClass::AcDbRegAppTable, WzDbClass::AcDbRegAppTableRecord})
            if (!wzDbClassDesc(id)) wzDbRegisterClass(id);
        m_pDb = WzDbDatabase::createObject();
        // The drawing gets its application table by hand here, and the table's id must be set
        // before a name can be registered in it.
        m_pDb->impl()->m_regAppTableId =
            m_pDb->addObject(checkedCast<WzDbObject>(wzDbCreate_AcDbRegAppTable().get()).get());
        // The extended data below starts with this same name.
        registerRegApp(m_pDb.get(), WzString(u"APP"));
    }
    WzDbDatabasePtr m_pDb;
};

Setup& setup()
{
    static Setup s;
    return s;
}

void entityCommonData(benchmark::State& state, int version)
{
    WzDbDatabase* pDb = setup().m_pDb.get();
    WzDbEntityPtr pSource(new WzDbEntity(), kWzAttach);
    // Gives the record some explicit values to carry.
    pSource->setColorIndex(3);
    pSource->setLinetypeScale(2.0);
    pSource->setLineWeight(35);
    WzUInt8Array bytes;
    {
        BenchStream w(version, pDb);
        w.openWrite(bytes);
        pSource->writeDwgFields(&w);
        w.closeWrite();
    }
    // One target takes all the records, so creating entities stays out of the measured time.
    WzDbEntityPtr pTarget(new WzDbEntity(), kWzAttach);
    for (auto _ : state)
    {
        for (int i = 0; i < kRecords; ++i)
        {
            BenchStream r(version, pDb);
            r.openRead(bytes);
            pTarget->readDwgFields(&r);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void xdataBlocks(benchmark::State& state)
{
    WzDbDatabase* pDb = setup().m_pDb.get();
    WzDbEntityPtr pSource(new WzDbEntity(), kWzAttach);
    pDb->addObject(pSource.get());
    WzResBufPtr head = WzResBuf::newStringBuffer(1001, WzString(u"APP"));
    WzResBufPtr tail = head;
    // Appends six pairs of an integer and a string behind the application name, 13 buffers in all.
    // Each new buffer is linked to the tail before the tail moves on, while head keeps the start
    // of the chain.
    for (int i = 0; i < 6; ++i)
    {
        tail->setNextBuffer(WzResBuf::newInt16Buffer(1070, std::int16_t(i)).get());
        tail = tail->next();
        tail->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString(u"value")).get());
        tail = tail->next();
    }
    pSource->setXData(head.get());
    WzUInt8Array bytes;
    {
        BenchStream w(27, pDb, WzDbFiler::CopyFiler);
        w.openWrite(bytes);
        WzDbObjectImpl::getImpl(pSource.get())->writeXDataDwg(&w);
        w.closeWrite();
    }
    WzDbEntityPtr pTarget(new WzDbEntity(), kWzAttach);
    pDb->addObject(pTarget.get());
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pTarget.get());
    for (auto _ : state)
    {
        for (int i = 0; i < kRecords; ++i)
        {
            BenchStream r(27, pDb, WzDbFiler::CopyFiler);
            r.openRead(bytes);
            pImpl->readXDataDwg(pTarget.get(), &r);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
} // namespace

// The last argument is the file version that the stream reports while writing and reading.
BENCHMARK_CAPTURE(entityCommonData, R2000, 23)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(entityCommonData, R2018, 33)->Unit(benchmark::kMillisecond);
BENCHMARK(xdataBlocks)->Unit(benchmark::kMillisecond);
