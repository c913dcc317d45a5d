/*
 * Turns whatever an entity draws into new database entities for explode. explodeEntity() runs one
 * vectorization of the drawable; the drawing calls then arrive either at the overrides here, in
 * model coordinates, or, after the base vectorizer has processed them, at Output, in world
 * coordinates. Both routes end in addCreatedEntity(), which stamps the current traits, while
 * nested entities that can be copied whole go through addEntity() and keep their own properties.
 * Everything gathers in m_results, which reaches the caller only when the whole run succeeds. Clip
 * boundaries pushed during the draw are mirrored in m_clips, so that a nested entity can be
 * dropped, copied exactly or drawn through the clip.
 */
#include "render/explode/WzGiExplodeCollector.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbRay.h"
#include "database/curves/WzDbSpline.h"
#include "database/entities/WzDbEntity.h"
#include "database/meshes/WzDbFace.h"
#include "database/meshes/WzDbPolyFaceMesh.h"
#include "database/meshes/WzDbPolygonMesh.h"
#include "database/meshes/WzDbSolid.h"
#include "database/mtext/WzDbMText.h"
#include "database/mtext/WzDbMTextExplode.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbText.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/base/WzGeTolerance.h"
#include "gi/WzGiClipBoundary.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiShellData.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzNumberFormat.h"
#include "runtime/text/WzNumberText.h"

namespace
{
// Used as it stands for lengths of normals and directions and for sweep angles. planeOfPoints()
// scales it by the size of the point set, because rounding errors grow with the coordinates.
constexpr double kExplodeTol = 1e-10;

bool finitePoint(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The angle, in [0, 2 pi), from the X axis of the normal's plane (the
// arbitrary-axis rule) to the vector, about the normal.
double angleInPlane(const WzGeVector3d& normal, const WzGeVector3d& vector)
{
    WzGeVector3d v = vector;
    v.transformBy(WzGeMatrix3d::worldToPlane(normal));
    double a = std::atan2(v.y, v.x);
    if (a < 0.0) a += 2.0 * M_PI;
    // Adding 2 pi to a tiny negative angle such as -1e-17 rounds to exactly 2 pi, which lies
    // outside the promised range, so that result is folded back to 0.
    if (a >= 2.0 * M_PI) a = 0.0;
    return a;
}

// The normal of the plane holding every point, or false when they are
// collinear or fit no plane.
bool planeOfPoints(std::uint32_t count, const WzGePoint3d* p, WzGeVector3d& normal)
{
    WzGeVector3d n;
    // Sums the cross products of a fan about p[0], which gives a normal twice the enclosed area
    // long. The unit square (0,0), (1,0), (1,1), (0,1) yields two products of z = 1, so n is
    // (0,0,2).
    for (std::uint32_t i = 1; i + 1 < count; ++i) n += (p[i] - p[0]).crossProduct(p[i + 1] - p[0]);
    // The greatest distance from p[0]. Cross products grow with its square and plane distances
    // with the value itself, so the tests below scale their tolerance accordingly, never going
    // under that of a unit-sized set.
    double size = 0.0;
    for (std::uint32_t i = 1; i < count; ++i) size = std::max(size, (p[i] - p[0]).length());
    // Newell's sum vanishes for loops that turn back: take the largest
    // single product then.
    if (n.length() <= kExplodeTol * std::max(1.0, size * size))
    {
        n = WzGeVector3d();
        // For the bow-tie (0,0), (1,1), (1,0), (0,1) the products are z = -1 and z = 1 and their
        // sum is nothing. The first one stays, since a later product must be strictly longer to
        // replace it, so n becomes (0,0,-1).
        for (std::uint32_t i = 1; i + 1 < count; ++i)
        {
            const WzGeVector3d c = (p[i] - p[0]).crossProduct(p[i + 1] - p[0]);
            if (c.length() > n.length()) n = c;
        }
    }
    // Tested again after the fallback: when even the largest single product vanishes, the points
    // are collinear or coincide and no plane can be named.
    if (n.length() <= kExplodeTol * std::max(1.0, size * size)) return false;
    n = n / n.length();
    // A point may stand off the plane by a distance in proportion to the set's size: with points
    // 1000 units apart the allowance is 1e-7.
    const double tol = kExplodeTol * std::max(1.0, size);
    for (std::uint32_t i = 1; i < count; ++i)
        if (std::fabs((p[i] - p[0]).dotProduct(n)) > tol) return false;
    // A normal along Z in either direction becomes exactly (0,0,1), so a clockwise loop in the XY
    // plane gets the upright normal too. makePolyline() compares for exactly this value to leave
    // out the change of coordinates.
    if (std::fabs(n.x) <= kExplodeTol && std::fabs(n.y) <= kExplodeTol) n = WzGeVector3d(0.0, 0.0, 1.0);
    normal = n;
    return true;
}

// The string without trailing white space.
WzString trimmedRight(const char16_t* p, std::size_t n)
{
    while (n > 0 && (p[n - 1] == u' ' || p[n - 1] == u'\t' || p[n - 1] == u'\r' || p[n - 1] == u'\n')) --n;
    return WzString(p, int(n));
}

std::u16string replacedAll(std::u16string text, std::u16string_view from, std::u16string_view to)
{
    // The search resumes behind the inserted text. Without that step, replacing a backslash with
    // two backslashes would keep finding its own output and never end.
    for (std::size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
// The height codes of a text whose height changed from h0, made relative
// to h0 ("\H2.5;" at h0 2 becomes "\H1.25000x;"); codes already relative
// stay.
void relativeTextHeights(WzDbMText& text, double h0)
{
    // The comparisons are written negated so that a NaN height leaves here as well. h0 is the
    // divisor further down, hence the demand that it be positive and finite.
    if (!(std::fabs(text.textHeight() - h0) > 1e-10) || !(h0 > 0.0) || !std::isfinite(h0)) return;
    const WzString contents = text.contents();
    const std::u16string in(contents.chars(), std::size_t(contents.getLength()));
    if (in.find(u"\\H") == std::u16string::npos && in.find(u"\\h") == std::u16string::npos) return;
    std::u16string out;
    out.reserve(in.size());
    bool changed = false;
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        // A backslash that is the very last character has no code behind it and is copied like
        // ordinary text.
        if (in[i] != u'\\' || i + 1 >= in.size())
        {
            out += in[i];
            continue;
        }
        const char16_t code = in[i + 1];
        // A height code needs a closing semicolon and a value in front of it, so "\H;" or an
        // unclosed "\H2.5" passes as it is. Codes are consumed two characters at a time: in
        // "\\H2.5;" the first two backslashes go together, and the H behind them is plain text and
        // not a height.
        const std::size_t end = (code == u'H' || code == u'h') ? in.find(u';', i + 2) : std::u16string::npos;
        if (end == std::u16string::npos || end == i + 2 || in[end - 1] == u'x' || in[end - 1] == u'X')
        {
            // Any other code (an escaped backslash too) passes whole.
            out += in[i];
            out += code;
            ++i;
            continue;
        }
        // With h0 at 2, "\H5;" reads as 5, gives the factor 2.5 and is written as "\H2.50000x;". A
        // value that is not a positive finite number is copied unchanged, semicolon included.
        const std::u16string value = in.substr(i + 2, end - i - 2);
        const double height = wideTextToDouble(value.c_str());
        if (!std::isfinite(height) || height <= 0.0)
            out.append(in, i, end - i + 1);
        else
        {
            const WzString factor = formatDoubleString(height / h0, 'f', 5, 0);
            out += u"\\H";
            out.append(factor.chars(), std::size_t(factor.getLength()));
            out += u"x;";
            changed = true;
        }
        // Stands on the semicolon; the loop's own increment then moves past it.
        i = end;
    }
    // The contents are set again only when at least one code was rewritten, so a text holding
    // nothing but relative codes is left untouched.
    if (changed) text.setContents(WzString(out.data(), int(out.size())));
}
} // namespace

// The collector's last conveyor geometry: what the conveyor hands over, in
// world coordinates, becomes entities; the rest is reduced by the simplifier
// to these procedures.
class WzGiExplodeCollector::Output : public WzGiGeometrySimplifier
{
public:
    explicit Output(WzGiExplodeCollector& owner) : m_owner(owner) {}

    void polylineOut(std::uint32_t n, const WzGePoint3d* pPoints) override
    {
        if (!pPoints || n == 0) return;
        // Kinds that want segments get one line per pair of neighbours. A single point becomes a
        // line from the point to itself, whereas for the other kinds makePolyline() returns null
        // for it and nothing is added. The points are in world coordinates already, hence the
        // false for the transform.
        if (m_owner.isSegmentKind())
        {
            if (n == 1)
            {
                const WzGePoint3d pair[2] = {pPoints[0], pPoints[0]};
                m_owner.addCreatedEntity(m_owner.makePolyline(2, pair).get(), false);
            }
            for (std::uint32_t i = 1; i < n; ++i) m_owner.addCreatedEntity(m_owner.makePolyline(2, pPoints + i - 1).get(), false);
            return;
        }
        m_owner.addCreatedEntity(m_owner.makePolyline(n, pPoints).get(), false);
    }

    void polygonOut(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal) override
    {
        if (!pPoints || count < 3 || count > kMaxMeshCount) return;
        if (m_owner.isHatch())
        {
            const WzSmartPtr<WzDbEntity> pSolid = m_owner.makeHatchFaceSolid(count, pPoints, pNormal);
            if (pSolid) m_owner.addCreatedEntity(pSolid.get(), false);
            return;
        }
        // Wraps the polygon as a shell of one face, the count followed by the indexes: a triangle
        // gives {3, 0, 1, 2}. shellOut() then decides between a single face and a polyface mesh,
        // so polygons and shells follow the same rules.
        std::vector<std::int32_t> faces(count + 1);
        faces[0] = std::int32_t(count);
        for (std::uint32_t i = 0; i < count; ++i) faces[i + 1] = std::int32_t(i);
        m_owner.shellOut(count, pPoints, std::uint32_t(faces.size()), faces.data(), nullptr, nullptr);
    }

    void circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal, const WzGeVector3d*) override
    {
        m_owner.addCreatedEntity(m_owner.makeCircle(center, radius, normal).get(), false);
    }

    void circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third,
                       const WzGeVector3d* pExtrusion) override
    {
        WzGeCircArc3d& arc = circArc3d();
        // The arc's reference is taken beforehand, but its values count only once
        // arcThroughPoints() has succeeded. Points that give no circle go to the simplifier's own
        // handling.
        if (!arcThroughPoints(first, second, third, nullptr))
        {
            WzGiGeometrySimplifier::circle3ptProc(first, second, third, pExtrusion);
            return;
        }
        m_owner.addCreatedEntity(m_owner.makeCircle(arc.center(), arc.radius(), arc.normal()).get(), false);
    }

    void circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                     const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType,
                     const WzGeVector3d* pExtrusion) override
    {
        // Thick, filled or R12 arcs are reduced.
        if (pExtrusion || arcType != 0)
        {
            WzGiGeometrySimplifier::circArcProc(center, radius, normal, startVector, sweepAngle, arcType, pExtrusion);
            return;
        }
        m_owner.arcOut(center, radius, normal, startVector, sweepAngle);
    }

    void circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                        std::int32_t arcType, const WzGeVector3d* pExtrusion) override
    {
        WzGeCircArc3d& arc = circArc3d();
        if (pExtrusion || arcType != 0 || !arcThroughPoints(start, point, end, nullptr))
        {
            WzGiGeometrySimplifier::circArc3ptProc(start, point, end, arcType, pExtrusion);
            return;
        }
        // The arc's start vector runs from the computed centre to the given start point, and its
        // sweep is the difference of the arc's two angles, as arcOut() expects.
        m_owner.arcOut(arc.center(), arc.radius(), arc.normal(), start - arc.center(), arc.endAng() - arc.startAng());
    }

    // A version code 16 drawing holds no ellipses or splines: they become
    // polylines of 8 segments a quadrant, 8 a control point span.
    void ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides, std::uint32_t arcType,
                      const WzGeVector3d* pExtrusion) override
    {
        // Tried before the general paths, and only for a plain arc without end overrides, fill or
        // extrusion. When keepEllipticalArc() refuses, the arc goes on to the code below as if it
        // had not been asked.
        if (m_owner.kind() == WzGiDrawObjectForExplode::kViewportGeometry && !pEndPointOverrides && arcType == 0 &&
            !pExtrusion && keepEllipticalArc(arc))
            return;
        if (!m_owner.isR12() || arcType != 0 || pExtrusion)
        {
            WzGiGeometrySimplifier::ellipArcProc(arc, pEndPointOverrides, arcType, pExtrusion);
            return;
        }
        const double sweep = std::min(std::fabs(arc.endAng() - arc.startAng()), 2.0 * M_PI);
        // The number of points, one more than the segments, with a further half for rounding. A
        // full ellipse gives 32 + 1.5, so 33 points and 32 segments; a quarter gives 8 + 1.5, so 9
        // points and 8 segments. A very short arc still gets its two ends.
        const int count = std::max(2, int(8.0 * sweep / (M_PI / 2.0) + 1.5));
        WzArray<WzGePoint3d> points;
        arc.getSamplePoints(count, points);
        // A closed curve's samples leave out the repeated end.
        if (points.length() + 1 == std::uint32_t(count) && points.length() >= 2) points.append(points[0]);
        // Given end points replace the first and last samples, so the polyline ends exactly there
        // and not at the computed positions. This comes after the closing point was appended, or
        // the override would land on the wrong sample.
        if (pEndPointOverrides && points.length() >= 2)
        {
            points[0] = pEndPointOverrides[0];
            points[points.length() - 1] = pEndPointOverrides[1];
        }
        polylineOut(points.length(), points.asArrayPtr());
    }

    void nurbsProc(const WzGeNurbCurve3d& curve) override
    {
        if (!m_owner.isR12())
        {
            WzGiGeometrySimplifier::nurbsProc(curve);
            return;
        }
        const int controls = curve.numControlPoints();
        if (controls <= 0) return;
        WzArray<WzGePoint3d> points;
        // Four control points have three spans and give 25 samples. The lower bound keeps two
        // points for a single control point, and the upper one limits the work for very large
        // curves.
        curve.getSamplePoints(std::max(2, std::min(8 * (controls - 1) + 1, 100000)), points);
        polylineOut(points.length(), points.asArrayPtr());
    }

    void meshProc(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices, const WzGiEdgeData* pEdgeData,
                  const WzGiFaceData* pFaceData, const WzGiVertexData*) override
    {
        m_owner.meshOut(rows, columns, pVertices, pEdgeData, pFaceData);
    }

    void shellProc(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::int32_t faceListSize,
                   const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                   const WzGiVertexData*) override
    {
        // The size is signed here and becomes unsigned in the calls below, where a negative value
        // would turn into a huge count; it has to be turned away first.
        if (faceListSize <= 0) return;
        if (m_owner.isHatch())
        {
            // A hatch's fill becomes 2D solids: faces of up to four points
            // whole, larger ones and faces with holes as triangles.
            if (!pVertices || !pFaceList || numVertices == 0) return;
            if (!wzGiValidShell(numVertices, pVertices, std::uint32_t(faceListSize), pFaceList)) return;
            // The vertices are lent to the simplifier just for this call, since the face list
            // refers to them by index. They belong to the caller, so the pointer is reset
            // afterwards and not kept.
            setVertexData(numVertices, pVertices);
            shellFacesAsPolygonsOut(faceListSize, pFaceList, pFaceData, 4);
            setVertexData(0, nullptr);
            return;
        }
        m_owner.shellOut(numVertices, pVertices, std::uint32_t(faceListSize), pFaceList, pEdgeData, pFaceData);
    }

private:
    // A viewport's explode keeps its elliptical arcs: a circular one as an
    // arc or circle, any other as an ellipse. A degenerate one (a radius of
    // nothing, the minor longer than the major) is left to the simplifier.
    bool keepEllipticalArc(const WzGeEllipArc3d& arc)
    {
        // The radius test is written as a negation so that zero and negative minor radii fail
        // alike. The minor radius may exceed the major by one part in 1e10, which allows for
        // rounding in an arc that is nearly circular.
        const double major = arc.majorRadius(), minor = arc.minorRadius();
        if (!finitePoint(arc.center()) || !std::isfinite(major) || !std::isfinite(minor) || !(minor > 0.0) ||
            minor > major * (1.0 + 1e-10) || !std::isfinite(arc.startAng()) || !std::isfinite(arc.endAng()))
            return false;
        if (arc.isCircular())
        {
            double sweep = arc.endAng() - arc.startAng();
            // An arc that passes through angle zero can have an end below its start: from 270 to
            // 90 degrees the difference is -180, which becomes a sweep of 180. A difference within
            // 1e-10 of zero is left alone, since wrapping it would turn an arc of no length into a
            // full circle.
            if (sweep < -1e-10) sweep += 2.0 * M_PI;
            // Goes through circArcProc() and so arcOut(), which makes a circle of a full sweep and
            // an arc of anything less.
            circArcProc(arc.center(), major, arc.normal(), arc.startPoint() - arc.center(), sweep, 0, nullptr);
            return true;
        }
        const WzSmartPtr<WzDbEllipse> pEllipse = WzDbEllipse::createObject();
        if (pEllipse->setFromGeCurve(arc) != eOk) return false;
        m_owner.addCreatedEntity(pEllipse.get(), false);
        return true;
    }

    // The collector owns this object through m_pOutput, so the reference lives as long as the
    // object does.
    WzGiExplodeCollector& m_owner;
};

WzGiExplodeCollector::WzGiExplodeCollector(Kind kind, WzDbDatabase* pDb)
    : m_kind(kind), m_pDb(pDb), m_pOutput(std::make_unique<Output>(*this))
{
    m_pContextPart = WzRxObjectImpl<WzGiContextForDbDatabase>::createObject();
    // The context must be in place before the drawing chain is joined up: the output takes this
    // collector as its draw context, and the conveyor's last stage is then pointed at the output.
    // The database is attached to the context only while explodeEntity() runs.
    setContext(m_pContextPart.get());
    m_pOutput->setDrawContext(this);
    output().setDestination(*m_pOutput);
    // Explode takes everything the entity draws, also on layers off or frozen.
    setDrawingFlags(drawingFlags() | kDrawInvisible | kDrawLayerOff | kDrawLayerFrozen);
    // A viewport's boundary is given in world coordinates.
    if (kind == kViewportGeometry) modelToViewProc().setClipSpace(kWzGiClipWorld);
}

WzGiExplodeCollector::~WzGiExplodeCollector()
{
    // The collected entities are let go before the context gives up its database.
    m_results.clear();
    if (m_pContextPart) m_pContextPart->setDatabase(nullptr, false);
}

std::unique_ptr<WzGiDrawObjectForExplode> WzGiExplodeCollector::make(Kind kind, WzRxObject* pDatabase, double)
{
    // An object that is no database, or a null one, gives a collector without a database. That is
    // allowed: explodeEntity() prefers the entity's own database, and the code that needs m_pDb
    // tests it first.
    return std::make_unique<WzGiExplodeCollector>(kind, dynamic_cast<WzDbDatabase*>(pDatabase));
}

WzResult WzGiExplodeCollector::explodeEntity(WzGiDrawable* pDrawable, WzArray<WzRxObjectPtr>& entities)
{
    if (!pDrawable) return eCanNotExplodeEntity;
    m_results.clear();
    try
    {
        auto* pEntity = dynamic_cast<WzDbEntity*>(pDrawable);
        // The entity's own database wins and the one held by the collector is the fallback. The
        // choice is stored in m_pDb, because the text builders look up styles there during the
        // draw, and it stays for later calls.
        WzDbDatabase* pDb = pEntity && pEntity->database() ? pEntity->database() : m_pDb;
        m_pContextPart->setDatabase(pDb, true);
        m_pDb = pDb;
        // Must come before the draw: addEntity() reads the captured properties as soon as the
        // first nested entity arrives.
        if (pEntity) captureBlockProperties(pEntity);
        beginViewVectorization();
        WzGiBaseVectorizer::draw(pDrawable);
        endViewVectorization();
    }
    catch (...)
    {
        // Anything thrown on the way, such as an invalid circle or too many entities, ends here.
        // The partial results are thrown away and the caller's array has not been touched yet, so
        // a failed explode adds nothing.
        endViewVectorization();
        m_results.clear();
        m_pContextPart->setDatabase(nullptr, false);
        return eCanNotExplodeEntity;
    }
    m_pContextPart->setDatabase(nullptr, false);
    // An entity that drew nothing counts as one that cannot be exploded. Otherwise the results are
    // appended, so what the array already held stays in front of them.
    if (m_results.empty()) return eCanNotExplodeEntity;
    for (const WzRxObjectPtr& p : m_results) entities.append(p);
    m_results.clear();
    return eOk;
}

bool WzGiExplodeCollector::doDraw(std::uint32_t, WzGiDrawable* pDrawable)
{
    // A drawable that does not finish in worldDraw() is drawn once more through the viewport
    // context. The value returned is that of worldDraw() alone, even when the second call has
    // drawn something.
    const bool done = pDrawable->worldDraw(this);
    if (!done) pDrawable->viewportDraw(&viewportDrawContext());
    return done;
}

// --- the tail of every entity --------------------------------------------------------------

void WzGiExplodeCollector::applyTraits(WzDbEntity* pEntity) const
{
    // Copies the traits in force at the moment of the call, so it must run while the source entity
    // is still being drawn. Null ids and a linetype scale that is not positive and finite are
    // skipped, and the entity then keeps the value it was created with.
    const WzGiSubEntityTraitsData& t = traitsData();
    if (!t.m_layerId.isNull()) pEntity->setLayer(t.m_layerId, false, true);
    WzCmColor color;
    color.setColor(t.m_color.color());
    pEntity->setColor(color, false);
    pEntity->setTransparency(t.m_transparency, true);
    if (!t.m_linetypeId.isNull()) pEntity->setLinetype(t.m_linetypeId, false);
    if (std::isfinite(t.m_linetypeScale) && t.m_linetypeScale > 0.0) pEntity->setLinetypeScale(t.m_linetypeScale, false);
    pEntity->setLineWeight(t.m_lineWeight, false);
    if (!t.m_plotStyleNameId.isNull()) pEntity->setPlotStyleName(t.m_plotStyleNameType, t.m_plotStyleNameId, false);
    if (!t.m_materialId.isNull()) pEntity->setMaterial(t.m_materialId, false);
}

void WzGiExplodeCollector::addEntity(WzDbEntity* pEntity)
{
    if (!pEntity) return;
    // Thrown and not returned, so that the limit stops the whole draw: explodeEntity() catches it
    // and reports failure instead of a truncated result.
    if (m_results.size() >= kMaxEntities) throw WzError(eCanNotExplodeEntity);
    // The entity is a copy with properties of its own, so the current traits are not applied. For
    // these three kinds, values that refer to the block are replaced by those of the exploded
    // entity.
    if (m_kind == kDimension || m_kind == kBlockRefGeometry || m_kind == kViewportGeometry) inheritBlockProperties(pEntity);
    m_results.emplace_back(pEntity);
}

void WzGiExplodeCollector::addCreatedEntity(WzDbEntity* pEntity, bool transform)
{
    if (!pEntity) return;
    // Holds a reference of its own, as callers often pass the pointer of a temporary smart
    // pointer. The transform flag tells the two routes apart: true for geometry still in model
    // coordinates, false for what Output delivers in world coordinates.
    WzSmartPtr<WzDbEntity> p(pEntity);
    if (transform)
    {
        const WzGeMatrix3d xform = getModelToWorldTransform();
        if (!xform.isEqualTo(WzGeMatrix3d::kIdentity))
        {
            // An entity that cannot take the transform in place may still give a transformed copy,
            // which then stands in for it. If that fails too, the entity is left out and the
            // explode goes on with the rest.
            if (p->transformBy(xform) != eOk)
            {
                WzSmartPtr<WzDbEntity> pCopy;
                if (p->getTransformedCopy(xform, pCopy) != eOk || !pCopy) return;
                p = pCopy;
            }
        }
    }
    // Applied after the transform, so that a copy that took the entity's place gets the traits
    // too.
    applyTraits(p.get());
    if (m_results.size() >= kMaxEntities) throw WzError(eCanNotExplodeEntity);
    m_results.emplace_back(p.get());
}

// --- builders --------------------------------------------------------------------------------

WzSmartPtr<WzDbEntity> WzGiExplodeCollector::makePolyline(std::uint32_t count, const WzGePoint3d* pPoints) const
{
    // Picks the simplest entity that holds the points: two give a line, three or more in one plane
    // a 2D polyline, and the rest a 3D polyline. Too few points give null, which
    // addCreatedEntity() ignores, while a point that is not finite throws and so fails the whole
    // explode.
    if (count < 2 || !pPoints) return WzSmartPtr<WzDbEntity>();
    for (std::uint32_t i = 0; i < count; ++i)
        if (!finitePoint(pPoints[i])) throw WzError(eInvalidInput);
    const double thick = thickness();
    if (count == 2)
    {
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(pPoints[0]);
        pLine->setEndPoint(pPoints[1]);
        if (std::fabs(thick) > kTol) pLine->setThickness(thick);
        return WzSmartPtr<WzDbEntity>(pLine.get());
    }
    // A last point equal to the first is dropped and the polyline is marked closed instead: a
    // square given as five points keeps four vertices. A path from A to B and back to A keeps two,
    // too few for a plane, and becomes a closed 3D polyline.
    const bool closed = pPoints[0].isEqualTo(pPoints[count - 1], WzGeSettings::defaultTolerance);
    const std::uint32_t n = closed ? count - 1 : count;
    WzGeVector3d normal;
    if (n < 3 || !planeOfPoints(n, pPoints, normal))
    {
        const WzSmartPtr<WzDb3dPolyline> pPoly = WzDb3dPolyline::createObject();
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const WzSmartPtr<WzDb3dPolylineVertex> pVertex = WzDb3dPolylineVertex::createObject();
            pVertex->setPosition(pPoints[i]);
            applyTraits(pVertex.get());
            pPoly->appendVertex(pVertex.get());
        }
        if (closed) pPoly->makeClosed();
        return WzSmartPtr<WzDbEntity>(pPoly.get());
    }
    const WzSmartPtr<WzDb2dPolyline> pPoly = WzDb2dPolyline::createObject();
    pPoly->setNormal(normal);
    if (std::fabs(thick) > kTol) pPoly->setThickness(thick);
    // The exact comparison is sound because planeOfPoints() snaps normals close to Z to exactly
    // (0,0,1). For those the coordinates pass without any rounding from a matrix.
    const bool upright = normal.x == 0.0 && normal.y == 0.0 && normal.z == 1.0;
    const WzGeMatrix3d toPlane = upright ? WzGeMatrix3d::kIdentity : WzGeMatrix3d::worldToPlane(normal);
    WzGePoint3d first = pPoints[0];
    first.transformBy(toPlane);
    // The points lie in one plane, so after the change to plane coordinates they share one height.
    // That height is kept once as the elevation and the vertices get z = 0: a square drawn at z =
    // 5 has elevation 5 and flat vertices.
    const double elevation = first.z;
    pPoly->setElevation(elevation);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        WzGePoint3d q = pPoints[i];
        q.transformBy(toPlane);
        q.z = 0.0;
        const WzSmartPtr<WzDb2dVertex> pVertex = WzDb2dVertex::createObject();
        pVertex->setPosition(q);
        // The vertices are entities too and get the traits here, since addCreatedEntity() is
        // handed just the polyline.
        applyTraits(pVertex.get());
        pPoly->appendVertex(pVertex.get());
    }
    if (closed) pPoly->makeClosed();
    return WzSmartPtr<WzDbEntity>(pPoly.get());
}

WzSmartPtr<WzDbEntity> WzGiExplodeCollector::makeCircle(const WzGePoint3d& center, double radius,
                                                        const WzGeVector3d& normal) const
{
    // Values that make no circle throw, which ends the explode. The normal may have any length
    // above the tolerance and is brought to unit length before it is set.
    if (normal.length() <= kExplodeTol || !finitePoint(center) || !std::isfinite(radius) || radius <= 0.0)
        throw WzError(eInvalidInput);
    const WzSmartPtr<WzDbCircle> pCircle = WzDbCircle::createObject();
    pCircle->setCenter(center);
    pCircle->setRadius(radius);
    pCircle->setNormal(normal / normal.length());
    if (std::fabs(thickness()) > kTol) pCircle->setThickness(thickness());
    return WzSmartPtr<WzDbEntity>(pCircle.get());
}

void WzGiExplodeCollector::arcOut(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                  const WzGeVector3d& startVector, double sweepAngle)
{
    if (normal.length() <= kExplodeTol || !finitePoint(center) || !std::isfinite(radius) || radius <= 0.0 ||
        !std::isfinite(sweepAngle))
        throw WzError(eInvalidInput);
    const WzGeVector3d n = normal / normal.length();
    // A sweep of a full turn or more, in either direction, has no ends worth keeping and becomes a
    // circle. As an arc its start and end angles would coincide and the extent would be lost.
    if (std::fabs(sweepAngle) >= 2.0 * M_PI - kExplodeTol)
    {
        addCreatedEntity(makeCircle(center, radius, n).get(), false);
        return;
    }
    const double a0 = angleInPlane(n, startVector);
    const WzSmartPtr<WzDbArc> pArc = WzDbArc::createObject();
    pArc->setCenter(center);
    pArc->setRadius(radius);
    pArc->setNormal(n);
    if (std::fabs(thickness()) > kTol) pArc->setThickness(thickness());
    // The arc is stored running forward about its normal, so a negative sweep swaps the ends: a
    // start of 90 degrees with a sweep of -30 is stored as 60 to 90. The sums are not folded back
    // into one turn, so 270 with a sweep of 180 ends at 450.
    pArc->setStartAngle(sweepAngle >= 0.0 ? a0 : a0 + sweepAngle);
    pArc->setEndAngle(sweepAngle >= 0.0 ? a0 + sweepAngle : a0);
    addCreatedEntity(pArc.get(), false);
}

WzSmartPtr<WzDbEntity> WzGiExplodeCollector::makeSolid(std::uint32_t count, const WzGePoint3d* pPoints) const
{
    const WzSmartPtr<WzDbSolid> pSolid = WzDbSolid::createObject();
    // The solid numbers its corners crosswise and not around the outline, so the loop 0, 1, 2, 3
    // goes to the slots 0, 1, 3, 2. A triangle puts its third point in both of the last slots.
    // Callers must pass three or four points, as the count is not tested here.
    pSolid->setPointAt(0, pPoints[0]);
    pSolid->setPointAt(1, pPoints[1]);
    pSolid->setPointAt(3, pPoints[2]);
    pSolid->setPointAt(2, count == 4 ? pPoints[3] : pPoints[2]);
    // Corners in one plane face along their fan: products that turn the
    // other way are summed apart, and give the direction when both sums
    // cancel.
    WzGeVector3d planeNormal;
    if (planeOfPoints(count, pPoints, planeNormal))
    {
        // For the bow-tie (0,0), (1,1), (1,0), (0,1) the first product, z = -1, opens the positive
        // sum, because its dot product with a zero vector is 0. The second, z = 1, goes to the
        // negative one. Together they cancel, so the normal becomes (0,0,1) from the negative sum.
        WzGeVector3d positive, negative;
        for (std::uint32_t i = 1; i + 1 < count; ++i)
        {
            const WzGeVector3d c = (pPoints[i] - pPoints[0]).crossProduct(pPoints[i + 1] - pPoints[0]);
            if (c.dotProduct(positive) >= 0.0)
                positive += c;
            else
                negative += c;
        }
        WzGeVector3d normal = positive + negative;
        if (normal.length() < WzGeSettings::defaultTolerance.vectorValue) normal = negative;
        const double length = normal.length();
        if (length > 0.0 && std::isfinite(length)) pSolid->setNormal(normal / length);
    }
    return WzSmartPtr<WzDbEntity>(pSolid.get());
}

WzSmartPtr<WzDbEntity> WzGiExplodeCollector::makeHatchFaceSolid(std::uint32_t count, const WzGePoint3d* pPoints,
                                                                 const WzGeVector3d* pNormal) const
{
    // A solid has no more than four corners. The null returned for other counts is tested by
    // polygonOut() before anything is added.
    if (count < 3 || count > 4) return WzSmartPtr<WzDbEntity>();
    WzSmartPtr<WzDbEntity> pSolid = makeSolid(count, pPoints);
    WzGeVector3d normal = pNormal ? *pNormal : WzGeVector3d(0.0, 0.0, 0.0);
    // A normal that comes with the face is taken as given. Without one the fan's products are
    // summed, and the result counts only if a fourth corner lies in the same plane within the
    // default point tolerance; a triangle is flat by itself.
    if (!pNormal)
    {
        for (std::uint32_t i = 1; i + 1 < count; ++i)
            normal += (pPoints[i] - pPoints[0]).crossProduct(pPoints[i + 1] - pPoints[0]);
        const double length = normal.length();
        bool planar = length > WzGeSettings::defaultTolerance.vectorValue && std::isfinite(length);
        if (planar)
        {
            normal /= length;
            for (std::uint32_t i = 3; i < count && planar; ++i)
                planar = std::fabs((pPoints[i] - pPoints[0]).dotProduct(normal)) <=
                         WzGeSettings::defaultTolerance.pointValue;
        }
        // A zero vector fails the length test below, so the solid keeps whatever normal
        // makeSolid() left it with.
        if (!planar) normal = WzGeVector3d(0.0, 0.0, 0.0);
    }
    const double length = normal.length();
    if (length > 1e-10 && std::isfinite(length)) static_cast<WzDbSolid*>(pSolid.get())->setNormal(normal);
    return pSolid;
}

// --- meshes and shells ----------------------------------------------------------------------

void WzGiExplodeCollector::meshOut(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                                   const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData)
{
    if (!pVertices || rows == 0 || columns == 0) return;
    // Data that no single face or polyline can carry forces one of the mesh branches below, even
    // for a grid of 2 by 2 points. Edge visibility is not among it, because the single face can
    // hide its own edges.
    const bool edgeTraits =
        pEdgeData && (pEdgeData->colors() || pEdgeData->trueColors() || pEdgeData->layerIds());
    // A single row or column is a polyline unless it carries face or edge
    // traits; grids beyond 2 by 2 are meshes.
    const bool grid = rows >= 2 && columns >= 2 && (rows > 2 || columns > 2);
    if (grid || pFaceData || edgeTraits)
    {
        if (rows > kMaxMeshCount || columns > kMaxMeshCount) return;
        // Multiplied in 64 bits, since two large 32-bit counts would wrap.
        const std::uint64_t total = std::uint64_t(rows) * columns;
        const bool perFace = pFaceData && (pFaceData->colors() || pFaceData->trueColors() || pFaceData->layerIds() ||
                                           pFaceData->visibility() || pFaceData->materials() ||
                                           pFaceData->mappers() || pFaceData->transparency());
        if (perFace)
        {
            // Here the faces name their vertices by 16-bit numbers, so the limit holds for the
            // whole grid and not just for each side. A grid beyond it draws nothing.
            if (total > kMaxMeshCount) return;
            const WzSmartPtr<WzDbPolyFaceMesh> pMesh = WzDbPolyFaceMesh::createObject();
            for (std::uint64_t i = 0; i < total; ++i)
            {
                const WzSmartPtr<WzDbPolyFaceMeshVertex> pVertex = WzDbPolyFaceMeshVertex::createObject();
                applyTraits(pVertex.get());
                pVertex->setPosition(pVertices[i]);
                pMesh->appendVertex(pVertex.get());
            }
            // Counts the cells row by row, in step with the two loops, and is the index into the
            // face data arrays.
            std::uint32_t face = 0;
            for (std::uint32_t i = 1; i < rows; ++i)
                for (std::uint32_t k = 1; k < columns; ++k, ++face)
                {
                    const WzSmartPtr<WzDbFaceRecord> pRecord = WzDbFaceRecord::createObject();
                    applyTraits(pRecord.get());
                    // Vertex numbers start at 1 and go around the cell. With three columns the
                    // first cell names 1, 2, 5, 4: two neighbours in the first row, then the two
                    // below them in reverse, so that the outline does not cross itself.
                    pRecord->setVertexAt(0, std::int16_t((i - 1) * columns + k));
                    pRecord->setVertexAt(1, std::int16_t((i - 1) * columns + k + 1));
                    pRecord->setVertexAt(2, std::int16_t(i * columns + k + 1));
                    pRecord->setVertexAt(3, std::int16_t(i * columns + k));
                    // The two scales run opposite ways: a face value of 1 leaves the record alone,
                    // and any other value sets 1 on the record.
                    if (pFaceData->visibility() && pFaceData->visibility()[face] != 1) pRecord->setVisibility(1, false);
                    if (pFaceData->colors()) pRecord->setColorIndex(std::uint16_t(pFaceData->colors()[face]), false);
                    // Comes after the colour index, so a true colour wins when the face data holds
                    // both.
                    if (pFaceData->trueColors())
                    {
                        WzCmColor color;
                        color.setColor(pFaceData->trueColors()[face].color());
                        pRecord->setColor(color, false);
                    }
                    if (pFaceData->materials() && !pFaceData->materials()[face].isNull())
                        pRecord->setMaterial(pFaceData->materials()[face], false);
                    if (pFaceData->transparency()) pRecord->setTransparency(pFaceData->transparency()[face], false);
                    pMesh->appendFaceRecord(pRecord.get());
                }
            addCreatedEntity(pMesh.get(), false);
            return;
        }
        const WzSmartPtr<WzDbPolygonMesh> pMesh = WzDbPolygonMesh::createObject();
        // Columns are the N direction and rows the M direction, which fits the order in which the
        // vertices are appended below, one whole row after another.
        pMesh->setNSize(std::int16_t(columns));
        pMesh->setMSize(std::int16_t(rows));
        for (std::uint64_t i = 0; i < total; ++i)
        {
            const WzSmartPtr<WzDbPolygonMeshVertex> pVertex = WzDbPolygonMeshVertex::createObject();
            applyTraits(pVertex.get());
            pVertex->setPosition(pVertices[i]);
            pMesh->appendVertex(pVertex.get());
        }
        addCreatedEntity(pMesh.get(), false);
        return;
    }
    // Reached only without face data or edge traits, and with no more than two rows and two
    // columns. A single point therefore comes here too, and makePolyline() answers null for it.
    if (rows == 1 || columns == 1)
    {
        addCreatedEntity(makePolyline(rows * columns, pVertices).get(), false);
        return;
    }
    const WzSmartPtr<WzDbFace> pFace = WzDbFace::createObject();
    // The grid lists its points row by row, while the face wants them around its outline, so the
    // last two change places.
    pFace->setVertexAt(0, pVertices[0]);
    pFace->setVertexAt(1, pVertices[1]);
    pFace->setVertexAt(2, pVertices[3]);
    pFace->setVertexAt(3, pVertices[2]);
    if (pEdgeData && pEdgeData->visibility())
    {
        const std::uint8_t* v = pEdgeData->visibility();
        // Edge data lists the edges along the rows first, then those along the columns. For a 2 by
        // 2 grid, 0 and 1 are the first and second row, 2 and 3 the first and second column. Going
        // around the face the sides are first row, second column, second row and first column,
        // hence 0, 3, 1, 2.
        static constexpr int kEdgeOfSide[4] = {0, 3, 1, 2};
        for (std::uint16_t i = 0; i < 4; ++i)
            if (v[kEdgeOfSide[i]] == 0) pFace->makeEdgeInvisibleAt(i);
    }
    addCreatedEntity(pFace.get(), false);
}

// One polyface mesh's worth of a shell: its faces as loops of vertex
// indexes with, per edge, whether it shows.
struct WzGiExplodeCollector::ShellRun
{
    // Borrowed from the caller of shellOut(), as is the face data, and read only while that call
    // lasts.
    const WzGePoint3d* pVertices = nullptr;
    // The three vectors run in parallel: entry k of each describes the same face, and edge i of a
    // face goes from its vertex i to the next one.
    std::vector<std::vector<std::int32_t>> faces;
    std::vector<std::vector<bool>> edgeShown;
    std::vector<std::uint32_t> faceIndex;  // into the shell's face data
    const WzGiFaceData* pFaceData = nullptr;
    // The number of vertex indexes over the faces held, repeats included. It can never be below
    // the number of distinct vertices, so limiting it also limits the size of the mesh.
    std::uint32_t references = 0;
    // Empties the faces for the next mesh of the same shell; the vertices and the face data stay,
    // as they serve the whole shell.
    void clear()
    {
        faces.clear();
        edgeShown.clear();
        faceIndex.clear();
        references = 0;
    }
};

void WzGiExplodeCollector::shellOut(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
                                    const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData,
                                    const WzGiFaceData* pFaceData)
{
    if (!pVertices || !pFaceList || numVertices == 0) return;
    if (!wzGiValidShell(numVertices, pVertices, faceListSize, pFaceList)) return;
    const std::uint8_t* pEdgeVisible = pEdgeData ? pEdgeData->visibility() : nullptr;
    const bool edgeTraits =
        pEdgeData && (pEdgeData->colors() || pEdgeData->trueColors() || pEdgeData->layerIds());
    // A list of at most five entries starts with one face of up to four corners, such as {4, 0, 1,
    // 2, 3}. With no traits to carry, a single face entity will do and no mesh is needed.
    if (numVertices <= 4 && faceListSize <= 5 && !pFaceData && !edgeTraits)
    {
        const std::int32_t n = pFaceList[0];
        if (n < 3 || n > 4) return;
        const WzSmartPtr<WzDbFace> pFace = WzDbFace::createObject();
        // A triangle repeats its last corner in the fourth slot: for n = 3 the index stops at 2.
        // Edge visibility below is read just for the n edges that the list has.
        for (std::int32_t i = 0; i < 4; ++i)
            pFace->setVertexAt(std::uint16_t(i), pVertices[pFaceList[1 + std::min(i, n - 1)]]);
        if (pEdgeVisible)
            for (std::int32_t i = 0; i < n; ++i)
                if (pEdgeVisible[i] == 0) pFace->makeEdgeInvisibleAt(std::uint16_t(i));
        addCreatedEntity(pFace.get(), false);
        return;
    }
    // Faces of up to four vertices pass as they are; larger faces become a
    // fan of triangles whose inner edges are hidden. A hole loop makes the
    // shell nothing: no face record holds a hole.
    ShellRun run;
    run.pVertices = pVertices;
    run.pFaceData = pFaceData;
    std::uint32_t edge = 0, face = 0;
    // A shell with no more vertices than the limit can never use too many, so it stays in one mesh
    // however often its faces share them. Only larger shells are cut into several.
    const bool cut = numVertices > kMaxMeshCount;
    // The face counter moves on for each loop of the list, including loops of fewer than three
    // points that give no piece. It would otherwise fall out of step with the face data.
    for (std::uint32_t at = 0; at < faceListSize; ++face)
    {
        const std::int32_t n = pFaceList[at];
        if (n < 0) return;
        const std::int32_t* pLoop = pFaceList + at + 1;
        at += 1 + std::uint32_t(n);
        const auto shown = [&](std::int32_t i) { return !pEdgeVisible || pEdgeVisible[edge + std::uint32_t(i)] != 0; };
        std::vector<std::vector<std::int32_t>> pieces;
        std::vector<std::vector<bool>> piecesShown;
        if (n >= 3 && n <= 4)
        {
            pieces.emplace_back(pLoop, pLoop + n);
            std::vector<bool> s(static_cast<std::size_t>(n));
            for (std::int32_t i = 0; i < n; ++i) s[std::size_t(i)] = shown(i);
            piecesShown.push_back(std::move(s));
        }
        else if (n > 4)
        {
            // A pentagon gives the triangles (0,1,2), (0,2,3) and (0,3,4). The first shows edges 0
            // and 1, the second only edge 2, the third edges 3 and 4, each as far as the shell
            // shows them. The sides that run to corner 0 inside the pentagon are hidden.
            for (std::int32_t i = 1; i + 1 < n; ++i)
            {
                pieces.push_back({pLoop[0], pLoop[i], pLoop[i + 1]});
                piecesShown.push_back({i == 1 && shown(0), shown(i), i + 2 == n && shown(n - 1)});
            }
        }
        // Edge data holds one entry per edge of each loop, one loop after the other. The lambda
        // above reads this offset by reference, so it may move on only after the loop's pieces
        // have been built.
        edge += std::uint32_t(std::max(n, 0));
        for (std::size_t k = 0; k < pieces.size(); ++k)
        {
            const std::uint32_t refs = std::uint32_t(pieces[k].size());
            // The run is put out before the piece that would overfill it, and that piece opens the
            // next one. The pieces of one large face may thus end up in two meshes; each still
            // carries the index of its face, and so its traits.
            if (cut && run.references + refs > kMaxMeshCount)
            {
                polyfaceOut(run);
                run.clear();
            }
            run.faces.push_back(std::move(pieces[k]));
            run.edgeShown.push_back(std::move(piecesShown[k]));
            run.faceIndex.push_back(face);
            run.references += refs;
        }
    }
    polyfaceOut(run);
}

void WzGiExplodeCollector::polyfaceOut(const ShellRun& run)
{
    if (run.faces.empty()) return;
    // The vertices the faces use, numbered in order of first use.
    std::unordered_map<std::int32_t, std::int16_t> number;
    std::vector<std::int32_t> used;
    // Vertices that no face uses are left out, and the numbers start at 1. The faces {7, 3, 9} and
    // {9, 3, 4} number 7 as 1, 3 as 2, 9 as 3 and 4 as 4. emplace() leaves a known index alone and
    // reports it, so each vertex enters the list once.
    for (const auto& f : run.faces)
        for (const std::int32_t i : f)
            if (number.emplace(i, std::int16_t(used.size() + 1)).second) used.push_back(i);
    // Tested before any number is written to a face record, since a count beyond the limit need
    // not fit the 16-bit numbers.
    if (used.size() > kMaxMeshCount) return;
    const WzSmartPtr<WzDbPolyFaceMesh> pMesh = WzDbPolyFaceMesh::createObject();
    for (const std::int32_t i : used)
    {
        const WzSmartPtr<WzDbPolyFaceMeshVertex> pVertex = WzDbPolyFaceMeshVertex::createObject();
        applyTraits(pVertex.get());
        pVertex->setPosition(run.pVertices[i]);
        pMesh->appendVertex(pVertex.get());
    }
    const WzGiFaceData* pData = run.pFaceData;
    for (std::size_t k = 0; k < run.faces.size(); ++k)
    {
        const WzSmartPtr<WzDbFaceRecord> pRecord = WzDbFaceRecord::createObject();
        applyTraits(pRecord.get());
        const std::uint32_t face = run.faceIndex[k];
        if (pData && pData->colors()) pRecord->setColorIndex(std::uint16_t(pData->colors()[face]), false);
        // Set after the colour index, so that the true colour prevails when a face has both.
        if (pData && pData->trueColors())
        {
            WzCmColor color;
            color.setColor(pData->trueColors()[face].color());
            pRecord->setColor(color, false);
        }
        if (pData && pData->layerIds() && !pData->layerIds()[face].isNull())
            pRecord->setLayer(pData->layerIds()[face], false, true);
        if (pData && pData->transparency()) pRecord->setTransparency(pData->transparency()[face], false);
        if (pData && pData->visibility() && pData->visibility()[face] != 1) pRecord->setVisibility(1, false);
        const auto& f = run.faces[k];
        for (std::size_t i = 0; i < f.size(); ++i)
        {
            pRecord->setVertexAt(std::uint16_t(i), number[f[i]]);
            if (!run.edgeShown[k][i]) pRecord->makeEdgeInvisibleAt(std::uint16_t(i));
        }
        pMesh->appendFaceRecord(pRecord.get());
    }
    addCreatedEntity(pMesh.get(), false);
}

// --- world geometry ---------------------------------------------------------------------------

void WzGiExplodeCollector::polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                                    std::int64_t)
{
    if (count < 2 || !pPoints) return;
    // While a clip is in force the points must pass through the conveyor to be cut, and come back
    // through Output in world coordinates. Without one the entity is made here directly, which
    // keeps its exact shape.
    if (drawAsGeometry())
    {
        WzGiBaseVectorizer::polyline(count, pPoints, pNormal, -1);
        return;
    }
    if (isSegmentKind())
    {
        // Four points give three separate lines. The points are in model coordinates here, so each
        // line is transformed when it is added.
        for (std::uint32_t i = 1; i < count; ++i) addCreatedEntity(makePolyline(2, pPoints + i - 1).get(), true);
        return;
    }
    addCreatedEntity(makePolyline(count, pPoints).get(), true);
}

void WzGiExplodeCollector::polygon(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (!pPoints || count == 0) return;
    if (drawAsGeometry())
    {
        WzGiBaseVectorizer::polygon(count, pPoints);
        return;
    }
    // This fill type gives an outline. The polygon need not repeat its first point, so the
    // polyline is closed explicitly. Two points give a line, which matches neither cast and stays
    // open; a single point gives null, which both casts and addCreatedEntity() let pass.
    if (fillType() == 2)
    {
        WzSmartPtr<WzDbEntity> p = makePolyline(count, pPoints);
        if (auto* p2d = dynamic_cast<WzDb2dPolyline*>(p.get())) p2d->makeClosed();
        if (auto* p3d = dynamic_cast<WzDb3dPolyline*>(p.get())) p3d->makeClosed();
        addCreatedEntity(p.get(), true);
        return;
    }
    if (count == 3 || count == 4)
    {
        addCreatedEntity(makeSolid(count, pPoints).get(), true);
        return;
    }
    // Filled polygons with other counts than three or four fit no solid, so the base class breaks
    // them down.
    WzGiBaseVectorizer::polygon(count, pPoints);
}

void WzGiExplodeCollector::pline(const WzGiPolyline& polyline, std::uint32_t fromIndex, std::uint32_t numSegs)
{
    // Only a polyline drawn whole can be replaced by a copy of its source entity. A request for
    // some of its segments, an active clip or a kind that wants simpler pieces goes to the base
    // class.
    if (!isR12() && !isSegmentKind() && fromIndex == 0 && numSegs == 0 && !drawAsGeometry())
    {
        WzGiDrawable* pSource = polyline.sourceDrawable();
        WzSmartPtr<WzGiDrawable> held;
        // Takes over the reference that sourceDrawable() hands out, so that it is released on each
        // way out of the block.
        held.attach(pSource);
        if (auto* pLight = dynamic_cast<WzDbPolyline*>(pSource))
        {
            // Arcs under a skewing transform are no arcs of a polyline: the
            // geometry kinds take its lines and arcs one by one.
            const WzGeMatrix3d xform = getModelToWorldTransform();
            WzArray<WzRxObjectPtr> pieces;
            if (isGeometryKind() && !xform.isUniScaledOrtho() && pLight->explode(pieces) == eOk)
            {
                // The pieces are in the polyline's own coordinates. Each is copied through the
                // transform here, so it is added without another one; a piece that gives no copy
                // is left out.
                for (std::uint32_t i = 0; i < pieces.length(); ++i)
                {
                    auto* pPiece = dynamic_cast<WzDbEntity*>(pieces[i].get());
                    WzSmartPtr<WzDbEntity> pCopy;
                    if (pPiece && pPiece->getTransformedCopy(xform, pCopy) == eOk && pCopy)
                        addCreatedEntity(pCopy.get(), false);
                }
                return;
            }
            // The clone is what gets transformed and stamped with traits; the source entity must
            // not change.
            const WzRxObjectPtr pClone = pLight->cloneObject();
            if (auto* pCopy = dynamic_cast<WzDbPolyline*>(pClone.get()))
            {
                addCreatedEntity(pCopy, true);
                return;
            }
        }
    }
    WzGiBaseVectorizer::pline(polyline, fromIndex, numSegs);
}

WzDbObjectId WzGiExplodeCollector::textStyleIdFor(const WzGiTextStyle& style) const
{
    // The kMText kind has one style set for the whole text. Other kinds look up a style in the
    // database that matches the one being drawn.
    if (m_kind == kMText) return m_textStyleId;
    return explodedTextStyleFor(m_pDb, style, m_kind == kMTextGeometry || isGeometryKind());
}

void WzGiExplodeCollector::text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
                                const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle& style)
{
    if (drawAsGeometry())
    {
        WzGiBaseVectorizer::text(position, normal, direction, pMsg, length, raw, style);
        return;
    }
    if (!pMsg) return;
    // A negative length means that the text ends at its null character; otherwise exactly that
    // many characters are read.
    std::size_t n = 0;
    if (length < 0)
        while (pMsg[n]) ++n;
    else
        n = std::size_t(length);
    const WzString trimmed = trimmedRight(pMsg, n);
    if (trimmed.isEmpty()) return;
    // Text the single-line kind cannot show as multiline text keeps its style
    // through format codes; the version code 16 and MText kinds always make
    // single-line text.
    const bool singleLine = isR12() || m_kind == kMText || m_kind == kMTextGeometry || style.isBackward() ||
                            style.isUpsideDown() || style.isVertical();
    if (!singleLine)
    {
        addCreatedEntity(makeStyledMText(position, normal, direction, trimmed, raw, style).get(), true);
        return;
    }
    std::u16string s(trimmed.chars(), std::size_t(trimmed.getLength()));
    // The percent signs are doubled before the prefixes go on, because the prefixes must stay
    // working codes. The raw text "5%%", overlined, becomes "%%O5%%%%".
    if (raw) s = replacedAll(std::move(s), u"%%", u"%%%%");
    if (style.isUnderlined()) s = u"%%U" + s;
    if (style.isOverlined()) s = u"%%O" + s;
    const WzSmartPtr<WzDbText> pText = WzDbText::createObject();
    WzDbObjectId styleId = textStyleIdFor(style);
    // If no matching style was found, the database's current text style is used; without a
    // database the entity keeps the style it was created with.
    if (styleId.isNull() && m_pDb) styleId = m_pDb->getTEXTSTYLE();
    if (!styleId.isNull()) pText->setTextStyle(styleId);
    pText->setNormal(normal);
    pText->setPosition(position);
    // The text's rotation is measured from the X axis that its normal implies, so the direction
    // has to be turned into that plane first.
    pText->setRotation(angleInPlane(normal, direction));
    if (std::fabs(thickness()) > kTol) pText->setThickness(thickness());
    pText->setHeight(style.textSize());
    pText->setWidthFactor(style.xScale());
    pText->setOblique(style.obliquingAngle());
    pText->setMirroredInX(style.isBackward());
    pText->setMirroredInY(style.isUpsideDown());
    pText->setTextString(WzString(s.data(), int(s.size())));
    addCreatedEntity(pText.get(), true);
}

WzSmartPtr<WzDbEntity> WzGiExplodeCollector::makeStyledMText(const WzGePoint3d& position, const WzGeVector3d& normal,
                                                             const WzGeVector3d& direction, const WzString& text,
                                                             bool raw, const WzGiTextStyle& style) const
{
    const double rotation = angleInPlane(normal, direction);
    const WzSmartPtr<WzDbMText> pText = WzDbMText::createObject();
    WzGePoint3d location = position;
    double width = 0.0;
    // Without a database nothing can be measured: the text stays at the given position and gets no
    // width.
    if (m_pDb)
    {
        pText->setTextStyle(m_pDb->getTEXTSTYLE());
        // Measured as the drawing's own context would draw it.
        const WzSmartPtr<WzGiContextForDbDatabase> pMeasure = WzRxObjectImpl<WzGiContextForDbDatabase>::createObject();
        pMeasure->setDatabase(m_pDb, false);
        WzGePoint3d minPoint, maxPoint, endPoint;
        const std::uint32_t flags = raw ? std::uint32_t(WzGiContextForDbDatabase::kMeasureRaw) : 0u;
        pMeasure->textExtentsBox(style, text.chars(), text.getLength(), flags, minPoint, maxPoint, &endPoint);
        pMeasure->setDatabase(nullptr, false);
        // The drawn text is placed by its base line and the multiline text by its upper edge, so
        // the location moves up by the larger of the text size and the measured top. With size 2,
        // top 1.8 and left edge 0.1 the offset is (0.1, 2). It is rotated within the text's plane
        // first and then brought into the world.
        WzGeVector3d offset(minPoint.x, std::max(style.textSize(), maxPoint.y), 0.0);
        if (finitePoint(WzGePoint3d::kOrigin + offset))
            location = position + offset.transformBy(WzGeMatrix3d::planeToWorld(normal) *
                                                     WzGeMatrix3d::rotation(rotation, WzGeVector3d::kZAxis));
        if (std::isfinite(endPoint.x)) width = endPoint.x;
    }
    pText->setNormal(normal);
    pText->setAttachment(1);
    pText->setLocation(location);
    pText->setRotation(rotation);
    pText->setTextHeight(style.textSize());
    // A width is set only when the text measured one; zero would say nothing about where the line
    // ends.
    if (width > 1e-10) pText->setWidth(width);

    const auto number = [](double v) {
        const WzString t = formatDoubleString(v, 'f', 10, 0);
        return std::u16string(t.chars(), std::size_t(t.getLength()));
    };
    const auto withShx = [](const WzString& name) {
        std::u16string t(name.chars(), std::size_t(name.getLength()));
        if (t.find(u'.') == std::u16string::npos) t += u".shx";
        return t;
    };
    std::u16string contents;
    if (style.isShxFont())
    {
        // A font name without a dot gets the ending: "simplex" with the big font "bigfont" gives
        // "\Fsimplex.shx,bigfont.shx;".
        contents = u"\\F" + withShx(style.fileName());
        if (!style.bigFontFileName().isEmpty()) contents += u"," + withShx(style.bigFontFileName());
        contents += u";";
    }
    else
    {
        WzString face;
        bool bold = false, italic = false;
        int charset = 0, pitch = 0;
        style.font(face, bold, italic, charset, pitch);
        // A style without a typeface name falls back to its font file name, so that the code below
        // is never written without a name as long as the style has either. A bold face named Face
        // with charset 0 and pitch 34 gives "\fFace|b1|i0|c0|p34;".
        if (face.isEmpty()) face = style.fileName();
        contents = u"\\f" + std::u16string(face.chars(), std::size_t(face.getLength()));
        const std::string flags = "|b" + std::to_string(bold ? 1 : 0) + "|i" + std::to_string(italic ? 1 : 0) + "|c" +
                                  std::to_string(charset) + "|p" + std::to_string(pitch) + ";";
        contents += std::u16string(flags.begin(), flags.end());
    }
    contents += u"\\W" + number(style.xScale()) + u";\\T" + number(style.trackingPercent()) + u";";
    // The style holds radians and the format code takes degrees. The code is left out for upright
    // text.
    if (style.obliquingAngle() != 0.0) contents += u"\\Q" + number(style.obliquingAngle() * 180.0 / M_PI) + u";";
    // Both the on and the off form are written, so the result does not depend on any state in
    // front of the text.
    contents += style.isOverlined() ? u"\\O" : u"\\o";
    contents += style.isUnderlined() ? u"\\L" : u"\\l";
    std::u16string body(text.chars(), std::size_t(text.getLength()));
    // Backslashes must go first. Were the braces escaped before them, "{" would become "\{" and
    // its new backslash would then be doubled, leaving a brace that opens a group.
    body = replacedAll(std::move(body), u"\\", u"\\\\");
    body = replacedAll(std::move(body), u"{", u"\\{");
    body = replacedAll(std::move(body), u"}", u"\\}");
    // Raw text shows its "%%" codes as they stand: an empty group parts
    // every two percent signs, so none starts a code of the multiline text
    // (a "\U+" escape would not do: the contents decode it when set).
    if (raw)
    {
        // "%%d" becomes "%{}%d", and "%%%" becomes "%{}%{}%". This has to follow the escaping of
        // braces, which would otherwise turn the inserted groups into visible text.
        std::u16string parted;
        for (std::size_t i = 0; i < body.size(); ++i)
        {
            parted.push_back(body[i]);
            if (body[i] == u'%' && i + 1 < body.size() && body[i + 1] == u'%') parted += u"{}";
        }
        body = std::move(parted);
    }
    contents += body;
    pText->setContents(WzString(contents.data(), int(contents.size())));
    return WzSmartPtr<WzDbEntity>(pText.get());
}

void WzGiExplodeCollector::text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
                                double height, double width, double oblique, const WzString& msg)
{
    if (drawAsGeometry())
    {
        WzGiBaseVectorizer::text(position, normal, direction, height, width, oblique, msg);
        return;
    }
    const WzString trimmed = trimmedRight(msg.chars(), std::size_t(msg.getLength()));
    if (trimmed.isEmpty()) return;
    const WzSmartPtr<WzDbText> pText = WzDbText::createObject();
    // This form of the call carries no style, so the current one of the database is taken, and
    // height, width factor and slant come from the arguments.
    if (m_pDb) pText->setTextStyle(m_pDb->getTEXTSTYLE());
    pText->setNormal(normal);
    pText->setPosition(position);
    pText->setRotation(angleInPlane(normal, direction));
    if (std::fabs(thickness()) > kTol) pText->setThickness(thickness());
    pText->setHeight(height);
    pText->setWidthFactor(width);
    pText->setOblique(oblique);
    pText->setTextString(trimmed);
    addCreatedEntity(pText.get(), true);
}

void WzGiExplodeCollector::xline(const WzGePoint3d& first, const WzGePoint3d& second)
{
    if (drawAsGeometry())
    {
        WzGiBaseVectorizer::xline(first, second);
        return;
    }
    // Handled like a ray, which for this kind leaves a line of no length at the first point.
    if (isR12())
    {
        ray(first, second);
        return;
    }
    const WzGeVector3d dir = second - first;
    // Two points that coincide give no direction, and dividing by their distance would fail. The
    // throw ends the whole explode.
    if (dir.length() <= kExplodeTol || !finitePoint(first)) throw WzError(eInvalidInput);
    const WzSmartPtr<WzDbXline> pLine = WzDbXline::createObject();
    pLine->setBasePoint(first);
    pLine->setUnitDir(dir / dir.length());
    addCreatedEntity(pLine.get(), true);
}

void WzGiExplodeCollector::ray(const WzGePoint3d& base, const WzGePoint3d& through)
{
    if (drawAsGeometry())
    {
        WzGiBaseVectorizer::ray(base, through);
        return;
    }
    if (isR12())
    {
        // A version code 16 drawing holds no rays: a line of no length marks it.
        const WzGePoint3d pair[2] = {base, base};
        addCreatedEntity(makePolyline(2, pair).get(), true);
        return;
    }
    const WzGeVector3d dir = through - base;
    if (dir.length() <= kExplodeTol || !finitePoint(base)) throw WzError(eInvalidInput);
    const WzSmartPtr<WzDbRay> pRay = WzDbRay::createObject();
    pRay->setBasePoint(base);
    pRay->setUnitDir(dir / dir.length());
    addCreatedEntity(pRay.get(), true);
}

// Nested drawables: drawables that are no entity draw into the collector;
// entities become transformed copies, or, when they must be exploded before
// a transform, their pieces in turn.
void WzGiExplodeCollector::draw(WzGiDrawable* pDrawable)
{
    if (!pDrawable) return;
    // The exploded drawable itself.
    if (!currentDrawableDesc())
    {
        WzGiBaseVectorizer::draw(pDrawable);
        return;
    }
    auto* pEntity = dynamic_cast<WzDbEntity*>(pDrawable);
    if (!pEntity)
    {
        WzGiBaseVectorizer::draw(pDrawable);
        return;
    }
    // A dimension's definition points stay behind.
    if (m_kind == kDimension && pEntity->dynamicClass() == WzDbPoint::desc()) return;
    // A dimension counts among the geometry kinds in other places, but its nested entities take
    // the copying path below.
    if (isGeometryKind() && m_kind != kDimension)
    {
        drawNestedAsGeometry(pEntity);
        return;
    }
    const WzGeMatrix3d xform = getModelToWorldTransform();
    WzSmartPtr<WzDbEntity> pCopy;
    const WzResult result = pEntity->getTransformedCopy(xform, pCopy);
    if (result == eOk && pCopy)
    {
        addEntity(pCopy.get());
        return;
    }
    // Only this answer asks for an explode. After any other failure the nested entity is left out
    // and the rest of the draw goes on.
    if (result != eExplodeBeforeTransform) return;
    if (m_nestedExplodes >= kMaxNesting) throw WzError(eCanNotExplodeEntity);
    WzArray<WzRxObjectPtr> pieces;
    ++m_nestedExplodes;
    // Lowers the counter again on every way out, a thrown error included, so that the depth is
    // right for the next nested entity.
    struct Depth
    {
        int& n;
        ~Depth() { --n; }
    } depth{m_nestedExplodes};
    if (pEntity->explode(pieces) != eOk) return;
    // The pieces are still in the nested entity's coordinates. Sending them back through draw()
    // transforms them there, and explodes them again where a piece asks for it, one level deeper.
    for (std::uint32_t i = 0; i < pieces.length(); ++i)
        if (auto* pPiece = dynamic_cast<WzDbEntity*>(pieces[i].get())) draw(pPiece);
}

void WzGiExplodeCollector::drawNestedAsGeometry(WzDbEntity* pEntity)
{
    // A block's attribute definitions are no geometry of its references.
    if (m_kind == kBlockRefGeometry && pEntity->dynamicClass() == WzDbAttributeDefinition::desc()) return;
    // Under a clip a block's entity wholly outside it is dropped, one wholly
    // inside comes out exact, and any other draws through the clip.
    struct NoClip
    {
        bool& flag;
        const bool was;
        ~NoClip() { flag = was; }
    } noClip{m_noClip, m_noClip};
    if (drawAsGeometry())
    {
        // Only these two kinds sort entities against the clip; with any other the entity is drawn
        // through it. Once an entity is known to be inside, drawAsGeometry() answers false and its
        // pieces skip this test.
        const ClipSide side = (m_kind == kBlockRefGeometry || m_kind == kViewportGeometry) ? clipSideOf(pEntity)
                                                                                           : ClipSide::kUndecided;
        if (side == ClipSide::kOutside) return;
        if (side == ClipSide::kUndecided)
        {
            WzGiBaseVectorizer::draw(pEntity);
            return;
        }
        m_noClip = true;
    }
    const WzGeMatrix3d xform = getModelToWorldTransform();
    WzSmartPtr<WzDbEntity> pCopy;
    if (pEntity->getTransformedCopy(xform, pCopy) == eOk && pCopy)
    {
        // A scaled multiline text keeps its inline heights in proportion.
        auto* pText = dynamic_cast<WzDbMText*>(pEntity);
        auto* pTextCopy = dynamic_cast<WzDbMText*>(pCopy.get());
        // The height is taken from the entity before the transform and compared with that of the
        // copy, which tells whether the text was scaled at all.
        if (pText && pTextCopy) relativeTextHeights(*pTextCopy, pText->textHeight());
        addEntity(pCopy.get());
        return;
    }
    // Each explode as geometry runs a collector of its own: the depth is
    // counted across them, so a block that holds itself ends.
    static thread_local int s_geometryExplodes = 0;
    if (s_geometryExplodes >= kMaxNesting) throw WzError(eCanNotExplodeEntity);
    WzArray<WzRxObjectPtr> pieces;
    ++s_geometryExplodes;
    struct Depth
    {
        int& n;
        ~Depth() { --n; }
    } depth{s_geometryExplodes};
    // An entity that cannot be copied is exploded as geometry, and its pieces return to draw()
    // under the same transform and the same clip flag. One that cannot do this either is left out.
    if (pEntity->explodeGeometry(pieces) != eOk) return;
    for (std::uint32_t i = 0; i < pieces.length(); ++i)
        if (auto* pPiece = dynamic_cast<WzDbEntity*>(pieces[i].get())) draw(pPiece);
}

bool WzGiExplodeCollector::drawAsGeometry() const
{
    // Tells whether output must pass through the base class to be clipped. With no clip in force,
    // or inside an entity known to lie within it, entities are made directly.
    return isGeometryKind() && !m_noClip && modelToViewProc().isClipping();
}

namespace
{
// Whether the segments ab and cd meet, touching included.
bool segmentsMeet(const WzGePoint2d& a, const WzGePoint2d& b, const WzGePoint2d& c, const WzGePoint2d& d)
{
    const auto cross = [](const WzGePoint2d& o, const WzGePoint2d& p, const WzGePoint2d& q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    const auto within = [](const WzGePoint2d& o, const WzGePoint2d& p, const WzGePoint2d& q) {
        return std::min(o.x, p.x) <= q.x && q.x <= std::max(o.x, p.x) && std::min(o.y, p.y) <= q.y &&
               q.y <= std::max(o.y, p.y);
    };
    // Each value's sign says on which side of one segment's line an end of the other lies; zero
    // means on the line. Opposite signs for both pairs are a true crossing.
    const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    // The remaining contacts have an end exactly on the other segment. For (0,0)-(2,0) and
    // (1,0)-(1,3), d3 is 0 and (1,0) lies between the ends, so they meet. The range test keeps
    // apart segments that merely share a line.
    return (d1 == 0 && within(c, d, a)) || (d2 == 0 && within(c, d, b)) || (d3 == 0 && within(a, b, c)) ||
           (d4 == 0 && within(a, b, d));
}

// Even-odd rule; a point on an edge may answer either way, which the
// callers' edge test settles.
bool pointInPolygon(const std::vector<WzGePoint2d>& polygon, const WzGePoint2d& p)
{
    bool in = false;
    // Counts the edges crossed on the way from the point towards positive x. The first half of the
    // condition holds only when the edge's ends differ in y, so the division is never by zero. An
    // empty polygon never enters the loop and gives false.
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
    {
        const WzGePoint2d& a = polygon[i];
        const WzGePoint2d& b = polygon[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}
} // namespace

WzGiExplodeCollector::ClipSide WzGiExplodeCollector::clipSideOf(const WzDbEntity* pEntity) const
{
    // Undecided is the answer that costs only exactness: the entity is then drawn through the
    // clip, which gives the right outcome wherever it lies. The other two answers must be certain,
    // so each doubt on the way returns this one.
    if (m_clips.empty()) return ClipSide::kUndecided;
    WzGeExtents3d extents;
    try
    {
        if (pEntity->getGeomExtents(extents) != eOk) return ClipSide::kUndecided;
    }
    catch (const WzError&)
    {
        return ClipSide::kUndecided;
    }
    const WzGePoint3d lo = extents.minPoint(), hi = extents.maxPoint();
    // Extents whose minimum exceeds their maximum hold nothing and say nothing about where the
    // entity is.
    if (!finitePoint(lo) || !finitePoint(hi) || lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return ClipSide::kUndecided;
    const WzGeMatrix3d toWorld = getModelToWorldTransform();
    bool inside = true;
    for (const ClipRegion& clip : m_clips)
    {
        if (!clip.known) return ClipSide::kUndecided;
        // The box's corners in the boundary's coordinates, and the box
        // holding them: inside that box is inside; outside it is outside.
        const WzGeMatrix3d xform = clip.worldToBoundary * toWorld;
        double x0 = INFINITY, y0 = INFINITY, z0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY, z1 = -INFINITY;
        // The three bits of the counter choose low or high for x, y and z; corner 5, for example,
        // is high x, low y, high z. All eight are needed because the transform may rotate the box.
        for (int corner = 0; corner < 8; ++corner)
        {
            WzGePoint3d p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
            p.transformBy(xform);
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), z0 = std::min(z0, p.z);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y), z1 = std::max(z1, p.z);
        }
        // One test for six values: an infinity or a NaN in any of them makes the sum non-finite.
        if (!std::isfinite(x0 + y0 + z0 + x1 + y1 + z1)) return ClipSide::kUndecided;
        // With the front plane at 10, a box from z = 12 to 15 is cut away completely. One from 8
        // to 12 merely stops counting as inside, and its outline still has to be tested, since the
        // polygon may yet exclude it.
        if ((clip.front && z0 > clip.frontZ) || (clip.back && z1 < clip.backZ)) return ClipSide::kOutside;
        if ((clip.front && z1 > clip.frontZ) || (clip.back && z0 < clip.backZ)) inside = false;
        const WzGePoint2d box[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        const std::vector<WzGePoint2d>& poly = clip.polygon;
        bool edgesMeet = false;
        for (std::size_t i = 0; i < poly.size() && !edgesMeet; ++i)
            for (int k = 0; k < 4 && !edgesMeet; ++k)
                edgesMeet = segmentsMeet(poly[i], poly[(i + 1) % poly.size()], box[k], box[(k + 1) % 4]);
        if (edgesMeet)
        {
            inside = false;
            continue;
        }
        // No edges meet: the box lies wholly inside the polygon, wholly
        // around it, or apart from it.
        if (pointInPolygon(poly, box[0])) continue;
        // The polygon lies within the box, so the entity reaches beyond it and may also show
        // through it.
        if (x0 <= poly[0].x && poly[0].x <= x1 && y0 <= poly[0].y && poly[0].y <= y1)
        {
            inside = false;
            continue;
        }
        // Being outside one boundary is enough, because each boundary in force cuts what the
        // others leave.
        return ClipSide::kOutside;
    }
    return inside ? ClipSide::kInside : ClipSide::kUndecided;
}

void WzGiExplodeCollector::pushClipBoundary(WzGiClipBoundary* pBoundary, WzGiAbstractClipBoundary* pAbstract)
{
    // Other kinds are never clipped. popClipBoundary() has the same test, so their pushes and pops
    // are both ignored.
    if (!isGeometryKind()) return;
    // Only a boundary that asks for its frame gets one.
    const std::uint32_t flags = drawingFlags();
    // The flag is cleared just for the base class call and restored on both ways out; the rest of
    // the draw needs it to take in invisible entities.
    setDrawingFlags(flags & ~std::uint32_t(kDrawInvisible));
    try
    {
        WzGiBaseVectorizer::pushClipBoundary(pBoundary, pAbstract);
    }
    catch (...)
    {
        setDrawingFlags(flags);
        throw;
    }
    setDrawingFlags(flags);
    if (!pBoundary) return;
    // What the clipper clips against, in the same coordinates: a point of
    // the world goes back to the model in force at the push, into the block
    // and into the boundary's space.
    ClipRegion clip;
    // A region starts as not known and is stored even when the conditions below fail, such as for
    // a boundary of another type. Each boundary pushed then has its entry to pop, and clipSideOf()
    // answers undecided while such an entry is in force.
    const WzGeMatrix3d& toClip = pBoundary->m_xToClipSpace;
    const WzGeMatrix3d& fromBlock = pBoundary->m_xInverseBlockRefXForm;
    const std::uint32_t count = pBoundary->m_Points.length();
    if ((!pAbstract || pAbstract->type() == kWzGiClipBoundaryNormal) && count >= 2 && !fromBlock.isSingular())
    {
        clip.known = true;
        // Read from right to left: world to the model space in force now, then back through the
        // block's transform, then into the boundary's space. It has to be taken at the push, as
        // the model transform changes while nested drawables are drawn.
        clip.worldToBoundary = toClip * fromBlock.inverse() * getWorldToModelTransform();
        const WzGePoint2d* p = pBoundary->m_Points.asArrayPtr();
        // Two points are opposite corners of a rectangle, in any order: (4,1) and (0,3) become
        // (0,1), (4,1), (4,3), (0,3).
        if (count == 2)
            clip.polygon = {{std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y)},
                            {std::max(p[0].x, p[1].x), std::min(p[0].y, p[1].y)},
                            {std::max(p[0].x, p[1].x), std::max(p[0].y, p[1].y)},
                            {std::min(p[0].x, p[1].x), std::max(p[0].y, p[1].y)}};
        else clip.polygon.assign(p, p + count);
        // One point that is not finite makes the whole region unknown, since the edge tests would
        // give meaningless answers.
        for (const WzGePoint2d& q : clip.polygon) clip.known &= std::isfinite(q.x) && std::isfinite(q.y);
        clip.front = pBoundary->m_bClippingFront;
        clip.frontZ = pBoundary->m_dFrontClipZ;
        clip.back = pBoundary->m_bClippingBack;
        clip.backZ = pBoundary->m_dBackClipZ;
    }
    m_clips.push_back(std::move(clip));
}

void WzGiExplodeCollector::pushClipBoundary(WzGiClipBoundary* pBoundary)
{
    pushClipBoundary(pBoundary, nullptr);
}

void WzGiExplodeCollector::popClipBoundary()
{
    // A pop without a clip in force is ignored. Otherwise the base class and the mirrored list are
    // popped together, so that the last entry of m_clips describes the innermost boundary.
    if (!isGeometryKind() || !modelToViewProc().isClipping()) return;
    WzGiBaseVectorizer::popClipBoundary();
    if (!m_clips.empty()) m_clips.pop_back();
}

void WzGiExplodeCollector::nurbs(const WzGeNurbCurve3d& curve)
{
    // Only leaders keep the curve as a spline entity. For every other kind the base class takes
    // it, and what remains of it reaches nurbsProc() in Output.
    if (m_kind != kLeader)
    {
        WzGiBaseVectorizer::nurbs(curve);
        return;
    }
    int degree = 0;
    bool rational = false, periodic = false;
    WzGeKnotVector knotVector;
    WzArray<WzGePoint3d> controlPoints;
    WzArray<double> weights;
    curve.getDefinitionData(degree, rational, periodic, knotVector, controlPoints, weights);
    if (controlPoints.isEmpty()) return;
    WzArray<double> knots;
    // The spline takes its knots as a plain array, so they are copied one by one in their order.
    // The control points are in model coordinates, and the spline is transformed when it is added.
    for (int i = 0; i < knotVector.length(); ++i) knots.append(knotVector[i]);
    const WzSmartPtr<WzDbSpline> pSpline = WzDbSpline::createObject();
    pSpline->setNurbsData(degree, rational, curve.isClosed(), periodic, controlPoints, knots, weights, 0.0, 1e-9);
    addCreatedEntity(pSpline.get(), true);
}

// --- properties a dimension hands down to its block's entities -------------------------------

void WzGiExplodeCollector::captureBlockProperties(WzDbEntity* pEntity)
{
    // Starts from empty values, so nothing from an earlier explode by the same collector is handed
    // down. For the other kinds the captured flag stays off and inheritBlockProperties() does
    // nothing.
    m_block = BlockProperties();
    if (m_kind != kDimension && m_kind != kBlockRefGeometry && m_kind != kViewportGeometry) return;
    m_block.captured = true;
    m_block.layerId = pEntity->layerId();
    m_block.linetypeId = pEntity->linetypeId();
    m_block.materialId = pEntity->materialId();
    m_block.lineweight = pEntity->lineWeight();
    m_block.color = pEntity->colorWithColorBook();
    m_block.visibility = pEntity->visibility();
    // Without a database these ids stay as they were created, and the null tests in
    // inheritBlockProperties() then skip the replacements that compare against them.
    if (WzDbDatabase* pDb = pEntity->database())
    {
        m_block.layerZero = pDb->layerZeroId();
        m_block.byBlockLinetype = pDb->byBlockLinetypeId();
        m_block.byLayerLinetype = pDb->byLayerLinetypeId();
        m_block.byBlockMaterial = pDb->byBlockMaterialId();
        m_block.byLayerMaterial = pDb->byLayerMaterialId();
    }
}

void WzGiExplodeCollector::inheritBlockProperties(WzDbEntity* pEntity) const
{
    if (!m_block.captured) return;
    // An entity on layer zero moves to the layer of the exploded entity. This must be the first
    // step, because the next one compares the entity's layer as it will finally be.
    if (!m_block.layerZero.isNull() && pEntity->layerId() == m_block.layerZero && !m_block.layerId.isNull())
        pEntity->setLayer(m_block.layerId, true, true);
    WzSmartPtr<WzDbLayerTableRecord> pLayer;
    // The layer's record is needed only if the entity stays on another layer. A by-layer value
    // handed down would there be read from the wrong layer, so the actual value is taken from the
    // block's layer. On the same layer, by-layer can be passed on as it is.
    if (pEntity->layerId() != m_block.layerId && !m_block.layerId.isNull())
    {
        const WzDbObjectPtr pObject = m_block.layerId.open(WzDb::kForRead);
        pLayer = tryCast<WzDbLayerTableRecord>(pObject.get());
    }
    if (!m_block.byBlockLinetype.isNull() && pEntity->linetypeId() == m_block.byBlockLinetype)
    {
        // An entity on layer A, in a block on layer B whose linetype is by layer, gets the
        // linetype of B written out. If the block names a linetype itself, that one is passed on.
        const bool fromLayer = m_block.linetypeId == m_block.byLayerLinetype && pLayer;
        const WzDbObjectId linetype = fromLayer ? pLayer->linetypeObjectId() : m_block.linetypeId;
        if (!linetype.isNull()) pEntity->setLinetype(linetype, true);
    }
    // An entity weight of -2 is the case that takes the block's weight. A block weight of -1 is
    // replaced by the weight of its layer when that layer's record was opened.
    if (pEntity->lineWeight() == -2)
        pEntity->setLineWeight(m_block.lineweight == -1 && pLayer ? pLayer->lineWeight() : m_block.lineweight, true);
    if (!m_block.byBlockMaterial.isNull() && pEntity->materialId() == m_block.byBlockMaterial)
    {
        const bool fromLayer = m_block.materialId == m_block.byLayerMaterial && pLayer;
        const WzDbObjectId material = fromLayer ? pLayer->materialId() : m_block.materialId;
        if (!material.isNull()) pEntity->setMaterial(material, true);
    }
    // The same rule for colours: by-block takes the block's colour, or the colour of the block's
    // layer where by-layer would point to a different one.
    if (pEntity->colorWithColorBook().isByBlock())
        pEntity->setColor(m_block.color.isByLayer() && pLayer ? pLayer->color() : m_block.color, true);
    // Handed down in one direction only: a block value of 1 replaces an entity value of 0, and no
    // entity value of 1 is ever reset.
    if (m_block.visibility == 1 && pEntity->visibility() == 0) pEntity->setVisibility(1, true);
}

void registerExplodeCollectors()
{
    // From here on the explode collectors are created through make(), which chooses nothing itself
    // and passes the kind on to the constructor.
    WzGiDrawObjectForExplode::setFactory(&WzGiExplodeCollector::make);
}

void unregisterExplodeCollectors()
{
    // The factory is removed only if it is still this one, so that another one set in the meantime
    // stays in place.
    if (WzGiDrawObjectForExplode::factory() == &WzGiExplodeCollector::make) WzGiDrawObjectForExplode::setFactory(nullptr);
}
