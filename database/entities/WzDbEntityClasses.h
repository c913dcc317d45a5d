#pragma once
// Entity classes built as one block of interface and implementation. Each has
// its creation function (createObject: a new object with one reference, open
// for write and newly created) and the function its class descriptor creates
// objects with (pseudoConstructor). Their geometry and operations come with
// each class's own code.

#include "database/curves/WzDbCurve.h"
#include "database/dimensions/kinds/WzDbOrdinateDimension.h"

class WzString;
class WzDbFcfImpl;
class WzDbLeaderImpl;
class WzDbMlineImpl;

#define WZ_DB_ONE_BLOCK_MEMBERS(ClassName)                 \
    WZ_RX_DECLARE_MEMBERS(ClassName)                       \
    static WzSmartPtr<ClassName> createObject();           \
    static WzRxObjectPtr pseudoConstructor();              \
                                                           \
protected:                                                 \
    explicit ClassName(ClassName##Impl* pImpl) noexcept;   \
                                                           \
public:

// Feature control frame (tolerance).
class WzDbFcf : public WzDbEntity
{
    WZ_DB_ONE_BLOCK_MEMBERS(WzDbFcf)

    // The entity audit, then the frame's per-object dimension overrides.
    void audit(WzAuditInfo* pAuditInfo) override;
};

class WzDbLeader : public WzDbCurve
{
    WZ_DB_ONE_BLOCK_MEMBERS(WzDbLeader)
};

// Multiline.
class WzDbMline : public WzDbEntity
{
    WZ_DB_ONE_BLOCK_MEMBERS(WzDbMline)

    // The "AcDbMline" fields: scale, justification, base point, normal,
    // flags, element count, the vertices with their segment and miter
    // directions and per element their segment and fill parameters, the
    // style. Counts are checked against the bytes left.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

    int numVertices() const;
    // The origin for an index outside the vertices.
    WzGePoint3d vertexAt(int index) const;

    // The elements of its style as polylines through their points at the
    // vertices, cut into the dashes their parameters give, and the lines
    // across the bundle that the style asks for at the ends and joints.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
};

#undef WZ_DB_ONE_BLOCK_MEMBERS
