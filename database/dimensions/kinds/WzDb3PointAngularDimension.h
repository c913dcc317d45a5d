#pragma once
// The angle given by a vertex and a point on each leg: its own points and
// values and its DWG and DXF sections (the shared part is WzDbDimension).

#include "database/dimensions/WzDbDimension.h"

class WzDb3PointAngularDimensionImpl;

class WzDb3PointAngularDimension : public WzDbDimension
{
    WZ_RX_DECLARE_MEMBERS(WzDb3PointAngularDimension)
    WZ_DB_FILES_OWN_STATE(WzDbDimension)

    // A new dimension with one reference, open for write.
    static WzSmartPtr<WzDb3PointAngularDimension> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // 61 unless open for read.
    WzGePoint3d extLine1Origin() const;
    WzGePoint3d extLine2Origin() const;
    WzGePoint3d angleVertex() const;
    WzGePoint3d arcPoint() const;
    // A setter runs the write-open step; the arc point lives per annotation
    // scale (a scale of its own current: that scale's point).
    void setExtLine1Origin(const WzGePoint3d& point);
    void setExtLine2Origin(const WzGePoint3d& point);
    void setAngleVertex(const WzGePoint3d& point);
    void setArcPoint(const WzGePoint3d& point);
    bool extArcOn() const { return angularExtArcOn(); }

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDb3PointAngularDimension(WzDb3PointAngularDimensionImpl* pImpl) noexcept;
};

using WzDb3PointAngularDimensionPtr = WzSmartPtr<WzDb3PointAngularDimension>;
