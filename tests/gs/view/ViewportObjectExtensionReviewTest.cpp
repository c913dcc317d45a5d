// The value a view asks of its viewport object's extension: only for a
// viewport object the drawing context opens, only while the extension class
// is registered, found on the object's class or the nearest parent holding one.

#include <cstdint>

#include "graphics/gs/view/WzGsViewportObjectPE.h"
#include "gs/support/GsFixture.h"
#include "runtime/objects/WzRxClass.h"

using namespace gstest;

namespace
{
class VpExtBaseViewport : public WzGiDrawable
{
    WZ_RX_DECLARE_MEMBERS(VpExtBaseViewport)

    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
};
WZ_RX_DEFINE_MEMBERS_FULL(VpExtBaseViewport, WzGiDrawable, u"GsTestVpExtBaseViewport", nullptr, 0, 0, 0, u"", u"", 0)

class VpExtDerivedViewport : public VpExtBaseViewport
{
    WZ_RX_DECLARE_MEMBERS(VpExtDerivedViewport)
};
WZ_RX_DEFINE_MEMBERS_FULL(VpExtDerivedViewport, VpExtBaseViewport, u"GsTestVpExtDerivedViewport", nullptr, 0, 0, 0,
                          u"", u"", 0)

// A value object that tells which extension made it and for which object.
class VpExtValue : public WzRxObject
{
public:
    int tag = 0;
    const WzRxObject* object = nullptr;
};

class VpExtAnswer : public WzGsViewportObjectPE
{
public:
    explicit VpExtAnswer(int tag) : m_tag(tag) {}
    WzRxObjectPtr viewportObjectValue(const WzRxObject* pViewport) const override
    {
        ++calls;
        if (m_tag < 0) return WzRxObjectPtr();
        const auto p = WzRxObjectImpl<VpExtValue>::createObject();
        p->tag = m_tag;
        p->object = pViewport;
        return WzRxObjectPtr(p.get());
    }
    mutable int calls = 0;

private:
    int m_tag;
};
}  // namespace

class ViewportObjectExtensionReviewTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        device->setUserGiContext(&context);
        VpExtBaseViewport::rxInit();
        VpExtDerivedViewport::rxInit();
    }
    void TearDown() override
    {
        context.drawables.clear();
        if (WzGsViewportObjectPE::desc())
        {
            VpExtBaseViewport::desc()->removeProtocolExtension(WzGsViewportObjectPE::desc());
            VpExtDerivedViewport::desc()->removeProtocolExtension(WzGsViewportObjectPE::desc());
            WzGsViewportObjectPE::rxUninit();
        }
        VpExtDerivedViewport::rxUninit();
        VpExtBaseViewport::rxUninit();
        GsTest::TearDown();
    }
    // A view showing the viewport object of the id, which the context opens
    // as the given drawable (none: the context cannot open it).
    WzSmartPtr<GsRecordingView> viewShowing(std::uintptr_t stub, const WzGiDrawablePtr& pDrawable)
    {
        ViewClientInfo info;
        info.viewportObject = WzDbObjectId(reinterpret_cast<WzDbStub*>(stub));
        if (pDrawable) context.drawables.emplace_back(info.viewportObject, pDrawable);
        return addView("V" + std::to_string(stub), &info);
    }
    static int tagOf(const WzRxObjectPtr& p)
    {
        const auto* pValue = dynamic_cast<const VpExtValue*>(p.get());
        return pValue ? pValue->tag : -1;
    }
};

TEST_F(ViewportObjectExtensionReviewTest, ValueComesFromTheNearestExtensionOfARegisteredClass)
{
    const auto base = WzRxObjectImpl<VpExtBaseViewport>::createObject();
    const auto derived = WzRxObjectImpl<VpExtDerivedViewport>::createObject();
    const auto baseView = viewShowing(0x100, WzGiDrawablePtr(base.get()));
    const auto derivedView = viewShowing(0x200, WzGiDrawablePtr(derived.get()));
    const auto unopened = viewShowing(0x300, WzGiDrawablePtr());
    const auto noViewport = addView("none");

    // The extension class not registered: nothing is asked.
    EXPECT_FALSE(baseView->viewportObjectExtensionValue());
    EXPECT_FALSE(derivedView->viewportObjectExtensionValue());

    WzGsViewportObjectPE::rxInit();
    // Registered, but no class carries an extension.
    EXPECT_FALSE(baseView->viewportObjectExtensionValue());

    // On the base class: the derived class finds it through its parent, and
    // the extension is handed the opened object.
    WzStaticRxObject<VpExtAnswer> onBase(7);
    VpExtBaseViewport::desc()->addProtocolExtension(WzGsViewportObjectPE::desc(), &onBase);
    const WzRxObjectPtr fromBase = baseView->viewportObjectExtensionValue();
    EXPECT_EQ(tagOf(fromBase), 7);
    EXPECT_EQ(dynamic_cast<const VpExtValue*>(fromBase.get())->object, base.get());
    const WzRxObjectPtr fromDerived = derivedView->viewportObjectExtensionValue();
    EXPECT_EQ(tagOf(fromDerived), 7);
    EXPECT_EQ(dynamic_cast<const VpExtValue*>(fromDerived.get())->object, derived.get());

    // The derived class's own extension comes first.
    WzStaticRxObject<VpExtAnswer> onDerived(9);
    VpExtDerivedViewport::desc()->addProtocolExtension(WzGsViewportObjectPE::desc(), &onDerived);
    EXPECT_EQ(tagOf(derivedView->viewportObjectExtensionValue()), 9);
    EXPECT_EQ(tagOf(baseView->viewportObjectExtensionValue()), 7);

    // No viewport object, one the context cannot open, no context: null and
    // no extension asked.
    const int asked = onBase.calls + onDerived.calls;
    EXPECT_FALSE(noViewport->viewportObjectExtensionValue());
    EXPECT_FALSE(unopened->viewportObjectExtensionValue());
    device->setUserGiContext(nullptr);
    EXPECT_FALSE(baseView->viewportObjectExtensionValue());
    device->setUserGiContext(&context);
    EXPECT_EQ(onBase.calls + onDerived.calls, asked);

    // An extension without a value answers null.
    WzStaticRxObject<VpExtAnswer> empty(-1);
    VpExtDerivedViewport::desc()->addProtocolExtension(WzGsViewportObjectPE::desc(), &empty);
    EXPECT_FALSE(derivedView->viewportObjectExtensionValue());
    EXPECT_EQ(empty.calls, 1);

    // Unregistered again: null though the classes still carry extensions.
    VpExtBaseViewport::desc()->removeProtocolExtension(WzGsViewportObjectPE::desc());
    VpExtDerivedViewport::desc()->removeProtocolExtension(WzGsViewportObjectPE::desc());
    WzGsViewportObjectPE::rxUninit();
    EXPECT_FALSE(baseView->viewportObjectExtensionValue());
    EXPECT_FALSE(derivedView->viewportObjectExtensionValue());
}

TEST_F(ViewportObjectExtensionReviewTest, AnExtensionOfAnotherKindIsNotAsked)
{
    // Something registered for the protocol that is no viewport extension.
    WzGsViewportObjectPE::rxInit();
    WzStaticRxObject<VpExtValue> stranger;
    VpExtBaseViewport::desc()->addProtocolExtension(WzGsViewportObjectPE::desc(), &stranger);
    const auto base = WzRxObjectImpl<VpExtBaseViewport>::createObject();
    const auto view = viewShowing(0x100, WzGiDrawablePtr(base.get()));
    EXPECT_FALSE(view->viewportObjectExtensionValue());
    VpExtBaseViewport::desc()->removeProtocolExtension(WzGsViewportObjectPE::desc());
}
