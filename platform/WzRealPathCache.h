#pragma once
// Real paths of many names in few folders, as realPath gives them: each
// folder on the way is resolved once, so that a further name in it costs one
// lstat instead of a readlink per component of its path. The answers hold
// for the file system as it was when a folder was first met: a cache serves
// one walk over the folders and is then dropped.

#include <string>
#include <unordered_map>

namespace wz::platform {

class WzRealPathCache
{
public:
    // What realPath(path) answers: the absolute path with every symbolic
    // link, "." and ".." resolved; empty when it does not exist.
    // `pRegularFile`, when given, tells whether the real path was seen to be
    // a regular file on the way (false where that was not looked at).
    std::string realPath(const std::string& path, bool* pRegularFile = nullptr);

private:
    std::string resolve(const std::string& path, int linksLeft, bool* pRegularFile);
    const std::string& realFolder(const std::string& folder);

    // Folder as asked -> its real path (empty where it fails).
    std::unordered_map<std::string, std::string> m_folders;
};

} // namespace wz::platform
