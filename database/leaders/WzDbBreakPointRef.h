#pragma once
// One break of an annotation's lines: either a static break between two
// stored points on the piece of the annotation's geometry of one index
// (type 2), ignored (type 1), or the object named first by the path, whose
// crossings break the lines (any other type). The references a break data
// holds are its own and never enter the database.

#include <cstdint>

#include "database/leaders/WzDbRefPath.h"
#include "database/objectmodel/WzDbObject.h"
#include "geometry/base/WzGePoint3d.h"

class WzDbBreakPointRefImpl;

class WzDbBreakPointRef : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbBreakPointRef)
    WZ_DB_FILES_OWN_STATE(WzDbObject)

    enum BreakType : std::int32_t
    {
        kCrossing = 0,
        kIgnored = 1,
        kStatic = 2,
    };

    static WzSmartPtr<WzDbBreakPointRef> createObject();
    static WzRxObjectPtr pseudoConstructor();

    std::int32_t breakType() const;
    void setBreakType(std::int16_t type);
    std::int32_t pieceIndex() const;
    void setPieceIndex(std::int32_t index);
    WzGePoint3d point1() const;
    void setPoint1(const WzGePoint3d& point);
    WzGePoint3d point2() const;
    void setPoint2(const WzGePoint3d& point);
    WzDbRefPath refPath() const;
    void setRefPath(const WzDbRefPath& path);

    // Non-finite points damage the record (83 in DWG, 5 in DXF).
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    // The reference's own groups, as a break data files them: nothing (eOk)
    // unless the next group is its marker, then the groups up to the end of
    // the object's data.
    WzResult readOwnDxfFields(WzDbDxfFiler* pFiler);
    void writeOwnDxfFields(WzDbDxfFiler* pFiler) const;
    // The same once the marker was taken.
    WzResult readOwnDxfFieldsAfterMarker(WzDbDxfFiler* pFiler);

protected:
    explicit WzDbBreakPointRef(WzDbBreakPointRefImpl* pImpl) noexcept;
};
using WzDbBreakPointRefPtr = WzSmartPtr<WzDbBreakPointRef>;
