#pragma once
// The multileader's data record: its properties (each one taken from its
// style unless its override bit is set) and its own annotation context.

#include <cstdint>

#include "database/multileader/WzDbMLeaderAnnotContextImpl.h"
#include "database/objectmodel/WzDbEntityImpl.h"

class WzDbMLeader;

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
