#pragma once
// Implementation record of the multileader style.

#include "database/objectmodel/WzDbObjectImpl.h"
#include "geometry/base/WzGeScale3d.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/text/WzString.h"

class WzDbProxyObject;

class WzDbMLeaderStyleImpl : public WzDbObjectImpl
{
public:
    WzDbMLeaderStyleImpl();

    // Clearing the modified state clears the changed flag too.
    void setModified(bool bModified) override;
    // The three colours through the entity colour check, then the number of
    // leader points (0..5000, else 2 when fixing).
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    // Drops the "ACAD_MLEADERVER" marker and takes the 2010 and 2012 blocks
    // of the round-trip xrecord back (erased once all are taken).
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    // Before a save to an older version: below 17 the style erases itself;
    // up to 27 it carries the "ACAD_MLEADERVER" marker; above 21, with
    // SAVEROUNDTRIP on, the 2010 and 2012 fields the version cannot hold go
    // to the round-trip xrecord; from 17 to 21 the style erases itself with
    // SAVEROUNDTRIP off, and with it on (save type not 0) answers a proxy
    // object for the version, to take its identity (the save driver hands
    // it over). Otherwise null.
    WzSmartPtr<WzDbProxyObject> writeRoundTripData(WzDbObject* pObject, int saveType, int version);

    // The lengths: 0 a style outside a database, 1 imperial, 2 metric.
    void applyDefaults(int lengths);

    WzString m_description;
    std::int16_t m_drawMLeaderOrderType = 1;
    std::int16_t m_drawLeaderOrderType = 0;
    std::int16_t m_contentType = 2;
    std::int16_t m_textLeftAttachmentType = 1;
    std::int16_t m_textRightAttachmentType = 6;
    std::int16_t m_textAngleType = 1;
    std::int16_t m_textAlignmentType = 0;
    std::int16_t m_blockConnectionType = 0;
    double m_firstSegmentAngleConstraint = 0.0;
    double m_secondSegmentAngleConstraint = 0.0;
    std::int32_t m_maxLeaderSegmentPoints = 2;
    std::int32_t m_flagBits = 0;
    std::int16_t m_leaderLineType = 1;
    WzDbObjectId m_leaderLineTypeId;
    WzCmColor m_leaderLineColor;
    std::int32_t m_leaderLineWeight = -2;
    bool m_enableDogleg = true;
    double m_landingGap = 0.4;
    bool m_enableLanding = true;
    double m_doglegLength = 2.0;
    WzDbObjectId m_arrowSymbolId;
    double m_arrowSize = 0.18;
    WzString m_defaultMTextContents;
    WzDbObjectId m_textStyleId;
    bool m_textAlignAlwaysLeft = false;
    WzCmColor m_textColor;
    double m_textHeight = 0.2;
    bool m_enableFrameText = false;
    double m_alignSpace = 5.0;
    bool m_unfiledFlag = true;
    WzDbObjectId m_blockId;
    WzCmColor m_blockColor;
    WzGeScale3d m_blockScale{1.0, 1.0, 1.0};
    bool m_enableBlockScale = true;
    double m_blockRotation = 0.0;
    bool m_enableBlockRotation = true;
    double m_scaleFactor = 1.0;
    bool m_overwritePropertyValue = false;
    bool m_annotative = false;
    bool m_changed = false;
    double m_breakGapSize = 0.125;
    std::int16_t m_textAttachmentDirection = 0;
    std::int16_t m_topTextAttachmentType = 9;
    std::int16_t m_bottomTextAttachmentType = 9;
    bool m_group298Flag = false;
};
