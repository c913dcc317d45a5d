#pragma once
// Every ruled quadric of a model in one data set: the base ellipse (its
// normal the axis), the sine and cosine of the half angle, the u scale (the
// base's major radius before version 400) and the u reversal. By its values
// it is a plane (cosine 0), a circular or elliptical cone, or a circular or
// elliptical cylinder (sine 0).

#include <memory>

#include "modeler/acis/geometry/curves/EllipseDef.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"

namespace ACIS
{
class ABSurface_ExternalImpl;

class ConeDef : public SurfaceDef
{
    ACIS_RECORD_ROWS
public:
    static constexpr const char* kName = "cone";

    explicit ConeDef(File* pFile);
    ~ConeDef() override;
    std::string definitionName(std::int32_t) const override { return kName; }

    // kPlane, kCone, kEllipCone, kCylinder or kEllipCylinder (tolerance 1e-8).
    WzGeEntityKind geKind() const override;
    WzGeSurface* makeGeSurface() override;
    bool projectPoint(const WzGePoint3d& point, WzGePoint3d& onSurface) override;
    // Planar: the bilinear patch over both ranges. Otherwise rows of control
    // points at the two ends of the u range (bounded), moved to the apex
    // where the range passes it, and one full turn in v.
    bool toNurbSurface(WzGeNurbSurface& out, const WzGeInterval& uRange, const WzGeInterval& vRange) override;
    bool hasGeometry() const override;

    const EllipseDef& base() const noexcept { return m_base; }
    double sine() const noexcept { return m_sine; }
    double cosine() const noexcept { return m_cosine; }
    double uScale() const noexcept { return m_uScale; }
    bool isReversed() const noexcept { return m_reversed.value(); }
    // The surface evaluations go to (built once), or null.
    const WzGeSurface* geSurface();

private:
    struct BaseEllipse;
    struct OldScale;
    struct Check;
    friend struct BaseEllipse;
    friend struct OldScale;
    friend struct Check;

    bool buildSurface();
    // The control points of the cross-section at axial value x; true when it
    // has shrunk to the apex.
    bool sectionRow(double x, int count, WzArray<WzGePoint3d>& points) const;

    EllipseDef m_base;
    double m_sine = -1.0;
    double m_cosine = 0.0;
    AUXLogicalReverse m_reversed;
    double m_uScale = 1.0;
    std::unique_ptr<WzGeSurface> m_pSurface;
    bool m_built = false;
    std::unique_ptr<ABSurface_ExternalImpl> m_pAdaptor;
};
} // namespace ACIS
