// Inserts of one block through the recording device with block references
// given nodes of their own (device flag 0x20), once on a view that plays one
// shared recording of the block under each insert's placement and once on a
// view that records the block for every insert: both must receive the same
// primitives. Inserts differing only in position and rotation share one
// definition; a mirrored insert and one scaled otherwise get their own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbRay.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbText.h"
#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/blockref/WzGsBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/cache/blockref/WzGsMInsertBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsSharedReferenceImpl.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "geometry/spatialindex/WzSiShapes.h"
#include "gs/support/GsVectorView.h"
#include "render/layout/WzDbLayoutViews.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
namespace
{
constexpr std::uint32_t kSbcBlockReferenceNodes = 0x20;

struct SbcShown
{
    WzGsDevicePtr device;
    WzGsLayoutHelperPtr helper;
    gstest::GsVectorView* view = nullptr;
    WzGsBaseModel* model = nullptr;
};

// Vectors equal within a part of their length (an arc's normal carries the
// scale squared of the transform it passed, its start vector the scale).
bool sbcSameVector(const WzGeVector3d& a, const WzGeVector3d& b)
{
    return (a - b).length() <= 1e-9 * std::max(1.0, a.length());
}

// The attribute definition of the named block.
WzDbObjectId sbcAttributeDefinitionOf(WzDbDatabase& db, const char16_t* name)
{
    WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForRead);
    const WzDbObjectId block = checkedCast<WzDbSymbolTable>(table.get())->getAt(WzString(name));
    if (block.isNull()) return WzDbObjectId();
    WzDbObjectPtr record = block.openOrThrow(WzDb::kForRead);
    for (WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(record.get())->newIterator(); !it->done();
         it->step())
    {
        WzDbObjectPtr e = it->objectId().openOrThrow(WzDb::kForRead);
        if (dynamic_cast<const WzDbAttributeDefinition*>(e.get())) return it->objectId();
    }
    return WzDbObjectId();
}

// Why two primitives differ (empty: they do not), coordinates within tol.
std::string sbcDifference(const gstest::GsPrimitive& a, const gstest::GsPrimitive& b, double tol)
{
    if (a.kind != b.kind) return "kind " + b.kind + " instead of " + a.kind;
    if (a.points.size() != b.points.size()) return "point count";
    for (std::size_t k = 0; k < a.points.size(); ++k)
        if (a.points[k].distanceTo(b.points[k]) > tol) return "point " + std::to_string(k);
    if (std::fabs(a.radius - b.radius) > tol) return "radius";
    if (std::fabs(a.sweep - b.sweep) > 1e-9) return "sweep";
    if (!sbcSameVector(a.normal, b.normal)) return "normal";
    if (!sbcSameVector(a.startVector, b.startVector)) return "start vector";
    if (a.detail != b.detail) return "detail";
    if (a.rgb != b.rgb || a.lineweight != b.lineweight) return "traits";
    return std::string();
}

void sbcExpectSame(const std::vector<gstest::GsPrimitive>& expected, const std::vector<gstest::GsPrimitive>& actual)
{
    ASSERT_EQ(actual.size(), expected.size());
    ASSERT_FALSE(expected.empty());
    WzGeExtents3d box;
    for (const gstest::GsPrimitive& p : expected)
        for (const WzGePoint3d& q : p.points) box.addPoint(q);
    const double tol = 1e-9 * std::max(1.0, box.maxPoint().distanceTo(box.minPoint()));
    std::size_t differing = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        const std::string why = sbcDifference(expected[i], actual[i], tol);
        if (!why.empty() && ++differing <= 3) ADD_FAILURE() << "primitive " << i << " (" << expected[i].kind << "): " << why;
    }
    EXPECT_EQ(differing, 0u);
}

struct SbcInsert
{
    const char* what;
    WzGePoint3d position;
    double rotation;
    WzGeScale3d scale;
    int definition;  // the definition it draws (inserts of one number share it)
};

// Inserts of the block in the model space.
void sbcInsertInModelSpace(WzDbDatabase& db, WzDbObjectId block, const std::vector<SbcInsert>& inserts)
{
    WzDbObjectPtr space = db.modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
    for (const SbcInsert& i : inserts)
    {
        WzDbBlockReferencePtr insert = WzDbBlockReference::createObject();
        insert->setBlockTableRecord(block);
        insert->setPosition(i.position);
        insert->setRotation(i.rotation);
        insert->setScaleFactors(i.scale);
        checkedCast<WzDbBlockTableRecord>(space.get())->appendEntity(insert.get());
    }
}

// The block "S" (a line, a circle, an arc and a text) and its inserts.
void sbcDrawing(WzDbDatabase& db, const std::vector<SbcInsert>& inserts)
{
    WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForWrite);
    WzSmartPtr<WzDbBlockTableRecord> record = WzDbBlockTableRecord::createObject();
    record->setName(WzString(u"S"));
    const WzDbObjectId block = checkedCast<WzDbSymbolTable>(table.get())->add(record.get());
    WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
    line->setStartPoint(WzGePoint3d(0.25, 0.1, 0));
    line->setEndPoint(WzGePoint3d(3, 1.3, 0));
    record->appendEntity(line.get());
    WzSmartPtr<WzDbCircle> circle = WzDbCircle::createObject();
    circle->setCenter(WzGePoint3d(1, 1, 0));
    circle->setRadius(0.5);
    record->appendEntity(circle.get());
    WzSmartPtr<WzDbArc> arc = WzDbArc::createObject();
    arc->setCenter(WzGePoint3d(2, -0.5, 0));
    arc->setRadius(1.25);
    arc->setStartAngle(0.4);
    arc->setEndAngle(3.6);
    record->appendEntity(arc.get());
    WzSmartPtr<WzDbText> text = WzDbText::createObject();
    text->setPosition(WzGePoint3d(0.5, 1.75, 0));
    text->setHeight(0.4);
    text->setTextString(WzString(u"Sk"));
    record->appendEntity(text.get());
    sbcInsertInModelSpace(db, block, inserts);
}
}  // namespace

class SharedBlockContentsTest : public VectorViewsTest<LayoutHelperTest>
{
protected:
    // The active layout on a fresh device keeping display lists, block
    // references with nodes of their own, sharing or not; one frame drawn
    // after each view was prepared.
    SbcShown show(WzGiContext* pContext, bool sharing,
                  const std::function<void(gstest::GsVectorView&, std::uint32_t)>& prepare = {})
    {
        SbcShown s;
        s.device = newDevice(pContext);
        if (auto* d = dynamic_cast<WzGsBaseVectorizeDevice*>(s.device.get())) d->setFlags(d->flags() | kSbcBlockReferenceNodes);
        s.helper = buildActiveLayoutViews(s.device.get(), pContext);
        if (!s.helper) return s;
        for (std::uint32_t i = 0; i < s.device->numViews(); ++i)
            if (auto* v = dynamic_cast<gstest::GsVectorView*>(s.device->viewAt(i)))
            {
                v->displayLists = true;
                v->sharedReferences = sharing;
            }
        s.helper->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        s.view = dynamic_cast<gstest::GsVectorView*>(s.device->viewAt(0));
        if (s.view && !s.view->drawables().empty()) s.model = s.view->drawables()[0].model.get();
        if (!s.view) return s;
        s.view->setView(WzGePoint3d(8, 2, 10), WzGePoint3d(8, 2, 0), WzGeVector3d(0, 1, 0), 50, 40);
        if (prepare)
            for (std::uint32_t i = 0; i < s.device->numViews(); ++i)
                if (auto* v = dynamic_cast<gstest::GsVectorView*>(s.device->viewAt(i))) prepare(*v, i);
        frame(s);
        return s;
    }
    static void frame(SbcShown& s)
    {
        s.view->primitives().clear();
        s.view->invalidate();
        s.helper->update();
    }
    // A frame of every view of the device.
    static void frameAll(SbcShown& s)
    {
        for (std::uint32_t i = 0; i < s.device->numViews(); ++i)
            if (auto* v = dynamic_cast<gstest::GsVectorView*>(s.device->viewAt(i)))
            {
                v->primitives().clear();
                v->invalidate();
            }
        s.helper->update();
    }
    // Every view of the device sharing received what the same view of the
    // other received.
    static void expectSameViews(SbcShown& alone, SbcShown& shared)
    {
        ASSERT_EQ(alone.device->numViews(), shared.device->numViews());
        for (std::uint32_t i = 0; i < alone.device->numViews(); ++i)
        {
            SCOPED_TRACE("view " + std::to_string(i));
            auto* a = dynamic_cast<gstest::GsVectorView*>(alone.device->viewAt(i));
            auto* b = dynamic_cast<gstest::GsVectorView*>(shared.device->viewAt(i));
            ASSERT_TRUE(a && b);
            sbcExpectSame(a->primitives(), b->primitives());
        }
    }
    // Two databases made alike by drawing (given the database's number),
    // each with a context keeping its graphics model: the drawables keep the
    // nodes made for them, so each device draws a database of its own.
    struct SbcPair
    {
        WzDbDatabasePtr dbs[2];
        WzGiContextForDbDatabasePtr contexts[2];
    };
    SbcPair pairOf(const std::function<void(WzDbDatabase&, int)>& drawing)
    {
        SbcPair p;
        for (int k = 0; k < 2; ++k)
        {
            p.dbs[k] = newDatabase();
            if (!p.dbs[k]) return SbcPair();
            drawing(*p.dbs[k], k);
            p.contexts[k] = newContext(p.dbs[k].get());
            p.contexts[k]->enableGsModel(true);
        }
        return p;
    }
    // A change to the layer named in both databases, each device's model
    // told of it (these databases tell no model of their changes).
    void changeLayerOfBoth(const SbcPair& pair, SbcShown& alone, SbcShown& shared, const char16_t* name,
                           const std::function<void(WzDbLayerTableRecord&)>& apply)
    {
        for (int k = 0; k < 2; ++k)
        {
            WzDbObjectPtr table = pair.dbs[k]->layerTableId().openOrThrow(WzDb::kForRead);
            const WzDbObjectId id = checkedCast<WzDbSymbolTable>(table.get())->getAt(WzString(name));
            ASSERT_FALSE(id.isNull());
            WzDbObjectPtr layer = id.openOrThrow(WzDb::kForWrite);
            apply(*checkedCast<WzDbLayerTableRecord>(layer.get()));
            (k == 0 ? alone : shared).model->onModified(layer.get(), nullptr);
        }
    }
    const WzGsBlockNode* blockNode(const WzGsBaseModel& model) const
    {
        for (const WzGsNode* p = model.firstNode(WzGsNode::kBlockNode); p; p = p->nextNode())
            if (const auto* b = dynamic_cast<const WzGsBlockNode*>(p); b && !b->references().empty()) return b;
        return nullptr;
    }
};

// Positions and rotations that expose a placement applied in the wrong
// order or about the wrong point: rotations off the axes, one past 180
// degrees, a mirror turned, a scale that is not uniform.
TEST_F(SharedBlockContentsTest, InsertsOfOneKeyShareOneRecordingAndDrawWhatEachDrawsAlone)
{
    const std::vector<SbcInsert> inserts = {
        {"plain", {10, 0, 0}, 0.0, {1, 1, 1}, 0},
        {"30 degrees", {20.5, 5.25, 0}, M_PI / 6, {1, 1, 1}, 0},
        {"90 degrees", {-7, 3, 0}, M_PI / 2, {1, 1, 1}, 0},
        {"200 degrees", {5, -9, 0.5}, 200.0 * M_PI / 180.0, {1, 1, 1}, 0},
        {"mirrored", {0, 12, 0}, 0.0, {-1, 1, 1}, 1},
        {"mirrored, 45 degrees", {14, 12, 0}, M_PI / 4, {-1, 1, 1}, 1},
        {"twice as wide", {-12, -6, 0}, 0.3, {2, 1, 1}, 2},
        {"twice as wide within 1e-11", {-2, -14, 0}, 1.1, {2 + 1e-11, 1, 1}, 2},
    };
    // The drawables keep the nodes made for them: each device draws a
    // database of its own, made alike.
    const WzDbDatabasePtr dbs[2] = {newDatabase(), newDatabase()};
    ASSERT_TRUE(dbs[0] && dbs[1]);
    for (const auto& db : dbs) sbcDrawing(*db, inserts);
    const WzGiContextForDbDatabasePtr contexts[2] = {newContext(dbs[0].get()), newContext(dbs[1].get())};
    for (const auto& c : contexts) c->enableGsModel(true);
    SbcShown alone = show(contexts[0].get(), false);
    ASSERT_TRUE(alone.model);
    SbcShown shared = show(contexts[1].get(), true);
    ASSERT_TRUE(shared.model);
    sbcExpectSame(alone.view->primitives(), shared.view->primitives());

    const WzGsBlockNode* pBlock = blockNode(*shared.model);
    ASSERT_TRUE(pBlock);
    ASSERT_EQ(pBlock->references().size(), inserts.size());
    EXPECT_EQ(pBlock->sharingDisabled(), 0u);
    EXPECT_EQ(pBlock->definitions().size(), 3u);
    // Which inserts share: the same definition exactly where the table
    // gives the same number.
    std::vector<std::pair<int, const WzGsSharedRefDefinition*>> drawn;
    for (const WzGsBlockReferenceNode* p : pBlock->references())
    {
        const auto* pShared = dynamic_cast<const WzGsSharedReferenceImpl*>(p->impl());
        ASSERT_TRUE(pShared) << "an insert drawn plain";
        const WzDbObjectPtr object = p->persistentId().openOrThrow(WzDb::kForRead);
        const auto* pInsert = checkedCast<WzDbBlockReference>(object.get()).get();
        const auto it = std::find_if(inserts.begin(), inserts.end(), [&](const SbcInsert& i)
                                     { return pInsert->position().isEqualTo(i.position); });
        ASSERT_NE(it, inserts.end());
        drawn.emplace_back(it->definition, pShared->definition());
    }
    for (const auto& a : drawn)
        for (const auto& b : drawn) EXPECT_EQ(a.first == b.first, a.second == b.second);
    // The block's four entities were recorded once per definition instead
    // of once per insert.
    EXPECT_EQ(alone.model->recordingCount - shared.model->recordingCount, (inserts.size() - 3) * 4);
}

// An unchanged second frame records nothing again; a new mapping of the view
// to the device makes every definition record its content again, once.
TEST_F(SharedBlockContentsTest, AFrameAfterAZoomPlaysRecordingsMadeForTheNewMapping)
{
    const std::vector<SbcInsert> inserts = {
        {"plain", {10, 0, 0}, 0.0, {1, 1, 1}, 0},
        {"70 degrees", {3, 7, 0}, 70.0 * M_PI / 180.0, {1, 1, 1}, 0},
        {"mirrored", {-5, -4, 0}, 2.0, {-1, 1, 1}, 1},
    };
    // The drawables keep the nodes made for them: each device draws a
    // database of its own, made alike.
    const WzDbDatabasePtr dbs[2] = {newDatabase(), newDatabase()};
    ASSERT_TRUE(dbs[0] && dbs[1]);
    for (const auto& db : dbs) sbcDrawing(*db, inserts);
    const WzGiContextForDbDatabasePtr contexts[2] = {newContext(dbs[0].get()), newContext(dbs[1].get())};
    for (const auto& c : contexts) c->enableGsModel(true);
    SbcShown alone = show(contexts[0].get(), false);
    SbcShown shared = show(contexts[1].get(), true);
    ASSERT_TRUE(alone.model && shared.model);
    const std::vector<gstest::GsPrimitive> first = shared.view->primitives();
    const std::uint64_t recorded = shared.model->recordingCount;
    frame(shared);
    EXPECT_EQ(shared.model->recordingCount, recorded);
    sbcExpectSame(first, shared.view->primitives());

    for (SbcShown* s : {&alone, &shared})
    {
        s->view->setView(WzGePoint3d(1, 3, 10), WzGePoint3d(1, 3, 0), WzGeVector3d(0.6, 0.8, 0), 23, 18);
        frame(*s);
    }
    sbcExpectSame(alone.view->primitives(), shared.view->primitives());
    const WzGsBlockNode* pBlock = blockNode(*shared.model);
    ASSERT_TRUE(pBlock);
    EXPECT_EQ(pBlock->definitions().size(), 2u);

    // An insert moved and turned draws where it now stands.
    for (const auto& db : dbs)
    {
        WzDbObjectPtr space = db->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
        const WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(space.get())->newIterator();
        ASSERT_TRUE(it && !it->done());
        WzDbObjectPtr first = it->entity(WzDb::kForWrite);
        ASSERT_TRUE(first);
        auto* pInsert = checkedCast<WzDbBlockReference>(first.get()).get();
        pInsert->setPosition(WzGePoint3d(-3, 8, 0));
        pInsert->setRotation(2.5);
    }
    frame(alone);
    frame(shared);
    sbcExpectSame(alone.view->primitives(), shared.view->primitives());
}

// An entity that draws nothing keeps no node in the contents once the last
// viewport showing them is drawn; one on a frozen layer keeps its node (it
// draws again when the layer is thawed), and the image does not change.
TEST_F(SharedBlockContentsTest, ContentsKeepNoNodeOfAnEntityThatDrawsNothing)
{
    const auto drawing = [](WzDbDatabase& db, bool constant)
    {
        WzDbObjectPtr layers = db.layerTableId().openOrThrow(WzDb::kForWrite);
        WzSmartPtr<WzDbLayerTableRecord> frozen = WzDbLayerTableRecord::createObject();
        frozen->setName(WzString(u"F"));
        frozen->setIsFrozen(true);
        const WzDbObjectId frozenId = checkedCast<WzDbSymbolTable>(layers.get())->add(frozen.get());
        WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForWrite);
        WzSmartPtr<WzDbBlockTableRecord> record = WzDbBlockTableRecord::createObject();
        record->setName(WzString(u"E"));
        const WzDbObjectId block = checkedCast<WzDbSymbolTable>(table.get())->add(record.get());
        WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
        line->setEndPoint(WzGePoint3d(2, 1, 0));
        record->appendEntity(line.get());
        // Not constant: an insert shows its attribute, not the definition;
        // constant, the definition draws in the block.
        WzSmartPtr<WzDbAttributeDefinition> nothing = WzDbAttributeDefinition::createObject();
        nothing->setHeight(1);
        nothing->setTag(WzString(u"T"));
        nothing->setTextString(WzString(u"AB"));
        nothing->setConstant(constant);
        record->appendEntity(nothing.get());
        WzSmartPtr<WzDbCircle> hidden = WzDbCircle::createObject();
        hidden->setRadius(3);
        record->appendEntity(hidden.get());
        hidden->setLayer(frozenId);
        WzDbObjectPtr space = db.modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        for (const double x : {0.0, 6.0})
        {
            WzDbBlockReferencePtr insert = WzDbBlockReference::createObject();
            insert->setBlockTableRecord(block);
            insert->setPosition(WzGePoint3d(x, 1, 0));
            insert->setRotation(0.4 * x);
            checkedCast<WzDbBlockTableRecord>(space.get())->appendEntity(insert.get());
        }
    };
    const WzDbDatabasePtr dbs[2] = {newDatabase(), newDatabase()};
    ASSERT_TRUE(dbs[0] && dbs[1]);
    for (const auto& db : dbs) drawing(*db, false);
    const WzGiContextForDbDatabasePtr contexts[2] = {newContext(dbs[0].get()), newContext(dbs[1].get())};
    for (const auto& c : contexts) c->enableGsModel(true);
    std::vector<gstest::GsPrimitive> images[2];
    for (const bool sharing : {false, true})
    {
        SCOPED_TRACE(sharing);
        SbcShown s = show(contexts[sharing ? 1 : 0].get(), sharing);
        ASSERT_TRUE(s.model);
        ASSERT_FALSE(s.view->primitives().empty());
        const WzGsBlockNode* pBlock = blockNode(*s.model);
        ASSERT_TRUE(pBlock);
        ASSERT_EQ(pBlock->references().size(), 2u);
        for (const WzGsBlockReferenceNode* p : pBlock->references())
        {
            std::vector<const WzGiDrawable*> listed;
            for (const WzGsEntityNode* q = p->firstContentNode(); q && listed.size() < 10; q = q->nextEntity(0))
                listed.push_back(q->underlyingDrawable().get());
            ASSERT_EQ(listed.size(), 2u);  // the line and the frozen circle
        }
        // A second frame walks the block again only where it must: the
        // same primitives.
        const std::vector<gstest::GsPrimitive> first = s.view->primitives();
        frame(s);
        sbcExpectSame(first, s.view->primitives());
        images[sharing] = first;
    }
    // An entity that drew and now draws nothing: its node, met again where
    // the block draws it, goes in the last viewport's pass, and the image is
    // the one of the drawing where it never drew.
    for (const bool sharing : {false, true})
    {
        SCOPED_TRACE(sharing);
        const WzDbDatabasePtr db = newDatabase();
        ASSERT_TRUE(db);
        drawing(*db, true);
        const WzGiContextForDbDatabasePtr context = newContext(db.get());
        context->enableGsModel(true);
        SbcShown s = show(context.get(), sharing);
        ASSERT_TRUE(s.model);
        const WzGsBlockNode* pBlock = blockNode(*s.model);
        ASSERT_TRUE(pBlock);
        const auto expectListed = [pBlock](std::size_t expected)
        {
            for (const WzGsBlockReferenceNode* p : pBlock->references())
            {
                std::size_t listed = 0;
                for (const WzGsEntityNode* q = p->firstContentNode(); q && listed < 10; q = q->nextEntity(0)) ++listed;
                EXPECT_EQ(listed, expected);
            }
        };
        expectListed(3u);
        EXPECT_GT(s.view->primitives().size(), images[sharing].size());
        {
            const WzDbObjectId definitionId = sbcAttributeDefinitionOf(*db, u"E");
            ASSERT_FALSE(definitionId.isNull());
            WzDbObjectPtr p = definitionId.openOrThrow(WzDb::kForWrite);
            checkedCast<WzDbAttributeDefinition>(p.get())->setConstant(false);
            // This database tells no model of its changes: told here.
            WzDbObjectPtr record = p->ownerId().openOrThrow(WzDb::kForRead);
            s.model->onModified(record.get(), nullptr);
        }
        frame(s);
        expectListed(2u);
        sbcExpectSame(images[sharing], s.view->primitives());
    }
}

// A layer changed between frames: the colour of a layer the block's
// entities lie on, that layer frozen and thawed, the colour of the inserts'
// own layer (which by-layer entities on layer 0 take). The shared device
// draws again what the plain device draws; a content that used the layer is
// not played again as it was recorded.
TEST_F(SharedBlockContentsTest, ALayerChangedBetweenFramesDrawsWhatThePlainInsertsDraw)
{
    const auto drawing = [](WzDbDatabase& db, int)
    {
        WzDbObjectPtr layers = db.layerTableId().openOrThrow(WzDb::kForWrite);
        WzDbObjectId ids[2];
        for (int k = 0; k < 2; ++k)
        {
            WzSmartPtr<WzDbLayerTableRecord> layer = WzDbLayerTableRecord::createObject();
            layer->setName(WzString(k == 0 ? u"Content" : u"Inserts"));
            WzCmColor c;
            c.setColorIndex(k == 0 ? 1 : 3);
            layer->setColor(c);
            ids[k] = checkedCast<WzDbSymbolTable>(layers.get())->add(layer.get());
        }
        WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForWrite);
        WzSmartPtr<WzDbBlockTableRecord> record = WzDbBlockTableRecord::createObject();
        record->setName(WzString(u"L"));
        const WzDbObjectId block = checkedCast<WzDbSymbolTable>(table.get())->add(record.get());
        WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
        line->setStartPoint(WzGePoint3d(0.25, 0.1, 0));
        line->setEndPoint(WzGePoint3d(3, 1.3, 0));
        record->appendEntity(line.get());
        line->setLayer(ids[0]);
        WzSmartPtr<WzDbCircle> circle = WzDbCircle::createObject();
        circle->setCenter(WzGePoint3d(1, 1, 0));
        circle->setRadius(0.5);
        record->appendEntity(circle.get());  // on layer 0, by layer
        WzDbObjectPtr space = db.modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        for (const double x : {2.0, 9.0})
        {
            WzDbBlockReferencePtr insert = WzDbBlockReference::createObject();
            insert->setBlockTableRecord(block);
            insert->setPosition(WzGePoint3d(x, 1, 0));
            insert->setRotation(0.3 * x);
            checkedCast<WzDbBlockTableRecord>(space.get())->appendEntity(insert.get());
            insert->setLayer(ids[1]);
        }
    };
    SbcPair pair = pairOf(drawing);
    ASSERT_TRUE(pair.dbs[0] && pair.dbs[1]);
    SbcShown alone = show(pair.contexts[0].get(), false);
    SbcShown shared = show(pair.contexts[1].get(), true);
    ASSERT_TRUE(alone.model && shared.model);
    sbcExpectSame(alone.view->primitives(), shared.view->primitives());
    const WzGsBlockNode* pBlock = blockNode(*shared.model);
    ASSERT_TRUE(pBlock);
    ASSERT_EQ(pBlock->definitions().size(), 1u);

    struct Change
    {
        const char* what;
        const char16_t* layer;
        std::function<void(WzDbLayerTableRecord&)> apply;
    };
    const auto colour = [](std::uint16_t index)
    {
        return [index](WzDbLayerTableRecord& l)
        {
            WzCmColor c;
            c.setColorIndex(index);
            l.setColor(c);
        };
    };
    const Change changes[] = {
        {"content layer's colour", u"Content", colour(5)},
        {"inserts' layer colour", u"Inserts", colour(6)},
        {"content layer frozen", u"Content", [](WzDbLayerTableRecord& l) { l.setIsFrozen(true); }},
        {"content layer thawed", u"Content", [](WzDbLayerTableRecord& l) { l.setIsFrozen(false); }},
    };
    for (const Change& c : changes)
    {
        SCOPED_TRACE(c.what);
        const std::vector<gstest::GsPrimitive> before = alone.view->primitives();
        changeLayerOfBoth(pair, alone, shared, c.layer, c.apply);
        if (HasFatalFailure()) return;
        frame(alone);
        frame(shared);
        sbcExpectSame(alone.view->primitives(), shared.view->primitives());
        // The change shows (the plain device is not simply unchanged).
        bool changed = before.size() != alone.view->primitives().size();
        for (std::size_t i = 0; !changed && i < before.size(); ++i)
            changed = before[i].rgb != alone.view->primitives()[i].rgb;
        EXPECT_TRUE(changed);
    }
}

// A construction line is recorded cut to the view where it stands: a block
// holding one cannot be played under another placement, and its inserts
// draw their own contents.
TEST_F(SharedBlockContentsTest, ABlockWithAConstructionLineIsNotShared)
{
    const auto drawing = [](WzDbDatabase& db)
    {
        WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForWrite);
        WzSmartPtr<WzDbBlockTableRecord> record = WzDbBlockTableRecord::createObject();
        record->setName(WzString(u"X"));
        const WzDbObjectId block = checkedCast<WzDbSymbolTable>(table.get())->add(record.get());
        WzSmartPtr<WzDbXline> x = WzDbXline::createObject();
        x->setBasePoint(WzGePoint3d(0.5, 0, 0));
        x->setUnitDir(WzGeVector3d(1, 0.3, 0).normal());
        record->appendEntity(x.get());
        WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
        line->setEndPoint(WzGePoint3d(1, 2, 0));
        record->appendEntity(line.get());
        WzDbObjectPtr space = db.modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        for (const double x0 : {-6.0, 4.0, 9.0})
        {
            WzDbBlockReferencePtr insert = WzDbBlockReference::createObject();
            insert->setBlockTableRecord(block);
            insert->setPosition(WzGePoint3d(x0, 0.5 * x0, 0));
            insert->setRotation(0.2 * x0);
            checkedCast<WzDbBlockTableRecord>(space.get())->appendEntity(insert.get());
        }
    };
    const WzDbDatabasePtr dbs[2] = {newDatabase(), newDatabase()};
    ASSERT_TRUE(dbs[0] && dbs[1]);
    for (const auto& db : dbs) drawing(*db);
    const WzGiContextForDbDatabasePtr contexts[2] = {newContext(dbs[0].get()), newContext(dbs[1].get())};
    for (const auto& c : contexts) c->enableGsModel(true);
    SbcShown alone = show(contexts[0].get(), false);
    SbcShown shared = show(contexts[1].get(), true);
    ASSERT_TRUE(alone.model && shared.model);
    sbcExpectSame(alone.view->primitives(), shared.view->primitives());
    const WzGsBlockNode* pBlock = blockNode(*shared.model);
    ASSERT_TRUE(pBlock);
    for (const WzGsBlockReferenceNode* p : pBlock->references())
        EXPECT_FALSE(p->impl() && p->impl()->isSharedReference());
    EXPECT_TRUE(pBlock->definitions().empty());
}
// A view that turns perspective after the first frame may no longer play
// a shared recording; the other views of the device (regenerated before
// any is shown) must keep theirs. Every view draws what the same view
// draws without sharing, frame after frame, with one view and with two.
TEST_F(SharedBlockContentsTest, AViewTurnedPerspectiveDrawsPlainWhileTheOthersKeepSharing)
{
    const std::vector<SbcInsert> inserts = {
        {"plain", {10, 0, 0}, 0.0, {1, 1, 1}, 0},
        {"35 degrees", {2.5, 6.75, 0.5}, 35.0 * M_PI / 180.0, {1, 1, 1}, 0},
        {"250 degrees", {-6, -3, 0}, 250.0 * M_PI / 180.0, {1, 1, 1}, 0},
    };
    for (const std::uint32_t viewCount : {1u, 2u})
    {
        SCOPED_TRACE(std::to_string(viewCount) + " views");
        const WzDbDatabasePtr dbs[2] = {newDatabase(), newDatabase()};
        ASSERT_TRUE(dbs[0] && dbs[1]);
        for (const auto& db : dbs)
        {
            sbcDrawing(*db, inserts);
            if (viewCount == 2) addViewportRecord(db.get(), u"*Active", 4.0, 1.0, 30.0);
        }
        const WzGiContextForDbDatabasePtr contexts[2] = {newContext(dbs[0].get()), newContext(dbs[1].get())};
        for (const auto& c : contexts) c->enableGsModel(true);
        SbcShown alone = show(contexts[0].get(), false);
        SbcShown shared = show(contexts[1].get(), true);
        ASSERT_TRUE(alone.model && shared.model);
        ASSERT_EQ(shared.device->numViews(), viewCount);
        ASSERT_EQ(alone.device->numViews(), viewCount);
        const auto views = [](SbcShown& s)
        {
            std::vector<gstest::GsVectorView*> v;
            for (std::uint32_t i = 0; i < s.device->numViews(); ++i)
                v.push_back(dynamic_cast<gstest::GsVectorView*>(s.device->viewAt(i)));
            return v;
        };
        const std::vector<gstest::GsVectorView*> plainViews = views(alone), sharedViews = views(shared);
        const auto drawBoth = [&]
        {
            for (SbcShown* s : {&alone, &shared})
            {
                for (gstest::GsVectorView* v : views(*s))
                {
                    ASSERT_TRUE(v);
                    v->primitives().clear();
                    v->invalidate();
                }
                s->helper->update();
            }
        };
        drawBoth();
        const WzGsBlockNode* pBlock = blockNode(*shared.model);
        ASSERT_TRUE(pBlock);
        ASSERT_FALSE(pBlock->definitions().empty()) << "nothing shared to begin with";
        // The last view turns perspective; frames after it change nothing.
        for (SbcShown* s : {&alone, &shared})
            views(*s).back()->setView(WzGePoint3d(-9, -14, 12), WzGePoint3d(3, 1, 0), WzGeVector3d(0, 0, 1), 20, 15, 1);
        for (int f = 0; f < 3; ++f)
        {
            SCOPED_TRACE("frame " + std::to_string(f));
            drawBoth();
            for (std::uint32_t i = 0; i < viewCount; ++i)
            {
                SCOPED_TRACE("view " + std::to_string(i));
                sbcExpectSame(plainViews[i]->primitives(), sharedViews[i]->primitives());
            }
        }
        // A view still parallel keeps playing the shared recordings.
        if (viewCount == 2)
        {
            for (const WzGsBlockReferenceNode* p : pBlock->references())
                EXPECT_TRUE(p->impl() && p->impl()->isSharedReference());
        }
    }
}

// A view whose pass finds the shared contents depending on where they stand
// (a construction line it shows and the view drawn before it freezes) turns
// every insert of the block plain. The view drawn before it in the same
// pass, regenerated before either is shown, keeps what it recorded.
TEST_F(SharedBlockContentsTest, AViewDrawnBeforeAnotherTurnsTheContentsPlainKeepsShowingThem)
{
    const std::vector<SbcInsert> inserts = {
        {"plain", {10, 0, 0}, 0.0, {1, 1, 1}, 0},
        {"35 degrees", {2.5, 6.75, 0.5}, 35.0 * M_PI / 180.0, {1, 1, 1}, 0},
    };
    WzDbObjectId frozen[2];
    const SbcPair pair = pairOf([&](WzDbDatabase& db, int k)
    {
        sbcDrawing(db, inserts);
        addViewportRecord(&db, u"*Active", 4.0, 1.0, 30.0);
        WzDbObjectPtr layers = db.layerTableId().openOrThrow(WzDb::kForWrite);
        WzSmartPtr<WzDbLayerTableRecord> layer = WzDbLayerTableRecord::createObject();
        layer->setName(WzString(u"XL"));
        frozen[k] = checkedCast<WzDbSymbolTable>(layers.get())->add(layer.get());
        WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForRead);
        const WzDbObjectId block = checkedCast<WzDbSymbolTable>(table.get())->getAt(WzString(u"S"));
        WzDbObjectPtr record = block.openOrThrow(WzDb::kForWrite);
        WzSmartPtr<WzDbXline> x = WzDbXline::createObject();
        x->setBasePoint(WzGePoint3d(0.5, 0, 0));
        x->setUnitDir(WzGeVector3d(1, 0.3, 0).normal());
        checkedCast<WzDbBlockTableRecord>(record.get())->appendEntity(x.get());
        x->setLayer(frozen[k]);
    });
    ASSERT_TRUE(pair.contexts[0] && pair.contexts[1]);
    // The first view freezes the line's layer: it plays the shared recording.
    const auto freezeInFirst = [&](int k)
    {
        return [&frozen, k](gstest::GsVectorView& v, std::uint32_t i)
        {
            if (i == 0) v.freezeLayer(frozen[k]);
        };
    };
    SbcShown alone = show(pair.contexts[0].get(), false, freezeInFirst(0));
    SbcShown shared = show(pair.contexts[1].get(), true, freezeInFirst(1));
    ASSERT_TRUE(alone.model && shared.model);
    ASSERT_EQ(shared.device->numViews(), 2u);
    expectSameViews(alone, shared);
    frameAll(alone);
    frameAll(shared);
    expectSameViews(alone, shared);
    const WzGsBlockNode* pBlock = blockNode(*shared.model);
    ASSERT_TRUE(pBlock);
    EXPECT_NE(pBlock->sharingDisabled(), 0u);
    // A spatial query below the marker reaches what each view keeps: the
    // first view's shared contents as well as the plain list of the other.
    struct Seen : WzSiVisitor
    {
        void visit(WzSiEntity* p, bool) override { got.insert(static_cast<WzGsEntityNode*>(p)); }
        std::set<WzGsEntityNode*> got;
    };
    for (WzGsBlockReferenceNode* p : pBlock->references())
    {
        EXPECT_FALSE(p->impl() && p->impl()->isSharedReference());
        Seen seen;
        p->spatialQueryNested(WzSi::overallSpace(), WzGeTolerance(1e-10, 1e-10), seen);
        for (std::uint32_t i = 0; i < 2; ++i)
        {
            const auto* pView = dynamic_cast<const WzGsViewImpl*>(shared.device->viewAt(i));
            ASSERT_TRUE(pView);
            const WzGsBlockReferenceNodeImpl* pContents = p->contentsFor(pView);
            ASSERT_TRUE(pContents && pContents->firstEntity());
            EXPECT_EQ(pContents->isSharedReference(), i == 0);
            std::size_t listed = 0;
            for (WzGsEntityNode* n = pContents->firstEntity(); n; n = n->nextEntity(0), ++listed)
                EXPECT_TRUE(seen.got.count(n)) << "view " << i << " node " << listed;
            EXPECT_GT(listed, 0u);
        }
    }
}

// An array insert, turned, of the block: a view that plays recordings under
// a placement draws its first cell once and repeats it at the other cells;
// one turned perspective keeps every cell while the other view, drawn in
// the same pass, keeps repeating. Both draw what cells recorded each draw.
TEST_F(SharedBlockContentsTest, AnArrayInsertRepeatsItsFirstCellWhereAViewReplaysUnderAPlacement)
{
    const SbcPair pair = pairOf([this](WzDbDatabase& db, int)
    {
        sbcDrawing(db, {});
        addViewportRecord(&db, u"*Active", 4.0, 1.0, 30.0);
        WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForRead);
        const WzDbObjectId block = checkedCast<WzDbSymbolTable>(table.get())->getAt(WzString(u"S"));
        WzDbObjectPtr space = db.modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        WzDbMInsertBlockPtr array = WzDbMInsertBlock::createObject();
        array->setBlockTableRecord(block);
        array->setPosition(WzGePoint3d(-4, -3, 0.25));
        array->setRotation(0.35);
        array->setColumns(3);
        array->setRows(2);
        array->setColumnSpacing(4.5);
        array->setRowSpacing(-3.25);
        checkedCast<WzDbBlockTableRecord>(space.get())->appendEntity(array.get());
    });
    ASSERT_TRUE(pair.contexts[0] && pair.contexts[1]);
    // Without placements every cell is recorded where it stands.
    SbcShown cells = show(pair.contexts[0].get(), false);
    SbcShown repeated = show(pair.contexts[1].get(), true);
    ASSERT_TRUE(cells.model && repeated.model);
    ASSERT_EQ(repeated.device->numViews(), 2u);
    const auto arrayNode = [](const WzGsBaseModel& model) -> const WzGsMInsertBlockNode*
    {
        for (const WzGsNode* p = model.firstNode(WzGsNode::kBlockNode); p; p = p->nextNode())
            if (const auto* b = dynamic_cast<const WzGsBlockNode*>(p))
                for (const WzGsBlockReferenceNode* r : b->references())
                    if (const auto* m = dynamic_cast<const WzGsMInsertBlockNode*>(r)) return m;
        return nullptr;
    };
    frameAll(cells);
    frameAll(repeated);
    expectSameViews(cells, repeated);
    const WzGsMInsertBlockNode* pCells = arrayNode(*cells.model);
    const WzGsMInsertBlockNode* pRepeated = arrayNode(*repeated.model);
    ASSERT_TRUE(pCells && pRepeated);
    EXPECT_TRUE(pCells->perCell());
    EXPECT_FALSE(pRepeated->perCell());
    EXPECT_EQ(pRepeated->cellLayout().cellCount(), 6);
    // In each of the two views the block's four entities were recorded
    // once instead of six times.
    EXPECT_EQ(cells.model->recordingCount - repeated.model->recordingCount, 2u * 5u * 4u);

    for (SbcShown* s : {&cells, &repeated})
        dynamic_cast<gstest::GsVectorView*>(s->device->viewAt(1))
            ->setView(WzGePoint3d(-9, -14, 12), WzGePoint3d(3, 1, 0), WzGeVector3d(0, 0, 1), 20, 15, 1);
    for (int f = 0; f < 2; ++f)
    {
        SCOPED_TRACE("perspective frame " + std::to_string(f));
        frameAll(cells);
        frameAll(repeated);
        expectSameViews(cells, repeated);
    }
}
}  // namespace layouttest

namespace layouttest
{
// A view that culls: the first insert records the definition whatever it
// crosses; from then on the definition is claimed as recorded wholly visible
// and only inserts wholly inside the view's volume play it, while one across
// the boundary or outside draws its own contents. Every insert draws what it
// draws without sharing.
TEST_F(SharedBlockContentsTest, AViewThatCullsSharesOnlyWithInsertsWhollyInsideIt)
{
    // The field runs from x = -17 (or less, for the device's aspect) to 33
    // and more; the block covers x from 0.25 to 3.25 of its insert.
    const std::vector<SbcInsert> inserts = {
        {"inside, first", {0, 0, 0}, 0.0, {1, 1, 1}, 1},
        {"across the right edge", {32, 0, 0}, 0.0, {1, 1, 1}, 0},
        {"outside", {100, 0, 0}, 0.0, {1, 1, 1}, 0},
        {"inside, 30 degrees", {10, 5, 0}, M_PI / 6, {1, 1, 1}, 1},
    };
    const WzDbDatabasePtr dbs[2] = {newDatabase(), newDatabase()};
    ASSERT_TRUE(dbs[0] && dbs[1]);
    for (const auto& db : dbs) sbcDrawing(*db, inserts);
    const WzGiContextForDbDatabasePtr contexts[2] = {newContext(dbs[0].get()), newContext(dbs[1].get())};
    for (const auto& c : contexts) c->enableGsModel(true);
    const auto culling = [](gstest::GsVectorView& v, std::uint32_t)
    {
        ASSERT_TRUE(v.device());
        v.device()->setFlags(v.device()->flags() | kGsDeviceCullingVolumes);
        v.updateCullingVolume();
        ASSERT_TRUE(v.hasCullingVolume());
    };
    SbcShown alone = show(contexts[0].get(), false, culling);
    SbcShown shared = show(contexts[1].get(), true, culling);
    ASSERT_TRUE(alone.model && shared.model);
    sbcExpectSame(alone.view->primitives(), shared.view->primitives());

    const WzGsBlockNode* pBlock = blockNode(*shared.model);
    ASSERT_TRUE(pBlock);
    ASSERT_EQ(pBlock->references().size(), inserts.size());
    ASSERT_EQ(pBlock->definitions().size(), 1u);
    EXPECT_EQ(pBlock->definitions().begin()->second->owner(), WzGsSharedReferenceImpl::kOwnedVisible);
    for (const WzGsBlockReferenceNode* p : pBlock->references())
    {
        const WzDbObjectPtr object = p->persistentId().openOrThrow(WzDb::kForRead);
        const auto* pInsert = checkedCast<WzDbBlockReference>(object.get()).get();
        const auto it = std::find_if(inserts.begin(), inserts.end(), [&](const SbcInsert& i)
                                     { return pInsert->position().isEqualTo(i.position); });
        ASSERT_NE(it, inserts.end());
        ASSERT_TRUE(p->impl() && p->impl()->firstEntity()) << it->what;
        EXPECT_EQ(p->impl()->isSharedReference(), it->definition == 1) << it->what;
    }
}
}  // namespace layouttest

namespace layouttest
{
namespace
{
// The block node of the named block.
const WzGsBlockNode* sbcBlockNodeOf(const WzGsBaseModel& model, WzDbDatabase& db, const char16_t* name)
{
    WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForRead);
    const WzDbObjectId block = checkedCast<WzDbSymbolTable>(table.get())->getAt(WzString(name));
    for (const WzGsNode* p = model.firstNode(WzGsNode::kBlockNode); p; p = p->nextNode())
        if (p->isPersistent() && p->persistentId() == block) return dynamic_cast<const WzGsBlockNode*>(p);
    return nullptr;
}

// The node of the model-space insert of the block at the position (null,
// a failure added, when none is there).
const WzGsBlockReferenceNode* sbcReferenceAt(const WzGsBlockNode& block, const WzGePoint3d& position)
{
    for (const WzGsBlockReferenceNode* p : block.references())
    {
        const WzDbObjectPtr object = p->persistentId().openOrThrow(WzDb::kForRead);
        if (checkedCast<WzDbBlockReference>(object.get())->position().isEqualTo(position)) return p;
    }
    ADD_FAILURE() << "no insert at " << position.x << ", " << position.y;
    return nullptr;
}

// Whether the model-space insert at the position draws through a shared
// reference.
bool sbcDrawnShared(const WzGsBlockNode& block, const WzGePoint3d& position)
{
    const WzGsBlockReferenceNode* p = sbcReferenceAt(block, position);
    return p && p->impl() && p->impl()->isSharedReference();
}

const auto sbcCulling = [](gstest::GsVectorView& v, std::uint32_t)
{
    ASSERT_TRUE(v.device());
    v.device()->setFlags(v.device()->flags() | kGsDeviceCullingVolumes);
    v.updateCullingVolume();
    ASSERT_TRUE(v.hasCullingVolume());
};
// The block "N": a line and an insert of "S" turned half a radian, at the
// scale given (made by makeInner when given: an array insert); the drawing's
// model space inserts "N" at each placement.
void sbcNestedDrawing(WzDbDatabase& db, const std::vector<SbcInsert>& outer, double innerScale = 1.0,
                      const std::function<WzDbBlockReferencePtr()>& makeInner = nullptr)
{
    sbcDrawing(db, {});
    WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForWrite);
    const WzDbObjectId s = checkedCast<WzDbSymbolTable>(table.get())->getAt(WzString(u"S"));
    WzSmartPtr<WzDbBlockTableRecord> record = WzDbBlockTableRecord::createObject();
    record->setName(WzString(u"N"));
    const WzDbObjectId n = checkedCast<WzDbSymbolTable>(table.get())->add(record.get());
    WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
    line->setStartPoint(WzGePoint3d(-1, -1, 0));
    line->setEndPoint(WzGePoint3d(4, -2, 0));
    record->appendEntity(line.get());
    WzDbBlockReferencePtr inner = makeInner ? makeInner() : WzDbBlockReference::createObject();
    inner->setBlockTableRecord(s);
    inner->setPosition(WzGePoint3d(1, 2, 0));
    inner->setRotation(0.5);
    inner->setScaleFactors(WzGeScale3d(innerScale, innerScale, innerScale));
    record->appendEntity(inner.get());
    sbcInsertInModelSpace(db, n, outer);
}
}  // namespace

// Ten inserts of "N" (a line and an insert of "S") at one rotation and
// scale, one turned and one mirrored: the ten and the turned one play one
// recording of "N", which holds one of "S"; the mirrored one records its
// own. Every insert draws what it draws without sharing.
TEST_F(SharedBlockContentsTest, ABlockHoldingAnInsertIsSharedByItsInsertsOfOneKey)
{
    std::vector<SbcInsert> outer;
    for (int k = 0; k < 10; ++k)
        outer.push_back({"alike", WzGePoint3d(-20 + 6.5 * (k % 5), -8 + 7.0 * (k / 5), 0), 0.0, {1, 1, 1}, 0});
    outer.push_back({"30 degrees", {14, 10, 0}, M_PI / 6, {1, 1, 1}, 0});
    outer.push_back({"mirrored", {24, -6, 0}, 0.0, {-1, 1, 1}, 1});
    SbcPair p = pairOf([&](WzDbDatabase& db, int) { sbcNestedDrawing(db, outer); });
    ASSERT_TRUE(p.dbs[0]);
    SbcShown alone = show(p.contexts[0].get(), false);
    SbcShown shared = show(p.contexts[1].get(), true);
    ASSERT_TRUE(alone.model && shared.model);
    sbcExpectSame(alone.view->primitives(), shared.view->primitives());

    const WzGsBlockNode* pOuter = sbcBlockNodeOf(*shared.model, *p.dbs[1], u"N");
    const WzGsBlockNode* pInner = sbcBlockNodeOf(*shared.model, *p.dbs[1], u"S");
    ASSERT_TRUE(pOuter && pInner);
    EXPECT_EQ(pOuter->sharingDisabled(), 0u);
    EXPECT_EQ(pOuter->definitions().size(), 2u);
    EXPECT_EQ(pInner->sharingDisabled(), 0u);
    EXPECT_EQ(pInner->definitions().size(), 2u);
    std::set<const WzGsSharedRefDefinition*> byNumber[2];
    for (const WzGsBlockReferenceNode* r : pOuter->references())
    {
        const auto* pShared = dynamic_cast<const WzGsSharedReferenceImpl*>(r->impl());
        ASSERT_TRUE(pShared) << "an insert of N drawn plain";
        const WzDbObjectPtr object = r->persistentId().openOrThrow(WzDb::kForRead);
        const bool mirrored = checkedCast<WzDbBlockReference>(object.get())->scaleFactors().sx < 0;
        byNumber[mirrored ? 1 : 0].insert(pShared->definition());
    }
    EXPECT_EQ(byNumber[0].size(), 1u);
    EXPECT_EQ(byNumber[1].size(), 1u);
    EXPECT_NE(*byNumber[0].begin(), *byNumber[1].begin());
    // "N" (a line and the insert) and "S" (four entities) recorded once per
    // definition instead of once per insert.
    EXPECT_EQ(alone.model->recordingCount - shared.model->recordingCount, (outer.size() - 2) * (2 + 4));
}

// An inner insert drawn as a dot when it is smaller than a pixel (one is
// about 1/16 of a unit here): "N" still shares where every turn of it gives
// the same answer, and draws its own where a turn could change it.
TEST_F(SharedBlockContentsTest, ABlockHoldingAnInsertNearAPixelInSizeDrawsItsOwn)
{
    const struct
    {
        const char* what;
        double innerScale;
        bool shared;
    } cases[] = {
        {"a speck however turned", 0.001, true},
        {"a speck or not, as turned", 0.012, false},
        {"wider than a pixel however turned", 1.0, true},
    };
    const std::vector<SbcInsert> outer = {
        {"plain", {0, 0, 0}, 0.0, {1, 1, 1}, 0},
        {"30 degrees", {12, -3, 0}, M_PI / 6, {1, 1, 1}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SbcPair p = pairOf([&](WzDbDatabase& db, int) { sbcNestedDrawing(db, outer, c.innerScale); });
        ASSERT_TRUE(p.dbs[0]);
        SbcShown alone = show(p.contexts[0].get(), false);
        SbcShown shared = show(p.contexts[1].get(), true);
        ASSERT_TRUE(alone.model && shared.model);
        sbcExpectSame(alone.view->primitives(), shared.view->primitives());
        const WzGsBlockNode* pOuter = sbcBlockNodeOf(*shared.model, *p.dbs[1], u"N");
        ASSERT_TRUE(pOuter);
        EXPECT_EQ(pOuter->sharingDisabled() == 0, c.shared);
        for (const SbcInsert& i : outer) EXPECT_EQ(sbcDrawnShared(*pOuter, i.position), c.shared) << i.what;
    }
}

// A block "N" holding a line and an array insert of "S" whose copies are
// each far below a pixel and too many to draw one by one: the array draws
// its grid of dots and segments, the same however "N" is turned or placed,
// so the inserts of "N" share one recording of it.
TEST_F(SharedBlockContentsTest, ABlockHoldingAnArrayOfSpecksIsSharedByItsInsertsOfOneKey)
{
    const std::vector<SbcInsert> outer = {
        {"plain", {0, 0, 0}, 0.0, {1, 1, 1}, 0},
        {"30 degrees", {12, -3, 0}, M_PI / 6, {1, 1, 1}, 0},
        {"0.3 radians, above", {4, 8, 0}, 0.3, {1, 1, 1}, 0},
    };
    // 40 by 50 copies a thousandth of "S" in size, a sixth and a third of a
    // pixel apart.
    const auto grid = []
    {
        WzDbMInsertBlockPtr array = WzDbMInsertBlock::createObject();
        array->setColumns(50);
        array->setRows(40);
        array->setColumnSpacing(0.01);
        array->setRowSpacing(0.02);
        return WzDbBlockReferencePtr(array);
    };
    SbcPair p = pairOf([&](WzDbDatabase& db, int) { sbcNestedDrawing(db, outer, 0.001, grid); });
    ASSERT_TRUE(p.dbs[0]);
    SbcShown alone = show(p.contexts[0].get(), false);
    SbcShown shared = show(p.contexts[1].get(), true);
    ASSERT_TRUE(alone.model && shared.model);
    sbcExpectSame(alone.view->primitives(), shared.view->primitives());
    // The grid, not its copies: far fewer primitives than 2000 copies of "S".
    EXPECT_LT(alone.view->primitives().size(), 2000u);
    const WzGsBlockNode* pOuter = sbcBlockNodeOf(*shared.model, *p.dbs[1], u"N");
    ASSERT_TRUE(pOuter);
    EXPECT_EQ(pOuter->sharingDisabled(), 0u);
    EXPECT_EQ(pOuter->definitions().size(), 1u);
    for (const SbcInsert& i : outer) EXPECT_TRUE(sbcDrawnShared(*pOuter, i.position)) << i.what;
}

// The first insert to record the block lies across the view's edge: a part
// of its contents is not wholly seen, so the recording is given up (its
// definition leaves the block node) and it draws its own contents; the next
// insert, wholly inside, records the definition again, claimed as recorded
// visible, and the last inside one plays it. Every insert draws what it
// draws without sharing.
TEST_F(SharedBlockContentsTest, AnInsertAcrossTheViewRecordingFirstDrawsItsOwnAndLeavesNoDefinition)
{
    const std::vector<SbcInsert> inserts = {
        {"across the right edge, first", {32, 0, 0}, 0.0, {1, 1, 1}, 0},
        {"inside", {0, 0, 0}, 0.0, {1, 1, 1}, 1},
        {"outside", {100, 0, 0}, 0.0, {1, 1, 1}, 0},
        {"inside, 30 degrees", {10, 5, 0}, M_PI / 6, {1, 1, 1}, 1},
    };
    SbcPair p = pairOf([&](WzDbDatabase& db, int) { sbcDrawing(db, inserts); });
    ASSERT_TRUE(p.dbs[0]);
    SbcShown alone = show(p.contexts[0].get(), false, sbcCulling);
    SbcShown shared = show(p.contexts[1].get(), true, sbcCulling);
    ASSERT_TRUE(alone.model && shared.model);
    sbcExpectSame(alone.view->primitives(), shared.view->primitives());

    const WzGsBlockNode* pBlock = sbcBlockNodeOf(*shared.model, *p.dbs[1], u"S");
    ASSERT_TRUE(pBlock);
    EXPECT_EQ(pBlock->sharingDisabled(), 0u);
    ASSERT_EQ(pBlock->definitions().size(), 1u);
    EXPECT_EQ(pBlock->definitions().begin()->second->owner(), WzGsSharedReferenceImpl::kOwnedVisible);
    for (const SbcInsert& i : inserts) EXPECT_EQ(sbcDrawnShared(*pBlock, i.position), i.definition == 1) << i.what;
}

// An insert of "N" (a line and an insert of "S") whose line crosses the
// view's lower edge while its "S" lies wholly inside, drawn first while the
// view culls: its recording is given up and its contents are drawn again,
// in the same drawing, through a list of its own below which nothing is
// shared, so the insert of "S" inside it draws its own contents too. The
// image is the plain inserts' one.
TEST_F(SharedBlockContentsTest, AnInsertWhoseSharingWasGivenUpDrawsItsOwnContentsAllTheWayDown)
{
    const std::vector<SbcInsert> outer = {
        {"across the lower edge, first", {0, -16.5, 0}, 0.0, {1, 1, 1}, 0},
        {"inside", {0, 0, 0}, 0.0, {1, 1, 1}, 0},
    };
    SbcPair p = pairOf([&](WzDbDatabase& db, int) { sbcNestedDrawing(db, outer); });
    ASSERT_TRUE(p.dbs[0]);
    SbcShown alone = show(p.contexts[0].get(), false, sbcCulling);
    SbcShown shared = show(p.contexts[1].get(), true, sbcCulling);
    ASSERT_TRUE(alone.model && shared.model);
    sbcExpectSame(alone.view->primitives(), shared.view->primitives());

    const WzGsBlockNode* pOuter = sbcBlockNodeOf(*shared.model, *p.dbs[1], u"N");
    ASSERT_TRUE(pOuter);
    const WzGsBlockReferenceNode* pAcross = sbcReferenceAt(*pOuter, outer[0].position);
    ASSERT_TRUE(pAcross && pAcross->impl());
    EXPECT_FALSE(pAcross->impl()->isSharedReference());
    int nested = 0;
    std::uint32_t budget = 16;
    for (const WzGsEntityNode* n = pAcross->impl()->firstEntity(); n && budget > 0; n = n->nextEntity(0), --budget)
    {
        const auto* pInner = n->isReference() ? dynamic_cast<const WzGsBlockReferenceNode*>(n) : nullptr;
        if (!pInner) continue;
        ++nested;
        ASSERT_TRUE(pInner->impl());
        EXPECT_FALSE(pInner->impl()->isSharedReference());
    }
    EXPECT_EQ(nested, 1);
}

// A block "N" holding a line and an insert of "S", inserted wholly inside
// the view: the contents of "S" record inside the recording of "N", on a
// chain two deep, wholly seen, and are claimed as recorded visible. Both
// inserts draw what they draw without sharing.
TEST_F(SharedBlockContentsTest, ANestedRecordingWhollyInsideIsClaimedVisible)
{
    const std::vector<SbcInsert> outer = {
        {"at the origin", {0, 0, 0}, 0.0, {1, 1, 1}, 0},
        {"beside it", {12, -3, 0}, 0.0, {1, 1, 1}, 0},
    };
    SbcPair p = pairOf([&](WzDbDatabase& db, int) { sbcNestedDrawing(db, outer); });
    ASSERT_TRUE(p.dbs[0]);
    SbcShown alone = show(p.contexts[0].get(), false, sbcCulling);
    SbcShown shared = show(p.contexts[1].get(), true, sbcCulling);
    ASSERT_TRUE(alone.model && shared.model);
    sbcExpectSame(alone.view->primitives(), shared.view->primitives());

    const WzGsBlockNode* pInner = sbcBlockNodeOf(*shared.model, *p.dbs[1], u"S");
    ASSERT_TRUE(pInner);
    EXPECT_EQ(pInner->sharingDisabled(), 0u);
    ASSERT_EQ(pInner->definitions().size(), 1u);
    EXPECT_EQ(pInner->definitions().begin()->second->owner(), WzGsSharedReferenceImpl::kOwnedVisible);
}
}  // namespace layouttest

namespace layouttest
{
namespace
{
// What reaches the device's 800 by 600 pixels: a shared recording is played
// whole under each placement where the plain contents leave out what lies
// wholly off the screen, which draws no pixel either way.
std::vector<gstest::GsPrimitive> sbcOnScreen(const std::vector<gstest::GsPrimitive>& primitives)
{
    std::vector<gstest::GsPrimitive> shown;
    for (const gstest::GsPrimitive& p : primitives)
    {
        WzGeExtents3d box;
        for (const WzGePoint3d& q : p.points)
            box.addPoint(q);
        double r = std::fabs(p.radius);
        // An arc by the points of its sweep (a pixel's margin for the
        // chords): the box of its whole circle may reach the screen where
        // the arc does not.
        const double normalLength = p.normal.length(), startLength = p.startVector.length();
        if (p.kind == "arc" && p.points.size() == 1 && normalLength > 0.0 && startLength > 0.0)
        {
            const WzGeVector3d n = p.normal / normalLength, v = p.startVector / startLength;
            const WzGePoint3d c = p.points[0];
            box = WzGeExtents3d();
            for (int k = 0; k <= 64; ++k)
            {
                const double t = p.sweep * k / 64;
                box.addPoint(c + (v * std::cos(t) + n.crossProduct(v) * std::sin(t)) * p.radius);
            }
            r = 1.0;
        }
        if (box.isValidExtents())
        {
            if (box.maxPoint().x + r < 0 || box.minPoint().x - r > 800 || box.maxPoint().y + r < 0 ||
                box.minPoint().y - r > 600)
                continue;
        }
        shown.push_back(p);
    }
    return shown;
}
}  // namespace

class SharedBlockContentsZoomTest : public SharedBlockContentsTest
{
protected:
    // Four inserts of "S", one outside the zoomed field, drawn sharing and
    // not through a zoom (an entity of the block erased before it when
    // edit), a zoom back and an insert erased: at every frame both devices
    // put the same primitives on the screen.
    void zoomAfterEdit(const std::vector<std::pair<bool, bool>>& cullingAndEdit);

    // Entities of the block "S" erased by their place in it (counted among
    // those left), then a line appended when asked; the model is told.
    struct SbcEdit
    {
        const char* what;
        std::vector<int> erased;
        bool appended;
    };
    static void editBlock(WzDbDatabase& db, WzGsBaseModel* pModel, const SbcEdit& edit)
    {
        WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForRead);
        const WzDbObjectId block = checkedCast<WzDbSymbolTable>(table.get())->getAt(WzString(u"S"));
        WzDbObjectPtr record = block.openOrThrow(WzDb::kForWrite);
        auto pRecord = checkedCast<WzDbBlockTableRecord>(record.get());
        for (const int index : edit.erased)
        {
            WzDbObjectIteratorPtr it = pRecord->newIterator();
            for (int k = 0; k < index && !it->done(); ++k)
                it->step();
            ASSERT_FALSE(it->done());
            WzDbObjectPtr entity = it->objectId().openOrThrow(WzDb::kForWrite);
            ASSERT_EQ(entity->erase(), eOk);
            if (pModel) pModel->onErased(entity.get(), record.get());
        }
        if (!edit.appended) return;
        WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
        line->setStartPoint(WzGePoint3d(-0.5, 2.5, 0));
        line->setEndPoint(WzGePoint3d(2.75, 0.4, 0));
        pRecord->appendEntity(line.get());
        if (pModel) pModel->onAdded(line.get(), record.get());
    }
    // The drawing shown, the block edited, the view zoomed: the next frame
    // draws what a device shown the edited drawing afresh draws there.
    void expectEditThenZoomDrawsAsAfresh(const std::function<void(WzDbDatabase&)>& drawing, bool culling,
                                         const SbcEdit& edit)
    {
        SCOPED_TRACE(std::string(edit.what) + (culling ? ", culling" : ", no culling"));
        SbcPair p = pairOf([&](WzDbDatabase& db, int) { drawing(db); });
        ASSERT_TRUE(p.dbs[0] && p.dbs[1]);
        const std::function<void(gstest::GsVectorView&, std::uint32_t)> prepare =
            culling ? std::function<void(gstest::GsVectorView&, std::uint32_t)>(sbcCulling) : nullptr;
        SbcShown edited = show(p.contexts[0].get(), false, prepare);
        ASSERT_TRUE(edited.model);
        editBlock(*p.dbs[0], edited.model, edit);
        editBlock(*p.dbs[1], nullptr, edit);
        SbcShown afresh = show(p.contexts[1].get(), false, prepare);
        ASSERT_TRUE(afresh.model);
        for (SbcShown* s : {&edited, &afresh})
        {
            s->view->setView(WzGePoint3d(1, 3, 10), WzGePoint3d(1, 3, 0), WzGeVector3d(0.6, 0.8, 0), 9, 7);
            frame(*s);
        }
        sbcExpectSame(afresh.view->primitives(), edited.view->primitives());
    }
};

// Without culling volumes the plain inserts leave out what lies wholly off
// the screen while the shared recording is played whole: the same pixels.
TEST_F(SharedBlockContentsZoomTest, AZoomDrawsWhatThePlainInsertsDraw)
{
    zoomAfterEdit({{false, false}, {false, true}, {true, false}});
}

// With culling volumes the plain contents of an insert walk the block again
// at the zoom (what was culled has no node): the nodes of the entities after
// the erased one are still met where they stand, not drawn a second time.
TEST_F(SharedBlockContentsZoomTest, AZoomAfterABlockEditWithCullingDrawsWhatThePlainInsertsDraw)
{
    zoomAfterEdit({{true, true}});
}

void SharedBlockContentsZoomTest::zoomAfterEdit(const std::vector<std::pair<bool, bool>>& cullingAndEdit)
{
    const std::vector<SbcInsert> inserts = {
        {"first", {0, 0, 0}, 0.0, {1, 1, 1}, 0},
        {"0.3 radians", {5, 3, 0}, 0.3, {1, 1, 1}, 0},
        {"right, outside the zoom", {32, 0, 0}, 0.0, {1, 1, 1}, 0},
        {"30 degrees", {10, 5, 0}, M_PI / 6, {1, 1, 1}, 0},
    };
    const auto zoom = [](SbcShown& s)
    { s.view->setView(WzGePoint3d(1, 3, 10), WzGePoint3d(1, 3, 0), WzGeVector3d(0.6, 0.8, 0), 9, 7); };
    const auto wide = [](SbcShown& s)
    { s.view->setView(WzGePoint3d(8, 2, 10), WzGePoint3d(8, 2, 0), WzGeVector3d(0, 1, 0), 50, 40); };
    // The i-th entity of the block (or of model space) erased; this
    // database tells no model of its changes: told here.
    const auto erase = [](SbcShown& s, WzDbDatabase& db, bool inBlock, int index)
    {
        WzDbObjectId owner = db.modelSpaceBlockId();
        if (inBlock)
        {
            WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForRead);
            owner = checkedCast<WzDbSymbolTable>(table.get())->getAt(WzString(u"S"));
        }
        WzDbObjectPtr record = owner.openOrThrow(WzDb::kForRead);
        WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(record.get())->newIterator();
        for (int k = 0; k < index && !it->done(); ++k)
            it->step();
        ASSERT_FALSE(it->done());
        WzDbObjectPtr entity = it->objectId().openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(entity->erase(), eOk);
        s.model->onErased(entity.get(), record.get());
    };
    for (const std::pair<bool, bool>& setUp : cullingAndEdit)
    {
        // Named, not bound: a lambda below uses the flag.
        const bool culling = setUp.first;
        const bool edit = setUp.second;
        SCOPED_TRACE(std::string(culling ? "culling" : "no culling") + (edit ? ", an entity erased" : ""));
        SbcPair p = pairOf([&](WzDbDatabase& db, int) { sbcDrawing(db, inserts); });
        ASSERT_TRUE(p.dbs[0] && p.dbs[1]);
        const std::function<void(gstest::GsVectorView&, std::uint32_t)> prepare =
            culling ? std::function<void(gstest::GsVectorView&, std::uint32_t)>(sbcCulling) : nullptr;
        SbcShown shown[2] = {show(p.contexts[0].get(), false, prepare), show(p.contexts[1].get(), true, prepare)};
        ASSERT_TRUE(shown[0].model && shown[1].model);
        sbcExpectSame(shown[0].view->primitives(), shown[1].view->primitives());
        const std::function<void(SbcShown&, int)> stages[] = {
            [&](SbcShown& s, int k)
            {
                if (edit)
                    erase(s, *p.dbs[k], true, 1);
                zoom(s);
            },
            [&](SbcShown& s, int) { wide(s); },
            [&](SbcShown& s, int k) { erase(s, *p.dbs[k], false, 1); },
        };
        int stage = 0;
        for (const auto& change : stages)
        {
            SCOPED_TRACE("stage " + std::to_string(stage++));
            for (int k = 0; k < 2; ++k)
            {
                change(shown[k], k);
                frame(shown[k]);
            }
            sbcExpectSame(sbcOnScreen(shown[0].view->primitives()), sbcOnScreen(shown[1].view->primitives()));
        }
    }
}

// Where the erased entities stand, how many, and one added after them: the
// plain contents of inserts and of an array insert kept cell by cell keep no
// node of what the block no longer draws in front of the others.
TEST_F(SharedBlockContentsZoomTest, ABlockEditThenAZoomDrawsWhatTheEditedDrawingDrawsAfresh)
{
    const SbcEdit edits[] = {
        {"an entity in the middle erased", {1}, false},
        {"the last entity erased", {3}, false},
        {"two entities in a row erased", {1, 1}, false},
        {"the first and the last erased", {0, 2}, false},
        {"an entity erased and a line appended", {1}, true},
        {"every entity erased and a line appended", {0, 0, 0, 0}, true},
        {"the first erased and a line appended", {0}, true},
    };
    const auto inserts = [](WzDbDatabase& db)
    {
        sbcDrawing(db, {{"first", {0, 0, 0}, 0.0, {1, 1, 1}, 0},
                        {"0.3 radians", {5, 3, 0}, 0.3, {1, 1, 1}, 0},
                        {"30 degrees", {10, 5, 0}, M_PI / 6, {1, 1, 1}, 0}});
    };
    const auto array = [](WzDbDatabase& db)
    {
        sbcDrawing(db, {});
        WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForRead);
        const WzDbObjectId block = checkedCast<WzDbSymbolTable>(table.get())->getAt(WzString(u"S"));
        WzDbObjectPtr space = db.modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        WzDbMInsertBlockPtr grid = WzDbMInsertBlock::createObject();
        grid->setBlockTableRecord(block);
        grid->setPosition(WzGePoint3d(-4, -3, 0));
        grid->setRotation(0.35);
        grid->setColumns(3);
        grid->setRows(2);
        grid->setColumnSpacing(4.5);
        grid->setRowSpacing(3.25);
        checkedCast<WzDbBlockTableRecord>(space.get())->appendEntity(grid.get());
    };
    for (const SbcEdit& edit : edits)
    {
        for (const bool culling : {false, true})
            expectEditThenZoomDrawsAsAfresh(inserts, culling, edit);
        SCOPED_TRACE("array insert");
        expectEditThenZoomDrawsAsAfresh(array, true, edit);
    }
}
}  // namespace layouttest

namespace layouttest
{
// An entity of the block erased, a frame at a zoom, then brought back (an
// undo), a frame at another zoom: the plain contents draw it once, where it
// stands in the block, as a device shown the unedited drawing draws it.
TEST_F(SharedBlockContentsZoomTest, AnErasedEntityBroughtBackIsDrawnOnceInItsPlace)
{
    for (const int index : {0, 1, 3})
        for (const bool culling : {false, true})
        {
            SCOPED_TRACE("entity " + std::to_string(index) + (culling ? ", culling" : ", no culling"));
            SbcPair p = pairOf([](WzDbDatabase& db, int)
                               { sbcDrawing(db, {{"first", {0, 0, 0}, 0.0, {1, 1, 1}, 0},
                                                 {"0.3 radians", {5, 3, 0}, 0.3, {1, 1, 1}, 0}}); });
            ASSERT_TRUE(p.dbs[0] && p.dbs[1]);
            const std::function<void(gstest::GsVectorView&, std::uint32_t)> prepare =
                culling ? std::function<void(gstest::GsVectorView&, std::uint32_t)>(sbcCulling) : nullptr;
            SbcShown edited = show(p.contexts[0].get(), false, prepare);
            ASSERT_TRUE(edited.model);
            WzDbObjectPtr table = p.dbs[0]->blockTableId().openOrThrow(WzDb::kForRead);
            const WzDbObjectId block = checkedCast<WzDbSymbolTable>(table.get())->getAt(WzString(u"S"));
            WzDbObjectPtr record = block.openOrThrow(WzDb::kForWrite);
            WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(record.get())->newIterator();
            for (int k = 0; k < index; ++k) it->step();
            ASSERT_FALSE(it->done());
            const WzDbObjectId id = it->objectId();
            p.dbs[0]->startUndoRecord();
            {
                WzDbObjectPtr entity = id.openOrThrow(WzDb::kForWrite);
                ASSERT_EQ(entity->erase(), eOk);
                edited.model->onErased(entity.get(), record.get());
            }
            edited.view->setView(WzGePoint3d(1, 3, 10), WzGePoint3d(1, 3, 0), WzGeVector3d(0.6, 0.8, 0), 9, 7);
            frame(edited);
            record = nullptr;
            p.dbs[0]->undo();
            {
                WzDbObjectPtr entity = id.openOrThrow(WzDb::kForRead);
                ASSERT_FALSE(entity->isErased());
                WzDbObjectPtr owner = block.openOrThrow(WzDb::kForRead);
                edited.model->onUnerased(entity.get(), owner.get());
            }
            SbcShown afresh = show(p.contexts[1].get(), false, prepare);
            ASSERT_TRUE(afresh.model);
            for (SbcShown* s : {&edited, &afresh})
            {
                s->view->setView(WzGePoint3d(2, 2, 10), WzGePoint3d(2, 2, 0), WzGeVector3d(0, 1, 0), 12, 9);
                frame(*s);
            }
            sbcExpectSame(afresh.view->primitives(), edited.view->primitives());
        }
}
}  // namespace layouttest

namespace layouttest
{
// The insert of "S" inside "N" lies on a layer of its own, which the
// by-layer entities of "S" on layer 0 take: that layer's colour changed,
// the layer frozen (the nested insert goes with it) and thawed, switched off
// and on. The shared device draws again what the plain device draws.
TEST_F(SharedBlockContentsTest, ALayerOfANestedInsertChangedDrawsWhatThePlainInsertsDraw)
{
    const auto drawing = [](WzDbDatabase& db, int)
    {
        sbcNestedDrawing(db, {{"plain", {0, 0, 0}, 0.0, {1, 1, 1}, 0},
                              {"30 degrees", {12, -3, 0}, M_PI / 6, {1, 1, 1}, 0},
                              {"0.3 radians", {4, 8, 0}, 0.3, {1, 1, 1}, 0}});
        WzDbObjectPtr layers = db.layerTableId().openOrThrow(WzDb::kForWrite);
        WzSmartPtr<WzDbLayerTableRecord> layer = WzDbLayerTableRecord::createObject();
        layer->setName(WzString(u"Inner"));
        WzCmColor c;
        c.setColorIndex(2);
        layer->setColor(c);
        const WzDbObjectId id = checkedCast<WzDbSymbolTable>(layers.get())->add(layer.get());
        WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForRead);
        const WzDbObjectId n = checkedCast<WzDbSymbolTable>(table.get())->getAt(WzString(u"N"));
        WzDbObjectPtr record = n.openOrThrow(WzDb::kForRead);
        WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(record.get())->newIterator();
        it->step();
        WzDbObjectPtr inner = it->objectId().openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbEntity>(inner.get())->setLayer(id);
    };
    SbcPair pair = pairOf(drawing);
    ASSERT_TRUE(pair.dbs[0] && pair.dbs[1]);
    SbcShown alone = show(pair.contexts[0].get(), false);
    SbcShown shared = show(pair.contexts[1].get(), true);
    ASSERT_TRUE(alone.model && shared.model);
    sbcExpectSame(alone.view->primitives(), shared.view->primitives());
    struct Change
    {
        const char* what;
        std::function<void(WzDbLayerTableRecord&)> apply;
    };
    const Change changes[] = {
        {"colour", [](WzDbLayerTableRecord& l) { WzCmColor c; c.setColorIndex(5); l.setColor(c); }},
        {"frozen", [](WzDbLayerTableRecord& l) { l.setIsFrozen(true); }},
        {"thawed", [](WzDbLayerTableRecord& l) { l.setIsFrozen(false); }},
        {"off", [](WzDbLayerTableRecord& l) { l.setIsOff(true); }},
        {"colour while off", [](WzDbLayerTableRecord& l) { WzCmColor c; c.setColorIndex(4); l.setColor(c); }},
        {"on", [](WzDbLayerTableRecord& l) { l.setIsOff(false); }},
    };
    for (const Change& c : changes)
    {
        SCOPED_TRACE(c.what);
        changeLayerOfBoth(pair, alone, shared, u"Inner", c.apply);
        if (HasFatalFailure()) return;
        frame(alone);
        frame(shared);
        sbcExpectSame(alone.view->primitives(), shared.view->primitives());
    }
}
}  // namespace layouttest

namespace layouttest
{
// "N" holding an array of specks is inserted twice in "P", once turned a
// quarter, and "P" is inserted five times as tall (and mirrored): the
// two inserts of "N" share a key, but the steps of the grid measure
// otherwise in the world under each, so the grid drawn differs; the shared
// device draws what the plain device draws.
TEST_F(SharedBlockContentsTest, AnArrayOfSpecksUnderATallerOuterInsertDrawsWhatThePlainInsertsDraw)
{
    for (const WzGeScale3d& scale : {WzGeScale3d(1, 5, 1), WzGeScale3d(-1, 5, 1)})
    {
        SCOPED_TRACE(std::to_string(scale.sx) + " by " + std::to_string(scale.sy));
        const auto grid = []
        {
            WzDbMInsertBlockPtr array = WzDbMInsertBlock::createObject();
            array->setColumns(50);
            array->setRows(40);
            array->setColumnSpacing(0.01);
            array->setRowSpacing(0.02);
            return WzDbBlockReferencePtr(array);
        };
        const auto drawing = [&](WzDbDatabase& db, int)
        {
            sbcNestedDrawing(db, {}, 0.001, grid);
            WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForWrite);
            const WzDbObjectId n = checkedCast<WzDbSymbolTable>(table.get())->getAt(WzString(u"N"));
            WzSmartPtr<WzDbBlockTableRecord> record = WzDbBlockTableRecord::createObject();
            record->setName(WzString(u"P"));
            const WzDbObjectId outer = checkedCast<WzDbSymbolTable>(table.get())->add(record.get());
            for (const double turn : {0.0, M_PI / 2})
            {
                WzDbBlockReferencePtr insert = WzDbBlockReference::createObject();
                insert->setBlockTableRecord(n);
                insert->setPosition(WzGePoint3d(turn == 0.0 ? 0 : 6, 0, 0));
                insert->setRotation(turn);
                record->appendEntity(insert.get());
            }
            WzDbObjectPtr space = db.modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
            WzDbBlockReferencePtr insert = WzDbBlockReference::createObject();
            insert->setBlockTableRecord(outer);
            insert->setPosition(WzGePoint3d(2, -4, 0));
            insert->setScaleFactors(scale);
            checkedCast<WzDbBlockTableRecord>(space.get())->appendEntity(insert.get());
        };
        SbcPair p = pairOf(drawing);
        ASSERT_TRUE(p.dbs[0]);
        SbcShown alone = show(p.contexts[0].get(), false);
        SbcShown shared = show(p.contexts[1].get(), true);
        ASSERT_TRUE(alone.model && shared.model);
        sbcExpectSame(alone.view->primitives(), shared.view->primitives());
    }
}
}  // namespace layouttest

namespace layouttest
{
namespace
{
// Blocks "C1" to "C<depth>": "C1" holds an arc, each further one an arc and
// an insert of the one before it, mirrored, turned and scaled by turns.
void sbcChainDrawing(WzDbDatabase& db, int depth, const std::vector<SbcInsert>& outer)
{
    WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForWrite);
    WzDbObjectId previous;
    for (int level = 1; level <= depth; ++level)
    {
        WzSmartPtr<WzDbBlockTableRecord> record = WzDbBlockTableRecord::createObject();
        const char16_t name[3] = {u'C', char16_t(u'0' + level), 0};
        record->setName(WzString(name));
        const WzDbObjectId id = checkedCast<WzDbSymbolTable>(table.get())->add(record.get());
        WzSmartPtr<WzDbArc> arc = WzDbArc::createObject();
        arc->setCenter(WzGePoint3d(0.5 * level, -0.25, 0));
        arc->setRadius(0.75);
        arc->setStartAngle(0.3);
        arc->setEndAngle(2.9);
        record->appendEntity(arc.get());
        if (!previous.isNull())
        {
            WzDbBlockReferencePtr inner = WzDbBlockReference::createObject();
            inner->setBlockTableRecord(previous);
            inner->setPosition(WzGePoint3d(1, 0.5, 0));
            inner->setRotation(0.4 * level);
            const double s = level % 2 ? 0.8 : 1.25;
            inner->setScaleFactors(WzGeScale3d(level % 3 == 0 ? -s : s, s, s));
            record->appendEntity(inner.get());
        }
        previous = id;
    }
    sbcInsertInModelSpace(db, previous, outer);
}
}  // namespace

// Arcs five inserts deep reach the device with the normal and start vector
// that the plain inserts give them, length and all: a level of shared
// contents played under its placement must not scale the normal again.
TEST_F(SharedBlockContentsTest, ArcsFiveInsertsDeepKeepTheNormalOfThePlainInserts)
{
    const std::vector<SbcInsert> outer = {
        {"plain", {2, 0, 0}, 0.0, {1, 1, 1}, 0},
        {"turned", {14, 4, 0}, 0.7, {1, 1, 1}, 0},
        {"mirrored", {6, -6, 0}, 0.2, {-1, 1, 1}, 1},
    };
    SbcPair p = pairOf([&](WzDbDatabase& db, int) { sbcChainDrawing(db, 5, outer); });
    ASSERT_TRUE(p.dbs[0]);
    SbcShown alone = show(p.contexts[0].get(), false);
    SbcShown shared = show(p.contexts[1].get(), true);
    ASSERT_TRUE(alone.model && shared.model);
    // Normals and start vectors are compared with their lengths.
    sbcExpectSame(alone.view->primitives(), shared.view->primitives());
    const std::size_t arcs = std::count_if(alone.view->primitives().begin(), alone.view->primitives().end(),
                                           [](const gstest::GsPrimitive& q) { return q.kind == "arc"; });
    EXPECT_EQ(arcs, outer.size() * 5);
}
}  // namespace layouttest

namespace layouttest
{
// Five inserts deep, turned, mirrored and scaled at every level, the view
// moved and zoomed for a second frame: the shared recordings are played whole
// under each placement where the plain contents leave out, entity by entity,
// what lies wholly off the screen, so more primitives arrive (an arc whose
// circle reaches the screen but whose sweep does not, here); on the screen
// both put the same primitives in the same order.
TEST_F(SharedBlockContentsZoomTest, ASecondFrameMovedAndZoomedFiveInsertsDeepShowsWhatThePlainInsertsShow)
{
    const std::vector<SbcInsert> outer = {
        {"half, 200 degrees", {-2.217, 10.077, 0}, 200.0 * M_PI / 180.0, {0.5, 0.5, 0.5}, 0},
        {"200 degrees", {1.386, 17.208, 0}, 200.0 * M_PI / 180.0, {1, 1, 1}, 0},
        {"half", {-8.336, -15.406, 0}, 0.0, {0.5, 0.5, 0.5}, 0},
        {"200 degrees", {10.935, 6.452, 0}, 200.0 * M_PI / 180.0, {1, 1, 1}, 0},
        {"half, 90 degrees", {-7.627, -15.626, 0}, M_PI / 2, {0.5, 0.5, 0.5}, 0},
        {"plain", {-1.724, -10.318, 0}, 0.0, {1, 1, 1}, 0},
        {"30 degrees", {3.620, -17.104, 0}, M_PI / 6, {1, 1, 1}, 0},
        {"90 degrees", {1.746, -9.709, 0}, M_PI / 2, {1, 1, 1}, 0},
        {"200 degrees", {0.843, -13.206, 0}, 200.0 * M_PI / 180.0, {1, 1, 1}, 0},
        {"twice as wide", {-1.161, 6.084, 0}, 0.0, {2, 1, 1}, 0},
        {"half", {-4.594, -0.332, 0}, 0.0, {0.5, 0.5, 0.5}, 0},
        {"mirrored", {12.165, -4.828, 0}, 0.0, {-1, 1, 1}, 0},
        {"mirrored", {2.615, -6.696, 0}, 0.0, {-1, 1, 1}, 0},
    };
    SbcPair p = pairOf([&](WzDbDatabase& db, int) { sbcChainDrawing(db, 5, outer); });
    ASSERT_TRUE(p.dbs[0]);
    SbcShown alone = show(p.contexts[0].get(), false);
    SbcShown shared = show(p.contexts[1].get(), true);
    ASSERT_TRUE(alone.model && shared.model);
    sbcExpectSame(alone.view->primitives(), shared.view->primitives());
    for (SbcShown* s : {&alone, &shared})
    {
        s->view->setView(WzGePoint3d(6, -4, 10), WzGePoint3d(6, -4, 0), WzGeVector3d(0, 1, 0), 20, 16);
        frame(*s);
    }
    EXPECT_GT(shared.view->primitives().size(), alone.view->primitives().size());
    sbcExpectSame(sbcOnScreen(alone.view->primitives()), sbcOnScreen(shared.view->primitives()));
}
}  // namespace layouttest
