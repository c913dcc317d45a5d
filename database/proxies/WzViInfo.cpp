/*
 * Files, audits and completes the view parameters that an owner object embeds. Both DWG calls
 * bundle the parameters with their owner and run them through one field table, and the step
 * structs here cover what a plain field cannot: replacing non-finite numbers, spreading the view
 * mode over single bits, and steps that act in one direction. The audit then judges ranges,
 * lengths and unknown mode bits on the values in memory. assignVisualStyle belongs after a load,
 * because it depends on the render mode and the visual style id that the read left behind.
 */
#include "database/proxies/WzViInfo.h"

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbRecordReadChecks.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

WzViInfo::WzViInfo() = default;

namespace
{
// What the view part's table files: the parameters and the object they
// belong to (for the reports).
struct ViInfoFiling
{
    // A mutable reference, because the read steps store straight into the parameters. The owner
    // may be null, as it is on a write.
    WzViInfo& self;
    const WzDbObject* pOwner;
    static constexpr bool kChecksItsNumbers = true;
    const WzDbObjectImpl* filedObject() const noexcept { return pOwner ? WzDbObjectImpl::getImpl(pOwner) : nullptr; }
};

// Makes a step whose after() passes the member just read through finiteFieldValue, so a NaN or
// infinity gives way to FALLBACK. The fallbacks below match the member defaults in the class, for
// instance 50.0 for the lens length; keep the two in step.
#define WZ_VI_FINITE_STEP(NAME, MEMBER, FALLBACK, WHAT)                                                      \
    struct NAME                                                                                             \
    {                                                                                                       \
        static void after(WzDbDwgFiler* pFiler, ViInfoFiling& r)                                            \
        {                                                                                                   \
            r.self.MEMBER = finiteFieldValue(r.self.MEMBER, FALLBACK, r.pOwner, pFiler, WHAT);               \
        }                                                                                                   \
    };
WZ_VI_FINITE_STEP(ViCenterStep, m_center, WzGePoint2d(), u"View center")
WZ_VI_FINITE_STEP(ViTwistStep, m_twist, 0.0, u"Twist angle")
WZ_VI_FINITE_STEP(ViLensLengthStep, m_lensLength, 50.0, u"Lens length")
WZ_VI_FINITE_STEP(ViFrontClipStep, m_frontClip, 0.0, u"Front clip")
WZ_VI_FINITE_STEP(ViBackClipStep, m_backClip, 0.0, u"Back clip")
WZ_VI_FINITE_STEP(ViBrightnessStep, m_brightness, 0.0, u"Brightness")
WZ_VI_FINITE_STEP(ViContrastStep, m_contrast, 0.0, u"Contrast")
#undef WZ_VI_FINITE_STEP

// Four bits of the view mode, one bit each; the UCS-follow bit is the
// owners'.
constexpr std::uint8_t kFiledViewModeBits[4] = {WzViInfo::kPerspective, WzViInfo::kFrontClip, WzViInfo::kBackClip,
                                                WzViInfo::kFrontClipAtEye};
// The order of kFiledViewModeBits is the order of the bits in the file, so reordering that array
// changes the format for reading and writing alike.
struct ViViewModeStep
{
    static void readDwg(WzDbDwgFiler* pFiler, ViInfoFiling& r)
    {
        std::uint8_t& mode = r.self.m_viewMode;
        // Each bit is set or cleared on its own, so the UCS-follow bit survives. With mode 0x18
        // and the bits read as 1, 0, 0, 0 the result is 0x09: perspective goes on, front clip at
        // eye goes off, and 0x08 stays.
        for (std::uint8_t bit : kFiledViewModeBits) mode = std::uint8_t(pFiler->readBool() ? (mode | bit) : (mode & ~bit));
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const ViInfoFiling& r)
    {
        for (std::uint8_t bit : kFiledViewModeBits) pFiler->writeBool((r.self.m_viewMode & bit) != 0);
    }
};
struct ViNoRenderModeStep
{
    // Takes nothing from the filer; it just sets the value for files that carry no render mode.
    static void readDwg(WzDbDwgFiler*, ViInfoFiling& r) { r.self.m_renderMode = 0; }
};
struct ViSunReferenceStep
{
    static void writeDwg(WzDbDwgFiler* pFiler, const ViInfoFiling& r)
    {
        // Hands the sun to the filer as a hard ownership reference; this step has no reading half.
        pFiler->addReference(r.self.m_sunId, WzDb::kHardOwnershipRef);
    }
};
#define WZ_ROWS ViInfoRows
#define WZ_ROWS_TABLE "database/proxies/WzViInfo.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

// Nothing is put back when a read fails: the owner's read gives up whole.
void WzViInfo::readDwgFields(WzDbDwgFiler* pFiler, const WzDbObject* pOwner)
{
    ViInfoFiling filing{*this, pOwner};
    wzfields::readDwgRows(pFiler, filing, ViInfoRows{});
}

void WzViInfo::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    // The filing record holds a non-const reference because reading shares it, hence the cast. The
    // write steps take the record as const and must not change the parameters.
    wzfields::writeDwgTable(pFiler, ViInfoFiling{*const_cast<WzViInfo*>(this), nullptr}, ViInfoRows{});
}

void WzViInfo::audit(WzDbObject* pOwner, WzAuditInfo* pAudit)
{
    if (!pAudit) return;
    const bool fix = pAudit->fixErrors();
    std::int32_t failed = 0;
    // Counts and reports one finding. The repair stays with each check below, so every check that
    // calls this must also have its own fix branch for the totals at the end to agree.
    auto report = [&](const WzString& value, const WzString& validation, const WzString& defaultText) {
        ++failed;
        pAudit->reportError(pOwner, value, validation, defaultText);
    };
    // Negated tests let NaN fail them too.
    if (!(m_height > 1e-10))
    {
        report(formatMessageArgs(eViewHeight, m_height), WzString(messageText(eNotPositive)),
               formatMessageArgs(eSetToReal, 1.0));
        if (fix) m_height = 1.0;
    }
    if (!(m_lensLength > 1e-10))
    {
        report(formatMessageArgs(eLensLength, m_lensLength), WzString(messageText(eNotPositive)),
               formatMessageArgs(eSetToReal, 50.0));
        if (fix) m_lensLength = 50.0;
    }
    const WzGeVector3d& d = m_viewDirection;
    // The size test comes before length(): a component of 1e200 would overflow when squared, while
    // components up to 1e100 give a sum of at most 3e200, which a double holds. NaN also counts as
    // huge here.
    const bool huge = !(std::fabs(d.x) <= 1e100 && std::fabs(d.y) <= 1e100 && std::fabs(d.z) <= 1e100);
    if (huge || d.length() <= 0.001)
    {
        report(WzString(messageText(eViewDirection)), WzString(messageText(eInvalid)),
               WzString(messageText(eSetToZAxis)));
        if (fix) m_viewDirection = WzGeVector3d(0.0, 0.0, 1.0);
    }
    if (m_viewMode >= 32)
    {
        // Keeps the five defined bits and drops the rest: 0x31 becomes 0x11.
        const int fixed = m_viewMode & 0x1F;
        report(formatMessageArgs(eViewMode, int(m_viewMode)), WzString(messageText(eInvalid)),
               formatMessageArgs(eSetToHex, fixed));
        if (fix) m_viewMode = std::uint8_t(fixed);
    }
    if (m_renderMode > 6)
    {
        report(formatMessageArgs(eRenderMode, int(m_renderMode)), formatMessageArgs(eNotIntegerRange, 0, 6),
               formatMessageArgs(eSetToInteger, 0));
        if (fix) m_renderMode = 0;
    }
    if (!(std::fabs(m_twist) <= 1e100))
    {
        report(formatMessageArgs(eTwistAngle, m_twist), WzString(messageText(eInvalid)),
               formatMessageArgs(eSetToReal, 0.0));
        if (fix) m_twist = 0.0;
    }
    if (failed == 0) return;
    pAudit->errorsFound(failed);
    // Every check above repairs what it reports when fixing, so the same count serves for both
    // totals.
    if (fix) pAudit->errorsFixed(failed);
}

WzDbObjectId visualStyleIdByName(const WzDbObject* pObject, const char16_t* name)
{
    WzDbDatabase* pDb = pObject ? pObject->database() : nullptr;
    if (!pDb) return WzDbObjectId();
    try
    {
        const WzDbObjectPtr pDictObject = pDb->visualStyleDictionaryId(false).open(WzDb::kForRead);
        const WzSmartPtr<WzDbDictionary> pDict = tryCast<WzDbDictionary>(pDictObject.get());
        WzDbObjectId id;
        return pDict && pDict->getAt(WzString(name), id) ? id : WzDbObjectId();
    }
    // A damaged named objects dictionary has no visual styles to give.
    catch (const WzError&)
    {
        return WzDbObjectId();
    }
}

// A style that is already set wins, which makes a second call harmless to it. The lookup may find
// nothing, and then the id stays null.
void WzViInfo::assignVisualStyle(const WzDbObject* pOwner, int version)
{
    if (!m_visualStyleId.isNull() || !pOwner || !pOwner->database()) return;
    // Indexed by render mode 0 to 6, the range the audit accepts, so the order matters: mode 4
    // gives "Gouraud". A larger mode falls back to entry 0 below.
    static const char16_t* const kNames[] = {u"2dWireframe", u"Wireframe",     u"Hidden",          u"Flat",
                                             u"Gouraud",     u"FlatWithEdges", u"GouraudWithEdges"};
    if (before(version, WzDwgVersion::R2007))
        m_visualStyleId = visualStyleIdByName(pOwner, kNames[m_renderMode <= 6 ? m_renderMode : 0]);
    else
    {
        m_visualStyleId = visualStyleIdByName(pOwner, kNames[0]);
        m_renderMode = 0;
    }
}
