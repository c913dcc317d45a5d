#pragma once
// A fixture for tests that update nodes in a pass of a view over a test
// container: a model of the fixture's device, a view, the container, the
// pass's root record and its update context, drawing with the test's
// vectorizer (and the test's container node, when it has one of its own:
// it has the model's pointer pModel). The pass ends (context, root, view, model) before the
// fixture's own tear-down.

#include <memory>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "gs/support/GsFixture.h"
#include "gs/support/GsPassContainer.h"

namespace gstest
{
template <class Vectorizer, class Container = GsPassContainer> class GsUpdatePassTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        const WzSmartPtr<WzGsModel> m = device->createModel();
        model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        ASSERT_TRUE(model);
        view = addView("v");
        vect.pView = view.get();
        container.setFlags(WzGsNode::kContainer);
        container.pModel = model.get();
        root = std::make_unique<WzGsUpdateRoot>(view.get(), &container);
        context = std::make_unique<WzGsUpdateContext>(vect, *root);
    }
    void TearDown() override
    {
        context.reset();
        root.reset();
        view = nullptr;
        model = nullptr;
        GsTest::TearDown();
    }

    WzSmartPtr<GsRecordingView> view;
    WzGsBaseModelPtr model;
    Container container;
    Vectorizer vect;
    std::unique_ptr<WzGsUpdateRoot> root;
    std::unique_ptr<WzGsUpdateContext> context;
};
}  // namespace gstest
