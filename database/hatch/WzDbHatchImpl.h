#pragma once
// The hatch's data record, its boundary loops and their edges. Members not
// listed are zero, empty or null when a hatch is made.

#include <cstdint>
#include <vector>

#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/tess/WzHatchPatternLine.h"
#include "runtime/WzArray.h"
#include "runtime/WzCmColor.h"
#include "runtime/WzString.h"

// One edge of a hatch boundary loop.
struct WzDbHatchEdge
{
    enum Type : std::int16_t
    {
        kLine = 1,
        kCircularArc = 2,
        kEllipticalArc = 3,
        kSpline = 4,
    };
    std::int16_t m_type = kLine;
    // Line: start and end. Arcs: the centre (m_start); an elliptical arc's
    // major axis (m_majorAxis, from the centre to its end).
    WzGePoint2d m_start;
    WzGePoint2d m_end;
    WzGeVector2d m_majorAxis;
    // A circular arc's radius, an elliptical arc's minor-to-major ratio.
    double m_radius = 0.0;
    // Angles of a circular arc, parameters of an elliptical arc.
    double m_startAngle = 0.0;
    double m_endAngle = 0.0;
    bool m_ccw = true;
    // Spline.
    std::int32_t m_degree = 3;
    bool m_rational = false;
    bool m_periodic = false;
    WzArray<double> m_knots;
    WzArray<WzGePoint2d> m_controlPoints;
    WzArray<double> m_weights;
    WzArray<WzGePoint2d> m_fitPoints;
    WzGeVector2d m_startTangent;
    WzGeVector2d m_endTangent;
};

// One boundary loop of a hatch: a polyline (loop flag 2) or a list of edges,
// and the objects it was made from.
struct WzDbHatchLoop
{
    static constexpr std::int32_t kPolyline = 2;
    // A loop derived by boundary detection: the hatch files its pixel size.
    static constexpr std::int32_t kDerived = 4;

    std::int32_t m_loopType = 0;
    // Whether the loop holds a polyline or an edge list at all.
    bool m_hasGeometry = false;
    bool m_hasBulges = false;
    bool m_closed = false;
    WzArray<WzGePoint2d> m_vertices;
    WzArray<double> m_bulges;
    std::vector<WzDbHatchEdge> m_edges;
    WzArray<WzDbObjectId> m_sourceIds;

    bool isPolyline() const { return (m_loopType & kPolyline) != 0; }
    // Whether anything would draw: a polyline, or an edge list with edges.
    bool carriesGeometry() const { return m_hasGeometry && (isPolyline() || !m_edges.empty()); }
};

// Members in the order they are filed; the DXF group of each is noted.
class WzDbHatchImpl : public WzDbEntityImpl
{
public:
    enum HatchStyle : std::int16_t
    {
        kNormal = 0,
        kOuter = 1,
        kIgnore = 2,
    };
    enum PatternType : std::int16_t
    {
        kUserDefined = 0,
        kPreDefined = 1,
        kCustomDefined = 2,
    };

    WzDbHatchImpl() { makeContextDataSet(); }

    // The drawing caches (strokes and fill) are dropped: the pattern, loops,
    // style or gradient changed.
    void resetCaches()
    {
        m_strokeStarts.setLogicalLength(0);
        m_strokeEnds.setLogicalLength(0);
        m_strokesValid = false;
    }

    WzGeVector3d m_normal = WzGeVector3d(0.0, 0.0, 1.0);  // 210
    double m_elevation = 0.0;                             // z of 10
    WzString m_patternName;                               // 2 ("SOLID" is written for solid fill)
    std::vector<WzDbHatchLoop> m_loops;                   // 91 and loop data
    double m_patternAngle = 0.0;                          // 52; also the gradient angle, 460
    double m_patternScale = 1.0;                          // 41
    std::int16_t m_associative = 1;                       // 71
    std::int16_t m_solidFill = 0;                         // 70
    std::int32_t m_gradientFill = 0;                      // 450
    std::int16_t m_patternDouble = 0;                     // 77
    double m_pixelSize = 0.0;                             // 47
    WzArray<WzGePoint2d> m_seedPoints;                    // 98 and 10
    std::int16_t m_hatchStyle = kNormal;                  // 75
    std::int16_t m_patternType = kUserDefined;            // 76
    // Caches of the drawing: never filed.
    WzArray<WzGePoint2d> m_strokeStarts;
    WzArray<WzGePoint2d> m_strokeEnds;
    bool m_strokesValid = false;
    std::int32_t m_gradientOneColorMode = 1;              // 452
    double m_gradientShift = 0.0;                         // 461
    double m_gradientTint = 0.0;                          // 462
    WzString m_gradientName;                              // 470
    WzArray<WzCmColor> m_gradientColors;                  // 453 count, then per colour 463 and the colour
    WzArray<double> m_gradientValues;
    std::vector<WzHatchPatternLine> m_patternLines;       // 78 and line data
};
