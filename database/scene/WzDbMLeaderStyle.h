#pragma once
// The multileader style: the defaults multileaders take for their content,
// leader lines, landing, arrowhead, text and block. Styles live in
// "ACAD_MLEADERSTYLE" under their names; CMLEADERSTYLE names the current one.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "geometry/base/WzGeScale3d.h"
#include "runtime/values/WzCmColor.h"

class WzDbMLeaderStyleImpl;
class WzDbMText;

class WzDbMLeaderStyle : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbMLeaderStyle)

    static WzSmartPtr<WzDbMLeaderStyle> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // The key under which the owner dictionary keeps the style: 188 without
    // owner, 187 for an owner that is no dictionary.
    WzString name() const;
    // 5 for an empty or invalid name or one the dictionary has already.
    void setName(const WzString& name);
    WzString description() const;
    void setDescription(const WzString& description);
    std::int32_t flagBits() const;
    void setFlagBits(std::int32_t bits);

    std::uint16_t contentType() const;
    void setContentType(std::uint16_t type);
    std::int16_t leaderLineType() const;
    void setLeaderLineType(std::int16_t type);
    WzCmColor leaderLineColor() const;
    void setLeaderLineColor(const WzCmColor& color);
    WzDbObjectId leaderLineTypeId() const;
    void setLeaderLineTypeId(const WzDbObjectId& id);
    std::int32_t leaderLineWeight() const;
    void setLeaderLineWeight(std::int32_t weight);
    bool enableLanding() const;
    void setEnableLanding(bool on);
    double landingGap() const;
    void setLandingGap(double gap);
    bool enableDogleg() const;
    void setEnableDogleg(bool on);
    double doglegLength() const;
    void setDoglegLength(double length);
    WzDbObjectId arrowSymbolId() const;
    void setArrowSymbolId(const WzDbObjectId& id);
    double arrowSize() const;
    void setArrowSize(double size);
    // The gap left where other objects cross a leader.
    double breakSize() const;
    void setBreakSize(double size);
    WzDbObjectId textStyleId() const;
    void setTextStyleId(const WzDbObjectId& id);
    std::uint16_t textAngleType() const;
    void setTextAngleType(std::uint16_t type);
    std::int16_t textAlignmentType() const;
    void setTextAlignmentType(std::int16_t type);
    // No open-state check.
    WzCmColor textColor() const;
    void setTextColor(const WzCmColor& color);
    double textHeight() const;
    void setTextHeight(double height);
    bool enableFrameText() const;
    void setEnableFrameText(bool on);
    WzDbObjectId blockId() const;
    void setBlockId(const WzDbObjectId& id);
    WzCmColor blockColor() const;
    void setBlockColor(const WzCmColor& color);
    WzGeScale3d blockScale() const;
    void setBlockScale(const WzGeScale3d& scale);
    double blockRotation() const;
    void setBlockRotation(double rotation);
    std::uint16_t blockConnectionType() const;
    void setBlockConnectionType(std::uint16_t type);
    double scaleFactor() const;
    void setScaleFactor(double factor);
    bool annotative() const;
    void setAnnotative(bool on);
    std::int16_t textAttachmentDirection() const;
    void setTextAttachmentDirection(std::int16_t direction);
    bool group298Flag() const;
    void setGroup298Flag(bool on);
    // By side: 1 left, 2 right, 3 top, 4 bottom; 5 for another side.
    std::int16_t textAttachmentType(int side) const;
    void setTextAttachmentType(std::int16_t type, int side);
    std::int32_t maxLeaderSegmentPoints() const;
    void setMaxLeaderSegmentPoints(std::int32_t points);

    // The defaults for the style's database (or pDb): lengths by MEASUREMENT,
    // the first text style and the ByBlock linetype. 122 without database.
    void setDatabaseDefaults(WzDbDatabase* pDb = nullptr);
    // Stores the style under the name in "ACAD_MLEADERSTYLE" (made when
    // missing); a resident style answers its id. 5 for an empty name.
    WzDbObjectId postToDatabase(WzDbDatabase* pDb, const WzString& name);
    // Whether a style changed since its modified state was last cleared;
    // false for null or another class.
    static bool isChanged(const WzDbObject* pObject);
    // The text style, full colour, height and raw contents of the MText;
    // when the MText has fields, its "TEXT" field replaces the style's (as a
    // copy). Sets the changed flag. 20 for null.
    void setFromMText(const WzDbMText* pMText);
    // A new MText (outside any database) with the database defaults of the
    // style's database and the style's text style, colour, height (one not
    // above 0 is left at the MText's own) and contents.
    WzSmartPtr<WzDbMText> defaultMText() const;
    // The "ACAD_MLEADERVER" marker that tells readers of version 27 files
    // the style carries the later fields: a 1070 value 1 becomes 2; a style
    // without the marker gets {1001 "ACAD_MLEADERVER", 1070 2}, the
    // application name registered in its database.
    void ensureVersionXData();

    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbMLeaderStyle(WzDbMLeaderStyleImpl* pImpl) noexcept;
};

using WzDbMLeaderStylePtr = WzSmartPtr<WzDbMLeaderStyle>;
