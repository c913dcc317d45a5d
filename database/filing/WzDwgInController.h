#pragma once
// What every DWG controller shares: the text readers and the section
// locators (WzDwgFileController), and what every reading one adds
// (WzDwgInController): the preview reader, a bounded block reader, the
// modular numbers of the object map, the mapping of object types to classes
// and the arrow blocks named by old headers.

#include <cstdint>

#include "database/filing/WzDbFilerController.h"
#include "database/filing/WzDwgFileSectionsInfo.h"
#include "database/filing/WzDwgPreview.h"
#include "runtime/text/WzString.h"

class WzRxClass;

class WzDwgFileController : public WzDbFilerController, public WzDwgFileSectionsInfo
{
    WZ_RX_DECLARE_MEMBERS(WzDwgFileController)

    // 16-bit count (negative: 83) of bytes ending in a zero; text in the
    // drawing's code page. A count beyond the bytes left throws 83 before
    // anything is allocated.
    virtual WzString readText16();
    // 32-bit byte count (negative: 83), 8-bit text in the default code page.
    virtual WzString readText32();

    // At most this many bytes are read into one block, record or text, even
    // when the stream says more are left: a paged section may declare a size
    // far beyond the pages the file holds (the rest reads as zeros), so paged
    // files bound it by what their bytes can expand to.
    void setDataLimit(std::uint64_t limit) noexcept { m_dataLimit = limit; }
    std::uint64_t dataLimit() const noexcept { return m_dataLimit; }

protected:
    WzDwgFileController() = default;
    // The bytes left in pStream, no more than the data limit.
    std::uint64_t bytesAvailable(WzStreamBuf* pStream) const;
    std::uint64_t m_dataLimit = UINT64_MAX;
    // n bytes of the current stream, checked against the bytes left (83).
    void readCheckedBytes(WzUInt8Array& bytes, std::int64_t n);
};

class WzDwgInController : public WzDwgFileController
{
    WZ_RX_DECLARE_MEMBERS(WzDwgInController)

    // The preview address at byte 13 of the file, then readPreviewSection.
    virtual void readThumbnail(WzDwgPreview& preview);
    // The preview image at the preview address; never fails (anything wrong
    // leaves the preview empty).
    virtual void readPreviewSection(WzDwgPreview& preview);
    // Exactly `length` bytes into the controller's buffer: a negative length
    // or one beyond the bytes left throws 5 "Invalid input".
    void readBlock(std::int64_t length);
    const WzUInt8Array& buffer() const noexcept { return m_buffer; }
    WzUInt8Array& buffer() noexcept { return m_buffer; }
    std::uint64_t readModularChar(std::uint32_t* pBytesUsed = nullptr);
    std::int32_t readSignedModularChar(std::uint32_t* pBytesUsed = nullptr);
    // n bytes as a big-endian value after their count and a code byte.
    void readSizedValue(WzStreamBuf* pStream, std::uint8_t& code, std::uint64_t& value);
    // The running CRC of the current stream when it keeps one, else 0.
    std::uint16_t currentCrc() const;
    // The class of an object type (5 for 0; 169 for 84 to 497, 83 outside a
    // 2004 file of maintenance 0, numbers without class).
    WzRxClass* classForType(int type) const;
    // Sets DIMBLK, DIMBLK1 and DIMBLK2 from the names an R14-or-older header
    // gave: names that are empty or "." are left; a block of that name is
    // looked up, a missing standard arrowhead block made; a name without
    // block is left.
    void resolveDimensionBlocks(WzDbDatabase* pDb);
    WzString* dimensionBlockNames() noexcept { return m_dimBlockNames; }
    std::int32_t previewAddress() const noexcept { return m_previewAddress; }
    void setPreviewAddress(std::int32_t address) noexcept { m_previewAddress = address; }

protected:
    WzDwgInController() = default;

    WzUInt8Array m_buffer;
    WzString m_dimBlockNames[3];
    std::int32_t m_previewAddress = 0;
};
