#pragma once
// One element of a DWFx page's fixed-page markup as the page reader hands it
// over, in document order: a canvas opening (its transform and clip apply
// to everything up to its closing), a canvas closing, a path (its geometry
// in the abbreviated path markup, filled and/or stroked, or filled with an
// image) or a glyph run (its text at an origin, in a font part of the
// package). Lengths are page units (1/96 inch), y downward.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace DwfKit {

struct XpsKitElement
{
    enum Kind : std::uint8_t
    {
        kCanvasStart,
        kCanvasEnd,
        kPath,
        kGlyphs,
    };

    Kind kind = kPath;
    // RenderTransform: m11, m12, m21, m22, offset x, offset y.
    std::array<double, 6> transform{1, 0, 0, 1, 0, 0};
    // Clip geometry in path markup (empty: none).
    std::u16string clip;

    // Path: its Data, fill and stroke colours (0xAARRGGBB) and the stroke's
    // thickness. A glyph run's fill colours its text.
    std::u16string data;
    std::optional<std::uint32_t> fill;
    std::optional<std::uint32_t> stroke;
    double strokeThickness = 1.0;
    // An image brush filling the path: the image part as written in the
    // page, its pixel size.
    std::u16string imageSource;
    std::int64_t imageColumns = 0;
    std::int64_t imageRows = 0;

    // Glyph run: its text, origin and em size, and the font part as written
    // in the page.
    std::u16string unicodeString;
    double originX = 0.0;
    double originY = 0.0;
    double fontRenderingEmSize = 0.0;
    std::u16string fontUri;
};

} // namespace DwfKit
