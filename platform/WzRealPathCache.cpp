#include "platform/WzRealPathCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include "platform/WzFileSystem.h"

namespace wz::platform {

namespace {

// As many links as the system's own resolution follows before it gives up.
constexpr int kMaxLinks = 40;

} // namespace

std::string WzRealPathCache::realPath(const std::string& path, bool* pRegularFile)
{
    if (pRegularFile)
        *pRegularFile = false;
    return resolve(path, kMaxLinks, pRegularFile);
}

const std::string& WzRealPathCache::realFolder(const std::string& folder)
{
    auto it = m_folders.find(folder);
    if (it == m_folders.end())
        it = m_folders.emplace(folder, wz::platform::realPath(folder)).first;
    return it->second;
}

std::string WzRealPathCache::resolve(const std::string& path, int linksLeft, bool* pRegularFile)
{
    if (path.empty() || path.find('\0') != std::string::npos || linksLeft <= 0)
        return {};
    // Only an absolute path whose last component is a plain name takes the
    // short way; any other goes to the system whole.
    const std::size_t cut = path.rfind('/');
    if (path.front() != '/' || cut == path.size() - 1)
        return wz::platform::realPath(path);
    const std::string leaf = path.substr(cut + 1);
    if (leaf == "." || leaf == "..")
        return wz::platform::realPath(path);
    const std::string& folder = cut == 0 ? std::string("/") : realFolder(path.substr(0, cut));
    if (folder.empty())
        return {};
    const std::string joined = folder == "/" ? "/" + leaf : folder + "/" + leaf;
    struct stat st;
    if (::lstat(joined.c_str(), &st) != 0)
        return {};
    if (!S_ISLNK(st.st_mode))
    {
        if (pRegularFile)
            *pRegularFile = S_ISREG(st.st_mode);
        return joined;
    }
    // A link resolves as its target would, read from the real folder.
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(joined.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size())
        return wz::platform::realPath(joined);  // changed under us, or an odd link
    target.resize(static_cast<std::size_t>(n));
    return resolve(target.front() == '/' ? target : folder + (folder == "/" ? "" : "/") + target, linksLeft - 1,
                   pRegularFile);
}

} // namespace wz::platform
