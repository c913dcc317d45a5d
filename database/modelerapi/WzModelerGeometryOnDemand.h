#pragma once
// The holder a modeler-geometry entity keeps in place of its body until the
// body is needed: it keeps the model's bytes as the dummy does (a SAT model
// is never parsed when read) and makes the real body through the modeler's
// creator on the first operation that needs one. The real body then takes
// the holder's place in its owner's slot, so that later calls reach it
// directly, and the call goes on to it. While no body can be made every
// operation answers what the dummy answers and the bytes stay as read.
//
// A body is made only when the creator reads the kept bytes: a failed read
// leaves the holder (and its bytes) in the slot and is reported once, and
// the holder does not try again. A holder stores the body it made in the
// slot once, is then detached from it, and hands every later call to that
// same body: a caller still holding the holder reaches the entity's body
// rather than a copy made again from the bytes.
//
// Every operation of WzModelerGeometry is forwarded here but the read, the
// write, the material question (answered from the bytes) and clear (3): an
// operation added to the interface needs its forwarding line here too.
// A model of several bodies makes no one body: its bytes stay whole (the
// bodies after the first would be lost when it is written back).

#include "database/modelerapi/WzDummyModelerGeometry.h"
#include "runtime/values/WzDbObjectId.h"

class WzModelerGeometryOnDemand : public WzDummyModelerGeometry
{
    WZ_RX_DECLARE_MEMBERS(WzModelerGeometryOnDemand)

public:
    static WzRxObjectPtr pseudoConstructor();
    // A holder through the registered class, bound to the owner's slot,
    // with the read flag set: WzError 255 when the class is not registered,
    // WzError_NotThatKindOfClass when the class makes something else. The
    // id, when given, names the owner in the report of a failed read.
    static WzSmartPtr<WzModelerGeometryOnDemand> create(WzModelerGeometryPtr* pOwnerSlot,
                                                        const WzDbObjectId& ownerId = WzDbObjectId());

    // As the dummy; a SAB model without its end marker is read from the
    // stream by a new body instead, which takes the slot when that read
    // succeeds (WzError 83 when it does not, or without the modeler).
    WzResult readModel(WzStreamBuf* pStream, std::uint32_t* pVersion, bool standardLayout) override;
    // The kept bytes when the request fits them (same flag as the read, the
    // form and the version each 0 or the kept one); otherwise the real body
    // writes, or the dummy (42) without one.
    WzResult writeModel(WzStreamBuf* pStream, std::uint32_t format, bool standardLayout) override;
    // Makes the real body (the owner then holds it) and drops it.
    void forceLoad();
    // The real body, stored in the owner's slot when first made; null when
    // none can be made.
    WzModelerGeometryPtr materialize();
    // The bytes the holder stands for as its owner keeps them: the real body
    // is read from them rather than from the kept copy (which holds nothing
    // of a stream shorter than a model's header).
    void setSource(const WzStreamBufPtr& pSource) { m_pSource = pSource; }
    // The owner lets the holder go: a body made later is not stored, and
    // nothing is reported or locked for the owner (its database may go
    // before the holder).
    void detachFromOwner() noexcept
    {
        m_pOwnerSlot = nullptr;
        m_ownerId = WzDbObjectId();
    }
    // Whether the creator failed to read the kept bytes.
    bool readFailed() const noexcept { return m_readFailed; }

    bool getTransformation(WzGeMatrix3d& xform) override;
    void transformBy(const WzGeMatrix3d& xform) override;
    std::int32_t bodyKind() override;
    bool hasTrueColorAttributes() override;
    bool setUnitsScale(double scale) override;
    bool getUnitsScale(double& scale) override;
    WzResult getPlane(WzGePlane& plane) override;
    WzResult edgesLength(double& length) override;
    void removeColorAttributes() override;
    void removeMaterialAttributes() override;
    void removeMapperAttributes() override;
    WzResult getSubentPathsAtGsMarker(std::int32_t kind, std::int64_t gsMarker, WzDbSubentityPathArray& paths,
                                      const WzDbObjectIdArray& entityPath) override;
    WzResult getGsMarkersAtSubentPath(const WzDbSubentityPath& path, WzArray<std::int64_t>& markers) override;
    WzResult setSubentColor(const WzDbSubentityId& id, const WzCmColor& color) override;
    WzResult getSubentColor(const WzDbSubentityId& id, WzCmColor& color) override;
    WzResult setSubentMaterial(const WzDbSubentityId& id, const WzDbObjectId& material) override;
    WzResult getSubentMaterial(const WzDbSubentityId& id, std::uint64_t& materialHandle) override;
    WzResult setSubentMaterialMapper(const WzDbSubentityId& id, const WzGeMatrix3d& transform,
                                     std::uint8_t projection, std::uint8_t tiling,
                                     std::uint8_t autoTransform) override;
    WzResult getSubentMaterialMapper(const WzDbSubentityId& id, WzGeMatrix3d& transform, std::uint8_t& projection,
                                     std::uint8_t& tiling, std::uint8_t& autoTransform) override;
    WzResult setFacesDoubleSided(bool doubleSided) override;
    WzResult setColor(const WzCmColor& color) override;
    WzResult setMaterial(const WzDbObjectId& material) override;
    WzResult setMaterialResolver(void* pResolver) override;
    WzResult setMaterialMapper(const WzGeMatrix3d& transform, std::uint8_t projection, std::uint8_t tiling,
                               std::uint8_t autoTransform) override;
    WzResult setMaterialMapper(const WzMaterialMapping& mapping) override;
    void invalidateCache() override;
    // The other side, when a holder too, is made real first.
    WzResult booleanOper(int kind, WzModelerGeometry* pOther) override;
    WzResult getExtents(WzGeExtents3d& extents) override;
    // A tool or sheet that is a holder is made real first.
    WzResult booleanPieces(int kind, WzModelerGeometry* pTool, std::vector<WzModelerGeometryPtr>& pieces) override;
    WzResult sliceBySheet(WzModelerGeometry* pSheet, WzModelerGeometryPtr& first, WzModelerGeometryPtr& second) override;
    WzResult rayTest(const WzGePoint3d& origin, const WzGeVector3d& direction, double tolerance, bool& hit) override;
    WzResult explodePieces(std::vector<WzModelerGeometryPtr>& pieces) override;
    WzResult buildSectionGeometry(WzSectionGeometryRequest& request, const WzDbEntity* pEntity, bool* pSide) override;
    bool setFacetResolution(double facetRes) override;
    // Without a body nothing is drawn (true, as a body that does not draw).
    bool draw(WzGiCommonDraw* pDraw, std::uint32_t drawFlags, const std::int32_t* pCounts) override;
    bool drawSilhouettes(WzGiViewportDraw* pDraw) override;
    void enableRenderCache() override;
    void disableRenderCache(bool discard) override;
    bool isRenderCacheEnabled() override;
    bool explode(WzArray<WzRxObjectPtr>& entities) override;
    WzResult copySubentity(const WzDbSubentityId& id, WzSmartPtr<WzDbEntity>& pEntity) override;
    bool getEdgeCurves(WzArray<WzSharedPtr<WzGeCurve3d>>& curves) override;
    // The mesh's body is made on a scratch body of the modeler: the kept
    // model is not the operation's.
    WzResult createFromSubDMesh(const WzArray<WzGePoint3d>& vertices, const WzArray<std::int32_t>& edges,
                                const WzArray<std::int32_t>& faces, const WzArray<std::uint32_t>& faceColors,
                                const WzArray<WzDbObjectId>& faceMaterials, const WzArray<std::int32_t>& colorFaces,
                                const WzArray<std::int32_t>& materialFaces, WzDbEntity* pTarget) override;
    WzResult createBox(double x, double y, double z) override;
    WzResult createFrustum(double height, double xRadius, double yRadius, double topXRadius) override;
    WzResult createSphere(double radius) override;
    WzResult createTorus(double majorRadius, double minorRadius) override;
    WzResult createWedge(double x, double y, double z) override;

protected:
    WzModelerGeometryOnDemand() = default;

private:
    template <class R, class Call>
    R forward(R noBody, Call&& call);
    template <class Call>
    void forwardVoid(Call&& call);
    void reportReadFailure();
    void storeInOwner(const WzModelerGeometryPtr& pBody);

    WzModelerGeometryPtr* m_pOwnerSlot = nullptr;
    // The body made (also stored in the slot).
    WzModelerGeometryPtr m_pMade;
    WzStreamBufPtr m_pSource;
    WzDbObjectId m_ownerId;
    bool m_readFlag = false;
    bool m_readFailed = false;
    bool m_severalBodies = false;
};
