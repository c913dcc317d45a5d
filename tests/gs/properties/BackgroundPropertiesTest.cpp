// The background holder of a view: the record of each kind copied from what
// the background object fills, kept while the object is unchanged and
// rebuilt when a value differs by the comparison rules; objects of an unknown
// kind; the modes and visual styles that show no background; the
// image-based-lighting background drawing its secondary background.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "gi/WzGiVisualStyle.h"
#include "graphics/gs/properties/WzGsBackgroundProperties.h"
#include "graphics/gs/properties/WzGsViewportProperties.h"
#include "gs/vectorizer/VectorizerFixture.h"

using namespace gstest;

namespace background_properties
{
// A background object of any kind: it fills the traits of its kind from the
// records it holds, like the database's background objects.
class BpObject : public WzGiDrawable
{
public:
    // The kind is a plain integer cast on each call, so a test can present a value that is no
    // background kind, such as 9, or turn a live object into another kind by setting type.
    DrawableType drawableType() const override { return static_cast<DrawableType>(type); }
    // Persistence follows the id: an object made without one has a null id and counts as not
    // persistent, while one made with testStubId() counts as persistent.
    bool isPersistent() const override { return !objectId.isNull(); }
    WzDbObjectId id() const override { return objectId; }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    // The class of the traits passed in decides which record is copied, not the type member, so
    // the caller has to pick traits that match drawableType(). Traits of another class are left
    // untouched. A record field that is not forwarded here stays invisible to the holder, and
    // changing it in a test would have no effect.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override
    {
        ++fills;
        if (auto* p = dynamic_cast<WzGiSolidBackgroundTraits*>(pTraits)) p->setColorSolid(solid.m_colorSolid);
        if (auto* p = dynamic_cast<WzGiGradientBackgroundTraits*>(pTraits))
        {
            p->setColorTop(gradient.m_colorTop);
            p->setColorMiddle(gradient.m_colorMiddle);
            p->setColorBottom(gradient.m_colorBottom);
            p->setHorizon(gradient.m_horizon);
            p->setHeight(gradient.m_height);
            p->setRotation(gradient.m_rotation);
        }
        if (auto* p = dynamic_cast<WzGiImageBackgroundTraits*>(pTraits))
        {
            p->setImageFilename(image.m_imageFilename);
            p->setFitToScreen(image.m_fitToScreen);
            p->setMaintainAspectRatio(image.m_maintainAspectRatio);
            p->setUseTiling(image.m_useTiling);
            p->setXOffset(image.m_xOffset);
            p->setYOffset(image.m_yOffset);
            p->setXScale(image.m_xScale);
            p->setYScale(image.m_yScale);
        }
        if (auto* p = dynamic_cast<WzGiGroundPlaneBackgroundTraits*>(pTraits))
        {
            p->setColorSkyZenith(ground.m_colorSkyZenith);
            p->setColorGroundPlaneFar(ground.m_colorGroundPlaneFar);
        }
        if (auto* p = dynamic_cast<WzGiSkyBackgroundTraits*>(pTraits)) p->setSkyParameters(sky.m_skyParameters);
        if (auto* p = dynamic_cast<WzGiIBLBackgroundTraits*>(pTraits))
        {
            p->setEnable(lighting.m_enable);
            p->setIBLImageName(lighting.m_IBLImageName);
            p->setRotation(lighting.m_rotation);
            p->setDisplayImage(lighting.m_displayImage);
            p->setSecondaryBackground(lighting.m_secondaryBackground);
        }
        return 0;
    }

    // Type 5 is the solid colour kind, the one whose record ends up as implementation kind 0 in
    // the tests below.
    std::int32_t type = 5;
    WzDbObjectId objectId;
    WzGiSolidBackgroundTraitsData solid;
    WzGiGradientBackgroundTraitsData gradient;
    WzGiImageBackgroundTraitsData image;
    WzGiGroundPlaneBackgroundTraitsData ground;
    WzGiSkyBackgroundTraitsData sky;
    WzGiIBLBackgroundTraitsData lighting;
    int fills = 0;
};
using BpObjectPtr = WzSmartPtr<BpObject>;

// Every record gets values whatever the type is, so an object can change its kind later and still
// have something to fill. The values are distinct on purpose-made fields, and the tests compare
// against them literally, so a number changed here has to change there too. With the default null
// id the object is reachable only through the pointer given to update(); tests that need it found
// by id pass one and list it in context.drawables.
BpObjectPtr bpMakeObject(std::int32_t type, WzDbObjectId id = WzDbObjectId())
{
    BpObjectPtr p = WzRxObjectImpl<BpObject>::createObject();
    p->type = type;
    p->objectId = id;
    p->solid.m_colorSolid = WzCmEntityColor(0xC2405060u);
    p->gradient.m_colorTop = WzCmEntityColor(0xC2FF0000u);
    // The change table works relative to this value: adding 5e-11 to 0.5 stays within the 1e-10
    // tolerance and must not count as a change.
    p->gradient.m_horizon = 0.5;
    p->gradient.m_height = 0.25;
    p->image.m_imageFilename = WzString(u"sky.png");
    p->image.m_xScale = p->image.m_yScale = 1.0;
    p->image.m_xOffset = 3.0;
    p->ground.m_colorSkyZenith = WzCmEntityColor(0xC2102030u);
    p->sky.m_skyParameters.m_setting40 = 1.5;
    p->lighting.m_IBLImageName = WzString(u"studio.hdr");
    p->lighting.m_rotation = 12.0;
    return p;
}

// One change to an object and whether the holder must count it as changed.
struct BpChangeCase
{
    const char* name;
    std::int32_t type;
    // A plain function pointer, so the lambdas in the table cannot capture anything; each works
    // only on the object it is given.
    void (*change)(BpObject&);
    // Expected both from isChanged() right after the change and from whether the next update()
    // replaces the implementation object.
    bool changed;
};

// The type of a row must match the record its lambda edits, because the object fills only the
// traits of its kind; otherwise a row expecting true would fail. Rows come in pairs around a
// tolerance where there is one: 5e-11 is inside 1e-10 and 3e-10 is outside. For the image offset
// the table only brackets the limit, between 1e-12 and 1e-3. Names compare by case, so "Sky.png"
// differs from "sky.png", and an offset that becomes NaN counts as changed.
const BpChangeCase kBpChangeCases[] = {
    {"solid colour", 5, [](BpObject& o) { o.solid.m_colorSolid = WzCmEntityColor(0xC2405061u); }, true},
    {"gradient colour", 6, [](BpObject& o) { o.gradient.m_colorBottom = WzCmEntityColor(0xC2000001u); }, true},
    {"gradient horizon within 1e-10", 6, [](BpObject& o) { o.gradient.m_horizon += 5e-11; }, false},
    {"gradient rotation past 1e-10", 6, [](BpObject& o) { o.gradient.m_rotation += 3e-10; }, true},
    {"image name case", 7, [](BpObject& o) { o.image.m_imageFilename = WzString(u"Sky.png"); }, true},
    {"image tiling", 7, [](BpObject& o) { o.image.m_useTiling = true; }, true},
    {"image offset within the tolerance", 7, [](BpObject& o) { o.image.m_yOffset += 1e-12; }, false},
    {"image offset past the tolerance", 7, [](BpObject& o) { o.image.m_yOffset += 1e-3; }, true},
    {"image scale", 7, [](BpObject& o) { o.image.m_xScale = 2.0; }, true},
    {"image offset NaN", 7, [](BpObject& o) { o.image.m_xOffset = std::nan(""); }, true},
    {"ground plane colour", 8, [](BpObject& o) { o.ground.m_colorGroundPlaneFar = WzCmEntityColor(0xC2000002u); }, true},
    {"sky value", 11, [](BpObject& o) { o.sky.m_skyParameters.m_setting40 += 1e-6; }, true},
    {"sky value within 1e-10", 11, [](BpObject& o) { o.sky.m_skyParameters.m_setting40 += 5e-11; }, false},
    {"lighting rotation", 12, [](BpObject& o) { o.lighting.m_rotation += 1.0; }, true},
    {"lighting display flag", 12, [](BpObject& o) { o.lighting.m_displayImage = true; }, true},
    {"lighting name", 12, [](BpObject& o) { o.lighting.m_IBLImageName = WzString(u"studio2.hdr"); }, true},
};
}  // namespace background_properties

using namespace background_properties;

// Adds a fresh holder to the vectorizer fixture for each test. Tests feed it with update(), draw
// it with display() and then read polygonColours(), which reports what the latest display()
// recorded.
class BackgroundPropertiesTest : public VectorizerTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        holder = createInstance<WzGsBackgroundProperties>();
        ASSERT_TRUE(holder);
        // Tests compare the exact number of warnings, so anything reported during set-up must not
        // be counted.
        s_services.warnings.clear();
    }
    void TearDown() override
    {
        // The holder and the listed drawables are let go while the base fixture still stands, the
        // reverse of the order in SetUp().
        holder = nullptr;
        context.drawables.clear();
        VectorizerTest::TearDown();
    }
    // Displays the holder from inside a drawable of the view, with the
    // eye-to-world transform as model transform, and keeps what reached the
    // device.
    void display(WzGsProperties& props, std::uint32_t flags)
    {
        WzGsViewImpl* pView = view.get();
        GsVectorView* pVectorizer = view.get();
        // The lambda captures props and flags by reference, so the drawable must not stay in the
        // view once this call returns; erasing the drawables at the end sees to that.
        const GsTestDrawablePtr d = makeTestDrawable([&, pView, pVectorizer](WzGiWorldDraw* pWd) {
            // A pass with this option set draws nothing here, so it adds no polygons to the record
            // that the tests count.
            if (pVectorizer->gsFlags() & WzGsBaseVectorizer::kOptDirectDraw) return;
            // Under this transform, coordinates given to the geometry are taken as eye
            // coordinates. The push needs its matching pop after the display, or later geometry
            // would inherit the transform.
            pWd->geometry().pushModelTransform(pView->eyeToWorld());
            props.display(*pVectorizer, nullptr, flags);
            pWd->geometry().popModelTransform();
        });
        // Dropping the earlier primitives first makes the record describe this call alone: after
        // two displays of a solid background the tests still expect one colour, not two. The
        // record stays readable after the drawables are erased.
        view->primitives().clear();
        view->addDrawable(d.get(), nullptr);
        device->update();
        view->eraseAllDrawables();
    }
    // Gives the raw 32-bit colours in recorded order, one entry per polygon, so an empty result
    // means that no polygon was drawn and a solid background gives exactly one entry.
    std::vector<std::uint32_t> polygonColours() const
    {
        std::vector<std::uint32_t> out;
        for (const GsPrimitive& p : ofKind("polygon")) out.push_back(p.traits.m_color.color());
        return out;
    }

    WzSmartPtr<WzGsBackgroundProperties> holder;
};

TEST_F(BackgroundPropertiesTest, TheHolderIsRegisteredUnderThePropertiesAndAnswersItsKind)
{
    // Checked with an assertion that stops the test, since the next line calls through this
    // pointer.
    ASSERT_NE(WzGsBackgroundProperties::desc(), nullptr);
    EXPECT_EQ(WzGsBackgroundProperties::desc()->parentClass(), WzGsProperties::desc());
    EXPECT_EQ(holder->propertyType(), 2u);
    EXPECT_EQ(holder->propertiesForType(2).get(), holder.get());
    // The holder answers for the single bit 2 only; the neighbouring bits give a null pointer
    // rather than the holder itself.
    for (std::uint32_t kind : {1u, 4u, 8u, 16u}) EXPECT_FALSE(holder->propertiesForType(kind));
    // The argument is an implementation kind from 0 to 5, not a drawable type, so 6 and -1 lie
    // just outside the range and give null. The two numberings overlap: drawable type 5 is kind 0,
    // while kind 5 belongs to drawable type 12.
    EXPECT_FALSE(WzGsBackgroundProperties::createBackgroundImpl(6));
    EXPECT_FALSE(WzGsBackgroundProperties::createBackgroundImpl(-1));
    EXPECT_EQ(WzGsBackgroundProperties::createBackgroundImpl(5)->backgroundKind(), 5);
}

TEST_F(BackgroundPropertiesTest, EachKindIsCopiedWithTheImplementationThatDrawsIt)
{
    // Maps each drawable type to its implementation kind. The types have a gap, 9 and 10, so the
    // kind cannot be had by subtracting 5: type 11 is kind 4, not 6.
    const struct
    {
        std::int32_t type;
        std::int32_t kind;
    } kinds[] = {{5, 0}, {6, 1}, {7, 2}, {8, 3}, {11, 4}, {12, 5}};
    for (const auto& k : kinds)
    {
        SCOPED_TRACE(k.type);
        const BpObjectPtr object = bpMakeObject(k.type);
        // One holder takes all six objects in turn, and their ids are all null, so the id alone
        // cannot tell it that the object is a new one.
        holder->update(object.get(), view.get(), WzGsProperties::kBackground);
        ASSERT_NE(holder->backgroundData(), nullptr);
        ASSERT_NE(holder->background(), nullptr);
        EXPECT_EQ(holder->background()->backgroundKind(), k.kind);
        // The position of the record in the variant equals the implementation kind, so reordering
        // the alternatives of the variant would pair a record with the wrong implementation.
        EXPECT_EQ(std::int32_t(holder->backgroundData()->index()), k.kind);
        EXPECT_FALSE(holder->isChanged());
        // The values come from the object, not from a fresh record.
        const WzGsBackgroundData& d = *holder->backgroundData();
        // std::get throws if the variant holds another alternative, so each case checks the kind
        // of the record as well as the value set by bpMakeObject().
        switch (k.type)
        {
        case 5: EXPECT_EQ(std::get<0>(d).m_colorSolid.color(), 0xC2405060u); break;
        case 6: EXPECT_EQ(std::get<1>(d).m_height, 0.25); break;
        case 7: EXPECT_EQ(std::get<2>(d).m_xOffset, 3.0); break;
        case 8: EXPECT_EQ(std::get<3>(d).m_colorSkyZenith.color(), 0xC2102030u); break;
        case 11: EXPECT_EQ(std::get<4>(d).m_skyParameters.m_setting40, 1.5); break;
        case 12: EXPECT_EQ(std::get<5>(d).m_rotation, 12.0); break;
        }
        // Another object: the holder starts again.
    }
    // Without the background flag nothing happens.
    const WzSmartPtr<WzGsBackgroundProperties> other = createInstance<WzGsBackgroundProperties>();
    // A second holder is needed because the first still caches the lighting record from the last
    // turn of the loop, which would hide whether this update did nothing.
    other->update(bpMakeObject(5).get(), view.get(), WzGsProperties::kViewport | WzGsProperties::kVisualStyle);
    EXPECT_EQ(other->backgroundData(), nullptr);
}

TEST_F(BackgroundPropertiesTest, AnUnchangedObjectKeepsTheCacheAndAChangedOneRebuildsIt)
{
    for (const BpChangeCase& c : kBpChangeCases)
    {
        SCOPED_TRACE(c.name);
        // A new holder for each row keeps the cache of the previous row out of the result.
        const WzSmartPtr<WzGsBackgroundProperties> h = createInstance<WzGsBackgroundProperties>();
        // The id is derived from the type, for example 0x405 for type 5. Rows of the same kind
        // share an id, which does no harm because the list of drawables is replaced for every row.
        const BpObjectPtr object = bpMakeObject(c.type, testStubId(0x400 + std::uintptr_t(c.type)));
        // isChanged() takes no object, so the holder has to open it again by its id. Without this
        // entry the object would not open and every row would count as changed.
        context.drawables = {{object->objectId, WzGiDrawablePtr(object.get())}};
        h->update(object.get(), view.get(), WzGsProperties::kBackground);
        const WzGsBackgroundData* pData = h->backgroundData();
        const WzGsBackground* pImpl = h->background();
        ASSERT_TRUE(pData && pImpl);
        // A second frame with the object unchanged builds nothing.
        h->update(object.get(), view.get(), WzGsProperties::kBackground);
        // Equal addresses show that the record and the implementation were kept, not rebuilt with
        // equal contents.
        EXPECT_EQ(h->backgroundData(), pData);
        EXPECT_EQ(h->background(), pImpl);
        c.change(*object);
        // Asked before the next update(), which brings the holder up to date again and would hide
        // the difference.
        EXPECT_EQ(h->isChanged(), c.changed);
        const WzSmartPtr<WzGsBackground> keep(pImpl);  // so that a new one cannot take its address
        h->update(object.get(), view.get(), WzGsProperties::kBackground);
        // Works in both directions: a changed colour must give a new implementation, and a horizon
        // moved by 5e-11 must keep the old one.
        EXPECT_EQ(h->background() != pImpl, c.changed);
        EXPECT_FALSE(h->isChanged());
    }
}

TEST_F(BackgroundPropertiesTest, AnotherObjectOrNoneReplacesTheCache)
{
    const BpObjectPtr first = bpMakeObject(5), second = bpMakeObject(6);
    holder->update(first.get(), view.get(), WzGsProperties::kBackground);
    holder->update(second.get(), view.get(), WzGsProperties::kBackground);
    ASSERT_NE(holder->background(), nullptr);
    // Kind 1 is the gradient, so nothing of the solid background bound before remains in use.
    EXPECT_EQ(holder->background()->backgroundKind(), 1);
    holder->update(nullptr, view.get(), WzGsProperties::kBackground);
    EXPECT_EQ(holder->backgroundData(), nullptr);
    EXPECT_EQ(holder->background(), nullptr);
    // A holder with no object reports itself as changed, so an empty cache is never taken for a
    // current one.
    EXPECT_TRUE(holder->isChanged());
    // An object held by id that no longer opens counts as changed.
    const BpObjectPtr held = bpMakeObject(5, testStubId(0x510));
    context.drawables = {{held->objectId, WzGiDrawablePtr(held.get())}};
    holder->update(held.get(), view.get(), WzGsProperties::kBackground);
    EXPECT_FALSE(holder->isChanged());
    // The local pointer still keeps the object alive here; what makes the holder changed is that
    // the id 0x510 no longer opens through the context.
    context.drawables.clear();
    EXPECT_TRUE(holder->isChanged());
    // An object whose kind changed under the same id, too.
    const BpObjectPtr retyped = bpMakeObject(6, held->objectId);
    // The same id now opens a gradient while the cached record is a solid one, so a matching id is
    // not enough to keep the cache.
    context.drawables = {{held->objectId, WzGiDrawablePtr(retyped.get())}};
    EXPECT_TRUE(holder->isChanged());
}

TEST_F(BackgroundPropertiesTest, AnObjectOfAnUnknownKindShowsNoBackgroundAndIsReportedOnce)
{
    // Type 9 falls in the gap between 8 and 11, so no implementation kind belongs to it.
    const BpObjectPtr odd = bpMakeObject(9);
    holder->update(odd.get(), view.get(), WzGsProperties::kBackground);
    EXPECT_EQ(holder->backgroundData(), nullptr);
    EXPECT_EQ(holder->background(), nullptr);
    // Stops the test if there is no warning, because the next line reads the first one.
    ASSERT_EQ(s_services.warnings.size(), 1u);
    EXPECT_NE(s_services.warnings[0].find("drawable type 9"), std::string::npos);
    // Later frames with the same object neither rebuild nor report again.
    holder->update(odd.get(), view.get(), WzGsProperties::kBackground);
    // Displaying an unknown kind must neither draw nor report, so the count below covers both a
    // repeated update and a display.
    display(*holder, WzGsProperties::kBackground);
    EXPECT_EQ(s_services.warnings.size(), 1u);
    EXPECT_TRUE(polygonColours().empty());
    // A known object afterwards is shown.
    const BpObjectPtr solid = bpMakeObject(5);
    holder->update(solid.get(), view.get(), WzGsProperties::kBackground);
    display(*holder, WzGsProperties::kBackground);
    EXPECT_EQ(polygonColours(), std::vector<std::uint32_t>{0xC2405060u});
    // The same odd object again is reported again: it is a new binding.
    holder->update(odd.get(), view.get(), WzGsProperties::kBackground);
    EXPECT_EQ(s_services.warnings.size(), 2u);
    EXPECT_EQ(holder->backgroundData(), nullptr);
    // The object turning into a known kind is shown at the next frame.
    odd->type = 5;
    // The object pointer is the same as in the last update, so the holder has to look at the kind
    // again on each update instead of remembering the object as unknown.
    holder->update(odd.get(), view.get(), WzGsProperties::kBackground);
    ASSERT_NE(holder->background(), nullptr);
    EXPECT_EQ(holder->background()->backgroundKind(), 0);
    EXPECT_EQ(s_services.warnings.size(), 2u);
}

TEST_F(BackgroundPropertiesTest, WireframeAndHiddenModesAndVisualStylesCanHideTheBackground)
{
    const BpObjectPtr solid = bpMakeObject(5);
    holder->update(solid.get(), view.get(), WzGsProperties::kBackground);
    // The background is shown to be visible first; without this the empty results below would
    // prove nothing.
    display(*holder, WzGsProperties::kBackground);
    EXPECT_EQ(polygonColours(), std::vector<std::uint32_t>{0xC2405060u});
    // Flags that leave out the background draw nothing, even though the holder has a valid
    // implementation.
    display(*holder, WzGsProperties::kViewport | WzGsProperties::kVisualStyle);
    EXPECT_TRUE(polygonColours().empty());

    view->setMode1Option(true);
    display(*holder, WzGsProperties::kBackground);
    EXPECT_TRUE(polygonColours().empty()) << "wireframe mode";
    // Each mode is switched off again before the next check, so every empty result has one cause
    // only.
    view->setMode1Option(false);
    view->setMode2Option(true);
    display(*holder, WzGsProperties::kBackground);
    EXPECT_TRUE(polygonColours().empty()) << "hidden mode";
    view->setMode2Option(false);

    // A style whose display settings switch backgrounds off.
    WzStaticRxObject<WzGiVisualStyleDataContainer> style;
    style.setPropertyFlag(25, 1, false);
    view->setVisualStyle(style);
    display(*holder, WzGsProperties::kBackground);
    EXPECT_TRUE(polygonColours().empty()) << "display settings";
    // A plain style (property 2 at 0, property 7 at 1) hides it only while
    // the context is in its alternative mode.
    style.setPropertyFlag(25, 1, true);
    style.setPropertyValue(2, std::int32_t(0), 0);
    style.setPropertyValue(7, std::int32_t(1), 0);
    // The style is handed to the view again after each edit, so every display below works with the
    // current properties.
    view->setVisualStyle(style);
    display(*holder, WzGsProperties::kBackground);
    EXPECT_EQ(polygonColours().size(), 1u);
    // Only the context mode differs from the display just before, so the missing polygon is due to
    // the mode and the style together.
    context.modeSwitch = true;
    display(*holder, WzGsProperties::kBackground);
    EXPECT_TRUE(polygonColours().empty()) << "plain style in the alternative mode";
    // With the mode still on, moving property 7 from 1 to 2 brings the background back, so the
    // mode alone does not hide it.
    style.setPropertyValue(7, std::int32_t(2), 0);
    view->setVisualStyle(style);
    display(*holder, WzGsProperties::kBackground);
    EXPECT_EQ(polygonColours().size(), 1u);
    context.modeSwitch = false;
}

TEST_F(BackgroundPropertiesTest, GroundPlanesAndSkiesAreCachedButDrawNothing)
{
    for (std::int32_t type : {8, 11})
    {
        const BpObjectPtr object = bpMakeObject(type);
        holder->update(object.get(), view.get(), WzGsProperties::kBackground);
        // Having an implementation here rules out that nothing is drawn merely because the kind is
        // unknown.
        ASSERT_NE(holder->background(), nullptr);
        display(*holder, WzGsProperties::kBackground);
        // The three primitive kinds are added up, so one of any of them fails the test.
        EXPECT_EQ(ofKind("polygon").size() + ofKind("shell").size() + ofKind("raster").size(), 0u);
    }
}

TEST_F(BackgroundPropertiesTest, ImageBasedLightingDrawsItsSecondaryBackground)
{
    const BpObjectPtr secondary = bpMakeObject(5, testStubId(0x601));
    // Differs from the colour bpMakeObject() gives, so the polygon found below can only come from
    // this edited record.
    secondary->solid.m_colorSolid = WzCmEntityColor(0xC2ABCDEFu);
    const BpObjectPtr lighting = bpMakeObject(12, testStubId(0x602));
    // The lighting object names its secondary by id only, so the secondary has to be listed in the
    // context for the holder to open it.
    lighting->lighting.m_secondaryBackground = secondary->objectId;
    context.drawables = {{secondary->objectId, WzGiDrawablePtr(secondary.get())},
                         {lighting->objectId, WzGiDrawablePtr(lighting.get())}};
    holder->update(lighting.get(), view.get(), WzGsProperties::kBackground);
    ASSERT_NE(holder->secondaryProperties(), nullptr);
    ASSERT_NE(holder->background(), nullptr);
    // The lighting implementation reaches the secondary background through the holder itself,
    // which acts as the nested background. The cast gives the address of that base so that the two
    // pointers can be compared.
    EXPECT_EQ(holder->background()->nestedBackground(), static_cast<WzGsNestedBackground*>(holder.get()));
    display(*holder, WzGsProperties::kBackground);
    EXPECT_EQ(polygonColours(), std::vector<std::uint32_t>{0xC2ABCDEFu});
    EXPECT_FALSE(holder->isChanged());

    // A change of the secondary background changes the lighting background.
    secondary->solid.m_colorSolid = WzCmEntityColor(0xC2000011u);
    // The lighting record itself is untouched and still names the same id, so the answer has to
    // take in the secondary's record as well.
    EXPECT_TRUE(holder->isChanged());
    holder->update(lighting.get(), view.get(), WzGsProperties::kBackground);
    display(*holder, WzGsProperties::kBackground);
    EXPECT_EQ(polygonColours(), std::vector<std::uint32_t>{0xC2000011u});

    // Showing its own image, it draws nothing here.
    lighting->lighting.m_displayImage = true;
    holder->update(lighting.get(), view.get(), WzGsProperties::kBackground);
    display(*holder, WzGsProperties::kBackground);
    EXPECT_TRUE(polygonColours().empty());
    lighting->lighting.m_displayImage = false;

    // A secondary that is image-based lighting itself, or that does not open,
    // gives no secondary holder and nothing to draw.
    const BpObjectPtr nested = bpMakeObject(12, testStubId(0x603));
    // The two lighting objects name each other, 0x602 to 0x603 and back. Refusing a secondary of
    // the lighting kind is what keeps the holder from following this circle without end.
    nested->lighting.m_secondaryBackground = lighting->objectId;
    context.drawables.emplace_back(nested->objectId, WzGiDrawablePtr(nested.get()));
    lighting->lighting.m_secondaryBackground = nested->objectId;
    holder->update(lighting.get(), view.get(), WzGsProperties::kBackground);
    EXPECT_EQ(holder->secondaryProperties(), nullptr);
    // The solid secondary drawn earlier must not linger once the lighting object names another
    // one.
    display(*holder, WzGsProperties::kBackground);
    EXPECT_TRUE(polygonColours().empty());
    // No listed drawable has this id, so opening it fails; the holder then treats the lighting
    // background as having no secondary.
    lighting->lighting.m_secondaryBackground = testStubId(0x6FF);
    holder->update(lighting.get(), view.get(), WzGsProperties::kBackground);
    EXPECT_EQ(holder->secondaryProperties(), nullptr);
    display(*holder, WzGsProperties::kBackground);
    EXPECT_TRUE(polygonColours().empty());
}

TEST_F(BackgroundPropertiesTest, AViewsOwnBackgroundIsShownThroughItsViewportProperties)
{
    // The view shows no database viewport: its own background object, opened
    // through its context, is the one its properties hold and draw.
    const BpObjectPtr solid = bpMakeObject(5, testStubId(0x701));
    context.drawables = {{solid->objectId, WzGiDrawablePtr(solid.get())}};
    view->setBackground(solid->objectId);
    // Must succeed in both frames, also in the second one, where nothing needs rebuilding.
    ASSERT_TRUE(view->updateProperties(WzGsProperties::kViewport | WzGsProperties::kBackground));
    // This pointer keeps the part referenced for the rest of the test, while pBackground below is
    // only a plain pointer into it.
    const WzGsPropertiesPtr part = view->propertiesPart(WzGsProperties::kBackground);
    auto* pBackground = dynamic_cast<WzGsBackgroundProperties*>(part.get());
    ASSERT_NE(pBackground, nullptr);
    const WzGsBackground* pImpl = pBackground->background();
    ASSERT_NE(pImpl, nullptr);
    // The next frame rebuilds nothing.
    ASSERT_TRUE(view->updateProperties(WzGsProperties::kViewport | WzGsProperties::kBackground));
    EXPECT_EQ(pBackground->background(), pImpl);
    // The view's whole properties object is displayed, not the background part, so the polygon
    // shows that the viewport properties pass the call on to the background they hold.
    display(*view->propertiesObjectRef(), WzGsProperties::kViewport | WzGsProperties::kBackground);
    EXPECT_EQ(polygonColours(), std::vector<std::uint32_t>{0xC2405060u});
}
