#pragma once
// Text lines of a byte stream, whatever the file's encoding: 8-bit text in
// the system code page, UTF-8, UTF-16 or UTF-32 in either byte order, told
// apart by the byte-order mark. Pattern files, light web files and other
// text files are read through it.

#include <cstddef>
#include <cstdint>

#include "runtime/objects/WzRxObject.h"
#include "runtime/text/WzString.h"

class WzStreamBuf;

class WzStringBuf : public WzRxObject
{
public:
    // The encoding of the stream; kDetect asks setStream to find it.
    enum Kind : int
    {
        kDetect = 0,
        kBytes = 0,         // bytes taken as characters without conversion
        kSystemCodePage = 1,
        kUtf8 = 2,
        kUtf16LittleEndian = 3,
        kUtf16BigEndian = 4,
        kUtf32LittleEndian = 5,
        kUtf32BigEndian = 6,
    };
    // A line longer than this many characters is cut there: the rest comes
    // as the next line, and lastLineWasCut() tells.
    static constexpr std::uint32_t kMaxLineLength = std::uint32_t(1) << 20;

    // A new reader without stream, one reference owned by the result.
    static WzSmartPtr<WzStringBuf> createObject();

    // Holds the stream (the one held before is let go) and sets the kind;
    // kDetect detects it from the first four bytes (or those there are) and
    // leaves the stream at position 0.
    void setStream(WzStreamBuf* pStream, int kind = kDetect);
    int kind() const noexcept { return m_kind; }
    WzStreamBuf* stream() const noexcept { return m_pStream.get(); }
    // Whether the stream is at its end (true without one): the reader has no
    // end of its own.
    bool atEnd() const;

    // The next line without its line end; empty at the end of the stream.
    // CR, LF, CR LF, LF CR and LF LF each end one line.
    virtual WzString readLine();
    bool lastLineWasCut() const noexcept { return m_bCut; }

    // The kind the first bytes of a text name (see setStream): at most four
    // bytes are looked at.
    static int detectKind(const std::uint8_t* pBytes, std::size_t count) noexcept;

protected:
    WzStringBuf() = default;
    ~WzStringBuf() override;

private:
    template <class T, class I>
    friend class WzRxObjectImpl;
    // One character: its unit and, for a decoded surrogate pair, the second
    // unit (else 0). False when the stream ends inside it.
    bool readCharacter(char16_t& unit, char16_t& second);
    std::uint32_t unitBytes() const noexcept;

    WzSmartPtr<WzStreamBuf> m_pStream;
    int m_kind = kBytes;
    bool m_bCut = false;
};

using WzStringBufPtr = WzSmartPtr<WzStringBuf>;
