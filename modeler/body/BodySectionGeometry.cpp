// A modeler body cut by a section: the live cut by the section plane (which
// this modeler cannot make: the cut and the side geometry answer 3), and
// the boundary and fill of the cut pieces a request brings: the edges of
// each piece as lines (a curved edge as the chords of its samples), and one
// hatch per face of each region piece, every result with the section
// settings' properties of its kind.

#include <cmath>
#include <memory>
#include <vector>

#include "database/curves/WzDbLine.h"
#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchLoop.h"
#include "database/modelerapi/WzModelerGeometryOnDemand.h"
#include "database/modelerapi/WzSectionGeometryRequest.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/sections/WzDbSection.h"
#include "database/sections/WzDbSectionSettings.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/acis/AcisBrepFile.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrBrepEdgeTraverser.h"
#include "modeler/brep/WzBrBrepFaceTraverser.h"
#include "modeler/brep/WzBrBrepVertexTraverser.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrFaceLoopTraverser.h"
#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrLoopEdgeTraverser.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/WzBrVertex.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr double kSideTolerance = 1e-10;
// Points a curved edge gives a hatch loop or a boundary polyline.
constexpr int kCurveSamples = 32;
// Pieces within pieces are not followed deeper than this.
constexpr int kPieceDepthCap = 16;

struct SectionPlane
{
    WzGePoint3d origin;
    WzGeVector3d normal;
    double distance(const WzGePoint3d& p) const { return (p - origin).dotProduct(normal); }
};

// The real body of an entity's model (null without one or without the
// modeler).
WzModelerGeometryImpl* sectionRealBodyOf(const WzModelerGeometryPtr& pBody, WzModelerGeometryPtr& keep)
{
    keep = pBody;
    if (auto* pHolder = dynamic_cast<WzModelerGeometryOnDemand*>(pBody.get())) keep = pHolder->materialize();
    return dynamic_cast<WzModelerGeometryImpl*>(keep.get());
}

// The B-rep of the body's whole model, and its placement (identity without
// one).
void sectionBrepOf(const WzModelerGeometryImpl& body, WzBrBrep& brep)
{
    brep.setImplementation(body.model() ? &body.model()->brepFile() : nullptr);
}
WzGeMatrix3d sectionPlacementOf(const WzBrBrep& brep)
{
    WzGeMatrix3d xform;
    if (!brep.getTransformation(xform)) xform = WzGeMatrix3d::kIdentity;
    return xform;
}

// The points of an edge from its coedge's start up to (not with) its end,
// in world coordinates: a line gives its start, a curve its samples.
void appendCoedgePoints(const WzBrLoopEdgeTraverser& coedges, const WzBrEdge& edge, const WzGeMatrix3d& placement,
                        std::vector<WzGePoint3d>& points)
{
    const bool forward = coedges.getCoedgeSense();
    if (edge.getCurveType() != kLineSeg3d)
    {
        const std::unique_ptr<WzGeCurve3d> pCurve(edge.getCurve());
        WzGeInterval range;
        if (pCurve) pCurve->getInterval(range);
        if (pCurve && range.isBounded() && std::isfinite(range.lowerBound()) && std::isfinite(range.upperBound()))
        {
            // The curve runs with the edge unless the edge is reversed on it.
            const bool along = forward == edge.getOrientToCurve();
            for (int i = 0; i < kCurveSamples; ++i)
            {
                const double t = double(along ? i : kCurveSamples - i) / kCurveSamples;
                WzGePoint3d p = pCurve->evalPoint(range.lowerBound() + t * (range.upperBound() - range.lowerBound()));
                points.push_back(p.transformBy(placement));
            }
            return;
        }
    }
    WzBrVertex v1, v2;
    if (!edge.getVertex1(v1) || !edge.getVertex2(v2)) return;
    WzGePoint3d start = (forward ? v1 : v2).getPoint();
    points.push_back(start.transformBy(placement));
}

// The loops of each face as closed point lists in their coedge order.
std::vector<std::vector<std::vector<WzGePoint3d>>> sectionFaceLoops(WzModelerGeometryImpl& body)
{
    std::vector<std::vector<std::vector<WzGePoint3d>>> faces;
    WzBrBrep brep;
    sectionBrepOf(body, brep);
    const WzGeMatrix3d placement = sectionPlacementOf(brep);
    WzBrBrepFaceTraverser faceWalk;
    if (faceWalk.setBrep(brep) != kWzBrOk) return faces;
    for (; !faceWalk.done(); faceWalk.next())
    {
        WzBrFace face;
        faceWalk.getFace(face);
        std::vector<std::vector<WzGePoint3d>> loops;
        WzBrFaceLoopTraverser loopWalk;
        loopWalk.setFace(face);
        for (; !loopWalk.done(); loopWalk.next())
        {
            WzBrLoop loop;
            loopWalk.getLoop(loop);
            WzBrLoopEdgeTraverser coedges;
            if (coedges.setLoop(loop) != kWzBrOk) continue;
            std::vector<WzGePoint3d> points;
            for (; !coedges.done(); coedges.next())
            {
                WzBrEdge edge;
                coedges.getEdge(edge);
                appendCoedgePoints(coedges, edge, placement, points);
            }
            if (points.size() >= 3) loops.push_back(std::move(points));
        }
        faces.push_back(std::move(loops));
    }
    return faces;
}

// Newell's normal of a closed point list, unit (zero when degenerate).
WzGeVector3d sectionLoopNormal(const std::vector<WzGePoint3d>& loop)
{
    WzGeVector3d n(0.0, 0.0, 0.0);
    for (std::size_t i = 0; i < loop.size(); ++i)
    {
        const WzGePoint3d& a = loop[i];
        const WzGePoint3d& b = loop[(i + 1) % loop.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    const double length = n.length();
    return length > kSideTolerance ? n / length : WzGeVector3d(0.0, 0.0, 0.0);
}

// The section properties of a kind on each entity: the database defaults,
// the property source's properties, then colour, layer and plot style (not
// for a live section), linetype, linetype scale and lineweight. A name the
// tables do not hold leaves its property.
void applySectionProperties(const WzSectionGeometryRequest& r, std::int32_t kind, WzArray<WzDbEntityPtr>& entities)
{
    const WzDbSectionSettings* pSettings = r.m_pSettings;
    if (!pSettings) return;
    const std::int32_t type = r.m_sectionType;
    for (std::uint32_t i = 0; i < entities.length(); ++i)
    {
        WzDbEntity* pEntity = entities[i].get();
        if (!pEntity) continue;
        // Settings outside any database (a transient section's) name no
        // tables: only the values apply.
        WzDbDatabase* pDb = pSettings->database();
        if (pDb) pEntity->applyDatabaseDefaults(pDb, true);
        if (r.m_pPropertySource) pEntity->copyPropertiesFrom(r.m_pPropertySource, true);
        pEntity->setColor(pSettings->color(type, kind), true);
        if (pDb && type != WzDbSectionSettings::kLiveSection)
        {
            const WzString layer = pSettings->layer(type, kind);
            if (!layer.isEmpty()) pEntity->setLayer(layer, true);
            const WzString plotStyle = pSettings->plotStyleName(type, kind);
            if (!plotStyle.isEmpty()) pEntity->setPlotStyleNameByName(plotStyle, true);
        }
        const WzString linetype = pSettings->linetype(type, kind);
        if (pDb && !linetype.isEmpty()) pEntity->setLinetype(linetype, true);
        pEntity->setLinetypeScale(pSettings->linetypeScale(type, kind), true);
        pEntity->setLineWeight(pSettings->lineWeight(type, kind), true);
    }
}

// The cut piece's edges as curves; a piece without a modeler body is kept
// as it is.
void appendBoundaryOf(const WzDbEntityPtr& pPiece, WzArray<WzDbEntityPtr>& out, int depth)
{
    if (!pPiece || depth > kPieceDepthCap) return;
    WzModelerGeometryPtr keep;
    const WzModelerGeometryPtr pBody = wzModelerBodyOf(pPiece.get());
    if (!pBody)
    {
        out.append(pPiece);
        return;
    }
    WzModelerGeometryImpl* pReal = sectionRealBodyOf(pBody, keep);
    if (!pReal) return;
    // Each edge once: straight edges as lines between their vertices,
    // curved ones as the loops give them.
    WzBrBrep brep;
    sectionBrepOf(*pReal, brep);
    const WzGeMatrix3d placement = sectionPlacementOf(brep);
    WzBrBrepEdgeTraverser edgeWalk;
    if (edgeWalk.setBrep(brep) != kWzBrOk) return;
    for (; !edgeWalk.done(); edgeWalk.next())
    {
        WzBrEdge edge;
        edgeWalk.getEdge(edge);
        WzBrVertex v1, v2;
        if (edge.getCurveType() == kLineSeg3d && edge.getVertex1(v1) && edge.getVertex2(v2))
        {
            WzGePoint3d a = v1.getPoint(), b = v2.getPoint();
            const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
            pLine->setStartPoint(a.transformBy(placement));
            pLine->setEndPoint(b.transformBy(placement));
            out.append(WzDbEntityPtr(pLine.get()));
            continue;
        }
        const std::unique_ptr<WzGeCurve3d> pCurve(edge.getCurve());
        WzGeInterval range;
        if (pCurve) pCurve->getInterval(range);
        if (!pCurve || !range.isBounded()) continue;
        // A curved edge as the chords of its samples.
        WzGePoint3d previous = pCurve->evalPoint(range.lowerBound());
        previous.transformBy(placement);
        for (int i = 1; i <= kCurveSamples; ++i)
        {
            WzGePoint3d p = pCurve->evalPoint(range.lowerBound() +
                                              (range.upperBound() - range.lowerBound()) * i / kCurveSamples);
            p.transformBy(placement);
            const WzSmartPtr<WzDbLine> pChord = WzDbLine::createObject();
            pChord->setStartPoint(previous);
            pChord->setEndPoint(p);
            out.append(WzDbEntityPtr(pChord.get()));
            previous = p;
        }
    }
}

// One hatch per face of a region or surface piece, in the face's plane.
void appendFillOf(const WzSectionGeometryRequest& r, const WzDbEntityPtr& pPiece, WzArray<WzDbEntityPtr>& out)
{
    if (!dynamic_cast<const WzDbRegion*>(pPiece.get())) return;
    WzModelerGeometryPtr keep;
    WzModelerGeometryImpl* pReal = sectionRealBodyOf(wzModelerBodyOf(pPiece.get()), keep);
    if (!pReal) return;
    for (const auto& loops : sectionFaceLoops(*pReal))
    {
        if (loops.empty()) continue;
        const WzGeVector3d normal = sectionLoopNormal(loops.front());
        if (normal.isZeroLength()) continue;
        const WzGeMatrix3d toPlane = WzGeMatrix3d::worldToPlane(normal);
        const WzSmartPtr<WzDbHatch> pHatch = WzDbHatch::createObject();
        if (r.m_pSettings && r.m_pSettings->database()) pHatch->applyDatabaseDefaults(r.m_pSettings->database(), true);
        std::int32_t patternType = WzDbHatch::kPreDefined;
        WzString name(u"SOLID");
        if (r.m_pSettings)
            r.m_pSettings->getHatchPattern(r.m_sectionType, WzDbSectionSettings::kIntersectionFill, patternType, name);
        pHatch->setPattern(WzDbHatch::PatternType(patternType), name);
        if (name != WzString(u"SOLID") && r.m_pSettings)
        {
            const std::int32_t kind = WzDbSectionSettings::kIntersectionFill;
            pHatch->setPatternAngle(r.m_pSettings->hatchAngle(r.m_sectionType, kind));
            if (patternType == WzDbHatch::kUserDefined)
                pHatch->setPatternSpace(r.m_pSettings->hatchSpacing(r.m_sectionType, kind));
            else
                pHatch->setPatternScale(r.m_pSettings->hatchScale(r.m_sectionType, kind));
        }
        double elevation = 0.0;
        for (const std::vector<WzGePoint3d>& loop : loops)
        {
            WzArray<WzGePoint2d> vertices;
            WzArray<double> bulges;
            for (WzGePoint3d p : loop)
            {
                p.transformBy(toPlane);
                vertices.append(WzGePoint2d(p.x, p.y));
                bulges.append(0.0);
                elevation = p.z;
            }
            pHatch->appendLoop(WzDbHatchLoop::kPolyline, vertices, bulges);
        }
        // Built in the plane's own coordinates, then placed.
        WzGeMatrix3d place = WzGeMatrix3d::planeToWorld(normal);
        if (std::fabs(elevation) > kSideTolerance) place = place * WzGeMatrix3d::translation(WzGeVector3d(0.0, 0.0, elevation));
        if (pHatch->transformBy(place) == eOk) out.append(WzDbEntityPtr(pHatch.get()));
    }
}
} // namespace

bool WzModelerGeometryImpl::isBodyBehindPlane(const WzGePoint3d& origin, const WzGeVector3d& unitNormal) const
{
    WzBrBrep brep;
    sectionBrepOf(*this, brep);
    // The plane is taken into the body's own coordinates.
    WzGeMatrix3d placement;
    SectionPlane plane{origin, unitNormal};
    if (brep.getTransformation(placement) && !placement.isEqualTo(WzGeMatrix3d::kIdentity))
    {
        const WzGeMatrix3d inverse = placement.inverse();
        WzGePoint3d o = origin;
        plane.origin = o.transformBy(inverse);
        WzGeVector3d n = unitNormal;
        n.transformBy(inverse);
        const double length = n.length();
        if (length > kSideTolerance) plane.normal = n / length;
    }
    auto decides = [&](const WzGePoint3d& p, bool& behind) {
        const double d = plane.distance(p);
        if (std::fabs(d) <= kSideTolerance) return false;
        behind = d < -kSideTolerance;
        return true;
    };
    bool behind = false;
    WzBrBrepVertexTraverser vertices;
    if (vertices.setBrep(brep) == kWzBrOk)
        for (; !vertices.done(); vertices.next())
        {
            WzBrVertex v;
            vertices.getVertex(v);
            if (decides(v.getPoint(), behind)) return behind;
        }
    WzBrBrepEdgeTraverser edges;
    if (edges.setBrep(brep) == kWzBrOk)
        for (; !edges.done(); edges.next())
        {
            WzBrEdge e;
            edges.getEdge(e);
            const std::unique_ptr<WzGeCurve3d> pCurve(e.getCurve());
            if (!pCurve) continue;
            WzGeInterval range;
            pCurve->getInterval(range);
            if (!range.isBounded()) continue;
            for (int i = 0; i <= 4; ++i)
                if (decides(pCurve->evalPoint(range.lowerBound() + (range.upperBound() - range.lowerBound()) * i / 4.0),
                            behind))
                    return behind;
        }
    WzBrBrepFaceTraverser faces;
    if (faces.setBrep(brep) == kWzBrOk)
        for (; !faces.done(); faces.next())
        {
            WzBrFace f;
            faces.getFace(f);
            const std::unique_ptr<WzGeSurface> pSurface(f.getSurface());
            if (!pSurface) continue;
            WzGeInterval u, v;
            pSurface->getEnvelope(u, v);
            auto at = [](const WzGeInterval& i) {
                if (i.isBounded()) return (i.lowerBound() + i.upperBound()) / 2.0;
                if (i.isBoundedAbove()) return i.upperBound();
                if (i.isBoundedBelow()) return i.lowerBound();
                return 0.0;
            };
            if (decides(pSurface->evalPoint(WzGePoint2d(at(u), at(v))), behind)) return behind;
        }
    return false;
}

WzResult WzModelerGeometryImpl::buildSectionGeometry(WzSectionGeometryRequest& r, const WzDbEntity* pEntity,
                                                     bool* pSide)
{
    const WzDbSection* pSection = r.m_pSection;
    if (pSection && ((pSection->state() == WzDbSection::kPlane && pSection->numVertices() == 2) || r.m_forceCut))
    {
        WzGePoint3d origin;
        if (pSection->getVertex(0, origin) != eOk) return eInvalidInput;
        WzGeVector3d normal = pSection->normal();
        const double length = normal.length();
        if (!(length > kSideTolerance)) return eInvalidInput;
        normal = normal / length;
        // This modeler cannot cut a body by a plane: no pieces and no
        // entity come back, and the geometry on the sides is refused.
        const bool cutEntityCame = false;
        if (pSide) *pSide = cutEntityCame;
        if (r.m_wantBackground || r.m_wantForeground) return eNotImplementedYet;
        if (pSide && !*pSide) *pSide = isBodyBehindPlane(origin, normal);
    }
    (void)pEntity;
    if (!r.m_cutPieces.isEmpty())
    {
        if (r.m_wantBoundary)
        {
            for (std::uint32_t i = 0; i < r.m_cutPieces.length(); ++i) appendBoundaryOf(r.m_cutPieces[i], r.m_boundary, 0);
            applySectionProperties(r, WzDbSectionSettings::kIntersectionBoundary, r.m_boundary);
        }
        if (r.m_wantFill)
        {
            for (std::uint32_t i = 0; i < r.m_cutPieces.length(); ++i) appendFillOf(r, r.m_cutPieces[i], r.m_fill);
            applySectionProperties(r, WzDbSectionSettings::kIntersectionFill, r.m_fill);
        }
    }
    applySectionProperties(r, WzDbSectionSettings::kForegroundGeometry, r.m_foreground);
    if (!pSide) applySectionProperties(r, WzDbSectionSettings::kBackgroundGeometry, r.m_background);
    return eOk;
}
