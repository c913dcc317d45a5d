// Layer and entity nodes written to a graphics filer and read back: their
// records come back as they were, recordings that held lists load as none and
// are made again (the frame then equals drawing directly), and streams cut,
// retyped or carrying hostile counts are refused with 5 "Invalid input"
// leaving the node as it was.

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "graphics/gs/cache/WzGsContainerNode.h"
#include "gs/cache/LayerNodeFixture.h"
#include "gs/support/GsMemoryFiler.h"
#include "support/WzTestSupport.h"

namespace gstest
{
namespace
{
// An entity on a layer that draws nothing.
class NpEmptyEntity : public LnEntity
{
public:
    bool subWorldDraw(WzGiWorldDraw*) override { return true; }
};

using Metafile = WzGsEntityNode::Metafile;
using MetafilePtr = WzGsEntityNode::MetafilePtr;
using Holder = WzGsEntityNode::MetafileHolder;

// What a load must restore of a layer node, compared field by field.
void npExpectSameTraits(const WzGiLayerTraitsData& a, const WzGiLayerTraitsData& b, const char* what)
{
    EXPECT_EQ(a.m_flags, b.m_flags) << what;
    EXPECT_EQ(a.m_lineweight, b.m_lineweight) << what;
    EXPECT_EQ(a.m_plotStyleNameType, b.m_plotStyleNameType) << what;
    EXPECT_EQ(a.m_color.color(), b.m_color.color()) << what;
    EXPECT_EQ(a.m_linetypeId, b.m_linetypeId) << what;
    EXPECT_EQ(a.m_plotStyleNameId, b.m_plotStyleNameId) << what;
    EXPECT_EQ(a.m_materialId, b.m_materialId) << what;
    EXPECT_EQ(a.m_transparency, b.m_transparency) << what;
}

// The state of an entity node a failed load must leave alone.
struct NpEntityState
{
    std::uint32_t flags;
    std::uint32_t second;
    std::uint32_t links;
    bool hasExtents;
    WzGeExtents3d extents;
    std::uint8_t bits;
    const Metafile* single;
    std::uint32_t length;
    // Every slot, every link's successor and marks, the visibility mask.
    std::vector<const Metafile*> slots;
    std::vector<WzGsEntityNode*> next;
    std::vector<bool> marks;
    std::uint32_t visibility;
};

NpEntityState npStateOf(const WzGsEntityNode& n)
{
    NpEntityState s{n.flags(), n.secondFlags(), n.linkCount(), false, {}, n.metafiles().bits,
                    n.metafiles().single(), n.metafiles().length(), {}, {}, {}, n.visibilityMask()};
    s.hasExtents = n.extents(s.extents);
    for (std::uint32_t k = 0; k < n.metafiles().length(); ++k) s.slots.push_back(n.metafiles().at(k));
    for (std::uint32_t v = 0; v < n.linkCount(); ++v)
    {
        s.next.push_back(n.nextEntity(v));
        s.marks.push_back(n.vpFlag(v, WzGsEntityNode::kInSpatialIndex));
    }
    return s;
}

void npExpectSameState(const NpEntityState& a, const NpEntityState& b, const std::string& what)
{
    EXPECT_EQ(a.flags, b.flags) << what;
    EXPECT_EQ(a.second, b.second) << what;
    EXPECT_EQ(a.links, b.links) << what;
    EXPECT_EQ(a.hasExtents, b.hasExtents) << what;
    if (a.hasExtents && b.hasExtents)
    {
        EXPECT_TRUE(a.extents.minPoint().isEqualTo(b.extents.minPoint())) << what;
        EXPECT_TRUE(a.extents.maxPoint().isEqualTo(b.extents.maxPoint())) << what;
    }
    EXPECT_EQ(a.bits, b.bits) << what;
    EXPECT_EQ(a.single, b.single) << what;
    EXPECT_EQ(a.length, b.length) << what;
    EXPECT_EQ(a.slots, b.slots) << what;
    EXPECT_EQ(a.next, b.next) << what;
    EXPECT_EQ(a.marks, b.marks) << what;
    EXPECT_EQ(a.visibility, b.visibility) << what;
}
}  // namespace

class NodePersistenceTest : public LayerNodeTest
{
protected:
    // The node's state as one section of a fresh filer, rewound and with its
    // section header read, ready to be loaded.
    static MemoryGsFiler saved(const WzGsNode& node)
    {
        MemoryGsFiler f;
        f.beginSection(WzGsFiler::kDeviceModelSection);
        EXPECT_TRUE(node.saveState(&f, nullptr));
        f.endSection();
        f.rewind();
        f.readSectionHeader();
        return f;
    }
    // Loads the stream and checks the node read all of it.
    static void load(WzGsNode& node, MemoryGsFiler& f)
    {
        ASSERT_TRUE(node.loadState(&f, nullptr));
        f.checkSectionEnd();
    }
    // The two layer nodes, then the nodes of the entities, each in its own
    // section.
    MemoryGsFiler savedNodes(const std::vector<LnEntity*>& drawn) const
    {
        MemoryGsFiler f;
        for (int k = 0; k < 2; ++k)
        {
            f.beginSection(WzGsFiler::kDeviceModelSection);
            EXPECT_TRUE(layerNode(k)->saveState(&f, nullptr));
            f.endSection();
        }
        for (LnEntity* e : drawn)
        {
            f.beginSection(WzGsFiler::kDeviceModelSection);
            EXPECT_TRUE(entityNode(*e)->saveState(&f, nullptr));
            f.endSection();
        }
        return f;
    }
    // The view's drawables go with the model; a new one opens layers by id.
    void replaceModel()
    {
        view->eraseAllDrawables();
        model = nullptr;
        const WzSmartPtr<WzGsModel> m = device->createModel();
        model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        model->setOpenDrawableFn([](WzDbObjectId id) { return s_pContext->openDrawable(id); });
    }
    // Nodes made in the model for the layers and the entities, loaded from
    // the stream in the order savedNodes wrote them.
    void loadNodes(MemoryGsFiler& f, const std::vector<LnEntity*>& drawn)
    {
        f.rewind();
        for (int k = 0; k < 2; ++k)
        {
            ASSERT_EQ(f.readSectionHeader(), WzGsFiler::kDeviceModelSection);
            load(*model->createNode(WzGsNode::kLayerNode, layers[std::size_t(k)].get(), true), f);
        }
        for (LnEntity* e : drawn)
        {
            ASSERT_EQ(f.readSectionHeader(), WzGsFiler::kDeviceModelSection);
            load(*model->createNode(WzGsNode::kEntityNode, e, true), f);
        }
    }
    std::vector<LnEntity*> drawnEntities() const
    {
        std::vector<LnEntity*> out;
        for (const auto& e : entities) out.push_back(e.get());
        return out;
    }
    WzGsEntityNode* entityNode(const LnEntity& e) const
    {
        return static_cast<WzGsEntityNode*>(WzGsNode::ofDrawable(&e, model.get()));
    }
    // A recording with the given aware flags on a layer node (or none), with
    // a list when geometry is asked for.
    static MetafilePtr record(std::uint32_t aware, WzGsNode* pLayer, bool geometry, const WzGeExtents3d& box)
    {
        MetafilePtr m = WzGsEntityNode::createMetafile();
        m->aware = aware;
        m->extents = box;
        m->layersUnknown = false;
        m->entries.front().pLayer = pLayer;
        if (geometry) m->entries.front().geometry = WzRxObjectPtr(WzGsEntityNode::createMetafile().get());
        return m;
    }
};

TEST_F(NodePersistenceTest, LayerNodesComeBackWithTheirSharedAndPerViewRecords)
{
    view->addDrawable(block.get(), model.get());
    frame();
    // Layer 1: one record for every view, locked, magenta; layer 0: records
    // for view indexes 0 and 2 taken, 1 never.
    layers[1]->flags = 0x40000 | 0x80000;
    layers[1]->color = 6;
    model->onModified(layers[1].get(), nullptr);
    frame();
    layers[0]->perViewport = true;
    layerNode(0)->invalidate(nullptr, nullptr, 0);
    const WzSmartPtr<GsVectorView> second = addVectorView();
    const WzSmartPtr<GsVectorView> third = addVectorView();
    second->addDrawable(block.get(), model.get());
    third->addDrawable(block.get(), model.get());
    for (const auto& [v, colour] : {std::pair{view.get(), 1}, std::pair{third.get(), 4}})
    {
        layers[0]->viewportColor = std::uint16_t(colour);
        v->beginViewPass();
        layerNode(0)->refreshTraits(*v, *v);
        v->endViewPass();
    }
    ASSERT_EQ(third->viewportIndexFor(model.get()), 2u);
    // A node that never took its layer's traits.
    stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(0x4E)));
    const WzSmartPtr<LnLayer> fresh(WzRxObjectImpl<LnLayer>::createObject(WzDbObjectId(stubs.back().get())));
    WzGsLayerNode untaken(model.get(), fresh.get(), false);

    struct Case
    {
        const char* what;
        const WzGsLayerNode* pNode;
        LnLayer* pLayer;
        bool perView;
        std::uint32_t records;
    };
    for (const Case& c : {Case{"shared", layerNode(1), layers[1].get(), false, 1},
                          Case{"per view", layerNode(0), layers[0].get(), true, 3},
                          Case{"never taken", &untaken, fresh.get(), false, 1}})
    {
        MemoryGsFiler f = saved(*c.pNode);
        WzGsLayerNode copy(model.get(), c.pLayer, false);
        load(copy, f);
        EXPECT_EQ(copy.isPerView(), c.perView) << c.what;
        ASSERT_EQ(copy.recordCount(), c.records) << c.what;
        for (std::uint32_t k = 0; k < c.records; ++k) npExpectSameTraits(copy.record(k), c.pNode->traitsForView(k), c.what);
        EXPECT_EQ(copy.flags() & WzGsLayerNode::kFrozenInAView, c.pNode->flags() & WzGsLayerNode::kFrozenInAView);
        EXPECT_EQ(copy.flags() & WzGsLayerNode::kOnChangedList, 0u) << c.what;
    }
    // Independent values: what the layers handed over.
    EXPECT_EQ(layerNode(1)->traitsForView(5).m_flags, 0xC0000u);
    EXPECT_EQ(layerNode(1)->traitsForView(5).m_color.colorIndex(), 6);
    EXPECT_EQ(layerNode(0)->traitsForView(0).m_color.colorIndex(), 1);
    EXPECT_EQ(layerNode(0)->traitsForView(2).m_color.colorIndex(), 4);
    EXPECT_FALSE(layerNode(0)->isReadyFor(1));
    EXPECT_FALSE(untaken.isReadyFor(0));

    // The state of one layer is not another's: refused, the node unchanged.
    MemoryGsFiler f = saved(*layerNode(1));
    WzGsLayerNode other(model.get(), layers[0].get(), false);
    EXPECT_EQ(wztest::thrownCode([&] { other.loadState(&f, nullptr); }), eInvalidInput);
    EXPECT_FALSE(other.isReadyFor(0));
    EXPECT_EQ(wztest::thrownCode([&] { other.loadState(nullptr, nullptr); }), eNullObjectPointer);
    second->eraseAllDrawables();
    third->eraseAllDrawables();
}

TEST_F(NodePersistenceTest, EntityNodesComeBackWithTheirFlagsExtentsLinksAndRecordings)
{
    view->addDrawable(block.get(), model.get());
    frame();
    // Nodes outside any container: one with links for viewports 0 to 2, one
    // whose recordings are kept per view, one with a tagged recording.
    const WzSmartPtr<LnEntity> lone(WzRxObjectImpl<LnEntity>::createObject());
    WzGsLayerNode* pLayer = layerNode(0);
    ASSERT_NE(pLayer, nullptr);
    const WzGeExtents3d box(WzGePoint3d(-3.25, 1.5, -0.5), WzGePoint3d(7.75, 2.5, 4));
    const WzGeExtents3d far(WzGePoint3d(-2e10, 0, 0), WzGePoint3d(1, 1, 1));

    WzGsEntityNode links(model.get(), lone.get(), false);
    links.setViewportCount(2);
    links.setFlagBits(WzGsEntityNode::kRecordEveryUpdate | WzGsEntityNode::kNotSelectable | WzGsNode::kHighlighted,
                      true);
    links.setSecondFlags(0x2A | 0x200, true);

    WzGsEntityNode perView(model.get(), lone.get(), false);
    {
        Holder& h = perView.metafiles();
        h.setMetafileAt(0, record(WzGsEntityNode::kAwareRecorded, pLayer, false, box).get());
        h.setMetafileAt(2, record(WzGsEntityNode::kAwareRecorded, pLayer, true, box).get());
        h.setMetafileAt(3, record(0x400 | WzGsEntityNode::kAwareRecorded, nullptr, false, box).get());
        h.setMetafileAt(4, record(0, pLayer, false, WzGeExtents3d()).get());
        h.bits = Holder::kArray | Holder::kPerView | Holder::kSeveralLayers;
    }
    WzGsEntityNode tagged(model.get(), lone.get(), false);
    tagged.metafiles().storeKindTagged(record(0, nullptr, false, far).get(), 3);

    // The lone nodes: links and flags as set, recordings kept only where
    // they hold nothing and depend on no view.
    {
        MemoryGsFiler f = saved(links);
        WzGsEntityNode copy(model.get(), lone.get(), false);
        load(copy, f);
        EXPECT_TRUE(copy.hasPerViewportLinks());
        EXPECT_EQ(copy.linkCount(), 3u);
        for (std::uint32_t v = 0; v < 3; ++v)
        {
            EXPECT_EQ(copy.nextEntity(v), nullptr) << v;
            EXPECT_FALSE(copy.vpFlag(v, WzGsEntityNode::kInList)) << v;
        }
        EXPECT_EQ(copy.flags() & ~WzGsNode::kChanged, links.flags() & ~WzGsNode::kChanged);
        EXPECT_EQ(copy.maxLineweight(), 0x2Au);
        EXPECT_EQ(copy.secondFlags(), 0x22Au);
        EXPECT_TRUE(copy.isHighlighted());
        EXPECT_TRUE(copy.postLoadStep1(&f, nullptr) && copy.postLoadStep2(&f, nullptr) && copy.postLoadStep3());
    }
    {
        MemoryGsFiler f = saved(perView);
        WzGsEntityNode copy(model.get(), lone.get(), false);
        load(copy, f);
        const Holder& h = copy.metafiles();
        EXPECT_TRUE(h.isPerView());
        EXPECT_EQ(h.bits, Holder::kArray | Holder::kPerView | Holder::kSeveralLayers);
        ASSERT_EQ(h.length(), 5u);
        ASSERT_NE(h.at(0), nullptr);
        EXPECT_EQ(h.at(0)->aware, WzGsEntityNode::kAwareRecorded);
        EXPECT_EQ(h.at(0)->entries.size(), 1u);
        EXPECT_EQ(h.at(0)->entries[0].pLayer, pLayer);
        EXPECT_FALSE(h.at(0)->entries[0].geometry);
        EXPECT_FALSE(h.at(0)->hasGeometry());
        EXPECT_TRUE(h.at(0)->extents.maxPoint().isEqualTo(box.maxPoint()));
        EXPECT_EQ(h.at(1), nullptr);
        // A list has no filed form; a view's recording is not judged by
        // another session's changes: both are made again.
        EXPECT_EQ(h.at(2), nullptr);
        EXPECT_EQ(h.at(3), nullptr);
        // An empty recording of a layer is the layer's shared one.
        EXPECT_EQ(h.at(4), pLayer->emptyMetafile(0).get());
    }
    {
        MemoryGsFiler f = saved(tagged);
        WzGsEntityNode copy(model.get(), lone.get(), false);
        load(copy, f);
        EXPECT_TRUE(copy.metafiles().isTagged());
        EXPECT_EQ(copy.metafiles().tagType(), 3);
        ASSERT_NE(copy.metafiles().single(), nullptr);
        EXPECT_TRUE(copy.metafiles().single()->extents.minPoint().isEqualTo(far.minPoint()));
    }

    // The entities in the block: each keeps its extents; their recordings
    // hold lists, which load as none.
    for (const auto& e : entities)
    {
        WzGsEntityNode* pNode = entityNode(*e);
        ASSERT_NE(pNode, nullptr);
        MemoryGsFiler f = saved(*pNode);
        WzGsEntityNode copy(model.get(), e.get(), false);
        load(copy, f);
        WzGeExtents3d a, b;
        ASSERT_TRUE(pNode->extents(a));
        ASSERT_TRUE(copy.extents(b));
        EXPECT_TRUE(a.minPoint().isEqualTo(b.minPoint()));
        EXPECT_TRUE(a.maxPoint().isEqualTo(b.maxPoint()));
        // The line from (x, 0) to (x + 4, 4).
        EXPECT_DOUBLE_EQ(b.minPoint().x, e->x);
        EXPECT_DOUBLE_EQ(b.maxPoint().y, 4.0);
        EXPECT_FALSE(copy.metafiles().holdsSomething());
        EXPECT_FALSE(copy.vpFlag(0, WzGsEntityNode::kInList));
        EXPECT_EQ(copy.flags() & WzGsEntityNode::kExtentsValid, WzGsEntityNode::kExtentsValid);
    }
    // The block's container lists children held by pointer, which no load
    // could name: its shared record is filed without its list (flag word,
    // handle, no per-viewport records, the shared record's bits, then no
    // list), so the next update lists them again.
    const WzGsNode* pContainer = WzGsNode::ofDrawable(block.get(), model.get());
    ASSERT_TRUE(pContainer && pContainer->isContainer());
    MemoryGsFiler f;
    f.beginSection(WzGsFiler::kDeviceModelSection);
    EXPECT_TRUE(pContainer->saveState(&f, nullptr));
    const std::vector<MemoryGsFiler::Value>& values = f.sections[0].values;
    ASSERT_GT(values.size(), 5u);
    EXPECT_EQ(std::get<std::int32_t>(values[2]), 0);
    EXPECT_TRUE(std::get<bool>(values[3]));
    EXPECT_FALSE(std::get<bool>(values[5]));
}

TEST_F(NodePersistenceTest, AModelLoadedFromItsNodesRecordsWhatHeldListsAndDrawsAsDirectly)
{
    const WzSmartPtr<NpEmptyEntity> empty(WzRxObjectImpl<NpEmptyEntity>::createObject());
    empty->layer = layers[0]->id();
    block->children.push_back(empty.get());
    layers[1]->color = 6;
    view->addDrawable(block.get(), model.get());
    addDirectView();
    const std::vector<GsPrimitive> first = frame();
    ASSERT_EQ(first.size(), 4u);
    ASSERT_EQ(colours(first), colours(directView->primitives()));

    // Each node in its own section: the layers, then the entities.
    std::vector<LnEntity*> drawn = drawnEntities();
    drawn.push_back(empty.get());
    MemoryGsFiler f = savedNodes(drawn);
    // This system's recordings follow the view's mapping to the device, the
    // empty one too: none has a filed form.
    const MetafilePtr emptyBefore(entityNode(*empty)->metafiles().single());
    ASSERT_TRUE(emptyBefore);
    ASSERT_FALSE(emptyBefore->hasGeometry());
    ASSERT_TRUE(emptyBefore->stamp);

    // A new model, its nodes made for the same drawables and loaded.
    replaceModel();
    for (LnEntity* e : drawn) ASSERT_EQ(e->node, nullptr);
    // The view has drawn the model before: its record of the view is no
    // longer new, so what a node holds is judged as it stands.
    const WzSmartPtr<NpEmptyEntity> anchor(WzRxObjectImpl<NpEmptyEntity>::createObject());
    view->addDrawable(anchor.get(), model.get());
    frame();
    loadNodes(f, drawn);
    EXPECT_EQ(layerNode(1)->traitsForView(0).m_color.colorIndex(), 6);
    for (LnEntity* e : drawn)
    {
        EXPECT_FALSE(entityNode(*e)->metafiles().holdsSomething());
        WzGeExtents3d box;
        EXPECT_EQ(entityNode(*e)->extents(box), e != empty.get());
    }

    // The first frame records every entity again and plays as the direct
    // view draws; the next records nothing.
    view->addDrawable(block.get(), model.get());
    std::uint64_t before = model->recordingCount;
    const std::vector<GsPrimitive> played = frame();
    EXPECT_EQ(model->recordingCount - before, 5u);
    EXPECT_EQ(colours(played), colours(first));
    EXPECT_EQ(colours(played), colours(directView->primitives()));
    before = model->recordingCount;
    EXPECT_EQ(colours(frame()), colours(first));
    EXPECT_EQ(model->recordingCount, before);
    block->children.pop_back();
}

TEST_F(NodePersistenceTest, DamagedStreamsAreRefusedAndLeaveTheNodeAsItWas)
{
    view->addDrawable(block.get(), model.get());
    frame();
    WzGsLayerNode* pLayer = layerNode(0);
    const WzSmartPtr<LnEntity> lone(WzRxObjectImpl<LnEntity>::createObject());
    const WzGeExtents3d box(WzGePoint3d(-1, -2, -3), WzGePoint3d(4, 5, 6));
    // A node with per-viewport links and a per-view holder of two kept
    // recordings on layers, one of two entries.
    WzGsEntityNode source(model.get(), lone.get(), false);
    source.setViewportCount(1);
    {
        MetafilePtr two = record(WzGsEntityNode::kAwareRecorded, pLayer, false, box);
        two->entries.push_back(WzGsEntityNode::LayerEntry{layerNode(1), WzRxObjectPtr()});
        source.metafiles().setMetafileAt(0, two.get());
        source.metafiles().setMetafileAt(1, record(WzGsEntityNode::kAwareRecorded, pLayer, false, box).get());
        source.metafiles().bits |= Holder::kPerView;
    }
    const MemoryGsFiler good = saved(source);
    const std::vector<MemoryGsFiler::Value>& values = good.sections[0].values;
    // Where the stream of this node keeps its counts and checked values.
    enum : std::size_t
    {
        kFlags = 0, kId = 1, kLinks = 2, kBoxX = 3, kHolderBits = 10, kSlots = 11,
        kAware = 13, kRecordBoxY = 15, kWhole = 22, kEntries = 23,
    };
    ASSERT_EQ(values.size(), 12u + 14u + 13u);
    ASSERT_EQ(std::get<std::int32_t>(values[kSlots]), 2);
    ASSERT_EQ(std::get<std::int32_t>(values[kEntries]), 2);

    // The node loaded over: its own links, one recording and extents.
    WzGsEntityNode target(model.get(), lone.get(), false);
    target.setViewportCount(3);
    target.metafiles().setSingle(record(0, nullptr, false, box).get());
    // Links to successors and a visibility mask of its own.
    WzGsEntityNode successor(model.get(), lone.get(), false);
    for (std::uint32_t v = 0; v < target.linkCount(); v += 2) target.setNextEntity(v, &successor);
    target.setVisibilityMask(0x5u);
    const NpEntityState before = npStateOf(target);
    ASSERT_EQ(before.next.size(), 4u);
    ASSERT_EQ(before.next[2], &successor);
    const auto refused = [&](MemoryGsFiler f, const std::string& what, WzResult code = eInvalidInput)
    {
        f.rewind();
        f.readSectionHeader();
        EXPECT_EQ(wztest::thrownCode([&] { target.loadState(&f, nullptr); }), code) << what;
        npExpectSameState(npStateOf(target), before, what);
    };

    // Cut at every value, and every value of another type.
    for (std::size_t n = 0; n < values.size(); ++n)
    {
        MemoryGsFiler cut = good;
        cut.sections[0].values.resize(n);
        refused(cut, "cut at " + std::to_string(n));
        MemoryGsFiler retyped = good;
        MemoryGsFiler::Value& v = retyped.sections[0].values[n];
        v = std::holds_alternative<std::int32_t>(v) ? MemoryGsFiler::Value(1.0) : MemoryGsFiler::Value(std::int32_t(1));
        refused(retyped, "retyped at " + std::to_string(n));
    }
    struct Case
    {
        const char* what;
        std::size_t at;
        MemoryGsFiler::Value value;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"links negative", kLinks, std::int32_t(-1)},
        {"links none", kLinks, std::int32_t(0)},
        {"links huge", kLinks, std::int32_t(INT_MAX)},
        {"slots negative", kSlots, std::int32_t(-5)},
        {"slots huge", kSlots, std::int32_t(INT_MAX)},
        {"entries negative", kEntries, std::int32_t(INT_MIN)},
        {"entries none", kEntries, std::int32_t(0)},
        {"entries huge", kEntries, std::int32_t(INT_MAX)},
        {"holder bits past a byte", kHolderBits, std::int32_t(0x103)},
        {"extents not a number", kBoxX, nan},
        {"record extents infinite", kRecordBoxY, std::numeric_limits<double>::infinity()},
        {"a view's recording claimed whole", kAware, std::int32_t(0x400)},
        {"held by id", kFlags, std::int32_t(WzGsNode::kPersistent)},
        // No recording sets it and nothing clears it: loaded, the node would
        // never draw again.
        {"draws nothing", kFlags, std::int32_t(WzGsEntityNode::kDrawsNothing)},
        {"another drawable's", kId, layers[0]->id()},
    };
    for (const Case& c : cases)
    {
        MemoryGsFiler bad = good;
        bad.sections[0].values[c.at] = c.value;
        refused(bad, c.what);
    }
    // Valid extents must be ordered.
    {
        MemoryGsFiler bad = good;
        bad.sections[0].values[kFlags] = std::int32_t(WzGsEntityNode::kExtentsValid);
        bad.sections[0].values[kBoxX] = 1e9;
        refused(bad, "valid extents inverted");
    }
    // A single holder has one slot at most, one by regeneration type three.
    {
        MemoryGsFiler bad = good;
        bad.sections[0].values[kHolderBits] = std::int32_t(0);
        refused(bad, "two slots of a single");
        bad.sections[0].values[kHolderBits] = std::int32_t(Holder::kArray);
        bad.sections[0].values[kSlots] = std::int32_t(4);
        refused(bad, "four regeneration slots");
    }
    // The stream as written loads.
    {
        MemoryGsFiler f = good;
        f.rewind();
        f.readSectionHeader();
        WzGsEntityNode copy(model.get(), lone.get(), false);
        load(copy, f);
        ASSERT_EQ(copy.metafiles().length(), 2u);
        ASSERT_NE(copy.metafiles().at(0), nullptr);
        ASSERT_EQ(copy.metafiles().at(0)->entries.size(), 2u);
        EXPECT_EQ(copy.metafiles().at(0)->entries[1].pLayer, layerNode(1));
        EXPECT_EQ(copy.linkCount(), 2u);
    }
    // A node in a container's list keeps its place: nothing is read.
    {
        WzGsEntityNode* pListed = entityNode(*entities[0]);
        ASSERT_TRUE(pListed->vpFlag(0, WzGsEntityNode::kInList));
        MemoryGsFiler f = saved(*pListed);
        const NpEntityState listed = npStateOf(*pListed);
        EXPECT_EQ(wztest::thrownCode([&] { pListed->loadState(&f, nullptr); }), eNotApplicable);
        npExpectSameState(npStateOf(*pListed), listed, "listed");
    }

    // The layer node's stream, cut, retyped and with hostile counts.
    pLayer->setFlagBits(WzGsLayerNode::kPerView, true);
    const MemoryGsFiler layerGood = saved(*pLayer);
    pLayer->setFlagBits(WzGsLayerNode::kPerView, false);
    const std::size_t layerValues = layerGood.sections[0].values.size();
    ASSERT_EQ(layerValues, 11u);
    constexpr std::size_t kLayerColour = 5, kLayerCount = 10;
    WzGsLayerNode copy(model.get(), layers[0].get(), false);
    const auto layerRefused = [&](MemoryGsFiler f, const std::string& what)
    {
        f.rewind();
        f.readSectionHeader();
        EXPECT_EQ(wztest::thrownCode([&] { copy.loadState(&f, nullptr); }), eInvalidInput) << what;
        EXPECT_FALSE(copy.isReadyFor(0)) << what;
        EXPECT_FALSE(copy.isPerView()) << what;
        EXPECT_EQ(copy.recordCount(), 1u) << what;
    };
    for (std::size_t n = 0; n < layerValues; ++n)
    {
        MemoryGsFiler cut = layerGood;
        cut.sections[0].values.resize(n);
        layerRefused(cut, "layer cut at " + std::to_string(n));
        MemoryGsFiler retyped = layerGood;
        MemoryGsFiler::Value& v = retyped.sections[0].values[n];
        v = std::holds_alternative<std::int32_t>(v) ? MemoryGsFiler::Value(true) : MemoryGsFiler::Value(std::int32_t(7));
        layerRefused(retyped, "layer retyped at " + std::to_string(n));
    }
    for (const auto& [what, count] : {std::pair{"negative", -1}, std::pair{"huge", INT_MAX}, std::pair{"past the views", 4097}, std::pair{"more than written", 2}})
    {
        MemoryGsFiler bad = layerGood;
        bad.sections[0].values[kLayerCount] = std::int32_t(count);
        layerRefused(bad, std::string("layer records ") + what);
    }
    {
        MemoryGsFiler bad = layerGood;
        bad.sections[0].values[kLayerColour] = std::int32_t(0xC6000000u);
        layerRefused(bad, "layer colour the setters refuse");
        bad = layerGood;
        bad.sections[0].values[kFlags] = std::int32_t(WzGsNode::kPersistent);
        bad.sections[0].values[kLayerCount] = std::int32_t(1);
        bad.sections[0].values.push_back(std::int32_t(0));
        layerRefused(bad, "records of a node not per view");
    }
}
}  // namespace gstest

namespace gstest
{
// The out-of-range mark follows the loaded box as recording sets it: a box
// reaching +-1e10 is not reported nor indexed, whatever the stream's flag.
TEST_F(NodePersistenceTest, LoadedExtentsAreOutOfRangeAsRecordedOnesAre)
{
    const WzSmartPtr<LnEntity> lone(WzRxObjectImpl<LnEntity>::createObject());
    struct Row
    {
        const char* what;
        WzGePoint3d lo, hi;
        bool out;
    };
    const Row rows[] = {
        {"inside", {-9.999e9, -3, 0.5}, {9.999e9, 7, 1}, false},
        {"min at the limit", {-3, -1e10, 0}, {1, 1, 1}, true},
        {"max at the limit", {-3, 0, 0}, {1, 1, 1e10}, true},
        {"past both", {-2e10, 0, 0}, {2e10, 1, 1}, true},
        {"far away", {-1e300, -1e300, -1e300}, {1e300, 1e300, 1e300}, true},
    };
    for (const Row& r : rows)
        for (const bool filedOut : {false, true})
        {
            const std::string what = std::string(r.what) + (filedOut ? ", filed out" : ", filed in");
            WzGsEntityNode source(model.get(), lone.get(), false);
            MemoryGsFiler f = saved(source);
            // The stream of a node whose extents are the row's box.
            std::vector<MemoryGsFiler::Value>& v = f.sections[0].values;
            std::uint32_t flags = std::uint32_t(std::get<std::int32_t>(v[0])) | WzGsEntityNode::kExtentsValid;
            flags = filedOut ? flags | WzGsEntityNode::kExtentsOutOfRange : flags & ~WzGsEntityNode::kExtentsOutOfRange;
            v[0] = std::int32_t(flags);
            const double c[6] = {r.lo.x, r.lo.y, r.lo.z, r.hi.x, r.hi.y, r.hi.z};
            for (int k = 0; k < 6; ++k) v[std::size_t(3 + k)] = c[k];
            WzGsEntityNode copy(model.get(), lone.get(), false);
            load(copy, f);
            EXPECT_EQ((copy.flags() & WzGsEntityNode::kExtentsOutOfRange) != 0, r.out) << what;
            WzGeExtents3d box;
            EXPECT_EQ(copy.extents(box), !r.out) << what;
            if (!r.out)
            {
                EXPECT_TRUE(box.minPoint().isEqualTo(r.lo)) << what;
                EXPECT_TRUE(box.maxPoint().isEqualTo(r.hi)) << what;
            }
        }
}

// A layer whose traits are per view, loaded into a session whose view shows
// it in a viewport of another colour: recording there draws as direct
// drawing does.
TEST_F(NodePersistenceTest, PerViewLayerRecordsLoadedIntoAnotherSessionDrawAsDirectly)
{
    layers[0]->perViewport = true;
    layers[0]->viewportColor = 1;
    view->addDrawable(block.get(), model.get());
    frame();
    ASSERT_TRUE(layerNode(0)->isPerView());
    ASSERT_EQ(layerNode(0)->traitsForView(0).m_color.colorIndex(), 1);
    MemoryGsFiler f = savedNodes({});
    replaceModel();
    // This session's view shows the layer in a viewport of another colour.
    layers[0]->viewportColor = 4;
    addDirectView();
    loadNodes(f, {});
    // The shared record of the other layer is kept as it was.
    EXPECT_TRUE(layerNode(1)->isReadyFor(0));
    view->addDrawable(block.get(), model.get());
    const std::vector<GsPrimitive> played = frame();
    ASSERT_EQ(played.size(), 4u);
    EXPECT_EQ(colours(played), colours(directView->primitives()));
}

// A single record carries one regeneration tag at most: a stream naming
// several is damage (the record would be shown for the first one named).
TEST_F(NodePersistenceTest, ASingleRecordOfSeveralRegenerationTagsIsRefused)
{
    const WzSmartPtr<LnEntity> lone(WzRxObjectImpl<LnEntity>::createObject());
    WzGsEntityNode tagged(model.get(), lone.get(), false);
    tagged.metafiles().storeKindTagged(record(0, nullptr, false, WzGeExtents3d()).get(), 3);
    const MemoryGsFiler good = saved(tagged);
    constexpr std::size_t kHolderBits = 10;
    ASSERT_EQ(std::get<std::int32_t>(good.sections[0].values[kHolderBits]), std::int32_t(Holder::kTag3));
    WzGsEntityNode target(model.get(), lone.get(), false);
    target.metafiles().storeKindTagged(record(0, nullptr, false, WzGeExtents3d()).get(), 4);
    const NpEntityState before = npStateOf(target);
    for (const std::uint8_t bits : {std::uint8_t(Holder::kTag2 | Holder::kTag3), std::uint8_t(Holder::kTag3 | Holder::kTag4),
                                    std::uint8_t(Holder::kTag2 | Holder::kTag4 | Holder::kOption),
                                    std::uint8_t(Holder::kTag2 | Holder::kTag3 | Holder::kTag4)})
    {
        MemoryGsFiler bad = good;
        bad.sections[0].values[kHolderBits] = std::int32_t(bits);
        bad.rewind();
        bad.readSectionHeader();
        EXPECT_EQ(wztest::thrownCode([&] { target.loadState(&bad, nullptr); }), eInvalidInput) << int(bits);
        npExpectSameState(npStateOf(target), before, std::to_string(bits));
        EXPECT_EQ(target.metafiles().tagType(), 4) << int(bits);
    }
    // One tag, with or without the option bit, loads.
    for (const std::uint8_t bits : {std::uint8_t(Holder::kTag3), std::uint8_t(Holder::kTag2 | Holder::kOption)})
    {
        MemoryGsFiler f = good;
        f.sections[0].values[kHolderBits] = std::int32_t(bits);
        f.rewind();
        f.readSectionHeader();
        WzGsEntityNode copy(model.get(), lone.get(), false);
        load(copy, f);
        EXPECT_EQ(copy.metafiles().bits, bits);
        EXPECT_NE(copy.metafiles().single(), nullptr);
    }
}

// An entity held by id, which the context opens as it opens layers.
class NpPersistentEntity : public LnEntity
{
public:
    explicit NpPersistentEntity(WzDbObjectId id) : m_id(id) {}
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return m_id; }

private:
    WzDbObjectId m_id;
};

// A kept record names its layers by id and loads only when each has a node
// in the model: an id that opens nothing, a layer without a node, or a
// drawable that is no layer (which must not get a layer node) make it load
// as none, to be made again.
TEST_F(NodePersistenceTest, ARecordNamingWhatIsNoLayerLoadsAsNone)
{
    stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(0x51)));
    const WzDbObjectId entityId(stubs.back().get());
    const WzSmartPtr<NpPersistentEntity> byId(WzRxObjectImpl<NpPersistentEntity>::createObject(entityId));
    context.drawables.emplace_back(entityId, WzGiDrawablePtr(byId.get()));
    stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(0x52)));
    const WzDbObjectId nothingId(stubs.back().get());
    stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(0x53)));
    const WzSmartPtr<LnLayer> noNode(WzRxObjectImpl<LnLayer>::createObject(WzDbObjectId(stubs.back().get())));
    context.drawables.emplace_back(noNode->id(), WzGiDrawablePtr(noNode.get()));

    view->addDrawable(block.get(), model.get());
    frame();
    const WzSmartPtr<LnEntity> lone(WzRxObjectImpl<LnEntity>::createObject());
    WzGsEntityNode source(model.get(), lone.get(), false);
    {
        MetafilePtr two = record(WzGsEntityNode::kAwareRecorded, layerNode(0), false, WzGeExtents3d());
        two->entries.push_back(WzGsEntityNode::LayerEntry{layerNode(1), WzRxObjectPtr()});
        source.metafiles().setSingle(two.get());
    }
    const MemoryGsFiler good = saved(source);
    // The second entry's layer handle.
    std::size_t at = 0;
    for (std::size_t k = 0; k < good.sections[0].values.size(); ++k)
        if (const auto* p = std::get_if<WzDbObjectId>(&good.sections[0].values[k]); p && *p == layers[1]->id()) at = k;
    ASSERT_NE(at, 0u);
    {
        MemoryGsFiler f = good;
        f.rewind();
        f.readSectionHeader();
        WzGsEntityNode copy(model.get(), lone.get(), false);
        load(copy, f);
        ASSERT_NE(copy.metafiles().single(), nullptr);
        EXPECT_EQ(copy.metafiles().single()->entries[1].pLayer, layerNode(1));
    }
    for (const WzDbObjectId& id : {entityId, nothingId, noNode->id()})
    {
        MemoryGsFiler f = good;
        f.sections[0].values[at] = id;
        f.rewind();
        f.readSectionHeader();
        WzGsEntityNode copy(model.get(), lone.get(), false);
        load(copy, f);
        EXPECT_EQ(copy.metafiles().single(), nullptr) << std::uint64_t(id.handleRef());
        EXPECT_FALSE(copy.metafiles().holdsSomething());
    }
    // The entity got no node of a layer, the layer none either.
    EXPECT_EQ(byId->node, nullptr);
    EXPECT_EQ(noNode->node, nullptr);
}

// Nodes loaded into a new model, one highlighted, then listed (the container
// takes the highlighted child), invalidated, highlighted off and on and
// erased, draw as the direct view does at every frame.
TEST_F(NodePersistenceTest, LoadedNodesFollowInvalidationHighlightingAndErasing)
{
    view->addDrawable(block.get(), model.get());
    addDirectView();
    frame();
    entityNode(*entities[1])->highlight(true, true);
    MemoryGsFiler f = savedNodes(drawnEntities());
    replaceModel();
    loadNodes(f, drawnEntities());
    ASSERT_TRUE(entityNode(*entities[1])->isHighlighted());
    view->addDrawable(block.get(), model.get());
    const auto sorted = [](std::vector<std::uint32_t> v)
    {
        std::sort(v.begin(), v.end());
        return v;
    };
    // Highlighted children are played after the others: the same set.
    const auto expectDirect = [&](const char* when, std::size_t n)
    {
        const std::vector<GsPrimitive> played = frame();
        EXPECT_EQ(played.size(), n) << when;
        EXPECT_EQ(sorted(colours(played)), sorted(colours(directView->primitives()))) << when;
    };
    expectDirect("loaded", 4);
    auto* pContainer = static_cast<WzGsContainerNode*>(WzGsNode::ofDrawable(block.get(), model.get()));
    ASSERT_NE(pContainer, nullptr);
    EXPECT_TRUE(pContainer->isHighlighted());
    entityNode(*entities[1])->invalidate(pContainer, nullptr, 0);
    expectDirect("invalidated", 4);
    for (int k : {1, 1, 2})
    {
        WzGsNode* pNode = entityNode(*entities[std::size_t(k)]);
        pNode->highlight(!pNode->isHighlighted(), true);
        model->onModified(entities[std::size_t(k)].get(), block.get());
        expectDirect("highlight changed", 4);
    }
    LnEntity* pGone = entities[2].get();
    block->children.erase(block->children.begin() + 2);
    model->onErased(pGone, block.get());
    expectDirect("erased", 3);
    EXPECT_EQ(pGone->node, nullptr);
}
}  // namespace gstest
