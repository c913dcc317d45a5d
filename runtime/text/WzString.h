#pragma once
// Text values of the engine.
//
// WzString holds UTF-16 code units (char16_t), shares its block between copies
// until one of them writes, and may hold its text only as 8-bit bytes in a code
// page until someone asks for wide characters. WzAnsiString is an 8-bit string
// that carries the code page of its bytes.
//
// Failures: a buffer that cannot be allocated throws WzError 9 ("Out of
// memory"); an index outside the text (charAt, setAt) throws WzError_InvalidIndex.
//
// Formatting (format/formatV) is the engine's own printf-style formatter with
// the Windows meaning of the conversions:
//   wide formatter:  %s %ls %lS wide text (char16_t*), %S %hs %hS 8-bit text
//   8-bit formatter: %s %hs %hS 8-bit text,            %S %ls %lS wide text
//   %c character, %d %i %u %o %x %X integers (h: 16-bit, l: 32-bit as on
//   Windows, ll / I64: 64-bit, I32: 32-bit, I / z: pointer-sized), %e %E %f %g
//   %G %lf floating point, %p pointer, flags "-+ #0", widths and precisions
//   (also "*"), %%. "%n" consumes its argument and writes nothing. Numbers are
//   printed without the process locale (the decimal point is a full stop).

#include <atomic>
#include <cstdarg>
#include <cstdint>

#include "runtime/text/WzCodePage.h"

class WzString;

// Header of an 8-bit buffer; the bytes follow it directly.
struct WzAnsiStringData
{
    std::atomic<std::int32_t> nRefs;  // >0 shared count, -1 locked (or the empty buffer)
    std::int32_t nDataLength;         // bytes, terminator not counted
    std::int32_t nAllocLength;        // capacity, terminator not counted
    std::int32_t nCodePage;           // WzCodePageId of the bytes

    char* data() noexcept { return reinterpret_cast<char*>(this + 1); }
};

class WzAnsiString
{
public:
    constexpr WzAnsiString() noexcept : m_pchData(&s_emptyBuffer.zero) {}
    WzAnsiString(const char* psz);
    WzAnsiString(const char* pch, int nLength);
    WzAnsiString(const char* psz, WzCodePageId codePage);
    WzAnsiString(const char* pch, int nLength, WzCodePageId codePage);
    WzAnsiString(char ch, int nRepeat);
    WzAnsiString(const WzAnsiString& source);
    WzAnsiString(WzAnsiString&& source) noexcept;
    // Converts wide text into `codePage`, sharing the string's cached 8-bit form
    // when it already is in that code page.
    WzAnsiString(const WzString& source, WzCodePageId codePage);
    ~WzAnsiString();

    WzAnsiString& operator=(const WzAnsiString& source);
    WzAnsiString& operator=(WzAnsiString&& source) noexcept;
    WzAnsiString& operator=(const char* psz);
    WzAnsiString& operator=(const WzString& source);

    int getLength() const noexcept { return getData()->nDataLength; }
    bool isEmpty() const noexcept { return getData()->nDataLength == 0; }
    const char* chars() const noexcept { return m_pchData; }
    operator const char*() const noexcept { return m_pchData; }
    WzCodePageId codePage() const noexcept { return static_cast<WzCodePageId>(getData()->nCodePage); }
    void setCodePage(WzCodePageId codePage);
    char charAt(int nIndex) const;
    // The number at the start of the text, without the process locale (see textToDouble).
    double toDouble() const;

    // Byte-wise unsigned comparison: -1, 0 or 1.
    int compare(const char* psz) const noexcept;

    int find(char ch) const noexcept;
    int find(char ch, int nStart) const noexcept;
    int find(const char* pszSub) const noexcept;
    int find(const char* pszSub, int nStart) const noexcept;
    int findLast(char ch) const noexcept;

    WzAnsiString mid(int nFirst, int nCount) const;
    WzAnsiString mid(int nFirst) const;
    WzAnsiString left(int nCount) const;
    WzAnsiString right(int nCount) const;

    WzAnsiString& operator+=(const char* psz);
    WzAnsiString& operator+=(const WzAnsiString& string);
    WzAnsiString& operator+=(char ch);
    friend WzAnsiString operator+(const WzAnsiString& s1, const WzAnsiString& s2);
    friend WzAnsiString operator+(const WzAnsiString& s1, const char* psz);

    int replace(char chOld, char chNew);
    int replace(const char* pszOld, const char* pszNew);
    int remove(char ch);
    // ASCII letters only: 8-bit text has no locale here.
    WzAnsiString& makeLower();

    // Empties the string; a locked buffer stays and is emptied.
    void empty();

    void format(const char* pszFormat, ...);
    void formatV(const char* pszFormat, va_list argList);

    char* writableBuffer(int nMinBufLength);
    void commitBuffer(int nNewLength = -1);
    char* getBufferSetLength(int nNewLength);
    void copyBeforeWrite();

private:
    friend class WzString;
    // The one shared empty buffer (count -1, code page 0).
    struct EmptyBuffer
    {
        WzAnsiStringData header;
        char zero;
    };
    static EmptyBuffer s_emptyBuffer;
    static char* emptyChars() noexcept { return &s_emptyBuffer.zero; }

    WzAnsiStringData* getData() const noexcept
    {
        return reinterpret_cast<WzAnsiStringData*>(m_pchData) - 1;
    }
    bool isSharedEmpty() const noexcept;
    void release() noexcept;
    void allocBuffer(int nLength);
    void allocBeforeWrite(int nLength);
    void assignCopy(const char* pch, int nLength);
    void concatInPlace(const char* pch, int nLength, bool bKeepCodePage);
    void concatCopy(const char* pch1, int n1, const char* pch2, int n2);

    char* m_pchData;
};

// Block of a wide string.
struct WzStringData
{
    std::atomic<std::int32_t> nRefs;  // >0 shared, -1 locked or the empty block, -2 static
    std::int32_t nDataLength;         // wide characters, terminator not counted
    std::int32_t nAllocLength;        // capacity, terminator not counted
    char16_t* pData;                  // null while only the 8-bit form exists
    WzAnsiString ansiString;          // cached 8-bit form; the shared empty buffer when none
};

class WzString
{
public:
    WzString() noexcept;
    WzString(const char16_t* psz);
    WzString(const char16_t* pch, int nLength);
    WzString(char16_t ch, int nRepeat);
    // 8-bit text in `codePage`; converted to wide characters on first use.
    WzString(const char* psz, WzCodePageId codePage);
    WzString(const char* pch, int nLength, WzCodePageId codePage);
    explicit WzString(const WzAnsiString& ansi);
    WzString(const WzString& source);
    WzString(WzString&& source) noexcept;
    ~WzString();

    WzString& operator=(const WzString& source);
    WzString& operator=(WzString&& source) noexcept;
    WzString& operator=(const char16_t* psz);
    WzString& operator=(char16_t ch);
    // 8-bit text in the system code page.
    WzString& operator=(const char* psz);
    WzString& operator=(const WzAnsiString& ansi);

    // The wide form, once there, stays: these two read it without a call,
    // the most frequent use of a text.
    int getLength() const
    {
        if (!publishedWideForm()) syncWideForm();
        return m_pData->nDataLength;
    }
    bool isEmpty() const noexcept;
    const char16_t* chars() const
    {
        if (const char16_t* p = publishedWideForm()) return p;
        syncWideForm();
        return m_pData->pData;
    }
    char16_t charAt(int nIndex) const;
    // The number at the start of the text, without the process locale (see wideTextToDouble).
    double toDouble() const;

    // The 8-bit form: the cached one whatever its code page, else built in the
    // system code page and cached.
    const char* ansiChars() const;
    int ansiLength() const;
    // The code page of the cached 8-bit form; kCodePageUndefined when there is none.
    WzCodePageId ansiCodePage() const noexcept;

    int compare(const char* psz) const;
    int compare(const WzString& other) const;
    int compare(const char16_t* psz) const;
    // Case-insensitive comparison, independent of the process locale.
    int compareNoCase(const WzString& other) const;
    bool equalsText(const char16_t* psz) const;
    bool differsFromText(const char16_t* psz) const { return !equalsText(psz); }
    friend bool operator==(const WzString& a, const WzString& b) { return a.compare(b) == 0; }
    friend bool operator==(const WzString& a, const char16_t* b) { return a.equalsText(b); }

    int find(char16_t ch) const;
    int find(char16_t ch, int nStart) const;
    int findLast(char16_t ch) const;
    int find(const char16_t* pszSub) const;
    int find(const char16_t* pszSub, int nStart) const;
    int findOneOf(const char16_t* pszCharSet) const;

    WzString mid(int nFirst, int nCount) const;
    WzString mid(int nFirst) const;
    WzString left(int nCount) const;
    WzString right(int nCount) const;
    WzString spanExcluding(const char16_t* pszCharSet) const;

    WzString& operator+=(const WzString& string);
    WzString& operator+=(const char16_t* psz);
    WzString& operator+=(char16_t ch);
    WzString& operator+=(const char* psz);
    friend WzString operator+(const WzString& s1, const WzString& s2);
    friend WzString operator+(const WzString& s, const char16_t* psz);
    friend WzString operator+(const char16_t* psz, const WzString& s);
    friend WzString operator+(const WzString& s, char16_t ch);
    friend WzString operator+(char16_t ch, const WzString& s);

    int insert(int nIndex, char16_t ch);
    int insert(int nIndex, const char16_t* psz);
    int removeChars(int nIndex, int nCount);
    int remove(char16_t ch);
    int replace(char16_t chOld, char16_t chNew);
    int replace(const char16_t* pszOld, const char16_t* pszNew);
    void setAt(int nIndex, char16_t ch);

    WzString& makeUpper();
    WzString& makeLower();
    WzString& trimRight();
    WzString& trimRight(char16_t chTarget);
    WzString& trimRight(const char16_t* pszTargets);
    WzString& trimLeft();
    WzString& trimLeft(char16_t chTarget);
    WzString& trimLeft(const char16_t* pszTargets);

    void clear();

    WzString& format(const char16_t* pszFormat, ...);
    WzString& formatV(const char16_t* pszFormat, va_list argList);

    // Raw access: the returned buffer holds the current text and room for at
    // least nMinBufLength characters; end with commitBuffer.
    char16_t* writableBuffer(int nMinBufLength);
    void commitBuffer(int nNewLength = -1);
    char16_t* getBufferSetLength(int nNewLength);
    char16_t* lockBuffer();
    void unlockBuffer();

    void syncWideForm() const;

protected:
    // For WzConstString: points at a block the derived object embeds.
    struct StaticTag {};
    explicit WzString(StaticTag, WzStringData* pStatic) noexcept : m_pData(pStatic) {}

private:
    friend class WzAnsiString;
    WzStringData* getData() const noexcept { return m_pData; }
    // The wide buffer as published (null while only the 8-bit form exists).
    char16_t* publishedWideForm() const noexcept
    {
        return std::atomic_ref<char16_t*>(m_pData->pData).load(std::memory_order_acquire);
    }
    static char* ansiForm(const WzStringData* d) noexcept;
    bool isSharedEmpty() const noexcept;
    void release() noexcept;
    void allocBuffer(int nLength);
    void allocBeforeWrite(int nLength);
    void assignCopy(const char16_t* pch, int nLength);
    void assignFromAnsi(const WzAnsiString& ansi);
    void concatInPlace(const char16_t* pch, int nLength);
    void concatCopy(const char16_t* pch1, int n1, const char16_t* pch2, int n2);
    int insertText(int nIndex, const char16_t* pch, int n);
    void cutTo(int nNewLength);
    void dropFront(int nCount);
    void copyBeforeWrite();

    WzStringData* m_pData;
};

// A string over constant text of the program: no heap memory until written.
// The text must outlive the object (string literals do).
class WzConstString : public WzString
{
public:
    explicit WzConstString(const char16_t* pszText) noexcept;
    WzConstString(const WzConstString&) = delete;
    WzConstString& operator=(const WzConstString&) = delete;
    using WzString::operator=;

private:
    WzStringData m_staticData;
};
