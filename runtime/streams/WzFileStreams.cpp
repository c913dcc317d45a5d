/*
 * Reads and writes files through a platform descriptor, with a plain base stream, a reading stream
 * that works from memory, a writing stream that buffers, and the services class that chooses
 * between them. In the reader a non-null m_pData means that bytes come from a whole copy or a
 * moving window, and m_nPos is then the position that counts, not the descriptor's. In the writer
 * the descriptor lags behind by the buffered bytes, so seeking, reading and copying flush first.
 * Failures are thrown as file errors that carry the stream's name, which is why the name is set
 * only once a file is open.
 */
#include "runtime/streams/WzFileStreams.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/WzPageBuffer.h"
#include "platform/WzPlatformFile.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/errors/WzError.h"

namespace pf = wz::platform;

namespace
{
// False means that the path has no native form; callers treat that like a file that cannot be
// opened or found.
bool toUtf8(const WzString& path, std::string& out)
{
    return pf::pathUtf16ToNative(path.chars(), static_cast<std::size_t>(path.getLength()), out);
}

// Reports a failure that a destructor cannot throw.
void warnFromDestructor(const WzError& e)
{
    if (WzRxSystemServices* pServices = rxSystemServices())
    {
        // The warning may itself throw in a derived class, and an exception leaving a destructor
        // would end the program, so it is swallowed.
        try
        {
            pServices->warning(e.description());
        }
        catch (...)
        {
        }
    }
}

// Size of the bounce buffer of descriptor-to-stream copies.
constexpr std::uint32_t kCopyChunk = 64 * 1024;
}  // namespace

// ------------------------------------------------------------ base file stream

WzBaseFileBuf::~WzBaseFileBuf()
{
    // Derived streams close in their own destructors; this catches a bare base.
    if (m_fd >= 0) pf::fileClose(m_fd);
}

void WzBaseFileBuf::throwFileError(WzResult code) const
{
    throw WzError_FileException(code, m_fileName);
}

void WzBaseFileBuf::open(const WzString& path, std::uint32_t shareMode, std::uint32_t accessMode,
                         std::uint32_t creationDisposition)
{
    // Whatever was open is closed before anything can fail, so a failed open leaves the stream
    // closed and without a name.
    close();
    if (path.isEmpty()) throw WzError(eNoFilename);
    const bool bRead = (accessMode & kWzFileRead) != 0;
    const bool bWrite = (accessMode & kWzFileWrite) != 0;
    // Share modes 0x10..0x40 deny others reading and/or writing on Windows;
    // POSIX locks are advisory only, so the mode is kept for shareMode() alone.
    std::string utf8;
    // Staying at -1 lets an unconvertible path and a refused open end in the same error, which
    // names the path directly because m_fileName is empty at this point.
    int fd = -1;
    if (toUtf8(path, utf8)) fd = pf::fileOpen(utf8, bRead, bWrite, creationDisposition);
    if (fd < 0) throw WzError_FileException(eCantOpenFile, path);
    m_fd = fd;
    m_fileName = path;
    m_nShareMode = static_cast<std::int32_t>(shareMode);
}

void WzBaseFileBuf::close()
{
    if (m_fd >= 0)
    {
        // Only a stream that has written something pays for the flush.
        if (m_bWritten) pf::fileFlush(m_fd);
        pf::fileClose(m_fd);
        m_fd = -1;
    }
    // The state goes back to that of a new object, so the stream can be opened again; a write
    // failure left set would make the next file's buffer be dropped on close.
    m_fileName = WzString();
    m_nShareMode = 0;
    m_bWritten = false;
    m_bWriteFailed = false;
}

std::uint64_t WzBaseFileBuf::position()
{
    const std::int64_t pos = pf::fileSeek(m_fd, 0, kSeekFromCurrent);
    if (pos < 0) throwFileError(eFileInternalError);
    return static_cast<std::uint64_t>(pos);
}

std::uint64_t WzBaseFileBuf::size()
{
    const std::int64_t n = pf::fileSize(m_fd);
    if (n < 0) throwFileError(eFileInternalError);
    return static_cast<std::uint64_t>(n);
}

bool WzBaseFileBuf::atEnd() { return position() == size(); }

std::uint64_t WzBaseFileBuf::seek(std::int64_t offset, std::int32_t origin)
{
    // Any origin other than the two named here counts from the start.
    const int whence = origin == kSeekFromCurrent ? 1 : origin == kSeekFromEnd ? 2 : 0;
    const std::int64_t pos = pf::fileSeek(m_fd, offset, whence);
    if (pos < 0) throwFileError(eFileInternalError);
    return static_cast<std::uint64_t>(pos);
}

std::uint8_t WzBaseFileBuf::readByte()
{
    std::uint8_t b = 0;
    const std::int64_t n = pf::fileRead(m_fd, &b, 1);
    // A negative count is a failed read, zero is the end of the file; the two get different error
    // codes.
    if (n < 0) throwFileError(eFileInternalError);
    if (n == 0) throwFileError(eUnexpectedEndOfFile);
    return b;
}

void WzBaseFileBuf::readBytes(void* pDest, std::uint32_t nCount)
{
    if (nCount == 0) return;
    const std::int64_t start = pf::fileSeek(m_fd, 0, kSeekFromCurrent);
    const std::int64_t n = pf::fileRead(m_fd, pDest, nCount);
    if (n < 0) throwFileError(eFileInternalError);
    if (n < static_cast<std::int64_t>(nCount))
    {
        // A short read leaves the position where it was.
        if (start >= 0) pf::fileSeek(m_fd, start, kSeekFromStart);
        throwFileError(eUnexpectedEndOfFile);
    }
}

// The qualified call stays in this class and so goes straight to the descriptor.
void WzBaseFileBuf::writeByte(std::uint8_t byte) { WzBaseFileBuf::writeBytes(&byte, 1); }

void WzBaseFileBuf::writeBytes(const void* pSource, std::uint32_t nCount)
{
    if (nCount == 0) return;
    const std::int64_t n = pf::fileWrite(m_fd, pSource, nCount);
    // A partial write counts as a failure too.
    if (n == static_cast<std::int64_t>(nCount))
    {
        m_bWritten = true;
        return;
    }
    // Stays set until the close; the writing stream checks it there and drops its buffer instead
    // of trying again.
    m_bWriteFailed = true;
    // Thrown as the base error type, carrying the file error.
    throw WzError(WzError_FileException(eFileWriteError, m_fileName));
}

void WzBaseFileBuf::truncate()
{
    if (!pf::fileTruncateHere(m_fd)) throwFileError(eFileInternalError);
}

void WzBaseFileBuf::copyRangeTo(WzStreamBuf* pDest, std::uint64_t start, std::uint64_t end)
{
    const std::uint64_t nOldPos = position();
    // Two zeros stand for the rest of the file: at position 100 of a 500-byte file, bytes 100 to
    // 499 are copied.
    if (start == 0 && end == 0)
    {
        start = nOldPos;
        end = size();
    }
    // An empty or reversed range is no error and returns before the target is checked, so a null
    // target passes here.
    if (start >= end) return;
    if (!pDest) throwFileError(eNullObjectPointer);
    // Checked up front so that a range past the end transfers nothing.
    if (end > size()) throwFileError(eUnexpectedEndOfFile);
    if (start != nOldPos && seek(static_cast<std::int64_t>(start), kSeekFromStart) != start)
        throwFileError(eUnexpectedEndOfFile);
    std::uint64_t nRemaining = end - start;
    // The buffer is no larger than the range: 10 bytes for a 10-byte copy, 65536 for a long one.
    const std::uint32_t nBuf = static_cast<std::uint32_t>(std::min<std::uint64_t>(nRemaining, kCopyChunk));
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[nBuf]);
    if (!buffer)
    {
        // The seek above has already moved the descriptor, so the old position is put back before
        // the error is thrown.
        seek(static_cast<std::int64_t>(nOldPos), kSeekFromStart);
        throwFileError(eOutOfMemory);
    }
    // A range of 150000 bytes goes over as 65536, 65536 and 18928.
    while (nRemaining)
    {
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(nRemaining, nBuf));
        readBytes(buffer.get(), n);
        pDest->writeBytes(buffer.get(), n);
        nRemaining -= n;
    }
}

// ------------------------------------------------------------ read file stream

WzRdFileBuf::~WzRdFileBuf() { WzRdFileBuf::close(); }

void WzRdFileBuf::open(const WzString& path, std::uint32_t shareMode, std::uint32_t accessMode,
                       std::uint32_t creationDisposition)
{
    // Refused before the base is called, so a file this stream already has open stays open.
    if (accessMode & kWzFileWrite) throw WzError_FileException(eCantOpenFile, path);
    WzBaseFileBuf::open(path, shareMode, accessMode, creationDisposition);
    // The other dispositions create or empty the file, which leaves nothing to load.
    if (creationDisposition != kWzOpenExisting && creationDisposition != kWzOpenAlways) return;
    // Regular, non-empty files of bounded size are read whole; anything that
    // goes wrong here leaves the stream reading through the descriptor.
    if (!pf::fileIsRegular(m_fd)) return;
    const std::int64_t nSize = pf::fileSize(m_fd);
    // An empty file, such as one that kWzOpenAlways has just created, keeps m_pData null and is
    // served by the base methods.
    if (nSize <= 0) return;
    if (static_cast<std::uint64_t>(nSize) > kMaxInMemorySize)
    {
        // Large files are streamed: holding them whole would double the
        // memory a load needs.
        std::unique_ptr<std::uint8_t[]> pWindow(new (std::nothrow) std::uint8_t[kWindowSize]);
        if (!pWindow) return;
        // Taken before the move; the block itself stays where it is. The window starts with length
        // 0, so the first read fills it.
        m_pData = pWindow.get();
        m_window = std::move(pWindow);
        m_windowed = true;
        m_nSize = static_cast<std::uint64_t>(nSize);
        m_nPos = 0;
        m_windowStart = m_windowLength = 0;
        return;
    }
    // Page-backed: a file read whole fills fresh memory, and huge pages spare
    // most of the page faults that filling costs. It is still a copy, not a
    // mapping, so that another process cutting the file short cannot fault us.
    pf::WzPageBuffer data(static_cast<std::size_t>(nSize));
    if (!data) return;
    const std::int64_t nRead = pf::fileRead(m_fd, data.data(), static_cast<std::size_t>(nSize));
    if (nRead != nSize)
    {
        // A failed or short read may have moved the descriptor, and reading through it has to
        // begin at byte 0.
        pf::fileSeek(m_fd, 0, kSeekFromStart);
        return;
    }
    m_whole = std::move(data);
    // Setting m_pData switches every accessor to memory, so it waits until all the bytes are in
    // place.
    m_pData = static_cast<std::uint8_t*>(m_whole.data());
    m_nSize = static_cast<std::uint64_t>(nSize);
    m_nPos = 0;
}

void WzRdFileBuf::close()
{
    // With m_pData null the accessors fall back to the descriptor. At most one of the two buffers
    // is in use, and releasing both covers either mode.
    m_pData = nullptr;
    m_window.reset();
    m_whole.reset();
    m_nSize = 0;
    m_nPos = 0;
    m_windowed = false;
    m_windowStart = m_windowLength = 0;
    WzBaseFileBuf::close();
}

// Refills the window so that it begins at the given offset. True promises at least one byte there,
// not a full window, so a caller that needs more must check the range again.
bool WzRdFileBuf::moveWindow(std::uint64_t at)
{
    m_windowStart = at;
    // Emptied first: if the seek or a read below throws, half-overwritten bytes are not taken for
    // valid ones.
    m_windowLength = 0;
    if (at >= m_nSize) return false;
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kWindowSize, m_nSize - at));
    if (pf::fileSeek(m_fd, static_cast<std::int64_t>(at), kSeekFromStart) != static_cast<std::int64_t>(at))
        throwFileError(eFileInternalError);
    std::size_t got = 0;
    // A read may deliver less than was asked, so pieces are gathered until the window is full.
    // Zero means the file has become shorter since its size was taken, and the window then ends
    // early.
    while (got < want)
    {
        const std::int64_t n = pf::fileRead(m_fd, m_pData + got, want - got);
        if (n < 0) throwFileError(eFileInternalError);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    m_windowLength = got;
    return got > 0;
}

bool WzRdFileBuf::atEnd() { return m_pData ? m_nPos == m_nSize : WzBaseFileBuf::atEnd(); }
std::uint64_t WzRdFileBuf::position() { return m_pData ? m_nPos : WzBaseFileBuf::position(); }
std::uint64_t WzRdFileBuf::size() { return m_pData ? m_nSize : WzBaseFileBuf::size(); }

std::uint64_t WzRdFileBuf::seek(std::int64_t offset, std::int32_t origin)
{
    if (!m_pData) return WzBaseFileBuf::seek(offset, origin);
    std::uint64_t target;
    switch (origin)
    {
    case kSeekFromStart:
        // An offset equal to the size is allowed and puts the stream at its end.
        if (offset < 0 || static_cast<std::uint64_t>(offset) > m_nSize) throwFileError(eFileInternalError);
        target = static_cast<std::uint64_t>(offset);
        break;
    case kSeekFromCurrent:
        // Compared as unsigned: a negative result wraps and fails.
        target = m_nPos + static_cast<std::uint64_t>(offset);
        if (target > m_nSize) throwFileError(eFileInternalError);
        break;
    case kSeekFromEnd:
        // Negated as unsigned because negating the smallest 64-bit value as signed would overflow.
        // With size 100 and offset -10 the distance is 10 and the target 90.
        if (offset > 0 || std::uint64_t(0) - static_cast<std::uint64_t>(offset) > m_nSize)
            throwFileError(eFileInternalError);
        target = m_nSize - (std::uint64_t(0) - static_cast<std::uint64_t>(offset));
        break;
    // An unknown origin leaves the position alone.
    default: return m_nPos;
    }
    // Assigned after the checks, so a failed seek changes nothing.
    m_nPos = target;
    return target;
}

std::uint8_t WzRdFileBuf::readByte()
{
    if (!m_pData) return WzBaseFileBuf::readByte();
    if (m_nPos >= m_nSize) throwFileError(eUnexpectedEndOfFile);
    if (!m_windowed) return m_pData[m_nPos++];
    // Bytes outside the window make it start anew at the current position; false here means that
    // the file was cut short after opening.
    if (!inWindow(m_nPos, 1) && !moveWindow(m_nPos)) throwFileError(eUnexpectedEndOfFile);
    const std::uint8_t b = m_pData[m_nPos - m_windowStart];
    ++m_nPos;
    return b;
}

void WzRdFileBuf::readBytes(void* pDest, std::uint32_t nCount)
{
    if (!m_pData)
    {
        WzBaseFileBuf::readBytes(pDest, nCount);
        return;
    }
    // The subtraction cannot wrap because m_nPos stays at or below m_nSize, whereas adding the
    // count to the position could exceed the range.
    if (nCount > m_nSize - m_nPos) throwFileError(eUnexpectedEndOfFile);
    if (!m_windowed)
    {
        // The test keeps a null target legal for a count of zero, which memcpy itself does not
        // allow.
        if (nCount) std::memcpy(pDest, m_pData + m_nPos, nCount);
        m_nPos += nCount;
        return;
    }
    // Piece by piece through the window; the position moves only when all
    // of it was read.
    auto* p = static_cast<std::uint8_t*>(pDest);
    std::uint64_t at = m_nPos;
    std::uint64_t left = nCount;
    while (left > 0)
    {
        if (!inWindow(at, 1) && !moveWindow(at)) throwFileError(eUnexpectedEndOfFile);
        // Takes what the window still holds. With a window of 500 bytes from 1000, at 1400 and 300
        // left, the step is 100, and the next round moves the window to 1500.
        const std::uint64_t step = std::min(left, m_windowStart + m_windowLength - at);
        std::memcpy(p, m_pData + (at - m_windowStart), static_cast<std::size_t>(step));
        p += step;
        at += step;
        left -= step;
    }
    m_nPos = at;
}

// Lends a pointer to the next bytes without moving the position; null tells the caller to use
// readBytes instead. In windowed mode the bytes are overwritten when the window next moves, and in
// both modes the pointer dies with close.
const std::uint8_t* WzRdFileBuf::contiguousBytes(std::uint64_t nBytes)
{
    if (!m_pData || nBytes > m_nSize - m_nPos) return nullptr;
    if (!m_windowed) return m_pData + m_nPos;
    // Bytes the window can hold are handed out from it.
    if (nBytes > kWindowSize) return nullptr;
    // Checked again after the move, since a file that was cut short can leave the window with
    // fewer bytes than asked.
    if (!inWindow(m_nPos, nBytes) && (!moveWindow(m_nPos) || !inWindow(m_nPos, nBytes))) return nullptr;
    return m_pData + (m_nPos - m_windowStart);
}

// This stream is for reading only, so every changing call fails before it touches the descriptor.
void WzRdFileBuf::writeByte(std::uint8_t) { throwFileError(eFileWriteError); }
void WzRdFileBuf::writeBytes(const void*, std::uint32_t) { throwFileError(eFileWriteError); }
void WzRdFileBuf::truncate() { throwFileError(eFileWriteError); }

void WzRdFileBuf::copyRangeTo(WzStreamBuf* pDest, std::uint64_t start, std::uint64_t end)
{
    if (!m_pData)
    {
        WzBaseFileBuf::copyRangeTo(pDest, start, end);
        return;
    }
    if (!pDest) throwFileError(eNullObjectPointer);
    if (start == 0 && end == 0)
    {
        start = m_nPos;
        end = m_nSize;
    }
    if (start >= end) return;
    if (end > m_nSize) throwFileError(eUnexpectedEndOfFile);
    while (start < end)
    {
        if (m_windowed)
        {
            // The window may move here while m_nPos stays; the next read checks the window again
            // and brings it back if needed.
            if (!inWindow(start, 1) && !moveWindow(start)) throwFileError(eUnexpectedEndOfFile);
            const std::uint64_t n = std::min(end - start, m_windowStart + m_windowLength - start);
            pDest->writeBytes(m_pData + (start - m_windowStart), static_cast<std::uint32_t>(n));
            start += n;
            continue;
        }
        // The target takes a 32-bit count, so a longer range is split: 5000000000 bytes would go
        // as 4294967295 and then 705032705.
        const std::uint32_t n = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(end - start, std::numeric_limits<std::uint32_t>::max()));
        pDest->writeBytes(m_pData + start, n);
        start += n;
    }
}

// ----------------------------------------------------------- write file stream

WzWrFileBuf::~WzWrFileBuf()
{
    // A flush that throws skips the base close inside close(), so both handlers call it themselves
    // to release the descriptor.
    try
    {
        WzWrFileBuf::close();
    }
    catch (const WzError& e)
    {
        // The buffered bytes could not be written; the file is closed anyway.
        warnFromDestructor(e);
        WzBaseFileBuf::close();
    }
    catch (...)
    {
        WzBaseFileBuf::close();
    }
}

void WzWrFileBuf::open(const WzString& path, std::uint32_t shareMode, std::uint32_t accessMode,
                       std::uint32_t creationDisposition)
{
    // Only plain reading is refused; reading together with writing passes, since the read methods
    // below flush first.
    if (accessMode == kWzFileRead) throw WzError_FileException(eCantOpenFile, path);
    WzBaseFileBuf::open(path, shareMode, accessMode, creationDisposition);
}

void WzWrFileBuf::flush()
{
    if (m_nBuffered == 0) return;
    const std::uint32_t n = m_nBuffered;
    // Cleared for the time of the write and restored if it throws, so the bytes still count as
    // pending.
    m_nBuffered = 0;
    try
    {
        WzBaseFileBuf::writeBytes(m_buffer, n);
    }
    catch (...)
    {
        m_nBuffered = n;
        throw;
    }
}

void WzWrFileBuf::close()
{
    // After a failed write the buffer is given up rather than tried again. If this flush is the
    // one that throws, the descriptor stays open with the failure noted, and a second close skips
    // the flush and releases it.
    if (m_fd >= 0 && !m_bWriteFailed) flush();
    m_nBuffered = 0;
    WzBaseFileBuf::close();
}

// With the descriptor at 4096 and 10 bytes buffered, the position is 4106.
std::uint64_t WzWrFileBuf::position() { return WzBaseFileBuf::position() + m_nBuffered; }

// Pending bytes may lie inside the file or reach past its end. For 1000 bytes on disk, 50 buffered
// at 200 leave the size at 1000, while 50 buffered at 990 make it 1040.
std::uint64_t WzWrFileBuf::size() { return std::max(WzBaseFileBuf::size(), position()); }

std::uint64_t WzWrFileBuf::seek(std::int64_t offset, std::int32_t origin)
{
    // Pending bytes belong at the old position and would otherwise land at the new one; an offset
    // from the current position also needs the descriptor caught up.
    flush();
    return WzBaseFileBuf::seek(offset, origin);
}

std::uint8_t WzWrFileBuf::readByte()
{
    // Reading has to continue after the pending bytes, not at the place where they are still to be
    // written.
    flush();
    return WzBaseFileBuf::readByte();
}

void WzWrFileBuf::readBytes(void* pDest, std::uint32_t nCount)
{
    flush();
    WzBaseFileBuf::readBytes(pDest, nCount);
}

void WzWrFileBuf::copyRangeTo(WzStreamBuf* pDest, std::uint64_t start, std::uint64_t end)
{
    // The base takes position, size and contents from the descriptor, so the pending bytes must be
    // there first.
    flush();
    WzBaseFileBuf::copyRangeTo(pDest, start, end);
}

void WzWrFileBuf::writeByte(std::uint8_t byte)
{
    // A buffer that is exactly full waits for the next byte, a flush or the close.
    if (m_nBuffered == kBufferSize) flush();
    m_buffer[m_nBuffered++] = byte;
}

void WzWrFileBuf::writeBytes(const void* pSource, std::uint32_t nCount)
{
    // A block larger than the buffer goes straight to the file, after the pending bytes so that
    // the order is kept.
    if (nCount > kBufferSize)
    {
        flush();
        WzBaseFileBuf::writeBytes(pSource, nCount);
        return;
    }
    // The sum cannot overflow because the count is at most the buffer size here. With room for 10
    // more bytes, 10 fill the buffer and 11 flush it first.
    if (m_nBuffered && m_nBuffered + nCount > kBufferSize) flush();
    if (nCount) std::memcpy(m_buffer + m_nBuffered, pSource, nCount);
    m_nBuffered += nCount;
}

// ------------------------------------------------------------ system services

namespace
{
bool isRxPath(const WzString& name)
{
    return name.getLength() >= 3 && name.left(3).compare(u"rx:") == 0;
}
}  // namespace

RxSystemServicesImpl::RxSystemServicesImpl() : RxSystemServicesImpl(WzCharMapper::systemAnsiCodePage()) {}

RxSystemServicesImpl::RxSystemServicesImpl(int ansiCodePage) : m_systemCodePage(codePageIdOfAnsi(ansiCodePage))
{
    // The C library's random generator is left alone: the engine never changes
    // the host's global state.
}

// Maps a Windows code page number to the drawing code page id, fixed once at construction. A
// number outside the list, such as 65001, gives the undefined id instead of an error.
WzCodePageId RxSystemServicesImpl::codePageIdOfAnsi(int ansiCodePage) noexcept
{
    switch (ansiCodePage)
    {
    case 874: return kCodePageAnsi874;
    case 932: return kCodePageAnsi932;
    case 936: return kCodePageAnsi936;
    case 949: return kCodePageAnsi949;
    case 950: return kCodePageAnsi950;
    case 1200: return kCodePageUndefinedAlias;  // id 43, named "ansi_1200"
    case 1250: return kCodePageAnsi1250;
    case 1251: return kCodePageAnsi1251;
    case 1252: return kCodePageAnsi1252;
    case 1253: return kCodePageAnsi1253;
    case 1254: return kCodePageAnsi1254;
    case 1255: return kCodePageAnsi1255;
    case 1256: return kCodePageAnsi1256;
    case 1257: return kCodePageAnsi1257;
    default: return kCodePageUndefined;  // 1258 and 1361 included
    }
}

WzSmartPtr<WzStreamBuf> RxSystemServicesImpl::createFile(const WzString& fileName, std::uint32_t accessMode,
                                                         std::uint32_t shareMode, std::uint32_t creationDisposition)
{
    WzSmartPtr<WzStreamBuf> pStream =
        WzRxSystemServices::createFile(fileName, accessMode, shareMode, creationDisposition);
    // A stream at this point means that an "rx:" name was served; for an ordinary name the base
    // gives null and the file system is asked.
    if (pStream) return pStream;
    if (fileName.isEmpty()) throw WzError(eNoFilename);
    // The write bit alone decides, so reading and writing together gets the writing stream, which
    // can also read.
    if (accessMode & kWzFileWrite)
    {
        auto pWrite = WzRxObjectImpl<WzWrFileBuf, WzBaseFileBuf>::createObject();
        pWrite->open(fileName, shareMode, accessMode, creationDisposition);
        // The result takes its own reference before pWrite lets go of the object; if open throws,
        // pWrite alone frees it.
        return WzSmartPtr<WzStreamBuf>(pWrite.get());
    }
    auto pRead = WzRxObjectImpl<WzRdFileBuf, WzBaseFileBuf>::createObject();
    pRead->open(fileName, shareMode, accessMode, creationDisposition);
    return WzSmartPtr<WzStreamBuf>(pRead.get());
}

bool RxSystemServicesImpl::accessFile(const WzString& fileName, std::uint32_t accessMode)
{
    // Goes to the registry, because the platform test knows only paths of the file system.
    if (isRxPath(fileName)) return WzRxSystemServices::accessFile(fileName, accessMode);
    std::string utf8;
    if (fileName.isEmpty() || !toUtf8(fileName, utf8)) return false;
    return pf::pathAccess(utf8, (accessMode & kWzFileRead) != 0, (accessMode & kWzFileWrite) != 0);
}

std::int64_t RxSystemServicesImpl::getFileCTime(const WzString& fileName)
{
    std::string utf8;
    // An empty or unconvertible name counts as unknown, without asking the platform.
    if (fileName.isEmpty() || !toUtf8(fileName, utf8)) return -1;
    return pf::pathCreationTime(utf8);
}

std::int64_t RxSystemServicesImpl::getFileMTime(const WzString& fileName)
{
    std::string utf8;
    if (fileName.isEmpty() || !toUtf8(fileName, utf8)) return -1;
    return pf::pathModificationTime(utf8);
}

std::int64_t RxSystemServicesImpl::getFileSize(const WzString& fileName)
{
    std::string utf8;
    if (fileName.isEmpty() || !toUtf8(fileName, utf8)) return -1;
    return pf::pathFirstMatchSize(utf8);
}

WzString RxSystemServicesImpl::formatMessage(std::uint32_t id, va_list* pArgs)
{
    // The leading "::" picks the free function; without it this method would call itself without
    // end.
    return ::formatMessage(id, pArgs);
}
