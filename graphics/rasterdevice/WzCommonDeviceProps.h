#pragma once
// The properties of the raster devices as a runtime dictionary: each entry is
// one named property whose value is read and written as a WzRxVariant. The
// entries are fixed: the nine common properties and then those of the
// device's kind; they cannot be renamed or removed. A name the device does
// not have reads as null and cannot be written (WzError 5).

#include <cstdint>
#include <vector>

#include "runtime/objects/WzRxDictionary.h"
#include "runtime/text/WzString.h"

class WzGiContext;

class WzCommonDeviceProps : public WzRxDictionary
{
public:
    // Kinds of device whose property lists differ.
    enum DeviceKind : std::uint8_t
    {
        kCommonOnly,
        kGdiDevice,     // adds "WindowHDC1", "WindowHWND1", "DPI1"
        kBitmapDevice,  // then adds "RasterImage", "BitPerPixel"
    };
    enum OptionBits : std::uint8_t
    {
        kOptMultithread = 0x1,
        kOptForcePartialUpdate = 0x2,
    };

    explicit WzCommonDeviceProps(DeviceKind kind = kGdiDevice);
    ~WzCommonDeviceProps() override;

    // --- the values ----------------------------------------------------------------------
    bool doubleBufferEnabled = true;  // the geometry output's reduced output
    bool drawSelection = false;       // double buffering
    bool drawDragging = false;
    bool blocksCache = false;
    bool dynamicSubEntHlt = false;
    std::uint8_t options = 0;
    std::uint16_t maxRegenThreads = 4;
    WzRxObjectPtr colorConverter;
    std::int64_t windowHdc = 0;   // stored, never used as a handle here
    std::int64_t windowHwnd = 0;  // stored, never used as a handle here
    std::int32_t dpi = 0;         // "DPI1" reads 1 while this is 0 or less
    // Counts writes of "WindowHDC1": the device prepares its target again.
    std::uint32_t windowDcChanges = 0;
    // The bitmap device's: its image (read only: writes are ignored), the
    // depth asked for its next update (only DIB depths are taken, else
    // WzError 5) and the depth it has (0 before the first update).
    WzRxObjectPtr rasterImage;
    std::uint32_t requestedBitsPerPixel = 24;
    std::uint32_t currentBitsPerPixel = 0;

    bool multithreadEnabled() const noexcept { return (options & kOptMultithread) != 0; }
    // Whether regeneration for the context may use threads: "EnableMultithread",
    // else the regeneration bit (0x2) of the multithreading flags of the host
    // services of the context's database; false without either.
    bool multithreadFor(const WzGiContext* pContext) const;
    // "MaxRegenThreads" with "EnableMultithread"; else the host services'
    // regeneration thread count; 1 without context or services.
    std::uint32_t regenThreadCountFor(const WzGiContext* pContext) const;

    // --- the dictionary --------------------------------------------------------------------
    void reserve(std::uint32_t) override {}
    WzRxObjectPtr getAtIndex(std::uint32_t id) const override;
    WzRxObjectPtr getAt(const WzString& key) const override;
    // The value before the write; WzError 5 for an index or name the device
    // does not have, WzError_InvalidVariantType for a value of a type the
    // property does not take (nothing stored).
    WzRxObjectPtr putAtIndex(std::uint32_t id, WzRxObject* pObject) override;
    WzRxObjectPtr putAt(const WzString& key, WzRxObject* pObject, std::uint32_t* pRetId = nullptr) override;
    // WzError 4: the entries are fixed.
    bool setKeyAt(std::uint32_t id, const WzString& key) override;
    WzRxObjectPtr removeAtIndex(std::uint32_t id) override;
    WzRxObjectPtr remove(const WzString& key) override;
    bool hasIndex(std::uint32_t id) const override { return id < numEntries(); }
    bool has(const WzString& key) const override { return indexOf(key) != kNoIndex; }
    std::uint32_t indexOf(const WzString& key) const override;
    WzString keyAt(std::uint32_t id) const override;
    std::uint32_t numEntries() const override;
    WzRxDictionaryIteratorPtr newIterator(int order = kDictBySlot) override;
    bool isCaseSensitive() const override { return true; }

private:
    DeviceKind m_kind;
};
using WzCommonDevicePropsPtr = WzSmartPtr<WzCommonDeviceProps>;

// The pixels of a device-independent bitmap, bottom row first, in plain
// memory, with its colour table.
class GsDIBSection
{
public:
    // Sizes of at most 2^28 pixels are made.
    static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

    // WzError 5 for a size below 1 or past kMaxPixels and for a depth other
    // than 1, 2, 4, 8, 16, 24 or 32. An existing bitmap of the same size and
    // depth is kept with its pixels.
    void create(std::int32_t width, std::int32_t height, std::uint32_t bitsPerPixel);
    void destroyBitmap() noexcept;
    bool hasBitmap() const noexcept { return m_width > 0; }

    std::int32_t width() const noexcept { return m_width; }
    std::int32_t height() const noexcept { return m_height; }
    std::uint32_t bitsPerPixel() const noexcept { return m_bitsPerPixel; }
    // Bytes of a row: whole bytes of its pixels, rounded up to a multiple of 4.
    std::uint32_t scanLineSize() const noexcept;
    std::uint8_t* pixels() noexcept { return m_pixels.data(); }
    const std::uint8_t* pixels() const noexcept { return m_pixels.data(); }
    // count rows from row first (bottom row 0); WzError 5 past the rows.
    void copyScanLines(std::uint8_t* pDestination, std::uint32_t first, std::uint32_t count) const;
    // The colour table from palette entries (0x00BBGGRR with flags in the
    // top byte): blue, green, red, flags per entry; at most 256 entries
    // (WzError 5 past that).
    void setPalette(const std::uint32_t* pEntries, std::uint32_t count);
    const std::vector<std::uint8_t>& colorTable() const noexcept { return m_colorTable; }

private:
    std::vector<std::uint8_t> m_pixels;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::uint32_t m_bitsPerPixel = 0;
    std::vector<std::uint8_t> m_colorTable;
};
