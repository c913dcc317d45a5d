// Material nodes and the model's material cache: traits taken once per
// material however often it is asked for, invalidation with and without a
// view, a material that no longer opens, the cache's list, the model's
// notifications and invalidation reaching the cache, and the traits in the
// graphics cache stream.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "gi/WzGiMaterialTraits.h"
#include "gi/raster/WzRxRasterServices.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsMaterialCache.h"
#include "graphics/gs/cache/WzGsMaterialNode.h"
#include "gs/support/GsMemoryFiler.h"
#include "gs/vectorizer/VectorizerFixture.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/streams/WzStreamBuf.h"
#include "support/WzTestSupport.h"

namespace gstest
{
// A material that counts how often it hands its traits over.
class MnMaterial : public WzGiDrawable
{
public:
    explicit MnMaterial(WzDbObjectId id) : m_id(id) {}
    ~MnMaterial() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return m_id; }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override
    {
        ++takes;
        if (!isMaterial) return 0x1;
        // Asked through the protocol query, as a database material asks.
        if (const WzSmartPtr<WzGiMaterialTraits> pMaterial = tryCast<WzGiMaterialTraits>(pTraits))
        {
            WzGiMaterialColorRecord c;
            c.m_color = WzCmEntityColor(0xC2112233u);
            pMaterial->setAmbient(c);
            pMaterial->setChannelFlags(5);
            if (diffuseMap) pMaterial->setDiffuse(c, *diffuseMap);
        }
        return 0x8;
    }
    int takes = 0;
    // Handed over with the diffuse colour when set.
    const WzGiMaterialMapRecord* diffuseMap = nullptr;
    // Cleared: the drawable asks for no material traits any more.
    bool isMaterial = true;
    WzGsCache* node = nullptr;

private:
    WzDbObjectId m_id;
};

// A raster image of the given size and no pixels worth keeping.
class TmImage : public WzGiRasterImage
{
public:
    TmImage(std::uint32_t w, std::uint32_t h) : m_w(w), m_h(h) {}
    std::uint32_t pixelWidth() const override { return m_w; }
    std::uint32_t pixelHeight() const override { return m_h; }
    std::uint32_t colorDepth() const override { return 24; }
    std::uint32_t numColors() const override { return 0; }
    std::uint32_t color(std::uint32_t) const override { return 0; }
    std::uint32_t paletteDataSize() const override { return 0; }
    void paletteData(std::uint8_t*) const override {}
    void scanLines(std::uint8_t*, std::uint32_t, std::uint32_t) const override {}
    const std::uint8_t* scanLinesPointer() const override { return nullptr; }
    PixelFormat pixelFormat() const override { return PixelFormat{}; }
    std::uint32_t scanLinesAlignment() const override { return 4; }

private:
    std::uint32_t m_w, m_h;
};
WzGiRasterImagePtr tmNewImage(std::uint32_t w, std::uint32_t h)
{
    return WzGiRasterImagePtr(WzRxObjectImpl<TmImage>::createObject(w, h));
}

// Raster services writing an image as 11 bytes ("BM", width, height, one
// byte), which is what they read back; anything else loads no image. How
// many bytes a load was handed is noted.
std::uint64_t g_tmBytesSeen = 0;
class TmRasterServices : public WzRxRasterServices
{
public:
    void initApp() override {}
    void uninitApp() override {}
    WzRxObjectPtr loadRasterImage(const WzString&) override { return WzRxObjectPtr(); }
    bool isTypeSupported(std::uint32_t type) const override { return type == kTypeBmp; }
    bool saveImageToStream(const WzGiRasterImage* pImage, std::uint32_t type, WzStreamBuf* pStream) override
    {
        if (type != kTypeBmp || pImage->pixelWidth() > 255) return false;
        const std::uint8_t bytes[11] = {'B', 'M', std::uint8_t(pImage->pixelWidth()), 0, 0, 0,
                                        std::uint8_t(pImage->pixelHeight()), 0, 0, 0, 0x5A};
        pStream->writeBytes(bytes, 11);
        return true;
    }
    WzGiRasterImagePtr loadImageFromStream(WzStreamBuf* pStream) override
    {
        g_tmBytesSeen = pStream->size() - pStream->position();
        std::uint8_t b[11];
        if (g_tmBytesSeen != 11) return WzGiRasterImagePtr();
        pStream->readBytes(b, 11);
        if (b[0] != 'B' || b[1] != 'M' || b[10] != 0x5A) return WzGiRasterImagePtr();
        return tmNewImage(b[2], b[6]);
    }
};
const WzStaticModuleEntry kTmModules[] = {{u"RxRasterServices", &wzCreateStaticModule<TmRasterServices>},
                                          {nullptr, nullptr}};

class MaterialNodeTest : public VectorizerTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        model = makeOpeningModel();
        ASSERT_TRUE(model);
        for (int k = 0; k < 2; ++k)
        {
            stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(0x70 + k)));
            materials.push_back(WzSmartPtr<MnMaterial>(
                WzRxObjectImpl<MnMaterial>::createObject(WzDbObjectId(stubs.back().get()))));
            context.drawables.emplace_back(materials.back()->id(), WzGiDrawablePtr(materials.back().get()));
        }
    }
    void TearDown() override
    {
        model = nullptr;
        context.drawables.clear();
        materials.clear();
        VectorizerTest::TearDown();
    }
    WzGsBaseModelPtr model;
    std::vector<std::unique_ptr<WzDbStub>> stubs;
    std::vector<WzSmartPtr<MnMaterial>> materials;
};

TEST_F(MaterialNodeTest, OneMaterialIsTakenOnceHoweverOftenItIsAskedFor)
{
    WzGsMaterialCache* pCache = model->materialCache();
    ASSERT_NE(pCache, nullptr);
    const WzDbObjectId a = materials[0]->id(), b = materials[1]->id();
    pCache->setMaterial(*view, a);
    pCache->setMaterial(*view, a);
    EXPECT_EQ(materials[0]->takes, 1);
    EXPECT_EQ(pCache->nodeCount(), 1u);
    WzGsMaterialNode* pNode = pCache->currentNode();
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(pNode->nodeType(), WzGsNode::kMaterialNode);
    EXPECT_TRUE(pNode->traitsTaken());
    EXPECT_EQ(pNode->traits().m_ambient.m_color.color(), 0xC2112233u);
    EXPECT_EQ(pNode->traits().m_channelFlags, 5);
    // What the material does not set keeps its default.
    EXPECT_EQ(pNode->traits().m_globalIllumination, 3);
    EXPECT_EQ(pNode->traits().m_colorBleedScale, 100.0);
    EXPECT_EQ(pNode->traits().m_flags, 0x8u);
    EXPECT_EQ(pNode->viewDataCount(), 1u);

    // A second material: a second node, the first kept.
    pCache->setMaterial(*view, b, true);
    EXPECT_EQ(pCache->nodeCount(), 2u);
    EXPECT_EQ(materials[1]->takes, 1);
    pCache->setMaterial(*view, a, true);
    EXPECT_EQ(pCache->currentNode(), pNode);
    EXPECT_EQ(materials[0]->takes, 1);
}

TEST_F(MaterialNodeTest, InvalidationWithAViewKeepsTheTraitsWithoutOneDropsThem)
{
    WzGsMaterialCache* pCache = model->materialCache();
    const WzDbObjectId a = materials[0]->id();
    pCache->setMaterial(*view, a);
    WzGsMaterialNode* pNode = pCache->currentNode();
    ASSERT_NE(pNode, nullptr);
    pNode->invalidate(nullptr, view.get(), 0);
    pCache->setMaterial(*view, a);
    EXPECT_EQ(materials[0]->takes, 1);
    pNode->invalidate(nullptr, nullptr, 0);
    EXPECT_FALSE(pNode->traitsTaken());
    EXPECT_EQ(pNode->viewDataCount(), 0u);
    pCache->setMaterial(*view, a);
    EXPECT_EQ(materials[0]->takes, 2);
    pCache->invalidateAll();
    EXPECT_FALSE(pNode->traitsTaken());
}

TEST_F(MaterialNodeTest, AMaterialThatDoesNotOpenChangesNothing)
{
    WzGsMaterialCache* pCache = model->materialCache();
    stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(0x99)));
    pCache->setMaterial(*view, WzDbObjectId(stubs.back().get()));
    EXPECT_EQ(pCache->nodeCount(), 0u);
    EXPECT_EQ(pCache->currentNode(), nullptr);
    pCache->setMaterial(*view, WzDbObjectId());
    EXPECT_EQ(pCache->nodeCount(), 0u);
}

TEST_F(MaterialNodeTest, TheModelTakesDetachedNodesOutOfTheCache)
{
    WzGsMaterialCache* pCache = model->materialCache();
    pCache->setMaterial(*view, materials[0]->id());
    pCache->setMaterial(*view, materials[1]->id());
    WzGsMaterialNode* pFirst = pCache->find(materials[0]->id());
    ASSERT_NE(pFirst, nullptr);
    EXPECT_TRUE(pCache->removeMaterial(materials[1]->id()));
    EXPECT_FALSE(pCache->removeMaterial(materials[1]->id()));
    EXPECT_EQ(pCache->nodeCount(), 1u);
    model->discardNode(pFirst);
    EXPECT_EQ(pCache->nodeCount(), 0u);
    EXPECT_EQ(pCache->find(materials[0]->id()), nullptr);
    // Asked again, the material gets a new node.
    pCache->setMaterial(*view, materials[0]->id());
    EXPECT_EQ(pCache->nodeCount(), 1u);
    EXPECT_EQ(materials[0]->takes, 2);
}
TEST_F(MaterialNodeTest, TheModelsNotificationsReachTheCache)
{
    WzGsMaterialCache* pCache = model->materialCache();
    pCache->setMaterial(*view, materials[0]->id());
    pCache->setMaterial(*view, materials[1]->id());
    WzGsMaterialNode* pFirst = pCache->find(materials[0]->id());
    WzGsMaterialNode* pSecond = pCache->find(materials[1]->id());
    ASSERT_TRUE(pFirst && pSecond);
    // Kind 3 invalidates every material node; the next request takes again.
    model->invalidate(3);
    EXPECT_FALSE(pFirst->traitsTaken());
    EXPECT_FALSE(pSecond->traitsTaken());
    pCache->setMaterial(*view, materials[0]->id());
    EXPECT_EQ(materials[0]->takes, 2);

    // An erased material leaves the cache (by its id) and loses its node.
    model->onErased(materials[0].get(), nullptr);
    EXPECT_EQ(pCache->find(materials[0]->id()), nullptr);
    EXPECT_EQ(pCache->nodeCount(), 1u);
    EXPECT_EQ(materials[0]->node, nullptr);

    // A material that stops asking for material traits has its node made
    // again: the material node goes with its place in the cache.
    materials[1]->isMaterial = false;
    model->onModified(materials[1].get(), nullptr);
    EXPECT_EQ(pCache->nodeCount(), 0u);
    EXPECT_NE(WzGsNode::cast(materials[1]->node), static_cast<WzGsNode*>(pSecond));

    // Asked of the model, a material gets a material node.
    materials[1]->isMaterial = true;
    WzGsNode* pMade = model->nodeForDrawable(materials[1].get());
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->nodeType(), WzGsNode::kMaterialNode);
}
}  // namespace gstest

namespace gstest
{
// The traits in the cache stream: a node loaded in another model has them
// without asking the material; traits holding a texture the stream cannot
// carry, or never taken, load as not taken and are taken again on the next request; a damaged
// colour or value is refused before the node changes.
TEST_F(MaterialNodeTest, TraitsComeBackThroughTheCacheStreamUnlessATextureCannotBeWritten)
{
    WzGiMaterialMapRecord map;
    map.m_fileName = WzString(u"oak.png");
    map.m_blendFactor = 0.375;
    map.m_mapper.m_uTiling = 2;
    map.m_mapper.m_transform(0, 3) = -12.5;
    map.m_mapper.m_transform(2, 1) = 0.25;
    materials[0]->diffuseMap = &map;
    WzGsMaterialCache* pCache = model->materialCache();
    pCache->setMaterial(*view, materials[0]->id());
    const WzGsMaterialNode* pSaved = pCache->currentNode();
    ASSERT_NE(pSaved, nullptr);

    const WzGsBaseModelPtr other = makeOpeningModel();
    ASSERT_TRUE(other);
    auto saveAndLoad = [&](const WzGsMaterialNode& node) -> WzGsMaterialNode* {
        MemoryGsFiler f;
        f.beginSection(WzGsFiler::kNodeSection);
        EXPECT_TRUE(node.saveState(&f, nullptr));
        f.endSection();
        f.rewind();
        f.readSectionHeader();
        WzGsMaterialNode* pLoaded = other->materialCache()->nodeForLoad(node.persistentId(), materials[0].get());
        if (!pLoaded) return nullptr;
        EXPECT_TRUE(pLoaded->loadState(&f, nullptr));
        f.checkSectionEnd();
        return pLoaded;
    };
    WzGsMaterialNode* pLoaded = saveAndLoad(*pSaved);
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(other->materialCache()->nodeCount(), 1u);
    EXPECT_TRUE(pLoaded->traitsTaken());
    const WzGiMaterialTraitsData& t = pLoaded->traits();
    EXPECT_EQ(t.m_ambient.m_color.color(), 0xC2112233u);
    EXPECT_EQ(t.m_channelFlags, 5);
    EXPECT_EQ(t.m_flags, 0x8u);
    EXPECT_EQ(t.m_materialId, materials[0]->id());
    EXPECT_TRUE(t.m_diffuseMap.isEqualTo(map));
    EXPECT_TRUE(t.m_diffuse == pSaved->traits().m_diffuse);
    // Asked for in the other model, the node hands its loaded traits over.
    const int takes = materials[0]->takes;
    other->materialCache()->setMaterial(*view, materials[0]->id());
    EXPECT_EQ(materials[0]->takes, takes);
    EXPECT_EQ(other->materialCache()->currentNode(), pLoaded);

    // A raster texture whose image cannot be written (no raster services
    // here) keeps the traits out of the stream: they are taken again.
    const auto pRaster = createInstance<WzGiRasterImageTexture>();
    const WzGiRasterImagePtr pImage = tmNewImage(3, 2);
    pRaster->setRasterImage(pImage.get());
    map.m_pTexture = WzGiMaterialTexturePtr(pRaster.get());
    pCache->invalidateAll();
    pCache->setMaterial(*view, materials[0]->id());
    ASSERT_TRUE(pSaved->traits().m_diffuseMap.m_pTexture);
    pLoaded = saveAndLoad(*pSaved);
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_FALSE(pLoaded->traitsTaken());
    EXPECT_FALSE(pLoaded->traits().m_diffuseMap.m_pTexture);

    // A damaged record: refused, the node keeps what it had.
    map.m_pTexture = nullptr;
    pCache->invalidateAll();
    pCache->setMaterial(*view, materials[0]->id());
    MemoryGsFiler good;
    good.enabled = WzGsFiler::kNodeSection;
    good.beginSection(WzGsFiler::kNodeSection);
    ASSERT_TRUE(pSaved->saveState(&good, nullptr));
    good.endSection();
    // Values: flags, id, kept, traits flags, then the ambient method, factor
    // and colour.
    struct Damage
    {
        std::size_t at;
        MemoryGsFiler::Value value;
    };
    const Damage damage[] = {
        {5, std::numeric_limits<double>::quiet_NaN()},
        {6, std::int32_t(0x7F000000)},
        {2, std::int32_t(1)},
    };
    {
        MemoryGsFiler f = good;
        f.rewind();
        f.readSectionHeader();
        ASSERT_TRUE(pLoaded->loadState(&f, nullptr));
        ASSERT_TRUE(pLoaded->traitsTaken());
    }
    for (const Damage& d : damage)
    {
        SCOPED_TRACE(d.at);
        MemoryGsFiler f = good;
        f.sections[0].values[d.at] = d.value;
        f.rewind();
        f.readSectionHeader();
        EXPECT_EQ(wztest::thrownCode([&] { pLoaded->loadState(&f, nullptr); }), eInvalidInput);
        EXPECT_TRUE(pLoaded->traitsTaken());
        EXPECT_EQ(pLoaded->traits().m_ambient.m_color.color(), 0xC2112233u);
    }
}
}  // namespace gstest

namespace gstest
{
class MaterialTextureStreamTest : public MaterialNodeTest
{
protected:
    void SetUp() override
    {
        setStaticModuleMap(kTmModules);
        MaterialNodeTest::SetUp();
        other = makeOpeningModel();
        ASSERT_TRUE(other);
    }
    void TearDown() override
    {
        other = nullptr;
        MaterialNodeTest::TearDown();
        rxDynamicLinker()->unloadModule(WzString(u"RxRasterServices"));
        setStaticModuleMap(nullptr);
    }
    // The node's traits with the texture in the diffuse map, as the stream
    // holds them.
    const WzGsMaterialNode& take(const WzGiMaterialTexturePtr& pTexture)
    {
        map.m_fileName = WzString(u"grain.png");
        map.m_pTexture = pTexture;
        materials[0]->diffuseMap = &map;
        WzGsMaterialCache* pCache = model->materialCache();
        pCache->invalidateAll();
        pCache->setMaterial(*view, materials[0]->id());
        return *pCache->currentNode();
    }
    MemoryGsFiler save(const WzGsMaterialNode& node)
    {
        MemoryGsFiler f;
        f.enabled = WzGsFiler::kNodeSection;
        f.beginSection(WzGsFiler::kNodeSection);
        EXPECT_TRUE(node.saveState(&f, nullptr));
        f.endSection();
        return f;
    }
    // Loaded into the other model's node.
    WzGsMaterialNode* load(MemoryGsFiler f)
    {
        f.rewind();
        EXPECT_EQ(f.readSectionHeader(), WzGsFiler::kNodeSection);
        WzGsMaterialNode* pLoaded = other->materialCache()->nodeForLoad(materials[0]->id(), materials[0].get());
        EXPECT_TRUE(pLoaded && pLoaded->loadState(&f, nullptr));
        f.checkSectionEnd();
        return pLoaded;
    }
    WzGiMaterialMapRecord map;
    WzGsBaseModelPtr other;
};

// Every texture kind the stream names comes back equal: an image file, the
// three procedural kinds (a generic one's definition a table holding a
// table) and a raster image, decoded from its own bytes only.
TEST_F(MaterialTextureStreamTest, EveryTextureKindComesBackEqual)
{
    WzGiTextureColor red;
    red.m_color = WzCmEntityColor(0xC2FF0000u);
    red.m_factor = 0.5;
    const auto pFile = createInstance<WzGiImageFileTexture>();
    pFile->setSourceFileName(WzString(u"oak.jpg"));
    const auto pWood = createInstance<WzGiWoodTexture>();
    pWood->setColor1(red);
    pWood->setWoodParam2(-3.25);
    pWood->setWoodParam3(7.0);
    const auto pMarble = createInstance<WzGiMarbleTexture>();
    pMarble->setColor2(red);
    pMarble->setMarbleParam1(0.125);
    const auto pGeneric = createInstance<WzGiGenericTexture>();
    {
        const WzGiVariantPtr pInner = WzGiVariant::createDouble(2.5);
        WzGiVariantPtr pTable = createInstance<WzGiVariant>();
        pTable->setElement(WzString(u"scale"), *pInner);
        pTable->setElement(WzString(u"tint"), *WzGiVariant::createColor(WzCmEntityColor(0xC2010203u)));
        WzGiVariantPtr pDefinition = createInstance<WzGiVariant>();
        pDefinition->setElement(WzString(u"name"), *WzGiVariant::createString(WzString(u"checker")));
        pDefinition->setElement(WzString(u"inner"), *pTable);
        pDefinition->setElement(WzString(u"on"), *WzGiVariant::createBool(true));
        pDefinition->setElement(WzString(u"n"), *WzGiVariant::createInt(-4));
        pGeneric->setDefinition(*pDefinition);
    }
    const WzGiMaterialTexturePtr kinds[] = {WzGiMaterialTexturePtr(pFile.get()), WzGiMaterialTexturePtr(pWood.get()),
                                            WzGiMaterialTexturePtr(pMarble.get()),
                                            WzGiMaterialTexturePtr(pGeneric.get())};
    for (std::size_t k = 0; k < std::size(kinds); ++k)
    {
        SCOPED_TRACE(k);
        WzGsMaterialNode* pLoaded = load(save(take(kinds[k])));
        ASSERT_NE(pLoaded, nullptr);
        EXPECT_TRUE(pLoaded->traitsTaken());
        ASSERT_TRUE(pLoaded->traits().m_diffuseMap.m_pTexture);
        EXPECT_TRUE(pLoaded->traits().m_diffuseMap.isEqualTo(map));
    }

    const auto pRaster = createInstance<WzGiRasterImageTexture>();
    const WzGiRasterImagePtr pImage = tmNewImage(7, 5);
    pRaster->setRasterImage(pImage.get());
    g_tmBytesSeen = 0;
    WzGsMaterialNode* pLoaded = load(save(take(WzGiMaterialTexturePtr(pRaster.get()))));
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_TRUE(pLoaded->traitsTaken());
    const auto pBack = tryCast<WzGiRasterImageTexture>(pLoaded->traits().m_diffuseMap.m_pTexture.get());
    ASSERT_TRUE(pBack && pBack->rasterImage());
    EXPECT_EQ(pBack->rasterImage()->pixelWidth(), 7u);
    EXPECT_EQ(pBack->rasterImage()->pixelHeight(), 5u);
    // The image's own 11 bytes, not the rest of the section behind them.
    EXPECT_EQ(g_tmBytesSeen, 11u);

    // Without an image the texture comes back without one.
    const auto pEmpty = createInstance<WzGiRasterImageTexture>();
    pLoaded = load(save(take(WzGiMaterialTexturePtr(pEmpty.get()))));
    ASSERT_NE(pLoaded, nullptr);
    const auto pNone = tryCast<WzGiRasterImageTexture>(pLoaded->traits().m_diffuseMap.m_pTexture.get());
    ASSERT_TRUE(pNone);
    EXPECT_FALSE(pNone->rasterImage());
}

// A generic definition nested as deep as a typed value copies keeps its
// innermost value; a table one level deeper in the stream is damage.
TEST_F(MaterialTextureStreamTest, ADefinitionAtTheNestingLimitComesBackWhole)
{
    constexpr std::int32_t kLeaf = 0x13572468;
    WzGiVariantPtr pValue = WzGiVariant::createInt(kLeaf);
    for (int k = 0; k < WzGiVariant::kMaxNesting; ++k)
    {
        WzGiVariantPtr pTable = createInstance<WzGiVariant>();
        pTable->setElement(WzString(u"x"), *pValue);
        pValue = pTable;
    }
    const auto pGeneric = createInstance<WzGiGenericTexture>();
    pGeneric->setDefinition(*pValue);
    ASSERT_TRUE(pGeneric->definitionRef()->isEqualTo(pValue.get()));
    const MemoryGsFiler good = save(take(WzGiMaterialTexturePtr(pGeneric.get())));
    WzGsMaterialNode* pLoaded = load(good);
    ASSERT_NE(pLoaded, nullptr);
    ASSERT_TRUE(pLoaded->traitsTaken());
    EXPECT_TRUE(pLoaded->traits().m_diffuseMap.isEqualTo(map));

    // The innermost value made a table of one absent entry.
    MemoryGsFiler deeper = good;
    std::vector<MemoryGsFiler::Value>& values = deeper.sections[0].values;
    const auto it = std::find(values.begin(), values.end(), MemoryGsFiler::Value(kLeaf));
    ASSERT_NE(it, values.end());
    const std::size_t at = std::size_t(it - values.begin());
    values[at - 1] = std::int32_t(WzGiVariant::kTable);
    values[at] = std::int32_t(1);
    values.insert(values.begin() + std::ptrdiff_t(at) + 1, {MemoryGsFiler::Value(WzString(u"x")), MemoryGsFiler::Value(false)});
    deeper.rewind();
    ASSERT_EQ(deeper.readSectionHeader(), WzGsFiler::kNodeSection);
    pLoaded = other->materialCache()->nodeForLoad(materials[0]->id(), materials[0].get());
    ASSERT_NE(pLoaded, nullptr);
    EXPECT_EQ(wztest::thrownCode([&] { pLoaded->loadState(&deeper, nullptr); }), eInvalidInput);
}

// A map or texture holding a value a load refuses (an infinite or NaN
// parameter, factor or blend, a colour its setter would not keep) keeps
// the traits out of the stream, which then loads: they are taken again.
TEST_F(MaterialTextureStreamTest, AValueALoadRefusesKeepsTheTraitsOut)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const auto pWood = createInstance<WzGiWoodTexture>();
    pWood->setWoodParam3(inf);
    const auto pMarble = createInstance<WzGiMarbleTexture>();
    WzGiTextureColor color;
    color.m_factor = nan;
    pMarble->setColor1(color);
    const auto pRawColour = createInstance<WzGiWoodTexture>();
    WzGiTextureColor raw;
    raw.m_color = WzCmEntityColor(0x00123456u);
    pRawColour->setColor2(raw);
    const auto pGeneric = createInstance<WzGiGenericTexture>();
    {
        WzGiVariantPtr pInner = createInstance<WzGiVariant>();
        pInner->setElement(WzString(u"scale"), *WzGiVariant::createDouble(nan));
        WzGiVariantPtr pDefinition = createInstance<WzGiVariant>();
        pDefinition->setElement(WzString(u"inner"), *pInner);
        pGeneric->setDefinition(*pDefinition);
    }
    struct Case
    {
        WzGiMaterialTexturePtr texture;
        double blend;
    };
    const Case cases[] = {{WzGiMaterialTexturePtr(pWood.get()), 1.0},
                          {WzGiMaterialTexturePtr(pMarble.get()), 1.0},
                          {WzGiMaterialTexturePtr(pRawColour.get()), 1.0},
                          {WzGiMaterialTexturePtr(pGeneric.get()), 1.0},
                          {WzGiMaterialTexturePtr(), -inf}};
    for (std::size_t k = 0; k < std::size(cases); ++k)
    {
        SCOPED_TRACE(k);
        map.m_blendFactor = cases[k].blend;
        MemoryGsFiler f = save(take(cases[k].texture));
        f.rewind();
        ASSERT_EQ(f.readSectionHeader(), WzGsFiler::kNodeSection);
        WzGsMaterialNode* pLoaded = other->materialCache()->nodeForLoad(materials[0]->id(), materials[0].get());
        ASSERT_NE(pLoaded, nullptr);
        EXPECT_EQ(wztest::thrownCode([&] { EXPECT_TRUE(pLoaded->loadState(&f, nullptr)); }), WzResult(0));
        EXPECT_FALSE(pLoaded->traitsTaken());
    }
}

// An image past the raster caps a load decodes within is not written (its
// stream could not load): the traits are taken again instead.
TEST_F(MaterialTextureStreamTest, AnImagePastTheRasterCapsIsTakenAgain)
{
    const std::uint32_t sizes[][2] = {{1, kRasterMaxSide + 1}, {kRasterMaxSide + 1, 1}, {40000, 40000}};
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(size[0]);
        const auto pRaster = createInstance<WzGiRasterImageTexture>();
        const WzGiRasterImagePtr pImage = tmNewImage(size[0], size[1]);
        pRaster->setRasterImage(pImage.get());
        WzGsMaterialNode* pLoaded = load(save(take(WzGiMaterialTexturePtr(pRaster.get()))));
        ASSERT_NE(pLoaded, nullptr);
        EXPECT_FALSE(pLoaded->traitsTaken());
    }
}

// A raster texture's length, padding and bytes are input: a length below
// one, past the section or the raster caps, a padding byte set, or bytes
// that hold no image end the load with 5 before the node changes.
TEST_F(MaterialTextureStreamTest, DamagedRasterTexturesAreRefused)
{
    const auto pRaster = createInstance<WzGiRasterImageTexture>();
    const WzGiRasterImagePtr pImage = tmNewImage(7, 5);
    pRaster->setRasterImage(pImage.get());
    const MemoryGsFiler good = save(take(WzGiMaterialTexturePtr(pRaster.get())));
    // The image's length stands before its first word ("BM", width 7).
    const std::vector<MemoryGsFiler::Value>& values = good.sections[0].values;
    const auto it = std::find(values.begin(), values.end(), MemoryGsFiler::Value(std::int32_t(0x00074D42)));
    ASSERT_NE(it, values.end());
    const std::size_t length = std::size_t(it - values.begin()) - 1;
    ASSERT_EQ(values[length], MemoryGsFiler::Value(std::int32_t(11)));
    struct Damage
    {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    const Damage damage[] = {
        {"length zero", length, 0},
        {"length negative", length, 0xFFFFFFFFu},
        {"length past the section", length, 0x100000},
        {"length past the caps", length, 0x7FFFFFF0u},
        {"padding byte set", length + 3, 0x015A0000u},
        {"no image", length + 1, 0x00004D41u},
        {"padding kept clear", length + 3, 0x005A0000u},
    };
    for (const Damage& d : damage)
    {
        SCOPED_TRACE(d.what);
        const bool sound = d.value == 0x005A0000u;
        MemoryGsFiler f = good;
        f.sections[0].values[d.at] = std::int32_t(d.value);
        f.rewind();
        ASSERT_EQ(f.readSectionHeader(), WzGsFiler::kNodeSection);
        WzGsMaterialNode* pLoaded = other->materialCache()->nodeForLoad(materials[0]->id(), materials[0].get());
        ASSERT_NE(pLoaded, nullptr);
        if (sound)
        {
            EXPECT_TRUE(pLoaded->loadState(&f, nullptr));
            EXPECT_TRUE(pLoaded->traitsTaken());
            continue;
        }
        EXPECT_EQ(wztest::thrownCode([&] { pLoaded->loadState(&f, nullptr); }), eInvalidInput);
        EXPECT_FALSE(pLoaded->traitsTaken());
    }
}
}  // namespace gstest
