// Many views of one model: a view plays the recordings of a view of equal
// properties wherever that view stands in the model's list, stops sharing
// when it moves away and starts again next to other views, and an entity's
// extents stay the union of every view's recording.

#include <algorithm>
#include <vector>

#include "gi/WzGiViewport.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "gs/vectorizer/VectorizerFixture.h"

namespace gstest
{
// A line of its own, or (view-dependent) a line from the view's target.
class MvDrawable : public WzGiDrawable
{
public:
    ~MvDrawable() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return attributes; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        if (!children.empty())
        {
            for (WzGiDrawable* p : children) pWd->geometry().draw(p);
            return true;
        }
        if (fromTarget) return false;
        const WzGePoint3d p[2] = {{k, -k, 0}, {k + 3, 2 * k, 0}};
        pWd->geometry().polyline(2, p, nullptr, -1);
        return true;
    }
    void subViewportDraw(WzGiViewportDraw* pVd) override
    {
        const WzGePoint3d t = pVd->viewport().cameraTarget();
        const WzGePoint3d p[2] = {t, t + WzGeVector3d(2, 1, 0)};
        pVd->geometry().polyline(2, p, nullptr, -1);
    }

    std::vector<WzGiDrawable*> children;
    std::uint32_t attributes = kDrawableIsAnEntity;
    WzGsCache* node = nullptr;
    double k = 0;
    bool fromTarget = false;
};
using MvDrawablePtr = WzSmartPtr<MvDrawable>;

class ManyViewsSharingTest : public VectorizerTest
{
protected:
    // One model with its own drawables seen by groups of equal views, the
    // groups interleaved in the view list so that a view's equals lie far
    // from it.
    struct Scene
    {
        WzGsBaseModelPtr model;
        MvDrawablePtr block;
        std::vector<MvDrawablePtr> children;
        std::vector<WzSmartPtr<GsVectorView>> views;
    };
    static constexpr int kEntities = 6;
    static constexpr int kGroups = 8;

    void build(Scene& scene, int perGroup)
    {
        const WzSmartPtr<WzGsModel> m = device->createModel();
        scene.model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        scene.block = MvDrawablePtr(WzRxObjectImpl<MvDrawable>::createObject());
        scene.block->attributes = WzGiDrawable::kDrawableUsesNesting;
        for (int i = 0; i < kEntities; ++i)
        {
            scene.children.emplace_back(WzRxObjectImpl<MvDrawable>::createObject());
            scene.children.back()->k = i * 1.25 - 3;
            scene.children.back()->fromTarget = i == kEntities - 1;
            scene.block->children.push_back(scene.children.back().get());
        }
        // The fixture's own view keeps settings of its own: these are all
        // made alike.
        for (int n = 0; n < kGroups * perGroup; ++n)
        {
            scene.views.push_back(addVectorView());
            scene.views.back()->displayLists = true;
            place(scene.views.back().get(), n % kGroups);
            scene.views.back()->addDrawable(scene.block.get(), scene.model.get());
        }
    }
    void drop(Scene& scene)
    {
        for (const auto& v : scene.views)
        {
            v->eraseAllDrawables();
            device->eraseView(v.get());
        }
        scene.views.clear();
        scene.model = nullptr;
    }
    // A viewport and camera of the group's own.
    static void place(GsVectorView* v, int g)
    {
        const double x = (g % 4) * 0.25, y = (g / 4) * 0.25;
        v->setViewport(WzGePoint2d(x, y), WzGePoint2d(x + 0.2, y + 0.2));
        v->setView(WzGePoint3d(g, -g, 10), WzGePoint3d(g, -g, 0), WzGeVector3d(0, 1, 0), 40, 40);
    }
    void frame(Scene& scene)
    {
        for (const auto& v : scene.views)
        {
            v->primitives().clear();
            v->invalidate();
        }
        device->update();
    }
    static void expectSameDrawing(GsVectorView* a, GsVectorView* b)
    {
        ASSERT_EQ(a->primitives().size(), b->primitives().size());
        for (std::size_t i = 0; i < a->primitives().size(); ++i)
        {
            ASSERT_EQ(a->primitives()[i].points.size(), b->primitives()[i].points.size());
            for (std::size_t k = 0; k < a->primitives()[i].points.size(); ++k)
                EXPECT_TRUE(a->primitives()[i].points[k].isEqualTo(b->primitives()[i].points[k])) << i;
        }
    }
};

TEST_F(ManyViewsSharingTest, EqualViewsAddNoRecordingsWhereverTheyStand)
{
    // The same groups seen by one view each, then by four views each.
    Scene single, quad;
    build(single, 1);
    frame(single);
    const std::uint64_t recordedAlone = single.model->recordingCount;
    const std::uint64_t sharedAlone = single.model->sharingCount;
    drop(single);
    EXPECT_GE(recordedAlone, std::uint64_t(kGroups * kEntities));

    build(quad, 4);
    frame(quad);
    EXPECT_EQ(quad.model->recordingCount, recordedAlone);
    // Every further view plays every entity's recording of its group.
    EXPECT_EQ(quad.model->sharingCount, sharedAlone + std::uint64_t(kGroups * 3 * kEntities));
    for (std::size_t n = kGroups; n < quad.views.size(); ++n)
    {
        SCOPED_TRACE(n);
        ASSERT_FALSE(quad.views[n]->primitives().empty());
        expectSameDrawing(quad.views[n % kGroups].get(), quad.views[n].get());
    }
    // The line of a world-drawn entity, whatever view recorded it last.
    const auto* node = static_cast<const WzGsEntityNode*>(WzGsNode::ofDrawable(quad.children[1].get()));
    ASSERT_NE(node, nullptr);
    WzGeExtents3d box;
    ASSERT_TRUE(node->extents(box));
    // Its line runs from (k, -k) to (k + 3, 2k).
    const double k = 1.25 - 3;
    EXPECT_TRUE(box.minPoint().isEqualTo(WzGePoint3d(k, std::min(-k, 2 * k), 0)));
    EXPECT_TRUE(box.maxPoint().isEqualTo(WzGePoint3d(k + 3, std::max(-k, 2 * k), 0)));
    // An unchanged frame records and shares nothing new.
    const std::uint64_t recorded = quad.model->recordingCount, shared = quad.model->sharingCount;
    frame(quad);
    EXPECT_EQ(quad.model->recordingCount, recorded);
    EXPECT_EQ(quad.model->sharingCount, shared);
    // A view moved where no view stands records its own; moved back among
    // its group, the drawing is the group's again.
    GsVectorView* moved = quad.views[kGroups + 2].get();
    place(moved, 13);
    frame(quad);
    EXPECT_EQ(quad.model->recordingCount, recorded + kEntities);
    place(moved, 2);
    frame(quad);
    expectSameDrawing(quad.views[2].get(), moved);
    drop(quad);
}
}  // namespace gstest
