#include "platform/imagefile/WzImageFileSink.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wz::platform
{
namespace
{
constexpr std::size_t kSinkBufferSize = std::size_t(1) << 18;

std::string sinkFolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A name in the target's folder that no one else uses: hidden, short (a
// long target name must not push it past the name limit) and unique per
// process and call.
std::string sinkTemporaryName(const std::string& folder, unsigned attempt)
{
    static std::atomic<unsigned> counter{0};
    const unsigned serial = counter.fetch_add(1, std::memory_order_relaxed);
    std::string name = ".wzimage-" + std::to_string(static_cast<long>(::getpid())) + "-" + std::to_string(serial) +
                       "-" + std::to_string(attempt) + ".tmp";
    return folder.empty() ? name : (folder == "/" ? "/" + name : folder + "/" + name);
}
// The file a chain of symbolic links ends at, whether or not it exists (a
// relative link reads from the link's own folder); ELOOP past 40 links.
std::string sinkFollowLinks(const std::string& path, int& error)
{
    std::string current = path;
    for (int step = 0; step < 40; ++step)
    {
        struct stat info{};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::string target(std::size_t(4096), '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n < 0 || std::size_t(n) >= target.size())
        {
            error = n < 0 ? errno : ENAMETOOLONG;
            return current;
        }
        target.resize(std::size_t(n));
        if (target.empty() || target[0] != '/')
        {
            const std::string folder = sinkFolderOf(current);
            if (!folder.empty()) target = (folder == "/" ? "/" : folder + "/") + target;
        }
        current = target;
    }
    error = ELOOP;
    return current;
}
} // namespace

std::string systemErrorText(int error)
{
    switch (error)
    {
    case ENOSPC: return "no space is left on the device";
    case EDQUOT: return "the disk quota is exceeded";
    case EFBIG: return "the file is too large for the file system";
    case EIO: return "an input/output error occurred";
    case EROFS: return "the file system is read-only";
    case EACCES: return "permission is denied";
    case EPERM: return "the operation is not permitted (the file may be immutable)";
    case EISDIR: return "the output is a folder";
    case ENOTDIR: return "a part of the output path is not a folder";
    case ENOENT: return "the output folder does not exist";
    case ENAMETOOLONG: return "the output name is too long";
    case ELOOP: return "the output path has too many symbolic links";
    case EBUSY: return "the output is busy";
    case ETXTBSY: return "the output is in use";
    case EMFILE:
    case ENFILE: return "too many files are open";
    case ENOMEM: return "out of memory";
    case EXDEV: return "the output lies on another file system";
    default: return "system error " + std::to_string(error);
    }
}

WzImageFileSink::WzImageFileSink() = default;

WzImageFileSink::~WzImageFileSink() { discard(); }

void WzImageFileSink::fail(WzImageFileError::Kind kind, const std::string& text, int systemError)
{
    if (m_error) return;
    m_error.kind = kind;
    m_error.text = text;
    m_error.systemError = systemError;
}

bool WzImageFileSink::open(const std::string& target)
{
    discard();
    m_error = WzImageFileError();
    if (target.empty() || target.back() == '/')
    {
        fail(WzImageFileError::kNotAFile, "the output names no file");
        return false;
    }
    m_final = target;
    struct stat link{};
    if (::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
    {
        // Replace what the link leads to, so that the link stays; a link
        // that leads nowhere yet names the file to create.
        int error = 0;
        m_final = sinkFollowLinks(target, error);
        if (error != 0)
        {
            fail(WzImageFileError::kSystem, systemErrorText(error), error);
            return false;
        }
    }
    const std::string folder = sinkFolderOf(m_final);
    struct stat info{};
    if (!folder.empty() && (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))
    {
        fail(WzImageFileError::kFolderMissing, "the output folder " + folder + " does not exist", ENOENT);
        return false;
    }
    mode_t mode = 0666;
    bool replacing = false;
    if (::stat(m_final.c_str(), &info) == 0)
    {
        if (S_ISDIR(info.st_mode))
        {
            fail(WzImageFileError::kNotAFile, "the output " + m_final + " is a folder", EISDIR);
            return false;
        }
        if (!S_ISREG(info.st_mode))
        {
            fail(WzImageFileError::kNotAFile, "the output " + m_final + " is not a regular file", 0);
            return false;
        }
        // A file its user may not write is not replaced behind its back,
        // although the folder would allow a rename over it.
        if (::faccessat(AT_FDCWD, m_final.c_str(), W_OK, AT_EACCESS) != 0)
        {
            const int error = errno;
            fail(WzImageFileError::kSystem, "cannot replace " + m_final + ": " + systemErrorText(error), error);
            return false;
        }
        // The replacement keeps the permissions the old file had, but not
        // its set-id or sticky bits (writing into a file clears them too).
        mode = info.st_mode & 0777;
        replacing = true;
    }
    try
    {
        m_buffer.reset(new unsigned char[kSinkBufferSize]);
    }
    catch (const std::bad_alloc&)
    {
        fail(WzImageFileError::kOutOfMemory, "out of memory", ENOMEM);
        return false;
    }
    m_folder = folder;
    // An unnamed file where the file system has them: a process killed
    // while writing leaves nothing behind. It gets its name at commit.
    if (::access("/proc/self/fd", X_OK) == 0)
    {
        const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            if (replacing && ::fchmod(fd, mode) != 0)
            {
                // The new file keeps the umask's mode; the image is still sound.
            }
            m_fd = fd;
            m_unnamed = true;
            m_rename = true;
            return true;
        }
        // Not supported here (or refused): a named file reports why.
    }
    for (unsigned attempt = 0; attempt < 64; ++attempt)
    {
        const std::string name = sinkTemporaryName(folder, attempt);
        // Created with 0666: the process's umask applies, as for any new file.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
        {
            if (errno == EEXIST || errno == EINTR) continue;
            const int error = errno;
            fail(WzImageFileError::kSystem, "cannot create a file in " + (folder.empty() ? std::string(".") : folder) +
                                                ": " + systemErrorText(error),
                 error);
            return false;
        }
        if (replacing && ::fchmod(fd, mode) != 0)
        {
            // The new file keeps the umask's mode; the image is still sound.
        }
        m_fd = fd;
        m_temporary = name;
        m_rename = true;
        return true;
    }
    fail(WzImageFileError::kSystem, "cannot create a temporary file in " + folder, EEXIST);
    return false;
}

bool WzImageFileSink::adopt(int fd)
{
    discard();
    m_error = WzImageFileError();
    if (fd < 0)
    {
        fail(WzImageFileError::kSystem, systemErrorText(EBADF), EBADF);
        return false;
    }
    try
    {
        m_buffer.reset(new unsigned char[kSinkBufferSize]);
    }
    catch (const std::bad_alloc&)
    {
        ::close(fd);
        fail(WzImageFileError::kOutOfMemory, "out of memory", ENOMEM);
        return false;
    }
    m_fd = fd;
    m_rename = false;
    return true;
}

bool WzImageFileSink::flushBuffer()
{
    std::size_t done = 0;
    while (done < m_used)
    {
        const ssize_t n = ::write(m_fd, m_buffer.get() + done, m_used - done);
        if (n < 0)
        {
            if (errno == EINTR) continue;
            const int error = errno;
            fail(WzImageFileError::kSystem, writeFailureText(error), error);
            return false;
        }
        if (n == 0)
        {
            fail(WzImageFileError::kSystem, writeFailureText(ENOSPC), ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(n);
        m_written += static_cast<std::uint64_t>(n);
    }
    m_used = 0;
    return true;
}

bool WzImageFileSink::write(const void* pData, std::size_t size)
{
    if (m_error) return false;
    if (m_fd < 0)
    {
        fail(WzImageFileError::kSystem, systemErrorText(EBADF), EBADF);
        return false;
    }
    const auto* p = static_cast<const unsigned char*>(pData);
    while (size > 0)
    {
        if (m_used == kSinkBufferSize && !flushBuffer()) return false;
        const std::size_t n = std::min(size, kSinkBufferSize - m_used);
        std::memcpy(m_buffer.get() + m_used, p, n);
        m_used += n;
        p += n;
        size -= n;
    }
    return true;
}

bool WzImageFileSink::commit()
{
    if (m_fd < 0 && !m_error) fail(WzImageFileError::kSystem, systemErrorText(EBADF), EBADF);
    if (!m_error) flushBuffer();
    // The bytes reach the disk before the name does: a crash after the
    // rename must not leave a named image whose content was never stored.
    // A descriptor that cannot be synchronised (a pipe, a device) has
    // nothing to lose that way.
    if (!m_error && m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
    {
        const int error = errno;
        fail(WzImageFileError::kSystem, writeFailureText(error), error);
    }
    if (!m_error && m_unnamed && m_fd >= 0) nameUnnamedFile();
    if (m_fd >= 0)
    {
        // A network or full file system may report the failure only here.
        if (::close(m_fd) != 0 && !m_error)
        {
            const int error = errno;
            fail(WzImageFileError::kSystem, writeFailureText(error), error);
        }
        m_fd = -1;
    }
    if (!m_error && m_rename && ::rename(m_temporary.c_str(), m_final.c_str()) != 0)
    {
        const int error = errno;
        fail(error == EISDIR ? WzImageFileError::kNotAFile : WzImageFileError::kSystem,
             "cannot replace " + m_final + ": " + systemErrorText(error), error);
    }
    if (!m_error && m_rename)
    {
        // The temporary name is gone with the rename: nothing may unlink it.
        m_temporary.clear();
        syncFolder();
    }
    if (m_error)
    {
        discard();
        return false;
    }
    m_temporary.clear();
    m_rename = false;
    m_buffer.reset();
    return true;
}

void WzImageFileSink::syncFolder()
{
    // The rename is an entry of the folder: stored only when the folder is.
    const std::string folder = m_folder.empty() ? std::string(".") : m_folder;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int error = fd < 0 ? errno : 0;
    if (fd >= 0)
    {
        if (::fsync(fd) != 0) error = errno;
        ::close(fd);
    }
    // Folders some file systems cannot synchronise hold the entry anyway.
    if (error == 0 || error == EINVAL || error == EROFS) return;
    fail(WzImageFileError::kSystem, "cannot store the name of " + m_final + ": " + systemErrorText(error), error);
}

void WzImageFileSink::nameUnnamedFile()
{
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    for (unsigned attempt = 0; attempt < 64; ++attempt)
    {
        const std::string name = sinkTemporaryName(m_folder, attempt);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        {
            m_temporary = name;
            m_unnamed = false;
            return;
        }
        if (errno == EEXIST || errno == EINTR) continue;
        const int error = errno;
        fail(WzImageFileError::kSystem, "cannot create a file in " + (m_folder.empty() ? std::string(".") : m_folder) +
                                            ": " + systemErrorText(error),
             error);
        return;
    }
    fail(WzImageFileError::kSystem, "cannot create a temporary file in " + m_folder, EEXIST);
}

std::string WzImageFileSink::writeFailureText(int error) const
{
    return "cannot write " + (m_final.empty() ? std::string("the image file") : m_final) + ": " + systemErrorText(error);
}

void WzImageFileSink::discard() noexcept
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (m_rename && !m_temporary.empty()) ::unlink(m_temporary.c_str());
    m_temporary.clear();
    m_rename = false;
    m_unnamed = false;
    m_used = 0;
    m_written = 0;
    m_buffer.reset();
}
} // namespace wz::platform
