#pragma once
// The layer node tests' drawing: persistent layers (one colour for every
// view, or one per viewport), entities on them held by pointer, and a block
// drawing four such entities into a model that opens layers by id.

#include <memory>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsLayerNode.h"
#include "gs/vectorizer/VectorizerFixture.h"

namespace gstest
{
// A layer record: the flags its set-attributes answers, a colour, and a
// colour per viewport when it overrides its traits there.
class LnLayer : public WzGiDrawable
{
public:
    explicit LnLayer(WzDbObjectId id) : m_id(id) {}
    ~LnLayer() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return m_id; }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return flags; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        pWd->subEntityTraits().setColor(color);
        return !perViewport;
    }
    void subViewportDraw(WzGiViewportDraw* pVd) override { pVd->subEntityTraits().setColor(viewportColor); }

    std::uint32_t flags = 0x40000;
    std::uint16_t color = 3;
    bool perViewport = false;
    std::uint16_t viewportColor = 5;
    WzGsCache* node = nullptr;

private:
    WzDbObjectId m_id;
};

// An entity on a layer: a short line at x.
class LnEntity : public WzGiDrawable
{
public:
    ~LnEntity() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    // As database entities do: the layer comes with the attributes.
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override
    {
        auto* pSub = dynamic_cast<WzGiSubEntityTraits*>(pTraits);
        if (pSub && !layer.isNull()) pSub->setLayer(layer);
        if (pSub && color != 0) pSub->setColor(color);
        return attributes;
    }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        if (!children.empty())
        {
            for (WzGiDrawable* p : children) pWd->geometry().draw(p);
            return true;
        }
        const WzGePoint3d p[2] = {{x, 0, 0}, {x + 4, 4, 0}};
        pWd->geometry().polyline(2, p, nullptr, -1);
        return true;
    }
    WzDbObjectId layer;
    // Set when not 0 (256: the layer's colour).
    std::uint16_t color = 0;
    double x = 0.0;
    std::uint32_t attributes = kDrawableIsAnEntity;
    std::vector<WzGiDrawable*> children;
    WzGsCache* node = nullptr;
};

// An entity that changes layers while it draws: one short line per layer
// named, in turn.
class LnRunsEntity : public LnEntity
{
public:
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        for (std::size_t k = 0; k < runLayers.size(); ++k)
        {
            pWd->subEntityTraits().setLayer(runLayers[k]);
            const double x0 = x + 6.0 * double(k);
            const WzGePoint3d p[2] = {{x0, 0, 0}, {x0 + 4, 4, 0}};
            pWd->geometry().polyline(2, p, nullptr, -1);
        }
        return true;
    }
    std::vector<WzDbObjectId> runLayers;
};

class LayerNodeTest : public VectorizerTest
{
protected:
    void SetUp() override
    {
        VectorizerTest::SetUp();
        view->displayLists = true;
        const WzSmartPtr<WzGsModel> m = device->createModel();
        model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        // The model opens layers held by id as the drawing context does.
        s_pContext = &context;
        model->setOpenDrawableFn([](WzDbObjectId id) { return s_pContext->openDrawable(id); });
        for (int k = 0; k < 2; ++k)
        {
            stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(0x40 + k)));
            layers.push_back(WzSmartPtr<LnLayer>(
                WzRxObjectImpl<LnLayer>::createObject(WzDbObjectId(stubs.back().get()))));
            context.drawables.emplace_back(layers.back()->id(), WzGiDrawablePtr(layers.back().get()));
        }
        block = WzSmartPtr<LnEntity>(WzRxObjectImpl<LnEntity>::createObject());
        block->attributes = WzGiDrawable::kDrawableUsesNesting;
        for (int k = 0; k < 4; ++k)
        {
            entities.push_back(WzSmartPtr<LnEntity>(WzRxObjectImpl<LnEntity>::createObject()));
            entities.back()->layer = layers[std::size_t(k % 2)]->id();
            entities.back()->x = -40.0 + 15.0 * k;
            block->children.push_back(entities.back().get());
        }
    }
    void TearDown() override
    {
        if (directView) directView->eraseAllDrawables();
        directView = nullptr;
        view->eraseAllDrawables();
        entities.clear();
        block = nullptr;
        model = nullptr;
        context.drawables.clear();
        layers.clear();
        VectorizerTest::TearDown();
    }
    // A frame of the view (and of the direct view when there is one).
    std::vector<GsPrimitive> frame()
    {
        view->primitives().clear();
        view->invalidate();
        if (directView)
        {
            directView->primitives().clear();
            directView->invalidate();
        }
        device->update();
        return view->primitives();
    }
    // A second view over the whole device drawing the block without model.
    void addDirectView()
    {
        directView = addVectorView();
        directView->addDrawable(block.get(), nullptr);
        device->onSize(WzGsDCRect{{0, 200}, {200, 0}});
    }
    static std::vector<std::uint32_t> colours(const std::vector<GsPrimitive>& prims)
    {
        std::vector<std::uint32_t> out;
        for (const GsPrimitive& p : prims) out.push_back(p.rgb);
        return out;
    }
    WzGsLayerNode* layerNode(int k) const { return static_cast<WzGsLayerNode*>(WzGsNode::cast(layers[std::size_t(k)]->node)); }

    static inline GsTestContext* s_pContext = nullptr;
    WzSmartPtr<GsVectorView> directView;
    WzGsBaseModelPtr model;
    std::vector<std::unique_ptr<WzDbStub>> stubs;
    std::vector<WzSmartPtr<LnLayer>> layers;
    WzSmartPtr<LnEntity> block;
    std::vector<WzSmartPtr<LnEntity>> entities;
};
}  // namespace gstest
