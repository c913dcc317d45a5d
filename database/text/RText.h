#pragma once
// Reactive text: multiline text whose contents are produced each time it is
// laid out, from a DIESEL expression or from a text file the drawing names.
// The entity keeps the source, a placement and a text style; the last layout
// is cached until the text changes.

#include <cstdint>

#include "database/entities/WzDbEntity.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/text/WzString.h"

class RTextImpl;

class RText : public WzDbEntity
{
    WZ_RX_DECLARE_MEMBERS(RText)
    WZ_DB_FILES_OWN_STATE(WzDbEntity)

    enum Flags : std::int16_t
    {
        kDieselSource = 1,  // the source is an expression, else a file name
        kFormatCodes = 2,   // the result is read with the multiline-text codes
    };

    static WzSmartPtr<RText> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Accessors (61 unless open; setters 62 unless open for write). A zero
    // normal is refused with 5; a non-finite number too.
    WzGePoint3d position() const;
    void setPosition(const WzGePoint3d& point);
    WzGeVector3d normal() const;
    void setNormal(const WzGeVector3d& normal);
    double rotation() const;
    void setRotation(double rotation);
    double height() const;
    void setHeight(double height);
    std::int16_t flags() const;
    void setFlags(std::int16_t flags);
    WzString source() const;
    void setSource(const WzString& source);
    WzDbObjectId textStyle() const;
    void setTextStyle(const WzDbObjectId& styleId);

    // The text shown: the expression expanded for the drawing, or the
    // file's text; "RTEXT: file open error" when the file cannot be found,
    // opened or read (or is larger than kMaxSourceFileSize).
    WzString evaluateText() const;
    static constexpr std::int64_t kMaxSourceFileSize = 1 << 20;
    // Width and height of the last layout (0 before the first).
    double laidOutWidth() const;
    double laidOutHeight() const;

    // Draws the text laid out afresh (an expression is expanded again every
    // time); the extents pass reports the box of the last layout.
    bool subWorldDraw(WzGiWorldDraw* pWd) override;
    // Empties the layout when the text changed.
    void subClose() override;
    // No test of the matrix: the normal turns, the height scales by the
    // largest column. A copy needs a uniformly scaled orthogonal matrix (137).
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;
    WzResult subGetTransformedCopy(const WzGeMatrix3d& xform, WzSmartPtr<WzDbEntity>& pCopy) const override;

    // After the entity's data: position, normal, rotation, height, flags,
    // source, text style. In DXF the subclass "RText", a source of more
    // than 249 characters in chunks (3 groups, the last as 1).
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit RText(RTextImpl* pImpl) noexcept;
};

using RTextPtr = WzSmartPtr<RText>;
