/*
 * Supplies bytes and numbers to the ACIS reader from a window of 64 KB over a byte stream. The
 * small reads go through readByte and readBytes, which refill the window when it is used up; long
 * runs bypass it. The current position is m_windowStart + m_at, and the byte stream itself stands
 * at the end of the window, so whatever moves one must keep the other in step. Text tokens are cut
 * out first and then parsed by the free functions, while binary numbers are assembled byte by
 * byte.
 */
#include "modeler/acis/stream/AUXStreamBufWZIn.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "modeler/acis/ABException.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

namespace ACIS
{
namespace
{
constexpr std::int32_t kMaxLongToken = 29;   // characters of a text integer
constexpr std::int32_t kMaxDoubleToken = 59; // characters of a text double

// Sign and digits at the start of a token, as C's conversions take them.
template <class T>
T parseLeadingInteger(const char* p, const char* pEnd)
{
    while (p < pEnd && AUXStreamBufWZIn::isBlank(static_cast<std::uint8_t>(*p))) ++p;
    bool negative = false;
    // The sign is taken by hand because std::from_chars refuses a leading plus.
    if (p < pEnd && (*p == '+' || *p == '-'))
    {
        negative = *p == '-';
        ++p;
    }
    const char* pDigits = p;
    while (p < pEnd && *p >= '0' && *p <= '9') ++p;
    if (p == pDigits) return 0;
    // Parsed with the sign so that the most negative value fits.
    char text[kMaxLongToken + 2];
    // Only the digits count against the bound, which leaves room for the minus sign in text.
    const std::size_t n = static_cast<std::size_t>(p - pDigits);
    if (n > kMaxLongToken) throw ABException(kAbBadToken);
    text[0] = '-';
    std::memcpy(text + 1, pDigits, n);
    T value = 0;
    // A positive number skips the stored minus. For 32 bits, "-2147483648" therefore parses, while
    // "2147483648" is out of range and throws.
    const char* pFirst = negative ? text : text + 1;
    const auto result = std::from_chars(pFirst, text + 1 + n, value);
    if (result.ec != std::errc()) throw ABException(kAbBadToken);
    return value;
}
} // namespace

std::int32_t parseTextLong(const char* pBegin, const char* pEnd)
{
    return parseLeadingInteger<std::int32_t>(pBegin, pEnd);
}

std::int64_t parseTextInt64(const char* pBegin, const char* pEnd)
{
    return parseLeadingInteger<std::int64_t>(pBegin, pEnd);
}

double parseTextDouble(const char* p, const char* pEnd)
{
    while (p < pEnd && AUXStreamBufWZIn::isBlank(static_cast<std::uint8_t>(*p))) ++p;
    if (p < pEnd && *p == '+') ++p;
    double value = 0.0;
    const auto result = std::from_chars(p, pEnd, value);
    // Text that is no number, such as "abc", and a value out of range, such as "1e999", give 0.0
    // without an error. Trailing characters are ignored, so "1.5x" gives 1.5.
    if (result.ec != std::errc() || !std::isfinite(value)) return 0.0;
    return value;
}

double rawDoubleFromBytes(const std::uint8_t* pBytes) noexcept
{
    std::uint64_t bits = 0;
    // The last byte is the most significant, so it is shifted in first, whatever the byte order of
    // the machine.
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | pBytes[i];
    const std::uint64_t exponent = (bits >> 52) & 0x7FF;
    // Subnormals and non-finite values read as zero; a zero keeps its sign
    // (ellipse axes store -0.0, and writing the model again must give it back).
    if (exponent == 0) return (bits >> 63) != 0 ? -0.0 : 0.0;
    if (exponent == 0x7FF) return 0.0;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double readRawDouble(WzStreamBuf* pSource)
{
    std::uint8_t bytes[8];
    pSource->readBytes(bytes, 8);
    return rawDoubleFromBytes(bytes);
}

// Reading starts where the byte stream stands. The size is taken once, so bytes appended later are
// not seen.
AUXStreamBufWZIn::AUXStreamBufWZIn(WzStreamBuf* pSource)
    : m_pSource(pSource), m_size(pSource->size()), m_windowStart(pSource->position())
{
}

AUXStreamBufWZIn::~AUXStreamBufWZIn()
{
    try
    {
        // The window has usually read ahead, so the stream is moved back to the first unused byte.
        // Errors are caught because an exception leaving a destructor ends the program.
        m_pSource->seek(static_cast<std::int64_t>(m_windowStart + m_at), kSeekFromStart);
    }
    catch (const WzError&)
    {
        // The position lies within the stream, which a seek does not refuse.
    }
}

void AUXStreamBufWZIn::refill()
{
    // Valid only when the window is used up, since the next one is taken to start right after it.
    // The fields are updated before the end test, so position() stays correct when that throws.
    m_windowStart += m_length;
    m_at = m_length = 0;
    const std::uint64_t left = m_windowStart < m_size ? m_size - m_windowStart : 0;
    if (left == 0) throw WzError(eUnexpectedEndOfFile);
    // Bytes past the length read into it are never looked at: the window is
    // not cleared first.
    if (!m_window) m_window = std::make_unique_for_overwrite<std::uint8_t[]>(kWindowBytes);
    const std::size_t n = static_cast<std::size_t>(left < kWindowBytes ? left : kWindowBytes);
    m_pSource->readBytes(m_window.get(), static_cast<std::uint32_t>(n));
    m_length = n;
}

std::int64_t AUXStreamBufWZIn::position()
{
    return static_cast<std::int64_t>(m_windowStart + m_at);
}

void AUXStreamBufWZIn::seek(std::int64_t offset, std::int32_t whence)
{
    const std::int64_t base = whence == kSeekFromStart     ? 0
                              : whence == kSeekFromCurrent ? position()
                                                           : static_cast<std::int64_t>(m_size);
    const std::int64_t target = base + offset;
    if (target < 0 || static_cast<std::uint64_t>(target) > m_size) throw WzError(eUnexpectedEndOfFile);
    const std::uint64_t at = static_cast<std::uint64_t>(target);
    // The end of the window counts as inside: m_at then equals m_length and the next read refills,
    // with the stream already in the right place.
    if (at >= m_windowStart && at <= m_windowStart + m_length)
    {
        m_at = static_cast<std::size_t>(at - m_windowStart);
        return;
    }
    // The window is emptied along with the move, because refill reads from wherever the stream
    // stands.
    m_pSource->seek(target, kSeekFromStart);
    m_windowStart = at;
    m_at = m_length = 0;
}

std::uint64_t AUXStreamBufWZIn::remaining()
{
    const std::uint64_t at = m_windowStart + m_at;
    return at < m_size ? m_size - at : 0;
}

void AUXStreamBufWZIn::readBytes(void* pBuffer, std::uint32_t nBytes)
{
    // Tested before anything is copied, so a request past the end consumes nothing.
    if (nBytes > remaining()) throw WzError(eUnexpectedEndOfFile);
    auto* pOut = static_cast<std::uint8_t*>(pBuffer);
    // With 10 bytes left in the window, a request for 100 copies 10, refills and copies 90. A
    // request for 70000 copies 10 and reads the other 69990 directly.
    const std::size_t inWindow = m_length - m_at < nBytes ? m_length - m_at : nBytes;
    if (inWindow) std::memcpy(pOut, m_window.get() + m_at, inWindow);
    m_at += inWindow;
    const std::size_t rest = nBytes - inWindow;
    if (rest == 0) return;
    if (rest < kWindowBytes)
    {
        refill();
        std::memcpy(pOut + inWindow, m_window.get(), rest);
        m_at = rest;
        return;
    }
    // Long runs go straight from the stream, which stands after the window.
    m_pSource->readBytes(pOut + inWindow, static_cast<std::uint32_t>(rest));
    // The new window starts after the old one and the bytes read past it, which is where the
    // stream now stands.
    m_windowStart += m_length + rest;
    m_at = m_length = 0;
}

std::uint8_t AUXStreamBufWZIn::peekByte()
{
    const std::uint8_t c = readByte();
    // Stepping back stays within the window, since readByte has just advanced m_at, even after a
    // refill.
    --m_at;
    return c;
}

void AUXStreamBufWZIn::skipBlanks()
{
    while (isBlank(peekByte())) ++m_at;
}

std::int32_t AUXStreamBufWZIn::readBoundedToken(char* pBuffer, std::int32_t nMax)
{
    std::uint8_t c = readByte();
    while (isBlank(c)) c = readByte();
    std::int32_t n = 0;
    for (;;)
    {
        // Tested before storing, so the buffer needs nMax + 1 bytes to leave room for the
        // terminator.
        if (n == nMax) throw ABException(kAbBadToken);
        pBuffer[n++] = static_cast<char>(c);
        // The token may end the data.
        if (remaining() == 0) break;
        c = readByte();
        if (isBlank(c)) break;
    }
    pBuffer[n] = 0;
    return n;
}

std::int32_t AUXStreamBufWZIn::readToken(char* pBuffer)
{
    return readBoundedToken(pBuffer, kMaxToken);
}

// "-12 " gives -12 and "-0 " gives 0. "-abc " is no number and gives its length without the minus,
// 3.
std::int32_t AUXStreamBufWZIn::readIndexPrefix()
{
    std::uint8_t c = readByte();
    while (isBlank(c)) c = readByte();
    if (c != '-') return 1;
    char text[kMaxLongToken + 1];
    std::int32_t n = 0;
    while (remaining() > 0)
    {
        c = readByte();
        if (isBlank(c))
        {
            // The blank is put back so that the caller still finds the delimiter.
            seek(-1, kSeekFromCurrent);
            break;
        }
        if (n == kMaxLongToken) throw ABException(kAbBadToken);
        text[n++] = static_cast<char>(c);
    }
    if (n == 0) throw ABException(kAbBadToken);
    std::int32_t value = 0;
    const auto result = std::from_chars(text, text + n, value);
    // The whole token must be a number. "--5" leaves "-5", which parses but is negative, so the
    // answer is the length 2.
    if (result.ec == std::errc() && result.ptr == text + n && value >= 0) return -value;
    if (result.ec == std::errc::result_out_of_range) throw ABException(kAbBadToken);
    return n;
}

std::int32_t AUXStreamBufWZIn::readTextLong()
{
    char text[kMaxLongToken + 1];
    const std::int32_t n = readBoundedToken(text, kMaxLongToken);
    return parseTextLong(text, text + n);
}

std::int64_t AUXStreamBufWZIn::readTextInt64()
{
    char text[kMaxLongToken + 1];
    const std::int32_t n = readBoundedToken(text, kMaxLongToken);
    return parseTextInt64(text, text + n);
}

double AUXStreamBufWZIn::readTextDouble()
{
    char text[kMaxDoubleToken + 1];
    const std::int32_t n = readBoundedToken(text, kMaxDoubleToken);
    return parseTextDouble(text, text + n);
}

std::int32_t AUXStreamBufWZIn::readBinaryLong()
{
    std::uint8_t b[4];
    readBytes(b, 4);
    // Widened to unsigned before shifting, so a set top bit is no signed overflow: FE FF FF FF
    // gives -2.
    return static_cast<std::int32_t>(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                                     std::uint32_t(b[3]) << 24);
}

std::int64_t AUXStreamBufWZIn::readBinaryInt64()
{
    std::uint8_t b[8];
    readBytes(b, 8);
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | b[i];
    return static_cast<std::int64_t>(bits);
}

double AUXStreamBufWZIn::readBinaryDouble()
{
    std::uint8_t b[8];
    readBytes(b, 8);
    return rawDoubleFromBytes(b);
}

std::int32_t AUXStreamBufWZIn::readLong()
{
    // Any mode other than kText reads as binary.
    return m_mode == kText ? readTextLong() : readBinaryLong();
}

std::int64_t AUXStreamBufWZIn::readInt64()
{
    return m_mode == kText ? readTextInt64() : readBinaryInt64();
}

double AUXStreamBufWZIn::readDouble()
{
    return m_mode == kText ? readTextDouble() : readBinaryDouble();
}

bool AUXStreamBufWZIn::readShort(std::int16_t& value)
{
    // On false the value is untouched and the caller has to read the number another way.
    if (m_mode == kText) return false;
    std::uint8_t b[2];
    readBytes(b, 2);
    value = static_cast<std::int16_t>(std::uint16_t(b[0]) | std::uint16_t(b[1]) << 8);
    return true;
}
} // namespace ACIS
