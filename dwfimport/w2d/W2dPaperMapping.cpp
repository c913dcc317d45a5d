/*
 * Holds the sheet's paper size and works out how logical W2D coordinates land on it. growExtents
 * gathers the bounds of visible drawables, setUpLayoutPaper settles the paper and passes it to the
 * current layout, and fitToPaper turns both into a scale and offsets. toPaper and scaleToPaper
 * then apply the result, so they give fitted values only after fitToPaper has run. A matrix set
 * through useMatrix takes the place of the fitted scale and offsets for points.
 */
#include "dwfimport/w2d/W2dPaperMapping.h"

#include <cmath>

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbPlotSettingsValidator.h"
#include "dwfimport/DwfImporter.h"
#include "runtime/host/WzDbHostAppServices.h"

namespace HV_DWF_IMPORT {
namespace {

bool w2dPaperSize(double v) { return std::isfinite(v) && v > 0.0; }

// The first device named "DWF6 ePlot.pc3" (any case), else the first one.
WzString w2dPlotDevice(WzDbPlotSettingsValidator& validator)
{
    WzArray<WzString> devices;
    validator.appendDeviceNames(devices);
    for (const WzString& name : devices)
        if (name.compareNoCase(WzString(u"DWF6 ePlot.pc3")) == 0) return name;
    return devices.isEmpty() ? WzString() : devices[0];
}

} // namespace

void W2dPaperMapping::reset() noexcept
{
    // Marks the paperWidth and paperHeight left from the sheet before as not given, so that
    // setUpLayoutPaper replaces them.
    paperUnits = kUnitsNotSet;
    offsetX = 0.0;
    offsetY = 0.0;
    scale = 1.0;
    viewportBox = W2dLogicalBox{};
    // Also lets the next units event supply a matrix, since w2dUnitsAction takes one only while
    // this is false.
    useMatrix = false;
    extents = W2dLogicalBox::empty();
}

WzGePoint3d W2dPaperMapping::toPaper(std::int32_t x, std::int32_t y) const
{
    if (useMatrix) return WzGePoint3d(x, y, 0.0).transformBy(logicalToPaper);
    // The offsets are in logical units and are added before scaling: x 100 with offsetX 50 and
    // scale 0.01 gives 1.5.
    return WzGePoint3d((x + offsetX) * scale, (y + offsetY) * scale, 0.0);
}

void W2dPaperMapping::growExtents(const W2dLogicalBox& box, bool visible) noexcept
{
    if (!visible || box.isEmpty()) return;
    // An all-zero viewportBox means no viewport. Boxes are not clipped: in a viewport from 0 to
    // 100, a box from 90 to 110 adds nothing.
    if (!viewportBox.isZero() &&
        (box.minX < viewportBox.minX || box.maxX > viewportBox.maxX || box.minY < viewportBox.minY ||
         box.maxY > viewportBox.maxY))
        return;
    if (box.minX < extents.minX) extents.minX = box.minX;
    if (box.minY < extents.minY) extents.minY = box.minY;
    if (box.maxX > extents.maxX) extents.maxX = box.maxX;
    if (box.maxY > extents.maxY) extents.maxY = box.maxY;
}

void W2dPaperMapping::setPlotInfo(double width, double height, bool inches) noexcept
{
    if (!w2dPaperSize(width) || !w2dPaperSize(height)) return;
    paperWidth = width;
    paperHeight = height;
    paperUnits = inches ? kInches : kMillimeters;
}

void W2dPaperMapping::setUpLayoutPaper(double width, double height, bool millimeters)
{
    // paperUnits doubles as the mark that a size is known. After plot information of 36 by 24
    // inches, arguments of 297 by 210 millimeters are ignored.
    if (paperUnits == kUnitsNotSet)
    {
        paperUnits = millimeters ? kMillimeters : kInches;
        paperWidth = width;
        paperHeight = height;
    }
    width = paperWidth;
    height = paperHeight;
    WzDbDatabase* pDb = m_importer.database.get();
    if (!pDb || m_importer.entityContext.currentLayoutId.isNull()) return;
    // A size the plot settings cannot hold changes none of them.
    if (!w2dPaperSize(width) || !w2dPaperSize(height))
    {
        // The unusable size stays stored; fitToPaper tests it again and turns to the layout's
        // paper instead.
        m_importer.warn(WzString(u"the DWF sheet's paper has no valid size; the layout keeps its plot settings"));
        return;
    }
    const WzSmartPtr<WzDbLayout> pLayout =
        checkedCast<WzDbLayout>(m_importer.entityContext.currentLayoutId.openOrThrow(WzDb::kForWrite).get());
    if (WzDbPlotSettingsValidator* pValidator = plotSettingsValidatorOf(pDb->appServices()))
    {
        pValidator->reloadLists(nullptr);
        // The validator's refusals leave the layout's settings as they were.
        pValidator->setDevice(pLayout.get(), w2dPlotDevice(*pValidator), WzString());
        pValidator->setRotation(pLayout.get(), 0);
        // The closest media the device has, turned when that fits better.
        pValidator->fitMedia(pLayout.get(), width, height, paperUnits == kMillimeters ? 1 : 0, false);
    }
    pDb->setMEASUREMENT(paperUnits == kMillimeters ? 1 : 0);
    if (WzDbPlotSettingsValidator* pValidator = plotSettingsValidatorOf(pDb->appServices()))
        pValidator->setPaperUnits(pLayout.get(), paperUnits == kMillimeters ? 1 : 0);
    pLayout->setLimitsMin(WzGePoint2d(0.0, 0.0));
    // The limits take the sheet's own size, not that of the media chosen above.
    pLayout->setLimitsMax(WzGePoint2d(width, height));
}

void W2dPaperMapping::fitToPaper()
{
    if (extents.isEmpty()) return;
    // The sheet's own paper; the layout's (the device's closest media) only
    // when the sheet gave none.
    double width = paperWidth;
    double height = paperHeight;
    WzDbDatabase* pDb = m_importer.database.get();
    if ((paperUnits == kUnitsNotSet || !w2dPaperSize(width) || !w2dPaperSize(height)) && pDb &&
        !m_importer.entityContext.currentLayoutId.isNull())
    {
        const WzSmartPtr<WzDbLayout> pLayout =
            checkedCast<WzDbLayout>(m_importer.entityContext.currentLayoutId.openOrThrow(WzDb::kForRead).get());
        pLayout->paperSize(width, height);
        // Rotations 1 and 3 are quarter turns, so the sides swap. A 297 by 210 paper becomes 210
        // by 297, and with MEASUREMENT 0 about 8.27 by 11.69 inches.
        if (pLayout->paperRotation() == 1 || pLayout->paperRotation() == 3) std::swap(width, height);
        if (pDb->getMEASUREMENT() == 0)
        {
            width /= 25.4;
            height /= 25.4;
        }
    }
    // In 64 bits: the spans of a box across the whole integer range overflow 32.
    const double extentWidth = double(std::int64_t(extents.maxX) - extents.minX);
    const double extentHeight = double(std::int64_t(extents.maxY) - extents.minY);
    if (useMatrix)
    {
        // With a matrix the fit is skipped. `scale` becomes the mapped length of a unit step in x,
        // so that scaleToPaper agrees with toPaper. A matrix that tilts the plane out of constant
        // z is dropped, and the extents are fitted instead.
        const WzGePoint3d x = WzGePoint3d(1.0, 0.0, 0.0).transformBy(logicalToPaper);
        const WzGePoint3d o = WzGePoint3d(0.0, 0.0, 0.0).transformBy(logicalToPaper);
        const WzGePoint3d y = WzGePoint3d(0.0, 1.0, 0.0).transformBy(logicalToPaper);
        if (std::fabs(x.z - o.z) <= 1e-10 && std::fabs(y.z - o.z) <= 1e-10)
        {
            const double s = o.distanceTo(x);
            if (std::isfinite(s) && s > 0.0) scale = s;
            return;
        }
        useMatrix = false;
        logicalToPaper = WzGeMatrix3d();
    }
    if (extentWidth <= 0.0 && extentHeight <= 0.0) return;
    if (!w2dPaperSize(width) || !w2dPaperSize(height)) return;
    // The smaller ratio wins, and a zero span leaves the choice to the other. Extents of 10000 by
    // 4000 on 36 by 24 give 0.006 by height and 0.0036 by width, so s is 0.0036, then 0.00342 with
    // the margin.
    double s = extentHeight > 0.0 ? height / extentHeight : 0.0;
    if (extentWidth > 0.0 && (extentHeight <= 0.0 || s > width / extentWidth)) s = width / extentWidth;
    s *= 0.95;
    if (!(s > 0.0) || !std::isfinite(s)) return;
    double ox = 0.0;
    double oy = 0.0;
    // Drawings that already lie on the paper are not shifted. In the example the paper is about
    // 10526 logical units wide: x from 0 to 10000 keeps ox 0, while x from -2000 to 8000 gets
    // about 2263, which centers it with 0.9 inches on each side.
    if (extents.minX < 0 || extents.maxX > width / s) ox = (width / s - extentWidth) * 0.5 - extents.minX;
    if (extents.minY < 0 || extents.maxY > height / s) oy = (height / s - extentHeight) * 0.5 - extents.minY;
    // Every logical point, drawn or not, must land on a finite paper point:
    // a sheet too large, or too flat, for that keeps the logical units.
    const double reach = 4294967296.0;
    if (!std::isfinite((reach + std::fabs(ox)) * s) || !std::isfinite((reach + std::fabs(oy)) * s))
    {
        m_importer.warn(WzString(u"the DWF sheet's paper is too large or too flat to fit the drawing onto; it keeps "
                                 u"its own units"));
        return;
    }
    // Assigned together at the end, so that the returns above never leave a new scale with old
    // offsets.
    scale = s;
    offsetX = ox;
    offsetY = oy;
}

} // namespace HV_DWF_IMPORT
