#pragma once
// The multiline's record: its vertices with their segment and miter
// directions and, per element, the parameters of its dashes and fill.

#include <cfloat>
#include <cstdint>

#include "database/objectmodel/WzDbEntityImpl.h"
#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"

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

