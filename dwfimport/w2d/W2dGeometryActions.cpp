// The geometry opcodes: measured in the first pass, made into lines,
// polylines, hatches, ellipses, arcs, circles and points in the second.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchLoop.h"
#include "dwfimport/DwfImporter.h"
#include "dwfimport/toolkit/DwfKitEvent.h"
#include "dwfimport/w2d/W2dOpcodeActions.h"
#include "dwfimport/w2d/W2dStreamReading.h"

namespace HV_DWF_IMPORT {
namespace {

// Limits instead of wrapping: 3000000000 becomes 2147483647. Casting alone could turn a large
// radius or coordinate into a negative one.
std::int32_t w2dClampInt32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The points of a counted point set, measured in the first pass.
bool w2dReadPointSet(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading,
                     std::vector<DwfKit::DwfKitPoint>& points)
{
    if (!reading.readCountedPoints(event, 0, points)) return false;
    // An invisible entity is measured too; its visibility goes along, and the mapping decides what
    // to do with it.
    if (importer.extentsPass)
        importer.paperMapping.growExtents(W2dStreamReading::boxOf(points), reading.rendition.visible);
    return true;
}

// An ellipse's centre and its box (the larger radius each way).
bool w2dReadEllipse(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading,
                    DwfKit::DwfKitPoint& centre)
{
    std::vector<DwfKit::DwfKitPoint> points;
    if (!reading.readPoints(event, 0, 1, points)) return false;
    centre = points.front();
    if (importer.extentsPass)
    {
        // The radii are limited to 32 bits before llabs, which then works in 64 bits and can hold
        // the magnitude of the lowest value.
        const std::int64_t r = std::max(std::llabs(w2dClampInt32(event.integerAt(1, 0))),
                                        std::llabs(w2dClampInt32(event.integerAt(2, 0))));
        // The larger radius on both axes covers the ellipse at any rotation. A centre of (100, 50)
        // with radii 30 and 10 gives the box from (70, 20) to (130, 80). The sums are made in 64
        // bits and limited afterwards, so a centre near the edge of the range does not wrap.
        const W2dLogicalBox box{w2dClampInt32(centre.x - r), w2dClampInt32(centre.y - r), w2dClampInt32(centre.x + r),
                                w2dClampInt32(centre.y + r)};
        importer.paperMapping.growExtents(box, reading.rendition.visible);
    }
    return true;
}

constexpr double kW2dPi = 3.14159265358979323846;
// Radians per W2D angle unit: 65536 units are a full turn, 16384 a quarter.
constexpr double kW2dTurn = 2.0 * kW2dPi / 65536.0;
// Loop types: external polyline, polyline.
constexpr std::int32_t kW2dExternalPolylineLoop = 3;
constexpr std::int32_t kW2dPolylineLoop = 2;

// Points on the paper without the runs of equal ones.
WzArray<WzGePoint2d> w2dPaperLoop(const W2dPaperMapping& mapping, const std::vector<DwfKit::DwfKitPoint>& points)
{
    WzArray<WzGePoint2d> out;
    for (const DwfKit::DwfKitPoint& p : points)
    {
        const WzGePoint3d q = mapping.toPaper(p.x, p.y);
        const WzGePoint2d r(q.x, q.y);
        // Equality is tested on the paper, where logical points that differ may fall together.
        // Only neighbours are compared: A, A, B, A gives A, B, A, so a closing point equal to the
        // first stays. Callers must count the points again before they use the loop.
        if (!out.isEmpty() && out.last().isEqualTo(r)) continue;
        out.append(r);
    }
    return out;
}

void w2dAppendLoop(WzDbHatch& hatch, const WzArray<WzGePoint2d>& loop)
{
    // Left empty: the loop has straight sides only.
    WzArray<double> bulges;
    hatch.appendLoop(kW2dExternalPolylineLoop, loop, bulges);
}

WzCmColor w2dTrueColor(std::uint32_t color)
{
    WzCmColor c;
    // Red is in bits 16 to 23, so 0xFF8000 gives 255, 128, 0; the highest byte is ignored.
    c.setRGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
    return c;
}

// Gouraud colours: one integer per point after the points.
std::vector<std::uint32_t> w2dGouraudColors(const DwfKit::DwfKitEvent& event, std::size_t count)
{
    std::vector<std::uint32_t> colors;
    // The colour of point i is operand 2 + i: a triangle has its colours at 2, 3 and 4. A missing
    // one is asked for with 0 as the fallback, so the result has one colour per point and callers
    // can index it by point.
    for (std::size_t i = 0; i < count; ++i) colors.push_back(static_cast<std::uint32_t>(event.integerAt(2 + i, 0)));
    return colors;
}

bool w2dColorLess(std::uint32_t a, std::uint32_t b)
{
    // Orders by red, then green, then blue: 0x10FF00 comes before 0x200000 because its red is
    // less. The highest byte plays no part.
    const std::uint32_t ra = (a >> 16) & 0xFF, rb = (b >> 16) & 0xFF;
    if (ra != rb) return ra < rb;
    const std::uint32_t ga = (a >> 8) & 0xFF, gb = (b >> 8) & 0xFF;
    if (ga != gb) return ga < gb;
    return (a & 0xFF) < (b & 0xFF);
}

// The gradient hatch of one Gouraud triangle, made in logical coordinates
// and moved onto the paper.
void w2dMakeGradientTriangle(DwfImporter& importer, const std::vector<DwfKit::DwfKitPoint>& points,
                             const std::vector<std::uint32_t>& colors, const DwfKit::DwfKitRendition& rendition)
{
    struct Corner
    {
        WzGePoint2d p;
        std::uint32_t c;
    };
    Corner k[3];
    for (int i = 0; i < 3; ++i) k[i] = Corner{WzGePoint2d(points[i].x, points[i].y), colors[i]};
    // Three exchanges sort the corners by colour, and each corner takes its point along. The tests
    // on first, middle and last corner below rely on this order.
    if (w2dColorLess(k[1].c, k[0].c)) std::swap(k[0], k[1]);
    if (w2dColorLess(k[2].c, k[1].c)) std::swap(k[1], k[2]);
    if (w2dColorLess(k[1].c, k[0].c)) std::swap(k[0], k[1]);
    const bool uniform = k[0].c == k[2].c;
    double angle = 0.0;
    if (!uniform)
    {
        // Two corners of one colour make their edge a line of constant colour, so the gradient
        // runs at right angles to it. For equal corners at (0, 0) and (10, 0) the edge has angle 0
        // and the gradient pi/2.
        if (k[0].c == k[1].c)
            angle = std::atan2(k[1].p.y - k[0].p.y, k[1].p.x - k[0].p.x) + kW2dPi / 2.0;
        else if (k[2].c == k[1].c)
            angle = std::atan2(k[2].p.y - k[1].p.y, k[2].p.x - k[1].p.x) + kW2dPi / 2.0;
        else
        {
            // With three colours one channel stands for all: the first of red, green and blue in
            // which the middle and last corners differ. That difference is the divisor below and
            // so cannot be zero.
            int shift = -1;
            for (int s : {16, 8, 0})
                if (((k[1].c >> s) & 0xFF) != ((k[2].c >> s) & 0xFF))
                {
                    shift = s;
                    break;
                }
            // Colours that differ in no channel give no direction, and the triangle makes no
            // hatch.
            if (shift < 0) return;
            const double a0 = (k[0].c >> shift) & 0xFF, a1 = (k[1].c >> shift) & 0xFF, a2 = (k[2].c >> shift) & 0xFF;
            // Going from the last corner through the middle one, f times their distance, reaches
            // the point with the first corner's channel value. With values 0, 100 and 200, f is 2.
            const double f = (a2 - a0) / (a2 - a1);
            // The line from the first corner to that point has constant colour, and the angle is
            // the normal to it. For corners (0, 0), (10, 0) and (0, 10) with values 0, 100 and 200
            // the point is (20, -10), and atan2(20, 10) gives the direction (1, 2), along which
            // the value rises by 100 and 200 to the other corners.
            angle = std::atan2((k[2].p.x - k[0].p.x) - (k[2].p.x - k[1].p.x) * f,
                               (k[2].p.y - k[1].p.y) * f - (k[2].p.y - k[0].p.y));
        }
        if (!std::isfinite(angle)) return;
    }
    // Taken after the checks on the colours, so a triangle given up there uses no record.
    if (!importer.takeRecord()) return;
    WzSmartPtr<WzDbHatch> pHatch = WzDbHatch::createObject();
    if (importer.database) pHatch->applyDatabaseDefaults(importer.database.get());
    WzArray<WzGePoint2d> loop;
    for (const Corner& c : k) loop.append(c.p);
    WzArray<double> bulges;
    pHatch->appendLoop(kW2dPolylineLoop, loop, bulges);
    // In the drawing first: the pattern is made with the drawing's settings.
    importer.entityContext.applyW2dProperties(pHatch.get(), rendition);
    if (uniform)
        pHatch->setPattern(WzDbHatch::kPreDefined, WzString(u"SOLID"));
    else
    {
        pHatch->setHatchObjectType(1);
        pHatch->setGradientName(WzString(u"LINEAR"));
        // The angle fixes a line but not which end has which colour. The first and last corners
        // are projected onto the direction, and the one lying lower gives the colour at 0.0. In
        // the example above the first corner projects to 0 and the last to about 8.9, so the first
        // corner's colour starts the gradient.
        const WzGeVector2d d(std::cos(angle), std::sin(angle));
        const bool lowerIsLast = (k[2].p - WzGePoint2d()).dotProduct(d) <= (k[0].p - WzGePoint2d()).dotProduct(d);
        const WzCmColor gradient[2] = {w2dTrueColor(lowerIsLast ? k[2].c : k[0].c),
                                       w2dTrueColor(lowerIsLast ? k[0].c : k[2].c)};
        const double values[2] = {0.0, 1.0};
        pHatch->setGradientColors(2, gradient, values);
        pHatch->setGradientAngle(angle);
    }
    // Has to follow applyW2dProperties, which has set the rendition's colour: a triangle of one
    // colour is drawn in its corners' colour.
    if (uniform) pHatch->setColor(w2dTrueColor(k[0].c), true);
    const W2dPaperMapping& mapping = importer.paperMapping;
    WzGeMatrix3d toPaper;
    if (mapping.useMatrix)
    {
        toPaper = mapping.logicalToPaper;
        WzGePoint3d origin;
        WzGeVector3d x, y, z;
        // The y and z axes keep their direction but take the length of x, so the hatch is scaled
        // alike on all axes. With x of length 0.5 and y of 0.25, y becomes 0.5. Axes of almost no
        // length are left alone, since they have no direction to normalise.
        toPaper.getCoordSystem(origin, x, y, z);
        const double length = x.length();
        if (y.length() > 1e-10 && z.length() > 1e-10)
            toPaper.setCoordSystem(origin, x, y.normal() * length, z.normal() * length);
    }
    else
    {
        WzGeMatrix3d scaling;
        scaling.setToScaling(mapping.scale);
        toPaper = scaling * WzGeMatrix3d::translation(WzGeVector3d(mapping.offsetX, mapping.offsetY, 0.0));
    }
    pHatch->transformBy(toPaper);
}

} // namespace

// Like the other actions here, returns false only when the operands cannot be read. A pass that
// draws nothing, or a record refused, still returns true.
bool w2dPolylineAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<DwfKit::DwfKitPoint> points;
    if (!w2dReadPointSet(importer, event, reading, points)) return false;
    if (!importer.extentsPass) importer.linetypeTable.makeLinesOrPolyline(importer, points, reading.rendition);
    return true;
}

bool w2dPolygonAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<DwfKit::DwfKitPoint> points;
    if (!w2dReadPointSet(importer, event, reading, points)) return false;
    if (importer.extentsPass) return true;
    if (points.size() > 2 && reading.rendition.fill)
    {
        const WzArray<WzGePoint2d> loop = w2dPaperLoop(importer.paperMapping, points);
        // Counted before the hatch is asked for, because hatchForFillPattern already puts it into
        // the block and uses a record. A filled polygon that shrinks to fewer than three points on
        // the paper therefore leaves nothing behind.
        if (loop.length() > 2)
            if (WzSmartPtr<WzDbHatch> pHatch = importer.entityContext.hatchForFillPattern(reading.rendition))
                w2dAppendLoop(*pHatch, loop);
        return true;
    }
    // Reached by polygons without fill and by those of one or two points; the points are passed on
    // as read, with no closing point added here.
    importer.linetypeTable.makeLinesOrPolyline(importer, points, reading.rendition);
    return true;
}

bool w2dPolytriangleAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<DwfKit::DwfKitPoint> points;
    if (!w2dReadPointSet(importer, event, reading, points)) return false;
    if (importer.extentsPass) return true;
    // The strip's outline: even points going up, odd points coming back.
    std::vector<DwfKit::DwfKitPoint> outline;
    // Together the two loops go round the strip: points 0 to 4 give 0, 2, 4, 3, 1, and points 0 to
    // 5 give 0, 2, 4, 5, 3, 1. Joined in stream order they would zigzag across it.
    for (std::size_t i = 0; i < points.size(); i += 2) outline.push_back(points[i]);
    // The start is the last odd index. For no points or one the unsigned subtraction wraps to a
    // huge number, and the test against the size skips the loop.
    for (std::size_t i = points.size() % 2 == 0 ? points.size() - 1 : points.size() - 2; i < points.size() && i >= 1;
         i -= 2)
    {
        outline.push_back(points[i]);
        // Ends the walk at index 1, before the unsigned step of 2 would wrap.
        if (i < 2) break;
    }
    const WzArray<WzGePoint2d> loop = w2dPaperLoop(importer.paperMapping, outline);
    if (loop.length() > 2)
        if (WzSmartPtr<WzDbHatch> pHatch = importer.entityContext.hatchForFillPattern(reading.rendition))
            w2dAppendLoop(*pHatch, loop);
    return true;
}

bool w2dContourSetAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<std::int64_t> counts;
    std::vector<DwfKit::DwfKitPoint> points;
    if (!reading.readContours(event, 0, counts, points)) return false;
    if (importer.extentsPass)
    {
        importer.paperMapping.growExtents(W2dStreamReading::boxOf(points), reading.rendition.visible);
        return true;
    }
    // All contours go into one hatch as loops of their own, so the whole set takes one record.
    WzSmartPtr<WzDbHatch> pHatch = importer.entityContext.hatchForFillPattern(reading.rendition);
    if (!pHatch) return true;
    std::size_t at = 0;
    for (std::int64_t count : counts)
    {
        // Relies on readContours having given counts that are not negative and together do not
        // exceed the points; otherwise this range would run past the end.
        const std::vector<DwfKit::DwfKitPoint> contour(points.begin() + std::ptrdiff_t(at),
                                                       points.begin() + std::ptrdiff_t(at + std::size_t(count)));
        at += std::size_t(count);
        const WzArray<WzGePoint2d> loop = w2dPaperLoop(importer.paperMapping, contour);
        // A contour with fewer than three points on the paper is left out, and the others still
        // fill.
        if (loop.length() > 2) w2dAppendLoop(*pHatch, loop);
    }
    return true;
}

bool w2dOutlineEllipseAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    DwfKit::DwfKitPoint centre;
    if (!w2dReadEllipse(importer, event, reading, centre)) return false;
    if (importer.extentsPass) return true;
    const DwfKit::DwfKitRendition& rendition = reading.rendition;
    const std::int64_t major = w2dClampInt32(event.integerAt(1, 0));
    const std::int64_t minor = w2dClampInt32(event.integerAt(2, 0));
    // Whole turns are taken off, so 65536 reads as 0. A sweep from 0 to 65536 thus has equal ends
    // and counts as the full ellipse below.
    const std::int64_t rotation = event.integerAt(3, 0) % 65536;
    const std::int64_t startValue = event.integerAt(4, 0) % 65536;
    const std::int64_t endValue = event.integerAt(5, 0) % 65536;
    double t = double(rotation) * kW2dTurn;
    const W2dPaperMapping& mapping = importer.paperMapping;
    if (major == 0)
    {
        importer.linetypeTable.makeLinesOrPolyline(importer, {centre, centre}, rendition);
        return true;
    }
    if (minor == 0)
    {
        // Without a minor radius the outline is its major axis, drawn whole whatever the sweep. A
        // centre of (100, 100), radius 50 and rotation 0 give the line from (50, 100) to (150,
        // 100).
        const double dx = double(major) * std::cos(t);
        const double dy = double(major) * std::sin(t);
        const DwfKit::DwfKitPoint a{w2dClampInt32(std::int64_t(centre.x - dx)), w2dClampInt32(std::int64_t(centre.y - dy))};
        const DwfKit::DwfKitPoint b{w2dClampInt32(std::int64_t(centre.x + dx)), w2dClampInt32(std::int64_t(centre.y + dy))};
        importer.linetypeTable.makeLinesOrPolyline(importer, {a, b}, rendition);
        return true;
    }
    const WzGePoint3d c = mapping.toPaper(centre.x, centre.y);
    double a = mapping.scaleToPaper(double(major));
    double b = mapping.scaleToPaper(double(minor));
    const bool full = startValue == endValue;
    double start = full ? 0.0 : double(startValue) * kW2dTurn;
    double end = full ? 2.0 * kW2dPi : double(endValue) * kW2dTurn;
    // The database ellipse wants the longer axis as its major one. When the radii change places
    // the axis turns a quarter, and the sweep goes back a quarter so that it covers the same
    // points. With radii 10 and 20 and a sweep from pi/2 to pi, the new sweep runs from 0 to pi/2.
    // A full ellipse needs no shift.
    if (std::fabs(b) > std::fabs(a))
    {
        t += kW2dPi / 2.0;
        std::swap(a, b);
        if (!full)
        {
            start -= kW2dPi / 2.0;
            end -= kW2dPi / 2.0;
        }
    }
    // The record comes last in the test, so radii that are not finite use none.
    if (!std::isfinite(a) || !std::isfinite(b) || !importer.takeRecord()) return true;
    if (major != minor)
    {
        // At most 1, since a holds the longer radius by now; the sign of a negative radius is
        // dropped.
        const double ratio = std::fabs(b / a);
        const WzGeVector3d axis(a * std::cos(t), a * std::sin(t), 0.0);
        // The ellipse refuses axes too short or too flat to hold: such an
        // outline draws as its major axis.
        if (ratio < 1e-6 || axis.length() < 1e-6)
        {
            WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
            pLine->setStartPoint(c - axis);
            pLine->setEndPoint(c + axis);
            importer.entityContext.applyW2dProperties(pLine.get(), rendition);
            return true;
        }
        WzSmartPtr<WzDbEllipse> pEllipse = WzDbEllipse::createObject();
        // The entity is put into the block with its properties first and gets its geometry
        // afterwards; the circle and the arc below do the same.
        importer.entityContext.applyW2dProperties(pEllipse.get(), rendition);
        pEllipse->set(c, WzGeVector3d(0.0, 0.0, 1.0), axis, ratio, start, end);
        return true;
    }
    if (full)
    {
        WzSmartPtr<WzDbCircle> pCircle = WzDbCircle::createObject();
        importer.entityContext.applyW2dProperties(pCircle.get(), rendition);
        pCircle->setCenter(c);
        // A W2D radius can be negative, and its size alone counts here.
        pCircle->setRadius(std::fabs(a));
        return true;
    }
    WzSmartPtr<WzDbArc> pArc = WzDbArc::createObject();
    importer.entityContext.applyW2dProperties(pArc.get(), rendition);
    pArc->setCenter(c);
    pArc->setRadius(std::fabs(a));
    // An arc has no axis to carry the rotation, so it is added to both angles: a rotation of pi/2
    // with a sweep from 0 to pi/2 runs from pi/2 to pi.
    pArc->setStartAngle(start + t);
    pArc->setEndAngle(end + t);
    return true;
}

bool w2dFilledEllipseAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    DwfKit::DwfKitPoint centre;
    if (!w2dReadEllipse(importer, event, reading, centre)) return false;
    if (importer.extentsPass) return true;
    const W2dPaperMapping& mapping = importer.paperMapping;
    const double t = double(event.integerAt(3, 0) % 65536) * kW2dTurn;
    const double a = std::fabs(mapping.scaleToPaper(double(w2dClampInt32(event.integerAt(1, 0)))));
    const double b = std::fabs(mapping.scaleToPaper(double(w2dClampInt32(event.integerAt(2, 0)))));
    // An ellipse without area fills nothing.
    if (!(a > 0.0) || !(b > 0.0) || !std::isfinite(a) || !std::isfinite(b)) return true;
    // Asked for only once the radii are known to give an area, as the call already puts the hatch
    // into the block.
    WzSmartPtr<WzDbHatch> pHatch = importer.entityContext.hatchForFillPattern(reading.rendition);
    if (!pHatch) return true;
    const WzGePoint3d c = mapping.toPaper(centre.x, centre.y);
    WzDbHatchEdge edge;
    edge.m_type = WzDbHatchEdge::kEllipticalArc;
    // For an elliptical edge this member holds the centre.
    edge.m_start = WzGePoint2d(c.x, c.y);
    // The major axis is the longer one, as the edge keeps it.
    const bool turned = b > a;
    const double major = turned ? b : a;
    // With radii 10 and 20 the axis of 20 becomes the major one, a quarter turn on from the
    // rotation, and the ratio below is 0.5.
    const double along = turned ? t + kW2dPi / 2.0 : t;
    edge.m_majorAxis = WzGeVector2d(major * std::cos(along), major * std::sin(along));
    // Holds the ratio of the minor to the major axis here, not a length.
    edge.m_radius = turned ? a / b : b / a;
    edge.m_startAngle = 0.0;
    edge.m_endAngle = 2.0 * kW2dPi;
    edge.m_ccw = true;
    pHatch->appendLoop(1, std::vector<WzDbHatchEdge>{edge});
    return true;
}

bool w2dPolymarkerAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<DwfKit::DwfKitPoint> points;
    if (!w2dReadPointSet(importer, event, reading, points)) return false;
    if (importer.extentsPass) return true;
    for (const DwfKit::DwfKitPoint& p : points)
    {
        // Each marker takes a record of its own. When they run out the points already made stay,
        // and the rest are dropped.
        if (!importer.takeRecord()) break;
        WzSmartPtr<WzDbPoint> pPoint = WzDbPoint::createObject();
        pPoint->setPosition(importer.paperMapping.toPaper(p.x, p.y));
        importer.entityContext.applyW2dProperties(pPoint.get(), reading.rendition);
    }
    return true;
}

bool w2dGouraudPolylineAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<DwfKit::DwfKitPoint> points;
    if (!w2dReadPointSet(importer, event, reading, points)) return false;
    if (importer.extentsPass || importer.props().processGradients || points.empty()) return true;
    if (!importer.takeRecord()) return true;
    const std::vector<std::uint32_t> colors = w2dGouraudColors(event, points.size());
    WzSmartPtr<WzDb2dPolyline> pPolyline = WzDb2dPolyline::createObject();
    importer.entityContext.applyW2dProperties(pPolyline.get(), reading.rendition);
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        // Each vertex takes a record besides the polyline's own, so 10 points use 11. If the
        // budget ends on the way, the polyline keeps the vertices it has.
        if (!importer.takeRecord()) break;
        WzSmartPtr<WzDb2dVertex> pVertex = WzDb2dVertex::createObject();
        // The colour belongs to the vertex, while the polyline itself has the rendition's colour.
        pVertex->setColor(w2dTrueColor(colors[i]), true);
        pVertex->setPosition(importer.paperMapping.toPaper(points[i].x, points[i].y));
        pPolyline->appendVertex(pVertex.get());
    }
    return true;
}

bool w2dGouraudPolytriangleAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<DwfKit::DwfKitPoint> points;
    if (!w2dReadPointSet(importer, event, reading, points)) return false;
    // Only a single triangle becomes a gradient hatch. Strips of another length have already been
    // measured in the first pass and draw nothing.
    if (importer.extentsPass || !importer.props().processGradients || points.size() != 3) return true;
    w2dMakeGradientTriangle(importer, points, w2dGouraudColors(event, points.size()), reading.rendition);
    return true;
}

} // namespace HV_DWF_IMPORT
