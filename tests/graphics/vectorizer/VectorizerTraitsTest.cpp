// Effective traits of hand-made drawables: layers off, frozen and not
// plotted, by-block values at the top and inside block references, layer
// "0" inside a block, by-layer values and the external-reference override.

#include "VectorizerFixture.h"

#include <cmath>
#include <cstring>

#include "runtime/errors/WzError.h"

namespace vect_test
{
struct TraitsCase
{
    const char* name;
    // Layer 1 is "L1" (colour 1, lineweight 35), layer 2 "0", layer 3 "Defpoints", layer 4 "L4" (colour 5).
    bool l1Off, l1Frozen, plotting, overrideXref;
    std::uint32_t drawingFlags;
    int entityLayer;
    std::uint16_t entityColor;
    std::int32_t entityWeight;
    // 0 top level; otherwise the block reference's layer (colour 3, lineweight 50, flags 0x5 or 0x2005).
    int blockLayer;
    bool xref;
    int expectedCalls;
    std::uint32_t expectedColor;
    std::int32_t expectedWeight;
    int expectedLayer;
};

const TraitsCase kTraitsCases[] = {
    {"plain by layer", false, false, false, false, 1, 1, 256, -1, 0, false, 1, 0xC3000001, 35, 1},
    {"own colour", false, false, false, false, 1, 1, 4, 18, 0, false, 1, 0xC3000004, 18, 1},
    {"layer off", true, false, false, false, 1, 1, 256, -1, 0, false, 0, 0, 0, 0},
    {"layer off, flag 0x4", true, false, false, false, 0x5, 1, 256, -1, 0, false, 1, 0xC3000001, 35, 1},
    {"frozen", false, true, false, false, 1, 1, 256, -1, 0, false, 0, 0, 0, 0},
    {"frozen, flag 0x4", false, true, false, false, 0x5, 1, 256, -1, 0, false, 0, 0, 0, 0},
    {"frozen, flag 0x8", false, true, false, false, 0x9, 1, 256, -1, 0, false, 1, 0xC3000001, 35, 1},
    {"by block at top", false, false, false, false, 1, 1, 0, -2, 0, false, 1, 0xC3000007, 25, 1},
    {"by block in block", false, false, false, false, 1, 1, 0, -2, 4, false, 1, 0xC3000003, 50, 1},
    {"layer 0 at top", false, false, false, false, 1, 2, 256, -1, 0, false, 1, 0xC3000007, 25, 2},
    {"layer 0 in block", false, false, false, false, 1, 2, 256, -1, 4, false, 1, 0xC3000005, 25, 4},
    {"layer 0 in block on off layer", true, false, false, false, 1, 2, 256, -1, 1, false, 0, 0, 0, 0},
    {"own layer in block on off layer", true, false, false, false, 1, 4, 256, -1, 1, false, 1, 0xC3000005, 25, 4},
    {"xref without override", false, false, false, false, 1, 1, 3, 13, 4, true, 1, 0xC3000003, 13, 1},
    {"xref override", false, false, false, true, 1, 1, 3, 13, 4, true, 1, 0xC3000001, 35, 1},
    {"defpoints shown", false, false, false, false, 1, 3, 256, -1, 0, false, 1, 0xC3000007, 25, 3},
    {"defpoints while plotting", false, false, true, false, 1, 3, 256, -1, 0, false, 0, 0, 0, 0},
    {"defpoints plotting, flag 0x8", false, false, true, false, 0x9, 3, 256, -1, 0, false, 1, 0xC3000007, 25, 3},
};

TEST_F(VectorizerTest, EffectiveTraitsOfTheTable)
{
    for (const TraitsCase& c : kTraitsCases)
    {
        SCOPED_TRACE(c.name);
        layersKept.clear();
        context.layers.clear();
        FakeLayer& l1 = layer(1, "L1");
        l1.color = WzCmEntityColor(0xC3000001u);
        l1.lineweight = 35;
        l1.off = c.l1Off;
        l1.frozen = c.l1Frozen;
        layer(2, "0");
        layer(3, "Defpoints");
        layer(4, "L4").color = WzCmEntityColor(0xC3000005u);
        context.plotting = c.plotting;
        context.overrideXref = c.overrideXref;
        vect->beginViewVectorization();
        vect->setDrawingFlags(c.drawingFlags);
        sink.calls.clear();
        // The effective traits each primitive leaves with.
        WzGiSubEntityTraitsData t;
        sink.onCall = [&] { t = vect->effectiveTraits(); };

        FakeDrawable entity = line(id(c.entityLayer));
        entity.attributes = [&](WzGiSubEntityTraits& t) {
            t.setLayer(id(c.entityLayer));
            t.setColor(c.entityColor);
            t.setLineWeight(c.entityWeight);
        };
        if (c.blockLayer)
        {
            FakeDrawable block;
            block.flags = c.xref ? 0x2005 : 0x5;
            block.attributes = [&](WzGiSubEntityTraits& t) {
                t.setLayer(id(c.blockLayer));
                t.setColor(3);
                t.setLineWeight(50);
            };
            block.draw = [&](WzGiWorldDraw& wd) { wd.geometry().draw(&entity); };
            vect->draw(&block);
            EXPECT_EQ(block.drawn, 1);
        }
        else
            vect->draw(&entity);
        ASSERT_EQ(int(sink.calls.size()), c.expectedCalls);
        if (!c.expectedCalls) continue;
        EXPECT_EQ(t.m_color.color(), c.expectedColor);
        EXPECT_EQ(t.m_lineWeight, c.expectedWeight);
        EXPECT_EQ(t.m_layerId, id(c.expectedLayer));
        // The override ends with the reference that brought it.
        EXPECT_EQ(vect->drawingFlags() & 0x80u, 0u);
    }
}

TEST_F(VectorizerTest, ByBlockTraitsAreRestoredAfterTheBlockAndNest)
{
    FakeLayer& l1 = layer(1, "L1");
    l1.color = WzCmEntityColor(0xC3000001u);
    // Two levels of references: the inner one is by block itself, so its
    // contents take the outer reference's colour; transparency by block at
    // the top level becomes opaque.
    FakeDrawable entity = line(id(1), 0, -2);
    entity.attributes = [&](WzGiSubEntityTraits& t) {
        t.setLayer(id(1));
        t.setColor(0);
        t.setLineWeight(-2);
        t.setTransparency(0x01000000u);
    };
    FakeDrawable inner;
    inner.flags = 0x5;
    inner.attributes = [&](WzGiSubEntityTraits& t) {
        t.setLayer(id(1));
        t.setColor(0);
        t.setLineWeight(-2);
        t.setTransparency(0x02000080u);
    };
    inner.draw = [&](WzGiWorldDraw& wd) { wd.geometry().draw(&entity); };
    FakeDrawable outer;
    outer.flags = 0x5;
    outer.attributes = [&](WzGiSubEntityTraits& t) {
        t.setLayer(id(1));
        t.setColor(6);
        t.setLineWeight(70);
    };
    outer.draw = [&](WzGiWorldDraw& wd) {
        wd.geometry().draw(&inner);
        // Back in the outer reference: its own traits again.
        const WzGePoint3d p[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 0)};
        wd.geometry().polyline(2, p);
    };
    vect->draw(&outer);
    ASSERT_EQ(sink.calls.size(), 2u);
    EXPECT_NE(sink.calls[0].find("| cC3000006 lw70"), std::string::npos) << sink.calls[0];
    EXPECT_NE(sink.calls[0].find("tr02000080"), std::string::npos) << sink.calls[0];
    EXPECT_NE(sink.calls[1].find("| cC3000006 lw70"), std::string::npos) << sink.calls[1];
    EXPECT_NE(sink.calls[1].find("tr020000FF"), std::string::npos) << sink.calls[1];
    EXPECT_EQ(vect->byBlockTraits(), nullptr);

    // The same entity at the top level: index 7, the default lineweight,
    // transparency by block made opaque.
    sink.calls.clear();
    vect->draw(&entity);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_NE(sink.calls[0].find("| cC3000007 lw25"), std::string::npos) << sink.calls[0];
    EXPECT_NE(sink.calls[0].find("tr020000FF"), std::string::npos) << sink.calls[0];
}

TEST_F(VectorizerTest, LayerIsOpenedOncePerChangeAndLightsOnFrozenLayersStillDraw)
{
    FakeLayer& l1 = layer(1, "L1");
    FakeDrawable a = line(id(1)), b = line(id(1));
    vect->draw(&a);
    vect->draw(&b);
    EXPECT_EQ(context.opens, 1);
    EXPECT_EQ(sink.calls.size(), 2u);

    l1.frozen = true;
    vect->beginViewVectorization();
    sink.calls.clear();
    FakeDrawable light = line(id(1));
    light.type = WzGiDrawable::kSun;
    vect->draw(&light);
    EXPECT_EQ(light.drawn, 1);  // reaches its drawing
    EXPECT_TRUE(sink.calls.empty());  // but its geometry is hidden
    FakeDrawable plain = line(id(1));
    vect->draw(&plain);
    EXPECT_EQ(plain.drawn, 0);
}

TEST_F(VectorizerTest, ColourChangesAreMarkedOnceAndTrueColourAlwaysMarks)
{
    vect->setColor(3);
    vect->effectiveTraits();
    EXPECT_EQ(vect->changedTraits(), 0u);
    vect->setColor(3);
    EXPECT_EQ(vect->changedTraits(), 0u);
    vect->setTrueColor(WzCmEntityColor(0xC2010203u));
    EXPECT_EQ(vect->changedTraits(), std::uint32_t(kWzGiColorChanged));
    vect->effectiveTraits();
    // A true colour whose nearest index is 3 is still a change.
    vect->setTrueColor(WzCmEntityColor(0xC200FF00u));
    vect->effectiveTraits();
    vect->setColor(3);
    EXPECT_EQ(vect->changedTraits(), std::uint32_t(kWzGiColorChanged));
    EXPECT_THROW(vect->setColor(258), WzError);
    // Draw flags inside 0x90000 change nothing the device sees.
    vect->effectiveTraits();
    vect->setDrawFlags(0x10000);
    EXPECT_EQ(vect->changedTraits(), 0u);
    EXPECT_EQ(vect->drawFlags(), 0x10000u);
    vect->setDrawFlags(0x10001);
    EXPECT_EQ(vect->changedTraits(), std::uint32_t(kWzGiDrawFlagsChanged));
    // Only the draw flags changed: the effective record copies them alone.
    const std::uint32_t before = vect->effectiveTraits().m_color.color();
    EXPECT_EQ(vect->effectiveTraits().m_drawFlags, 0x10001u);
    EXPECT_EQ(vect->effectiveTraits().m_color.color(), before);
}

TEST_F(VectorizerTest, MapperAndModifiersCompareByValue)
{
    WzGiMapper m;
    m.m_uTiling = 2;
    vect->setMapper(&m);
    EXPECT_TRUE(vect->changedTraits() & kWzGiMapperChanged);
    vect->effectiveTraits();
    WzGiMapper same = m;
    same.m_transform(0, 3) += 1e-12;  // within the tolerance
    vect->setMapper(&same);
    EXPECT_EQ(vect->changedTraits(), 0u);
    ASSERT_NE(vect->mapper(), nullptr);
    EXPECT_NE(vect->mapper(), &m);  // a copy
    EXPECT_EQ(vect->mapper()->m_uTiling, 2);
    vect->setMapper(nullptr);
    EXPECT_EQ(vect->mapper(), nullptr);

    WzGiLineStyleModifiers a;
    const double nan = std::nan("");
    std::memcpy(&a.m_words[2], &nan, sizeof nan);
    vect->effectiveTraits();
    vect->setLineStyleModifiers(&a);
    vect->effectiveTraits();
    // NaN never equals itself: the same modifiers count as a change.
    vect->setLineStyleModifiers(&a);
    EXPECT_TRUE(vect->changedTraits() & kWzGiLineStyleModifiersChanged);
}
TEST_F(VectorizerTest, ByLayerMaterialIsRememberedAndResolvedToTheLayersMaterial)
{
    // Material records answer 0x10000 (by layer) or 0x8000 (by block) from
    // their attribute step without traits.
    struct FakeMaterial : FakeDrawable
    {
        std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return answer; }
        std::uint32_t answer = 0;
    };
    FakeMaterial byLayer, plain;
    byLayer.ident = id(9);
    byLayer.answer = 0x10000;
    plain.ident = id(10);
    context.layers[id(9).stub()] = &byLayer;
    context.layers[id(10).stub()] = &plain;
    FakeLayer& l1 = layer(1, "L1");
    l1.material = id(11);
    WzDbObjectId seen;
    sink.onCall = [&] { seen = vect->effectiveTraits().m_materialId; };
    const auto withMaterial = [&](int material) {
        FakeDrawable d = line(id(1));
        d.attributes = [&, material](WzGiSubEntityTraits& t) {
            t.setLayer(id(1));
            t.setMaterial(id(material));
        };
        vect->draw(&d);
    };
    withMaterial(9);
    EXPECT_EQ(seen, id(11));  // the layer's material
    const int opens = context.opens;
    withMaterial(10);
    EXPECT_EQ(seen, id(10));
    EXPECT_EQ(context.opens, opens + 1);
    // Known as the by-layer material now: classified without opening it.
    withMaterial(9);
    EXPECT_EQ(seen, id(11));
    EXPECT_EQ(context.opens, opens + 1);
    EXPECT_EQ(vect->materialFlags(), 0x10000u);
}

} // namespace vect_test
