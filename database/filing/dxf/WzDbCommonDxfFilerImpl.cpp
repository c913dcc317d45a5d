// What the ASCII and binary DXF filers share: the controller link, buffered
// input over the controller's stream, text conversion and located errors.

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include "runtime/versions/WzDwgVersion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFilerController.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/streams/WzStreamBuf.h"

WZ_RX_DEFINE_MEMBERS(WzDbCommonDxfFilerImpl, WzDbDxfFiler)

namespace
{
// Input is read in blocks of this size: one virtual stream call per block.
constexpr std::size_t kCommonDxfBlockSize = 64 * 1024;
// Value kinds of the soft-owner and hard-owner group codes.
constexpr int kCommonSoftOwnerKind = 16;
constexpr int kCommonHardOwnerKind = 17;

// Whether text is 7-bit without caret, backslash or zero: such text is its
// own wide form.
bool isPlainDxfText(const char* p, std::size_t n)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16)
    {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i marked = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('^')),
                                                          _mm_cmpeq_epi8(c, _mm_set1_epi8('\\'))),
                                             _mm_cmpeq_epi8(c, _mm_setzero_si128()));
        // The top bit of a byte of 0x80 or more marks it too.
        if (_mm_movemask_epi8(_mm_or_si128(marked, c)) != 0) return false;
    }
#endif
    for (; i < n; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c >= 0x80 || c == '^' || c == '\\' || c == 0) return false;
    }
    return true;
}

// Plain text (as isPlainDxfText tells) widened to the same UTF-16 units in
// the same pass; false, out partly written, for text that is not plain.
bool widenPlainDxfText(const char* p, std::size_t n, char16_t* out)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16)
    {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i marked = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('^')),
                                                          _mm_cmpeq_epi8(c, _mm_set1_epi8('\\'))),
                                             _mm_cmpeq_epi8(c, _mm_setzero_si128()));
        if (_mm_movemask_epi8(_mm_or_si128(marked, c)) != 0) return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(c, _mm_setzero_si128()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(c, _mm_setzero_si128()));
    }
#endif
    for (; i < n; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c >= 0x80 || c == '^' || c == '\\' || c == 0) return false;
        out[i] = char16_t(c);
    }
    return true;
}
} // namespace

WzString WzDxfErrorContext::description() const
{
    const int place = m_place > INT_MAX ? INT_MAX : int(m_place);
    if (m_messageId != eDxfSyntaxError) return formatMessageArgs(m_messageId, place);
    WzString text(formatMessage(std::uint32_t(m_code)));
    text += u": ";
    text += formatMessageArgs(eDxfSyntaxError, place);
    return text;
}

WzError dxfLocatedError(const WzError& previous, std::int64_t place, std::uint32_t messageId)
{
    const WzSmartPtr<WzErrorContext> pContext =
        WzRxObjectImpl<WzDxfErrorContext, WzErrorContext>::createObject(previous.code(), place, messageId);
    WzError error(pContext.get());
    error.setPreviousError(previous);
    return error;
}

std::int64_t dxfErrorPlace(const WzError& error) noexcept
{
    for (WzErrorContext* p = error.context(); p; p = p->previousError())
        if (auto* pDxf = dynamic_cast<WzDxfErrorContext*>(p)) return pDxf->place();
    return -1;
}

WzDbCommonDxfFilerImpl::WzDbCommonDxfFilerImpl() = default;

void WzDbCommonDxfFilerImpl::setController(WzDbFilerController* pController)
{
    m_pController = pController;
    m_pos = m_len = 0;
}

WzStreamBuf* WzDbCommonDxfFilerImpl::stream() const
{
    WzStreamBuf* pStream = m_pController ? m_pController->stream() : nullptr;
    if (!pStream) throw WzError(eNotApplicable);
    return pStream;
}

WzDbObjectId WzDbCommonDxfFilerImpl::idOfHandle(std::uint64_t handle, int code)
{
    WzDbDatabase* pDb = database();
    if (handle == 0 || !pDb) return WzDbObjectId();
    if (handle >= kDxfFirstReservedHandle)
    {
        // Only an object already there is named; no stub is made so far up.
        const WzDbObjectId known = pDb->objectIdForHandle(WzDbHandle(handle), false);
        if (known.isNull() && m_pController) m_pController->reportReservedHandle(handle, code);
        return known;
    }
    const WzDbObjectId id = pDb->objectIdForHandle(WzDbHandle(handle), true);
    const int kind = dxfValueTypeOfGroupCode(code);
    if (kind != kCommonSoftOwnerKind && kind != kCommonHardOwnerKind) return id;
    const WzDbObjectId current = m_pController ? m_pController->currentDxfObjectId() : WzDbObjectId();
    if (current.isNull() || current == id) return id;
    if (WzDbStub* pStub = id.stub(); pStub && pStub->ownerId().isNull()) pStub->setOwnerId(current);
    return id;
}

std::uint64_t WzDbCommonDxfFilerImpl::handleOfText(const char* p, const char* e) noexcept
{
    while (p < e && (*p == ' ' || *p == '\t')) ++p;
    std::uint64_t value = 0;
    int significant = 0;
    for (; p < e; ++p)
    {
        const char c = *p;
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return 0;
        if (value != 0 || d != 0) ++significant;
        if (significant > 16) return 0;
        value = (value << 4) | std::uint64_t(d);
    }
    return value;
}

WzResBufPtr WzDbCommonDxfFilerImpl::readResBuf()
{
    const int code = nextGroupCode();
    // Reused only when nobody else holds it; a value-less code gets a fresh
    // buffer, so that no earlier value shows through.
    WzResBuf* pLast = m_pReadBuffer.get();
    if (!pLast || pLast->referenceCount() != 1 || dxfValueTypeOfGroupCode(code) == 0)
        m_pReadBuffer = WzResBuf::newBuffer(code);
    else if (pLast->next())
        pLast->setNextBuffer(nullptr);
    readDxfGroupValue(this, code, m_pReadBuffer.get());
    return m_pReadBuffer;
}

bool WzDbCommonDxfFilerImpl::fill()
{
    WzStreamBuf* pStream = stream();
    const std::uint64_t position = pStream->position();
    const std::uint64_t size = pStream->size();
    m_blockStart = position;
    m_pos = m_len = 0;
    if (position >= size) return false;
    // A stream that holds the rest of its bytes in memory is read there, as
    // one block; the stream's position moves to its end as a copy would.
    const std::uint64_t rest = size - position;
    if (rest <= std::numeric_limits<std::size_t>::max() / 2)
        if (const std::uint8_t* pInPlace = pStream->contiguousBytes(rest))
        {
            pStream->seek(std::int64_t(rest), kSeekFromCurrent);
            m_data = pInPlace;
            m_len = std::size_t(rest);
            return true;
        }
    const std::size_t n = std::size_t(std::min<std::uint64_t>(kCommonDxfBlockSize, rest));
    // Grows to what the file needs (a small file never clears a whole block).
    if (m_block.size() < n) m_block.resize(n);
    pStream->readBytes(m_block.data(), std::uint32_t(n));
    m_data = m_block.data();
    m_len = n;
    return true;
}

void WzDbCommonDxfFilerImpl::readExactAcrossBlocks(void* pDest, std::size_t n, std::int64_t place)
{
    auto* p = static_cast<unsigned char*>(pDest);
    while (n > 0)
    {
        if (m_pos >= m_len && !fill()) fail(eUnexpectedEndOfFile, place);
        const std::size_t step = std::min(n, m_len - m_pos);
        std::memcpy(p, m_data + m_pos, step);
        m_pos += step;
        p += step;
        n -= step;
    }
}

std::uint8_t WzDbCommonDxfFilerImpl::takeByte(std::int64_t place)
{
    if (m_pos >= m_len && !fill()) fail(eUnexpectedEndOfFile, place);
    return m_data[m_pos++];
}

std::int64_t WzDbCommonDxfFilerImpl::tell() const
{
    // Before the first block the stream's own position is the filer's.
    if (m_len == 0 && m_pos == 0) return std::int64_t(stream()->position());
    return inputPosition();
}

void WzDbCommonDxfFilerImpl::seek(std::int64_t offset, int whence)
{
    WzStreamBuf* pStream = stream();
    if (whence == kSeekFromCurrent)
    {
        offset += tell();
        whence = kSeekFromStart;
    }
    // A place inside the block read last is reached there: readers that
    // look ahead and come back re-read nothing from the stream (its position
    // stays at the block's end, where the next block starts).
    if (whence == kSeekFromStart && m_len > 0 && offset >= 0 && std::uint64_t(offset) >= m_blockStart &&
        std::uint64_t(offset) <= m_blockStart + m_len)
    {
        m_pos = std::size_t(std::uint64_t(offset) - m_blockStart);
        return;
    }
    m_pos = m_len = 0;
    pStream->seek(offset, whence);
    m_blockStart = pStream->position();
}

bool WzDbCommonDxfFilerImpl::atEndOfFile() { return atInputEnd(); }

void WzDbCommonDxfFilerImpl::writeOut(const std::string& bytes)
{
    if (!bytes.empty()) stream()->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
}

void WzDbCommonDxfFilerImpl::fail(WzResult code, std::int64_t place)
{
    const WzSmartPtr<WzErrorContext> pContext =
        WzRxObjectImpl<WzDxfErrorContext, WzErrorContext>::createObject(code, place);
    throw WzError(pContext.get());
}

void WzDbCommonDxfFilerImpl::badValue(std::int64_t place)
{
    WzAuditInfo* pAudit = m_pController ? m_pController->auditInfo() : nullptr;
    if (!pAudit) fail(eBadDxfFile, place);
    pAudit->errorsFound(1);
    pAudit->reportError(WzString(u"DXF value"),
                        formatMessageArgs(eDxfSyntaxError, place > INT_MAX ? INT_MAX : int(place)),
                        WzString(u"Invalid"), WzString(u"0"));
    pAudit->errorsFixed(1);
}

WzCodePageId WzDbCommonDxfFilerImpl::textCodePage() const
{
    if (since(fileVersion(), WzDwgVersion::R2007)) return kCodePageUtf8;
    const WzDbDatabase* pDb = database();
    return pDb ? WzCodePageId(pDb->getDWGCODEPAGE()) : kCodePageUndefined;
}

WzString WzDbCommonDxfFilerImpl::decodeText(const char* pBytes, std::size_t length, bool undoCarets)
{
    if (length <= std::size_t(INT_MAX))
    {
        // Plain text is widened straight into the string.
        WzString text;
        if (length == 0 || widenPlainDxfText(pBytes, length, text.getBufferSetLength(int(length)))) return text;
    }
    decodeCodedText(pBytes, length, undoCarets);
    return WzString(m_wide.data(), int(m_wide.size()));
}

std::u16string_view WzDbCommonDxfFilerImpl::decodeUnits(const char* pBytes, std::size_t length, bool undoCarets)
{
    m_wide.resize(length <= std::size_t(INT_MAX) ? length : 0);
    if (length > std::size_t(INT_MAX) || !widenPlainDxfText(pBytes, length, m_wide.data()))
        decodeCodedText(pBytes, length, undoCarets);
    return m_wide;
}

void WzDbCommonDxfFilerImpl::decodeCodedText(const char* pBytes, std::size_t length, bool undoCarets)
{
    const WzCodePageId codePage = textCodePage();
    m_wide.clear();
    const int n = length > std::size_t(INT_MAX) ? INT_MAX : int(length);
    if (codePage == kCodePageUtf8)
        WzCharMapper::utf8ToWide(pBytes, n, m_wide);
    else
        WzCharMapper::multiByteToWide(codePage, pBytes, n, m_wide);
    if (undoCarets) WzDbCommonDxfFilerImpl::undoCarets(m_wide);
}

void WzDbCommonDxfFilerImpl::undoCarets(std::u16string& text)
{
    std::size_t w = 0;
    for (std::size_t r = 0; r < text.size(); ++r)
    {
        char16_t c = text[r];
        if (c == u'^' && r + 1 < text.size())
        {
            const int escaped = caretEscape(text[r + 1]);
            if (escaped >= 0)
            {
                c = char16_t(escaped);
                ++r;
            }
        }
        text[w++] = c;
    }
    text.resize(w);
}

bool WzDbCommonDxfFilerImpl::valueIsText(std::u16string_view text)
{
    std::string_view bytes;
    if (rawTextValue(bytes) && isPlainDxfText(bytes.data(), bytes.size()))
    {
        // Plain text is its own wide form: compared unit by unit.
        return bytes.size() == text.size() &&
               std::equal(bytes.begin(), bytes.end(), text.begin(),
                          [](char b, char16_t c) { return char16_t(static_cast<unsigned char>(b)) == c; });
    }
    return WzDbDxfFiler::valueIsText(text);
}

bool WzDbCommonDxfFilerImpl::atSubclassData(const WzString& className)
{
    if (atEndOfFile()) return false;
    if (nextGroupCode() == 100 &&
        valueIsText(std::u16string_view(className.chars(), std::size_t(className.getLength()))))
        return true;
    pushBackGroup();
    return false;
}

std::u16string_view WzDbCommonDxfFilerImpl::readTextUnits()
{
    const WzString text = readStringValue();
    m_wide.assign(text.chars(), std::size_t(text.getLength()));
    return m_wide;
}

std::span<const std::uint8_t> WzDbCommonDxfFilerImpl::readChunkBytes()
{
    const WzArray<std::uint8_t> bytes = readBinaryChunk();
    m_chunk.assign(bytes.asArrayPtr(), bytes.asArrayPtr() + bytes.length());
    return m_chunk;
}

void WzDbCommonDxfFilerImpl::encodeText(const WzString& text, bool applyCarets, bool defaultCodePage,
                                        std::string& out)
{
    const WzCodePageId codePage = defaultCodePage ? kCodePageUndefined : textCodePage();
    std::string bytes;
    const int n = text.getLength();
    if (n > 0)
    {
        if (codePage == kCodePageUtf8)
            WzCharMapper::wideToUtf8(text.chars(), n, bytes);
        else
            WzCharMapper::wideToMultiByte(codePage, text.chars(), n, bytes);
    }
    if (!applyCarets)
    {
        out += bytes;
        return;
    }
    appendWithCarets(bytes.data(), bytes.size(), codePage, out);
}

void WzDbCommonDxfFilerImpl::appendWithCarets(const char* pBytes, std::size_t n, WzCodePageId codePage,
                                              std::string& out)
{
    for (std::size_t i = 0; i < n; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(pBytes[i]);
        // A double-byte character: its trail byte may look like a caret. A
        // byte below 0x40 is no trail byte of any page: it is escaped, so
        // that no line end goes into the file as it is.
        if (codePage != kCodePageUtf8 && c >= 0x80 && i + 1 < n && static_cast<unsigned char>(pBytes[i + 1]) >= 0x40 &&
            WzCharMapper::isLeadByte(c, codePage))
        {
            out += char(c);
            out += pBytes[++i];
        }
        else if (c < 32)
        {
            out += '^';
            out += char(c + 64);
        }
        else if (c == '^')
            out += "^ ";
        else
            out += char(c);
    }
}

bool WzDbCommonDxfFilerImpl::keepsEightBitText() const
{
    return before(fileVersion(), WzDwgVersion::R2007);
}
