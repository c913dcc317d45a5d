/*
 * Holds the settings of a multileader style: its accessors, its defaults, its place in the
 * drawing's style dictionary and its audit. The public class keeps no values itself; the accessors
 * reach the implementation object through two helpers that check the open state. Setters that
 * matter to the style's users also raise a changed flag, which isChanged reports and which clears
 * when the object is marked unmodified. Defaults are applied in two steps, plain values first and
 * then the ids that come from a database.
 */
#include "database/scene/WzDbMLeaderStyle.h"

#include "database/audit/WzAuditInfo.h"
#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbMLeaderStyleImpl.h"
#include "database/scene/WzDbStyleNames.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbMLeaderStyle, WzDbObject, AcDbMLeaderStyle)
WZ_DB_DEFINE_CREATOR(AcDbMLeaderStyle, &WzDbMLeaderStyle::pseudoConstructor)

namespace
{
const WzDbMLeaderStyleImpl& mlsRead(const WzDbMLeaderStyle* p)
{
    return *static_cast<WzDbMLeaderStyleImpl*>(p->requireReadOpen());
}

// Runs the write-open step before handing out the implementation, so callers must come through
// here before they change a field.
WzDbMLeaderStyleImpl& mlsWrite(const WzDbMLeaderStyle* p)
{
    p->requireWriteOpen();
    return *static_cast<WzDbMLeaderStyleImpl*>(WzDbObjectImpl::getImpl(p));
}

// Starting value for the three colours a style holds: line, text and block.
WzCmColor mlsByBlock()
{
    WzCmColor c;
    c.setColorMethod(WzCmEntityColor::kByBlock);
    return c;
}
} // namespace

WzDbMLeaderStyleImpl::WzDbMLeaderStyleImpl()
    : m_leaderLineColor(mlsByBlock()), m_textColor(mlsByBlock()), m_blockColor(mlsByBlock())
{
}

// Clears the changed flag only when the object becomes unmodified; marking it modified leaves the
// flag alone, since not every setter raises it.
void WzDbMLeaderStyleImpl::setModified(bool bModified)
{
    WzDbObjectImpl::setModified(bModified);
    if (!bModified) m_changed = false;
}

// Resets the style in place and picks one of three sets of lengths. It clears the linetype, arrow,
// text style and block ids, so a caller that wants database ids must set them afterwards.
void WzDbMLeaderStyleImpl::applyDefaults(int lengths)
{
    // A newly constructed implementation supplies the defaults, which keeps the constructor the
    // one source for the values copied from it.
    WzDbMLeaderStyleImpl fresh;
    // Description, flag bits and changed flag are not part of the reset and keep their values.
    const WzString description = m_description;
    const std::int32_t flagBits = m_flagBits;
    const bool changed = m_changed;
    // Every filed value back to the constructor's, then the lengths.
    m_drawMLeaderOrderType = fresh.m_drawMLeaderOrderType;
    m_drawLeaderOrderType = fresh.m_drawLeaderOrderType;
    m_contentType = fresh.m_contentType;
    m_textLeftAttachmentType = fresh.m_textLeftAttachmentType;
    m_textRightAttachmentType = fresh.m_textRightAttachmentType;
    m_textAngleType = fresh.m_textAngleType;
    m_textAlignmentType = fresh.m_textAlignmentType;
    m_blockConnectionType = fresh.m_blockConnectionType;
    m_firstSegmentAngleConstraint = m_secondSegmentAngleConstraint = 0.0;
    m_maxLeaderSegmentPoints = fresh.m_maxLeaderSegmentPoints;
    m_leaderLineType = fresh.m_leaderLineType;
    m_leaderLineTypeId = WzDbObjectId();
    m_leaderLineColor = fresh.m_leaderLineColor;
    m_leaderLineWeight = fresh.m_leaderLineWeight;
    m_enableDogleg = m_enableLanding = true;
    m_arrowSymbolId = m_textStyleId = m_blockId = WzDbObjectId();
    m_defaultMTextContents = WzString();
    m_textAlignAlwaysLeft = false;
    m_textColor = fresh.m_textColor;
    m_enableFrameText = false;
    m_unfiledFlag = true;
    m_blockColor = fresh.m_blockColor;
    m_blockScale = fresh.m_blockScale;
    m_enableBlockScale = m_enableBlockRotation = true;
    m_blockRotation = 0.0;
    m_scaleFactor = 1.0;
    m_overwritePropertyValue = m_annotative = false;
    m_textAttachmentDirection = 0;
    m_topTextAttachmentType = m_bottomTextAttachmentType = 9;
    m_group298Flag = false;
    struct Lengths
    {
        double landingGap, doglegLength, arrowSize, textHeight, alignSpace, breakGapSize;
    };
    // Each row follows the field order of the struct above. The caller here uses row 0 for a style
    // not yet in a database, row 1 when MEASUREMENT is 0 and row 2 when it is not.
    static constexpr Lengths kSets[] = {{0.4, 2.0, 0.18, 0.2, 5.0, 0.125},
                                        {0.09, 0.36, 0.18, 0.18, 0.18, 0.125},
                                        {2.0, 8.0, 4.0, 4.0, 4.0, 3.75}};
    // An index out of range falls back to row 0: -1 or 5 gives a text height of 0.2, while 2 gives
    // 4.0.
    const Lengths& l = kSets[lengths < 0 || lengths > 2 ? 0 : lengths];
    m_landingGap = l.landingGap;
    m_doglegLength = l.doglegLength;
    m_arrowSize = l.arrowSize;
    m_textHeight = l.textHeight;
    m_alignSpace = l.alignSpace;
    m_breakGapSize = l.breakGapSize;
    m_description = description;
    m_flagBits = flagBits;
    m_changed = changed;
}

WzDbMLeaderStyle::WzDbMLeaderStyle(WzDbMLeaderStyleImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbMLeaderStyle> WzDbMLeaderStyle::createObject()
{
    return wzCreateObjectWithImpl<WzDbMLeaderStyle, WzDbMLeaderStyleImpl>();
}

WzRxObjectPtr WzDbMLeaderStyle::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

// No field holds the name: it is the key under which the style was posted to its dictionary, so it
// is looked up through the owner.
WzString WzDbMLeaderStyle::name() const
{
    requireReadOpen();
    return wzStyleNameInOwner(this, eOwnerNotSet, eInvalidOwnerObject);
}

void WzDbMLeaderStyle::setName(const WzString& name)
{
    wzRenameStyleInOwner(this, name);
}

// Accessors: a getter needs the style open for read; a setter runs the
// write-open step and, where the style's users must look again, sets the
// changed flag.
#define WZ_MLS_GET(Type, Getter, field) \
    Type WzDbMLeaderStyle::Getter() const { return Type(mlsRead(this).field); }
// The value is stored without a range check or a comparison with the old one, so setting the same
// value again still raises the flag where marks is true. Stored is the field's type: several
// 16-bit settings are passed unsigned but kept signed, and the getter casts them back.
#define WZ_MLS_SET(Param, Setter, field, Stored, marks) \
    void WzDbMLeaderStyle::Setter(Param value)          \
    {                                                   \
        WzDbMLeaderStyleImpl& s = mlsWrite(this);       \
        s.field = Stored(value);                        \
        if (marks) s.m_changed = true;                  \
    }
#define WZ_MLS_PLAIN(Type) Type
// Description, flag bits, content type, leader line type and the annotative switch do not raise
// the changed flag; the other setters in this table do.
WZ_MLS_GET(WzString, description, m_description)
WZ_MLS_SET(const WzString&, setDescription, m_description, WZ_MLS_PLAIN(WzString), false)
WZ_MLS_GET(std::int32_t, flagBits, m_flagBits)
WZ_MLS_SET(std::int32_t, setFlagBits, m_flagBits, std::int32_t, false)
WZ_MLS_GET(std::uint16_t, contentType, m_contentType)
WZ_MLS_SET(std::uint16_t, setContentType, m_contentType, std::int16_t, false)
WZ_MLS_GET(std::int16_t, leaderLineType, m_leaderLineType)
WZ_MLS_SET(std::int16_t, setLeaderLineType, m_leaderLineType, std::int16_t, false)
WZ_MLS_GET(WzCmColor, leaderLineColor, m_leaderLineColor)
WZ_MLS_SET(const WzCmColor&, setLeaderLineColor, m_leaderLineColor, WZ_MLS_PLAIN(WzCmColor), true)
WZ_MLS_GET(WzDbObjectId, leaderLineTypeId, m_leaderLineTypeId)
WZ_MLS_SET(const WzDbObjectId&, setLeaderLineTypeId, m_leaderLineTypeId, WZ_MLS_PLAIN(WzDbObjectId), true)
WZ_MLS_GET(std::int32_t, leaderLineWeight, m_leaderLineWeight)
WZ_MLS_SET(std::int32_t, setLeaderLineWeight, m_leaderLineWeight, std::int32_t, true)
WZ_MLS_GET(bool, enableLanding, m_enableLanding)
WZ_MLS_SET(bool, setEnableLanding, m_enableLanding, bool, true)
WZ_MLS_GET(double, landingGap, m_landingGap)
WZ_MLS_SET(double, setLandingGap, m_landingGap, double, true)
WZ_MLS_GET(bool, enableDogleg, m_enableDogleg)
WZ_MLS_SET(bool, setEnableDogleg, m_enableDogleg, bool, true)
WZ_MLS_GET(double, doglegLength, m_doglegLength)
WZ_MLS_SET(double, setDoglegLength, m_doglegLength, double, true)
WZ_MLS_GET(WzDbObjectId, arrowSymbolId, m_arrowSymbolId)
WZ_MLS_SET(const WzDbObjectId&, setArrowSymbolId, m_arrowSymbolId, WZ_MLS_PLAIN(WzDbObjectId), true)
WZ_MLS_GET(double, arrowSize, m_arrowSize)
WZ_MLS_SET(double, setArrowSize, m_arrowSize, double, true)
WZ_MLS_GET(double, breakSize, m_breakGapSize)
WZ_MLS_SET(double, setBreakSize, m_breakGapSize, double, true)
WZ_MLS_GET(WzDbObjectId, textStyleId, m_textStyleId)
WZ_MLS_SET(const WzDbObjectId&, setTextStyleId, m_textStyleId, WZ_MLS_PLAIN(WzDbObjectId), true)
WZ_MLS_GET(std::uint16_t, textAngleType, m_textAngleType)
WZ_MLS_SET(std::uint16_t, setTextAngleType, m_textAngleType, std::int16_t, true)
WZ_MLS_GET(std::int16_t, textAlignmentType, m_textAlignmentType)
WZ_MLS_SET(std::int16_t, setTextAlignmentType, m_textAlignmentType, std::int16_t, true)
WZ_MLS_SET(const WzCmColor&, setTextColor, m_textColor, WZ_MLS_PLAIN(WzCmColor), true)
WZ_MLS_GET(double, textHeight, m_textHeight)
WZ_MLS_SET(double, setTextHeight, m_textHeight, double, true)
WZ_MLS_GET(bool, enableFrameText, m_enableFrameText)
WZ_MLS_SET(bool, setEnableFrameText, m_enableFrameText, bool, true)
WZ_MLS_GET(WzDbObjectId, blockId, m_blockId)
WZ_MLS_SET(const WzDbObjectId&, setBlockId, m_blockId, WZ_MLS_PLAIN(WzDbObjectId), true)
WZ_MLS_GET(WzCmColor, blockColor, m_blockColor)
WZ_MLS_SET(const WzCmColor&, setBlockColor, m_blockColor, WZ_MLS_PLAIN(WzCmColor), true)
WZ_MLS_GET(WzGeScale3d, blockScale, m_blockScale)
WZ_MLS_SET(const WzGeScale3d&, setBlockScale, m_blockScale, WZ_MLS_PLAIN(WzGeScale3d), true)
WZ_MLS_GET(double, blockRotation, m_blockRotation)
WZ_MLS_SET(double, setBlockRotation, m_blockRotation, double, true)
WZ_MLS_GET(std::uint16_t, blockConnectionType, m_blockConnectionType)
WZ_MLS_SET(std::uint16_t, setBlockConnectionType, m_blockConnectionType, std::int16_t, true)
WZ_MLS_GET(double, scaleFactor, m_scaleFactor)
WZ_MLS_SET(double, setScaleFactor, m_scaleFactor, double, true)
WZ_MLS_GET(bool, annotative, m_annotative)
WZ_MLS_SET(bool, setAnnotative, m_annotative, bool, false)
WZ_MLS_GET(std::int16_t, textAttachmentDirection, m_textAttachmentDirection)
WZ_MLS_SET(std::int16_t, setTextAttachmentDirection, m_textAttachmentDirection, std::int16_t, true)
WZ_MLS_GET(bool, group298Flag, m_group298Flag)
WZ_MLS_SET(bool, setGroup298Flag, m_group298Flag, bool, true)
WZ_MLS_GET(std::int32_t, maxLeaderSegmentPoints, m_maxLeaderSegmentPoints)
WZ_MLS_SET(std::int32_t, setMaxLeaderSegmentPoints, m_maxLeaderSegmentPoints, std::int32_t, true)
#undef WZ_MLS_GET
#undef WZ_MLS_SET
#undef WZ_MLS_PLAIN

WzCmColor WzDbMLeaderStyle::textColor() const
{
    // Written out by hand because it reads the implementation directly, without the open check
    // that the macro getters run.
    return static_cast<const WzDbMLeaderStyleImpl*>(WzDbObjectImpl::getImpl(this))->m_textColor;
}

namespace
{
// Maps a side to its field: 1 left, 2 right, 3 top, 4 bottom. Any other number throws, so the
// result is never null and callers need not test it.
std::int16_t* mlsAttachment(WzDbMLeaderStyleImpl& s, int side)
{
    switch (side)
    {
    case 1: return &s.m_textLeftAttachmentType;
    case 2: return &s.m_textRightAttachmentType;
    case 3: return &s.m_topTextAttachmentType;
    case 4: return &s.m_bottomTextAttachmentType;
    default: throw WzError(eInvalidInput);
    }
}
} // namespace

std::int16_t WzDbMLeaderStyle::textAttachmentType(int side) const
{
    // The cast only lets reading share the side mapping with the setter; nothing is written
    // through it.
    return *mlsAttachment(const_cast<WzDbMLeaderStyleImpl&>(mlsRead(this)), side);
}

void WzDbMLeaderStyle::setTextAttachmentType(std::int16_t type, int side)
{
    // The write-open step comes before the side is checked, so a bad side throws with the fields
    // and the changed flag as they were.
    WzDbMLeaderStyleImpl& s = mlsWrite(this);
    *mlsAttachment(s, side) = type;
    s.m_changed = true;
}

// Falls back to the style's own database when none is given, and throws before changing anything
// if there is neither.
void WzDbMLeaderStyle::setDatabaseDefaults(WzDbDatabase* pDb)
{
    if (!pDb) pDb = database();
    if (!pDb) throw WzError(eNoDatabase);
    WzDbMLeaderStyleImpl& s = mlsWrite(this);
    // A style without an id is not in a database yet and takes set 0, whatever the measurement
    // setting of the database passed in.
    s.applyDefaults(objectId().isNull() ? 0 : pDb->getMEASUREMENT() != 0 ? 2 : 1);
    // Must follow applyDefaults, which clears both ids. These direct writes leave the changed flag
    // as it was.
    s.m_textStyleId = pDb->firstTextStyleId();
    s.m_leaderLineTypeId = pDb->byBlockLinetypeId();
}

// Adds the style to the database's multileader style dictionary under the given name. A style that
// already has an id is not posted again: its id comes back, and the name and database are ignored.
// An empty name is refused even then, because it is tested first.
WzDbObjectId WzDbMLeaderStyle::postToDatabase(WzDbDatabase* pDb, const WzString& name)
{
    if (name.isEmpty()) throw WzError(eInvalidInput);
    if (!objectId().isNull()) return objectId();
    if (!pDb) throw WzError(eNoDatabase);
    const WzDbDictionaryPtr pDict =
        checkedCast<WzDbDictionary>(pDb->mleaderStyleDictionaryId(true).openOrThrow(WzDb::kForWrite).get());
    return pDict->setAt(name, this);
}

bool WzDbMLeaderStyle::isChanged(const WzDbObject* pObject)
{
    const auto* pStyle = dynamic_cast<const WzDbMLeaderStyle*>(pObject);
    // A null pointer or an object of another class fails the cast and counts as unchanged. The
    // style need not be open, as no open check is made.
    return pStyle && static_cast<const WzDbMLeaderStyleImpl*>(WzDbObjectImpl::getImpl(pStyle))->m_changed;
}

const WzRxClass* WzDbMLeaderStyle::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

// Checks the three colours and the segment point limit, and repairs them only when the audit is
// set to fix. The base class audit runs first, even without audit info.
void WzDbMLeaderStyleImpl::audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    WzDbObjectImpl::audit(pObject, pAuditInfo);
    if (!pAuditInfo) return;
    const bool fix = pAuditInfo->fixErrors();
    int problems = 0;
    for (WzCmColor* pColor : {&m_textColor, &m_leaderLineColor, &m_blockColor})
    {
        // Only indexed colours are tested, and 256 still passes: 257 is the first index reported.
        if (!pColor->isByACI() || pColor->colorIndex() <= 256) continue;
        ++problems;
        pAuditInfo->reportError(pObject, formatMessage(eColorValue), WzString(), WzString());
        // A bad colour becomes ByLayer, not the ByBlock a new style starts with.
        if (fix) pColor->setColorMethod(WzCmEntityColor::kByLayer);
    }
    // Both ends are allowed, so 0 and 5000 pass, while 5001 or -1 is reported and becomes 2.
    if (m_maxLeaderSegmentPoints < 0 || m_maxLeaderSegmentPoints > 5000)
    {
        ++problems;
        pAuditInfo->reportError(pObject, formatMessageArgs(eSegmentsAmount, m_maxLeaderSegmentPoints),
                                formatMessageArgs(eNotIntegerRange, 0, 5000), formatMessageArgs(eSetToInteger, 2));
        if (fix) m_maxLeaderSegmentPoints = 2;
    }
    if (!problems) return;
    // The totals are reported once for the whole style. Two bad colours and a limit of 6000 make
    // three errors found, and three fixed if fixing is on; otherwise none is reported as fixed.
    pAuditInfo->errorsFound(problems);
    if (fix) pAuditInfo->errorsFixed(problems);
}
