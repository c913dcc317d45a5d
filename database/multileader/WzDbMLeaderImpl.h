#pragma once
// The multileader's data record: its properties (each one taken from its
// style unless its override bit is set) and its own annotation context.

#include <cstdint>

#include "database/multileader/WzDbMLeaderAnnotContextImpl.h"
#include "database/objectmodel/WzDbEntityImpl.h"

class WzDbBlockReference;
class WzDbMLeader;
class WzDbMLeaderStyle;
class WzGeExtents3d;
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
