#pragma once
// The angle between two lines, each given by a start and an end point: its own points and
// values and its DWG and DXF sections (the shared part is WzDbDimension).

#include "database/dimensions/WzDbDimension.h"

class WzDb2LineAngularDimensionImpl;

class WzDb2LineAngularDimension : public WzDbDimension
{
    WZ_RX_DECLARE_MEMBERS(WzDb2LineAngularDimension)
    WZ_DB_FILES_OWN_STATE(WzDbDimension)

    // A new dimension with one reference, open for write.
    static WzSmartPtr<WzDb2LineAngularDimension> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // 61 unless open for read.
    WzGePoint3d line1Start() const;
    WzGePoint3d line1End() const;
    WzGePoint3d line2Start() const;
    WzGePoint3d line2End() const;
    WzGePoint3d arcPoint() const;
    // A setter runs the write-open step; the arc point lives per annotation
    // scale (a scale of its own current: that scale's point).
    void setLine1Start(const WzGePoint3d& point);
    void setLine1End(const WzGePoint3d& point);
    void setLine2Start(const WzGePoint3d& point);
    void setLine2End(const WzGePoint3d& point);
    void setArcPoint(const WzGePoint3d& point);
    bool extArcOn() const { return angularExtArcOn(); }

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDb2LineAngularDimension(WzDb2LineAngularDimensionImpl* pImpl) noexcept;
};

using WzDb2LineAngularDimensionPtr = WzSmartPtr<WzDb2LineAngularDimension>;
