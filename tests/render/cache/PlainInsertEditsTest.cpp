// Inserts drawn as plain entity nodes (block references without nodes of
// their own) on a device that keeps display lists across frames: after an
// edit of the drawing or of the view the kept device must put on the screen
// what a device shown the edited drawing afresh puts there, primitive by
// primitive. The database tells the kept device's model of its changes
// through the layout's reactor.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbLine.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/text/WzDbAttribute.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "gs/support/GsVectorView.h"
#include "render/layout/WzDbLayoutViews.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
namespace
{
struct PieShown
{
    WzGsDevicePtr device;
    WzGsLayoutHelperPtr helper;
    gstest::GsVectorView* view = nullptr;
};

// Why two primitives differ (empty: they do not).
std::string pieDifference(const gstest::GsPrimitive& a, const gstest::GsPrimitive& b)
{
    if (a.kind != b.kind) return "kind " + b.kind + " instead of " + a.kind;
    if (a.points.size() != b.points.size()) return "point count";
    for (std::size_t k = 0; k < a.points.size(); ++k)
        if (a.points[k].distanceTo(b.points[k]) > 1e-9) return "point " + std::to_string(k);
    if (std::fabs(a.radius - b.radius) > 1e-9) return "radius";
    if (a.detail != b.detail) return "detail";
    if (a.rgb != b.rgb) return "colour " + std::to_string(b.rgb) + " instead of " + std::to_string(a.rgb);
    if (a.traits.m_color.color() != b.traits.m_color.color()) return "entity colour";
    if (a.lineweight != b.lineweight) return "lineweight";
    if ((a.traits.m_layerId.isNull()) != (b.traits.m_layerId.isNull())) return "layer";
    return std::string();
}

void pieExpectSame(const std::vector<gstest::GsPrimitive>& expected, const std::vector<gstest::GsPrimitive>& actual)
{
    EXPECT_EQ(actual.size(), expected.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < std::min(expected.size(), actual.size()); ++i)
    {
        const std::string why = pieDifference(expected[i], actual[i]);
        if (!why.empty() && ++differing <= 3) ADD_FAILURE() << "primitive " << i << " (" << expected[i].kind << "): " << why;
    }
    EXPECT_EQ(differing, 0u);
}

WzDbObjectId pieAddLayer(WzDbDatabase& db, const char16_t* name, std::uint16_t colour, bool off = false)
{
    WzDbObjectPtr layers = db.layerTableId().openOrThrow(WzDb::kForWrite);
    WzSmartPtr<WzDbLayerTableRecord> layer = WzDbLayerTableRecord::createObject();
    layer->setName(WzString(name));
    WzCmColor c;
    c.setColorIndex(colour);
    layer->setColor(c);
    layer->setIsOff(off);
    return checkedCast<WzDbSymbolTable>(layers.get())->add(layer.get());
}

WzDbObjectId pieLayerId(WzDbDatabase& db, const char16_t* name)
{
    WzDbObjectPtr layers = db.layerTableId().openOrThrow(WzDb::kForRead);
    return checkedCast<WzDbSymbolTable>(layers.get())->getAt(WzString(name));
}

WzDbObjectId pieBlockId(WzDbDatabase& db, const char16_t* name)
{
    WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForRead);
    return checkedCast<WzDbSymbolTable>(table.get())->getAt(WzString(name));
}

// A new block of that name, open for write.
WzSmartPtr<WzDbBlockTableRecord> pieAddBlock(WzDbDatabase& db, const char16_t* name)
{
    WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForWrite);
    WzSmartPtr<WzDbBlockTableRecord> record = WzDbBlockTableRecord::createObject();
    record->setName(WzString(name));
    checkedCast<WzDbSymbolTable>(table.get())->add(record.get());
    return record;
}

WzDbBlockReferencePtr pieInsert(WzDbObjectId block, const WzGePoint3d& at, double rotation)
{
    WzDbBlockReferencePtr insert = WzDbBlockReference::createObject();
    insert->setBlockTableRecord(block);
    insert->setPosition(at);
    insert->setRotation(rotation);
    return insert;
}

void pieAppendToModelSpace(WzDbDatabase& db, WzDbEntity* pEntity)
{
    WzDbObjectPtr space = db.modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
    checkedCast<WzDbBlockTableRecord>(space.get())->appendEntity(pEntity);
}

// The first attribute of the first insert in model space, open for write
// (null: none).
WzDbObjectPtr pieFirstAttribute(WzDbDatabase& db)
{
    WzDbObjectPtr space = db.modelSpaceBlockId().openOrThrow(WzDb::kForRead);
    WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(space.get())->newIterator();
    if (it->done()) return WzDbObjectPtr();
    WzDbObjectPtr insert = it->objectId().openOrThrow(WzDb::kForRead);
    WzDbObjectIteratorPtr attributes = checkedCast<WzDbBlockReference>(insert.get())->attributeIterator();
    if (attributes->done()) return WzDbObjectPtr();
    return attributes->objectId().openOrThrow(WzDb::kForWrite);
}

// The block's first entity of the class, open for write (null: none).
template <class T>
WzDbObjectPtr pieFirstOfBlock(WzDbObjectId block)
{
    WzDbObjectPtr record = block.openOrThrow(WzDb::kForRead);
    for (WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(record.get())->newIterator(); !it->done();
         it->step())
    {
        WzDbObjectPtr e = it->objectId().openOrThrow(WzDb::kForRead);
        if (dynamic_cast<const T*>(e.get())) return it->objectId().openOrThrow(WzDb::kForWrite);
    }
    return WzDbObjectPtr();
}

}  // namespace

class PlainInsertEditsTest : public VectorViewsTest<LayoutHelperTest>
{
protected:
    // The active layout on a fresh device keeping display lists, block
    // references drawn as plain entity nodes; one frame drawn.
    PieShown show(WzGiContext* pContext, bool displayLists = true)
    {
        PieShown s;
        s.device = newDevice(pContext);
        if (m_referenceNodes)
            if (auto* d = dynamic_cast<WzGsBaseVectorizeDevice*>(s.device.get())) d->setFlags(d->flags() | 0x20);
        s.helper = buildActiveLayoutViews(s.device.get(), pContext);
        if (!s.helper) return s;
        for (std::uint32_t i = 0; i < s.device->numViews(); ++i)
            if (auto* v = dynamic_cast<gstest::GsVectorView*>(s.device->viewAt(i))) v->displayLists = displayLists;
        s.helper->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        s.view = dynamic_cast<gstest::GsVectorView*>(s.device->viewAt(0));
        if (!s.view) return s;
        s.view->setView(WzGePoint3d(5, 2, 10), WzGePoint3d(5, 2, 0), WzGeVector3d(0, 1, 0), 24, 18);
        frame(s);
        return s;
    }
    // Block references get nodes of their own (the device's flag 0x20).
    bool m_referenceNodes = false;
    static void frame(PieShown& s)
    {
        s.view->primitives().clear();
        s.view->invalidate();
        s.helper->update();
    }

    // Two databases made alike by drawing; the first is shown and kept on
    // screen, the edit is made to both (and to the kept view when asked),
    // then the second is shown afresh with the view edit made before its
    // frame. The kept device's next frame must be the fresh one's.
    void expectKeptDrawsAsAfresh(const std::function<void(WzDbDatabase&)>& drawing,
                                 const std::function<void(WzDbDatabase&)>& edit,
                                 const std::function<void(gstest::GsVectorView&, WzDbDatabase&)>& viewEdit = {},
                                 bool afreshKeepsLists = true)
    {
        WzDbDatabasePtr dbs[2];
        WzGiContextForDbDatabasePtr contexts[2];
        for (int k = 0; k < 2; ++k)
        {
            dbs[k] = newDatabase();
            ASSERT_TRUE(dbs[k]);
            drawing(*dbs[k]);
            contexts[k] = newContext(dbs[k].get());
            contexts[k]->enableGsModel(true);
        }
        PieShown kept = show(contexts[0].get());
        ASSERT_TRUE(kept.view);
        ASSERT_FALSE(kept.view->primitives().empty());
        for (int k = 0; k < 2; ++k)
            if (edit) edit(*dbs[k]);
        if (viewEdit) viewEdit(*kept.view, *dbs[0]);
        frame(kept);
        PieShown afresh = show(contexts[1].get(), afreshKeepsLists);
        ASSERT_TRUE(afresh.view);
        if (viewEdit)
        {
            viewEdit(*afresh.view, *dbs[1]);
            frame(afresh);
        }
        pieExpectSame(afresh.view->primitives(), kept.view->primitives());
    }
};

// Layers "X" (green), "Off" (off) and "A" (cyan); the block "I" (a line and
// a circle); the block "B" (a line, a circle, an insert of "I" on "X"); an
// insert of "B" on "Off" with two attributes, one on "A" and one on "X", and
// an insert of "B" on layer 0. Asked, the insert of "I" comes first in "B"
// and the attributes lie on layer 0 (they take the insert's layer).
struct PieNesting
{
    bool nestedFirst = false;
    bool attributesOnZero = false;
};
void pieNestedOnLayers(WzDbDatabase& db, PieNesting how = {})
{
    const WzDbObjectId x = pieAddLayer(db, u"X", 3);
    const WzDbObjectId off = pieAddLayer(db, u"Off", 1, true);
    const WzDbObjectId a = pieAddLayer(db, u"A", 4);
    WzSmartPtr<WzDbBlockTableRecord> inner = pieAddBlock(db, u"I");
    WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
    line->setStartPoint(WzGePoint3d(0, 0, 0));
    line->setEndPoint(WzGePoint3d(1, 0.5, 0));
    inner->appendEntity(line.get());
    WzSmartPtr<WzDbCircle> circle = WzDbCircle::createObject();
    circle->setCenter(WzGePoint3d(0.5, 0.5, 0));
    circle->setRadius(0.25);
    inner->appendEntity(circle.get());
    const WzDbObjectId innerId = inner->objectId();
    inner = nullptr;
    WzSmartPtr<WzDbBlockTableRecord> outer = pieAddBlock(db, u"B");
    if (how.nestedFirst)
    {
        WzDbBlockReferencePtr nested = pieInsert(innerId, WzGePoint3d(2, 0.5, 0), 0.4);
        nested->setLayer(x);
        outer->appendEntity(nested.get());
    }
    line = WzDbLine::createObject();
    line->setStartPoint(WzGePoint3d(0.25, 0.1, 0));
    line->setEndPoint(WzGePoint3d(3, 1.3, 0));
    outer->appendEntity(line.get());
    circle = WzDbCircle::createObject();
    circle->setCenter(WzGePoint3d(1, 1, 0));
    circle->setRadius(0.5);
    outer->appendEntity(circle.get());
    if (!how.nestedFirst)
    {
        WzDbBlockReferencePtr nested = pieInsert(innerId, WzGePoint3d(2, 0.5, 0), 0.4);
        nested->setLayer(x);
        outer->appendEntity(nested.get());
    }
    const WzDbObjectId outerId = outer->objectId();
    outer = nullptr;
    struct Placed
    {
        WzDbObjectId layer;
        WzGePoint3d at;
        bool attributes;
    };
    for (const Placed& p : {Placed{off, WzGePoint3d(0, 0, 0), true}, Placed{WzDbObjectId(), WzGePoint3d(6, 2, 0), false}})
    {
        WzDbBlockReferencePtr insert = pieInsert(outerId, p.at, 0.3);
        if (!p.layer.isNull()) insert->setLayer(p.layer);
        pieAppendToModelSpace(db, insert.get());
        if (!p.attributes) continue;
        for (const WzDbObjectId layer : {a, x})
        {
            WzSmartPtr<WzDbAttribute> attribute = WzDbAttribute::createObject();
            attribute->setTag(WzString(layer == a ? u"TA" : u"TX"));
            attribute->setTextString(WzString(u"Av"));
            attribute->setPosition(WzGePoint3d(0.5, layer == a ? 2.0 : 2.75, 0));
            attribute->setHeight(0.4);
            if (!how.attributesOnZero) attribute->setLayer(layer);
            insert->appendAttribute(attribute.get());
        }
    }
}

// A layer frozen or thawed in the kept view between frames; the fresh
// device draws straight through or keeps lists. Thawed, the layer of an
// insert nested in one on a layer that is off draws again although that
// insert's recording drew nothing while it was frozen. Frozen, the layer of
// an insert draws none of it, though its parts drew nothing on that layer.
// With inserts drawn by nodes of their own, a block's contents shared by
// its inserts follow the view's frozen layers as plain nodes do.
TEST_F(PlainInsertEditsTest, ALayerFrozenOrThawedInTheViewDrawsAsAfresh)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char16_t*, bool>> steps;  // layer, frozen
        bool referenceNodes = false;  // inserts with nodes of their own
    };
    const Case cases[] = {
        {"X frozen", {{u"X", true}}},
        {"X frozen then thawed", {{u"X", true}, {u"X", false}}},
        {"A frozen then thawed", {{u"A", true}, {u"A", false}}},
        {"Off (that of the insert drawing nothing on it) frozen", {{u"Off", true}}},
        // The block's contents are shared between its inserts there.
        {"X frozen, inserts with nodes", {{u"X", true}}, true},
        {"X then A frozen, inserts with nodes", {{u"X", true}, {u"A", true}}, true},
        {"0 then X frozen, inserts with nodes", {{u"0", true}, {u"X", true}}, true},
        {"X frozen, thawed, frozen, inserts with nodes", {{u"X", true}, {u"X", false}, {u"X", true}}, true},
        {"Off frozen, inserts with nodes", {{u"Off", true}}, true},
    };
    for (const bool nestedFirst : {false, true})
        for (const bool attributesOnZero : {false, true})
            for (const bool afreshKeepsLists : {false, true})
                for (const Case& c : cases)
                {
                    SCOPED_TRACE(std::string(c.what) + (nestedFirst ? ", nested insert first" : "") +
                                 (attributesOnZero ? ", attributes on 0" : "") +
                                 (afreshKeepsLists ? ", lists afresh" : ", straight through afresh"));
                    // The kept view goes through every step with a frame
                    // after each; the fresh one takes their outcome before
                    // its first frame.
                    m_referenceNodes = c.referenceNodes;
                    bool first = true;
                    expectKeptDrawsAsAfresh([&](WzDbDatabase& db)
                                            { pieNestedOnLayers(db, PieNesting{nestedFirst, attributesOnZero}); },
                                            {},
                                            [&](gstest::GsVectorView& v, WzDbDatabase& db)
                                            {
                                                const bool kept = first;
                                                first = false;
                                                for (const auto& [name, frozen] : c.steps)
                                                {
                                                    const WzDbObjectId id = pieLayerId(db, name);
                                                    if (frozen)
                                                        v.freezeLayer(id);
                                                    else
                                                        v.thawLayer(id);
                                                    if (!kept) continue;
                                                    v.primitives().clear();
                                                    v.invalidate();
                                                    v.device()->update();
                                                }
                                            },
                                            afreshKeepsLists);
                }
}

// A layer frozen or thawed in the drawing between frames.
TEST_F(PlainInsertEditsTest, ALayerFrozenOrThawedInTheDrawingDrawsAsAfresh)
{
    for (const char16_t* name : {u"X", u"A"})
        for (const bool thawed : {false, true})
        {
            SCOPED_TRACE(std::string(name == std::u16string(u"X") ? "X" : "A") + (thawed ? " frozen, thawed" : " frozen"));
            expectKeptDrawsAsAfresh([](WzDbDatabase& db) { pieNestedOnLayers(db); },
                                    [&](WzDbDatabase& db)
                                    {
                                        for (const bool frozen : {true, false})
                                        {
                                            if (!frozen && !thawed) break;
                                            WzDbObjectPtr layer = pieLayerId(db, name).openOrThrow(WzDb::kForWrite);
                                            checkedCast<WzDbLayerTableRecord>(layer.get())->setIsFrozen(frozen);
                                        }
                                    });
        }
}

// An entity of a block moved, added or erased, an attribute erased: every
// insert drawing them draws anew.
TEST_F(PlainInsertEditsTest, AnEditInsideABlockReachesTheInsertsDrawingIt)
{
    struct Case
    {
        const char* what;
        std::function<void(WzDbDatabase&)> edit;
    };
    const Case cases[] = {
        {"a line of the block moved",
         [](WzDbDatabase& db)
         {
             WzDbObjectPtr e = pieFirstOfBlock<WzDbLine>(pieBlockId(db, u"B"));
             checkedCast<WzDbLine>(e.get())->setEndPoint(WzGePoint3d(-1, 2.5, 0));
         }},
        {"a line of the nested block moved",
         [](WzDbDatabase& db)
         {
             WzDbObjectPtr e = pieFirstOfBlock<WzDbLine>(pieBlockId(db, u"I"));
             checkedCast<WzDbLine>(e.get())->setEndPoint(WzGePoint3d(-1, 2.5, 0));
         }},
        {"a circle added to the block",
         [](WzDbDatabase& db)
         {
             WzDbObjectPtr record = pieBlockId(db, u"B").openOrThrow(WzDb::kForWrite);
             WzSmartPtr<WzDbCircle> circle = WzDbCircle::createObject();
             circle->setCenter(WzGePoint3d(2, 2, 0));
             circle->setRadius(0.75);
             checkedCast<WzDbBlockTableRecord>(record.get())->appendEntity(circle.get());
         }},
        {"a circle of the block erased",
         [](WzDbDatabase& db) { ASSERT_EQ(pieFirstOfBlock<WzDbCircle>(pieBlockId(db, u"B"))->erase(), eOk); }},
        {"an attribute's text changed",
         [](WzDbDatabase& db)
         {
             WzDbObjectPtr attribute = pieFirstAttribute(db);
             ASSERT_TRUE(attribute);
             checkedCast<WzDbAttribute>(attribute.get())->setTextString(WzString(u"Longer"));
         }},
        {"an attribute erased",
         [](WzDbDatabase& db)
         {
             WzDbObjectPtr attribute = pieFirstAttribute(db);
             ASSERT_TRUE(attribute);
             ASSERT_EQ(attribute->erase(), eOk);
         }},
    };
    for (const bool nestedFirst : {false, true})
        for (const bool referenceNodes : {false, true})
            for (const Case& c : cases)
            {
                SCOPED_TRACE(std::string(c.what) + (referenceNodes ? ", reference nodes" : ", plain inserts") +
                             (nestedFirst ? ", nested insert first" : ""));
                m_referenceNodes = referenceNodes;
                expectKeptDrawsAsAfresh([&](WzDbDatabase& db) { pieNestedOnLayers(db, PieNesting{nestedFirst, nestedFirst}); },
                                        c.edit);
            }
}
// A block that inserts itself, directly and through another: an edit of
// its line reaches the insert in model space once, and the walk up through
// the blocks ends.
TEST_F(PlainInsertEditsTest, AnEditInsideABlockInsertingItselfEnds)
{
    const auto drawing = [](WzDbDatabase& db)
    {
        WzDbObjectId ids[2];
        for (int k = 0; k < 2; ++k)
        {
            WzSmartPtr<WzDbBlockTableRecord> record = pieAddBlock(db, k == 0 ? u"A" : u"C");
            WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
            line->setStartPoint(WzGePoint3d(0.5 * k, 0, 0));
            line->setEndPoint(WzGePoint3d(1, 0.75, 0));
            record->appendEntity(line.get());
            ids[k] = record->objectId();
        }
        for (int k = 0; k < 2; ++k)
        {
            WzDbObjectPtr record = ids[k].openOrThrow(WzDb::kForWrite);
            for (const WzDbObjectId target : {ids[0], ids[1]})
            {
                WzDbBlockReferencePtr insert = pieInsert(target, WzGePoint3d(1, 0.5, 0), 0.5);
                checkedCast<WzDbBlockTableRecord>(record.get())->appendEntity(insert.get());
            }
        }
        WzDbBlockReferencePtr insert = pieInsert(ids[0], WzGePoint3d(0, 0, 0), 0.0);
        pieAppendToModelSpace(db, insert.get());
    };
    expectKeptDrawsAsAfresh(drawing,
                            [](WzDbDatabase& db)
                            {
                                WzDbObjectPtr e = pieFirstOfBlock<WzDbLine>(pieBlockId(db, u"C"));
                                checkedCast<WzDbLine>(e.get())->setEndPoint(WzGePoint3d(-1, 1.5, 0));
                            });
}
}  // namespace layouttest
namespace layouttest
{
// A block inserted in more blocks than the walk up once stopped at (the
// last of them alone inserted in model space, the others in nothing): an
// edit of its line still reaches the insert drawn.
TEST_F(PlainInsertEditsTest, AnEditInsideABlockHeldByManyBlocksReachesTheLastOfThem)
{
    const auto drawing = [](WzDbDatabase& db)
    {
        WzSmartPtr<WzDbBlockTableRecord> shared = pieAddBlock(db, u"S");
        WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
        line->setStartPoint(WzGePoint3d(0, 0, 0));
        line->setEndPoint(WzGePoint3d(1, 0.75, 0));
        shared->appendEntity(line.get());
        const WzDbObjectId sharedId = shared->objectId();
        shared = nullptr;
        WzDbObjectId last;
        WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForWrite);
        for (int k = 0; k < 4100; ++k)
        {
            WzSmartPtr<WzDbBlockTableRecord> record = WzDbBlockTableRecord::createObject();
            std::u16string name = u"H";
            for (const char c : std::to_string(k)) name += char16_t(c);
            record->setName(WzString(name.c_str()));
            checkedCast<WzDbSymbolTable>(table.get())->add(record.get());
            WzDbBlockReferencePtr insert = pieInsert(sharedId, WzGePoint3d(0.5, 0.5, 0), 0.25);
            record->appendEntity(insert.get());
            last = record->objectId();
        }
        table = nullptr;
        WzDbBlockReferencePtr insert = pieInsert(last, WzGePoint3d(2, 1, 0), 0.0);
        pieAppendToModelSpace(db, insert.get());
    };
    expectKeptDrawsAsAfresh(drawing,
                            [](WzDbDatabase& db)
                            {
                                WzDbObjectPtr e = pieFirstOfBlock<WzDbLine>(pieBlockId(db, u"S"));
                                checkedCast<WzDbLine>(e.get())->setEndPoint(WzGePoint3d(-1, 1.5, 0));
                            });
}
}  // namespace layouttest
