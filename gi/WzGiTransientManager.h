#pragma once
// The transient graphics of one device: drawables shown in its views without
// being part of the drawing. Each is shown under a transient drawing mode
// (0 to 5, kept apart in models of their own) and a sub-viewport id that
// orders groups of drawables within one viewport. A list of viewport ids
// names the viewports (the viewport ids of the views' client information);
// an empty list means every viewport of the device. Registered by name as
// "WzGiTransientManager"; the graphics system implements it.

#include <cstdint>

#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxClass.h"

class WzGiDrawable;

using WzGiViewportIdArray = WzArray<std::uint32_t>;

class WzGiTransientManager : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiTransientManager)

    // What getFreeSubViewportId answers.
    enum FreeSubViewportId : std::uint32_t
    {
        kNoFreeId = 0,      // invalid mode, or no free id left
        kIdFree = 1,        // the given id is free; it stays
        kOtherIdFree = 2,   // the id was taken; the smallest free one was given back
    };

    // False (nothing changes) for a mode outside 0 to 5 or a null drawable.
    virtual bool addTransient(WzGiDrawable* pDrawable, std::int32_t mode, std::int32_t subViewportId,
                              const WzGiViewportIdArray& viewportIds) = 0;
    // False for a null drawable; true otherwise, also when it was not shown.
    virtual bool eraseTransient(WzGiDrawable* pDrawable, const WzGiViewportIdArray& viewportIds) = 0;
    // Every drawable of the mode and sub-viewport id; false for a mode
    // outside 0 to 5.
    virtual bool eraseTransients(std::int32_t mode, std::int32_t subViewportId,
                                 const WzGiViewportIdArray& viewportIds) = 0;
    // The drawable changed: its models are told, views without a model of
    // its mode are invalidated.
    virtual void updateTransient(WzGiDrawable* pDrawable, const WzGiViewportIdArray& viewportIds) = 0;
    // The child forms of the three: each updates the drawable in every
    // viewport; the parent is not used.
    virtual bool addChildTransient(WzGiDrawable* pParent, WzGiDrawable* pDrawable) = 0;
    virtual bool eraseChildTransient(WzGiDrawable* pParent, WzGiDrawable* pDrawable) = 0;
    virtual void updateChildTransient(WzGiDrawable* pParent, WzGiDrawable* pDrawable) = 0;
    // Whether the sub-viewport id is free in the mode in all the viewports
    // named; when it is not, the smallest free one from 0 up is stored in it.
    virtual std::uint32_t getFreeSubViewportId(std::int32_t mode, std::int32_t& subViewportId,
                                               const WzGiViewportIdArray& viewportIds) = 0;

protected:
    WzGiTransientManager() = default;
};

using WzGiTransientManagerPtr = WzSmartPtr<WzGiTransientManager>;
