#pragma once
// The fill a drawable hands with its traits: for now only the deviation its
// boundary is drawn with. Traits hold fills by counted reference; recorded
// traits keep clones, so later changes of the source do not reach them.

#include "runtime/WzRxClass.h"
#include "runtime/WzRxObject.h"

class WzGiFill : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiFill)

    double deviation() const noexcept { return m_deviation; }
    void setDeviation(double deviation) noexcept { m_deviation = deviation; }

    // WzError_NotThatKindOfClass when the source is no fill.
    void copyContentsFrom(const WzRxObject* pSource) override;
    // A counted copy of the fill; works also while the class is not registered.
    WzRxObjectPtr cloneObject() const override;

protected:
    WzGiFill() = default;

private:
    double m_deviation = 0.0;
};

using WzGiFillPtr = WzSmartPtr<WzGiFill>;
