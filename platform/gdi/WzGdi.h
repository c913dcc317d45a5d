#pragma once
// The GDI objects the raster device creates, selects and deletes, kept as
// records behind handles. This platform has no device contexts: every call
// that draws, clips, blits or plays a metafile answers failure and does
// nothing, while pens, brushes, pattern bitmaps, palettes and DIB sections
// (plain memory) live as records so their bookkeeping runs as written.
// Handles are numbers, never addresses; a handle that is not live is refused.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wz::gdi {

using Handle = std::uintptr_t;  // 0: none
using ColorRef = std::uint32_t; // 0x00BBGGRR

constexpr ColorRef kClrInvalid = 0xFFFFFFFFu;

// Pen styles.
constexpr std::uint32_t kPsSolid = 0;
constexpr std::uint32_t kPsDot = 2;
constexpr std::uint32_t kPsNull = 5;
constexpr std::uint32_t kPsUserStyle = 7;
constexpr std::uint32_t kPsStyleMask = 0xF;
constexpr std::uint32_t kPsEndCapSquare = 0x100;
constexpr std::uint32_t kPsEndCapFlat = 0x200;
constexpr std::uint32_t kPsEndCapMask = 0xF00;
constexpr std::uint32_t kPsJoinBevel = 0x1000;
constexpr std::uint32_t kPsJoinMiter = 0x2000;
constexpr std::uint32_t kPsJoinMask = 0xF000;
constexpr std::uint32_t kPsGeometric = 0x10000;
// Brush styles and hatches.
constexpr std::uint32_t kBsSolid = 0;
constexpr std::uint32_t kBsNull = 1;
constexpr std::uint32_t kBsHatched = 2;
constexpr std::uint32_t kBsPattern = 3;
constexpr std::uint32_t kHsHorizontal = 0;
constexpr std::uint32_t kHsVertical = 1;
constexpr std::uint32_t kHsFDiagonal = 2;
constexpr std::uint32_t kHsBDiagonal = 3;
constexpr std::uint32_t kHsCross = 4;
constexpr std::uint32_t kHsDiagCross = 5;
// Background modes, fill modes, region combination.
constexpr int kTransparent = 1;
constexpr int kOpaque = 2;
constexpr int kAlternate = 1;
constexpr int kWinding = 2;
constexpr int kRgnAnd = 1;
constexpr int kColorWindow = 5;

struct LogBrush
{
    std::uint32_t style = kBsSolid;
    ColorRef color = 0;
    std::uintptr_t hatch = 0;  // hatch style, or the pattern bitmap's handle
};

struct Point
{
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// What a pen was made with, read back by penInfo.
struct PenInfo
{
    bool extended = false;
    std::uint32_t style = 0;
    std::uint32_t width = 0;
    ColorRef color = 0;
    std::uint32_t brushStyle = kBsSolid;
    std::uintptr_t hatch = 0;
    std::vector<std::uint32_t> dashes;
};

enum class ObjectKind : std::uint8_t
{
    kNone,
    kPen,
    kBrush,
    kBitmap,
    kPalette,
    kMetafile,
};

// --- objects --------------------------------------------------------------------------
Handle createPen(std::uint32_t style, std::int32_t width, ColorRef color);
// A geometric pen or a cosmetic one; dashes only with the user style (at most
// 16, as GDI allows). 0 when the arguments are refused.
Handle extCreatePen(std::uint32_t style, std::uint32_t width, const LogBrush& brush, std::uint32_t dashCount,
                    const std::uint32_t* pDashes);
Handle createBrushIndirect(const LogBrush& brush);
// A bitmap of the given size and depth; bits (rows padded to 16 bits) are
// copied when given. 0 for a size or depth GDI refuses.
Handle createBitmap(std::int32_t width, std::int32_t height, std::uint32_t planes, std::uint32_t bitsPerPixel,
                    const void* pBits);
// A logical palette of 1 to 256 entries (0x00BBGGRR); 0 otherwise.
Handle createPalette(const std::uint32_t* pEntries, std::uint32_t count);
// A stock brush of a system colour; stock objects are never deleted.
Handle sysColorBrush(int colorIndex);
// False for a handle that is not live; stock objects answer true and stay.
bool deleteObject(Handle object);
ObjectKind objectKind(Handle object);
bool penInfo(Handle pen, PenInfo& info);
bool brushInfo(Handle brush, LogBrush& info);
// Objects created and not yet deleted, over the whole process.
std::size_t liveObjectCount();

// --- device contexts (none exist here: these answer failure) -------------------------
Handle selectObject(Handle dc, Handle object);
int saveDC(Handle dc);
bool restoreDC(Handle dc, int savedId);
int setBkMode(Handle dc, int mode);
ColorRef setBkColor(Handle dc, ColorRef color);
ColorRef setTextColor(Handle dc, ColorRef color);
int setPolyFillMode(Handle dc, int mode);
int intersectClipRect(Handle dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
bool beginPath(Handle dc);
bool endPath(Handle dc);
bool strokeAndFillPath(Handle dc);
bool selectClipPath(Handle dc, int mode);
bool polyDraw(Handle dc, const Point* pPoints, const std::uint8_t* pTypes, std::int32_t count);
bool polyPolygon(Handle dc, const Point* pPoints, const std::int32_t* pCounts, std::int32_t polygonCount);
bool polyline(Handle dc, const Point* pPoints, std::int32_t count);
bool moveToEx(Handle dc, std::int32_t x, std::int32_t y);
bool lineTo(Handle dc, std::int32_t x, std::int32_t y);
bool fillRect(Handle dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
              Handle brush);
// TECHNOLOGY of GetDeviceCaps: 0 without a context.
int deviceTechnology(Handle dc);
// Metafiles cannot be played here: 0.
Handle setEnhMetaFileBits(std::size_t size, const std::uint8_t* pBytes);
Handle setWinMetaFileBits(std::size_t size, const std::uint8_t* pBytes, Handle referenceDc, std::int32_t mapMode,
                          std::int32_t xExtent, std::int32_t yExtent);
bool playEnhMetaFile(Handle dc, Handle metafile, std::int32_t left, std::int32_t top, std::int32_t right,
                     std::int32_t bottom);

// Vertex and triangle of a gradient fill.
struct TriVertex
{
    std::int32_t x;
    std::int32_t y;
    std::uint16_t red;
    std::uint16_t green;
    std::uint16_t blue;
    std::uint16_t alpha;
};
struct GradientTriangle
{
    std::uint32_t vertex1;
    std::uint32_t vertex2;
    std::uint32_t vertex3;
};
// Present, and failing without a device context.
bool gradientFill(Handle dc, const TriVertex* pVertices, std::uint32_t vertexCount,
                  const GradientTriangle* pTriangles, std::uint32_t triangleCount);

} // namespace wz::gdi
