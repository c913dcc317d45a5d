/*
 * Holds the data of a tiled viewport and carries it through DWG, DXF, audit and load. The DWG
 * reader and writer go through the fields in the same order, while the DXF reader takes groups as
 * they come and checks the corners at the end. Values that older layouts cannot hold come back
 * from the round trip chain in restoreAfterLoad. The record class adds checked access, and closing
 * a modified active viewport in tiled mode pushes its UCS and elevation to the database, which can
 * turn other viewports to a plan view.
 */
#include "database/symboltables/WzDbViewportTableRecord.h"

#include <charconv>
#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbRecordReadChecks.h"
#include "database/symboltables/WzDbRoundTripChain.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "database/symboltables/WzDbViewportCorners.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbViewportTableRecord, WzDbAbstractViewTableRecord, AcDbViewportTableRecord)

namespace
{
WzDbViewportTableRecordImpl* vportImplOf(const WzDbObject* pRecord)
{
    return static_cast<WzDbViewportTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
}

// The view width of a new viewport: its height over this aspect.
constexpr double kDefaultAspect = 0.5068493151;

void setBit(bool& flag, std::int32_t value, std::int32_t bit)
{
    flag = (value & bit) != 0;
}

// Both edges count as inside, and NaN fails every comparison.
bool inUnitSquare(const WzGePoint2d& p)
{
    return p.x >= 0.0 && p.x <= 1.0 && p.y >= 0.0 && p.y <= 1.0;
}

// "%04.3f" written the same in every locale.
void appendFixed3(std::string& out, double value)
{
    char buffer[64];
    // Fails for text longer than the buffer: 1e100 needs 105 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
    // Width 4 with zero padding (after a sign).
    const bool negative = !text.empty() && text[0] == '-';
    // Three decimals already make five characters, so the padding reaches only odd cases: a failed
    // conversion gives 0000 and infinity gives 0inf.
    const std::size_t digits = text.size() - (negative ? 1 : 0);
    if (digits < 4) text.insert(negative ? 1 : 0, 4 - digits, '0');
    out += text;
    out += '_';
}
} // namespace

// Corners (0,0) and (0.5,1) give VTR_0.000_0.000_0.500_1.000_, and the table appends its word
// after the last underscore. The text is compared exactly with keys stored in files, so its format
// must not change. Corners that differ only beyond the rounded third decimal share a key.
WzString viewportRecordKeyName(const WzGePoint2d& lowerLeft, const WzGePoint2d& upperRight)
{
    std::string key = "VTR_";
    for (double v : {lowerLeft.x, lowerLeft.y, upperRight.x, upperRight.y}) appendFixed3(key, v);
    return WzString(key.c_str());
}

// --- implementation record -----------------------------------------------------------------

WzDbViewportTableRecordImpl::WzDbViewportTableRecordImpl()
{
    // The same view as setDefaults(false): 9.0 high and 9.0 / 0.5068493151, about 17.757, wide.
    m_height = 9.0;
    m_width = 9.0 / kDefaultAspect;
    m_center = WzGePoint2d(10.42990654205607, 4.5);
    m_ucsAssociated = true;
}

// *Active is accepted in any case, with -1 for no invalid character. Every other name goes through
// the base test, always with false whatever the caller passed.
int WzDbViewportTableRecordImpl::firstInvalidCharacter(const WzString& name, bool) const
{
    if (name.compareNoCase(WzString(u"*Active")) == 0) return -1;
    return WzDbSymbolTableRecordImpl::firstInvalidCharacter(name, false);
}

void WzDbViewportTableRecordImpl::rename(WzDbObject* pRecord, const WzString& name)
{
    // Names may repeat: no duplicate test, only the index is sorted again.
    assignName(name);
    // The name is already set at this point, so an owner that cannot be opened or is no symbol
    // table leaves the rename in force.
    const WzDbObjectPtr pOwner = pRecord->ownerId().open(WzDb::kForWrite);
    if (WzDbSymbolTable* pTable = tryCast<WzDbSymbolTable>(pOwner.get()).get())
        static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable))->m_bSorted = false;
}

// The order of the reads is the file layout; writeDwgKindFields must change in step with it,
// version tests included. Fields a version does not have keep the values they had before.
void WzDbViewportTableRecordImpl::readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler)
{
    WzDbAbstractViewTableRecordImpl::readDwgKindFields(pRecord, pFiler);
    const int version = pFiler->fileVersion();
    m_lowerLeft = pFiler->readPoint2d();
    m_upperRight = pFiler->readPoint2d();
    // The base class has read the other mode bits, so only the follow bit is replaced here.
    m_viewMode = std::uint8_t(pFiler->readBool() ? (m_viewMode | kUcsFollow) : (m_viewMode & ~kUcsFollow));
    m_circleZoom = pFiler->readInt16();
    m_fastZoom = pFiler->readBool();
    m_ucsIconVisible = pFiler->readBool();
    m_ucsIconAtOrigin = pFiler->readBool();
    m_gridOn = pFiler->readBool();
    m_gridIncrements = pFiler->readVector2d();
    m_snapOn = pFiler->readBool();
    m_isometricSnap = pFiler->readBool();
    m_snapIsoPair = pFiler->readInt16();
    // This version has no snap angle and base in its layout; reading them would shift every field
    // after them.
    if (version != WzDwgVersion::AC701a)
    {
        // A value that is not finite becomes 0.0, so no NaN or infinity from a damaged file gets
        // into the record.
        m_snapAngle = finiteFieldValue(pFiler->readDouble(), 0.0, pRecord, pFiler, u"Snap angle");
        m_snapBase = pFiler->readPoint2d();
    }
    m_snapIncrements = pFiler->readVector2d();
    if (since(version, WzDwgVersion::R2000))
    {
        m_ucsIconThirdFlag = pFiler->readBool();
        m_ucsAssociated = pFiler->readBool();
        m_ucsOrigin = pFiler->readPoint3d();
        m_ucsXAxis = pFiler->readVector3d();
        m_ucsYAxis = pFiler->readVector3d();
        m_elevation = finiteFieldValue(pFiler->readDouble(), 0.0, pRecord, pFiler, u"Elevation");
        m_orthographicUcsType = pFiler->readInt16();
        m_namedUcsId = pFiler->readHardPointerId();
        m_baseUcsId = pFiler->readHardPointerId();
    }
    // Reads nothing from the filer, so it does not disturb the layout.
    checkTilemodeViewportCorners(pRecord, pFiler, m_lowerLeft, m_upperRight);
    if (since(version, WzDwgVersion::R2007))
    {
        m_gridFlags = pFiler->readInt16();
        m_gridMajor = std::uint16_t(pFiler->readInt16());
    }
    // The view pointer means something only within the running program, so it travels with paged
    // out data and no other filer sees it. It takes 64 bits whatever the pointer size.
    if (pFiler->kind() == WzDbFiler::PageFiler)
    {
        std::uint64_t raw = 0;
        pFiler->readBytes(&raw, sizeof raw);
        m_pBoundGsView = reinterpret_cast<void*>(static_cast<std::uintptr_t>(raw));
    }
}

void WzDbViewportTableRecordImpl::writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const
{
    WzDbAbstractViewTableRecordImpl::writeDwgKindFields(pRecord, pFiler);
    const int version = pFiler->fileVersion();
    pFiler->writePoint2d(m_lowerLeft);
    pFiler->writePoint2d(m_upperRight);
    // Only the follow bit is written here, matching the reader, which merges it into m_viewMode.
    pFiler->writeBool((m_viewMode & kUcsFollow) != 0);
    pFiler->writeInt16(m_circleZoom);
    pFiler->writeBool(m_fastZoom);
    pFiler->writeBool(m_ucsIconVisible);
    pFiler->writeBool(m_ucsIconAtOrigin);
    pFiler->writeBool(m_gridOn);
    pFiler->writeVector2d(m_gridIncrements);
    pFiler->writeBool(m_snapOn);
    pFiler->writeBool(m_isometricSnap);
    pFiler->writeInt16(m_snapIsoPair);
    if (version != WzDwgVersion::AC701a)
    {
        pFiler->writeDouble(m_snapAngle);
        pFiler->writePoint2d(m_snapBase);
    }
    pFiler->writeVector2d(m_snapIncrements);
    if (since(version, WzDwgVersion::R2000))
    {
        pFiler->writeBool(m_ucsIconThirdFlag);
        pFiler->writeBool(m_ucsAssociated);
        pFiler->writePoint3d(m_ucsOrigin);
        pFiler->writeVector3d(m_ucsXAxis);
        pFiler->writeVector3d(m_ucsYAxis);
        pFiler->writeDouble(m_elevation);
        pFiler->writeInt16(std::int16_t(m_orthographicUcsType));
        pFiler->writeSoftPointerId(m_namedUcsId);
        pFiler->writeSoftPointerId(m_baseUcsId);
    }
    if (since(version, WzDwgVersion::R2007))
    {
        pFiler->writeInt16(m_gridFlags);
        // The cast keeps the bit pattern, and the reader casts it back: 40000 goes out as -25536
        // and returns as 40000.
        pFiler->writeInt16(std::int16_t(m_gridMajor));
    }
    if (pFiler->kind() == WzDbFiler::PageFiler)
    {
        const std::uint64_t raw = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(m_pBoundGsView));
        pFiler->writeBytes(&raw, sizeof raw);
    }
}

void WzDbViewportTableRecordImpl::startDxfKindGroups(WzDbObject*, WzDbDxfFiler* pFiler)
{
    // Lets an aspect ratio that arrives before any height group work with the height the record
    // already has.
    m_dxfHeight = m_height;
    // The R12 layout has no UCS-per-viewport switch: such viewports follow
    // the drawing's UCS.
    if (before(pFiler->fileVersion(), WzDwgVersion::AC1006)) m_ucsAssociated = false;
}

// Takes one group at a time in any order, apart from the height and aspect pair. Unknown codes are
// ignored. Reals and points that are not finite fall back to the default given with them, while
// the corners wait for endDxfKindGroups.
void WzDbViewportTableRecordImpl::readDxfKindGroup(WzDbObject* pRecord, WzDbDxfFiler* pFiler, int code)
{
    switch (code)
    {
    case 10: m_lowerLeft = pFiler->readPoint2d(); break;
    case 11: m_upperRight = pFiler->readPoint2d(); break;
    case 12: m_center = finiteFieldValue(pFiler->readPoint2d(), WzGePoint2d(), pRecord, pFiler, u"View center"); break;
    case 13: m_snapBase = finiteFieldValue(pFiler->readPoint2d(), WzGePoint2d(), pRecord, pFiler, u"Snap base"); break;
    case 14:
        m_snapIncrements =
            finiteFieldValue(pFiler->readVector2d(), WzGeVector2d(0.5, 0.5), pRecord, pFiler, u"Snap increments");
        break;
    case 15:
        m_gridIncrements =
            finiteFieldValue(pFiler->readVector2d(), WzGeVector2d(0.5, 0.5), pRecord, pFiler, u"Grid increments");
        break;
    case 16:
        m_viewDirection =
            finiteFieldValue(pFiler->readVector3d(), WzGeVector3d::kZAxis, pRecord, pFiler, u"View direction");
        break;
    case 17: m_target = finiteFieldValue(pFiler->readPoint3d(), WzGePoint3d(), pRecord, pFiler, u"Target"); break;
    case 40:
        m_height = finiteFieldValue(pFiler->readDouble(), 9.0, pRecord, pFiler, u"View height");
        // Remembered for group 41. A height that comes after the aspect ratio does not change the
        // width again.
        m_dxfHeight = m_height;
        break;
    case 41:
        // The aspect ratio: the width follows from the height read so far
        // (as wide as high when the product is no number).
        m_width = finiteFieldValue(pFiler->readDouble(), 1.0, pRecord, pFiler, u"Aspect ratio") * m_dxfHeight;
        // Two finite factors can still overflow: a ratio of 1e200 with a height of 1e200 is
        // infinite, and the width becomes the height. A usual file with height 9 and ratio 1.973
        // gets a width of 17.757.
        m_width = finiteFieldValue(m_width, m_dxfHeight, pRecord, pFiler, u"View width");
        break;
    case 42: m_lensLength = finiteFieldValue(pFiler->readDouble(), 50.0, pRecord, pFiler, u"Lens length"); break;
    case 43: m_frontClip = finiteFieldValue(pFiler->readDouble(), 0.0, pRecord, pFiler, u"Front clip"); break;
    case 44: m_backClip = finiteFieldValue(pFiler->readDouble(), 0.0, pRecord, pFiler, u"Back clip"); break;
    case 50: m_snapAngle = finiteFieldValue(pFiler->readAngle(), 0.0, pRecord, pFiler, u"Snap angle"); break;
    case 51: m_twist = finiteFieldValue(pFiler->readAngle(), 0.0, pRecord, pFiler, u"Twist angle"); break;
    case 60: m_gridFlags = pFiler->readInt16(); break;
    case 61: m_gridMajor = std::uint16_t(pFiler->readInt16()); break;
    case 63:
        // The colour reads its own groups, so the group already taken has to go back first.
        pFiler->pushBackGroup();
        m_ambientLightColor.readDxf(pFiler, 1);
        break;
    // Exactly 1 means on; any other number, 2 included, means off.
    case 65: m_ucsAssociated = pFiler->readInt16() == 1; break;
    case 68: m_dxfValue68 = pFiler->readInt16(); break;
    case 69: m_dxfValue69 = pFiler->readInt16(); break;
    // The file holds bit 0x10 inverted: 16 in the file gives 0 in the record and 0 gives 16.
    // ViewportFiling applies the same XOR on writing. Only the low byte is kept.
    case 71: m_viewMode = std::uint8_t((pFiler->readInt16() & 0xFF) ^ 0x10); break;
    case 72: m_circleZoom = pFiler->readInt16(); break;
    case 73: m_fastZoom = pFiler->readInt16() == 1; break;
    case 74:
    {
        // A value of 3 sets both the visible and the origin flag. Before AC1006 the third flag is
        // left alone, since that layout does not hold it.
        const std::int32_t value = pFiler->readInt16();
        setBit(m_ucsIconVisible, value, 1);
        setBit(m_ucsIconAtOrigin, value, 2);
        if (since(pFiler->fileVersion(), WzDwgVersion::AC1006)) setBit(m_ucsIconThirdFlag, value, 4);
        break;
    }
    case 75: m_snapOn = pFiler->readInt16() == 1; break;
    case 76: m_gridOn = pFiler->readInt16() == 1; break;
    case 77: m_isometricSnap = pFiler->readInt16() == 1; break;
    case 78: m_snapIsoPair = pFiler->readInt16(); break;
    case 79: m_orthographicUcsType = pFiler->readInt16(); break;
    case 110:
    case 111:
    case 112: readUcsGroup(pRecord, pFiler, code); break;
    case 141: m_brightness = finiteFieldValue(pFiler->readDouble(), 0.0, pRecord, pFiler, u"Brightness"); break;
    case 142: m_contrast = finiteFieldValue(pFiler->readDouble(), 0.0, pRecord, pFiler, u"Contrast"); break;
    case 146: m_elevation = finiteFieldValue(pFiler->readDouble(), 0.0, pRecord, pFiler, u"Elevation"); break;
    case 281:
    {
        const std::uint8_t mode = pFiler->readUInt8();
        // Only 0 to 6 are render modes; 7 and above fall back to 0. restoreAfterLoad applies the
        // same range.
        m_renderMode = mode >= 7 ? 0 : mode;
        break;
    }
    case 282: m_defaultLightingType = pFiler->readUInt8(); break;
    case 292: m_defaultLightingOn = pFiler->readBool(); break;
    case 332: m_backgroundId = pFiler->readObjectId(); break;
    case 345: m_namedUcsId = pFiler->readObjectId(); break;
    case 346: m_baseUcsId = pFiler->readObjectId(); break;
    case 348: m_visualStyleId = pFiler->readObjectId(); break;
    case 361: m_sunId = pFiler->readObjectId(); break;
    default: break;
    }
}

// The corners arrive as separate groups 10 and 11, so they can be compared only when the record is
// complete.
void WzDbViewportTableRecordImpl::endDxfKindGroups(WzDbObject* pRecord, WzDbDxfFiler* pFiler)
{
    checkTilemodeViewportCorners(pRecord, pFiler, m_lowerLeft, m_upperRight);
}

namespace
{
// What the viewport's DXF rows file: the record, and the values a file holds
// in another form than the record: the aspect ratio (none for a view without
// height, nor one that overflows), the view mode with bit 0x10 inverted, the
// UCS icon's bits (the third from AC1006 on).
struct ViewportFiling
{
    // Keeps a reference to the record, so it must not outlive it; the writers use it as a
    // temporary within one call.
    ViewportFiling(const WzDbViewportTableRecordImpl& record, int version)
        : self(record), viewMode(std::int16_t(record.m_viewMode ^ 0x10))
    {
        // A width of 17.757 over a height of 9 gives 1.973, which readDxfKindGroup multiplies by
        // the height again.
        const double ratio = record.m_height == 0.0 ? 0.0 : record.m_width / record.m_height;
        aspect = std::isfinite(ratio) ? ratio : 0.0;
        const bool r12 = before(version, WzDwgVersion::AC1006);
        // Visible and at the origin make 3, and the third flag raises that to 7. In the R12 layout
        // the sum stops at 3.
        ucsIcon = std::int16_t((record.m_ucsIconVisible ? 1 : 0) + (record.m_ucsIconAtOrigin ? 2 : 0) +
                               (!r12 && record.m_ucsIconThirdFlag ? 4 : 0));
    }
    const WzDbViewportTableRecordImpl& self;
    double aspect = 0.0;
    std::int16_t viewMode;
    std::int16_t ucsIcon = 0;
};

// The rows of WzDbViewportTableRecord.fields.def as one visit.
#define WZ_ROWS ViewportFieldRows
// The include below uses both macros, so they have to be defined ahead of it.
#define WZ_ROWS_TABLE "database/symboltables/WzDbViewportTableRecord.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

void WzDbViewportTableRecordImpl::writeDxfKindFields(const WzDbObject*, WzDbDxfFiler* pFiler) const
{
    wzfields::writeDxfTable(pFiler, ViewportFiling(*this, pFiler->fileVersion()), ViewportFieldRows{});
}

// Shares the rows and the filing object with writeDxfKindFields; only the table writer differs.
void WzDbViewportTableRecordImpl::writeDxfKindFieldsR12(const WzDbObject*, WzDbDxfFiler* pFiler) const
{
    wzfields::writeR12DxfTable(pFiler, ViewportFiling(*this, pFiler->fileVersion()), ViewportFieldRows{});
}

// Sets the members named here and leaves the others, such as the target and the UCS origin, as
// they are.
void WzDbViewportTableRecordImpl::setDefaults(bool metric)
{
    m_upperRight = WzGePoint2d(1.0, 1.0);
    m_snapAngle = 0.0;
    m_dxfValue68 = m_dxfValue69 = 0;
    m_snapIsoPair = 0;
    m_fastZoom = m_ucsIconVisible = m_ucsIconAtOrigin = true;
    m_gridOn = m_snapOn = m_isometricSnap = m_ucsIconThirdFlag = false;
    m_ucsAssociated = true;
    m_lensLength = 50.0;
    m_circleZoom = 100;
    m_ucsXAxis = WzGeVector3d(1.0, 0.0, 0.0);
    m_ucsYAxis = WzGeVector3d(0.0, 1.0, 0.0);
    m_viewDirection = WzGeVector3d(0.0, 0.0, 1.0);
    m_ambientLightColor.setColorIndex(250);
    // The metric view is 297 high and about 585.97 wide, with steps of 10; the other is 9 high and
    // about 17.757 wide, with steps of 0.5.
    m_center = metric ? WzGePoint2d(344.1869158878504, 148.5) : WzGePoint2d(10.42990654205607, 4.5);
    m_height = metric ? 297.0 : 9.0;
    const double step = metric ? 10.0 : 0.5;
    m_snapIncrements = WzGeVector2d(step, step);
    m_gridIncrements = WzGeVector2d(step, step);
    // Has to follow the height, from which it is computed.
    m_width = m_height / kDefaultAspect;
}

// Findings are reported one by one and counted, and the totals go to the audit at the end. Values
// change only when fixing is on. Several tests rely on the repairs made above them, so the order
// matters.
void WzDbViewportTableRecordImpl::audit(WzDbObject* pRecord, WzAuditInfo* pAudit)
{
    WzDbAbstractViewTableRecordImpl::audit(pRecord, pAudit);
    if (!pAudit) return;
    const bool fix = pAudit->fixErrors();
    // The same steps that setDefaults uses. A record without a database gets 0.5.
    const double d = m_pDatabase && m_pDatabase->impl()->m_MEASUREMENT == 1 ? 10.0 : 0.5;
    std::int32_t count = 0;
    auto report = [&](const WzString& value, const WzString& validation, const WzString& defaultText) {
        ++count;
        pAudit->reportError(pRecord, value, validation, defaultText);
    };
    // Negated tests let NaN fail them too.
    if (!(m_snapIncrements.x >= 1e-13))
    {
        report(formatMessageArgs(eSnapXIncrement, m_snapIncrements.x), WzString(messageText(eNotPositive)),
               formatMessageArgs(eSetToReal, d));
        // A good Y step is taken over before the default: (0, 2) becomes (2, 2). With both bad in
        // a metric drawing, X becomes 10 and the next test copies it to Y.
        if (fix) m_snapIncrements.x = m_snapIncrements.y >= 1e-13 ? m_snapIncrements.y : d;
    }
    if (!(m_snapIncrements.y >= 1e-13))
    {
        report(formatMessageArgs(eSnapYIncrement, m_snapIncrements.y), WzString(messageText(eNotPositive)),
               formatMessageArgs(eSetToReal, d));
        // X has been repaired by now, so it can be copied.
        if (fix) m_snapIncrements.y = m_snapIncrements.x;
    }
    // Unlike the snap steps, a grid step of zero is allowed.
    if (!(m_gridIncrements.x >= 0.0))
    {
        report(formatMessageArgs(eGridXIncrement, m_gridIncrements.x), WzString(messageText(eNotNonNegative)),
               formatMessageArgs(eSetToReal, 0.0));
        if (fix) m_gridIncrements.x = 0.0;
    }
    if (!(m_gridIncrements.y >= 0.0))
    {
        report(formatMessageArgs(eGridYIncrement, m_gridIncrements.y), WzString(messageText(eNotNonNegative)),
               formatMessageArgs(eSetToReal, 0.0));
        if (fix) m_gridIncrements.y = 0.0;
    }
    // An axis within 1e-10 of unit length passes. A longer or shorter one is scaled, (0, 3, 4) to
    // (0, 0.6, 0.8), while one with no length or with NaN has no direction to keep and becomes the
    // given unit axis.
    auto auditAxis = [&](WzGeVector3d& axis, std::uint32_t message, const WzGeVector3d& unit) {
        const double length = axis.length();
        const bool zero = !(length > 1e-10);
        if (!zero && std::fabs(length - 1.0) <= 1e-10) return;
        report(WzString(messageText(message)), WzString(), WzString(messageText(eResized)));
        if (fix) axis = zero ? unit : axis / length;
    };
    auditAxis(m_ucsXAxis, eUCSXAxisNonUnitLength, WzGeVector3d(1.0, 0.0, 0.0));
    auditAxis(m_ucsYAxis, eUCSYAxisNonUnitLength, WzGeVector3d(0.0, 1.0, 0.0));
    // When fixing, both axes have unit length by now, so the product is the cosine of their angle.
    // X is kept and Y gives way.
    if (!(std::fabs(m_ucsXAxis.dotProduct(m_ucsYAxis)) <= 1e-10))
    {
        report(WzString(messageText(eUCSYAxisNonUnitLength)), WzString(), WzString(messageText(eNormalized)));
        if (fix) m_ucsYAxis = m_ucsXAxis.perpVector();
    }
    if (!(std::fabs(m_center.x) <= 1e100 && std::fabs(m_center.y) <= 1e100))
    {
        report(formatMessageArgs(eViewportCenter, m_center.x, m_center.y), WzString(messageText(eInvalid)),
               WzString(messageText(eSetToOrigin)));
        if (fix)
        {
            // Set ahead of the zoom, which may do nothing, so the centre is valid in either case.
            m_center = WzGePoint2d();
            pAudit->noteViewReset();
            zoomViewportToExtents(pRecord);
        }
    }
    // A sun id naming another kind of object; one that opens nothing is no finding.
    if (const WzDbObjectPtr pSun = m_sunId.isNull() ? WzDbObjectPtr() : m_sunId.open(WzDb::kForRead, true);
        pSun && !isSunObject(pSun.get()))
    {
        report(WzString().format(messageText(eInvalidClassTypeOf), describeObject(pSun.get()).chars()),
               WzString(messageText(eInvalid)), WzString(messageText(eCreated)));
        if (fix)
        {
            // The wrong object is erased unless it is erased already or will not open for writing.
            WzDbObjectPtr pWrong;
            if (m_sunId.openObject(pWrong, WzDb::kForWrite, true) == eOk && pWrong && !pWrong->isErased())
                pWrong->erase(true);
            // Cleared first, so the record is left without a sun when no new one can be made.
            m_sunId = WzDbObjectId();
            if (const WzDbObjectPtr pNewSun = newSunObject())
                static_cast<WzDbAbstractViewTableRecord*>(pRecord)->setSun(pNewSun.get());
        }
    }
    if (count == 0) return;
    pAudit->errorsFound(count);
    if (fix) pAudit->errorsFixed(count);
}

// The chain block reads 102 UCS, 74, 71, three times 10, 146, an optional 340 and 341, 79, 102
// VIEW and 281. A complete block is cut out and the items around it stay.
void WzDbViewportTableRecordImpl::restoreAfterLoad(WzDbObject* pRecord, int format, int version)
{
    WzDbAbstractViewTableRecordImpl::restoreAfterLoad(pRecord, format, version);
    RoundTripXrecord roundTrip(pRecord);
    if (roundTrip.isOpen())
    {
        WzResBufPtr head = roundTrip.chain();
        // The item before the block is remembered so that the chain can be joined again once the
        // block is gone.
        WzResBuf* pBefore = nullptr;
        WzResBufPtr p = head;
        for (; p; pBefore = p.get(), p = p->next())
            if (p->typeCode() == 102 && p->stringValue() == WzString(u"UCS")) break;
        if (p)
        {
            // The block's items in order; values are stored as read, so a
            // block cut short keeps what came before the fault.
            WzResBufPtr q = p->next();
            // Returns the current item and steps past it. At the end of the chain or on another
            // group code it throws and does not step.
            auto expect = [&](int code) {
                if (!q || q->typeCode() != code) throw WzError(eInvalidResBuf);
                WzResBufPtr item = q;
                q = q->next();
                return item;
            };
            bool valid = true;
            try
            {
                m_ucsIconThirdFlag = expect(74)->int16Value() != 0;
                m_ucsAssociated = expect(71)->int16Value() != 0;
                m_ucsOrigin = expect(10)->point3dValue<WzGePoint3d>();
                m_ucsXAxis = expect(10)->point3dValue<WzGeVector3d>();
                m_ucsYAxis = expect(10)->point3dValue<WzGeVector3d>();
                m_elevation = expect(146)->doubleValue();
                // The two UCS ids may be missing, so the code is looked at before expect is asked
                // for it.
                if (q && q->typeCode() == 340) m_namedUcsId = expect(340)->objectId(m_pDatabase);
                if (q && q->typeCode() == 341) m_baseUcsId = expect(341)->objectId(m_pDatabase);
                m_orthographicUcsType = expect(79)->int16Value();
                const WzResBufPtr view = expect(102);
                if (view->stringValue() != WzString(u"VIEW")) throw WzError(eInvalidResBuf);
                const std::int32_t mode = expect(281)->int16Value();
                // Modes outside 0 to 6 become 0.
                m_renderMode = std::uint8_t(mode > 6 || mode < 0 ? 0 : mode);
            }
            catch (const WzError&)
            {
                valid = false;
            }
            if (valid)
            {
                // q now stands on the first item after the block, or is null at the end of the
                // chain.
                if (pBefore)
                    pBefore->setNextBuffer(q.get());
                else
                    head = q;
            }
            else
            {
                // Where a faulty block ends is unknown, so everything from its marker on is
                // dropped and only the items before it remain.
                reportRoundTripCut(pRecord, WzString(u"UCS"));
                if (pBefore)
                    pBefore->setNextBuffer(nullptr);
                else
                    head = WzResBufPtr();
            }
        }
        roundTrip.finish(head);
    }
    // Runs for records without round trip data too, and after the block has been read, so it sees
    // the restored values.
    assignVisualStyle(pRecord, version);
}

// --- record ----------------------------------------------------------------------------------

WzDbViewportTableRecord::WzDbViewportTableRecord(WzDbViewportTableRecordImpl* pImpl) noexcept
    : WzDbAbstractViewTableRecord(pImpl)
{
}

// The expression is expanded inside the getter, where pImpl is the name it has to use. The record
// must be open for read.
#define WZ_VPORT_GET(Type, Getter, expr)             \
    Type WzDbViewportTableRecord::Getter() const     \
    {                                                \
        requireReadOpen();                           \
        const auto* pImpl = vportImplOf(this);       \
        return expr;                                 \
    }
// Pairs that store the value as given. Properties whose setter checks or converts its argument use
// WZ_VPORT_GET alone, with the setter written out below.
#define WZ_VPORT_PROP(Type, Getter, Setter, member)  \
    WZ_VPORT_GET(Type, Getter, pImpl->member)        \
    void WzDbViewportTableRecord::Setter(Type value) \
    {                                                \
        requireWriteOpen();                          \
        vportImplOf(this)->member = value;           \
    }
#define WZ_VPORT_PROP_REF(Type, Getter, Setter, member)     \
    WZ_VPORT_GET(Type, Getter, pImpl->member)               \
    void WzDbViewportTableRecord::Setter(const Type& value) \
    {                                                       \
        requireWriteOpen();                                 \
        vportImplOf(this)->member = value;                  \
    }

WZ_VPORT_GET(WzGePoint2d, lowerLeftCorner, pImpl->m_lowerLeft)
WZ_VPORT_GET(WzGePoint2d, upperRightCorner, pImpl->m_upperRight)
WZ_VPORT_GET(bool, ucsFollowMode, (pImpl->m_viewMode & WzViInfo::kUcsFollow) != 0)
WZ_VPORT_PROP(std::int16_t, circleSides, setCircleSides, m_circleZoom)
WZ_VPORT_PROP(bool, fastZoomsEnabled, setFastZoomsEnabled, m_fastZoom)
WZ_VPORT_PROP(bool, iconEnabled, setIconEnabled, m_ucsIconVisible)
WZ_VPORT_PROP(bool, iconAtOrigin, setIconAtOrigin, m_ucsIconAtOrigin)
WZ_VPORT_PROP(bool, gridEnabled, setGridEnabled, m_gridOn)
WZ_VPORT_PROP_REF(WzGeVector2d, gridIncrements, setGridIncrements, m_gridIncrements)
WZ_VPORT_PROP(bool, snapEnabled, setSnapEnabled, m_snapOn)
WZ_VPORT_PROP(bool, isometricSnapEnabled, setIsometricSnapEnabled, m_isometricSnap)
WZ_VPORT_PROP(std::int16_t, snapPair, setSnapPair, m_snapIsoPair)
WZ_VPORT_PROP(double, snapAngle, setSnapAngle, m_snapAngle)
WZ_VPORT_PROP_REF(WzGePoint2d, snapBase, setSnapBase, m_snapBase)
WZ_VPORT_PROP_REF(WzGeVector2d, snapIncrements, setSnapIncrements, m_snapIncrements)
WZ_VPORT_PROP(bool, isUcsSavedWithViewport, setUcsPerViewport, m_ucsAssociated)
WZ_VPORT_GET(std::int16_t, gridMajor, std::int16_t(pImpl->m_gridMajor))
WZ_VPORT_GET(void*, gsView, pImpl->m_pBoundGsView)

#undef WZ_VPORT_GET
#undef WZ_VPORT_PROP
#undef WZ_VPORT_PROP_REF

void WzDbViewportTableRecord::setLowerLeftCorner(const WzGePoint2d& point)
{
    // Refused before the record is touched. The corner is not compared with the other one, so the
    // two can be moved one after the other in either order.
    if (!inUnitSquare(point)) throw WzError(eInvalidInput);
    requireWriteOpen();
    vportImplOf(this)->m_lowerLeft = point;
}

void WzDbViewportTableRecord::setUpperRightCorner(const WzGePoint2d& point)
{
    if (!inUnitSquare(point)) throw WzError(eInvalidInput);
    requireWriteOpen();
    vportImplOf(this)->m_upperRight = point;
}

void WzDbViewportTableRecord::setUcsFollowMode(bool on)
{
    requireWriteOpen();
    std::uint8_t& mode = vportImplOf(this)->m_viewMode;
    // Only the follow bit changes; the view mode's other bits stay.
    mode = std::uint8_t(on ? (mode | WzViInfo::kUcsFollow) : (mode & ~WzViInfo::kUcsFollow));
}

void WzDbViewportTableRecord::setGridMajor(std::int16_t count)
{
    requireWriteOpen();
    vportImplOf(this)->m_gridMajor = std::uint16_t(count);
}

// Bits 1 and 4 are stored inverted: with stored flags of 0, gridFlag(1) is true and gridFlag(2) is
// false. Pass one bit at a time, because a combined value such as 5 misses the inversion.
bool WzDbViewportTableRecord::gridFlag(std::int16_t bit) const
{
    requireReadOpen();
    const bool set = (vportImplOf(this)->m_gridFlags & bit) != 0;
    return bit == 1 || bit == 4 ? !set : set;
}

// The counterpart of gridFlag: setGridFlag(4, true) on stored flags 6 clears the bit and leaves 2,
// which gridFlag(4) reads as on.
void WzDbViewportTableRecord::setGridFlag(std::int16_t bit, bool on)
{
    requireWriteOpen();
    const bool set = bit == 1 || bit == 4 ? !on : on;
    std::int16_t& flags = vportImplOf(this)->m_gridFlags;
    flags = std::int16_t(set ? (flags | bit) : (flags & ~bit));
}

// Being open for read is enough, as the pointer is not drawing data. The record does not own what
// it points to.
void WzDbViewportTableRecord::setGsView(void* pView)
{
    requireReadOpen();
    vportImplOf(this)->m_pBoundGsView = pView;
}

void WzDbViewportTableRecord::setDefaults(bool metric)
{
    requireWriteOpen();
    vportImplOf(this)->setDefaults(metric);
}

// Does nothing without a database. The UCS goes over only if it is saved with the viewport,
// whereas the sun is looked after in both cases. Errors are left to the callers, which catch them
// while closing.
void WzDbViewportTableRecord::syncActiveViewportToDatabase(WzDbViewportTableRecord* pRecord, bool keepViews)
{
    pRecord->requireReadOpen();
    WzDbViewportTableRecordImpl* pImpl = vportImplOf(pRecord);
    WzDbDatabase* pDb = pImpl->m_pDatabase;
    if (!pDb) return;
    if (pImpl->m_ucsAssociated) pushUcsToDatabase(pRecord, keepViews);
    ensureViewportSun(pRecord);
}

void WzDbViewportTableRecord::pushUcsToDatabase(WzDbViewportTableRecord* pRecord, bool keepViews)
{
    WzDbViewportTableRecordImpl* pImpl = vportImplOf(pRecord);
    WzDbDatabase* pDb = pImpl->m_pDatabase;
    // Stored ahead of the axis test, so the elevation goes over even when the axes are refused.
    pDb->impl()->m_ELEVATION = pImpl->m_elevation;
    // Axes a damaged file left without length or at an angle make no UCS:
    // the drawing keeps its own and no view turns to a plan of nothing.
    const WzGeVector3d& x = pImpl->m_ucsXAxis;
    const WzGeVector3d& y = pImpl->m_ucsYAxis;
    // Scaling the limit by both lengths makes this a test of the angle: axes 1000 long may have a
    // product of up to 1e-4. NaN fails as well.
    if (!(x.length() > 1e-10) || !(y.length() > 1e-10) || !(std::fabs(x.dotProduct(y)) <= 1e-10 * x.length() * y.length()))
        return;
    // Only the six orthographic types name a UCS of their own.
    const int stored = pImpl->m_orthographicUcsType;
    // The type counts only relative to the drawing's own base UCS; with another base, or outside 0
    // to 6, it is passed as 0.
    const int type = pImpl->m_baseUcsId == pDb->impl()->m_UCSBASE && stored >= 0 && stored <= 6 ? stored : 0;
    const bool changed =
        pDb->setUCS(pImpl->m_ucsOrigin, pImpl->m_ucsXAxis, pImpl->m_ucsYAxis, pImpl->m_namedUcsId, type);
    // An unchanged UCS leaves the views alone, so closing a viewport after some other edit does
    // not reset them.
    if (!changed || keepViews) return;
    const WzGeVector3d xAxis = pImpl->m_ucsXAxis;
    // The UCS Z axis, which becomes the view direction: X (1,0,0) and Y (0,1,0) give (0,0,1).
    const WzGeVector3d z = xAxis.crossProduct(pImpl->m_ucsYAxis);
    const WzDbObjectPtr pOwner = pRecord->ownerId().openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbSymbolTable> pTable = checkedCast<WzDbSymbolTable>(pOwner.get());
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
    {
        const WzDbObjectId id = it->getRecordId();
        WzDbObjectPtr pHeld;
        WzDbViewportTableRecord* pOther = pRecord;
        // The given record is open already and is used as it is. The others are opened for write,
        // and pHeld keeps each one open for its turn of the loop.
        if (id != pRecord->objectId())
        {
            pHeld = id.openOrThrow(WzDb::kForWrite);
            pOther = checkedCast<WzDbViewportTableRecord>(pHeld.get()).get();
        }
        WzDbViewportTableRecordImpl* pOtherImpl = vportImplOf(pOther);
        if ((pOtherImpl->m_viewMode & WzViInfo::kUcsFollow) == 0) continue;
        pOther->requireWriteOpen();
        pOtherImpl->m_target = WzGePoint3d();
        pOtherImpl->m_center = WzGePoint2d();
        pOtherImpl->m_viewDirection = z;
        // The twist turns the plan view so that it lines up with the UCS X axis; an X axis equal
        // to z.perpVector() needs none.
        const double twist = xAxis.angleTo(z.perpVector(), z);
        pOtherImpl->m_twist = std::isfinite(twist) ? twist : 0.0;
        // The plan view fits what the drawing shows when a measuring
        // service is registered; otherwise it stays centred on the origin.
        zoomViewportToExtents(pOther);
    }
}

void WzDbViewportTableRecord::subClose()
{
    WzDbViewportTableRecordImpl* pImpl = vportImplOf(this);
    WzDbDatabase* pDb = pImpl->m_pDatabase;
    // Records that are only read, loaded from a file or undone leave here without side effects on
    // the database.
    if (pDb && isWriteEnabled() && !pDb->isReadingFile() && !isUndoing())
    {
        if (isModified() && pDb->impl()->m_TILEMODE)
        {
            const WzDbObjectPtr pOwner = ownerId().open(WzDb::kForRead);
            const WzSmartPtr<WzDbViewportTable> pTable = tryCast<WzDbViewportTable>(pOwner.get());
            // Other viewports turned by pushUcsToDatabase close through here too. They are not the
            // active record, so they do not push their own UCS in turn.
            if (pTable && pTable->activeRecordId() == objectId())
            {
                // Closing never throws: a record of the table that cannot be
                // opened keeps its view.
                try
                {
                    syncActiveViewportToDatabase(this, false);
                }
                catch (const WzError&)
                {
                }
            }
        }
        // A new viewport shows the 2D wireframe style (never created here).
        if (isNewlyCreated() && pImpl->m_visualStyleId.isNull())
            pImpl->m_visualStyleId = visualStyleIdByName(this, u"2dWireframe");
    }
    // Comes last, because the steps above still need the record open for write.
    WzDbAbstractViewTableRecord::subClose();
}
