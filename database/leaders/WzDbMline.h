#pragma once
// The multiline: parallel elements of its multiline style along a path of
// vertices.

#include "database/entities/WzDbEntity.h"

class WzDbMlineImpl;

class WzDbMline : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbMline)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    static WzSmartPtr<WzDbMline> createObject();
    static WzRxObjectPtr pseudoConstructor();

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

protected:
    explicit WzDbMline(WzDbMlineImpl* pImpl) noexcept;
};
using WzDbMlinePtr = WzSmartPtr<WzDbMline>;
