#pragma once
// Implementation records of the entity classes of WzDbEntityClasses.h with
// the defaults their creation functions set (all other members zero, empty or
// null). Members not listed here come with each class's own code.

#include <cfloat>
#include <cstdint>
#include <vector>

#include "database/curves/WzDbCurvesImpl.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/WzArray.h"
#include "runtime/WzCmColor.h"
#include "runtime/WzString.h"

class WzDbFaceImpl : public WzDbEntityImpl
{
public:
    WzGePoint3d m_corners[4];
    std::uint16_t m_invisibleEdges = 0;
};

class WzDbFaceRecordImpl : public WzDbEntityImpl
{
public:
    std::int16_t m_vertexIndices[4] = {0, 0, 0, 0};
    std::uint8_t m_vertexFlags = 128;
};

class WzDbFcfImpl : public WzDbEntityImpl
{
public:
    WzDbFcfImpl() { makeContextDataSet(); }
    // Frame scale data give the frame their location and direction.
    void applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                          const WzDbObjectContextData* pPrevious) override;

    WzGePoint3d m_location;   // DXF 10
    WzGeVector3d m_direction; // DXF 11, the frame's x direction
};

// The leader's geometry record: what one annotation scale changes of it.
struct WzDbLeaderGeometry
{
    WzArray<WzGePoint3d> m_vertices;    // DXF 10 each
    WzGeVector3d m_annotationOffset;    // DXF 213
    WzGeVector3d m_blockOffset;         // DXF 212
    WzGeVector3d m_horizontalDirection; // DXF 211
    bool m_hookLineSameDirection = false; // DXF 74
};

class WzDbLeaderImpl : public WzDbEntityImpl
{
public:
    WzDbLeaderImpl() { makeContextDataSet(); }
    // Leader scale data give the leader their geometry record.
    void applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                          const WzDbObjectContextData* pPrevious) override;

    WzDbLeaderGeometry m_geometry;
};

class WzDbOle2FrameImpl : public WzDbEntityImpl
{
};

class WzDbPolyFaceMeshImpl : public WzDbEntityImpl
{
public:
    // The vertex and face record entities the mesh owns.
    WzDbObjectIdArray m_vertexIds;
    WzDbObjectId m_seqEndId;
    std::int16_t m_numVertices = 0;
    std::int16_t m_numFaces = 0;
    std::int16_t m_polylineFlags = 64;
    std::int16_t m_curveType = 0;
};

class WzDbPolyFaceMeshVertexImpl : public WzDbEntityImpl
{
public:
    // The polyface-mesh vertex flags of the DXF standard.
    static constexpr std::uint8_t kPolyFaceMeshVertexFlags = 192;

    WzGePoint3d m_position;
    std::uint8_t m_vertexFlags = kPolyFaceMeshVertexFlags;
};

// The parameters of one element of a multiline at one vertex: [0] the
// distance along the miter from the vertex to the element, then the distances
// along the segment's direction where the element's dashes start and end.
struct WzMlineElementParams
{
    WzArray<double> areaFillParams;
    WzArray<double> segmentParams;
};

struct WzMlineVertex
{
    WzGePoint3d position;
    WzGeVector3d direction;  // of the segment that leaves the vertex
    WzGeVector3d miter;      // towards positive element offsets
    WzArray<WzMlineElementParams> elementParams;
};

class WzDbMlineImpl : public WzDbEntityImpl
{
public:
    enum Justification : std::int32_t
    {
        kTop = 0,
        kZero = 1,
        kBottom = 2,
    };
    // Bits of m_flags.
    static constexpr std::int16_t kHasVertices = 0x1;
    static constexpr std::int16_t kClosed = 0x2;
    static constexpr std::int16_t kSuppressStartCaps = 0x4;
    static constexpr std::int16_t kSuppressEndCaps = 0x8;

    double m_scale = 1.0;
    std::int32_t m_justification = kZero;
    WzGePoint3d m_startPoint;
    WzGeVector3d m_normal = WzGeVector3d(0.0, 0.0, 1.0);
    std::int16_t m_flags = 0;
    std::uint8_t m_numElements = 0;
    WzArray<WzMlineVertex> m_vertices;
    WzDbObjectId m_styleId;
    // A value computed on demand; the largest finite double while not computed.
    double m_cachedValue = DBL_MAX;
};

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

// One line of a hatch pattern definition (DXF 53, 43/44, 45/46, 79 and 49).
struct WzDbHatchPatternLine
{
    double m_angle = 0.0;
    WzGePoint2d m_base;
    WzGeVector2d m_offset;
    WzArray<double> m_dashes;
};

// Members in the order they are filed; the DXF group of each is noted.
class WzDbHatchImpl : public WzDbEntityImpl
{
public:
    WzDbHatchImpl() { makeContextDataSet(); }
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
    std::int16_t m_hatchStyle = 0;                        // 75
    std::int16_t m_patternType = 0;                       // 76
    std::vector<WzDbHatchPatternLine> m_patternLines;     // 78 and line data
    std::int32_t m_singleColorGradient = 1;               // 452
    double m_gradientShift = 0.0;                         // 461
    double m_gradientTint = 0.0;                          // 462
    WzString m_gradientName;                              // 470
    WzArray<WzCmColor> m_gradientColors;                  // 453 count, then per colour 463 and the colour
    WzArray<double> m_gradientValues;
};
