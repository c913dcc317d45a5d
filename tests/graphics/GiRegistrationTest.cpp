// Registration of the graphics interface classes at runtime start-up, the
// class tree the protocol query walks, and the drawable's overrule-first steps.

#include <gtest/gtest.h>

#include <string>

#include "GiFixture.h"
#include "geometry/base/WzGeExtents3d.h"
#include "gi/WzGiClasses.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiFill.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiVariant.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/objects/WzRxDictionary.h"
#include "support/WzTestSupport.h"

namespace gi_registration_test
{
using wztest::narrow;
using wztest::thrownCode;

using GiRegistrationTest = GiRuntimeTest;

// Rows 1-71 of the start-up: registered name and parent.
const char16_t* const kRows[][2] = {
    {u"WzEdUserIO", u"WzRxObject"}, {u"WzEdBaseUserIO", u"WzEdUserIO"},
    {u"WzEdInputTracker", u"WzRxObject"}, {u"WzEdIntegerTracker", u"WzEdInputTracker"},
    {u"WzEdRealTracker", u"WzEdInputTracker"}, {u"WzEdStringTracker", u"WzEdInputTracker"},
    {u"WzEdPointTracker", u"WzEdInputTracker"}, {u"WzEdPointDefTracker", u"WzEdPointTracker"},
    {u"WzEdColorTracker", u"WzEdInputTracker"}, {u"WzSSetTracker", u"WzEdInputTracker"},
    {u"WzGiContext", u"WzRxObject"}, {u"WzGiRasterImage", u"WzRxObject"},
    {u"WzGiRasterImageParam", u"WzGiRasterImage"}, {u"WzRasterConvertPE", u"WzRxObject"},
    {u"WzRasterProcessingServices", u"WzRxModule"}, {u"WzGiCommonDraw", u"WzRxObject"},
    {u"WzGiWorldDraw", u"WzGiCommonDraw"}, {u"WzGiViewportDraw", u"WzGiCommonDraw"},
    {u"WzGiGeometry", u"WzRxObject"}, {u"WzGiViewportGeometry", u"WzGiGeometry"},
    {u"WzGiWorldGeometry", u"WzGiGeometry"}, {u"AcGiDrawable", u"WzRxObject"},
    {u"WzGiDrawableTraits", u"WzRxObject"}, {u"WzGiSubEntityTraits", u"WzGiDrawableTraits"},
    {u"WzGiMaterialTraits", u"WzGiDrawableTraits"}, {u"WzGiLayerTraits", u"WzGiDrawableTraits"},
    {u"WzGiLinetypeTraits", u"WzGiDrawableTraits"}, {u"WzGiTextStyleTraits", u"WzGiDrawableTraits"},
    {u"WzGiLightTraits", u"WzGiDrawableTraits"}, {u"WzGiViewportTraits", u"WzGiDrawableTraits"},
    {u"WzGiVisualStyleTraits", u"WzGiDrawableTraits"}, {u"WzGiStandardLightTraits", u"WzGiLightTraits"},
    {u"WzGiPointLightTraits", u"WzGiStandardLightTraits"}, {u"WzGiSpotLightTraits", u"WzGiStandardLightTraits"},
    {u"WzGiDistantLightTraits", u"WzGiStandardLightTraits"}, {u"WzGiWebLightTraits", u"WzGiPointLightTraits"},
    {u"WzGiRenderEnvironmentTraits", u"WzGiDrawableTraits"}, {u"WzGiRenderSettingsTraits", u"WzGiDrawableTraits"},
    {u"WzGiMentalRayRenderSettingsTraits", u"WzGiRenderSettingsTraits"},
    {u"WzGiRapidRTRenderSettingsTraits", u"WzGiRenderSettingsTraits"},
    {u"WzGiSolidBackgroundTraits", u"WzGiDrawableTraits"}, {u"WzGiGradientBackgroundTraits", u"WzGiDrawableTraits"},
    {u"WzGiImageBackgroundTraits", u"WzGiDrawableTraits"},
    {u"WzGiGroundPlaneBackgroundTraits", u"WzGiDrawableTraits"},
    {u"WzGiSkyBackgroundTraits", u"WzGiDrawableTraits"}, {u"WzGiIBLBackgroundTraits", u"WzGiDrawableTraits"},
    {u"WzGiViewport", u"WzRxObject"}, {u"WzGiSelfGdiDrawable", u"WzRxObject"},
    {u"WzGiMaterialTexture", u"WzRxObject"}, {u"WzGiImageTexture", u"WzGiMaterialTexture"},
    {u"WzGiImageFileTexture", u"WzGiImageTexture"}, {u"WzGiRasterImageTexture", u"WzGiImageTexture"},
    {u"WzGiProceduralTexture", u"WzGiMaterialTexture"}, {u"WzGiWoodTexture", u"WzGiProceduralTexture"},
    {u"WzGiMarbleTexture", u"WzGiProceduralTexture"}, {u"WzGiVariant", u"WzRxObject"},
    {u"WzGiGenericTexture", u"WzGiProceduralTexture"}, {u"WzGiFaceStyle", u"WzRxObject"},
    {u"WzGiEdgeStyle", u"WzRxObject"}, {u"WzGiDisplayStyle", u"WzRxObject"}, {u"WzGiVisualStyle", u"WzRxObject"},
    {u"WzGiToneOperatorParameters", u"WzRxObject"},
    {u"WzGiPhotographicExposureParameters", u"WzGiToneOperatorParameters"}, {u"WzGiFill", u"WzRxObject"},
    {u"WzGiHatchPattern", u"WzGiFill"}, {u"WzRxRasterServices", u"WzRxModule"},
    {u"WzGiDrawableOverrule", u"WzRxOverrule"}, {u"WzSelectionSetIterator", u"WzRxObject"},
    {u"WzSelectionSet", u"WzRxObject"}, {u"WzUnitsFormatter", u"WzRxObject"},
    {u"WzGiLightTraitsVpDep", u"WzGiDrawableTraits"},
};

// The cast is dynamic, so an entry that is some other kind of object gives null just like a name
// that is not found. The result is borrowed: p gives up its reference on return, and the pointer
// stays good only while something else, such as the dictionary, holds the class.
WzRxClass* registered(const char16_t* name)
{
    const WzRxObjectPtr p = rxClassDictionary()->getAt(WzString(name));
    return dynamic_cast<WzRxClass*>(p.get());
}

// Checks each row of kRows against the live dictionary: the class is there, hangs under the named
// parent, and has a constructor function only if it is on the short list below.
TEST_F(GiRegistrationTest, StartupRowsHaveTheirParentsAndOnlyTheVariantTheTexturesAndTheToneClassesCreate)
{
    ASSERT_TRUE(wzGiClassesBound());
    // Ties the table to the number of start-up rows, so a class added to or dropped from kRows has
    // to be reflected here as well.
    ASSERT_EQ(std::size(kRows), 71u);
    for (const auto& row : kRows)
    {
        WzRxClass* pClass = registered(row[0]);
        // These are ASSERTs because the lines after them dereference both pointers. The message
        // prints the row's name, since the line number alone does not tell which row failed.
        ASSERT_NE(pClass, nullptr) << narrow(WzString(row[0]));
        ASSERT_NE(pClass->parentClass(), nullptr) << narrow(WzString(row[0]));
        // The parent is compared by name and not by descriptor, so parents such as WzRxModule and
        // WzRxOverrule need no header here.
        EXPECT_EQ(narrow(pClass->parentClass()->className()), narrow(WzString(row[1]))) << narrow(WzString(row[0]));
        // Only the presence of the function is looked at. Nothing is created, so the loop has no
        // object to release.
        const bool creates = pClass->constructorFunction() != nullptr;
        // Of the textures only the abstract ones have none.
        const std::u16string name(row[0]);
        // Ten names may create: the variant, the fill and its hatch pattern, five textures and the
        // two tone classes. The other 61 rows must not. A parent and its child can differ:
        // WzGiImageTexture has no constructor function, while WzGiImageFileTexture under it has
        // one.
        const bool expected = name == u"WzGiVariant" || name == u"WzGiFill" || name == u"WzGiHatchPattern" ||
                              name == u"WzGiWoodTexture" || name == u"WzGiMarbleTexture" ||
                              name == u"WzGiGenericTexture" || name == u"WzGiImageFileTexture" ||
                              name == u"WzGiRasterImageTexture" || name == u"WzGiToneOperatorParameters" ||
                              name == u"WzGiPhotographicExposureParameters";
        EXPECT_EQ(creates, expected) << narrow(WzString(row[0]));
        // Zero holds for every row. The custom flags matter beyond registration, because a
        // drawable's drawableFlags() is drawn from them, as CountingDrawable further down shows.
        EXPECT_EQ(pClass->dwgVersion(), 0);
        EXPECT_EQ(pClass->customFlags(), 0u);
    }
}

// A class can be reached through the dictionary, through its static desc() and through
// rxKernelClassDesc(). The three must give the same pointer, since class comparisons work on
// descriptor addresses.
TEST_F(GiRegistrationTest, DescriptorsAreTheRegisteredOnes)
{
    // The drawable interface is registered under its traditional name only.
    EXPECT_EQ(registered(u"AcGiDrawable"), WzGiDrawable::desc());
    // Code that looks the class up by its C++ name gets null, so the registered name has to be
    // used for lookups.
    EXPECT_EQ(registered(u"WzGiDrawable"), nullptr);
    const struct
    {
        const char16_t* name;
        // Read while the table is being built, which is why the table sits inside the test: desc()
        // is null as long as the class is not registered.
        WzRxClass* desc;
    } rows[] = {
        {u"WzGiContext", WzGiContext::desc()},           {u"WzGiCommonDraw", WzGiCommonDraw::desc()},
        {u"WzGiWorldDraw", WzGiWorldDraw::desc()},       {u"WzGiViewportDraw", WzGiViewportDraw::desc()},
        {u"WzGiGeometry", WzGiGeometry::desc()},         {u"WzGiWorldGeometry", WzGiWorldGeometry::desc()},
        {u"WzGiViewportGeometry", WzGiViewportGeometry::desc()},
        {u"WzGiDrawableTraits", WzGiDrawableTraits::desc()},
        {u"WzGiSubEntityTraits", WzGiSubEntityTraits::desc()},
        {u"WzGiViewport", WzGiViewport::desc()},         {u"WzGiVariant", WzGiVariant::desc()},
        {u"WzGiDrawableOverrule", WzGiDrawableOverrule::desc()},
        {u"WzGiFill", WzGiFill::desc()},                 {u"WzGiHatchPattern", WzGiHatchPattern::desc()},
    };
    for (const auto& r : rows)
    {
        // This has to be checked on its own. If both desc() and the dictionary gave null, the
        // comparison that follows would pass.
        EXPECT_NE(r.desc, nullptr) << narrow(WzString(r.name));
        EXPECT_EQ(registered(r.name), r.desc) << narrow(WzString(r.name));
        EXPECT_EQ(rxKernelClassDesc(r.name), r.desc) << narrow(WzString(r.name));
    }
}

// Creates a variant through its descriptor and then tries two classes that have no constructor
// function.
TEST_F(GiRegistrationTest, VariantIsCreatedByClassWithOneReference)
{
    WzRxObjectPtr p = WzGiVariant::desc()->createObject();
    ASSERT_TRUE(p);
    // The one reference is the one p holds. With a higher count the object would survive p and
    // leak.
    EXPECT_EQ(p->referenceCount(), 1u);
    WzSmartPtr<WzGiVariant> v = tryCast<WzGiVariant>(p.get());
    ASSERT_TRUE(v);
    // A variant made by its class carries no value yet; its type says so until one is put in.
    EXPECT_EQ(v->type(), WzGiVariant::kUndefined);
    // An interface class creates nothing.
    EXPECT_FALSE(WzGiGeometry::desc()->createObject());
    // Asking by class name ends in the same empty pointer. Neither way throws, as an exception
    // here would fail the test.
    EXPECT_FALSE(createObjectOfClass(WzString(u"WzGiWorldDraw")));
}

// Takes one class through init, init, uninit, uninit, init. The order matters, as each call is
// judged by the state the one before it left, and the last call leaves the class registered again.
TEST_F(GiRegistrationTest, SecondInitThrows313AndSecondUninit255)
{
    // Kept to show that the refused second init leaves the descriptor in place and does not swap
    // it for a new one.
    WzRxClass* before = WzGiVariant::desc();
    EXPECT_EQ(thrownCode([] { WzGiVariant::rxInit(); }), eExtendedError);
    EXPECT_EQ(WzGiVariant::desc(), before);
    // Zero means that nothing was thrown. Unregistering has to close both ways to the class, the
    // static descriptor and the dictionary entry. The raw pointer in before holds no reference, so
    // it must not be used from here on.
    EXPECT_EQ(thrownCode([] { WzGiVariant::rxUninit(); }), 0);
    EXPECT_EQ(WzGiVariant::desc(), nullptr);
    EXPECT_EQ(registered(u"WzGiVariant"), nullptr);
    // Unregistered: the creation helpers report it.
    EXPECT_EQ(thrownCode([] { WzGiVariant::createInt(1); }), eNotInitializedYet);
    // A repeated uninit is reported and not silently ignored, so start-up and shut-down code has
    // to keep its calls paired.
    EXPECT_EQ(thrownCode([] { WzGiVariant::rxUninit(); }), eNotInitializedYet);
    EXPECT_EQ(thrownCode([] { WzGiVariant::rxInit(); }), 0);
    EXPECT_EQ(registered(u"WzGiVariant"), WzGiVariant::desc());
    // The helper that threw a moment ago works again, so its refusal depended on the current
    // registration and did not stick.
    EXPECT_EQ(WzGiVariant::createInt(7)->asInt(), 7);
}

// Unregisters a parent while a child is still registered, then follows the child's link to it.
TEST_F(GiRegistrationTest, ParentOutlivesItsUnregistrationWhileChildrenRemain)
{
    // Shut-down removes parents before children (WzGiCommonDraw before
    // WzGiWorldDraw): the child's counted reference keeps the parent's
    // descriptor valid meanwhile.
    WzRxClass* pChild = WzGiWorldDraw::desc();
    WzGiCommonDraw::rxUninit();
    // The static descriptor is cleared at once, although the class object itself lives on. Code
    // that needs the parent during shut-down must therefore go through the child's parentClass()
    // and not through WzGiCommonDraw::desc().
    ASSERT_EQ(WzGiCommonDraw::desc(), nullptr);
    ASSERT_NE(pChild->parentClass(), nullptr);
    // Reading the name goes through the old descriptor itself, which a plain null check on the
    // pointer would not do.
    EXPECT_EQ(narrow(pChild->parentClass()->className()), "WzGiCommonDraw");
    EXPECT_TRUE(pChild->isDerivedFrom(pChild->parentClass()));
    // Puts the class back, so that desc() is not null for code that runs after this test.
    WzGiCommonDraw::rxInit();
    EXPECT_NE(WzGiCommonDraw::desc(), nullptr);
}

// A world draw context implementing nothing but what the class query needs.
class QueryWorldDraw : public WzGiWorldDraw
{
public:
    WzGiRegenType regenType() const override { return kWzGiStandardDisplay; }
    bool regenAbort() const override { return false; }
    // A reference cannot say "none" the way the pointer results below do with null, so the members
    // that return references throw if they are ever called.
    WzGiSubEntityTraits& subEntityTraits() const override { throw WzError(eNotImplementedYet); }
    WzGiGeometry* rawGeometry() const override { return nullptr; }
    bool isDragging() const override { return false; }
    double deviation(std::int32_t, const WzGePoint3d&) const override { return 0.0; }
    std::uint32_t numberOfIsolines() const override { return 4; }
    WzGiContext* context() override { return nullptr; }
    const WzGiPathNode* currentGiPath() const override { return nullptr; }
    bool displayModelerSilhouettes() const override { return false; }
    WzGiWorldGeometry& geometry() const override { throw WzError(eNotImplementedYet); }
};

// Asks objects for classes and checks three things per row: whether there is an answer, that the
// answer is the object itself, and what the query did to the reference count.
TEST_F(GiRegistrationTest, ProtocolQueryWalksTheClassTree)
{
    WzSmartPtr<WzGiWorldDraw> wd = WzRxObjectImpl<QueryWorldDraw, WzGiWorldDraw>::createObject();
    WzSmartPtr<WzGiVariant> var = WzRxObjectImpl<WzGiVariant>::createObject();
    struct Row
    {
        // A plain pointer that adds no reference, so the counts below are not disturbed by the
        // table. The objects are kept alive by wd and var or are static.
        const WzRxObject* object;
        const WzRxClass* asked;
        bool answers;
    };
    // The walk goes upwards only. From WzGiWorldDraw it passes WzGiCommonDraw and reaches
    // WzRxObject, so these three answer. WzGiViewportDraw has the same parent but is not on that
    // path, so it gives null.
    const Row rows[] = {
        {wd.get(), WzGiWorldDraw::desc(), true},     {wd.get(), WzGiCommonDraw::desc(), true},
        {wd.get(), WzRxObject::desc(), true},        {wd.get(), WzGiViewportDraw::desc(), false},
        {wd.get(), WzGiGeometry::desc(), false},     {var.get(), WzGiVariant::desc(), true},
        {var.get(), WzGiContext::desc(), false},     {DummyContext::instance(), WzGiContext::desc(), true},
        {WzGiDummyViewport::instance(), WzGiViewport::desc(), true},
        {WzGiDummyViewport::instance(), WzGiContext::desc(), false},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i)
    {
        // Taken anew for each row, because the same object appears in several rows.
        const std::uint32_t before = rows[i].object->referenceCount();
        WzRxObject* p = rows[i].object->queryProtocol(rows[i].asked);
        EXPECT_EQ(p != nullptr, rows[i].answers) << i;
        // A refused query hands out no reference, so there is nothing to release.
        if (!p) continue;
        EXPECT_EQ(p, rows[i].object) << i;
        // Exactly one reference added (static objects count nothing).
        EXPECT_EQ(rows[i].object->referenceCount(), before == 1 && rows[i].object == var.get() ? 2u
                                                   : rows[i].object == wd.get()        ? before + 1
                                                                                        : before)
            << i;
        // The reference comes with a raw pointer, so the caller has to give it back by hand.
        // Without this line wd would end at 4 after its three answers and var at 2 after its one,
        // and the checks below would fail.
        p->releaseReference();
    }
    EXPECT_EQ(var->referenceCount(), 1u);
    EXPECT_EQ(wd->referenceCount(), 1u);
}

// --- the drawable's overrule-first steps -------------------------------------------------

class CountingDrawable : public WzGiDrawable
{
    // The class has a descriptor only between rxInit() and rxUninit(). The overrule test registers
    // it for its own duration, and the defaults test relies on it being unregistered.
    WZ_RX_DECLARE_MEMBERS(CountingDrawable)

    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    // Counts the call and answers 0x1. The overrules below add 0x100, so a result shows which of
    // them took part.
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return ++m_own, 0x1u; }
    bool subWorldDraw(WzGiWorldDraw*) override { return ++m_own, m_worldDrawAnswer; }
    void subViewportDraw(WzGiViewportDraw*) override { ++m_viewportDraws; }
    int m_own = 0;
    int m_viewportDraws = 0;
    bool m_worldDrawAnswer = true;
};
// The registered name differs from the C++ name. The last value, 0x1F, has a bit set above the low
// four, which lets a test tell masked flags from raw ones.
WZ_RX_DEFINE_MEMBERS_FULL(CountingDrawable, WzGiDrawable, u"GiTestCountingDrawable", nullptr, 0, 0, 0, u"", u"",
                          0x1F)

class TestOverrule : public WzGiDrawableOverrule
{
public:
    // pLog is borrowed and shared by several overrules, so the integer must outlive them.
    explicit TestOverrule(bool applies, int* pLog, int tag) : m_applies(applies), m_pLog(pLog), m_tag(tag) {}
    // The subject is ignored; the answer is fixed when the overrule is made.
    bool isApplicable(const WzRxObject*) const override { return m_applies; }
    std::uint32_t setAttributes(WzGiDrawable* pSubject, WzGiDrawableTraits* pTraits) override
    {
        *m_pLog = *m_pLog * 10 + m_tag;
        // The base class call passes on to the next applicable overrule or, when there is none, to
        // the drawable's own step. The bit is added on the way back.
        return WzGiDrawableOverrule::setAttributes(pSubject, pTraits) | 0x100u;
    }
    // Answers by itself without calling the base, so overrules later in the list and the class's
    // flags have no say.
    std::uint32_t drawableFlags(WzGiDrawable*) override { return 0x77; }
    bool m_applies;
    int* m_pLog;
    int m_tag;
};

// Hangs three overrules on one class and runs the same calls with overruling off and on.
// Registration has to come first, because desc() is used to attach the overrules.
TEST_F(GiRegistrationTest, OverrulesAreAskedOnlyWhileOverrulingAndInListOrder)
{
    CountingDrawable::rxInit();
    int log = 0;
    // These live on the stack and are not kept alive by counting, so they have to be off the
    // class's list before the function ends.
    WzStaticRxObject<TestOverrule> skipped(false, &log, 1);
    WzStaticRxObject<TestOverrule> first(true, &log, 2);
    WzStaticRxObject<TestOverrule> second(true, &log, 3);
    WzRxClass* pClass = CountingDrawable::desc();
    // The order of these calls is the order in which the overrules are asked, which the tags 1, 2
    // and 3 make visible.
    ASSERT_TRUE(pClass->addOverrule(WzGiDrawableOverrule::kListKind, &skipped));
    ASSERT_TRUE(pClass->addOverrule(WzGiDrawableOverrule::kListKind, &first));
    ASSERT_TRUE(pClass->addOverrule(WzGiDrawableOverrule::kListKind, &second));
    WzSmartPtr<CountingDrawable> d = WzRxObjectImpl<CountingDrawable>::createObject();

    // Off: the class's own steps, the overrules never asked.
    WzRxOverrule::setIsOverruling(false);
    EXPECT_EQ(d->setAttributes(nullptr), 0x1u);
    EXPECT_EQ(log, 0);
    // The low four bits of the custom flags 0x1F.
    EXPECT_EQ(d->drawableFlags(), 0xFu);

    // On: the first applicable one, which passes on to the next applicable.
    WzRxOverrule::setIsOverruling(true);
    // Traced: skipped does not apply, first logs 2 and passes on, second logs 3 and passes on, the
    // drawable answers 0x1. Both overrules then add the same bit, 0x100, which gives 0x101.
    EXPECT_EQ(d->setAttributes(nullptr), 0x101u);
    EXPECT_EQ(log, 23);
    // One call with overruling off and one with it on. The chain ends in the drawable's own step
    // once, not once per overrule.
    EXPECT_EQ(d->m_own, 2);
    EXPECT_EQ(d->drawableFlags(), 0x77u);
    // Left on, the switch would carry over into tests that run later in the same process.
    WzRxOverrule::setIsOverruling(false);

    // The list is emptied first, while the class is still registered and the overrules on the
    // stack still exist.
    pClass->clearOverrules();
    CountingDrawable::rxUninit();
}

// Looks at what a drawable answers when it overrides only the required steps and its class is not
// registered.
TEST_F(GiRegistrationTest, BaseDrawableDefaults)
{
    WzSmartPtr<CountingDrawable> d = WzRxObjectImpl<CountingDrawable>::createObject();
    // Filled with recognisable values, so that a failing bounds() that wrote to the box would be
    // noticed.
    WzGeExtents3d box(WzGePoint3d(1, 2, 3), WzGePoint3d(4, 5, 6));
    EXPECT_EQ(d->bounds(box), eInvalidExtents);
    EXPECT_EQ(box.minPoint().x, 1.0);
    EXPECT_EQ(box.maxPoint().z, 6.0);
    EXPECT_EQ(d->drawableType(), WzGiDrawable::kGeometry);
    // A null viewport draw is accepted here and yields no flags.
    EXPECT_EQ(d->viewportDrawLogicalFlags(nullptr), 0u);
    // Not registered: no class, no custom flags.
    EXPECT_EQ(d->drawableFlags(), 0u);
}
}  // namespace gi_registration_test
