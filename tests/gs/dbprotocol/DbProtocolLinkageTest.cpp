// The graphics system's linkage to database behaviour: protocol classes
// resolved by name (also when registered late), extensions found on a parent
// class, and the accessors' answers without any database classes.

#include "database/dbcontext/WzDbBaseProtocolExtensions.h"
#include "gi/WzGiTransientManagerPE.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "graphics/gs/transient/WzGsTransientManagerPE.h"
#include "graphics/gs/transient/WzGsTransientManagerImpl.h"
#include "gs/support/GsFixture.h"
#include "gs/support/GsVectorView.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/values/WzVariant.h"
#include "support/WzTestSupport.h"

using namespace gstest;

namespace
{
// Answers its record; nothing else of a layout is asked here.
class LinkLayoutPE : public WzDbBaseLayoutPE
{
public:
    WzDbObjectId blockTableRecordId(const WzRxObject*) const override { return record; }
    WzDbObjectId record;

    WzString layoutName(const WzRxObject*) const override { return WzString(); }
    bool isModelLayout(const WzRxObject*) const override { return false; }
    bool printLineweights(const WzRxObject*) const override { return false; }
    bool showPlotStyles(const WzRxObject*) const override { return false; }
    WzString paperSizeName(const WzRxObject*) const override { return WzString(); }
    void plotPaperSize(const WzRxObject*, double&, double&) const override {}
    std::int32_t plotRotation(const WzRxObject*) const override { return 0; }
    double topMargin(const WzRxObject*) const override { return 0; }
    double rightMargin(const WzRxObject*) const override { return 0; }
    double bottomMargin(const WzRxObject*) const override { return 0; }
    double leftMargin(const WzRxObject*) const override { return 0; }
    bool isOverallViewportErased(const WzRxObject*) const override { return false; }
    WzResult geometricExtents(const WzRxObject*, WzGeExtents3d&) const override { return eInvalidExtents; }
    bool useStandardScale(const WzRxObject*) const override { return false; }
    void standardScale(const WzRxObject*, double&) const override {}
    void customPrintScale(const WzRxObject*, double&, double&) const override {}
    std::int32_t plotType(const WzRxObject*) const override { return 0; }
    WzString plotViewName(const WzRxObject*) const override { return WzString(); }
    void plotWindowArea(const WzRxObject*, double&, double&, double&, double&) const override {}
    void plotOrigin(const WzRxObject*, double&, double&) const override {}
    std::int32_t plotPaperUnits(const WzRxObject*) const override { return 0; }
    bool psltScale(const WzRxObject*) const override { return false; }
    bool extents(const WzRxObject*, WzGePoint3d&, WzGePoint3d&) const override { return false; }
};

class LinkBlockRefPE : public WzDbBaseBlockRefPE
{
public:
    WzDbObjectId blockId(const WzRxObject*) const override { return WzDbObjectId(); }
    WzGeMatrix3d blockTransform(const WzRxObject*) const override { return WzGeMatrix3d(); }
    WzSmartPtr<WzRxIterator> attributeIterator(const WzRxObject*, bool) const override { return nullptr; }
    bool isAttribute(const WzRxObject*) const override { return false; }
    bool isBlockReference(const WzRxObject*) const override { return accepts; }
    bool isMInsert(const WzRxObject*) const override { return minsert; }
    bool isPlainBlockReference(const WzRxObject*) const override { return !minsert; }
    bool accepts = true;
    bool minsert = true;
};

// An object of a class registered for the test.
class LinkObject : public WzRxObject
{
public:
    explicit LinkObject(WzRxClass* pClass) : m_pClass(pClass) {}
    WzRxClass* dynamicClass() const override { return m_pClass; }
    void addReference() override {}
    void releaseReference() override {}

private:
    WzRxClass* m_pClass;
};
}  // namespace

class DbProtocolLinkageTest : public GsTest
{
protected:
    void TearDown() override
    {
        releaseProtocolClasses();
        for (auto it = m_classes.rbegin(); it != m_classes.rend(); ++it) deleteRxClass(*it);
        m_classes.clear();
        resolveProtocolClasses();
        GsTest::TearDown();
    }
    WzRxClass* addClass(const char16_t* name, WzRxClass* pParent)
    {
        WzRxClass* p = newRxClass(WzString(name), pParent);
        m_classes.push_back(p);
        return p;
    }
    std::vector<WzRxClass*> m_classes;
};

TEST_F(DbProtocolLinkageTest, WithoutDatabaseClassesEveryAccessorAnswersNone)
{
    WzRxClass* pClass = addClass(u"GsLinkLoneClass", WzRxObject::desc());
    LinkObject object(pClass);
    resolveProtocolClasses();
    EXPECT_EQ(protocolClass(kGsPeLayout), nullptr);
    EXPECT_EQ(databasePE(&object), nullptr);
    EXPECT_EQ(layoutPE(&object), nullptr);
    EXPECT_EQ(blockRefPE(&object), nullptr);
    EXPECT_EQ(annotationScalePE(&object), nullptr);
    EXPECT_EQ(hostAppServicesOf(&object), nullptr);
    EXPECT_FALSE(isLayoutOfOtherRecord(&object));
    bool other = true;
    EXPECT_FALSE(isBlockReference(&object, &other));
    EXPECT_TRUE(other);  // untouched
    EXPECT_EQ(layoutPE(nullptr), nullptr);
    // Null ids: no database, no owner, erased.
    EXPECT_EQ(idStubDatabase(WzDbObjectId()), nullptr);
    EXPECT_TRUE(idStubOwner(WzDbObjectId()).isNull());
    EXPECT_TRUE(isIdErased(WzDbObjectId()));
    EXPECT_FALSE(isRedirected(WzDbObjectId()));
}

TEST_F(DbProtocolLinkageTest, AParentClassExtensionIsFoundAndLateClassesArePickedUp)
{
    WzRxClass* pLayoutProtocol = addClass(u"WzDbBaseLayoutPE", WzRxObject::desc());
    WzRxClass* pParent = addClass(u"GsLinkParent", WzRxObject::desc());
    WzRxClass* pChild = addClass(u"GsLinkChild", pParent);
    WzRxClass* pGrandChild = addClass(u"GsLinkGrandChild", pChild);
    const WzSmartPtr<LinkLayoutPE> pLayout = WzRxObjectImpl<LinkLayoutPE>::createObject();
    pParent->addProtocolExtension(pLayoutProtocol, pLayout.get());
    resolveProtocolClasses();
    ASSERT_EQ(protocolClass(kGsPeLayout), pLayoutProtocol);

    LinkObject grandChild(pGrandChild), parent(pParent);
    EXPECT_EQ(layoutPE(&grandChild), pLayout.get());
    EXPECT_EQ(layoutPE(&parent), pLayout.get());
    // The record differs from the object (which has no id): a layout of
    // another record; with no record it is the object's own.
    pLayout->record = WzDbObjectId(reinterpret_cast<WzDbStub*>(0x4242));
    EXPECT_TRUE(isLayoutOfOtherRecord(&grandChild));
    pLayout->record = WzDbObjectId();
    EXPECT_FALSE(isLayoutOfOtherRecord(&grandChild));

    // A nearer class's extension wins over the parent's.
    const WzSmartPtr<LinkLayoutPE> pNear = WzRxObjectImpl<LinkLayoutPE>::createObject();
    pChild->addProtocolExtension(pLayoutProtocol, pNear.get());
    EXPECT_EQ(layoutPE(&grandChild), pNear.get());
    EXPECT_EQ(layoutPE(&parent), pLayout.get());

    // A protocol class registered after the first resolution is found by the
    // next one; the resolved entries keep their descriptors.
    WzRxClass* pBlockRefProtocol = addClass(u"WzDbBaseBlockRefPE", WzRxObject::desc());
    const WzSmartPtr<LinkBlockRefPE> pBlockRef = WzRxObjectImpl<LinkBlockRefPE>::createObject();
    pChild->addProtocolExtension(pBlockRefProtocol, pBlockRef.get());
    bool minsert = false;
    EXPECT_FALSE(isBlockReference(&grandChild, &minsert));
    resolveProtocolClasses();
    EXPECT_EQ(protocolClass(kGsPeLayout), pLayoutProtocol);
    EXPECT_EQ(protocolClass(kGsPeBlockRef), pBlockRefProtocol);
    EXPECT_TRUE(isBlockReference(&grandChild, &minsert));
    EXPECT_TRUE(minsert);
    EXPECT_FALSE(isBlockReference(&parent, &minsert));
    pBlockRef->accepts = false;
    minsert = false;
    EXPECT_FALSE(isBlockReference(&grandChild, &minsert));
    EXPECT_FALSE(minsert);

    pChild->removeProtocolExtension(pBlockRefProtocol);
    pChild->removeProtocolExtension(pLayoutProtocol);
    pParent->removeProtocolExtension(pLayoutProtocol);
    releaseProtocolClasses();
    EXPECT_EQ(protocolClass(kGsPeLayout), nullptr);
    EXPECT_EQ(layoutPE(&grandChild), nullptr);
}

TEST_F(DbProtocolLinkageTest, ANameBoundToSomethingElseIsRefused)
{
    const WzRxDictionaryPtr pClasses = rxClassDictionary();
    ASSERT_TRUE(pClasses);
    WzRxVariantPtr pStranger = WzRxVariant::createObject();
    pClasses->putAt(WzString(u"WzDbBaseHatchPE"), pStranger.get());
    EXPECT_EQ(wztest::thrownCode([] { resolveProtocolClasses(); }), eNotThatKindOfClass);
    EXPECT_EQ(protocolClass(kGsPeHatch), nullptr);
    pClasses->remove(WzString(u"WzDbBaseHatchPE"));
    resolveProtocolClasses();
    EXPECT_EQ(protocolClass(kGsPeHatch), nullptr);
}

TEST_F(DbProtocolLinkageTest, ViewExtentsLeaveOutDrawablesOfAnotherLayoutRecord)
{
    GsRecordingModule::s_vectorViews = true;
    const WzSmartPtr<WzGsView> p = device->createView(nullptr, false);
    GsRecordingModule::s_vectorViews = false;
    WzSmartPtr<GsVectorView> view(dynamic_cast<GsVectorView*>(p.get()));
    ASSERT_TRUE(view);
    device->addView(view.get());
    device->onSize(WzGsDCRect{{0, 200}, {200, 0}});
    view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 100, 100);

    WzRxClass* pLayoutProtocol = addClass(u"WzDbBaseLayoutPE", WzRxObject::desc());
    WzRxClass* pLayoutClass = addClass(u"GsLinkLayout", WzRxObject::desc());
    const WzSmartPtr<LinkLayoutPE> pLayout = WzRxObjectImpl<LinkLayoutPE>::createObject();
    pLayout->record = WzDbObjectId(reinterpret_cast<WzDbStub*>(0x8800));
    pLayoutClass->addProtocolExtension(pLayoutProtocol, pLayout.get());
    resolveProtocolClasses();

    // A layout-like drawable far away, and a line near the origin.
    class LayoutDrawable : public GsTestDrawable
    {
    public:
        explicit LayoutDrawable(WzRxClass* pClass)
            : GsTestDrawable([](WzGiWorldDraw* pWd) {
                  const WzGePoint3d q[2] = {{500, 500, 0}, {900, 700, 0}};
                  pWd->geometry().polyline(2, q, nullptr, -1);
              }),
              m_pClass(pClass)
        {
        }
        WzRxClass* dynamicClass() const override { return m_pClass; }

    private:
        WzRxClass* m_pClass;
    };
    const WzGiDrawablePtr pFar(WzRxObjectImpl<LayoutDrawable>::createObject(pLayoutClass));
    const GsTestDrawablePtr line = makeTestDrawable([](WzGiWorldDraw* pWd) {
        const WzGePoint3d q[2] = {{-3, -4, 0}, {5, 6, 0}};
        pWd->geometry().polyline(2, q, nullptr, -1);
    });
    view->addDrawable(pFar.get(), nullptr);
    view->addDrawable(line.get(), nullptr);
    WzGeExtents3d e;
    ASSERT_TRUE(view->viewExtents(e));
    EXPECT_NEAR(e.maxPoint().x, 5, 1e-9);
    EXPECT_NEAR(e.minPoint().y, -4, 1e-9);
    ASSERT_EQ(view->drawables().size(), 2u);
    EXPECT_EQ(view->drawables()[0].transientDrawable.get(), pFar.get());
    // With the layout naming itself (no record) it counts.
    pLayout->record = WzDbObjectId();
    ASSERT_TRUE(view->viewExtents(e));
    EXPECT_NEAR(e.maxPoint().x, 900, 1e-9);
    view->eraseAllDrawables();
    pLayoutClass->removeProtocolExtension(pLayoutProtocol);
}

TEST_F(DbProtocolLinkageTest, DevicesCarryTheTransientManagerExtensionWhileTheModuleIsLoaded)
{
    const WzRxDictionaryPtr pClasses = rxClassDictionary();
    ASSERT_TRUE(pClasses);
    const WzRxObjectPtr pFound = pClasses->getAt(WzString(u"WzGiTransientManagerPE"));
    const auto* pProtocol = dynamic_cast<const WzRxClass*>(pFound.get());
    ASSERT_NE(pProtocol, nullptr);
    // Found on the device's class chain.
    WzRxObject* pExt = protocolExtension(device.get(), pProtocol);
    ASSERT_EQ(pExt, transientManagerExtension());
    auto* pPE = dynamic_cast<WzGiTransientManagerPE*>(pExt);
    ASSERT_NE(pPE, nullptr);
    // The device's own manager, pointing back at the device.
    WzRxObject* pManager = pPE->transientManager(device.get());
    ASSERT_NE(pManager, nullptr);
    EXPECT_EQ(pManager, device->transientManager());
    auto* pOwn = dynamic_cast<WzGsTransientManagerImpl*>(asTransientManager(pManager));
    ASSERT_NE(pOwn, nullptr);
    EXPECT_EQ(pOwn->device(), device.get());
    EXPECT_EQ(asDevice(device.get()), device.get());
    // Anything else is no device and has no manager; null stays null.
    WzRxVariantPtr pStranger = WzRxVariant::createObject();
    EXPECT_EQ(asDevice(pStranger.get()), nullptr);
    EXPECT_EQ(asDevice(nullptr), nullptr);
    EXPECT_EQ(pPE->transientManager(pStranger.get()), nullptr);
    EXPECT_EQ(asTransientManager(nullptr), nullptr);
    EXPECT_EQ(wztest::thrownCode([&] { asTransientManager(pStranger.get()); }), eNotThatKindOfClass);
    // A manager of another kind is refused and the device keeps its own.
    EXPECT_EQ(wztest::thrownCode([&] { pPE->setTransientManager(device.get(), pStranger.get()); }),
              eNotThatKindOfClass);
    EXPECT_EQ(device->transientManager(), pManager);
    EXPECT_FALSE(pPE->setTransientManager(pStranger.get(), pManager));
    const WzRxObjectPtr pOther(WzRxObjectImpl<WzGsTransientManagerImpl>::createObject(device.get()).get());
    EXPECT_TRUE(pPE->setTransientManager(device.get(), pOther.get()));
    EXPECT_EQ(device->transientManager(), pOther.get());
    // Detached with the module's un-initialisation, attached again by its start.
    unregisterTransientManagerExtension();
    EXPECT_EQ(protocolExtension(device.get(), pProtocol), nullptr);
    registerTransientManagerExtension();
    EXPECT_EQ(protocolExtension(device.get(), pProtocol), transientManagerExtension());
}
