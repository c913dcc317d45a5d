#pragma once
// File streams and the system services that hand them out.
//
// WzRdFileBuf reads a regular file into memory when it is opened (so later
// reads and seeks cost no system call and a file cut short by another process
// cannot fault the reader); a larger regular file is read through a window
// of kWindowSize bytes that moves with the reads (a file cut short then
// reads as ending early); other files (empty or special ones) are read
// through the descriptor. WzWrFileBuf collects small writes in an
// 8192-byte buffer. Failures are WzError_FileException with the file name:
// 46 reading past the end, 48 when the file cannot be opened, 55 when the
// system fails a read, seek or truncation, 50 for writes.

#include <cstdint>
#include <memory>

#include "platform/WzPageBuffer.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/text/WzString.h"

class WzBaseFileBuf : public WzStreamBuf
{
public:
    ~WzBaseFileBuf() override;

    WzString sourceName() override { return m_fileName; }
    bool atEnd() override;
    std::uint64_t position() override;
    std::uint64_t size() override;
    void truncate() override;
    std::uint64_t seek(std::int64_t offset, std::int32_t origin) override;
    std::uint8_t readByte() override;
    void readBytes(void* pDest, std::uint32_t nCount) override;
    void writeByte(std::uint8_t byte) override;
    void writeBytes(const void* pSource, std::uint32_t nCount) override;
    void copyRangeTo(WzStreamBuf* pDest, std::uint64_t start = 0, std::uint64_t end = 0) override;
    std::uint32_t shareMode() override { return static_cast<std::uint32_t>(m_nShareMode); }

    // Closes whatever is open, then opens path. Share modes are recorded and
    // reported, but POSIX has no mandatory sharing: other openers of the same
    // file are not refused.
    virtual void open(const WzString& path, std::uint32_t shareMode, std::uint32_t accessMode,
                      std::uint32_t creationDisposition);
    virtual void close();

    bool isOpen() const noexcept { return m_fd >= 0; }

protected:
    WzBaseFileBuf() = default;
    [[noreturn]] void throwFileError(WzResult code) const;

    int m_fd = -1;
    WzString m_fileName;
    std::int32_t m_nShareMode = 0;
    bool m_bWritten = false;
    bool m_bWriteFailed = false;
};

class WzRdFileBuf : public WzBaseFileBuf
{
public:
    // Regular files up to this size are read into memory at open; larger
    // ones through the window.
    static constexpr std::uint64_t kMaxInMemorySize = std::uint64_t(32) << 20;
    static constexpr std::size_t kWindowSize = std::size_t(1) << 20;

    ~WzRdFileBuf() override;

    bool atEnd() override;
    std::uint64_t position() override;
    std::uint64_t size() override;
    void truncate() override;
    std::uint64_t seek(std::int64_t offset, std::int32_t origin) override;
    std::uint8_t readByte() override;
    void readBytes(void* pDest, std::uint32_t nCount) override;
    void writeByte(std::uint8_t byte) override;
    void writeBytes(const void* pSource, std::uint32_t nCount) override;
    void copyRangeTo(WzStreamBuf* pDest, std::uint64_t start = 0, std::uint64_t end = 0) override;
    // The file's bytes in place when it was read into memory.
    const std::uint8_t* contiguousBytes(std::uint64_t nBytes) override;

    void open(const WzString& path, std::uint32_t shareMode, std::uint32_t accessMode,
              std::uint32_t creationDisposition) override;
    void close() override;

    // True when the content was read into memory.
    bool isInMemory() const noexcept { return m_pData != nullptr && !m_windowed; }
    // True when the file is read through the window.
    bool isWindowed() const noexcept { return m_windowed; }

private:
    // The window moved to hold the file from offset at; false when the file
    // ends there (it was cut short).
    bool moveWindow(std::uint64_t at);
    bool inWindow(std::uint64_t at, std::uint64_t n) const noexcept
    {
        return at >= m_windowStart && n <= m_windowLength && at - m_windowStart <= m_windowLength - n;
    }

    // The whole file (in m_whole), or the window's bytes (in m_window).
    std::uint8_t* m_pData = nullptr;
    wz::platform::WzPageBuffer m_whole;
    std::unique_ptr<std::uint8_t[]> m_window;
    std::uint64_t m_nSize = 0;
    std::uint64_t m_nPos = 0;
    bool m_windowed = false;
    std::uint64_t m_windowStart = 0;
    std::uint64_t m_windowLength = 0;
};

class WzWrFileBuf : public WzBaseFileBuf
{
public:
    static constexpr std::uint32_t kBufferSize = 8192;

    ~WzWrFileBuf() override;

    std::uint64_t position() override;
    std::uint64_t size() override;
    std::uint64_t seek(std::int64_t offset, std::int32_t origin) override;
    std::uint8_t readByte() override;
    void readBytes(void* pDest, std::uint32_t nCount) override;
    void writeByte(std::uint8_t byte) override;
    void writeBytes(const void* pSource, std::uint32_t nCount) override;
    void copyRangeTo(WzStreamBuf* pDest, std::uint64_t start = 0, std::uint64_t end = 0) override;

    void open(const WzString& path, std::uint32_t shareMode, std::uint32_t accessMode,
              std::uint32_t creationDisposition) override;
    void close() override;

    std::uint32_t bufferedBytes() const noexcept { return m_nBuffered; }

private:
    void flush();

    std::uint32_t m_nBuffered = 0;
    std::uint8_t m_buffer[kBufferSize];
};

// The system services over the POSIX file system. Reference counting is the
// completing class's (the host's object lives as long as the host).
class RxSystemServicesImpl : public WzRxSystemServices
{
public:
    // ansiCodePage: the Windows code page taken as the system's (the character
    // mapper's setting by default).
    RxSystemServicesImpl();
    explicit RxSystemServicesImpl(int ansiCodePage);

    WzSmartPtr<WzStreamBuf> createFile(const WzString& fileName, std::uint32_t accessMode, std::uint32_t shareMode,
                                       std::uint32_t creationDisposition) override;
    bool accessFile(const WzString& fileName, std::uint32_t accessMode) override;
    std::int64_t getFileCTime(const WzString& fileName) override;
    std::int64_t getFileMTime(const WzString& fileName) override;
    // The name may hold the wildcards "*" and "?" in its last component.
    std::int64_t getFileSize(const WzString& fileName) override;
    WzString formatMessage(std::uint32_t id, va_list* pArgs = nullptr) override;
    WzCodePageId systemCodePage() override { return m_systemCodePage; }

    // The code-page id of a Windows ANSI code page; 0 for one without.
    static WzCodePageId codePageIdOfAnsi(int ansiCodePage) noexcept;

private:
    WzCodePageId m_systemCodePage;
};

class HvSystemServices : public RxSystemServicesImpl
{
public:
    using RxSystemServicesImpl::RxSystemServicesImpl;
};
