// The holders of a viewport's visual style and render environment: the copy
// each keeps of what its object hands over, when it is rebuilt, and what is
// drawn; and the viewport properties making them for a viewport's ids.

#include <cmath>
#include <cstring>
#include <limits>

#include "gi/WzGiMaterialTextures.h"
#include "gi/WzGiViewportTraits.h"
#include "gi/WzGiVisualStyle.h"
#include "graphics/gs/properties/WzGiCombinedRenderSettingsTraits.h"
#include "graphics/gs/properties/WzGsBackground.h"
#include "graphics/gs/properties/WzGsRenderProperties.h"
#include "graphics/gs/properties/WzGsViewportProperties.h"
#include "gs/vectorizer/VectorizerFixture.h"
#include "support/WzTestSupport.h"

using namespace gstest;

namespace
{
// A database object handing over a visual style it keeps (or none), a render
// environment, or, as a viewport, the ids of both.
class RpObject : public WzGiDrawable
{
public:
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return objectId; }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    // Plays each kind of database object in one method: which branch runs depends on the traits
    // type passed in and on the fields a test has set. The holders call it to obtain the current
    // values, so changing a field here is how a test simulates an edited object.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override
    {
        // Counts every call, including those where no branch applies, so a test can tell how often
        // a holder asked.
        ++fills;
        // Hands over the address of the object's own style. A holder that kept this pointer
        // instead of a copy would see later edits at once and could not detect a change.
        if (auto* p = dynamic_cast<WzGiVisualStyleTraits*>(pTraits); p && handsStyle) p->setVisualStyle(&style);
        if (auto* p = dynamic_cast<WzGiRenderEnvironmentTraits*>(pTraits))
        {
            p->setFogEnabled(env.m_fogEnabled);
            p->setFogBackgroundEnabled(env.m_fogBackgroundEnabled);
            p->setFogColor(env.m_fogColor);
            p->setNearDistance(env.m_nearDistance);
            p->setFarDistance(env.m_farDistance);
            p->setFogDensityNear(env.m_fogDensityNear);
            p->setFogDensityFar(env.m_fogDensityFar);
            // May be null, which stands for an environment without an image.
            p->setEnvironment(environment.get());
        }
        if (auto* p = dynamic_cast<WzGiViewportTraits*>(pTraits))
        {
            // A null id is not passed on, so the traits keep whatever they held for the visual
            // style.
            if (!visualStyle.isNull()) p->setVisualStyle(visualStyle);
        }
        // A render settings object asks for the common interface, then for
        // the one of its kind, as the database's objects do.
        if (settingsKind >= 0 && pTraits)
            if (auto* p = static_cast<WzGiRenderSettingsTraits*>(pTraits->queryProtocol(WzGiRenderSettingsTraits::desc())))
            {
                // The common values go in after the common query and before the specific one. The
                // common query restarts the record, so asking for it last would erase the kind
                // noted by the other.
                p->setDiagnosticBackgroundEnabled(settings.m_diagnosticBackgroundEnabled);
                p->setModelScaleFactor(settings.m_modelScaleFactor);
                p->setShadowsEnabled(settings.m_shadowsEnabled);
                // With kind 0 neither specific interface is requested, so the record's mask stays
                // 0.
                if (settingsKind == 1)
                    if (auto* q = static_cast<WzGiMentalRayRenderSettingsTraits*>(
                            pTraits->queryProtocol(WzGiMentalRayRenderSettingsTraits::desc())))
                        q->setMemoryLimit(memoryLimit);
                if (settingsKind == 2)
                    if (auto* q = static_cast<WzGiRapidRTRenderSettingsTraits*>(
                            pTraits->queryProtocol(WzGiRapidRTRenderSettingsTraits::desc())))
                        q->setRenderLevel(renderLevel);
            }
        return 0;
    }

    WzDbObjectId objectId;
    WzStaticRxObject<WzGiVisualStyleDataContainer> style;
    // When false, the object is still asked for its attributes but sets no style, which differs
    // from having no object at all.
    bool handsStyle = true;
    WzGiRenderEnvironmentTraitsData env;
    WzGiMaterialTexturePtr environment;
    WzDbObjectId visualStyle;
    // -1: no render settings; 0 plain, 1 mental ray, 2 RapidRT.
    int settingsKind = -1;
    WzGiRenderSettingsTraitsData settings;
    // The defaults of this and the render level equal those of a fresh record, so a kind switch
    // with untouched fields changes nothing but the mask.
    std::int32_t memoryLimit = 1048;
    std::int32_t renderLevel = 1;
    // Compared before and after an update to show that the object was asked, even if the copy was
    // kept.
    int fills = 0;
};
using RpObjectPtr = WzSmartPtr<RpObject>;
}  // namespace

class RenderPropertiesTest : public VectorizerTest
{
protected:
    // The context list holds references to the test objects, so it is emptied before the base
    // fixture takes down what they were created under.
    void TearDown() override
    {
        context.drawables.clear();
        VectorizerTest::TearDown();
    }
    // Creates an object and registers it in the context under a stub id, so that code opening that
    // id finds it. The returned pointer is a second reference, which keeps the object usable after
    // it leaves the list.
    RpObjectPtr addObject(std::uintptr_t id)
    {
        RpObjectPtr p = WzRxObjectImpl<RpObject>::createObject();
        p->objectId = testStubId(id);
        // Gives the style a known starting type, which the tests later recognise in copies and in
        // the view.
        p->style.setType(2);
        context.drawables.emplace_back(p->objectId, WzGiDrawablePtr(p.get()));
        return p;
    }
    // Removes the object from the context by pointer identity, so its id can no longer be opened.
    // The caller's own reference keeps the object alive, and it can still be passed to an update
    // directly.
    void forget(const RpObjectPtr& p)
    {
        std::erase_if(context.drawables, [&](const auto& e) { return e.second.get() == p.get(); });
    }
};

TEST_F(RenderPropertiesTest, AVisualStyleCopyIsKeptUntilAnyPropertyChanges)
{
    const RpObjectPtr object = addObject(0x40);
    const auto holder = createInstance<WzGsVisualStyleProperties>();
    ASSERT_TRUE(holder);
    // The property kinds are single bits, and this holder's is 4. A query for another kind answers
    // null.
    EXPECT_EQ(holder->propertyType(), 4u);
    EXPECT_EQ(holder->propertiesForType(4).get(), holder.get());
    EXPECT_FALSE(holder->propertiesForType(2));

    // Only its own kind refreshes it.
    holder->update(object.get(), view.get(), 1 | 2 | 8 | 16);
    EXPECT_FALSE(holder->hasCopy());
    holder->update(object.get(), view.get(), 4);
    ASSERT_NE(holder->visualStyle(), nullptr);
    // A different address with equal content: the holder owns a copy and does not point into the
    // object.
    EXPECT_NE(holder->visualStyle(), &object->style);
    EXPECT_TRUE(WzGiVisualStyle::isEqualVisualStyle(*holder->visualStyle(), object->style));

    // Held here so that a rebuilt copy cannot take the same address.
    const WzRxObjectPtr first(const_cast<WzGiVisualStyle*>(holder->visualStyle()));
    // The mask 31 includes bit 4, so each of these updates really compares the style. The
    // unchanged address shows that comparing does not rebuild.
    for (int frame = 0; frame < 50; ++frame) holder->update(object.get(), view.get(), 31);
    EXPECT_EQ(holder->visualStyle(), first.get());

    // Every one of the properties counts, its operation included.
    for (std::int32_t i = 0; i < WzGiVisualStyle::kPropertyCount; ++i)
    {
        SCOPED_TRACE(i);
        // Keeps this pass's copy alive, so that a rebuilt one must have a different address and
        // the inequality below is reliable.
        const WzRxObjectPtr before(const_cast<WzGiVisualStyle*>(holder->visualStyle()));
        // Picks an operation sure to differ from the current one: 1 becomes 2, anything else
        // becomes 1.
        const std::int32_t op = object->style.propertyOperation(i) == 1 ? 2 : 1;
        // Fatal on failure, since a rejected change would leave nothing for the holder to notice.
        ASSERT_TRUE(object->style.setPropertyOperation(i, op));
        holder->update(object.get(), view.get(), 4);
        ASSERT_NE(holder->visualStyle(), nullptr);
        EXPECT_NE(holder->visualStyle(), before.get());
        EXPECT_EQ(holder->visualStyle()->propertyOperation(i), op);
    }
    // So does the style type.
    const WzRxObjectPtr before(const_cast<WzGiVisualStyle*>(holder->visualStyle()));
    ASSERT_TRUE(object->style.setType(5));
    holder->update(object.get(), view.get(), 4);
    EXPECT_EQ(holder->visualStyle()->type(), 5);
}

TEST_F(RenderPropertiesTest, AStyleObjectHandingNoneOrNoLongerOpeningIsFollowed)
{
    const RpObjectPtr object = addObject(0x40);
    object->handsStyle = false;
    const auto holder = createInstance<WzGsVisualStyleProperties>();
    holder->update(object.get(), view.get(), 4);
    // Two separate states: the holder has a copy of what the object gave, and that copy contains
    // no style. Code that needs a style must check the style pointer, not just the presence of a
    // copy.
    EXPECT_TRUE(holder->hasCopy());
    EXPECT_EQ(holder->visualStyle(), nullptr);
    // Nothing to hand to the view.
    WzStaticRxObject<WzGiVisualStyleDataContainer> out;
    holder->display(*view, nullptr, 4);
    EXPECT_FALSE(view->visualStyleData(out));
    // Still none: kept; a style now: rebuilt.
    const int fills = object->fills;
    holder->update(object.get(), view.get(), 4);
    // Exactly one more call: the holder has to ask the object again to find out whether anything
    // changed, even when it ends up keeping its copy.
    EXPECT_EQ(object->fills, fills + 1);
    object->handsStyle = true;
    holder->update(object.get(), view.get(), 4);
    ASSERT_NE(holder->visualStyle(), nullptr);
    // And none again: the copy goes.
    object->handsStyle = false;
    holder->update(object.get(), view.get(), 4);
    EXPECT_EQ(holder->visualStyle(), nullptr);

    // An object that no longer opens is built again from the one handed over;
    // another object is taken in its place.
    object->handsStyle = true;
    holder->update(object.get(), view.get(), 4);
    // Unregistered right after an update that took its style, so the holder now remembers an id
    // that does not open.
    forget(object);
    // Type 7 can reach the holder only through the pointer passed to the update, because the id no
    // longer leads to the object.
    object->style.setType(7);
    holder->update(object.get(), view.get(), 4);
    EXPECT_EQ(holder->visualStyle()->type(), 7);
    const RpObjectPtr other = addObject(0x41);
    other->style.setType(1);
    holder->update(other.get(), view.get(), 4);
    EXPECT_EQ(holder->visualStyle()->type(), 1);
    EXPECT_EQ(holder->underlyingDrawableId(), other->objectId);
    // A null object drops the copy and also the remembered drawable, so nothing stale remains to
    // be drawn.
    holder->update(nullptr, view.get(), 4);
    EXPECT_FALSE(holder->hasCopy());
    EXPECT_FALSE(holder->isUnderlyingDrawableValid());
}

TEST_F(RenderPropertiesTest, TheStyleIsHandedToTheViewOnlyWhenItDiffers)
{
    const RpObjectPtr object = addObject(0x40);
    // A recognisable value, checked again in the view to show that property values travel with the
    // style and not just its type.
    ASSERT_TRUE(object->style.setPropertyValue(12, std::int32_t(7), 2));
    const auto holder = createInstance<WzGsVisualStyleProperties>();
    holder->update(object.get(), view.get(), 4);
    // Bit 2 is not this holder's kind, so the call must leave the view without a style.
    holder->display(*view, nullptr, 2);
    WzStaticRxObject<WzGiVisualStyleDataContainer> out;
    EXPECT_FALSE(view->visualStyleData(out));
    holder->display(*view, nullptr, 4);
    ASSERT_TRUE(view->visualStyleData(out));
    EXPECT_TRUE(WzGiVisualStyle::isEqualVisualStyle(out, object->style));
    EXPECT_EQ(out.propertyValue(12)->asInt(), 7);
    // Receiving a new style invalidates the view, so that it is drawn again.
    EXPECT_FALSE(view->isValid());
    // Redrawing makes the view valid, which the next step needs: otherwise a second invalidation
    // could not be seen.
    device->update();
    ASSERT_TRUE(view->isValid());
    // The same style again must not invalidate the view. If it did, every frame would trigger
    // another redraw.
    holder->display(*view, nullptr, 4);
    EXPECT_TRUE(view->isValid());
}

TEST_F(RenderPropertiesTest, ARenderEnvironmentCopyFollowsItsValues)
{
    const RpObjectPtr object = addObject(0x80);
    object->env.m_fogEnabled = true;
    object->env.m_fogColor = WzCmEntityColor(0xC2123456u);
    // Starts at zero so that the tiny offsets in the cases below are represented exactly as
    // written instead of being rounded into a larger number.
    object->env.m_nearDistance = 0.0;
    object->env.m_farDistance = 250.0;
    const auto holder = createInstance<WzGsRenderEnvironmentProperties>();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->propertiesForType(8).get(), holder.get());
    EXPECT_FALSE(holder->propertiesForType(4));
    holder->update(object.get(), view.get(), 1 | 2 | 4 | 16);
    // The mask above is 23, every kind but 8, so no copy may exist yet.
    EXPECT_EQ(holder->environmentData(), nullptr);
    holder->update(object.get(), view.get(), 8);
    ASSERT_NE(holder->environmentData(), nullptr);
    EXPECT_TRUE(holder->environmentData()->values.m_fogEnabled);
    EXPECT_FALSE(holder->environmentData()->values.m_fogBackgroundEnabled);
    EXPECT_EQ(holder->environmentData()->values.m_fogColor, WzCmEntityColor(0xC2123456u));
    EXPECT_EQ(holder->environmentData()->values.m_farDistance, 250.0);
    // Never set by the test: 100 is the default density, carried through the object into the copy.
    EXPECT_EQ(holder->environmentData()->values.m_fogDensityFar, 100.0);
    holder->display(*view, nullptr, 31);

    struct Case
    {
        const char* what;
        void (*change)(WzGiRenderEnvironmentTraitsData&);
        bool rebuilt;
    };
    // The changes add up in the same object, so each row is compared with what the holder kept
    // after the previous ones. The first near distance of 1e-10 is within tolerance of the held
    // 0.0 and is ignored; 1e-9 is then measured against that same 0.0 and rebuilds. The second NaN
    // row changes nothing, so NaN has to match the NaN already held.
    const Case cases[] = {
        {"near 1e-10 off", [](WzGiRenderEnvironmentTraitsData& e) { e.m_nearDistance = 1e-10; }, false},
        {"near 1e-9 off", [](WzGiRenderEnvironmentTraitsData& e) { e.m_nearDistance = 1e-9; }, true},
        {"density NaN", [](WzGiRenderEnvironmentTraitsData& e) { e.m_fogDensityNear = std::nan(""); }, true},
        {"density NaN again", [](WzGiRenderEnvironmentTraitsData&) {}, false},
        {"far", [](WzGiRenderEnvironmentTraitsData& e) { e.m_farDistance = 251.0; }, true},
        {"far density", [](WzGiRenderEnvironmentTraitsData& e) { e.m_fogDensityFar = 99.0; }, true},
        {"colour", [](WzGiRenderEnvironmentTraitsData& e) { e.m_fogColor = WzCmEntityColor(0xC2123457u); }, true},
        {"fog off", [](WzGiRenderEnvironmentTraitsData& e) { e.m_fogEnabled = false; }, true},
        {"fog background", [](WzGiRenderEnvironmentTraitsData& e) { e.m_fogBackgroundEnabled = true; }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Copied by value, because the update may replace the data that the holder's pointer leads
        // to.
        const WzGsRenderEnvironmentCopy before = *holder->environmentData();
        c.change(object->env);
        holder->update(object.get(), view.get(), 8);
        ASSERT_NE(holder->environmentData(), nullptr);
        const WzGiRenderEnvironmentTraitsData& now = holder->environmentData()->values;
        // A rebuilt copy holds the new values; a kept one the old.
        const WzGiRenderEnvironmentTraitsData& expected = c.rebuilt ? object->env : before.values;
        // Compares the bits, so a kept 0.0 is told apart from the object's 1e-10 with no tolerance
        // involved.
        EXPECT_EQ(std::memcmp(&now.m_nearDistance, &expected.m_nearDistance, sizeof(double)), 0);
        EXPECT_EQ(now.m_farDistance, expected.m_farDistance);
        EXPECT_EQ(now.m_fogColor, expected.m_fogColor);
        EXPECT_EQ(now.m_fogEnabled, expected.m_fogEnabled);
        EXPECT_EQ(now.m_fogBackgroundEnabled, expected.m_fogBackgroundEnabled);
    }
}

TEST_F(RenderPropertiesTest, ARenderEnvironmentCopyFollowsItsEnvironmentImage)
{
    const RpObjectPtr object = addObject(0x80);
    const auto holder = createInstance<WzGsRenderEnvironmentProperties>();
    // Builds a separate texture object on each call, so two images with the same name never share
    // an address and only the name can make them match. The returned pointer takes its own
    // reference before the local one is released.
    const auto imageNamed = [](const char16_t* name) {
        const auto p = createInstance<WzGiImageFileTexture>();
        p->setSourceFileName(WzString(name));
        return WzGiMaterialTexturePtr(p.get());
    };
    // Reads the name from the holder's copy and answers "(none)" when it has no file image. The
    // copy must already exist, as its pointer is not checked here.
    const auto heldName = [&]() -> std::u16string {
        const auto* p = dynamic_cast<const WzGiImageFileTexture*>(holder->environmentData()->values.m_environment.get());
        return p ? std::u16string(p->sourceFileName().chars()) : u"(none)";
    };
    holder->update(object.get(), view.get(), 8);
    EXPECT_EQ(heldName(), u"(none)");
    // The object hands over a new copy of its texture every time: the same
    // name keeps the copy (seen by a distance moved within 1e-10 staying as it
    // was); another name, or none after one, rebuilds it.
    struct Step
    {
        const char16_t* name;  // null: no image
        std::u16string held;
        double nearDistance;
        double heldNear;
    };
    // The near distance serves as a marker. In the second step the name is unchanged and 0.5e-10
    // is within tolerance, so the copy stays and still shows 0.0. In the third the name differs in
    // one letter's case, the copy is rebuilt and picks up 0.5e-10. The null steps behave alike:
    // the first one rebuilds, the repeated one keeps.
    const Step steps[] = {{u"sky.hdr", u"sky.hdr", 0.0, 0.0},     {u"sky.hdr", u"sky.hdr", 0.5e-10, 0.0},
                          {u"Sky.hdr", u"Sky.hdr", 0.5e-10, 0.5e-10}, {nullptr, u"(none)", 0.0, 0.0},
                          {nullptr, u"(none)", 0.5e-10, 0.0},     {u"sky.hdr", u"sky.hdr", 0.5e-10, 0.5e-10}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name ? "image" : "none");
        // Replaced in every step, even for a repeated name, so a comparison by texture address
        // would always rebuild and fail the second step.
        object->environment = step.name ? imageNamed(step.name) : WzGiMaterialTexturePtr();
        object->env.m_nearDistance = step.nearDistance;
        holder->update(object.get(), view.get(), 8);
        ASSERT_NE(holder->environmentData(), nullptr);
        EXPECT_EQ(heldName(), step.held);
        EXPECT_EQ(holder->environmentData()->values.m_nearDistance, step.heldNear);
    }
}

TEST_F(RenderPropertiesTest, TheViewportPropertiesKeepTheirStyleHolderOverFrames)
{
    const RpObjectPtr viewport = addObject(0x100);
    const RpObjectPtr style = addObject(0x200);
    // The viewport knows the style only by id, so the properties have to open it through the
    // context to make their holder.
    viewport->visualStyle = style->objectId;
    const auto props = createInstance<WzGsViewportProperties>();
    props->update(viewport.get(), view.get(), 31);
    const WzGsPropertiesPtr holder = props->propertiesForType(4);
    const auto* pStyle = dynamic_cast<const WzGsVisualStyleProperties*>(holder.get());
    ASSERT_NE(pStyle, nullptr);
    ASSERT_NE(pStyle->visualStyle(), nullptr);
    // A reference that pins the first copy, so that the address comparison after the loop cannot
    // be fooled by reused memory.
    const WzRxObjectPtr copy(const_cast<WzGiVisualStyle*>(pStyle->visualStyle()));
    for (int frame = 0; frame < 1000; ++frame) props->update(viewport.get(), view.get(), 31);
    // One build over 1001 updates: repeated frames reuse the properties instead of making the
    // style holder anew.
    EXPECT_EQ(props->buildCount(), 1u);
    EXPECT_EQ(props->propertiesForType(4).get(), holder.get());
    EXPECT_EQ(pStyle->visualStyle(), copy.get());
    // The view gets the style when the properties are drawn.
    props->display(*view, nullptr, 31);
    WzStaticRxObject<WzGiVisualStyleDataContainer> out;
    ASSERT_TRUE(view->visualStyleData(out));
    // Type 2 is what the helper gave the style object, so the value went from object to holder to
    // view.
    EXPECT_EQ(out.type(), 2);
}

TEST_F(RenderPropertiesTest, RenderSettingsOfEveryKindFillOneRecordThatNotesTheKind)
{
    const RpObjectPtr object = addObject(0x90);
    const auto holder = createInstance<WzGsRenderSettingsProperties>();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->propertiesForType(16).get(), holder.get());
    EXPECT_FALSE(holder->propertiesForType(8));
    // 15 is every kind below 16, so the render settings holder must ignore the call.
    holder->update(object.get(), view.get(), 15);
    EXPECT_EQ(holder->renderSettingsData(), nullptr);

    // The kind asked for is part of the record: a change of kind alone counts.
    const std::uint32_t asked[] = {0, 1, 2, 1, 0};
    for (const std::uint32_t kind : asked)
    {
        SCOPED_TRACE(kind);
        object->settingsKind = static_cast<int>(kind);
        holder->update(object.get(), view.get(), 16);
        // Fatal, because the next line reads through the pointer.
        ASSERT_NE(holder->renderSettingsData(), nullptr);
        EXPECT_EQ(holder->renderSettingsData()->m_askedInterfaces, kind);
    }
    object->settingsKind = 1;
    object->memoryLimit = 4096;
    object->settings.m_modelScaleFactor = 0.001;
    holder->update(object.get(), view.get(), 16);
    EXPECT_EQ(holder->renderSettingsData()->mentalRay().m_memoryLimit, 4096);
    // The common scale is read through the mental-ray part, which gives access to the shared
    // values too.
    EXPECT_EQ(holder->renderSettingsData()->mentalRay().m_modelScaleFactor, 0.001);
    // Within 1e-10 the copy is kept (it still holds the old scale); past it,
    // or with any other value changed, it is rebuilt.
    object->settings.m_modelScaleFactor = 0.001 + 0.5e-10;
    holder->update(object.get(), view.get(), 16);
    EXPECT_EQ(holder->renderSettingsData()->mentalRay().m_modelScaleFactor, 0.001);
    // The difference is measured from the scale still held, 0.001, not from the last one offered,
    // so small steps cannot drift away unnoticed: 2e-10 is past the bound and rebuilds.
    object->settings.m_modelScaleFactor = 0.001 + 2e-10;
    holder->update(object.get(), view.get(), 16);
    EXPECT_EQ(holder->renderSettingsData()->mentalRay().m_modelScaleFactor, 0.001 + 2e-10);
    // A single flag is enough for a rebuild, with the scale and the kind left alone.
    object->settings.m_shadowsEnabled = false;
    holder->update(object.get(), view.get(), 16);
    EXPECT_FALSE(holder->renderSettingsData()->mentalRay().m_shadowsEnabled);
    object->settingsKind = 2;
    object->renderLevel = 3;
    holder->update(object.get(), view.get(), 16);
    // The level was set together with the kind, so both the new mask and a RapidRT value must come
    // through one update.
    EXPECT_EQ(holder->renderSettingsData()->rapidRT().m_renderLevel, 3);
    EXPECT_EQ(holder->renderSettingsData()->m_askedInterfaces, 2u);
}

namespace
{
// Writes down the solid polygons that reach it.
class RpOutput : public WzGsBackgroundOutput
{
public:
    // The capability bits are chosen by each test and decide which drawing calls the holder may
    // direct here.
    explicit RpOutput(std::uint32_t caps) : m_caps(caps) {}
    // Reference counting does nothing, as these outputs live on the test's stack and must not be
    // deleted by whoever releases them.
    void addReference() override {}
    void releaseReference() override {}
    void solidPolygon(std::uint32_t n, const WzGePoint3d* p, const WzCmEntityColor* pColor) override
    {
        // Copies the points, since the array belongs to the caller and is known to be valid only
        // during the call. One colour is read for the whole polygon.
        cells.push_back({std::vector<WzGePoint3d>(p, p + n), pColor->color()});
    }
    // Gradients and images are merely counted, so a test can assert that none arrived.
    void gradientPolygon(std::uint32_t, const WzGePoint3d*, const WzCmEntityColor*) override { ++others; }
    void image(std::uint32_t, const WzGePoint3d*, const WzGiRasterImage*, const ImageData&) override { ++others; }
    std::uint32_t capabilities() const override { return m_caps; }
    struct Cell
    {
        std::vector<WzGePoint3d> points;
        std::uint32_t color;
    };
    std::vector<Cell> cells;
    int others = 0;

private:
    std::uint32_t m_caps;
};

// The colour of checkerboard cell (row, column), written out.
std::uint32_t diagnosticColor(int row, int column)
{
    const std::uint32_t colors[5] = {0xC2008000u, 0xC2000080u, 0xC2000000u, 0xC2808080u, 0xC2800000u};
    // Cells with the same row and column sum share a colour. Cell (0, 0) gives index 3, the grey;
    // cell (7, 7) gives 17 % 5 = 2, which is 0xC2000000.
    return colors[(row + column + 3) % 5];
}
}  // namespace

// The default view shows the square (-50, -50) to (50, 50) of the XY plane
// on the 200 x 200 device: eye (x, y) lands on device (2x + 100, 100 - 2y).
TEST_F(RenderPropertiesTest, TheDiagnosticBackgroundIsAnEightByEightCheckerboard)
{
    const RpObjectPtr object = addObject(0x90);
    object->settingsKind = 1;
    const auto holder = createInstance<WzGsRenderSettingsProperties>();
    holder->update(object.get(), view.get(), 16);
    // Draws the holder's background once through a temporary drawable and leaves the result in the
    // view's primitives. The flags select the property kinds, and the output may be null, in which
    // case the polygons go to the device.
    const auto drawProps = [&](WzGsBackgroundOutput* pOutput, std::uint32_t flags) {
        WzGsViewImpl* pView = view.get();
        GsVectorView* pVectorizer = view.get();
        const GsTestDrawablePtr d = makeTestDrawable([&, pView, pVectorizer](WzGiWorldDraw* pWd) {
            // Draws nothing while this option is set, so the holder's polygons are recorded just
            // from the other kind of pass and the count of 64 holds.
            if (pVectorizer->gsFlags() & WzGsBaseVectorizer::kOptDirectDraw) return;
            // The background is given in eye coordinates, so this transform takes it to world
            // space for the device. It must be popped again to keep the stack balanced.
            pWd->geometry().pushModelTransform(pView->eyeToWorld());
            holder->display(*pVectorizer, pOutput, flags);
            pWd->geometry().popModelTransform();
        });
        // Clears what the previous call drew, so each check sees its own primitives alone.
        view->primitives().clear();
        view->addDrawable(d.get(), nullptr);
        device->update();
        // The drawable lives only until this lambda returns, so it is taken out of the view before
        // then and is not drawn again by the next call.
        view->eraseAllDrawables();
    };
    // Off: nothing.
    drawProps(nullptr, 31);
    EXPECT_TRUE(view->primitives().empty());

    object->settings.m_diagnosticBackgroundEnabled = true;
    // Drawing uses the holder's copy, so switching the flag on in the object has no effect until
    // this update.
    holder->update(object.get(), view.get(), 16);
    drawProps(nullptr, 15);
    EXPECT_TRUE(view->primitives().empty());
    drawProps(nullptr, 16);
    std::vector<GsPrimitive> polygons;
    // Keeps the polygons in drawing order, which the index arithmetic below relies on.
    for (const GsPrimitive& p : view->primitives())
        if (p.kind == "polygon") polygons.push_back(p);
    ASSERT_EQ(polygons.size(), 64u);
    // Hides the fixture's device member from here on. The drawing lambda above was written before
    // this name existed, so it still uses the member.
    const auto device = [](double x, double y) { return WzGePoint3d(100 + 2 * x, 100 - 2 * y, 0); };
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
        {
            SCOPED_TRACE(std::to_string(i) + " " + std::to_string(j));
            // The cells arrive row by row from the lower left, eight to a row: cell (1, 2) is
            // number 10.
            const GsPrimitive& cell = polygons[std::size_t(i * 8 + j)];
            ASSERT_EQ(cell.points.size(), 4u);
            // Each cell is 100 / 8 = 12.5 wide. For row 1, column 2 the first corner is (-25,
            // -37.5) in eye coordinates and (50, 175) on the device.
            const double x0 = -50 + 12.5 * j, y0 = -50 + 12.5 * i;
            // The corner order matters as much as the positions: it starts at the lower left and
            // runs anticlockwise as seen in eye coordinates.
            const WzGePoint3d want[4] = {device(x0, y0), device(x0 + 12.5, y0), device(x0 + 12.5, y0 + 12.5),
                                         device(x0, y0 + 12.5)};
            for (int k = 0; k < 4; ++k)
            {
                EXPECT_NEAR(cell.points[k].x, want[k].x, 1e-7);
                EXPECT_NEAR(cell.points[k].y, want[k].y, 1e-7);
            }
            EXPECT_EQ(cell.traits.m_color.color(), diagnosticColor(i, j));
        }
    EXPECT_EQ(polygons[0].traits.m_color.color(), 0xC2808080u);  // grey at the first corner

    // An output taking solid polygons gets the cells in world coordinates;
    // one that does not leaves them to the device.
    RpOutput solid(WzGsBackgroundOutput::kSolidPolygons);
    drawProps(&solid, 16);
    ASSERT_EQ(solid.cells.size(), 64u);
    // The cells must go to one place only: once the output has taken them, the device gets no
    // polygon.
    for (const auto& p : view->primitives()) EXPECT_NE(p.kind, "polygon");
    const WzGeMatrix3d toWorld = view->eyeToWorld();
    // The first corner of the last cell is -50 + 7 * 12.5 = 37.5 on both axes. The output gets no
    // model transform, so the expected point is converted here.
    const WzGePoint3d far = toWorld.multiplyPoint(WzGePoint3d(37.5, 37.5, 0.0));
    EXPECT_NEAR(solid.cells[63].points[0].distanceTo(far), 0.0, 1e-7);
    EXPECT_EQ(solid.cells[63].color, diagnosticColor(7, 7));
    RpOutput gradientsOnly(WzGsBackgroundOutput::kGradientPolygons);
    drawProps(&gradientsOnly, 16);
    EXPECT_TRUE(gradientsOnly.cells.empty());
    // The cells are not turned into gradients or images for an output that lacks solid polygons;
    // it receives nothing at all.
    EXPECT_EQ(gradientsOnly.others, 0);
    // The vector still holds the 64 polygons of the first drawing, which would double the count
    // below.
    polygons.clear();
    for (const GsPrimitive& p : view->primitives())
        if (p.kind == "polygon") polygons.push_back(p);
    EXPECT_EQ(polygons.size(), 64u);
}
