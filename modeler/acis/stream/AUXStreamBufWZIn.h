#pragma once
// The bytes under an ACIS input stream: raw little-endian numbers in binary
// mode, blank-separated text tokens in text mode, read from a byte stream the
// buffer does not own. Blanks are the bytes 0x00 to 0x20 and 0x7F.
//
// The bytes are taken from the byte stream a window at a time; when the
// buffer goes, the byte stream is left right after the last byte used.
//
// Numbers parse with std::from_chars; a text long outside 32 bits, a 64-bit
// integer outside 64 bits and a token longer than its bound fail with
// ABException 2. Non-finite doubles, binary or text, read as 0.0. Reading
// past the end throws the byte stream's WzError 46.

#include <cstddef>
#include <cstdint>
#include <memory>

class WzStreamBuf;

namespace ACIS
{
class AUXStreamBufWZIn
{
public:
    enum Mode : std::int32_t
    {
        kText = 0,
        kBinary = 1,
    };
    // The longest token of a name, keyword or number.
    static constexpr int kMaxToken = 255;

    explicit AUXStreamBufWZIn(WzStreamBuf* pSource);
    ~AUXStreamBufWZIn();
    AUXStreamBufWZIn(const AUXStreamBufWZIn&) = delete;
    AUXStreamBufWZIn& operator=(const AUXStreamBufWZIn&) = delete;

    std::int64_t position();
    void seek(std::int64_t offset, std::int32_t whence);
    // Bytes between the position and the end: every length read from the
    // data is checked against it before anything is allocated.
    std::uint64_t remaining();
    void readBytes(void* pBuffer, std::uint32_t nBytes);
    std::uint8_t readByte()
    {
        if (m_at == m_length) refill();
        return m_window[m_at++];
    }
    // The next byte, left unread.
    std::uint8_t peekByte();

    // The record number before a text record: 1 when no "-" comes (the byte
    // read is to be put back), minus the number after a "-" (the delimiter
    // put back), or the length of a "-" token that is no number.
    std::int32_t readIndexPrefix();
    std::int32_t readLong();
    std::int64_t readInt64();
    double readDouble();
    // Binary mode: two bytes, true; text mode: nothing read, false.
    bool readShort(std::int16_t& value);
    // Blanks skipped, then the token into pBuffer (kMaxToken + 1 bytes) with a
    // terminator; the blank after it is consumed. Answers its length.
    std::int32_t readToken(char* pBuffer);
    // Skips blanks, leaving the first byte that is none unread.
    void skipBlanks();

    std::int32_t mode() const noexcept { return m_mode; }
    std::int32_t setMode(std::int32_t mode) noexcept
    {
        const std::int32_t old = m_mode;
        m_mode = mode;
        return old;
    }

    std::int32_t readTextLong();
    std::int64_t readTextInt64();
    double readTextDouble();
    std::int32_t readBinaryLong();
    std::int64_t readBinaryInt64();
    double readBinaryDouble();

    static bool isBlank(std::uint8_t c) noexcept { return c <= 0x20 || c == 0x7F; }

private:
    static constexpr std::size_t kWindowBytes = 1u << 16;

    // A token of at most nMax characters (one more fails).
    std::int32_t readBoundedToken(char* pBuffer, std::int32_t nMax);
    // The next window of bytes (WzError 46 at the end).
    void refill();

    WzStreamBuf* m_pSource;
    std::int32_t m_mode = kBinary;
    std::uint64_t m_size;        // of the byte stream
    std::uint64_t m_windowStart; // the stream position of the window's first byte
    std::size_t m_at = 0;        // the next byte in the window
    std::size_t m_length = 0;    // the bytes the window holds
    std::unique_ptr<std::uint8_t[]> m_window;
};

// A raw double of a byte stream: 0.0 when its exponent bits are all zero or
// all one.
double readRawDouble(WzStreamBuf* pSource);
// The same rule on eight little-endian bytes.
double rawDoubleFromBytes(const std::uint8_t* pBytes) noexcept;
// The integer at the start of a token as C's atoi takes it (sign, digits,
// the rest ignored, 0 for none), within 32 bits or ABException 2.
std::int32_t parseTextLong(const char* pBegin, const char* pEnd);
std::int64_t parseTextInt64(const char* pBegin, const char* pEnd);
// The double at the start of a token; 0.0 for none and for non-finite values.
double parseTextDouble(const char* pBegin, const char* pEnd);
} // namespace ACIS
