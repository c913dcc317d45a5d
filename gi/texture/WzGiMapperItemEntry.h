#pragma once
// Turns the vertices of a primitive into texture coordinates (u, v) for one
// material channel: the channel's mapper (projection, tiling, automatic
// transform mode and transform), the chain of transforms from model space
// into mapping space and from mapping coordinates to texture coordinates,
// and the nine projections. Texture coordinates are pairs of doubles.

#include <cstdint>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzMaterialMapping.h"
#include "runtime/objects/WzRxClass.h"

using WzGiMapperRecord = WzGiMapper;

class WzGiMapperItemEntry : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiMapperItemEntry)

    // Projection codes; any other code maps as a box.
    enum Projection : std::int32_t
    {
        kPlanar = 1,
        kBox = 2,
        kCylinder = 3,
        kSphere = 4,
        kNormalPlanar = 50,
        kNormalPlanarFace = 51,
        kUnrolledCylinder = 52,
        kUnrolledCylinderPlanarCaps = 53,
        kUnrolledSphere = 54,
    };
    // Automatic transform modes.
    enum AutoTransform : std::int32_t
    {
        kInheritAutoTransform = 0,
        kNoAutoTransform = 1,
        kObjectExtents = 2,
        kObjectMatrix = 4,
    };
    // How mapCoords reads its list.
    enum ListKind : std::int32_t
    {
        kShellFaceList = 0,
        kTriangleList = 1,
        kPolygonList = 2,
    };

    virtual const WzGiMapperRecord& mapper() const = 0;
    virtual void setMapperAndObject(const WzGiMapperRecord& mapper, const WzGeMatrix3d& object) = 0;
    virtual void setMapper(const WzGiMapperRecord& mapper) = 0;
    virtual void setMappersAndObject(const WzGiMapperRecord& mapper, const WzGiMapperRecord& materialMapper,
                                     const WzGeMatrix3d& object) = 0;
    // The drawable's mapper over the material's: codes left 0 and the
    // transform come from the material mapper.
    virtual void setMappers(const WzGiMapperRecord& mapper, const WzGiMapperRecord& materialMapper) = 0;
    virtual const WzGeMatrix3d& inputTransform() const = 0;
    virtual void setInputTransform(const WzGeMatrix3d& m) = 0;
    virtual const WzGeMatrix3d& modelTransform() const = 0;
    virtual void setModelTransform(const WzGeMatrix3d& m) = 0;
    virtual const WzGeMatrix3d& objectTransform() const = 0;
    virtual void setObjectTransform(const WzGeMatrix3d& m) = 0;
    // The unit box placed on the extents (a flat axis scales by 1).
    virtual void setObjectExtents(const WzGeExtents3d& extents) = 0;
    virtual void setObjectPoints(std::int32_t count, const WzGePoint3d* pPoints) = 0;
    virtual const WzGeMatrix3d& outputTransform() const = 0;
    virtual void setOutputTransform(const WzGeMatrix3d& m) = 0;
    // Applies the automatic transform mode; due after a change of the mapper,
    // object or model transform.
    virtual void updateTransforms() = 0;
    // One (u, v) pair per vertex at the vertex's own index. Without a list,
    // kind 1 reads the vertices as triangles in threes. eOk; 147 "Degenerate
    // geometry" (nothing written) while a transform of the chain is
    // singular; 28 "Invalid index" (nothing written) for a list that names a
    // vertex outside the count; 5 for a list kind outside 0 to 2 or a
    // negative count.
    virtual WzResult mapCoords(std::int32_t vertexCount, const WzGePoint3d* pVertices, double* pCoords,
                               std::int32_t listSize, const std::int32_t* pList, std::int32_t listKind,
                               const WzGeVector3d* pNormal, const WzGeVector3d* pFaceNormals,
                               const WzGeVector3d* pVertexNormals) = 0;
    // Three points with their face normal into three pairs.
    virtual WzResult mapPoints(const WzGePoint3d* pPoints, const WzGeVector3d& normal, double* pCoords) = 0;
    // The same with the right-hand normal of the three points.
    virtual WzResult mapTriangle(const WzGePoint3d* pPoints, double* pCoords) = 0;
    // Pairs through the mapper's texture transform (v turned over).
    virtual WzResult transformTextureCoords(const double* pCoords, double* pOut, std::int32_t count) = 0;
    virtual bool hasSeparateMappers() const = 0;
    virtual bool fitsObjectExtents() const = 0;
    virtual bool fitsObjectMatrix() const = 0;
    virtual bool needsVertexData() const = 0;
    virtual bool takesInputOrigin() const = 0;
    virtual void setInputOrigin(const WzGePoint3d& origin) = 0;
    virtual void setInputOriginFromPoints(std::int32_t count, const WzGePoint3d* pPoints) = 0;
};
using WzGiMapperItemEntryPtr = WzSmartPtr<WzGiMapperItemEntry>;

WzRxObjectPtr wzGiCreateMapperItemEntry();
