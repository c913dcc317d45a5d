/*
 * Implements a modeler body around one owned ACIS model: reading and writing it, answering
 * geometry and NURBS questions, editing colours and materials, and replacing it with primitive
 * solids. Most calls follow the same path: check that a model is held, find a record in it, hand
 * the work to that record or to the model, and turn a false return, a non-zero status or an
 * exception into a result code. The brep handle and the renderer's cache derive from the model, so
 * calls that swap the model or change its colours or materials drop them through invalidateCache.
 * Reading and the primitive builders fill a separate model first and swap it in only on success.
 */
#include "modeler/body/WzModelerGeometryImpl.h"

#include <cmath>
#include <new>
#include <unordered_set>

#include "database/entities/WzDbEntity.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/builders/AcisPrimitives.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Vertex.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/surfaces/WzGeExternalBoundedSurface.h"
#include "geometry/surfaces/WzGePlane.h"
#include "modeler/acis/AcisBrepFile.h"
#include "modeler/body/ModelColors.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep/WzBrVertex.h"
#include "modeler/brep/WzSubentityPath.h"
#include "modeler/brep_render/WzBrepRendererImpl.h"
#include "modeler/service/ModelerModule.h"
#include "modeler/service/WzModelerGeometryCreatorABImpl.h"
#include "runtime/objects/WzRxModule.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/values/WzDbHandle.h"

namespace
{
// Whether the body's transform stays affine and finite under the matrix, as
// the model can write it: a matrix with a perspective row, a value that is
// not finite, or a product whose scale overflows is refused.
bool keepsFiniteTransform(const ACIS::Body& body, const WzGeMatrix3d& xform)
{
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            if (!std::isfinite(xform(r, c))) return false;
    // The last row is compared exactly, without a tolerance, so a corner value of 1.0000001 is
    // refused just as a real perspective row is.
    if (xform(3, 0) != 0.0 || xform(3, 1) != 0.0 || xform(3, 2) != 0.0 || xform(3, 3) != 1.0) return false;
    WzGeMatrix3d held;
    body.getTransformation(held);
    // The new matrix stands on the left, so it acts after the placement the body already holds.
    // The product has to be tested as well as the input, because two finite matrices can overflow
    // together: entries of 1e200 and 1e200 multiply past the double range.
    const WzGeMatrix3d next = xform * held;
    const double scale = next.scale();
    if (!std::isfinite(scale)) return false;
    // Each entry must also survive division by the scale: an entry of 1e300 with a scale of 1e-9
    // gives 1e309, which is infinite, so the matrix is refused although the entry is finite. A
    // scale of magnitude 1e-10 or less is not divided by, which keeps zero out of the divisor.
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 4; ++c)
            if (!std::isfinite(next(r, c)) || (std::fabs(scale) > 1e-10 && !std::isfinite(next(r, c) / scale)))
                return false;
    return true;
}

// Factory handed to the class registration macro below, which takes a plain function pointer for
// making a body.
WzRxObjectPtr newModelerBodyObject() { return WzRxObjectImpl<WzModelerGeometryImpl>::createObject(); }

// Kinds 1 to 3 fit below the factor 4, so index and kind can be separated again: face 3 gives 4 *
// 3 + 1 = 13 and edge 5 gives 4 * 5 + 2 = 22. getSubentPathsAtGsMarker takes markers apart by the
// same rule, so the two must change together.
std::int64_t subentityMarker(std::int64_t index, std::int32_t kind) { return 4 * index + kind; }

ACIS::Body* firstBodyOf(const ACIS::File& model)
{
    // Records are scanned in their stored order, so in a model with several bodies the one with
    // the lowest record number stands for all of them. Transforms, brep handles and the emptiness
    // test go through this choice and therefore agree on the body.
    for (std::size_t i = 0; i < model.recordCount(); ++i)
        if (auto* p = dynamic_cast<ACIS::Body*>(model.recordAt(std::int32_t(i)))) return p;
    return nullptr;
}

// The loops of a face in chain order, each once.
std::vector<ACIS::Loop*> faceLoops(const ACIS::Face& face)
{
    std::vector<ACIS::Loop*> loops;
    std::unordered_set<const ACIS::Loop*> seen;
    // insert().second turns false at the first loop met again, so a chain that links back to
    // itself ends: A, B, A yields A and B. A chain that ends in null stops at the null.
    for (ACIS::Loop* p = face.loop(); p && seen.insert(p).second; p = p->nextLoop()) loops.push_back(p);
    return loops;
}

// The coedges of an edge's partner ring from its first, each once.
std::vector<ACIS::Coedge*> partnerRing(const ACIS::Edge& edge)
{
    std::vector<ACIS::Coedge*> ring;
    std::unordered_set<const ACIS::Coedge*> seen;
    // The walk ends at a null partner or at a coedge already collected, so it copes with an edge
    // that has a single coedge as well as with a closed ring: c1, c2, c1 yields c1 and c2.
    for (ACIS::Coedge* p = edge.coedge(); p && seen.insert(p).second; p = p->partner()) ring.push_back(p);
    return ring;
}

// The colour attributes a subentity colour is written as: the packed value
// and index, as index and true colour.
void colourRecord(ACIS::File& model, ACIS::ColoredEntity* pRecord, const WzCmColor& color)
{
    // Both kind flags are passed so that index and packed value are set in one call.
    // getSubentColor looks for the packed value first and falls back to the index.
    model.setEntityColour(pRecord, std::int32_t(color.color()), color.colorIndex(),
                          ACIS::ColoredEntity::kColorIndexKind | ACIS::ColoredEntity::kTrueColorKind, false);
}
} // namespace

WZ_RX_DEFINE_MEMBERS_CONS(WzModelerGeometryImpl, WzModelerGeometry, &newModelerBodyObject)

WzModelerGeometryImpl::WzModelerGeometryImpl() : m_pModule(WzModelerGeometryCreatorABImpl::owningModule())
{
    // The module pointer may be null. When it is not, the reference taken here is paired with the
    // release at the end of the destructor; copying is deleted, so one body never releases twice.
    if (m_pModule) m_pModule->addReference();
    // Without a renderer the body still holds and edits its model.
    m_pRenderer.reset(new (std::nothrow) WzBrepRendererImpl());
    // Every body tessellates with the module's settings, as last set.
    if (m_pRenderer) m_pRenderer->setSettings(&modelerRenderSettings());
}

WzModelerGeometryImpl::~WzModelerGeometryImpl()
{
    // The renderer goes before the model because the brep it is given points into the model's
    // records. The module reference is released after both, so the module stays loaded while their
    // destructors run.
    m_pRenderer.reset();
    m_pModel.reset();
    if (m_pModule) m_pModule->releaseReference();
}

WzResult WzModelerGeometryImpl::readModel(WzStreamBuf* pStream, std::uint32_t* pVersion, bool standardLayout)
{
    try
    {
        // This runs before any argument is checked, so a version query with a null stream and a
        // read that fails also drop the attached brep and the renderer's cache.
        invalidateCache();
        if (!pStream)
        {
            if (!pVersion) return eOk;
            if (!m_pModel) return eGeneralModelingFailure;
            *pVersion = static_cast<std::uint32_t>(m_pModel->version());
            return eOk;
        }
        // The stream is read into a separate model, and the held one is replaced only after the
        // read succeeds and at least one body is counted. Until then neither m_pModel nor
        // *pVersion is touched, so a failed read leaves both as they were.
        auto pModel = std::make_unique<ACIS::File>();
        std::uint32_t format = 0;
        if (!pModel->read(pStream, &format, standardLayout, true) || pModel->bodyCount() == 0) return eInvalidInput;
        if (pVersion) *pVersion = format;
        m_pModel = std::move(pModel);
        return eOk;
    }
    catch (const std::bad_alloc&)
    {
        return eOutOfMemory;
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}

WzResult WzModelerGeometryImpl::writeModel(WzStreamBuf* pStream, std::uint32_t format, bool standardLayout)
{
    // Having no model is tested before the stream, so a null stream is an error only when there is
    // something to write.
    if (!m_pModel) return eOk;
    try
    {
        if (!pStream) return eInvalidInput;
        m_pModel->write(pStream, format, standardLayout);
        return eOk;
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}

void WzModelerGeometryImpl::setModel(std::unique_ptr<ACIS::File> pModel)
{
    // The assignment below deletes the held model, so the brep handle and renderer cache that
    // refer to it must be dropped first.
    if (m_pModel) invalidateCache();
    m_pModel = std::move(pModel);
}

std::unique_ptr<ACIS::File> WzModelerGeometryImpl::takeModel()
{
    // The brep handle and the cache let go before the model leaves, because the new owner may
    // delete it at any moment. The move leaves m_pModel null, so isNull() is true afterwards.
    invalidateCache();
    return std::move(m_pModel);
}

bool WzModelerGeometryImpl::isEmpty() const
{
    return !m_pModel || !firstBodyOf(*m_pModel);
}

bool WzModelerGeometryImpl::initBrep(WzBrBrep& brep) const
{
    // The body record stays owned by the model, so the handle must not be used after the model is
    // replaced, cleared or taken. The cast passes a null body through as null, which leaves the
    // handle pointing at nothing.
    brep.setImplementation(m_pModel ? static_cast<WzIBrBrep*>(firstBodyOf(*m_pModel)) : nullptr);
    return true;
}

WzResult WzModelerGeometryImpl::initBrEntity(WzBrEntity& entity, const WzDbSubentityPath& path) const
{
    // The handle's dynamic type decides which kind the path has to name. The numbers 1 for a face
    // and 2 for an edge are the same ones that markers and subentityAt use, and 0 stands for the
    // whole body.
    std::int32_t wantedKind = -1;
    if (dynamic_cast<WzBrBrep*>(&entity)) wantedKind = 0;
    else if (dynamic_cast<WzBrFace*>(&entity)) wantedKind = 1;
    else if (dynamic_cast<WzBrEdge*>(&entity)) wantedKind = 2;
    else if (dynamic_cast<WzBrVertex*>(&entity)) wantedKind = 3;
    if (wantedKind < 0) return eNotApplicable;

    const WzDbObjectIdArray& ids = path.objectIds();
    if (ids.isEmpty()) return eNullObjectId;
    WzDbObjectPtr pObject;
    // The last id in the path is the entity that carries the subentity. It is opened for reading
    // only as a check; the subentity itself is looked up in this body's own model.
    if (ids[ids.length() - 1].openObject(pObject, WzDb::kForRead, false) != eOk || !pObject) return eInvalidInput;
    (void)checkedCast<WzDbEntity>(pObject.get());

    const WzDbSubentityId& id = path.subentId();
    // Index 0 is answered before the kinds are compared, so a face handle given an edge path with
    // index 0 gets eInvalidIndex, not eWrongSubentityType. A whole-body handle is exempt, since it
    // needs no index.
    if (wantedKind != 0 && id.index() == 0) return eInvalidIndex;
    if (id.type() != wantedKind) return eWrongSubentityType;

    WzBrBrep brep;
    initBrep(brep);
    WzSubentityPath brPath;
    brPath.objectIds = ids;
    brPath.subentityType = id.type();
    brPath.subentityIndex = id.index();
    // Success takes both a zero status and a handle that ended up pointing at something; anything
    // less is reported as eInvalidInput.
    return entity.setSubentPath(brep, brPath) == 0 && !entity.isNull() ? eOk : eInvalidInput;
}

bool WzModelerGeometryImpl::getTransformation(WzGeMatrix3d& xform)
{
    try
    {
        const ACIS::Body* pBody = m_pModel ? firstBodyOf(*m_pModel) : nullptr;
        return pBody && pBody->getTransformation(xform);
    }
    catch (...)
    {
        return false;
    }
}

void WzModelerGeometryImpl::transformBy(const WzGeMatrix3d& xform)
{
    if (!m_pModel) return;
    try
    {
        ACIS::Body* pBody = firstBodyOf(*m_pModel);
        // The check comes before either change, so a refused matrix moves neither the body nor the
        // renderer. The body is moved first: if it throws, the renderer is not reached and keeps
        // its old placement too. Without a body record there is nothing to check, and only the
        // renderer takes the matrix.
        if (pBody && !keepsFiniteTransform(*pBody, xform)) return;
        if (pBody) pBody->transformBy(xform);
        if (m_pRenderer) m_pRenderer->transformBy(xform);
    }
    catch (...)
    {
        // A transform the model refuses (not invertible) leaves the body
        // as it was; the caller asked for nothing it can check.
    }
}

std::int32_t WzModelerGeometryImpl::bodyKind()
{
    try
    {
        return m_pModel ? m_pModel->bodyKind() : 0;
    }
    catch (...)
    {
        return 0;
    }
}

std::int32_t WzModelerGeometryImpl::hasMaterials()
{
    // There are three answers: 1 with a material attribute, 0 without one, and 2 when the question
    // cannot be answered because there is no model or the query throws.
    if (!m_pModel) return 2;
    try
    {
        return m_pModel->hasMaterialAttribute() ? 1 : 0;
    }
    catch (...)
    {
        return 2;
    }
}

bool WzModelerGeometryImpl::hasTrueColorAttributes()
{
    if (!m_pModel) return false;
    try
    {
        // The top byte of the packed value tells how the colour is meant, and only kByColor counts
        // here. The cast to unsigned matters for the shift: 0x80112233 gives 0x80, where a signed
        // shift would give 0xFFFFFF80 and the comparison could not match. Faces are asked before
        // edges, and the first match ends the search.
        std::int32_t color = 0;
        for (const ACIS::Face* pFace : m_pModel->faceList())
            if (pFace->attachedTrueColor(color) && (std::uint32_t(color) >> 24) == WzCmEntityColor::kByColor)
                return true;
        for (const ACIS::Edge* pEdge : m_pModel->edgeList())
            if (pEdge->attachedTrueColor(color) && (std::uint32_t(color) >> 24) == WzCmEntityColor::kByColor)
                return true;
        return false;
    }
    catch (...)
    {
        return false;
    }
}

bool WzModelerGeometryImpl::setUnitsScale(double scale)
{
    // Finiteness is asked separately because positive infinity would pass the test for being above
    // zero. So 25.4 and -1 are taken, while 0, -2, infinity and NaN are refused and the stored
    // scale stays.
    if (!m_pModel || !std::isfinite(scale) || !(scale > 0.0 || scale == -1.0)) return false;
    m_pModel->setUnitsScale(scale);
    return true;
}

bool WzModelerGeometryImpl::getUnitsScale(double& scale)
{
    if (!m_pModel) return false;
    scale = m_pModel->unitsScale();
    return true;
}

WzResult WzModelerGeometryImpl::clear()
{
    // setModel skips the invalidation when no model is held, so it is requested here to reset the
    // brep and the cache in that case too.
    invalidateCache();
    setModel(nullptr);
    return eOk;
}

WzResult WzModelerGeometryImpl::getPlane(WzGePlane& plane)
{
    try
    {
        // The output is reset at once, so the early returns below hand back a default plane and
        // not the caller's old one.
        plane = WzGePlane();
        WzIBrFile* pFile = m_pModel ? &m_pModel->brepFile() : nullptr;
        // Only the first face the brep file lists is examined; the other faces of a larger body
        // have no influence on the result.
        auto* pFace = pFile ? dynamic_cast<ACIS::Face*>(pFile->nextFace(nullptr, nullptr)) : nullptr;
        if (!pFace || !pFace->isPlanar()) return eDegenerateGeometry;
        // The surface returned here belongs to the caller, so a unique_ptr holds it through every
        // return and throw below.
        const std::unique_ptr<WzGeSurface> pSurface(pFace->surface());
        // The WzError thrown here, like the one for a missing vertex, is caught at the end of this
        // method, so callers see eGeneralModelingFailure and a default plane, not the code named
        // in the throw.
        if (!pSurface || pSurface->type() != kExternalBoundedSurface) throw WzError(eWrongObjectType);
        WzGeSurface* pBase = nullptr;
        static_cast<WzGeExternalBoundedSurface*>(pSurface.get())->getBaseSurface(pBase);
        // The base surface also arrives as a raw pointer to own. It is wrapped before its type is
        // tested, so the return for a surface that is not a plane does not leak it.
        const std::unique_ptr<WzGeSurface> pOwnedBase(pBase);
        if (!pBase || pBase->type() != kPlane) return eDegenerateGeometry;
        ACIS::Loop* pLoop = pFace->loop();
        ACIS::Coedge* pCoedge = pLoop ? pLoop->startCoedge() : nullptr;
        const ACIS::Edge* pEdge = pCoedge ? pCoedge->edge() : nullptr;
        // A reversed coedge runs against its edge, so the point where the loop starts is then the
        // edge's end vertex.
        const ACIS::Vertex* pVertex =
            pEdge ? (pCoedge->isReversed() ? pEdge->endVertex() : pEdge->startVertex()) : nullptr;
        if (!pVertex) throw WzError(eInvalidInput);
        WzGeVector3d normal = static_cast<const WzGePlane*>(pBase)->normal();
        // A face may be oriented against its surface; a plane normal of (0, 0, 1) then becomes (0,
        // 0, -1), so the result points the way the face does.
        if (!pFace->orientToSurface()) normal = -normal;
        plane.set(pVertex->position(), normal);
        WzGeMatrix3d xform;
        // Vertex and normal are both in the body's own coordinates, so the plane is completed
        // there and then moved as a whole. Without a transform it stays as built.
        if (getTransformation(xform)) plane.transformBy(xform);
        return eOk;
    }
    catch (...)
    {
        plane = WzGePlane();
        return eGeneralModelingFailure;
    }
}

WzResult WzModelerGeometryImpl::edgesLength(double& length)
{
    length = 0.0;
    if (!m_pModel) return eOk;
    try
    {
        WzIBrFile& file = m_pModel->brepFile();
        WzIBrEdge* pFirst = file.nextEdge(nullptr, nullptr);
        // The walk normally ends when nextEdge comes back to the first edge or returns null. The
        // budget bounds it if neither happens: a model of 50 records allows at most 51 steps.
        std::size_t budget = m_pModel->recordCount() + 1;
        for (WzIBrEdge* p = pFirst; p && budget-- > 0;)
        {
            const std::unique_ptr<WzGeCurve3d> pCurve(p->curve());
            if (pCurve)
            {
                WzGeInterval interval;
                pCurve->getInterval(interval);
                // A curve without both bounds has no finite length to add, so it is passed over.
                if (interval.isBounded())
                    length += pCurve->lengthBetween(interval.lowerBound(), interval.upperBound());
            }
            p = file.nextEdge(pFirst, p);
            if (p == pFirst) break;
        }
    }
    catch (...)
    {
        // An edge whose curve cannot be made adds nothing.
    }
    return eOk;
}

const ACIS::Face* WzModelerGeometryImpl::singleFace() const
{
    if (!m_pModel) return nullptr;
    const ACIS::Face* pFound = nullptr;
    for (std::size_t i = 0; i < m_pModel->recordCount(); ++i)
        if (const auto* pFace = dynamic_cast<const ACIS::Face*>(m_pModel->recordAt(std::int32_t(i))))
        {
            // A second face settles the answer, so null means either no face or more than one. The
            // NURBS queries below turn that null into eInvalidInput.
            if (pFound) return nullptr;
            pFound = pFace;
        }
    return pFound;
}

namespace
{
// The selector picks the quantity: 0 and 1 are control points in U and V, 2 and 3 knots, 4 and 5
// degrees, 6 and 7 the closed flags. The value passes through a local, so out keeps its old
// content when the face refuses the question.
WzResult nurbsCountOf(const ACIS::Face* pFace, std::int32_t which, std::int32_t& out)
{
    if (!pFace) return eInvalidInput;
    std::int32_t value = 0;
    if (pFace->nurbsCount(which, value) != 0) return eInvalidInput;
    out = value;
    return eOk;
}

WzResult nurbsFlagOf(const ACIS::Face* pFace, std::int32_t which, bool& out)
{
    std::int32_t value = 0;
    const WzResult result = nurbsCountOf(pFace, which, value);
    if (result == eOk) out = value != 0;
    return result;
}

// One query yields both the flag and the period, and each caller passes null for the half it does
// not want. Neither output is written unless the query succeeds.
WzResult nurbsPeriodOf(const ACIS::Face* pFace, bool inU, bool* pPeriodic, double* pPeriod)
{
    if (!pFace) return eInvalidInput;
    bool periodic = false;
    double period = 0;
    if (pFace->nurbsPeriod(periodic, period, inU) != 0) return eInvalidInput;
    if (pPeriodic) *pPeriodic = periodic;
    if (pPeriod) *pPeriod = period;
    return eOk;
}
} // namespace

WzResult WzModelerGeometryImpl::numControlPointsInU(std::int32_t& count) { return nurbsCountOf(singleFace(), 0, count); }
WzResult WzModelerGeometryImpl::numControlPointsInV(std::int32_t& count) { return nurbsCountOf(singleFace(), 1, count); }
WzResult WzModelerGeometryImpl::numKnotsInU(std::int32_t& count) { return nurbsCountOf(singleFace(), 2, count); }
WzResult WzModelerGeometryImpl::numKnotsInV(std::int32_t& count) { return nurbsCountOf(singleFace(), 3, count); }
WzResult WzModelerGeometryImpl::degreeInU(std::int32_t& degree) { return nurbsCountOf(singleFace(), 4, degree); }
WzResult WzModelerGeometryImpl::degreeInV(std::int32_t& degree) { return nurbsCountOf(singleFace(), 5, degree); }
WzResult WzModelerGeometryImpl::isClosedInU(bool& closed) { return nurbsFlagOf(singleFace(), 6, closed); }
// Each direction answers for itself.
WzResult WzModelerGeometryImpl::isClosedInV(bool& closed) { return nurbsFlagOf(singleFace(), 7, closed); }
WzResult WzModelerGeometryImpl::isPeriodicInU(bool& periodic)
{
    return nurbsPeriodOf(singleFace(), true, &periodic, nullptr);
}
WzResult WzModelerGeometryImpl::isPeriodicInV(bool& periodic)
{
    return nurbsPeriodOf(singleFace(), false, &periodic, nullptr);
}
WzResult WzModelerGeometryImpl::getPeriodInU(double& period) { return nurbsPeriodOf(singleFace(), true, nullptr, &period); }
WzResult WzModelerGeometryImpl::getPeriodInV(double& period)
{
    return nurbsPeriodOf(singleFace(), false, nullptr, &period);
}

WzResult WzModelerGeometryImpl::getUKnots(WzGeKnotVector& knots)
{
    const ACIS::Face* pFace = singleFace();
    return pFace && pFace->nurbsKnots(knots, true) == 0 ? eOk : eInvalidInput;
}

WzResult WzModelerGeometryImpl::getVKnots(WzGeKnotVector& knots)
{
    const ACIS::Face* pFace = singleFace();
    return pFace && pFace->nurbsKnots(knots, false) == 0 ? eOk : eInvalidInput;
}

WzResult WzModelerGeometryImpl::getControlPoints(std::int32_t& countU, std::int32_t& countV,
                                                 WzArray<WzGePoint3d>& points)
{
    const ACIS::Face* pFace = singleFace();
    // The face hands out points and weights together; the weights are discarded here, and
    // getNurbsData is the call that returns them.
    WzArray<double> weights;
    return pFace && pFace->nurbsControlPoints(countU, countV, points, weights) == 0 ? eOk : eInvalidInput;
}

WzResult WzModelerGeometryImpl::getNurbsData(std::int32_t& degreeU, std::int32_t& degreeV, bool& rational,
                                             std::int32_t& countU, std::int32_t& countV, WzArray<WzGePoint3d>& points,
                                             WzArray<double>& weights, WzGeKnotVector& knotsU, WzGeKnotVector& knotsV)
{
    const ACIS::Face* pFace = singleFace();
    return pFace && pFace->nurbsDefinition(degreeU, degreeV, rational, countU, countV, points, weights, knotsU,
                                           knotsV) == 0
               ? eOk
               : eInvalidInput;
}

WzResult WzModelerGeometryImpl::getControlPointAt(std::int32_t uIndex, std::int32_t vIndex, WzGePoint3d& point,
                                                  double& weight)
{
    const ACIS::Face* pFace = singleFace();
    std::int32_t countU = 0, countV = 0;
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    if (!pFace || pFace->nurbsControlPoints(countU, countV, points, weights) != 0) return eInvalidInput;
    // V runs fastest in the point array: with countV = 4, uIndex 2 and vIndex 3 give 3 + 2 * 4 =
    // 11. The 64-bit arithmetic keeps a huge uIndex from overflowing before the range test.
    const std::int64_t at = std::int64_t(vIndex) + std::int64_t(uIndex) * countV;
    // vIndex needs its own limit, because a value too large would land in the next U row: with
    // countV = 4, uIndex 0 and vIndex 5 give position 5, which is really (1, 1). A uIndex too
    // large falls past the end of the points and is caught there. This exception leaves the
    // method, unlike the missing surface above, which returns a code.
    if (uIndex < 0 || vIndex < 0 || vIndex >= countV || at >= std::int64_t(points.length()))
        throw WzError(eInvalidIndex);
    point = points[std::uint32_t(at)];
    weight = std::uint32_t(at) < weights.length() ? weights[std::uint32_t(at)] : 0.0;
    return eOk;
}

void WzModelerGeometryImpl::removeColorAttributes()
{
    // The cache is dropped before the edit, so it is gone even if the removal stops partway with
    // an exception.
    invalidateCache();
    if (!m_pModel) return;
    try
    {
        m_pModel->removeColourAttributes();
    }
    catch (...)
    {
        // A damaged attribute chain stops the removal; what was removed
        // stays removed and the model remains writable.
    }
}

void WzModelerGeometryImpl::removeMaterialAttributes()
{
    invalidateCache();
    if (!m_pModel) return;
    try
    {
        m_pModel->removeMaterialAttributes();
    }
    catch (...)
    {
        // As for the colours.
    }
}

void WzModelerGeometryImpl::removeMapperAttributes()
{
    invalidateCache();
    if (!m_pModel) return;
    try
    {
        m_pModel->removeMaterialMapperAttributes();
    }
    catch (...)
    {
        // As for the colours.
    }
}

WzResult WzModelerGeometryImpl::getSubentPathsAtGsMarker(std::int32_t kind, std::int64_t gsMarker,
                                                         WzDbSubentityPathArray& paths,
                                                         const WzDbObjectIdArray& entityPath)
{
    if (kind < 1 || kind > 3) return eWrongSubentityType;
    // Markers 1 to 3 carry index 0 and multiples of 4 carry kind 0, neither of which names a
    // subentity. The smallest marker accepted is therefore 5, face 1.
    if (gsMarker <= 4 || gsMarker % 4 == 0 || entityPath.isEmpty()) return eInvalidInput;
    try
    {
        WzDbObjectIdArray ids;
        // The ids are reversed, so the first id of entityPath becomes the last of the subentity
        // path, the position initBrEntity opens as the entity. The test compares before it
        // decrements, so the unsigned counter ends cleanly at 0.
        for (std::uint32_t i = entityPath.length(); i-- > 0;) ids.append(entityPath[i]);
        // Undoes subentityMarker: marker 22 has kind 22 % 4 = 2 and index (22 - 2) / 4 = 5, which
        // is edge 5.
        const std::int64_t index = (gsMarker - gsMarker % 4) / 4;
        const std::int64_t markerKind = gsMarker % 4;
        if (markerKind == kind)
        {
            // The path is made from the numbers alone. The index is not looked up in the model, so
            // this branch answers even when no model is held.
            paths.append(WzDbSubentityPath(ids, WzDbSubentityId(kind, index)));
            return eOk;
        }
        // The one conversion between kinds is from an edge marker to the faces that meet at that
        // edge; any other mismatch is refused.
        if (kind != 1 || markerKind != 2) return eWrongSubentityType;
        const auto* pEdge = m_pModel ? static_cast<const ACIS::Edge*>(m_pModel->subentityAt(2, index)) : nullptr;
        if (!pEdge) return eInvalidIndex;
        // Each coedge leads through its loop to a face, so an edge between two faces appends two
        // paths. Repeats are not filtered: a face that uses the edge twice, as along a seam, is
        // appended twice.
        for (const ACIS::Coedge* pCoedge : partnerRing(*pEdge))
        {
            const ACIS::Loop* pLoop = pCoedge->loop();
            if (!pLoop) return eWrongSubentityType;
            const ACIS::Face* pFace = pLoop->face();
            // A face outside the body's faces names none of them.
            if (!pFace || pFace->subentityIndex() <= 0) continue;
            paths.append(WzDbSubentityPath(ids, WzDbSubentityId(1, pFace->subentityIndex())));
        }
        return eOk;
    }
    catch (const std::bad_alloc&)
    {
        return eOutOfMemory;
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}


// The callable fills a fresh model and returns whether it succeeded. Only then does setModel drop
// the caches and delete the old model, so a refusal or an exception from the builder leaves the
// body as it was.
template <class MAKE>
WzResult WzModelerGeometryImpl::replaceModelBy(MAKE make)
{
    try
    {
        auto pModel = std::make_unique<ACIS::File>();
        if (!make(*pModel)) return eInvalidInput;
        setModel(std::move(pModel));
        return eOk;
    }
    catch (const std::bad_alloc&)
    {
        return eOutOfMemory;
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}

WzResult WzModelerGeometryImpl::getGsMarkersAtSubentPath(const WzDbSubentityPath& path,
                                                         WzArray<std::int64_t>& markers)
{
    const WzDbSubentityId& id = path.subentId();
    if (id.type() != 1 && id.type() != 2) return eWrongSubentityType;
    if (!m_pModel) return eInvalidIndex;
    try
    {
        ACIS::ENTITY* pRecord = m_pModel->subentityAt(id.type(), id.index());
        if (!pRecord) return eInvalidIndex;
        // The subentity's own marker comes first, and a face adds those of its edges in loop
        // order: face 3 bounded by edges 5 and 6 gives 13, 22, 26. The list is built locally and
        // replaces the caller's array only at the end, so a failure leaves that array untouched.
        WzArray<std::int64_t> result;
        result.append(subentityMarker(id.index(), id.type()));
        if (id.type() == 1)
            for (ACIS::Loop* pLoop : faceLoops(*static_cast<ACIS::Face*>(pRecord)))
                for (ACIS::Coedge* pCoedge : pLoop->ringCoedges())
                {
                    const ACIS::Edge* pEdge = pCoedge->edge();
                    // An edge without a positive index cannot be named by a marker, so the whole
                    // call fails instead of returning a face with part of its boundary.
                    if (!pEdge || pEdge->subentityIndex() <= 0) return WzResult(eInvalidObjectId);
                    result.append(subentityMarker(pEdge->subentityIndex(), 2));
                }
        markers = result;
        return eOk;
    }
    catch (const std::bad_alloc&)
    {
        return eOutOfMemory;
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}

WzResult WzModelerGeometryImpl::setSubentColor(const WzDbSubentityId& id, const WzCmColor& color)
{
    if (!m_pModel) return eInvalidInput;
    try
    {
        ACIS::ENTITY* pRecord = m_pModel->subentityAt(id.type(), id.index());
        if (!pRecord) return eInvalidInput;
        if (id.type() == 2)
        {
            colourRecord(*m_pModel, static_cast<ACIS::Edge*>(pRecord), color);
            invalidateCache();
            return eOk;
        }
        if (id.type() != 1) return eInvalidInput;
        // A face colour touches many records, so the cache is dropped before the first one
        // changes; an exception halfway then cannot leave the old colours cached.
        invalidateCache();
        auto* pFace = static_cast<ACIS::Face*>(pRecord);
        colourRecord(*m_pModel, pFace, color);
        // The colour is also written to every edge around the face. An edge shared with a
        // neighbouring face therefore shows whichever face was coloured last.
        const std::vector<ACIS::Loop*> loops = faceLoops(*pFace);
        if (loops.empty()) return eInvalidInput;
        for (ACIS::Loop* pLoop : loops)
            for (ACIS::Coedge* pCoedge : pLoop->ringCoedges())
                if (ACIS::Edge* pEdge = pCoedge->edge()) colourRecord(*m_pModel, pEdge, color);
        return eOk;
    }
    catch (const std::bad_alloc&)
    {
        return eOutOfMemory;
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}

WzResult WzModelerGeometryImpl::getSubentColor(const WzDbSubentityId& id, WzCmColor& color)
{
    if (!m_pModel || (id.type() != 1 && id.type() != 2)) return eInvalidInput;
    try
    {
        // The cast yields null both for an index that finds no record and for a record that cannot
        // carry colour, so one test covers the two.
        auto* pRecord = dynamic_cast<ACIS::ColoredEntity*>(m_pModel->subentityAt(id.type(), id.index()));
        if (!pRecord) return eInvalidInput;
        std::int32_t trueColor = 0;
        std::uint16_t index = 0;
        // The packed value wins over the index when both are attached, which is how colourRecord
        // leaves them.
        if (pRecord->attachedTrueColor(trueColor))
        {
            color.setRawColor(std::uint32_t(trueColor));
            return eOk;
        }
        // An index above 256 is treated as no colour at all: the call falls through to
        // eNotApplicable and color keeps its value.
        if (pRecord->attachedColorIndex(index) && index <= 256)
        {
            color.setColorIndex(index);
            return eOk;
        }
        return eNotApplicable;
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}

WzResult WzModelerGeometryImpl::setSubentMaterial(const WzDbSubentityId& id, const WzDbObjectId& material)
{
    if (!m_pModel || id.type() != 1 || id.index() < 1) return eInvalidInput;
    try
    {
        invalidateCache();
        // The model keeps the material as its database handle value, not as an object id, and
        // getSubentMaterial returns that same number.
        return m_pModel->setSubentityMaterial(id.type(), id.index(), material.handleRef().value()) ? eOk
                                                                                                   : eDeletedEntry;
    }
    catch (...)
    {
        return eDeletedEntry;
    }
}

WzResult WzModelerGeometryImpl::getSubentMaterial(const WzDbSubentityId& id, std::uint64_t& materialHandle)
{
    if (!m_pModel) return eInvalidInput;
    try
    {
        if (id.type() != 1) return eInvalidInput;
        const auto* pFace = static_cast<const ACIS::Face*>(m_pModel->subentityAt(1, id.index()));
        // The codes separate the cases: eOutOfRange means there is no such face, eKeyNotFound that
        // the face has no material. materialHandle is written only on success.
        if (!pFace) return eOutOfRange;
        std::uint64_t handle = 0;
        if (!pFace->materialReference(handle)) return eKeyNotFound;
        materialHandle = handle;
        return eOk;
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}

WzResult WzModelerGeometryImpl::setSubentMaterialMapper(const WzDbSubentityId& id, const WzGeMatrix3d& transform,
                                                        std::uint8_t projection, std::uint8_t tiling,
                                                        std::uint8_t autoTransform)
{
    if (!m_pModel || id.type() != 1 || id.index() < 1) return eInvalidInput;
    try
    {
        invalidateCache();
        return m_pModel->setSubentityMaterialMapper(id.type(), id.index(), transform, projection, tiling,
                                                    autoTransform)
                   ? eOk
                   : eDeletedEntry;
    }
    catch (...)
    {
        return eDeletedEntry;
    }
}

WzResult WzModelerGeometryImpl::getSubentMaterialMapper(const WzDbSubentityId& id, WzGeMatrix3d& transform,
                                                        std::uint8_t& projection, std::uint8_t& tiling,
                                                        std::uint8_t& autoTransform)
{
    if (!m_pModel) return eInvalidInput;
    try
    {
        const auto* pFace = id.type() == 1 ? static_cast<const ACIS::Face*>(m_pModel->subentityAt(1, id.index()))
                                           : nullptr;
        // A missing face, a face without a mapper and an exception share the answer eDeletedEntry;
        // eInvalidInput is kept for a body without a model.
        if (!pFace) return eDeletedEntry;
        return pFace->materialMapper(transform, projection, tiling, autoTransform) ? eOk : eDeletedEntry;
    }
    catch (...)
    {
        return eDeletedEntry;
    }
}

WzResult WzModelerGeometryImpl::setFacesDoubleSided(bool doubleSided)
{
    if (!m_pModel) return eGeneralModelingFailure;
    m_pModel->setAllFacesSided(doubleSided);
    return eOk;
}

WzResult WzModelerGeometryImpl::setColor(const WzCmColor& color)
{
    if (!m_pModel) return eInvalidInput;
    try
    {
        invalidateCache();
        applyModelColor(*m_pModel, color, true);
        return eOk;
    }
    catch (const std::bad_alloc&)
    {
        return eOutOfMemory;
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}

WzResult WzModelerGeometryImpl::setMaterial(const WzDbObjectId& material)
{
    if (!m_pModel) return eInvalidInput;
    // A null material counts as nothing to do, so materials already on the faces stay;
    // removeMaterialAttributes is the call that takes them off.
    if (material.isNull()) return eOk;
    try
    {
        invalidateCache();
        m_pModel->setFacesMaterial(material.handleRef().value(), true);
        return eOk;
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}

WzResult WzModelerGeometryImpl::setMaterialResolver(void* pResolver)
{
    // The pointer is only stored and handed back by materialResolver(). The body does not own or
    // delete it, so its lifetime is the caller's concern.
    m_pMaterialResolver = pResolver;
    return eOk;
}

WzResult WzModelerGeometryImpl::setMaterialMapper(const WzGeMatrix3d& transform, std::uint8_t projection,
                                                  std::uint8_t tiling, std::uint8_t autoTransform)
{
    if (!m_pModel) return eInvalidInput;
    try
    {
        invalidateCache();
        m_pModel->setFacesMaterialMapper(transform, projection, tiling, autoTransform, true);
        return eOk;
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}

WzResult WzModelerGeometryImpl::addHistoryAttributes(std::int32_t historyId)
{
    if (!m_pModel) return eInvalidInput;
    try
    {
        m_pModel->addHistoryAttributes(historyId);
        return eOk;
    }
    catch (...)
    {
        return eGeneralModelingFailure;
    }
}

void WzModelerGeometryImpl::invalidateCache()
{
    // The handle points into the model's records, so it is emptied and marked as unattached; it
    // has to be pointed at the model again before the renderer can draw from it. The model itself
    // is not changed here.
    m_brep = WzBrBrep();
    m_brepAttached = false;
    // Switching caching off with discard and then on again empties the cache while leaving the
    // setting as it was. A renderer with caching off is left alone, so invalidating never turns
    // caching on.
    if (m_pRenderer && m_pRenderer->isCachingEnabled())
    {
        m_pRenderer->disableCaching(true);
        m_pRenderer->enableCaching();
    }
}

WzResult WzModelerGeometryImpl::createBox(double xLength, double yLength, double zLength)
{
    // Capturing by reference is sound because replaceModelBy calls the lambda before it returns,
    // while the parameters are still alive. The other primitives below rely on the same thing, so
    // the callable must not be stored for later.
    return replaceModelBy([&](ACIS::File& f) { return ACIS::makeBox(f, xLength, yLength, zLength); });
}

WzResult WzModelerGeometryImpl::createFrustum(double height, double xRadius, double yRadius, double topXRadius)
{
    return replaceModelBy([&](ACIS::File& f) { return ACIS::makeFrustum(f, height, xRadius, yRadius, topXRadius); });
}

WzResult WzModelerGeometryImpl::createSphere(double radius)
{
    return replaceModelBy([&](ACIS::File& f) { return ACIS::makeSphere(f, radius); });
}

WzResult WzModelerGeometryImpl::createTorus(double majorRadius, double minorRadius)
{
    return replaceModelBy([&](ACIS::File& f) { return ACIS::makeTorus(f, majorRadius, minorRadius); });
}

WzResult WzModelerGeometryImpl::createWedge(double xLength, double yLength, double zLength)
{
    return replaceModelBy([&](ACIS::File& f) { return ACIS::makeWedge(f, xLength, yLength, zLength); });
}
