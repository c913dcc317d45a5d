#pragma once
// The container node an update pass runs over when a test needs the pass's
// root record and update context but none of the container's own work.

#include "gi/gsinterface/WzGsNode.h"

namespace gstest
{
class GsPassContainer : public WzGsNode
{
public:
    void drawableDestroyed() override {}
    WzGsModel* model() const override { return pModel; }
    void update(WzGsUpdateContext&, WzGsContainerNode*, WzSiSpatialIndex*) override {}
    bool extentsInView(const WzGsViewImpl*, WzGeExtents3d&) const override { return false; }
    std::uint32_t maxLineweight() const override { return 0; }
    std::uint32_t awareFlags(std::uint32_t) const override { return 0; }
    bool isReference() const override { return false; }
    void setVisibilityMask(std::uint32_t) override {}

    WzGsModel* pModel = nullptr;
};
}  // namespace gstest
