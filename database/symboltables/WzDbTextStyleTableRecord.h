#pragma once
// Text style records: the named fonts (an SHX font with its big font, or a
// TrueType typeface), fixed height, width factor, obliquing and mirroring
// that text, attributes, dimensions, linetypes and shapes refer to. A style
// may stand for a shape file instead; such styles are written with an empty
// name. Text drawing takes a ready drawing style with fillGiTextStyleFromId.

#include <cstdint>

#include "database/symboltables/WzDbSymbolTableRecord.h"

class WzDbTextStyleTableRecordImpl;
class WzGiTextStyle;
class WzDbR12DwgRecord;

class WzDbTextStyleTableRecord : public WzDbSymbolTableRecord
{
    WZ_RX_DECLARE_MEMBERS(WzDbTextStyleTableRecord)
    WZ_DB_FILES_OWN_STATE(WzDbSymbolTableRecord)

    bool isShapeFile() const;
    void setIsShapeFile(bool on);
    bool isVertical() const;
    void setIsVertical(bool on);
    // The fixed height; 0 when each text chooses its own.
    double textHeight() const;
    void setTextHeight(double height);
    double widthFactor() const;
    // Values not above 0 store 1.
    void setWidthFactor(double factor);
    double obliquingAngle() const;
    // Stores the angle normalised into [0, 2 pi) when it lies within 85
    // degrees of 0, else 0; answers the normalised angle.
    double setObliquingAngle(double angle);
    bool isBackwards() const;
    void setBackwards(bool on);
    bool isUpsideDown() const;
    void setUpsideDown(bool on);
    double lastHeight() const;
    void setLastHeight(double height);
    WzString fileName() const;
    // Clears the typeface and its description (and their "ACAD" extended data).
    void setFileName(const WzString& name);
    WzString bigFontFileName() const;
    void setBigFontFileName(const WzString& name);
    void font(WzString& typeface, bool& bold, bool& italic, int& charset, int& pitchAndFamily) const;
    // The TrueType description; keeps the font file name and writes the
    // "ACAD" extended data (1000 typeface, 1071 description).
    void setFont(const WzString& typeface, bool bold, bool italic, int charset, int pitchAndFamily);
    // The values of a new drawing's style ("Standard").
    void setDefaults(bool metric);
    std::int32_t changeCount() const;

    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override;
    void subClose() override;
    // The first and the current text style cannot be erased (116).
    WzResult subErase(bool erasing) override;
    WzResult readDxf(WzDbDxfFiler* pFiler) override;
    // The fields of an R12 DWG STYLE record after the common part
    // (WzDbTextStyleTableRecord.r12dwg.def).
    WzResult readR12DwgFields(WzDbR12DwgRecord& record);

protected:
    // The style handing its place to another object takes its font files
    // out of the drawing's file dependencies.
    void subHandOverTo(WzDbObject* pNew) override;
    explicit WzDbTextStyleTableRecord(WzDbTextStyleTableRecordImpl* pImpl) noexcept;
};
using WzDbTextStyleTableRecordPtr = WzSmartPtr<WzDbTextStyleTableRecord>;

// Copies the style of a text style record (erased ones too) into the caller's
// drawing style, its fonts loaded for the record's database and its style
// name set; any other id leaves the caller's style as it was. Answers whether
// the id was a text style.
bool fillGiTextStyleFromId(const WzDbObjectId& id, WzGiTextStyle& style);

// Shapes of a shape-file style's SHX font, loaded through the registered font
// services: the number of the first shape named `name` (case ignored), 0 when
// the id is no shape-file style, its font no shape font, or the name unknown;
// the name of a shape number, empty in the same cases.
std::uint16_t shapeNumberByName(const WzDbObjectId& styleId, const WzString& name);
WzString shapeNameByNumber(const WzDbObjectId& styleId, std::uint16_t number);
