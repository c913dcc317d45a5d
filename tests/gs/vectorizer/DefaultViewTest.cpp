// The ready-made view registered under "WzGsViewImpl": one object, one
// count through every interface, its vectorizer attached to itself.

#include "gs/support/GsFixture.h"
#include "gs/support/GsVectorView.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizeView.h"

using namespace gstest;

class DefaultViewTest : public GsTest
{
};

TEST_F(DefaultViewTest, OneCountServesEveryInterface)
{
    WzRxClass* pClass = WzGsViewImpl::desc();
    ASSERT_NE(pClass, nullptr);
    WzRxObjectPtr pObject = pClass->createObject();
    ASSERT_TRUE(pObject);
    auto* pView = dynamic_cast<WzGsBaseViewVectorizer*>(pObject.get());
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pObject->referenceCount(), 1u);

    WzGiWorldGeometry* pGeometry = static_cast<WzGiWorldGeometry*>(pView);
    WzGiSubEntityTraits* pTraits = static_cast<WzGiSubEntityTraits*>(pView);
    WzGiWorldDraw* pDraw = static_cast<WzGiWorldDraw*>(pView);
    pGeometry->addReference();
    EXPECT_EQ(pObject->referenceCount(), 2u);
    EXPECT_EQ(pTraits->referenceCount(), 2u);
    pTraits->addReference();
    EXPECT_EQ(pDraw->referenceCount(), 3u);
    pDraw->releaseReference();
    pGeometry->releaseReference();
    EXPECT_EQ(pObject->referenceCount(), 1u);

    // Its vectorizer is attached to itself and handed out for every pass.
    EXPECT_EQ(pView->boundView(), static_cast<WzGsViewImpl*>(pView));
    EXPECT_EQ(pView->obtainVectorizer(true), static_cast<WzGsBaseVectorizer*>(pView));
    EXPECT_EQ(pView->vectorizerCount(), 1u);
}

TEST_F(DefaultViewTest, ReleasingTheLastReferenceDestroysViewAndVectorizerOnce)
{
    // A drawable held by the view goes when the view goes.
    int destroyed = 0;
    struct Counted : GsTestDrawable
    {
        explicit Counted(int& n) : GsTestDrawable(nullptr), count(n) {}
        ~Counted() override { ++count; }
        int& count;
    };
    WzGiDrawablePtr d(WzRxObjectImpl<Counted>::createObject(destroyed));
    WzRxObjectPtr pObject = WzGsViewImpl::desc()->createObject();
    auto* pView = dynamic_cast<WzGsViewImpl*>(pObject.get());
    ASSERT_NE(pView, nullptr);
    pView->addDrawable(d.get(), nullptr);
    d = nullptr;
    EXPECT_EQ(destroyed, 0);
    // The last reference goes through a secondary interface.
    WzGiWorldGeometry* pGeometry = static_cast<WzGiWorldGeometry*>(dynamic_cast<WzGsBaseViewVectorizer*>(pView));
    pGeometry->addReference();
    pObject = nullptr;
    EXPECT_EQ(destroyed, 0);
    pGeometry->releaseReference();
    EXPECT_EQ(destroyed, 1);
}
