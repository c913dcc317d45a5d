#pragma once
// Notification interfaces a client can register with a graphics model. Each
// hook answers false to stop the model's own handling. Nothing in the system
// registers one; the hooks are the model's interface.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"

class WzGiDrawable;
class WzGiPathNode;
class WzGsModel;
class WzGsViewImpl;

class WzGsModelReactor
{
public:
    virtual ~WzGsModelReactor() = default;
    virtual bool onAdded(WzGsModel*, WzGiDrawable*, WzDbObjectId /*parentId*/) { return true; }
    virtual bool onAdded(WzGsModel*, WzGiDrawable*, WzGiDrawable* /*parent*/) { return true; }
    virtual bool onErased(WzGsModel*, WzGiDrawable*, WzDbObjectId) { return true; }
    virtual bool onErased(WzGsModel*, WzGiDrawable*, WzGiDrawable*) { return true; }
    virtual bool onModified(WzGsModel*, WzGiDrawable*, WzDbObjectId) { return true; }
    virtual bool onModified(WzGsModel*, WzGiDrawable*, WzGiDrawable*) { return true; }
    virtual bool onUnerased(WzGsModel*, WzGiDrawable*, WzDbObjectId) { return true; }
    virtual bool onUnerased(WzGsModel*, WzGiDrawable*, WzGiDrawable*) { return true; }
};

class WzGsBaseModelReactor : public WzGsModelReactor
{
public:
    virtual bool onHighlight(WzGsModel*, const WzGiPathNode&, bool /*on*/, const void* /*unused*/) { return true; }
    virtual bool onInvalidate(WzGsModel*, WzGsViewImpl*) { return true; }
    virtual bool onInvalidate(WzGsModel*, std::uint32_t /*kind*/) { return true; }
    virtual bool onPropertyModified(WzGsModel*, std::uint32_t /*kind*/) { return true; }
};
