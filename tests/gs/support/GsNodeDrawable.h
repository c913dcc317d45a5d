#pragma once
// A drawable held by pointer that keeps its graphics node: it draws what its
// function draws, then its children (a block lists children).

#include <cstdint>
#include <functional>
#include <vector>

#include "gi/WzGiDrawable.h"
#include "gi/WzGiWorldDraw.h"
#include "gi/gsinterface/WzGsNode.h"

namespace gstest
{
class GsNodeDrawable : public WzGiDrawable
{
public:
    ~GsNodeDrawable() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return attributes; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        if (fn) fn(pWd);
        for (WzGiDrawable* p : children) pWd->geometry().draw(p);
        return true;
    }

    std::function<void(WzGiWorldDraw*)> fn;
    std::vector<WzGiDrawable*> children;
    std::uint32_t attributes = kDrawableIsAnEntity;
    WzGsCache* node = nullptr;
};
using GsNodeDrawablePtr = WzSmartPtr<GsNodeDrawable>;
}  // namespace gstest
