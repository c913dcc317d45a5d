#pragma once
// File access of the operating system as the runtime's file streams and system
// services need it. Paths are UTF-8; every call that fails answers -1 or false
// and never writes anything to the process's standard streams.

#include <cstddef>
#include <cstdint>
#include <string>

namespace wz::platform
{
// UTF-16 text to UTF-8; false when the text holds an unpaired surrogate.
bool utf16ToUtf8(const char16_t* pText, std::size_t nLength, std::string& out);
// A file name in UTF-16 to the bytes the file system sees: as above, except
// that a lone U+DC80..U+DCFF is the byte it escapes (see pathFromNative);
// another unpaired surrogate fails, or becomes U+FFFD when `replace` is set.
bool pathUtf16ToNative(const char16_t* pText, std::size_t nLength, std::string& out, bool replace = false);

// Creation dispositions (the Windows codes the engine's callers use).
enum FileDisposition : std::uint32_t
{
    kCreateNew = 1,         // fails when the file exists
    kCreateAlways = 2,      // creates or empties
    kOpenExisting = 3,      // fails when the file is missing
    kOpenAlways = 4,        // opens or creates
    kTruncateExisting = 5,  // empties an existing file (needs write access)
};

// Opens a regular file; a directory, FIFO, device or socket, a file of the
// kernel's own file systems (/proc, /sys), or another disposition fails at
// once (nothing blocks on a FIFO). Returns the descriptor or -1.
int fileOpen(const std::string& path, bool bRead, bool bWrite, std::uint32_t disposition);
bool fileClose(int fd) noexcept;
// Pushes written data to the device.
bool fileFlush(int fd) noexcept;
// Reads up to nCount bytes (retrying short reads until end of file); the
// number read, or -1 on failure.
std::int64_t fileRead(int fd, void* pDest, std::size_t nCount) noexcept;
// The same from the byte at `offset`, leaving the file pointer where it was
// (one call where a seek and a read take two).
std::int64_t fileReadAt(int fd, std::int64_t offset, void* pDest, std::size_t nCount) noexcept;
// Writes all nCount bytes; the number written, or -1 on failure.
std::int64_t fileWrite(int fd, const void* pSource, std::size_t nCount) noexcept;
// Moves the file pointer (origin 0 start, 1 current, 2 end); the new position or -1.
std::int64_t fileSeek(int fd, std::int64_t offset, int origin) noexcept;
std::int64_t fileSize(int fd) noexcept;
// Ends the file at the file pointer.
bool fileTruncateHere(int fd) noexcept;
// True for a plain regular file whose whole content may be read into memory.
bool fileIsRegular(int fd) noexcept;

// A regular file (not a directory, FIFO, device or socket, nor a file of the
// kernel's own file systems such as /proc and /sys) is at path and grants the
// access asked.
bool pathAccess(const std::string& path, bool bRead, bool bWrite) noexcept;
// Creation time (the birth time where the file system records one, else the
// last status change) and modification time in seconds since 1970 UTC; -1
// when the file cannot be examined.
std::int64_t pathCreationTime(const std::string& path) noexcept;
std::int64_t pathModificationTime(const std::string& path) noexcept;
// Size of the first entry (by name) matching a pattern whose last component
// may hold the wildcards "*" and "?"; -1 when nothing matches.
std::int64_t pathFirstMatchSize(const std::string& pattern) noexcept;

}  // namespace wz::platform
