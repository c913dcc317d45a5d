#include "dwfimport/w2d/W2dPaperMapping.h"

#include <cmath>

namespace HV_DWF_IMPORT {

void W2dPaperMapping::reset() noexcept
{
    paperUnits = kUnitsNotSet;
    offsetX = 0.0;
    offsetY = 0.0;
    scale = 1.0;
    viewportBox = W2dLogicalBox{};
    useMatrix = false;
    extents = W2dLogicalBox::empty();
}

WzGePoint3d W2dPaperMapping::toPaper(std::int32_t x, std::int32_t y) const
{
    if (useMatrix) return WzGePoint3d(x, y, 0.0).transformBy(logicalToPaper);
    return WzGePoint3d((x + offsetX) * scale, (y + offsetY) * scale, 0.0);
}

void W2dPaperMapping::setUpLayoutPaper(double width, double height, bool millimeters)
{
    if (paperUnits != kUnitsNotSet) return;
    paperUnits = millimeters ? kMillimeters : kInches;
    paperWidth = width;
    paperHeight = height;
}

void W2dPaperMapping::fitToPaper()
{
    if (extents.isEmpty()) return;
    // In 64 bits: the spans of a box across the whole integer range overflow 32.
    const double extentWidth = double(std::int64_t(extents.maxX) - extents.minX);
    const double extentHeight = double(std::int64_t(extents.maxY) - extents.minY);
    if (extentWidth <= 0.0 && extentHeight <= 0.0) return;
    if (!(paperWidth > 0.0) || !(paperHeight > 0.0) || !std::isfinite(paperWidth) || !std::isfinite(paperHeight))
        return;
    double s = extentHeight > 0.0 ? paperHeight / extentHeight : 0.0;
    if (extentWidth > 0.0 && (extentHeight <= 0.0 || s > paperWidth / extentWidth)) s = paperWidth / extentWidth;
    s *= 0.95;
    if (!(s > 0.0) || !std::isfinite(s)) return;
    scale = s;
    if (extents.minX < 0 || extents.maxX > paperWidth / scale)
        offsetX = (paperWidth / scale - extentWidth) * 0.5 - extents.minX;
    if (extents.minY < 0 || extents.maxY > paperHeight / scale)
        offsetY = (paperHeight / scale - extentHeight) * 0.5 - extents.minY;
}

} // namespace HV_DWF_IMPORT
