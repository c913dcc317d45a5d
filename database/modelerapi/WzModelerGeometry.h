#pragma once
// Classes through which the database reaches the solid modeler: the geometry
// of a solid, the service that creates it, and the protocol extension that
// hands out that service. The modeler registers its implementations against
// them; the database declares and registers the classes only (no creation
// function).

#include <cstdint>
#include <vector>

#include "database/objectmodel/WzDbSubentityPath.h"
#include "runtime/errors/WzResultCodes.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxClass.h"

class WzCmColor;
class WzDbEntity;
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
    // Stored for the renderer, which resolves materials while drawing.
    virtual WzResult setMaterialResolver(void* /*pResolver*/) { return eNotImplementedYet; }
    virtual WzResult setMaterialMapper(const WzGeMatrix3d& /*transform*/, std::uint8_t /*projection*/,
                                       std::uint8_t /*tiling*/, std::uint8_t /*autoTransform*/)
    {
        return eNotImplementedYet;
    }
    // Drops what the renderer cached of the model.
    virtual void invalidateCache() {}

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
    // A new empty body.
    virtual WzModelerGeometryPtr newModelerBody() = 0;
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
