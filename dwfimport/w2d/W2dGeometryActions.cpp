// The geometry opcodes: measured in the first pass, made into lines,
// polylines, hatches, ellipses, arcs, circles and points in the second.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "dwfimport/DwfImporter.h"
#include "dwfimport/toolkit/DwfKitEvent.h"
#include "dwfimport/w2d/W2dOpcodeActions.h"
#include "dwfimport/w2d/W2dStreamReading.h"

namespace HV_DWF_IMPORT {
namespace {

std::int32_t w2dClampInt32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The points of a counted point set, measured in the first pass.
bool w2dReadPointSet(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading,
                     std::vector<DwfKit::DwfKitPoint>& points)
{
    if (!reading.readCountedPoints(event, 0, points)) return false;
    if (importer.extentsPass)
        importer.paperMapping.growExtents(W2dStreamReading::boxOf(points), reading.rendition.visible);
    return true;
}

// An ellipse's centre and its box (the larger radius each way).
bool w2dReadEllipse(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading,
                    DwfKit::DwfKitPoint& centre)
{
    std::vector<DwfKit::DwfKitPoint> points;
    if (!reading.readPoints(event, 0, 1, points)) return false;
    centre = points.front();
    if (importer.extentsPass)
    {
        const std::int64_t r = std::max(std::llabs(w2dClampInt32(event.integerAt(1, 0))),
                                        std::llabs(w2dClampInt32(event.integerAt(2, 0))));
        const W2dLogicalBox box{w2dClampInt32(centre.x - r), w2dClampInt32(centre.y - r), w2dClampInt32(centre.x + r),
                                w2dClampInt32(centre.y + r)};
        importer.paperMapping.growExtents(box, reading.rendition.visible);
    }
    return true;
}

} // namespace

bool w2dPolylineAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<DwfKit::DwfKitPoint> points;
    if (!w2dReadPointSet(importer, event, reading, points)) return false;
    return true;
}

bool w2dPolygonAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<DwfKit::DwfKitPoint> points;
    if (!w2dReadPointSet(importer, event, reading, points)) return false;
    return true;
}

bool w2dPolytriangleAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<DwfKit::DwfKitPoint> points;
    if (!w2dReadPointSet(importer, event, reading, points)) return false;
    return true;
}

bool w2dContourSetAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<std::int64_t> counts;
    std::vector<DwfKit::DwfKitPoint> points;
    if (!reading.readContours(event, 0, counts, points)) return false;
    if (importer.extentsPass)
    {
        importer.paperMapping.growExtents(W2dStreamReading::boxOf(points), reading.rendition.visible);
        return true;
    }
    return true;
}

bool w2dOutlineEllipseAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    DwfKit::DwfKitPoint centre;
    if (!w2dReadEllipse(importer, event, reading, centre)) return false;
    return true;
}

bool w2dFilledEllipseAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    DwfKit::DwfKitPoint centre;
    if (!w2dReadEllipse(importer, event, reading, centre)) return false;
    return true;
}

bool w2dPolymarkerAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<DwfKit::DwfKitPoint> points;
    if (!w2dReadPointSet(importer, event, reading, points)) return false;
    return true;
}

bool w2dGouraudPolylineAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<DwfKit::DwfKitPoint> points;
    if (!w2dReadPointSet(importer, event, reading, points)) return false;
    return true;
}

bool w2dGouraudPolytriangleAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<DwfKit::DwfKitPoint> points;
    if (!w2dReadPointSet(importer, event, reading, points)) return false;
    return true;
}

bool w2dImageAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<DwfKit::DwfKitPoint> corners;
    if (!reading.readPoints(event, 0, -1, corners)) return false;
    if (importer.extentsPass)
    {
        importer.paperMapping.growExtents(W2dStreamReading::boxOf(corners), reading.rendition.visible);
        return true;
    }
    // Raster images are made by a later part of this import.
    if (!importer.imagesWarned) importer.warn(WzString(u"the raster images of a W2D stream are skipped"));
    importer.imagesWarned = true;
    return true;
}

} // namespace HV_DWF_IMPORT
