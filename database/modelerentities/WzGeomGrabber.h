#pragma once
// Collects the wires the modeler draws of a body while the drawing goes on
// to the context it wraps: circles, arcs, polylines and NURBS curves become
// wires (WzDbModelerWire) with the selection marker last set and the colour
// the traits report; everything else is only handed on. One lives on the
// stack around one drawing call of the body; its references count nothing.

#include <cmath>
#include <cstdint>
#include <vector>

#include "database/modelerentities/WzDbModelerWire.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "gi/WzGiSubEntityTraitsWrapper.h"
#include "gi/WzGiWrapperDraw.h"
#include "gi/WzGiWrapperGeometry.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxObject.h"

// TDrawWrapper: WzGiWrapperWorldDraw or WzGiWrapperViewportDraw;
// TGeometryWrapper: the geometry wrapper of the same kind.
template <class TDrawWrapper, class TGeometryWrapper>
class WzGeomGrabber : public TDrawWrapper
{
public:
    using Draw = typename TDrawWrapper::Wrapped;

    WzGeomGrabber(std::vector<WzDbModelerWire>& wires, Draw& draw)
        : TDrawWrapper(draw), m_wires(wires), m_traits(draw.subEntityTraits(), *this), m_geometry(draw.geometry(), *this)
    {
    }

    using TDrawWrapper::addReference;
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    WzGiSubEntityTraits& subEntityTraits() const override { return m_traits; }
    WzGiGeometry* rawGeometry() const override { return &m_geometry; }
    typename TGeometryWrapper::Wrapped& geometry() const override { return m_geometry; }

    // A new wire at the end of the target list: the stored form of the
    // last marker set, the wrapped traits' colour.
    WzDbModelerWire& addWire()
    {
        WzDbModelerWire& w = m_wires.emplace_back();
        w.m_selectionMarker = -((m_lastMarker - 1) / 4);
        w.m_color = m_traits.wrappedTraits().trueColor().color();
        return w;
    }
    std::int64_t lastMarker() const noexcept { return m_lastMarker; }

private:
    class Traits : public WzGiSubEntityTraitsWrapper
    {
    public:
        Traits(WzGiSubEntityTraits& wrapped, WzGeomGrabber& grabber) noexcept
            : WzGiSubEntityTraitsWrapper(wrapped), m_grabber(grabber)
        {
        }
        using WzGiSubEntityTraitsWrapper::addReference;
        void addReference() override {}
        void releaseReference() override {}
        std::uint32_t referenceCount() const override { return 1; }
        void setSelectionMarker(std::int64_t marker) override
        {
            m_grabber.m_lastMarker = marker;
            WzGiSubEntityTraitsWrapper::setSelectionMarker(marker);
        }

    private:
        WzGeomGrabber& m_grabber;
    };

    class Geometry : public TGeometryWrapper
    {
    public:
        Geometry(typename TGeometryWrapper::Wrapped& wrapped, WzGeomGrabber& grabber) noexcept
            : TGeometryWrapper(wrapped), m_grabber(grabber)
        {
        }
        using TGeometryWrapper::addReference;
        void addReference() override {}
        void releaseReference() override {}
        std::uint32_t referenceCount() const override { return 1; }

        void circle(const WzGePoint3d& center, double radius, const WzGeVector3d& normal) override
        {
            recordEvaluated(WzDbModelerWire::kCircle, [&] {
                const WzGeCircArc3d circle(center, normal, radius);
                return std::vector<WzGePoint3d>{circle.evalPoint(-kPi), circle.evalPoint(-kPi / 3.0),
                                                circle.evalPoint(kPi / 3.0)};
            });
            TGeometryWrapper::circle(center, radius, normal);
        }
        void circle(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third) override
        {
            record(WzDbModelerWire::kCircle).m_points = {first, second, third};
            TGeometryWrapper::circle(first, second, third);
        }
        void circularArc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                         const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType) override
        {
            recordEvaluated(WzDbModelerWire::kArc, [&] {
                const WzGeCircArc3d arc(center, normal, startVector, radius, 0.0, sweepAngle);
                return std::vector<WzGePoint3d>{arc.evalPoint(0.0), arc.evalPoint(sweepAngle / 2.0),
                                                arc.evalPoint(sweepAngle)};
            });
            TGeometryWrapper::circularArc(center, radius, normal, startVector, sweepAngle, arcType);
        }
        void circularArc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                         std::int32_t arcType) override
        {
            record(WzDbModelerWire::kArc).m_points = {start, point, end};
            TGeometryWrapper::circularArc(start, point, end, arcType);
        }
        void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                      std::int64_t baseSubEntMarker) override
        {
            WzDbModelerWire& w = record(WzDbModelerWire::kPolyline);
            if (pPoints) w.m_points.assign(pPoints, pPoints + count);
            TGeometryWrapper::polyline(count, pPoints, pNormal, baseSubEntMarker);
        }
        void nurbs(const WzGeNurbCurve3d& curve) override
        {
            record(WzDbModelerWire::kNurbs);
            TGeometryWrapper::nurbs(curve);
        }

    private:
        static constexpr double kPi = 3.14159265358979323846;
        // A circle or arc that makes no curve (a normal of no length, values
        // that are not finite) gives no wire; the call still goes on.
        template <class Evaluate>
        void recordEvaluated(std::uint8_t type, Evaluate&& evaluate)
        {
            std::vector<WzGePoint3d> points;
            try
            {
                points = evaluate();
            }
            catch (const WzError&)
            {
                return;
            }
            record(type).m_points = std::move(points);
        }
        WzDbModelerWire& record(std::uint8_t type)
        {
            WzDbModelerWire& w = m_grabber.addWire();
            w.m_type = type;
            return w;
        }
        WzGeomGrabber& m_grabber;
    };

    std::vector<WzDbModelerWire>& m_wires;
    mutable Traits m_traits;
    mutable Geometry m_geometry;
    std::int64_t m_lastMarker = 0;
};

using WzWorldGeomGrabber = WzGeomGrabber<WzGiWrapperWorldDraw, WzGiWrapperWorldGeometry>;
using WzViewportGeomGrabber = WzGeomGrabber<WzGiWrapperViewportDraw, WzGiWrapperViewportGeometry>;
