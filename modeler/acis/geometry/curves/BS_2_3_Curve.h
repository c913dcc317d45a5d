#pragma once
// B-spline data of intcurves and parameter curves: the form name ("nullbs"
// for none, "nurbs" rational, "nubs"), the closure keyword, the degree, the
// distinct knots with their multiplicities and the control points with their
// weights. The 2D and 3D forms hold a geometry-library NURBS curve that does
// every evaluation.
//
// Data that pass the stream but that the geometry library refuses keep their
// values and write them back; the curve then counts as absent (hasCurve).

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "modeler/acis/records/AcisEnum.h"

#include "geometry/nurbs/WzGeKnotVector.h"
#include "runtime/objects/WzArray.h"

namespace ACIS
{
class AUXStreamIn;
class AUXStreamOut;

class BS_2_3_Curve
{
public:
    static constexpr const char* kNullName = "nullbs";
    static constexpr const char* kRationalName = "nurbs";
    static constexpr const char* kPolynomialName = "nubs";
    // The degrees the geometry library evaluates.
    static constexpr std::int32_t kMaxDegree = 63;

    explicit BS_2_3_Curve(std::int32_t dimension) noexcept : m_dimension(dimension) {}
    virtual ~BS_2_3_Curve() = default;
    BS_2_3_Curve(const BS_2_3_Curve&) = default;
    BS_2_3_Curve& operator=(const BS_2_3_Curve&) = default;

    virtual void setNurbsData(int degree, const WzGeKnotVector& knots, const WzArray<WzGePoint3d>& points,
                              const WzArray<double>& weights, bool periodic) = 0;
    AUXStreamIn& readFrom(AUXStreamIn& in);
    AUXStreamOut& writeTo(AUXStreamOut& out);

    double paramLength() const { return endParam() - startParam(); }
    virtual int degree() const = 0;
    virtual const WzGeKnotVector& knots() const = 0;
    virtual double weightAt(int index) const = 0;
    virtual int numControlPoints() const = 0;
    virtual double startParam() const = 0;
    virtual double endParam() const = 0;

    std::int32_t dimension() const noexcept { return m_dimension; }
    const std::string& formName() const noexcept { return m_formName; }
    // Only "nullbs", "nubs" and "nurbs" (any case) are taken.
    void setFormName(const std::string& name);
    bool isNull() const;
    const Enum::Bs_Form& form() const noexcept { return m_form; }
    // The data gave a curve the geometry library accepted.
    bool hasCurve() const noexcept { return !isNull() && m_valid; }

protected:
    // The definition in one call: control points as 3D points (z 0 in 2D).
    virtual void definitionData(WzGeKnotVector& knots, WzArray<WzGePoint3d>& points,
                                WzArray<double>& weights) const = 0;
    // The geometry library's refusal (a WzError) leaves the curve absent.
    void setValid(bool valid) noexcept { m_valid = valid; }

    std::string m_formName = kNullName;
    Enum::Bs_Form m_form;

private:
    // What the stream gave, written back when the curve was refused.
    struct Kept
    {
        std::int32_t degree = 0;
        std::vector<double> knotValues;
        std::vector<std::int32_t> multiplicities;
        std::vector<WzGePoint3d> points;
        std::vector<double> weights;
    };

    std::int32_t m_dimension;
    bool m_valid = true;
    Kept m_kept;
};

// The stream's knot entries of a knot vector: distinct values with their
// multiplicities, the end ones one lower, and a multiplicity above the
// degree split so that the stream's last entry is the degree.
void knotEntriesOf(const WzGeKnotVector& knots, int degree, std::vector<double>& values,
                   std::vector<std::int32_t>& multiplicities);
// The knot vector of the stream's entries (the end ones one higher).
// ABException 2 for a multiplicity outside 1 .. degree + 1.
void appendKnotEntry(WzGeKnotVector& knots, double value, std::int32_t multiplicity, int degree, bool end);
} // namespace ACIS
