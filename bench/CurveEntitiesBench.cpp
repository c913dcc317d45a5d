// Loading is hot: 100,000 LINE records in the R2000 compact form and 100,000
// twenty-vertex LWPOLYLINE records read from memory, each record from its
// common entity data on. Lines are reported per record, polylines per vertex
// (items_per_second gives records or vertices per second).

#include <benchmark/benchmark.h>

#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/filing/WzDwgStream.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Encodes one line or polyline into a byte array, then decodes it repeatedly into one target of
// the same type. The stream class supplies the file version and database that reading and writing
// ask for. readRecords does the work for both entity types; the two benchmarks differ in the
// source they build and in the items they count per record. The shared setup registers the curve
// classes on first use.
class CurveBenchStream : public WzDwgStream
{
public:
    CurveBenchStream(int version, WzDbDatabase* pDb) : m_version(version), m_pDb(pDb) {}
    Kind kind() const override { return FileFiler; }
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return m_version;
    }
    WzDbDatabase* database() const override { return m_pDb; }

private:
    int m_version;
    WzDbDatabase* m_pDb;
};

constexpr int kCurveRecords = 100000;
constexpr int kPolylineVertices = 20;

struct CurveSetup
{
    CurveSetup()
    {
        if (!WzDbObject::desc()) WzDbObject::rxInit();
        if (!WzDbDatabase::desc()) WzDbDatabase::rxInit();
        if (!WzResBuf::desc()) WzResBuf::rxInit();
        // The order goes from base to derived: entity, curve, then the two concrete curves.
        // Classes registered earlier in the program are left alone.
        for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbCurve, WzDbClass::AcDbLine,
                                 WzDbClass::AcDbPolyline})
            if (!wzDbClassDesc(id)) wzDbRegisterClass(id);
        m_pDb = WzDbDatabase::createObject();
    }
    WzDbDatabasePtr m_pDb;
};

CurveSetup& curveSetup()
{
    static CurveSetup s;
    return s;
}

template <class TEntity>
void readRecords(benchmark::State& state, const TEntity* pSource, int version, std::int64_t itemsPerRecord)
{
    WzDbDatabase* pDb = curveSetup().m_pDb.get();
    WzUInt8Array bytes;
    {
        // The inner scope ends the writer before the bytes are read.
        CurveBenchStream w(version, pDb);
        w.openWrite(bytes);
        pSource->writeDwgFields(&w);
        w.closeWrite();
    }
    WzSmartPtr<TEntity> pTarget = TEntity::createObject();
    for (auto _ : state)
    {
        for (int i = 0; i < kCurveRecords; ++i)
        {
            // A new stream for each record starts again at the first byte.
            CurveBenchStream r(version, pDb);
            r.openRead(bytes);
            pTarget->readDwgFields(&r);
        }
        benchmark::ClobberMemory();
    }
    // Polylines pass 20 items per record, so one pass counts 2,000,000 vertices; lines pass 1 and
    // count 100,000.
    state.SetItemsProcessed(state.iterations() * kCurveRecords * itemsPerRecord);
}

void lineRecords(benchmark::State& state)
{
    WzDbLinePtr p = WzDbLine::createObject();
    // Both points have z = 0, which the compact line form marks with one bit instead of storing
    // the values.
    p->setStartPoint(WzGePoint3d(12.5, -7.25, 0.0));
    p->setEndPoint(WzGePoint3d(301.125, 44.0625, 0.0));
    readRecords(state, p.get(), 23, 1);
}

void polylineRecords(benchmark::State& state)
{
    WzDbPolylinePtr p = WzDbPolyline::createObject();
    // The heights zigzag, and every fifth vertex has a bulge, so the record holds arcs as well as
    // straight segments. Vertex 5 is (26.25, 7.5) with bulge 0.25.
    for (int i = 0; i < kPolylineVertices; ++i)
        p->addVertexAt(std::uint32_t(i), WzGePoint2d(10.0 + 3.25 * i, (i % 2) ? 7.5 : -2.125), (i % 5) ? 0.0 : 0.25);
    readRecords(state, p.get(), 23, kPolylineVertices);
}
} // namespace

BENCHMARK(lineRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(polylineRecords)->Unit(benchmark::kMillisecond);
