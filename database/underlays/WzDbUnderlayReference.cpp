/*
 * Holds the placement, clip and display state of PDF, DWF and DGN references in one record type
 * whose kind tells them apart. The placement is stored as normal, position, rotation and three
 * scales; transform builds the matrix from them and setFromMatrix takes one apart again. The clip
 * has two forms: m_clipBoundary is the one in force, and m_savedBoundary caches a polygon for
 * readers without inverted clips, built by compatibleBoundary and used in filing and saving. Snap
 * points and layers are asked of the definition's item, and the isLoaded call on that way may load
 * the file.
 */
#include "database/underlays/WzDbUnderlayReference.h"

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/blockref/WzDbSpatialFilter.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/entities/WzDbEntityOverrules.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/underlays/WzDbDgnReference.h"
#include "database/underlays/WzDbDwfReference.h"
#include "database/underlays/WzDbPdfReference.h"
#include "database/underlays/WzDbUnderlayDefinition.h"
#include "database/underlays/WzDbUnderlayReferenceImpl.h"
#include "geometry/base/WzGeScale3d.h"
#include "gi/WzGiSubEntityTraits.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbUnderlayReference, WzDbEntity, AcDbUnderlayReference)
WZ_DB_DEFINE_MEMBERS(WzDbPdfReference, WzDbUnderlayReference, AcDbPdfReference)
WZ_DB_DEFINE_MEMBERS(WzDbDwfReference, WzDbUnderlayReference, AcDbDwfReference)
WZ_DB_DEFINE_MEMBERS(WzDbDgnReference, WzDbUnderlayReference, AcDbDgnReference)
WZ_DB_DEFINE_CREATOR(AcDbPdfReference, &WzDbPdfReference::pseudoConstructor)
WZ_DB_DEFINE_CREATOR(AcDbDwfReference, &WzDbDwfReference::pseudoConstructor)
WZ_DB_DEFINE_CREATOR(AcDbDgnReference, &WzDbDgnReference::pseudoConstructor)

using namespace wzcurves;

namespace
{
using RefImpl = WzDbUnderlayReferenceImpl;

RefImpl* underlayRead(const WzDbObject* p) { return readable<RefImpl>(p); }
RefImpl* underlayWrite(const WzDbObject* p) { return writable<RefImpl>(p); }
// Reaches the record without an open check, as the factory below needs for an object it has just
// created.
RefImpl* underlayRecord(const WzDbObject* p) { return static_cast<RefImpl*>(WzDbObjectImpl::getImpl(p)); }

template <class T>
WzSmartPtr<T> newUnderlayReference(RefImpl::Kind kind)
{
    WzSmartPtr<T> p = wzCreateObjectWithImpl<T, RefImpl>();
    RefImpl* pImpl = underlayRecord(p.get());
    pImpl->m_kind = kind;
    // PDF references start with these two values; the other kinds keep the defaults of the record.
    if (kind == RefImpl::kPdf)
    {
        pImpl->m_contrast = 100;
        pImpl->m_fade = 0;
    }
    return p;
}

// The comparison is exact: a normal with 1e-16 in x does not count as the Z axis.
bool isUnderlayZAxis(const WzGeVector3d& v) noexcept { return v.x == 0.0 && v.y == 0.0 && v.z == 1.0; }

// Angles from a file land in [0, 2 pi).
double reducedUnderlayAngle(double a) noexcept
{
    // fmod keeps the sign of its argument, so -pi/2 stays negative and becomes 3 pi/2 by the
    // addition below.
    double r = std::fmod(a, kCurveTwoPi);
    if (r < 0.0) r += kCurveTwoPi;
    // A tiny negative angle such as -1e-20 rounds to exactly 2 pi in the addition, which the range
    // excludes, so it becomes 0.
    return r >= kCurveTwoPi ? 0.0 : r;
}

struct UnderlayRotation : wzfields::StoredAsRead
{
    // DXF angles are reduced on reading, while DWG angles are kept as stored.
    static void after(WzDbDxfFiler*, RefImpl& r) noexcept { r.m_rotation = reducedUnderlayAngle(r.m_rotation); }
    static void after(WzDbDwgFiler*, RefImpl&) noexcept {}
};

// A DWG normal is validated as DXF ones are: a zero or tiny one becomes the
// Z axis, a long one is made unit length.
struct UnderlayNormal : wzfields::StoredAsRead
{
    static void after(WzDbDxfFiler*, RefImpl&) noexcept {}
    static void after(WzDbDwgFiler* pFiler, RefImpl& r) { r.m_normal = validatedNormal(r.m_normal, pFiler, &r); }
};

// Bad coordinates are stopped at the read because fmin and fmax pass over a NaN, which would then
// go unnoticed in compatibleBoundary.
WzGePoint2d readFinitePoint2d(WzDbDwgFiler* pFiler)
{
    const WzGePoint2d q = pFiler->readRawPoint2d();
    requireFinite(std::isfinite(q.x) && std::isfinite(q.y));
    return q;
}

WzGePoint2d readFiniteDxfPoint2d(WzDbDxfFiler* pFiler)
{
    const WzGePoint2d q = pFiler->readPoint2d();
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) throw WzError(eObjectImproperlyRead);
    return q;
}

// Each 2D point takes 128 bits: a count the record cannot hold is refused
// before anything grows.
void checkUnderlayPointCount(WzDbDwgFiler* pFiler, std::uint64_t n)
{
    // With 1000 bits left, 7 points fit (896 bits), so a count of 8 throws.
    if (n > pFiler->bitsLeft() / 128) throw WzError(eObjectImproperlyRead);
}

struct UnderlayClipPoints
{
    static void readDwg(WzDbDwgFiler* pFiler, RefImpl& r)
    {
        r.m_clipBoundary.clear();
        const std::int32_t n = pFiler->readInt32();
        // Has to come before the conversion to an unsigned count, where -1 would turn into a huge
        // number.
        if (n <= 0) return;
        checkUnderlayPointCount(pFiler, std::uint64_t(n));
        for (std::int32_t i = 0; i < n; ++i) r.m_clipBoundary.append(readFinitePoint2d(pFiler));
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const RefImpl& r)
    {
        pFiler->writeInt32(std::int32_t(r.m_clipBoundary.length()));
        for (const WzGePoint2d& q : r.m_clipBoundary) pFiler->writeRawPoint2d(q);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, RefImpl& r)
    {
        if (code != 11) return false;
        // One group brings one point, so the list grows from call to call; startDxf empties it
        // beforehand.
        r.m_clipBoundary.append(readFiniteDxfPoint2d(pFiler));
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const RefImpl& r)
    {
        for (const WzGePoint2d& q : r.m_clipBoundary) pFiler->writePoint2d(11, q);
    }
};

// Copies and undo carry the boundary older readers see for an inverted clip.
struct UnderlayCompatibleBoundary
{
    static void readDwg(WzDbDwgFiler* pFiler, RefImpl& r)
    {
        // The count is in the stream just for an inverted clip, the same test writeDwg makes. The
        // flags therefore have to be read before this value, or the two sides fall out of step.
        if (!(r.m_flags & RefImpl::kClipInverted)) return;
        const std::int16_t n = pFiler->readInt16();
        r.m_savedBoundary.clear();
        if (n <= 0) return;
        checkUnderlayPointCount(pFiler, std::uint64_t(n));
        for (std::int16_t i = 0; i < n; ++i) r.m_savedBoundary.append(readFinitePoint2d(pFiler));
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const RefImpl& r)
    {
        if (!(r.m_flags & RefImpl::kClipInverted)) return;
        // The cast is needed because compatibleBoundary may fill m_savedBoundary on the way; the
        // clip in force does not change.
        const WzArray<WzGePoint2d>& points = const_cast<RefImpl&>(r).compatibleBoundary();
        // The count is a 16-bit number, so a boundary of 40000 points is cut to its first 32767.
        const std::int16_t n = std::int16_t(points.length() > 0x7fff ? 0x7fff : points.length());
        pFiler->writeInt16(n);
        for (std::int16_t i = 0; i < n; ++i) pFiler->writeRawPoint2d(points[std::uint32_t(i)]);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, RefImpl& r)
    {
        // The count only tells how many 12 groups follow; nothing is reserved
        // from it.
        if (code == 170) return true;
        if (code != 12) return false;
        r.m_savedBoundary.append(readFiniteDxfPoint2d(pFiler));
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const RefImpl& r)
    {
        // A DXF file gets neither the 170 nor the 12 groups; other DXF filers do when the clip is
        // inverted.
        if (!(r.m_flags & RefImpl::kClipInverted) || pFiler->kind() == WzDbFiler::FileFiler) return;
        const WzArray<WzGePoint2d>& points = const_cast<RefImpl&>(r).compatibleBoundary();
        const std::uint32_t n = points.length() > 0x7fff ? 0x7fff : points.length();
        pFiler->writeInt16(170, std::int16_t(n));
        for (std::uint32_t i = 0; i < n; ++i) pFiler->writePoint2d(12, points[i]);
    }
};

// Undo and page records give the saved boundary back as it was.
struct UnderlaySavedBoundaryHeld
{
    static void readDwg(WzDbDwgFiler* pFiler, RefImpl& r)
    {
        const std::int32_t n = pFiler->readInt32();
        r.m_savedBoundary.clear();
        if (n <= 0) return;
        checkUnderlayPointCount(pFiler, std::uint64_t(n));
        for (std::int32_t i = 0; i < n; ++i) r.m_savedBoundary.append(readFinitePoint2d(pFiler));
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const RefImpl& r)
    {
        // Writes the cache as it stands, whatever the flags say. Calling compatibleBoundary here
        // could build a polygon that did not exist when the record was made.
        pFiler->writeInt32(std::int32_t(r.m_savedBoundary.length()));
        for (const WzGePoint2d& q : r.m_savedBoundary) pFiler->writeRawPoint2d(q);
    }
};

#define WZ_ROWS UnderlayReferenceFieldRows
#define WZ_ROWS_TABLE "database/underlays/WzDbUnderlayReference.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The reference's filing (WzDbFiledClass.h): both reads open it first; a
// DXF read starts without a clip boundary and passes over the groups no row
// takes.
struct UnderlayReferenceFiledClass
{
    using Impl = RefImpl;
    using Rows = UnderlayReferenceFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbUnderlayReference";
    static constexpr bool kDwgReadOpens = true;
    static constexpr bool kDxfReadOpens = true;
    // Without this, reading into an object that already has a clip would append the new points to
    // the old ones.
    static void startDxf(RefImpl& r) { r.m_clipBoundary.clear(); }
    static void otherGroup(WzDbObject*, RefImpl&, WzDbDxfFiler*, int) noexcept {}
};

// The definition of a reference, null when its id opens nothing; an object
// of another class throws WzError_NotThatKindOfClass.
WzDbUnderlayDefinitionPtr openUnderlayDefinition(const WzDbObjectId& id)
{
    const WzDbObjectPtr p = id.open(WzDb::kForRead);
    return checkedCast<WzDbUnderlayDefinition>(p.get());
}

// A kind other than DWF and DGN gets the PDF setting. The settings belong to the drawing, so a
// reference outside a database has no answer and throws.
int underlayFrameSetting(const WzDbUnderlayReference* pRef, RefImpl::Kind kind)
{
    WzDbDatabase* pDb = pRef->database();
    if (!pDb) throw WzError(eNoDatabase);
    if (kind == RefImpl::kDwf) return pDb->getDWFFRAME();
    if (kind == RefImpl::kDgn) return pDb->getDGNFRAME();
    return pDb->getPDFFRAME();
}
} // namespace

// --- record ----------------------------------------------------------------------------------

WzGeMatrix3d WzDbUnderlayReferenceImpl::transform() const
{
    // The factors are multiplied from the left, so a point is scaled first, then turned about Z,
    // then moved, and last taken from the plane to the world. With the Z axis as normal, position
    // (10, 0, 0), a quarter turn and scale 2, the point (1, 0, 0) goes to (2, 0, 0), (0, 2, 0) and
    // (10, 2, 0).
    WzGeMatrix3d m = WzGeMatrix3d::planeToWorld(m_normal);
    m.postMultBy(WzGeMatrix3d::translation(m_position - WzGePoint3d::kOrigin));
    m.postMultBy(WzGeMatrix3d::rotation(m_rotation, WzGeVector3d::kZAxis));
    WzGeMatrix3d s;
    s.setToScaling(WzGeScale3d(m_scaleX, m_scaleY, m_scaleZ));
    m.postMultBy(s);
    return m;
}

// The inverse of transform. The fields are written after the last check, so a refused matrix
// leaves the record as it was.
WzResult WzDbUnderlayReferenceImpl::setFromMatrix(const WzGeMatrix3d& m)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!std::isfinite(m.entry[i][j])) return eCannotTransformByNonOrthoMatrix;
    const WzGeVector3d x = m.getCsXAxis(), y = m.getCsYAxis(), z = m.getCsZAxis();
    // Scales may differ between the axes, but a skewed matrix has no form as rotation and scales
    // and is refused.
    if (!x.isPerpendicularTo(y) || !y.isPerpendicularTo(z) || !x.isPerpendicularTo(z))
        return eCannotTransformByNonOrthoMatrix;
    const double l = z.length();
    // The normal is the direction of the Z axis, and one this short gives none worth dividing by.
    if (l <= 1e-10) return eCannotTransformByNonOrthoMatrix;
    const WzGeVector3d normal = z / l;
    // Taking the matrix into the plane of the normal leaves a turn about Z, the scales and the
    // position.
    WzGeMatrix3d w = WzGeMatrix3d::worldToPlane(normal) * m;
    double sx = w.getCsXAxis().length();
    const double sy = w.getCsYAxis().length(), sz = w.getCsZAxis().length();
    // Written as a negated comparison so that a NaN length is refused as well.
    if (!(sx > 0.0) || !(sy > 0.0) || !(sz > 0.0)) return eCannotTransformByNonOrthoMatrix;
    // Lengths carry no sign, so a mirror shows in the determinant and is put into the X scale. A
    // matrix that flips X gives determinant -1 and X length 1; dividing the column by -1 makes it
    // (1, 0, 0), so the rotation is 0 and the X scale -1.
    const bool mirrored = w.det() <= 0.0;
    for (int row = 0; row < 3; ++row)
    {
        w.entry[row][0] /= mirrored ? -sx : sx;
        w.entry[row][1] /= sy;
        w.entry[row][2] /= sz;
    }
    if (mirrored) sx = -sx;
    double rotation = std::atan2(w.entry[1][0], w.entry[0][0]);
    if (rotation < 0.0) rotation += kCurveTwoPi;
    m_normal = normal;
    m_scaleX = sx;
    m_scaleY = sy;
    m_scaleZ = sz;
    // The addition above can round to exactly 2 pi, which this brings back to 0.
    m_rotation = reducedUnderlayAngle(rotation);
    // The position is stored in the axes of the plane, as transform expects, and equals the world
    // point when the plane's axes are the world's.
    m_position = WzGePoint3d(w.entry[0][3], w.entry[1][3], w.entry[2][3]);
    return eOk;
}

// Answers the clip as a polygon for readers that know no inverted clips: a path joining the item's
// outline and the boundary. The result is a reference to a member, so a caller that goes on to
// change the boundaries needs a copy.
const WzArray<WzGePoint2d>& WzDbUnderlayReferenceImpl::compatibleBoundary()
{
    // A cached polygon wins without any check against the clip, which is why setClipBoundary
    // empties the cache.
    if (!m_savedBoundary.isEmpty()) return m_savedBoundary;
    if (m_clipBoundary.length() < 2) return m_clipBoundary;
    const WzDbUnderlayDefinitionPtr pDef = openUnderlayDefinition(m_definitionId);
    // The plain clip is returned but not cached, so a call after a later load can still build the
    // polygon.
    if (!pDef || !pDef->isLoaded()) return m_clipBoundary;
    const WzSmartPtr<WzDbUnderlayItem> pItem = pDef->underlayItem();
    if (!pItem) return m_clipBoundary;
    WzGePoint2d a, b;
    pItem->getExtents(a, b);
    double outer[4] = {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmax(a.x, b.x), std::fmax(a.y, b.y)};
    if (!std::isfinite(outer[0]) || !std::isfinite(outer[1]) || !std::isfinite(outer[2]) || !std::isfinite(outer[3]))
    {
        // Extents that are not finite give no outline to work with, so the plain clip is cached
        // and later calls stop at the first line.
        m_savedBoundary = m_clipBoundary;
        return m_savedBoundary;
    }
    WzArray<WzGePoint2d> work = m_clipBoundary;
    // Two points are opposite corners of a rectangle, put in order here: (5, 1) and (2, 4) become
    // (2, 1) and (5, 4).
    if (work.length() == 2)
    {
        const WzGePoint2d p = work[0], q = work[1];
        work[0] = WzGePoint2d(std::fmin(p.x, q.x), std::fmin(p.y, q.y));
        work[1] = WzGePoint2d(std::fmax(p.x, q.x), std::fmax(p.y, q.y));
    }
    double e[4] = {work[0].x, work[0].y, work[0].x, work[0].y};
    for (const WzGePoint2d& q : work)
    {
        e[0] = std::fmin(e[0], q.x);
        e[1] = std::fmin(e[1], q.y);
        e[2] = std::fmax(e[2], q.x);
        e[3] = std::fmax(e[3], q.y);
    }
    // The outline grows to take in a boundary that reaches past the item: with the item ending at
    // 10 and the clip at 12, it ends at 12, and the two then touch there.
    outer[0] = std::fmin(outer[0], e[0]);
    outer[1] = std::fmin(outer[1], e[1]);
    outer[2] = std::fmax(outer[2], e[2]);
    outer[3] = std::fmax(outer[3], e[3]);
    // The shift is far larger than the touch tolerance, so a moved point no longer counts as lying
    // on the edge it left.
    constexpr double kTouch = 1e-10, kShift = 4e-4;
    bool touches = false;
    for (int i = 0; i < 4; ++i) touches = touches || std::fabs(outer[i] - e[i]) <= kTouch;
    if (touches)
    {
        // A boundary on the item's edge is moved inside it, so that the
        // keyhole has a gap to run through.
        work = m_clipBoundary;
        for (std::uint32_t i = 0; i < work.length(); ++i)
        {
            WzGePoint2d& q = work.at(i);
            // The tests use the unmoved point, so one shift cannot affect the next test. With an
            // outline from 0 to 10, the corner (0, 10) moves to (0.0004, 9.9996).
            const WzGePoint2d o = q;
            if (std::fabs(o.x - outer[0]) <= kTouch) q.x += kShift;
            if (std::fabs(o.y - outer[1]) <= kTouch) q.y += kShift;
            if (std::fabs(o.x - outer[2]) <= kTouch) q.x -= kShift;
            if (std::fabs(o.y - outer[3]) <= kTouch) q.y -= kShift;
        }
    }
    if (buildKeyholePolygon(work, outer, m_savedBoundary)) return m_savedBoundary;
    // A failed build is remembered as the plain clip, so it is not repeated until the cache is
    // emptied.
    m_savedBoundary = m_clipBoundary;
    return m_clipBoundary;
}

void WzDbUnderlayReferenceImpl::audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo)
{
    WzDbEntityImpl::audit(pObject, pAuditInfo);
    if (!pAuditInfo) return;
    const WzDbObjectPtr pDef = m_definitionId.open(WzDb::kForRead);
    // A null id, an id that opens nothing and an object of another class count alike as an invalid
    // definition.
    if (tryCast<WzDbUnderlayDefinition>(pDef.get())) return;
    pAuditInfo->errorsFound(1);
    pAuditInfo->reportError(pObject, WzString(messageText(eInvalidDefinitionID)), WzString(messageText(eInvalid)),
                            WzString(messageText(eRemoved)));
    // The error is counted and reported before this point, so an audit without fixing still lists
    // it.
    if (!pAuditInfo->fixErrors()) return;
    // Erasing changes the object, so it has to be open for write first.
    pObject->upgradeOpen();
    pObject->erase();
    pAuditInfo->errorsFixed(1);
}

void WzDbUnderlayReferenceImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbEntityImpl::restoreAfterLoad(pObject, format, version);
    WzArray<WzGePoint2d> restored;
    if (!readInvertedClipRoundTrip(pObject, m_clipBoundary, restored)) return;
    // The file's clip is the keyhole polygon here. It has to move to the cache before the true
    // boundary takes its place, and a later save can then use it without building it again.
    m_savedBoundary = m_clipBoundary;
    m_clipBoundary = restored;
}

void WzDbUnderlayReferenceImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    // For a version before R13 the reference is erased, and the base class has nothing left to
    // prepare.
    if (!since(version, WzDwgVersion::R13))
    {
        pObject->erase();
        return;
    }
    WzDbEntityImpl::decomposeForSave(pObject, format, version);
    // Files before R2010 know no inverted clip: they get the keyhole as the
    // clip, and the round-trip record gives the true boundary back on reading.
    if (!(m_flags & kClipInverted) || since(version, WzDwgVersion::R2010)) return;
    const WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    // With round-trip data switched off the true boundary could not be brought back, so the clip
    // stays as it is. Without services the work goes on.
    if (pServices && !pServices->getSAVEROUNDTRIP()) return;
    // A copy, because compatibleBoundary may return a reference to m_clipBoundary, the member
    // replaced below.
    const WzArray<WzGePoint2d> compatible = compatibleBoundary();
    // The true boundary goes into the round-trip record before it is overwritten; if that fails,
    // the clip is left unchanged.
    if (!writeInvertedClipRoundTrip(pObject, m_clipBoundary, compatible)) return;
    pObject->requireWriteOpen();
    m_clipBoundary = compatible;
}

// --- entity ----------------------------------------------------------------------------------

WzDbUnderlayReference::WzDbUnderlayReference(WzDbUnderlayReferenceImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

WzSmartPtr<WzDbPdfReference> WzDbPdfReference::createObject()
{
    return newUnderlayReference<WzDbPdfReference>(RefImpl::kPdf);
}
WzRxObjectPtr WzDbPdfReference::pseudoConstructor() { return WzRxObjectPtr(createObject()); }
WzSmartPtr<WzDbDwfReference> WzDbDwfReference::createObject()
{
    return newUnderlayReference<WzDbDwfReference>(RefImpl::kDwf);
}
WzRxObjectPtr WzDbDwfReference::pseudoConstructor() { return WzRxObjectPtr(createObject()); }
WzSmartPtr<WzDbDgnReference> WzDbDgnReference::createObject()
{
    return newUnderlayReference<WzDbDgnReference>(RefImpl::kDgn);
}
WzRxObjectPtr WzDbDgnReference::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

bool WzDbUnderlayReference::isFrameVisible() const
{
    return underlayFrameSetting(this, underlayRead(this)->m_kind) != 0;
}

bool WzDbUnderlayReference::isFramePlottable() const
{
    // A setting of 2 makes the frame visible but not plottable, and 0 makes it neither.
    return underlayFrameSetting(this, underlayRead(this)->m_kind) == 1;
}

WzDbObjectId WzDbUnderlayReference::definitionId() const { return underlayRead(this)->m_definitionId; }
void WzDbUnderlayReference::setDefinitionId(const WzDbObjectId& id) { underlayWrite(this)->m_definitionId = id; }
bool WzDbUnderlayReference::isClipped() const { return (underlayRead(this)->m_flags & RefImpl::kClipped) != 0; }
std::uint8_t WzDbUnderlayReference::flags() const { return underlayRead(this)->m_flags; }
void WzDbUnderlayReference::setFlags(std::uint8_t flags) { underlayWrite(this)->m_flags = flags; }
std::uint8_t WzDbUnderlayReference::contrast() const { return underlayRead(this)->m_contrast; }
std::uint8_t WzDbUnderlayReference::fade() const { return underlayRead(this)->m_fade; }
WzArray<WzGePoint2d> WzDbUnderlayReference::clipBoundary() const { return underlayRead(this)->m_clipBoundary; }
void WzDbUnderlayReference::setClipBoundary(const WzArray<WzGePoint2d>& points)
{
    RefImpl* p = underlayWrite(this);
    p->m_clipBoundary = points;
    // compatibleBoundary would otherwise go on answering with the polygon of the old clip.
    p->m_savedBoundary = WzArray<WzGePoint2d>();
}
WzGeVector3d WzDbUnderlayReference::normal() const { return underlayRead(this)->m_normal; }
WzGePoint3d WzDbUnderlayReference::position() const { return underlayRead(this)->m_position; }
double WzDbUnderlayReference::rotation() const { return underlayRead(this)->m_rotation; }
WzGeScale3d WzDbUnderlayReference::scaleFactors() const
{
    const RefImpl* p = underlayRead(this);
    return WzGeScale3d(p->m_scaleX, p->m_scaleY, p->m_scaleZ);
}
WzGeMatrix3d WzDbUnderlayReference::transform() const { return underlayRead(this)->transform(); }
WzGeMatrix3d WzDbUnderlayReference::ecsMatrix() const
{
    return WzGeMatrix3d::planeToWorld(underlayRead(this)->m_normal);
}

WzResult WzDbUnderlayReference::setTransform(const WzGeMatrix3d& m)
{
    // Checked on a copy: a refused matrix changes nothing.
    RefImpl trial;
    const WzResult r = trial.setFromMatrix(m);
    if (r != eOk) return r;
    RefImpl* p = underlayWrite(this);
    // Just the placement is copied: the other fields of the trial hold defaults that would wipe
    // out the clip and the definition.
    p->m_normal = trial.m_normal;
    p->m_position = trial.m_position;
    p->m_rotation = trial.m_rotation;
    p->m_scaleX = trial.m_scaleX;
    p->m_scaleY = trial.m_scaleY;
    p->m_scaleZ = trial.m_scaleZ;
    return eOk;
}

WzResult WzDbUnderlayReference::subTransformBy(const WzGeMatrix3d& xform)
{
    // Called for its open check alone, ahead of the matrix work.
    underlayWrite(this);
    // xform stands on the left, so it acts in world axes on the reference as already placed.
    const WzResult r = setTransform(xform * transform());
    if (r != eOk) return r;
    // Done after the placement has been accepted, so a refused matrix leaves the extended data in
    // step with it.
    transformXData(this, xform);
    return eOk;
}

WzResult WzDbUnderlayReference::subGetOsnapPoints(int osnapMode, std::int64_t gsMarker, const WzGePoint3d& pickPoint,
                                                 const WzGePoint3d& lastPoint, const WzGeMatrix3d& viewXform,
                                                 WzArray<WzGePoint3d>& snapPoints) const
{
    if (gripPointsPE())
        return WzDbEntity::subGetOsnapPoints(osnapMode, gsMarker, pickPoint, lastPoint, viewXform, snapPoints);
    const RefImpl* p = underlayRead(this);
    const WzDbUnderlayDefinitionPtr pDef = openUnderlayDefinition(p->m_definitionId);
    // The codes tell a reference without a definition from one whose file or item is not there.
    if (!pDef) return eNullObjectId;
    if (!pDef->isLoaded()) return eFileNotFound;
    const WzSmartPtr<WzDbUnderlayItem> pItem = pDef->underlayItem();
    if (!pItem) return eFileNotFound;
    // The item's interface asks for this list; its content is dropped on return.
    WzArray<std::int32_t> geomIds;
    return pItem->getOsnapPoints(p->transform(), osnapMode, gsMarker, pickPoint, lastPoint, WzGeMatrix3d(), viewXform,
                                 snapPoints, geomIds);
}

std::int32_t WzDbUnderlayReference::underlayLayerCount() const
{
    const WzDbUnderlayDefinitionPtr pDef = openUnderlayDefinition(underlayRead(this)->m_definitionId);
    // A missing definition, an unloaded file and a missing item give 0, so a loop over the layers
    // simply does not run.
    if (!pDef || !pDef->isLoaded()) return 0;
    const WzSmartPtr<WzDbUnderlayItem> pItem = pDef->underlayItem();
    return pItem ? pItem->layerCount() : 0;
}

WzResult WzDbUnderlayReference::underlayLayer(std::int32_t index, UnderlayLayerEntry& layer) const
{
    const WzDbUnderlayDefinitionPtr pDef = openUnderlayDefinition(underlayRead(this)->m_definitionId);
    if (!pDef) return eNullObjectId;
    if (!pDef->isLoaded()) return eFileNotFound;
    const WzSmartPtr<WzDbUnderlayItem> pItem = pDef->underlayItem();
    if (!pItem) return eFileNotFound;
    const WzResult r = pItem->getLayer(index, layer);
    if (r != eOk) return r;
    // The override data lists the layers switched off.
    const WzResBufPtr pChain = xData(WzString(u"AdeskUnderlayLayerOverrideData"));
    // Starts at the second buffer, past the application name. If the list holds "Grid", the layer
    // Grid gets state 0 and a layer that is not listed gets 1, whatever state the item reported.
    for (WzResBufPtr p = pChain ? pChain->next() : WzResBufPtr(); p; p = p->next())
        if (p->typeCode() == 1000 && p->stringValue() == layer.name)
        {
            layer.state = 0;
            return eOk;
        }
    layer.state = 1;
    return r;
}

std::uint32_t WzDbUnderlayReference::subSetAttributes(WzGiDrawableTraits* pTraits)
{
    std::uint32_t flags = WzDbEntity::subSetAttributes(pTraits);
    if (auto* pSub = dynamic_cast<WzGiSubEntityTraits*>(pTraits)) pSub->setDrawFlags(pSub->drawFlags() | 0x4000000u);
    // This bit goes into the returned flags and for PDF alone, while the one above goes into the
    // traits for the three kinds alike.
    if (underlayRead(this)->m_kind == RefImpl::kPdf) flags |= 0x100u;
    return flags;
}

WZ_FILED_DWG(WzDbUnderlayReference, WzDbEntity, UnderlayReferenceFiledClass)
WZ_FILED_DXF(WzDbUnderlayReference, WzDbEntity, UnderlayReferenceFiledClass)

