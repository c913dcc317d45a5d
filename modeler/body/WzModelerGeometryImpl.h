#pragma once
// The modeler body: the in-memory form of an entity's model. It owns one
// ACIS model (or none) and reads and writes it through the model file. Its
// faces, edges and vertices are named outside by subentity paths and
// graphics markers (4 x index + kind), indexes being positions in the
// model's subentity lists; the renderer it owns draws the model.

#include <memory>

#include "database/modelerapi/WzModelerGeometry.h"
#include "geometry/base/WzGePoint3d.h"
#include "modeler/brep/WzBrBrep.h"

namespace ACIS
{
class Face;
class File;
}

class WzBrepRendererImpl;
class WzGeKnotVector;
class WzRxModule;

class WzModelerGeometryImpl : public WzModelerGeometry
{
    WZ_RX_DECLARE_MEMBERS(WzModelerGeometryImpl)

public:
    WzModelerGeometryImpl();
    ~WzModelerGeometryImpl() override;

    WzModelerGeometryImpl(const WzModelerGeometryImpl&) = delete;
    WzModelerGeometryImpl& operator=(const WzModelerGeometryImpl&) = delete;

    // Null stream: the stored model's format word into pVersion (0 without
    // pVersion; 144 without a model). Else reads one body's model: 5 when
    // the stream holds none or a second body (the old model stays), 144 on
    // any other failure.
    WzResult readModel(WzStreamBuf* pStream, std::uint32_t* pVersion, bool standardLayout) override;
    // No model: 0 and nothing written; any failure 144.
    WzResult writeModel(WzStreamBuf* pStream, std::uint32_t format, bool standardLayout) override;

    // Primitive solids centred on the origin, axis along z. The new model
    // replaces the old one only when it reads back into a body: else 5 and
    // the old model stays (144 on any other failure).
    WzResult createBox(double xLength, double yLength, double zLength) override;
    WzResult createFrustum(double height, double xRadius, double yRadius, double topXRadius) override;
    WzResult createSphere(double radius) override;
    WzResult createTorus(double majorRadius, double minorRadius) override;
    WzResult createWedge(double xLength, double yLength, double zLength) override;

    // Takes the model (null allowed), deleting the one held.
    void setModel(std::unique_ptr<ACIS::File> pModel);
    ACIS::File* model() const noexcept { return m_pModel.get(); }
    // Gives the model up (null without one); the body is left empty.
    std::unique_ptr<ACIS::File> takeModel();
    bool isNull() const noexcept { return !m_pModel; }
    // No model, or a model without a body record.
    bool isEmpty() const;

    // Points the handle at the model's body (at nothing without one); true.
    bool initBrep(WzBrBrep& brep) const;
    // Points a brep, face, edge or vertex handle at the path's subentity: 4
    // for another handle, 21 for a path without ids, 189 for a kind that
    // does not fit the handle, 28 for index 0, 5 when the subentity is not
    // there.
    WzResult initBrEntity(WzBrEntity& entity, const WzDbSubentityPath& path) const;

    bool getTransformation(WzGeMatrix3d& xform) override;
    // The first body record takes the matrix; one that is not finite, has a
    // perspective row or would overflow the body's transform leaves the
    // body as it was (the model could not write it back).
    void transformBy(const WzGeMatrix3d& xform) override;
    std::int32_t bodyKind() override;
    std::int32_t hasMaterials() override;
    bool hasTrueColorAttributes() override;
    // Positive scales and exactly -1 are taken.
    bool setUnitsScale(double scale) override;
    bool getUnitsScale(double& scale) override;
    WzResult clear() override;
    // Origin: the start of the first face's first edge in its loop; normal:
    // the plane's, against a reversed face. Transformed by the body's
    // placement. 147 (default plane) without a planar first face, 144 on a
    // failure.
    WzResult getPlane(WzGePlane& plane) override;
    WzResult edgesLength(double& length) override;

    // Questions about a body of one face on a NURBS surface: 5 (outputs
    // untouched) for any other body, or for a face not on a spline surface.
    WzResult numControlPointsInU(std::int32_t& count);
    WzResult numControlPointsInV(std::int32_t& count);
    WzResult numKnotsInU(std::int32_t& count);
    WzResult numKnotsInV(std::int32_t& count);
    WzResult degreeInU(std::int32_t& degree);
    WzResult degreeInV(std::int32_t& degree);
    WzResult isClosedInU(bool& closed);
    WzResult isClosedInV(bool& closed);
    WzResult isPeriodicInU(bool& periodic);
    WzResult isPeriodicInV(bool& periodic);
    WzResult getPeriodInU(double& period);
    WzResult getPeriodInV(double& period);
    WzResult getUKnots(WzGeKnotVector& knots);
    WzResult getVKnots(WzGeKnotVector& knots);
    WzResult getControlPoints(std::int32_t& countU, std::int32_t& countV, WzArray<WzGePoint3d>& points);
    // The weights are handed out too (they are there).
    WzResult getNurbsData(std::int32_t& degreeU, std::int32_t& degreeV, bool& rational, std::int32_t& countU,
                          std::int32_t& countV, WzArray<WzGePoint3d>& points, WzArray<double>& weights,
                          WzGeKnotVector& knotsU, WzGeKnotVector& knotsV);
    // The control point at vIndex + uIndex x countV with its weight (0
    // without weights); WzError 28 past the points.
    WzResult getControlPointAt(std::int32_t uIndex, std::int32_t vIndex, WzGePoint3d& point, double& weight);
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
    // Per-subentity history attributes numbering faces, edges, vertices.
    WzResult addHistoryAttributes(std::int32_t historyId);
    void invalidateCache() override;
    // The boundary and fill of the request's cut pieces with the section's
    // properties; the live cut by the section plane (a plane section of two
    // vertices, or a forced cut) is not made: 3 when the sides are asked
    // for, else nothing but the side flag.
    WzResult buildSectionGeometry(WzSectionGeometryRequest& request, const WzDbEntity* pEntity, bool* pSide) override;
    // Whether the first vertex, else edge sample, else face point off the
    // plane lies on its negative side; false when everything lies on it.
    bool isBodyBehindPlane(const WzGePoint3d& origin, const WzGeVector3d& unitNormal) const;

    // Drawing through the renderer (WzModelerGeometryDraw.cpp). The facet
    // resolution (0.01 to 10) sets the tessellation angle every body shares;
    // a change drops this body's cached tessellation.
    bool setFacetResolution(double facetRes) override;
    // The renderer's caching is switched on at the first draw and stays on.
    // Counts (U, V) reach the renderer V first.
    bool draw(WzGiCommonDraw* pDraw, std::uint32_t drawFlags, const std::int32_t* pCounts) override;
    bool drawSilhouettes(WzGiViewportDraw* pDraw) override;
    void enableRenderCache() override;
    void disableRenderCache(bool discard) override;
    bool isRenderCacheEnabled() override;

    // Conversions into entities (WzModelerGeometryConversions.cpp).
    bool explode(WzArray<WzRxObjectPtr>& entities) override;
    WzResult copySubentity(const WzDbSubentityId& id, WzSmartPtr<WzDbEntity>& pEntity) override;
    bool getEdgeCurves(WzArray<WzSharedPtr<WzGeCurve3d>>& curves) override;
    WzResult createFromSubDMesh(const WzArray<WzGePoint3d>& vertices, const WzArray<std::int32_t>& edges,
                                const WzArray<std::int32_t>& faces, const WzArray<std::uint32_t>& faceColors,
                                const WzArray<WzDbObjectId>& faceMaterials, const WzArray<std::int32_t>& colorFaces,
                                const WzArray<std::int32_t>& materialFaces, WzDbEntity* pTarget) override;

    void* materialResolver() const noexcept { return m_pMaterialResolver; }
    WzBrepRendererImpl* renderer() const noexcept { return m_pRenderer.get(); }

private:
    template <class MAKE>
    WzResult replaceModelBy(MAKE make);
    // Points the brep at the model and hands it to the renderer, once.
    void prepareRenderer();
    // The face of a one-face body, null otherwise.
    const ACIS::Face* singleFace() const;

    std::unique_ptr<ACIS::File> m_pModel;
    void* m_pMaterialResolver = nullptr;
    std::unique_ptr<WzBrepRendererImpl> m_pRenderer;
    // What the renderer draws; pointed at the model when first needed.
    WzBrBrep m_brep;
    bool m_brepAttached = false;
    // Held while the body lives, so the module is not unloaded under it.
    WzRxModule* m_pModule = nullptr;
};
