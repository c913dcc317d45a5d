#pragma once
// Layout pieces the recorder and the reader of recordings share: the stored
// segment of a lightweight polyline and the presence bits of optional arrays.

#include <cstdint>

#include "geometry/base/WzGePoint2d.h"

// One segment of a recorded lightweight polyline: 64 bytes.
struct WzGiRecordedSegment
{
    std::int32_t type = 0;
    std::int32_t reserved = 0;
    WzGePoint2d start;
    WzGePoint2d end;
    double bulge = 0.0;
    double startWidth = 0.0;
    double endWidth = 0.0;
};
static_assert(sizeof(WzGiRecordedSegment) == 64);

namespace WzGiRecordBits
{
// Edge data block.
constexpr std::uint16_t kEdgeColors = 0x1, kEdgeTrueColors = 0x2, kEdgeLayers = 0x4, kEdgeLinetypes = 0x8,
                        kEdgeMarkers = 0x10, kEdgeVisibility = 0x20;
// Face data block.
constexpr std::uint16_t kFaceColors = 0x1, kFaceTrueColors = 0x2, kFaceLayers = 0x4, kFaceMarkers = 0x8,
                        kFaceNormals = 0x10, kFaceVisibility = 0x20, kFaceMaterials = 0x40, kFaceMappers = 0x80,
                        kFaceTransparency = 0x100;
// Vertex data block.
constexpr std::uint16_t kVertexNormals = 0x1, kVertexTrueColors = 0x2, kVertexMappingCoords = 0x4;
// Polyline (kind 5), polygon (kind 7, a byte), text box (kind 10) and elliptical arc (kind 14) masks.
constexpr std::uint16_t kPolyNormal = 0x1, kPolyExtrusion = 0x2, kPolyMarker = 0x4;
constexpr std::uint16_t kTextExtrusion = 0x1, kTextExtentsBox = 0x2;
constexpr std::uint16_t kEllipExtrusion = 0x1, kEllipEndPoints = 0x2;
// Polypoint (kind 36).
constexpr std::uint32_t kPointColors = 0x1, kPointTransparency = 0x2, kPointNormals = 0x4, kPointExtrusions = 0x8,
                        kPointMarkers = 0x10;
}  // namespace WzGiRecordBits
