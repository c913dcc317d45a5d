/*
 * Answers a conveyor's queries from public members of the same object or with fixed values, so a
 * harness changes an answer by writing the member, and the getters that return references show the
 * change at once. Those references last only as long as the context does.
 */
#pragma once
// The conveyor context of the linetype harnesses: plain traits, no view,
// identity transforms and a fixed deviation; what it answers for records and
// sub-entity traits are the harness's own classes.

#include <cstdint>

#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "runtime/objects/WzRxObject.h"

template <class Records, class Traits>
class FuzzConveyorContextOf : public WzGiConveyorContext
{
public:
    WzGiContext& giContext() const override { return records; }
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    const WzGiSubEntityTraitsData& effectiveTraits() const override { return effective; }
    // Drops what it is handed, so effectiveTraits() keeps returning `effective` until that member
    // is written directly.
    void setEffectiveTraits(const WzGiSubEntityTraitsData&, const WzGeVector3d*) override {}
    bool effectivelyVisible() const override { return true; }
    const WzGiDrawableDesc* currentDrawableDesc() const override { return nullptr; }
    const WzGiDrawable* currentDrawable() const override { return nullptr; }
    const WzGiViewport* giViewport() const override { return nullptr; }
    const WzGsView* gsView() const override { return nullptr; }
    bool regenAbort() const override { return false; }
    const WzGiPathNode* currentGiPath() const override { return nullptr; }
    const WzGiDeviation& eyeDeviation() const override { return deviation; }
    const WzGeMatrix3d& modelToWorldForNode() const override { return identity; }
    const WzGeMatrix3d& worldToModelForNode() const override { return identity; }
    std::uint32_t contextFlags() const override { return flags; }

    // Mutable because the const getters giContext() and subEntityTraits() hand out non-const
    // references to these two members.
    mutable WzStaticRxObject<Records> records;
    mutable WzStaticRxObject<Traits> traits;
    WzGiSubEntityTraitsData effective;
    WzGeMatrix3d identity;
    std::uint32_t flags = 0;
    struct FixedDeviation : WzGiDeviation
    {
        // Ignores both arguments: a point at the origin and one a million units away get the same
        // 0.01.
        double deviation(std::int32_t, const WzGePoint3d&) const override { return 0.01; }
    } deviation;
};
