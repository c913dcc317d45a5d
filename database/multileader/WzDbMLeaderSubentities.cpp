// A multileader taken apart: its plane, the parts its selection markers name
// (arrowheads, leader lines, landings, the text and its frame, the block and
// its attributes), the standalone entity for one part, the deletion of a
// leader line, explode and the clones that keep their copied geometry.

#include <cmath>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbSpline.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderDrawing.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/objectmodel/WzDbSubentityPath.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/text/WzDbAttribute.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "runtime/errors/WzError.h"

namespace
{
// Maps selection markers to the parts of a multileader and turns single parts into standalone
// entities. A line with index n answers to n + 1 and n + 5001, a root's landing to its index +
// 10001, and the content to markers from 15001 on. isValidGsMarker decides which markers exist,
// getSubentPathsAtGsMarker wraps one in a path, and getSubentity and subSubentityOperation1 take
// the marker out of the path again. They all read the record through mlsRecord, so they agree on
// the same geometry, and a change to a marker range must be made in each of them.
constexpr std::int32_t kMLeaderSubentType = 5;

WzDbMLeaderImpl* mlsImpl(const WzDbMLeader* p) { return static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(p)); }

// The record in force, or the own one when per-scale data are of another
// kind.
WzDbMLeaderAnnotContextImpl& mlsRecord(const WzDbMLeader* pLeader)
{
    // Returns a reference to the record itself, not a copy, so an edit made through it changes the
    // multileader.
    WzDbMLeaderImpl* p = mlsImpl(pLeader);
    try
    {
        return *p->currentContextData(pLeader);
    }
    catch (const WzError&)
    {
        // Per-scale data of another kind: the own record answers.
        return p->m_defaultContext;
    }
}

bool mlsLandingShown(const WzDbMLeaderImpl* p, const WzMLeaderRoot& root)
{
    // A landing counts as shown only when all four conditions hold. mlsLeaderLine, isValidGsMarker
    // and getSubentity share this test, so a line stops short of the landing exactly when the
    // landing exists as a part of its own.
    return p->m_enableDogleg && root.m_attachmentDirection != 1 && root.m_landingDistance >= 1e-8 &&
           p->m_leaderType != 2;
}

WzGeVector3d mlsNormal(const WzDbMLeaderAnnotContextImpl& r)
{
    WzGeVector3d n = r.m_plane.normal();
    // The negated comparison catches a NaN length along with a zero one, and the second test an
    // infinite one. The world Z axis replaces them, so the result can be normalized.
    if (!(n.length() > 1e-10) || !std::isfinite(n.length())) n = WzGeVector3d::kZAxis;
    return n.normal();
}

// Linetype, lineweight, colour (the multileader's overrides, else the
// style's) and layer of a piece made from a leader.
void mlsLeaderProperties(const WzDbMLeader* pLeader, const WzDbMLeaderStyle* pStyle, WzDbEntity* pEntity)
{
    const WzDbMLeaderImpl* p = mlsImpl(pLeader);
    const std::uint32_t bits = p->m_overrideFlags;
    // The multileader's own value is used if its override bit is set or there is no style at all;
    // otherwise the style decides. The line weight and the colour below follow the same rule.
    const WzDbObjectId linetype = (bits & 0x4u) || !pStyle ? p->m_leaderLineTypeId : pStyle->leaderLineTypeId();
    if (!linetype.isNull()) pEntity->setLinetype(linetype, false);
    pEntity->setLineWeight((bits & 0x8u) || !pStyle ? p->m_leaderLineWeight : pStyle->leaderLineWeight(), false);
    pEntity->setColor((bits & 0x2u) || !pStyle ? p->m_leaderLineColor : pStyle->leaderLineColor(), false);
    WzDbObjectId layer = pLeader->layerId();
    // A multileader without a layer gives its parts the database's layer 0; without a database the
    // layer is left alone.
    if (layer.isNull() && p->m_pDatabase) layer = p->m_pDatabase->layerZeroId();
    if (!layer.isNull()) pEntity->setLayer(layer, false);
}

// The normal of the plane the points lie in, or false when they do not lie
// in one (or lie on one line).
bool mlsPlaneNormal(const std::vector<WzGePoint3d>& pts, WzGeVector3d& normal)
{
    if (pts.size() < 3) return false;
    WzGeVector3d n;
    // Looks for the first pair of neighbouring points that is not in line with the first point.
    // For (0,0,0), (1,0,0), (2,0,0), (2,1,0) the first product is zero and the second gives
    // (0,0,2), so the normal is Z.
    for (std::size_t i = 1; i + 1 < pts.size() && n.isZeroLength(); ++i)
        n = (pts[i] - pts[0]).crossProduct(pts[i + 1] - pts[0]);
    if (n.isZeroLength()) return false;
    n.normalize();
    // Every point must lie within 1e-10 of the plane through the first one. The out argument is
    // written only on success.
    for (const WzGePoint3d& q : pts)
        if (std::fabs((q - pts[0]).dotProduct(n)) > 1e-10) return false;
    normal = n;
    return true;
}

WzSmartPtr<WzDbEntity> mlsLeaderLine(const WzDbMLeader* pLeader, const WzDbMLeaderStyle* pStyle,
                                     const WzDbMLeaderAnnotContextImpl& r, const WzMLeaderRoot& root,
                                     const WzMLeaderLine& line)
{
    const WzDbMLeaderImpl* p = mlsImpl(pLeader);
    std::vector<WzGePoint3d> pts(line.m_vertices.begin(), line.m_vertices.end());
    // If the landing is shown, the line ends at the connection point and the landing is a separate
    // part. Otherwise it runs on to the landing's end: from a connection point (5,0,0) with
    // direction (1,0,0) and distance 2, up to (7,0,0).
    pts.push_back(mlsLandingShown(p, root) ? root.m_connectionPoint
                                           : root.m_connectionPoint + root.m_doglegDirection * root.m_landingDistance);
    // Type 1 gives straight segments: two points make a line, more points in one plane a 2D
    // polyline, and points that are collinear or not coplanar a 3D polyline.
    if (p->m_leaderType == 1)
    {
        if (pts.size() == 2)
        {
            const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
            pLine->setStartPoint(pts[0]);
            pLine->setEndPoint(pts[1]);
            pLine->setNormal(mlsNormal(r));
            mlsLeaderProperties(pLeader, pStyle, pLine.get());
            return WzSmartPtr<WzDbEntity>(pLine.get());
        }
        bool closed = false;
        if (pts.size() > 2 && pts.front().isEqualTo(pts.back()))
        {
            // The repeated end point is dropped and the polyline closed instead, otherwise it
            // would hold a segment of zero length.
            pts.pop_back();
            closed = true;
        }
        WzGeVector3d n;
        if (mlsPlaneNormal(pts, n))
        {
            // A normal parallel to Z is replaced by Z itself, so the points keep their world
            // coordinates and need no transformation.
            if (n.isParallelTo(WzGeVector3d::kZAxis)) n = WzGeVector3d::kZAxis;
            const WzGeMatrix3d toPlane = n == WzGeVector3d::kZAxis ? WzGeMatrix3d() : WzGeMatrix3d::worldToPlane(n);
            const WzSmartPtr<WzDb2dPolyline> pPolyline = WzDb2dPolyline::createObject();
            pPolyline->setNormal(n);
            // The height of the plane is kept once, as the elevation, and taken off each vertex.
            // For points that all lie at z = 3 with normal Z, the elevation is 3 and the vertices
            // get z = 0.
            const double elevation = WzGePoint3d(pts[0]).transformBy(toPlane).z;
            pPolyline->setElevation(elevation);
            mlsLeaderProperties(pLeader, pStyle, pPolyline.get());
            for (const WzGePoint3d& q : pts)
            {
                const WzSmartPtr<WzDb2dVertex> pVertex = WzDb2dVertex::createObject();
                WzGePoint3d inPlane = WzGePoint3d(q).transformBy(toPlane);
                inPlane.z -= elevation;
                pVertex->setPosition(inPlane);
                // The vertices take their properties from the polyline, so mlsLeaderProperties
                // must already have been applied to it.
                pVertex->copyPropertiesFrom(pPolyline.get(), false);
                pPolyline->appendVertex(pVertex.get());
            }
            if (closed) pPolyline->makeClosed();
            return WzSmartPtr<WzDbEntity>(pPolyline.get());
        }
        const WzSmartPtr<WzDb3dPolyline> pPolyline = WzDb3dPolyline::createObject();
        mlsLeaderProperties(pLeader, pStyle, pPolyline.get());
        for (const WzGePoint3d& q : pts)
        {
            const WzSmartPtr<WzDb3dPolylineVertex> pVertex = WzDb3dPolylineVertex::createObject();
            pVertex->setPosition(q);
            pVertex->copyPropertiesFrom(pPolyline.get(), false);
            pPolyline->appendVertex(pVertex.get());
        }
        if (closed) pPolyline->makeClosed();
        return WzSmartPtr<WzDbEntity>(pPolyline.get());
    }
    if (p->m_leaderType == 2)
    {
        // Two equal neighbouring points give no curve, and the caller gets null for this line.
        for (std::size_t i = 1; i < pts.size(); ++i)
            if (pts[i].isEqualTo(pts[i - 1])) return WzSmartPtr<WzDbEntity>();
        if (pts.size() < 2) return WzSmartPtr<WzDbEntity>();
        WzGeVector3d start = pts[1] - pts[0], end = pts.back() - pts[pts.size() - 2];
        // With attachment direction 0 the curve arrives along the dogleg direction; otherwise the
        // end tangent follows the last chord.
        if (root.m_attachmentDirection == 0) end = root.m_doglegDirection;
        if (!start.isZeroLength()) start.normalize();
        if (!end.isZeroLength()) end.normalize();
        WzArray<WzGePoint3d> fit;
        for (const WzGePoint3d& q : pts) fit.append(q);
        const WzSmartPtr<WzDbSpline> pSpline = WzDbSpline::createObject();
        pSpline->setFitData(fit, 3, 0.0, start, end);
        mlsLeaderProperties(pLeader, pStyle, pSpline.get());
        return WzSmartPtr<WzDbEntity>(pSpline.get());
    }
    // Leader types other than 1 and 2 have no line to build, so the result is null.
    return WzSmartPtr<WzDbEntity>();
}
} // namespace

bool WzDbMLeaderImpl::isValidGsMarker(const WzDbMLeader* pLeader, std::int64_t marker)
{
    if (marker < 1) return false;
    WzDbMLeaderAnnotContextImpl& r = mlsRecord(pLeader);
    // Up to 15000 a marker belongs to a leader, above that to the content.
    if (marker <= 15000)
    {
        for (std::uint32_t i = 0; i < r.m_leaderRoots.length(); ++i)
        {
            const WzMLeaderRoot& root = r.m_leaderRoots[i];
            // A line with index 2 answers to 3 and 5003, a root with index 2 to 10003. The indices
            // are the stored m_index values, not positions in the arrays.
            if (mlsLandingShown(this, root) && marker == std::int64_t(root.m_index) + 10001) return true;
            for (std::uint32_t j = 0; j < root.m_leaderLines.length(); ++j)
            {
                const std::int64_t n = root.m_leaderLines[j].m_index;
                if (marker == n + 1 || marker == n + 5001) return true;
            }
        }
        return false;
    }
    // The block as a whole is 15004 and its attributes follow: with two attributes, 15005 and
    // 15006 are valid and 15007 is not.
    if (r.m_contentType == 1 && r.blockContent())
        return marker == 15004 || (marker >= 15005 && marker - 15005 < std::int64_t(m_blockAttributes.length()));
    if (r.m_contentType == 2 && r.textContent()) return marker == 15001 || marker == 15002;
    return r.m_contentType == 3 && marker == 15003;
}

WzResult WzDbMLeader::getPlane(WzGePlane& plane, int& planarity) const
{
    requireReadOpen();
    const WzDbMLeaderAnnotContextImpl& r = mlsRecord(this);
    // The plane comes from the record in force, so it can differ from the one in m_defaultContext.
    plane.set(r.m_planeOrigin, r.m_planeXAxis, r.m_planeYAxis);
    planarity = 1;
    return eOk;
}

WzResult WzDbMLeader::getSubentPathsAtGsMarker(int kind, std::int64_t gsMarker, const WzGePoint3d&,
                                               const WzGeMatrix3d&, WzDbSubentityPathArray& paths,
                                               const WzDbObjectIdArray* pEntityPath) const
{
    requireReadOpen();
    // Cleared first, so that the caller holds no paths from an earlier call if an error is
    // returned.
    paths.setLogicalLength(0);
    // Marker 0 succeeds with no paths, and it does so before the kind is checked.
    if (gsMarker == 0) return eOk;
    if (kind != kMLeaderSubentType) return eWrongSubentityType;
    if (!mlsImpl(this)->isValidGsMarker(this, gsMarker)) return eInvalidInput;
    WzDbObjectIdArray ids;
    if (pEntityPath)
    {
        // A path that is given but empty is an error and throws, while a null pointer means the
        // multileader stands alone.
        if (pEntityPath->isEmpty()) throw WzError(eInvalidIndex);
        ids = *pEntityPath;
        // The path has to end at this multileader: a path that holds only an enclosing reference
        // gets its id added, one that already ends with it stays unchanged.
        if (ids[ids.length() - 1] != objectId()) ids.append(objectId());
    }
    else
        ids.append(objectId());
    paths.append(WzDbSubentityPath(ids, WzDbSubentityId(kMLeaderSubentType, gsMarker)));
    return eOk;
}

WzResult WzDbMLeader::getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) const
{
    requireReadOpen();
    markers.setLogicalLength(0);
    if (path.objectIds().isEmpty()) return eNotApplicable;
    // The marker is handed back as the path holds it, without a check that it still names a part.
    markers.append(path.subentId().index());
    return eOk;
}

WzResult WzDbMLeader::subSubentityOperation1(const WzDbSubentityPathArray& paths)
{
    requireWriteOpen(this, true, true);
    WzDbMLeaderAnnotContextImpl& r = mlsRecord(this);
    for (std::uint32_t k = 0; k < paths.length(); ++k)
    {
        const WzDbSubentityPath& path = paths[k];
        if (path.objectIds().isEmpty()) throw WzError(eInvalidIndex);
        // Paths that end at another object are skipped, so a mixed selection can be passed in.
        if (path.objectIds()[path.objectIds().length() - 1] != objectId()) continue;
        const std::int64_t marker = path.subentId().index();
        // Only leader line markers lead to a deletion. Other parts are passed over silently, and
        // the result is still eOk.
        if (marker < 5001 || marker > 10000) continue;
        const std::int64_t n = marker - 5001;
        // The line goes; its root only when no line is left on it.
        for (std::uint32_t i = 0; i < r.m_leaderRoots.length(); ++i)
        {
            WzMLeaderRoot& root = r.m_leaderRoots[i];
            bool removed = false;
            // The line is found by its stored index, not by its place, so removing one line does
            // not shift the meaning of the markers in later paths. The loop stops after the
            // removal because the array has changed under j.
            for (std::uint32_t j = 0; j < root.m_leaderLines.length() && !removed; ++j)
                if (root.m_leaderLines[j].m_index == n)
                {
                    root.m_leaderLines.removeAt(j);
                    removed = true;
                }
            if (!removed) continue;
            // Removing the root ends the use of the root reference, so the loop must be left
            // directly afterwards.
            if (root.m_leaderLines.isEmpty()) r.m_leaderRoots.removeAt(i);
            break;
        }
    }
    return eOk;
}

// Builds a new entity for the part a marker names, or returns null. Callers must expect null for
// valid markers too: the range up to 5000, 15002, 15003 and the single attributes from 15005 on
// have no entity of their own here.
WzSmartPtr<WzDbEntity> WzDbMLeader::getSubentity(const WzDbSubentityPath& path) const
{
    requireReadOpen();
    WzDbMLeaderImpl* p = mlsImpl(this);
    WzDbMLeaderAnnotContextImpl& r = mlsRecord(this);
    const WzDbMLeaderStylePtr pStyle = p->styleForDraw(this);
    const std::int64_t marker = path.subentId().index();
    if (marker > 10000 && marker <= 15000)
    {
        if (!p->m_enableDogleg) return WzSmartPtr<WzDbEntity>();
        for (std::uint32_t i = 0; i < r.m_leaderRoots.length(); ++i)
        {
            const WzMLeaderRoot& root = r.m_leaderRoots[i];
            if (!mlsLandingShown(p, root) || std::int64_t(root.m_index) + 10001 != marker) continue;
            const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
            // The landing starts at the connection point, where the leader line ends while the
            // landing is shown, so the two parts meet.
            pLine->setStartPoint(root.m_connectionPoint);
            pLine->setEndPoint(root.m_connectionPoint + root.m_doglegDirection * root.m_landingDistance);
            pLine->setNormal(mlsNormal(r));
            mlsLeaderProperties(this, pStyle.get(), pLine.get());
            return WzSmartPtr<WzDbEntity>(pLine.get());
        }
        return WzSmartPtr<WzDbEntity>();
    }
    if (marker > 5000 && marker <= 10000)
    {
        for (std::uint32_t i = 0; i < r.m_leaderRoots.length(); ++i)
        {
            const WzMLeaderRoot& root = r.m_leaderRoots[i];
            for (std::uint32_t j = 0; j < root.m_leaderLines.length(); ++j)
            {
                if (std::int64_t(root.m_leaderLines[j].m_index) + 5001 != marker) continue;
                if (WzSmartPtr<WzDbEntity> pMade = mlsLeaderLine(this, pStyle.get(), r, root, root.m_leaderLines[j]))
                    return pMade;
            }
        }
        return WzSmartPtr<WzDbEntity>();
    }
    if (marker == 15004 && r.m_contentType == 1 && r.blockContent())
    {
        const WzSmartPtr<WzDbBlockReference> pRef = p->blockContentReference(this, r, pStyle.get());
        if (!pRef) return WzSmartPtr<WzDbEntity>();
        // Taken from the finished reference, so the attributes are placed with the same position,
        // scale and rotation as the block.
        const WzGeMatrix3d blockTransform = pRef->blockTransform();
        for (std::uint32_t i = 0; i < p->m_blockAttributes.length(); ++i)
        {
            const WzMLeaderBlockAttribute& entry = p->m_blockAttributes[i];
            WzDbObjectPtr pObject;
            // An entry whose definition does not open sets up no attribute.
            if (entry.m_attributeDefinitionId.isNull() ||
                entry.m_attributeDefinitionId.openObject(pObject, WzDb::kForRead, false) != eOk)
                continue;
            const WzSmartPtr<WzDbAttributeDefinition> pDefinition = tryCast<WzDbAttributeDefinition>(pObject.get());
            if (!pDefinition) continue;
            const WzSmartPtr<WzDbAttribute> pAttribute = WzDbAttribute::createObject();
            // Defaults first, then the definition, then the entry's text: each step may overwrite
            // the one before, and the multileader's own text has to be the one that remains.
            if (p->m_pDatabase) pAttribute->applyDatabaseDefaults(p->m_pDatabase);
            pAttribute->setAttributeFromBlock(pDefinition.get(), blockTransform);
            pAttribute->setTextString(entry.m_text);
            pRef->appendAttribute(pAttribute.get());
        }
        return WzSmartPtr<WzDbEntity>(pRef.get());
    }
    if (marker == 15001 && r.m_contentType == 2 && r.textContent())
    {
        const WzSmartPtr<WzDbMText> pText = makeMLeaderMText(this, r, true);
        if (!pText) return WzSmartPtr<WzDbEntity>();
        // The same rule as for the leader parts, with bit 0x8000 for the text colour.
        pText->setColor((p->m_overrideFlags & 0x8000u) || !pStyle ? r.textContent()->m_color : pStyle->textColor(), false);
        pText->setNormal(r.textContent()->m_normal);
        return WzSmartPtr<WzDbEntity>(pText.get());
    }
    return WzSmartPtr<WzDbEntity>();
}

WzResult WzDbMLeader::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    const WzDbMLeaderImpl* p = static_cast<const WzDbMLeaderImpl*>(requireReadOpen());
    auto pCollector = WzGiDrawObjectForExplode::create(WzGiDrawObjectForExplode::kLeader, p->m_pDatabase);
    if (!pCollector) return eCanNotExplodeEntity;
    // The array may already hold entities of the caller; only those from this index on come from
    // this explosion and may receive the field.
    const std::uint32_t first = entities.length();
    const WzResult result = pCollector->explodeEntity(const_cast<WzDbMLeader*>(this), entities);
    // Without fields the work is done here, and a failed explosion is returned before any text is
    // touched.
    if (result != eOk || !hasFields()) return result;
    // The text's field goes with every multiline text of the explosion, as a
    // copy of its own with copies of its child fields. A "TEXT" entry that is
    // no field (a damaged drawing) leaves the texts without one.
    for (std::uint32_t i = first; i < entities.length(); ++i)
        if (auto* pText = dynamic_cast<WzDbMText*>(entities[i].get()))
        {
            try
            {
                copyTextField(this, pText, true);
            }
            catch (const WzError&)
            {
                // The first failing copy ends the loop, but the explosion itself still counts as
                // successful with its own result.
                break;
            }
        }
    return result;
}

WzDbObjectPtr WzDbMLeader::subDeepClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary)
{
    WzDbObjectPtr pClone = WzDbEntity::subDeepClone(mapping, pOwner, isPrimary);
    // The bit is set on the clone, not on the source. If no clone was made, the cast gives null
    // and nothing is marked.
    if (auto* pLeader = dynamic_cast<WzDbMLeader*>(pClone.get())) mlsImpl(pLeader)->m_editFlags |= 0x1000u;
    return pClone;
}

WzDbObjectPtr WzDbMLeader::subWblockClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary)
{
    WzDbObjectPtr pClone = WzDbEntity::subWblockClone(mapping, pOwner, isPrimary);
    // Marks the clone in the same way as subDeepClone, so the two ways of copying have to be kept
    // alike.
    if (auto* pLeader = dynamic_cast<WzDbMLeader*>(pClone.get())) mlsImpl(pLeader)->m_editFlags |= 0x1000u;
    return pClone;
}
