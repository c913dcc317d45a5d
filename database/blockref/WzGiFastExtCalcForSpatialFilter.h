#pragma once
// The extents calculator that measures a clipped block reference for the
// keyhole polygon of its inverted clip: construction lines and rays mark the
// result unbounded, the first model transform pushed is kept, and the
// boundary of the outermost reference's filter joins the measured box.

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiFastExtCalc.h"

class WzDbBlockReference;

class WzGiFastExtCalcForSpatialFilter : public WzGiFastExtCalc
{
public:
    bool isUnbounded() const noexcept { return m_unbounded; }
    // The first model transform pushed (the identity before one is).
    const WzGeMatrix3d& firstTransform() const noexcept { return m_first; }

    void draw(WzGiDrawable* pDrawable) override;
    void pushModelTransform(const WzGeMatrix3d& xfm) override;
    void pushModelTransform(const WzGeVector3d& normal) override;
    void xline(const WzGePoint3d&, const WzGePoint3d&) override { m_unbounded = true; }
    void ray(const WzGePoint3d&, const WzGePoint3d&) override { m_unbounded = true; }
    // Every transform is seen pushed.
    bool gathersPointsOnly() const noexcept override { return false; }

private:
    bool m_unbounded = false;
    bool m_firstRecorded = false;
    bool m_nesting = false;
    WzGeMatrix3d m_first;
};

// The reference's extents (with its filter's boundary) drawn unclipped,
// widened by 5% of their size on each side, or by 1e10 when something
// unbounded was drawn; the point (0, 0, 0) widened when nothing was. True
// when the measured extents were valid.
bool measureClippedReference(const WzDbBlockReference* pReference, WzGeExtents3d& extents);
