/*
 * Keeps pens, brushes, bitmaps and palettes as records in one process-wide table, guarded by a
 * single mutex. A create call checks its arguments, fills a GdiRecord and passes it to
 * addGdiRecord, which stores it under the next number and returns that number as the handle. The
 * query calls look a handle up under the same lock and copy data out, so no caller holds a
 * reference into the table. System colour brushes are made on first request and cached as stock
 * records, which deletion leaves in place and the live count leaves out.
 */
#include "platform/gdi/WzGdi.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace wz::gdi {

namespace {

// One record type serves every kind: kind tells which of the other fields were filled, and the
// rest keep their defaults.
struct GdiRecord
{
    ObjectKind kind = ObjectKind::kNone;
    PenInfo pen;
    LogBrush brush;
    std::vector<std::uint8_t> bits;
    std::vector<std::uint32_t> entries;
    bool stock = false;
};

// Handles start high so that a small integer mistaken for one is refused.
constexpr Handle kFirstGdiHandle = 0x10000;
constexpr std::uint32_t kMaxUserDashes = 16;

// The mutex guards every other field. stockCount must equal the number of records marked stock,
// because liveObjectCount subtracts it from the size of the map.
struct GdiTable
{
    std::mutex mutex;
    std::unordered_map<Handle, GdiRecord> records;
    Handle next = kFirstGdiHandle;
    std::size_t stockCount = 0;
    std::unordered_map<int, Handle> sysBrushes;
};

GdiTable& gdiTable()
{
    static GdiTable* pTable = new GdiTable;  // outlives every static user
    return *pTable;
}

// Takes the table lock itself, so a caller must not already hold it: std::mutex is not recursive.
// Numbers only go up (0x10000, then 0x10001), so a deleted handle is not given to a later object.
Handle addGdiRecord(GdiRecord&& record)
{
    GdiTable& table = gdiTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    const Handle h = table.next++;
    table.records.emplace(h, std::move(record));
    return h;
}

} // namespace

Handle createPen(std::uint32_t style, std::int32_t width, ColorRef color)
{
    GdiRecord r;
    r.kind = ObjectKind::kPen;
    r.pen.style = style;
    // A negative width is stored as 0; a plain cast would turn -1 into 4294967295.
    r.pen.width = width < 0 ? 0u : static_cast<std::uint32_t>(width);
    // The top byte is dropped, so 0xFF123456 is stored as 0x00123456 and a stored colour cannot
    // equal kClrInvalid.
    r.pen.color = color & 0x00FFFFFFu;
    return addGdiRecord(std::move(r));
}

Handle extCreatePen(std::uint32_t style, std::uint32_t width, const LogBrush& brush, std::uint32_t dashCount,
                    const std::uint32_t* pDashes)
{
    const bool userStyle = (style & kPsStyleMask) == kPsUserStyle;
    // The dash count must agree with the style: the user style needs 1 to 16 dashes and an array,
    // any other style needs a count of 0. A solid pen passed two dashes is refused.
    if (userStyle ? (dashCount == 0 || dashCount > kMaxUserDashes || !pDashes) : dashCount != 0)
        return 0;
    // A cosmetic pen is one pixel wide and solid-coloured.
    if (!(style & kPsGeometric) && (width != 1 || brush.style != kBsSolid))
        return 0;
    GdiRecord r;
    r.kind = ObjectKind::kPen;
    r.pen.extended = true;
    r.pen.style = style;
    r.pen.width = width;
    r.pen.color = brush.color & 0x00FFFFFFu;
    r.pen.brushStyle = brush.style;
    r.pen.hatch = brush.hatch;
    if (userStyle)
        r.pen.dashes.assign(pDashes, pDashes + dashCount);
    return addGdiRecord(std::move(r));
}

Handle createBrushIndirect(const LogBrush& brush)
{
    if (brush.style > kBsPattern)
        return 0;
    GdiRecord r;
    r.kind = ObjectKind::kBrush;
    // For a pattern brush only the bitmap's handle is copied. The brush does not own that bitmap,
    // so deleting one leaves the other in the table.
    r.brush = brush;
    r.brush.color &= 0x00FFFFFFu;
    return addGdiRecord(std::move(r));
}

Handle createBitmap(std::int32_t width, std::int32_t height, std::uint32_t planes, std::uint32_t bitsPerPixel,
                    const void* pBits)
{
    constexpr std::int64_t kMaxBitmapBytes = std::int64_t(1) << 28;
    if (width <= 0 || height <= 0 || planes != 1 ||
        (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 &&
         bitsPerPixel != 32))
        return 0;
    // Rounds a row up to whole 16-bit words: 3 pixels of 24 bits are 72 bits, (72 + 15) / 16 = 5
    // words, so 10 bytes with one of padding.
    const std::int64_t rowBytes = ((std::int64_t(width) * bitsPerPixel + 15) / 16) * 2;
    const std::int64_t size = rowBytes * height;
    if (size > kMaxBitmapBytes)
        return 0;
    GdiRecord r;
    r.kind = ObjectKind::kBitmap;
    r.bits.assign(static_cast<std::size_t>(size), 0);
    // Reads the full padded size, so the caller's rows must carry the same padding. Without bits
    // the bitmap stays zeroed.
    if (pBits)
        std::memcpy(r.bits.data(), pBits, r.bits.size());
    return addGdiRecord(std::move(r));
}

Handle createPalette(const std::uint32_t* pEntries, std::uint32_t count)
{
    if (!pEntries || count == 0 || count > 256)
        return 0;
    GdiRecord r;
    r.kind = ObjectKind::kPalette;
    // Entries are kept whole, top byte included, unlike the masked colours of pens and brushes.
    r.entries.assign(pEntries, pEntries + count);
    return addGdiRecord(std::move(r));
}

Handle sysColorBrush(int colorIndex)
{
    if (colorIndex < 0 || colorIndex > 30)
        return 0;
    GdiTable& table = gdiTable();
    // Held from the lookup to the insertion, so two threads asking for the same colour share one
    // brush. This is also why the record is added here by hand: addGdiRecord would lock again.
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.sysBrushes.find(colorIndex);
    if (found != table.sysBrushes.end())
        return found->second;
    GdiRecord r;
    r.kind = ObjectKind::kBrush;
    r.stock = true;
    // Only the window colour gives white; every other index gives black.
    r.brush.color = colorIndex == kColorWindow ? 0x00FFFFFFu : 0;
    const Handle h = table.next++;
    table.records.emplace(h, std::move(r));
    table.sysBrushes.emplace(colorIndex, h);
    ++table.stockCount;
    return h;
}

// A second delete of the same handle answers false, since the record is gone. A stock brush has to
// stay because sysBrushes would otherwise keep handing out a dead handle.
bool deleteObject(Handle object)
{
    GdiTable& table = gdiTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.records.find(object);
    if (found == table.records.end())
        return false;
    if (!found->second.stock)
        table.records.erase(found);
    return true;
}

ObjectKind objectKind(Handle object)
{
    GdiTable& table = gdiTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.records.find(object);
    return found == table.records.end() ? ObjectKind::kNone : found->second.kind;
}

// Writes info only on success. The dashes are copied under the lock, so the result stays valid
// after the pen is deleted.
bool penInfo(Handle pen, PenInfo& info)
{
    GdiTable& table = gdiTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.records.find(pen);
    if (found == table.records.end() || found->second.kind != ObjectKind::kPen)
        return false;
    info = found->second.pen;
    return true;
}

// Accepts stock brushes as well as created ones; info is left as it was when the handle is not a
// brush.
bool brushInfo(Handle brush, LogBrush& info)
{
    GdiTable& table = gdiTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.records.find(brush);
    if (found == table.records.end() || found->second.kind != ObjectKind::kBrush)
        return false;
    info = found->second.brush;
    return true;
}

std::size_t liveObjectCount()
{
    GdiTable& table = gdiTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    // With two pens and one system brush in the table this gives 3 - 1 = 2.
    return table.records.size() - table.stockCount;
}

// No device context exists on this platform: the calls below refuse every
// handle, as GDI refuses a null or foreign one.
Handle selectObject(Handle, Handle) { return 0; }
int saveDC(Handle) { return 0; }
bool restoreDC(Handle, int) { return false; }
int setBkMode(Handle, int) { return 0; }
// Failure cannot be 0 here or in setTextColor, because 0 is black, a valid colour.
ColorRef setBkColor(Handle, ColorRef) { return kClrInvalid; }
ColorRef setTextColor(Handle, ColorRef) { return kClrInvalid; }
int setPolyFillMode(Handle, int) { return 0; }
int intersectClipRect(Handle, std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return 0; }
bool beginPath(Handle) { return false; }
bool endPath(Handle) { return false; }
bool strokeAndFillPath(Handle) { return false; }
bool selectClipPath(Handle, int) { return false; }
bool polyDraw(Handle, const Point*, const std::uint8_t*, std::int32_t) { return false; }
bool polyPolygon(Handle, const Point*, const std::int32_t*, std::int32_t) { return false; }
bool polyline(Handle, const Point*, std::int32_t) { return false; }
bool moveToEx(Handle, std::int32_t, std::int32_t) { return false; }
bool lineTo(Handle, std::int32_t, std::int32_t) { return false; }
bool fillRect(Handle, std::int32_t, std::int32_t, std::int32_t, std::int32_t, Handle) { return false; }
int deviceTechnology(Handle) { return 0; }
Handle setEnhMetaFileBits(std::size_t, const std::uint8_t*) { return 0; }
Handle setWinMetaFileBits(std::size_t, const std::uint8_t*, Handle, std::int32_t, std::int32_t, std::int32_t)
{
    return 0;
}
bool playEnhMetaFile(Handle, Handle, std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return false; }
bool gradientFill(Handle, const TriVertex*, std::uint32_t, const GradientTriangle*, std::uint32_t) { return false; }

} // namespace wz::gdi
