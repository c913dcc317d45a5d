/*
 * Keeps a parameter block in a memory stream, so the inherited typed reads and writes work on
 * bytes that bytes() can hand back.
 */
#include "database/scene/ave/WzAveMaterialFiler.h"

WzAveMaterialFiler::WzAveMaterialFiler() : WzFlatFiler(newMemoryStream().get()) {}

WzAveMaterialFiler::WzAveMaterialFiler(const std::vector<std::uint8_t>& bytes)
    : WzFlatFiler(newMemoryStream().get())
{
    if (!bytes.empty()) stream()->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
    stream()->rewind();
}

std::vector<std::uint8_t> WzAveMaterialFiler::bytes() const
{
    WzStreamBuf* pStream = stream();
    // The position is put back afterwards, so a call between two reads or writes does not disturb
    // them.
    const std::uint64_t at = pStream->position();
    std::vector<std::uint8_t> out(std::size_t(pStream->size()));
    pStream->rewind();
    if (!out.empty()) pStream->readBytes(out.data(), std::uint32_t(out.size()));
    pStream->seek(std::int64_t(at), kSeekFromStart);
    return out;
}
