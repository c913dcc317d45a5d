// One 2D polyline of 10,000 and of 100,000 vertices read back the three ways
// files hold its vertices: the R2000 link walk (first and last vertex, each
// vertex's links), the 2004-and-later id list (count and ids), and the DXF
// vertex sequence (VERTEX records up to the SEQEND, each made, added to the
// database and read). Items are vertices: the time per item shows whether
// the cost grows linearly.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Serves for both writing and reading, so the two sides agree on the version and kind that select
// the record's form. The database pointer is not owned and has to be set before use.
class PolylineIdStream : public WzDwgStream
{
public:
    Kind kind() const override { return PageFiler; }
    WzDbDatabase* database() const override { return m_pDb; }
    WzDbDatabase* m_pDb = nullptr;
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return 32;
    }
};

// Makes the VERTEX and SEQEND records of a group list, as a loader does.
class VertexRecordController : public WzDbFilerController
{
public:
    // Steps to the group that names the record and picks the class from its string: VERTEX gives a
    // 2D vertex, and any other name, SEQEND included, gives the sequence end. The object joins the
    // database before its fields are read.
    WzDbObjectPtr readNextObject(WzDbDxfFiler* pFiler) override
    {
        pFiler->nextGroupCode();
        const bool end = pFiler->readStringValue() != WzString(u"VERTEX");
        const WzDbObjectPtr pObject = checkedCast<WzDbObject>(
            wzDbClassDesc(end ? WzDbClass::AcDbSequenceEnd : WzDbClass::AcDb2dVertex)->createObject().get());
        database()->addObject(pObject.get());
        pObject->readDxf(pFiler);
        return pObject;
    }
};

struct PolylineSetup
{
    PolylineSetup()
    {
        if (!WzDbObject::desc()) WzDbObject::rxInit();
        if (!WzDbDatabase::desc()) WzDbDatabase::rxInit();
        if (!WzResBuf::desc()) WzResBuf::rxInit();
        for (WzDbClass::Id id : {WzDbClass::AcDbEntity, WzDbClass::AcDbCurve, WzDbClass::AcDbVertex,
                                 WzDbClass::AcDb2dPolyline, WzDbClass::AcDb2dVertex, WzDbClass::AcDbSequenceEnd})
            if (!wzDbClassDesc(id)) wzDbRegisterClass(id);
        m_pDb = WzDbDatabase::createObject();
    }
    // A resident polyline of n vertices (made once per size).
    WzDbObjectId polyline(int n)
    {
        // The lookup inserts a null id for a size not seen before. Assigning through the reference
        // then fills the map entry itself, so the next call with the same n returns early.
        WzDbObjectId& id = m_polylines[n];
        if (!id.isNull()) return id;
        const WzDb2dPolylinePtr p = WzDb2dPolyline::createObject();
        id = m_pDb->addObject(p.get());
        for (int i = 0; i < n; ++i)
        {
            const WzDb2dVertexPtr v = WzDb2dVertex::createObject();
            // The y values stay within 0 to 12 and differ between neighbours: 0, 7, 1, 8 for the
            // first four. No two consecutive vertices coincide.
            v->setPosition(WzGePoint3d(i, (i * 7) % 13, 0.0));
            p->appendVertex(v.get());
        }
        return id;
    }
    // The cast is unchecked, so p must be a 2D polyline.
    static WzDb2dPolylineImpl* implOf(const WzDbObject* p)
    {
        return static_cast<WzDb2dPolylineImpl*>(WzDbObjectImpl::getImpl(p));
    }
    WzDbDatabasePtr m_pDb;
    std::map<int, WzDbObjectId> m_polylines;
};

// Created on first use and shared by the three benchmarks, so the resident polylines are reused
// between them.
PolylineSetup& polylineSetup()
{
    static PolylineSetup s;
    return s;
}

// Times only newIterator, which has to work from the pending first and last links. Everything that
// puts the polyline back into that state runs with the clock stopped, as an earlier pass may
// already have resolved the links.
void polylineLinkWalk(benchmark::State& state)
{
    PolylineSetup& setup = polylineSetup();
    const int n = int(state.range(0));
    const WzDbObjectPtr p = setup.polyline(n).openOrThrow(WzDb::kForWrite);
    WzDb2dPolylineImpl* pImpl = PolylineSetup::implOf(p.get());
    // Held in a local array because clearList empties the polyline's own list on every pass.
    const WzDbObjectIdArray ids = pImpl->ids();
    for (auto _ : state)
    {
        state.PauseTiming();
        pImpl->clearList();
        for (std::uint32_t i = 0; i < ids.length(); ++i)
        {
            const WzDbObjectPtr pVertex = ids[i].openOrThrow(WzDb::kForRead);
            // The ends get null links. With three vertices the pairs are (null, 1), (0, 2) and (1,
            // null).
            static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pVertex.get()))
                ->setEntityLinks(i ? ids[i - 1] : WzDbObjectId(), i + 1 < ids.length() ? ids[i + 1] : WzDbObjectId());
        }
        // Takes the first and last element, so the polyline must have at least one vertex.
        pImpl->setPendingLinks(ids[0], ids[ids.length() - 1]);
        state.ResumeTiming();
        benchmark::DoNotOptimize(pImpl->newIterator(true, true));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The record is written once before the loop, then read back into the same polyline on each pass.
void polylineIdList(benchmark::State& state)
{
    PolylineSetup& setup = polylineSetup();
    const int n = int(state.range(0));
    const WzDbObjectPtr p = setup.polyline(n).openOrThrow(WzDb::kForWrite);
    WzDb2dPolylineImpl* pImpl = PolylineSetup::implOf(p.get());
    WzUInt8Array bytes;
    PolylineIdStream w;
    w.m_pDb = setup.m_pDb.get();
    w.openWrite(bytes);
    pImpl->writeDwgFields(&w);
    w.closeWrite();
    for (auto _ : state)
    {
        // A new stream per pass starts again at the first byte. Opening it is part of the measured
        // time, a fixed cost beside the n ids.
        PolylineIdStream r;
        r.m_pDb = setup.m_pDb.get();
        r.openRead(bytes);
        pImpl->readDwgFields(&r);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Builds the group list once and rewinds it for each pass. The filer needs the controller to turn
// the VERTEX and SEQEND groups into objects; both are given the same database.
void polylineDxfSequence(benchmark::State& state)
{
    PolylineSetup& setup = polylineSetup();
    const int n = int(state.range(0));
    WzDxfGroupFiler f;
    f.setDatabase(setup.m_pDb.get());
    WzStaticRxObject<VertexRecordController> controller;
    controller.setDatabase(setup.m_pDb.get());
    f.setController(&controller);
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbEntity")));
    f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDb2dPolyline")));
    // Five groups per vertex, so with the two leading markers and the SEQEND a polyline of 10,000
    // vertices has 50,003 groups.
    for (int i = 0; i < n; ++i)
    {
        f.append(WzResBuf::newStringBuffer(0, WzString(u"VERTEX")));
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbEntity")));
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbVertex")));
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDb2dVertex")));
        f.append(WzResBuf::newPointBuffer(10, i, (i * 7) % 13, 0.0));
    }
    f.append(WzResBuf::newStringBuffer(0, WzString(u"SEQEND")));
    for (auto _ : state)
    {
        f.rewind();
        const WzDb2dPolylinePtr p = WzDb2dPolyline::createObject();
        // The polyline enters the database before its groups are read, as the controller adds each
        // vertex to that same database during readDxf.
        setup.m_pDb->addObject(p.get());
        p->readDxf(&f);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
} // namespace

BENCHMARK(polylineLinkWalk)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(polylineIdList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(polylineDxfSequence)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
