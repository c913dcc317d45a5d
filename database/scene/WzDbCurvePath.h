#pragma once
// A path along a curve entity of the drawing.

#include "database/scene/WzDbNamedPath.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbCurvePathImpl;

class WzDbCurvePath : public WzDbNamedPath
{
    WZ_RX_DECLARE_MEMBERS(WzDbCurvePath)
    WZ_DB_FILES_OWN_STATE(WzDbNamedPath)

    static WzSmartPtr<WzDbCurvePath> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // 4 "Not applicable" for a null id, an erased entity or one of a class
    // no path follows; a lightweight or 2D polyline turns into straight
    // segments through its vertices (bulges are not followed).
    WzResult pathGeometry(WzGeCurve3d*& pCurve) const override;

    // A class version other than 1 ends a read with 1 "Make me proxy". A DXF
    // record without the subclass marker reads nothing and succeeds; one
    // whose first group is not the version (90) ends with 67 "Invalid group
    // code"; of several 340 groups the last wins.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbCurvePath(WzDbCurvePathImpl* pImpl) noexcept;
};

class WzDbCurvePathImpl : public WzDbObjectImpl
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    WzDbObjectId m_entityId;
};
