#pragma once
// A view whose one entry is a container whose update runs the test's code
// in place of listing children, over a graphics model that opens drawables
// by id through the test's drawing context; ids of stand-in database
// objects for the test's drawables.

#include <functional>
#include <memory>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizer.h"
#include "gs/vectorizer/VectorizerFixture.h"

namespace gstest
{
class GsHookContainer : public WzGsContainerNode
{
public:
    using WzGsContainerNode::WzGsContainerNode;
    void update(WzGsUpdateContext& context, WzGsContainerNode*, WzSiSpatialIndex*) override
    {
        ++updates;
        if (onUpdate) onUpdate(context);
    }
    std::function<void(WzGsUpdateContext&)> onUpdate;
    int updates = 0;
};

class GsHookedEntryTest : public VectorizerTest
{
protected:
    // The model, idCount ids from the first handle on, and the container
    // of the entry (which the fixture attaches and shows).
    void setUpHooked(WzGiDrawable* pEntry, int idCount, std::uint64_t firstHandle)
    {
        view->displayLists = true;
        model = makeOpeningModel();
        ASSERT_TRUE(model);
        for (int k = 0; k < idCount; ++k)
        {
            stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(firstHandle + std::uint64_t(k))));
            ids.push_back(WzDbObjectId(stubs.back().get()));
        }
        m_pEntry = pEntry;
        container = std::make_unique<GsHookContainer>(model.get(), pEntry, false);
        pEntry->setGsNode(container.get());
        view->addDrawable(pEntry, model.get());
    }
    void TearDown() override
    {
        view->eraseAllDrawables();
        if (m_pEntry) m_pEntry->setGsNode(nullptr);
        container.reset();
        model = nullptr;
        context.drawables.clear();
        VectorizerTest::TearDown();
    }
    // One update pass over the entry; fn runs inside the container's update.
    void updateWith(std::function<void(WzGsUpdateContext&)> fn)
    {
        container->onUpdate = std::move(fn);
        const int before = container->updates;
        view->invalidate();
        device->update();
        container->onUpdate = nullptr;
        ASSERT_EQ(container->updates, before + 1);
    }
    static WzGsBaseVectorizer& vect(WzGsUpdateContext& context)
    {
        return dynamic_cast<WzGsBaseVectorizer&>(context.vectorizer().giVectorizer());
    }

    WzGsBaseModelPtr model;
    std::vector<std::unique_ptr<WzDbStub>> stubs;
    std::vector<WzDbObjectId> ids;
    std::unique_ptr<GsHookContainer> container;

private:
    WzGiDrawable* m_pEntry = nullptr;
};
}  // namespace gstest
