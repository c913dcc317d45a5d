#pragma once
// The leader's record: its own fields and the geometry that one annotation
// scale changes of it (the scale data copy that part in and out).

#include <cstdint>

#include "database/objectmodel/WzDbEntityImpl.h"
#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/text/WzString.h"

class WzDbLeader;
class WzGeNurbCurve3d;

// The leader's geometry record: what one annotation scale changes of it.
struct WzDbLeaderGeometry
{
    WzArray<WzGePoint3d> m_vertices;    // DXF 10 each, arrowhead end first
    WzGeVector3d m_annotationOffset;    // DXF 213
    WzGeVector3d m_blockOffset;         // DXF 212
    WzGeVector3d m_horizontalDirection; // DXF 211, the annotation's x direction
    bool m_hookLineSameDirection = false; // DXF 74
};

class WzDbLeaderImpl : public WzDbEntityImpl
{
public:
    // The bit the records file before the annotation type.
    static constexpr bool kFiledUnusedBit = false;
    // The arrow flags R13 and R14 records file as 0.
    static constexpr std::int16_t kFiledZero = 0;
    // What the leader points at (m_annotationType).
    enum AnnotationType : std::uint8_t
    {
        kMText = 0,
        kFcf = 1,
        kBlockRef = 2,
        kNoAnnotation = 3,
    };

    WzDbLeaderImpl()
    {
        makeContextDataSet();
        m_geometry.m_horizontalDirection = WzGeVector3d(1.0, 0.0, 0.0);
        m_geometry.m_hookLineSameDirection = true;
    }
    // Leader scale data give the leader their geometry record.
    void applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                          const WzDbObjectContextData* pPrevious) override;

    // Whether the path ends in a hook line: an MText or frame annotation, a
    // straight path of two vertices or more, and a last segment between 15
    // and 165 degrees off the annotation direction.
    void recomputeHookLine();

    WzDbObjectId m_dimStyleId;          // DXF 3 (by name)
    double m_annotationHeight = 0.0;    // DXF 40
    double m_annotationWidth = 0.0;     // DXF 41
    std::int16_t m_byBlockColorIndex = -1; // DXF 77; -1 none
    WzDbObjectId m_annotationId;        // DXF 340
    WzGePoint3d m_planeOrigin;
    WzGeVector3d m_normal = WzGeVector3d(0.0, 0.0, 1.0); // DXF 210
    std::uint8_t m_annotationType = kNoAnnotation;     // DXF 73
    bool m_isSpline = false;            // DXF 72
    bool m_arrowHeadOn = true;          // DXF 71
    bool m_hasHookLine = false;         // DXF 75
    WzDbLeaderGeometry m_geometry;

    // The fit curve of a spline path through the points (repeated points
    // dropped), leaving along the first segment and ending along the
    // annotation; false for fewer than two distinct points.
    bool buildSplinePath(const WzDbLeaderGeometry& record, WzArray<WzGePoint3d> points, WzGeNurbCurve3d& curve) const;

    // What the writers take from the effective style, set before each write.
    struct WriteValues
    {
        double gapTimesScale = 0.0;  // R13, R14: DIMGAP x DIMSCALE
        double arrowSize = 0.0;      // DIMASZ
        double scale = 1.0;          // DIMSCALE
        std::int16_t arrowKind = 0;  // 0 without leader arrow block, else 4 (R13) or 8
        std::int16_t colorIndex = 0; // R13, R14: the by-block index, else the entity's own
        bool writes77 = false;       // DXF 77 only for a by-block DIMCLRD
    };
    mutable WriteValues m_write;
};
