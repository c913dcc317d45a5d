#pragma once
// One wire a modeler-geometry entity keeps of what the modeler drew: a
// polyline, circle, arc or NURBS curve (the isolines of the last
// regeneration, and the outline of a silhouette).

#include <cstdint>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

struct WzDbModelerWire
{
    enum Type : std::uint8_t
    {
        kNone = 0,
        kPolyline = 1,
        kCircle = 2,
        kArc = 3,
        kNurbs = 4,
    };
    std::uint8_t m_type = kNone;
    // 0 for none, -k for the drawing marker 4k + 1.
    std::int64_t m_selectionMarker = -1;
    // The packed entity colour (method 200, none, until one is set).
    std::uint32_t m_color = 0xC8000000u;
    std::int32_t m_acisIndex = -1;
    std::vector<WzGePoint3d> m_points;
    // The wire's placement, when it has one.
    bool m_hasTransform = false;
    WzGeVector3d m_xAxis, m_yAxis, m_zAxis;
    WzGePoint3d m_translation;
    double m_scale = 1.0;
    bool m_hasRotation = false, m_hasReflection = false, m_hasShear = false;
};

