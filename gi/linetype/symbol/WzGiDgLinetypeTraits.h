#pragma once
// What a symbol-based linetype record's attribute step fills: the
// components and pattern length of the linetyper's current linetype, and
// its effective linetype scale.

#include "gi/WzGiSubEntityTraits.h"
#include "gi/linetype/symbol/WzGiDgLinetypeComponent.h"

class WzGiDgLinetypeTraits : public WzGiDrawableTraits
{
    WZ_RX_DECLARE_MEMBERS(WzGiDgLinetypeTraits)

    // Shared references: the strokes are not copied.
    virtual void components(WzGiDgLinetypeComponents& components) const = 0;
    virtual void setComponents(const WzGiDgLinetypeComponents& components) = 0;
    // Replaces the summed stroke lengths when not within 1e-10 of 0.
    virtual double patternLength() const = 0;
    virtual void setPatternLength(double length) = 0;
    virtual double linetypeScale() const = 0;
    virtual void setLinetypeScale(double scale) = 0;
};
