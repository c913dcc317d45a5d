/*
 * Implements file access by descriptor and by path over POSIX calls, and turns UTF-16 names into
 * the byte strings those calls take. A name goes through pathUtf16ToNative, then fileOpen yields a
 * descriptor that the other descriptor functions take and fileClose ends. fileRead, fileWrite,
 * fileSeek and fileTruncateHere share that descriptor's file position, while fileReadAt carries
 * its own offset. Calls that return a number report failure as -1, and the rest as false. fileOpen
 * and pathAccess accept only regular files outside the kernel's own file systems.
 */
#include "platform/WzPlatformFile.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace wz::platform
{
namespace
{
// One code point as UTF-8.
void appendUtf8Point(std::string& out, std::uint32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        // U+00E9 comes out as C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// `bytes`: a lone U+DC80..U+DCFF is the byte it stands for; `replace`: any
// other unpaired surrogate becomes U+FFFD instead of failing.
bool convertUtf16Name(const char16_t* pText, std::size_t nLength, std::string& out, bool bytes, bool replace)
{
    out.clear();
    out.reserve(nLength);
    for (std::size_t i = 0; i < nLength; ++i)
    {
        std::uint32_t c = pText[i];
        // The bound on i + 1 comes before the look at the next unit, so a high surrogate at the
        // very end counts as unpaired.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < nLength && pText[i + 1] >= 0xDC00 && pText[i + 1] <= 0xDFFF)
        {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600; the extra step of i skips
            // the low half just used.
            c = 0x10000 + ((c - 0xD800) << 10) + (pText[i + 1] - 0xDC00u);
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
        {
            if (bytes && c >= 0xDC80 && c <= 0xDCFF)
            {
                // 0xDCE9 becomes the single byte 0xE9, written raw and not as UTF-8, so a file
                // name that is not valid UTF-8 can still be reached.
                out += static_cast<char>(c - 0xDC00);
                continue;
            }
            // On this failure out keeps the part converted so far, so a caller must not use it.
            if (!replace) return false;
            c = 0xFFFD;
        }
        appendUtf8Point(out, c);
    }
    return true;
}
}  // namespace

// Strict conversion: one unpaired surrogate anywhere fails the whole text.
bool utf16ToUtf8(const char16_t* pText, std::size_t nLength, std::string& out)
{
    return convertUtf16Name(pText, nLength, out, false, false);
}

bool pathUtf16ToNative(const char16_t* pText, std::size_t nLength, std::string& out, bool replace)
{
    return convertUtf16Name(pText, nLength, out, true, replace);
}

namespace
{
// The kernel's own file systems show their entries as regular files, but they
// hold no stored data: the size says nothing of what a read gives, and some
// block a reader for good ("/proc/kmsg", the tracing pipes).
bool isKernelFileSystem(const struct statfs& fs) noexcept
{
    switch (static_cast<unsigned long>(fs.f_type))
    {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
        return true;
    default:
        return false;
    }
}

// A regular file that holds stored data.
bool isStoredRegularFile(int fd) noexcept
{
    struct stat st;
    struct statfs fs;
    // A descriptor whose type or file system cannot be queried counts as not stored. The order
    // matters too: st and fs are read only after the call that fills them has succeeded.
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fstatfs(fd, &fs) == 0 && !isKernelFileSystem(fs);
}
}  // namespace

int fileOpen(const std::string& path, bool bRead, bool bWrite, std::uint32_t disposition)
{
    // A NUL inside the name would end it early at c_str(), and a different file would be opened.
    if (path.empty() || path.find('\0') != std::string::npos) return -1;
    int flags = O_CLOEXEC;
    if (bWrite) flags |= bRead ? O_RDWR : O_WRONLY;
    else flags |= O_RDONLY;  // no access asked: the file is opened for queries only
    switch (disposition)
    {
    case kCreateNew: flags |= O_CREAT | O_EXCL; break;
    case kCreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case kOpenExisting: break;
    case kOpenAlways: flags |= O_CREAT; break;
    case kTruncateExisting:
        if (!bWrite) return -1;  // emptying a file needs write access
        flags |= O_TRUNC;
        break;
    default: return -1;
    }
    // Opened without blocking so that a FIFO or a device never stalls the
    // open; the descriptor's own type decides (a name checked beforehand
    // could be swapped), and only a regular file is kept.
    int fd;
    // A signal may interrupt the open, which is then tried again. O_NOCTTY keeps a terminal from
    // becoming the process's controlling one before its type is checked.
    do
        fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY, 0666);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    // The flags are read back so that only O_NONBLOCK is removed; the file kept then has ordinary
    // blocking reads and writes.
    const int fileFlags = ::fcntl(fd, F_GETFL);
    if (!isStoredRegularFile(fd) || fileFlags < 0 ||
        ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool fileClose(int fd) noexcept { return ::close(fd) == 0; }

bool fileFlush(int fd) noexcept { return ::fsync(fd) == 0; }

// Repeats short reads until nCount bytes are in or the file ends, so a result below nCount means
// end of file. An error returns -1 even when earlier rounds had already read bytes and moved the
// position.
std::int64_t fileRead(int fd, void* pDest, std::size_t nCount) noexcept
{
    auto* p = static_cast<char*>(pDest);
    std::size_t nDone = 0;
    while (nDone < nCount)
    {
        const ssize_t n = ::read(fd, p + nDone, nCount - nDone);
        if (n < 0)
        {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        nDone += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(nDone);
}

// Same loop as fileRead, but pread leaves the descriptor's position where it was.
std::int64_t fileReadAt(int fd, std::int64_t offset, void* pDest, std::size_t nCount) noexcept
{
    if (offset < 0) return -1;
    auto* p = static_cast<char*>(pDest);
    std::size_t nDone = 0;
    while (nDone < nCount)
    {
        const ssize_t n = ::pread(fd, p + nDone, nCount - nDone, static_cast<off_t>(offset) + static_cast<off_t>(nDone));
        if (n < 0)
        {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        nDone += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(nDone);
}

std::int64_t fileWrite(int fd, const void* pSource, std::size_t nCount) noexcept
{
    const auto* p = static_cast<const char*>(pSource);
    std::size_t nDone = 0;
    while (nDone < nCount)
    {
        const ssize_t n = ::write(fd, p + nDone, nCount - nDone);
        if (n < 0)
        {
            if (errno == EINTR) continue;
            return -1;
        }
        // A write that takes nothing makes no progress, and trying again could loop forever.
        if (n == 0) return -1;
        nDone += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(nDone);
}

std::int64_t fileSeek(int fd, std::int64_t offset, int origin) noexcept
{
    // 1 counts from the current position and 2 from the end; every other value counts from the
    // start.
    const int whence = origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : SEEK_SET;
    const off_t r = ::lseek(fd, static_cast<off_t>(offset), whence);
    return r < 0 ? -1 : static_cast<std::int64_t>(r);
}

std::int64_t fileSize(int fd) noexcept
{
    struct stat st;
    if (::fstat(fd, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

// Makes the current position the end of the file: bytes after it are dropped, and a position past
// the old end extends the file with zeros.
bool fileTruncateHere(int fd) noexcept
{
    const off_t pos = ::lseek(fd, 0, SEEK_CUR);
    return pos >= 0 && ::ftruncate(fd, pos) == 0;
}

bool fileIsRegular(int fd) noexcept
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// With neither access asked, this tests only that the file exists and is of the kind fileOpen
// keeps. Nothing is held open, so the answer can be outdated by the time of a later open.
bool pathAccess(const std::string& path, bool bRead, bool bWrite) noexcept
{
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    int mode = F_OK;
    if (bRead) mode |= R_OK;
    if (bWrite) mode |= W_OK;
    if (::access(path.c_str(), mode) != 0) return false;
    struct stat st;
    struct statfs fs;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::statfs(path.c_str(), &fs) == 0 &&
           !isKernelFileSystem(fs);
}

std::int64_t pathCreationTime(const std::string& path) noexcept
{
    struct statx stx;
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_CTIME, &stx) != 0) return -1;
    // The mask tells whether the file system recorded a birth time; where it did not, the time of
    // the last status change stands in.
    if (stx.stx_mask & STATX_BTIME) return static_cast<std::int64_t>(stx.stx_btime.tv_sec);
    return static_cast<std::int64_t>(stx.stx_ctime.tv_sec);
}

std::int64_t pathModificationTime(const std::string& path) noexcept
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_mtime);
}

namespace
{
// Windows wildcard match: "*" any run, "?" one character; nothing else is special.
bool wildcardMatch(std::string_view name, std::string_view pattern) noexcept
{
    // starP is the last "*" met and starN the name position its run ends at. On a mismatch the run
    // grows by one character and matching resumes after the star: for "abcbd" against "a*bd", the
    // run grows from empty to "bc", and then "bd" matches.
    std::size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n]))
        {
            ++n;
            ++p;
        }
        else if (p < pattern.size() && pattern[p] == '*')
        {
            starP = p++;
            starN = n;
        }
        else if (starP != std::string_view::npos)
        {
            p = starP + 1;
            n = ++starN;
        }
        else
            return false;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Once the name is used up, only trailing stars may be left in the pattern.
    return p == pattern.size();
}
}  // namespace

// Wildcards count only in the last component; those in the folder part are taken literally.
std::int64_t pathFirstMatchSize(const std::string& pattern) noexcept
{
    if (pattern.empty()) return -1;
    const std::size_t slash = pattern.rfind('/');
    const std::string_view last = slash == std::string::npos ? std::string_view(pattern)
                                                             : std::string_view(pattern).substr(slash + 1);
    if (last.find_first_of("*?") == std::string_view::npos)
    {
        struct stat st;
        if (::stat(pattern.c_str(), &st) != 0) return -1;
        return static_cast<std::int64_t>(st.st_size);
    }
    const std::string dir = slash == std::string::npos ? std::string(".")
                          : slash == 0 ? std::string("/") : pattern.substr(0, slash);
    DIR* pDir = ::opendir(dir.c_str());
    if (!pDir) return -1;
    // The first match in name order, as the system's search reports it.
    std::string best;
    // readdir gives entries in no set order, so the whole folder is scanned for the smallest name.
    bool bFound = false;
    while (const dirent* pEntry = ::readdir(pDir))
    {
        const std::string_view name(pEntry->d_name);
        if (name == "." || name == "..") continue;
        if (!wildcardMatch(name, last)) continue;
        if (!bFound || name < best)
        {
            best.assign(name);
            bFound = true;
        }
    }
    ::closedir(pDir);
    if (!bFound) return -1;
    // The root adds no prefix of its own, which keeps its path from starting with two slashes.
    const std::string full = (dir == "/" ? std::string() : dir) + "/" + best;
    struct stat st;
    if (::stat(full.c_str(), &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}
}  // namespace wz::platform
