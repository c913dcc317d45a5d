#pragma once
// The shape entity: one shape of a shape file, reached through a text style
// marked as a shape-file style and named by its number, placed at a position
// with a size, rotation, width factor and obliquing angle in the plane of a
// normal.

#include "database/entities/WzDbEntity.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzDbR12DwgRecord;
class WzDbShapeImpl;

class WzDbShape : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbShape)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    WzDbShape();
    static WzSmartPtr<WzDbShape> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // The position in world coordinates (stored in the normal's plane).
    WzGePoint3d position() const;
    void setPosition(const WzGePoint3d& position);
    double size() const;
    void setSize(double size);
    double rotation() const;
    void setRotation(double angle);
    // Negative mirrors the shape.
    double widthFactor() const;
    void setWidthFactor(double factor);
    double oblique() const;
    void setOblique(double angle);
    WzGeVector3d normal() const;
    // 5 "Invalid input" for a vector not longer than 1e-10.
    void setNormal(const WzGeVector3d& normal);
    double thickness() const;
    void setThickness(double thickness);
    std::int16_t shapeNumber() const;
    // Stores the number and forgets the cached name.
    void setShapeNumber(std::int16_t number);
    WzDbObjectId styleId() const;
    void setStyleId(const WzDbObjectId& id);
    // The cached name, looked up in the style's shape file when empty (and
    // cached); empty when the lookup fails.
    WzString name() const;
    // Looks the name up in the style's shape file, else in the first
    // shape-file style of the drawing that has it (which becomes the style);
    // 128 "Record not in Table" when none has it (the number is then 0).
    WzResult setName(const WzString& name);

    bool isPlanar() const override { return true; }
    // The plane through the stored (plane) position with the normal.
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;
    void getEcs(WzGeMatrix3d& ecs) const override;
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // A shape without style or number is reported and, when fixing, erased.
    void audit(WzAuditInfo* pAuditInfo) override;
    void copyContentsFrom(const WzRxObject* pSource) override;

    // A shape whose name stays unknown is written through bag filers only;
    // file filers skip it and warn.
    void writeDxf(WzDbDxfFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    // The class's own fields of an R12 DWG entity record, through its R12 DWG
    // table (WzDbShape.r12dwg.def).
    WzResult readR12DwgFields(WzDbR12DwgRecord& record);
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbShape(WzDbShapeImpl* pImpl) noexcept;
};

using WzDbShapePtr = WzSmartPtr<WzDbShape>;
