// What a multileader of a 2010 or older file gets back after loading: the
// data its version could not hold, kept in the "ACAD_XREC_ROUNDTRIP" xrecord
// of its extension dictionary (sections opened by 102 groups), and the
// "ACAD_MLEADERVER" version xdata, which is dropped.

#include <cmath>
#include <string>

#include "database/blockref/WzDbBlockReference.h"
#include "database/filing/WzDwgMakeProxy.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderDrawing.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/mtext/WzDbMText.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
// Carries multileader data across files of versions that have no place for them. On saving,
// writeMLeaderRoundTripData writes the values as sections of an xrecord and, for vertically
// attached leaders, convertVerticalAttachmentForSave then rewrites the live record. On loading,
// restoreAfterLoad calls restoreMLeaderRoundTripData, which walks the sections in stored order,
// puts the values back and erases the xrecord. Both directions work on m_defaultContext, and the
// group codes and section order are a contract between them: a change on one side needs the same
// change on the other.
const WzString kRoundTripKey(u"ACAD_XREC_ROUNDTRIP");
const WzString kVersionApp(u"ACAD_MLEADERVER");

// The value of a group when its code holds the kind asked for (5 16-bit,
// 6 32-bit, 7 double, 3 bool); a group of another kind is passed over.
bool mlrInt16(const WzResBuf* p, std::int16_t& out)
{
    // On a wrong kind the out argument is left untouched. Callers rely on this, as some pass a
    // live field directly and keep its loaded value when the group is unusable.
    if (dxfValueTypeOfGroupCode(p->typeCode()) != 5) return false;
    out = p->int16Value();
    return true;
}
bool mlrInt32(const WzResBuf* p, std::int32_t& out)
{
    if (dxfValueTypeOfGroupCode(p->typeCode()) != 6) return false;
    out = p->int32Value();
    return true;
}
bool mlrDouble(const WzResBuf* p, double& out)
{
    const int kind = dxfValueTypeOfGroupCode(p->typeCode());
    // Kinds 7 and 8 are both taken as doubles. A NaN or an infinity is refused as well, so a
    // damaged group can't put one into a length or a size.
    if (kind != 7 && kind != 8) return false;
    const double value = p->doubleValue();
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
}
bool mlrBool(const WzResBuf* p, bool& out)
{
    const int kind = dxfValueTypeOfGroupCode(p->typeCode());
    // Flags are also accepted from the two integer kinds 4 and 5, not just from kind 3.
    if (kind != 3 && kind != 4 && kind != 5) return false;
    out = p->boolValue();
    return true;
}
bool mlrId(const WzResBuf* p, WzDbDatabase* pDb, WzDbObjectId& out)
{
    const int kind = dxfValueTypeOfGroupCode(p->typeCode());
    // The id is resolved against the given database, so pDb has to be the one the multileader
    // belongs to.
    if (kind < 13 || kind > 17) return false;
    out = p->objectId(pDb);
    return true;
}
bool mlrString(const WzResBuf* p, WzString& out)
{
    const int kind = dxfValueTypeOfGroupCode(p->typeCode());
    if (kind != 1 && kind != 2) return false;
    out = p->stringValue();
    return true;
}

// The groups of one section: from after its 102 up to the next 102.
template <class Visit>
const WzResBuf* mlrSection(const WzResBuf* p, Visit&& visit)
{
    // The returned pointer is null or stands on the next 102, which is what the loading loop tests
    // before it goes on. Groups are visited in stored order, so a visitor may carry state from one
    // group to the next.
    for (; p && p->typeCode() != 102; p = p->next().get()) visit(p);
    return p;
}

// A text attachment kind as stored (16-bit).
std::uint16_t mlrAttachment(std::int16_t v) { return std::uint16_t(v); }

// The text's bounding box: the unit width direction u with the width w, and
// the unit direction v down the box.
struct MlrBox
{
    // Both become unit vectors, unless the box has no extent in that direction; then the vector
    // stays zero and shifts along it vanish.
    WzGeVector3d u, v;
    double w = 0.0;
    // p0 is corner 0 and p2 is corner 3, the one reached from p0 by going down the box along v.
    WzGePoint3d p0, p2;
};

bool mlrBox(WzDbMLeaderImpl* p, WzDbMLeaderAnnotContextImpl& r, MlrBox& box)
{
    // The box comes from a temporary text built from the record as it stands now, so changing the
    // record before this call can change the measures. Without a text the function returns false
    // and the box keeps its defaults.
    const WzSmartPtr<WzDbMText> pText = makeMLeaderMText(nullptr, r, true);
    if (!pText) return false;
    const WzMLeaderTextMeasures text = measureMLeaderText(pText.get(), p->m_pDatabase);
    box.p0 = text.corners[0];
    box.p2 = text.corners[3];
    box.u = text.corners[1] - text.corners[0];
    // normalizeGetLength turns u into a unit vector in place and returns its former length. If the
    // width is zero, w stays 0.0.
    if (!box.u.isZeroLength()) box.w = box.u.normalizeGetLength(1e-300);
    box.v = box.p2 - box.p0;
    if (!box.v.isZeroLength()) box.v.normalizeGetLength(1e-300);
    return true;
}

// True when some root's connection point lies strictly farther from A than
// from B.
bool mlrSomeRootNearerB(const WzDbMLeaderAnnotContextImpl& r, const WzGePoint3d& a, const WzGePoint3d& b)
{
    for (std::uint32_t i = 0; i < r.m_leaderRoots.length(); ++i)
    {
        const WzGePoint3d& c = r.m_leaderRoots[i].m_connectionPoint;
        // Squared lengths order the same way as lengths and save the root. A tie does not count as
        // nearer to b, and a record without roots gives false.
        if ((c - a).lengthSqrd() > (c - b).lengthSqrd()) return true;
    }
    return false;
}
} // namespace

// Finds a line by its running number over all roots, the numbering that the save writes in group
// 91. With roots of 2 and 3 lines, position 3 passes the first root, becomes 1 and gives the
// second line of the second root. A negative or too large position gives null. The pointer refers
// into the record's arrays, so it must not be kept across an insertion or removal there.
WzMLeaderLine* leaderLineAtPosition(WzDbMLeaderAnnotContextImpl& record, std::int64_t position)
{
    if (position < 0) return nullptr;
    for (std::uint32_t i = 0; i < record.m_leaderRoots.length(); ++i)
    {
        WzMLeaderRoot& root = record.m_leaderRoots[i];
        if (position < std::int64_t(root.m_leaderLines.length())) return &root.m_leaderLines[std::uint32_t(position)];
        position -= std::int64_t(root.m_leaderLines.length());
    }
    return nullptr;
}

void WzDbMLeaderImpl::restoreVerticalAttachment(WzDbMLeaderAnnotContextImpl& r)
{
    // The save moves the text's base point only when one of these two values is 10, so otherwise
    // there is no shift to take back.
    if (r.m_textBottomAttachment != 10 && r.m_textTopAttachment != 10) return;
    MlrBox box;
    if (!mlrBox(this, r, box)) return;
    const double h = r.m_textHeight;
    // Takes back the sideways shift of the save: with a width of 4 and a landing gap of 0.5, the
    // point moves 2.5 along u.
    r.m_contentBasePoint += box.u * (box.w / 2.0 + r.m_landingGap);
    if (r.m_textTopAttachment == 10)
    {
        // These are the middles of the box's two edges across v. When some root is nearer to the
        // second, the save left out the step along v for a top value of 10, so none is added here.
        const WzGePoint3d a = box.p0 + box.u * (box.w / 2.0), b = box.p2 + box.u * (box.w / 2.0);
        if (mlrSomeRootNearerB(r, a, b)) return;
    }
    r.m_contentBasePoint += box.v * (2.0 * 0.1 * h + h);
}

void WzDbMLeaderImpl::restoreRecordAfterLoad(WzDbObject* pObject, WzDbMLeaderAnnotContextImpl& r, int format, int version)
{
    // Restricted to format 0 and versions before 2004. The tests that follow narrow it further to
    // block content with one root, one line of type 1 and a leader extended to its content; other
    // records stay as loaded.
    if (!before(version, WzDwgVersion::R2004) || format != 0) return;
    if (r.textContent() || !r.blockContent() || r.m_leaderRoots.length() != 1) return;
    if (!dynamic_cast<WzDbMLeader*>(pObject)) return;
    if (m_textAttachmentDirection == 0 && m_enableDogleg) return;
    // This flag comes from the 2012 section, so the caller must have read that section before
    // calling.
    if (!m_extendLeaderToText) return;
    const WzMLeaderRoot& root = r.m_leaderRoots[0];
    if (root.m_leaderLines.length() != 1 || root.m_leaderLines[0].m_leaderType != 1) return;
    MLContent_Block& block = *r.blockContent();
    // Only x is adjusted. With the base point at 10 and the block at 8, d is 2: a landing
    // direction towards positive x puts the block at 10, one towards negative x at 6. A direction
    // with x equal to zero leaves the block in place.
    const double d = r.m_contentBasePoint.x - block.m_location.x;
    // Written as a negated comparison so that a NaN difference also returns instead of reaching
    // the location.
    if (!(std::fabs(d) > 1e-10)) return;
    if (root.m_doglegDirection.x > 0.0)
        block.m_location.x += d;
    else if (root.m_doglegDirection.x < 0.0)
        block.m_location.x -= d;
}

void WzDbMLeaderImpl::releaseRewrittenSideOverrides(const WzDbMLeaderAnnotContextImpl& r)
{
    // The save for 2007 and older overrides both side attachments whatever
    // they were, and no section keeps the bits from before. A side whose
    // value differs from its style's was overridden before; one that equals
    // it follows the style again, as it shows the same either way.
    if (m_styleId.isNull()) return;
    WzDbObjectPtr pObject;
    // If the style is missing, does not open or is of another class, there is nothing to compare
    // with and both override bits stay set.
    if (m_styleId.openObject(pObject, WzDb::kForRead, false) != eOk) return;
    const auto* pStyle = dynamic_cast<const WzDbMLeaderStyle*>(pObject.get());
    if (!pStyle) return;
    // Bit 0x1000 belongs to the left side and 0x2000000 to the right, the same two that
    // convertVerticalAttachmentForSave sets. If the restored left value is 1 and the style's is 1
    // too, the left bit is cleared; if the style's is 3, it stays.
    if (r.m_textLeftAttachment == std::uint16_t(pStyle->textAttachmentType(1))) m_overrideFlags &= ~0x1000u;
    if (r.m_textRightAttachment == std::uint16_t(pStyle->textAttachmentType(2))) m_overrideFlags &= ~0x2000000u;
}

void WzDbMLeaderImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    // The general entity data are restored first and outside the try block, so an error there goes
    // on to the caller.
    WzDbEntityImpl::restoreAfterLoad(pObject, format, version);
    // One bad record never fails the load: the multileader stays as read.
    try
    {
        restoreMLeaderRoundTripData(pObject, format, version);
    }
    catch (const WzError& error)
    {
        // Without a database or its services there is nowhere to report, and the error is dropped
        // quietly. Values put back before the throw are kept, and an xrecord that was not yet
        // erased stays in the drawing.
        if (WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr)
            pServices->warning(m_id.stub(), error.code());
    }
    // Loading lays nothing out: the close after it has no change to follow.
    clearFlags(kGraphicsChanged);
}

void WzDbMLeaderImpl::restoreMLeaderRoundTripData(WzDbObject* pObject, int format, int version)
{
    // The entity's own round-trip data are restored for every entity by the
    // loader; here the multileader's.
    if (pObject->xData(kVersionApp)) pObject->setXData(WzResBuf::newStringBuffer(1001, kVersionApp).get());
    clearFlags(kGraphicsChanged);
    // A landing or dogleg that is switched off without its override bit gets the bit, marking the
    // off state as the multileader's own rather than the style's.
    if (!(m_overrideFlags & 0x10u) && !m_enableLanding) m_overrideFlags |= 0x10u;
    if (!(m_overrideFlags & 0x40u) && !m_enableDogleg) m_overrideFlags |= 0x40u;
    WzDbMLeaderAnnotContextImpl& r = m_defaultContext;
    // For files before 2010, a block-content leader without dogleg and at scale 1 gets its content
    // placed at the landing's end again. The tolerance absorbs rounding in the stored scale.
    if (before(version, WzDwgVersion::R2010) && !m_enableDogleg && std::fabs(r.m_contextScale - 1.0) <= 1e-10 &&
        m_leaderType != 2 && r.m_contentType == 1 && r.blockContent())
    {
        // With a connection point of (10,5,0), a direction of (1,0,0) and a landing distance of 2,
        // the base point becomes (12,5,0). Without any root the base point stays as read.
        if (const WzMLeaderRoot* pRoot = firstRoot(r.m_leaderRoots))
            r.m_contentBasePoint = pRoot->m_connectionPoint + pRoot->m_doglegDirection * pRoot->m_landingDistance;
        // The block has a location of its own, which has to follow the base point.
        r.blockContent()->m_location = r.m_contentBasePoint;
    }

    const WzDbObjectId dictId = pObject->extensionDictionary();
    if (dictId.isNull()) return;
    WzDbObjectPtr pDictObject;
    // Opened for writing because the xrecord is erased at the end and the dictionary may be
    // dropped with it.
    if (dictId.openObject(pDictObject, WzDb::kForWrite, false) != eOk) return;
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pDictObject.get());
    if (!pDict) return;
    const WzSmartPtr<WzDbXrecord> pRecord = tryCast<WzDbXrecord>(pDict->openAt(kRoundTripKey, WzDb::kForWrite).get());
    if (!pRecord) return;

    WzDbDatabase* pDb = m_pDatabase;
    const WzResBufPtr pChain = pRecord->dataChain();
    // pChain owns the buffers while p only walks them, so pChain has to live until the loop is
    // done.
    const WzResBuf* p = pChain.get();
    while (p && p->typeCode() == 102)
    {
        WzString name;
        // A section name that is no string ends the reading, but the code after the loop still
        // runs and erases the xrecord.
        if (!mlrString(p, name)) break;
        p = p->next().get();
        if (name == WzString(u"ACAD_ROUNDTRIP_2010_MLEADER"))
        {
            // Remembers that a side attachment group occurred, so that the overrides are examined
            // once, after the whole section has been read.
            bool sidesBack = false;
            p = mlrSection(p, [&](const WzResBuf* g) {
                std::int16_t i16 = 0;
                // Codes have a meaning per section: here 174 is the right side, 273 the bottom and
                // 274 the top, while in ROUNDTRIP_MLCONTEXT 174 is the left side, 273 the top and
                // 274 the bottom. The writer uses the same two layouts, so the cases must not be
                // shared between the sections.
                switch (g->typeCode())
                {
                case 41: mlrDouble(g, m_doglegLength); break;
                case 173:
                    if (mlrInt16(g, i16)) r.m_textLeftAttachment = mlrAttachment(i16);
                    sidesBack = true;
                    break;
                case 174:
                    if (mlrInt16(g, i16)) r.m_textRightAttachment = mlrAttachment(i16);
                    sidesBack = true;
                    break;
                case 272:
                    if (mlrInt16(g, i16)) m_textAttachmentDirection = std::uint16_t(i16);
                    break;
                case 273:
                    if (mlrInt16(g, i16)) r.m_textBottomAttachment = mlrAttachment(i16);
                    break;
                case 274:
                    if (mlrInt16(g, i16)) r.m_textTopAttachment = mlrAttachment(i16);
                    break;
                default: break;
                }
            });
            // Has to wait until both sides hold their restored values, since it compares them with
            // the style's.
            if (sidesBack) releaseRewrittenSideOverrides(r);
            continue;
        }
        if (name == WzString(u"ACAD_ROUNDTRIP_2012_MLEADER"))
        {
            p = mlrSection(p, [&](const WzResBuf* g) {
                if (g->typeCode() == 295) mlrBool(g, m_extendLeaderToText);
            });
            // Depends on m_extendLeaderToText, which the section just read may have changed.
            restoreRecordAfterLoad(pObject, r, format, version);
            continue;
        }
        // The two known names also begin with A, so they have to be tested before this line.
        // Returning, rather than leaving the loop, is what keeps the xrecord for a release that
        // understands it.
        if (name.left(1) == WzString(u"A"))
            // A section of a later release: nothing is applied or removed.
            return;
        // Only the first ten characters count; the number after them just keeps the section names
        // apart. Which line is meant is told by group 91.
        if (name.left(10) == WzString(u"Leaderline"))
        {
            std::int32_t position = 0;
            // Group 91 must come directly after the name, because the visitor needs its line
            // before the first value arrives. A missing or unmatched position gives null and ends
            // the reading of sections.
            WzMLeaderLine* pLine = p && p->typeCode() == 91 && mlrInt32(p, position) ? leaderLineAtPosition(r, position) : nullptr;
            if (!pLine) break;
            p = mlrSection(p->next().get(), [&](const WzResBuf* g) {
                std::int16_t i16 = 0;
                std::int32_t i32 = 0;
                WzDbObjectId id;
                switch (g->typeCode())
                {
                case 40: mlrDouble(g, pLine->m_arrowheadSize); break;
                case 92:
                    // The colour is stored as a signed 32-bit number; the cast brings back the
                    // same bits when the highest one is set.
                    if (mlrInt32(g, i32)) pLine->m_lineColor.setColor(std::uint32_t(i32));
                    break;
                case 93:
                    // The stored bits replace the line's flags as a whole, they are not merged
                    // into them.
                    if (mlrInt32(g, i32)) pLine->m_overrideFlags = std::uint32_t(i32);
                    break;
                case 170:
                    if (mlrInt16(g, i16)) pLine->m_leaderType = std::uint16_t(i16);
                    break;
                case 171:
                    if (mlrInt16(g, i16)) pLine->m_lineWeight = i16;
                    break;
                case 340:
                    if (mlrId(g, pDb, id)) pLine->m_lineTypeId = id;
                    break;
                case 341:
                    if (mlrId(g, pDb, id)) pLine->m_arrowheadId = id;
                    break;
                default: break;
                }
            });
            continue;
        }
        if (name == WzString(u"ROUNDTRIP_MLCONTEXT"))
        {
            // Group 91 selects the root to which the following 40 belongs, so the order of the two
            // matters.
            std::int32_t k = 0;
            p = mlrSection(p, [&](const WzResBuf* g) {
                std::int16_t i16 = 0;
                double d = 0.0;
                switch (g->typeCode())
                {
                case 91: mlrInt32(g, k); break;
                case 40:
                    // The index comes from the file, so it is checked against the roots that were
                    // really loaded.
                    if (mlrDouble(g, d) && k >= 0 && std::uint32_t(k) < r.m_leaderRoots.length())
                    {
                        // The save moved the connection point to the landing's
                        // end; it comes back with the landing.
                        WzMLeaderRoot& root = r.m_leaderRoots[std::uint32_t(k)];
                        // If the save moved the point from (10,0,0) to (12,0,0) and set the
                        // distance to 0, a stored 2 moves it back by 2 along (1,0,0). Subtracting
                        // the present distance keeps the landing's end fixed, and means no move at
                        // all if the distance already matches.
                        root.m_connectionPoint -= root.m_doglegDirection * (d - root.m_landingDistance);
                        root.m_landingDistance = d;
                    }
                    break;
                case 174:
                    if (mlrInt16(g, i16)) r.m_textLeftAttachment = mlrAttachment(i16);
                    break;
                case 175:
                    if (mlrInt16(g, i16)) r.m_textRightAttachment = mlrAttachment(i16);
                    break;
                case 272:
                    // The save stores one direction, taken from the first root, and it is given to
                    // each root here.
                    if (mlrInt16(g, i16))
                        for (std::uint32_t i = 0; i < r.m_leaderRoots.length(); ++i)
                            r.m_leaderRoots[i].m_attachmentDirection = std::uint16_t(i16);
                    break;
                case 273:
                    if (mlrInt16(g, i16)) r.m_textTopAttachment = mlrAttachment(i16);
                    break;
                case 274:
                    if (mlrInt16(g, i16)) r.m_textBottomAttachment = mlrAttachment(i16);
                    break;
                default: break;
                }
            });
            // Needs the top and bottom values and the connection points of this section, so it
            // runs only after the last group.
            restoreVerticalAttachment(r);
            continue;
        }
        // A section of no known kind: its groups are passed over.
        p = mlrSection(p, [](const WzResBuf*) {});
    }
    // The xrecord goes before the dictionary is looked at, since the dictionary can only be empty
    // once the record is out of it.
    pRecord->erase();
    pObject->dropEmptyExtensionDictionary();
    dropDuplicateScaleContexts(pObject, format);
}

// --- saving for older versions ---------------------------------------------------------------

void markMLeaderVersion(WzDbObject* pObject)
{
    // Existing version data are touched only if their first value is a 1070 group holding 1, which
    // becomes 2; other contents stay as they are. Without such data, a new entry with the value 2
    // is attached.
    const WzResBufPtr pData = pObject->xData(kVersionApp);
    if (pData)
    {
        WzResBuf* pValue = pData->next().get();
        if (pValue && pValue->typeCode() == 1070 && pValue->int16Value() == 1)
        {
            const WzResBufPtr pNew = WzResBuf::newStringBuffer(1001, kVersionApp);
            pNew->insertChain(WzResBuf::newInt16Buffer(1070, 2).get());
            pObject->setXData(pNew.get());
        }
        return;
    }
    // Extended data belong to a registered application, so the name is registered before the data
    // are set.
    if (WzDbDatabase* pDb = pObject->database()) pDb->registerAppName(kVersionApp);
    const WzResBufPtr pNew = WzResBuf::newStringBuffer(1001, kVersionApp);
    pNew->insertChain(WzResBuf::newInt16Buffer(1070, 2).get());
    pObject->setXData(pNew.get());
}

// Rewrites the live record so that a version without vertical attachment still shows the text in
// about the right place. The original values are lost here, so the caller must have stored them
// and opened the multileader for writing first.
void WzDbMLeaderImpl::convertVerticalAttachmentForSave(WzDbMLeaderAnnotContextImpl& r)
{
    for (std::uint32_t i = 0; i < r.m_leaderRoots.length(); ++i)
    {
        WzMLeaderRoot& root = r.m_leaderRoots[i];
        // The point moves to the landing's end before the distance is cleared; in the other order
        // the move would be zero.
        root.m_connectionPoint += root.m_doglegDirection * root.m_landingDistance;
        root.m_landingDistance = 0.0;
    }
    MlrBox box;
    // Measured before the attachments and the base point change, so the shifts below refer to the
    // text as it was.
    const bool hasBox = mlrBox(this, r, box);
    const double h = r.m_textHeight;
    r.m_textLeftAttachment = r.m_textBottomAttachment == 10 ? 5 : 4;
    r.m_textRightAttachment = 0;
    if (r.m_textTopAttachment == 10)
    {
        const WzGePoint3d a = box.p0 + box.u * (box.w / 2.0), b = box.p2 + box.u * (box.w / 2.0);
        // The right side gets 0 if some root is nearer to the far edge and 6 if not. Without a
        // measured box the result is 6 as well.
        r.m_textRightAttachment = hasBox && mlrSomeRootNearerB(r, a, b) ? 0 : 6;
    }
    // Both sides are marked as overridden so that the values just set count instead of the
    // style's; releaseRewrittenSideOverrides deals with these bits on loading.
    m_overrideFlags |= 0x1000u | 0x2000000u;
    m_doglegLength = 0.0;
    if (hasBox && (r.m_textBottomAttachment == 10 || r.m_textTopAttachment == 10))
    {
        r.m_contentBasePoint -= box.u * (box.w / 2.0 + r.m_landingGap);
        // The step is 1.2 text heights against v: a height of 2.5 moves the point by 3.0.
        if (r.m_textRightAttachment == 6) r.m_contentBasePoint -= box.v * (2.0 * 0.1 * h + h);
    }
}

void WzDbMLeaderImpl::decomposeForSave(WzDbObject* pEntity, int format, int version)
{
    writeMLeaderRoundTripData(pEntity, format, version);
}

void WzDbMLeaderImpl::writeMLeaderRoundTripData(WzDbObject* pObject, int format, int version)
{
    auto* pLeader = dynamic_cast<WzDbMLeader*>(pObject);
    if (!pLeader) return;
    if (before(version, WzDwgVersion::AC1013))
    {
        // Nothing to keep: the multileader becomes what it draws (or stays
        // while nothing can explode it).
        static_cast<void>(explodeEntityIntoOwner(pLeader, version));
        return;
    }
    const WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    // Without host services, round-trip data are written as if the setting were on.
    const bool roundTrip = !pServices || pServices->getSAVEROUNDTRIP();
    if (before(version, WzDwgVersion::R2010)) markMLeaderVersion(pObject);
    if (before(version, WzDwgVersion::R2000))
    {
        // Before 2000 the outcome depends on the setting and the format: without round trip the
        // multileader is erased, and a failed erasure stops the save with an exception. With it,
        // formats other than 0 put a proxy in its place, and format 0 leaves the object standing.
        if (!roundTrip)
        {
            const WzResult erased = pObject->erase(true);
            if (erased != eOk) throw WzError(erased);
        }
        else if (format != 0)
        {
            const WzDbProxyEntityPtr pProxy = makeProxyEntity(pLeader, version, 0);
            if (pProxy)
            {
                // The proxy now stands in for the multileader in the drawing, so its own
                // preparation for the save has to be run from here.
                pObject->transferIdentityTo(pProxy.get());
                if (auto* pProxyImpl = dynamic_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pProxy.get())))
                    pProxyImpl->decomposeForSave(pProxy.get(), format, version);
            }
        }
        clearFlags(kGraphicsChanged);
        return;
    }
    // From 2013 on there is nothing to set aside, and without the round-trip setting nothing may
    // be.
    if (!before(version, WzDwgVersion::R2013) || !roundTrip)
    {
        clearFlags(kGraphicsChanged);
        return;
    }
    writeRoundTripData(pObject, format, version);
    if (m_id.isNull()) return;

    WzDbMLeaderAnnotContextImpl& r = m_defaultContext;
    // The head is a mere anchor that lets the first section be added like the others; only what
    // follows it is stored.
    const WzResBufPtr pHead = WzResBuf::newBuffer(102);
    WzResBufPtr pTail = pHead;
    const auto add = [&](const WzResBufPtr& p) { pTail = pTail->insertChain(p.get()); };
    // Written only for true. If the section is absent, loading leaves the flag as it finds it.
    if (m_extendLeaderToText)
    {
        add(WzResBuf::newStringBuffer(102, WzString(u"ACAD_ROUNDTRIP_2012_MLEADER")));
        add(WzResBuf::newBoolBuffer(295, true));
    }
    if (before(version, WzDwgVersion::R2010))
    {
        // The 2010 section is read last on loading: it carries the side
        // attachments and the dogleg length from before the vertical rewrite,
        // so that the multileader comes back as it was.
        const std::uint16_t left = r.m_textLeftAttachment, right = r.m_textRightAttachment;
        const double dogleg = m_doglegLength;
        const WzMLeaderRoot* pFirst = firstRoot(r.m_leaderRoots);
        if (pFirst && pFirst->m_attachmentDirection != 0)
        {
            add(WzResBuf::newStringBuffer(102, WzString(u"ROUNDTRIP_MLCONTEXT")));
            add(WzResBuf::newInt16Buffer(272, std::int16_t(pFirst->m_attachmentDirection)));
            add(WzResBuf::newInt16Buffer(174, std::int16_t(r.m_textLeftAttachment)));
            add(WzResBuf::newInt16Buffer(175, std::int16_t(r.m_textRightAttachment)));
            // The value 9 is not stored, here or in the 2010 section, so an absent group leaves
            // the loaded value in force.
            if (r.m_textTopAttachment != 9) add(WzResBuf::newInt16Buffer(273, std::int16_t(r.m_textTopAttachment)));
            if (r.m_textBottomAttachment != 9) add(WzResBuf::newInt16Buffer(274, std::int16_t(r.m_textBottomAttachment)));
            for (std::uint32_t i = 0; i < r.m_leaderRoots.length(); ++i)
            {
                // Each root is written as a pair, index and then distance, before the conversion
                // sets the distances to zero.
                add(WzResBuf::newInt32Buffer(91, std::int32_t(i)));
                add(WzResBuf::newDoubleBuffer(40, r.m_leaderRoots[i].m_landingDistance));
            }
            pLeader->requireWriteOpen(true, true);
            convertVerticalAttachmentForSave(r);
        }
        // position counts every line, sections only those written. With overrides on the first and
        // third of three lines, the result is Leaderline0 with position 0 and Leaderline1 with
        // position 2.
        std::int32_t position = 0, sections = 0;
        for (std::uint32_t i = 0; i < r.m_leaderRoots.length(); ++i)
            for (std::uint32_t j = 0; j < r.m_leaderRoots[i].m_leaderLines.length(); ++j, ++position)
            {
                const WzMLeaderLine& line = r.m_leaderRoots[i].m_leaderLines[j];
                const std::uint32_t bits = line.m_overrideFlags;
                if (bits == 0) continue;
                WzString name(u"Leaderline");
                for (const char c : std::to_string(sections++)) name += char16_t(c);
                add(WzResBuf::newStringBuffer(102, name));
                add(WzResBuf::newInt32Buffer(91, position));
                // A value is stored only if its override bit is set; the bits themselves follow in
                // group 93.
                if (bits & 0x1u) add(WzResBuf::newInt16Buffer(170, std::int16_t(line.m_leaderType)));
                if (bits & 0x2u) add(WzResBuf::newInt32Buffer(92, std::int32_t(line.m_lineColor.color())));
                if (bits & 0x4u)
                {
                    const WzResBufPtr pId = WzResBuf::newBuffer(340);
                    pId->setObjectId(line.m_lineTypeId);
                    add(pId);
                }
                if (bits & 0x8u) add(WzResBuf::newInt16Buffer(171, std::int16_t(line.m_lineWeight)));
                if (bits & 0x10u) add(WzResBuf::newDoubleBuffer(40, line.m_arrowheadSize));
                if (bits & 0x20u)
                {
                    const WzResBufPtr pId = WzResBuf::newBuffer(341);
                    pId->setObjectId(line.m_arrowheadId);
                    add(pId);
                }
                add(WzResBuf::newInt32Buffer(93, std::int32_t(bits)));
            }
        const WzResBufPtr pSection = WzResBuf::newStringBuffer(102, WzString(u"ACAD_ROUNDTRIP_2010_MLEADER"));
        // Keeps the buffer before the section name, so that the name can be unhooked again if no
        // group follows it.
        WzResBufPtr pBefore = pTail;
        add(pSection);
        if (m_textAttachmentDirection != 0)
        {
            add(WzResBuf::newInt16Buffer(272, std::int16_t(m_textAttachmentDirection)));
            // The copies taken before the conversion are used here, not the record's present
            // values.
            add(WzResBuf::newInt16Buffer(173, std::int16_t(left)));
            add(WzResBuf::newInt16Buffer(174, std::int16_t(right)));
            add(WzResBuf::newDoubleBuffer(41, dogleg));
        }
        if (r.m_textBottomAttachment != 9) add(WzResBuf::newInt16Buffer(273, std::int16_t(r.m_textBottomAttachment)));
        if (r.m_textTopAttachment != 9) add(WzResBuf::newInt16Buffer(274, std::int16_t(r.m_textTopAttachment)));
        // A section with nothing after its name is dropped again.
        if (pTail == pSection)
        {
            pBefore->setNextBuffer(nullptr);
            pTail = pBefore;
        }
    }
    if (pTail != pHead)
    {
        // The xrecord is fetched or created only when there is at least one section, so a
        // multileader with nothing to keep gets no record from here.
        const WzDbXrecordPtr pRecord = getOrCreateExtensionXrecord(pObject, kRoundTripKey, 1);
        if (pRecord) pRecord->setDataChain(pHead->next().get());
    }
    clearFlags(kGraphicsChanged);
}
