// What a view's vectorizer hands to the view's viewport-properties object:
// the object draws itself into the vectorizer with the flag and kinds asked
// for; a view without one answers that nothing was drawn.

#include "graphics/gs/properties/WzGsProperties.h"
#include "gs/vectorizer/VectorizerFixture.h"
#include "runtime/WzRxClass.h"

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
    void display(WzGsBaseVectorizer&, WzRxObject*, std::uint32_t) override {}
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
    WzRxClass* pClass = newRxClass(WzString(u"WzGsViewportProperties"), WzRxObject::desc(), &makeVrPropsRecorder);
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
    deleteRxClass(pClass);
}
