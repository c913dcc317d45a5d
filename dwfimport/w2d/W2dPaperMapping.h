#pragma once
// The paper of the sheet being read and the mapping of a W2D stream's logical
// coordinates to drawing coordinates: through logicalToPaper when useMatrix
// is set, else ((x + offsetX) * scale, (y + offsetY) * scale, 0).

#include <cstdint>

#include "dwfimport/w2d/W2dLogicalBox.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"

namespace HV_DWF_IMPORT {

class DwfImporter;

class W2dPaperMapping
{
public:
    enum PaperUnits : std::int32_t
    {
        kInches = 0,
        kMillimeters = 1,
        kUnitsNotSet = 2,
    };

    explicit W2dPaperMapping(DwfImporter& importer) : m_importer(importer) {}

    std::int32_t paperUnits = kUnitsNotSet;
    double paperWidth = 0.0;
    double paperHeight = 0.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
    double scale = 1.0;
    W2dLogicalBox viewportBox;
    WzGeMatrix3d packageMatrix;
    WzGeMatrix3d logicalToPaper;
    bool useMatrix = false;
    W2dLogicalBox extents = W2dLogicalBox::empty();

    // The sheet's reset: everything but the paper size and the two matrices.
    void reset() noexcept;
    WzGePoint3d toPaper(std::int32_t x, std::int32_t y) const;
    double scaleToPaper(double length) const noexcept { return length * scale; }

    // The measuring step of a drawable with this logical box: counted when
    // visible and, inside a viewport, wholly inside its box.
    void growExtents(const W2dLogicalBox& box, bool visible) noexcept;
    // The sheet of a stream's plot information; a size that is no positive
    // finite number leaves the paper as it was.
    void setPlotInfo(double width, double height, bool inches) noexcept;

    // The first call after a reset fixes the sheet's paper (a stream's plot
    // information, when it gave one, wins over the arguments). The current
    // layout gets the plot device, the closest media, its rotation, the
    // drawing's MEASUREMENT and limits. A paper that is no positive finite
    // size leaves the layout's settings as they are.
    void setUpLayoutPaper(double width, double height, bool millimeters);
    // Scale and offsets that fit the measured extents on the current
    // layout's paper (5% margin); empty extents, zero spans and a paper
    // without size leave the mapping as it is. No non-finite scale is kept.
    void fitToPaper();

    DwfImporter& importer() const noexcept { return m_importer; }

private:
    DwfImporter& m_importer;
};

} // namespace HV_DWF_IMPORT
