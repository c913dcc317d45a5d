#pragma once
// The root container of a view's entry whose update runs the test's code in
// place of listing children, and one update pass of a device through it.

#include <functional>

#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizer.h"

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
    // One pass of the view's device; fn runs inside the container's update
    // (false when the pass did not update the container once).
    template <class View, class Device>
    bool updateWith(View& view, Device& device, std::function<void(WzGsUpdateContext&)> fn)
    {
        onUpdate = std::move(fn);
        const int before = updates;
        view.invalidate();
        device.update();
        onUpdate = nullptr;
        return updates == before + 1;
    }
    static WzGsBaseVectorizer& vectorizerOf(WzGsUpdateContext& context)
    {
        return dynamic_cast<WzGsBaseVectorizer&>(context.vectorizer().giVectorizer());
    }
    std::function<void(WzGsUpdateContext&)> onUpdate;
    int updates = 0;
};
}  // namespace gstest
