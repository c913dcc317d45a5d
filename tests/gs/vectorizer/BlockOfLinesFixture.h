#pragma once
// A database block held by id, drawn by drawing its three entities, held by
// pointer: lines from (x, 0) to (x + 3, 5) at x = -30, -10 and 10. A graphics
// model of the device opens the block through the test's drawing context.

#include <memory>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "gs/vectorizer/VectorizerFixture.h"

namespace gstest
{
// An entity held by pointer: a line from (x, 0) to (x + 3, 5).
class BlockLineEntity : public WzGiDrawable
{
public:
    ~BlockLineEntity() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return kDrawableIsAnEntity; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        const WzGePoint3d p[2] = {{x, 0, 0}, {x + 3, 5, 0}};
        pWd->geometry().polyline(2, p, nullptr, -1);
        return true;
    }
    double x = 0.0;
    WzGsCache* node = nullptr;
};

// A database block: persistent, drawn by drawing its entities.
class BlockOfLines : public WzGiDrawable
{
public:
    explicit BlockOfLines(WzDbObjectId id) : m_id(id) {}
    ~BlockOfLines() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return m_id; }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return kDrawableUsesNesting; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        ++worldDraws;
        for (WzGiDrawable* p : children) pWd->geometry().draw(p);
        return true;
    }
    std::vector<WzGiDrawable*> children;
    int worldDraws = 0;
    WzGsCache* node = nullptr;

private:
    WzDbObjectId m_id;
};

class BlockOfLinesTest : public VectorizerTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        model = makeOpeningModel();
        ASSERT_TRUE(model);
        stub = std::make_unique<WzDbStub>(nullptr, WzDbHandle(0x51));
        block = WzSmartPtr<BlockOfLines>(WzRxObjectImpl<BlockOfLines>::createObject(WzDbObjectId(stub.get())));
        // The block is alive: its id holds an object.
        stub->setObject(block.get());
        context.drawables.emplace_back(block->id(), WzGiDrawablePtr(block.get()));
        for (int k = 0; k < 3; ++k)
        {
            entities.push_back(WzSmartPtr<BlockLineEntity>(WzRxObjectImpl<BlockLineEntity>::createObject()));
            entities.back()->x = -30.0 + 20.0 * k;
            block->children.push_back(entities.back().get());
        }
    }
    void TearDown() override
    {
        if (view) view->eraseAllDrawables();
        context.drawables.clear();
        if (stub) stub->setObject(nullptr);
        entities.clear();
        block = nullptr;
        model = nullptr;
        VectorizerTest::TearDown();
    }

    WzGsBaseModelPtr model;
    std::unique_ptr<WzDbStub> stub;
    WzSmartPtr<BlockOfLines> block;
    std::vector<WzSmartPtr<BlockLineEntity>> entities;
};
}  // namespace gstest
