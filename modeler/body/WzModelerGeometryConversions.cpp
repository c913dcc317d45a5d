// A modeler body turned into ordinary entities: exploded into its faces
// (regions or bodies of one face each), curves and points, one face, edge
// or vertex copied out, and the curves of its edges handed out. Every
// entity made is new and outside any database; the body stays as it is.
// And a body built for a 3D solid from a subdivision mesh's control mesh.

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/curves/WzDbSpline.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/surfaces/WzDbSurface.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/builders/AcisModelExtraction.h"
#include "modeler/acis/builders/CSubDMeshConverter.h"
#include "modeler/acis/records/Face.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrVertex.h"
#include "modeler/brep/WzSubentityPath.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/values/WzCmEntityColor.h"

namespace
{
constexpr double kConversionTurn = 6.28318530717958647692;

// An ellipse parameter as the angle the entity stores: 0 and a whole turn
// kept, otherwise the angle of the point on the circle of the ratio,
// within half a turn of the parameter.
double ellipseEntityAngle(double x, double ratio)
{
    if (std::fabs(x) <= 1e-10) return 0.0;
    if (std::fabs(x - kConversionTurn) <= 1e-10) return kConversionTurn;
    const double a = std::atan2(ratio * std::sin(x), std::cos(x));
    return a + kConversionTurn * std::floor((x - a) / kConversionTurn + 0.5);
}

// The angle of a point about the centre in the plane of the normal, from
// its X axis counter-clockwise, in [0, 2 pi).
double arcEntityAngle(const WzGePoint3d& center, const WzGeVector3d& normal, const WzGePoint3d& point)
{
    WzGeVector3d v = point - center;
    v.transformBy(WzGeMatrix3d::worldToPlane(normal));
    double a = std::atan2(v.y, v.x);
    if (a < 0.0) a += kConversionTurn;
    return a >= kConversionTurn ? 0.0 : a;
}

WzSmartPtr<WzDbEntity> entityOfEllipticalArc(const WzGeEllipArc3d& arc)
{
    const double major = arc.majorRadius(), minor = arc.minorRadius();
    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    if (major != minor)
    {
        const WzSmartPtr<WzDbEllipse> p = WzDbEllipse::createObject();
        const double ratio = minor / major;
        p->set(arc.center(), arc.normal(), arc.majorAxis() * major, ratio, ellipseEntityAngle(arc.startAng(), ratio),
               ellipseEntityAngle(arc.endAng(), ratio));
        return p;
    }
    if (arc.startPoint().isEqualTo(arc.endPoint(), tol))
    {
        const WzSmartPtr<WzDbCircle> p = WzDbCircle::createObject();
        p->setCenter(arc.center());
        p->setNormal(arc.normal());
        p->setRadius(major);
        return p;
    }
    const WzGeCircArc3d circ(arc.center(), arc.normal(), arc.majorAxis(), major, arc.startAng(), arc.endAng());
    const WzSmartPtr<WzDbArc> p = WzDbArc::createObject();
    p->setCenter(circ.center());
    p->setRadius(circ.radius());
    p->setNormal(circ.normal());
    p->setStartAngle(arcEntityAngle(circ.center(), circ.normal(), circ.startPoint()));
    p->setEndAngle(arcEntityAngle(circ.center(), circ.normal(), circ.endPoint()));
    return p;
}

// The entity of a curve; null for a null curve and for kinds without one
// (circular arcs and polylines among them).
WzSmartPtr<WzDbEntity> convertCurveToEntity(const WzGeCurve3d* pCurve)
{
    if (!pCurve) return WzSmartPtr<WzDbEntity>();
    switch (pCurve->type())
    {
    case WzGeEntityKind::kEllipArc3d:
        return entityOfEllipticalArc(static_cast<const WzGeEllipArc3d&>(*pCurve));
    case WzGeEntityKind::kLineSeg3d:
    {
        const auto& seg = static_cast<const WzGeLineSeg3d&>(*pCurve);
        const WzSmartPtr<WzDbLine> p = WzDbLine::createObject();
        p->setStartPoint(seg.startPoint());
        p->setEndPoint(seg.endPoint());
        return p;
    }
    case WzGeEntityKind::kNurbCurve3d:
        return wzDbSplineOfNurbs(static_cast<const WzGeNurbCurve3d&>(*pCurve));
    default:
        return WzSmartPtr<WzDbEntity>();
    }
}

// A sheet whose first face lies on a sphere or a torus: its sheet pieces
// become bodies rather than surfaces.
bool sheetPiecesAsBodies(ACIS::File* pModel)
{
    if (!pModel || pModel->bodyKind() != 4 || pModel->faceList().empty()) return false;
    WzGeEntityKind kind = kPlane;
    const ACIS::Face* pFace = pModel->faceList().front();
    return pFace && pFace->surfaceKind(kind) && (kind == kSphere || kind == kTorus);
}

// A region for a planar one-face piece (body kind 3), a surface for a sheet
// (a body where the converting body's sheets give bodies), else a body,
// holding a new body over a copy of the model; null when no body can be
// made.
WzSmartPtr<WzDbEntity> convertModelToEntity(ACIS::File& model, bool sheetsAsBodies)
{
    const WzMemoryStreamPtr pStream = newMemoryStream(2048);
    model.write(pStream.get(), 0, true);
    pStream->rewind();
    const WzSmartPtr<WzModelerGeometryImpl> pBody = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
    if (pBody->readModel(pStream.get(), nullptr, true) != eOk) return WzSmartPtr<WzDbEntity>();
    WzSmartPtr<WzDbEntity> pEntity;
    const std::int32_t kind = pBody->bodyKind();
    if (kind == 3)
        pEntity = WzSmartPtr<WzDbEntity>(createInstance<WzDbRegion>().get());
    else if (kind == 4 && !sheetsAsBodies)
        pEntity = WzSmartPtr<WzDbEntity>(createInstance<WzDbSurface>().get());
    else
        pEntity = WzSmartPtr<WzDbEntity>(createInstance<WzDbBody>().get());
    if (wzSetModelerBodyOf(pEntity.get(), pBody.get()) != eOk) return WzSmartPtr<WzDbEntity>();
    return pEntity;
}

// Points the handle at the subentity of the kind and 1-based index.
bool pointAtSubentity(const WzModelerGeometryImpl& body, WzBrEntity& entity, std::int32_t kind, std::int64_t index)
{
    WzBrBrep brep;
    body.initBrep(brep);
    WzSubentityPath path;
    path.subentityType = kind;
    path.subentityIndex = index;
    return entity.setSubentPath(brep, path) == 0 && !entity.isNull();
}

bool placedOffIdentity(WzModelerGeometryImpl& body, WzGeMatrix3d& xform)
{
    return body.getTransformation(xform) && !xform.isEqualTo(WzGeMatrix3d::kIdentity);
}
} // namespace

bool WzModelerGeometryImpl::explode(WzArray<WzRxObjectPtr>& entities)
{
    if (!m_pModel) return false;
    try
    {
        std::vector<std::unique_ptr<ACIS::File>> faces;
        std::vector<std::unique_ptr<WzGeCurve3d>> curves;
        std::vector<WzGePoint3d> points;
        if (!ACIS::explode(*m_pModel, faces, curves, points)) return false;
        const bool sheetsAsBodies = sheetPiecesAsBodies(m_pModel.get());
        for (std::unique_ptr<ACIS::File>& pFace : faces)
        {
            if (const WzSmartPtr<WzDbEntity> p = convertModelToEntity(*pFace, sheetsAsBodies)) entities.append(p);
            pFace.reset();
        }
        // A face taken out keeps the body's placement in its model; the
        // curves and points come in the body's own coordinates.
        const std::uint32_t firstCurve = entities.length();
        for (std::unique_ptr<WzGeCurve3d>& pCurve : curves)
        {
            if (const WzSmartPtr<WzDbEntity> p = convertCurveToEntity(pCurve.get())) entities.append(p);
            pCurve.reset();
        }
        for (const WzGePoint3d& point : points)
        {
            const WzSmartPtr<WzDbPoint> p = WzDbPoint::createObject();
            p->setPosition(point);
            entities.append(p);
        }
        WzGeMatrix3d xform;
        if (placedOffIdentity(*this, xform))
            for (std::uint32_t i = firstCurve; i < entities.length(); ++i)
                if (auto* pEntity = dynamic_cast<WzDbEntity*>(entities[i].get())) pEntity->transformBy(xform);
        return true;
    }
    catch (...)
    {
        // What came before the fault stays in the array.
        return false;
    }
}

WzResult WzModelerGeometryImpl::copySubentity(const WzDbSubentityId& id, WzSmartPtr<WzDbEntity>& pEntity)
{
    if (!m_pModel) return eInvalidInput;
    try
    {
        switch (id.type())
        {
        case WzDbSubentityId::kFace:
        {
            std::unique_ptr<ACIS::File> pCopy;
            if (!ACIS::extractFaceBySubentity(*m_pModel, 1, id.index(), pCopy) || !pCopy) return eInvalidInput;
            pEntity = convertModelToEntity(*pCopy, sheetPiecesAsBodies(m_pModel.get()));
            break;
        }
        case WzDbSubentityId::kEdge:
        {
            WzBrEdge edge;
            if (!pointAtSubentity(*this, edge, 2, id.index())) return eInvalidIndex;
            const std::unique_ptr<WzGeCurve3d> pCurve(edge.getCurve());
            pEntity = convertCurveToEntity(pCurve.get());
            break;
        }
        case WzDbSubentityId::kVertex:
        {
            WzBrVertex vertex;
            if (!pointAtSubentity(*this, vertex, 3, id.index())) return eInvalidIndex;
            const WzSmartPtr<WzDbPoint> p = WzDbPoint::createObject();
            p->setPosition(vertex.getPoint());
            pEntity = WzSmartPtr<WzDbEntity>(p.get());
            break;
        }
        default:
            break;
        }
        if (!pEntity) return eInvalidInput;
        // A face copied out keeps the body's placement in its model already.
        WzGeMatrix3d xform;
        if (id.type() != WzDbSubentityId::kFace && placedOffIdentity(*this, xform)) pEntity->transformBy(xform);
        return eOk;
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}

bool WzModelerGeometryImpl::getEdgeCurves(WzArray<WzSharedPtr<WzGeCurve3d>>& curves)
{
    if (!m_pModel) return true;
    try
    {
        WzArray<WzSharedPtr<WzGeCurve3d>> collected;
        const std::size_t count = m_pModel->edgeList().size();
        for (std::size_t i = 1; i <= count; ++i)
        {
            WzBrEdge edge;
            WzGeCurve3d* pCurve = pointAtSubentity(*this, edge, 2, std::int64_t(i)) ? edge.getCurve() : nullptr;
            collected.append(WzSharedPtr<WzGeCurve3d>(pCurve));
        }
        for (std::uint32_t i = 0; i < collected.length(); ++i) curves.append(collected[i]);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

WzResult WzModelerGeometryImpl::createFromSubDMesh(const WzArray<WzGePoint3d>& vertices,
                                                   const WzArray<std::int32_t>& edges,
                                                   const WzArray<std::int32_t>& faces,
                                                   const WzArray<std::uint32_t>& faceColors,
                                                   const WzArray<WzDbObjectId>& faceMaterials,
                                                   const WzArray<std::int32_t>& colorFaces,
                                                   const WzArray<std::int32_t>& materialFaces, WzDbEntity* pTarget)
{
    invalidateCache();
    m_pModel = std::make_unique<ACIS::File>();
    // The faces of the list, each a corner count and that many corners; a
    // count that runs past the list ends it (the converter refuses it).
    std::uint32_t faceCount = 0;
    for (std::uint64_t at = 0; at < faces.length(); at += 1 + std::uint64_t(std::max(faces[std::uint32_t(at)], 0)))
        ++faceCount;
    std::vector<ACIS::FaceAppearance> appearances;
    std::vector<std::int32_t> slotOf(faceCount, -1);
    auto checkedFace = [&](std::int32_t face) {
        if (face < 0 || std::uint32_t(face) >= faceCount) throw WzError(eInvalidIndex);
        return std::uint32_t(face);
    };
    auto colourOf = [&](std::uint32_t face, ACIS::FaceAppearance& a) {
        if (face >= faceColors.length()) throw WzError(eInvalidIndex);
        const WzCmEntityColor colour(faceColors[face]);
        a.trueColor = std::int32_t(colour.color());
        a.colorIndex = std::int16_t(colour.colorIndex());
    };
    auto materialOf = [&](std::uint32_t face, ACIS::FaceAppearance& a) {
        if (face >= faceMaterials.length()) throw WzError(eInvalidIndex);
        a.materialId = faceMaterials[face].isNull() ? 0 : faceMaterials[face].handleRef().value();
    };
    auto slotFor = [&](std::uint32_t face) -> ACIS::FaceAppearance& {
        slotOf[face] = std::int32_t(appearances.size());
        return appearances.emplace_back();
    };
    // Faces in both lists get their colour and material; then the coloured
    // ones still without, then the ones with a material only.
    const bool colourShorter = colorFaces.length() <= materialFaces.length();
    const WzArray<std::int32_t>& shorter = colourShorter ? colorFaces : materialFaces;
    const WzArray<std::int32_t>& longer = colourShorter ? materialFaces : colorFaces;
    for (std::uint32_t i = 0; i < shorter.length(); ++i)
    {
        const std::uint32_t face = checkedFace(shorter[i]);
        if (!longer.contains(shorter[i]) || slotOf[face] >= 0) continue;
        ACIS::FaceAppearance& a = slotFor(face);
        colourOf(face, a);
        materialOf(face, a);
    }
    for (std::uint32_t i = 0; i < colorFaces.length(); ++i)
    {
        const std::uint32_t face = checkedFace(colorFaces[i]);
        if (slotOf[face] >= 0) continue;
        colourOf(face, slotFor(face));
    }
    for (std::uint32_t i = 0; i < materialFaces.length(); ++i)
    {
        const std::uint32_t face = checkedFace(materialFaces[i]);
        if (slotOf[face] >= 0) continue;
        ACIS::FaceAppearance& a = slotFor(face);
        a.colorKinds = 0;
        materialOf(face, a);
    }

    try
    {
        ACIS::SubDMeshData mesh;
        mesh.positions.assign(vertices.begin(), vertices.end());
        mesh.edgePairs.assign(edges.begin(), edges.end());
        mesh.faces.assign(faces.begin(), faces.end());
        for (std::uint32_t face = 0; face < faceCount; ++face)
        {
            if (slotOf[face] < 0)
            {
                mesh.appearances.push_back(nullptr);
                continue;
            }
            const ACIS::FaceAppearance& a = appearances[std::size_t(slotOf[face])];
            mesh.appearances.push_back(&a);
            if (a.colorKinds != 0) mesh.coloredFaces.push_back(face);
            if (a.materialId != 0) mesh.materialFaces.push_back(face);
        }
        const bool sheet = dynamic_cast<WzDb3dSolid*>(pTarget) == nullptr;
        ACIS::CSubDMeshConverter converter(*m_pModel, mesh, sheet);
        const std::int32_t converted = converter.convert();
        if (converted != 0)
        {
            m_pModel = std::make_unique<ACIS::File>();
            return converted;
        }
        const WzMemoryStreamPtr pStream = newMemoryStream(2048);
        m_pModel->write(pStream.get(), 0, true);
        pStream->rewind();
        const WzSmartPtr<WzModelerGeometryImpl> pBody = WzRxObjectImpl<WzModelerGeometryImpl>::createObject();
        WzResult result = pBody->readModel(pStream.get(), nullptr, true) == eOk ? eOk : eInvalidInput;
        // The surface entity has no class of its own yet: only a 3D solid
        // takes the body.
        if (result == eOk) result = sheet ? eInvalidInput : wzSetModelerBodyOf(pTarget, pBody.get());
        clear();
        return result;
    }
    catch (const std::bad_alloc&)
    {
        clear();
        return eInvalidInput;
    }
}
