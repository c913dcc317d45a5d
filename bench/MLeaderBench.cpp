// Multileaders: draws per second of a multileader whose four leader lines
// join a block content of 500 lines (each line meets the block through the
// intersection vectorizer, so the whole block is drawn once per line per
// draw); and MULTILEADER records read per second, in the 2013 form, with 4
// roots of 2 lines each.

#include <benchmark/benchmark.h>

#include <cmath>

#include "BenchEngine.h"
#include "database/curves/WzDbLine.h"
#include "database/filing/WzDwgStream.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "gi/WzGiDummyDraw.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
// A copy-kind DWG stream of the 2013 form.
class MLeaderBenchStream : public WzDwgStream
{
public:
    // The database is kept as a plain pointer, so it must outlive the stream.
    explicit MLeaderBenchStream(WzDbDatabase* pDb) : m_pDb(pDb) {}
    Kind kind() const override { return CopyFiler; }
    int fileVersion(int* pMaint) const override
    {
        // The caller may pass null when it does not want the maintenance version.
        if (pMaint) *pMaint = 0;
        return dwgCode(WzDwgVersion::AC1027);
    }
    WzDbDatabase* database() const override { return m_pDb; }

private:
    WzDbDatabase* m_pDb;
};

// Brings up the shared engine first, because the database is created with its services. The typed
// pointer is made while p still holds the object, and the default objects are in place before a
// benchmark adds its own.
WzDbDatabasePtr mleaderBenchDrawing()
{
    wzBenchEngine();
    WzRxObjectPtr p = wzCreateDatabase(&wzBenchEngine().services, true, 0);
    WzDbDatabasePtr pDb(static_cast<WzDbDatabase*>(p.get()));
    pDb->createDefaultObjects(0);
    return pDb;
}

// Four lines around a block content; n roots of m lines each.
WzSmartPtr<WzDbMLeader> mleaderWithLines(int roots, int lines, const WzDbObjectId& blockId)
{
    WzSmartPtr<WzDbMLeader> p = WzDbMLeader::createObject();
    // Works on the implementation object, so the roots and lines are filled in directly instead of
    // through the public interface.
    auto* m = static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(p.get()));
    WzDbMLeaderAnnotContextImpl& r = m->m_defaultContext;
    r.m_arrowheadSize = 0.5;
    r.m_blockConnectionType = 1;
    // A null id leaves out the block content, which is how the record-reading benchmark calls
    // this.
    if (!blockId.isNull())
    {
        auto* pBlock = static_cast<MLContent_Block*>(r.setContentType(1));
        pBlock->m_blockRecordId = blockId;
        // The content type is kept in the multileader as well as in its context, and the two have
        // to agree.
        m->m_contentType = 1;
    }
    int index = 0;
    for (int i = 0; i < roots; ++i)
    {
        WzMLeaderRoot& root = appendRoot(r.m_leaderRoots);
        root.m_index = i;
        root.m_connectionPoint = WzGePoint3d(std::cos(i * 1.5), std::sin(i * 1.5), 0.0);
        root.m_doglegDirection = WzGeVector3d(1.0, 0.0, 0.0);
        root.m_landingFlag = true;
        for (int k = 0; k < lines; ++k)
        {
            WzMLeaderLine& line = appendLeaderLine(root.m_leaderLines);
            line.m_index = index++;
            line.m_rootIndex = i;
            const double a = 0.7 * line.m_index;
            // Each line runs inwards from radius 40 to radius 30. It ends well outside the block
            // content of the draw benchmark, whose coordinates stay within 10 of the origin.
            line.m_vertices.append(WzGePoint3d(40.0 * std::cos(a), 40.0 * std::sin(a), 0.0));
            line.m_vertices.append(WzGePoint3d(30.0 * std::cos(a), 30.0 * std::sin(a), 0.0));
        }
    }
    return p;
}

void mleaderBlockContentDraws(benchmark::State& state)
{
    const WzDbDatabasePtr pDb = mleaderBenchDrawing();
    const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
    const WzDbObjectId blockId = pDb->addObject(pBlock.get());
    for (int i = 0; i < 500; ++i)
    {
        const WzDbLinePtr pLine = WzDbLine::createObject();
        // The angle goes from 0 to 499 × 0.0125, about 6.24, just short of a full turn. The start
        // points spread around a circle of radius 10 and the lines cross the block in many
        // directions.
        const double a = 0.0125 * i;
        pLine->setStartPoint(WzGePoint3d(10.0 * std::cos(a), 10.0 * std::sin(a), 0.0));
        pLine->setEndPoint(WzGePoint3d(-10.0 * std::cos(a), 10.0 * std::sin(a * 3.0), 0.0));
        pBlock->appendEntity(pLine.get());
    }
    const WzSmartPtr<WzDbMLeader> p = mleaderWithLines(2, 2, blockId);
    pDb->addObject(p.get());
    for (auto _ : state)
    {
        // Traits and draw are new for each iteration, so no state carries over between draws;
        // making them is part of the measured time. The traits come first because the draw refers
        // to them.
        WzStaticRxObject<WzGiDummySubEntityTraits> traits;
        WzStaticRxObject<WzGiDummyWorldDraw> draw(traits);
        p->worldDraw(&draw);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(mleaderBlockContentDraws)->Unit(benchmark::kMicrosecond);

void mleaderRecordsRead(benchmark::State& state)
{
    const WzDbDatabasePtr pDb = mleaderBenchDrawing();
    const WzSmartPtr<WzDbMLeader> p = mleaderWithLines(4, 2, WzDbObjectId());
    pDb->addObject(p.get());
    WzUInt8Array bytes;
    {
        // The record is written once, before timing starts. The stream is closed before the bytes
        // are read, and the inner scope ends its life there.
        MLeaderBenchStream w(pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        w.closeWrite();
    }
    const WzSmartPtr<WzDbMLeader> pCopy = WzDbMLeader::createObject();
    pDb->addObject(pCopy.get());
    for (auto _ : state)
    {
        // A new stream per iteration starts at the first byte again. The same copy is read into
        // each time, so creating a multileader is not part of the measurement.
        MLeaderBenchStream r(pDb.get());
        r.openRead(bytes);
        // A failed read ends the benchmark with an error, so its time is not reported as a result.
        if (pCopy->readDwgFields(&r) != eOk) state.SkipWithError("the record did not read back");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(mleaderRecordsRead)->Unit(benchmark::kMicrosecond);
} // namespace
