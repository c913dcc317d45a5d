#pragma once
// A curve known by its construction (an intersection, an offset, a helix
// ...): the sense and one int_cur subtype, which the file owns (one may be
// shared by several definitions through a back reference); a subtype of no
// file belongs to the definition. Evaluated only through the subtype's
// B-spline approximation.

#include <memory>

#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "modeler/acis/geometry/curves/CurveDef.h"

namespace ACIS
{
class BS2_Curve;
class Int_cur;
class SUBTYPE_OBJECT;
class SurfaceDef;

class IntcurveDef : public CurveDef
{
public:
    static constexpr const char* kName = "intcurve";

    explicit IntcurveDef(File* pFile) noexcept : CurveDef(pFile) {}
    IntcurveDef(File* pFile, SUBTYPE_OBJECT* pSubtype, bool reversed = false) noexcept
        : CurveDef(pFile), m_pSubtype(pSubtype)
    {
        m_reversed.setValue(reversed);
    }
    ~IntcurveDef() override;
    std::string definitionName(std::int32_t) const override { return kName; }

    // ABException 6 below version 103.
    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;

    // ABException 5: only the NURBS curve is evaluated.
    WzGePoint3d evalPoint(double t) const override;
    double startParam() const override;
    double endParam() const override;
    bool isClosed() const override;
    double period() const override;
    double paramOf(const WzGePoint3d& point) const override;
    bool getNurbCurve(WzGeNurbCurve3d& out, const WzGeInterval& range) const override;
    const WzGeNurbCurve3d* nurbCurve() override;
    WzGeCurve3d* makeGeCurve(const WzGeInterval& range) const override;

    // ABException 6 when one is held.
    void setSubtype(SUBTYPE_OBJECT* pSubtype);
    // ABException 6 when none is held.
    SUBTYPE_OBJECT* subtype() const;
    // The subtype as an int_cur, or null (a subtype kept as tokens).
    Int_cur* intCur() const noexcept;
    bool isReversed() const noexcept { return m_reversed.value(); }

    bool curvesAndSurfaces(const BS2_Curve*& pcurve1, SurfaceDef*& surface1, const BS2_Curve*& pcurve2,
                           SurfaceDef*& surface2) const;
    bool getPcurve(WzGeNurbCurve2d& out, bool firstSide) const;

private:
    // The curve of every query: the approximation, reversed copy when the
    // sense is reversed; ABException 6 for a subtype of unknown kind.
    const WzGeNurbCurve3d* queryCurve() const;

    AUXLogicalReverse m_reversed;
    SUBTYPE_OBJECT* m_pSubtype = nullptr;
    mutable std::unique_ptr<WzGeNurbCurve3d> m_pReversedNurbs;
};
} // namespace ACIS
