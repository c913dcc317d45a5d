#pragma once
// The length of a circular arc, or of a part of it, along the arc: its own points and
// values and its DWG and DXF sections (the shared part is WzDbDimension).

#include "database/dimensions/WzDbDimension.h"

class WzDbArcDimensionImpl;

class WzDbArcDimension : public WzDbDimension
{
    WZ_RX_DECLARE_MEMBERS(WzDbArcDimension)
    WZ_DB_FILES_OWN_STATE(WzDbDimension)

    // A new dimension with one reference, open for write.
    static WzSmartPtr<WzDbArcDimension> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // 61 unless open for read.
    WzGePoint3d arcPoint() const;
    WzGePoint3d extLine1Origin() const;
    WzGePoint3d extLine2Origin() const;
    WzGePoint3d arcCenter() const;
    bool isPartial() const;
    double arcStartParam() const;
    double arcEndParam() const;
    bool hasLeader() const;
    // Runs the write-open step; the arc point (the definition point too)
    // lives per annotation scale (a scale of its own current: its point).
    void setArcPoint(const WzGePoint3d& point);
    // The dimension's DIMARCSYM.
    std::int16_t arcSymbolType() const;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbArcDimension(WzDbArcDimensionImpl* pImpl) noexcept;
};

using WzDbArcDimensionPtr = WzSmartPtr<WzDbArcDimension>;
