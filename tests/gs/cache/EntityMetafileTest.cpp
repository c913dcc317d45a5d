// How an entity node keeps its recordings over two and three views of one
// model: by regeneration type, per view, shared where the compared
// properties are equal, filtered by frozen layers, shared empty records and
// the aware flags a holder answers. Hand-made records stand for recordings
// that do not depend on the view's mapping.

#include <cmath>
#include <vector>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "gs/support/GsCacheVectorizer.h"
#include "gs/vectorizer/VectorizerFixture.h"
#include "support/WzTestSupport.h"

namespace gstest
{
// A drawable held by pointer that keeps its node.
class EmDrawable : public WzGiDrawable
{
public:
    ~EmDrawable() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return kDrawableIsAnEntity; }
    WzResult bounds(WzGeExtents3d& e) const override
    {
        e = box;
        return 0;
    }
    WzGsCache* node = nullptr;
    WzGeExtents3d box;
};

namespace
{
// A layer standing in for a layer node: it only names its layer.
class EmLayer : public WzGsNode
{
public:
    explicit EmLayer(std::uintptr_t value) : m_id(WzDbObjectId(reinterpret_cast<WzDbStub*>(value))) {}
    WzDbObjectId persistentId() const override { return m_id; }
    WzDbObjectId layerId() const { return m_id; }

private:
    WzDbObjectId m_id;
};

using Metafile = WzGsEntityNode::Metafile;
using MetafilePtr = WzGsEntityNode::MetafilePtr;
using Holder = WzGsEntityNode::MetafileHolder;

// A recording with aware flags, a box and one entry per layer (geometry
// stands in as any counted object).
MetafilePtr emRecord(std::uint32_t aware, std::vector<const EmLayer*> layers = {nullptr})
{
    MetafilePtr m = WzGsEntityNode::createMetafile();
    m->aware = aware | WzGsEntityNode::kAwareRecorded;
    m->extents = WzGeExtents3d(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 0));
    m->layersUnknown = false;
    std::vector<WzGsEntityNode::LayerEntry> entries;
    for (const EmLayer* p : layers)
        entries.push_back({const_cast<EmLayer*>(p), WzRxObjectPtr(WzGsEntityNode::createMetafile().get())});
    m->entries.assign(entries.data(), entries.size());
    return m;
}
}  // namespace

class EntityMetafileTest : public VectorizerTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        const WzSmartPtr<WzGsModel> m = device->createModel();
        model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        views = {view, addVectorView(), addVectorView()};
        for (const auto& v : views) v->addDrawable(&drawable, model.get());
        node = static_cast<WzGsEntityNode*>(model->nodeForDrawable(&drawable));
        refresh();
    }
    void TearDown() override
    {
        for (const auto& v : views) v->eraseAllDrawables();
        views.clear();
        model = nullptr;
        VectorizerTest::TearDown();
    }
    // Every view's record taken again, with no change accumulated.
    void refresh()
    {
        for (const auto& v : views)
        {
            model->checkViewProps(v.get());
            model->viewPropsRecord(index(v.get()))->changeFlags = 0;
        }
    }
    std::uint32_t index(const WzGsViewImpl* v) const { return v->viewportIndexFor(model.get()); }
    // Stores a record for a view as an update of every view would.
    void store(GsVectorView* v, const MetafilePtr& m)
    {
        GsCacheTestVectorizer vect;
        vect.pView = v;
        WzGsUpdateRoot root(v, node);
        WzGsUpdateContext context(vect, root);
        node->storeMetafile(context, m);
    }
    MetafilePtr shown(GsVectorView* v) { return node->metafileForDisplay(v); }
    MetafilePtr forView(GsVectorView* v, std::uint32_t mode)
    {
        GsCacheTestVectorizer vect;
        vect.pView = v;
        WzGsUpdateRoot root(v, node);
        WzGsUpdateContext context(vect, root);
        return node->metafileForView(v, &context, mode);
    }

    WzGsBaseModelPtr model;
    WzStaticRxObject<EmDrawable> drawable;
    std::vector<WzSmartPtr<GsVectorView>> views;
    WzGsEntityNode* node = nullptr;
};

TEST_F(EntityMetafileTest, RegenerationTypeOnlyRecordingsAreKeptByType)
{
    GsVectorView* a = views[0].get();
    GsVectorView* b = views[1].get();
    b->setMode(WzGsView::kHiddenLine);
    ASSERT_NE(a->drawingMode(), b->drawingMode());
    refresh();
    const MetafilePtr first = emRecord(WzGsEntityNode::kAwareRegenType);
    store(a, first);
    const Holder& h = node->metafiles();
    // One recording, tagged with the type it was made for.
    EXPECT_FALSE(h.isArray());
    EXPECT_EQ(h.tagType(), a->drawingMode());
    EXPECT_TRUE(h.bits & Holder::kRegenDependent);
    EXPECT_EQ(shown(a).get(), first.get());
    EXPECT_EQ(shown(b).get(), nullptr);
    // The other type: one per type, each view sees its own, the third view
    // (the first's type) the first's.
    const MetafilePtr second = emRecord(WzGsEntityNode::kAwareRegenType);
    store(b, second);
    EXPECT_TRUE(h.isPerRegenType());
    EXPECT_EQ(shown(a).get(), first.get());
    EXPECT_EQ(shown(b).get(), second.get());
    EXPECT_EQ(shown(views[2].get()).get(), first.get());
    EXPECT_EQ(node->awareFlags(0), 6u);
}

TEST_F(EntityMetafileTest, ARenderModeOnlyRecordingAnswersFourAsItsAwareFlags)
{
    store(views[0].get(), emRecord(WzGsEntityNode::kAwareRenderMode));
    views[1]->setMode(WzGsView::kHiddenLine);
    refresh();
    store(views[1].get(), emRecord(WzGsEntityNode::kAwareRenderMode));
    ASSERT_TRUE(node->metafiles().isPerRegenType());
    EXPECT_EQ(node->awareFlags(0), 4u);
}

TEST_F(EntityMetafileTest, ViewDirectionRecordingsGoPerViewAndAreSharedByAnEqualDirection)
{
    GsVectorView* a = views[0].get();
    GsVectorView* b = views[1].get();
    GsVectorView* c = views[2].get();
    // b looks along another direction; c along a's, from elsewhere.
    b->setView(WzGePoint3d(10, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 100, 100);
    c->setView(WzGePoint3d(5, 5, 10), WzGePoint3d(5, 5, 0), WzGeVector3d(0, 1, 0), 100, 100);
    // Records are taken anew only when they are gone.
    model->invalidate(1);
    refresh();
    const MetafilePtr m = emRecord(kGsPropDirection);
    store(a, m);
    const Holder& h = node->metafiles();
    ASSERT_TRUE(h.isPerView());
    EXPECT_EQ(h.at(index(a)), m.get());
    EXPECT_EQ(forView(b, 0x3).get(), nullptr);
    EXPECT_EQ(forView(c, 0x3).get(), m.get());
    // Shared means stored for the third view too.
    ASSERT_GT(h.length(), index(c));
    EXPECT_EQ(h.at(index(c)), m.get());
    EXPECT_EQ(model->sharingCount, 1u);
}

TEST_F(EntityMetafileTest, ADeviationServesAViewThatIsAtLeastAsCoarse)
{
    GsVectorView* a = views[0].get();
    GsVectorView* b = views[1].get();
    store(a, emRecord(kGsPropDeviation));
    ASSERT_TRUE(node->metafiles().isPerView());
    struct Row
    {
        double current;
        bool served;
    };
    for (const Row& r : {Row{0.7, true}, Row{0.5, true}, Row{0.3, false}})
    {
        model->viewPropsRecord(index(a))->deviations[0] = 0.5;
        model->viewPropsRecord(index(b))->deviations[0] = r.current;
        if (index(b) < node->metafiles().length()) node->metafiles().setMetafileAt(index(b), nullptr);
        EXPECT_EQ(forView(b, 0x3) != nullptr, r.served) << r.current;
    }
}

TEST_F(EntityMetafileTest, FrozenLayersFilterARecordForTheView)
{
    const EmLayer x(0x100), y(0x200);
    GsVectorView* a = views[0].get();
    // Depending on nothing: one recording for every view.
    MetafilePtr m = emRecord(0, {&x, &y});
    m->aware = 0;
    store(a, m);
    ASSERT_FALSE(node->metafiles().isArray());
    ASSERT_FALSE(node->metafiles().isTagged());
    // The second view freezes x: its own copy without x, marked filtered.
    model->viewPropsRecord(index(views[1].get()))->frozenLayers = {x.layerId()};
    const MetafilePtr filtered = forView(views[1].get(), 0x3);
    ASSERT_TRUE(filtered);
    EXPECT_TRUE(filtered->aware & WzGsEntityNode::kAwareFrozenFiltered);
    ASSERT_EQ(filtered->entries.size(), 1u);
    EXPECT_EQ(filtered->entries[0].pLayer, &y);
    EXPECT_TRUE(node->metafiles().isPerView());
    // The first view keeps the whole recording.
    EXPECT_EQ(shown(a)->entries.size(), 2u);
    // A recording on the frozen layer alone becomes an empty one.
    node->metafiles().release();
    m = emRecord(0, {&x});
    m->aware = 0;
    store(a, m);
    const MetafilePtr empty = forView(views[1].get(), 0x3);
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->hasGeometry());
    EXPECT_TRUE(empty->aware & WzGsEntityNode::kAwareFrozenFiltered);
}

TEST_F(EntityMetafileTest, FreezingALayerDropsOnlyRecordingsThatUseIt)
{
    const EmLayer x(0x100), y(0x200);
    GsVectorView* a = views[0].get();
    store(a, emRecord(0, {&y}));
    a->freezeLayer(x.layerId());
    a->applyFrozenLayerChanges();
    EXPECT_TRUE(node->metafiles().single());
    a->freezeLayer(y.layerId());
    a->applyFrozenLayerChanges();
    EXPECT_FALSE(node->metafiles().holdsSomething());
    // A recording whose layers are not known goes on any change.
    MetafilePtr unknown = emRecord(0);
    unknown->layersUnknown = true;
    store(a, unknown);
    a->thawLayer(y.layerId());
    a->applyFrozenLayerChanges();
    EXPECT_FALSE(node->metafiles().holdsSomething());
}

TEST_F(EntityMetafileTest, InvalidationKeepsRecordingsThatDoNotDependOnTheReason)
{
    store(views[0].get(), emRecord(kGsPropDirection));
    node->invalidate(nullptr, views[0].get(), kGsPropField);
    EXPECT_TRUE(shown(views[0].get()));
    node->invalidate(nullptr, views[0].get(), kGsPropField | kGsPropDirection);
    EXPECT_FALSE(shown(views[0].get()));
}

TEST_F(EntityMetafileTest, EmptyRecordingsAreSharedByAwareFlags)
{
    struct Row
    {
        std::uint32_t aware;
        bool shared;
    };
    for (const Row& r : {Row{0, true}, Row{0x2, true}, Row{0x6, true}, Row{0x20006, true}, Row{0x8, false},
                         Row{0x4000, false}, Row{0x80000002u, false}})
    {
        const MetafilePtr m1 = WzGsEntityNode::sharedEmptyMetafile(r.aware, nullptr);
        const MetafilePtr m2 = WzGsEntityNode::sharedEmptyMetafile(r.aware, nullptr);
        EXPECT_EQ(bool(m1), r.shared) << r.aware;
        EXPECT_EQ(m1.get(), m2.get()) << r.aware;
        if (m1)
        {
            EXPECT_EQ(m1->aware, r.aware);
            EXPECT_FALSE(m1->hasGeometry());
        }
    }
    EXPECT_NE(WzGsEntityNode::sharedEmptyMetafile(0x2, nullptr).get(),
              WzGsEntityNode::sharedEmptyMetafile(0x4, nullptr).get());
}

// A recording on a frozen layer alone becomes the shared empty recording of
// its aware flags while the map exists; without it, an empty one of its own.
TEST_F(EntityMetafileTest, FrozenOutRecordingsShareTheEmptyOneOnlyWhileTheMapExists)
{
    const EmLayer x(0x100);
    GsVectorView* a = views[0].get();
    model->viewPropsRecord(index(views[1].get()))->frozenLayers = {x.layerId()};
    const auto emptyFor = [&] {
        node->metafiles().release();
        MetafilePtr m = emRecord(0, {&x});
        m->aware = 0;
        store(a, m);
        return forView(views[1].get(), 0x3);
    };
    const MetafilePtr e1 = emptyFor();
    ASSERT_TRUE(e1);
    EXPECT_EQ(e1.get(), WzGsEntityNode::sharedEmptyMetafile(e1->aware, nullptr).get());
    EXPECT_EQ(emptyFor().get(), e1.get());

    struct Restore
    {
        ~Restore() { WzGsEntityNode::createSharedEmptyMap(); }
    } restore;
    WzGsEntityNode::destroySharedEmptyMap();
    EXPECT_FALSE(WzGsEntityNode::sharedEmptyMetafile(e1->aware, nullptr));
    const MetafilePtr o1 = emptyFor();
    ASSERT_TRUE(o1);
    EXPECT_NE(o1.get(), e1.get());
    EXPECT_FALSE(o1->hasGeometry());
    EXPECT_FALSE(o1->layersUnknown);
    EXPECT_EQ(o1->aware, e1->aware);
    EXPECT_NE(emptyFor().get(), o1.get());
    // The recording the map handed out outlives the map.
    EXPECT_FALSE(e1->hasGeometry());
}

TEST_F(EntityMetafileTest, APerViewArrayPastItsEndIsAnInvalidIndex)
{
    store(views[0].get(), emRecord(kGsPropDirection));
    ASSERT_TRUE(node->metafiles().isPerView());
    EXPECT_EQ(wztest::thrownCode([&] { node->awareFlags(1000); }), eInvalidIndex);
}
TEST_F(EntityMetafileTest, ExtentsNotANumberOrPastTheRangeAreNotReported)
{
    // Without recording the node takes its drawable's own box.
    const double nan = std::nan("");
    struct Row
    {
        WzGeExtents3d box;
        bool reported;
        bool outOfRange;
    };
    const Row rows[] = {
        {WzGeExtents3d(WzGePoint3d(-1, -2, 0), WzGePoint3d(3, 4, 0)), true, false},
        {WzGeExtents3d(WzGePoint3d(-1, -2, 0), WzGePoint3d(1e10, 4, 0)), false, true},
        {WzGeExtents3d(WzGePoint3d(-1e10, -2, 0), WzGePoint3d(3, 4, 0)), false, true},
        {WzGeExtents3d(WzGePoint3d(nan, -2, 0), WzGePoint3d(3, 4, 0)), false, true},
        {WzGeExtents3d(WzGePoint3d(-1, -2, 0), WzGePoint3d(3, nan, 0)), false, true},
        {WzGeExtents3d(), false, false},
    };
    for (const Row& r : rows)
    {
        drawable.box = r.box;
        GsCacheTestVectorizer vect;
        vect.pView = view.get();
        WzGsUpdateRoot root(view.get(), node);
        WzGsUpdateContext context(vect, root);
        node->update(context, nullptr, nullptr);
        WzGeExtents3d out;
        EXPECT_EQ(node->extents(out), r.reported) << r.box.minPoint().x << " " << r.box.maxPoint().y;
        EXPECT_EQ((node->flags() & WzGsEntityNode::kExtentsOutOfRange) != 0, r.outOfRange)
            << r.box.minPoint().x << " " << r.box.maxPoint().y;
        node->invalidate(nullptr, nullptr, 0);
    }
}
namespace
{
// Counts what a selection asks of the vectorizer.
class EmSelectVectorizer : public GsCacheTestVectorizer
{
public:
    bool selectsByGeometry() const override { return byGeometry; }
    void reportSelectionHit() override { ++hits; }
    void playNodeList(WzRxObject*) override { ++played; }
    void drawNodeDrawable(WzGiDrawable*) override { ++drawn; }
    bool byGeometry = false;
    int hits = 0, played = 0, drawn = 0;
};
}  // namespace

TEST_F(EntityMetafileTest, SelectionMissesPlaysOrDrawsAsTheNodeAndVectorizerAllow)
{
    struct Row
    {
        const char* what;
        bool selectable, recorded, extentsValid, infiniteLine, byGeometry;
        bool missed;
        int hits, played, drawn;
    };
    const Row rows[] = {
        {"not selectable", false, true, true, false, true, true, 0, 0, 0},
        {"no extents", true, true, false, false, false, true, 0, 0, 0},
        {"infinite line", true, true, false, true, false, false, 0, 0, 1},
        {"by geometry", true, true, true, false, true, false, 1, 1, 0},
        {"drawn", true, true, true, false, false, false, 0, 0, 1},
        {"nothing recorded", true, false, false, false, true, false, 0, 0, 1},
    };
    for (const Row& r : rows)
    {
        node->metafiles().release();
        node->setFlagBits(WzGsEntityNode::kNotSelectable, !r.selectable);
        node->setFlagBits(WzGsEntityNode::kExtentsValid, r.extentsValid);
        if (r.recorded) store(view.get(), emRecord(r.infiniteLine ? 0x400000u : 0u));
        EmSelectVectorizer vect;
        vect.pView = view.get();
        vect.byGeometry = r.byGeometry;
        node->select(vect);
        EXPECT_EQ((node->flags() & WzGsEntityNode::kSelectionMissed) != 0, r.missed) << r.what;
        EXPECT_EQ(vect.hits, r.hits) << r.what;
        EXPECT_EQ(vect.played, r.played) << r.what;
        EXPECT_EQ(vect.drawn, r.drawn) << r.what;
    }
}

// Whether a node is empty follows its per-view recordings as slots fill,
// recordings are replaced and the holder is changed from outside.
TEST_F(EntityMetafileTest, EmptinessFollowsEveryViewsRecording)
{
    GsVectorView* a = views[0].get();
    GsVectorView* b = views[1].get();
    const auto empty = [] { return emRecord(kGsPropDeviation, {}); };
    const auto drawn = [] { return emRecord(kGsPropDeviation); };
    store(a, empty());
    ASSERT_TRUE(node->metafiles().isPerView());
    EXPECT_TRUE(node->isEmpty());
    // A second view's slot filled with geometry.
    store(b, drawn());
    EXPECT_FALSE(node->isEmpty());
    // That recording replaced by an empty one.
    store(b, empty());
    EXPECT_TRUE(node->isEmpty());
    // A slot filled from outside the node.
    node->metafiles().setMetafileAt(index(a), drawn().get());
    EXPECT_FALSE(node->isEmpty());
    node->metafiles().setMetafileAt(index(a), nullptr);
    EXPECT_TRUE(node->isEmpty());
}
}  // namespace gstest

namespace gstest
{
namespace
{
// Writes down, for each list played, the descriptor on top of the stack,
// and sets a selection marker of its own as a recording's geometry does.
class EmPlayVectorizer : public GsCacheTestVectorizer
{
public:
    void playNodeList(WzRxObject*) override
    {
        ++played;
        const WzGiDrawableDesc* pTop = drawableDescHead();
        tops.push_back(pTop ? pTop->m_pDrawable : nullptr);
        setSelectionMarkerValue(99);
    }
    void drawNodeDrawable(WzGiDrawable*) override { ++drawn; }
    int played = 0, drawn = 0;
    std::vector<const WzGiDrawable*> tops;
};
}  // namespace

// A display type plays the recording the view displays with the node on the
// descriptor stack and the caller's selection marker back afterwards; for
// extents the vectorizer's two filters leave out a recording of infinite
// lines (flag 0x80000) and one drawn without a section (flag 0x100000),
// other display types play whatever the flags say.
TEST_F(EntityMetafileTest, DisplayTypesPlayTheShownRecordingUnlessAnExtentsFilterLeavesItOut)
{
    constexpr std::uint32_t kA = WzGsCacheVectorizer::kDisplayFilterA, kB = WzGsCacheVectorizer::kDisplayFilterB;
    constexpr std::uint32_t kInfinite = WzGsEntityNode::kAwareInfiniteLine, kSection = WzGsEntityNode::kAwareSectioned;
    struct Case
    {
        std::int32_t type;
        std::uint32_t filters, aware;
    };
    std::vector<Case> cases;
    for (const std::uint32_t filters : {0u, kA, kB, kA | kB})
        for (const std::uint32_t aware : {0u, kInfinite, kSection, kInfinite | kSection})
            cases.push_back({WzGsEntityNode::kDisplayExtents, filters, aware});
    cases.push_back({WzGsEntityNode::kDisplayNormal, kA | kB, kInfinite});
    cases.push_back({WzGsEntityNode::kDisplaySelect, kA | kB, kInfinite});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " filters " << std::hex << c.filters << " aware "
                                        << c.aware);
        node->metafiles().release();
        store(view.get(), emRecord(c.aware, {nullptr, nullptr}));
        EmPlayVectorizer vect;
        vect.pView = view.get();
        vect.flagsWord = c.filters;
        vect.setSelectionMarkerValue(5);
        node->displayAs(vect, c.type);
        const bool left = c.type == WzGsEntityNode::kDisplayExtents &&
                          (((c.filters & kA) && (c.aware & kInfinite)) || ((c.filters & kB) && !(c.aware & kSection)));
        EXPECT_EQ(vect.played, left ? 0 : 2);
        EXPECT_EQ(vect.drawn, 0);
        for (const WzGiDrawable* p : vect.tops) EXPECT_EQ(p, &drawable);
        EXPECT_EQ(vect.drawableDescHead(), nullptr);
        EXPECT_EQ(vect.selectionMarker(), 5);
    }
    // Nothing recorded for the view: nothing plays.
    node->metafiles().release();
    EmPlayVectorizer vect;
    vect.pView = view.get();
    node->displayAs(vect, WzGsEntityNode::kDisplayNormal);
    EXPECT_EQ(vect.played + vect.drawn, 0);
}
}  // namespace gstest
