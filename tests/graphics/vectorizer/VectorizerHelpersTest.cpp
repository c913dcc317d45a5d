// What the graphics system asks of the vectorizer beside drawing: material
// traits handed over per material, counted by-block save states, and layer
// traits taken again as one view sees them.

#include "VectorizerFixture.h"

#include "gi/WzGiViewport.h"
#include "graphics/vectorizer/WzGiLayerTraitsTaker.h"

namespace vect_test
{
TEST_F(VectorizerTest, MaterialTraitsAreCopiedOnlyForANewMaterialOrWhenForced)
{
    struct Row
    {
        int material;  // -1: no id
        std::uint32_t flags;
        bool force;
        std::uint32_t expected;
    };
    const Row rows[] = {
        {1, 0x10, false, 0x10},  // first
        {1, 0x20, false, 0x10},  // the same material again: kept
        {1, 0x30, true, 0x30},   // forced
        {2, 0x40, false, 0x40},  // another material
        {-1, 0x50, false, 0x50}, // no id: always copied
        {-1, 0x60, false, 0x60},
        {2, 0x70, false, 0x70},  // the last one handed over had no id
        {2, 0x80, false, 0x70},
    };
    for (const Row& row : rows)
    {
        WzGiMaterialTraitsData data;
        data.m_flags = row.flags;
        const WzDbObjectId m = row.material < 0 ? WzDbObjectId() : id(row.material);
        data.m_materialId = m;
        vect->setMaterialTraits(m, data, row.force);
        EXPECT_EQ(vect->materialTraits().m_flags, row.expected) << row.material << " " << row.flags;
    }
    // A new view starts with default traits and no last material.
    vect->endViewVectorization();
    vect->beginViewVectorization();
    EXPECT_EQ(vect->materialTraits().m_flags, 0u);
    WzGiMaterialTraitsData data;
    data.m_flags = 0x90;
    vect->setMaterialTraits(id(2), data, false);
    EXPECT_EQ(vect->materialTraits().m_flags, 0x90u);
}

TEST_F(VectorizerTest, CountedByBlockSaveStatesPutTheTraitsBackWhenReleased)
{
    layer(1, "L1");
    vect->setLayer(id(1));
    vect->setColor(3);
    vect->setLineWeight(50);
    ASSERT_EQ(vect->byBlockTraits(), nullptr);
    {
        WzSmartPtr<WzGiByBlockSaveState> pOuter = WzGiByBlockSaveState::create(*vect);
        EXPECT_EQ(pOuter->referenceCount(), 1u);
        EXPECT_EQ(vect->byBlockTraits(), &pOuter->byBlockTraits());
        EXPECT_EQ(pOuter->previousByBlock(), nullptr);
        EXPECT_EQ(pOuter->byBlockTraits().m_lineWeight, 50);
        // The contents change the traits; a state on the stack nests inside.
        vect->setColor(5);
        vect->setLineWeight(13);
        {
            WzStaticRxObject<WzGiByBlockSaveState> inner(*vect);
            EXPECT_EQ(inner.previousByBlock(), &pOuter->byBlockTraits());
            EXPECT_EQ(vect->byBlockTraits(), &inner.byBlockTraits());
            EXPECT_EQ(inner.byBlockTraits().m_lineWeight, 13);
            vect->setLineWeight(70);
        }
        EXPECT_EQ(vect->byBlockTraits(), &pOuter->byBlockTraits());
        EXPECT_EQ(vect->lineWeight(), 13);
        // A second holder keeps it alive.
        WzSmartPtr<WzGiByBlockSaveState> pHeld = pOuter;
        pOuter = WzSmartPtr<WzGiByBlockSaveState>();
        EXPECT_EQ(vect->byBlockTraits(), &pHeld->byBlockTraits());
    }
    EXPECT_EQ(vect->byBlockTraits(), nullptr);
    EXPECT_EQ(vect->lineWeight(), 50);
    EXPECT_EQ(vect->color(), 3);
    EXPECT_EQ(vect->layer(), id(1));
}

// Counted states released in the order of their making rather than the
// reverse: the later one stays in force, and when it goes the traits are
// those before both; nothing points into a released state.
TEST_F(VectorizerTest, CountedByBlockSaveStatesReleasedOutOfOrderLeaveNothingDangling)
{
    vect->setColor(3);
    vect->setLineWeight(50);
    {
        WzSmartPtr<WzGiByBlockSaveState> pFirst = WzGiByBlockSaveState::create(*vect);
        vect->setLineWeight(13);
        WzSmartPtr<WzGiByBlockSaveState> pSecond = WzGiByBlockSaveState::create(*vect);
        vect->setLineWeight(70);
        WzSmartPtr<WzGiByBlockSaveState> pThird = WzGiByBlockSaveState::create(*vect);
        vect->setLineWeight(90);
        // The middle one first, then the first.
        pSecond = WzSmartPtr<WzGiByBlockSaveState>();
        EXPECT_EQ(vect->byBlockTraits(), &pThird->byBlockTraits());
        EXPECT_EQ(pThird->previousByBlock(), &pFirst->byBlockTraits());
        EXPECT_EQ(vect->lineWeight(), 90);
        pFirst = WzSmartPtr<WzGiByBlockSaveState>();
        EXPECT_EQ(vect->byBlockTraits(), &pThird->byBlockTraits());
        EXPECT_EQ(pThird->previousByBlock(), nullptr);
        EXPECT_EQ(pThird->byBlockTraits().m_lineWeight, 70);
        // A state on the stack still nests inside the one left.
        {
            WzStaticRxObject<WzGiByBlockSaveState> inner(*vect);
            EXPECT_EQ(inner.previousByBlock(), &pThird->byBlockTraits());
            vect->setLineWeight(5);
        }
        EXPECT_EQ(vect->lineWeight(), 90);
    }
    EXPECT_EQ(vect->byBlockTraits(), nullptr);
    EXPECT_EQ(vect->lineWeight(), 50);
    EXPECT_EQ(vect->color(), 3);
}

// Two hundred nested counted states released in a shuffled order: after
// each release the latest live one is in force and each live one's
// previous traits are those of the live one below it.
TEST_F(VectorizerTest, DeeplyNestedCountedSaveStatesReleasedInAnyOrder)
{
    vect->setLineWeight(1);
    constexpr int kStates = 200;
    std::vector<WzSmartPtr<WzGiByBlockSaveState>> states;
    for (int i = 0; i < kStates; ++i)
    {
        states.push_back(WzGiByBlockSaveState::create(*vect));
        vect->setLineWeight(1000 + i);
    }
    std::vector<int> order(kStates);
    for (int i = 0; i < kStates; ++i)
        order[std::size_t(i)] = int((std::uint64_t(i) * 7919u) % kStates);
    for (int released = 0; released < kStates; ++released)
    {
        states[std::size_t(order[std::size_t(released)])] = WzSmartPtr<WzGiByBlockSaveState>();
        const WzGiSubEntityTraitsData* pBelow = nullptr;
        WzGiByBlockSaveState* pTop = nullptr;
        for (const auto& p : states)
        {
            if (!p) continue;
            ASSERT_EQ(p->previousByBlock(), pBelow) << released;
            pBelow = &p->byBlockTraits();
            pTop = p.get();
        }
        ASSERT_EQ(vect->byBlockTraits(), pTop ? &pTop->byBlockTraits() : nullptr) << released;
    }
    EXPECT_EQ(vect->lineWeight(), 1);
}

// A counted state may outlive the vectorizer it saved: releasing it then
// touches nothing.
TEST_F(VectorizerTest, CountedByBlockSaveStateOutlivingItsVectorizerIsReleasedSafely)
{
    auto pOther = std::make_unique<WzGiBaseVectorizer>();
    WzSmartPtr<WzGiByBlockSaveState> pOuter = WzGiByBlockSaveState::create(*pOther);
    WzSmartPtr<WzGiByBlockSaveState> pInner = WzGiByBlockSaveState::create(*pOther);
    EXPECT_EQ(pInner->previousByBlock(), &pOuter->byBlockTraits());
    pInner->byBlockTraits().m_lineWeight = 25;
    pOther.reset();
    pOuter = WzSmartPtr<WzGiByBlockSaveState>();
    EXPECT_EQ(pInner->previousByBlock(), nullptr);
    EXPECT_EQ(pInner->byBlockTraits().m_lineWeight, 25);
    pInner = WzSmartPtr<WzGiByBlockSaveState>();
}

// A viewport numbered as asked.
class NumberedViewport : public WzGiDummyViewport
{
public:
    explicit NumberedViewport(std::int32_t n) : number(n) {}
    void addReference() override {}
    void releaseReference() override {}
    std::int32_t viewportNumber() const override { return number; }
    std::int32_t number;
};

// A layer whose colour depends on the viewport it is drawn for.
struct PerViewLayer : public FakeLayer
{
    bool subWorldDraw(WzGiWorldDraw*) override { return false; }
    void subViewportDraw(WzGiViewportDraw* pVd) override
    {
        auto* p = dynamic_cast<WzGiLayerTraits*>(&pVd->subEntityTraits());
        if (p) p->setColor(WzCmEntityColor(std::uint32_t(0xC3000000u + 10 + pVd->viewport().viewportNumber())));
    }
};

TEST_F(VectorizerTest, TakerBoundToAViewTakesTheTraitsThatViewGives)
{
    WzStaticRxObject<PerViewLayer> layerRecord;
    layerRecord.layerId = id(3);
    layerRecord.name = "L3";
    const std::int32_t servedNumber = vect->viewport().viewportNumber();
    auto take = [&](WzGiLayerTraitsTaker& taker) {
        taker.setServed(vect.get());
        taker.data().m_flags = layerRecord.setAttributes(&taker);
        if (!layerRecord.worldDraw(&taker.worldDraw())) layerRecord.viewportDraw(&taker.viewportDraw());
        return taker.data();
    };
    WzGiLayerTraitsTaker plain;
    EXPECT_EQ(take(plain).m_color.color(), 0xC3000000u + std::uint32_t(10 + servedNumber));
    for (std::int32_t n : {0, 2, 7})
    {
        WzStaticRxObject<NumberedViewport> viewport(n);
        WzGiLayerTraitsTakerView taker(viewport);
        EXPECT_EQ(&taker.viewportDraw().viewport(), static_cast<WzGiViewport*>(&viewport));
        const WzGiLayerTraitsData data = take(taker);
        EXPECT_EQ(data.m_color.color(), 0xC3000000u + std::uint32_t(10 + n)) << n;
        // Everything else as the plain taker takes it.
        EXPECT_EQ(data.m_flags, plain.data().m_flags);
        EXPECT_EQ(data.m_lineweight, plain.data().m_lineweight);
    }
}
}  // namespace vect_test
