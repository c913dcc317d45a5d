// A model's sections: the drawing context's manager taken once, the section
// made from the model's settings on first use and dropped when they change,
// the live section of a block handed to the vectorizer of a pass, and the
// children that drew something a section cut invalidated when the section,
// its owner or a section object changes.

#include <cstdint>
#include <memory>
#include <vector>

#include "database/meshes/WzGiSectionGeometryManager.h"
#include "database/objectmodel/WzDbStub.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "gs/support/GsNodeDrawable.h"
#include "gs/vectorizer/VectorizerFixture.h"

namespace gstest
{
namespace
{
class MsDrawable : public GsNodeDrawable
{
public:
    WzDbObjectId id() const override { return ownId; }
    bool isPersistent() const override { return persistent; }
    WzDbObjectId ownId;
    bool persistent = false;
};
using MsDrawablePtr = WzSmartPtr<MsDrawable>;

// A manager whose live section, sections made and section objects the test
// chooses; the sections it makes are drawables it counts.
class MsManager : public WzGiSectionGeometryManagerImpl
{
public:
    WzDbObjectId findLiveSection(const WzDbObjectId& blockId, WzDbObjectId& settingsId) override
    {
        ++liveQueries;
        if (blockId != liveBlock) return WzDbObjectId();
        settingsId = liveOwner;
        return live;
    }
    WzSmartPtr<WzGiDrawable> createSection(WzDbDatabase*, const WzDbObjectId& style,
                                           const WzArray<WzGePoint3d>& vertices, const WzGeVector3d& dir,
                                           const double* pTop, const double* pBottom) override
    {
        made.push_back(Made{std::vector<WzGePoint3d>(vertices.begin(), vertices.end()), dir, pTop ? *pTop : -1.0,
                            pBottom ? *pBottom : -1.0, pTop != nullptr, pBottom != nullptr, style});
        return WzSmartPtr<WzGiDrawable>(WzRxObjectImpl<GsNodeDrawable>::createObject().get());
    }
    bool isLiveSectionEnabled(const WzGiDrawable* p) override
    {
        for (const WzGiDrawable* s : sections)
            if (s == p) return true;
        return false;
    }
    struct Made
    {
        std::vector<WzGePoint3d> points;
        WzGeVector3d dir;
        double top, bottom;
        bool hasTop, hasBottom;
        WzDbObjectId style;
    };
    std::vector<Made> made;
    std::vector<const WzGiDrawable*> sections;
    WzDbObjectId liveBlock, live, liveOwner;
    int liveQueries = 0;
};

// Remembers what the pass's vectorizer is told to cut with.
class MsVectorizer : public WzGiBaseVectorizer, public WzGsCacheVectorizer
{
public:
    WzGiBaseVectorizer& giVectorizer() override { return *this; }
    WzGsViewImpl* cacheView() const override { return pView; }
    std::uint32_t gsFlags() const override { return 0; }
    void setGsFlags(std::uint32_t, bool) override {}
    WzGiDrawableDesc*& drawableDescHead() override { return m_pTop; }
    void setSectionGeometry(WzRxObject* p, bool multiple) override { told.push_back({p, multiple}); }
    WzGsViewImpl* pView = nullptr;
    std::vector<std::pair<WzRxObject*, bool>> told;
};

class ModelSectionTest : public VectorizerTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        manager = WzSmartPtr<MsManager>(WzRxObjectImpl<MsManager>::createObject().get());
        context.sectionManager = WzRxObjectPtr(manager.get());
        model = makeOpeningModel();
        block = MsDrawablePtr(WzRxObjectImpl<MsDrawable>::createObject());
        block->attributes = WzGiDrawable::kDrawableUsesNesting;
        // Held by id, so that a pass knows its block.
        stub = std::make_unique<WzDbStub>(nullptr, WzDbHandle(0x59));
        block->ownId = WzDbObjectId(stub.get());
        block->persistent = true;
        stub->setObject(block.get());
        for (int k = 0; k < 4; ++k)
        {
            children.push_back(MsDrawablePtr(WzRxObjectImpl<MsDrawable>::createObject()));
            children.back()->fn = [k](WzGiWorldDraw* w)
            {
                // Children 1 and 3 draw what sections cut.
                if (k % 2) w->subEntityTraits().setDrawFlags(0x200);
                const WzGePoint3d p[2] = {{-40.0 + 20 * k, 0, 0}, {-35.0 + 20 * k, 5, 0}};
                w->geometry().polyline(2, p, nullptr, -1);
            };
            block->children.push_back(children.back().get());
        }
        context.drawables.push_back({block->ownId, WzGiDrawablePtr(block.get())});
    }
    void TearDown() override
    {
        view->eraseAllDrawables();
        context.drawables.clear();
        stub->setObject(nullptr);
        children.clear();
        block = nullptr;
        model = nullptr;
        manager = nullptr;
        context.sectionManager = nullptr;
        context.drawables.clear();
        VectorizerTest::TearDown();
    }
    void show()
    {
        view->addDrawable(block.get(), model.get());
        view->invalidate();
        device->update();
    }
    WzGsContainerNode* container() const { return static_cast<WzGsContainerNode*>(WzGsNode::cast(block->node)); }
    WzGsEntityNode* child(int k) const { return static_cast<WzGsEntityNode*>(WzGsNode::cast(children[std::size_t(k)]->node)); }
    // The model's index in the view, after children 1 and 3 were recorded
    // as cut by sections (and so the container).
    std::uint32_t sectionedIndex()
    {
        const std::uint32_t v = view->viewportIndexFor(model.get());
        EXPECT_EQ(container()->vpAwareness().at(v) & 0x800000u, 0x800000u);
        EXPECT_EQ(child(1)->awareFlags(v) & 0x800000u, 0x800000u);
        EXPECT_EQ(child(0)->awareFlags(v) & 0x800000u, 0u);
        return v;
    }
    // Real ids: ids are compared through their stubs.
    WzDbObjectId newId()
    {
        stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(0x60 + stubs.size())));
        return WzDbObjectId(stubs.back().get());
    }
    std::vector<std::unique_ptr<WzDbStub>> stubs;
    // The children that still hold their recording.
    std::vector<int> validChildren(std::uint32_t) const
    {
        std::vector<int> out;
        for (int k = 0; k < 4; ++k)
            if (child(k)->metafiles().holdsSomething()) out.push_back(k);
        return out;
    }

    WzSmartPtr<MsManager> manager;
    std::unique_ptr<WzDbStub> stub;
    WzGsBaseModelPtr model;
    MsDrawablePtr block;
    std::vector<MsDrawablePtr> children;
};

TEST_F(ModelSectionTest, TheManagerIsTakenFromTheFirstViewOnce)
{
    // Not shown in any view: no manager yet, and none is kept.
    EXPECT_EQ(model->helper().sectionManager(), nullptr);
    show();
    EXPECT_EQ(model->helper().sectionManager(), manager.get());
    context.sectionManager = nullptr;
    EXPECT_EQ(model->helper().sectionManager(), manager.get());
}

TEST_F(ModelSectionTest, TheSectionIsMadeFromTheSettingsOnceAndDroppedWhenTheyChange)
{
    show();
    const std::vector<WzGePoint3d> pts = {{0, 0, 0}, {10, 3, 0}, {12, 9, 0}};
    const WzGeVector3d up(0.1, 0.2, 1);
    ASSERT_TRUE(model->setSectioning(pts, up, 7.5, -2.0));
    // Off: nothing is made.
    EXPECT_FALSE(model->helper().sectionGeometry());
    EXPECT_TRUE(manager->made.empty());
    model->setEnableSectioning(true);
    const WzRxObjectPtr first = model->helper().sectionGeometry();
    ASSERT_TRUE(first);
    EXPECT_EQ(model->helper().sectionGeometry().get(), first.get());
    ASSERT_EQ(manager->made.size(), 1u);
    EXPECT_EQ(manager->made[0].points.size(), 3u);
    EXPECT_TRUE(manager->made[0].points[2].isEqualTo(pts[2]));
    EXPECT_TRUE(manager->made[0].dir.isEqualTo(up));
    EXPECT_TRUE(manager->made[0].hasTop && manager->made[0].hasBottom);
    EXPECT_EQ(manager->made[0].top, 7.5);
    EXPECT_EQ(manager->made[0].bottom, -2.0);
    // New settings while on: the old section goes, the next is made anew,
    // this time without heights.
    ASSERT_TRUE(model->setSectioning(pts, up));
    const WzRxObjectPtr second = model->helper().sectionGeometry();
    ASSERT_TRUE(second);
    EXPECT_NE(second.get(), first.get());
    ASSERT_EQ(manager->made.size(), 2u);
    EXPECT_FALSE(manager->made[1].hasTop || manager->made[1].hasBottom);
    // Without a sectioning visual style of its own the model passes none;
    // one set while sectioning is on makes the section again with it.
    EXPECT_TRUE(manager->made[1].style.isNull());
    const WzDbObjectId style = newId();
    model->setSectioningVisualStyle(style);
    ASSERT_TRUE(model->helper().sectionGeometry());
    ASSERT_EQ(manager->made.size(), 3u);
    EXPECT_EQ(manager->made[2].style, style);
    model->setSectioningVisualStyle(WzDbObjectId());
    ASSERT_TRUE(model->helper().sectionGeometry());
    ASSERT_EQ(manager->made.size(), 4u);
    EXPECT_TRUE(manager->made[3].style.isNull());
    model->setEnableSectioning(false);
    EXPECT_FALSE(model->helper().sectionGeometry());
}

TEST_F(ModelSectionTest, DroppingTheSectionInvalidatesOnlyTheChildrenItCut)
{
    show();
    const std::uint32_t v = sectionedIndex();
    ASSERT_EQ(validChildren(v), (std::vector<int>{0, 1, 2, 3}));
    model->helper().dropSectionGeometry();
    EXPECT_EQ(validChildren(v), (std::vector<int>{0, 2}));
    // Their screen regions are redrawn.
    EXPECT_FALSE(device->invalidRects(device->overlayOf(model.get())).empty());
    // A container that drew nothing cut leaves its children alone.
    view->invalidate();
    device->update();
    ASSERT_EQ(validChildren(v), (std::vector<int>{0, 1, 2, 3}));
    container()->setChildrenAwareness(v, 0);
    model->helper().dropSectionGeometry();
    EXPECT_EQ(validChildren(v), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(ModelSectionTest, ThePassCutsWithTheModelsSectionElseTheBlocksLiveSection)
{
    show();
    MsVectorizer vect;
    vect.pView = view.get();
    // The block's live section, opened by id, when the model has none.
    const MsDrawablePtr live(WzRxObjectImpl<MsDrawable>::createObject());
    live->ownId = newId();
    context.drawables.push_back({live->ownId, WzGiDrawablePtr(live.get())});
    manager->liveBlock = block->ownId;
    manager->live = live->ownId;
    manager->liveOwner = newId();
    {
        WzGsUpdateRoot root(view.get(), container());
        ASSERT_EQ(root.drawableId(), block->ownId);
        WzGsUpdateContext ctx(vect, root);
        ASSERT_EQ(vect.told.size(), 1u);
        EXPECT_EQ(vect.told[0].first, static_cast<WzRxObject*>(live.get()));
    }
    // Cleared when the pass ends.
    ASSERT_EQ(vect.told.size(), 2u);
    EXPECT_EQ(vect.told[1].first, nullptr);
    // The model's own section comes first.
    ASSERT_TRUE(model->setSectioning({{0, 0, 0}, {5, 5, 0}}, WzGeVector3d(0, 0, 1)));
    model->setEnableSectioning(true);
    const WzRxObjectPtr own = model->helper().sectionGeometry();
    {
        WzGsUpdateRoot root(view.get(), container());
        WzGsUpdateContext ctx(vect, root);
        EXPECT_EQ(vect.told.back().first, own.get());
    }
}

TEST_F(ModelSectionTest, AChangedLiveSectionOrItsOwnerInvalidatesTheCutChildren)
{
    show();
    const std::uint32_t v = sectionedIndex();
    const WzDbObjectId liveId = newId(), ownerId = newId();
    manager->liveBlock = block->ownId;
    manager->live = liveId;
    manager->liveOwner = ownerId;
    ASSERT_EQ(model->helper().liveSection(block->ownId), liveId);
    // Another block's live section is not this one.
    EXPECT_TRUE(model->helper().liveSection(newId()).isNull());
    // A modified drawable that is neither: nothing happens, the cache stays.
    const int queries = manager->liveQueries;
    model->helper().noteModified(child(0), children[0].get(), block.get());
    EXPECT_EQ(validChildren(v), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(model->helper().liveSection(block->ownId), liveId);
    EXPECT_EQ(manager->liveQueries, queries);
    // The owner of the live section changed: the block is opened by id and
    // its cut children go; the cached section is forgotten.
    const MsDrawablePtr owner(WzRxObjectImpl<MsDrawable>::createObject());
    owner->ownId = ownerId;
    model->helper().noteModified(nullptr, owner.get(), nullptr);
    EXPECT_EQ(validChildren(v), (std::vector<int>{0, 2}));
    model->helper().liveSection(block->ownId);
    EXPECT_EQ(manager->liveQueries, queries + 1);
}

TEST_F(ModelSectionTest, TheLiveSectionItselfInvalidatesTheCutChildrenOfItsParent)
{
    show();
    const std::uint32_t v = sectionedIndex();
    const MsDrawablePtr section(WzRxObjectImpl<MsDrawable>::createObject());
    section->ownId = newId();
    manager->liveBlock = block->ownId;
    manager->live = section->ownId;
    manager->liveOwner = newId();
    ASSERT_EQ(model->helper().liveSection(block->ownId), section->ownId);
    model->helper().noteModified(nullptr, section.get(), block.get());
    EXPECT_EQ(validChildren(v), (std::vector<int>{0, 2}));
    EXPECT_TRUE(model->helper().liveSection(newId()).isNull());
}

TEST_F(ModelSectionTest, AModifiedSectionObjectWithANodeInvalidatesTheCutChildrenOfItsBlock)
{
    show();
    const std::uint32_t v = sectionedIndex();
    const MsDrawablePtr section(WzRxObjectImpl<MsDrawable>::createObject());
    manager->sections.push_back(section.get());
    // No node: the section is not drawn in this model.
    model->helper().noteModified(nullptr, section.get(), block.get());
    EXPECT_EQ(validChildren(v), (std::vector<int>{0, 1, 2, 3}));
    // Not a section object: nothing either.
    model->helper().noteModified(child(0), children[0].get(), block.get());
    EXPECT_EQ(validChildren(v), (std::vector<int>{0, 1, 2, 3}));
    model->helper().noteModified(child(0), section.get(), block.get());
    EXPECT_EQ(validChildren(v), (std::vector<int>{0, 2}));
}

TEST_F(ModelSectionTest, EveryChildDrawnCutIsInvalidatedAlsoWhenItFollowsAnotherCutChild)
{
    // Children 1, 2 and 3 draw what sections cut one after the other, so
    // the vectorizer stays in cutting mode from one to the next.
    children[2]->fn = [](WzGiWorldDraw* w)
    {
        w->subEntityTraits().setDrawFlags(0x200);
        const WzGePoint3d p[2] = {{3, -7, 0}, {6, -2, 0}};
        w->geometry().polyline(2, p, nullptr, -1);
    };
    show();
    const std::uint32_t v = sectionedIndex();
    for (int k = 1; k < 4; ++k) EXPECT_EQ(child(k)->awareFlags(v) & 0x800000u, 0x800000u) << k;
    model->helper().dropSectionGeometry();
    EXPECT_EQ(validChildren(v), (std::vector<int>{0}));
    // Drawn again in the same order, each still knows it was cut.
    view->invalidate();
    device->update();
    for (int k = 1; k < 4; ++k) EXPECT_EQ(child(k)->awareFlags(v) & 0x800000u, 0x800000u) << k;
    EXPECT_EQ(child(0)->awareFlags(v) & 0x800000u, 0u);
}
}  // namespace
}  // namespace gstest
