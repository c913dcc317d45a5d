#pragma once
// The read-only view of a lightweight polyline handed to the pline primitive:
// 2D vertices in the polyline's plane (normal, elevation), straight and arc
// segments, widths and thickness. Implemented by the entity's view and by
// recorded copies.

#include <cstdint>

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzGeCircArc2d;
class WzGeCircArc3d;
class WzGeLineSeg2d;
class WzGeLineSeg3d;
class WzGiDrawable;

class WzGiPolyline : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiPolyline)

    // Segment kinds answered by segType.
    enum SegType : std::int32_t
    {
        kLine = 0,
        kArc = 1,
        kCoincident = 2,  // both ends on one point
        kPoint = 3,       // the last vertex of an open polyline
        kEmpty = 4,       // an index beyond the vertices
    };

    virtual std::uint32_t numVerts() const = 0;
    virtual bool isClosed() const = 0;
    virtual WzGeVector3d normal() const = 0;
    virtual double thickness() const = 0;
    virtual double constantWidth() const = 0;
    // True when some vertex has a start or end width.
    virtual bool hasWidth() const = 0;
    virtual bool hasPlinegen() const { return false; }
    virtual double elevation() const = 0;
    virtual SegType segType(std::uint32_t index) const = 0;
    virtual void getLineSegAt(std::uint32_t index, WzGeLineSeg3d& segment) const = 0;
    virtual void getLineSegAt(std::uint32_t index, WzGeLineSeg2d& segment) const = 0;
    // In world coordinates.
    virtual void getArcSegAt(std::uint32_t index, WzGeCircArc3d& arc) const = 0;
    virtual void getArcSegAt(std::uint32_t index, WzGeCircArc2d& arc) const = 0;
    virtual void getPointAt(std::uint32_t index, WzGePoint2d& point) const = 0;
    virtual double getBulgeAt(std::uint32_t index) const = 0;
    virtual void getWidthsAt(std::uint32_t index, double& startWidth, double& endWidth) const = 0;
    // The drawable shown, with one more reference; null for views of no drawable.
    virtual WzGiDrawable* sourceDrawable() const { return nullptr; }

protected:
    WzGiPolyline() = default;
};
