// Raster images: their fields and filing, the derived geometry (pixel to
// model transform, boundary, keyhole polygon of an inverted clip, extents,
// explode) and their drawing: frame, image, and the file's name in place of
// an image that does not load.

#include "database/raster/WzDbRasterImage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/blockref/WzDbSpatialFilter.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/curves/WzDbLine.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbNamedSettingsObject.h"
#include "database/objects/WzDbRasterVariables.h"
#include "database/raster/WzDbRasterImageDef.h"
#include "database/raster/WzDbRasterImageDefReactor.h"
#include "database/units/WzDbUnitScale.h"
#include "database/raster/WzDbRasterImageImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiViewport.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbImage, WzDbEntity, AcDbImage)
WZ_DB_DEFINE_MEMBERS(WzDbRasterImage, WzDbImage, AcDbRasterImage)
WZ_DB_DEFINE_CREATOR(AcDbRasterImage, &WzDbRasterImage::pseudoConstructor)

using namespace wzcurves;

namespace
{
// The record comes back mutable even for a const object opened for read. imageSize and
// worldBoundary use this to refresh the stored pixel size, and the audit uses it to look before it
// asks for write access.
WzDbRasterImageImpl* imageRead(const WzDbObject* p) { return readable<WzDbRasterImageImpl>(p); }
WzDbRasterImageImpl* imageWrite(const WzDbObject* p) { return writable<WzDbRasterImageImpl>(p); }
// Goes straight to the record, without the readable or writable step of the two helpers above.
// Closing, cloning, DXF reading and the cached keyhole polygon use it.
WzDbRasterImageImpl* imageRecord(const WzDbObject* p)
{
    return static_cast<WzDbRasterImageImpl*>(WzDbObjectImpl::getImpl(p));
}

// Used as a length in pixel units: edges shorter than this count as points, and image sizes closer
// than this count as equal.
constexpr double kImageTolerance = 1e-10;

// The definition an image names, open for read; null when the id is null or
// does not open. Another class throws WzError_NotThatKindOfClass.
WzDbRasterImageDefPtr openImageDef(const WzDbObjectId& id)
{
    if (id.isNull()) return nullptr;
    const WzDbObjectPtr p = id.open(WzDb::kForRead);
    return p ? checkedCast<WzDbRasterImageDef>(p.get()) : nullptr;
}

// The same for the close step, which must not fail: a definition of another
// class (a damaged record's reference) counts as none.
WzDbRasterImageDefPtr openImageDefForClose(const WzDbObjectId& id)
{
    if (id.isNull()) return nullptr;
    const WzDbObjectPtr p = id.open(WzDb::kForRead);
    return p ? tryCast<WzDbRasterImageDef>(p.get()) : nullptr;
}

// Distance from a point to the bounded segment a-b, and the nearest point.
double segmentDistance(const WzGePoint2d& p, const WzGePoint2d& a, const WzGePoint2d& b, WzGePoint2d& nearest)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = 0.0;
    // The projection onto the line, clamped to the segment. For p (3, 4), a (0, 0) and b (10, 0),
    // t is 30 / 100 = 0.3, the nearest point is (3, 0) and the distance 4. A segment of
    // practically no length keeps t at 0, which answers a and avoids the division.
    if (len2 > kImageTolerance * kImageTolerance) t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0);
    nearest = WzGePoint2d(a.x + t * dx, a.y + t * dy);
    return std::hypot(p.x - nearest.x, p.y - nearest.y);
}
} // namespace

// --- the keyhole of an inverted clip -----------------------------------------------------------

void WzDbRasterImageImpl::resetClipBoundary()
{
    // Pixel centres lie on whole numbers, so the image's outer edge is half a pixel further out: a
    // 100 by 50 image gets (-0.5, -0.5) and (99.5, 49.5). Two points stand for a rectangle. The
    // size must be set before this call, and the clipped flag is left as it is.
    m_clipBoundary.clear();
    m_clipBoundary.append(WzGePoint2d(-0.5, -0.5));
    m_clipBoundary.append(WzGePoint2d(m_imageSize[0] - 0.5, m_imageSize[1] - 0.5));
}

WzGePoint3d WzDbRasterImageImpl::pixelToModel(double x, double y) const
{
    // Pixel rows count downwards from the top while m_v points up, so y is turned over. With a
    // height of 50, y = -0.5 lands 50 steps up at the top edge and y = 49.5 lands on the origin's
    // edge. m_u and m_v are the model vectors of one pixel.
    return m_origin + m_u * (x + 0.5) + m_v * (m_imageSize[1] - 0.5 - y);
}

// Builds one closed polygon covering the image outside the clip: along the clip to the vertex
// nearest the image edge, across to that edge, round the four corners, back over the same bridge,
// and on along the rest of the clip. The output is emptied first and stays empty when the clip has
// fewer than two points.
void WzDbRasterImageImpl::buildInvertedClipPolygon(WzArray<WzGePoint2d>& output) const
{
    output.clear();
    if (m_clipBoundary.length() < 2) return;
    WzArray<WzGePoint2d> polygon;
    if (m_clipBoundary.length() == 2)
    {
        // A rectangle is spelled out as five points, the last repeating the first, so that the
        // code below handles both clip forms as a closed polygon.
        const WzGePoint2d c0 = m_clipBoundary[0], c1 = m_clipBoundary[1];
        polygon.append(c0);
        polygon.append(WzGePoint2d(c0.x, c1.y));
        polygon.append(c1);
        polygon.append(WzGePoint2d(c1.x, c0.y));
        polygon.append(c0);
    }
    else
        polygon = m_clipBoundary;
    const double w = m_imageSize[0], h = m_imageSize[1];
    // Edge k runs from corner k to corner k + 1, with the last edge closing back to corner 0. The
    // walk round the image below depends on this order.
    const WzGePoint2d corners[4] = {{-0.5, -0.5}, {-0.5, h - 0.5}, {w - 0.5, h - 0.5}, {w - 0.5, -0.5}};
    // The first pair (vertex, edge) of least distance; a vertex outside the
    // image meets its edge at the edge's nearest point.
    std::size_t bestVertex = 0;
    int bestEdge = 0;
    double best = std::numeric_limits<double>::max();
    WzGePoint2d foot;
    for (std::size_t i = 0; i < polygon.length(); ++i)
    {
        for (int k = 0; k < 4; ++k)
        {
            WzGePoint2d nearest;
            const double d = segmentDistance(polygon[i], corners[k], corners[(k + 1) % 4], nearest);
            // The strict comparison keeps the first of equally near pairs. For a 100 by 50 image
            // clipped from (9.5, 9.5) to (49.5, 29.5), vertex 0 is 10 away from both the left and
            // the top edge; the left edge, tried first, wins with its foot at (-0.5, 9.5).
            if (d < best)
            {
                best = d;
                bestVertex = i;
                bestEdge = k;
                foot = nearest;
            }
        }
    }
    for (std::size_t i = 0; i <= bestVertex; ++i)
        output.append(polygon[i]);
    output.append(foot);
    // Starts at the near edge's first corner and steps backwards, ending at that edge's other
    // corner, so the full outline is closed by returning to the foot. With edge 0 the corners come
    // as 0, 3, 2, 1. The + 4 keeps the index from going negative.
    for (int j = 0; j < 4; ++j)
        output.append(corners[(bestEdge - j + 4) % 4]);
    output.append(foot);
    // The nearest vertex is appended a second time, which closes the bridge. A clip of n points
    // gives n + 7 in all, so a rectangle's 5 become 12.
    for (std::size_t i = bestVertex; i < polygon.length(); ++i)
        output.append(polygon[i]);
}

// Appends a closed outline in model coordinates and keeps what the caller already had in the
// array. The clip is followed when the image is clipped, has a usable boundary and its clip option
// is on; otherwise the full frame comes out. An inverted clip yields the clip's own outline, not
// the keyhole.
void WzDbRasterImageImpl::modelBoundary(WzArray<WzGePoint3d>& points) const
{
    const double w = m_imageSize[0], h = m_imageSize[1];
    if (m_clipped && boundaryType() != 0 && (m_displayOptions & kClip))
    {
        if (m_clipBoundary.length() == 2)
        {
            const WzGePoint2d c0 = m_clipBoundary[0], c1 = m_clipBoundary[1];
            points.append(pixelToModel(c0.x, c0.y));
            points.append(pixelToModel(c0.x, c1.y));
            points.append(pixelToModel(c1.x, c1.y));
            points.append(pixelToModel(c1.x, c0.y));
            points.append(pixelToModel(c0.x, c0.y));
        }
        else
        {
            for (const WzGePoint2d& p : m_clipBoundary)
                points.append(pixelToModel(p.x, p.y));
        }
        return;
    }
    // The full frame needs no pixel conversion: the origin is the lower left corner, and the
    // per-pixel vectors times the size span the sides.
    points.append(m_origin);
    points.append(m_origin + m_u * w);
    points.append(m_origin + m_u * w + m_v * h);
    points.append(m_origin + m_v * h);
    points.append(m_origin);
}

// --- accessors ---------------------------------------------------------------------------------

// --- saving for older versions and loading back ---------------------------------------------

bool WzDbRasterImageImpl::decomposeImageForSave(WzDbObject* pObject, int format, int version)
{
    if (before(version, WzDwgVersion::R13))
    {
        const WzResult erased = pObject->erase(true);
        if (erased != eOk) throw WzError(erased);
        return false;
    }
    WzDbEntityImpl::decomposeForSave(pObject, format, version);
    return true;
}

// For targets before R2010, turns an inverted clip into an ordinary polygon that shows the same
// part of the image. The true boundary goes into round-trip data first, from which
// restoreAfterLoad brings it back. Nothing is replaced when the host has round-trip saving
// switched off.
void WzDbRasterImageImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    if (!decomposeImageForSave(pObject, format, version)) return;
    if (!m_clipInverted || since(version, WzDwgVersion::R2010)) return;
    const WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    if (pServices && !pServices->getSAVEROUNDTRIP()) return;
    // Reuses the polygon cached by drawing or by an earlier load, and builds it when there is
    // none.
    if (m_invertedClip.length() < 2) buildInvertedClipPolygon(m_invertedClip);
    if (m_invertedClip.length() < 2) return;
    WzArray<WzGePoint2d> boundary;
    if (boundaryType() == 1)
    {
        const WzGePoint2d c0 = m_clipBoundary[0], c1 = m_clipBoundary[1];
        // The boundary is recorded in closed polygon form, so a rectangular clip is written out as
        // five points here.
        for (const WzGePoint2d& q : {c0, WzGePoint2d(c0.x, c1.y), c1, WzGePoint2d(c1.x, c0.y), c0}) boundary.append(q);
    }
    else if (boundaryType() == 2)
        boundary = m_clipBoundary;
    // The swap below must wait for this to succeed, since the clip it overwrites could not be
    // recovered otherwise.
    if (!writeInvertedClipRoundTrip(pObject, boundary, m_invertedClip)) return;
    m_clipBoundary = m_invertedClip;
    m_clipInverted = false;
}

// Undoes the swap made by decomposeForSave: the polygon that was read becomes the cached keyhole
// again, the recorded boundary becomes the clip, and the inverted flag returns. Without such data
// the image stays as it was read.
void WzDbRasterImageImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbEntityImpl::restoreAfterLoad(pObject, format, version);
    WzArray<WzGePoint2d> restored;
    if (!readInvertedClipRoundTrip(pObject, m_clipBoundary, restored)) return;
    WzDbObject::requireWriteOpen(pObject, true, true);
    // Must come before the next assignment, which overwrites the polygon that is being kept here.
    m_invertedClip = m_clipBoundary;
    m_clipBoundary = restored;
    m_clipInverted = true;
}

WzDbImage::WzDbImage(WzDbEntityImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDbRasterImage::WzDbRasterImage(WzDbRasterImageImpl* pImpl) noexcept : WzDbImage(pImpl) {}

WzSmartPtr<WzDbRasterImage> WzDbRasterImage::createObject()
{
    return wzCreateObjectWithImpl<WzDbRasterImage, WzDbRasterImageImpl>();
}

WzRxObjectPtr WzDbRasterImage::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

void WzDbRasterImage::setImageDefId(const WzDbObjectId& id)
{
    WzDbRasterImageImpl* p = imageWrite(this);
    p->m_imageDefId = id;
    // Takes over the definition's pixel size at once, because the frame and the clip are computed
    // from it. If the definition does not open, the previous size stays. The clip boundary is not
    // adjusted to the new size.
    if (const WzDbRasterImageDefPtr pDef = openImageDef(id))
    {
        const WzGeVector2d size = pDef->size();
        p->m_imageSize[0] = size.x;
        p->m_imageSize[1] = size.y;
    }
}

WzDbObjectId WzDbRasterImage::imageDefId() const { return imageRead(this)->m_imageDefId; }
void WzDbRasterImage::setReactorId(const WzDbObjectId& id) { imageWrite(this)->m_reactorId = id; }
WzDbObjectId WzDbRasterImage::reactorId() const { return imageRead(this)->m_reactorId; }

void WzDbRasterImage::setClipBoundary(const WzArray<WzGePoint2d>& points)
{
    // Two points mean a rectangle and more mean a polygon. Both tests come before the write
    // access, so refused input changes nothing.
    if (points.length() < 2) throw WzError(eInvalidInput);
    for (const WzGePoint2d& q : points)
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) throw WzError(eInvalidInput);
    WzDbRasterImageImpl* p = imageWrite(this);
    p->m_clipBoundary = points;
    p->m_clipped = true;
    // The cached keyhole was derived from the old boundary; emptying it makes the next use build
    // it anew.
    p->m_invertedClip.clear();
}

WzArray<WzGePoint2d> WzDbRasterImage::clipBoundary() const { return imageRead(this)->m_clipBoundary; }

WzDbRasterImage::ClipBoundaryType WzDbRasterImage::clipBoundaryType() const
{
    return ClipBoundaryType(imageRead(this)->boundaryType());
}

bool WzDbRasterImage::isClipped() const { return imageRead(this)->m_clipped; }

void WzDbRasterImage::resetClipBoundary()
{
    WzDbRasterImageImpl* p = imageWrite(this);
    // The boundary returns to the whole image, but the clipped and inverted flags keep their
    // values.
    p->resetClipBoundary();
    p->m_invertedClip.clear();
}

void WzDbRasterImage::setClipInverted(bool inverted)
{
    WzDbRasterImageImpl* p = imageWrite(this);
    p->m_clipInverted = inverted;
    p->m_invertedClip.clear();
}

bool WzDbRasterImage::isClipInverted() const { return imageRead(this)->m_clipInverted; }

namespace
{
// Shared by brightness, contrast and fade: checks the range 0 to 100 before asking for write
// access, then stores through the member pointer.
WzResult setPercent(const WzDbObject* pImage, std::uint8_t value, std::uint8_t WzDbRasterImageImpl::*member)
{
    if (value > 100) return eInvalidInput;
    imageWrite(pImage)->*member = value;
    return eOk;
}
} // namespace

WzResult WzDbRasterImage::setBrightness(std::uint8_t value)
{
    return setPercent(this, value, &WzDbRasterImageImpl::m_brightness);
}
WzResult WzDbRasterImage::setContrast(std::uint8_t value)
{
    return setPercent(this, value, &WzDbRasterImageImpl::m_contrast);
}
WzResult WzDbRasterImage::setFade(std::uint8_t value) { return setPercent(this, value, &WzDbRasterImageImpl::m_fade); }
std::uint8_t WzDbRasterImage::brightness() const { return imageRead(this)->m_brightness; }
std::uint8_t WzDbRasterImage::contrast() const { return imageRead(this)->m_contrast; }
std::uint8_t WzDbRasterImage::fade() const { return imageRead(this)->m_fade; }

void WzDbRasterImage::setDisplayOption(int options, bool on)
{
    WzDbRasterImageImpl* p = imageWrite(this);
    const std::uint8_t bits = std::uint8_t(options & 0xFF);
    // The options are a bit mask in which several can change at once: 0x05 with on set adds both
    // bits, and with on clear removes both, leaving the other bits alone.
    p->m_displayOptions = on ? std::uint8_t(p->m_displayOptions | bits) : std::uint8_t(p->m_displayOptions & ~bits);
}

bool WzDbRasterImage::isDisplayOptionSet(int options) const
{
    // With several bits in the argument, one of them being set is enough for true.
    return (imageRead(this)->m_displayOptions & options) != 0;
}

WzGeVector2d WzDbRasterImage::imageSize(bool cached) const
{
    WzDbRasterImageImpl* p = imageRead(this);
    if (!cached)
    {
        // A fresh size is asked from the definition and also stored in the record, even though the
        // image is open just for read. When the definition is missing, the stored size is
        // answered.
        if (const WzDbRasterImageDefPtr pDef = openImageDef(p->m_imageDefId))
        {
            const WzGeVector2d size = pDef->size();
            p->m_imageSize[0] = size.x;
            p->m_imageSize[1] = size.y;
        }
    }
    return WzGeVector2d(p->m_imageSize[0], p->m_imageSize[1]);
}

// The arguments are the full sides of the image, while the record keeps the vectors of one pixel:
// a side of length 200 over 100 pixels is stored with length 2. getOrientation multiplies back.
// False means that nothing in the orientation changed.
bool WzDbRasterImage::setOrientation(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v)
{
    const WzGeVector2d size = imageSize(false);
    // Guards the divisions below; written as negated tests so that a NaN size is refused too.
    if (!(size.x >= 1.0) || !(size.y >= 1.0)) return false;
    if (!isFinite(origin) || !isFinite(u) || !isFinite(v)) return false;
    WzDbRasterImageImpl* p = imageWrite(this);
    p->m_origin = origin;
    p->m_u = u / size.x;
    p->m_v = v / size.y;
    return true;
}

void WzDbRasterImage::getOrientation(WzGePoint3d& origin, WzGeVector3d& u, WzGeVector3d& v) const
{
    const WzDbRasterImageImpl* p = imageRead(this);
    origin = p->m_origin;
    u = p->m_u * p->m_imageSize[0];
    v = p->m_v * p->m_imageSize[1];
}

// Compares the image's size in the drawing with its nominal size from the definition's pixel size
// and the unit in the raster variables. An image 50 wide whose 100 pixels have a nominal 0.1 each,
// with a unit factor of 1, has a nominal width of 10 and answers 5. Without a database, a unit or
// a definition, the plain side lengths come back.
WzGeVector2d WzDbRasterImage::scale() const
{
    const WzDbRasterImageImpl* p = imageRead(this);
    WzGeVector2d result(p->m_u.length() * p->m_imageSize[0], p->m_v.length() * p->m_imageSize[1]);
    WzDbDatabase* pDb = database();
    if (!pDb) return result;
    const WzDbRasterVariablesPtr pVars = WzDbRasterVariables::openRasterVariables(pDb, WzDb::kForRead);
    const int units = pVars ? pVars->imageUnits() : 0;
    // Only the units codes index the table; a value outside them, kept as
    // read, leaves the lengths unscaled.
    if (units <= 0 || units > 20) return result;
    const WzDbRasterImageDefPtr pDef = openImageDef(p->m_imageDefId);
    if (!pDef) return result;
    const WzGeVector2d pixel = pDef->pixelSize();
    const WzGeVector2d size = pDef->size();
    const double factor = millimetresPerUnit(units);
    const double dx = pixel.x * factor * size.x, dy = pixel.y * factor * size.y;
    // A zero divisor answers the lengths unscaled.
    if (dx != 0.0 && std::isfinite(dx)) result.x /= dx;
    if (dy != 0.0 && std::isfinite(dy)) result.y /= dy;
    return result;
}

WzGeMatrix3d WzDbRasterImage::pixelToModelTransform() const
{
    const WzDbRasterImageImpl* p = imageRead(this);
    WzGeMatrix3d m;
    // The same mapping as pixelToModel, written as a matrix: pixel (0, 0) goes to the centre of
    // the top left pixel, and the second axis is -m_v because rows count downwards.
    const WzGePoint3d origin = p->m_origin + p->m_u * 0.5 + p->m_v * (p->m_imageSize[1] - 0.5);
    m.setCoordSystem(origin, p->m_u, -p->m_v, p->m_u.crossProduct(p->m_v));
    return m;
}

// Adds the outline that is drawn and exploded to the caller's points, after matching the stored
// size to the loaded image. The call can therefore change the record although it is const.
void WzDbRasterImage::worldBoundary(WzArray<WzGePoint3d>& points) const
{
    WzDbRasterImageImpl* p = imageRead(this);
    // A definition that loaded an image of another size brings the image up
    // to date with it (no write-open: this is the drawing's own view of it).
    if (const WzDbRasterImageDefPtr pDef = openImageDef(p->m_imageDefId))
    {
        if (pDef->isLoaded() && pDef->image(true))
        {
            const WzGeVector2d size = pDef->size();
            if (std::fabs(size.x - p->m_imageSize[0]) > kImageTolerance ||
                std::fabs(size.y - p->m_imageSize[1]) > kImageTolerance)
            {
                p->m_imageSize[0] = size.x;
                p->m_imageSize[1] = size.y;
                // A clip in the pixels of the old size no longer fits, so it goes back to the full
                // image.
                p->resetClipBoundary();
            }
        }
    }
    // Remembered so that a failed outline can be cut off again without touching the points the
    // caller passed in.
    const auto before = points.length();
    p->modelBoundary(points);
    // A frame of finite values may still reach past the largest double: it
    // has no boundary that can be drawn (what the caller held stays).
    for (auto i = before; i < points.length(); ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z))
        {
            points.setLogicalLength(before);
            return;
        }
}

WzResult WzDbRasterImage::subGetGeomExtents(WzGeExtents3d& extents) const
{
    const WzDbRasterImageImpl* p = imageRead(this);
    // Starts inside out, so that the first point added sets both corners.
    extents = WzGeExtents3d(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
    WzArray<WzGePoint3d> points;
    // modelBoundary is used rather than worldBoundary, so computing extents neither opens the
    // definition nor changes the stored size. With the clip option off, the four corners of the
    // full frame are enough.
    if (p->m_displayOptions & WzDbRasterImageImpl::kClip)
        p->modelBoundary(points);
    else
    {
        const WzGeVector3d across = p->m_u * p->m_imageSize[0], up = p->m_v * p->m_imageSize[1];
        for (const WzGePoint3d& q : {p->m_origin, p->m_origin + across, p->m_origin + up, p->m_origin + across + up})
            points.append(q);
    }
    for (const WzGePoint3d& q : points)
    {
        // Finite corners of a huge frame may lie past the largest double:
        // such an image has no extents to offer.
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
        {
            extents = WzGeExtents3d(WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20));
            return eInvalidExtents;
        }
        extents.addPoint(q);
    }
    return eOk;
}

WzResult WzDbRasterImage::subTransformBy(const WzGeMatrix3d& xform)
{
    WzDbRasterImageImpl* p = imageWrite(this);
    WzGePoint3d origin = p->m_origin;
    origin.transformBy(xform);
    // The side vectors are directions, so they go through multiplyVector and take no translation,
    // unlike the origin.
    const WzGeVector3d u = xform.multiplyVector(p->m_u), v = xform.multiplyVector(p->m_v);
    // Tested on local copies before the first assignment, so a transform that overflows leaves the
    // old placement complete.
    if (!isFinite(origin) || !isFinite(u) || !isFinite(v)) return eInvalidInput;
    p->m_origin = origin;
    p->m_u = u;
    p->m_v = v;
    transformXData(this, xform);
    return eOk;
}

WzResult WzDbRasterImage::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    WzArray<WzGePoint3d> points;
    worldBoundary(points);
    if (points.length() < 2) return eDegenerateGeometry;
    // One line for each pair of neighbouring points. The outline already repeats its first point,
    // so no closing line is needed: a rectangle's five points give four lines.
    for (std::size_t i = 0; i + 1 < points.length(); ++i)
    {
        const WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
        pLine->setStartPoint(points[i]);
        pLine->setEndPoint(points[i + 1]);
        entities.append(WzRxObjectPtr(pLine));
    }
    return eOk;
}

void WzDbRasterImage::copyContentsFrom(const WzRxObject* pSource)
{
    copyEntityContents(pSource, this);
    // The source has to be a raster image, as the cast does not check it. The reactor id is not
    // copied: a reactor belongs to one image, and a new image without one gets its own when it
    // closes.
    const WzDbRasterImageImpl* s = imageRead(static_cast<const WzDbRasterImage*>(pSource));
    WzDbRasterImageImpl* p = imageWrite(this);
    p->m_classVersion = s->m_classVersion;
    p->m_imageSize[0] = s->m_imageSize[0];
    p->m_imageSize[1] = s->m_imageSize[1];
    p->m_origin = s->m_origin;
    p->m_u = s->m_u;
    p->m_v = s->m_v;
    p->m_imageDefId = s->m_imageDefId;
    p->m_clipBoundary = s->m_clipBoundary;
    p->m_displayOptions = s->m_displayOptions;
    p->m_clipped = s->m_clipped;
    p->m_brightness = s->m_brightness;
    p->m_contrast = s->m_contrast;
    p->m_fade = s->m_fade;
    p->m_clipInverted = s->m_clipInverted;
}

// Completes a new image at its first close: it makes the reactor that ties the image to its
// definition, enters it there and gives the image a clip if it has none. While a file is being
// read this is skipped, because the records bring these links themselves.
void WzDbRasterImage::subClose()
{
    WzDbImage::subClose();
    WzDbRasterImageImpl* p = imageRecord(this);
    WzDbDatabase* pDb = p->m_pDatabase;
    const bool reading = pDb && pDb->isReadingFile();
    if (pDb && !reading && (p->flags() & WzDbObjectImpl::kNewlyCreated))
    {
        WzDbRasterImageDefPtr pDef = openImageDefForClose(p->m_imageDefId);
        if (p->m_reactorId.isNull() && pDef)
        {
            WzRxClass* pClass = WzDbRasterImageDefReactor::desc();
            if (!pClass) throw WzError(eNotInitializedYet);
            const WzRxObjectPtr pMade = pClass->createObject();
            auto* pReactor = dynamic_cast<WzDbObject*>(pMade.get());
            if (!pReactor) throw WzError(eNotInitializedYet);
            // The image's own id is passed along with the reactor, and the id that comes back
            // links the two.
            p->m_reactorId = pDb->addObject(pReactor, objectId());
        }
        if (pDef && !p->m_reactorId.isNull() && !pDef->hasPersistentReactor(p->m_reactorId))
        {
            const WzDbObjectId defId = pDef->objectId();
            // The reference held for reading is let go before the same definition is opened for
            // write on the next line. Its id is taken first, because the pointer is empty
            // afterwards.
            pDef = WzDbRasterImageDefPtr();
            const WzDbObjectPtr pWritable = defId.openOrThrow(WzDb::kForWrite);
            pWritable->addPersistentReactor(p->m_reactorId);
        }
        if (p->m_clipBoundary.length() < 2) p->resetClipBoundary();
    }
    const std::uint32_t flags = p->flags();
    // A changed image may no longer match its cached keyhole, so the next use rebuilds it. During
    // a file read the cache stays, since restoreAfterLoad may just have filled it.
    if (p->m_clipInverted && (flags & (WzDbObjectImpl::kModified | WzDbObjectImpl::kGraphicsChanged)) && !reading)
        p->m_invertedClip.clear();
}

WzDbObjectPtr WzDbRasterImage::subDeepClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary)
{
    const WzDbObjectPtr pClone = WzDbImage::subDeepClone(mapping, pOwner, isPrimary);
    const auto* pImage = dynamic_cast<const WzDbRasterImage*>(pClone.get());
    if (!pImage) return pClone;
    const WzDbRasterImageImpl* pCloned = imageRecord(pImage);
    if (pCloned->m_reactorId.isNull()) return pClone;
    WzDbIdPair pair;
    pair.m_key = pCloned->m_reactorId;
    // The clone's reactor id is looked up as a key in the mapping, which yields the reactor that
    // was cloned along with the image. If there is none, the definition needs no new entry.
    if (!mapping.lookup(pair) || pair.m_value.isNull()) return pClone;
    // The definition has to list the cloned reactor too, or it would know just the original
    // image's one.
    if (const WzDbObjectPtr pDef = pCloned->m_imageDefId.open(WzDb::kForWrite))
        if (dynamic_cast<WzDbRasterImageDef*>(pDef.get())) pDef->addPersistentReactor(pair.m_value);
    return pClone;
}

void WzDbRasterImage::audit(WzAuditInfo* pAuditInfo)
{
    WzDbEntity::audit(pAuditInfo);
    if (!pAuditInfo) return;
    // The checks run on read access; write access is requested further down, once there is
    // something to fix.
    WzDbRasterImageImpl* p = imageRead(this);
    const bool fix = pAuditInfo->fixErrors();
    int errors = 0;
    bool resetBoundary = false, dropReactor = false;
    if (p->m_clipBoundary.length() < 2)
    {
        ++errors;
        pAuditInfo->reportError(this, formatMessageArgs(eNumberOfPointsInClippingBoundary, int(p->m_clipBoundary.length())),
                                formatMessageArgs(eNotAtLeast, 2), WzString(messageText(eSetToDefault)));
        resetBoundary = fix;
    }
    if (!p->m_reactorId.isNull())
    {
        const WzDbObjectPtr pReactor = p->m_reactorId.open(WzDb::kForRead);
        // A reactor that does not open and one of another class are both findings. The report
        // names the object when there is one and falls back on the handle otherwise.
        if (!pReactor || !hasProtocol<WzDbRasterImageDefReactor>(pReactor.get()))
        {
            ++errors;
            const WzString named = pReactor ? describeObject(pReactor.get()) : describeObjectOrHandle(p->m_reactorId.stub());
            pAuditInfo->reportError(this, formatMessageArgs(eImageEntityReactor, named.chars()),
                                    WzString(messageText(eInvalid)), WzString(messageText(eSetToNull)));
            dropReactor = fix;
        }
    }
    // Leaves before the write access, so auditing a sound image does not mark it as changed.
    if (errors == 0) return;
    pAuditInfo->errorsFound(errors);
    if (!fix) return;
    WzDbRasterImageImpl* w = imageWrite(this);
    if (resetBoundary) w->resetClipBoundary();
    if (dropReactor) w->m_reactorId = WzDbObjectId();
    pAuditInfo->errorsFixed(errors);
}

// --- drawing -----------------------------------------------------------------------------------

bool imageFrameVisible(WzDbDatabase* pDb, const WzGiContext* pContext, int* pSetting)
{
    // Without a database or a named objects dictionary the frame counts as visible. Settings 1 and
    // 2 show it, 3 shows it except while plotting, and other values hide it.
    int setting = 1;
    if (pDb && !pDb->namedObjectsDictionaryId().isNull())
    {
        const WzDbObjectPtr p = openNamedSettingsObject(pDb, WzString(u"ACAD_IMAGE_VARS"), WzDb::kForRead,
                                                        WzDbRasterVariables::desc(), true, false, nullptr);
        if (const WzDbRasterVariablesPtr pVars = p ? checkedCast<WzDbRasterVariables>(p.get()) : nullptr)
            setting = pVars->imageFrame();
    }
    if (pSetting) *pSetting = setting;
    if (setting == 1 || setting == 2) return true;
    if (setting == 3) return !(pContext && pContext->isPlotGeneration());
    return false;
}

void drawImageFrame(const WzDbEntity* pEntity, WzGiGeometry& geometry, WzGiSubEntityTraits& traits, int regenType,
                    const WzGePoint3d* pPoints, std::uint32_t count, bool visible, std::int64_t firstMarker)
{
    if (visible)
    {
        geometry.polyline(count, pPoints, nullptr, firstMarker);
        return;
    }
    // A hidden frame has no place in proxy graphics, so nothing is emitted there.
    if (regenType == 5 || regenType == kWzGiForProxyGraphics) return;
    traits.setTransparency(0x02000000u);
    // A hidden frame is still sent as selection geometry, which keeps the image selectable along
    // its edge.
    traits.setSelectionGeom(true);
    geometry.polyline(count, pPoints, nullptr, firstMarker);
    // Traits carry over to whatever is drawn next, so both are put back.
    traits.setTransparency(pEntity->transparency());
    traits.setSelectionGeom(false);
}

bool WzDbRasterImage::subWorldDraw(WzGiWorldDraw* pWd)
{
    const WzDbRasterImageImpl* p = imageRead(this);
    if (p->m_imageDefId.isNull() || !p->m_imageDefId.isValid()) return true;
    const int regen = pWd->regenType();
    // False leaves the drawing to subViewportDraw, since the picture depends on the view. Proxy
    // graphics and extents get the frame here instead, as does an image whose show option is off.
    if (regen != kWzGiForProxyGraphics && regen != kWzGiForExtents && (p->m_displayOptions & WzDbRasterImageImpl::kShow))
        return false;
    WzGiContext* pContext = pWd->context();
    WzDbDatabase* pDb = pContext ? pContext->database() : nullptr;
    if (pDb && !imageFrameVisible(pDb, pContext)) return true;
    WzArray<WzGePoint3d> points;
    // Proxy graphics take the outline from the stored values alone, without opening the definition
    // or changing the image's size.
    if (regen == kWzGiForProxyGraphics)
        imageRecord(this)->modelBoundary(points);
    else
        worldBoundary(points);
    pWd->geometry().polyline(std::uint32_t(points.length()), points.asArrayPtr());
    return true;
}

namespace
{
// The definition's file name written across the image's place.
void drawMissingImageName(const WzDbRasterImageImpl* p, WzGiViewportDraw* pVd, WzDbDatabase* pDb,
                          const WzString& name)
{
    const std::int32_t length = std::int32_t(name.getLength());
    // An empty name has no text to show (and no height to give it).
    if (length == 0) return;
    const WzGeVector3d across = p->m_u * p->m_imageSize[0], up = p->m_v * p->m_imageSize[1];
    // One character is given an equal share of the image's width: a 10-character name across a
    // width of 50 gets a height of 5.
    const double h = across.length() / length;
    WzGeVector3d u = p->m_u, v = p->m_v;
    const double uLength = u.length(), vLength = v.length();
    // The negated tests also catch NaN. A side without length gives neither a direction nor a text
    // height, and would divide by zero below.
    if (!(h > 0.0) || !std::isfinite(h) || !(uLength > 0.0) || !(vLength > 0.0)) return;
    u = u / uLength;
    v = v / vLength;
    WzGeVector3d normal = u.crossProduct(v);
    const double nLength = normal.length();
    // Parallel sides span no plane, so there is no normal to write the text with.
    if (!(nLength > 0.0)) return;
    normal = normal / nLength;
    WzGiTextStyle style;
    fillGiTextStyleFromId(pDb->firstTextStyleId(), style);
    style.setTextSize(h);
    WzGePoint3d minPoint, maxPoint;
    if (WzGiContext* pContext = pVd->context())
        pContext->textExtentsBox(style, name.chars(), -1, 0, minPoint, maxPoint, nullptr);
    // Begins at the image's centre and steps back half the measured text width along u and half
    // the height along v, which centres the name.
    const WzGePoint3d position =
        p->m_origin + across / 2.0 + up / 2.0 - u * ((maxPoint.x - minPoint.x) / 2.0) - v * (h / 2.0);
    pVd->geometry().text(position, normal, u, name.chars(), length, false, style);
}

// True when the sides follow the screen axes, either way round, so an image turned by 90 degrees
// passes as well.
bool alignedWithView(const WzGeVector3d& u, const WzGeVector3d& v)
{
    const WzGeVector3d x(1.0, 0.0, 0.0), y(0.0, 1.0, 0.0);
    return (u.isParallelTo(x) && v.isParallelTo(y)) || (v.isParallelTo(x) && u.isParallelTo(y));
}
} // namespace

// Draws the picture and its frame for one viewport. worldBoundary runs first, so the size and the
// clip are up to date before the picture uses them.
void WzDbRasterImage::subViewportDraw(WzGiViewportDraw* pVd)
{
    const WzDbRasterImageImpl* p = imageRead(this);
    WzGiContext* pContext = pVd->context();
    WzDbDatabase* pDb = pContext ? pContext->database() : nullptr;
    int setting = 1;
    const bool frameVisible = pDb ? imageFrameVisible(pDb, pContext, &setting) : true;
    WzArray<WzGePoint3d> points;
    worldBoundary(points);
    const int regen = pVd->regenType();
    WzGiSubEntityTraits& traits = pVd->subEntityTraits();
    // With setting 2 the frame goes out before the picture; for the other settings it follows at
    // the end, when it is known whether the image is missing.
    if (setting == 2)
        drawImageFrame(this, pVd->geometry(), traits, regen, points.asArrayPtr(), std::uint32_t(points.length()),
                       frameVisible, 1);
    // A missing image shows where it belongs by its name and its frame,
    // whatever the frame setting.
    bool missing = false;
    if (p->m_displayOptions & WzDbRasterImageImpl::kShow)
    {
        const WzDbRasterImageDefPtr pDef = openImageDef(p->m_imageDefId);
        if (pDef && pDef->isLoaded())
        {
            traits.setSelectionMarker(0);
            const WzGiRasterImagePtr pImage = pDef->image(true);
            if (pImage)
            {
                const WzGeMatrix3d toEye = pVd->viewport().modelToEyeTransform();
                // An image at an angle to the view is shown if the show-unaligned option is set.
                // Its sides are compared after the transform to eye space, because it is the view
                // that matters and not the drawing's axes.
                const bool shown = (p->m_displayOptions & WzDbRasterImageImpl::kShowUnaligned) ||
                                   alignedWithView(toEye.multiplyVector(p->m_u), toEye.multiplyVector(p->m_v));
                if (shown)
                {
                    WzArray<WzGePoint2d> clip;
                    if (p->m_displayOptions & WzDbRasterImageImpl::kClip)
                    {
                        if (p->m_clipInverted)
                        {
                            WzDbRasterImageImpl* pCache = imageRecord(this);
                            // The keyhole is built at the first drawing and kept in the record for
                            // later ones. The clip setters and the closing of a changed image
                            // empty it, so a new way of changing the clip has to do the same.
                            if (pCache->m_invertedClip.isEmpty()) pCache->buildInvertedClipPolygon(pCache->m_invertedClip);
                            clip = pCache->m_invertedClip;
                        }
                        else
                            clip = p->m_clipBoundary;
                    }
                    pVd->geometry().rasterImageDc(p->m_origin, p->m_u, p->m_v, pImage.get(), clip.asArrayPtr(),
                                                  std::uint32_t(clip.length()),
                                                  (p->m_displayOptions & WzDbRasterImageImpl::kTransparent) != 0,
                                                  double(p->m_brightness), double(p->m_contrast), double(p->m_fade));
                }
            }
            else if (regen == kWzGiStandardDisplay && pDb)
            {
                drawMissingImageName(p, pVd, pDb, pDef->sourceFileName());
                missing = true;
            }
        }
    }
    // In this branch a missing image forces the frame on. With setting 2 the frame was visible
    // anyway.
    if (setting != 2)
        drawImageFrame(this, pVd->geometry(), traits, regen, points.asArrayPtr(), std::uint32_t(points.length()),
                       frameVisible || missing, 1);
}

// --- filing ------------------------------------------------------------------------------------

namespace
{
// The boundary: its type, then two corners or a count and the points
// without the stored closing point (DWG); 71, 91 and the points as 14
// (DXF, where 91 only announces the count).
struct ImageClipBoundary
{
    static void readDwg(WzDbDwgFiler* pFiler, WzDbRasterImageImpl& r)
    {
        r.m_clipBoundary.clear();
        const int type = pFiler->readInt16();
        if (type == 1)
        {
            const WzGePoint2d a = pFiler->readRawPoint2d();
            const WzGePoint2d b = pFiler->readRawPoint2d();
            requireFinite(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y));
            r.m_clipBoundary.append(a);
            r.m_clipBoundary.append(b);
        }
        else if (type == 2)
        {
            const std::int32_t n = pFiler->readInt32();
            // A polygon without points, like an unknown type, leaves the clip empty. The audit
            // reports such a boundary and can reset it.
            if (n <= 0) return;
            // Each point takes 128 bits: a count the record cannot hold is
            // refused before anything grows.
            if (std::uint64_t(n) > pFiler->bitsLeft() / 128) throw WzError(eObjectImproperlyRead);
            for (std::int32_t i = 0; i < n; ++i)
            {
                const WzGePoint2d q = pFiler->readRawPoint2d();
                requireFinite(std::isfinite(q.x) && std::isfinite(q.y));
                r.m_clipBoundary.append(q);
            }
            // The file leaves out the closing point, so it is added here: a triangle filed with 3
            // points has 4 in memory. The explicit copy matters, because append may move the array
            // that the first point lives in.
            r.m_clipBoundary.append(WzGePoint2d(r.m_clipBoundary[0]));
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbRasterImageImpl& r)
    {
        const int type = r.boundaryType();
        pFiler->writeInt16(std::int16_t(type));
        if (type == 1)
        {
            pFiler->writeRawPoint2d(r.m_clipBoundary[0]);
            pFiler->writeRawPoint2d(r.m_clipBoundary[1]);
        }
        else if (type == 2)
        {
            // Drops the closing point that readDwg adds, so reading and writing have to change
            // together.
            const std::size_t n = r.m_clipBoundary.length() - 1;
            pFiler->writeInt32(std::int32_t(n));
            for (std::size_t i = 0; i < n; ++i)
                pFiler->writeRawPoint2d(r.m_clipBoundary[i]);
        }
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbRasterImageImpl& r)
    {
        if (code == 14)
        {
            const WzGePoint2d q = pFiler->readPoint2d();
            if (!std::isfinite(q.x) || !std::isfinite(q.y)) throw WzError(eObjectImproperlyRead);
            // Points are just appended as they arrive; the old clip has to be emptied by the
            // caller, as readImageDxf does.
            r.m_clipBoundary.append(q);
            return true;
        }
        // The type and the count are accepted as belonging here but not used, since the points
        // themselves determine both.
        return code == 71 || code == 91;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbRasterImageImpl& r)
    {
        pFiler->writeInt16(71, std::int16_t(r.boundaryType()));
        // Unlike DWG, the count and the points include the closing one: a triangle is written with
        // 91 as 4 and four points, where DWG stores 3.
        pFiler->writeInt32(91, std::int32_t(r.m_clipBoundary.length()));
        for (const WzGePoint2d& q : r.m_clipBoundary)
            pFiler->writePoint2d(14, q);
    }
};

// 290: read from any file, written only where the release holds it.
struct ImageClipInverted
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, WzDbRasterImageImpl& r)
    {
        if (code != 290) return false;
        r.m_clipInverted = pFiler->readBool();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const WzDbRasterImageImpl& r)
    {
        // Older releases get an inverted clip through the polygon and the round-trip data of
        // decomposeForSave instead.
        if (since(pFiler->fileVersion(), WzDwgVersion::R2010)) pFiler->writeBool(290, r.m_clipInverted);
    }
};

#define WZ_ROWS ImageFieldRows
#define WZ_ROWS_TABLE "database/raster/WzDbRasterImage.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The DWG filing (WzDbFiledClass.h): a read opens the image first.
struct ImageFiledClass
{
    using Impl = WzDbRasterImageImpl;
    using Rows = ImageFieldRows;
    static constexpr bool kDwgReadOpens = true;
};
} // namespace

WZ_FILED_DWG(WzDbRasterImage, WzDbEntity, ImageFiledClass)

WzResult WzDbRasterImage::readImageDxf(WzDbDxfFiler* pFiler, const char16_t* pSubclass)
{
    // Requested before the entity's own fields are read, since those already change the object.
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    // Data without this subclass section is no error: the entity part has been read and the image
    // fields keep their values.
    if (!pFiler->atSubclassData(WzString(pSubclass))) return eOk;
    WzDbRasterImageImpl* p = imageRecord(this);
    // The last callback empties the clip, so that the points read from the file do not join those
    // already in the object.
    return wzfields::readDxfTable(
        pFiler, *p, ImageFieldRows{}, [](int) {}, [p]() { p->m_clipBoundary.clear(); });
}

void WzDbRasterImage::writeImageDxf(WzDbDxfFiler* pFiler, const char16_t* pSubclass) const
{
    // The entity part comes first and the marker follows it, in the order in which readImageDxf
    // expects them.
    WzDbEntity::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(pSubclass));
    wzfields::writeDxfTable(pFiler, *imageRead(this), ImageFieldRows{});
}

WzResult WzDbRasterImage::readDxfFields(WzDbDxfFiler* pFiler) { return readImageDxf(pFiler, u"AcDbRasterImage"); }

void WzDbRasterImage::writeDxfFields(WzDbDxfFiler* pFiler) const { writeImageDxf(pFiler, u"AcDbRasterImage"); }

const WzRxClass* WzDbRasterImage::filedStateClass() const
{
    return filedThrough(WzDbEntity::filedStateClass(), WzDbEntity::desc(), desc());
}
