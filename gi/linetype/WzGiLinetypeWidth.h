#pragma once
// Width evaluators: for a parameter and the point of the curve there, the
// offset from the centre line to the left edge of a wide dash's outline (the
// right edge is the point minus it). One is made per curve laid with width.
// Also a one-segment polyline over a circular arc with a constant width,
// through which a wide arc dash is handed on.

#include <cstdint>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "gi/WzGiPolyline.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxObject.h"

class WzGeCurve3d;
class WzGeLineSeg3d;
class WzGeCompositeCurve3d;

class LinetypeWidthEvaluator
{
public:
    virtual ~LinetypeWidthEvaluator() = default;
    virtual WzGeVector3d offset(double param, const WzGePoint3d& point) = 0;
    // The component of a composite the next offsets belong to.
    virtual void setComponentIndex(std::int32_t) {}
};

// Width linear in the segment's parameter (0 to 1), across the segment in
// the plane of the normal.
class LineSegWidthEvaluator : public LinetypeWidthEvaluator
{
public:
    LineSegWidthEvaluator(double startWidth, double endWidth, const WzGeLineSeg3d& segment,
                          const WzGeVector3d& normal, const WzGeMatrix3d* pMatrix);
    WzGeVector3d offset(double param, const WzGePoint3d& point) override;

private:
    double m_startWidth;
    double m_endWidth;
    WzGeVector3d m_halfNormal;
};

// Width linear in the arc's parameter over the parameter length, along the
// radius; widths above the diameter are the diameter.
class CircArcWidthEvaluator : public LinetypeWidthEvaluator
{
public:
    CircArcWidthEvaluator(double startWidth, double endWidth, const WzGeCircArc3d& arc, const WzGeMatrix3d* pMatrix,
                          double paramLength);
    WzGeVector3d offset(double param, const WzGePoint3d& point) override;

private:
    double m_startWidth;
    double m_endWidth;
    const WzGeCircArc3d& m_arc;
    const WzGeMatrix3d* m_pMatrix;
    double m_paramLength;
    WzGeMatrix3d m_inverse;
};

// A constant width across the curve's tangent in the plane of the normal.
class CurveWidthEvaluator : public LinetypeWidthEvaluator
{
public:
    CurveWidthEvaluator(double width, const WzGeCurve3d& curve, const WzGeVector3d* pNormal,
                        const WzGeMatrix3d* pMatrix);
    WzGeVector3d offset(double param, const WzGePoint3d& point) override;
    virtual double width() const { return m_width; }
    virtual const WzGeCurve3d& curve() const { return m_curve; }

protected:
    WzGeVector3d curveRule(double param);

    double m_width;
    const WzGeCurve3d& m_curve;
    const WzGeMatrix3d* m_pMatrix;
    const WzGeVector3d* m_pNormal;
    WzArray<WzGeVector3d> m_derivatives;
    WzGeMatrix3d m_inverse;
    WzGeVector3d m_curveNormal;
};

// One width per polyline point; the width of a segment is the one at its end.
class CurveVarWidthEvaluator : public CurveWidthEvaluator
{
public:
    CurveVarWidthEvaluator(const WzArray<double>& widths, const WzGeCurve3d& polyline, const WzGeVector3d* pNormal,
                           const WzGeMatrix3d* pMatrix);
    WzGeVector3d offset(double param, const WzGePoint3d& point) override;
    double width() const override { return m_current; }

private:
    const WzArray<double>& m_widths;
    double m_current = 0.0;
};

// A composite laid component by component: the tangent of the current one.
class CompositeCurveWidthEvaluatorBase : public CurveWidthEvaluator
{
public:
    CompositeCurveWidthEvaluatorBase(double width, const WzGeCompositeCurve3d& composite,
                                     const WzGeVector3d* pNormal, const WzGeMatrix3d* pMatrix);
    const WzGeCurve3d& curve() const override;
    void setComponentIndex(std::int32_t index) override { m_index = index; }
    std::int32_t componentIndex() const noexcept { return m_index; }

protected:
    std::int32_t m_index = 0;
    WzArray<WzSharedPtr<WzGeCurve3d>> m_components;
};

// One width per component.
class CompositeCurveVarWidthEvaluator : public CompositeCurveWidthEvaluatorBase
{
public:
    CompositeCurveVarWidthEvaluator(const WzArray<double>& widths, const WzGeCompositeCurve3d& composite,
                                    const WzGeVector3d* pNormal, const WzGeMatrix3d* pMatrix);
    double width() const override;

private:
    const WzArray<double>& m_widths;
};

// One arc segment with a constant width, as a polyline.
class WzGiPolylineImplForGeCircArc3d : public WzGiPolyline
{
public:
    WzGiPolylineImplForGeCircArc3d(const WzGeCircArc3d& arc, double startAngle, double endAngle,
                                   double constantWidth);
    void addReference() override {}
    void releaseReference() override {}

    std::uint32_t numVerts() const override { return 2; }
    bool isClosed() const override { return false; }
    WzGeVector3d normal() const override { return m_arc.normal(); }
    double thickness() const override { return 0.0; }
    double constantWidth() const override { return m_constantWidth; }
    bool hasWidth() const override { return false; }
    double elevation() const override { return 0.0; }
    SegType segType(std::uint32_t) const override { return kArc; }
    void getLineSegAt(std::uint32_t, WzGeLineSeg3d&) const override {}
    void getLineSegAt(std::uint32_t, WzGeLineSeg2d&) const override {}
    void getArcSegAt(std::uint32_t, WzGeCircArc3d& arc) const override { arc = m_arc; }
    void getArcSegAt(std::uint32_t, WzGeCircArc2d& arc) const override;
    void getPointAt(std::uint32_t, WzGePoint2d& point) const override;
    double getBulgeAt(std::uint32_t) const override { return 0.0; }
    void getWidthsAt(std::uint32_t, double&, double&) const override {}

    const WzGeCircArc3d& arc() const noexcept { return m_arc; }

private:
    WzGeCircArc3d m_arc;
    double m_constantWidth;
};
