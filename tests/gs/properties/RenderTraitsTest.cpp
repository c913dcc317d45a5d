// Traits objects of lights, backgrounds and render settings: made through the
// class registry the graphics system module fills, their defaults, and the
// checked hotspot and falloff of a spot light.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "graphics/gs/module/WzGsModuleObject.h"
#include "gi/WzGiMaterialTextures.h"
#include "gi/WzGiToneOperatorParameters.h"
#include "graphics/gs/properties/WzGiRenderTraitsImpl.h"
#include "graphics/gs/properties/WzGiViewportTraitsImpl.h"
#include "gs/support/GsFixture.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/values/WzVariant.h"
#include "runtime/streams/WzFileStreams.h"
#include "support/WzTestSupport.h"

// Drives traits objects through their public setters and getters, each test making its own objects
// by class name so that no test sees another's values. The suite setup starts the runtime first
// and then takes the graphics module, since the lookup by name in make() relies on both; the
// teardown undoes them in reverse order. One test walks a table of classes to check identity and
// type code, and the others check defaults, round trips, refused input and ownership of a held
// texture. Expected values are written out as literals, so a changed default has to be changed
// here too.
class RenderTraitsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A failed ASSERT leaves only this function, so the module is not requested from a runtime
        // that did not start.
        ASSERT_TRUE(rxInitialize(&s_traitsServices));
        ASSERT_NE(acquireGsModule(), nullptr);
    }
    static void TearDownTestSuite()
    {
        // The module goes before the runtime, the reverse of the setup, because its classes were
        // registered in that runtime.
        releaseGsModule();
        rxUninitialize();
    }

    // A new object of the class registered under `name`, as T.
    template <class T>
    static WzSmartPtr<T> make(const char16_t* name)
    {
        // The local pointer keeps the new object alive during the cast, and the returned pointer
        // holds its own reference before the local one is dropped. A class that does not implement
        // T gives a null result, which is why callers test the pointer before using it.
        const WzRxObjectPtr p = createObjectOfClass(WzString(name));
        return WzSmartPtr<T>(dynamic_cast<T*>(p.get()));
    }

    // The runtime is handed the address of this object, so it must outlive every test up to
    // rxUninitialize(); static storage gives it that lifetime.
    static WzStaticRxObject<RxSystemServicesImpl> s_traitsServices;
};
WzStaticRxObject<RxSystemServicesImpl> RenderTraitsTest::s_traitsServices;

namespace
{
struct TraitsClassCase
{
    const char16_t* name;
    // Class name of the direct parent, one step up and no further.
    const char16_t* parent;
    // The -1 in one row is a code that the object itself returns, while 0 comes from the fallback
    // in drawableTypeOf().
    int drawableType;  // 0: the class keeps none
};

const TraitsClassCase kTraitsClassCases[] = {
    {u"WzGiPointLightTraitsImpl", u"WzGiPointLightTraits", 2},
    {u"WzGiSpotLightTraitsImpl", u"WzGiSpotLightTraits", 3},
    {u"WzGiDistantLightTraitsImpl", u"WzGiDistantLightTraits", 1},
    {u"WzGiWebLightTraitsImpl", u"WzGiWebLightTraits", 10},
    {u"WzGiLightTraitsVpDepImpl", u"WzGiLightTraitsVpDep", -1},
    {u"WzGiSolidBackgroundTraitsImpl", u"WzGiSolidBackgroundTraits", 5},
    {u"WzGiGradientBackgroundTraitsImpl", u"WzGiGradientBackgroundTraits", 6},
    {u"WzGiImageBackgroundTraitsImpl", u"WzGiImageBackgroundTraits", 7},
    {u"WzGiGroundPlaneBackgroundTraitsImpl", u"WzGiGroundPlaneBackgroundTraits", 8},
    {u"WzGiSkyBackgroundTraitsImpl", u"WzGiSkyBackgroundTraits", 11},
    {u"WzGiIBLBackgroundTraitsImpl", u"WzGiIBLBackgroundTraits", 12},
    {u"WzGiViewportTraitsImpl", u"WzGiViewportTraits", 0},
    {u"WzGiVisualStyleTraitsImpl", u"WzGiVisualStyleTraits", 0},
    {u"WzGiRenderEnvironmentTraitsImpl", u"WzGiRenderEnvironmentTraits", 0},
    {u"WzGiRenderSettingsTraitsImpl", u"WzGiRenderSettingsTraits", 0},
    {u"WzGiMentalRayRenderSettingsTraitsImpl", u"WzGiMentalRayRenderSettingsTraits", 0},
    {u"WzGiRapidRTRenderSettingsTraitsImpl", u"WzGiRapidRTRenderSettingsTraits", 0},
};

// The type code of any traits object that keeps one, else 0.
int drawableTypeOf(const WzRxObject* p)
{
    // Point and web lights are reached through their template instantiations, the other kinds
    // through named classes. A null argument fails every cast and ends at 0.
    if (auto* q = dynamic_cast<const WzGiLightTraitsImpl<WzGiPointLightTraits, WzGiPointLightTraitsData>*>(p))
        return q->drawableType();
    if (auto* q = dynamic_cast<const WzGiLightTraitsImpl<WzGiWebLightTraits, WzGiWebLightTraitsData>*>(p))
        return q->drawableType();
    if (auto* q = dynamic_cast<const WzGiSpotLightTraitsImpl*>(p)) return q->drawableType();
    if (auto* q = dynamic_cast<const WzGiDistantLightTraitsImpl*>(p)) return q->drawableType();
    if (auto* q = dynamic_cast<const WzGiLightTraitsVpDepImpl*>(p)) return q->drawableType();
    if (auto* q = dynamic_cast<const WzGiSolidBackgroundTraitsImpl*>(p)) return q->drawableType();
    if (auto* q = dynamic_cast<const WzGiGradientBackgroundTraitsImpl*>(p)) return q->drawableType();
    if (auto* q = dynamic_cast<const WzGiImageBackgroundTraitsImpl*>(p)) return q->drawableType();
    if (auto* q = dynamic_cast<const WzGiGroundPlaneBackgroundTraitsImpl*>(p)) return q->drawableType();
    if (auto* q = dynamic_cast<const WzGiSkyBackgroundTraitsImpl*>(p)) return q->drawableType();
    if (auto* q = dynamic_cast<const WzGiIBLBackgroundTraitsImpl*>(p)) return q->drawableType();
    // Viewport, visual style, environment and render settings objects end here. A new class with a
    // type code needs its own cast above, or its table row will be compared with 0.
    return 0;
}
}  // namespace

TEST_F(RenderTraitsTest, EachClassIsMadeByItsDescriptorUnderItsInterface)
{
    for (const TraitsClassCase& c : kTraitsClassCases)
    {
        // The pointer difference is the row index, so a failure in the third row is reported with
        // 2.
        SCOPED_TRACE(static_cast<int>(&c - kTraitsClassCases));
        const WzSmartPtr<WzRxObject> p = make<WzRxObject>(c.name);
        // ASSERT rather than EXPECT, because the lines below dereference the pointer; one class
        // that cannot be made therefore ends the walk over the remaining rows.
        ASSERT_TRUE(p);
        // One reference: the pointer's own.
        EXPECT_EQ(p->referenceCount(), 1u);
        ASSERT_NE(p->dynamicClass(), nullptr);
        // Shows that the object reports its own class and not an inherited one, which the parent
        // check below builds on.
        EXPECT_EQ(p->dynamicClass()->className(), WzString(c.name));
        ASSERT_NE(p->dynamicClass()->parentClass(), nullptr);
        EXPECT_EQ(p->dynamicClass()->parentClass()->className(), WzString(c.parent));
        // Asking for its interface answers the object itself.
        const WzRxClass* pInterface = p->dynamicClass()->parentClass();
        // The temporary pointer takes charge of the reference that the query hands out and drops
        // it at the end of the statement, so the object's count is not left raised.
        EXPECT_EQ(WzRxObjectPtr(p->queryProtocol(pInterface), kWzAttach).get(), p.get());
        // The common base must answer for every row, including those whose type code is 0.
        EXPECT_EQ(WzRxObjectPtr(p->queryProtocol(WzGiDrawableTraits::desc()), kWzAttach).get(), p.get());
        EXPECT_EQ(drawableTypeOf(p.get()), c.drawableType);
    }
}

TEST_F(RenderTraitsTest, NewObjectsHoldTheirDefaults)
{
    const WzCmEntityColor black(0xC2000000u);
    const auto point = make<WzGiPointLightTraits>(u"WzGiPointLightTraitsImpl");
    ASSERT_TRUE(point);
    EXPECT_FALSE(point->isOn());
    EXPECT_EQ(point->intensity(), 0.0);
    EXPECT_EQ(point->lightColor(), black);
    EXPECT_EQ(point->physicalIntensity(), 1500.0);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(point->lampColor(), (WzGiLampColor{1.0, 1.0, 1.0}));
    const WzGiLightAttenuation att = point->attenuation();
    EXPECT_EQ(att.m_type, 0);
    EXPECT_FALSE(att.m_useLimits);
    EXPECT_EQ(att.m_startLimit, 1.0);
    EXPECT_EQ(att.m_endLimit, 10.0);
    const WzGiShadowParameters sh = point->shadowParameters();
    EXPECT_TRUE(sh.m_shadowsOn);
    EXPECT_EQ(sh.m_softness, 1);
    EXPECT_EQ(sh.m_mapSize, 256);
    EXPECT_EQ(sh.m_sixteenBitValue, 16);
    EXPECT_EQ(sh.m_thirtyTwoBitValue, 4);

    const auto web = make<WzGiWebLightTraits>(u"WzGiWebLightTraitsImpl");
    ASSERT_TRUE(web);
    EXPECT_EQ(web->webCode1(), 3);
    EXPECT_EQ(web->physicalIntensity(), 1500.0);
    EXPECT_TRUE(web->webFileName().isEmpty());

    const auto spot = make<WzGiSpotLightTraits>(u"WzGiSpotLightTraitsImpl");
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->hotspot(), 0.0);
    EXPECT_EQ(spot->falloff(), 0.0);

    const auto env = make<WzGiRenderEnvironmentTraits>(u"WzGiRenderEnvironmentTraitsImpl");
    ASSERT_TRUE(env);
    EXPECT_EQ(env->fogColor(), WzCmEntityColor(0xC2808080u));
    EXPECT_EQ(env->farDistance(), 100.0);
    EXPECT_EQ(env->fogDensityFar(), 100.0);

    const auto mr = make<WzGiMentalRayRenderSettingsTraits>(u"WzGiMentalRayRenderSettingsTraitsImpl");
    ASSERT_TRUE(mr);
    // Both start at 7, a value that is not expected, so a getter that leaves its output arguments
    // untouched is noticed.
    int minSamples = 7, maxSamples = 7;
    mr->sampling(minSamples, maxSamples);
    EXPECT_EQ(minSamples, -1);
    EXPECT_EQ(maxSamples, 0);
    EXPECT_EQ(mr->memoryLimit(), 1048);
    EXPECT_EQ(mr->tileSize(), 32);
    EXPECT_TRUE(mr->materialEnabled());
    EXPECT_FALSE(mr->diagnosticBackgroundEnabled());
    EXPECT_EQ(mr->modelScaleFactor(), 1.0);
    int reflection = 0, refraction = 0, sum = 0;
    mr->rayTraceDepth(reflection, refraction, sum);
    // Packs three depths into one number: reflection 2, refraction 2 and sum 4 give 200 + 20 + 4 =
    // 224.
    EXPECT_EQ(reflection * 100 + refraction * 10 + sum, 224);

    const auto rrt = make<WzGiRapidRTRenderSettingsTraits>(u"WzGiRapidRTRenderSettingsTraitsImpl");
    ASSERT_TRUE(rrt);
    EXPECT_EQ(rrt->renderLevel(), 1);
    EXPECT_EQ(rrt->filterWidth(), 1.0f);

    const auto gradient = make<WzGiGradientBackgroundTraits>(u"WzGiGradientBackgroundTraitsImpl");
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->colorMiddle(), black);
}

TEST_F(RenderTraitsTest, ValuesSetTogetherAreReadBackEachInItsPlace)
{
    // Mixed types in one call: a swapped or shared field shows here.
    const auto mr = make<WzGiMentalRayRenderSettingsTraits>(u"WzGiMentalRayRenderSettingsTraitsImpl");
    ASSERT_TRUE(mr);
    // Three different values, so width and height cannot trade places unnoticed.
    mr->setSamplingFilter(3, 2.5, 0.75);
    mr->setSamplingContrastColor(0.2f, 0.4f, 0.6f, 0.8f);
    mr->setFGRadiusState(true, false, true);
    mr->setDiagnosticGridMode(2, 7.5f);
    int type = 0;
    double width = 0.0, height = 0.0;
    mr->samplingFilter(type, width, height);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(width, 2.5);
    EXPECT_EQ(height, 0.75);
    float r = 0, g = 0, b = 0, a = 0;
    mr->samplingContrastColor(r, g, b, a);
    // Exact comparison is sound here because the same float literal goes in and comes out with no
    // arithmetic between.
    EXPECT_EQ(r, 0.2f);
    EXPECT_EQ(g, 0.4f);
    EXPECT_EQ(b, 0.6f);
    EXPECT_EQ(a, 0.8f);
    // Each flag starts as the opposite of what is expected, so an output that is never written
    // fails its check.
    bool minOn = false, maxOn = true, inPixels = false;
    mr->fgRadiusState(minOn, maxOn, inPixels);
    EXPECT_TRUE(minOn);
    EXPECT_FALSE(maxOn);
    EXPECT_TRUE(inPixels);
    int gridMode = 0;
    float spacing = 0.0f;
    mr->diagnosticGridMode(gridMode, spacing);
    EXPECT_EQ(gridMode, 2);
    EXPECT_EQ(spacing, 7.5f);
    // The base settings and the renderer's own values are separate fields.
    mr->setShadowsEnabled(false);
    // This flag is still at its default of true; if both setters shared one field, the call above
    // would have turned it off.
    EXPECT_TRUE(mr->shadowMapsEnabled());

    // The sky record travels whole, from a new all-zero record on.
    const auto sky = make<WzGiSkyBackgroundTraits>(u"WzGiSkyBackgroundTraitsImpl");
    ASSERT_TRUE(sky);
    const WzGiSkyParameters fresh = sky->skyParameters();
    EXPECT_EQ(fresh.m_color62, WzCmEntityColor(0xC2000000u));
    EXPECT_EQ(fresh.m_setting44, 0.0);
    EXPECT_EQ(fresh.m_setting72, 0);
    // Starts from the record's own defaults and changes members of several types: flag, real
    // number, colour, integer and vector.
    WzGiSkyParameters given;
    given.m_setting70 = true;
    given.m_setting43 = 0.1;
    given.m_color63 = WzCmEntityColor(0xC2010205u);
    given.m_setting72 = 8;
    given.m_sunDirection = WzGeVector3d(0.35, 1.0, -0.25);
    given.m_setting128 = 1.0;
    sky->setSkyParameters(given);
    // Comparing whole records also covers the members left at their defaults, which the setter
    // must not disturb.
    EXPECT_EQ(sky->skyParameters(), given);

    // A light's record is copied whole.
    const auto vp = make<WzGiLightTraitsVpDep>(u"WzGiLightTraitsVpDepImpl");
    ASSERT_TRUE(vp);
    WzGiShadowParameters sh;
    sh.m_shadowsOn = false;
    sh.m_mapSize = 1024;
    // Puts a value into the array part as well, so the record to be copied differs from a default
    // one beyond its plain members.
    sh.m_extra[2] = 0x0123456789ABCDEFull;
    vp->setShadowParameters(sh);
    // Set after the shadow record and before either is read, so the two checks below also show
    // that neither setter overwrites the other's value.
    vp->setViewportIndex(4);
    EXPECT_EQ(vp->shadowParameters(), sh);
    EXPECT_EQ(vp->viewportIndex(), 4);
}

namespace
{
struct HotspotCase
{
    // Angles are in radians: 2.8 is 2.8 * 180 / pi, about 160.4 degrees.
    double hotspot;
    double falloff;
    // The expected return value of the setter, which also decides whether the stored pair moves
    // on.
    bool accepted;
};

// Every ordered comparison with NaN is false, so a check written as "refuse if hotspot > falloff"
// would let it through. The NaN rows demand a check that accepts only when its comparisons hold.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Infinity does compare normally: the positive one lies above any upper limit and the negative one
// below zero.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Applied in order to one spot light; a refused pair must leave the previous one.
const HotspotCase kHotspotCases[] = {
    {0.4, 0.5, true},
    {0.5, 0.4, false},        // hotspot wider than falloff
    {0.1, 2.8, false},        // about 160.4 degrees
    {0.3, 0.3, true},         // equal angles
    {0.0, 2.79, true},        // about 159.9 degrees
    {-0.01, 0.5, false},
    {0.2, -0.1, false},
    {kNaN, 0.5, false},
    {0.2, kNaN, false},
    {kNaN, kNaN, false},
    {0.2, kInf, false},
    {-kInf, 0.5, false},
    {0.25, 0.6, true},
};
}  // namespace

TEST_F(RenderTraitsTest, HotspotAndFalloffAreStoredOnlyWhenOrderedAndWithinRange)
{
    const auto spot = make<WzGiSpotLightTraits>(u"WzGiSpotLightTraitsImpl");
    ASSERT_TRUE(spot);
    // The pair the light is expected to hold, starting at the zeros of a new object and moving
    // only on accepted rows. After row one it is 0.4 and 0.5, and the refused 0.5 and 0.4 leaves
    // it there; 0.0 and 2.79 likewise lasts through seven refusals until 0.25 and 0.6 replace it.
    double hotspot = 0.0, falloff = 0.0;
    for (const HotspotCase& c : kHotspotCases)
    {
        SCOPED_TRACE(::testing::Message() << c.hotspot << ", " << c.falloff);
        EXPECT_EQ(spot->setHotspotAndFalloff(c.hotspot, c.falloff), c.accepted);
        if (c.accepted)
        {
            hotspot = c.hotspot;
            falloff = c.falloff;
        }
        // Read after every row, refused ones included, so a setter that stores one angle before
        // rejecting the other is caught. A stored NaN would fail as well, since it equals nothing.
        EXPECT_EQ(spot->hotspot(), hotspot);
        EXPECT_EQ(spot->falloff(), falloff);
    }
}

// --- viewport traits ------------------------------------------------------------------

TEST_F(RenderTraitsTest, ViewportTraitsStartFromTheirDefaultsAndKeepOnlyTheVisualStyleOfTheSubEntityTraits)
{
    // Made as the implementation class, not the interface, because the test also reads data() and
    // uses the object as sub-entity traits.
    const auto vp = make<WzGiViewportTraitsImpl>(u"WzGiViewportTraitsImpl");
    ASSERT_TRUE(vp);
    EXPECT_TRUE(vp->background().isNull());
    EXPECT_FALSE(vp->isDefaultLightingOn());
    EXPECT_EQ(vp->defaultLightingType(), 0);
    const WzGeVector3d dir = vp->defaultLightDirection();
    // The direction (0, 0, 1) gives 0 + 0 + 1, checking three components in one comparison.
    EXPECT_EQ(dir.x * 100 + dir.y * 10 + dir.z, 1.0);
    EXPECT_EQ(vp->defaultLightIntensity(), 0.5);
    EXPECT_EQ(vp->defaultLightColor(), WzCmEntityColor(0xC2FFFFFFu));
    const WzGiShadowParameters sh = vp->defaultLightShadowParameters();
    // Off here, unlike the shadows of a new point light, which start on.
    EXPECT_FALSE(sh.m_shadowsOn);
    EXPECT_EQ(sh.m_mapSize, 256);
    EXPECT_EQ(sh.m_softness, 1);
    EXPECT_EQ(vp->ambientLightColor(), WzCmEntityColor(0xC2000000u));
    EXPECT_EQ(vp->brightness(), 50.0);
    EXPECT_EQ(vp->contrast(), 50.0);
    EXPECT_TRUE(vp->renderEnvironment().isNull());
    EXPECT_TRUE(vp->renderSettings().isNull());
    EXPECT_TRUE(vp->visualStyle().isNull());
    // Must hold before the next two lines dereference the operator.
    ASSERT_TRUE(vp->data().m_toneOperator);
    EXPECT_FALSE(vp->data().m_toneOperator->isPhotographic());
    // Dereferenced on purpose: the settings are compared, not the addresses of two separate
    // objects.
    EXPECT_TRUE(*vp->data().m_toneOperator == WzGiToneOperatorParameters());

    // Through the sub-entity interface: the visual style is the viewport's,
    // everything else is dropped.
    WzGiSubEntityTraits& sub = *vp;
    const WzDbObjectId style = gstest::testStubId(0x90);
    sub.setVisualStyle(style);
    sub.setLayer(gstest::testStubId(0x38));
    sub.setLineWeight(50);
    EXPECT_EQ(vp->visualStyle(), style);
    EXPECT_EQ(vp->data().m_visualStyle, style);
    // The getter answers a null id although a layer was just set; the line weight below likewise
    // answers -1 and not 50.
    EXPECT_TRUE(sub.layer().isNull());
    EXPECT_EQ(sub.lineWeight(), -1);
    // The viewport's sun is not kept.
    vp->setSun(gstest::testStubId(0x50));
    // Default data with only the visual style changed. Equality with it shows that the layer, line
    // weight and sun left no trace in any compared field.
    WzGiViewportTraitsData expected;
    expected.m_visualStyle = style;
    EXPECT_TRUE(vp->data() == expected);
}

namespace
{
// A texture whose copy comes out as something else.
class OddCloneTexture : public WzGiMaterialTexture
{
public:
    // Returns a variant object, which is not a texture, so the environment's setter meets a copy
    // it cannot hold as one.
    WzRxObjectPtr cloneObject() const override { return WzRxObjectPtr(WzRxVariant::createObject().get()); }
    // Counting is switched off because the test keeps this object on the stack, where a release
    // that reached zero must not delete it.
    void addReference() override {}
    void releaseReference() override {}
};
}  // namespace

TEST_F(RenderTraitsTest, RenderEnvironmentKeepsACopyOfAMaterialTextureOnly)
{
    const auto env = make<WzGiRenderEnvironmentTraits>(u"WzGiRenderEnvironmentTraitsImpl");
    ASSERT_TRUE(env);
    EXPECT_FALSE(env->environment());
    const WzRxObjectPtr pMade = createObjectOfClass(WzString(u"WzGiImageFileTexture"));
    // A borrowed pointer, valid only while pMade holds the object.
    auto* pFile = dynamic_cast<WzGiImageFileTexture*>(pMade.get());
    ASSERT_NE(pFile, nullptr);
    pFile->setSourceFileName(WzString(u"sky.png"));
    env->setEnvironment(pFile);
    // A second reference to the held copy, so that it can still be inspected after the environment
    // lets go of it.
    const WzGiMaterialTexturePtr pKept = env->environment();
    ASSERT_TRUE(pKept);
    // A different address with equal content is what marks a copy; sharing the caller's object
    // would fail here.
    EXPECT_NE(pKept.get(), pFile);
    EXPECT_TRUE(pKept->isEqualTo(pFile));
    // The caller's texture changing later does not reach the copy.
    pFile->setSourceFileName(WzString(u"other.png"));
    EXPECT_FALSE(env->environment()->isEqualTo(pFile));
    // The held copy is released when replaced by nothing.
    const std::uint32_t before = pKept->referenceCount();
    env->setEnvironment(nullptr);
    EXPECT_FALSE(env->environment());
    EXPECT_EQ(pKept->referenceCount(), before - 1);
    // A copy of another kind is not kept, and the texture held before goes.
    env->setEnvironment(pFile);
    ASSERT_TRUE(env->environment());
    OddCloneTexture odd;
    env->setEnvironment(&odd);
    EXPECT_FALSE(env->environment());
}

TEST_F(RenderTraitsTest, RenderEnvironmentGivenItsOwnTextureKeepsIt)
{
    const auto env = make<WzGiRenderEnvironmentTraits>(u"WzGiRenderEnvironmentTraitsImpl");
    ASSERT_TRUE(env);
    const WzRxObjectPtr pMade = createObjectOfClass(WzString(u"WzGiImageFileTexture"));
    auto* pFile = dynamic_cast<WzGiImageFileTexture*>(pMade.get());
    ASSERT_NE(pFile, nullptr);
    pFile->setSourceFileName(WzString(u"sky.png"));
    env->setEnvironment(pFile);
    // The held texture itself, with no other reference to it.
    const WzGiMaterialTexture* pHeld = env->environment().get();
    // The setter has to finish copying before it drops the old texture, because here the argument
    // is that old texture and would be destroyed under it.
    env->setEnvironment(pHeld);
    ASSERT_TRUE(env->environment());
    // Compared with the caller's original, which still has the same file name, so the content must
    // have survived being copied twice.
    EXPECT_TRUE(env->environment()->isEqualTo(pFile));
}
