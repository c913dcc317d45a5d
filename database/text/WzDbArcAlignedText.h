#pragma once
// Text written along a circular arc, one upright character at a time. The
// text copies the centre, radius, angles and normal of the arc it follows and
// keeps them up to date as a persistent reactor of that arc; it lets go of
// the arc when the arc is erased. The placement of the characters is worked
// out by the first drawing after a change and kept until the next one.

#include "database/entities/WzDbEntity.h"

class WzDbArcAlignedTextImpl;

class WzDbArcAlignedText : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(WzDbArcAlignedText)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    static WzSmartPtr<WzDbArcAlignedText> createObject();
    static WzRxObjectPtr pseudoConstructor();

    WzString textString() const;
    void setTextString(const WzString& text);
    WzDbObjectId arcId() const;
    // Follows the arc of that id (null: none): nothing when it is followed
    // already; another class than an arc is WzError_NotThatKindOfClass. The
    // arc's geometry is copied in and this text becomes its reactor.
    void setArcId(const WzDbObjectId& arcId);
    WzGePoint3d center() const;
    double radius() const;
    double startAngle() const;
    double endAngle() const;
    WzGeVector3d normal() const;
    // The arc's geometry without an arc to follow; angles in radians.
    void setArcGeometry(const WzGePoint3d& center, double radius, double startAngle, double endAngle,
                        const WzGeVector3d& normal);
    double textHeight() const;
    // 0 (or almost) takes the text style's last height when drawn.
    void setTextHeight(double height);
    WzDbObjectId textStyle() const;
    void setTextStyle(const WzDbObjectId& styleId);

    // The arc's geometry follows a change of the arc, and an erased arc is
    // let go (the text stays where it is).
    void onModify(const WzDbObject* pObject) override;
    void onErase(const WzDbObject* pObject, bool erased) override;
    // A changed text lays its characters out again when next drawn.
    void subClose() override;
    // 137 for a matrix that is not uniformly scaled and orthogonal; the
    // radius scales, the text height and offsets stay.
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    // Each character as a text of its own, underlines as short lines.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbArcAlignedText(WzDbArcAlignedTextImpl* pImpl) noexcept;
};
using WzDbArcAlignedTextPtr = WzSmartPtr<WzDbArcAlignedText>;
