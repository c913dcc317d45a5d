#pragma once
// Loops of image coordinates (y down) turned into the pixels a fill covers,
// as GDI covers them: the integer points are pixel centres, a pixel is
// inside when its centre is (an edge on the left or top of the inside holds
// its pixels, one on the right or bottom does not), and loops are filled
// together in alternate mode, so that shapes sharing an edge meet without a
// gap or an overlap. The library's own path fill adds a ring of a pixel
// around every shape, which small shapes such as glyphs cannot afford.
//
// With dropouts kept, a part of the inside thinner than a pixel across a row
// or a column still gets the pixel nearest its middle there, as a font scan
// converter keeps a small glyph's strokes whole.

#include <cstdint>
#include <vector>

// Pixels x0 to x1 (both in) of image row y.
struct HvPixelSpan
{
    std::int32_t y;
    std::int32_t x0;
    std::int32_t x1;
};

// The pixel box spans may fill: columns left to right, rows top to bottom,
// all bounds in.
struct HvPixelBox
{
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

// Appends the spans of the loops (pCounts[i] points each, x and y in turn in
// pXy) inside the box; loops of fewer than 3 points are passed over. False,
// with nothing appended, when a coordinate is not a number or infinite.
bool hvScanLoops(const double* pXy, const std::uint32_t* pCounts, std::uint32_t loopCount, const HvPixelBox& box,
                 bool keepDropouts, std::vector<HvPixelSpan>& spans);
