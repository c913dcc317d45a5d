// Material textures and the material traits record: creation through the
// class descriptors, comparison, copying between objects of one class, and
// the taker keeping what it is handed.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "GiFixture.h"
#include "gi/WzGiMaterialTextures.h"
#include "gi/WzGiMaterialTraits.h"
#include "gi/raster/WzGiRasterImageBGRA32.h"
#include "support/WzTestSupport.h"

namespace gi_material_textures_test
{
using wztest::thrownCode;
using GiMaterialTexturesTest = GiRuntimeTest;

// Checks material textures, the map records that hold them and the taker that stores what a
// material sets. Textures are counted objects created through their classes; equality needs the
// same class and exactly equal values, and copying from an unrelated class throws. What a holder
// shares differs by kind: map records and raster textures point at the same object, which the
// tests follow through reference counts, while a generic texture keeps its own copy of its
// definition tree. The helper here builds colour records that differ from a default in chosen
// fields.
WzGiTextureColor textureColor(std::int32_t method, double factor, std::uint32_t rgb)
{
    WzGiTextureColor c;
    c.m_method = method;
    c.m_factor = factor;
    c.m_color = WzCmEntityColor((0xC2u << 24) | rgb);
    return c;
}

TEST_F(GiMaterialTexturesTest, NewTexturesComeThroughTheirClassesWithTheirDefaults)
{
    const WzGiWoodTexturePtr pWood = createInstance<WzGiWoodTexture>();
    const WzGiMarbleTexturePtr pMarble = createInstance<WzGiMarbleTexture>();
    const WzGiGenericTexturePtr pGeneric = createInstance<WzGiGenericTexture>();
    ASSERT_TRUE(pWood && pMarble && pGeneric);
    EXPECT_EQ(pWood->proceduralType(), WzGiProceduralTexture::kWood);
    EXPECT_EQ(pMarble->proceduralType(), WzGiProceduralTexture::kMarble);
    EXPECT_EQ(pGeneric->proceduralType(), WzGiProceduralTexture::kGeneric);
    EXPECT_TRUE(pWood->color1() == WzGiTextureColor());
    // These defaults matter to the equality test below, whose rows repeat them in the fields they
    // do not mean to change.
    EXPECT_EQ(pWood->color2().m_color.color(), 0xC2000000u);
    EXPECT_EQ(pWood->color2().m_factor, 1.0);
    EXPECT_EQ(pWood->woodParam3(), 0.0);
    EXPECT_EQ(pMarble->marbleParam2(), 0.0);
    EXPECT_FALSE(pGeneric->definitionRef());
    // Every texture answers the class queries of its bases.
    EXPECT_TRUE(tryCast<WzGiProceduralTexture>(pWood.get()));
    EXPECT_TRUE(tryCast<WzGiMaterialTexture>(pGeneric.get()));
    // Marble is procedural, so the query for the image branch must come back empty.
    EXPECT_FALSE(tryCast<WzGiImageTexture>(pMarble.get()));
    const WzSmartPtr<WzGiImageFileTexture> pFile = createInstance<WzGiImageFileTexture>();
    EXPECT_TRUE(tryCast<WzGiImageTexture>(pFile.get()));
}

TEST_F(GiMaterialTexturesTest, EqualityComparesClassAndEveryValueExactly)
{
    const WzGiWoodTexturePtr a = createInstance<WzGiWoodTexture>(), b = createInstance<WzGiWoodTexture>();
    const WzGiMarbleTexturePtr m = createInstance<WzGiMarbleTexture>();
    EXPECT_TRUE(a->isEqualTo(b.get()));
    EXPECT_FALSE(a->isEqualTo(m.get())) << "same values, other class";
    EXPECT_FALSE(a->isEqualTo(nullptr));
    // Each row changes one property of an otherwise new texture. The factor row uses the next
    // double above 1.0 and the scalar row 1e-300, so a comparison with any usual tolerance would
    // miss them.
    const struct
    {
        const char* name;
        void (*change)(WzGiWoodTexture*);
    } rows[] = {
        {"colour method", [](WzGiWoodTexture* p) { p->setColor1(textureColor(1, 1.0, 0)); }},
        {"colour factor", [](WzGiWoodTexture* p) { p->setColor2(textureColor(0, std::nextafter(1.0, 2.0), 0)); }},
        {"colour value", [](WzGiWoodTexture* p) { p->setColor2(textureColor(0, 1.0, 1)); }},
        {"third scalar", [](WzGiWoodTexture* p) { p->setWoodParam3(1e-300); }},
        {"NaN", [](WzGiWoodTexture* p) { p->setWoodParam1(std::numeric_limits<double>::quiet_NaN()); }},
    };
    for (const auto& row : rows)
    {
        // A new object for each row keeps one change from hiding the effect of the next.
        const WzGiWoodTexturePtr c = createInstance<WzGiWoodTexture>();
        row.change(c.get());
        // Asked from both sides, since equality has to be symmetric, for the NaN row too.
        EXPECT_FALSE(a->isEqualTo(c.get())) << row.name;
        EXPECT_FALSE(c->isEqualTo(a.get())) << row.name;
    }
    // A NaN never equals, not even itself.
    const WzGiWoodTexturePtr n = createInstance<WzGiWoodTexture>();
    n->setWoodParam2(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(n->isEqualTo(n.get()));
}

TEST_F(GiMaterialTexturesTest, GenericTexturesKeepTheirOwnDeepCopyOfTheDefinition)
{
    WzStaticRxObject<WzGiVariant> leaf, tree;
    leaf.setInt(4);
    tree.setElement(WzString(u"n"), leaf);
    const WzGiGenericTexturePtr a = createInstance<WzGiGenericTexture>(), b = createInstance<WzGiGenericTexture>();
    EXPECT_TRUE(a->isEqualTo(b.get())) << "two missing definitions";
    // From here a holds a tree whose element n is 4, while b still has no definition; one missing
    // side makes them unequal in either direction.
    a->setDefinition(tree);
    EXPECT_FALSE(a->isEqualTo(b.get()));
    EXPECT_FALSE(b->isEqualTo(a.get()));
    // Changing the caller's tree afterwards changes nothing held.
    leaf.setInt(5);
    // Stores the changed leaf again, so b receives a tree with 5 while a must still answer 4.
    tree.setElement(WzString(u"n"), leaf);
    b->setDefinition(tree);
    EXPECT_FALSE(a->isEqualTo(b.get()));
    WzGiVariantPtr pOut;
    a->definition(pOut);
    ASSERT_TRUE(pOut);
    EXPECT_EQ(pOut->findElement(WzString(u"n"))->asInt(), 4);
    // The caller gets a separate object, not the one the texture holds.
    EXPECT_NE(pOut.get(), a->definitionRef().get());
    // Copying replaces the 5 in b with the 4 from a, so the two become equal again.
    b->copyContentsFrom(a.get());
    EXPECT_TRUE(a->isEqualTo(b.get()));
}

TEST_F(GiMaterialTexturesTest, CopyingFromAnotherClassIsNotApplicable)
{
    const WzGiWoodTexturePtr w = createInstance<WzGiWoodTexture>();
    // Values away from the defaults, so that the equality of the later copy proves they were
    // carried over.
    w->setColor1(textureColor(1, 0.5, 0x123456));
    w->setWoodParam2(2.5);
    const WzGiMarbleTexturePtr m = createInstance<WzGiMarbleTexture>();
    // Wood and marble are both procedural textures, yet sharing that base is not enough for a
    // copy.
    EXPECT_EQ(thrownCode([&] { m->copyContentsFrom(w.get()); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { m->copyContentsFrom(nullptr); }), eNotApplicable);
    // The refused copies left the target at its default.
    EXPECT_EQ(m->marbleParam1(), 0.0);
    const WzGiWoodTexturePtr copy = createInstance<WzGiWoodTexture>();
    copy->copyContentsFrom(w.get());
    EXPECT_TRUE(copy->isEqualTo(w.get()));
    const WzSmartPtr<WzGiImageFileTexture> f = createInstance<WzGiImageFileTexture>(),
                                            g = createInstance<WzGiImageFileTexture>();
    f->setSourceFileName(WzString(u"Tile.PNG"));
    g->setSourceFileName(WzString(u"tile.png"));
    EXPECT_FALSE(f->isEqualTo(g.get())) << "file names compare case-sensitively";
    g->copyContentsFrom(f.get());
    EXPECT_TRUE(f->isEqualTo(g.get()));
}

TEST_F(GiMaterialTexturesTest, MapRecordsShareTheirTextureAndCompareItByValue)
{
    const WzGiMarbleTexturePtr t = createInstance<WzGiMarbleTexture>();
    WzGiMaterialMapRecord a;
    a.m_source = WzGiMaterialMapRecord::kProcedural;
    a.m_pTexture = WzGiMaterialTexturePtr(t.get());
    // Read after the record has taken its pointer, so the checks below measure just what a further
    // copy adds.
    const std::uint32_t before = t->referenceCount();
    {
        // Copying a record adds one reference to the same texture, and leaving the block gives it
        // back.
        const WzGiMaterialMapRecord b = a;
        EXPECT_EQ(b.m_pTexture.get(), t.get());
        EXPECT_EQ(t->referenceCount(), before + 1);
    }
    EXPECT_EQ(t->referenceCount(), before);
    WzGiMaterialMapRecord c = a;
    // The temporary creation result lives until the end of this statement, by which time the
    // record's own pointer holds the texture.
    c.m_pTexture = WzGiMaterialTexturePtr(createInstance<WzGiMarbleTexture>().get());
    EXPECT_TRUE(a.isEqualTo(c)) << "equal values in another object";
    // The textures still match by value, so the tiling alone makes the records differ.
    c.m_mapper.m_vTiling = 2;
    EXPECT_FALSE(a.isEqualTo(c));
    // Takes back the tiling as well, so the next comparison fails on the missing texture and
    // nothing else.
    c = a;
    c.m_pTexture = WzGiMaterialTexturePtr();
    EXPECT_FALSE(a.isEqualTo(c));
}

TEST_F(GiMaterialTexturesTest, TheTakerKeepsWhatAMaterialHandsOver)
{
    WzGiMaterialTraitsTaker taker;
    EXPECT_EQ(taker.data().m_channelFlags, 1);
    EXPECT_EQ(taker.data().m_finalGather, 3);
    // The setters are called through the base class, the way a material sees the taker, and the
    // results are read from the taker itself.
    WzGiMaterialTraits* pTraits = &taker;
    WzGiMaterialMapRecord map;
    map.m_fileName = WzString(u"n.png");
    pTraits->setNormalMap(map, 2, 0.5);
    // The same map serves a second channel; its 0.25 must arrive as the gloss and leave the normal
    // map's strength at 0.5.
    pTraits->setSpecular(WzGiMaterialColorRecord(), map, 0.25);
    pTraits->setTwoSided(false);
    EXPECT_EQ(taker.data().m_normalMap.m_fileName, WzString(u"n.png"));
    EXPECT_EQ(taker.data().m_normalMapMethod, 2);
    EXPECT_EQ(taker.data().m_normalMapStrength, 0.5);
    EXPECT_EQ(taker.data().m_specularGloss, 0.25);
    EXPECT_FALSE(taker.data().m_twoSided);
    // The taker answers the material traits class query.
    EXPECT_TRUE(tryCast<WzGiMaterialTraits>(static_cast<WzGiDrawableTraits*>(&taker)));
    // Two-sided was switched off above, so finding it on again shows that reset restores the
    // defaults.
    taker.reset();
    EXPECT_TRUE(taker.data().m_twoSided);
}
TEST_F(GiMaterialTexturesTest, RasterImageTexturesShareTheirImage)
{
    std::uint32_t pixels[4] = {};
    const WzGiImageBGRA32 block(2, 2, reinterpret_cast<const WzGiPixelBGRA32*>(pixels));
    // Both images are made from the same pixel block: alike in content, but two separate objects.
    const WzGiRasterImagePtr pImage = WzGiRasterImageBGRA32::create(&block);
    const WzGiRasterImagePtr pOther = WzGiRasterImageBGRA32::create(&block);
    const WzSmartPtr<WzGiRasterImageTexture> a = createInstance<WzGiRasterImageTexture>(),
                                             b = createInstance<WzGiRasterImageTexture>();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->rasterImage(), nullptr);
    // Two textures without an image count as equal.
    EXPECT_TRUE(a->isEqualTo(b.get()));
    a->setRasterImage(pImage.get());
    // One reference belongs to the local pointer and one to the texture.
    EXPECT_EQ(pImage->referenceCount(), 2u);
    // Setting the image already held must leave the count at 2, neither adding a reference nor
    // dropping one.
    a->setRasterImage(pImage.get());
    EXPECT_EQ(pImage->referenceCount(), 2u);
    EXPECT_FALSE(a->isEqualTo(b.get()));
    // The copy holds the same image object: equal; an equal-looking image
    // that is another object is not.
    b->copyContentsFrom(a.get());
    EXPECT_EQ(b->rasterImage(), pImage.get());
    EXPECT_TRUE(a->isEqualTo(b.get()));
    b->setRasterImage(pOther.get());
    EXPECT_FALSE(a->isEqualTo(b.get()));
    // The copy had raised the count to 3; giving b another image released its share.
    EXPECT_EQ(pImage->referenceCount(), 2u);
    const WzSmartPtr<WzGiImageFileTexture> file = createInstance<WzGiImageFileTexture>();
    // An image file texture is refused as a source, and it is unequal in comparison without
    // throwing.
    EXPECT_EQ(thrownCode([&] { a->copyContentsFrom(file.get()); }), eNotApplicable);
    EXPECT_FALSE(a->isEqualTo(file.get()));
}
} // namespace gi_material_textures_test
