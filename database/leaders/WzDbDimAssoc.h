#pragma once
// The association of a dimension with the geometry it measures: for up to
// four of the dimension's points, an object-snap reference to the entity
// (through a path of ids), the snap mode and what finds the point again.
// It lives in the dimension's extension dictionary under "ACAD_DIMASSOC".

#include <cstdint>
#include <memory>

#include "database/leaders/WzDbRefPath.h"
#include "database/objectmodel/WzDbObject.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"

class WzDbDimAssocImpl;

// One object-snap point reference; a partner is a second reference of the
// same point (a chain of them is read at most kMaxPartnerDepth deep).
struct WzDbOsnapPointRef
{
    enum OsnapMode : std::int32_t
    {
        kEnd = 1,
        kMid = 2,
        kCen = 3,
        kNode = 4,
        kQuad = 5,
        kInt = 6,
        kIns = 7,
        kPerp = 8,
        kTan = 9,
        kNear = 10,
        kApint = 11,
        kPara = 12,
        kStart = 13,
    };
    static constexpr int kMaxPartnerDepth = 4;

    std::int32_t osnapMode = kEnd;
    WzDbRefPath mainPath;
    double geomParam = 0.0;
    WzGePoint3d point;
    WzDbRefPath intersectPath; // filed for the intersection modes only
    std::shared_ptr<WzDbOsnapPointRef> partner;

    bool hasIntersectPath() const { return osnapMode == kInt || osnapMode == kApint; }
};

// The audit of an object that watches a dimension: one that names no
// dimension that opens is reported ("Dimension Id (handle)", "Invalid",
// "Removed") and erased when fixing. Whether the dimension opens.
bool auditWatchedDimension(WzDbObject* pObject, const WzDbObjectId& dimensionId, WzAuditInfo* pAuditInfo);

class WzDbDimAssoc : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbDimAssoc)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    static WzSmartPtr<WzDbDimAssoc> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzDbObjectId dimension() const;
    void setDimension(const WzDbObjectId& dimensionId);
    // Bit i set when point i is associated.
    std::int32_t associationFlags() const;
    bool transSpaceFlag() const;
    std::uint8_t rotatedDimType() const;
    // Null for a point without reference; 28 "Invalid index" past 3.
    std::shared_ptr<const WzDbOsnapPointRef> pointRef(int index) const;
    void setPointRef(int index, std::shared_ptr<WzDbOsnapPointRef> pointRef);

    // The association that names no dimension that opens is reported
    // ("Dimension Id (handle)", "Invalid", "Removed") and erased when fixing.
    void audit(WzAuditInfo* pAuditInfo) override;

    // A partner chain deeper than kMaxPartnerDepth damages the record (83 in
    // DWG, 5 in DXF).
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbDimAssoc(WzDbDimAssocImpl* pImpl) noexcept;
};
using WzDbDimAssocPtr = WzSmartPtr<WzDbDimAssoc>;
