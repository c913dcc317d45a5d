// Light nodes: traits taken through the recorder of the light's kind, the
// owner and path of a light met inside an entity (a block reference), one
// record per view for viewport-dependent lights, and the container handing
// the lights that are on to a shaded view.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "gi/WzGiRenderTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsLightNode.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/persist/WzGsFilerV100Impl.h"
#include "graphics/gs/persist/WzGsLightData.h"
#include "gs/support/GsHookedEntryFixture.h"
#include "support/WzTestSupport.h"

namespace gstest
{
namespace
{
// A light of a drawable type (or, of type 0, a drawable that draws its
// children under a placement, as a block reference does).
class LnDrawable : public WzGiDrawable
{
public:
    explicit LnDrawable(std::int32_t kind, WzDbObjectId id = WzDbObjectId()) : type(kind), m_id(id) {}
    ~LnDrawable() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return !m_id.isNull(); }
    WzDbObjectId id() const override { return m_id; }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    DrawableType drawableType() const override { return DrawableType(type); }
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override
    {
        if (auto* p = dynamic_cast<WzGiStandardLightTraits*>(pTraits))
        {
            p->setOn(on);
            p->setIntensity(intensity);
        }
        if (auto* p = dynamic_cast<WzGiSpotLightTraits*>(pTraits))
        {
            p->setPosition(position);
            p->setTargetLocation(position + WzGeVector3d(0, 0, -1));
        }
        if (auto* p = dynamic_cast<WzGiPointLightTraits*>(pTraits)) p->setPosition(position);
        if (auto* p = dynamic_cast<WzGiDistantLightTraits*>(pTraits))
            p->setLightDirection(position - WzGePoint3d::kOrigin);
        if (auto* p = dynamic_cast<WzGiLightTraitsVpDep*>(pTraits))
        {
            p->setViewportFlag(p->viewportIndex() == onlyInViewport);
            p->setViewportValue(dimming);
        }
        return kDrawableIsAnEntity | (perViewport ? 0x8000u : 0u);
    }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        if (children.empty()) return true;
        pWd->geometry().pushModelTransform(placement);
        for (WzGiDrawable* p : children) pWd->geometry().draw(p);
        pWd->geometry().popModelTransform();
        return true;
    }

    std::int32_t type;
    bool on = true;
    double intensity = 5.4;
    WzGePoint3d position{1, 2, 3};
    bool perViewport = false;
    std::int32_t onlyInViewport = 0;
    double dimming = 0.0;
    std::vector<WzGiDrawable*> children;
    WzGeMatrix3d placement;
    WzGsCache* node = nullptr;

private:
    WzDbObjectId m_id;
};
using LnDrawablePtr = WzSmartPtr<LnDrawable>;

LnDrawablePtr lnMake(std::int32_t type, WzDbObjectId id = WzDbObjectId())
{
    return LnDrawablePtr(WzRxObjectImpl<LnDrawable>::createObject(type, id));
}

class LightNodeTest : public GsHookedEntryTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        entry = lnMake(0);
        setUpHooked(entry.get(), 2, 0x90);
        light = lnMake(3, ids[0]);
        context.drawables.emplace_back(ids[0], WzGiDrawablePtr(light.get()));
    }
    // A drawable placing the light by a translation, with an entity node.
    LnDrawablePtr reference(double dx)
    {
        LnDrawablePtr p = lnMake(0);
        p->children = {light.get()};
        p->placement = WzGeMatrix3d::translation({dx, 0, 0});
        model->createNode(WzGsBaseModel::kEntityNode, p.get(), true);
        return p;
    }
    static WzGsEntityNode* nodeOf(const LnDrawable& d) { return static_cast<WzGsEntityNode*>(WzGsNode::cast(d.node)); }
    const std::vector<WzGsLightNode*>& lights()
    {
        static const std::vector<WzGsLightNode*> none;
        const WzGsContainerNode::VpData* p = container->getVpData(0, false);
        return p ? p->lights : none;
    }

    LnDrawablePtr light, entry;
};

TEST_F(LightNodeTest, ASpotLightInsideAReferenceBelongsToItsNodeAlongOnePair)
{
    const LnDrawablePtr first = reference(10), second = reference(-20);
    WzGsEntityNode* pFirst = nodeOf(*first);
    ASSERT_NE(pFirst, nullptr);
    updateWith([&](WzGsUpdateContext& c) {
        vect(c).draw(first.get());
        vect(c).draw(first.get());
    });
    ASSERT_EQ(lights().size(), 1u);
    const WzGsLightNode* pLight = lights()[0];
    EXPECT_EQ(pLight->owner(), pFirst);
    const std::vector<std::uint64_t> onePair = {1, std::uint64_t(reinterpret_cast<std::uintptr_t>(ids[0].stub()))};
    EXPECT_EQ(pLight->path(), onePair);
    EXPECT_EQ(pLight->transform(), WzGeMatrix3d::translation({10, 0, 0}));
    EXPECT_TRUE(pFirst->secondFlags() & WzGsEntityNode::kOwnsLights);
    ASSERT_NE(pLight->traits(), nullptr);
    EXPECT_EQ(pLight->traits()->index(), 2u);
    EXPECT_EQ(pLight->takeCount(), 1u);
    // The light's own node slot is left alone.
    EXPECT_EQ(light->node, nullptr);

    // Met again along the same path: the same node; under another
    // reference: a second one.
    updateWith([&](WzGsUpdateContext& c) {
        vect(c).draw(first.get());
        vect(c).draw(second.get());
    });
    ASSERT_EQ(lights().size(), 2u);
    EXPECT_EQ(lights()[0], pLight);
    EXPECT_EQ(lights()[1]->owner(), nodeOf(*second));

    // The owner invalidated in its container takes its lights along.
    pFirst->invalidate(container.get(), nullptr, 0);
    ASSERT_EQ(lights().size(), 1u);
    EXPECT_EQ(lights()[0]->owner(), nodeOf(*second));
    EXPECT_FALSE(pFirst->secondFlags() & WzGsEntityNode::kOwnsLights);
}

TEST_F(LightNodeTest, AShadedViewGetsTheLightsThatAreOnAtTheirPlaces)
{
    const LnDrawablePtr first = reference(10), second = reference(-20);
    updateWith([&](WzGsUpdateContext& c) {
        vect(c).draw(first.get());
        vect(c).draw(second.get());
    });
    ASSERT_EQ(lights().size(), 2u);
    view->lightCalls.clear();
    container->setupLights(*view);
    EXPECT_TRUE(view->lightCalls.empty()) << "not shaded";
    view->setMode(WzGsView::kFlatShaded);
    container->setupLights(*view);
    ASSERT_EQ(view->lightCalls.size(), 2u);
    EXPECT_EQ(view->lightCalls[0].kind, 3);
    EXPECT_TRUE(view->lightCalls[0].at.isEqualTo(WzGePoint3d(11, 2, 3)));
    EXPECT_TRUE(view->lightCalls[1].at.isEqualTo(WzGePoint3d(-19, 2, 3)));
    EXPECT_DOUBLE_EQ(view->lightCalls[1].intensity, 5.4);

    // Switched off: taken again on invalidation, then left out.
    light->on = false;
    model->invalidate(2);
    view->lightCalls.clear();
    view->setMode(WzGsView::kFlatShaded);
    container->setupLights(*view);
    EXPECT_TRUE(view->lightCalls.empty());
    ASSERT_EQ(lights().size(), 2u);

    // No light any more (its traits cannot be taken again): dropped, and
    // the owners no longer own lights.
    light->on = true;
    light->type = 0;
    model->invalidate(2);
    view->setMode(WzGsView::kFlatShaded);
    container->setupLights(*view);
    EXPECT_TRUE(view->lightCalls.empty());
    EXPECT_TRUE(lights().empty());
    EXPECT_FALSE(nodeOf(*first)->secondFlags() & WzGsEntityNode::kOwnsLights);
    EXPECT_FALSE(nodeOf(*second)->secondFlags() & WzGsEntityNode::kOwnsLights);
    view->setMode(WzGsView::k2DOptimized);
}

TEST_F(LightNodeTest, AViewportDependentLightKeepsOneRecordPerView)
{
    const LnDrawablePtr spot = lnMake(3);
    spot->perViewport = true;
    spot->dimming = 0.25;
    const WzSmartPtr<GsVectorView> other = addVectorView();
    ASSERT_TRUE(other);
    ASSERT_NE(other->localIndex(), view->localIndex());
    spot->onlyInViewport = std::int32_t(view->localIndex());
    auto* pNode = static_cast<WzGsLightNode*>(model->createNode(WzGsBaseModel::kLightNode, spot.get(), true));
    EXPECT_TRUE(pNode->viewDependent());
    pNode->refreshViewTraits(view.get());
    pNode->refreshViewTraits(other.get());
    EXPECT_EQ(pNode->viewTraitsCount(), 2u);
    const WzGiLightTraitsData& here = wzGsLightCommon(*pNode->traitsFor(view->localIndex()));
    const WzGiLightTraitsData& there = wzGsLightCommon(*pNode->traitsFor(other->localIndex()));
    EXPECT_TRUE(here.m_isOn);
    EXPECT_FALSE(there.m_isOn);
    EXPECT_DOUBLE_EQ(here.m_intensity, 0.75 * 5.4);
    // A view without a record reads the light's own.
    EXPECT_DOUBLE_EQ(wzGsLightCommon(*pNode->traitsFor(77)).m_intensity, 5.4);

    // Invalidation takes the traits again at once and the records go.
    spot->intensity = 2.0;
    pNode->invalidate(nullptr, nullptr, 0);
    EXPECT_EQ(pNode->takeCount(), 2u);
    EXPECT_EQ(pNode->viewTraitsCount(), 0u);
    pNode->refreshViewTraits(view.get());
    EXPECT_DOUBLE_EQ(wzGsLightCommon(*pNode->traitsFor(view->localIndex())).m_intensity, 1.5);
    device->eraseView(other.get());
}

TEST_F(LightNodeTest, AViewportDependentLightMetInsideAReferenceFollowsEveryShadedView)
{
    // On only in the second view, dimmed there by a quarter; the records are
    // shared, so both views display the one light node made in the first.
    const WzSmartPtr<GsVectorView> other = addVectorView();
    ASSERT_TRUE(other);
    light->perViewport = true;
    light->dimming = 0.25;
    light->onlyInViewport = std::int32_t(other->localIndex());
    const LnDrawablePtr first = reference(10);
    updateWith([&](WzGsUpdateContext& c) { vect(c).draw(first.get()); });
    ASSERT_EQ(lights().size(), 1u);
    view->setMode(WzGsView::kFlatShaded);
    other->setMode(WzGsView::kFlatShaded);
    view->lightCalls.clear();
    container->setupLights(*view);
    EXPECT_TRUE(view->lightCalls.empty());
    container->setupLights(*other);
    ASSERT_EQ(other->lightCalls.size(), 1u);
    EXPECT_DOUBLE_EQ(other->lightCalls[0].intensity, 0.75 * 5.4);
    EXPECT_EQ(lights()[0]->viewTraitsCount(), 2u);
    view->setMode(WzGsView::k2DOptimized);
    device->eraseView(other.get());
}

TEST_F(LightNodeTest, KindsAreTakenByTheirRecordersAndOthersAreRefused)
{
    const std::int32_t kinds[] = {1, 2, 3, 10};
    for (std::size_t k = 0; k < 4; ++k)
    {
        const LnDrawablePtr d = lnMake(kinds[k]);
        auto* pNode = static_cast<WzGsLightNode*>(model->createNode(WzGsBaseModel::kLightNode, d.get(), true));
        ASSERT_NE(pNode->traits(), nullptr) << kinds[k];
        EXPECT_EQ(pNode->traits()->index(), k);
        EXPECT_EQ(wzGsLightCommon(*pNode->traits()).m_drawableType, kinds[k]);
        EXPECT_TRUE(pNode->isLight());
        EXPECT_EQ(d->node, pNode);
        // Stops being a light: kept without traits, no throw out of
        // invalidation; asked directly, 5.
        d->type = 7;
        pNode->invalidate(nullptr, nullptr, 0);
        EXPECT_EQ(pNode->traits(), nullptr);
        EXPECT_EQ(wztest::thrownCode([&] { pNode->takeTraits(); }), eInvalidInput);
        model->detachNode(pNode);
    }
    // A drawable of no light kind gets no light node, and no node at all.
    const LnDrawablePtr plain = lnMake(5);
    EXPECT_EQ(wztest::thrownCode([&] { model->createNode(WzGsBaseModel::kLightNode, plain.get(), true); }),
              eInvalidInput);
    EXPECT_EQ(plain->node, nullptr);
    // A light asked of the model gets a light node.
    WzGsNode* pMade = model->nodeForDrawable(light.get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_TRUE(static_cast<WzGsEntityNode*>(pMade)->isLight());
}
TEST_F(LightNodeTest, AChildLightIsListedOnceAndLeavesTheListsWhenErased)
{
    // Listed as a child of the container (not met inside another drawable).
    container->addChildNode(light.get(), view.get(), false);
    container->addChildNode(light.get(), view.get(), false);
    ASSERT_EQ(lights().size(), 1u);
    WzGsLightNode* pLight = lights()[0];
    EXPECT_EQ(WzGsNode::cast(light->node), static_cast<WzGsNode*>(pLight));
    EXPECT_EQ(pLight->owner(), nullptr);
    EXPECT_TRUE(pLight->path().empty());
    // Emptying the lists unlists it without deleting it.
    container->removeLights(nullptr, -1);
    EXPECT_TRUE(lights().empty());
    EXPECT_TRUE(model->listsNode(pLight));
    container->invalidate(nullptr, nullptr, 0);
    container->addChildNode(light.get(), view.get(), false);
    ASSERT_EQ(lights().size(), 1u);
    // Erased: the lights keep no deleted node.
    container->setFlagBits(WzGsContainerNode::kAllValid, true);
    model->onErased(light.get(), entry.get());
    EXPECT_TRUE(lights().empty());
    EXPECT_EQ(light->node, nullptr);
    view->setMode(WzGsView::kFlatShaded);
    container->setupLights(*view);
    view->setMode(WzGsView::k2DOptimized);
}
TEST_F(LightNodeTest, DestroyingTheContainerDropsItsLightsBeforeItsChildren)
{
    // A light child and a light met inside a child reference.
    const LnDrawablePtr child = lnMake(1);
    const LnDrawablePtr inside = reference(5);
    container->addChildNode(child.get(), view.get(), false);
    container->addChildNode(inside.get(), view.get(), false);
    updateWith([&](WzGsUpdateContext& c) { vect(c).draw(inside.get()); });
    ASSERT_EQ(lights().size(), 2u);
    container->destroy();
    EXPECT_TRUE(lights().empty());
    EXPECT_EQ(child->node, nullptr);
    EXPECT_EQ(inside->node, nullptr);
}
}  // namespace
}  // namespace gstest

namespace gstest
{
namespace
{
std::vector<std::uint8_t> lnStreamBytes(WzStreamBuf& s)
{
    std::vector<std::uint8_t> b(std::size_t(s.size()));
    s.rewind();
    if (!b.empty()) s.readBytes(b.data(), std::uint32_t(b.size()));
    return b;
}
WzStreamBufPtr lnStreamOf(const std::vector<std::uint8_t>& b)
{
    const WzMemoryStreamPtr s = newMemoryStream();
    s->writeBytes(b.data(), std::uint32_t(b.size()));
    s->rewind();
    return WzStreamBufPtr(s.get());
}
}  // namespace

// Every kind's record with values away from its defaults comes back whole.
TEST(LightDataStateTest, EveryKindRoundTripsThroughTheCacheStream)
{
    WzGiWebLightTraitsData web;
    web.m_webFileName = WzString(u"lamp.ies");
    web.m_webRotation = WzGeVector3d(0.1, -0.2, 0.3);
    web.m_webCode1 = 7;
    web.m_position = WzGePoint3d(-4, 5, 6);
    web.m_attenuation.m_useLimits = true;
    web.m_attenuation.m_endLimit = 42;
    WzGiSpotLightTraitsData spot;
    spot.m_hotspot = 0.4, spot.m_falloff = 0.7;
    spot.m_targetLocation = WzGePoint3d(1, 1, -9);
    spot.m_shadowParameters.m_mapSize = 1024;
    spot.m_shadowParameters.m_extra[1] = 0x0123456789ABCDEFull;
    WzGiDistantLightTraitsData distant;
    distant.m_lightDirection = WzGeVector3d(0.3, 0.4, -0.866);
    distant.m_isSunlight = true;
    distant.m_lampColor.m_green = 0.5;
    WzGiPointLightTraitsData point;
    point.m_isOn = true;
    point.m_intensity = 3.25;
    point.m_hasTarget = true;
    const WzGsLightRecord records[] = {web, spot, distant, point};
    for (const WzGsLightRecord& r : records)
    {
        SCOPED_TRACE(wzGsLightTypeCode(r));
        const WzMemoryStreamPtr s = newMemoryStream();
        WzGsFilerV100Impl w;
        ASSERT_TRUE(w.setStream(s.get(), true));
        saveLightData(w, r);
        WzGsFilerV100Impl rd;
        ASSERT_TRUE(rd.setStream(lnStreamOf(lnStreamBytes(*s)).get(), false));
        WzGsLightRecord back = loadLightData(rd, wzGsLightTypeCode(r));
        EXPECT_EQ(back.index(), r.index());
        EXPECT_EQ(wzGsLightCommon(back).m_drawableType, wzGsLightTypeCode(r));
        // The type code is not part of the record: compare with it set.
        WzGsLightRecord expected = r;
        wzGsLightCommon(expected).m_drawableType = wzGsLightTypeCode(r);
        const auto same = [](const auto& a, const auto& b) {
            if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::decay_t<decltype(b)>>)
                return a.m_shadowParameters == b.m_shadowParameters && a.m_isOn == b.m_isOn &&
                       a.m_intensity == b.m_intensity;
            return false;
        };
        EXPECT_TRUE(std::visit(same, back, expected));
        if (const auto* pw = std::get_if<WzGiWebLightTraitsData>(&back))
        {
            EXPECT_EQ(pw->m_webFileName, web.m_webFileName);
            EXPECT_EQ(pw->m_webCode1, 7);
            EXPECT_EQ(pw->m_attenuation, web.m_attenuation);
            EXPECT_TRUE(pw->m_position.isEqualTo(web.m_position));
        }
        if (const auto* ps = std::get_if<WzGiSpotLightTraitsData>(&back))
        {
            EXPECT_EQ(ps->m_falloff, 0.7);
            EXPECT_TRUE(ps->m_targetLocation.isEqualTo(spot.m_targetLocation));
        }
        if (const auto* pd = std::get_if<WzGiDistantLightTraitsData>(&back))
        {
            EXPECT_TRUE(pd->m_lightDirection.isEqualTo(distant.m_lightDirection));
            EXPECT_EQ(pd->m_lampColor, distant.m_lampColor);
        }
    }
    // A shadow map size that is no power of two from 64 to 4096 keeps the
    // default; an unknown kind is refused.
    WzGiPointLightTraitsData odd;
    odd.m_shadowParameters.m_mapSize = 100;
    const WzMemoryStreamPtr s = newMemoryStream();
    WzGsFilerV100Impl w;
    ASSERT_TRUE(w.setStream(s.get(), true));
    saveLightData(w, WzGsLightRecord(odd));
    WzGsFilerV100Impl rd;
    ASSERT_TRUE(rd.setStream(lnStreamOf(lnStreamBytes(*s)).get(), false));
    EXPECT_EQ(wzGsLightCommon(loadLightData(rd, 2)).m_shadowParameters.m_mapSize, 256);
    EXPECT_EQ(wztest::thrownCode([&] { loadLightData(rd, 4); }), eInvalidInput);
}

TEST_F(LightNodeTest, ALightNodeSavesItsRecordsAndADamagedStreamLeavesTheNodeAsItWas)
{
    const LnDrawablePtr spot = lnMake(3);
    spot->perViewport = true;
    spot->dimming = 0.25;
    spot->onlyInViewport = std::int32_t(view->localIndex());
    auto* pNode = static_cast<WzGsLightNode*>(model->createNode(WzGsBaseModel::kLightNode, spot.get(), true));
    pNode->refreshViewTraits(view.get());
    ASSERT_EQ(pNode->viewTraitsCount(), 1u);
    const WzMemoryStreamPtr s = newMemoryStream();
    WzGsFilerV100Impl w;
    ASSERT_TRUE(w.setStream(s.get(), true));
    ASSERT_TRUE(pNode->saveState(&w, nullptr));
    const std::vector<std::uint8_t> bytes = lnStreamBytes(*s);

    // Into the node of another light of the same kind, at another place.
    const LnDrawablePtr other = lnMake(3);
    other->intensity = 1.0;
    other->position = WzGePoint3d(-7, 0, 0);
    auto* pOther = static_cast<WzGsLightNode*>(model->createNode(WzGsBaseModel::kLightNode, other.get(), true));
    WzGsFilerV100Impl rd;
    ASSERT_TRUE(rd.setStream(lnStreamOf(bytes).get(), false));
    ASSERT_TRUE(pOther->loadState(&rd, nullptr));
    EXPECT_TRUE(pOther->viewDependent());
    ASSERT_EQ(pOther->viewTraitsCount(), 1u);
    ASSERT_NE(pOther->traits(), nullptr);
    EXPECT_DOUBLE_EQ(wzGsLightCommon(*pOther->traits()).m_intensity, 5.4);
    EXPECT_DOUBLE_EQ(wzGsLightCommon(*pOther->traitsFor(view->localIndex())).m_intensity, 0.75 * 5.4);
    EXPECT_TRUE(std::get<WzGiSpotLightTraitsData>(*pOther->traits()).m_position.isEqualTo(WzGePoint3d(1, 2, 3)));

    // Cut short or with a non-finite intensity: refused, nothing taken.
    const LnDrawablePtr third = lnMake(3);
    auto* pThird = static_cast<WzGsLightNode*>(model->createNode(WzGsBaseModel::kLightNode, third.get(), true));
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 9);
    std::vector<std::uint8_t> nan = bytes;
    // After the header (20), the transform (128), the record flag (1), the
    // type code (4) and the on flag (1): the intensity.
    const double bad = std::nan("");
    std::memcpy(&nan[20 + 128 + 1 + 4 + 1], &bad, 8);
    for (const auto* b : {&cut, &nan})
    {
        WzGsFilerV100Impl r2;
        ASSERT_TRUE(r2.setStream(lnStreamOf(*b).get(), false));
        EXPECT_EQ(wztest::thrownCode([&] { pThird->loadState(&r2, nullptr); }), eInvalidInput);
        EXPECT_DOUBLE_EQ(wzGsLightCommon(*pThird->traits()).m_intensity, 5.4);
        EXPECT_EQ(pThird->viewTraitsCount(), 0u);
        EXPECT_FALSE(pThird->viewDependent());
    }
}
}  // namespace gstest
