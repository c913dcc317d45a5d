// The annotation scale a view's vectorizer answers: found through the
// viewport object's abstract-view extension and the scale object's
// annotation-scale extension; 1 whenever one link is missing or the scale
// is too small to invert.

#include <cmath>
#include <limits>

#include "database/dbcontext/WzDbBaseProtocolExtensions.h"
#include "database/dbcontext/WzDbViewRecordsViewportData.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "gs/vectorizer/VectorizerFixture.h"

using namespace gstest;

namespace
{
// A view protocol whose only answer that matters here is the scale (the
// named view's protocol answers the rest).
class ScaleViewPE : public WzDbAbstractViewportDataForDbViewTabRec
{
public:
    WzDbObjectId annotationScaleId(const WzRxObject*) const override { return scaleId; }
    WzDbObjectId scaleId;
};

class ScaleValuePE : public WzDbBaseAnnotationScalePE
{
public:
    bool scale(const WzRxObject*, double& out) const override
    {
        out = value;
        return answers;
    }
    double value = 1.0;
    bool answers = true;
};

// A drawable of a class registered for the test.
class ScaleObject : public GsTestDrawable
{
public:
    ScaleObject(WzRxClass* pClass, WzDbObjectId id) : GsTestDrawable(nullptr, id), m_pClass(pClass) {}
    WzRxClass* dynamicClass() const override { return m_pClass; }

private:
    WzRxClass* m_pClass;
};

WzDbObjectId scaleTestId(std::uintptr_t v)
{
    return WzDbObjectId(reinterpret_cast<WzDbStub*>(v));
}
}  // namespace

class AnnotationScaleTest : public VectorizerTest
{
protected:
    void TearDown() override
    {
        context.drawables.clear();
        releaseProtocolClasses();
        for (auto it = m_classes.rbegin(); it != m_classes.rend(); ++it) deleteRxClass(*it);
        m_classes.clear();
        resolveProtocolClasses();
        VectorizerTest::TearDown();
    }
    WzRxClass* addClass(const char16_t* name, WzRxClass* pParent)
    {
        m_classes.push_back(newRxClass(WzString(name), pParent));
        return m_classes.back();
    }
    std::vector<WzRxClass*> m_classes;
};

TEST_F(AnnotationScaleTest, TheViewportsScaleIsInverted)
{
    WzGsBaseVectorizer& v = *view;
    EXPECT_DOUBLE_EQ(v.annotationScaleFactor(), 1.0);  // no viewport object

    WzRxClass* pViewProtocol = addClass(u"WzAbstractViewPE", WzRxObject::desc());
    WzRxClass* pScaleProtocol = addClass(u"WzDbBaseAnnotationScalePE", WzRxObject::desc());
    WzRxClass* pViewportClass = addClass(u"GsScaleViewport", WzRxObject::desc());
    WzRxClass* pScaleClass = addClass(u"GsScaleObject", WzRxObject::desc());
    const WzSmartPtr<ScaleViewPE> pViewPE = WzRxObjectImpl<ScaleViewPE>::createObject();
    const WzSmartPtr<ScaleValuePE> pValuePE = WzRxObjectImpl<ScaleValuePE>::createObject();
    pViewportClass->addProtocolExtension(pViewProtocol, pViewPE.get());
    pScaleClass->addProtocolExtension(pScaleProtocol, pValuePE.get());
    resolveProtocolClasses();

    ViewClientInfo info;
    info.viewportObject = scaleTestId(0x6000);
    const WzSmartPtr<WzGsView> p = device->createView(&info, false);
    WzSmartPtr<GsVectorView> scaled(dynamic_cast<GsVectorView*>(p.get()));
    ASSERT_TRUE(scaled);
    scaled->beginViewPass();
    WzGsBaseVectorizer& sv = *scaled;
    const WzGiDrawablePtr pViewport(WzRxObjectImpl<ScaleObject>::createObject(pViewportClass, info.viewportObject));
    const WzGiDrawablePtr pScale(WzRxObjectImpl<ScaleObject>::createObject(pScaleClass, scaleTestId(0x6100)));
    context.drawables.emplace_back(info.viewportObject, pViewport);
    // The viewport names no scale yet.
    EXPECT_DOUBLE_EQ(sv.annotationScaleFactor(), 1.0);
    pViewPE->scaleId = scaleTestId(0x6100);
    EXPECT_DOUBLE_EQ(sv.annotationScaleFactor(), 1.0);  // the scale object does not open
    context.drawables.emplace_back(scaleTestId(0x6100), pScale);
    struct Case
    {
        double scale;
        bool answers;
        double factor;
    };
    const Case cases[] = {
        {4.0, true, 0.25},
        {0.02, true, 50.0},
        {-8.0, true, -0.125},
        {4.0, false, 1.0},
        {1e-11, true, 1.0},
        {0.0, true, 1.0},
        {std::numeric_limits<double>::quiet_NaN(), true, 1.0},
        {std::numeric_limits<double>::infinity(), true, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        pValuePE->value = c.scale;
        pValuePE->answers = c.answers;
        EXPECT_DOUBLE_EQ(sv.annotationScaleFactor(), c.factor);
        EXPECT_DOUBLE_EQ(sv.reservedScale21(), c.factor);
    }
    scaled->endViewPass();
    pViewportClass->removeProtocolExtension(pViewProtocol);
    pScaleClass->removeProtocolExtension(pScaleProtocol);
}
