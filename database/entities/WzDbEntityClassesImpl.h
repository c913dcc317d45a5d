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

