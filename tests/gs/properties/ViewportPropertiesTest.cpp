// The viewport properties of a view: the copy of the viewport traits and its
// comparison, the holders of the objects the viewport names (made, refreshed,
// released and drawn in their order), and the module's classes behind them.

#include <algorithm>
#include <cmath>
#include <limits>
#include <list>
#include <string>
#include <vector>

#include "gi/WzGiToneOperatorParameters.h"
#include "graphics/gs/properties/WzGiViewportTraitsImpl.h"
#include "graphics/gs/properties/WzGsViewportProperties.h"
#include "gs/vectorizer/VectorizerFixture.h"
#include "support/WzTestSupport.h"

using namespace gstest;

namespace
{
std::vector<std::string>* g_pPvLog = nullptr;

void pvNote(const std::string& text)
{
    if (g_pPvLog) g_pPvLog->push_back(text);
}

// A database object the context opens by id: a viewport filling viewport
// traits, or a background or style object of a given drawable type.
class PvObject : public WzGiDrawable
{
public:
    DrawableType drawableType() const override { return static_cast<DrawableType>(type); }
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return objectId; }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override
    {
        ++fills;
        if (auto* p = dynamic_cast<WzGiViewportTraits*>(pTraits))
        {
            if (!background.isNull()) p->setBackground(background);
            if (!visualStyle.isNull()) p->setVisualStyle(visualStyle);
            p->setBrightness(brightness);
            p->setDefaultLightingOn(lightingOn);
        }
        return attributeFlags;
    }

    WzDbObjectId objectId;
    std::int32_t type = 0;
    WzDbObjectId background, visualStyle;
    double brightness = 50.0;
    bool lightingOn = false;
    std::uint32_t attributeFlags = 0;
    int fills = 0;
};
using PvObjectPtr = WzSmartPtr<PvObject>;

// A holder of one kind that notes what is done with it.
template <std::uint32_t K>
class PvHolder : public WzGsProperties
{
public:
    PvHolder() { pvNote("make " + std::to_string(K)); }
    std::uint32_t propertyType() const override { return K; }
    void update(WzGiDrawable* pDrawable, WzGsViewImpl* pView, std::uint32_t flags) override
    {
        setUnderlyingDrawable(pDrawable, pView ? pView->userGiContext() : nullptr);
        pvNote("update " + std::to_string(K) + " " + std::to_string(flags));
        last = pDrawable;
    }
    void display(WzGsBaseVectorizer&, WzGsBackgroundOutput*, std::uint32_t flags) override
    {
        pvNote("display " + std::to_string(K) + " " + std::to_string(flags));
    }
    WzGiDrawable* last = nullptr;
};

template <std::uint32_t K>
WzRxObjectPtr makePvHolder()
{
    return WzRxObjectPtr(WzRxObjectImpl<PvHolder<K>>::createObject().get());
}

template <std::uint32_t K>
PvHolder<K>* holderOf(const WzGsViewportProperties& props)
{
    return dynamic_cast<PvHolder<K>*>(props.propertiesForType(K).get());
}
}  // namespace

class ViewportPropertiesTest : public VectorizerTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        g_pPvLog = &notes;
        m_holders.emplace_back(u"WzGsBackgroundProperties", &makePvHolder<2>, WzGsProperties::desc());
        m_holders.emplace_back(u"WzGsVisualStyleProperties", &makePvHolder<4>, WzGsProperties::desc());
        m_holders.emplace_back(u"WzGsRenderEnvironmentProperties", &makePvHolder<8>, WzGsProperties::desc());
        m_holders.emplace_back(u"WzGsRenderSettingsProperties", &makePvHolder<16>, WzGsProperties::desc());
        props = createInstance<WzGsViewportProperties>();
        ASSERT_TRUE(props);
    }
    void TearDown() override
    {
        props = nullptr;
        context.drawables.clear();
        m_holders.clear();
        g_pPvLog = nullptr;
        VectorizerTest::TearDown();
    }
    // An object the context opens under the id.
    PvObjectPtr addObject(std::uintptr_t id, std::int32_t type = 0)
    {
        PvObjectPtr p = WzRxObjectImpl<PvObject>::createObject();
        p->objectId = testStubId(id);
        p->type = type;
        context.drawables.emplace_back(p->objectId, WzGiDrawablePtr(p.get()));
        return p;
    }
    void forget(const PvObjectPtr& p)
    {
        std::erase_if(context.drawables, [&](const auto& e) { return e.second.get() == p.get(); });
    }
    static WzDbObjectId idOf(std::uintptr_t id) { return testStubId(id); }

    std::vector<std::string> notes;
    std::list<ScopedRxClassName> m_holders;
    WzSmartPtr<WzGsViewportProperties> props;
};

TEST(ViewportTraitsDataTest, EqualityComparesWhatTheViewShows)
{
    const WzGiViewportTraitsData base;
    EXPECT_EQ(base.m_defaultLightDirection, WzGeVector3d(0, 0, 1));
    EXPECT_EQ(base.m_defaultLightColor, WzCmEntityColor(kWzGiTraitsWhite));
    EXPECT_FALSE(base.m_defaultLightShadowParameters.m_shadowsOn);
    EXPECT_EQ(base.m_defaultLightShadowParameters.m_mapSize, 256);
    EXPECT_EQ(base.m_brightness, 50.0);
    EXPECT_EQ(base.m_contrast, 50.0);
    ASSERT_TRUE(base.m_toneOperator);
    EXPECT_FALSE(base.m_toneOperator->isPhotographic());

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        void (*change)(WzGiViewportTraitsData&);
        bool equal;
    };
    const Case cases[] = {
        {"default light colour", [](WzGiViewportTraitsData& d) { d.m_defaultLightColor = WzCmEntityColor(0xC2102030u); },
         true},
        {"default light intensity", [](WzGiViewportTraitsData& d) { d.m_defaultLightIntensity = 7.0; }, true},
        {"default light shadows",
         [](WzGiViewportTraitsData& d) { d.m_defaultLightShadowParameters.m_shadowsOn = true; }, true},
        {"contrast 1e-10 off", [](WzGiViewportTraitsData& d) { d.m_contrast = 1e-10; }, true},
        {"contrast 2e-10 off", [](WzGiViewportTraitsData& d) { d.m_contrast = 2e-10; }, false},
        {"brightness -1e-10 off", [](WzGiViewportTraitsData& d) { d.m_brightness = -1e-10; }, true},
        {"brightness NaN", [](WzGiViewportTraitsData& d) { d.m_brightness = std::nan(""); }, false},
        {"direction within tolerance",
         [](WzGiViewportTraitsData& d) { d.m_defaultLightDirection = WzGeVector3d(0.6e-13, -0.6e-13, 1.0); }, true},
        {"direction turned", [](WzGiViewportTraitsData& d) { d.m_defaultLightDirection = WzGeVector3d(0.3, 0.4, 0.5); },
         false},
        {"ambient colour", [](WzGiViewportTraitsData& d) { d.m_ambientLightColor = WzCmEntityColor(0xC2000001u); },
         false},
        {"background", [](WzGiViewportTraitsData& d) { d.m_background = testStubId(8); },
         false},
        {"render environment",
         [](WzGiViewportTraitsData& d) { d.m_renderEnvironment = testStubId(8); }, false},
        {"render settings",
         [](WzGiViewportTraitsData& d) { d.m_renderSettings = testStubId(8); }, false},
        {"visual style",
         [](WzGiViewportTraitsData& d) { d.m_visualStyle = testStubId(8); }, false},
        {"lighting on", [](WzGiViewportTraitsData& d) { d.m_defaultLightingOn = true; }, false},
        {"lighting type", [](WzGiViewportTraitsData& d) { d.m_defaultLightingType = 2; }, false},
        {"plain exposure of another value",
         [](WzGiViewportTraitsData& d) {
             d.m_toneOperator = WzSharedPtr<WzGiToneOperatorParameters>(new WzGiToneOperatorParameters);
             d.m_toneOperator->setToneLevel(20.0);
         },
         false},
        {"photographic exposure with the same base values",
         [](WzGiViewportTraitsData& d) {
             d.m_toneOperator = WzSharedPtr<WzGiToneOperatorParameters>(new WzGiPhotographicExposureParameters);
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzGiViewportTraitsData left, right;
        left.m_brightness = right.m_brightness = 0.0;
        left.m_contrast = right.m_contrast = 0.0;
        c.change(right);
        EXPECT_EQ(left == right, c.equal);
        EXPECT_EQ(right == left, c.equal);
    }
    // NaN stays equal to NaN, so that such a copy is not stale every frame.
    WzGiViewportTraitsData a, b;
    a.m_brightness = b.m_brightness = nan;
    EXPECT_TRUE(a == b);
    // Two photographic settings compare their photographic values.
    a.m_toneOperator = WzSharedPtr<WzGiToneOperatorParameters>(new WzGiPhotographicExposureParameters);
    b.m_toneOperator = WzSharedPtr<WzGiToneOperatorParameters>(new WzGiPhotographicExposureParameters);
    EXPECT_TRUE(a == b);
    ASSERT_TRUE(static_cast<WzGiPhotographicExposureParameters&>(*b.m_toneOperator).setExposure(3.0));
    EXPECT_FALSE(a == b);
    // A copy shares the exposure settings.
    const WzGiViewportTraitsData c = b;
    EXPECT_EQ(c.m_toneOperator.get(), b.m_toneOperator.get());
    EXPECT_EQ(b.m_toneOperator.useCount(), 2);
}

TEST(ViewportTraitsDataTest, ExposureSettingsFollowTheKindGiven)
{
    WzStaticRxObject<WzGiViewportTraitsImpl> traits;
    WzGiViewportTraits& asViewport = traits;
    WzGiPhotographicExposureParameters photo;
    ASSERT_TRUE(photo.setExposure(-2.5));
    ASSERT_TRUE(photo.setToneLevel(30.0));
    asViewport.setToneOperatorParameters(photo);
    ASSERT_TRUE(traits.data().m_toneOperator->isPhotographic());
    WzGiPhotographicExposureParameters outPhoto;
    traits.toneOperatorParameters(outPhoto);
    EXPECT_EQ(outPhoto.exposure(), -2.5);
    EXPECT_EQ(outPhoto.toneLevel(), 30.0);

    // A copy taken now keeps its settings when the traits are set again.
    const WzGiViewportTraitsData kept = traits.data();
    WzGiToneOperatorParameters plain;
    ASSERT_TRUE(plain.setToneScale(4.0));
    asViewport.setToneOperatorParameters(plain);
    EXPECT_FALSE(traits.data().m_toneOperator->isPhotographic());
    EXPECT_EQ(traits.data().m_toneOperator->toneScale(), 4.0);
    ASSERT_TRUE(kept.m_toneOperator->isPhotographic());
    EXPECT_EQ(kept.m_toneOperator->toneLevel(), 30.0);
    EXPECT_EQ(static_cast<const WzGiPhotographicExposureParameters&>(*kept.m_toneOperator).exposure(), -2.5);

    // A plain held object gives a photographic out object its base values only.
    WzGiPhotographicExposureParameters out2;
    ASSERT_TRUE(out2.setExposure(5.0));
    traits.toneOperatorParameters(out2);
    EXPECT_EQ(out2.toneScale(), 4.0);
    EXPECT_EQ(out2.exposure(), 5.0);

    // The viewport's visual style is the sub-entity traits' one.
    WzGiSubEntityTraits& asSub = traits;
    asSub.setVisualStyle(testStubId(0x10));
    EXPECT_EQ(asSub.visualStyle(), testStubId(0x10));
    EXPECT_EQ(traits.data().m_visualStyle, testStubId(0x10));
}

TEST_F(ViewportPropertiesTest, WithoutTheViewportKindNothingChanges)
{
    const PvObjectPtr vp = addObject(0x100);
    vp->background = idOf(0x200);
    addObject(0x200, 5);
    props->update(vp.get(), view.get(), 30);
    EXPECT_EQ(props->viewportTraits(), nullptr);
    EXPECT_FALSE(props->propertiesForType(2));
    EXPECT_EQ(vp->fills, 0);
    EXPECT_TRUE(notes.empty());

    props->update(vp.get(), view.get(), 3);
    ASSERT_NE(props->viewportTraits(), nullptr);
    EXPECT_EQ(props->buildCount(), 1u);
    // A changed viewport, another viewport, or none: still nothing without bit 1.
    vp->brightness = 10.0;
    const PvObjectPtr other = addObject(0x101);
    for (WzGiDrawable* p : {static_cast<WzGiDrawable*>(vp.get()), static_cast<WzGiDrawable*>(other.get()),
                            static_cast<WzGiDrawable*>(nullptr)})
        props->update(p, view.get(), 2 | 4 | 8 | 16);
    EXPECT_EQ(props->buildCount(), 1u);
    EXPECT_EQ(props->viewportTraits()->m_brightness, 50.0);
    EXPECT_TRUE(props->propertiesForType(2));
    EXPECT_EQ(notes, (std::vector<std::string>{"make 2", "update 2 3"}));
}

TEST_F(ViewportPropertiesTest, ABackgroundComesFromTheViewportElseTheViewElseNone)
{
    const PvObjectPtr vp = addObject(0x100);
    const PvObjectPtr own = addObject(0x200, 6);
    const PvObjectPtr viewsOwn = addObject(0x300, 5);
    vp->background = own->objectId;
    view->setBackground(viewsOwn->objectId);
    props->update(vp.get(), view.get(), 3);
    ASSERT_NE(holderOf<2>(*props), nullptr);
    EXPECT_EQ(holderOf<2>(*props)->last, own.get());
    EXPECT_EQ(holderOf<2>(*props)->underlyingDrawableType(), 6);

    // Without a background of its own the viewport shows the view's.
    vp->background = WzDbObjectId();
    props->update(vp.get(), view.get(), 3);
    ASSERT_NE(holderOf<2>(*props), nullptr);
    EXPECT_EQ(holderOf<2>(*props)->last, viewsOwn.get());

    // With neither, or with one that does not open, the holder goes.
    view->setBackground(WzDbObjectId());
    props->update(vp.get(), view.get(), 3);
    EXPECT_FALSE(props->propertiesForType(2));
    view->setBackground(idOf(0x999));
    props->update(vp.get(), view.get(), 3);
    EXPECT_FALSE(props->propertiesForType(2));
    // Render environment and render settings have no fallback: the viewport
    // traits never name them here, so no holder is made.
    props->update(vp.get(), view.get(), 31);
    EXPECT_FALSE(props->propertiesForType(8));
    EXPECT_FALSE(props->propertiesForType(16));
    EXPECT_EQ(props->propertiesForType(1).get(), props.get());
    EXPECT_FALSE(props->propertiesForType(32));
    EXPECT_FALSE(props->propertiesForType(3));
}

TEST_F(ViewportPropertiesTest, ANewViewportObjectRebuildsAnUnchangedOneDoesNot)
{
    const PvObjectPtr vp = addObject(0x100);
    vp->background = idOf(0x200);
    vp->visualStyle = idOf(0x400);
    addObject(0x200, 5);
    addObject(0x400);
    for (int frame = 0; frame < 1000; ++frame) props->update(vp.get(), view.get(), 7);
    EXPECT_EQ(props->buildCount(), 1u);
    // The holders are made once and refreshed every frame.
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "make 2"), 1);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "make 4"), 1);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "update 2 7"), 1000);
    EXPECT_EQ(props->viewportTraits()->m_visualStyle, idOf(0x400));

    // Another viewport object with the same traits throws everything away.
    const PvObjectPtr twin = addObject(0x101);
    twin->background = vp->background;
    twin->visualStyle = vp->visualStyle;
    notes.clear();
    props->update(twin.get(), view.get(), 7);
    EXPECT_EQ(props->buildCount(), 2u);
    EXPECT_EQ(notes, (std::vector<std::string>{"make 2", "update 2 7", "make 4", "update 4 7"}));
    EXPECT_EQ(props->underlyingDrawableId(), twin->objectId);

    // A compared value of the same object rebuilds; the copy follows it.
    twin->brightness = 75.0;
    props->update(twin.get(), view.get(), 7);
    EXPECT_EQ(props->buildCount(), 3u);
    EXPECT_EQ(props->viewportTraits()->m_brightness, 75.0);
    props->update(twin.get(), view.get(), 7);
    EXPECT_EQ(props->buildCount(), 3u);

    // No drawable: nothing is kept.
    props->update(nullptr, view.get(), 7);
    EXPECT_EQ(props->viewportTraits(), nullptr);
    EXPECT_FALSE(props->propertiesForType(2));
    EXPECT_FALSE(props->isUnderlyingDrawableValid());
}

// A persistent viewport that has no id yet (not in a drawing) cannot be
// opened again to be compared; another such object handed in still takes
// the place of the first, and the same one keeps its copy.
TEST_F(ViewportPropertiesTest, AnotherViewportObjectWithoutAnIdStillRebuilds)
{
    const PvObjectPtr first = WzRxObjectImpl<PvObject>::createObject();
    const PvObjectPtr second = WzRxObjectImpl<PvObject>::createObject();
    first->brightness = 20.0;
    second->brightness = 80.0;
    props->update(first.get(), view.get(), 1);
    ASSERT_NE(props->viewportTraits(), nullptr);
    EXPECT_EQ(props->viewportTraits()->m_brightness, 20.0);
    EXPECT_FALSE(props->isUnderlyingDrawableValid());
    props->update(first.get(), view.get(), 1);
    EXPECT_EQ(props->buildCount(), 1u);
    props->update(second.get(), view.get(), 1);
    EXPECT_EQ(props->buildCount(), 2u);
    EXPECT_EQ(props->viewportTraits()->m_brightness, 80.0);
    props->update(nullptr, view.get(), 1);
    EXPECT_EQ(props->viewportTraits(), nullptr);
}

TEST_F(ViewportPropertiesTest, AViewportThatNoLongerOpensCountsAsChanged)
{
    const PvObjectPtr vp = addObject(0x100);
    vp->background = idOf(0x200);
    addObject(0x200, 5);
    props->update(vp.get(), view.get(), 3);
    props->update(vp.get(), view.get(), 3);
    EXPECT_EQ(props->buildCount(), 1u);
    forget(vp);
    const int fills = vp->fills;
    props->update(vp.get(), view.get(), 3);
    EXPECT_EQ(props->buildCount(), 2u);
    // The copy is rebuilt from the object handed over, the holder made anew.
    EXPECT_EQ(vp->fills, fills + 1);
    EXPECT_EQ(std::count(notes.begin(), notes.end(), "make 2"), 2);
}

TEST_F(ViewportPropertiesTest, HoldersDrawInTheirOrderAndAnImageBackgroundCanStayHidden)
{
    const PvObjectPtr vp = addObject(0x100);
    vp->background = idOf(0x200);
    vp->visualStyle = idOf(0x400);
    const PvObjectPtr image = addObject(0x200, 7);
    addObject(0x400);
    props->update(vp.get(), view.get(), 31);
    notes.clear();
    props->display(*view, nullptr, 31);
    EXPECT_EQ(notes, (std::vector<std::string>{"display 4 31", "display 2 31"}));
    notes.clear();
    props->display(*view, nullptr, 0);
    props->display(*view, nullptr, 1);
    EXPECT_TRUE(notes.empty());
    props->display(*view, nullptr, 2);
    EXPECT_EQ(notes, (std::vector<std::string>{"display 2 2"}));

    // Attribute bit 0 hides an image background, not a solid one.
    image->attributeFlags = 1;
    notes.clear();
    props->display(*view, nullptr, 6);
    EXPECT_EQ(notes, (std::vector<std::string>{"display 4 6"}));
    image->type = 5;
    props->update(vp.get(), view.get(), 3);  // bound again as a solid background
    notes.clear();
    props->display(*view, nullptr, 6);
    EXPECT_EQ(notes, (std::vector<std::string>{"display 4 6", "display 2 6"}));

    // An image background object that no longer opens is not drawn.
    image->type = 7;
    image->attributeFlags = 0;
    props->update(vp.get(), view.get(), 3);
    forget(image);
    notes.clear();
    props->display(*view, nullptr, 2);
    EXPECT_TRUE(notes.empty());
}

TEST_F(ViewportPropertiesTest, AViewsOwnStyleStandsInForAStyleThatDoesNotOpen)
{
    // The view's transient drawable names a style id that does not open and
    // carries style data: the style holder is refreshed from the drawable.
    view->setVisualStyle(idOf(0x480));
    WzStaticRxObject<WzGiVisualStyleDataContainer> style;
    style.setType(3);
    view->setVisualStyle(style);
    ASSERT_TRUE(view->updateProperties(5));
    const WzGsPropertiesPtr pViewProps = view->propertiesObjectRef();
    ASSERT_TRUE(dynamic_cast<WzGsViewportProperties*>(pViewProps.get()));
    const auto* pStyle = dynamic_cast<PvHolder<4>*>(pViewProps->propertiesForType(4).get());
    ASSERT_NE(pStyle, nullptr);
    EXPECT_EQ(pStyle->last, view->transientDrawable());

    // A database viewport is never its own style: no holder.
    const PvObjectPtr vp = addObject(0x100);
    vp->visualStyle = idOf(0x480);
    props->update(vp.get(), view.get(), 5);
    EXPECT_FALSE(props->propertiesForType(4));
}

TEST_F(ViewportPropertiesTest, AHolderClassThatIsMissingIsReportedWhenItIsNeeded)
{
    m_holders.clear();
    const ScopedRxClassName hidden(u"WzGsBackgroundProperties");
    const PvObjectPtr vp = addObject(0x100);
    vp->background = idOf(0x200);
    // An id that does not open needs no holder.
    props->update(vp.get(), view.get(), 3);
    EXPECT_FALSE(props->propertiesForType(2));
    addObject(0x200, 5);
    EXPECT_EQ(wztest::thrownCode([&] { props->update(vp.get(), view.get(), 3); }), eNotInitializedYet);
    // A class that makes something else is refused.
    const ScopedRxClassName wrong(u"WzGsBackgroundProperties", &rxCreateCounted<WzGiViewportTraitsImpl>);
    EXPECT_EQ(wztest::thrownCode([&] { props->update(vp.get(), view.get(), 3); }), eNotThatKindOfClass);
}
