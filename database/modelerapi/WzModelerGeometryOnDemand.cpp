/*
 * Keeps a solid's model as raw bytes until an operation needs a real body, then has the registered
 * creator read one. Operations pass through forward or forwardVoid, which call materialize; that
 * remembers the body in m_pMade and hands it to the owner's slot through storeInOwner, after which
 * the owner no longer points at the holder. A failed read or several bodies are remembered too,
 * until readModel brings new bytes. Since giving up the slot can drop the last reference to the
 * holder, the methods that reach that point first take a reference of their own.
 */
#include "database/modelerapi/WzModelerGeometryOnDemand.h"

#include <vector>

#include "database/modelerapi/WzModelerServices.h"
#include "database/objectmodel/WzLockPool.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "gi/WzMaterialMapping.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"

WZ_DB_DEFINE_MEMBERS(WzModelerGeometryOnDemand, WzDummyModelerGeometry, WzModelerGeometryOnDemand)
WZ_DB_DEFINE_CREATOR(WzModelerGeometryOnDemand, &WzModelerGeometryOnDemand::pseudoConstructor)

WzRxObjectPtr WzModelerGeometryOnDemand::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzModelerGeometryOnDemand>::createObject().get());
}

// Ties a new holder to its owner. The slot is kept as a raw address, so the owner's pointer must
// stay where it is until the body has been stored; a null slot is allowed, and the body is then
// only remembered in the holder. The id serves for locking and for the failure warning.
WzSmartPtr<WzModelerGeometryOnDemand> WzModelerGeometryOnDemand::create(WzModelerGeometryPtr* pOwnerSlot,
                                                                        const WzDbObjectId& ownerId)
{
    WzSmartPtr<WzModelerGeometryOnDemand> pHolder = createInstance<WzModelerGeometryOnDemand>();
    if (!pHolder) rxThrowNotInitialized();
    pHolder->m_pOwnerSlot = pOwnerSlot;
    pHolder->m_ownerId = ownerId;
    // Until readModel says otherwise the bytes count as standard layout; the flag is passed to the
    // creator and also decides in writeModel whether the kept bytes fit.
    pHolder->m_readFlag = true;
    return pHolder;
}

// The warning goes to the host services of the owner's database and names the owner. Without a
// database or services the failure stays silent and shows only in the answers of the operations.
// It needs m_ownerId, which storeInOwner clears.
void WzModelerGeometryOnDemand::reportReadFailure()
{
    WzDbDatabase* pDb = m_ownerId.database();
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        pServices->warning(eGeneralModelingFailure, m_ownerId.stub());
}

// The slot's address is copied and the members are cleared before the slot is assigned, because
// that assignment may destroy this holder. It must stay the last statement: no member may be
// touched after it.
void WzModelerGeometryOnDemand::storeInOwner(const WzModelerGeometryPtr& pBody)
{
    m_pMade = pBody;
    WzModelerGeometryPtr* pSlot = m_pOwnerSlot;
    // The holder leaves the slot: from here on it answers through the body
    // alone.
    m_pOwnerSlot = nullptr;
    m_ownerId = WzDbObjectId();
    if (pSlot) *pSlot = pBody;
}

// Returns the real body, or null when there is none to give. A body already made and a remembered
// failure are answered without reading. The caller needs its own reference to the holder if it
// uses the holder afterwards, since a successful first call may release the one in the slot.
WzModelerGeometryPtr WzModelerGeometryOnDemand::materialize()
{
    // The owner's lock: views drawing the entity from several threads make
    // one body, and the slot changes under the lock its readers take.
    WzLockPool::Guard guard;
    // A holder without an owner, or whose owner is in no database, goes on without a lock.
    if (!m_ownerId.isNull())
        if (WzDbDatabase* pDb = m_ownerId.database()) WzLockPool::lockObject(guard, m_ownerId.stub(), pDb);
    // Releases the lock on every way out, exceptions included. It is declared before the creator
    // and the bodies, so these locals are destroyed while the lock is still held.
    struct Unlock
    {
        WzLockPool::Guard& guard;
        ~Unlock() { WzLockPool::unlockObject(guard); }
    } unlock{guard};
    // A thread that waited for the lock finds here the body made meanwhile and does not read the
    // bytes a second time.
    if (m_pMade) return m_pMade;
    // The same bytes would fail the same way again.
    if (m_readFailed || m_severalBodies) return WzModelerGeometryPtr();
    const WzSmartPtr<WzModelerGeometryCreator> pCreator = modelerGeometryCreator();
    // A missing creator is not remembered as a failure, so the next call tries again and succeeds
    // once a modeler is registered.
    if (!pCreator) return WzModelerGeometryPtr();
    std::vector<WzModelerGeometryPtr> bodies;
    // A source stream, when there is one, goes before the kept bytes.
    WzStreamBuf* pBytes = m_pSource ? m_pSource.get() : m_pModelData.get();
    pBytes->rewind();
    WzResult read = eGeneralModelingFailure;
    // Only WzError counts as a read failure. Another exception passes to the caller with
    // m_readFailed still false, so a later call reads again.
    try
    {
        read = pCreator->readBodiesFromStream(bodies, pBytes, m_readFlag);
    }
    catch (const WzError&)
    {
        // Counted as the read failure below; the bytes are untouched.
        read = eGeneralModelingFailure;
    }
    // Rewound after success and failure alike, because the holder may go on serving these bytes,
    // for example in writeModel.
    pBytes->rewind();
    // A holder or dummy handed back is no body: it would be asked for its
    // body again on every call.
    if (read != eOk || bodies.empty() || !bodies.front() ||
        dynamic_cast<WzDummyModelerGeometry*>(bodies.front().get()))
    {
        // Set before the warning goes out. Later calls stop at the check above, so the host is
        // warned once for the same bytes.
        m_readFailed = true;
        reportReadFailure();
        return WzModelerGeometryPtr();
    }
    // No one body stands for several: the holder keeps answering for the
    // bytes, whole.
    if (bodies.size() > 1)
    {
        // This is no failure and gives no warning. With bytes holding three bodies, bodyKind
        // answers 0 and draw answers true, while writeModel can still write the bytes in their own
        // form.
        m_severalBodies = true;
        return WzModelerGeometryPtr();
    }
    // Storing the body may release the slot's reference to this holder: the
    // caller holds its own.
    WzModelerGeometryPtr pBody = bodies.front();
    storeInOwner(pBody);
    return pBody;
}

// Makes the body ahead of its first use. The result is dropped, so a caller learns of a failure
// only through the host's warning or a later answer.
void WzModelerGeometryOnDemand::forceLoad()
{
    const WzSmartPtr<WzModelerGeometryOnDemand> keep(this);
    materialize();
}

// Runs call on the real body, or returns noBody when there is none; noBody also fixes the return
// type. The call sites pass what the base class would answer, so a holder without a body behaves
// like a body lacking the operation. The owner's lock covers only the making of the body and is
// released before call runs.
template <class R, class Call>
R WzModelerGeometryOnDemand::forward(R noBody, Call&& call)
{
    // Held until the call returns: the body made takes the slot that held
    // this holder.
    const WzSmartPtr<WzModelerGeometryOnDemand> keep(this);
    const WzModelerGeometryPtr pBody = materialize();
    if (!pBody) return noBody;
    return call(pBody.get());
}

// The variant for operations without a result: with no body the call is skipped, and the caller
// gets no sign of it.
template <class Call>
void WzModelerGeometryOnDemand::forwardVoid(Call&& call)
{
    const WzSmartPtr<WzModelerGeometryOnDemand> keep(this);
    if (const WzModelerGeometryPtr pBody = materialize()) call(pBody.get());
}

// With a stream, resets what was derived from the old bytes and lets the base keep the new ones;
// normally no modeler is involved. A null stream only asks for the format word and leaves the
// holder's state alone.
WzResult WzModelerGeometryOnDemand::readModel(WzStreamBuf* pStream, std::uint32_t* pVersion, bool standardLayout)
{
    if (pStream)
    {
        m_readFlag = standardLayout;
        // New bytes: what was made of (or failed for) the old ones goes.
        m_pMade = WzModelerGeometryPtr();
        m_readFailed = false;
        m_severalBodies = false;
        // When the caller reads from the source itself, the reference stays, so that the stream
        // lives through the read.
        if (m_pSource.get() != pStream) m_pSource = WzStreamBufPtr();
    }
    // Taken before the base read moves the position, so that the modeler can start again at the
    // same byte.
    const std::uint64_t start = pStream ? pStream->position() : 0;
    try
    {
        return WzDummyModelerGeometry::readModel(pStream, pVersion, standardLayout);
    }
    catch (const WzError& e)
    {
        // Only an improperly read object from a real stream goes on to the modeler; other errors
        // reach the caller unchanged.
        if (!pStream || e.code() != eObjectImproperlyRead) throw;
    }
    // A SAB model whose end marker the scan did not find: a modeler may
    // still read it. Its body takes the slot only when it did.
    const WzSmartPtr<WzModelerGeometryOnDemand> keep(this);
    const WzSmartPtr<WzModelerGeometryCreator> pCreator = modelerGeometryCreator();
    const WzModelerGeometryPtr pBody = pCreator ? pCreator->newModelerBody() : WzModelerGeometryPtr();
    // A dummy would run the same end marker scan over the same bytes and fail again, so it is
    // refused like a missing body.
    if (!pBody || dynamic_cast<WzDummyModelerGeometry*>(pBody.get())) throw WzError_DwgObjectImproperlyRead();
    pStream->seek(std::int64_t(start), kSeekFromStart);
    // The new body is only tried here: if it fails, it is dropped and the owner's slot is not
    // changed.
    if (pBody->readModel(pStream, pVersion, standardLayout) != eOk) throw WzError_DwgObjectImproperlyRead();
    storeInOwner(pBody);
    return eOk;
}

// Writes the kept bytes when they already have the requested layout, form and version, which needs
// no modeler. Otherwise the real body does the conversion. A null stream answers eOk with nothing
// written.
WzResult WzModelerGeometryOnDemand::writeModel(WzStreamBuf* pStream, std::uint32_t format, bool standardLayout)
{
    if (!pStream) return eOk;
    // Before a read the word is all ones, which would pass for a form and a version under the
    // masks; it is taken as 0, meaning nothing kept.
    const std::uint32_t kept = m_formatWord == 0xFFFFFFFFu ? 0 : m_formatWord;
    // A zero form or version in the request accepts the kept one. With 0x02005528 kept (SAB,
    // version 21800), a request of 0x02000000 fits, while 0x01000000 asks for SAT and needs the
    // body.
    const bool fits = standardLayout == m_readFlag &&
                      ((format & kFormMask) == 0 || (format & kFormMask) == (kept & kFormMask)) &&
                      ((format & kVersionMask) == 0 || (format & kVersionMask) == (kept & kVersionMask));
    if (fits) return WzDummyModelerGeometry::writeModel(pStream, format, standardLayout);
    const WzSmartPtr<WzModelerGeometryOnDemand> keep(this);
    if (const WzModelerGeometryPtr pBody = materialize()) return pBody->writeModel(pStream, format, standardLayout);
    // With no body to convert, the base decides: in the example above, the request for SAT is
    // answered with 42.
    return WzDummyModelerGeometry::writeModel(pStream, format, standardLayout);
}

// On false without a body, xform keeps the caller's value.
bool WzModelerGeometryOnDemand::getTransformation(WzGeMatrix3d& xform)
{
    return forward(false, [&](WzModelerGeometry* p) { return p->getTransformation(xform); });
}
// The kept bytes cannot be transformed in place, so even a plain move makes the body.
void WzModelerGeometryOnDemand::transformBy(const WzGeMatrix3d& xform)
{
    forwardVoid([&](WzModelerGeometry* p) { p->transformBy(xform); });
}
// 0 also stands for a holder without a body, so it does not tell an empty model from unreadable
// bytes.
std::int32_t WzModelerGeometryOnDemand::bodyKind()
{
    return forward(std::int32_t(0), [&](WzModelerGeometry* p) { return p->bodyKind(); });
}
bool WzModelerGeometryOnDemand::hasTrueColorAttributes()
{
    return forward(false, [&](WzModelerGeometry* p) { return p->hasTrueColorAttributes(); });
}
bool WzModelerGeometryOnDemand::setUnitsScale(double scale)
{
    return forward(false, [&](WzModelerGeometry* p) { return p->setUnitsScale(scale); });
}
bool WzModelerGeometryOnDemand::getUnitsScale(double& scale)
{
    return forward(false, [&](WzModelerGeometry* p) { return p->getUnitsScale(scale); });
}
WzResult WzModelerGeometryOnDemand::getPlane(WzGePlane& plane)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) { return p->getPlane(plane); });
}
// The length is written only by a real body; check the result before using it.
WzResult WzModelerGeometryOnDemand::edgesLength(double& length)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) { return p->edgesLength(length); });
}
void WzModelerGeometryOnDemand::removeColorAttributes()
{
    forwardVoid([](WzModelerGeometry* p) { p->removeColorAttributes(); });
}
void WzModelerGeometryOnDemand::removeMaterialAttributes()
{
    forwardVoid([](WzModelerGeometry* p) { p->removeMaterialAttributes(); });
}
void WzModelerGeometryOnDemand::removeMapperAttributes()
{
    forwardVoid([](WzModelerGeometry* p) { p->removeMapperAttributes(); });
}
// The output arguments are captured by reference and filled directly by the body; the lambda runs
// inside forward and does not outlive them.
WzResult WzModelerGeometryOnDemand::getSubentPathsAtGsMarker(std::int32_t kind, std::int64_t gsMarker,
                                                             WzDbSubentityPathArray& paths,
                                                             const WzDbObjectIdArray& entityPath)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) {
        return p->getSubentPathsAtGsMarker(kind, gsMarker, paths, entityPath);
    });
}
WzResult WzModelerGeometryOnDemand::getGsMarkersAtSubentPath(const WzDbSubentityPath& path,
                                                             WzArray<std::int64_t>& markers)
{
    return forward(WzResult(eNotImplementedYet),
                   [&](WzModelerGeometry* p) { return p->getGsMarkersAtSubentPath(path, markers); });
}
// The first edit puts the body in the owner's slot, so later edits through that slot reach the
// body without passing here.
WzResult WzModelerGeometryOnDemand::setSubentColor(const WzDbSubentityId& id, const WzCmColor& color)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) { return p->setSubentColor(id, color); });
}
WzResult WzModelerGeometryOnDemand::getSubentColor(const WzDbSubentityId& id, WzCmColor& color)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) { return p->getSubentColor(id, color); });
}
WzResult WzModelerGeometryOnDemand::setSubentMaterial(const WzDbSubentityId& id, const WzDbObjectId& material)
{
    return forward(WzResult(eNotImplementedYet),
                   [&](WzModelerGeometry* p) { return p->setSubentMaterial(id, material); });
}
WzResult WzModelerGeometryOnDemand::getSubentMaterial(const WzDbSubentityId& id, std::uint64_t& materialHandle)
{
    return forward(WzResult(eNotImplementedYet),
                   [&](WzModelerGeometry* p) { return p->getSubentMaterial(id, materialHandle); });
}
WzResult WzModelerGeometryOnDemand::setSubentMaterialMapper(const WzDbSubentityId& id, const WzGeMatrix3d& transform,
                                                            std::uint8_t projection, std::uint8_t tiling,
                                                            std::uint8_t autoTransform)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) {
        return p->setSubentMaterialMapper(id, transform, projection, tiling, autoTransform);
    });
}
WzResult WzModelerGeometryOnDemand::getSubentMaterialMapper(const WzDbSubentityId& id, WzGeMatrix3d& transform,
                                                            std::uint8_t& projection, std::uint8_t& tiling,
                                                            std::uint8_t& autoTransform)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) {
        return p->getSubentMaterialMapper(id, transform, projection, tiling, autoTransform);
    });
}
WzResult WzModelerGeometryOnDemand::setFacesDoubleSided(bool doubleSided)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) { return p->setFacesDoubleSided(doubleSided); });
}
WzResult WzModelerGeometryOnDemand::setColor(const WzCmColor& color)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) { return p->setColor(color); });
}
WzResult WzModelerGeometryOnDemand::setMaterial(const WzDbObjectId& material)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) { return p->setMaterial(material); });
}
// The holder does not remember the resolver. If no body can be made, it has to be set again after
// new bytes are read.
WzResult WzModelerGeometryOnDemand::setMaterialResolver(void* pResolver)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) { return p->setMaterialResolver(pResolver); });
}
WzResult WzModelerGeometryOnDemand::setMaterialMapper(const WzGeMatrix3d& transform, std::uint8_t projection,
                                                      std::uint8_t tiling, std::uint8_t autoTransform)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) {
        return p->setMaterialMapper(transform, projection, tiling, autoTransform);
    });
}
WzResult WzModelerGeometryOnDemand::setMaterialMapper(const WzMaterialMapping& mapping)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) { return p->setMaterialMapper(mapping); });
}
// Even this call makes the body when none exists yet, as it takes the same path as the other
// operations.
void WzModelerGeometryOnDemand::invalidateCache()
{
    forwardVoid([](WzModelerGeometry* p) { p->invalidateCache(); });
}
namespace
{
// A holder standing for the other body of an operation is made real first.
WzModelerGeometryPtr onDemandRealBodyOf(WzModelerGeometry* pBody)
{
    // Storing the body may release the last reference to that holder, so pBody is not used again
    // after this call.
    if (auto* pHolder = dynamic_cast<WzModelerGeometryOnDemand*>(pBody)) return pHolder->materialize();
    // A null pBody ends here as a null pointer, which the callers answer with eNotImplementedYet.
    return WzModelerGeometryPtr(pBody);
}
} // namespace

// This body is made first, then the other, and the first lock is released before the second is
// taken, so the two owners' locks are not held together here. If the other gives no body, neither
// model is combined, though this holder has already given up its slot.
WzResult WzModelerGeometryOnDemand::booleanOper(int kind, WzModelerGeometry* pOther)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) {
        const WzModelerGeometryPtr pOtherBody = onDemandRealBodyOf(pOther);
        if (!pOtherBody) return WzResult(eNotImplementedYet);
        return p->booleanOper(kind, pOtherBody.get());
    });
}
WzResult WzModelerGeometryOnDemand::getExtents(WzGeExtents3d& extents)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) { return p->getExtents(extents); });
}
WzResult WzModelerGeometryOnDemand::booleanPieces(int kind, WzModelerGeometry* pTool,
                                                  std::vector<WzModelerGeometryPtr>& pieces)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) {
        // The local reference keeps the tool's body alive until booleanPieces returns, whatever
        // happens to its owner's slot.
        const WzModelerGeometryPtr pRealTool = onDemandRealBodyOf(pTool);
        if (!pRealTool) return WzResult(eNotImplementedYet);
        return p->booleanPieces(kind, pRealTool.get(), pieces);
    });
}
WzResult WzModelerGeometryOnDemand::sliceBySheet(WzModelerGeometry* pSheet, WzModelerGeometryPtr& first,
                                                 WzModelerGeometryPtr& second)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) {
        const WzModelerGeometryPtr pRealSheet = onDemandRealBodyOf(pSheet);
        if (!pRealSheet) return WzResult(eNotImplementedYet);
        return p->sliceBySheet(pRealSheet.get(), first, second);
    });
}
// Without a body hit is left unwritten, so the result has to be checked first.
WzResult WzModelerGeometryOnDemand::rayTest(const WzGePoint3d& origin, const WzGeVector3d& direction, double tolerance,
                                            bool& hit)
{
    return forward(WzResult(eNotImplementedYet),
                   [&](WzModelerGeometry* p) { return p->rayTest(origin, direction, tolerance, hit); });
}
WzResult WzModelerGeometryOnDemand::explodePieces(std::vector<WzModelerGeometryPtr>& pieces)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) { return p->explodePieces(pieces); });
}
WzResult WzModelerGeometryOnDemand::buildSectionGeometry(WzSectionGeometryRequest& request, const WzDbEntity* pEntity,
                                                         bool* pSide)
{
    return forward(WzResult(eNotImplementedYet),
                   [&](WzModelerGeometry* p) { return p->buildSectionGeometry(request, pEntity, pSide); });
}
bool WzModelerGeometryOnDemand::setFacetResolution(double facetRes)
{
    return forward(false, [&](WzModelerGeometry* p) { return p->setFacetResolution(facetRes); });
}
// Without a body the answer is true, as from a body that does not draw: nothing appears and the
// caller sees no error. The first draw may therefore include the whole cost of reading the model.
bool WzModelerGeometryOnDemand::draw(WzGiCommonDraw* pDraw, std::uint32_t drawFlags, const std::int32_t* pCounts)
{
    return forward(true, [&](WzModelerGeometry* p) { return p->draw(pDraw, drawFlags, pCounts); });
}
bool WzModelerGeometryOnDemand::drawSilhouettes(WzGiViewportDraw* pDraw)
{
    return forward(false, [&](WzModelerGeometry* p) { return p->drawSilhouettes(pDraw); });
}
void WzModelerGeometryOnDemand::enableRenderCache()
{
    forwardVoid([](WzModelerGeometry* p) { p->enableRenderCache(); });
}
void WzModelerGeometryOnDemand::disableRenderCache(bool discard)
{
    forwardVoid([&](WzModelerGeometry* p) { p->disableRenderCache(discard); });
}
// A mere query also makes the body; without one the cache counts as off.
bool WzModelerGeometryOnDemand::isRenderCacheEnabled()
{
    return forward(false, [](WzModelerGeometry* p) { return p->isRenderCacheEnabled(); });
}
bool WzModelerGeometryOnDemand::explode(WzArray<WzRxObjectPtr>& entities)
{
    return forward(false, [&](WzModelerGeometry* p) { return p->explode(entities); });
}
WzResult WzModelerGeometryOnDemand::copySubentity(const WzDbSubentityId& id, WzSmartPtr<WzDbEntity>& pEntity)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) { return p->copySubentity(id, pEntity); });
}
bool WzModelerGeometryOnDemand::getEdgeCurves(WzArray<WzSharedPtr<WzGeCurve3d>>& curves)
{
    return forward(false, [&](WzModelerGeometry* p) { return p->getEdgeCurves(curves); });
}
// Does not go through forward: the mesh is built in a fresh scratch body that is released on
// return, and the result goes to pTarget. The holder's own bytes, body and slot stay as they are,
// so it works without a readable model too.
WzResult WzModelerGeometryOnDemand::createFromSubDMesh(
    const WzArray<WzGePoint3d>& vertices, const WzArray<std::int32_t>& edges, const WzArray<std::int32_t>& faces,
    const WzArray<std::uint32_t>& faceColors, const WzArray<WzDbObjectId>& faceMaterials,
    const WzArray<std::int32_t>& colorFaces, const WzArray<std::int32_t>& materialFaces, WzDbEntity* pTarget)
{
    const WzSmartPtr<WzModelerGeometryCreator> pCreator = modelerGeometryCreator();
    const WzModelerGeometryPtr pScratch = pCreator ? pCreator->newModelerBody() : WzModelerGeometryPtr();
    if (!pScratch) return eNotImplementedYet;
    return pScratch->createFromSubDMesh(vertices, edges, faces, faceColors, faceMaterials, colorFaces,
                                        materialFaces, pTarget);
}
// The primitives run on the body made from the kept bytes. A holder whose bytes give no body
// answers eNotImplementedYet and creates nothing.
WzResult WzModelerGeometryOnDemand::createBox(double x, double y, double z)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) { return p->createBox(x, y, z); });
}
WzResult WzModelerGeometryOnDemand::createFrustum(double height, double xRadius, double yRadius, double topXRadius)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) {
        return p->createFrustum(height, xRadius, yRadius, topXRadius);
    });
}
WzResult WzModelerGeometryOnDemand::createSphere(double radius)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) { return p->createSphere(radius); });
}
WzResult WzModelerGeometryOnDemand::createTorus(double majorRadius, double minorRadius)
{
    return forward(WzResult(eNotImplementedYet),
                   [&](WzModelerGeometry* p) { return p->createTorus(majorRadius, minorRadius); });
}
WzResult WzModelerGeometryOnDemand::createWedge(double x, double y, double z)
{
    return forward(WzResult(eNotImplementedYet), [&](WzModelerGeometry* p) { return p->createWedge(x, y, z); });
}
