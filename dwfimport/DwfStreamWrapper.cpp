/*
 * Lets the reading library pull from an engine stream, cutting each request to what remains and
 * moving the meter to the percentage reached.
 */
#include "dwfimport/DwfStreamWrapper.h"

#include <cmath>
#include <limits>

#include "dwfimport/DwfProgress.h"

namespace HV_DWF_IMPORT {

std::uint64_t DwfStreamWrapper::available()
{
    if (!m_pStream) return 0;
    const std::uint64_t size = m_pStream->size();
    const std::uint64_t position = m_pStream->position();
    // A position at or past the end gives 0, where the bare subtraction would wrap to a huge
    // count.
    return position < size ? size - position : 0;
}

std::size_t DwfStreamWrapper::read(void* pBuffer, std::size_t nBytes)
{
    std::uint64_t n = available();
    if (n > nBytes) n = nBytes;
    // One read of the stream takes at most 32 bits of count.
    if (n > std::numeric_limits<std::uint32_t>::max()) n = std::numeric_limits<std::uint32_t>::max();
    if (m_pProgress)
    {
        const std::uint64_t length = m_pStream->size();
        if (length > 0)
        {
            // Worked out before readBytes moves the position: at 50 in a 400-byte stream, reading
            // 100 gives 37.5, rounded to 38.
            const double after = double(m_pStream->position() + n);
            m_pProgress->advanceTo(static_cast<std::int64_t>(std::lround(after * 100.0 / double(length))));
        }
    }
    if (n > 0) m_pStream->readBytes(pBuffer, static_cast<std::uint32_t>(n));
    return static_cast<std::size_t>(n);
}

std::uint64_t DwfStreamWrapper::seek(std::int32_t origin, std::int32_t offset)
{
    if (!m_pStream || origin < 0 || origin > 2) return 0;
    return m_pStream->seek(offset, origin);
}

} // namespace HV_DWF_IMPORT
