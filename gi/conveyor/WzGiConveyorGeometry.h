#pragma once
// The conveyor's geometry sink: one operation per primitive, in slot order.
// Every node of the chain implements it and forwards to its destination; the
// empty geometry stands at the end of every unconnected output, so no
// forwarding path ever tests for null. Optional arguments are pointers
// (null: absent); points, vectors and matrices are only read.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"

class WzCmEntityColor;
class WzGeBoundBlock3d;
class WzGeCurve2d;
class WzGeEllipArc3d;
class WzGeExtents3d;
class WzGeMatrix3d;
class WzGeNurbCurve3d;
class WzGePoint2d;
class WzGiEdgeData;
class WzGiFaceData;
class WzGiMetafile;
class WzGiPolyline;
class WzGiRasterImage;
class WzGiTextStyle;
class WzGiVertexData;

// Swallows the arguments of an operation that does nothing with them.
template <class... T>
constexpr void wzGiIgnoreArguments(const T&...) noexcept
{
}

// Asked of the end of a chain through queryProc(kWzGiQueryStrokesInBox,
// &query): whether polylines without extrusion, every point of them inside
// the box (the end's coordinates), would change nothing of what the end
// draws into. Only an end that can tell sets answered, and leavesNoMark when
// they would not; any other leaves both false.
struct WzGiStrokesInBoxQuery
{
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    bool answered = false;
    bool leavesNoMark = false;
};
constexpr std::int32_t kWzGiQueryStrokesInBox = 0x53494200;

class WzGiConveyorGeometry
{
public:
    virtual ~WzGiConveyorGeometry() = default;

    // The operations of gi/WzGiPrimitives.def, in its order; the
    // defaults of the defaulted primitives and of the other operations are
    // in WzGiConveyorNode.cpp.
#define WZ_GI_OPT(value) = value
#define WZ_GI_PRIMITIVE(name, params, args, Kind, number) virtual void name params = 0;
#define WZ_GI_PRIMITIVE_DEFAULTED(name, params, args, Kind, number) virtual void name params;
#define WZ_GI_OPERATION_RECORDED(name, params, args, Kind, number) virtual void name params;
#define WZ_GI_OPERATION(ret, name, params, args) virtual ret name params;
#include "gi/WzGiPrimitives.def"
};

// Does nothing with anything; one process-wide instance ends every output
// without a destination. The defaulted primitives keep the base's defaults,
// which end here as well.
class WzGiEmptyGeometry : public WzGiConveyorGeometry
{
public:
    static WzGiEmptyGeometry& kVoid() noexcept;

#define WZ_GI_PRIMITIVE(name, params, args, Kind, number) \
    void name params override { wzGiIgnoreArguments args; }
#include "gi/WzGiPrimitives.def"
};
