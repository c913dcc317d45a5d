// Material nodes and the model's material cache: traits taken once per
// material however often it is asked for, invalidation with and without a
// view, a material that no longer opens, the cache's list, and the model's
// notifications and invalidation reaching the cache.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "gi/WzGiMaterialTraits.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsMaterialCache.h"
#include "graphics/gs/cache/WzGsMaterialNode.h"
#include "gs/vectorizer/VectorizerFixture.h"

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
        }
        return 0x8;
    }
    int takes = 0;
    // Cleared: the drawable asks for no material traits any more.
    bool isMaterial = true;
    WzGsCache* node = nullptr;

private:
    WzDbObjectId m_id;
};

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
