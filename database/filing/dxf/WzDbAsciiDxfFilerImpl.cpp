// ASCII DXF: a code line, then a value line, per group. Lines are cut from
// blocks of the stream into two reused buffers; codes and numbers are parsed
// in place and text is converted only when a caller reads it.

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>
#include "runtime/versions/WzDwgVersion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define WZ_DXF_AVX2 1
#endif

#include "database/filing/WzDbFilerController.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeScale3d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/text/WzCharMapper.h"

WZ_RX_DEFINE_MEMBERS(WzDbAsciiDxfFilerImpl, WzDbCommonDxfFilerImpl)

namespace
{
// A code line longer than this goes on as the next line.
constexpr std::size_t kAsciiCodeLineLimit = 256;
constexpr double kAsciiDegreesPerRadian = 180.0 / 3.14159265358979323846;
// Bytes per binary-chunk line.
constexpr std::uint32_t kAsciiChunkBytesPerLine = 127;
// The last group code the format has.
constexpr int kLastDxfGroupCode = 1071;

bool isDxfBlank(char c) { return c == ' ' || (c >= 9 && c <= 13); }

int asciiHexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Byte values of every pair of characters read as two hex digits, the first
// character in the low byte of the index; 0x100 marks a pair that is no byte.
const std::uint16_t* hexPairTable()
{
    static const std::vector<std::uint16_t> table = [] {
        // Every pair is no byte but the 22 x 22 pairs of digits (made so at
        // the first read: a loop over all pairs would cost that read more
        // than its own hex lines).
        std::vector<std::uint16_t> t(std::size_t(1) << 16, std::uint16_t(0x100));
        static constexpr char kDigits[] = "0123456789ABCDEFabcdef";
        for (const char first : std::string_view(kDigits))
            for (const char second : std::string_view(kDigits))
                t[std::size_t(static_cast<unsigned char>(first) | static_cast<unsigned char>(second) << 8)] =
                    std::uint16_t(asciiHexDigit(first) << 4 | asciiHexDigit(second));
        return t;
    }();
    return table.data();
}

bool isDxfAngleCode(int code) { return dxfValueTypeOfGroupCode(code) == 8; }

#if defined(__SSE2__)
// Bits of the sixteen bytes at p that are LF or CR.
std::uint32_t dxfLineEndMask16(const unsigned char* p)
{
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(c, _mm_set1_epi8('\r')));
    return std::uint32_t(_mm_movemask_epi8(ends));
}
#endif

#if defined(WZ_DXF_AVX2)
// Whether the processor runs the 32-byte steps below.
bool dxfHasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The first LF or CR of p[i, scan) 32 bytes at a time, when scan is 32 or
// more and the bytes before i hold none (the last step looks at the 32 bytes
// that end the scan); scan when none.
[[gnu::target("avx2")]] std::size_t dxfLineEndAvx2(const unsigned char* p, std::size_t i, std::size_t scan)
{
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    for (bool last = false;; i += 32)
    {
        if (i + 32 > scan)
        {
            // Bytes before i hold no line end: the first mark is in the rest.
            if (i >= scan) return scan;
            i = scan - 32;
            last = true;
        }
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const std::uint32_t m =
            std::uint32_t(_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(c, lf), _mm256_cmpeq_epi8(c, cr))));
        if (m) return i + std::size_t(std::countr_zero(m));
        if (last) return scan;
    }
}

// Hex digits 32 at a time, `blocks` times, into 16 bytes each: each byte's
// digit value, a mark where a byte is no digit, then pairs joined by one
// multiply-add. True when some byte was no digit.
[[gnu::target("avx2")]] bool decodeDxfHexBlocksAvx2(const char* p, std::size_t blocks, std::uint8_t* out)
{
    __m256i bad = _mm256_setzero_si256();
    for (std::size_t b = 0; b < blocks; ++b, p += 32, out += 16)
    {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i digit = _mm256_sub_epi8(c, _mm256_set1_epi8('0'));
        const __m256i letter = _mm256_sub_epi8(_mm256_or_si256(c, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
        const __m256i isDigit = _mm256_cmpeq_epi8(_mm256_min_epu8(digit, _mm256_set1_epi8(9)), digit);
        const __m256i isLetter = _mm256_cmpeq_epi8(_mm256_min_epu8(letter, _mm256_set1_epi8(5)), letter);
        bad = _mm256_or_si256(bad, _mm256_andnot_si256(_mm256_or_si256(isDigit, isLetter), _mm256_set1_epi8(-1)));
        const __m256i value = _mm256_or_si256(_mm256_and_si256(isDigit, digit),
                                              _mm256_and_si256(isLetter, _mm256_add_epi8(letter, _mm256_set1_epi8(10))));
        // First digit of a pair times 16 plus the second, as 16-bit lanes.
        const __m256i joined = _mm256_maddubs_epi16(value, _mm256_set1_epi16(0x0110));
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(joined, joined), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
    }
    return !_mm256_testz_si256(bad, bad);
}
#endif

// Appends value right-aligned in width characters (printf "%*d").
template <class T>
void appendDxfNumber(std::string& out, T value, int width)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof(buf), value);
    const int n = int(r.ptr - buf);
    if (n < width) out.append(std::size_t(width - n), ' ');
    out.append(buf, std::size_t(n));
}

void appendDxfHex(std::string& out, std::uint64_t value)
{
    char buf[17];
    const auto r = std::to_chars(buf, buf + sizeof(buf), value, 16);
    for (char* p = buf; p < r.ptr; ++p) out += char(*p >= 'a' ? *p - 'a' + 'A' : *p);
}

// Trailing zeros of a fraction go, down to one digit after the point.
void trimDxfFraction(char* begin, char*& end)
{
    char* point = static_cast<char*>(std::memchr(begin, '.', std::size_t(end - begin)));
    if (!point) return;
    while (end > point + 2 && end[-1] == '0') --end;
    if (end == point + 1) *end++ = '0';
}
} // namespace

WzDbAsciiDxfFilerImpl::WzDbAsciiDxfFilerImpl()
{
    m_codeLine.reserve(kAsciiCodeLineLimit);
    m_valueLine.reserve(1024);
}

// --- reading groups -------------------------------------------------------------------

std::size_t WzDbAsciiDxfFilerImpl::lineEndIn(const unsigned char* p, std::size_t scan)
{
    // Most lines are short: their first 32 bytes are looked at eight at a
    // time (a word holding LF or CR gives the place of the first one); longer
    // lines (hexadecimal data) go on through two vectorised searches.
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= scan && i < 32; i += 16)
        if (const std::uint32_t marks = dxfLineEndMask16(p + i)) return i + std::size_t(std::countr_zero(marks));
#endif
    if constexpr (std::endian::native == std::endian::little)
    {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHighs = 0x8080808080808080ull;
        for (; i + 8 <= scan && i < 32; i += 8)
        {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            const std::uint64_t lf = word ^ (kOnes * '\n');
            const std::uint64_t cr = word ^ (kOnes * '\r');
            // A zero byte of lf or cr sets its high bit here; a false mark can
            // only follow a true one, so the lowest mark is exact.
            const std::uint64_t marks = (((lf - kOnes) & ~lf) | ((cr - kOnes) & ~cr)) & kHighs;
            if (marks) return i + std::size_t(std::countr_zero(marks) >> 3);
        }
    }
    if (scan - i <= 8)
    {
        for (; i < scan; ++i)
            if (p[i] == '\n' || p[i] == '\r') return i;
        return scan;
    }
#if defined(WZ_DXF_AVX2)
    if (scan >= 32 && dxfHasAvx2()) return dxfLineEndAvx2(p, i, scan);
#endif
    std::size_t end = scan;
    if (const void* lf = std::memchr(p + i, '\n', scan - i)) end = std::size_t(static_cast<const unsigned char*>(lf) - p);
    if (const void* cr = std::memchr(p + i, '\r', end - i)) end = std::size_t(static_cast<const unsigned char*>(cr) - p);
    return end;
}

std::string_view WzDbAsciiDxfFilerImpl::readLine(std::string& spill, std::size_t limit)
{
    if (atInputEnd()) fail(eUnexpectedEndOfFile, m_lineCount + 1);
    {
        // Most lines end inside the block, with the byte after their end
        // there too: they are handed out in place, without a copy.
        const unsigned char* p = m_data + m_pos;
        const std::size_t avail = m_len - m_pos;
        const std::size_t scan = limit ? std::min(avail, limit) : avail;
        const std::size_t i = lineEndIn(p, scan);
        if (i < scan && i + 1 < avail)
        {
            m_pos += i;
            const int end = m_data[m_pos++];
            const int next = m_data[m_pos];
            if ((next == '\r' || next == '\n') && next != end) ++m_pos;
            return std::string_view(reinterpret_cast<const char*>(p), i);
        }
    }
    spill.clear();
    for (;;)
    {
        if (m_pos >= m_len && !fill()) return spill;  // a last line without line end
        const unsigned char* p = m_data + m_pos;
        const std::size_t avail = m_len - m_pos;
        const std::size_t scan = limit ? std::min(avail, limit - spill.size()) : avail;
        const std::size_t i = lineEndIn(p, scan);
        spill.append(reinterpret_cast<const char*>(p), i);
        m_pos += i;
        if (i < scan)
        {
            // CR LF and LF CR end one line; CR CR and LF LF end two.
            const int end = m_data[m_pos++];
            const int next = peekByte();
            if ((next == '\r' || next == '\n') && next != end) ++m_pos;
            return spill;
        }
        if (limit && spill.size() >= limit) return spill;
    }
}

inline bool WzDbAsciiDxfFilerImpl::readPlainGroupInBlock()
{
    const unsigned char* const base = m_data;
    const unsigned char* const end = base + m_len;
    const unsigned char* q = base + m_pos;
    int code = 0;
#if defined(__SSE2__)
    if (end - q > 32)
    {
        // Both lines of most groups lie in the next 32 bytes: one look at
        // them finds every line end.
        const std::uint32_t ends = dxfLineEndMask16(q) | dxfLineEndMask16(q + 16) << 16;
        if (ends == 0) return false;
        const unsigned codeLength = unsigned(std::countr_zero(ends));
        if (codeLength == 3)
        {
            // The usual code line: three places, right-aligned with blanks.
            // Each byte xor '0' is its digit, a blank 0x10.
            const unsigned b0 = q[0] ^ 0x30u, b1 = q[1] ^ 0x30u, b2 = q[2] ^ 0x30u;
            if (b2 > 9) return false;
            if (b1 <= 9 && b0 <= 9)
                code = int(b0 * 100 + b1 * 10 + b2);
            else if (b1 <= 9 && b0 == 0x10)
                code = int(b1 * 10 + b2);
            else if (b1 == 0x10 && b0 == 0x10)
                code = int(b2);
            else
                return false;
        }
        else
        {
            // Blanks (a few at most), then one to four digits.
            const unsigned char* p = q;
            const unsigned char* const codeEnd = q + codeLength;
            while (p < codeEnd && isDxfBlank(char(*p))) ++p;
            if (p - q > 16 || codeEnd - p == 0 || codeEnd - p > 4) return false;
            for (; p < codeEnd; ++p)
            {
                const unsigned d = unsigned(*p) - '0';
                if (d >= 10) return false;
                code = code * 10 + int(d);
            }
        }
        // The code line's end, a CR LF or LF CR pair as one (the mark says
        // whether the byte after it is a line end at all).
        unsigned at = codeLength + 1;
        if ((ends >> at & 1u) && q[at] != q[codeLength]) ++at;
        const std::uint32_t valueEnds = at < 32 ? ends & (~0u << at) : 0;
        if (valueEnds)
        {
            const unsigned valueEnd = unsigned(std::countr_zero(valueEnds));
            m_value = std::string_view(reinterpret_cast<const char*>(q + at), valueEnd - at);
            unsigned next = valueEnd + 1;
            if ((next < 32 ? (ends >> next & 1u) : (q[next] == '\r' || q[next] == '\n')) && q[next] != q[valueEnd])
                ++next;
            m_code = std::int16_t(code);
            m_lineCount += 2;
            m_valueLineNumber = m_lineCount;
            m_pos = std::size_t(q + next - base);
            return true;
        }
        q += at;
    }
    else
#endif
    {
        // Blanks as readGroup passes over them, a few at most here.
        for (int k = 0; q < end && isDxfBlank(char(*q)) && *q != '\n' && *q != '\r'; ++q)
            if (++k > 16) return false;
        int digits = 0;
        for (; q < end && unsigned(*q - '0') < 10; ++q)
        {
            if (++digits > 4) return false;
            code = code * 10 + (*q - '0');
        }
        if (digits == 0 || q + 1 >= end || (*q != '\n' && *q != '\r')) return false;
        // The code line's end, a CR LF or LF CR pair as one.
        const unsigned char codeEnd = *q++;
        if ((*q == '\r' || *q == '\n') && *q != codeEnd) ++q;
    }
    const std::size_t avail = std::size_t(end - q);
    const std::size_t i = lineEndIn(q, avail);
    if (i + 1 >= avail) return false;
    const unsigned char* value = q;
    q += i;
    const unsigned char valueEnd = *q++;
    if ((*q == '\r' || *q == '\n') && *q != valueEnd) ++q;
    m_code = std::int16_t(code);
    m_value = std::string_view(reinterpret_cast<const char*>(value), i);
    m_lineCount += 2;
    m_valueLineNumber = m_lineCount;
    m_pos = std::size_t(q - base);
    return true;
}

void WzDbAsciiDxfFilerImpl::readGroup()
{
    do
    {
        if (readPlainGroupInBlock()) continue;
        const std::string_view text = readLine(m_codeLine, kAsciiCodeLineLimit);
        const int codeLine = ++m_lineCount;
        // Blanks first, then a run of at most five digits; what follows the
        // run is not looked at. The fifth place counts only for 1 to 3.
        const char* p = text.data();
        const char* e = p + text.size();
        while (p < e && isDxfBlank(*p)) ++p;
        int digits[6];
        int n = 0;
        while (p < e && *p >= '0' && *p <= '9' && n < 6) digits[n++] = *p++ - '0';
        // A code line cut by the end of the file is a short file, which
        // recovery can take, not a damaged group.
        if (n == 0 || n > 5) fail(atInputEnd() ? eUnexpectedEndOfFile : eInvalidGroupCode, codeLine);
        static constexpr int kPlace[4] = {1, 10, 100, 1000};
        int sum = 0;
        for (int k = 0; k < n; ++k)
        {
            const int d = digits[n - 1 - k];
            sum += k < 4 ? d * kPlace[k] : (d <= 3 ? d * 10000 : 0);
        }
        m_code = std::int16_t(sum);
        m_value = readLine(m_valueLine, kMaxValueBytes + 1);
        m_valueLineNumber = ++m_lineCount;
        if (m_value.size() > kMaxValueBytes) fail(eStringTooLong, m_valueLineNumber);
    } while (m_code == 999);  // comments are never seen by callers
    // No group of the format has a code past 1071: whoever reads it passes it over.
    if (m_code > kLastDxfGroupCode) passOverGroup();
    m_pending = true;
}

int WzDbAsciiDxfFilerImpl::nextGroupCode()
{
    if (!m_pending) readGroup();
    m_pending = false;
    return m_code;
}

void WzDbAsciiDxfFilerImpl::pushBackGroup() { m_pending = true; }

int WzDbAsciiDxfFilerImpl::nextRecordOrExtendedDataCode()
{
    if (m_pending)
    {
        m_pending = false;
        if (m_code == 0 || m_code == 1001) return m_code;
    }
    for (;;)
    {
        // Comments pass like any group here.
        if (!readPlainGroupInBlock())
        {
            readGroup();
            m_pending = false;
        }
        if (m_code == 0 || m_code == 1001) return m_code;
    }
}

bool WzDbAsciiDxfFilerImpl::atEndOfSubclass()
{
    if (!m_pending)
    {
        if (atInputEnd()) return true;
        readGroup();
    }
    return isDxfEndOfSubclassCode(m_code);
}

bool WzDbAsciiDxfFilerImpl::atEndOfFile() { return !m_pending && atInputEnd(); }

std::int64_t WzDbAsciiDxfFilerImpl::tell() const { return WzDbCommonDxfFilerImpl::tell(); }

void WzDbAsciiDxfFilerImpl::seek(std::int64_t offset, int whence)
{
    WzDbCommonDxfFilerImpl::seek(offset, whence);
    m_pending = false;
}

void WzDbAsciiDxfFilerImpl::setPrecision(int digits)
{
    // Beyond 20 digits a double has nothing more to say.
    m_precision = digits < 0 ? 0 : digits > 20 ? 20 : digits;
}

// --- values ---------------------------------------------------------------------------

namespace
{
// Integer text as the C library reads it: blanks, a sign, digits; what follows
// is ignored. Overflow saturates. False when no digit is there.
bool parseDxfIntegerText(std::string_view line, bool isUnsigned, std::uint64_t& bits)
{
    const char* p = line.data();
    const char* e = p + line.size();
    if constexpr (std::endian::native == std::endian::little)
    {
        // Integers are written right-aligned: their blanks four at a time.
        while (e - p >= 4)
        {
            std::uint32_t w;
            std::memcpy(&w, p, 4);
            w ^= 0x20202020u;
            if (w)
            {
                p += std::countr_zero(w) >> 3;
                break;
            }
            p += 4;
        }
    }
    while (p < e && isDxfBlank(*p)) ++p;
    bool negative = false;
    if (p < e && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // Up to 18 digits cannot overflow: longer runs go through the full parse.
    const char* const first = p;
    const char* const shortEnd = e - p > 18 ? p + 18 : e;
    std::uint64_t magnitude = 0;
    for (unsigned d; p < shortEnd && (d = unsigned(static_cast<unsigned char>(*p)) - '0') < 10; ++p)
        magnitude = magnitude * 10 + d;
    if (p == first) return false;
    bool overflow = false;
    if (p == shortEnd && p < e && unsigned(static_cast<unsigned char>(*p)) - '0' < 10)
    {
        const auto r = std::from_chars(first, e, magnitude);
        overflow = r.ec == std::errc::result_out_of_range;
    }
    if (isUnsigned)
    {
        if (overflow) magnitude = std::numeric_limits<std::uint64_t>::max();
        bits = negative ? ~magnitude + 1 : magnitude;
        return true;
    }
    constexpr std::uint64_t kMaxPositive = std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (!negative)
        bits = overflow || magnitude > kMaxPositive ? kMaxPositive : magnitude;
    else
        bits = overflow || magnitude > kMaxPositive + 1 ? kMaxPositive + 1 : ~magnitude + 1;
    return true;
}
// Eight digit characters at p as their number, the first the highest place;
// false when one of them is no digit.
[[gnu::always_inline]] inline bool eightDxfDigits(const char* p, std::uint64_t& value)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    if constexpr (std::endian::native != std::endian::little) w = __builtin_bswap64(w);
    // '0' to '9' keep the high half 3 when 6 is added; anything else does not.
    if (((w & (kOnes * 0xF0)) | (((w + kOnes * 0x06) & (kOnes * 0xF0)) >> 4)) != kOnes * 0x33) return false;
    w -= kOnes * '0';
    w = w * 10 + (w >> 8);  // pairs of places
    value = (((w & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
             (((w >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
            32;
    return true;
}

// A plain decimal that fills the rest of the line ("12", "-0.5" after the
// sign, "3.25"): with at most 19 digits whose integer is below 2^53 and at
// most 22 after the point, integer and power of ten are exact doubles and one
// correctly rounded division gives what the full parse gives. False for any
// other form, which the full parse then reads.
bool parseShortDxfDecimal(const char* p, const char* e, double& value)
{
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Integer digits, then after a point the fraction's; more than 19 digits
    // wrap the sum, but such a number is refused below.
    std::uint64_t digits = 0;
    const char* const first = p;
    unsigned d = 0;
    std::uint64_t eight = 0;
    for (; e - p >= 8 && eightDxfDigits(p, eight); p += 8) digits = digits * 100000000 + eight;
    for (; p < e && (d = unsigned(static_cast<unsigned char>(*p)) - '0') < 10; ++p) digits = digits * 10 + d;
    std::size_t count = std::size_t(p - first);
    std::size_t fraction = 0;
    if (p < e && *p == '.')
    {
        const char* const point = ++p;
        for (; e - p >= 8 && eightDxfDigits(p, eight); p += 8) digits = digits * 100000000 + eight;
        for (; p < e && (d = unsigned(static_cast<unsigned char>(*p)) - '0') < 10; ++p) digits = digits * 10 + d;
        fraction = std::size_t(p - point);
        count += fraction;
    }
    if (p != e || count == 0 || count > 19 || digits > (std::uint64_t(1) << 53) || fraction > 22) return false;
    value = double(digits) / kPowersOfTen[fraction];
    return true;
}
} // namespace

std::int64_t WzDbAsciiDxfFilerImpl::signedValue()
{
    std::uint64_t bits = 0;
    if (!parseDxfIntegerText(m_value, false, bits))
    {
        badValue(m_valueLineNumber);
        return 0;
    }
    return std::int64_t(bits);
}

std::uint64_t WzDbAsciiDxfFilerImpl::unsignedValue()
{
    std::uint64_t bits = 0;
    if (!parseDxfIntegerText(m_value, true, bits))
    {
        badValue(m_valueLineNumber);
        return 0;
    }
    return bits;
}

double WzDbAsciiDxfFilerImpl::doubleValue()
{
    const char* p = m_value.data();
    const char* e = p + m_value.size();
    while (p < e && isDxfBlank(*p)) ++p;
    bool negative = false;
    if (p < e && (*p == '+' || *p == '-')) negative = *p++ == '-';
    double value = 0.0;
    if (parseShortDxfDecimal(p, e, value)) return negative ? -value : value;
    const bool signTwice = p < e && (*p == '+' || *p == '-');
    const auto r = signTwice ? std::from_chars_result{p, std::errc::invalid_argument}
                             : std::from_chars(p, e, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range)
    {
        // Too small to hold is zero; too large is not a number of a drawing.
        const char* x = static_cast<const char*>(std::memchr(p, 'e', std::size_t(e - p)));
        if (!x) x = static_cast<const char*>(std::memchr(p, 'E', std::size_t(e - p)));
        if (x && x + 1 < e && x[1] == '-') return negative ? -0.0 : 0.0;
    }
    if (r.ec != std::errc() || !std::isfinite(value))
    {
        badValue(m_valueLineNumber);
        return 0.0;
    }
    return negative ? -value : value;
}

WzString WzDbAsciiDxfFilerImpl::readStringValue() { return decodeText(m_value.data(), m_value.size(), true); }

bool WzDbAsciiDxfFilerImpl::readBool() { return signedValue() != 0; }
std::int8_t WzDbAsciiDxfFilerImpl::readInt8() { return std::int8_t(signedValue()); }
std::int16_t WzDbAsciiDxfFilerImpl::readInt16() { return std::int16_t(signedValue()); }
std::int32_t WzDbAsciiDxfFilerImpl::readInt32() { return std::int32_t(signedValue()); }
std::int64_t WzDbAsciiDxfFilerImpl::readInt64() { return signedValue(); }
std::uint8_t WzDbAsciiDxfFilerImpl::readUInt8() { return std::uint8_t(unsignedValue()); }
std::uint16_t WzDbAsciiDxfFilerImpl::readUInt16() { return std::uint16_t(unsignedValue()); }
std::uint32_t WzDbAsciiDxfFilerImpl::readUInt32() { return std::uint32_t(unsignedValue()); }
std::uint64_t WzDbAsciiDxfFilerImpl::readUInt64() { return unsignedValue(); }

double WzDbAsciiDxfFilerImpl::readDouble()
{
    const double value = doubleValue();
    return isDxfAngleCode(m_code) ? value / kAsciiDegreesPerRadian : value;
}

double WzDbAsciiDxfFilerImpl::readAngle()
{
    double degrees = doubleValue();
    if (before(fileVersion(), WzDwgVersion::R13)) degrees -= std::floor(degrees / 360.0) * 360.0;
    return degrees / kAsciiDegreesPerRadian;
}

std::uint64_t WzDbAsciiDxfFilerImpl::readHandle() { return handleOfText(m_value.data(), m_value.data() + m_value.size()); }

WzDbObjectId WzDbAsciiDxfFilerImpl::readObjectId()
{
    const std::uint64_t handle = readHandle();
    return idOfHandle(handle, m_code);
}

std::size_t WzDbAsciiDxfFilerImpl::hexDigitCount() const
{
    std::size_t n = m_value.size();
    while (n > 0 && (m_value[n - 1] == ' ' || m_value[n - 1] == '\t')) --n;
    return n;
}

bool WzDbAsciiDxfFilerImpl::decodeHexValue(std::size_t n, std::uint8_t* out)
{
    const char* p = m_value.data();
    const char* const e = p + n;
    if (n % 2 == 1)
    {
        // An odd count: the first digit alone is the first byte.
        const int d = asciiHexDigit(*p++);
        if (d < 0)
        {
            badValue(m_valueLineNumber);
            return false;
        }
        *out++ = std::uint8_t(d);
    }
    unsigned bad = 0;
#if defined(WZ_DXF_AVX2)
    if (e - p >= 32 && dxfHasAvx2())
    {
        const std::size_t blocks = std::size_t(e - p) / 32;
        if (decodeDxfHexBlocksAvx2(p, blocks, out)) bad = 1;
        p += 32 * blocks;
        out += 16 * blocks;
        if (p < e)
        {
            // The rest as one more block ending at the line's end, over digits
            // decoded already (an even count back, so pairs stay pairs).
            const std::size_t back = 32 - std::size_t(e - p);
            if (decodeDxfHexBlocksAvx2(p - back, 1, out - back / 2)) bad = 1;
            out += std::size_t(e - p) / 2;
            p = e;
        }
    }
#endif
#if defined(__SSE2__)
    // Sixteen digits at a time: each byte's digit value, a mark where a byte
    // is no digit, then pairs joined into bytes.
    for (; e - p >= 16; p += 16, out += 8)
    {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i digit = _mm_sub_epi8(c, _mm_set1_epi8('0'));
        const __m128i letter = _mm_sub_epi8(_mm_or_si128(c, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
        const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
        const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
        bad |= unsigned(_mm_movemask_epi8(_mm_or_si128(isDigit, isLetter))) ^ 0xFFFFu;
        const __m128i value = _mm_or_si128(_mm_and_si128(isDigit, digit),
                                           _mm_and_si128(isLetter, _mm_add_epi8(letter, _mm_set1_epi8(10))));
        const __m128i high = _mm_slli_epi16(_mm_and_si128(value, _mm_set1_epi16(0x00FF)), 4);
        const __m128i joined = _mm_or_si128(high, _mm_srli_epi16(value, 8));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(joined, joined));
    }
    bad = bad ? 0x100 : 0;
#endif
    // Pairs of digits by table; a bad pair sets bit 8 of the running mark.
    const std::uint16_t* pairs = hexPairTable();
    for (; p < e; p += 2)
    {
        const unsigned value = pairs[unsigned(static_cast<unsigned char>(p[0])) |
                                     unsigned(static_cast<unsigned char>(p[1])) << 8];
        bad |= value;
        *out++ = std::uint8_t(value);
    }
    if (bad & 0x100)
    {
        badValue(m_valueLineNumber);
        return false;
    }
    return true;
}

WzArray<std::uint8_t> WzDbAsciiDxfFilerImpl::readBinaryChunk()
{
    WzArray<std::uint8_t> bytes;
    const std::size_t n = hexDigitCount();
    if (n == 0) return bytes;
    // Sized once: appending byte by byte would copy the array again and again.
    // Value lines are bounded, so the size always fits the array's count.
    static_assert(kMaxValueBytes / 2 + 1 < std::numeric_limits<std::uint32_t>::max());
    bytes.setLogicalLength(std::uint32_t((n + 1) / 2));
    if (!decodeHexValue(n, bytes.asArrayPtr())) return WzArray<std::uint8_t>();
    return bytes;
}

std::span<const std::uint8_t> WzDbAsciiDxfFilerImpl::readChunkBytes()
{
    const std::size_t n = hexDigitCount();
    m_chunk.resize((n + 1) / 2);
    if (n > 0 && !decodeHexValue(n, m_chunk.data())) m_chunk.clear();
    return m_chunk;
}

std::u16string_view WzDbAsciiDxfFilerImpl::readTextUnits() { return decodeUnits(m_value.data(), m_value.size(), true); }

std::string WzDbAsciiDxfFilerImpl::readAnsiString()
{
    bool sevenBit = true;
    for (char c : m_value) sevenBit = sevenBit && static_cast<unsigned char>(c) < 0x80;
    std::string out;
    if (before(fileVersion(), WzDwgVersion::R2007) || sevenBit)
    {
        for (std::size_t i = 0; i < m_value.size(); ++i)
        {
            char c = m_value[i];
            if (c == '^' && i + 1 < m_value.size())
            {
                const int escaped = caretEscape(char16_t(static_cast<unsigned char>(m_value[i + 1])));
                if (escaped >= 0)
                {
                    c = char(escaped);
                    ++i;
                }
            }
            out += c;
        }
        return out;
    }
    const WzString wide = decodeText(m_value.data(), m_value.size(), true);
    WzCharMapper::wideToMultiByte(kCodePageUndefined, wide.chars(), wide.getLength(), out);
    return out;
}

// --- points ---------------------------------------------------------------------------

void WzDbAsciiDxfFilerImpl::readFollowing(double& y, double& z, bool wantZ, bool extendedRule, bool& hadY,
                                          bool& hadZ)
{
    const int code = m_code;
    // The next group when it has the wanted code (consumed), else left pending
    // (this filer's own steps, called directly).
    auto take = [this](int wanted) {
        if (WzDbAsciiDxfFilerImpl::atEndOfFile()) return false;
        if (WzDbAsciiDxfFilerImpl::nextGroupCode() == wanted) return true;
        m_pending = true;
        return false;
    };
    hadY = hadZ = false;
    if (!take(code + 10)) return;
    y = doubleValue();
    hadY = true;
    if (!wantZ)
    {
        // A 2D point consumes and drops a z group.
        take(code + 20);
        return;
    }
    if (!take(code + 20)) return;
    z = doubleValue();
    hadZ = true;
    if (extendedRule && before(fileVersion(), WzDwgVersion::R13) && code + 10 > 1000 && take(code + 10))
    {
        // Old extended-data points may repeat y and z.
        y = doubleValue();
        if (take(code + 20)) z = doubleValue();
    }
}

WzGePoint3d WzDbAsciiDxfFilerImpl::readPoint3d()
{
    WzGePoint3d p(doubleValue(), 0.0, 0.0);
    bool hadY, hadZ;
    readFollowing(p.y, p.z, true, true, hadY, hadZ);
    return p;
}

WzGePoint2d WzDbAsciiDxfFilerImpl::readPoint2d()
{
    WzGePoint2d p(doubleValue(), 0.0);
    double z = 0.0;
    bool hadY, hadZ;
    readFollowing(p.y, z, false, false, hadY, hadZ);
    return p;
}

WzGeVector2d WzDbAsciiDxfFilerImpl::readVector2d()
{
    WzGeVector2d v(doubleValue(), 0.0);
    const int code = m_code;
    if (!atEndOfFile())
    {
        if (nextGroupCode() == code + 10)
            v.y = doubleValue();
        else
            pushBackGroup();
    }
    return v;
}

WzGeVector3d WzDbAsciiDxfFilerImpl::readVector3d()
{
    WzGeVector3d v(doubleValue(), 0.0, 0.0);
    bool hadY, hadZ;
    readFollowing(v.y, v.z, true, false, hadY, hadZ);
    return v;
}

WzGeScale3d WzDbAsciiDxfFilerImpl::readScale3d()
{
    WzGeScale3d s(doubleValue(), 1.0, 1.0);
    bool hadY, hadZ;
    readFollowing(s.sy, s.sz, true, false, hadY, hadZ);
    if (!hadY) s.sy = 1.0;
    if (!hadZ) s.sz = 1.0;
    return s;
}

// --- writing --------------------------------------------------------------------------

int WzDbAsciiDxfFilerImpl::effectivePrecision(int precision) const noexcept
{
    if (precision < 0) return m_precision;
    return precision > 20 ? 20 : precision;
}

void WzDbAsciiDxfFilerImpl::putCode(int code)
{
    appendDxfNumber(m_out, code, 3);
    m_out += "\r\n";
}

void WzDbAsciiDxfFilerImpl::putLine(const char* pText, std::size_t n)
{
    m_out.append(pText, n);
    m_out += "\r\n";
}

void WzDbAsciiDxfFilerImpl::flush()
{
    writeOut(m_out);
    m_out.clear();
}

void WzDbAsciiDxfFilerImpl::putDouble(double x, int precision)
{
    int p = effectivePrecision(precision);
    const double rounding = 0.5 * std::pow(10.0, -p);
    char buf[128];
    char* end = buf;
    const double ax = std::fabs(x);
    if (std::isnan(x) || ax < rounding)
    {
        putLine("0.0", 3);
        return;
    }
    if (ax >= 1e16)
    {
        // Exponent form; the exponent is written in full however large.
        if (std::isinf(x)) x = std::copysign(std::numeric_limits<double>::max(), x);
        end = std::to_chars(buf, buf + sizeof(buf), x, std::chars_format::scientific, p == 16 ? 15 : p).ptr;
        for (char* q = buf; q < end; ++q)
            if (*q == 'e') *q = 'E';
        putLine(buf, std::size_t(end - buf));
        return;
    }
    const int e10 = int(std::floor(std::log10(ax)));
    if (ax >= 1.0 && p + e10 + 1 > 16) p = 15 - e10;
    end = std::to_chars(buf, buf + sizeof(buf), x, std::chars_format::fixed, p).ptr;
    trimDxfFraction(buf, end);
    putLine(buf, std::size_t(end - buf));
}

void WzDbAsciiDxfFilerImpl::putVectorCoordinate(double x)
{
    if (x == 0.0 || std::isnan(x))
    {
        putLine("0.0", 3);
        return;
    }
    if (std::isinf(x)) x = std::copysign(std::numeric_limits<double>::max(), x);
    // General form with 16 significant digits and always a point.
    char buf[64];
    char* end = std::to_chars(buf, buf + sizeof(buf), x, std::chars_format::scientific, 15).ptr;
    char* ePos = static_cast<char*>(std::memchr(buf, 'e', std::size_t(end - buf)));
    int exponent = 0;
    std::from_chars(ePos + (ePos[1] == '+' ? 2 : 1), end, exponent);
    if (exponent < -4 || exponent >= 16)
    {
        // Leading zeros of the exponent go.
        char* digits = ePos + 2;
        char* firstNonZero = digits;
        while (firstNonZero + 1 < end && *firstNonZero == '0') ++firstNonZero;
        std::memmove(digits, firstNonZero, std::size_t(end - firstNonZero));
        end -= firstNonZero - digits;
        putLine(buf, std::size_t(end - buf));
        return;
    }
    end = std::to_chars(buf, buf + sizeof(buf), x, std::chars_format::fixed, 15 - exponent).ptr;
    if (!std::memchr(buf, '.', std::size_t(end - buf)))
    {
        *end++ = '.';
        *end++ = '0';
    }
    trimDxfFraction(buf, end);
    putLine(buf, std::size_t(end - buf));
}

void WzDbAsciiDxfFilerImpl::writeString(int code, const WzString& value)
{
    putCode(code);
    // Section and subclass names go as they are.
    const bool plain = code == 0 || code == 100;
    encodeText(value, !plain, plain, m_out);
    m_out += "\r\n";
    flush();
}

void WzDbAsciiDxfFilerImpl::writeName(int code, const WzString& value) { writeString(code, value); }

void WzDbAsciiDxfFilerImpl::writeAnsiString(int code, const std::string& text)
{
    putCode(code);
    const WzCodePageId codePage = before(fileVersion(), WzDwgVersion::R2007) ? textCodePage() : kCodePageUtf8;
    appendWithCarets(text.data(), text.size(), codePage, m_out);
    m_out += "\r\n";
    flush();
}

void WzDbAsciiDxfFilerImpl::writeEightBitString(int code, const WzAnsiString& value)
{
    if (!keepsEightBitText()) return writeString(code, WzString(value));
    writeAnsiString(code, std::string(value.chars(), std::size_t(value.getLength())));
}

void WzDbAsciiDxfFilerImpl::writeBool(int code, bool value) { writeInt16(code, value ? 1 : 0); }
void WzDbAsciiDxfFilerImpl::writeInt8(int code, std::int8_t value) { writeInt16(code, value); }
void WzDbAsciiDxfFilerImpl::writeUInt8(int code, std::uint8_t value) { writeUInt16(code, value); }

void WzDbAsciiDxfFilerImpl::writeInt16(int code, std::int16_t value)
{
    putCode(code);
    appendDxfNumber(m_out, int(value), 6);
    m_out += "\r\n";
    flush();
}

void WzDbAsciiDxfFilerImpl::writeUInt16(int code, std::uint16_t value)
{
    putCode(code);
    appendDxfNumber(m_out, unsigned(value), 6);
    m_out += "\r\n";
    flush();
}

void WzDbAsciiDxfFilerImpl::writeInt32(int code, std::int32_t value)
{
    putCode(code);
    appendDxfNumber(m_out, value, 9);
    m_out += "\r\n";
    flush();
}

// Unsigned 32- and 64-bit values are printed signed, as the readers take
// their bits back.
void WzDbAsciiDxfFilerImpl::writeUInt32(int code, std::uint32_t value) { writeInt32(code, std::int32_t(value)); }

void WzDbAsciiDxfFilerImpl::writeInt64(int code, std::int64_t value)
{
    putCode(code);
    appendDxfNumber(m_out, value, 18);
    m_out += "\r\n";
    flush();
}

void WzDbAsciiDxfFilerImpl::writeUInt64(int code, std::uint64_t value) { writeInt64(code, std::int64_t(value)); }

void WzDbAsciiDxfFilerImpl::writeHandle(int code, std::uint64_t handle)
{
    putCode(code);
    appendDxfHex(m_out, handle);
    m_out += "\r\n";
    flush();
}

void WzDbAsciiDxfFilerImpl::writeObjectId(int code, const WzDbObjectId& id)
{
    writeHandle(code, id.isNull() ? 0 : id.handleRef().value());
}

void WzDbAsciiDxfFilerImpl::writeAngle(int code, double value, int precision)
{
    putCode(code);
    putDouble(value * kAsciiDegreesPerRadian, precision);
    flush();
}

void WzDbAsciiDxfFilerImpl::writeDouble(int code, double value, int precision)
{
    putCode(code);
    putDouble(isDxfAngleCode(code) ? value * kAsciiDegreesPerRadian : value, precision);
    flush();
}

void WzDbAsciiDxfFilerImpl::writePoint2d(int code, const WzGePoint2d& value, int precision)
{
    putCode(code);
    putDouble(value.x, precision);
    putCode(code + 10);
    putDouble(value.y, precision);
    flush();
}

void WzDbAsciiDxfFilerImpl::writePoint3d(int code, const WzGePoint3d& value, int precision)
{
    putCode(code);
    putDouble(value.x, precision);
    putCode(code + 10);
    putDouble(value.y, precision);
    putCode(code + 20);
    putDouble(value.z, precision);
    if (before(fileVersion(), WzDwgVersion::R13) && code >= 1011)
    {
        // Old extended-data points carry y and z twice.
        putCode(code + 10);
        putDouble(value.y, precision);
        putCode(code + 20);
        putDouble(value.z, precision);
    }
    flush();
}

void WzDbAsciiDxfFilerImpl::writeScale3d(int code, const WzGeScale3d& value, int precision)
{
    putCode(code);
    putDouble(value.sx, precision);
    putCode(code + 10);
    putDouble(value.sy, precision);
    putCode(code + 20);
    putDouble(value.sz, precision);
    flush();
}

void WzDbAsciiDxfFilerImpl::writeVector2d(int code, const WzGeVector2d& value, int)
{
    putCode(code);
    putVectorCoordinate(value.x);
    putCode(code + 10);
    putVectorCoordinate(value.y);
    flush();
}

void WzDbAsciiDxfFilerImpl::writeVector3d(int code, const WzGeVector3d& value, int)
{
    putCode(code);
    putVectorCoordinate(value.x);
    putCode(code + 10);
    putVectorCoordinate(value.y);
    putCode(code + 20);
    putVectorCoordinate(value.z);
    flush();
}

void WzDbAsciiDxfFilerImpl::writeBinaryChunk(int code, const std::uint8_t* pBytes, std::uint32_t count)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::uint32_t done = 0;
    do
    {
        // An empty array still writes one group with an empty line.
        const std::uint32_t n = count - done < kAsciiChunkBytesPerLine ? count - done : kAsciiChunkBytesPerLine;
        putCode(code);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            m_out += kHex[pBytes[done + i] >> 4];
            m_out += kHex[pBytes[done + i] & 15];
        }
        m_out += "\r\n";
        done += n;
    } while (done < count);
    flush();
}
