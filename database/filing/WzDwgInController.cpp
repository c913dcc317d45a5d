/*
 * Takes bounded data from the controller's current stream and turns it into text, raw blocks,
 * preview images and number values, and maps record type numbers to classes. Text goes through
 * readCheckedBytes and blocks through readBlock; both compare the wanted length with
 * bytesAvailable before they resize an array. The preview address is shared state: readThumbnail
 * stores it and readPreviewSection follows it, so a caller may also set it and call the latter
 * alone. The two preview readers turn a WzError into an empty preview, while the text, block and
 * class functions throw. Arrow block names must be filled in before resolveDimensionBlocks runs.
 */
#include "database/filing/WzDwgInController.h"

#include <algorithm>
#include <string>

#include "database/filing/WzDwgModularNumbers.h"
#include "database/filing/WzLittleEndian.h"
#include "database/filing/helpers/WzDbArrowheadBlocks.h"
#include "database/filing/WzStreamWithCrc.h"
#include "database/objects/WzDbColor.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzDwgModule.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDwgFileController, WzDbFilerController, WzDwgFileController)
WZ_DB_DEFINE_MEMBERS(WzDwgInController, WzDwgFileController, WzDwgInController)

void WzDwgPreview::clear()
{
    m_header.setLogicalLength(0);
    m_bmp.setLogicalLength(0);
    m_wmf.setLogicalLength(0);
    m_png.setLogicalLength(0);
}

bool WzDwgPreview::empty() const noexcept
{
    return m_header.isEmpty() && m_bmp.isEmpty() && m_wmf.isEmpty() && m_png.isEmpty();
}

namespace
{
std::uint64_t bytesLeftIn(WzStreamBuf* pStream)
{
    const std::uint64_t size = pStream->size(), pos = pStream->position();
    // A position at or past the end gives 0; the plain unsigned subtraction would wrap to a huge
    // count.
    return pos < size ? size - pos : 0;
}

std::int32_t readLe32(WzStreamBuf* pStream) { return std::int32_t(wzReadLe32(pStream)); }
} // namespace

std::uint64_t WzDwgFileController::bytesAvailable(WzStreamBuf* pStream) const
{
    // The tighter bound wins: 500 bytes left under a limit of 200 gives 200. The default limit,
    // UINT64_MAX, leaves the stream's own count in force.
    return std::min(bytesLeftIn(pStream), m_dataLimit);
}

void WzDwgFileController::readCheckedBytes(WzUInt8Array& bytes, std::int64_t n)
{
    WzStreamBuf* pStream = stream();
    if (!pStream) throw WzError(eNotApplicable);
    if (n < 0 || std::uint64_t(n) > bytesAvailable(pStream)) throw WzError_DwgObjectImproperlyRead();
    bytes.setLogicalLength(std::uint32_t(n));
    if (n) pStream->readBytes(bytes.asArrayPtr(), std::uint32_t(n));
}

WzString WzDwgFileController::readText16()
{
    WzStreamBuf* pStream = stream();
    if (!pStream) throw WzError(eNotApplicable);
    std::uint8_t b[2];
    pStream->readBytes(b, 2);
    // The two bytes are joined low byte first, then read as signed, so FF FF is -1 and is refused
    // on the next line.
    const std::int16_t count = std::int16_t(std::uint16_t(b[0] | (b[1] << 8)));
    if (count < 0) throw WzError_DwgObjectImproperlyRead();
    if (count == 0) return WzString();
    WzUInt8Array bytes;
    readCheckedBytes(bytes, count);
    int n = count - 1;  // the last byte is the terminating zero
    const char* p = reinterpret_cast<const char*>(bytes.asArrayPtr());
    // The text may end before the counted terminator. With count 4 and bytes 41 42 00 00, n starts
    // at 3 and is cut to 2, which gives "AB".
    for (int i = 0; i < n; ++i)
        if (p[i] == '\0')
        {
            n = i;
            break;
        }
    // Without a database there is no drawing code page to ask for, so the system one is used.
    const WzCodePageId codePage =
        database() ? WzCodePageId(database()->getDWGCODEPAGE()) : WzCodePageId(kCodePageSystem);
    std::u16string wide;
    if (n > 0) WzCharMapper::multiByteToWide(codePage, p, n, wide);
    return WzString(wide.c_str());
}

WzString WzDwgFileController::readText32()
{
    WzStreamBuf* pStream = stream();
    if (!pStream) throw WzError(eNotApplicable);
    const std::int32_t count = readLe32(pStream);
    if (count < 0) throw WzError_DwgObjectImproperlyRead();
    WzUInt8Array bytes;
    readCheckedBytes(bytes, count);
    std::u16string wide;
    if (count > 0)
        WzCharMapper::multiByteToWide(WzCodePageId(kCodePageSystem),
                                      reinterpret_cast<const char*>(bytes.asArrayPtr()), count, wide);
    // Here the count is converted whole, with no terminator taken off; building the string from
    // c_str() ends it at the first zero character.
    return WzString(wide.c_str());
}

// --- reading controller ------------------------------------------------------------

void WzDwgInController::readThumbnail(WzDwgPreview& preview)
{
    // Cleared before anything can fail, so an early return never leaves the images of a previous
    // read.
    preview.clear();
    try
    {
        WzStreamBuf* pStream = stream();
        if (!pStream) return;
        pStream->seek(13, 0);
        m_previewAddress = readLe32(pStream);
    }
    catch (const WzError&)
    {
        // When the seek or read fails, m_previewAddress keeps its former value and the section is
        // not tried.
        return;
    }
    readPreviewSection(preview);
}

void WzDwgInController::readPreviewSection(WzDwgPreview& preview)
{
    preview.clear();
    WzStreamBuf* pStream = stream();
    if (!pStream || m_previewAddress <= 0) return;
    try
    {
        const std::uint64_t fileSize = pStream->size();
        // The address is widened to 64 bits before 16 is added, so one near the 32-bit maximum
        // does not overflow.
        pStream->seek(std::int64_t(m_previewAddress) + 16, 0);
        readLe32(pStream);  // overall size, not used
        const std::uint8_t count = pStream->readByte();
        if (count < 1 || count > 3) return;
        struct Part
        {
            std::uint32_t start = 0, size = 0;
            bool seen = false;
        } parts[4];
        // The index found here also selects the target array below, so both lists must keep the
        // same order: code 6 is found at k = 3, which is m_png.
        const int kCodes[4] = {1, 2, 3, 6};
        for (int i = 0; i < count; ++i)
        {
            const std::uint8_t code = pStream->readByte();
            const std::uint32_t start = std::uint32_t(readLe32(pStream));
            const std::uint32_t size = std::uint32_t(readLe32(pStream));
            int k = 0;
            while (k < 4 && kCodes[k] != code) ++k;
            // An unknown code gives up the whole preview. Nothing has been copied to the targets
            // yet, so it is still empty.
            if (k == 4) return;
            // Of two entries with the same code the first one counts. The check comes after start
            // and size are read, so the stream already stands at the next entry.
            if (parts[k].seen) continue;
            parts[k] = {start, size, true};
        }
        WzUInt8Array* targets[4] = {&preview.m_header, &preview.m_bmp, &preview.m_wmf, &preview.m_png};
        for (int k = 0; k < 4; ++k)
        {
            if (!parts[k].seen || parts[k].size == 0) continue;
            // A part must lie inside the file before anything is allocated.
            if (parts[k].start > fileSize || parts[k].size > fileSize - parts[k].start) throw WzError(eInvalidInput);
            // Parts are fetched only after the whole table is read, because this seek moves the
            // stream away from it.
            pStream->seek(std::int64_t(parts[k].start), 0);
            targets[k]->setLogicalLength(parts[k].size);
            pStream->readBytes(targets[k]->asArrayPtr(), parts[k].size);
        }
    }
    catch (const WzError&)
    {
        // Also drops parts that were read before the failure, so a preview is never half filled by
        // an error.
        preview.clear();
    }
}

// Applies the same bound as readCheckedBytes but raises a different error. The buffer is reused,
// so each successful call replaces the block of the one before.
void WzDwgInController::readBlock(std::int64_t length)
{
    WzStreamBuf* pStream = stream();
    if (!pStream) throw WzError(eNotApplicable);
    if (length < 0 || std::uint64_t(length) > bytesAvailable(pStream)) throw WzError(eInvalidInput);
    m_buffer.setLogicalLength(std::uint32_t(length));
    if (length) pStream->readBytes(m_buffer.asArrayPtr(), std::uint32_t(length));
}

std::uint64_t WzDwgInController::readModularChar(std::uint32_t* pBytesUsed)
{
    // The leading :: is required: inside the class the plain name finds this member, which hides
    // the free function.
    return ::readModularChar(stream(), pBytesUsed);
}

std::int32_t WzDwgInController::readSignedModularChar(std::uint32_t* pBytesUsed)
{
    return ::readSignedModularChar(stream(), pBytesUsed);
}

void WzDwgInController::readSizedValue(WzStreamBuf* pStream, std::uint8_t& code, std::uint64_t& value)
{
    const std::uint8_t n = pStream->readByte();
    code = pStream->readByte();
    // Eight bytes fill the 64-bit value; a ninth would push the first one out. The code byte has
    // already been consumed when this throws.
    if (n > 8) throw WzError(eDwgNeedsRecovery);
    value = 0;
    // The first byte is the most significant: the input 02 05 01 2F gives code 5 and value 0x12F.
    // A count of 0 gives value 0.
    for (std::uint8_t i = 0; i < n; ++i) value = (value << 8) | pStream->readByte();
}

std::uint16_t WzDwgInController::currentCrc() const
{
    // The CRC covers what the stream has taken in so far, so the moment of the call matters.
    const WzStreamWithCrc16* pCrc = dynamic_cast<const WzStreamWithCrc16*>(stream());
    return pCrc ? pCrc->crc() : 0;
}

// Each branch only sets pClass or leaves it null; the single test at the end turns null into the
// error, so a caller never receives a null class.
WzRxClass* WzDwgInController::classForType(int type) const
{
    if (type <= 0) throw WzError(eInvalidInput);
    WzRxClass* pClass = nullptr;
    if (type < int(WzDbDwgClassMap::kSize))
    {
        const WzDbDwgClassMap* pMap = wzDbDwgClassMap();
        if (pMap) pClass = pMap->classForNumber(unsigned(type));
        // An empty entry has no name: no class.
        if (pClass && pClass->className().isEmpty()) pClass = nullptr;
    }
    else if (type == 83)
    {
        int maintenance = 0;
        if (version(&maintenance) == WzDwgVersion::AC1018 && maintenance == 0) pClass = WzDbColor::desc();
    }
    else if (type == WzDbDwgClassMap::kProxyEntityType)
        pClass = wzDbClassDesc(WzDbClass::AcDbProxyEntity);
    else if (type == WzDbDwgClassMap::kProxyObjectType)
        pClass = wzDbClassDesc(WzDbClass::AcDbProxyObject);
    else if (type >= 500)
    {
        if (WzDbDatabase* pDb = database())
        {
            // Type 500 is entry 0 of the drawing's class list and type 503 is entry 3. An entry
            // that is not a WzRxClass leaves pClass null.
            const WzRxObjectPtr pEntry = pDb->drawingClasses().getAtIndex(std::uint32_t(type - 500));
            pClass = dynamic_cast<WzRxClass*>(pEntry.get());
        }
    }
    if (!pClass) throw WzError(eDwgNeedsRecovery);
    return pClass;
}

// Each setter call has its own try, so one refused block does not stop the others. Errors from
// getOrCreateArrowheadBlock arise outside it and reach the caller.
void WzDwgInController::resolveDimensionBlocks(WzDbDatabase* pDb)
{
    if (!pDb) return;
    for (int i = 0; i < 3; ++i)
    {
        const WzString& name = m_dimBlockNames[i];
        if (name.isEmpty() || name == WzString(u".")) continue;
        const WzDbObjectId id = getOrCreateArrowheadBlock(name, pDb);
        if (id.isNull()) continue;
        try
        {
            if (i == 0) pDb->setDIMBLK(id);
            if (i == 1) pDb->setDIMBLK1(id);
            if (i == 2) pDb->setDIMBLK2(id);
        }
        catch (const WzError&)
        {
            // A refused block leaves the variable as read.
        }
    }
}
