#pragma once
// The geometry of a curve record, or of a curve held inside other geometry:
// its own stream fields, its parameterisation and the geometry-library
// curves it hands out. Every kind writes its subset range after its own
// fields (CurveDef.rows.def, from version 106).
//
// A definition whose data give no curve (a zero axis) keeps its values and
// writes them back; it hands out no geometry (null, false) and its
// evaluations throw ABException 5.

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGePoint3d.h"
#include "modeler/acis/records/AcisRows.h"
#include "modeler/acis/records/Definition.h"

class WzGeCurve3d;
class WzGeNurbCurve3d;

namespace ACIS
{
class CurveDef : public Definition
{
public:
    explicit CurveDef(File* pFile) noexcept : Definition(pFile) {}

    // The kinds write every field themselves.
    AUXStreamIn& readFrom(AUXStreamIn& in) override { return in; }
    AUXStreamOut& writeTo(AUXStreamOut& out) override { return out; }

    WzGePoint3d startPoint() const { return evalPoint(startParam()); }
    WzGePoint3d endPoint() const { return evalPoint(endParam()); }
    virtual WzGePoint3d evalPoint(double t) const = 0;
    virtual double startParam() const = 0;
    virtual double endParam() const = 0;
    virtual bool isClosed() const = 0;
    virtual double period() const = 0;
    virtual double paramOf(const WzGePoint3d& point) const = 0;
    virtual bool getNurbCurve(WzGeNurbCurve3d& out, const WzGeInterval& range) const = 0;
    // The definition's own NURBS curve (it keeps it), or null.
    virtual const WzGeNurbCurve3d* nurbCurve() = 0;
    // A new curve the caller owns, or null.
    virtual WzGeCurve3d* makeGeCurve(const WzGeInterval& range) const = 0;
    // False for data that give no curve.
    virtual bool hasGeometry() const { return true; }

    void setRange(const WzGeInterval& range) noexcept { m_range = range; }
    const WzGeInterval& range() const noexcept { return m_range; }

protected:
    WzGeInterval m_range{1e-12};
};

// No geometry at all: nothing on the stream, not even the range.
class Null_curveDef : public CurveDef
{
public:
    static constexpr const char* kName = "null_curve";

    using CurveDef::CurveDef;
    std::string definitionName(std::int32_t) const override { return kName; }

    WzGePoint3d evalPoint(double) const override { return WzGePoint3d(); }
    double startParam() const override { return 0.0; }
    double endParam() const override { return 1.0; }
    bool isClosed() const override { return true; }
    double period() const override { return 1.0; }
    double paramOf(const WzGePoint3d& point) const override;
    bool getNurbCurve(WzGeNurbCurve3d&, const WzGeInterval&) const override { return false; }
    const WzGeNurbCurve3d* nurbCurve() override { return nullptr; }
    WzGeCurve3d* makeGeCurve(const WzGeInterval&) const override { return nullptr; }
};

// A curve shrunk to one point: kept and written back, never evaluated.
class Degenerate_curveDef : public CurveDef
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kName = "degenerate_curve";

    using CurveDef::CurveDef;
    std::string definitionName(std::int32_t) const override { return kName; }

    WzGePoint3d evalPoint(double) const override;
    double startParam() const override;
    double endParam() const override;
    bool isClosed() const override { return false; }
    double period() const override;
    double paramOf(const WzGePoint3d& point) const override;
    bool getNurbCurve(WzGeNurbCurve3d&, const WzGeInterval&) const override { return false; }
    const WzGeNurbCurve3d* nurbCurve() override { return nullptr; }
    WzGeCurve3d* makeGeCurve(const WzGeInterval&) const override { return nullptr; }
    bool hasGeometry() const override { return false; }

    const WzGePoint3d& point() const noexcept { return m_point; }

private:
    WzGePoint3d m_point;
};
} // namespace ACIS
