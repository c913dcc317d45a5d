#pragma once
// The W3D reader of 3D model sections: every segment becomes a block, placed
// by a reference in its parent's block (a root segment in model space, Y up
// turned to Z up), geometry becomes entities in its segment's block under
// the segment's colour, visibility and accumulated matrix, includes become
// references, cameras and named views become views.

#include <cstddef>
#include <cstdint>

class WzDbEntity;

namespace DwfKit {
class DwfKitSection;
struct W3dKitEvent;
} // namespace DwfKit

namespace HV_DWF_IMPORT {

class DwfImporter;
struct DwfProgress;

// Segments may nest this deep; a deeper one ends the stream.
inline constexpr std::size_t kW3dMaxNesting = 256;

// 0 when the stream was read (a damaged one keeps what it gave, with one
// warning); 3 without a readable "3d streaming graphics" resource; 5 for
// W3D content this importer cannot read.
std::int32_t importW3dSection(DwfImporter& importer, const DwfKit::DwfKitSection* pSection, DwfProgress& progress,
                              std::int32_t sheets);

// Appends the entity to the current segment's block with the segment's
// colour and visibility for the kind; it takes the segment's matrix when
// the segment closes. The caller holds a segment open.
void appendW3dEntity(DwfImporter& importer, WzDbEntity* pEntity, std::uint32_t kind);
// Its two halves, for an entity that takes sub-entities once it is in the
// drawing: the append, then the segment's properties.
void w3dAppendToSegment(DwfImporter& importer, WzDbEntity* pEntity);
void w3dFinishEntity(DwfImporter& importer, WzDbEntity* pEntity, std::uint32_t kind);

// The geometry handlers: false when the event is damaged (the stream ends).
bool w3dGeometryHandler(DwfImporter& importer, const DwfKit::W3dKitEvent& event);

} // namespace HV_DWF_IMPORT
