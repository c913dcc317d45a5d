// The test drawings with inserts through the recording device, each shown
// on two devices over one database: one whose block references are entity
// nodes recording their block, one giving them nodes of their own (device
// flag 0x20), whose contents are recorded apart and drawn at the marker
// where the block goes (the reference's own recording holds that marker
// alone). Both devices must receive the same primitives, in the same order,
// their coordinates within 1e-9 of the drawing's size.
// Hand-made inserts on off and frozen layers, of empty, attributed,
// view-dependent and nesting blocks, draw alike; hand-made blocks that
// insert themselves end alike on both devices, and a device kept shown
// follows changes to blocks and inserts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbRay.h"
#include "database/entities/WzDbEntity.h"
#include "database/text/WzDbAttribute.h"
#include "gi/WzGiClipBoundary.h"
#include "gi/WzGiWorldDraw.h"
#include "database/text/WzDbText.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsDisplayContext.h"
#include "graphics/gs/cache/blockref/WzGsBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/cache/blockref/WzGsMInsertBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsSharedReferenceImpl.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "gs/support/GsPrimitiveCompare.h"
#include "gs/support/GsVectorView.h"
#include "render/layout/WzDbLayoutViews.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
namespace
{
// The device flag that gives block references nodes of their own.
constexpr std::uint32_t kBrdBlockReferenceNodes = 0x20;

struct BrdShown
{
    WzGsDevicePtr device;
    WzGsLayoutHelperPtr helper;
    gstest::GsVectorView* view = nullptr;
    WzGsBaseModel* model = nullptr;
};

// The diagonal of what was drawn (1 when nothing was).
double brdSize(const std::vector<gstest::GsPrimitive>& primitives)
{
    WzGeExtents3d box;
    for (const gstest::GsPrimitive& p : primitives)
        for (const WzGePoint3d& q : p.points)
            if (std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) box.addPoint(q);
    if (!box.isValidExtents()) return 1.0;
    return std::max(1.0, box.maxPoint().distanceTo(box.minPoint()));
}

// The block node of the named block in the model (null: none).
const WzGsBlockNode* brdBlockNode(const WzGsBaseModel& model, WzDbDatabase& db, const char16_t* name)
{
    WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForRead);
    const WzDbObjectId id = checkedCast<WzDbSymbolTable>(table.get())->getAt(WzString(name));
    for (const WzGsNode* p = model.firstNode(WzGsNode::kBlockNode); p && !id.isNull(); p = p->nextNode())
        if (p->persistentId() == id) return dynamic_cast<const WzGsBlockNode*>(p);
    return nullptr;
}

// A block of one line from (0, 0) to (1, 1) added to the database.
WzDbObjectId brdLineBlock(WzDbDatabase& db, const std::u16string& name)
{
    WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForWrite);
    WzSmartPtr<WzDbBlockTableRecord> record = WzDbBlockTableRecord::createObject();
    record->setName(WzString(name.c_str()));
    const WzDbObjectId id = checkedCast<WzDbSymbolTable>(table.get())->add(record.get());
    WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
    line->setStartPoint(WzGePoint3d(0, 0, 0));
    line->setEndPoint(WzGePoint3d(1, 1, 0));
    record->appendEntity(line.get());
    return id;
}

// An insert of a block at (x, 0) appended to the owner block.
WzDbObjectId brdInsert(const WzDbObjectId& owner, const WzDbObjectId& block, double x)
{
    WzDbObjectPtr p = owner.openOrThrow(WzDb::kForWrite);
    WzDbBlockReferencePtr insert = WzDbBlockReference::createObject();
    insert->setBlockTableRecord(block);
    insert->setPosition(WzGePoint3d(x, 0, 0));
    return checkedCast<WzDbBlockTableRecord>(p.get())->appendEntity(insert.get());
}

// A layer added to the database, off or frozen as asked.
WzDbObjectId brdLayer(WzDbDatabase& db, const char16_t* name, bool off, bool frozen)
{
    WzSmartPtr<WzDbLayerTableRecord> p = WzDbLayerTableRecord::createObject();
    p->setName(WzString(name));
    p->setIsOff(off);
    p->setIsFrozen(frozen);
    WzDbObjectPtr table = db.layerTableId().openOrThrow(WzDb::kForWrite);
    return checkedCast<WzDbSymbolTable>(table.get())->add(p.get());
}

// A block added to the database, filled by the caller.
WzDbObjectId brdBlock(WzDbDatabase& db, const std::u16string& name,
                      const std::function<void(WzDbBlockTableRecord&)>& fill)
{
    WzDbObjectPtr table = db.blockTableId().openOrThrow(WzDb::kForWrite);
    WzSmartPtr<WzDbBlockTableRecord> record = WzDbBlockTableRecord::createObject();
    record->setName(WzString(name.c_str()));
    const WzDbObjectId id = checkedCast<WzDbSymbolTable>(table.get())->add(record.get());
    fill(*record);
    return id;
}

// An insert at (x, y) on the given layer (null: layer 0), with one
// attribute on that layer when asked.
void brdPlace(const WzDbObjectId& owner, const WzDbObjectId& block, double x, double y, const WzDbObjectId& layer,
              bool attribute)
{
    WzDbObjectPtr p = owner.openOrThrow(WzDb::kForWrite);
    WzDbBlockReferencePtr insert = WzDbBlockReference::createObject();
    insert->setBlockTableRecord(block);
    insert->setPosition(WzGePoint3d(x, y, 0));
    if (!layer.isNull()) insert->setLayer(layer);
    checkedCast<WzDbBlockTableRecord>(p.get())->appendEntity(insert.get());
    if (!attribute) return;
    WzSmartPtr<WzDbAttribute> a = WzDbAttribute::createObject();
    a->setTag(WzString(u"T"));
    a->setTextString(WzString(u"val"));
    a->setHeight(0.5);
    a->setPosition(WzGePoint3d(x, y, 0));
    if (!layer.isNull()) a->setLayer(layer);
    insert->appendAttribute(a.get());
}

// The nodes listed below a reference, nested lists walked (at most the
// given depth).
std::size_t brdListed(const WzGsBlockReferenceNode& node, int depth)
{
    std::size_t n = 0;
    const WzGsBlockReferenceNodeImpl* pImpl = node.impl();
    std::size_t budget = 1000;
    for (const WzGsEntityNode* p = pImpl ? pImpl->firstEntity() : nullptr; p && budget > 0; p = p->nextEntity(0), --budget)
    {
        ++n;
        if (const auto* r = dynamic_cast<const WzGsBlockReferenceNode*>(p); r && depth > 0) n += brdListed(*r, depth - 1);
    }
    return n;
}

// A primitive with its arc normal of unit length: an arc played through a
// placement carries the transform's scale in its normal's length, only its
// direction says where the arc lies.
gstest::GsPrimitive brdUnitNormal(gstest::GsPrimitive p)
{
    if (const double l = p.normal.length(); l > 0.0) p.normal /= l;
    return p;
}

// The primitives that differ (the first few reported).
std::size_t brdDiffering(const std::vector<gstest::GsPrimitive>& expected, const std::vector<gstest::GsPrimitive>& actual,
                         double tolerance)
{
    EXPECT_EQ(actual.size(), expected.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i)
    {
        const std::string why =
            gstest::primitiveDifference(brdUnitNormal(expected[i]), brdUnitNormal(actual[i]), tolerance);
        if (why.empty()) continue;
        if (++differing <= 3) ADD_FAILURE() << "primitive " << i << " (" << expected[i].kind << "): " << why;
    }
    return differing;
}

// Primitives of another copy of a drawing with the ids of their traits
// taken to the same handles in this one.
std::vector<gstest::GsPrimitive> brdInto(WzDbDatabase& db, std::vector<gstest::GsPrimitive> primitives)
{
    const auto same = [&db](WzDbObjectId& id)
    {
        if (!id.isNull()) id = db.getObjectId(false, id.handleRef());
    };
    for (gstest::GsPrimitive& p : primitives)
    {
        same(p.traits.m_layerId);
        same(p.traits.m_linetypeId);
        same(p.traits.m_plotStyleNameId);
        same(p.traits.m_materialId);
        same(p.traits.m_visualStyleId);
    }
    return primitives;
}

// The recordings of the model's inserts (array inserts aside) that hold
// more than the one marker where their block and attributes go; those
// without any list (an insert on a frozen layer) passed over when asked.
std::size_t brdWithParts(const WzGsBaseModel& model, bool passOverEmpty = false)
{
    std::size_t withParts = 0;
    for (const WzGsNode* p = model.firstNode(WzGsNode::kEntityNode); p; p = p->nextNode())
    {
        const auto* r = dynamic_cast<const WzGsBlockReferenceNode*>(p);
        if (!r || r->isMInsert()) continue;
        const WzGsEntityNode::MetafileHolder& h = r->metafiles();
        for (std::uint32_t k = 0; k < (h.isArray() ? h.length() : 1u); ++k)
        {
            const WzGsEntityNode::Metafile* m = h.isArray() ? h.at(k) : h.single();
            if (!m) continue;
            bool lists = false;
            for (const WzGsEntityNode::LayerEntry& e : m->entries) lists = lists || e.geometry;
            if (passOverEmpty && !lists) continue;
            const bool marker =
                m->entries.size() == 1 && dynamic_cast<const WzGsNestedMetafile*>(m->entries.front().geometry.get());
            if (!marker) ++withParts;
        }
    }
    return withParts;
}

// The attribute nodes a reference holds.
std::size_t brdAttributeNodes(const WzGsBlockReferenceNode& node)
{
    std::size_t n = 0;
    for (const WzGsEntityNode* p = node.firstAttributeNode(); p && n < 1000; p = p->nextEntity(0)) ++n;
    return n;
}

// What a hand-made reference draws, in the order given: its own
// primitives, its block, its attribute section's start and its attributes
// (the next one of its own each time), clip pushes and pops of its own.
enum class BrdStep
{
    kLine,
    kCircle,
    kText,
    kXline,
    kExtents,
    kBlock,
    kStartAttributes,
    kAttribute,
    kClipPush,
    kClipPushAway,  // a clip that leaves nothing of the drawing
    kClipPop,
    // A nested drawable of its own (not its block, not an attribute) that
    // announces an attribute section of its own and draws nothing.
    kNestedSection,
    // A nested drawable of its own that draws the reference's next
    // attribute inside itself.
    kNestedAttribute,
};

void brdNestedSection(WzGiWorldGeometry& g);
void brdNestedAttribute(const WzDbBlockReference& owner, WzGiWorldGeometry& g);

// Draws the steps of a hand-made reference: the block under the reference's
// placement, the attributes as they stand.
void brdDrawSteps(const WzDbBlockReference& reference, WzGiWorldDraw& wd, const std::vector<BrdStep>& steps,
                  std::vector<bool>* pAborts = nullptr, const WzGeVector3d& shift = WzGeVector3d())
{
    WzGiWorldGeometry& g = wd.geometry();
    WzDbObjectIteratorPtr attributes = reference.attributeIterator();
    const WzGePoint3d line[2] = {WzGePoint3d(-3, -2, 0), WzGePoint3d(-2, -1, 0)};
    const WzGePoint2d clip[2][2] = {{WzGePoint2d(-50, -50), WzGePoint2d(50, 50)},
                                    {WzGePoint2d(500, 500), WzGePoint2d(501, 501)}};
    for (const BrdStep step : steps)
    {
        switch (step)
        {
        case BrdStep::kLine: g.polyline(2, line); break;
        case BrdStep::kCircle: g.circle(WzGePoint3d(-2, 2, 0), 0.5, WzGeVector3d::kZAxis); break;
        case BrdStep::kText:
            g.text(WzGePoint3d(-3, 3, 0), WzGeVector3d::kZAxis, WzGeVector3d::kXAxis, 0.4, 1.0, 0.0, WzString(u"own"));
            break;
        case BrdStep::kXline: g.xline(WzGePoint3d(-3, 0, 0), WzGePoint3d(-2, 0.5, 0)); break;
        case BrdStep::kExtents: g.setExtents(WzGeExtents3d({-9, -9, 0}, {-8, -8, 0})); break;
        case BrdStep::kBlock:
        {
            WzDbObjectPtr block = reference.blockTableRecord().openOrThrow(WzDb::kForRead);
            g.pushModelTransform(reference.blockTransform());
            g.draw(block.get());
            g.popModelTransform();
            break;
        }
        case BrdStep::kStartAttributes: g.startAttributesSegment(); break;
        case BrdStep::kAttribute:
        {
            if (attributes->done()) break;
            g.pushModelTransform(WzGeMatrix3d::translation(shift));
            WzDbObjectPtr attribute = attributes->entity(WzDb::kForRead, false);
            g.draw(attribute.get());
            g.popModelTransform();
            attributes->step();
            break;
        }
        case BrdStep::kClipPush:
        case BrdStep::kClipPushAway:
        {
            WzGiClipBoundary boundary;
            const WzGePoint2d* pCorners = clip[step == BrdStep::kClipPush ? 0 : 1];
            boundary.m_Points.append(pCorners[0]);
            boundary.m_Points.append(pCorners[1]);
            g.pushClipBoundary(&boundary);
            break;
        }
        case BrdStep::kClipPop: g.popClipBoundary(); break;
        case BrdStep::kNestedSection: brdNestedSection(g); break;
        case BrdStep::kNestedAttribute: brdNestedAttribute(reference, g); break;
        }
        if (pAborts) pAborts->push_back(wd.regenAbort());
    }
}

// A reference that draws the steps it is given instead of its block and
// attributes as an insert does.
class BrdStepsReference : public WzDbBlockReference
{
public:
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        if (pWd) brdDrawSteps(*this, *pWd, steps);
        return true;
    }
    std::vector<BrdStep> steps;
};

// A reference of no block and no database, drawn inside another: its
// attribute section is its own.
void brdNestedSection(WzGiWorldGeometry& g)
{
    WzSmartPtr<BrdStepsReference> nested(new BrdStepsReference(), kWzAttach);
    nested->steps = {BrdStep::kStartAttributes};
    g.draw(nested.get());
}

// A drawable of no database, drawn inside a reference, that draws that
// reference's first attribute inside itself.
class BrdNestedAttributeDrawer : public WzDbBlockReference
{
public:
    explicit BrdNestedAttributeDrawer(const WzDbBlockReference& owner) : m_owner(owner) {}
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        if (pWd) brdDrawSteps(m_owner, *pWd, {BrdStep::kAttribute});
        return true;
    }

private:
    const WzDbBlockReference& m_owner;
};

void brdNestedAttribute(const WzDbBlockReference& owner, WzGiWorldGeometry& g)
{
    WzSmartPtr<BrdNestedAttributeDrawer> nested(new BrdNestedAttributeDrawer(owner), kWzAttach);
    g.draw(nested.get());
}

// An array insert drawn cell by cell: its placement, the block per cell
// under the cell's translation, then each cell's attributes, answering
// after each step of the attribute section whether the drawing aborts.
class BrdStepsMInsert : public WzDbMInsertBlock
{
public:
    explicit BrdStepsMInsert(WzDbMInsertBlockImpl* pImpl) : WzDbMInsertBlock(pImpl) {}
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        if (!pWd || pWd->regenType() != kWzGiStandardDisplay) return true;
        aborts.clear();
        WzGiWorldGeometry& g = pWd->geometry();
        WzDbObjectPtr block = blockTableRecord().openOrThrow(WzDb::kForRead);
        g.pushModelTransform(blockTransform());
        for (int i = 0; i < rows(); ++i)
            for (int j = 0; j < columns(); ++j)
            {
                g.pushModelTransform(WzGeMatrix3d::translation(WzGeVector3d(j ? j * dx : 0.0, i ? i * dy : 0.0, 0)));
                g.draw(block.get());
                g.popModelTransform();
            }
        g.popModelTransform();
        g.startAttributesSegment();
        for (int i = 0; i < rows(); ++i)
            for (int j = 0; j < columns(); ++j)
                brdDrawSteps(*this, *pWd, {BrdStep::kAttribute, BrdStep::kAttribute, BrdStep::kCircle}, &aborts,
                             WzGeVector3d(j * dx, i * dy, 0));
        return true;
    }
    double dx = 0.0, dy = 0.0;
    std::vector<bool> aborts;
};

// The entries of a reference's recording: markers where its block and
// attributes go, and lists of its own geometry.
struct BrdParts
{
    std::size_t markers = 0, lists = 0;
};

BrdParts brdParts(const WzGsBlockReferenceNode& node)
{
    BrdParts parts;
    const WzGsEntityNode::MetafileHolder& h = node.metafiles();
    for (std::uint32_t k = 0; k < (h.isArray() ? h.length() : 1u); ++k)
    {
        const WzGsEntityNode::Metafile* m = h.isArray() ? h.at(k) : h.single();
        if (!m) continue;
        for (const WzGsEntityNode::LayerEntry& e : m->entries)
        {
            if (dynamic_cast<const WzGsNestedMetafile*>(e.geometry.get()))
                ++parts.markers;
            else if (e.geometry)
                ++parts.lists;
        }
    }
    return parts;
}

// The reference node of the drawable of that id (null: none).
const WzGsBlockReferenceNode* brdReferenceNode(const WzGsBaseModel& model, const WzDbObjectId& id)
{
    for (const WzGsNode* p = model.firstNode(WzGsNode::kEntityNode); p; p = p->nextNode())
        if (const auto* r = dynamic_cast<const WzGsBlockReferenceNode*>(p); r && r->persistentId() == id) return r;
    return nullptr;
}

// Two attributes appended to a reference.
void brdTwoAttributes(WzDbBlockReference& reference)
{
    for (const char16_t* tag : {u"A", u"B"})
    {
        WzSmartPtr<WzDbAttribute> a = WzDbAttribute::createObject();
        a->setTag(WzString(tag));
        a->setTextString(WzString(tag));
        a->setHeight(0.5);
        a->setPosition(WzGePoint3d(tag[0] == u'A' ? 0 : 2, -1, 0));
        reference.appendAttribute(a.get());
    }
}
}  // namespace

class BlockReferenceNodesDrawingTest : public VectorViewsTest<LayoutHelperTest>
{
protected:
    // The active layout's views on a fresh device keeping display lists,
    // block references with nodes of their own or not; one frame drawn.
    BrdShown show(WzGiContext* pContext, bool referenceNodes)
    {
        BrdShown s;
        s.device = newDevice(pContext);
        if (auto* d = dynamic_cast<WzGsBaseVectorizeDevice*>(s.device.get()))
            d->setFlags(referenceNodes ? (d->flags() | kBrdBlockReferenceNodes) : (d->flags() & ~kBrdBlockReferenceNodes));
        s.helper = buildActiveLayoutViews(s.device.get(), pContext);
        if (!s.helper) return s;
        for (std::uint32_t i = 0; i < s.device->numViews(); ++i)
            if (auto* v = dynamic_cast<gstest::GsVectorView*>(s.device->viewAt(i))) v->displayLists = true;
        s.helper->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        s.view = dynamic_cast<gstest::GsVectorView*>(s.device->viewAt(0));
        if (s.view && !s.view->drawables().empty()) s.model = s.view->drawables()[0].model.get();
        if (!s.view) return s;
        s.view->primitives().clear();
        s.view->invalidate();
        s.helper->update();
        return s;
    }
    // The model space shown from (-4, -3) to (8, 5) through a new context,
    // block references drawn whole: what is drawn.
    std::vector<gstest::GsPrimitive> drawnWholeAroundTheOrigin(WzDbDatabase* pDb,
                                                               WzGiContextForDbDatabasePtr& context)
    {
        const std::vector<WzDbObjectId> active = activeRecords(pDb);
        EXPECT_EQ(active.size(), 1u);
        if (active.size() != 1) return {};
        {
            WzDbObjectPtr p = active.front().openOrThrow(WzDb::kForWrite);
            const WzSmartPtr<WzDbViewportTableRecord> pRecord = checkedCast<WzDbViewportTableRecord>(p.get());
            pRecord->setCenterPoint(WzGePoint2d(2.0, 1.0));
            pRecord->setHeight(8.0);
            pRecord->setWidth(12.0);
        }
        context = newContext(pDb);
        context->enableGsModel(true);
        BrdShown a = show(context.get(), false);
        EXPECT_TRUE(a.view);
        return a.view ? a.view->primitives() : std::vector<gstest::GsPrimitive>();
    }
};

TEST_F(BlockReferenceNodesDrawingTest, EveryDrawingWithInsertsDrawsTheSamePrimitivesWithReferenceNodes)
{
    const char* const drawings[] = {
        "drawings/example_r13.dwg",  "drawings/example_r14.dwg",   "drawings/example_2000.dwg",
        "drawings/example_2004.dwg", "drawings/example_2007.dwg",  "drawings/example_2010.dwg",
        "drawings/example_2013.dwg", "drawings/example_2018.dwg",  "drawings/2000/TS1.dwg",
        "drawings/2000/entities-2d.dwg", "drawings/2000/entities-3d.dwg", "drawings/2010/gh209_1.dwg",
        "drawings/2013/gh109_1.dwg", "drawings/2018/Dynblocks.dwg",
    };
    for (const char* file : drawings)
    {
        SCOPED_TRACE(file);
        const WzDbDatabasePtr db = readDrawing(file);
        ASSERT_TRUE(db);
        const WzGiContextForDbDatabasePtr context = newContext(db.get());
        context->enableGsModel(true);
        std::vector<gstest::GsPrimitive> plain;
        {
            BrdShown a = show(context.get(), false);
            ASSERT_TRUE(a.view);
            plain = a.view->primitives();
        }
        BrdShown b = show(context.get(), true);
        ASSERT_TRUE(b.view);
        ASSERT_TRUE(b.model);
        const std::vector<gstest::GsPrimitive>& nodes = b.view->primitives();
        ASSERT_GT(plain.size(), 0u);
        // The inserts of the shown space got nodes of their own.
        std::size_t references = 0;
        for (const WzGsNode* p = b.model->firstNode(WzGsNode::kEntityNode); p; p = p->nextNode())
            if (dynamic_cast<const WzGsBlockReferenceNode*>(p)) ++references;
        EXPECT_GT(references, 0u);
        EXPECT_EQ(brdDiffering(plain, nodes, 1e-9 * brdSize(plain)), 0u);
        // An insert draws only its block and its attributes: its own
        // recording is the one marker where they go, no list beside it.
        EXPECT_EQ(brdWithParts(*b.model), 0u) << "recordings of inserts holding lists beside their marker";
        // The example drawing's attributed block: each insert keeps its one
        // attribute in a node of its own.
        if (const WzGsBlockNode* pBloko = brdBlockNode(*b.model, *db, u"bloko"))
        {
            EXPECT_EQ(pBloko->references().size(), 2u);
            for (const WzGsBlockReferenceNode* p : pBloko->references()) EXPECT_EQ(brdAttributeNodes(*p), 1u);
        }
    }
}

// Inserts of equal traits and scale share one recording of their block: the
// eight inserts of "CIRKLO_PUNKTOJ" one definition, the two of "bloko" one
// each (one is mirrored), in every release of the example drawing.
TEST_F(BlockReferenceNodesDrawingTest, ExampleDrawingsShareOneDefinitionPerSharingKey)
{
    for (const char* file : {"drawings/example_2000.dwg", "drawings/example_2018.dwg"})
    {
        SCOPED_TRACE(file);
        const WzDbDatabasePtr db = readDrawing(file);
        ASSERT_TRUE(db);
        const WzGiContextForDbDatabasePtr context = newContext(db.get());
        context->enableGsModel(true);
        BrdShown b = show(context.get(), true);
        ASSERT_TRUE(b.model);
        const struct
        {
            const char16_t* block;
            std::size_t references, definitions;
        } cases[] = {{u"CIRKLO_PUNKTOJ", 8, 1}, {u"bloko", 2, 2}};
        for (const auto& c : cases)
        {
            const WzGsBlockNode* pBlock = brdBlockNode(*b.model, *db, c.block);
            ASSERT_TRUE(pBlock);
            EXPECT_EQ(pBlock->references().size(), c.references);
            EXPECT_EQ(pBlock->definitions().size(), c.definitions);
            std::set<const WzGsSharedRefDefinition*> used;
            for (const WzGsBlockReferenceNode* p : pBlock->references())
            {
                const auto* pShared = dynamic_cast<const WzGsSharedReferenceImpl*>(p->impl());
                ASSERT_TRUE(pShared) << "an insert drawn plain";
                used.insert(pShared->definition());
            }
            EXPECT_EQ(used.size(), c.definitions);
        }
    }
}

// Hand-made blocks, each inserted on layer 0, on a plain layer, on an off
// layer and on a frozen one: a line on layer 0 (taking the insert's layer),
// a line on another layer, nothing, an attribute definition only (the
// insert carrying its attribute), an infinite line and a text (drawn anew
// for each view), and blocks nesting these. With reference nodes the
// device receives the primitives it receives without, also after a zoom
// records the view-dependent ones again, and every insert's own recording
// is the one marker where its block and attributes go.
TEST_F(BlockReferenceNodesDrawingTest, HandMadeInsertsOnEveryKindOfLayerDrawTheSameWithReferenceNodes)
{
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    const WzDbObjectId layer0, plain = brdLayer(*db, u"L", false, false), off = brdLayer(*db, u"OFF", true, false),
                             frozen = brdLayer(*db, u"FRZ", false, true);
    const auto line = [](WzDbBlockTableRecord& r, const WzDbObjectId& layer, double y)
    {
        WzSmartPtr<WzDbLine> p = WzDbLine::createObject();
        p->setStartPoint(WzGePoint3d(0, y, 0));
        p->setEndPoint(WzGePoint3d(1, y + 1, 0));
        if (!layer.isNull()) p->setLayer(layer);
        r.appendEntity(p.get());
    };
    const WzDbObjectId onZero = brdBlock(*db, u"ON0", [&](WzDbBlockTableRecord& r) { line(r, layer0, 0); });
    const WzDbObjectId onPlain = brdBlock(*db, u"ONL", [&](WzDbBlockTableRecord& r) { line(r, plain, 0); });
    const WzDbObjectId empty = brdBlock(*db, u"EMPTY", [](WzDbBlockTableRecord&) {});
    const WzDbObjectId attributed = brdBlock(*db, u"ATT",
                                             [](WzDbBlockTableRecord& r)
                                             {
                                                 auto d = WzDbAttributeDefinition::createObject();
                                                 d->setTag(WzString(u"T"));
                                                 d->setHeight(0.5);
                                                 d->setTextString(WzString(u"def"));
                                                 r.appendEntity(d.get());
                                             });
    const WzDbObjectId viewDependent = brdBlock(*db, u"VIEW",
                                                [](WzDbBlockTableRecord& r)
                                                {
                                                    WzSmartPtr<WzDbXline> x = WzDbXline::createObject();
                                                    x->setBasePoint(WzGePoint3d(0, 0, 0));
                                                    x->setUnitDir(WzGeVector3d(1, 0.3, 0).normal());
                                                    r.appendEntity(x.get());
                                                    WzSmartPtr<WzDbText> t = WzDbText::createObject();
                                                    t->setTextString(WzString(u"abc"));
                                                    t->setHeight(0.3);
                                                    r.appendEntity(t.get());
                                                });
    const WzDbObjectId nesting = brdBlock(*db, u"NEST", [](WzDbBlockTableRecord&) {});
    brdPlace(nesting, onPlain, 0, 0, off, false);
    brdPlace(nesting, empty, 0, 0, plain, false);
    brdPlace(nesting, attributed, 0, 0, layer0, true);
    brdPlace(nesting, onZero, 1, 0, layer0, false);
    const WzDbObjectId nestingTwice = brdBlock(*db, u"NEST2", [](WzDbBlockTableRecord&) {});
    brdPlace(nestingTwice, nesting, 0, 0, plain, true);
    brdPlace(nestingTwice, empty, 0, 0, off, false);
    const struct
    {
        WzDbObjectId block;
        bool attribute;
    } blocks[] = {{onZero, false},        {onPlain, false}, {empty, false},   {attributed, true},
                  {viewDependent, false}, {nesting, true},  {nestingTwice, false}};
    double y = 0;
    for (const auto& b : blocks)
    {
        double x = 0;
        for (const WzDbObjectId& layer : {layer0, plain, off, frozen})
        {
            brdPlace(db->modelSpaceBlockId(), b.block, x, y, layer, b.attribute);
            x += 5;
        }
        y += 5;
    }
    {
        const std::vector<WzDbObjectId> active = activeRecords(db.get());
        ASSERT_EQ(active.size(), 1u);
        WzDbObjectPtr p = active.front().openOrThrow(WzDb::kForWrite);
        const WzSmartPtr<WzDbViewportTableRecord> pRecord = checkedCast<WzDbViewportTableRecord>(p.get());
        pRecord->setCenterPoint(WzGePoint2d(8.0, 15.0));
        pRecord->setHeight(40.0);
        pRecord->setWidth(50.0);
    }
    const WzGiContextForDbDatabasePtr context = newContext(db.get());
    context->enableGsModel(true);
    // Each device's frame, then its frame after the zoom.
    std::vector<gstest::GsPrimitive> frames[2][2];
    for (int nodes = 0; nodes < 2; ++nodes)
    {
        BrdShown s = show(context.get(), nodes == 1);
        ASSERT_TRUE(s.view);
        ASSERT_TRUE(s.model);
        frames[nodes][0] = s.view->primitives();
        s.view->zoom(3.0);
        s.view->primitives().clear();
        s.view->invalidate();
        s.helper->update();
        frames[nodes][1] = s.view->primitives();
        if (nodes == 1)
        {
            EXPECT_EQ(brdWithParts(*s.model, true), 0u) << "recordings of inserts holding lists beside their marker";
        }
    }
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k ? "zoomed" : "first frame");
        ASSERT_GT(frames[0][k].size(), 0u);
        EXPECT_EQ(brdDiffering(frames[0][k], frames[1][k], 1e-9 * brdSize(frames[0][k])), 0u);
    }
}

// Blocks inserting themselves, directly or through another, and 200 levels
// of nesting: with reference nodes as without, each block drawn once on its
// way down (a block met again inside itself is not drawn) and the nesting
// ended by the vectorizer's depth cap at the same level, the same
// primitives; a block's contents do not list a reference to itself.
TEST_F(BlockReferenceNodesDrawingTest, BlocksInsertingThemselvesDrawEachLevelOnceWithReferenceNodesAsWithout)
{
    struct Case
    {
        const char* name;
        std::size_t lines;   // levels, each drawing its line once
        std::size_t listed;  // nodes below the top reference (0: not checked)
    };
    // A lists its line (and, inserting B, B's node holding B's line).
    const Case cases[] = {{"self-inserting", 1, 1}, {"A in B in A", 2, 3}, {"200 levels", 200, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzDbDatabasePtr db = newDatabase();
        ASSERT_TRUE(db);
        const WzDbObjectId space = db->modelSpaceBlockId();
        WzDbObjectId top;
        if (c.lines == 1)
        {
            top = brdLineBlock(*db, u"A");
            brdInsert(top, top, 0.01);
        }
        else if (c.lines == 2)
        {
            top = brdLineBlock(*db, u"A");
            const WzDbObjectId b = brdLineBlock(*db, u"B");
            brdInsert(top, b, 0.01);
            brdInsert(b, top, 0.01);
        }
        else
        {
            WzDbObjectId inner = brdLineBlock(*db, u"C0");
            for (std::size_t k = 1; k < c.lines; ++k)
            {
                const std::string digits = std::to_string(k);
                const WzDbObjectId outer = brdLineBlock(*db, u"C" + std::u16string(digits.begin(), digits.end()));
                brdInsert(outer, inner, 0.01);
                inner = outer;
            }
            top = inner;
        }
        const WzDbObjectId topInsert = brdInsert(space, top, 0.0);
        // Model space shown around every level.
        WzGiContextForDbDatabasePtr context;
        const std::vector<gstest::GsPrimitive> plain = drawnWholeAroundTheOrigin(db.get(), context);
        ASSERT_TRUE(context);
        BrdShown b = show(context.get(), true);
        ASSERT_TRUE(b.view);
        ASSERT_TRUE(b.model);
        if (c.lines < 200)
        {
            EXPECT_EQ(plain.size(), c.lines);
        }
        else
        {
            // Two draws a level (the insert, its block) within the cap of 64.
            EXPECT_GE(plain.size(), 30u);
            EXPECT_LT(plain.size(), 33u);
        }
        ASSERT_EQ(b.view->primitives().size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i)
            EXPECT_EQ(gstest::primitiveDifference(plain[i], b.view->primitives()[i], 1e-9), std::string()) << i;
        // The nodes listed below the top reference, nested lists walked:
        // a block met again inside itself is not listed.
        const WzGsBlockReferenceNode* pTop = nullptr;
        for (const WzGsNode* p = b.model->firstNode(WzGsNode::kEntityNode); p && !pTop; p = p->nextNode())
            if (p->persistentId() == topInsert) pTop = dynamic_cast<const WzGsBlockReferenceNode*>(p);
        ASSERT_TRUE(pTop);
        if (c.listed)
        {
            EXPECT_EQ(brdListed(*pTop, 8), c.listed);
        }
    }
}

// A chain of 40 nested blocks, inserted whole (80 levels, past the
// vectorizer's cap of 64) and by its 21st block (within it). Drawn whole,
// the deep insert ends at the cap and the shallow one draws all its 21
// lines. Through reference nodes sharing their blocks' recordings, a block
// recorded whole for the shallow insert is not played where the deep one
// reaches it past the cap, and one recorded cut off at the cap for the deep
// insert is not played for the shallow one: the same primitives whichever
// insert comes first.
TEST_F(BlockReferenceNodesDrawingTest, AChainPastTheNestingCapDrawsAsWithoutWhicheverOfItsInsertsComesFirst)
{
    for (const bool deepFirst : {false, true})
    {
        SCOPED_TRACE(deepFirst ? "deep insert first" : "shallow insert first");
        const WzDbDatabasePtr db = newDatabase();
        ASSERT_TRUE(db);
        std::vector<WzDbObjectId> chain{brdLineBlock(*db, u"D0")};
        for (int k = 1; k < 40; ++k)
        {
            const std::string digits = std::to_string(k);
            chain.push_back(brdLineBlock(*db, u"D" + std::u16string(digits.begin(), digits.end())));
            brdInsert(chain.back(), chain[std::size_t(k) - 1], 0.01);
        }
        const WzDbObjectId space = db->modelSpaceBlockId();
        for (int k = 0; k < 2; ++k)
            if ((k == 0) == deepFirst)
                brdInsert(space, chain.back(), 0.0);
            else
                brdInsert(space, chain[20], 5.0);
        WzGiContextForDbDatabasePtr context;
        const std::vector<gstest::GsPrimitive> plain = drawnWholeAroundTheOrigin(db.get(), context);
        ASSERT_TRUE(context);
        // Two draws a level (the insert, its block) within the cap.
        EXPECT_GE(plain.size(), 21u + 30u);
        EXPECT_LT(plain.size(), 21u + 33u);
        BrdShown b = show(context.get(), true);
        ASSERT_TRUE(b.view);
        EXPECT_EQ(brdDiffering(plain, b.view->primitives(), 1e-9 * brdSize(plain)), 0u);
    }
}

// Reference nodes follow changes of the drawing: an entity added to a block,
// an insert moved, an attribute erased. The drawing is read twice:
// one copy stays shown with reference nodes, and after each change (made to
// both) its view draws again (invalidated, its nodes kept but for what the
// change reached) the primitives that the other copy, shown afresh with
// inserts as entity nodes, draws.
TEST_F(BlockReferenceNodesDrawingTest, ReferenceNodesFollowAnAddedBlockEntityAMovedInsertAndAnErasedAttribute)
{
    // What the changes touch in one copy.
    struct Copy
    {
        WzDbDatabasePtr db;
        WzGiContextForDbDatabasePtr context;
        BrdShown shown;
        WzDbObjectId bloko;
        std::vector<WzDbObjectId> blokoInserts;
    };
    Copy copies[2];
    for (int k = 0; k < 2; ++k)
    {
        Copy& c = copies[k];
        c.db = readDrawing("drawings/example_2000.dwg");
        ASSERT_TRUE(c.db);
        c.context = newContext(c.db.get());
        c.context->enableGsModel(true);
        if (k == 1)
        {
            c.shown = show(c.context.get(), true);
            ASSERT_TRUE(c.shown.view);
        }
        WzDbObjectPtr table = c.db->blockTableId().openOrThrow(WzDb::kForRead);
        c.bloko = checkedCast<WzDbSymbolTable>(table.get())->getAt(WzString(u"bloko"));
        ASSERT_FALSE(c.bloko.isNull());
        WzDbObjectPtr space = c.db->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
        for (WzDbObjectIteratorPtr it = checkedCast<WzDbBlockTableRecord>(space.get())->newIterator(); !it->done();
             it->step())
        {
            WzDbObjectPtr e = it->objectId().openOrThrow(WzDb::kForRead);
            if (const auto* r = dynamic_cast<const WzDbBlockReference*>(e.get()); r && r->blockTableRecord() == c.bloko)
                c.blokoInserts.push_back(it->objectId());
        }
        ASSERT_EQ(c.blokoInserts.size(), 2u);
    }
    BrdShown& b = copies[1].shown;
    ASSERT_TRUE(b.model);
    // The plain copy drawn afresh.
    const auto plain = [&]
    {
        BrdShown a = show(copies[0].context.get(), false);
        EXPECT_TRUE(a.view);
        return a.view ? a.view->primitives() : std::vector<gstest::GsPrimitive>();
    };
    std::vector<gstest::GsPrimitive> before = plain();
    const double tolerance = 1e-9 * brdSize(before);
    EXPECT_EQ(brdDiffering(before, brdInto(*copies[0].db, b.view->primitives()), tolerance), 0u);

    WzGeMatrix3d shift;
    shift.setToTranslation(WzGeVector3d(0.75, -0.4, 0));
    struct Change
    {
        const char* what;
        std::function<void(Copy&)> apply;
    };
    const Change changes[] = {
        {"a circle added to the attributed block",
         [&](Copy& c)
         {
             WzDbObjectPtr p = c.bloko.openOrThrow(WzDb::kForWrite);
             WzSmartPtr<WzDbCircle> circle = WzDbCircle::createObject();
             circle->setCenter(WzGePoint3d(0.5, 0.25, 0));
             circle->setRadius(0.3);
             checkedCast<WzDbBlockTableRecord>(p.get())->appendEntity(circle.get());
         }},
        {"an insert moved",
         [&](Copy& c)
         {
             WzDbObjectPtr p = c.blokoInserts.back().openOrThrow(WzDb::kForWrite);
             ASSERT_EQ(checkedCast<WzDbEntity>(p.get())->transformBy(shift), eOk);
         }},
        {"an insert's attribute erased",
         [&](Copy& c)
         {
             WzDbObjectPtr p = c.blokoInserts.front().openOrThrow(WzDb::kForRead);
             WzDbObjectIteratorPtr it = checkedCast<WzDbBlockReference>(p.get())->attributeIterator();
             ASSERT_FALSE(it->done());
             {
                 WzDbObjectPtr attribute = it->objectId().openOrThrow(WzDb::kForWrite);
                 ASSERT_EQ(attribute->erase(), eOk);
             }
             // The database tells the model of the attribute only, which
             // has no node of its own: the insert is told here.
             if (c.shown.model)
             {
                 WzDbObjectPtr space = c.db->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
                 c.shown.model->onModified(p.get(), space.get());
             }
         }},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        for (Copy& c : copies) change.apply(c);
        b.view->primitives().clear();
        b.view->invalidate();
        b.helper->update();
        const std::vector<gstest::GsPrimitive> after = plain();
        bool shown = after.size() != before.size();
        for (std::size_t i = 0; i < after.size() && !shown; ++i)
            shown = !gstest::primitiveDifference(before[i], after[i], tolerance).empty();
        EXPECT_TRUE(shown) << "the change did not show";
        EXPECT_EQ(brdDiffering(after, brdInto(*copies[0].db, b.view->primitives()), tolerance), 0u);
        before = after;
    }
}

// A reference's recording holds its own geometry drawn before its attribute
// section, and one marker where its block and attributes go: what it draws
// itself once the section began (announced or by its first attribute) is
// dropped, a clip pushed there is dropped with its pop, and a second block
// is routed as the first was. An array insert learns its cells from the
// transforms it pushes and, when its first cell stands for all, aborts at
// the second cell's attributes.
TEST_F(BlockReferenceNodesDrawingTest, AReferenceRecordsItsOwnGeometryUntilItsAttributesBegin)
{
    using S = BrdStep;
    const struct Case
    {
        const char* what;
        std::vector<BrdStep> steps;
        std::size_t lists;  // parts of the reference's own geometry
        std::size_t attributes;
        std::size_t attributesShown = attributes;  // with extents of their own
    } cases[] = {
        {"its own line, its block, its attributes",
         {S::kLine, S::kBlock, S::kStartAttributes, S::kAttribute, S::kAttribute}, 1, 2},
        {"only its block and attributes", {S::kBlock, S::kStartAttributes, S::kAttribute, S::kAttribute}, 0, 2},
        {"primitives after the section's start",
         {S::kBlock, S::kStartAttributes, S::kCircle, S::kText, S::kAttribute, S::kXline, S::kLine, S::kExtents,
          S::kAttribute, S::kCircle},
         0, 2},
        {"the block twice", {S::kBlock, S::kBlock, S::kStartAttributes, S::kAttribute}, 0, 1},
        {"its line between two blocks", {S::kBlock, S::kLine, S::kBlock}, 1, 0},
        {"an attribute before the section's start",
         {S::kBlock, S::kAttribute, S::kCircle, S::kLine, S::kAttribute, S::kText}, 0, 2},
        {"a clip of its own in the section",
         {S::kClipPush, S::kLine, S::kBlock, S::kStartAttributes, S::kClipPush, S::kCircle, S::kClipPop,
          S::kAttribute, S::kClipPop, S::kAttribute},
         1, 2},
        // The pop of the clip dropped in the section does not pop the one
        // before: that one still cuts the attributes away.
        {"a clip pushed before the section holds over the attributes",
         {S::kClipPushAway, S::kBlock, S::kStartAttributes, S::kClipPush, S::kClipPop, S::kAttribute, S::kAttribute,
          S::kClipPop},
         0, 2, 0},
        // The attribute section a nested drawable announces is not the
        // reference's: its line after it is its own still.
        {"a nested drawable's attribute section", {S::kBlock, S::kNestedSection, S::kLine}, 1, 0},
        // An attribute drawn inside a nested drawable is that drawable's
        // geometry: no node of the reference, no section of the reference.
        {"an attribute drawn inside a nested drawable", {S::kBlock, S::kNestedAttribute, S::kLine}, 1, 0},
    };
    const WzDbDatabasePtr db = newDatabase();
    ASSERT_TRUE(db);
    const WzDbObjectId block = brdLineBlock(*db, u"B");
    std::vector<WzDbObjectId> ids;
    double x = 0;
    for (const Case& k : cases)
    {
        WzDbObjectPtr space = db->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        WzSmartPtr<BrdStepsReference> r(new BrdStepsReference(), kWzAttach);
        r->setBlockTableRecord(block);
        r->setPosition(WzGePoint3d(x, 0, 0));
        r->steps = k.steps;
        ids.push_back(checkedCast<WzDbBlockTableRecord>(space.get())->appendEntity(r.get()));
        brdTwoAttributes(*r);
        x += 4;
    }
    // The array: 3 columns and 2 rows, 1.5 apart and 2.5 up, drawn once.
    WzSmartPtr<BrdStepsMInsert> array = wzCreateObjectWithImpl<BrdStepsMInsert, WzDbMInsertBlockImpl>();
    {
        WzDbObjectPtr space = db->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        array->setBlockTableRecord(block);
        array->setPosition(WzGePoint3d(0, -10, 0));
        array->setColumns(3);
        array->setRows(2);
        array->setColumnSpacing(1.5);
        array->setRowSpacing(2.5);
        array->dx = 1.5;
        array->dy = 2.5;
        ids.push_back(checkedCast<WzDbBlockTableRecord>(space.get())->appendEntity(array.get()));
        brdTwoAttributes(*array);
    }
    const WzGiContextForDbDatabasePtr context = newContext(db.get());
    context->enableGsModel(true);
    BrdShown s = show(context.get(), true);
    ASSERT_TRUE(s.view);
    ASSERT_TRUE(s.model);
    EXPECT_EQ(s.view->drawableErrorCount(), 0u);
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].what);
        const WzGsBlockReferenceNode* pNode = brdReferenceNode(*s.model, ids[i]);
        ASSERT_TRUE(pNode);
        const BrdParts parts = brdParts(*pNode);
        EXPECT_EQ(parts.markers, 1u);
        EXPECT_EQ(parts.lists, cases[i].lists);
        EXPECT_EQ(brdAttributeNodes(*pNode), cases[i].attributes);
        std::size_t shown = 0;
        for (const WzGsEntityNode* p = pNode->firstAttributeNode(); p; p = p->nextEntity(0))
            if (WzGeExtents3d box; p->extents(box) && box.isValidExtents()) ++shown;
        EXPECT_EQ(shown, cases[i].attributesShown);
    }
    const auto* pArray = dynamic_cast<const WzGsMInsertBlockNode*>(brdReferenceNode(*s.model, ids.back()));
    ASSERT_TRUE(pArray);
    EXPECT_EQ(pArray->cellLayout().columns(), 3);
    EXPECT_EQ(pArray->cellLayout().rows(), 2);
    EXPECT_NEAR(pArray->cellLayout().columnSpacing(), 1.5, 1e-12);
    EXPECT_NEAR(pArray->cellLayout().rowSpacing(), 2.5, 1e-12);
    // The first cell's attributes and circle, then the second cell's first
    // attribute stops the drawing for good.
    ASSERT_EQ(array->aborts.size(), 18u);
    EXPECT_EQ(std::count(array->aborts.begin(), array->aborts.begin() + 3, true), 0);
    EXPECT_EQ(std::count(array->aborts.begin() + 3, array->aborts.end(), false), 0);
    EXPECT_EQ(brdAttributeNodes(*pArray), 2u);
    EXPECT_EQ(brdParts(*pArray).lists, 0u);
}
}  // namespace layouttest
