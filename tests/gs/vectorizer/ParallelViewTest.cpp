// A view that can serve parallel passes: how many vectorizers the device
// lets it hand out, its own one first, then those of kept clones attached to
// it, each held by one user at a time in whatever order they come back.

#include "graphics/gs/vectorizer/WzGsBaseVectorizeView.h"
#include "gs/vectorizer/VectorizerFixture.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/values/WzVariant.h"

using namespace gstest;

class ParallelViewTest : public VectorizerTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        const WzSmartPtr<WzGsViewImpl> p = WzRxObjectImpl<WzGsBaseVectorizeViewMT, WzGsViewImpl>::createObject();
        mt = WzSmartPtr<WzGsBaseVectorizeViewMT>(dynamic_cast<WzGsBaseVectorizeViewMT*>(p.get()));
        ASSERT_TRUE(mt);
        mt->attachToDevice(device.get(), nullptr);
        device->addView(mt.get());
        mt->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 100, 100);
    }
    void TearDown() override
    {
        if (mt) device->eraseView(mt.get());
        mt = nullptr;
        VectorizerTest::TearDown();
    }
    void setMaxThreads(const WzRxObjectPtr& pValue)
    {
        const WzRxDictionaryPtr pProps = newRxDictionary();
        if (pValue) pProps->putAt(WzString(u"MaxRegenThreads"), pValue.get());
        device->props = pProps.get();
    }
    WzSmartPtr<WzGsBaseVectorizeViewMT> mt;
};

TEST_F(ParallelViewTest, TheDeviceDecidesHowManyVectorizersAViewHandsOut)
{
    const WzRxVariantPtr p3 = WzRxVariant::createObject();
    p3->setInt32(3);
    const WzRxVariantPtr pZero = WzRxVariant::createObject();
    pZero->setInt32(0);
    const WzRxVariantPtr pText = WzRxVariant::createObject();
    pText->setString(WzString(u"7"));
    struct Row
    {
        std::uint32_t options;
        WzRxObjectPtr value;
        bool withProps;
        std::uint32_t expected;
    };
    const Row rows[] = {
        {0, p3, true, 1},           // no multithreading asked: one
        {kGsOptionMtDisplay, p3, true, 1},
        {kGsOptionRequestMtServices, nullptr, false, 4},  // no properties: 4
        {kGsOptionRequestMtServices, nullptr, true, 4},   // no such property: 4
        {kGsOptionRequestMtServices, p3, true, 3},
        {kGsOptionRequestMtServices, pZero, true, 1},     // never fewer than one
        {kGsOptionRequestMtServices, pText, true, 4},     // not a number: as absent
    };
    for (const Row& r : rows)
    {
        device->setOptions(r.options);
        if (r.withProps)
            setMaxThreads(r.value);
        else
            device->props = nullptr;
        EXPECT_EQ(mt->vectorizerCount(), r.expected) << r.options;
    }
    device->setOptions(0);
    // The ready-made view always hands out one.
    EXPECT_EQ(view->vectorizerCount(), 1u);
}

TEST_F(ParallelViewTest, OwnVectorizerFirstThenKeptClonesEachHeldOnce)
{
    WzGsBaseVectorizer* a = mt->obtainVectorizer(false);
    EXPECT_EQ(a, static_cast<WzGsBaseVectorizer*>(mt.get()));
    WzGsBaseVectorizer* b = mt->obtainVectorizer(false);
    WzGsBaseVectorizer* c = mt->obtainVectorizer(true);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(b, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(mt->vectorizerPool().cloneCount(), 2u);
    // The clones' vectorizers draw the view they were cloned from.
    EXPECT_EQ(b->cacheView(), static_cast<WzGsViewImpl*>(mt.get()));
    EXPECT_EQ(c->cacheView(), static_cast<WzGsViewImpl*>(mt.get()));
    // Given back out of order: the next user gets the one free, not one held.
    mt->releaseVectorizer(b);
    WzGsBaseVectorizer* d = mt->obtainVectorizer(false);
    EXPECT_EQ(d, b);
    mt->releaseVectorizer(a);
    EXPECT_EQ(mt->obtainVectorizer(false), a);
    EXPECT_EQ(mt->vectorizerPool().heldCount(), 3u);
    for (WzGsBaseVectorizer* p : {a, c, d}) mt->releaseVectorizer(p);
    // Giving back what is not held changes nothing.
    mt->releaseVectorizer(c);
    EXPECT_EQ(mt->vectorizerPool().heldCount(), 0u);
    // Clones are kept for later passes.
    EXPECT_EQ(mt->obtainVectorizer(false), a);
    EXPECT_EQ(mt->obtainVectorizer(false), b);
    EXPECT_EQ(mt->vectorizerPool().cloneCount(), 2u);
    mt->releaseVectorizer(a);
    mt->releaseVectorizer(b);
}

TEST_F(ParallelViewTest, APassThroughTheViewDrawsItsDrawables)
{
    const GsTestDrawablePtr d = makeTestDrawable([](WzGiWorldDraw* pWd) {
        const WzGePoint3d p[2] = {{-10, 5, 0}, {20, -5, 0}};
        pWd->geometry().polyline(2, p, nullptr, -1);
    });
    mt->addDrawable(d.get(), nullptr);
    device->update();
    // Measured by the geometry pass (no display lists), drawn by the screen pass.
    EXPECT_EQ(d->draws, 2);
    const WzGeExtents3d e = mt->overlayExtents(0);
    ASSERT_TRUE(e.isValidExtents());
    EXPECT_NEAR(e.minPoint().x, -10, 1e-9);
    EXPECT_NEAR(e.maxPoint().y, 5, 1e-9);
    EXPECT_EQ(mt->vectorizerPool().heldCount(), 0u);
    mt->eraseAllDrawables();
}
