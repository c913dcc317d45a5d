#pragma once
// A path that is one fixed point.

#include "database/scene/WzDbNamedPath.h"
#include "geometry/base/WzGePoint3d.h"

class WzDbPointPathImpl;

class WzDbPointPath : public WzDbNamedPath
{
    WZ_RX_DECLARE_MEMBERS(WzDbPointPath)
    WZ_DB_FILES_OWN_STATE(WzDbNamedPath)

    static WzSmartPtr<WzDbPointPath> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // A segment from the point to itself.
    WzResult pathGeometry(WzGeCurve3d*& pCurve) const override;

    // A class version other than 1 ends a read with 1 "Make me proxy". A DXF
    // record without the subclass marker reads nothing and succeeds; one
    // whose first group is not the version (90) ends with 67 "Invalid group
    // code"; of several 10 groups the last wins.
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbPointPath(WzDbPointPathImpl* pImpl) noexcept;
};

class WzDbPointPathImpl : public WzDbObjectImpl
{
public:
    static constexpr std::int32_t kClassVersion = 1;

    WzGePoint3d m_point;
};
