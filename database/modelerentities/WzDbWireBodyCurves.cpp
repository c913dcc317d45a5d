/*
 * Turns wire bodies into curve entities and 3D polylines into wire bodies. Reading lets the body
 * draw its edges into a builder, which then makes one curve of the asked type. Writing gathers the
 * polyline's vertices, formats them as SAT text with a spline edge or a chain of straight edges,
 * and has the body read that text from a memory stream. Records in the text refer to each other by
 * position, so record order, the $ numbers and the count in the header must change together.
 */
#include "database/modelerentities/WzDbWireBodyCurves.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "database/curves/WzDb3dPolyline.h"
#include "database/modelerapi/WzModelerGeometry.h"
#include "database/modelerapi/WzModelerServices.h"
#include "database/modelerentities/PolylineFromSATBuilder.h"
#include "runtime/streams/WzStreamBuf.h"
#include "database/objectmodel/WzDbObjectIterator.h"

namespace
{
// A number in fixed notation with 17 digits after the point.
std::string satNumber(double value)
{
    // The largest finite double has 309 digits before the point; with sign, point and 17 decimals
    // that makes 328 characters, so every finite value fits.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 17);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string("0");
}

std::string satPoint(const WzGePoint3d& p) { return satNumber(p.x) + " " + satNumber(p.y) + " " + satNumber(p.z); }

std::string satVector(const WzGeVector3d& v) { return satNumber(v.x) + " " + satNumber(v.y) + " " + satNumber(v.z); }

std::string builderLine(const char* date)
{
    const std::string product = wz::modelerapi::kAcisProductId;
    // Each string follows its own length: "ACIS 4.00 NT" has 12 characters, and the date passed in
    // must have exactly 24.
    return std::to_string(product.size()) + " " + product + " 12 ACIS 4.00 NT 24 " + date + " \n";
}

const char kSatTolerances[] = "1 9.9999999999999995e-007 1e-010 \n";
const char kSatBodyRecords[] =
    "-0 body $-1 $1 $-1 $-1 #\n-1 lump $-1 $-1 $2 $0 #\n-2 shell $-1 $-1 $-1 $-1 $3 $1 #\n";

std::string spf(const char* format, long long a, long long b = 0, long long c = 0, long long d = 0, long long e = 0)
{
    // Output beyond 159 characters would be cut, so only short record texts with integers go
    // through here; coordinates are joined by satPoint and satVector.
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b, c, d, e);
    return buffer;
}

WzResult splineWireSat(const std::vector<WzGePoint3d>& points, int degree, std::string& out)
{
    const long long n = static_cast<long long>(points.size());
    if (n == 0 || n < degree + 1) return eInvalidInput;
    // Both end knots carry the degree as multiplicity and each inner knot 1. Five points of degree
    // 3 give 3 distinct knots, 0 (three times), 1 (once) and 2 (three times).
    const long long distinct = n + 1 - degree;
    const long long c = distinct - 1;
    out = "400 11 1 0 \n" + builderLine("Thu Sep 27 15:01:47 2007") + kSatTolerances + kSatBodyRecords;
    out += "-3 wire $-1 $-1 $4 $2 $-1 out #\n-4 coedge $-1 $4 $4 $-1 $5 forward $3 $-1 #\n"
           "-5 edge $-1 $6 $7 $4 $8 forward #\n-6 vertex $-1 $5 $9 #\n-7 vertex $-1 $5 $10 #\n";
    out += spf("-8 intcurve-curve $-1 forward { exactcur nubs %lld open %lld \n", degree, distinct);
    out += spf("0 %lld", degree);
    for (long long i = 1; i <= c - 1; ++i) out += spf(" %lld 1", i);
    out += spf(" %lld %lld\n", c, degree);
    for (const WzGePoint3d& p : points) out += satPoint(p) + "\n";
    out += "0 \nnull_surface \nnull_surface \nnullbs \nnullbs \nI I \n0 \n";
    if (degree == 3) out += "0\n";
    out += spf("%lld ", c - 1);
    for (long long i = 1; i <= c - 1; ++i) out += spf("%lld ", i);
    if (degree == 2) out += "0\n";
    out += "\nF 1 F 0 } I I #\n-9 point $-1 " + satPoint(points.front()) + " #\n-10 point $-1 " +
           satPoint(points.back()) + " #\nEnd-of-ACIS-data #\n";
    return eOk;
}

WzResult straightWireSat(const std::vector<WzGePoint3d>& points, std::string& out)
{
    const long long f = static_cast<long long>(points.size());
    if (f == 0) return eInvalidInput;
    // Four fixed records, five for each point but the last and two for the last make 5f + 1; three
    // points give 16, numbered 0 to 15.
    out = spf("400 %lld 1 0 \n", 5 * f + 1) + builderLine("Thu Sep 27 10:12:43 2007") + kSatTolerances +
          kSatBodyRecords + "-3 wire $-1 $-1 $7 $2 $-1 out #\n";
    for (long long i = 0; i < f; ++i)
    {
        // Point i starts at record g: point, vertex, edge, coedge and line follow in that order.
        // With three points the groups start at 4, 9 and 14, and the coedges are 7 and 12.
        const long long g = 4 + 5 * i;
        const WzGePoint3d& p = points[std::size_t(i)];
        if (i + 1 == f)
        {
            out += spf("-%lld point $-1 ", g) + satPoint(p) + " #\n";
            out += spf("-%lld vertex $-1 $%lld $%lld #\nEnd-of-ACIS-data #\n", g + 1, g - 3, g);
            break;
        }
        const bool lastSegment = i + 2 == f;
        out += spf("-%lld point $-1 ", g) + satPoint(p) + " #\n";
        out += spf("-%lld vertex $-1 $%lld $%lld #\n", g + 1, g + 2, g);
        out += spf("-%lld edge $-1 $%lld $%lld $%lld $%lld forward #\n", g + 2, g + 1, g + 6, g + 3, g + 4);
        // The chain is open: the first coedge names itself as previous and the last names itself
        // as next.
        out += spf("-%lld coedge $-1 $%lld $%lld $-1 $%lld forward $3 $-1 #\n", g + 3, lastSegment ? g + 3 : g + 8,
                   i == 0 ? g + 3 : g - 2, g + 2);
        out += spf("-%lld straight-curve $-1 ", g + 4) + satPoint(p) + " " +
               satVector(points[std::size_t(i + 1)] - p) + " I I #\n";
    }
    return eOk;
}
} // namespace

WzSmartPtr<WzDbEntity> curveFromWireBody(const std::function<void(WzGiWorldDraw*)>& drawBody, std::int32_t type)
{
    PolylineFromSATBuilder builder;
    if (drawBody) drawBody(&builder);
    return builder.makeCurve(type);
}

WzSmartPtr<WzDbEntity> curveFromWireBody(WzModelerGeometry* pBody, std::int32_t type)
{
    if (!pBody) return WzSmartPtr<WzDbEntity>();
    // The wire's edges are all the body draws with flag 2.
    constexpr std::uint32_t kDrawEdges = 2;
    return curveFromWireBody([pBody](WzGiWorldDraw* pDraw) { pBody->draw(pDraw, kDrawEdges, nullptr); }, type);
}

WzResult polylineWireSat(const WzDb3dPolyline* pPolyline, std::string& text)
{
    if (!pPolyline) return eInvalidInput;
    const int polyType = pPolyline->polyType();
    // A spline-fit polyline also holds vertices of other kinds; only its control vertices may
    // enter the spline.
    const int wanted = polyType != WzDb3dPolyline::k3dSimplePoly ? WzDb3dPolylineVertex::k3dControlVertex
                                                                 : WzDb3dPolylineVertex::k3dSimpleVertex;
    std::vector<WzGePoint3d> points;
    for (WzSmartPtr<WzDbObjectIterator> it = pPolyline->vertexIterator(); it && !it->done(); it->step())
    {
        const WzDbObjectPtr pObject = it->entity();
        const auto* pVertex = dynamic_cast<const WzDb3dPolylineVertex*>(pObject.get());
        if (pVertex && pVertex->vertexType() == wanted) points.push_back(pVertex->position());
    }
    if (polyType != WzDb3dPolyline::k3dSimplePoly)
        return splineWireSat(points, polyType == WzDb3dPolyline::k3dQuadSplinePoly ? 2 : 3, text);
    // The first point is repeated only when the last differs from it, which avoids an edge of no
    // length. A closed square of four points gives five points and four edges.
    if (pPolyline->isClosed() && points.size() > 1 && !points.back().isEqualTo(points.front()))
        points.push_back(points.front());
    return straightWireSat(points, text);
}

WzResult writePolylineAsWire(const WzDb3dPolyline* pPolyline, WzModelerGeometry* pBody)
{
    if (!pBody) return eInvalidInput;
    std::string text;
    const WzResult made = polylineWireSat(pPolyline, text);
    if (made != eOk) return made;
    const WzMemoryStreamPtr pText = newMemoryStream(2048);
    pText->writeBytes(text.data(), std::uint32_t(text.size()));
    // Writing leaves the stream at its end, so it must go back before the body reads.
    pText->rewind();
    return pBody->readModel(pText.get(), nullptr, true);
}
