// What a view hands to the drawing besides its drawables: the transient
// drawable's attributes, the properties object refreshed from the viewport or
// from that drawable, and the clip boundary kept with its abstract boundary.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiViewportTraits.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/properties/WzGiRenderTraitsImpl.h"
#include "graphics/gs/properties/WzGiViewportTraitsImpl.h"
#include "graphics/gs/properties/WzGsProperties.h"
#include "gs/support/GsFixture.h"
#include "runtime/objects/WzRxClass.h"
#include "support/WzTestSupport.h"

using namespace gstest;

namespace
{
// Traits that are viewport and visual style traits at once: the calls in order.
class VpPropsTraitsLog : public WzGiVisualStyleTraitsImpl, public WzGiViewportTraitsImpl
{
public:
    void setVisualStyle(WzDbObjectId id) override { calls.push_back("visualStyle " + stubName(id.stub())); }
    void setVisualStyle(const WzGiVisualStyleCPtr& p) override
    {
        style = p;
        calls.push_back("style data");
    }
    void setSun(WzDbObjectId) override { calls.push_back("sun"); }
    void setBackground(WzDbObjectId id) override { calls.push_back("background " + stubName(id.stub())); }
    void setDefaultLightingOn(bool on) override { calls.push_back(on ? "lighting on" : "lighting off"); }
    void setDefaultLightingType(std::int32_t type) override { calls.push_back("lightingType " + std::to_string(type)); }
    void setAmbientLightColor(const WzCmEntityColor&) override { calls.push_back("ambient"); }
    void setBrightness(double) override { calls.push_back("brightness"); }
    void setContrast(double) override { calls.push_back("contrast"); }
    static std::string stubName(WzDbStub* p) { return std::to_string(reinterpret_cast<std::uintptr_t>(p)); }
    // The traits as the attribute step is handed them.
    WzGiDrawableTraits* traits() { return static_cast<WzGiViewportTraits*>(this); }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    std::vector<std::string> calls;
    WzGiVisualStyleCPtr style = nullptr;
};

// Traits that take only a visual style.
class VpPropsStyleOnly : public WzGiVisualStyleTraitsImpl
{
public:
    void setVisualStyle(const WzGiVisualStyleCPtr& p) override
    {
        style = p;
        ++calls;
    }
    WzGiVisualStyleCPtr style = nullptr;
    int calls = 0;
};

// A properties holder that writes down every refresh; one instance at a time.
class VpPropsRecorder : public WzGsProperties
{
public:
    struct Update
    {
        WzGiDrawable* drawable;
        WzGsViewImpl* view;
        std::uint32_t flags;
    };
    std::uint32_t propertyType() const override { return kViewport; }
    WzGsPropertiesPtr propertiesForType(std::uint32_t kind) const override
    {
        if (kind == kViewport) return WzGsPropertiesPtr(const_cast<VpPropsRecorder*>(this));
        return kind == kBackground ? background : WzGsPropertiesPtr();
    }
    void update(WzGiDrawable* pDrawable, WzGsViewImpl* pView, std::uint32_t flags) override
    {
        updates.push_back({pDrawable, pView, flags});
    }
    void display(WzGsBaseVectorizer&, WzGsBackgroundOutput*, std::uint32_t) override {}

    std::vector<Update> updates;
    WzGsPropertiesPtr background;
    static VpPropsRecorder* s_last;
};
VpPropsRecorder* VpPropsRecorder::s_last = nullptr;

WzRxObjectPtr makeVpPropsRecorder()
{
    const auto p = WzRxObjectImpl<VpPropsRecorder>::createObject();
    VpPropsRecorder::s_last = p.get();
    return WzRxObjectPtr(p.get());
}

WzRxObjectPtr makeNotProperties()
{
    return WzRxObjectPtr(WzRxObjectImpl<VpPropsStyleOnly>::createObject().get());
}

// A database viewport the context can open.
class VpPropsViewport : public WzGiDrawable
{
public:
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
};

// An abstract boundary of another kind, with data of its own.
class VpPropsInverted : public WzGiAbstractClipBoundary
{
public:
    int type() const override { return kWzGiClipBoundaryInverted; }
    std::unique_ptr<WzGiAbstractClipBoundary> clone() const override { return std::make_unique<VpPropsInverted>(*this); }
    int tag = 0;
};
}  // namespace

class ViewPropertiesTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        device->setUserGiContext(&context);
        view = addView("A");
    }
    void TearDown() override
    {
        view = nullptr;
        m_class.reset();
        VpPropsRecorder::s_last = nullptr;
        GsTest::TearDown();
    }
    // Stands in for the module's viewport properties (none with null).
    void registerProperties(WzPseudoConstructor pfn)
    {
        m_class.reset();
        m_class.emplace(u"WzGsViewportProperties", pfn);
    }
    WzSmartPtr<GsRecordingView> view;
    std::optional<ScopedRxClassName> m_class;
};

TEST_F(ViewPropertiesTest, TransientDrawableHandsTheViewsSettingsToViewportTraits)
{
    const WzDbObjectId background(reinterpret_cast<WzDbStub*>(0x40));
    const WzDbObjectId style(reinterpret_cast<WzDbStub*>(0x80));
    view->setBackground(background);
    view->setVisualStyle(style);
    registerProperties(&makeVpPropsRecorder);
    ASSERT_TRUE(view->updateProperties(2));
    WzGsTransientViewportDrawable* pDrawable = view->transientDrawable();
    ASSERT_NE(pDrawable, nullptr);
    EXPECT_EQ(pDrawable->view(), view.get());

    // The view's option is the default lighting: its kind 0 and 2 pass, any
    // other value is 1; off stays off.
    struct Case
    {
        bool on;
        std::uint32_t value;
        const char* lighting;
        const char* type;
    };
    const Case cases[] = {{true, 0, "lighting on", "lightingType 0"},  {true, 1, "lighting on", "lightingType 1"},
                          {true, 2, "lighting on", "lightingType 2"},  {true, 3, "lighting on", "lightingType 1"},
                          {false, 0xFFFFFFFFu, "lighting off", "lightingType 1"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        view->setViewOption(c.on, c.value);
        WzStaticRxObject<VpPropsTraitsLog> traits;
        EXPECT_EQ(pDrawable->setAttributes(traits.traits()), 0u);
        EXPECT_EQ(traits.calls, (std::vector<std::string>{c.lighting, c.type, "background 64", "visualStyle 128"}));
    }

    // A visual style given as data follows the ids; traits that take only a
    // style get the data alone.
    WzStaticRxObject<WzGiVisualStyleDataContainer> data;
    data.setType(4);
    view->setVisualStyle(data);
    WzStaticRxObject<VpPropsTraitsLog> both;
    pDrawable->setAttributes(both.traits());
    ASSERT_EQ(both.calls.size(), 5u);
    EXPECT_EQ(both.calls.back(), "style data");
    ASSERT_NE(both.style, nullptr);
    EXPECT_TRUE(WzGiVisualStyle::isEqualVisualStyle(*both.style, data));
    WzStaticRxObject<VpPropsStyleOnly> styleOnly;
    pDrawable->setAttributes(&styleOnly);
    EXPECT_EQ(styleOnly.calls, 1);
    EXPECT_EQ(styleOnly.style, both.style);

    // A drawable kept after its view went hands over no view settings.
    const WzSmartPtr<WzGsTransientViewportDrawable> kept(pDrawable);
    device->eraseView(view.get());
    view = nullptr;
    ASSERT_EQ(kept->view(), nullptr);
    WzStaticRxObject<VpPropsTraitsLog> late;
    kept->setAttributes(late.traits());
    EXPECT_EQ(late.calls, (std::vector<std::string>{"style data"}));
}

TEST_F(ViewPropertiesTest, TransientVisualStyleDrawableHandsOnlyItsStyle)
{
    const auto pDrawable = WzRxObjectImpl<WzGsTransientVisualStyleDrawable>::createObject();
    WzStaticRxObject<VpPropsTraitsLog> empty;
    EXPECT_EQ(pDrawable->setAttributes(empty.traits()), 0u);
    EXPECT_TRUE(empty.calls.empty());
    pDrawable->ensureContainer().setType(2);
    WzStaticRxObject<VpPropsTraitsLog> traits;
    pDrawable->setAttributes(traits.traits());
    EXPECT_EQ(traits.calls, (std::vector<std::string>{"style data"}));
    EXPECT_EQ(traits.style, pDrawable->container());
}

TEST_F(ViewPropertiesTest, NodeOfATransientDrawableForgetsItWhenItGoes)
{
    const WzGsModelPtr m = device->createModel();
    auto* pModel = dynamic_cast<WzGsBaseModel*>(m.get());
    ASSERT_NE(pModel, nullptr);
    auto pDrawable = WzRxObjectImpl<WzGsTransientVisualStyleDrawable>::createObject();
    pDrawable->ensureContainer().setType(1);
    WzGsNode* pNode = pModel->nodeForDrawable(pDrawable.get());
    ASSERT_NE(pNode, nullptr);
    ASSERT_EQ(pDrawable->gsNode(), pNode);
    EXPECT_TRUE(pNode->hasUnderlying());
    pDrawable = nullptr;
    EXPECT_FALSE(pNode->hasUnderlying());
    EXPECT_FALSE(pNode->flags() & WzGsNode::kAttached);
    // The model lets the node go without reaching the drawable.
    pModel->discardNode(pNode);
}

TEST_F(ViewPropertiesTest, PropertiesComeFromTheViewportOrElseTheTransientDrawable)
{
    // Without the class nothing is made; with it, a view with nothing of its
    // own gets an object that is not refreshed.
    registerProperties(nullptr);
    EXPECT_EQ(wztest::thrownCode([&] { view->updateProperties(6); }), eNotInitializedYet);
    EXPECT_FALSE(view->propertiesPart(WzGsProperties::kViewport));
    registerProperties(&makeVpPropsRecorder);
    ASSERT_TRUE(view->updateProperties(6));
    VpPropsRecorder* pProps = VpPropsRecorder::s_last;
    ASSERT_NE(pProps, nullptr);
    EXPECT_EQ(view->propertiesObjectRef().get(), pProps);
    EXPECT_TRUE(pProps->updates.empty());
    EXPECT_EQ(view->transientDrawable(), nullptr);

    // A background of its own: refreshed from the transient drawable, made now.
    view->setBackground(WzDbObjectId(reinterpret_cast<WzDbStub*>(0x40)));
    ASSERT_TRUE(view->updateProperties(6));
    ASSERT_EQ(pProps->updates.size(), 1u);
    EXPECT_EQ(pProps->updates[0].drawable, view->transientDrawable());
    EXPECT_EQ(pProps->updates[0].view, view.get());
    EXPECT_EQ(pProps->updates[0].flags, 6u);

    // A viewport object the context cannot open changes nothing; one it can
    // open is the source, whatever the view holds.
    ViewClientInfo info;
    info.viewportObject = WzDbObjectId(reinterpret_cast<WzDbStub*>(0x200));
    const auto shown = addView("B", &info);
    shown->setBackground(WzDbObjectId(reinterpret_cast<WzDbStub*>(0x40)));
    ASSERT_TRUE(shown->updateProperties(31));
    VpPropsRecorder* pShown = VpPropsRecorder::s_last;
    ASSERT_EQ(pShown->updates.size(), 1u);
    EXPECT_EQ(pShown->updates[0].drawable, shown->transientDrawable());
    const WzSmartPtr<VpPropsViewport> viewport = WzRxObjectImpl<VpPropsViewport>::createObject();
    context.drawables.emplace_back(info.viewportObject, WzGiDrawablePtr(viewport.get()));
    ASSERT_TRUE(shown->updateProperties(3));
    ASSERT_EQ(pShown->updates.size(), 2u);
    EXPECT_EQ(pShown->updates[1].drawable, viewport.get());
    EXPECT_EQ(pShown->updates[1].flags, 3u);
    EXPECT_EQ(VpPropsRecorder::s_last, pShown);  // made once

    // Parts come from the object.
    EXPECT_EQ(shown->propertiesPart(WzGsProperties::kViewport).get(), pShown);
    EXPECT_FALSE(shown->propertiesPart(WzGsProperties::kBackground));
    pShown->background = WzGsPropertiesPtr(WzRxObjectImpl<VpPropsRecorder>::createObject().get());
    EXPECT_EQ(shown->propertiesPart(WzGsProperties::kBackground).get(), pShown->background.get());
    EXPECT_FALSE(shown->propertiesPart(32));
    context.drawables.clear();
}

TEST_F(ViewPropertiesTest, APropertiesClassMakingSomethingElseIsRefused)
{
    registerProperties(&makeNotProperties);
    EXPECT_EQ(wztest::thrownCode([&] { view->updateProperties(1); }), eNotThatKindOfClass);
    EXPECT_FALSE(view->propertiesObjectRef());
}

TEST_F(ViewPropertiesTest, ClipBoundaryIsAPrivateCopyWithItsAbstractBoundaryAndNoOutline)
{
    WzGiClipBoundary boundary;
    boundary.m_Points.append(WzGePoint2d(-3.5, 2.0));
    boundary.m_Points.append(WzGePoint2d(7.25, -1.0));
    boundary.m_Points.append(WzGePoint2d(0.0, 9.0));
    boundary.m_bClippingFront = true;
    boundary.m_dFrontClipZ = 4.5;
    boundary.m_bClippingBack = true;
    boundary.m_dBackClipZ = -2.0;
    boundary.m_bDrawBoundary = true;
    VpPropsInverted inverted;
    inverted.tag = 17;
    view->setViewportClipBoundary(&boundary, &inverted);

    const WzGiAbstractClipBoundary* pAbstract = nullptr;
    const WzGiClipBoundary* pStored = view->viewportClipBoundary(&pAbstract);
    ASSERT_NE(pStored, nullptr);
    EXPECT_NE(pStored, &boundary);
    EXPECT_FALSE(pStored->m_bDrawBoundary);
    EXPECT_TRUE(pStored->m_bClippingFront);
    EXPECT_TRUE(pStored->m_bClippingBack);
    EXPECT_EQ(pStored->m_dFrontClipZ, 4.5);
    EXPECT_EQ(pStored->m_dBackClipZ, -2.0);
    ASSERT_EQ(pStored->m_Points.length(), 3u);
    EXPECT_EQ(pStored->m_Points[1].x, 7.25);
    EXPECT_EQ(pStored->m_Points[1].y, -1.0);
    ASSERT_NE(pAbstract, nullptr);
    EXPECT_NE(pAbstract, &inverted);
    EXPECT_EQ(pAbstract->type(), kWzGiClipBoundaryInverted);
    EXPECT_EQ(dynamic_cast<const VpPropsInverted*>(pAbstract)->tag, 17);
    // The given record stays as it was, and later changes to it stay its own.
    EXPECT_TRUE(boundary.m_bDrawBoundary);
    boundary.m_Points.append(WzGePoint2d(1, 1));
    inverted.tag = 3;
    EXPECT_EQ(view->viewportClipBoundary()->m_Points.length(), 3u);
    EXPECT_EQ(dynamic_cast<const VpPropsInverted*>(pAbstract)->tag, 17);

    // A copy of the view's parameters carries both.
    const auto other = newView("B");
    view->copyViewParameters(other.get());
    const WzGiAbstractClipBoundary* pOtherAbstract = nullptr;
    ASSERT_NE(other->viewportClipBoundary(&pOtherAbstract), nullptr);
    ASSERT_NE(pOtherAbstract, nullptr);
    EXPECT_EQ(pOtherAbstract->type(), kWzGiClipBoundaryInverted);
    EXPECT_NE(pOtherAbstract, pAbstract);

    // Without an abstract boundary none is kept; null releases the boundary.
    view->setViewportClipBoundary(&boundary);
    EXPECT_NE(view->viewportClipBoundary(&pAbstract), nullptr);
    EXPECT_EQ(pAbstract, nullptr);
    view->setViewportClipBoundary(nullptr);
    pAbstract = &inverted;
    EXPECT_EQ(view->viewportClipBoundary(&pAbstract), nullptr);
    EXPECT_EQ(pAbstract, nullptr);
}
