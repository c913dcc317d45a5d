#pragma once
// System services that watch which drawing files are opened or looked at
// (createFile, accessFile): a drawing (".dxf", ".dwg") outside the allowed
// folders is noted, or, for a fuzzer, aborts the run. Other files (fonts,
// support files) pass unwatched.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/WzFileSystem.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/text/WzString.h"

class WzFolderSpyServices : public RxSystemServicesImpl
{
public:
    // A folder drawings may be read from, by its real path.
    void allowFolder(const std::string& folder)
    {
        std::string real = wz::platform::realPath(folder);
        if (real.empty()) return;
        if (real.back() != '/') real += '/';
        m_folders.push_back(real);
    }
    void setAbortOutside(bool abortOutside) noexcept { m_abortOutside = abortOutside; }
    // The drawings opened or looked at outside the folders, as named.
    const std::vector<std::string>& outside() const noexcept { return m_outside; }
    // Every drawing opened or looked at, as named.
    const std::vector<std::string>& watched() const noexcept { return m_watched; }
    void forget()
    {
        m_outside.clear();
        m_watched.clear();
    }

    WzSmartPtr<WzStreamBuf> createFile(const WzString& fileName, std::uint32_t accessMode, std::uint32_t shareMode,
                                       std::uint32_t creationDisposition) override
    {
        watch(fileName);
        return RxSystemServicesImpl::createFile(fileName, accessMode, shareMode, creationDisposition);
    }
    bool accessFile(const WzString& fileName, std::uint32_t accessMode) override
    {
        watch(fileName);
        return RxSystemServicesImpl::accessFile(fileName, accessMode);
    }

private:
    static bool isDrawingName(const std::string& path)
    {
        const std::size_t dot = path.find_last_of('.');
        if (dot == std::string::npos) return false;
        std::string ext = path.substr(dot + 1);
        for (char& c : ext) c = char(c | 0x20);
        return ext == "dxf" || ext == "dwg";
    }
    void watch(const WzString& fileName)
    {
        const std::string path = wz::platform::utf16ToUtf8(std::u16string(fileName.chars(), fileName.getLength()));
        if (!isDrawingName(path)) return;
        m_watched.push_back(path);
        // A link is judged by where it leads.
        const std::string real = wz::platform::realPath(path);
        const std::string& checked = real.empty() ? path : real;
        for (const std::string& folder : m_folders)
            if (checked.compare(0, folder.size(), folder) == 0) return;
        if (m_abortOutside) std::abort();
        m_outside.push_back(path);
    }

    std::vector<std::string> m_folders;
    std::vector<std::string> m_outside;
    std::vector<std::string> m_watched;
    bool m_abortOutside = false;
};
