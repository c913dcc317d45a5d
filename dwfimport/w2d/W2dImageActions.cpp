// W2D images: each distinct image (by its identifier) is kept once as a
// raster image definition holding its bytes, and every occurrence places a
// raster image entity over its corners.

#include <vector>

#include "database/raster/WzDbRasterImage.h"
#include "dwfimport/DwfImporter.h"
#include "dwfimport/toolkit/DwfKitEvent.h"
#include "dwfimport/w2d/W2dImageEncoding.h"
#include "dwfimport/w2d/W2dOpcodeActions.h"
#include "dwfimport/w2d/W2dStreamReading.h"
#include "geometry/base/WzGePoint2d.h"
#include "runtime/objects/WzArray.h"

namespace HV_DWF_IMPORT {
namespace {

// Operands after the two corners.
enum W2dImageOperand : std::size_t
{
    // Both corners are read from operand 0, so these start at 1 and run on to 6 for the colour
    // map; their order must stay that of the event's operands.
    kImageColumns = 1,
    kImageRows,
    kImageFormat,
    kImageIdentifier,
    kImageData,
    kImageColorMap,
};

// An operand that is absent or not bytes reads as an empty vector. That vector is static because
// the function returns a reference, which has to outlive the call.
const std::vector<std::uint8_t>& w2dImageBytesAt(const DwfKit::DwfKitEvent& event, std::size_t i)
{
    static const std::vector<std::uint8_t> kNone;
    const DwfKit::DwfKitValue* pValue = event.operandAt(i);
    return pValue && pValue->kind() == DwfKit::DwfKitValue::kBytes ? pValue->asBytes() : kNone;
}

// The definition of the event's image, made on its first occurrence; null
// when the image cannot be kept (warned).
WzDbObjectId w2dImageDefinition(DwfImporter& importer, const DwfKit::DwfKitEvent& event, std::int64_t identifier,
                                std::int64_t columns, std::int64_t rows)
{
    W2dImageTable& table = importer.imageTable;
    const auto found = table.imageDefs.find(identifier);
    // The identifier alone decides: the format, data and size of a later occurrence are not
    // encoded again. The id found may be null, left by an earlier refusal.
    if (found != table.imageDefs.end()) return found->second;
    const std::int64_t format = event.integerAt(kImageFormat, -1);
    const std::vector<std::uint8_t> noMap;
    const std::vector<std::uint8_t>& colorMap =
        event.opcode == DwfKit::DwfOpcode::kImage ? w2dImageBytesAt(event, kImageColorMap) : noMap;
    auto pBytes = std::make_shared<std::vector<std::uint8_t>>();
    const char* why = "";
    // Encoding comes before the definition is made, so a refused image leaves none behind. It also
    // proves columns and rows positive and within the side cap before they are narrowed to 32 bits
    // below.
    if (!w2dEncodeImage(format, w2dImageBytesAt(event, kImageData), columns, rows, colorMap, *pBytes, &why))
    {
        importer.warn(WzString().format(u"a W2D image is skipped: %hs", why));
        // Its later occurrences are not warned of again.
        table.imageDefs[identifier] = WzDbObjectId();
        return WzDbObjectId();
    }
    W2dEmbeddedImage& image =
        table.makeEmbeddedImageDef(importer.database.get(), std::move(pBytes), static_cast<std::uint32_t>(columns),
                                   static_cast<std::uint32_t>(rows), importer.props().useStableImageNames,
                                   w2dImageFormat(format).extension);
    if (table.takePixelLimitWarning())
        importer.warn(WzString(u"the images of the DWF import exceed their limit of pixels; the rest show their "
                               u"frames only"));
    table.imageDefs[identifier] = image.definitionId;
    return image.definitionId;
}

} // namespace

// False is returned only when the corners cannot be read; a skipped image still returns true.
bool w2dImageAction(DwfImporter& importer, const DwfKit::DwfKitEvent& event, W2dStreamReading& reading)
{
    std::vector<DwfKit::DwfKitPoint> corners;
    if (!reading.readPoints(event, 0, 2, corners)) return false;
    // This pass only measures: it leaves before identifiers, definitions or records are touched.
    if (importer.extentsPass)
    {
        importer.paperMapping.growExtents(W2dStreamReading::boxOf(corners), reading.rendition.visible);
        return true;
    }
    // A thumbnail is the sheet's picture of itself, not a part of it.
    if (reading.rendition.blockFormat == DwfKit::kDwfBlockThumbnail) return true;
    const std::int64_t columns = event.integerAt(kImageColumns);
    const std::int64_t rows = event.integerAt(kImageRows);
    std::int64_t identifier = event.integerAt(kImageIdentifier);
    // The lookup goes by identifier, so images that all carry 0 would share the first one's
    // definition; each gets a number from the table instead.
    if (identifier == 0)
        identifier = importer.imageTable.nextAnonymousIdentifier();
    else
        importer.imageTable.claimIdentifier(identifier);
    const WzDbObjectId definitionId = w2dImageDefinition(importer, event, identifier, columns, rows);
    // The null test stands first so that a skipped image never reaches takeRecord.
    if (definitionId.isNull() || !importer.takeRecord()) return true;

    WzSmartPtr<WzDbRasterImage> pImage = WzDbRasterImage::createObject();
    importer.entityContext.applyW2dProperties(pImage.get(), reading.rendition);
    pImage->setImageDefId(definitionId);
    const WzGePoint3d c0 = importer.paperMapping.toPaper(corners[0].x, corners[0].y);
    const WzGePoint3d c1 = importer.paperMapping.toPaper(corners[1].x, corners[1].y);
    // The edges run along the paper axes and keep their sign: corners at (2, 3) and (10, 7) give
    // origin (2, 3) with edges (8, 0, 0) and (0, 4, 0), while swapped corners give origin (10, 7)
    // with edges of -8 and -4.
    pImage->setOrientation(c0, WzGeVector3d(c1.x - c0.x, 0, 0), WzGeVector3d(0, c1.y - c0.y, 0));
    pImage->setDisplayOption(WzDbRasterImage::kShow | WzDbRasterImage::kShowUnAligned, true);
    pImage->setBrightness(50);
    pImage->setContrast(50);
    pImage->setDisplayOption(WzDbRasterImage::kTransparent, w2dImageFormat(event.integerAt(kImageFormat, -1)).transparent);
    WzArray<WzGePoint2d> clip;
    // The clip is in pixels, not paper units: for 640 by 480 it runs from (0, 0) to (640, 480).
    clip.append(WzGePoint2d(0, 0));
    clip.append(WzGePoint2d(double(columns), double(rows)));
    pImage->setClipBoundary(clip);
    return true;
}

} // namespace HV_DWF_IMPORT
