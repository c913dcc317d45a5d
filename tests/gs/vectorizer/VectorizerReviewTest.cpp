// What a view's vectorizer hands to the view's viewport-properties object:
// the object draws itself into the vectorizer with the flag and kinds asked
// for; a view without one answers that nothing was drawn.

#include "graphics/gs/properties/WzGsProperties.h"
#include "gs/vectorizer/VectorizerFixture.h"
#include "runtime/objects/WzRxClass.h"

using namespace gstest;

namespace
{
// A properties object that writes down what it is asked to draw.
class VrPropsRecorder : public WzGsProperties
{
public:
    struct Draw
    {
        WzGsBaseVectorizer* vectorizer;
        bool flag;
        std::uint32_t kinds;
    };
    std::uint32_t propertyType() const override { return kViewport; }
    void update(WzGiDrawable*, WzGsViewImpl*, std::uint32_t) override {}
    void display(WzGsBaseVectorizer&, WzGsBackgroundOutput*, std::uint32_t) override {}
    void drawInto(WzGsBaseVectorizer& vectorizer, bool flag, std::uint32_t kinds) override
    {
        draws.push_back({&vectorizer, flag, kinds});
    }
    std::vector<Draw> draws;
    static VrPropsRecorder* s_last;
};
VrPropsRecorder* VrPropsRecorder::s_last = nullptr;

WzRxObjectPtr makeVrPropsRecorder()
{
    const auto p = WzRxObjectImpl<VrPropsRecorder>::createObject();
    VrPropsRecorder::s_last = p.get();
    return WzRxObjectPtr(p.get());
}
}  // namespace

class VectorizerReviewTest : public VectorizerTest
{
};

TEST_F(VectorizerReviewTest, ThePropertiesObjectDrawsItselfWhenTheViewHasOne)
{
    EXPECT_FALSE(view->drawPropertiesObject(true, WzGsProperties::kBackground));
    const ScopedRxClassName recorder(u"WzGsViewportProperties", &makeVrPropsRecorder);
    ASSERT_TRUE(view->updateProperties(WzGsProperties::kBackground));
    ASSERT_NE(VrPropsRecorder::s_last, nullptr);
    EXPECT_TRUE(view->drawPropertiesObject(true, WzGsProperties::kBackground | WzGsProperties::kVisualStyle));
    EXPECT_TRUE(view->drawPropertiesObject(false, 0));
    ASSERT_EQ(VrPropsRecorder::s_last->draws.size(), 2u);
    EXPECT_EQ(VrPropsRecorder::s_last->draws[0].vectorizer, static_cast<WzGsBaseVectorizer*>(view.get()));
    EXPECT_TRUE(VrPropsRecorder::s_last->draws[0].flag);
    EXPECT_EQ(VrPropsRecorder::s_last->draws[0].kinds, 6u);
    EXPECT_FALSE(VrPropsRecorder::s_last->draws[1].flag);
    view = nullptr;
    VrPropsRecorder::s_last = nullptr;
}

// A view's own drawing context overrides the device's: drawables held by id
// are opened through it; storing the same context again still invalidates
// the view, and without one the device's serves again.
TEST_F(VectorizerReviewTest, AViewsOwnContextOpensItsDrawables)
{
    WzStaticRxObject<GsTestContext> own;
    const WzDbObjectId id(reinterpret_cast<WzDbStub*>(0x5a50));
    const GsTestDrawablePtr line = makeTestDrawable(
        [](WzGiWorldDraw* pWd) {
            const WzGePoint3d p[2] = {{-4, 9, 0}, {6, -1, 0}};
            pWd->geometry().polyline(2, p, nullptr, -1);
        },
        id);
    own.drawables.emplace_back(id, WzGiDrawablePtr(line.get()));
    view->addDrawable(line.get(), nullptr);
    view->setUserGiContext(&own);
    EXPECT_EQ(view->userGiContext(), &own);
    device->update();
    ASSERT_EQ(ofKind("polyline").size(), 1u);
    EXPECT_NEAR(ofKind("polyline")[0].points[0].x, toDevice(-4, 9).x, 1e-9);

    view->setFlags(view->flags() & ~(kGsViewInvalid | kGsViewRegenNeeded));
    view->setUserGiContext(&own);
    EXPECT_TRUE(view->flags() & kGsViewInvalid);

    // The device's context does not know the id: nothing is drawn.
    view->setUserGiContext(nullptr);
    EXPECT_EQ(view->userGiContext(), &context);
    view->primitives().clear();
    device->invalidate();
    device->update();
    EXPECT_TRUE(ofKind("polyline").empty());
    view->eraseAllDrawables();
}
