#pragma once
// The single-line text entity: one string in one text style along a
// baseline, placed by its position and, for every justification but
// left/baseline, by an alignment point from which the position follows.
// Annotative texts keep position, alignment point, rotation and horizontal
// mode per annotation scale; the accessors read and write those of the
// current scale.

#include <cstdint>

#include "database/entities/WzDbEntity.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/text/WzString.h"

class WzDbR12DwgRecord;
class WzGeVector3d;
class WzDbTextImpl;
class WzGiViewportDraw;

class WzDbText : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbText)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    WzDbText();
    static WzSmartPtr<WzDbText> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // --- placement (scale aware) ------------------------------------------------------
    // World points: the OCS point at the elevation, through the normal.
    WzGePoint3d position() const;
    void setPosition(const WzGePoint3d& position);
    WzGePoint3d alignmentPoint() const;
    void setAlignmentPoint(const WzGePoint3d& point);
    double rotation() const;
    // Above 1e16 stores 0.
    void setRotation(double angle);
    int horizontalMode() const;
    void setHorizontalMode(int mode);
    // The height at the current annotation scale.
    double height() const;
    // 5 "Invalid input" for a height not above 0.
    void setHeight(double height);

    // --- plain fields -----------------------------------------------------------------
    // The normal divided by its length; 5 "Invalid input" for a length not
    // above the vector tolerance.
    void setNormal(const WzGeVector3d& normal);
    WzGeVector3d normal() const;
    double thickness() const;
    void setThickness(double thickness);
    // The angle by whole turns into [-pi, pi); 5 beyond 85 degrees either way
    // (and for a non-finite angle), before anything changes.
    void setOblique(double angle);
    double oblique() const;
    // Stored without a check.
    void setWidthFactor(double factor);
    void setWidthFactorRaw(double factor);
    double widthFactor() const;
    bool isMirroredInX() const;
    void setMirroredInX(bool on);
    bool isMirroredInY() const;
    void setMirroredInY(bool on);
    WzString textString() const;
    // "\U+" escapes become the characters they name; a "TEXT" field goes.
    void setTextString(const WzString& text);
    // A text without database takes the database of the id.
    void setTextStyle(const WzDbObjectId& styleId);
    WzDbObjectId textStyle() const;
    int verticalMode() const;
    void setVerticalMode(int mode);
    bool isDefaultAlignment() const;

    // --- alignment ----------------------------------------------------------------------
    // Derives the position (aligned and fit: rotation and height or width
    // factor) from the alignment point, the measured string and the modes;
    // a left/baseline text only resets its alignment point. 122 without a
    // database (the argument's, else the text's).
    virtual void adjustAlignment(WzDbDatabase* pDb = nullptr);
    // The four corners of the measured string: upper left, upper right,
    // lower left, lower right.
    void getBoundingPoints(WzArray<WzGePoint3d>& points) const;

    // --- entity operations --------------------------------------------------------------
    bool isPlanar() const override { return true; }
    // One text primitive; an annotative text leaves displays to each viewport.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    void subViewportDraw(WzGiViewportDraw* pVd) override;
    // The box of the text's world drawing, and of an attribute's and a
    // definition's as they show (the exact classes only).
    bool subDrawnBox(WzGeExtents3d& box, const WzGiDrawnBoxQuery& query) const override;
    // Points, normal and thickness follow the matrix; rotation, height,
    // width factor and oblique angle come from the transformed character
    // frame. A mirror mirrors the text when MIRRTEXT is on, else turns or
    // shifts it so that it stays readable. 137 for a matrix that is not
    // uniformly scaled and orthogonal (nothing changes).
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // A transformed clone: any matrix, and a mirror flips it upside down.
    WzResult subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const override;
    // The plane through the position with the normal; planarity 1.
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;
    // A null style takes TEXTSTYLE; a height of 0 takes TEXTSIZE.
    void subSetDatabaseDefaults(WzDbDatabase* pDb, bool doSubents) override;
    // After the object's close step and the alignment, a text with a "TEXT"
    // field shows that field's evaluated code.
    void subClose() override;
    // A text field with children given to the text makes its evaluated code
    // the text string; removing such a field leaves that text behind.
    WzDbObjectId setField(const WzString& name, WzDbObject* pField) override;
    WzResult removeField(const WzDbObjectId& fieldId) override;
    using WzDbObject::removeField;
    // Same class: common properties, extended data and the text's fields.
    void copyContentsFrom(const WzRxObject* pSource) override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler) override;
    // The class's own fields of an R12 DWG entity record, through its R12 DWG
    // table (WzDbText.r12dwg.def).
    WzResult readR12DwgFields(WzDbR12DwgRecord& record);
    void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbText(WzDbTextImpl* pImpl) noexcept;
    // The text's own groups of writeDxfFields: the first "AcDbText" block
    // and, when withSecond, the second with the vertical mode.
    void writeTextDxfGroups(WzDbDxfFiler* pFiler, bool withSecond) const;
    // The text's R12 groups; attributes file their vertical mode as 74, so
    // group 73 (their field length) is left to them.
    void writeTextR12Groups(WzDbDxfFiler* pFiler, bool withVertical) const;
};

using WzDbTextPtr = WzSmartPtr<WzDbText>;

// The class's creation function (registered for "AcDbText").
WzRxObjectPtr wzDbCreate_AcDbText();
