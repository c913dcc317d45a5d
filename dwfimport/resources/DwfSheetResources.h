#pragma once
// The resources of a sheet besides its W2D streams: raster images laid over
// the sheet, embedded fonts, and the XPS pages that carry a DWFx sheet's 2D
// graphics. Each works on the importer's state with the sheet's layout current.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class WzTrueTypeMemoryFace;

namespace DwfKit {
class DwfKitSection;
struct DwfKitResource;
} // namespace DwfKit

namespace HV_DWF_IMPORT {

class DwfImporter;
struct DwfProgress;

// Every image resource of the role "raster overlay" becomes a raster image
// over an embedded definition, placed by the resource's transform.
void readRasterOverlays(DwfImporter& importer, const DwfKit::DwfKitSection& section);
// Every font resource of the role "font" serves the W2D text of its logfont
// name through the face it holds.
void loadEmbeddedFonts(DwfImporter& importer, const DwfKit::DwfKitSection& section);
// The face of font bytes of the package for this import's text: registered
// once per bytes, kept for the drawing's life; null (warned) when the bytes
// are no font the TrueType services take.
std::shared_ptr<WzTrueTypeMemoryFace> dwfEmbeddedFace(DwfImporter& importer,
                                                      const std::shared_ptr<const std::vector<std::uint8_t>>& bytes);
// The face of a font part a DWFx page names, once per part: an obfuscated
// font (".odttf") is first restored in memory with the key its part name
// gives. Null (warned once) when it cannot be read.
std::shared_ptr<WzTrueTypeMemoryFace> dwfxPageFace(DwfImporter& importer, const DwfKit::DwfKitResource& part);
// The bytes of an obfuscated font restored: the first 32 bytes taken back
// from the 128-bit key the part's file name spells as hexadecimal digits
// ("{...}" and "-" aside). False when the name spells no key or the bytes
// are fewer than 32.
bool dwfxRestoreObfuscatedFont(const std::u16string& href, std::vector<std::uint8_t>& bytes);
// The pages of one role, measured (extents pass) or made; always 0.
std::int32_t readDwfxPages(DwfImporter& importer, const DwfKit::DwfKitSection& section, const char16_t* role,
                           double paperWidth, double paperHeight, bool millimeters, const DwfProgress& progress,
                           std::int32_t sheets, bool extentsPass);

// The leaf of an HREF that may name a file beside a drawing: the part after
// its last "\" or "/", of letters, digits, "_", "-" and "." only, at most 64
// characters, not "." or ".."; empty when it is none.
std::u16string dwfImageNameLeaf(const std::u16string& href);

} // namespace HV_DWF_IMPORT
