#pragma once
// Classes through which the database reaches the solid modeler: the geometry
// of a solid, the service that creates it, and the protocol extension that
// hands out that service. The modeler registers its implementations against
// them; the database declares and registers the classes only (no creation
// function).

#include <cstdint>
#include <vector>

#include "runtime/objects/WzRxClass.h"

class WzStreamBuf;
class WzCmEntityColor;
class WzDbObjectId;
class WzMaterialMapping;

class WzModelerGeometry : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzModelerGeometry)

public:
    // Writes the body's model at the stream's position. The low 24 bits of
    // the format word are the version (0: the model's own), 0x1000000 asks
    // for SAT text and 0x2000000 for SAB binary; 0 alone is SAT of the
    // model's version.
    virtual WzResult writeModel(WzStreamBuf* pStream, std::uint32_t format, bool standardLayout) = 0;

    // What a boolean of two entities gives their bodies first: the entity's
    // colour, material and mapping on every face. A body that keeps no
    // attributes answers 3.
    virtual WzResult setColor(const WzCmEntityColor& color);
    virtual WzResult setMaterial(const WzDbObjectId& materialId);
    virtual WzResult setMaterialMapper(const WzMaterialMapping& mapping);
    // Kind 0 union, 1 intersection, 2 subtraction: this body keeps the
    // result, the other is used up. A body that cannot combine answers 3 and
    // leaves both as they were.
    virtual WzResult booleanOper(int kind, WzModelerGeometry* pOther);
    // Whether a face carries a material; a body that keeps no attributes
    // has none.
    virtual bool hasMaterials();
    // The material key (the material's handle) of face faceIndex, counted
    // from 1: 26 when the face has no material, 145 past the last face, 3
    // from a body that keeps no attributes.
    virtual WzResult getSubentMaterial(std::uint32_t faceIndex, std::uint64_t& materialKey);
    virtual WzResult setSubentMaterial(std::uint32_t faceIndex, const WzDbObjectId& materialId);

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
    // Writes the bodies as one model in the given format word.
    virtual WzResult writeBodiesToStream(const std::vector<WzModelerGeometryPtr>& bodies, WzStreamBuf* pStream,
                                         std::uint32_t format, bool standardLayout) = 0;
    // A new empty body.
    virtual WzModelerGeometryPtr newModelerBody() = 0;

protected:
    WzModelerGeometryCreator() = default;
};

class WzModelerGeometryCreatorPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzModelerGeometryCreatorPE)

protected:
    WzModelerGeometryCreatorPE() = default;
};
