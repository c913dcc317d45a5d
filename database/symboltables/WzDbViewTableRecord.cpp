/*
 * Reads, writes, audits and restores named views, and gives the record class its accessors. One
 * row table serves DWG, DXF and R12 DXF: each filing call wraps the record in a ViewFiling, and
 * small step structs check or convert single fields on the way. After a load, restoreAfterLoad
 * moves the entries kept by older files from the round-trip xrecord back into the members. The
 * accessors check the open mode before they touch those same members. When a changed view is
 * closed, its camera entity is brought into line with it or erased.
 */
#include "database/symboltables/WzDbViewTableRecord.h"

#include "database/scene/WzDbCamera.h"

#include <cmath>
#include <utility>

#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbRecordReadChecks.h"
#include "database/symboltables/WzDbRoundTripChain.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbViewTableRecord, WzDbAbstractViewTableRecord, AcDbViewTableRecord)

namespace
{
WzDbViewTableRecordImpl* namedViewImplOf(const WzDbObject* pRecord)
{
    // The cast is unchecked, so the record passed in must be of the named view class.
    return static_cast<WzDbViewTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
}

// Paper-space views are written with lens length 50 (with a warning).
double filedLensLength(const WzDbViewTableRecordImpl* pImpl)
{
    // Only the filed value changes, not the member: a paper-space view with lens length 35 is
    // written as 50 and still holds 35 afterwards. The warning needs a database with host
    // services; the 50 is returned without them too.
    if (pImpl->isModelSpaceView() || pImpl->m_lensLength == 50.0) return pImpl->m_lensLength;
    if (pImpl->m_pDatabase)
        if (WzDbHostAppServices* pServices = pImpl->m_pDatabase->appServices())
            pServices->warning(
                nullptr, formatMessageArgs(ePaperSpaceViewLensLength, pImpl->m_name.chars(), pImpl->m_lensLength));
    return 50.0;
}
} // namespace

// --- implementation record -----------------------------------------------------------------

namespace
{
// What the named view's rows file: the record's members, the view mode as
// DXF files it (bit 0x10 inverted), and the record that reports name.
struct ViewFiling
{
    // The inverted copy is taken when the filing is built. A stored mode 0x01 becomes 0x11 here,
    // and a mode 0x11 read from a file goes back to 0x01 in ViewModeStep.
    ViewFiling(WzDbViewTableRecordImpl& record, WzDbObject* pObject)
        : self(record), pRecord(pObject), viewMode(std::uint8_t(record.m_viewMode ^ 0x10))
    {
    }
    // A reference, so reads through the filing change the record itself. A const ViewFiling does
    // not protect the record either, and the write steps must leave it as it is.
    WzDbViewTableRecordImpl& self;
    WzDbObject* pRecord;
    std::uint8_t viewMode;
    // The UCS groups of a DXF write (not R12): from 2000 on, when a UCS goes
    // with the view.
    bool ucsBlock(int version, bool r12) const
    {
        // All three conditions must hold: a view without a UCS leaves the groups out even in a new
        // version.
        return !r12 && since(version, WzDwgVersion::R2000) && self.m_ucsAssociated;
    }
    // The per-field steps check the numbers, as the record always did.
    static constexpr bool kChecksItsNumbers = true;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
};

// The same ViewFiling type serves reads and writes and holds non-const members, so the const is
// cast away here. This holds only as long as the write steps change nothing in the record.
ViewFiling viewForWrite(const WzDbViewTableRecordImpl* pSelf, const WzDbObject* pRecord)
{
    return ViewFiling{*const_cast<WzDbViewTableRecordImpl*>(pSelf), const_cast<WzDbObject*>(pRecord)};
}

// A number, point or vector that is no finite value is reported and takes its
// default.
#define WZ_VIEW_FINITE_STEP(NAME, MEMBER, FALLBACK, WHAT)                                                    \
    struct NAME                                                                                             \
    {                                                                                                       \
        static void after(WzDbFiler* pFiler, ViewFiling& r)                                                \
        {                                                                                                   \
            r.self.MEMBER = finiteFieldValue(r.self.MEMBER, FALLBACK, r.pRecord, pFiler, WHAT);             \
        }                                                                                                   \
    };
WZ_VIEW_FINITE_STEP(ViewHeightStep, m_height, 1.0, u"View height")
WZ_VIEW_FINITE_STEP(ViewWidthStep, m_width, 1.0, u"View width")
WZ_VIEW_FINITE_STEP(ViewCenterStep, m_center, WzGePoint2d(), u"View center")
WZ_VIEW_FINITE_STEP(ViewDirectionStep, m_viewDirection, WzGeVector3d::kZAxis, u"View direction")
WZ_VIEW_FINITE_STEP(ViewTargetStep, m_target, WzGePoint3d(), u"Target")
WZ_VIEW_FINITE_STEP(ViewFrontClipStep, m_frontClip, 0.0, u"Front clip")
WZ_VIEW_FINITE_STEP(ViewBackClipStep, m_backClip, 0.0, u"Back clip")
WZ_VIEW_FINITE_STEP(ViewTwistStep, m_twist, 0.0, u"Twist angle")
WZ_VIEW_FINITE_STEP(ViewElevationStep, m_elevation, 0.0, u"Elevation")
#undef WZ_VIEW_FINITE_STEP

// The UCS origin and axes: a DXF group is checked like the numbers above, a
// DWG read takes them as they come.
#define WZ_VIEW_UCS_STEP(NAME, MEMBER, FALLBACK, WHAT)                                                       \
    struct NAME                                                                                             \
    {                                                                                                       \
        static void after(WzDbDwgFiler*, ViewFiling&) {}                                                    \
        static void after(WzDbDxfFiler* pFiler, ViewFiling& r)                                             \
        {                                                                                                   \
            r.self.MEMBER = finiteFieldValue(r.self.MEMBER, FALLBACK, r.pRecord, pFiler, WHAT);             \
        }                                                                                                   \
    };
WZ_VIEW_UCS_STEP(ViewUcsOriginStep, m_ucsOrigin, WzGePoint3d(), u"UCS origin")
WZ_VIEW_UCS_STEP(ViewUcsXAxisStep, m_ucsXAxis, WzGeVector3d::kXAxis, u"UCS X-Axis")
WZ_VIEW_UCS_STEP(ViewUcsYAxisStep, m_ucsYAxis, WzGeVector3d::kYAxis, u"UCS Y-Axis")
#undef WZ_VIEW_UCS_STEP

// The lens length: read like the other numbers; written as 50 for a
// paper-space view (with a warning).
struct ViewLensLengthStep
{
    static void after(WzDbFiler* pFiler, ViewFiling& r)
    {
        // The fallback of 50 is the same value that paper-space views are filed with.
        r.self.m_lensLength = finiteFieldValue(r.self.m_lensLength, 50.0, r.pRecord, pFiler, u"Lens length");
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const ViewFiling& r)
    {
        // Versions before AC1005 get no lens length through this path; writeR12 has no such test
        // and writes group 42 each time.
        if (since(pFiler->fileVersion(), WzDwgVersion::AC1005)) writeR12(pFiler, r);
    }
    // R12 DXF has it whatever the version.
    static void writeR12(WzDbDxfFiler* pFiler, const ViewFiling& r) { pFiler->writeDouble(42, filedLensLength(&r.self)); }
};
struct ViewModeStep
{
    // Flips bit 0x10 back after the read. Without this step the record would keep its old mode,
    // since the value read sits only in the filing.
    static void after(WzDbFiler*, ViewFiling& r) { r.self.m_viewMode = std::uint8_t(r.viewMode ^ 0x10); }
};
struct ViewRenderModeStep
{
    static void after(WzDbFiler*, ViewFiling& r)
    {
        // Modes 0 to 6 are kept; a larger value, such as 7, becomes 0.
        if (r.self.m_renderMode > 6) r.self.m_renderMode = 0;
    }
};
// The view-parameter block DWG files for both view records.
struct ViewParametersStep
{
    static void readDwg(WzDbDwgFiler* pFiler, ViewFiling& r) { r.self.WzViInfo::readDwgFields(pFiler, r.pRecord); }
    static void writeDwg(WzDbDwgFiler* pFiler, const ViewFiling& r) { r.self.WzViInfo::writeDwgFields(pFiler); }
};
// Bit 0x01 of the flag byte.
struct ViewPaperSpaceStep
{
    // Only the paper-space bit is set or cleared and the other flag bits stay: flags 0x40 become
    // 0x41 on true and 0x40 again on false.
    static void readDwg(WzDbDwgFiler* pFiler, ViewFiling& r)
    {
        std::uint8_t& flags = r.self.m_flags;
        flags = std::uint8_t(pFiler->readBool() ? (flags | WzDbViewTableRecordImpl::kPaperSpace)
                                                : (flags & ~WzDbViewTableRecordImpl::kPaperSpace));
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const ViewFiling& r)
    {
        pFiler->writeBool((r.self.m_flags & WzDbViewTableRecordImpl::kPaperSpace) != 0);
    }
};

// The rows of WzDbViewTableRecord.fields.def as visits.
#define WZ_ROWS ViewFieldRows
// The include below uses these two names to define ViewFieldRows, the type that the filing methods
// further down pass on. It stands after ViewFiling and the steps, which must be declared before
// rows can use them.
#define WZ_ROWS_TABLE "database/symboltables/WzDbViewTableRecord.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

void WzDbViewTableRecordImpl::readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler)
{
    // The filing lives for this one call; whatever has to last must be in the record by the end of
    // it.
    ViewFiling filing{*this, pRecord};
    wzfields::readDwgRows(pFiler, filing, ViewFieldRows{});
}

void WzDbViewTableRecordImpl::writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const
{
    wzfields::writeDwgTable(pFiler, viewForWrite(this, pRecord), ViewFieldRows{});
}

void WzDbViewTableRecordImpl::readDxfKindGroup(WzDbObject* pRecord, WzDbDxfFiler* pFiler, int code)
{
    // Each group gets a filing of its own, so nothing carries over in it from one group to the
    // next. Its view mode starts from the record's current one, which leaves the mode unchanged
    // when the group is about something else.
    ViewFiling filing{*this, pRecord};
    wzfields::readDxfGroupRows(pFiler, code, filing, ViewFieldRows{});
}

void WzDbViewTableRecordImpl::writeDxfKindFields(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const
{
    wzfields::writeDxfTable(pFiler, viewForWrite(this, pRecord), ViewFieldRows{});
}

void WzDbViewTableRecordImpl::writeDxfKindFieldsR12(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const
{
    wzfields::writeR12DxfTable(pFiler, viewForWrite(this, pRecord), ViewFieldRows{});
}

void WzDbViewTableRecordImpl::audit(WzDbObject* pRecord, WzAuditInfo* pAudit)
{
    WzDbAbstractViewTableRecordImpl::audit(pRecord, pAudit);
    // A model-space view may have any lens length here; only paper-space views are held to 50.
    if (!pAudit || isModelSpaceView() || m_lensLength == 50.0) return;
    pAudit->errorsFound(1);
    // The report is made before the repair, so that it shows the old value. An audit that does not
    // fix counts the error as found and leaves the member alone.
    pAudit->reportError(pRecord, formatMessageArgs(eLensLength, m_lensLength), formatMessageArgs(eNotReal, 50.0),
                        formatMessageArgs(eSetToReal, 50.0));
    if (!pAudit->fixErrors()) return;
    m_lensLength = 50.0;
    pAudit->errorsFixed(1);
}

void WzDbViewTableRecordImpl::restoreAfterLoad(WzDbObject* pRecord, int format, int version)
{
    // The base step goes first, before any entry is taken from the xrecord.
    WzDbAbstractViewTableRecordImpl::restoreAfterLoad(pRecord, format, version);
    RoundTripXrecord roundTrip(pRecord);
    if (roundTrip.isOpen())
    {
        // Entries under other names are not touched and stay in the chain.
        static const char16_t* const kEntries[] = {u"UCS",        u"CAMERAPLOTTABLE", u"LIVESECTIONID", u"BACKGROUND",
                                                   u"VISUALSTYLE", u"VIEW",           u"SUNID"};
        WzResBufPtr head = roundTrip.chain();
        // The last item that stays in the chain. While it is null, a cut starts at the head, so
        // head itself has to move.
        WzResBuf* pBefore = nullptr;
        WzResBufPtr p = head;
        while (p)
        {
            const char16_t* entry = nullptr;
            if (p->typeCode() == 102)
            {
                const WzString text = p->stringValue();
                // The match ignores case, but entry then points to the spelling in the table, so
                // the exact comparisons further down work for a name filed as "Ucs" as well.
                for (const char16_t* name : kEntries)
                    if (!text.isEmpty() && text.chars()[0] == name[0] && text.compareNoCase(WzString(name)) == 0)
                        entry = name;
            }
            if (!entry)
            {
                // An item that is no known entry name is kept and becomes the point to which the
                // rest is linked after a cut.
                pBefore = p.get();
                p = p->next();
                continue;
            }
            // The entry's items: all of "UCS", one for the others.
            WzResBufPtr pItem = p->next();
            const WzString name(entry);
            if (name == WzString(u"UCS"))
            {
                // The codes of the whole block are checked before a member is changed, so a
                // malformed block leaves the view's UCS as it was. The sequence is the one
                // decomposeForSave writes, with 340 and 79 tested after the loop.
                const int expected[] = {72, 10, 10, 10, 146};
                bool valid = true;
                WzResBufPtr q = pItem;
                for (int code : expected)
                {
                    if (!q || q->typeCode() != code)
                    {
                        valid = false;
                        break;
                    }
                    q = q->next();
                }
                // The base UCS is optional: it is written only when its id is not null, so 79 may
                // follow 146 directly.
                if (valid && q && q->typeCode() == 340) q = q->next();
                if (valid && !(q && q->typeCode() == 79)) valid = false;
                if (!valid)
                {
                    // A malformed block is cut out from its name on and reported;
                    // the load goes on.
                    reportRoundTripCut(pRecord, name);
                    // The cut takes the rest of the chain with it, as the end of a malformed block
                    // cannot be told. A "VIEW" entry behind it is therefore lost, and the render
                    // mode keeps its value.
                    if (pBefore)
                        pBefore->setNextBuffer(nullptr);
                    else
                        head = WzResBufPtr();
                    break;
                }
                // The items are followed without null tests, which relies on the check above
                // having seen each of them.
                WzResBufPtr r = pItem;
                m_ucsAssociated = r->int16Value() != 0;
                r = r->next();
                m_ucsOrigin = r->point3dValue<WzGePoint3d>();
                r = r->next();
                m_ucsXAxis = r->point3dValue<WzGeVector3d>();
                r = r->next();
                m_ucsYAxis = r->point3dValue<WzGeVector3d>();
                r = r->next();
                m_elevation = r->doubleValue();
                r = r->next();
                if (r->typeCode() == 340)
                {
                    m_baseUcsId = r->objectId(m_pDatabase);
                    r = r->next();
                }
                m_orthographicUcsType = r->int16Value();
                // Now stands on the last item of the block, the one with code 79, so that the cut
                // below removes the whole block and not only its first item.
                pItem = r;
            }
            else if (pItem)
            {
                // The value is used only when its code fits the name. A value with another code
                // changes no member, yet is cut out together with its name.
                const int code = pItem->typeCode();
                if (name == WzString(u"CAMERAPLOTTABLE") && code == 70)
                    m_bCameraPlottable = pItem->int16Value() != 0;
                else if (name == WzString(u"LIVESECTIONID") && code == 330)
                    m_liveSectionId = pItem->objectId(m_pDatabase);
                else if (name == WzString(u"BACKGROUND") && code == 330)
                    m_backgroundId = pItem->objectId(m_pDatabase);
                else if (name == WzString(u"VISUALSTYLE") && code == 340)
                    m_visualStyleId = pItem->objectId(m_pDatabase);
                else if (name == WzString(u"VIEW") && code == 281)
                    m_renderMode = std::uint8_t(pItem->int16Value());
                else if (name == WzString(u"SUNID") && code == 360)
                {
                    m_sunId = pItem->objectId(m_pDatabase);
                    // Undoes the save's change of owner: the sun belonged to the xrecord and now
                    // belongs to the view again.
                    if (const WzDbObjectPtr pSun = m_sunId.open(WzDb::kForWrite)) pSun->setOwnerId(m_id);
                }
            }
            // Cut out the name and its items.
            WzResBufPtr after = pItem ? pItem->next() : WzResBufPtr();
            // In a chain of X, "BACKGROUND", 330, Y, the item X is linked straight to Y. pBefore
            // stays on X, so an entry that follows directly is cut in the same way.
            if (pBefore)
                pBefore->setNextBuffer(after.get());
            else
                head = after;
            p = after;
        }
        // Gets the items that were not taken back; the chain is null when all of them were.
        roundTrip.finish(head);
    }
    // Runs last, so that a visual style taken from the entries is already in place, and runs for
    // views without a round-trip xrecord as well.
    assignVisualStyle(pRecord, version);
}

// --- record ----------------------------------------------------------------------------------

WzDbViewTableRecord::WzDbViewTableRecord(WzDbViewTableRecordImpl* pImpl) noexcept
    : WzDbAbstractViewTableRecord(pImpl)
{
}

bool WzDbViewTableRecord::isPaperspaceView() const
{
    requireReadOpen();
    return !namedViewImplOf(this)->isModelSpaceView();
}

void WzDbViewTableRecord::setIsPaperspaceView(bool on)
{
    requireWriteOpen();
    std::uint8_t& flags = namedViewImplOf(this)->m_flags;
    // The other flag bits are kept. The lens length is not adjusted here; writing and audit bring
    // it to 50 for a paper-space view.
    flags = std::uint8_t(on ? (flags | WzDbViewTableRecordImpl::kPaperSpace) : (flags & ~WzDbViewTableRecordImpl::kPaperSpace));
}

bool WzDbViewTableRecord::isUcsAssociatedToView() const
{
    requireReadOpen();
    return namedViewImplOf(this)->m_ucsAssociated;
}

void WzDbViewTableRecord::disassociateUcsFromView()
{
    requireWriteOpen();
    // Only the switch is cleared. Origin, axes and elevation keep their values, but hasNoUcs() now
    // returns true and DXF writes leave the UCS groups out.
    namedViewImplOf(this)->m_ucsAssociated = false;
}

bool WzDbViewTableRecord::isCameraPlottable() const
{
    requireReadOpen();
    return namedViewImplOf(this)->m_bCameraPlottable;
}

void WzDbViewTableRecord::setIsCameraPlottable(bool on)
{
    requireWriteOpen();
    namedViewImplOf(this)->m_bCameraPlottable = on;
}

WzDbObjectId WzDbViewTableRecord::liveSection() const
{
    requireReadOpen();
    return namedViewImplOf(this)->m_liveSectionId;
}

void WzDbViewTableRecord::setLiveSection(const WzDbObjectId& id)
{
    requireWriteOpen();
    namedViewImplOf(this)->m_liveSectionId = id;
}

WzDbObjectId WzDbViewTableRecord::cameraId() const
{
    requireReadOpen();
    return namedViewImplOf(this)->m_cameraId;
}

void WzDbViewTableRecord::setCameraId(const WzDbObjectId& id)
{
    requireWriteOpen();
    // Only the id is stored; a camera linked before is neither erased nor changed by this call.
    namedViewImplOf(this)->m_cameraId = id;
}

void WzDbViewTableRecord::subClose()
{
    WzDbAbstractViewTableRecord::subClose();
    WzDbViewTableRecordImpl* pImpl = static_cast<WzDbViewTableRecordImpl*>(WzDbObjectImpl::getImpl(this));
    WzDbDatabase* pDb = pImpl->m_pDatabase;
    // Closing after a mere read, or after a write open that changed nothing, leaves the camera
    // alone.
    if (!pDb || !isWriteEnabled() || !(isNewlyCreated() || isModified())) return;
    // Records are also closed while a drawing is being loaded, and those closes must not create or
    // erase cameras.
    if (pDb->isReadingFile() || pDb->suppressesDependentUpdates()) return;
    // A live view gets, keeps or loses its camera with its perspective mode.
    if (!isErased() && !isUndoing())
    {
        // Closing never throws: a view whose camera cannot be made or removed
        // (no layer table, a full model space) keeps what it has, reported.
        try
        {
            syncViewCamera(this);
        }
        catch (const WzError& e)
        {
            if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(nullptr, e.code());
        }
    }
    // Only a view erased outside of undo gets past this line. A live view, already dealt with
    // above, returns here, as does one whose camera is missing or erased.
    if (!isErased() || isUndoing() || pImpl->m_cameraId.isNull() || pImpl->m_cameraId.isErased()) return;
    // The camera entity only shows this view.
    WzDbObjectPtr pCamera;
    // If the camera does not open for write it stays as it is, and the close goes on without an
    // error.
    if (pImpl->m_cameraId.openObject(pCamera, WzDb::kForWrite) == eOk && pCamera) pCamera->erase(true);
}

void WzDbViewTableRecord::subSwapIdWith(const WzDbObjectId& otherId, bool swapXData, bool swapExtensionDictionary)
{
    WzDbAbstractViewTableRecord::subSwapIdWith(otherId, swapXData, swapExtensionDictionary);
    const WzDbObjectPtr pOtherObject = otherId.open(WzDb::kForRead, true);
    const WzSmartPtr<WzDbViewTableRecord> pOther = tryCast<WzDbViewTableRecord>(pOtherObject.get());
    // When the other object is not a named view there is no camera id to exchange, and the base
    // swap is all that happens.
    if (!pOther) return;
    requireWriteOpen(true, true);
    // If this view held camera A and the other one camera B, this one now holds B and the other A.
    std::swap(static_cast<WzDbViewTableRecordImpl*>(WzDbObjectImpl::getImpl(this))->m_cameraId,
              static_cast<WzDbViewTableRecordImpl*>(WzDbObjectImpl::getImpl(pOther.get()))->m_cameraId);
}
