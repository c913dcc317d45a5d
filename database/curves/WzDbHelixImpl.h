#pragma once
// The helix's record: the spline's, with the helix parameters behind it.

#include <cstdint>

#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbCurvesImpl.h"

// The helix parameters behind the spline part.
struct WzDbHelixParameters
{
    static constexpr std::uint32_t kRightHanded = 0x1;
    // Set by every read: the curve is the parameters' to rebuild.
    static constexpr std::uint32_t kRebuildFromParameters = 0x2;

    std::int32_t m_majorRelease = 27;
    std::int32_t m_maintenanceRelease = 1;
    WzGePoint3d m_axisBasePoint;
    WzGePoint3d m_startPoint;
    WzGeVector3d m_axisVector = WzGeVector3d(0.0, 0.0, 1.0);
    double m_radius = 1.0;
    double m_turns = 1.0;
    double m_turnHeight = 1.0;
    std::uint8_t m_constraint = 0;
    std::uint32_t m_helixFlags = kRightHanded;

    bool parametersFinite() const
    {
        using wzcurves::isFinite;
        return isFinite(m_axisBasePoint) && isFinite(m_startPoint) && isFinite(m_axisVector) && isFinite(m_radius) &&
               isFinite(m_turns) && isFinite(m_turnHeight);
    }
};

class WzDbHelixImpl : public WzDbSplineImpl, public WzDbHelixParameters
{
public:
    // Makes the spline's curve anew from the parameters, when they are what
    // the curve follows (a read set the mark).
    void rebuildCurve();
    // A DXF file of releases 13 and 14 has no helix: a plain spline of its
    // curve takes its place (id, extended data and extension dictionary).
    void decomposeForSave(WzDbObject* pEntity, int format, int version) override;
};

