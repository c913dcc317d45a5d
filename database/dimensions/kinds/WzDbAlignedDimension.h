#pragma once
// The linear dimension measuring the distance between its two extension-line origins: its own points and
// values and its DWG and DXF sections (the shared part is WzDbDimension).

#include "database/dimensions/WzDbDimension.h"

class WzDbAlignedDimensionImpl;

class WzDbAlignedDimension : public WzDbDimension
{
    WZ_RX_DECLARE_MEMBERS(WzDbAlignedDimension)
    WZ_DB_FILES_OWN_STATE(WzDbDimension)

    // A new dimension with one reference, open for write.
    static WzSmartPtr<WzDbAlignedDimension> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // 61 unless open for read.
    WzGePoint3d extLine1Origin() const;
    WzGePoint3d extLine2Origin() const;
    WzGePoint3d dimLinePoint() const;
    double obliqueAngle() const;
    // A setter runs the write-open step; the dimension line point lives per
    // annotation scale (a scale of its own current: that scale's point).
    void setExtLine1Origin(const WzGePoint3d& point);
    void setExtLine2Origin(const WzGePoint3d& point);
    void setDimLinePoint(const WzGePoint3d& point);
    bool jogSymbolOn() const { return WzDbDimension::jogSymbolOn(); }
    // DIMJAG of the dimension, else its style's jog height factor, else 1.5.
    double jogSymbolHeight() const;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbAlignedDimension(WzDbAlignedDimensionImpl* pImpl) noexcept;
};

using WzDbAlignedDimensionPtr = WzSmartPtr<WzDbAlignedDimension>;
