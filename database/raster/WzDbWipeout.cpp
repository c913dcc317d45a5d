// Wipeouts: the raster image's fields and geometry with a one-by-one image,
// filled with the background colour when drawn.

#include "database/raster/WzDbWipeout.h"

#include <cmath>

#include "database/blockref/WzDbSpatialFilter.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFiler.h"
#include "database/layouts/WzDbLayout.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/raster/WzDbRasterImageImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGePlaneOfPoints.h"
#include "geometry/tess/WzGePolygonPredicates.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiShellData.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbWipeout, WzDbRasterImage, AcDbWipeout)
WZ_DB_DEFINE_CREATOR(AcDbWipeout, &WzDbWipeout::pseudoConstructor)

namespace
{
// The cast holds for wipeouts only: their constructor accepts no record but a WzDbWipeoutImpl.
WzDbWipeoutImpl* wipeoutRecord(const WzDbObject* p)
{
    return static_cast<WzDbWipeoutImpl*>(WzDbObjectImpl::getImpl(p));
}

// A size below half a pixel would leave no usable pixel space.
void repairWipeoutSize(WzDbWipeoutImpl* p)
{
    // Written as a negated comparison so that NaN is replaced too. 0.4 becomes 1.0 while 0.5
    // stays. setFrom divides by these extents, so a zero read from a file must not remain.
    for (double& extent : p->m_imageSize)
        if (!(extent >= 0.5)) extent = 1.0;
}

constexpr std::uint32_t kWipeoutFillFlags = 0x02010090u;
} // namespace

void WzDbWipeoutImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    // The answer, whether the entity was kept or erased, is not needed because no wipeout step
    // follows.
    decomposeImageForSave(pObject, format, version);
}

WzDbWipeout::WzDbWipeout(WzDbWipeoutImpl* pImpl) noexcept : WzDbRasterImage(pImpl) {}

WzSmartPtr<WzDbWipeout> WzDbWipeout::createObject() { return wzCreateObjectWithImpl<WzDbWipeout, WzDbWipeoutImpl>(); }

WzRxObjectPtr WzDbWipeout::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

// Fits a plane to the points, measures them in a frame on that plane, and makes the image a square
// that covers them; the points then become the clip boundary in pixel coordinates. Everything that
// can reject the points' shape runs before the first field is written, so a refused call leaves
// the placement as it was.
void WzDbWipeout::setFrom(const WzArray<WzGePoint3d>& points)
{
    // NaN or infinity has to be refused first, as it would spoil the plane fit and the minimum and
    // maximum comparisons below.
    for (const WzGePoint3d& q : points)
        if (!wzcurves::isFinite(q)) throw WzError(eInvalidInput);
    WzGePlane plane;
    const WzGeStatus status =
        geFitPlaneToPoints(points.asArrayPtr(), std::int32_t(std::min<std::size_t>(points.length(), 0x7FFFFFFF)),
                           plane, WzGeTolerance());
    if (status == kGeNonCoplanar) throw WzError(eNonCoplanarGeometry);
    if (status != kGeOk) throw WzError(eDegenerateGeometry);
    WzGeVector3d normal = plane.normal();
    // Points in a horizontal plane get the upward normal whichever way round they run, so the axes
    // do not depend on the drawing direction.
    if (normal.isParallelTo(WzGeVector3d(0.0, 0.0, 1.0))) normal = WzGeVector3d(0.0, 0.0, 1.0);
    const WzGeVector3d xAxis = normal.perpVector();
    const WzGeVector3d yAxis = normal.crossProduct(xAxis);
    WzGeMatrix3d frame;
    // The frame sits on the first point, which keeps the measured coordinates small even when the
    // shape lies far from the model origin.
    frame.setCoordSystem(points[0], xAxis, yAxis, normal);
    const WzGeMatrix3d toFrame = frame.inverse();
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    for (std::size_t i = 0; i < points.length(); ++i)
    {
        WzGePoint3d q = points[i];
        q.transformBy(toFrame);
        if (i == 0 || q.x < minX) minX = q.x;
        if (i == 0 || q.y < minY) minY = q.y;
        if (i == 0 || q.x > maxX) maxX = q.x;
        if (i == 0 || q.y > maxY) maxY = q.y;
    }
    // The lower left corner is found in the frame and taken back to model space, since m_origin is
    // a model point.
    WzGePoint3d origin(minX, minY, 0.0);
    origin.transformBy(frame);
    // The larger extent serves both directions. Points spanning 4 by 2 give side 4, and with a 1
    // by 1 image m_u and m_v are both 4 long.
    const double side = std::max(maxX - minX, maxY - minY);
    if (!(side > 0.0)) throw WzError(eDegenerateGeometry);
    WzDbWipeoutImpl* p = wipeoutRecord(this);
    requireWriteOpen();
    p->m_origin = origin;
    p->m_u = xAxis * (side / p->m_imageSize[0]);
    p->m_v = yAxis * (side / p->m_imageSize[1]);
    // The transform comes from the record's placement, so origin and axes must be stored before it
    // is asked for; taken earlier, it would map the points with the old placement.
    const WzGeMatrix3d toPixels = pixelToModelTransform().inverse();
    WzArray<WzGePoint2d> boundary;
    for (const WzGePoint3d& q : points)
    {
        WzGePoint3d pixel = q;
        pixel.transformBy(toPixels);
        boundary.append(WzGePoint2d(pixel.x, pixel.y));
    }
    setClipBoundary(boundary);
}

// Draws in two steps: first the mask in the background colour, as a shell of triangles when the
// boundary crosses itself and as one polygon otherwise, then the frame in the entity's own colour.
// A pass that only gathers extents skips the mask and draws just the frame.
bool WzDbWipeout::subWorldDraw(WzGiWorldDraw* pWd)
{
    requireReadOpen();
    const WzDbWipeoutImpl* p = wipeoutRecord(this);
    const int regen = pWd->regenType();
    WzArray<std::int32_t> faces;
    WzArray<WzGePoint3d> triangles;
    const std::size_t stored = p->m_clipBoundary.length();
    // The last stored point is left out of the count, being the closing one. More than 4 stored
    // points therefore means at least 4 corners, the fewest with which an outline can cross
    // itself; a triangle never needs the test.
    if (regen != kWzGiForExtents && p->boundaryType() == 2 && stored > 4 &&
        boundaryCrossesItself(p->m_clipBoundary.asArrayPtr(), stored - 1, 1e-10))
        triangulateByStrips(p->m_clipBoundary.asArrayPtr(), std::int64_t(stored - 1), faces, triangles,
                            pixelToModelTransform());
    WzGiContext* pContext = pWd->context();
    WzDbDatabase* pDb = pContext ? pContext->database() : nullptr;
    // Stays true for extents and when there is no database to ask, so the frame still counts
    // there.
    bool frameVisible = true;
    if (regen != kWzGiForExtents && pDb)
    {
        const int frame = pDb->getWIPEOUTFRAME();
        // On screen any nonzero value shows the frame, in a plot only 1 does. A value of 2 thus
        // displays the frame but does not plot it.
        frameVisible = pContext->isPlotGeneration() ? frame == 1 : frame != 0;
    }
    WzArray<WzGePoint3d> points;
    worldBoundary(points);
    WzGiSubEntityTraits& traits = pWd->subEntityTraits();
    // More than one point is required because the polygon call below passes the length less one as
    // an unsigned count.
    if (regen != kWzGiForExtents && pContext && points.length() > 1)
    {
        const std::uint32_t oldFlags = traits.drawFlags();
        // The flags are touched only if some of them are missing, and the same condition decides
        // whether they are put back after the fill.
        const bool setFlags = (oldFlags & kWipeoutFillFlags) != kWipeoutFillFlags;
        if (setFlags) traits.setDrawFlags(oldFlags | kWipeoutFillFlags);
        // White serves when the context cannot tell its background.
        std::uint32_t background = 0x00FFFFFFu;
        if (const auto* pSource = dynamic_cast<const WzDbPaperBackgroundSource*>(pContext))
            background = pSource->paletteBackground();
        // The background keeps red in its lowest byte, whereas the entity colour wants blue there,
        // so the channels are swapped. 0x00336699 splits into red 0x99, green 0x66 and blue 0x33
        // and is set as 0x996633.
        const std::uint32_t red = background & 0xFF, green = (background >> 8) & 0xFF, blue = (background >> 16) & 0xFF;
        traits.setTrueColor(WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) | (red << 16) |
                                            (green << 8) | blue));
        traits.setFillType(1);
        traits.setSelectionFlags(1);
        if (!faces.isEmpty())
        {
            // Edges of the triangles are inside the mask: none is seen.
            const std::size_t edgeCount = faces.length() / 4 * 3;
            WzArray<std::uint8_t> visibility;
            for (std::size_t i = 0; i < edgeCount; ++i)
                visibility.append(0);
            WzGiEdgeData edges;
            edges.setVisibility(visibility.asArrayPtr());
            pWd->geometry().shell(std::uint32_t(triangles.length()), triangles.asArrayPtr(),
                                  std::uint32_t(faces.length()), faces.asArrayPtr(), &edges);
        }
        else
            pWd->geometry().polygon(std::uint32_t(points.length() - 1), points.asArrayPtr());
        // The frame drawn next must show the entity's colour, not the background colour of the
        // mask.
        traits.setTrueColor(color());
        traits.setSelectionFlags(0);
        if (setFlags) traits.setDrawFlags(oldFlags);
    }
    drawImageFrame(this, pWd->geometry(), traits, regen, points.asArrayPtr(), std::uint32_t(points.length()),
                   frameVisible, 1);
    return true;
}

WzResult WzDbWipeout::readDwgFields(WzDbDwgFiler* pFiler)
{
    const WzResult result = WzDbRasterImage::readDwgFields(pFiler);
    // Only a complete read is repaired; after an error the result goes back with the record as the
    // reading left it.
    if (result == eOk) repairWipeoutSize(wipeoutRecord(this));
    return result;
}

WzResult WzDbWipeout::readDxfFields(WzDbDxfFiler* pFiler)
{
    // The shared image reader is given the wipeout's own subclass marker, the same one
    // writeDxfFields passes, so that what is written can be read back.
    const WzResult result = readImageDxf(pFiler, u"AcDbWipeout");
    if (result == eOk) repairWipeoutSize(wipeoutRecord(this));
    return result;
}

void WzDbWipeout::writeDxfFields(WzDbDxfFiler* pFiler) const { writeImageDxf(pFiler, u"AcDbWipeout"); }

const WzRxClass* WzDbWipeout::filedStateClass() const
{
    return filedThrough(WzDbRasterImage::filedStateClass(), WzDbRasterImage::desc(), desc());
}
