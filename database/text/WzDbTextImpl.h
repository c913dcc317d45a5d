#pragma once
// The data records of single-line text, attributes and attribute definitions:
// the definition's record derives from the attribute's, which derives from
// the text's. Points are kept in the text's own coordinate system (its
// normal), both at the elevation.

#include <cstdint>

#include "database/objectmodel/WzDbEntityImpl.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/text/WzString.h"

class WzAuditInfo;
class WzDbDictionary;
class WzDbMText;
class WzDbObjectContextData;
class WzDbText;
class WzDbTextObjectContextData;
class WzGeMatrix3d;
class WzGiCommonDraw;
class WzGiGeometry;
class WzGiTextStyle;
class WzDbDatabase;
class WzGeExtents3d;
class WzGeVector3d;
struct WzGiDrawnBoxQuery;

class WzDbTextImpl : public WzDb2dEntityImpl
{
public:
    // Text keeps per-scale data (so do attributes and definitions).
    WzDbTextImpl() { makeContextDataSet(); }

    // Generation flag bits that are ever stored.
    static constexpr std::uint8_t kBackward = 0x02;
    static constexpr std::uint8_t kUpsideDown = 0x04;
    static constexpr std::uint8_t kMirrorBits = kBackward | kUpsideDown;

    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    // Round-trip data of older files, big-font text of older DWG files, the
    // alignment of DXF texts when the host asks for it, repeated scales.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // Strips strike-through codes for formats before 2013 and keeps the
    // original in the round-trip record of the extension dictionary.
    void decomposeForSave(WzDbObject* pObject, int format, int version) override;
    void applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                          const WzDbObjectContextData* pPrevious) override;
    // The 8-bit form of the text that files before 2007 hold: in the code
    // page of the style's big font when it has one (a big font of unknown
    // code page counts as none), else the drawing's.
    WzAnsiString textStringInCodePage();
    // The string that measuring and alignment use.
    virtual WzString displayString(const WzDbText* pText) const;
    // Stores an OCS point in the scale data and/or the record (see
    // WzDbText::setPosition); elevation := z.
    virtual void setPositionForContext(WzDbText* pText, const WzGePoint3d& ocsPoint,
                                       WzDbTextObjectContextData* pData, bool isAlignment);
    // "\U+" escapes become characters; a "TEXT" field of the object goes.
    virtual void setTextString(WzDbObject* pObject, const WzString& text);
    // Whether the text draws once per viewport (annotative).
    virtual bool drawsPerViewport(const WzDbObject* pObject) const;

    // Whether the entity carries annotation-scale data and the annotative flag.
    static bool isAnnotative(const WzDbEntityImpl* pRecord);
    // The text style, a null id replaced by (and stored as) the database's
    // first text style; null without database.
    WzDbObjectId resolvedStyleId();
    // The copy step used when a text is made from an attribute: entity data,
    // text fields and the annotation-scale data.
    void copyTextFrom(WzDbObject* pTarget, const WzDbText* pSource);
    // The displayed string in the text's style at sizeFactor times its
    // height: glyph box, its height and width (negative when mirrored that
    // way) and the font's descent.
    void measureText(const WzDbText* pText, double sizeFactor, WzGePoint3d& minPoint, WzGePoint3d& maxPoint,
                     double& height, double& width, double& descent);
    // Aligns again when the style's change count moved since the last time
    // (the text open for write; world drawing calls it).
    void adjustIfStyleChanged(WzDbText* pText);
    // Draws the string as the text's primitive (annotative: at the scale of
    // the pass, nothing when the pass has no data for it).
    void drawText(WzGiGeometry& geometry, WzGiCommonDraw* pDraw, const WzString& text, bool annotative,
                  const WzDbText* pText);
    // What drawText draws the string with: the record's style (a shape file
    // replaced by the database's first style) in the character set the
    // string needs; then sized (none: the database's TEXTSIZE), widened,
    // slanted and mirrored as the record says.
    void drawingStyle(WzGiTextStyle& style, const WzString& text, WzDbDatabase* pDb);
    // Its first part, the same for every string: the record's style (or the
    // first style's for a shape file).
    void recordStyle(WzGiTextStyle& style, WzDbDatabase* pDb);
    void sizeStyle(WzGiTextStyle& style, double size, WzDbDatabase* pDb) const;
    // Where drawText places a string at the rotation and the point of the
    // text's plane: world position and baseline direction.
    void placeAt(double rotation, const WzGePoint2d& at, WzGePoint3d& position, WzGeVector3d& direction) const;
    // The box of what drawText measures for the string, drawn plainly (not
    // annotative) in the query's context (see WzGiDrawable::drawnBox);
    // false when the drawing could come out otherwise or nothing is sure.
    bool drawnTextBox(const WzDbText* pText, const WzString& text, const WzGiDrawnBoxQuery& query,
                      WzGeExtents3d& box);
    // A style whose loaded font is a TrueType font takes the character set
    // of the first character of the text that needs another one than its own
    // (same typeface, weight, slant, pitch and family); fonts loaded with
    // the database.
    static void switchToCharsetOfText(WzGiTextStyle& style, const WzString& text, WzDbDatabase* pDb);
    // Transforms the record's fields by the matrix (see
    // WzDbText::subTransformBy); preferVerticalFlip keeps a text mirrored
    // onto a vertical baseline from being turned. Always 0.
    virtual WzResult transformBy(WzDbText* pText, const WzGeMatrix3d& xform, bool mirrorText, bool flipUpsideDown,
                                 bool preferVerticalFlip);
    // The same step on the data of every annotation scale; the record ends
    // with its own values and mirror bits.
    void transformContextData(WzDbText* pText, const WzGeMatrix3d& xform, bool mirrorText, bool flipUpsideDown);
    // Whether the alignment is other than left/baseline.
    bool isAligned() const noexcept
    {
        return (m_verticalMode >= 1 && m_verticalMode <= 3 && m_horizontalMode <= 5) ||
               (m_verticalMode == 0 && m_horizontalMode >= 1 && m_horizontalMode <= 5);
    }

    WzDbObjectId m_textStyleId;
    double m_elevation = 0.0;
    double m_height = 0.0;
    double m_rotation = 0.0;
    double m_widthFactor = 1.0;
    // Radians.
    double m_oblique = 0.0;
    WzGePoint2d m_position;        // DXF 10
    WzGePoint2d m_alignmentPoint;  // DXF 11
    WzString m_textString;
    // Modification count of the style the alignment was last computed for.
    std::uint32_t m_styleStamp = 0;
    std::uint8_t m_generationFlags = 0;
    std::uint8_t m_horizontalMode = 0;  // DXF 72
    std::uint8_t m_verticalMode = 0;    // DXF 73
};

class WzDbAttributeImpl : public WzDbTextImpl
{
public:
    enum Flag : std::uint8_t
    {
        kInvisible = 0x01,
        kConstant = 0x02,
        kVerify = 0x04,
        kPreset = 0x08,
        kLockPosition = 0x10,
    };
    void setLockPosition(bool on)
    {
        m_flags = std::uint8_t(on ? m_flags | kLockPosition : m_flags & ~kLockPosition);
    }

    bool drawsPerViewport(const WzDbObject* pObject) const override;
    // The text's step, then the embedded multiline text by the same matrix.
    WzResult transformBy(WzDbText* pText, const WzGeMatrix3d& xform, bool mirrorText, bool flipUpsideDown,
                         bool preferVerticalFlip) override;
    // The text's step, then the embedded multiline text takes the same contents.
    void setTextString(WzDbObject* pObject, const WzString& text) override;
    // The text's step; the multiline box the scale data holds takes the
    // alignment point of that scale, and a position set for no scale or the
    // default one moves the embedded text to where its rebuild puts it.
    void setPositionForContext(WzDbText* pText, const WzGePoint3d& ocsPoint, WzDbTextObjectContextData* pData,
                               bool isAlignment) override;
    // The text's step; the embedded multiline text takes the boxes that the
    // two data hold (when there was previous data).
    void applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                          const WzDbObjectContextData* pPrevious) override;
    // The text's step; then, for files before 2018, the lock flag of the
    // "AcDbAttr" data and the multiline attribute put together again from
    // its line attributes and its "ACAD_MLATT" record.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // The text's step; then, for files before 2018, the lock flag as
    // "AcDbAttr" data (2004 and older) and a multiline attribute split into
    // one single-line attribute per line with the records that rejoin them.
    void decomposeForSave(WzDbObject* pObject, int format, int version) override;

    // The embedded multiline text, or null.
    WzDbMText* embeddedMText() const;
    // Creates or refreshes the embedded multiline text from the text data:
    // placement, normal, rotation, height, style and the attachment of the
    // modes; with pData also that scale's box, with pOwner also the scales.
    void updateMTextAttribute(WzDbText* pText, const WzDbObjectContextData* pData, WzDbObject* pOwner);
    // The embedded text's scale list becomes the boxes that the attribute's
    // scale data hold.
    void copyScaleContextsToMText(WzDbObject* pObject);
    // At close after a change: the saved single-line position goes (not while
    // undone) and the embedded text's kept layout with it.
    void invalidateMTextCache(WzDbObject* pObject);
    // The load step's reassembly from the split records of the extension
    // dictionary (open for write); a damaged record is reported, and the
    // record and the lines it names go all the same.
    void reassemble(WzDbText* pText, WzDbDictionary* pDict, int format);
    // The save step's split of the embedded text into line attributes.
    void split(WzDbText* pText);

    // The single-line position a multiline attribute had in an older file.
    WzGePoint3d m_savedPosition;
    WzString m_tag;
    // The embedded multiline text of a multiline attribute, when set.
    WzRxObjectPtr m_pMText;
    std::int16_t m_fieldLength = 0;
    std::uint8_t m_version = 0;
    // 1 single line, 2 multiline attribute, 4 multiline definition.
    std::uint8_t m_mtextType = 1;
    WzDbObjectId m_annotativeAppId;
    bool m_savedPositionValid = false;
    std::uint8_t m_flags = 0;
    // Set by the owning reference while it draws the attribute per viewport.
    bool m_inOwnerViewportPass = false;
};

class WzDbAttributeDefinitionImpl : public WzDbAttributeImpl
{
public:
    WzString displayString(const WzDbText* pText) const override;

    enum Show
    {
        kShowTag,
        kShowValue,
        kShowNothing,
    };
    // What the definition shows in a pass (the draw's database, else its own).
    int whatToShow(WzGiCommonDraw* pDraw) const;
    // The same for the database of the pass (null: its own).
    int whatToShowIn(WzDbDatabase* pDb) const;

    WzString m_prompt;
    std::uint8_t m_definitionVersion = 0;
};
