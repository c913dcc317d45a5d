#pragma once
// The multileader's data record: its properties (each one taken from its
// style unless its override bit is set) and its own annotation context.

#include <cstdint>
#include <functional>

#include "database/multileader/WzDbMLeaderAnnotContextImpl.h"
#include "database/objectmodel/WzDbEntityImpl.h"

class WzDbBlockReference;
class WzDbMLeader;
class WzDbMLeaderStyle;
class WzDbMText;
class WzGeExtents3d;
struct WzMLeaderTextMeasures;
class WzGiCommonDraw;
class WzGiGeometry;

// Values of the attributes of a block content.
struct WzMLeaderBlockAttribute
{
    WzDbObjectId m_attributeDefinitionId;
    WzString m_text;
    std::int16_t m_index = 0;
    double m_width = 0.0;
};

struct WzMLeaderArrowheadEntry
{
    bool m_isDefault = false;
    WzDbObjectId m_arrowheadId;
};

class WzDbMLeaderImpl : public WzDbEntityImpl
{
public:
    WzDbMLeaderImpl();

    // The record every query uses: the default record unless the multileader
    // is annotative and has data for the current annotation scale (or default
    // data); stored data of another kind throw WzError_NotThatKindOfClass.
    WzDbMLeaderAnnotContextImpl* currentContextData(const WzDbMLeader* pLeader);
    // The record of the given per-scale data: the own record unless the
    // multileader is annotative; null for null data; data of another kind
    // throw WzError_NotThatKindOfClass.
    WzDbMLeaderAnnotContextImpl* contextDataOf(const WzDbObjectContextData* pData);
    // Multileader data becoming the default take the default record's place.
    void applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                          const WzDbObjectContextData* pPrevious) override;

    WzResult readDwgData(WzDbDwgFiler* pFiler);
    void writeDwgData(WzDbDwgFiler* pFiler) const;
    // pRecord: the record the context block goes to or comes from (null: the
    // own record); the attachments of the entity groups stay the own
    // record's.
    WzResult readDxfData(WzDbDxfFiler* pFiler, WzDbMLeaderAnnotContextImpl* pRecord);
    void writeDxfData(WzDbDxfFiler* pFiler, const WzDbMLeaderAnnotContextImpl* pRecord) const;
    // Each attribute value points at the attribute definition its index
    // names in the content block (in block order, from 1); values naming
    // none, or all of them when the block does not open, are dropped.
    void relinkBlockAttributes();

    // The record a draw uses: the own record unless the multileader is
    // annotative; per-scale data of another kind give the own record too.
    WzDbMLeaderAnnotContextImpl* recordForDraw(const WzDbMLeader* pLeader);
    // The style, or the effective style when the style does not open as a
    // multileader style.
    WzSmartPtr<WzDbMLeaderStyle> styleForDraw(const WzDbMLeader* pLeader);
    // A style outside any database: the database's current multileader style
    // with the entity's overridden values written in.
    WzSmartPtr<WzDbMLeaderStyle> effectiveStyle(const WzDbMLeader* pLeader);
    // Content, frame or rules, leader lines, arrowheads and landings.
    void draw(const WzDbMLeader* pLeader, WzGiCommonDraw* pDraw, WzGiGeometry& geometry);
    // The block of a record's block content, placed; null without one.
    WzSmartPtr<WzDbBlockReference> blockContentReference(const WzDbMLeader* pLeader,
                                                         const WzDbMLeaderAnnotContextImpl& record,
                                                         const WzDbMLeaderStyle* pStyle) const;
    // The content's box (4 "Not applicable" for a block content without its
    // record), then the leader lines with their arrowheads: what zoom to
    // extents and the extents pass see. Non-finite points are left out.
    WzResult contentExtents(const WzDbMLeader* pLeader, WzGeExtents3d& box, WzDbDatabase* pDb);
    void leaderExtents(const WzDbMLeaderAnnotContextImpl& record, WzGeExtents3d& box, bool arrowheads) const;
    void drawingExtents(const WzDbMLeader* pLeader, WzGeExtents3d& box, WzDbDatabase* pDb);
    // The block's centre, the middle of the text or the first landing's end.
    bool contentReferencePoint(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record, WzGePoint3d& point);

    // --- editing: transform, placement, move and landing sides --------------------------
    // The own record, then (annotativeOnly: only when annotative) the
    // multileader record of every entry of the per-scale collection.
    void forEachRecord(bool annotativeOnly, const std::function<void(WzDbMLeaderAnnotContextImpl&)>& visit);
    // The measures of the record's text as drawn (its MText in pTextOut).
    WzMLeaderTextMeasures measureText(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record, bool underline,
                                      WzSmartPtr<WzDbMText>* pTextOut);
    // Every record under the matrix; always 0.
    WzResult transformBy(const WzDbMLeader* pLeader, const WzGeMatrix3d& matrix);
    // Where the first leader connects and its landing direction; for a
    // record without roots, from the content (a zero direction without one).
    void getFirstConnection(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record, WzGePoint3d& point,
                            WzGeVector3d& direction);
    // The content hung on point with landing direction.
    void placeContent(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record, const WzGePoint3d& point,
                      const WzGeVector3d& direction);
    // A text without leaders whose height differs from the style's moves by
    // half the difference.
    void adjustTextOnlyLocation(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record);
    // The block content at point (in the plane) and the base point where its
    // geometry meets the landing; 225 without block content.
    void updateBlockContentBasePoint(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record,
                                     const WzGePoint3d& point);

    // What the content of a record is and where it sits.
    struct ContentCenter
    {
        WzGeVector3d direction;  // the content's reading direction
        WzGePoint3d center;
        WzGePoint3d corners[4];  // of a text: top left, top right, bottom right, bottom left
        MLContent_Block* pBlock = nullptr;
        WzSmartPtr<WzDbBlockReference> pReference;
        WzGePoint3d extentsMin, extentsMax;
        MLContent_Text* pText = nullptr;
    };
    // False when there is no centre: a block that does not open, or no
    // content and no root.
    bool getContentCenter(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record, ContentCenter& out);
    // The two points where leaders join the content (left and right).
    void getContentConnectionPoints(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record,
                                    WzGePoint3d& first, WzGePoint3d& second);
    // Turns landings that point away from their leader's last vertex; true
    // when one had to turn (testOnly: would have to, nothing changes).
    bool updateLandingSides(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record, bool testOnly);
    // Lines taken out of their roots join the first root with their
    // direction, or a new root with the lowest free index.
    void regroupMovedLeaderLines(WzDbMLeaderAnnotContextImpl& record, const WzArray<WzMLeaderLine>& lines,
                                 const WzArray<WzGeVector3d>& directions, const WzArray<WzGePoint3d>& points);

    // --- layout ---------------------------------------------------------------------
    // Places the roots of a record against its content. flags: 0x1000 (a
    // fresh clone) does nothing; 2 keeps every line on its root.
    void recomputeLayout(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record, std::uint32_t flags);
    // Hangs lines on the first root whose landing points against sideAxis,
    // or on a new one; the list is emptied.
    void attachLinesToSide(WzArray<WzMLeaderLine>& lines, WzDbMLeaderAnnotContextImpl& record,
                           const WzGeVector3d& sideAxis);
    // From a landing's end to where the text sits.
    WzGeVector3d textLocationOffset(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record,
                                    const WzDbMText* pText);
    // The record's text from a multiline text; pReference: the record whose
    // scale the text's height is at (or null). 4 "Not applicable" when the
    // record has no text and cannot get one.
    void setTextFromMText(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record, const WzDbMText* pText,
                          const WzDbMLeaderAnnotContextImpl* pReference);

    // --- style, close and audit --------------------------------------------------------
    // Every property whose override bit is clear from the style;
    // keepAnnotative: the annotative state stays; updateEveryRecord: every
    // record with roots is laid out again, its text kept on its first root.
    void updateFromStyle(WzDbMLeader* pLeader, bool keepAnnotative, bool updateEveryRecord);
    // The attribute values of a block's attribute definitions (nothing when
    // the block does not open).
    void rebuildBlockAttributes(const WzDbObjectId& blockId);
    // The layout of every record with the edit flags, which are cleared.
    void recomputeLayouts(WzDbMLeader* pLeader);
    // 4 without break data; 447 while no recompute extension is loaded.
    WzResult recomputeBreaks(WzDbMLeader* pLeader);

    // --- loading -----------------------------------------------------------------------
    // After the entity's step: the multileader's round-trip data (a record
    // that fails costs only itself; the host is told).
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // Drops the version xdata, completes the override bits and applies the
    // sections of the round-trip xrecord, which is then erased (a section of
    // a later release leaves everything in place).
    void restoreMLeaderRoundTripData(WzDbObject* pObject, int format, int version);
    // Undoes the shift of the content base point that a vertical attachment
    // got when saved for 2007 and older.
    void restoreVerticalAttachment(WzDbMLeaderAnnotContextImpl& record);
    // A 2000 or older block multileader with one straight leader moves its
    // block along x to the content base point.
    void restoreRecordAfterLoad(WzDbObject* pObject, WzDbMLeaderAnnotContextImpl& record, int format, int version);

    // Whether a selection marker names a part of the record in force.
    bool isValidGsMarker(const WzDbMLeader* pLeader, std::int64_t marker);

    // --- saving for older versions --------------------------------------------------
    // What a version cannot hold: up to R13 the multileader is exploded, R14
    // keeps it as a proxy (or erases it with SAVEROUNDTRIP off), 2000 to 2010
    // keep the newer data in the round-trip xrecord.
    void decomposeForSave(WzDbObject* pEntity, int format, int version) override;
    void writeMLeaderRoundTripData(WzDbObject* pObject, int format, int version);
    // The layout of a vertical attachment as 2007 and older files hold it.
    // After the pre-rewrite side attachments came back from the 2010
    // section: the side overrides the rewrite set are dropped where the
    // value is its style's.
    void releaseRewrittenSideOverrides(const WzDbMLeaderAnnotContextImpl& r);
    void convertVerticalAttachmentForSave(WzDbMLeaderAnnotContextImpl& record);

    WzDbMLeaderAnnotContextImpl m_defaultContext;
    WzArray<WzMLeaderBlockAttribute> m_blockAttributes;
    WzArray<WzMLeaderArrowheadEntry> m_arrowheads;
    std::uint16_t m_contentType = 0;  // 0 none, 1 block, 2 multiline text
    std::uint32_t m_overrideFlags = 0;
    WzDbObjectId m_styleId;
    std::uint16_t m_leaderType = 1;
    WzCmColor m_leaderLineColor;  // by block
    WzDbObjectId m_leaderLineTypeId;
    std::int32_t m_leaderLineWeight = -2;
    bool m_enableDogleg = true;
    bool m_enableLanding = true;
    double m_doglegLength = 0.0;
    WzDbObjectId m_arrowheadId;
    double m_arrowheadSize = 4.0;
    WzDbObjectId m_textStyleId;
    std::uint16_t m_textAngleType = 0;
    std::uint16_t m_textAlignmentType = 0;
    WzCmColor m_textColor;  // by block
    bool m_enableFrameText = false;
    WzDbObjectId m_blockContentId;
    WzCmColor m_blockContentColor;  // by block
    WzGeScale3d m_blockContentScale{1.0, 1.0, 1.0};
    bool m_textDirectionNegative = false;
    double m_blockContentRotation = 0.0;
    std::uint16_t m_blockContentConnectionType = 0;
    std::uint16_t m_textAlignInIpe = 0;
    bool m_isAnnotative = false;
    std::uint16_t m_textAttachmentPoint = 1;
    double m_scale = 1.0;
    std::uint16_t m_textAttachmentDirection = 0;  // 0 horizontal, 1 vertical
    bool m_extendLeaderToText = false;
    std::uint32_t m_editFlags = 0;  // not filed
};
