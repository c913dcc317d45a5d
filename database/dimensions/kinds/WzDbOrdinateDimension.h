#pragma once
// The the x or y distance of a feature point from an origin, with a leader to the text: its own points and
// values and its DWG and DXF sections (the shared part is WzDbDimension).

#include "database/dimensions/WzDbDimension.h"

class WzDbOrdinateDimensionImpl;

class WzDbOrdinateDimension : public WzDbDimension
{
    WZ_RX_DECLARE_MEMBERS(WzDbOrdinateDimension)
    WZ_DB_FILES_OWN_STATE(WzDbDimension)

    // A new dimension with one reference, open for write.
    static WzSmartPtr<WzDbOrdinateDimension> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // 61 unless open for read.
    WzGePoint3d origin() const;
    WzGePoint3d featurePoint() const;
    WzGePoint3d leaderEndPoint() const;
    bool isUsingXAxis() const;
    // A setter runs the write-open step; the origin and the leader end live
    // per annotation scale (any current scale's data answer them).
    void setOrigin(const WzGePoint3d& point);
    void setFeaturePoint(const WzGePoint3d& point);
    void setLeaderEndPoint(const WzGePoint3d& point);
    void useXAxis();
    void useYAxis();

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbOrdinateDimension(WzDbOrdinateDimensionImpl* pImpl) noexcept;
};

using WzDbOrdinateDimensionPtr = WzSmartPtr<WzDbOrdinateDimension>;
