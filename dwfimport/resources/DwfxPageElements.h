#pragma once
// The fixed-page elements of a DWFx page as the W2D opcode events they act
// as, so that a page is measured, fitted and made like a W2D stream: paths
// become polylines, polygons and contour sets (filled as their brush says),
// paths filled with an image become images, glyph runs become text in the
// page's own fonts, and canvases apply their transforms and clips to what
// they hold. Page units become logical units at 100 a unit, y upward.

#include <cstddef>
#include <memory>

namespace DwfKit {
class DwfKitEventStream;
struct DwfKitResource;
} // namespace DwfKit

namespace HV_DWF_IMPORT {

class Access;
class DwfImporter;

// Logical units per page unit.
constexpr double kXpsLogicalPerUnit = 100.0;
// Canvases nest at most this deep; deeper ones and what they hold are
// skipped.
constexpr std::size_t kXpsMaxCanvasDepth = 64;

// The page's elements as events; what cannot be used is skipped and, when
// `tell`, warned of (once per kind and page).
std::shared_ptr<const DwfKit::DwfKitEventStream> dwfxPageEvents(DwfImporter& importer,
                                                                const DwfKit::DwfKitResource& page,
                                                                const Access& access, bool tell);

} // namespace HV_DWF_IMPORT
