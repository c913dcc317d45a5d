#pragma once
// Classes through which the database reaches the solid modeler: the geometry
// of a solid, the service that creates it, and the protocol extension that
// hands out that service. The modeler registers its implementations against
// them; the database declares and registers the classes only (no creation
// function).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "database/objectmodel/WzDbSubentityPath.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxClass.h"

class WzCmColor;
class WzDbEntity;
class WzGeCurve3d;
class WzGiCommonDraw;
class WzGiViewportDraw;
class WzDbHandle;
class WzGeMatrix3d;
class WzGePlane;
class WzStreamBuf;
class WzDbObjectId;
class WzMaterialMapping;
class WzGeExtents3d;
class WzGeVector3d;
struct WzSectionGeometryRequest;

class WzModelerGeometry : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzModelerGeometry)

public:
    // Null stream: the held model's format word into pVersion. Otherwise
    // reads one model from the stream's position in place of the held one.
    // A body that cannot read answers 3.
    virtual WzResult readModel(WzStreamBuf* /*pStream*/, std::uint32_t* /*pVersion*/, bool /*standardLayout*/)
    {
        return eNotImplementedYet;
    }
    // Writes the body's model at the stream's position. The low 24 bits of
    // the format word are the version (0: the model's own), 0x1000000 asks
    // for SAT text and 0x2000000 for SAB binary; 0 alone is SAT of the
    // model's version.
    virtual WzResult writeModel(WzStreamBuf* pStream, std::uint32_t format, bool standardLayout) = 0;

    // The operations below are the body's; a body that does not provide one
    // answers 3 (not implemented yet) and does nothing.

    // The body's placement; false when it has none.
    virtual bool getTransformation(WzGeMatrix3d& /*xform*/) { return false; }
    virtual void transformBy(const WzGeMatrix3d& /*xform*/) {}
    // 0 none, 1 a wire body, 2 a solid, 3 a region, 4 a sheet.
    virtual std::int32_t bodyKind() { return 0; }
    // 1 some face has a material, 0 none, 2 no model.
    virtual std::int32_t hasMaterials() { return 2; }
    virtual bool hasTrueColorAttributes() { return false; }
    virtual bool setUnitsScale(double /*scale*/) { return false; }
    virtual bool getUnitsScale(double& /*scale*/) { return false; }
    virtual WzResult clear() { return eNotImplementedYet; }
    // The plane of the first face (of a region); 147 and a default plane
    // when that face is not planar.
    virtual WzResult getPlane(WzGePlane& /*plane*/) { return eNotImplementedYet; }
    // The summed lengths of the edges on bounded curves.
    virtual WzResult edgesLength(double& /*length*/) { return eNotImplementedYet; }
    virtual void removeColorAttributes() {}
    virtual void removeMaterialAttributes() {}
    virtual void removeMapperAttributes() {}

    // Subentities: markers are 4 x index + kind (1 face, 2 edge, 3 vertex).
    virtual WzResult getSubentPathsAtGsMarker(std::int32_t /*kind*/, std::int64_t /*gsMarker*/,
                                              WzDbSubentityPathArray& /*paths*/,
                                              const WzDbObjectIdArray& /*entityPath*/)
    {
        return eNotImplementedYet;
    }
    virtual WzResult getGsMarkersAtSubentPath(const WzDbSubentityPath& /*path*/, WzArray<std::int64_t>& /*markers*/)
    {
        return eNotImplementedYet;
    }
    virtual WzResult setSubentColor(const WzDbSubentityId& /*id*/, const WzCmColor& /*color*/)
    {
        return eNotImplementedYet;
    }
    virtual WzResult getSubentColor(const WzDbSubentityId& /*id*/, WzCmColor& /*color*/) { return eNotImplementedYet; }
    virtual WzResult setSubentMaterial(const WzDbSubentityId& /*id*/, const WzDbObjectId& /*material*/)
    {
        return eNotImplementedYet;
    }
    virtual WzResult getSubentMaterial(const WzDbSubentityId& /*id*/, std::uint64_t& /*materialHandle*/)
    {
        return eNotImplementedYet;
    }
    virtual WzResult setSubentMaterialMapper(const WzDbSubentityId& /*id*/, const WzGeMatrix3d& /*transform*/,
                                             std::uint8_t /*projection*/, std::uint8_t /*tiling*/,
                                             std::uint8_t /*autoTransform*/)
    {
        return eNotImplementedYet;
    }
    virtual WzResult getSubentMaterialMapper(const WzDbSubentityId& /*id*/, WzGeMatrix3d& /*transform*/,
                                             std::uint8_t& /*projection*/, std::uint8_t& /*tiling*/,
                                             std::uint8_t& /*autoTransform*/)
    {
        return eNotImplementedYet;
    }
    virtual WzResult setFacesDoubleSided(bool /*doubleSided*/) { return eNotImplementedYet; }
    // The whole model: faces and edges with a colour of their own keep it;
    // faces with a material or mapping of their own keep theirs.
    virtual WzResult setColor(const WzCmColor& /*color*/) { return eNotImplementedYet; }
    virtual WzResult setMaterial(const WzDbObjectId& /*material*/) { return eNotImplementedYet; }
    // A WzMaterialResolver (or null), stored for the renderer, which
    // resolves face materials through it while drawing.
    virtual WzResult setMaterialResolver(void* /*pResolver*/) { return eNotImplementedYet; }
    virtual WzResult setMaterialMapper(const WzGeMatrix3d& /*transform*/, std::uint8_t /*projection*/,
                                       std::uint8_t /*tiling*/, std::uint8_t /*autoTransform*/)
    {
        return eNotImplementedYet;
    }
    // Drops what the renderer cached of the model.
    virtual void invalidateCache() {}

    // Drawing. A body that does not draw answers true to draw and false to
    // the rest. Draw flags: the first set of 4 shaded faces, 0x10 isolines
    // with the given counts (U then V), 1 isolines of the context's count,
    // 8 edges face by face, 2 edges.
    virtual bool setFacetResolution(double /*facetRes*/) { return false; }
    virtual bool draw(WzGiCommonDraw* /*pDraw*/, std::uint32_t /*drawFlags*/, const std::int32_t* /*pCounts*/)
    {
        return true;
    }
    virtual bool drawSilhouettes(WzGiViewportDraw* /*pDraw*/) { return false; }
    virtual void enableRenderCache() {}
    virtual void disableRenderCache(bool /*discard*/) {}
    virtual bool isRenderCacheEnabled() { return false; }

    // Conversions: the pieces of the body as new entities (faces as regions,
    // surfaces or bodies, curves and points), one subentity copied out, the
    // curves of the edges in b-rep edge order (an edge without a curve gives
    // an empty entry).
    virtual bool explode(WzArray<WzRxObjectPtr>& /*entities*/) { return false; }
    virtual WzResult copySubentity(const WzDbSubentityId& /*id*/, WzSmartPtr<WzDbEntity>& /*pEntity*/)
    {
        return eNotImplementedYet;
    }
    virtual bool getEdgeCurves(WzArray<WzSharedPtr<WzGeCurve3d>>& /*curves*/) { return false; }
    // A faceted body of a subdivision mesh's control mesh (vertices, edges
    // as vertex index pairs, faces as a corner count and the corners' vertex
    // indexes), given to the target, a 3D solid (a closed body) or another
    // modeler entity (a sheet). Per face a packed colour and a material;
    // the faces listed as coloured and as having a material keep theirs.
    // This body is scratch: it is cleared after. WzError 28 for a listed
    // face outside the faces.
    virtual WzResult createFromSubDMesh(const WzArray<WzGePoint3d>& /*vertices*/,
                                        const WzArray<std::int32_t>& /*edges*/,
                                        const WzArray<std::int32_t>& /*faces*/,
                                        const WzArray<std::uint32_t>& /*faceColors*/,
                                        const WzArray<WzDbObjectId>& /*faceMaterials*/,
                                        const WzArray<std::int32_t>& /*colorFaces*/,
                                        const WzArray<std::int32_t>& /*materialFaces*/, WzDbEntity* /*pTarget*/)
    {
        return eNotImplementedYet;
    }

    // Primitive solids centred on the origin, axis along z.
    virtual WzResult createBox(double /*x*/, double /*y*/, double /*z*/) { return eNotImplementedYet; }
    virtual WzResult createFrustum(double /*height*/, double /*xRadius*/, double /*yRadius*/, double /*topXRadius*/)
    {
        return eNotImplementedYet;
    }
    virtual WzResult createSphere(double /*radius*/) { return eNotImplementedYet; }
    virtual WzResult createTorus(double /*majorRadius*/, double /*minorRadius*/) { return eNotImplementedYet; }
    virtual WzResult createWedge(double /*x*/, double /*y*/, double /*z*/) { return eNotImplementedYet; }

    // Kind 0 union, 1 intersection, 2 subtraction: this body keeps the
    // result, the other is used up. A body that cannot combine answers 3 and
    // leaves both as they were.
    virtual WzResult booleanOper(int kind, WzModelerGeometry* pOther);
    // The entity's mapping on every face without a mapping of its own.
    virtual WzResult setMaterialMapper(const WzMaterialMapping& mapping);

    // What a section asks of a body. A body that cannot answers 3 and gives
    // nothing; both bodies stay as they were.
    // The box of the model.
    virtual WzResult getExtents(WzGeExtents3d& extents);
    // The pieces of a Boolean of this body with the tool (kind 1
    // intersection, 2 subtraction of the tool).
    virtual WzResult booleanPieces(int kind, WzModelerGeometry* pTool, std::vector<WzSmartPtr<WzModelerGeometry>>& pieces);
    // The two halves of this body cut by a sheet body.
    virtual WzResult sliceBySheet(WzModelerGeometry* pSheet, WzSmartPtr<WzModelerGeometry>& first,
                                  WzSmartPtr<WzModelerGeometry>& second);
    // Whether a ray from the point along the direction meets the body
    // within the tolerance.
    virtual WzResult rayTest(const WzGePoint3d& origin, const WzGeVector3d& direction, double tolerance, bool& hit);
    // The lumps of the body, one body each.
    virtual WzResult explodePieces(std::vector<WzSmartPtr<WzModelerGeometry>>& pieces);
    // The entities showing the entity that owns this body cut by the
    // request's section: the body's cut by the section plane, the geometry
    // on its sides, and the boundary and fill of the request's cut pieces,
    // each with the section's properties. The side flag, when given, tells
    // whether the body lies behind the plane.
    virtual WzResult buildSectionGeometry(WzSectionGeometryRequest& request, const WzDbEntity* pEntity, bool* pSide);

protected:
    WzModelerGeometry() = default;
};

using WzModelerGeometryPtr = WzSmartPtr<WzModelerGeometry>;

class WzModelerGeometryCreator : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzModelerGeometryCreator)

public:
    // Appends one body per body of every model from the stream's position;
    // 144 when the modeler fails.
    virtual WzResult readBodiesFromStream(std::vector<WzModelerGeometryPtr>& bodies, WzStreamBuf* pStream,
                                          bool standardLayout) = 0;
    // Writes the models of the 3D solids, bodies and regions among the
    // entities as one model in the given format word; other entities are
    // passed by. A creator that cannot answers 3.
    virtual WzResult writeEntitiesToStream(const std::vector<const WzDbEntity*>& /*entities*/, WzStreamBuf* /*pStream*/,
                                           std::uint32_t /*format*/, bool /*standardLayout*/)
    {
        return eNotImplementedYet;
    }
    // Writes the bodies as one model in the given format word.
    virtual WzResult writeBodiesToStream(const std::vector<WzModelerGeometryPtr>& bodies, WzStreamBuf* pStream,
                                         std::uint32_t format, bool standardLayout) = 0;
    // One of the forms writeBodiesInForms writes: where the model goes, in
    // which format word, and what its write answered.
    struct ModelForm
    {
        WzStreamBuf* pStream = nullptr;
        std::uint32_t format = 0;
        WzResult result = eOk;
    };
    // Writes the bodies in each form, each form's stream and result as
    // writeBodiesToStream would leave them. A creator may share what the
    // forms have in common (the bodies' models read back and merged).
    virtual void writeBodiesInForms(const std::vector<WzModelerGeometryPtr>& bodies, ModelForm* pForms,
                                    std::size_t count, bool standardLayout)
    {
        for (std::size_t i = 0; i < count; ++i)
            pForms[i].result = writeBodiesToStream(bodies, pForms[i].pStream, pForms[i].format, standardLayout);
    }
    // A new empty body.
    virtual WzModelerGeometryPtr newModelerBody() = 0;
    // One planar region body per closed loop of the curves, appended to
    // regions; a creator that cannot build regions answers 3.
    virtual WzResult regionsFromCurves(const std::vector<const WzDbEntity*>& /*curves*/,
                                       std::vector<WzModelerGeometryPtr>& /*regions*/)
    {
        return eNotImplementedYet;
    }
    // The cutting tools of sections; a creator that cannot make them
    // answers 3. A sheet swept from the open polyline along the vector:
    virtual WzResult extrudedSheet(const WzArray<WzGePoint3d>& /*polyline*/, const WzGeVector3d& /*sweep*/,
                                   WzModelerGeometryPtr& /*sheet*/)
    {
        return eNotImplementedYet;
    }
    // A solid extruded by the height along the normal of the closed planar
    // outline (its points in order, the last joined to the first):
    virtual WzResult extrudedSolid(const WzArray<WzGePoint3d>& /*outline*/, double /*height*/,
                                   WzModelerGeometryPtr& /*solid*/)
    {
        return eNotImplementedYet;
    }

protected:
    WzModelerGeometryCreator() = default;
};

class WzModelerGeometryCreatorPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzModelerGeometryCreatorPE)

protected:
    WzModelerGeometryCreatorPE() = default;
};
