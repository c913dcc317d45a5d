#pragma once
// The DXF file filers: ASCII DXF (a code line, then a value line) and binary
// DXF (little-endian codes and values) over the controller's stream. Both read
// the stream in blocks, so a seek or tell goes through the filer, never the
// stream directly, while the filer reads.
//
// Failures name their place: the line (ASCII) or the byte offset of the group
// (binary) travels with the error (WzDxfErrorContext).
//
// Public: the readers of drawing files read through these filers, and their
// bag filer derives from the common one.

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "database/filing/WzDbFiler.h"
#include "runtime/text/WzCodePage.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

class WzStreamBuf;

// Whether a group code ends the data of a subclass: 0, 100, 101 or 1001.
inline bool isDxfEndOfSubclassCode(int code) { return code == 0 || code == 100 || code == 101 || code == 1001; }

// Reads the value of the group whose code was just read into the buffer,
// which takes that code (a code without a value kind gets no value).
void readDxfGroupValue(WzDbDxfFiler* pFiler, int code, WzResBuf* pBuffer);

// A DXF read or write failure at a line (ASCII) or byte offset (binary):
// "<code text>: Syntax error or premature end of file on line/offset N." or,
// for a failure in a section of the loader, that section's message (841
// "Error in drawing header on line/offset N.") with the failure it wraps as
// its previous error.
class WzDxfErrorContext : public WzErrorContext
{
public:
    WzDxfErrorContext(WzResult code, std::int64_t place, std::uint32_t messageId = eDxfSyntaxError) noexcept
        : m_code(code), m_place(place), m_messageId(messageId) {}
    WzString description() const override;
    WzResult code() const override { return m_code; }
    std::int64_t place() const noexcept { return m_place; }

private:
    WzResult m_code;
    std::int64_t m_place;
    std::uint32_t m_messageId;
};

// Handles from here to the end of the handle space are never made from a DXF
// file, by a record, a reference or the seed: an object there would leave the
// database too few handles for what the load itself adds afterwards (default
// tables, repairs), and the whole read would fail. No drawing comes near them.
inline constexpr std::uint64_t kDxfFirstReservedHandle = 0xFFFFFFFF00000000ull;

// The place a DXF error names (-1 for an error without one).
std::int64_t dxfErrorPlace(const WzError& error) noexcept;
// An error of the same code at a place, with message messageId, the given
// error linked as its previous one.
WzError dxfLocatedError(const WzError& previous, std::int64_t place, std::uint32_t messageId);

class WzDbCommonDxfFilerImpl : public WzDbDxfFiler
{
    WZ_RX_DECLARE_MEMBERS(WzDbCommonDxfFilerImpl)

    Kind kind() const override { return FileFiler; }
    // The longest value a group may hold (an ASCII value line, a binary
    // string): no drawing comes near it, and a hostile file cannot make the
    // reader hold a line of any length.
    static constexpr std::size_t kMaxValueBytes = std::size_t(1) << 24;
    // The next group as a result buffer: the one handed out last when its
    // caller let it go (readers that take group after group make no buffer
    // per group), else a new one.
    WzSmartPtr<WzResBuf> readResBuf() override;
    void setController(WzDbFilerController* pController) override;
    WzDbFilerController* controller() const override { return m_pController; }
    // Stream position of the next byte the filer hands out.
    std::int64_t tell() const override;
    void seek(std::int64_t offset, int whence) override;
    bool atEndOfFile() override;

    // The subclass marker compared on the file's bytes: no string is made
    // for the marker every object reads.
    bool atSubclassData(const WzString& className) override;
    // Compared on the file's bytes when they are plain 7-bit text.
    bool valueIsText(std::u16string_view text) override;
    // The current text value as UTF-16 units in a buffer of the filer's,
    // valid until the next read: what readStringValue gives, for readers that
    // copy the text at once and need no string of their own.
    virtual std::u16string_view readTextUnits();
    // The current binary chunk in a buffer of the filer's, valid until the
    // next read: what readBinaryChunk gives, without an array of its own.
    virtual std::span<const std::uint8_t> readChunkBytes();

    // Lines read so far (the binary filer counts none).
    virtual int lineNumber() const { return 0; }
    virtual void setLineNumber(int) {}
    // Where the current group is, for messages: the lines read so far
    // (ASCII) or the byte offset of the group (binary).
    virtual std::int64_t groupPlace() const = 0;

    // 8-bit text with the caret escapes applied, as an ASCII file holds it:
    // "^ " for a caret, "^" and c + 64 for a control character c; the
    // characters of a double-byte code page are kept whole.
    static void appendWithCarets(const char* pBytes, std::size_t n, WzCodePageId codePage, std::string& out);
    // The caret escapes of text read from an ASCII file undone: "^ " is a
    // caret, "^" and c (from "@" to "_") the control character c - 64. Any
    // other caret is the caret itself, as other writers leave one ("\S3^4;"),
    // and so is a caret at the very end.
    static void undoCarets(std::u16string& text);
    // The character a caret and `next` stand for; -1 when they are no escape.
    static int caretEscape(char16_t next) noexcept
    {
        if (next == u' ') return '^';
        return next >= 0x40 && next <= 0x5F ? int(next) - 64 : -1;
    }

protected:
    WzDbCommonDxfFilerImpl();

    // Code page of 8-bit text: the drawing's below version code 26, else UTF-8.
    WzCodePageId textCodePage() const;
    // Text of the file to a wide string (escapes \U+ and \M+ decoded below
    // version code 26), caret escapes undone when asked.
    WzString decodeText(const char* pBytes, std::size_t length, bool undoCarets);
    // The current value's text as the file holds it; false when the filer
    // holds none (the value is no text, or the filer reads no file).
    virtual bool rawTextValue(std::string_view&) const { return false; }
    // The same text as units in m_wide.
    std::u16string_view decodeUnits(const char* pBytes, std::size_t length, bool undoCarets);
    // A wide string to file text: code page or UTF-8, caret escapes applied when
    // asked (whole characters of double-byte code pages are kept together).
    void encodeText(const WzString& text, bool applyCarets, bool defaultCodePage, std::string& out);
    // Whether the file keeps 8-bit text (versions before 2007), which
    // writeEightBitString then writes as it is.
    bool keepsEightBitText() const;

    // Buffered input: refills from the stream; false at its end.
    bool fill();
    bool atInputEnd() { return m_pos >= m_len && !fill(); }
    // The next byte, or -1 at the end.
    int peekByte() { return m_pos < m_len || fill() ? m_data[m_pos] : -1; }
    // Exactly n bytes, else 46 at the given place (bytes inside the block
    // are copied here, where a fixed n makes the copy a few moves).
    void readExact(void* pDest, std::size_t n, std::int64_t place)
    {
        if (m_len - m_pos >= n)
        {
            std::memcpy(pDest, m_data + m_pos, n);
            m_pos += n;
            return;
        }
        readExactAcrossBlocks(pDest, n, place);
    }
    void readExactAcrossBlocks(void* pDest, std::size_t n, std::int64_t place);
    std::uint8_t takeByte(std::int64_t place);
    std::int64_t inputPosition() const noexcept { return std::int64_t(m_blockStart + m_pos); }
    void writeOut(const std::string& bytes);

    // Failure at a place of the file (line or byte offset).
    [[noreturn]] static void fail(WzResult code, std::int64_t place);
    // A value that does not parse: an error at that place in a normal read; in
    // recover mode it is reported and the caller goes on with 0.
    void badValue(std::int64_t place);

    WzStreamBuf* stream() const;
    // The id of a handle read with a group code (null for 0): an owner code
    // read while the loader reads an object gives a new id that object as
    // owner.
    WzDbObjectId idOfHandle(std::uint64_t handle, int code);
    // The handle a value spells: blanks and tabs, then hex digits, at most 16
    // of them significant; 0 for any other text (a trailing blank too).
    static std::uint64_t handleOfText(const char* p, const char* e) noexcept;

    // The bytes being read: the stream's own memory when it has them in one
    // piece, else m_block, where they are copied a block at a time.
    const unsigned char* m_data = nullptr;
    std::vector<unsigned char> m_block;
    std::size_t m_pos = 0;
    std::size_t m_len = 0;
    std::uint64_t m_blockStart = 0;
    std::u16string m_wide;  // reused for text conversion
    std::vector<std::uint8_t> m_chunk;  // reused for binary chunks
    std::string m_out;      // one written group
    WzSmartPtr<WzResBuf> m_pReadBuffer;  // the buffer readResBuf handed out last

private:
    // Text that is not plain 7-bit into m_wide.
    void decodeCodedText(const char* pBytes, std::size_t length, bool undoCarets);

    WzDbFilerController* m_pController = nullptr;
};

class WzDbAsciiDxfFilerImpl : public WzDbCommonDxfFilerImpl
{
    WZ_RX_DECLARE_MEMBERS(WzDbAsciiDxfFilerImpl)

    WzDbAsciiDxfFilerImpl();

    void seek(std::int64_t offset, int whence) override;
    std::int64_t tell() const override;
    bool atEndOfFile() override;
    int precision() const override { return m_precision; }
    void setPrecision(int digits) override;
    int lineNumber() const override { return m_lineCount; }
    void setLineNumber(int n) override { m_lineCount = n; }
    std::int64_t groupPlace() const override { return m_lineCount; }

    int nextGroupCode() override;
    void pushBackGroup() override;
    // The peek of every reader loop, on the group read ahead in place.
    bool atEndOfSubclass() override;
    // Groups an object left unread pass in one loop.
    int nextRecordOrExtendedDataCode() override;

    WzString readStringValue() override;
    bool readBool() override;
    std::int8_t readInt8() override;
    std::int16_t readInt16() override;
    std::int32_t readInt32() override;
    std::int64_t readInt64() override;
    std::uint8_t readUInt8() override;
    std::uint16_t readUInt16() override;
    std::uint32_t readUInt32() override;
    std::uint64_t readUInt64() override;
    double readDouble() override;
    double readAngle() override;
    WzGePoint3d readPoint3d() override;
    WzGePoint2d readPoint2d() override;
    WzGeVector2d readVector2d() override;
    WzGeVector3d readVector3d() override;
    WzGeScale3d readScale3d() override;
    WzArray<std::uint8_t> readBinaryChunk() override;
    std::u16string_view readTextUnits() override;
    std::span<const std::uint8_t> readChunkBytes() override;
    bool rawTextValue(std::string_view& bytes) const override
    {
        bytes = m_value;
        return true;
    }
    std::uint64_t readHandle() override;
    WzDbObjectId readObjectId() override;
    // The value line as 8-bit text with the caret escapes undone.
    std::string readAnsiString();

    void writeString(int code, const WzString& value) override;
    void writeEightBitString(int code, const WzAnsiString& value) override;
    void writeName(int code, const WzString& value) override;
    void writeBool(int code, bool value) override;
    void writeInt8(int code, std::int8_t value) override;
    void writeUInt8(int code, std::uint8_t value) override;
    void writeInt16(int code, std::int16_t value) override;
    void writeUInt16(int code, std::uint16_t value) override;
    void writeInt32(int code, std::int32_t value) override;
    void writeUInt32(int code, std::uint32_t value) override;
    void writeInt64(int code, std::int64_t value) override;
    void writeUInt64(int code, std::uint64_t value) override;
    void writeHandle(int code, std::uint64_t handle) override;
    void writeObjectId(int code, const WzDbObjectId& id) override;
    void writeAngle(int code, double value, int precision = -1) override;
    void writeDouble(int code, double value, int precision = -1) override;
    void writePoint2d(int code, const WzGePoint2d& value, int precision = -1) override;
    void writePoint3d(int code, const WzGePoint3d& value, int precision = -1) override;
    void writeVector2d(int code, const WzGeVector2d& value, int precision = -1) override;
    void writeVector3d(int code, const WzGeVector3d& value, int precision = -1) override;
    void writeScale3d(int code, const WzGeScale3d& value, int precision = -1) override;
    void writeBinaryChunk(int code, const std::uint8_t* pBytes, std::uint32_t count) override;
    using WzDbDxfFiler::writeBinaryChunk;
    // 8-bit text with the caret escapes applied.
    void writeAnsiString(int code, const std::string& text);

private:
    // One line into out (at most limit bytes; 0 for no limit).
    // The next line: in place in the block when it ends there, else
    // gathered in `spill`; valid until the next line is read.
    std::string_view readLine(std::string& spill, std::size_t limit);
    // Where the first CR or LF of the scan lies (scan when none).
    static std::size_t lineEndIn(const unsigned char* p, std::size_t scan);
    void readGroup();
    // The common group read in one pass: a code line of blanks and one to
    // four digits, and its value line, both ending inside the block with the
    // byte after the value line's end there too. False, with nothing read,
    // for anything else.
    [[gnu::always_inline]] inline bool readPlainGroupInBlock();
    // The hex digits of the value line, without its trailing blanks.
    std::size_t hexDigitCount() const;
    // Those digits as (n + 1) / 2 bytes at out; false, reported, for a line
    // that holds something else (recover mode then reads no bytes).
    bool decodeHexValue(std::size_t n, std::uint8_t* out);
    // The value line as a number (0 after a reported bad value in recover mode).
    std::int64_t signedValue();
    std::uint64_t unsignedValue();
    double doubleValue();
    // y and z of a point or vector whose x is the current value.
    void readFollowing(double& y, double& z, bool wantZ, bool extendedRule, bool& hadY, bool& hadZ);
    void putCode(int code);
    void putLine(const char* pText, std::size_t n);
    void putDouble(double value, int precision);
    void putVectorCoordinate(double value);
    int effectivePrecision(int precision) const noexcept;
    void flush();

    bool m_pending = false;
    int m_lineCount = 0;
    std::int16_t m_code = 0;
    int m_valueLineNumber = 0;
    std::string m_codeLine;   // lines that cross a block end gather here
    std::string m_valueLine;
    std::string_view m_value;  // the current value line
    int m_precision = 16;
};

class WzDbBinaryDxfFilerImpl : public WzDbCommonDxfFilerImpl
{
    WZ_RX_DECLARE_MEMBERS(WzDbBinaryDxfFilerImpl)

    WzDbBinaryDxfFilerImpl();

    // 1: one-byte codes with 255 as the escape to two bytes; 2: two-byte codes.
    int codeWidth() const noexcept { return m_codeWidth; }
    void setCodeWidth(int width) noexcept { m_codeWidth = width == 1 ? 1 : 2; }
    int precision() const override { return -1; }
    void setPrecision(int) override {}
    std::int64_t groupPlace() const override { return m_groupStart; }

    // A group given back stays read: the next nextGroupCode hands it out
    // again without parsing it anew; tell() answers its start meanwhile.
    int nextGroupCode() override;
    void pushBackGroup() override;
    std::int64_t tell() const override;
    void seek(std::int64_t offset, int whence) override;
    bool atEndOfFile() override;

    WzString readStringValue() override;
    std::u16string_view readTextUnits() override;
    bool rawTextValue(std::string_view& bytes) const override;
    bool readBool() override;
    std::int8_t readInt8() override;
    std::int16_t readInt16() override;
    std::int32_t readInt32() override;
    std::int64_t readInt64() override;
    double readDouble() override;
    double readAngle() override;
    WzGePoint3d readPoint3d() override;
    WzGePoint2d readPoint2d() override;
    WzGeVector2d readVector2d() override;
    WzGeVector3d readVector3d() override;
    WzGeScale3d readScale3d() override;
    WzArray<std::uint8_t> readBinaryChunk() override;
    std::span<const std::uint8_t> readChunkBytes() override;
    std::uint64_t readHandle() override;
    WzDbObjectId readObjectId() override;
    // The peek of every reader loop, on the group read ahead in place.
    bool atEndOfSubclass() override;

    void writeString(int code, const WzString& value) override;
    void writeEightBitString(int code, const WzAnsiString& value) override;
    void writeBool(int code, bool value) override;
    void writeInt8(int code, std::int8_t value) override;
    void writeUInt8(int code, std::uint8_t value) override;
    void writeInt16(int code, std::int16_t value) override;
    void writeUInt16(int code, std::uint16_t value) override;
    void writeInt32(int code, std::int32_t value) override;
    void writeUInt32(int code, std::uint32_t value) override;
    void writeInt64(int code, std::int64_t value) override;
    void writeUInt64(int code, std::uint64_t value) override;
    void writeHandle(int code, std::uint64_t handle) override;
    void writeObjectId(int code, const WzDbObjectId& id) override;
    void writeAngle(int code, double value, int precision = -1) override;
    void writeDouble(int code, double value, int precision = -1) override;
    void writePoint2d(int code, const WzGePoint2d& value, int precision = -1) override;
    void writePoint3d(int code, const WzGePoint3d& value, int precision = -1) override;
    void writeVector2d(int code, const WzGeVector2d& value, int precision = -1) override;
    void writeVector3d(int code, const WzGeVector3d& value, int precision = -1) override;
    void writeScale3d(int code, const WzGeScale3d& value, int precision = -1) override;
    void writeBinaryChunk(int code, const std::uint8_t* pBytes, std::uint32_t count) override;
    using WzDbDxfFiler::writeBinaryChunk;

private:
    // A code as stored; sets the number of bytes it took.
    int readCode(std::int64_t place, int& bytes);
    double readRawDouble(std::int64_t place);
    void readZeroTerminated(std::string& out, std::int64_t place);
    void putCode(int code);
    void putRaw(const void* p, std::size_t n) { m_out.append(static_cast<const char*>(p), n); }
    void putDoubleGroup(int code, double value);
    void putPoint(int code, double x, double y, double z, bool hasZ);
    void flush();
    // Old files keep one coordinate per group.
    bool oneCoordinatePerGroup() const;
    // The current value's double (kinds 7 and 8; else 67).
    double doubleOfValue() const;
    // The current value's point (kind 9; else 67 as a group code).
    WzGePoint3d pointOfValue() const;

    std::int64_t m_groupStart = 0;
    std::int16_t m_code = 0;
    int m_codeRead = 0;     // as nextGroupCode answered it
    bool m_pending = false;  // the group read last was given back
    // The current value by its value kind (0 before the first group): the
    // bits of a number (a double's pattern for 7 and 8), a point, the bytes
    // of a chunk, or text kept as the file's bytes until it is read. The
    // reads take it as a result buffer of that kind gives it.
    int m_kind = 0;
    std::uint64_t m_bits = 0;
    double m_point[3] = {0.0, 0.0, 0.0};
    std::string m_text;
    int m_codeWidth = 2;
};
