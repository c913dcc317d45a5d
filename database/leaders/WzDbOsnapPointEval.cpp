// Evaluating an object-snap point reference: the path's transform, the
// point on the entity by mode, the nearest of the snap candidates.

#include "database/leaders/WzDbOsnapPointEval.h"

#include <cmath>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbVertex.h"
#include "database/dbcontext/WzDbBaseDatabasePE.h"
#include "database/entities/WzDbEntity.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objectmodel/WzDbSubentityPath.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeExtents3d.h"

namespace
{
constexpr double kOsnapPi = 3.141592653589793;
constexpr double kOsnapTwoPi = 6.283185307179586;

// The sub-entity the path names on the entity (null when it names none).
WzSmartPtr<WzDbEntity> subentityOf(const WzDbEntity* pEntity, const WzDbRefPath& path)
{
    const WzDbSubentityPath sub(path.ids, WzDbSubentityId(path.subentType, path.gsMarker));
    return pEntity->getSubentity(sub);
}

// The entity a mode evaluates on: the entity itself, or its sub-entity when
// the marker is set or the entity is a vertex.
WzSmartPtr<WzDbEntity> evaluationEntity(const WzDbEntity* pEntity, const WzDbRefPath& path, bool isVertex)
{
    // The pointer returned here is the caller's own entity, not a copy, in spite of the
    // const_cast. Whoever evaluates on it must not modify it, which is why evaluateOnCurve clones
    // an arc first.
    if (path.gsMarker == 0 && !isVertex) return WzSmartPtr<WzDbEntity>(const_cast<WzDbEntity*>(pEntity));
    return subentityOf(pEntity, path);
}
// The viewport's model-to-paper matrix comes from the graphics side, which
// answers through the database class's extension once it is loaded.
bool viewportToPaper(const WzDbViewport* pViewport, WzGeMatrix3d& xform)
{
    // The class descriptor is tested before the cast that depends on it. A false answer makes
    // pathTransform fail for every path that leads through a viewport.
    if (!WzDbBaseDatabasePE::desc()) return false;
    const WzSmartPtr<WzDbBaseDatabasePE> pPE = tryCast<WzDbBaseDatabasePE>(pViewport->database());
    return pPE && pPE->modelToPaperTransform(pViewport, xform);
}
} // namespace

bool pathTransform(const WzDbRefPath& path, WzGeMatrix3d& xform)
{
    xform = WzGeMatrix3d::kIdentity;
    // An empty path fails here, so after a true result callers can take ids[length - 1] without
    // the subtraction wrapping.
    if (path.ids.isEmpty()) return false;
    // The last id is the entity itself and adds no matrix. For ids A, B, E the result is A's
    // matrix times B's, and a path of one id gives the identity. A container that is neither a
    // viewport nor a block reference has to open as an entity but leaves the matrix unchanged.
    for (std::uint32_t i = 0; i + 1 < path.ids.length(); ++i)
    {
        WzDbObjectPtr pObject;
        if (path.ids[i].openObject(pObject, WzDb::kForRead, false) != eOk) return false;
        if (!dynamic_cast<const WzDbEntity*>(pObject.get())) return false;
        if (const auto* pViewport = dynamic_cast<const WzDbViewport*>(pObject.get()))
        {
            WzGeMatrix3d toPaper;
            if (!viewportToPaper(pViewport, toPaper)) return false;
            xform = xform * toPaper;
        }
        else if (const auto* pRef = dynamic_cast<const WzDbBlockReference*>(pObject.get()))
            xform = xform * pRef->blockTransform();
    }
    return true;
}

// Finds the point by moving the arc's end to the angle and asking for its end point, so the arc's
// own centre, radius and plane place it. The arc is changed meanwhile and endAngle is put back at
// the end, so that argument has to be the arc's current end angle.
WzGePoint3d evaluateOnArc(WzDbArc* pArc, double angle, double endAngle)
{
    const WzGePoint3d c = pArc->center();
    WzGePoint3d s, e;
    pArc->getStartPoint(s);
    pArc->getEndPoint(e);
    const double start = pArc->startAngle();
    // The cross product changes sign when the sweep passes half a turn, and f makes up for that.
    // In the world plane, an arc from 0 to 90 degrees has f = 1 and g > 0, and one from 0 to 270
    // has f = -1 and g < 0: both products are positive and the angle is kept. With the normal
    // turned to -z, g changes sign and the angle is mirrored.
    const double f = std::fabs(pArc->endAngle() - start) > kOsnapPi ? -1.0 : 1.0;
    const double g = (s - c).crossProduct(e - c).z;
    double a = angle;
    // When g is almost zero, centre, start and end lie on one line, as in a half circle, and g
    // tells no direction. The angle is then used as given.
    if (std::fabs(g) > 1e-10 && f * g <= 0.0)
    {
        a = kOsnapPi - a;
        // The loop is bounded: the angle is finite and reduced first.
        if (std::isfinite(a) && std::isfinite(start))
        {
            // Adds just enough whole turns to bring the angle up to the start or past it. With
            // start 5.0 and a = 1.14, the gap of 3.86 is 0.61 of a turn, rounded up to one, which
            // gives about 7.42.
            if (a < start) a += std::ceil((start - a) / kOsnapTwoPi) * kOsnapTwoPi;
        }
    }
    pArc->setEndAngle(a);
    WzGePoint3d point;
    pArc->getEndPoint(point);
    pArc->setEndAngle(endAngle);
    return point;
}

WzResult evaluateOnCurve(const WzDbOsnapPointRef& ref, const WzDbEntity* pEntity, WzGePoint3d& point)
{
    const auto* pCurve = dynamic_cast<const WzDbCurve*>(pEntity);
    const int mode = ref.osnapMode;
    if (mode == WzDbOsnapPointRef::kCen)
    {
        // The box starts inverted, with its minimum above its maximum. The centre of the extents
        // is taken for any entity, so this mode comes before the test for a curve.
        WzGeExtents3d box(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
        if (!pEntity) return eNotImplementedYet;
        const WzResult r = pEntity->getGeomExtents(box);
        if (r != eOk) return r;
        const WzGePoint3d lo = box.minPoint(), hi = box.maxPoint();
        point = WzGePoint3d((lo.x + hi.x) * 0.5, (lo.y + hi.y) * 0.5, (lo.z + hi.z) * 0.5);
        return eOk;
    }
    // These modes have no point of their own on the curve. They succeed and leave point as the
    // caller set it, even for an entity that is no curve.
    if (mode == WzDbOsnapPointRef::kNode || mode == WzDbOsnapPointRef::kInt || mode == WzDbOsnapPointRef::kIns ||
        mode == WzDbOsnapPointRef::kPara)
        return eOk;
    if (!pCurve) return eNotImplementedYet;
    double start = 0.0, end = 0.0;
    WzResult r = pCurve->getStartParam(start);
    if (r != eOk) return r;
    r = pCurve->getEndParam(end);
    if (r != eOk) return r;
    const auto* pArc = dynamic_cast<const WzDbArc*>(pCurve);
    // On an arc geomParam is an angle, and kEnd and kMid use it as well instead of the arc's own
    // end or middle.
    const auto onArc = [&]() {
        // The arc given is the caller's; a copy takes the end angle change.
        const WzSmartPtr<WzDbArc> pCopy = tryCast<WzDbArc>(pArc->cloneObject().get());
        if (!pCopy) return eNotApplicable;
        point = evaluateOnArc(pCopy.get(), ref.geomParam, pCopy->endAngle());
        return eOk;
    };
    switch (mode)
    {
    case WzDbOsnapPointRef::kEnd: return pArc ? onArc() : pCurve->getEndPoint(point);
    // The middle is taken in parameter, halfway between start and end: 0 and 4 give 2. On curves
    // with uneven parameters this need not be halfway in length.
    case WzDbOsnapPointRef::kMid: return pArc ? onArc() : pCurve->getPointAtParam(start + (end - start) * 0.5, point);
    case WzDbOsnapPointRef::kQuad:
    case WzDbOsnapPointRef::kPerp:
    case WzDbOsnapPointRef::kTan:
    case WzDbOsnapPointRef::kNear:
    case WzDbOsnapPointRef::kApint:
        if (pArc) return onArc();
        if (const auto* pLine = dynamic_cast<const WzDbLine*>(pCurve))
        {
            // On a line geomParam is a fraction of its length: 0.25 on a line from (0,0) to (10,0)
            // gives (2.5,0). Values below 0 or above 1 fall on its extension.
            point = pLine->startPoint() + (pLine->endPoint() - pLine->startPoint()) * ref.geomParam;
            return eOk;
        }
        return pCurve->getPointAtParam(ref.geomParam, point);
    case WzDbOsnapPointRef::kStart: return pCurve->getStartPoint(point);
    default: return eOk;
    }
}

WzResult evaluatePoint(const WzDbOsnapPointRef& ref, WzGePoint3d& point)
{
    WzGeMatrix3d xform;
    // Besides giving the matrix, success here guarantees a last id for the next line.
    if (!pathTransform(ref.mainPath, xform)) return eObjectWasErased;
    const WzDbObjectId lastId = ref.mainPath.ids[ref.mainPath.ids.length() - 1];
    WzDbObjectPtr pObject;
    if (lastId.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject) return eObjectWasErased;
    const WzSmartPtr<WzDbEntity> pEntity = checkedCast<WzDbEntity>(pObject.get());
    const bool isVertex = dynamic_cast<const WzDbVertex*>(pEntity.get()) != nullptr;
    const int mode = ref.osnapMode;
    // The reference point that candidates are measured from. It stays at the origin in modes that
    // compute no curve point.
    WzGePoint3d p(0.0, 0.0, 0.0);
    WzArray<WzGePoint3d> candidates;
    WzResult result = eOk;
    switch (mode)
    {
    case WzDbOsnapPointRef::kEnd:
    case WzDbOsnapPointRef::kMid:
    case WzDbOsnapPointRef::kNear:
    case WzDbOsnapPointRef::kStart:
    {
        WzSmartPtr<WzDbEntity> pEval = evaluationEntity(pEntity.get(), ref.mainPath, isVertex);
        // If the entity cannot give the sub-entity, its container, the second to last id, is asked
        // with the same path. A path of one id has no container, and the evaluation ends with
        // eNotImplementedYet.
        if (!pEval && ref.mainPath.ids.length() >= 2)
        {
            WzDbObjectPtr pOwner;
            const WzDbObjectId ownerId = ref.mainPath.ids[ref.mainPath.ids.length() - 2];
            if (ownerId.openObject(pOwner, WzDb::kForRead, false) != eOk) return eObjectWasErased;
            pEval = subentityOf(checkedCast<WzDbEntity>(pOwner.get()).get(), ref.mainPath);
        }
        if (!pEval) return eNotImplementedYet;
        result = evaluateOnCurve(ref, pEval.get(), point);
        if (result != eOk) return result;
        // The curve point is the answer itself in these modes, so it is transformed here and the
        // search among candidates is skipped.
        point.transformBy(xform);
        return eOk;
    }
    case WzDbOsnapPointRef::kCen:
    case WzDbOsnapPointRef::kQuad:
    case WzDbOsnapPointRef::kPerp:
    case WzDbOsnapPointRef::kTan:
    {
        const WzGePoint3d last = ref.partner ? ref.partner->point : WzGePoint3d(0.0, 0.0, 0.0);
        const WzSmartPtr<WzDbEntity> pEval = evaluationEntity(pEntity.get(), ref.mainPath, isVertex);
        if (!pEval) return eNotImplementedYet;
        // The curve point has to be known before the candidates are asked for: it serves as the
        // pick point of that query and later decides which candidate is nearest.
        result = evaluateOnCurve(ref, pEval.get(), p);
        if (result != eOk) return result;
        result = pEval->getOsnapPoints(mode, ref.mainPath.gsMarker, p, last, WzGeMatrix3d::kIdentity, candidates);
        if (result != eOk) return result;
        break;
    }
    case WzDbOsnapPointRef::kNode:
    case WzDbOsnapPointRef::kIns:
    {
        WzSmartPtr<WzDbEntity> pQuery(pEntity);
        // Unlike evaluationEntity, a marker alone does not switch to the sub-entity here; it is
        // passed to the query instead.
        if (isVertex) pQuery = subentityOf(pEntity.get(), ref.mainPath);
        if (!pQuery) return eNotImplementedYet;
        result = pQuery->getOsnapPoints(mode, ref.mainPath.gsMarker, ref.point, WzGePoint3d(0.0, 0.0, 0.0),
                                        WzGeMatrix3d::kIdentity, candidates);
        if (result != eOk) return result;
        break;
    }
    case WzDbOsnapPointRef::kInt:
    case WzDbOsnapPointRef::kApint:
    {
        WzGeMatrix3d other;
        // The second path goes through the same check, so its last id exists when it is read
        // below.
        if (!pathTransform(ref.intersectPath, other)) return eObjectWasErased;
        const WzDbObjectId otherId = ref.intersectPath.ids[ref.intersectPath.ids.length() - 1];
        WzDbObjectPtr pOther;
        if (otherId.openObject(pOther, WzDb::kForRead, false) != eOk) return eObjectWasErased;
        const auto* pOtherEntity = dynamic_cast<const WzDbEntity*>(pOther.get());
        if (!pOtherEntity) return eObjectWasErased;
        result = pEntity->intersectWith(pOtherEntity, 0, candidates, ref.mainPath.gsMarker, ref.intersectPath.gsMarker);
        if (result != eOk) return result;
        const WzSmartPtr<WzDbEntity> pEval = evaluationEntity(pEntity.get(), ref.mainPath, isVertex);
        if (!pEval) return eNotImplementedYet;
        // For kApint this sets p from geomParam, so the intersection nearest to that place on the
        // curve is chosen. For kInt the call returns at once and p keeps its value.
        result = evaluateOnCurve(ref, pEval.get(), p);
        if (result != eOk) return result;
        break;
    }
    default: return eNotImplementedYet;
    }
    if (!candidates.isEmpty())
    {
        // Strictly nearer only: the first of equal candidates wins.
        double best = 1.7976931348623157e308;
        for (const WzGePoint3d& c : candidates)
        {
            const double d = c.distanceTo(p);
            // A candidate whose distance is NaN never compares as nearer and is passed over.
            if (d < best)
            {
                best = d;
                point = c;
            }
        }
    }
    // The search ran in the entity's own space, so the matrix of the main path is applied once,
    // after the choice.
    point.transformBy(xform);
    return eOk;
}
