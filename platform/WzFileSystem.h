#pragma once
// File-system services the runtime's file search needs (stand-ins for the
// system's file, folder and font-folder services). Paths are native UTF-8.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wz::platform {

// True when `path` names a regular file (after symbolic links) that this
// process may read. Directories, devices, pipes and sockets answer false, as
// do the files of /proc and /sys.
bool isReadableRegularFile(const std::string& path);
bool isDirectory(const std::string& path);

// Looks for `relative` (components separated by "/") below `baseDir`, matching
// each component without regard to case when the exact name is not there.
// Components "..", "." and empty ones are refused, as are components holding
// a "\" or a NUL. Answers the path as it is on disk ("<baseDir>/<components>"),
// or the empty string. A folder of more than 65536 entries is scanned only up
// to that count. Among several names that differ only in case the
// code-unit-smallest one wins. A file whose real path (symbolic links
// resolved) is not inside the real path of `baseDir` is not found.
std::string findRegularFileNoCase(const std::string& baseDir, std::string_view relative);
// As above; a file whose real path leaves `baseDir` is found all the same when
// `acceptElsewhere` accepts that real path (a link into another folder that the
// caller may search).
std::string findRegularFileNoCase(const std::string& baseDir, std::string_view relative,
                                  const std::function<bool(const std::string& realFile)>& acceptElsewhere);

// The absolute path with every symbolic link, "." and ".." resolved; empty
// when the path does not exist.
std::string realPath(const std::string& path);
// True when the real path of `path` lies strictly inside the real path of
// `folder`.
bool isInsideFolder(const std::string& path, const std::string& folder);
// True when `realFile` (a real path) lies strictly inside `realFolder` (a real path).
bool isInsideRealFolder(const std::string& realFile, const std::string& realFolder);

// The folders fontconfig knows as font folders (the system's configured font
// folders and the folders below them), in its order; at most 4096. Read once.
const std::vector<std::string>& systemFontFolders();
// Whether systemFontFolders() has been asked (and fontconfig's
// configuration read for it), for checks.
bool systemFontFoldersLoaded() noexcept;

// The existing folders among `roots`, in order, then the folders below them,
// breadth first and by name within a folder (symbolic links to folders
// followed); each real folder once (the first path that reaches it), at most
// 4096 folders and 16 levels. `complete`, when given, tells whether every
// folder below the roots is in the list (no bound was met and every folder
// could be read).
std::vector<std::string> fontFolderTree(const std::vector<std::string>& roots, bool* complete = nullptr);

// The usual temporary folder: $TMPDIR when it names a folder, else /tmp when
// that exists; empty when there is none. Never ends in "/" unless it is "/".
std::string temporaryFolder();

// Folder of the running program's file; empty when the system cannot tell.
std::string moduleFolder();

// Value of an environment variable; `isSet` tells an empty value from none.
std::string environmentVariable(const char* name, bool* isSet = nullptr);

// UTF-8 and UTF-16 conversions of path text; invalid sequences become U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

// Lossless conversions of file names. A name need not be valid UTF-8: each
// byte that is not part of a valid sequence becomes the lone surrogate
// U+DC00 + byte (U+DC80..U+DCFF) and turns back into that byte, so a name
// taken from the command line or a folder keeps its bytes on the way through
// UTF-16. Other lone surrogates become U+FFFD.
std::u16string pathFromNative(std::string_view name);
std::string pathToNative(std::u16string_view name);

// Equality of two UTF-8 names under Unicode case folding.
bool equalNoCase(std::string_view a, std::string_view b);

} // namespace wz::platform
