// The combined render settings traits: one object answers the plain,
// mental-ray and RapidRT interfaces over one record with one common part and
// notes which interface the settings object asked for; the record compares as
// a whole.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "graphics/gs/module/WzGsModuleObject.h"
#include "graphics/gs/properties/WzGiCombinedRenderSettingsTraits.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"

// Drives one combined traits object the way a settings object would: a fill function queries it
// for interfaces by class, sets values through them, and the test then reads the accumulated
// record. Querying is not passive, because the common class restarts the record while the specific
// classes add a bit to it, so each fill must query the common interface first. The later tests
// copy such a record, change one field and check equality in both operand orders. The suite
// fixture starts the runtime and the graphics module once and stops them in reverse order.
class CombinedRenderSettingsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The runtime must be up before the module is acquired, and the fatal assertion keeps the
        // second step from running when the first one failed.
        ASSERT_TRUE(rxInitialize(&s_services));
        ASSERT_NE(acquireGsModule(), nullptr);
    }
    static void TearDownTestSuite()
    {
        // Reverse of the setup order: the module goes while the runtime it was acquired under is
        // still running.
        releaseGsModule();
        rxUninitialize();
    }
    // Static because its address is handed to the runtime in the suite setup, where no fixture
    // instance exists, and it has to outlive every test up to the suite teardown.
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
};
WzStaticRxObject<RxSystemServicesImpl> CombinedRenderSettingsTest::s_services;

namespace combined_settings
{
using Traits = WzStaticRxObject<WzGiCombinedRenderSettingsTraitsImpl>;

// The attribute steps of the three kinds of render settings objects, in the
// order the database objects ask: the common interface first, then their own.
void fillPlain(WzGiDrawableTraits* p)
{
    // This query also resets the record, so it has to come before any value is set; values set
    // earlier would be lost.
    const auto common = tryCast<WzGiRenderSettingsTraits>(p);
    ASSERT_TRUE(common);
    // Both values differ from the defaults (true and 1.0), so finding them in the record proves
    // that they were written through the interface.
    common->setShadowsEnabled(false);
    common->setModelScaleFactor(2.5);
}

// Runs the plain steps first because their common query clears the noted interfaces. With the
// order reversed, bit 1 and the sampling values would be wiped and the record would look plain.
void fillMentalRay(WzGiDrawableTraits* p)
{
    fillPlain(p);
    const auto mr = tryCast<WzGiMentalRayRenderSettingsTraits>(p);
    ASSERT_TRUE(mr);
    mr->setSampling(-2, 1);
    mr->setExportMIFileName(WzString(u"scene.mi"));
}

// Same order as the mental-ray steps: the common query empties the record, then the RapidRT query
// adds bit 2, leaving 2 as the final mask.
void fillRapidRT(WzGiDrawableTraits* p)
{
    fillPlain(p);
    const auto rrt = tryCast<WzGiRapidRTRenderSettingsTraits>(p);
    ASSERT_TRUE(rrt);
    rrt->setRenderLevel(7);
    rrt->setFilterWidth(3.0f);
}

struct KindCase
{
    const char* name;
    std::function<void(WzGiDrawableTraits*)> fill;
    // Expected bit mask after the fill: 1 for the mental-ray interface, 2 for the RapidRT one, 0
    // when just the common one was queried.
    std::uint32_t asked;
};

const std::vector<KindCase>& kindCases()
{
    static const std::vector<KindCase> cases = {
        {"plain", &fillPlain, 0},
        {"mental ray", &fillMentalRay, 1},
        {"RapidRT", &fillRapidRT, 2},
    };
    return cases;
}
}  // namespace combined_settings

using namespace combined_settings;

TEST_F(CombinedRenderSettingsTest, AFreshRecordHoldsTheDefaultsOfBothKinds)
{
    Traits traits;
    const WzGiCombinedRenderSettingsTraitsData& r = traits.record();
    EXPECT_EQ(r.m_askedInterfaces, 0u);
    EXPECT_TRUE(r.m_materialEnabled && r.m_textureSampling && r.m_backFacesEnabled && r.m_shadowsEnabled);
    EXPECT_FALSE(r.m_diagnosticBackgroundEnabled);
    EXPECT_EQ(r.m_modelScaleFactor, 1.0);
    EXPECT_EQ(r.mentalRay().m_memoryLimit, 1048);
    EXPECT_EQ(r.mentalRay().m_filterHeight, 1.0);
    EXPECT_EQ(r.rapidRT().m_renderLevel, 1);
    EXPECT_EQ(r.rapidRT().m_filterType, 0);
    EXPECT_TRUE(r == WzGiCombinedRenderSettingsTraitsData());
    // Not a registered class: the class query answers the root.
    EXPECT_EQ(traits.mentalRayInterface().dynamicClass(), WzRxObject::desc());
    EXPECT_EQ(traits.rapidRTInterface().dynamicClass(), WzRxObject::desc());
}

TEST_F(CombinedRenderSettingsTest, EachKindLeavesTheInterfacesItAskedForAndItsValues)
{
    for (const KindCase& c : kindCases())
    {
        SCOPED_TRACE(c.name);
        Traits traits;
        // A stale record from an earlier object is reset by the first query.
        traits.rapidRTInterface().setRenderTime(9);
        // Crosses from one interface to the other. This query adds its bit without resetting, so
        // the mask becomes 2 and the render time set above stays until the fill starts.
        ASSERT_NE(tryCast<WzGiRapidRTRenderSettingsTraits>(&traits.mentalRayInterface()), nullptr);
        EXPECT_EQ(traits.record().m_askedInterfaces, 2u);
        // The fill enters through the mental-ray interface for every kind, so the RapidRT case
        // depends on the cross query as well.
        c.fill(&traits.mentalRayInterface());
        const WzGiCombinedRenderSettingsTraitsData& r = traits.record();
        EXPECT_EQ(r.m_askedInterfaces, c.asked);
        EXPECT_FALSE(r.m_shadowsEnabled);
        EXPECT_EQ(r.m_modelScaleFactor, 2.5);
        // Specific values must appear for their own kind and stay at the defaults otherwise: the
        // RapidRT case, for example, expects -1 here but 7 for the render level.
        EXPECT_EQ(r.mentalRay().m_minSamples, c.asked == 1 ? -2 : -1);
        EXPECT_EQ(r.rapidRT().m_renderLevel, c.asked == 2 ? 7 : 1);
        EXPECT_EQ(r.rapidRT().m_filterWidth, c.asked == 2 ? 3.0f : 1.0f);
        // The two filter widths are separate values of the two parts.
        EXPECT_EQ(r.mentalRay().m_filterWidth, 1.0);
    }
}

TEST_F(CombinedRenderSettingsTest, TheCommonPartIsOneForBothInterfaces)
{
    Traits traits;
    // Both references are typed as the common base, so the calls below can reach just the shared
    // settings, through two different paths.
    WzGiRenderSettingsTraits& viaRapidRT = traits.rapidRTInterface();
    WzGiRenderSettingsTraits& viaMentalRay = traits.mentalRayInterface();
    viaRapidRT.setDiagnosticBackgroundEnabled(true);
    EXPECT_TRUE(viaMentalRay.diagnosticBackgroundEnabled());
    viaMentalRay.setModelScaleFactor(0.125);
    EXPECT_EQ(viaRapidRT.modelScaleFactor(), 0.125);
    EXPECT_TRUE(traits.record().m_diagnosticBackgroundEnabled);
    // Both interfaces hand out the same answer for the common class query.
    const auto a = tryCast<WzGiRenderSettingsTraits>(&traits.rapidRTInterface());
    const auto b = tryCast<WzGiRenderSettingsTraits>(&traits.mentalRayInterface());
    ASSERT_TRUE(a && b);
    // The same address, not merely equal values: whichever interface is queried, the common class
    // leads to a single object.
    EXPECT_EQ(a.get(), b.get());
    a->setBackFacesEnabled(false);
    EXPECT_FALSE(traits.rapidRTInterface().backFacesEnabled());
}

TEST_F(CombinedRenderSettingsTest, QueriesAddTheirBitsAndAnUnrelatedClassLeavesThem)
{
    Traits traits;
    // Held as a root pointer, so each query below starts from the RapidRT side and has nothing but
    // the requested class to go by.
    WzRxObject* pAsked = &traits.rapidRTInterface();
    const auto rrt = tryCast<WzGiRapidRTRenderSettingsTraits>(pAsked);
    ASSERT_TRUE(rrt);
    EXPECT_EQ(rrt.get(), &traits.rapidRTInterface());
    EXPECT_EQ(traits.record().m_askedInterfaces, 2u);
    // A class neither interface answers: null, nothing noted.
    ASSERT_NE(WzGiSolidBackgroundTraits::desc(), nullptr);
    EXPECT_FALSE(tryCast<WzGiSolidBackgroundTraits>(pAsked));
    EXPECT_EQ(traits.record().m_askedInterfaces, 2u);
    // Classes the mental-ray interface answers, the root among them, add 1.
    EXPECT_TRUE(tryCast<WzGiDrawableTraits>(pAsked));
    // The bits accumulate: 2 from the RapidRT query combined with 1 from this one gives 3.
    EXPECT_EQ(traits.record().m_askedInterfaces, 3u);
    // The common interface starts the record again and adds nothing.
    EXPECT_TRUE(tryCast<WzGiRenderSettingsTraits>(pAsked));
    EXPECT_EQ(traits.record().m_askedInterfaces, 0u);
    const auto root = tryCast<WzRxObject>(pAsked);
    ASSERT_TRUE(root);
    // The root comes from the mental-ray side although the query began at the RapidRT one, hence
    // the cast of the expected pointer to the root type before comparing.
    EXPECT_EQ(root.get(), static_cast<WzRxObject*>(&traits.mentalRayInterface()));
    EXPECT_EQ(traits.record().m_askedInterfaces, 1u);
    const auto mr = tryCast<WzGiMentalRayRenderSettingsTraits>(pAsked);
    EXPECT_EQ(mr.get(), &traits.mentalRayInterface());
}

namespace combined_settings
{
// Used both for a NaN against a number, which must differ, and for NaN against NaN, which must
// match.
constexpr double kSettingsNan = std::numeric_limits<double>::quiet_NaN();

// One change to a copy of a filled record and whether it still compares equal.
struct ChangeCase
{
    const char* name;
    std::function<void(WzGiCombinedRenderSettingsTraitsData&)> change;
    bool equal;
};

const std::vector<ChangeCase>& changeCases()
{
    using D = WzGiCombinedRenderSettingsTraitsData;
    // The changes apply to a record filled by the mental-ray steps: scale 2.5, file name
    // "scene.mi", mask 1. Doubles get the 1e-10 tolerance, while floats differ after a single
    // representable step. The 64-bit case sets bit 40, which a comparison of the low 32 bits would
    // miss.
    static const std::vector<ChangeCase> cases = {
        {"nothing", [](D&) {}, true},
        {"common flag", [](D& d) { d.m_textureSampling = false; }, false},
        {"diagnostic flag", [](D& d) { d.m_diagnosticBackgroundEnabled = true; }, false},
        {"common double within 1e-10", [](D& d) { d.m_modelScaleFactor += 5e-11; }, true},
        {"common double past 1e-10", [](D& d) { d.m_modelScaleFactor += 3e-10; }, false},
        {"common double NaN", [](D& d) { d.m_modelScaleFactor = kSettingsNan; }, false},
        {"mental-ray integer", [](D& d) { d.mentalRay().m_maxSamples = 5; }, false},
        {"mental-ray float by one step",
         [](D& d) { d.mentalRay().m_contrastBlue = std::nextafter(d.mentalRay().m_contrastBlue, 1.0f); }, false},
        {"mental-ray double within 1e-10", [](D& d) { d.mentalRay().m_giSampleRadius -= 5e-11; }, true},
        {"mental-ray double past 1e-10", [](D& d) { d.mentalRay().m_fgMaxRadius += 2e-10; }, false},
        {"mental-ray last double", [](D& d) { d.mentalRay().m_extensionScale = 4.0; }, false},
        {"mental-ray 64-bit value", [](D& d) { d.mentalRay().m_eightByteValue = 1ull << 40; }, false},
        {"mental-ray file name case", [](D& d) { d.mentalRay().m_exportMIFileName = WzString(u"Scene.mi"); }, false},
        {"mental-ray last value", [](D& d) { d.mentalRay().m_secondExtensionValue = 1; }, false},
        {"RapidRT integer", [](D& d) { d.rapidRT().m_lightingModel = 0; }, false},
        {"RapidRT filter type", [](D& d) { d.rapidRT().m_filterType = 3; }, false},
        {"RapidRT float", [](D& d) { d.rapidRT().m_filterHeight = 1.0f + 1e-6f; }, false},
        {"interfaces asked", [](D& d) { d.m_askedInterfaces = 2; }, false},
    };
    return cases;
}
}  // namespace combined_settings

TEST_F(CombinedRenderSettingsTest, ACopiedRecordDiffersByTheFieldRules)
{
    Traits traits;
    fillMentalRay(&traits.mentalRayInterface());
    // A copy by value, so the comparisons no longer depend on the traits object.
    const WzGiCombinedRenderSettingsTraitsData stored = traits.record();
    ASSERT_EQ(stored.m_askedInterfaces, 1u);
    EXPECT_EQ(stored.mentalRay().m_exportMIFileName.compare(WzString(u"scene.mi")), 0);
    for (const ChangeCase& c : changeCases())
    {
        SCOPED_TRACE(c.name);
        // Starts from the stored record each time, so that a case shows the effect of its own
        // change alone.
        WzGiCombinedRenderSettingsTraitsData fresh = stored;
        c.change(fresh);
        EXPECT_EQ(fresh == stored, c.equal);
        EXPECT_EQ(stored == fresh, c.equal);
    }
    // Two NaNs in the same place are the same stored value.
    WzGiCombinedRenderSettingsTraitsData a = stored, b = stored;
    a.m_modelScaleFactor = b.m_modelScaleFactor = kSettingsNan;
    EXPECT_TRUE(a == b);
}

TEST_F(CombinedRenderSettingsTest, AMentalRayAndARapidRTObjectWithEqualCommonValuesDiffer)
{
    Traits first, second;
    fillMentalRay(&first.mentalRayInterface());
    fillRapidRT(&second.mentalRayInterface());
    WzGiCombinedRenderSettingsTraitsData a = first.record(), b = second.record();
    // Even with both specific parts at their defaults, the kind tells them apart.
    a.mentalRay() = WzGiMentalRayRenderSettingsTraitsData();
    b.rapidRT() = WzGiRapidRTRenderSettingsTraitsData();
    // Sets the common values on both sides again, since replacing a whole specific part can also
    // overwrite the shared values reached through it.
    a.m_shadowsEnabled = b.m_shadowsEnabled = false;
    a.m_modelScaleFactor = b.m_modelScaleFactor = 2.5;
    EXPECT_FALSE(a == b);
    // With the masks equal too, the records match, which shows that the mask was the single
    // remaining difference.
    b.m_askedInterfaces = 1;
    EXPECT_TRUE(a == b);
}
