#pragma once
// The conversion settings a render context keeps between conversions, the
// component's 256-entry ACI colour table and the process-wide pen-width table
// that PenWidth edits.

#include <cstdint>
#include <string>
#include <vector>

struct CIMGRenderSettings
{
    int usePlotSize = 0;
    int width = 800;
    int height = 600;
    int imageFormat = 2;
    int zoomType = 0;
    int backgroundIndex = 7;
    std::uint32_t backgroundArgb = 0xFFFFFFFFu;
    // 1: pen widths from line weights; 0 after any PenWidth put: from the table.
    int useLineweights = 1;
    int colorMode = 0;
    std::vector<std::string> excludedLayers;  // 8-bit layer names
    int rotateType = 0;
    int quality = 100;
    int dpiSizing = 0;
    int dpi = 100;
    double heightMm = 68.0;
    double widthMm = 50.0;

    // backgroundIndex and backgroundArgb from the colour table; an index
    // outside 0..255 throws WzError 5 and changes nothing.
    void setBackgroundIndex(int index);

    // Colour table entry as COLORREF (0x00BBGGRR); index taken modulo 256.
    static std::uint32_t colorTableEntry(int index) noexcept;
    // Opaque ARGB of a COLORREF.
    static std::uint32_t argbOf(std::uint32_t colorRef) noexcept
    {
        return 0xFF000000u | (colorRef & 0xFFu) << 16 | (colorRef & 0xFF00u) | (colorRef >> 16 & 0xFFu);
    }

    // The process-wide pen widths of the 256 colour indexes (all 1 at load).
    static constexpr int kPenWidthCount = 256;
    // Widest pen of the table that draws as set; a wider one draws thin.
    static constexpr int kMaxPenWidth = 50;
    // Entry of an index; 0 outside 0..255.
    static std::int32_t penWidth(int index) noexcept;
    // False (nothing changed) outside 0..255.
    static bool setPenWidth(int index, std::int32_t width) noexcept;
};
