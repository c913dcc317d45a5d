// Inserts of blocks, one nested in the other, drawn with block references
// on nodes of their own (device flag 0x20) that share recordings, while 2,
// 4 and 8 workers of the tests' thread pool regenerate the model space (the
// lists a definition's recording draws handed to the workers as any list
// is): each seeded drawing leaves the primitives and the definitions one
// thread leaves, also where a worker gives up a node whose references (nested, or
// on their first pass) meet contents another worker records, and in a
// second frame whose regeneration parks the references meeting them.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <mutex>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbLine.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbText.h"
#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/cache/WzGsUpdateState.h"
#include "graphics/gs/cache/blockref/WzGsBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/cache/blockref/WzGsSharedReferenceImpl.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "gs/support/GsPrimitiveCompare.h"
#include "gs/support/GsRecordingDevice.h"
#include "gs/support/GsSeededCases.h"
#include "gs/support/GsTestThreadPool.h"
#include "gs/support/GsVectorView.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "render/layout/WzDbLayoutViews.h"
#include "runtime/errors/WzError.h"
#include "tests/render/cache/RegenWorkersFixture.h"

namespace layouttest
{
namespace
{
struct SbwShown
{
    WzGsDevicePtr device;
    WzGsLayoutHelperPtr helper;
    gstest::GsVectorView* view = nullptr;
    WzGsBaseModel* model = nullptr;
};

WzDbObjectId sbwAddBlock(WzDbDatabase& db, const char16_t* name)
{
    WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForWrite);
    WzSmartPtr<WzDbBlockTableRecord> record = WzDbBlockTableRecord::createObject();
    record->setName(WzString(name));
    return checkedCast<WzDbSymbolTable>(table.get())->add(record.get());
}

void sbwAppend(WzDbObjectId block, WzDbEntity* pEntity)
{
    WzDbObjectPtr record = block.openOrThrow(WzDb::kForWrite);
    checkedCast<WzDbBlockTableRecord>(record.get())->appendEntity(pEntity);
}

void sbwAppendLine(WzDbObjectId block, const WzGePoint3d& from, const WzGePoint3d& to)
{
    WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
    line->setStartPoint(from);
    line->setEndPoint(to);
    sbwAppend(block, line.get());
}

void sbwInsert(WzDbObjectId into, WzDbObjectId block, const WzGePoint3d& at, double rotation, const WzGeScale3d& scale)
{
    WzDbBlockReferencePtr insert = WzDbBlockReference::createObject();
    insert->setBlockTableRecord(block);
    insert->setPosition(at);
    insert->setRotation(rotation);
    insert->setScaleFactors(scale);
    sbwAppend(into, insert.get());
}

// Block "A": a line and a circle.
WzDbObjectId sbwBlockA(WzDbDatabase& db)
{
    const WzDbObjectId a = sbwAddBlock(db, u"A");
    WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
    line->setStartPoint(WzGePoint3d(0.25, 0.1, 0));
    line->setEndPoint(WzGePoint3d(3, 1.3, 0));
    sbwAppend(a, line.get());
    WzSmartPtr<WzDbCircle> circle = WzDbCircle::createObject();
    circle->setCenter(WzGePoint3d(1, 1, 0));
    circle->setRadius(0.5);
    sbwAppend(a, circle.get());
    return a;
}

// Block "A" (a line, a circle, an arc) and block "B" (a line, a circle and
// two inserts of "A", one turned and one twice as wide); the model space
// holds seeded inserts of both: turned, moved, some mirrored or scaled, so
// that several keys are shared by several inserts.
void sbwDrawing(WzDbDatabase& db, unsigned seed)
{
    const WzDbObjectId a = sbwBlockA(db);
    WzSmartPtr<WzDbArc> arc = WzDbArc::createObject();
    arc->setCenter(WzGePoint3d(2, -0.5, 0));
    arc->setRadius(1.25);
    arc->setStartAngle(0.4);
    arc->setEndAngle(3.6);
    sbwAppend(a, arc.get());

    const WzDbObjectId b = sbwAddBlock(db, u"B");
    sbwAppendLine(b, WzGePoint3d(-1, -1, 0), WzGePoint3d(4, -1.5, 0));
    WzSmartPtr<WzDbCircle> ring = WzDbCircle::createObject();
    ring->setCenter(WzGePoint3d(0, 2, 0));
    ring->setRadius(0.75);
    sbwAppend(b, ring.get());
    sbwInsert(b, a, WzGePoint3d(1, 0, 0), 0.5, WzGeScale3d(1, 1, 1));
    sbwInsert(b, a, WzGePoint3d(-2, 3, 0), 0.0, WzGeScale3d(2, 1, 1));

    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coord(-18.0, 18.0);
    static const double kTurns[] = {0.0, M_PI / 6, M_PI / 2, 200.0 * M_PI / 180.0};
    static const WzGeScale3d kScales[] = {WzGeScale3d(1, 1, 1), WzGeScale3d(-1, 1, 1), WzGeScale3d(2, 1, 1)};
    const unsigned count = 12 + rng() % 13;
    for (unsigned i = 0; i < count; ++i)
    {
        const WzGePoint3d at(coord(rng), coord(rng), 0);
        const double turn = kTurns[rng() % 4];
        const WzGeScale3d scale = kScales[rng() % 3];
        sbwInsert(db.modelSpaceBlockId(), rng() % 3 == 0 ? b : a, at, turn, scale);
    }
}
// Blocks "P" (seeded lines, circles and arcs of several colours, and a text
// that draws nothing, so that its node is dropped) and "Q" (a line, two
// inserts of "P" and an insert of "P" turned), and seeded inserts of both in
// the model space.
void sbwPlainDrawing(WzDbDatabase& db, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coord(-3.0, 3.0);
    const WzDbObjectId p = sbwAddBlock(db, u"P");
    const unsigned entities = 8 + rng() % 9;
    for (unsigned i = 0; i < entities; ++i)
    {
        const WzGePoint3d at(coord(rng), coord(rng), 0);
        WzSmartPtr<WzDbEntity> entity;
        switch (rng() % 3)
        {
        case 0:
        {
            WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
            line->setStartPoint(at);
            line->setEndPoint(WzGePoint3d(coord(rng), coord(rng), 0));
            entity = WzSmartPtr<WzDbEntity>(line.get());
            break;
        }
        case 1:
        {
            WzSmartPtr<WzDbCircle> circle = WzDbCircle::createObject();
            circle->setCenter(at);
            circle->setRadius(0.25 + double(rng() % 8) / 8.0);
            entity = WzSmartPtr<WzDbEntity>(circle.get());
            break;
        }
        default:
        {
            WzSmartPtr<WzDbArc> arc = WzDbArc::createObject();
            arc->setCenter(at);
            arc->setRadius(0.5 + double(rng() % 4) / 4.0);
            arc->setStartAngle(double(rng() % 6));
            arc->setEndAngle(double(rng() % 6) + 0.5);
            entity = WzSmartPtr<WzDbEntity>(arc.get());
            break;
        }
        }
        entity->setColorIndex(std::uint16_t(1 + rng() % 7));
        sbwAppend(p, entity.get());
        if (i == entities / 2)
        {
            WzSmartPtr<WzDbText> empty = WzDbText::createObject();
            empty->setPosition(at);
            empty->setHeight(0.5);
            sbwAppend(p, empty.get());
        }
    }
    const WzDbObjectId q = sbwAddBlock(db, u"Q");
    sbwAppendLine(q, WzGePoint3d(-4, -4, 0), WzGePoint3d(4, -3, 0));
    sbwInsert(q, p, WzGePoint3d(-2, 0, 0), 0.0, WzGeScale3d(1, 1, 1));
    sbwInsert(q, p, WzGePoint3d(2, 1, 0), M_PI / 6, WzGeScale3d(1, 1, 1));
    sbwInsert(q, p, WzGePoint3d(0, 3, 0), 0.0, WzGeScale3d(-1, 1, 1));
    std::uniform_real_distribution<double> place(-18.0, 18.0);
    const unsigned count = 8 + rng() % 9;
    for (unsigned i = 0; i < count; ++i)
        sbwInsert(db.modelSpaceBlockId(), rng() % 2 ? q : p, WzGePoint3d(place(rng), place(rng), 0),
                  double(rng() % 4) * M_PI / 5, WzGeScale3d(1, 1, 1));
}
// The extents every reference node keeps, per block node (by its number of
// references), sorted: a reference whose contents went to the workers
// keeps what they cover as one thread's does.
std::vector<std::string> pbwReferenceBoxes(const WzGsBaseModel& model)
{
    std::vector<std::string> out;
    for (const WzGsNode* p = model.firstNode(WzGsNode::kBlockNode); p; p = p->nextNode())
    {
        const auto* b = dynamic_cast<const WzGsBlockNode*>(p);
        if (!b) continue;
        for (const WzGsBlockReferenceNode* r : b->references())
        {
            WzGeExtents3d box;
            if (!r->extents(box))
            {
                out.push_back(std::to_string(b->references().size()) + ": none");
                continue;
            }
            char text[160];
            std::snprintf(text, sizeof text, "%zu: %.4f %.4f %.4f %.4f", b->references().size(), box.minPoint().x,
                          box.minPoint().y, box.maxPoint().x, box.maxPoint().y);
            out.push_back(text);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A context whose regeneration is asked to abort from the abortAt-th
// question on (0: never); every question is counted.
class SbwAbortingContext : public WzGiContextForDbDatabase
{
public:
    bool contextRegenAbort() const override
    {
        const std::uint64_t n = asked.fetch_add(1) + 1;
        const std::uint64_t at = abortAt.load();
        return at != 0 && n >= at;
    }
    mutable std::atomic<std::uint64_t> asked{0};
    std::atomic<std::uint64_t> abortAt{0};
};

// Fails the test and ends the process when the scope is not left within
// the time given: a run whose waiters are never released hangs no CI.
class SbwWatchdog
{
public:
    explicit SbwWatchdog(std::chrono::seconds limit)
        : m_thread([this, limit]
                   {
                       std::unique_lock<std::mutex> lock(m_lock);
                       if (m_done.wait_for(lock, limit, [this] { return m_left; })) return;
                       std::fprintf(stderr, "a regeneration of shared contents did not end\n");
                       std::abort();
                   })
    {
    }
    ~SbwWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_left = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    SbwWatchdog(const SbwWatchdog&) = delete;
    SbwWatchdog& operator=(const SbwWatchdog&) = delete;

private:
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_left = false;
    std::thread m_thread;
};

}  // namespace

class SharedBlockContentsWorkersThreadSafetyTest : public RegenWorkersLayoutTest
{
protected:
    // The active layout on a fresh device keeping display lists and sharing
    // block contents, its model space regenerated by the workers; one frame.
    SbwShown show(WzGiContext* pContext, std::uint32_t workers, bool refNodes = true)
    {
        SbwShown s;
        s.device = newDevice(pContext);
        auto* pDevice = dynamic_cast<WzGsBaseVectorizeDevice*>(s.device.get());
        if (!pDevice) return s;
        if (refNodes)
            pDevice->setFlags(pDevice->flags() | kGsDeviceBlockRefNodes);
        else
            pDevice->setFlags(pDevice->flags() & ~std::uint32_t(kGsDeviceBlockRefNodes));
        pDevice->setOptions(pDevice->options() | kGsOptionRequestMtServices);
        pDevice->setRegenFlags(workers > 1 ? std::uint32_t(kGsRegenMultithreaded) : 0u);
        s.helper = buildActiveLayoutViews(s.device.get(), pContext);
        if (!s.helper) return s;
        for (std::uint32_t i = 0; i < s.device->numViews(); ++i)
            if (auto* v = dynamic_cast<gstest::GsVectorView*>(s.device->viewAt(i)))
            {
                v->displayLists = true;
                v->sharedReferences = shareContents;
                v->lentVectorizers = workers;
            }
        s.helper->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        s.view = dynamic_cast<gstest::GsVectorView*>(s.device->viewAt(0));
        if (!s.view) return s;
        if (!s.view->drawables().empty()) s.model = s.view->drawables()[0].model.get();
        s.view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 50, 40);
        s.view->primitives().clear();
        s.view->invalidate();
        s.helper->update();
        return s;
    }
    void compareWithOneThread(bool tallies);
    // False: every reference draws its contents through a plain list.
    bool shareContents = true;
    // For each worker count (1, 2, 4 and 8 unless given): a database of its own, filled by make, its
    // model space shown in one frame and handed to each (workers, shown).
    // The databases stay while the frames that name their objects are
    // compared.
    template <class Make, class Each>
    void eachWorkerCount(Make make, Each each, std::initializer_list<std::uint32_t> counts = {1u, 2u, 4u, 8u})
    {
        std::vector<WzDbDatabasePtr> dbs;
        for (const std::uint32_t workers : counts)
        {
            SCOPED_TRACE(std::to_string(workers) + " workers");
            const WzDbDatabasePtr db = newDatabase();
            ASSERT_TRUE(db);
            dbs.push_back(db);
            make(*db);
            const WzGiContextForDbDatabasePtr context = newContext(db.get());
            context->enableGsModel(true);
            SbwShown s = show(context.get(), workers);
            ASSERT_TRUE(s.view && s.model);
            each(workers, s);
            if (HasFailure()) return;
        }
    }
    // The frames primitive by primitive, ids by their handles.
    static void expectSameFrame(const std::vector<gstest::GsPrimitive>& one, std::vector<gstest::GsPrimitive>& frame)
    {
        ASSERT_EQ(frame.size(), one.size()) << framesDiffer(one, frame);
        for (std::size_t i = 0; i < frame.size(); ++i)
        {
            SCOPED_TRACE("primitive " + std::to_string(i));
            EXPECT_EQ(idsDiffer(one[i], frame[i]), std::string());
            gstest::expectSamePrimitive(one[i], frame[i]);
            if (::testing::Test::HasFailure()) return;
        }
    }
    // A primitive by its kind, its first point and its radius: enough to
    // tell which insert (where it stands) drew it.
    static std::string primitiveName(const gstest::GsPrimitive& p)
    {
        char text[160];
        const WzGePoint3d at = p.points.empty() ? WzGePoint3d() : p.points.front();
        std::snprintf(text, sizeof text, "%s at (%.3f, %.3f) r %.3f", p.kind.c_str(), at.x, at.y, p.radius);
        return text;
    }
    // What one frame draws that the other does not, each way.
    static std::string framesDiffer(const std::vector<gstest::GsPrimitive>& one,
                                    const std::vector<gstest::GsPrimitive>& frame)
    {
        std::vector<std::string> a, b, onlyOne, onlyFrame;
        for (const gstest::GsPrimitive& p : one) a.push_back(primitiveName(p));
        for (const gstest::GsPrimitive& p : frame) b.push_back(primitiveName(p));
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(onlyOne));
        std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(onlyFrame));
        std::string out;
        for (const std::string& n : onlyOne) out += "\n  missing: " + n;
        for (const std::string& n : onlyFrame) out += "\n  extra: " + n;
        return out;
    }
    // Per block node with references: how many references, how many draw
    // shared, and the definitions.
    static std::vector<std::string> sharing(const WzGsBaseModel& model)
    {
        std::vector<std::string> out;
        for (const WzGsNode* p = model.firstNode(WzGsNode::kBlockNode); p; p = p->nextNode())
        {
            const auto* b = dynamic_cast<const WzGsBlockNode*>(p);
            if (!b || b->references().empty()) continue;
            std::size_t shared = 0;
            for (const WzGsBlockReferenceNode* r : b->references())
                if (r->impl() && r->impl()->isSharedReference()) ++shared;
            out.push_back(std::to_string(b->references().size()) + " references, " + std::to_string(shared) +
                          " shared, " + std::to_string(b->definitions().size()) + " definitions");
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

// 1, 2, 4 and 8 workers over two seeded drawings (WZ_SEEDED_CASES: more):
// the frames as one thread's, and with tallies also each block's
// references, shared ones and definitions as one thread leaves them.
void SharedBlockContentsWorkersThreadSafetyTest::compareWithOneThread(bool tallies)
{
    std::vector<unsigned> seeds = {3u, 41u};
    for (unsigned seed = 1000; seeds.size() < gstest::seededCaseCount(2); ++seed) seeds.push_back(seed);
    for (const unsigned seed : seeds)
    {
        // The drawables keep the nodes made for them: each device draws a
        // database of its own, made alike, kept while the frames that name
        // its objects are compared.
        std::vector<WzDbDatabasePtr> dbs;
        std::vector<gstest::GsPrimitive> one;
        std::vector<std::string> oneSharing;
        std::uint64_t oneRecorded = 0;
        for (const std::uint32_t workers : {1u, 2u, 4u, 8u})
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(workers) + " workers");
            const WzDbDatabasePtr db = newDatabase();
            ASSERT_TRUE(db);
            dbs.push_back(db);
            sbwDrawing(*db, seed);
            const WzGiContextForDbDatabasePtr context = newContext(db.get());
            context->enableGsModel(true);
            SbwShown s = show(context.get(), workers);
            ASSERT_TRUE(s.view && s.model);
            if (workers > 1)
            {
                auto* pDevice = dynamic_cast<WzGsBaseVectorizeDevice*>(s.device.get());
                ASSERT_TRUE(pDevice);
                EXPECT_EQ(pDevice->mtThreadCount(), workers);
            }
            std::vector<gstest::GsPrimitive> frame = s.view->primitives();
            if (workers == 1)
            {
                one = frame;
                oneSharing = sharing(*s.model);
                oneRecorded = s.model->recordingCount;
                // Both blocks are drawn, and shared.
                ASSERT_EQ(oneSharing.size(), 2u);
                ASSERT_FALSE(one.empty());
                continue;
            }
            if (tallies) EXPECT_EQ(sharing(*s.model), oneSharing);
            // Not fewer recordings than one thread makes. (More: workers
            // meeting inserts of a block that turns out to depend on its
            // placement, "B" here, may each record it before its sharing is
            // disabled.)
            EXPECT_GE(s.model->recordingCount, oneRecorded);
            expectSameFrame(one, frame);
            if (HasFailure()) return;
        }
    }
}
TEST_F(SharedBlockContentsWorkersThreadSafetyTest, WorkersLeaveWhatOneThreadLeaves)
{
    compareWithOneThread(false);
}

// Workers meeting inserts of a block whose sharing is then disabled ("B",
// whose contents depend on their placement) leave no definition of it
// behind, and its nested references no more nodes than one thread leaves.
TEST_F(SharedBlockContentsWorkersThreadSafetyTest, WorkersLeaveTheSharingTalliesOfOneThread)
{
    compareWithOneThread(true);
}

// Blocks "C" and "D" insert each other (a damaged drawing nests without
// end); the model space holds many inserts of both, so that workers meet
// each block first at once, each recording one while the other records the
// other. Every worker count finishes the frame, and draws the frame one
// thread draws: each insert shows its block's line and the other block's,
// where the nesting meets the first block again, whichever block a worker
// met first.
TEST_F(SharedBlockContentsWorkersThreadSafetyTest, WorkersFinishBlocksInsertingEachOther)
{
    std::vector<WzDbDatabasePtr> dbs;
    std::vector<gstest::GsPrimitive> one;
    for (const std::uint32_t workers : {0u, 1u, 2u, 4u, 8u})
    {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const WzDbDatabasePtr db = newDatabase();
        ASSERT_TRUE(db);
        dbs.push_back(db);
        const WzDbObjectId c = sbwAddBlock(*db, u"C");
        const WzDbObjectId d = sbwAddBlock(*db, u"D");
        for (const WzDbObjectId& block : {c, d})
        {
            WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
            line->setStartPoint(WzGePoint3d(0, 0, 0));
            line->setEndPoint(WzGePoint3d(1, 0.5, 0));
            sbwAppend(block, line.get());
        }
        sbwInsert(c, d, WzGePoint3d(0.5, 0, 0), 0.0, WzGeScale3d(1, 1, 1));
        sbwInsert(d, c, WzGePoint3d(0, 0.5, 0), 0.0, WzGeScale3d(1, 1, 1));
        for (unsigned i = 0; i < 16; ++i)
            sbwInsert(db->modelSpaceBlockId(), i % 2 ? c : d, WzGePoint3d(double(i % 4) * 4 - 8, double(i / 4) * 4 - 8, 0),
                      0.0, WzGeScale3d(1, 1, 1));
        const WzGiContextForDbDatabasePtr context = newContext(db.get());
        context->enableGsModel(true);
        // 0: one thread drawing the references as plain entity nodes.
        SbwShown s = show(context.get(), std::max(workers, 1u), workers != 0);
        ASSERT_TRUE(s.view && s.model);
        std::vector<gstest::GsPrimitive> frame = s.view->primitives();
        if (workers == 0)
        {
            one = frame;
            EXPECT_EQ(one.size(), 32u);
            continue;
        }
        expectSameFrame(one, frame);
    }
}

// A first frame of blocks "B1" to "B3", each holding a line and an insert
// of "A", whose inserts lie between inserts of "A" itself, all with one
// key: workers meet "A"'s contents at once on the references' first pass,
// and inside the recordings of the "B"s. A worker meeting them while
// another records them gives its node up and parks it instead of waiting;
// the node is updated whole when the recording ends. Each worker count
// draws the frame one thread draws, and leaves each block's tallies.
TEST_F(SharedBlockContentsWorkersThreadSafetyTest, NodesGivenUpForContentsAnotherWorkerRecordsDrawWhatOneThreadDraws)
{
    std::vector<gstest::GsPrimitive> one;
    std::vector<std::string> oneSharing;
    std::uint64_t givenUp = 0;
    const auto make = [](WzDbDatabase& db)
    {
        const WzDbObjectId a = sbwBlockA(db);
        std::vector<WzDbObjectId> bs;
        for (const char16_t* name : {u"B1", u"B2", u"B3"})
        {
            const WzDbObjectId b = sbwAddBlock(db, name);
            WzSmartPtr<WzDbLine> edge = WzDbLine::createObject();
            edge->setStartPoint(WzGePoint3d(-1, -1 - double(bs.size()), 0));
            edge->setEndPoint(WzGePoint3d(4, -1.5, 0));
            sbwAppend(b, edge.get());
            sbwInsert(b, a, WzGePoint3d(1, double(bs.size()), 0), 0.0, WzGeScale3d(1, 1, 1));
            bs.push_back(b);
        }
        for (unsigned i = 0; i < 18; ++i)
            sbwInsert(db.modelSpaceBlockId(), i % 3 == 1 ? bs[(i / 3) % 3] : a,
                      WzGePoint3d(double(i % 6) * 6 - 15, double(i / 6) * 6 - 6, 0), 0.0, WzGeScale3d(1, 1, 1));
    };
    eachWorkerCount(make, [&](std::uint32_t workers, SbwShown& s)
    {
        std::vector<gstest::GsPrimitive> frame = s.view->primitives();
        if (workers == 1)
        {
            EXPECT_EQ(s.model->givenUpCount.load(), 0u);
            one = frame;
            oneSharing = sharing(*s.model);
            ASSERT_FALSE(one.empty());
            return;
        }
        givenUp += s.model->givenUpCount.load();
        EXPECT_LE(s.model->givenUpCount.load(), s.model->parkedCount.load());
        EXPECT_EQ(sharing(*s.model), oneSharing);
        expectSameFrame(one, frame);
    });
    RecordProperty("given up", std::to_string(givenUp));
}

// A second frame after the view moved: the references keep the shared
// contents of the first frame, recorded under the old mapping and stale
// now. A worker meeting one whose contents another worker records again
// parks it and goes on; the reference is updated when the recording ends.
// Each frame is the frame one thread draws.
TEST_F(SharedBlockContentsWorkersThreadSafetyTest, ReferencesMeetingContentsAnotherWorkerRecordsAreParked)
{
    std::vector<gstest::GsPrimitive> one;
    std::uint64_t parked = 0;
    eachWorkerCount([](WzDbDatabase& db) { sbwDrawing(db, 41u); }, [&](std::uint32_t workers, SbwShown& s)
    {
        s.view->setView(WzGePoint3d(3, -2, 10), WzGePoint3d(3, -2, 0), WzGeVector3d(0, 1, 0), 30, 24);
        s.view->primitives().clear();
        s.helper->update();
        std::vector<gstest::GsPrimitive> frame = s.view->primitives();
        parked += s.model->parkedCount.load();
        if (workers == 1)
        {
            EXPECT_EQ(s.model->parkedCount.load(), 0u);
            one = frame;
            ASSERT_FALSE(one.empty());
            return;
        }
        expectSameFrame(one, frame);
    });
    RecordProperty("parked", std::to_string(parked));
}
// Seeded drawings whose regeneration by 4 workers is asked to abort at a
// seeded question, while the lists that shared recordings draw may be with
// the workers: the run ends (its waiters released; a watchdog fails the
// test otherwise), and the next full update draws the frame one thread
// draws.
TEST_F(SharedBlockContentsWorkersThreadSafetyTest, AnAbortedRunOfSharedContentsEndsAndTheNextUpdateDrawsWhatOneThreadDraws)
{
    std::vector<unsigned> seeds = {7u, 41u};
    for (unsigned seed = 3000; seeds.size() < gstest::seededCaseCount(2); ++seed) seeds.push_back(seed);
    std::uint64_t handedOut = 0;
    for (const unsigned seed : seeds)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::vector<WzDbDatabasePtr> dbs;
        std::vector<gstest::GsPrimitive> one;
        std::uint64_t questions = 0;
        for (const std::uint32_t workers : {1u, 4u})
        {
            const WzDbDatabasePtr db = newDatabase();
            ASSERT_TRUE(db);
            dbs.push_back(db);
            sbwDrawing(*db, seed);
            const WzSmartPtr<SbwAbortingContext> context = WzRxObjectImpl<SbwAbortingContext>::createObject();
            context->setDatabase(db.get(), true);
            context->enableGsModel(true);
            if (workers == 1)
            {
                SbwShown s = show(context.get(), 1);
                ASSERT_TRUE(s.view && s.model);
                one = s.view->primitives();
                questions = context->asked.load();
                ASSERT_GT(questions, 2u);
                continue;
            }
            // Anywhere but at the first and the last question of a pass.
            context->abortAt = 2 + (seed * 7919u) % (questions - 2);
            SbwWatchdog watchdog(std::chrono::seconds(60));
            SbwShown s = show(context.get(), workers);
            ASSERT_TRUE(s.view && s.model);
            EXPECT_GE(context->asked.load(), context->abortAt.load());
            handedOut += s.model->handedOutCount.load();
            context->abortAt = 0;
            s.view->primitives().clear();
            s.helper->update();
            std::vector<gstest::GsPrimitive> frame = s.view->primitives();
            expectSameFrame(one, frame);
            if (HasFailure()) return;
        }
    }
    RecordProperty("handed out", std::to_string(handedOut));
}

// Inserts carrying attributes: under workers each reference updates its
// attributes in a level of their own, taken up at the attribute section's
// start and given up at the end of the reference's recording. Every worker
// count draws the frame one thread draws, attributes included.
TEST_F(SharedBlockContentsWorkersThreadSafetyTest, AttributesOfInsertsDrawnByWorkersAreWhatOneThreadDraws)
{
    std::vector<WzDbDatabasePtr> dbs;
    std::vector<gstest::GsPrimitive> one;
    for (const std::uint32_t workers : {1u, 2u, 4u, 8u})
    {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const WzDbDatabasePtr db = newDatabase();
        ASSERT_TRUE(db);
        dbs.push_back(db);
        const WzDbObjectId tag = sbwAddBlock(*db, u"TAG");
        WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
        line->setStartPoint(WzGePoint3d(0, 0, 0));
        line->setEndPoint(WzGePoint3d(2, 1, 0));
        sbwAppend(tag, line.get());
        for (unsigned i = 0; i < 12; ++i)
        {
            WzDbBlockReferencePtr insert = WzDbBlockReference::createObject();
            insert->setBlockTableRecord(tag);
            insert->setPosition(WzGePoint3d(double(i % 4) * 6 - 9, double(i / 4) * 6 - 6, 0));
            insert->setRotation(i % 3 == 0 ? M_PI / 6 : 0.0);
            sbwAppend(db->modelSpaceBlockId(), insert.get());
            for (unsigned k = 0; k < 2; ++k)
            {
                const WzDbAttributePtr attribute = WzDbAttribute::createObject();
                attribute->setTextString(WzString(k == 0 ? u"N" : u"Q7"));
                attribute->setHeight(0.5);
                attribute->setPosition(WzGePoint3d(insert->position().x, insert->position().y - 1 - k, 0));
                insert->appendAttribute(attribute.get());
            }
        }
        const WzGiContextForDbDatabasePtr context = newContext(db.get());
        context->enableGsModel(true);
        SbwShown s = show(context.get(), workers);
        ASSERT_TRUE(s.view && s.model);
        std::vector<gstest::GsPrimitive> frame = s.view->primitives();
        if (workers == 1)
        {
            one = frame;
            // 12 lines and the attributes' text.
            ASSERT_GT(one.size(), 12u);
            continue;
        }
        expectSameFrame(one, frame);
        if (HasFailure()) return;
    }
}
}  // namespace layouttest

namespace layouttest
{
// Inserts drawing their blocks through plain lists (nested, with a node
// dropped as empty), regenerated by 2, 4 and 8 workers: each list's nodes
// are handed to the workers instead of being updated where met, their
// results reach the inserts when the workers are done, and three frames
// (the second after the view moved, the third after an entity of the
// nested block was erased and another added) are the frames one thread
// draws, primitive by primitive; each insert keeps the extents one
// thread's keeps.
class PlainBlockContentsWorkersThreadSafetyTest : public SharedBlockContentsWorkersThreadSafetyTest
{
protected:
    void SetUp() override
    {
        SharedBlockContentsWorkersThreadSafetyTest::SetUp();
        gstest::removeTestThreadPool();
        gstest::installTestThreadPool(8);
        shareContents = false;
    }
};

WzDbObjectId sbwBlockNamed(WzDbDatabase& db, const char16_t* name)
{
    WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForRead);
    return checkedCast<WzDbSymbolTable>(table.get())->getAt(WzString(name));
}


TEST_F(PlainBlockContentsWorkersThreadSafetyTest, HandedOutListsDrawWhatOneThreadDraws)
{
    std::vector<unsigned> seeds = {5u};
    for (unsigned seed = 2000; seeds.size() < gstest::seededCaseCount(1); ++seed) seeds.push_back(seed);
    std::uint64_t handedOut = 0;
    for (const unsigned seed : seeds)
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::vector<std::vector<gstest::GsPrimitive>> one;
        std::vector<std::string> oneBoxes;
        WzDbDatabase* pDb = nullptr;
        const auto make = [seed, &pDb](WzDbDatabase& db)
        {
            sbwPlainDrawing(db, seed);
            pDb = &db;
        };
        eachWorkerCount(make, [&](std::uint32_t workers, SbwShown& s)
        {
            const std::vector<std::string> boxes = pbwReferenceBoxes(*s.model);
            if (workers == 1)
                oneBoxes = boxes;
            else
                EXPECT_EQ(boxes, oneBoxes);
            std::vector<std::vector<gstest::GsPrimitive>> frames = {s.view->primitives()};
            s.view->setView(WzGePoint3d(3, -2, 10), WzGePoint3d(3, -2, 0), WzGeVector3d(0, 1, 0), 30, 24);
            s.view->primitives().clear();
            s.helper->update();
            frames.push_back(s.view->primitives());
            // Then the first entity of "P" erased and a circle added to it.
            {
                WzDbObjectPtr record = sbwBlockNamed(*pDb, u"P").openOrThrow(WzDb::kForWrite);
                WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(record.get())->newIterator();
                ASSERT_FALSE(it->done());
                ASSERT_EQ(it->objectId().openOrThrow(WzDb::kForWrite)->erase(), eOk);
                WzSmartPtr<WzDbCircle> circle = WzDbCircle::createObject();
                circle->setCenter(WzGePoint3d(1, -1, 0));
                circle->setRadius(1.5);
                checkedCast<WzDbBlockTableRecord>(record.get())->appendEntity(circle.get());
            }
            s.view->primitives().clear();
            s.view->invalidate();
            s.helper->update();
            frames.push_back(s.view->primitives());
            if (workers == 1)
            {
                EXPECT_EQ(s.model->handedOutCount.load(), 0u);
                one = frames;
                ASSERT_FALSE(one[0].empty());
                return;
            }
            auto* pDevice = dynamic_cast<WzGsBaseVectorizeDevice*>(s.device.get());
            ASSERT_TRUE(pDevice);
            EXPECT_EQ(pDevice->mtThreadCount(), workers);
            EXPECT_GT(s.model->handedOutCount.load(), 0u);
            handedOut += s.model->handedOutCount.load();
            for (std::size_t f = 0; f < frames.size(); ++f)
            {
                SCOPED_TRACE("frame " + std::to_string(f));
                expectSameFrame(one[f], frames[f]);
            }
        }, {1u, 2u, 4u, 8u});
        if (HasFailure()) return;
    }
    RecordProperty("handed out", std::to_string(handedOut));
}
}  // namespace layouttest

namespace layouttest
{
// A chain of blocks, each holding a line and an insert of the next, longer
// than the nesting drawing allows: with the lists handed to the workers the
// chain is cut where one thread cuts it.
TEST_F(PlainBlockContentsWorkersThreadSafetyTest, AChainNestedDeeperThanDrawingAllowsIsCutWhereOneThreadCutsIt)
{
    std::vector<std::vector<gstest::GsPrimitive>> one;
    const auto make = [](WzDbDatabase& db)
    {
        std::vector<WzDbObjectId> chain;
        for (int i = 0; i < 72; ++i)
        {
            const std::u16string name = u"N" + std::u16string(1, char16_t(u'0' + i / 10)) + char16_t(u'0' + i % 10);
            chain.push_back(sbwAddBlock(db, name.c_str()));
            sbwAppendLine(chain.back(), WzGePoint3d(0, 0, 0), WzGePoint3d(0.1, 0.05, 0));
        }
        for (std::size_t i = 0; i + 1 < chain.size(); ++i)
            sbwInsert(chain[i], chain[i + 1], WzGePoint3d(0.1, 0, 0), 0.0, WzGeScale3d(1, 1, 1));
        for (int i = 0; i < 4; ++i)
            sbwInsert(db.modelSpaceBlockId(), chain.front(), WzGePoint3d(-12 + 4 * i, -i, 0), 0.0,
                      WzGeScale3d(1, 1, 1));
    };
    eachWorkerCount(make, [&](std::uint32_t workers, SbwShown& s)
    {
        if (workers == 1)
        {
            one = {s.view->primitives()};
            ASSERT_FALSE(one[0].empty());
            return;
        }
        EXPECT_GT(s.model->handedOutCount.load(), 0u);
        std::vector<gstest::GsPrimitive> frame = s.view->primitives();
        EXPECT_EQ(frame.size(), one[0].size());
        expectSameFrame(one[0], frame);
    });
}
}  // namespace layouttest

namespace layouttest
{
namespace
{
// What the node of the chosen entity throws once its own update is done,
// outside the entity's drawing (as a failing index entry or metafile part
// would).
enum class NfThrow
{
    kWzError,
    kOther,
    kOutOfMemory,
};

class NfFailingNode : public WzGsEntityNode
{
public:
    NfFailingNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, bool attach, NfThrow kind)
        : WzGsEntityNode(pModel, pDrawable, attach), m_kind(kind)
    {
        ++s_alive;
    }
    ~NfFailingNode() override { --s_alive; }
    // Nodes made and not yet deleted.
    static inline std::atomic<int> s_alive{0};
    void update(WzGsUpdateContext& context, WzGsContainerNode* pParent, WzSiSpatialIndex* pIndex) override
    {
        WzGsEntityNode::update(context, pParent, pIndex);
        switch (m_kind)
        {
        case NfThrow::kWzError: throw WzError(eInvalidInput);
        case NfThrow::kOther: throw std::runtime_error("index entry");
        case NfThrow::kOutOfMemory: throw std::bad_alloc();
        }
    }

private:
    const NfThrow m_kind;
};

// A model whose nodes of the entity with the chosen handle fail their update.
class NfFailingModel : public WzGsBaseModel
{
public:
    static inline std::uint64_t s_handle = 0;
    static inline NfThrow s_kind = NfThrow::kWzError;
    WzGsNode* createNode(std::uint32_t kind, WzGiDrawable* pDrawable, bool attach) override
    {
        if (kind == kEntityNode && pDrawable && !pDrawable->id().isNull() &&
            pDrawable->id().handleRef().value() == s_handle)
            return new NfFailingNode(this, pDrawable, attach, s_kind);
        return WzGsBaseModel::createNode(kind, pDrawable, attach);
    }
};

// Block "F": five entities of five colours, the third the failing one;
// block "G": a line and an insert of "F"; the model space: three inserts
// of "F", one of "G" and a line between them. The failing entity's handle.
std::uint64_t nfDrawing(WzDbDatabase& db)
{
    const WzDbObjectId f = sbwAddBlock(db, u"F");
    std::uint64_t failing = 0;
    for (int i = 0; i < 5; ++i)
    {
        WzSmartPtr<WzDbEntity> entity;
        if (i % 2 == 0)
        {
            WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
            line->setStartPoint(WzGePoint3d(0.3 * i, -1, 0));
            line->setEndPoint(WzGePoint3d(2 - 0.2 * i, 1.5, 0));
            entity = WzSmartPtr<WzDbEntity>(line.get());
        }
        else
        {
            WzSmartPtr<WzDbCircle> circle = WzDbCircle::createObject();
            circle->setCenter(WzGePoint3d(0.5 * i, 0.25, 0));
            circle->setRadius(0.4 + 0.1 * i);
            entity = WzSmartPtr<WzDbEntity>(circle.get());
        }
        entity->setColorIndex(std::uint16_t(1 + i));
        sbwAppend(f, entity.get());
        if (i == 2) failing = entity->objectId().handleRef().value();
    }
    const WzDbObjectId g = sbwAddBlock(db, u"G");
    sbwAppendLine(g, WzGePoint3d(-3, -3, 0), WzGePoint3d(3, -2, 0));
    sbwInsert(g, f, WzGePoint3d(1, 1, 0), M_PI / 7, WzGeScale3d(1, 1, 1));
    const WzDbObjectId ms = db.modelSpaceBlockId();
    sbwInsert(ms, f, WzGePoint3d(-12, 4, 0), 0.0, WzGeScale3d(1, 1, 1));
    sbwAppendLine(ms, WzGePoint3d(-15, -10, 0), WzGePoint3d(15, -9, 0));
    sbwInsert(ms, f, WzGePoint3d(-4, -6, 0), M_PI / 3, WzGeScale3d(1, 1, 1));
    sbwInsert(ms, g, WzGePoint3d(6, 3, 0), 0.0, WzGeScale3d(1, 1, 1));
    sbwInsert(ms, f, WzGePoint3d(10, -5, 0), 0.0, WzGeScale3d(2, 1, 1));
    return failing;
}

// The drawables an update reported, each as its error code and the handle
// of the drawable (0: none), sorted; then the count.
std::vector<std::string> nfReported(const WzGsUpdateFailure& failure)
{
    std::vector<std::string> out;
    for (const auto& e : failure.firstDrawableErrors)
        out.push_back(std::to_string(e.code) + " " +
                      std::to_string(e.drawableId.isNull() ? 0 : e.drawableId.handleRef().value()));
    std::sort(out.begin(), out.end());
    out.push_back("count " + std::to_string(failure.drawableErrors));
    return out;
}
}  // namespace

// A node inside a block whose update throws outside its entity's drawing,
// in every insert of the block, regenerated by 1, 2 and 4 workers: the
// workers report what one thread reports (each insert once, with the
// error's code or as an unknown error) and draw what one thread draws, in
// two frames; out of memory leaves the update as on one thread. No node
// of the failing entity outlives the devices.
class BlockNodeFailureWorkersThreadSafetyTest : public PlainBlockContentsWorkersThreadSafetyTest
{
protected:
    void SetUp() override
    {
        PlainBlockContentsWorkersThreadSafetyTest::SetUp();
        gstest::GsRecordingDevice::s_makeModel = [] { return WzRxObjectImpl<NfFailingModel, WzGsModel>::createObject(); };
    }
    void TearDown() override
    {
        gstest::GsRecordingDevice::s_makeModel = nullptr;
        NfFailingModel::s_handle = 0;
        PlainBlockContentsWorkersThreadSafetyTest::TearDown();
    }
};

TEST_F(BlockNodeFailureWorkersThreadSafetyTest, ReportsAndDrawsWhatOneThreadDoes)
{
    const NfThrow kinds[] = {NfThrow::kWzError, NfThrow::kOther, NfThrow::kOutOfMemory};
    for (const NfThrow kind : kinds)
    {
        SCOPED_TRACE("throws " + std::to_string(int(kind)));
        NfFailingModel::s_kind = kind;
        std::vector<std::vector<std::string>> oneReported;
        std::vector<std::vector<gstest::GsPrimitive>> oneFrames;
        std::vector<std::vector<std::string>> oneBoxes;
        bool oneThrew = false;
        // Kept while the frames that name their objects are compared.
        std::vector<WzDbDatabasePtr> dbs;
        for (const std::uint32_t workers : {1u, 2u, 4u})
        {
            SCOPED_TRACE(std::to_string(workers) + " workers");
            const WzDbDatabasePtr db = newDatabase();
            ASSERT_TRUE(db);
            dbs.push_back(db);
            NfFailingModel::s_handle = nfDrawing(*db);
            const WzGiContextForDbDatabasePtr context = newContext(db.get());
            context->enableGsModel(true);
            SbwShown s;
            bool threw = false;
            try
            {
                s = show(context.get(), workers);
            }
            catch (const std::bad_alloc&)
            {
                threw = true;
            }
            if (workers == 1) oneThrew = threw;
            EXPECT_EQ(threw, oneThrew);
            EXPECT_EQ(threw, kind == NfThrow::kOutOfMemory);
            if (threw) continue;
            ASSERT_TRUE(s.view && s.model);
            auto* pDevice = dynamic_cast<WzGsBaseVectorizeDevice*>(s.device.get());
            ASSERT_TRUE(pDevice);
            std::vector<std::vector<std::string>> reported = {nfReported(pDevice->lastUpdateFailure())};
            std::vector<std::vector<gstest::GsPrimitive>> frames = {s.view->primitives()};
            std::vector<std::vector<std::string>> boxes = {pbwReferenceBoxes(*s.model)};
            s.view->setView(WzGePoint3d(2, -1, 10), WzGePoint3d(2, -1, 0), WzGeVector3d(0, 1, 0), 40, 32);
            s.view->primitives().clear();
            s.view->invalidate();
            s.helper->update();
            reported.push_back(nfReported(pDevice->lastUpdateFailure()));
            frames.push_back(s.view->primitives());
            boxes.push_back(pbwReferenceBoxes(*s.model));
            if (workers == 1)
            {
                oneReported = reported;
                oneFrames = frames;
                oneBoxes = boxes;
                ASSERT_FALSE(oneFrames[0].empty());
                continue;
            }
            EXPECT_GT(s.model->handedOutCount.load(), 0u);
            EXPECT_EQ(reported, oneReported);
            // A list cut at the failure covers what one thread's drawing of
            // the block covered before it failed.
            EXPECT_EQ(boxes, oneBoxes);
            for (std::size_t f = 0; f < frames.size(); ++f)
            {
                SCOPED_TRACE("frame " + std::to_string(f));
                expectSameFrame(oneFrames[f], frames[f]);
            }
            if (HasFailure()) return;
        }
        if (!oneThrew) EXPECT_EQ(oneReported[0].size(), 5u) << "four inserts of the block, each reported once";
        // The devices gone, no node of the failing entity is left over: one
        // whose first update failed goes with the failure.
        EXPECT_EQ(NfFailingNode::s_alive.load(), 0);
    }
}
}  // namespace layouttest
