#pragma once
// The B-spline approximation of a spline surface: a geometry-library NURBS
// surface with the closure and singularity keywords of each direction.
//
// Data that pass the stream but that the geometry library refuses keep their
// values and write them back; the surface then counts as absent (hasSurface).

#include <cstdint>
#include <vector>

#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/acis/records/AcisEnum.h"

namespace ACIS
{
class AUXStreamIn;
class AUXStreamOut;

class BS3_Surface : public WzGeNurbSurface
{
public:
    BS3_Surface() = default;
    BS3_Surface(const BS3_Surface&) = default;
    BS3_Surface& operator=(const BS3_Surface& source);
    virtual ~BS3_Surface() = default;

    AUXStreamIn& readFrom(AUXStreamIn& in);
    // ABException 3 below version 103.
    AUXStreamOut& writeTo(AUXStreamOut& out);

    int numKnotsU() const { return numKnotsInU(); }
    int numKnotsV() const { return numKnotsInV(); }
    // 0 outside the knots.
    double knotU(int i) const;
    double knotV(int i) const;
    WzGeInterval vKnotRange() const;
    // The knots of one direction mapped linearly onto [a, b] (nothing when
    // a >= b).
    void setUKnotRange(double a, double b);
    void setVKnotRange(double a, double b);

    const Enum::Bs_Form& formU() const noexcept { return m_formU; }
    const Enum::Bs_Form& formV() const noexcept { return m_formV; }
    const Enum::Bs_Sing& singU() const noexcept { return m_singU; }
    const Enum::Bs_Sing& singV() const noexcept { return m_singV; }
    void setFormU(std::int32_t v) { m_formU.setValue(v); }
    void setFormV(std::int32_t v) { m_formV.setValue(v); }
    void setSingU(std::int32_t v) { m_singU.setValue(v); }
    void setSingV(std::int32_t v) { m_singV.setValue(v); }

    // The geometry library's offset of the NURBS by a distance.
    bool offsetSurface(double distance);
    void reset();
    bool isNull() const;
    bool hasSurface() const { return !isNull() && m_valid; }

private:
    void setKnotRange(bool inU, double a, double b);

    Enum::Bs_Form m_formU;
    Enum::Bs_Form m_formV;
    Enum::Bs_Sing m_singU;
    Enum::Bs_Sing m_singV;
    bool m_valid = true;
    // What the stream gave when the geometry library refused it.
    std::int32_t m_keptDegree[2] = {0, 0};
    std::int32_t m_keptRational = 0; // 0 none, 1 u, 2 v, 3 both
    std::vector<double> m_keptKnots[2];
    std::vector<std::int32_t> m_keptMults[2];
    std::vector<double> m_keptNet; // x, y, z (, w) per point in stream order
};

// The knot values of an approximation that is not stored.
class Summary_BS3_Surface
{
public:
    AUXStreamIn& readFrom(AUXStreamIn& in);
    AUXStreamOut& writeTo(AUXStreamOut& out) const;

    void setKnots(const std::vector<double>& u, const std::vector<double>& v)
    {
        m_knotsU = u;
        m_knotsV = v;
    }
    const std::vector<double>& knotsU() const noexcept { return m_knotsU; }
    const std::vector<double>& knotsV() const noexcept { return m_knotsV; }
    // First to last value of a direction; unbounded when it has none.
    WzGeInterval range(bool inU) const;
    void clear()
    {
        m_knotsU.clear();
        m_knotsV.clear();
    }

private:
    std::vector<double> m_knotsU;
    std::vector<double> m_knotsV;
};
} // namespace ACIS
