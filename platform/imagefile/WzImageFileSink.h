#pragma once
// Where an image file is written: a new temporary file beside the target
// (unnamed until the end where the file system allows, so that a killed
// process leaves nothing), renamed over it only when every byte was written
// and the file closed cleanly. Until then nothing at the target changes, and a failed save
// leaves no partial file behind. Every write is checked (a full disk or a
// quota is a failure, never a short file reported as saved).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace wz::platform
{
// Why an image file could not be written.
struct WzImageFileError
{
    enum Kind
    {
        kNone = 0,
        kFolderMissing,  // the folder the file goes into does not exist
        kNotAFile,       // the output names a folder, a device or another non-file
        kOutOfMemory,
        kSystem,         // the system refused a call (systemError holds errno)
        kEncoder,        // the image library failed (text holds its message)
    };
    Kind kind = kNone;
    int systemError = 0;
    std::string text;  // plain-language reason, empty for kNone

    explicit operator bool() const noexcept { return kind != kNone; }
};

// The reason text of an errno value written while doing `what` (locale-free).
std::string systemErrorText(int error);

class WzImageFileSink
{
public:
    WzImageFileSink();
    ~WzImageFileSink();  // removes the temporary file unless committed
    WzImageFileSink(const WzImageFileSink&) = delete;
    WzImageFileSink& operator=(const WzImageFileSink&) = delete;

    // Checks the target and creates the temporary file in its folder (mode
    // 0666 less the umask, or the permissions of the file being replaced; a
    // file its user may not write is refused). A target
    // that is a symbolic link is followed: the file it leads to is replaced
    // and the link stays. False with error() set when that is not possible.
    bool open(const std::string& target);
    // A sink over a descriptor the caller opened (closed by the sink); commit
    // then only flushes and closes. For writing where no rename can be made.
    bool adopt(int fd);

    // Buffered writes; false once anything failed (later writes do nothing).
    bool write(const void* pData, std::size_t size);
    bool failed() const noexcept { return static_cast<bool>(m_error); }
    // Records a failure of the encoder feeding the sink (the first one wins).
    void fail(WzImageFileError::Kind kind, const std::string& text, int systemError = 0);
    std::uint64_t written() const noexcept { return m_written; }

    // Flushes, synchronises the file to the disk, closes and renames it over
    // the target, then synchronises the folder; false (and the temporary
    // file removed) when any step or earlier write failed. A failure to
    // store the folder comes after the rename: the target then holds the
    // new image, but the save is still reported as failed.
    bool commit();

    const WzImageFileError& error() const noexcept { return m_error; }
    // The file that is replaced (the target after its symbolic links).
    const std::string& finalPath() const noexcept { return m_final; }
    const std::string& temporaryPath() const noexcept { return m_temporary; }

private:
    bool flushBuffer();
    // Synchronises the target's folder after the rename (error() on failure).
    void syncFolder();
    // Links the unnamed file into the folder under a temporary name.
    void nameUnnamedFile();
    std::string writeFailureText(int error) const;
    void discard() noexcept;

    int m_fd = -1;
    bool m_rename = false;
    bool m_unnamed = false;  // the file has no name in the folder yet
    std::string m_folder;
    std::string m_final;
    std::string m_temporary;
    std::unique_ptr<unsigned char[]> m_buffer;
    std::size_t m_used = 0;
    std::uint64_t m_written = 0;
    WzImageFileError m_error;
};
} // namespace wz::platform
