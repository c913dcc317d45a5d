// Raster overlays, embedded fonts and DWFx pages of one sheet.

#include "dwfimport/resources/DwfSheetResources.h"

#include <cmath>
#include <memory>

#include "database/raster/WzDbRasterImage.h"
#include "dwfimport/DwfEventReactor.h"
#include "dwfimport/DwfImporter.h"
#include "dwfimport/resources/DwfPackageAccess.h"
#include "dwfimport/resources/DwfxPageElements.h"
#include "dwfimport/toolkit/DwfKitSection.h"
#include "dwfimport/w2d/W2dStreamImport.h"
#include "geometry/base/WzGePoint2d.h"
#include "render/text/truetype/WzTrueTypeMemoryFace.h"
#include "gi/raster/WzRxRasterServices.h"
#include "runtime/objects/WzArray.h"

namespace HV_DWF_IMPORT {
namespace {

// An empty range passes. NaN and both infinities fail, so dwfReadOverlay can test its inputs first
// and its computed spans again later.
bool dwfAllFinite(const double* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(p[i])) return false;
    return true;
}

// A side of an overlay as a whole pixel count for a description of its size.
std::uint32_t dwfOverlaySide(double side)
{
    // The limit is compared before the cast because converting a double beyond the target's range
    // is undefined. A fraction is cut off, so 12.9 gives 12. The caller passes only finite,
    // non-negative sides.
    return side >= double(kRasterMaxSide) ? kRasterMaxSide : static_cast<std::uint32_t>(side);
}

// The placement and size checks come before takeRecord and before the image definition is made, so
// an overlay skipped by them takes no record and leaves nothing in the drawing.
void dwfReadOverlay(DwfImporter& importer, const DwfKit::DwfKitResource& resource)
{
    const auto& e = resource.extents;
    const auto& t = resource.transform;
    if (!dwfAllFinite(e.data(), e.size()) || !dwfAllFinite(t.data(), t.size()))
    {
        importer.warn(WzString(u"a raster overlay of a DWF sheet is skipped: its placement is not finite"));
        return;
    }
    // Absent bytes pass this test and go on to makeEmbeddedImageDef as null.
    if (resource.bytes && resource.bytes->size() > kRasterMaxFileBytes)
    {
        importer.warn(WzString(u"a raster overlay of a DWF sheet is skipped: it exceeds the raster image limits"));
        return;
    }
    // The two corners may come in either order: extents 10, 20, 4, 50 give a width of 6 and a
    // height of 30.
    const double width = std::fabs(e[2] - e[0]);
    const double height = std::fabs(e[3] - e[1]);
    // The stored numbers are the rows: the origin is column 3, the axes
    // columns 0 and 1.
    const WzGePoint3d origin(t[3], t[7], t[11]);
    // An axis column is the direction of one unit and is stretched to the full side: column 0 of
    // (2, 0, 0) with a width of 6 gives u = (12, 0, 0).
    const WzGeVector3d u = WzGeVector3d(t[0], t[4], t[8]) * width;
    const WzGeVector3d v = WzGeVector3d(t[1], t[5], t[9]) * height;
    // Finite inputs can still overflow here, as when a corner at -1e308 is taken from one at
    // 1e308. The derived sides and axes are therefore tested again before they reach the drawing.
    const double spans[] = {width, height, u.x, u.y, u.z, v.x, v.y, v.z};
    if (!dwfAllFinite(spans, 8))
    {
        importer.warn(WzString(u"a raster overlay of a DWF sheet is skipped: its placement is not finite"));
        return;
    }
    if (!importer.takeRecord()) return;
    // The name a saved copy would take: a leaf of the HREF, never a path.
    const std::u16string leaf = dwfImageNameLeaf(resource.href);
    // The definition gets whole pixel counts, while the entity below is placed with the exact
    // width and height held in u and v.
    const W2dEmbeddedImage& image = importer.imageTable.makeEmbeddedImageDef(
        importer.database.get(), resource.bytes, dwfOverlaySide(width), dwfOverlaySide(height),
        importer.props().useStableImageNames, std::u16string(), &leaf);
    if (importer.imageTable.takePixelLimitWarning())
        importer.warn(WzString(u"the images of the DWF import exceed their limit of pixels; the rest show their "
                               u"frames only"));

    WzSmartPtr<WzDbRasterImage> pImage = WzDbRasterImage::createObject();
    importer.entityContext.currentBlock->appendEntity(pImage.get());
    pImage->setImageDefId(image.definitionId);
    pImage->setOrientation(origin, u, v);
    pImage->setDisplayOption(WzDbRasterImage::kShow | WzDbRasterImage::kShowUnAligned, true);
    pImage->setBrightness(50);
    pImage->setContrast(50);
    WzArray<WzGePoint2d> clip;
    // Two opposite corners describe the clip rectangle, from the origin to the unrounded width and
    // height.
    clip.append(WzGePoint2d(0, 0));
    clip.append(WzGePoint2d(width, height));
    pImage->setClipBoundary(clip);
}

// Only ASCII is accepted, compared by range so that no locale plays a part. Separators, colons,
// spaces and accented letters all fail.
bool dwfNameCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' ||
           c == u'.';
}

} // namespace

std::u16string dwfImageNameLeaf(const std::u16string& href)
{
    // Both kinds of slash separate, whichever comes last: "a/b\c.png" gives "c.png". An HREF that
    // ends in a slash leaves an empty leaf, which the next test turns away.
    const std::size_t cut = href.find_last_of(u"\\/");
    const std::u16string leaf = cut == std::u16string::npos ? href : href.substr(cut + 1);
    if (leaf.empty() || leaf.size() > 64 || leaf == u"." || leaf == u"..") return std::u16string();
    // One bad character rejects the whole name instead of being replaced: "my plan.png" gives an
    // empty result because of its space.
    for (char16_t c : leaf)
        if (!dwfNameCharacter(c)) return std::u16string();
    return leaf;
}

void readRasterOverlays(DwfImporter& importer, const DwfKit::DwfKitSection& section)
{
    // The role alone does not decide. A resource of this role that is not an image is passed over
    // without a warning.
    for (const DwfKit::DwfKitResource* pResource : section.resourcesByRole(DwfKit::kRoleRasterOverlay))
        if (pResource->resourceClass == DwfKit::DwfKitResource::kImage) dwfReadOverlay(importer, *pResource);
}

// The same walk serves both passes: extentsPass decides whether the paper is set up and whether
// problems are told. For each page the streams go in a fixed order, first the page elements, then
// the page's own events, then its W2D extension.
std::int32_t readDwfxPages(DwfImporter& importer, const DwfKit::DwfKitSection& section, const char16_t* role,
                           double paperWidth, double paperHeight, bool millimeters, const DwfProgress& /*progress*/,
                           std::int32_t /*sheets*/, bool extentsPass)
{
    // Both flags are state of the shared importer and are not put back on return, so a caller that
    // needs other values must set them itself.
    importer.suppressMetadata = false;
    importer.extentsPass = extentsPass;
    for (const DwfKit::DwfKitResource* pPage : section.resourcesByRole(role))
    {
        if (pPage->resourceClass != DwfKit::DwfKitResource::kGraphic) continue;
        // The W2D stream that extends the page, when a relationship names one
        // the section holds.
        const DwfKit::DwfKitResource* pExtension = nullptr;
        for (const DwfKit::DwfKitRelationship& r : pPage->relationships)
        {
            if (r.type != DwfKit::kRelationW2dExtension) continue;
            // The search does not stop at a hit, so among resources with the same object id the
            // last one is taken. The page itself is excluded, or it would be imported twice.
            for (const DwfKit::DwfKitResource& candidate : section.resources)
                if (candidate.objectId == r.resourceId && &candidate != pPage) pExtension = &candidate;
            // Only the first relationship of this type counts, even when it names nothing in the
            // section.
            break;
        }
        // The parts the page refers to resolve inside the package only; one
        // that does not is left out of the page.
        const Access access(&section, pPage);
        for (const std::u16string& name : pPage->pageReferences)
        {
            const DwfKit::DwfKitResource* pPart = nullptr;
            const std::int32_t code = access.materialize(name, &pPart);
            // The warning belongs to the extents pass alone. Without that test a page that is
            // measured and then made would report each unusable part twice.
            if (code != Access::kFound && extentsPass)
                importer.warn(WzString().format(u"a DWFx page refers to a part it cannot use (code %d): ", code) +
                              WzString(name.c_str(), static_cast<int>(name.size())));
        }
        if (!extentsPass)
        {
            // The paper is set up and fitted before any event of the page is imported, and again
            // for each further page.
            importer.paperMapping.setUpLayoutPaper(paperWidth, paperHeight, millimeters);
            importer.paperMapping.fitToPaper();
        }
        // The page reader reports no progress.
        if (pPage->pageElements)
        {
            // The last argument makes the translator tell its warnings in the extents pass only,
            // in step with the warnings above.
            const std::shared_ptr<const DwfKit::DwfKitEventStream> pElements =
                dwfxPageEvents(importer, *pPage, access, extentsPass);
            // The stream is shared and const, while importing needs one it can change, so a copy
            // is read.
            DwfKit::DwfKitEventStream elements(*pElements);
            importW2dStream(importer, elements);
        }
        std::unique_ptr<DwfKit::DwfKitEventStream> pEvents = pPage->openEvents();
        importW2dStream(importer, *pEvents);
        if (pExtension && pExtension->events)
        {
            std::unique_ptr<DwfKit::DwfKitEventStream> pMore = pExtension->openEvents();
            importW2dStream(importer, *pMore);
        }
    }
    return 0;
}

void loadEmbeddedFonts(DwfImporter& importer, const DwfKit::DwfKitSection& section)
{
    for (const DwfKit::DwfKitResource* pResource : section.resourcesByRole(DwfKit::kRoleFont))
    {
        if (pResource->resourceClass != DwfKit::DwfKitResource::kFont) continue;
        const std::shared_ptr<WzTrueTypeMemoryFace> pFace = dwfEmbeddedFace(importer, pResource->bytes);
        // A logfont name met again takes the later face. When that font fails, the entry is
        // erased, so a face loaded earlier under the same name does not stay behind it.
        if (pFace)
            importer.embeddedFontNames[pResource->logfontName] = std::u16string(
                pFace->typeface().chars(), static_cast<std::size_t>(pFace->typeface().getLength()));
        else
            importer.embeddedFontNames.erase(pResource->logfontName);
    }
}

// Nothing in the bytes changes until the whole key has been read and the length checked, so a
// false result leaves them as they came.
bool dwfxRestoreObfuscatedFont(const std::u16string& href, std::vector<std::uint8_t>& bytes)
{
    const std::size_t cut = href.find_last_of(u"\\/");
    std::u16string leaf = cut == std::u16string::npos ? href : href.substr(cut + 1);
    // Only the last dot cuts, and a name without one is read whole.
    const std::size_t dot = leaf.rfind(u'.');
    if (dot != std::u16string::npos) leaf.resize(dot);
    std::uint8_t key[16];
    std::size_t digits = 0;
    for (char16_t c : leaf)
    {
        if (c == u'{' || c == u'}' || c == u'-') continue;
        int v = -1;
        if (c >= u'0' && c <= u'9') v = c - u'0';
        else if (c >= u'a' && c <= u'f') v = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F') v = c - u'A' + 10;
        // The digit limit also guards the key array: a 33rd digit would write past its 16 bytes.
        if (v < 0 || digits >= 32) return false;
        // Two digits make a byte, the high half first: "3F" stores 0x30 and then completes it to
        // 0x3F.
        if (digits % 2 == 0)
            key[digits / 2] = std::uint8_t(v << 4);
        else
            key[digits / 2] = std::uint8_t(key[digits / 2] | v);
        ++digits;
    }
    if (digits != 32 || bytes.size() < 32) return false;
    // The key runs backwards and repeats: bytes 0 and 16 take key[15], bytes 15 and 31 take
    // key[0]. XOR undoes itself, so a second call on the same bytes would mask them again.
    for (std::size_t i = 0; i < 32; ++i) bytes[i] ^= key[15 - i % 16];
    return true;
}

// Faces are remembered by the address of the part, so the resource must stay where it is while the
// importer uses this map.
std::shared_ptr<WzTrueTypeMemoryFace> dwfxPageFace(DwfImporter& importer, const DwfKit::DwfKitResource& part)
{
    const auto found = importer.pageFontFaces.find(&part);
    // A stored null is returned as well, so a font that failed once is neither tried nor warned of
    // again.
    if (found != importer.pageFontFaces.end()) return found->second;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes = part.bytes;
    const std::u16string& href = part.href;
    const bool obfuscated = href.size() >= 6 && href.compare(href.size() - 6, 6, u".odttf") == 0;
    std::shared_ptr<WzTrueTypeMemoryFace> pFace;
    if (obfuscated && bytes)
    {
        // Restored in memory only: the package's bytes stay as they are.
        auto pRestored = std::make_shared<std::vector<std::uint8_t>>(*bytes);
        // The restored copy is a new vector, which the pointer comparison in dwfEmbeddedFace
        // cannot match with an earlier one. The map in this function is what keeps such a part
        // from being registered for each run of text.
        if (dwfxRestoreObfuscatedFont(href, *pRestored))
            pFace = dwfEmbeddedFace(importer, pRestored);
        else
            importer.warn(WzString(u"an obfuscated font of a DWFx page has no key in its name; its text takes a "
                                   u"substitute font"));
    }
    else
    {
        pFace = dwfEmbeddedFace(importer, bytes);
    }
    importer.pageFontFaces[&part] = pFace;
    return pFace;
}

// Sameness is that of the shared pointer, not of the content: two vectors with equal bytes become
// two faces.
std::shared_ptr<WzTrueTypeMemoryFace> dwfEmbeddedFace(DwfImporter& importer,
                                                      const std::shared_ptr<const std::vector<std::uint8_t>>& bytes)
{
    // The same bytes given again (another sheet, another page) are one face.
    for (const std::shared_ptr<WzTrueTypeMemoryFace>& pFace : importer.embeddedFaces)
        if (bytes && pFace->bytes() == bytes) return pFace;
    WzString why;
    std::shared_ptr<WzTrueTypeMemoryFace> pFace = WzTrueTypeMemoryFace::registerFace(bytes, why);
    if (!pFace)
    {
        importer.warn(WzString(u"an embedded font of a DWF package cannot be read (") + why +
                      WzString(u"); its text takes a substitute font"));
        return nullptr;
    }
    // When the record is refused, the new face is neither listed nor given to the reactor, and the
    // caller gets null just as for an unreadable font.
    if (!importer.takeRecord()) return nullptr;
    // This list serves the lookup above during the import; the reactor's reference below is the
    // one meant to outlast it.
    importer.embeddedFaces.push_back(pFace);
    // The drawing's text needs the face as long as the drawing lives.
    if (DwfEventReactor* pReactor = DwfEventReactor::reactorFor(importer.database.get())) pReactor->keepFace(pFace);
    return pFace;
}

} // namespace HV_DWF_IMPORT
