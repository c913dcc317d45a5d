#pragma once
// The flat GDI+ functions the engine draws with, declared here for the
// system's libgdiplus (text is UTF-16, WCHAR = char16_t). Only what the raster
// output uses is declared (WzGdiPlusFunctions.def lists the functions); the
// library is opened on the first call.

#include <cstdint>

extern "C" {

typedef int GpStatus;  // 0 is Ok
typedef float REAL;
typedef std::uint32_t ARGB;
typedef int PixelFormat;
typedef char16_t WCHAR;

enum : GpStatus
{
    WzGdipOk = 0,
    WzGdipGenericError = 1,
    WzGdipInvalidParameter = 2,
    WzGdipOutOfMemory = 3,
};

// Opaque objects of the library; a bitmap is an image.
struct GpGraphics;
struct GpImage;
typedef GpImage GpBitmap;
struct GpPen;
struct GpBrush;
typedef GpBrush GpSolidFill;
struct GpPath;
struct GpRegion;

struct GpPoint
{
    int X;
    int Y;
};
struct GpPointF
{
    REAL X;
    REAL Y;
};
struct GpRect
{
    int X;
    int Y;
    int Width;
    int Height;
};

struct GdiplusStartupInput
{
    std::uint32_t GdiplusVersion;
    void* DebugEventCallback;
    int SuppressBackgroundThread;
    int SuppressExternalCodecs;
};
struct GdiplusStartupOutput
{
    void* NotificationHook;
    void* NotificationUnhook;
};

struct BitmapData
{
    std::uint32_t Width;
    std::uint32_t Height;
    int Stride;
    PixelFormat PixelFormat;
    void* Scan0;
    std::uintptr_t Reserved;
    // libgdiplus writes its own fields after these (palette, properties,
    // resolution, offsets): room for them, so that locking writes nothing
    // past the record.
    alignas(8) std::uint8_t LibraryFields[96];
};

// Class ids of codecs and the parameter categories (GUID layout).
struct WzGdipGuid
{
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

// One image encoder of the list GdipGetImageEncoders fills.
struct ImageCodecInfo
{
    WzGdipGuid Clsid;
    WzGdipGuid FormatID;
    const WCHAR* CodecName;
    const WCHAR* DllName;
    const WCHAR* FormatDescription;
    const WCHAR* FilenameExtension;
    const WCHAR* MimeType;
    std::uint32_t Flags;
    std::uint32_t Version;
    std::uint32_t SigCount;
    std::uint32_t SigSize;
    const std::uint8_t* SigPattern;
    const std::uint8_t* SigMask;
};

struct EncoderParameter
{
    WzGdipGuid Guid;
    std::uint32_t NumberOfValues;
    std::uint32_t Type;
    void* Value;
};

struct EncoderParameters
{
    std::uint32_t Count;
    EncoderParameter Parameter[1];
};

// The EncoderQuality category; its value is one 32-bit integer (type 4).
constexpr WzGdipGuid WzGdipEncoderQuality = {0x1d5be4b5, 0xfa4a, 0x452d, {0x9c, 0xdd, 0x5d, 0xb3, 0x51, 0x05, 0xe7, 0xeb}};
constexpr std::uint32_t WzGdipEncoderParameterValueTypeLong = 4;

constexpr PixelFormat WzGdipPixelFormat32bppARGB = 0x26200A;
constexpr PixelFormat WzGdipPixelFormat32bppPARGB = 0xE200B;
constexpr int WzGdipFillModeAlternate = 0;
constexpr int WzGdipFillModeWinding = 1;
constexpr int WzGdipUnitWorld = 0;
constexpr int WzGdipUnitPixel = 2;
constexpr int WzGdipCombineModeReplace = 0;
constexpr int WzGdipCombineModeIntersect = 1;
constexpr int WzGdipSmoothingModeNone = 3;
constexpr int WzGdipLineCapFlat = 0;
constexpr int WzGdipLineCapSquare = 1;
constexpr int WzGdipLineCapRound = 2;
constexpr int WzGdipLineJoinMiter = 0;
constexpr int WzGdipLineJoinBevel = 1;
constexpr int WzGdipLineJoinRound = 2;
constexpr int WzGdipPixelOffsetModeNone = 3;
constexpr int WzGdipPixelOffsetModeHalf = 4;
constexpr std::uint32_t WzGdipImageLockModeRead = 1;
constexpr std::uint32_t WzGdipImageLockModeWrite = 2;

#define WZ_GDIP_FUNCTION(result, name, parameters, arguments) result name parameters;
#include "platform/gdiplus/WzGdiPlusFunctions.def"
#undef WZ_GDIP_FUNCTION

} // extern "C"
