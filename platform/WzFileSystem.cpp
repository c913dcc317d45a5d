#include "platform/WzFileSystem.h"
#include "platform/WzPlatformFile.h"
#include "platform/WzRealPathCache.h"
#include "platform/gdiplus/WzGdiPlusSession.h"

#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace wz::platform {

namespace {

constexpr std::size_t kMaxFolderEntries = 65536;
constexpr std::size_t kMaxFontFolders = 4096;

// A code point appended as UTF-16 (a surrogate pair above the BMP).
void appendCodePoint(std::u16string& out, UChar32 c)
{
    if (U_IS_BMP(c))
    {
        out.push_back(static_cast<char16_t>(c));
        return;
    }
    out.push_back(U16_LEAD(c));
    out.push_back(U16_TRAIL(c));
}

std::string joinPath(const std::string& base, std::string_view name)
{
    std::string out = base;
    if (!out.empty() && out.back() != '/')
        out += '/';
    out.append(name);
    return out;
}

bool acceptableComponent(std::string_view c)
{
    if (c.empty() || c == "." || c == "..")
        return false;
    for (char ch : c)
        if (ch == '\0' || ch == '\\')
            return false;
    return true;
}

// Folded UTF-16 form of a UTF-8 name for case-insensitive comparison.
std::u16string foldName(std::string_view name)
{
    std::u16string wide = utf8ToUtf16(name);
    std::u16string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size();)
    {
        UChar32 c;
        U16_NEXT(wide.data(), i, wide.size(), c);
        // ASCII folds to its small letters: a name of it needs no ICU.
        if (c < 0x80)
            c = c >= 'A' && c <= 'Z' ? c + 0x20 : c;
        else
            c = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        appendCodePoint(out, c);
    }
    return out;
}

// The entry of `folder` that names `component` without regard to case and is
// a regular file (last component) or a folder (otherwise).
std::string matchInFolder(const std::string& folder, std::string_view component, bool wantFile)
{
    auto fits = [&](const std::string& path) {
        return wantFile ? isReadableRegularFile(path) : isDirectory(path);
    };
    std::string exact = joinPath(folder, component);
    if (fits(exact))
        return exact;

    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    const std::u16string wanted = foldName(component);
    std::string best;
    std::size_t seen = 0;
    while (const dirent* entry = ::readdir(dir))
    {
        if (++seen > kMaxFolderEntries)
            break;
        std::string_view name(entry->d_name);
        if (name == "." || name == ".." || foldName(name) != wanted)
            continue;
        std::string candidate = joinPath(folder, name);
        if (!fits(candidate))
            continue;
        if (best.empty() || candidate < best)
            best = std::move(candidate);
    }
    ::closedir(dir);
    return best;
}


// UTF-8 to UTF-16; a bad sequence becomes U+FFFD, or with escapeBadBytes
// its first byte becomes U+DC00 + byte (a lone low surrogate no valid text
// holds, so the bytes come back unchanged) and the next byte starts over.
std::u16string fsDecodeUtf8(std::string_view text, bool escapeBadBytes)
{
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;)
    {
        const std::int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0 && escapeBadBytes)
        {
            out.push_back(static_cast<char16_t>(0xDC00 + s[start]));
            i = start + 1;
            continue;
        }
        if (c < 0)
            c = 0xFFFD;
        appendCodePoint(out, c);
    }
    return out;
}
} // namespace

bool isReadableRegularFile(const std::string& path)
{
    return pathAccess(path, true, false);
}

bool isDirectory(const std::string& path)
{
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string findRegularFileNoCase(const std::string& baseDir, std::string_view relative)
{
    return findRegularFileNoCase(baseDir, relative, {});
}

std::string findRegularFileNoCase(const std::string& baseDir, std::string_view relative,
                                  const std::function<bool(const std::string& realFile)>& acceptElsewhere)
{
    std::vector<std::string_view> components;
    std::size_t start = 0;
    while (start <= relative.size())
    {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos)
            end = relative.size();
        components.push_back(relative.substr(start, end - start));
        start = end + 1;
    }
    if (components.empty())
        return {};
    for (std::string_view c : components)
        if (!acceptableComponent(c))
            return {};

    std::string current = baseDir;
    for (std::size_t i = 0; i < components.size(); ++i)
    {
        current = matchInFolder(current, components[i], i + 1 == components.size());
        if (current.empty())
            return {};
    }
    // The names are confined, but a symbolic link on the way may still lead
    // anywhere: only a file whose real path lies inside the folder, or where
    // the caller allows, counts.
    const std::string realFile = realPath(current);
    if (realFile.empty())
        return {};
    if (isInsideRealFolder(realFile, realPath(baseDir)) || (acceptElsewhere && acceptElsewhere(realFile)))
        return current;
    return {};
}

bool isInsideFolder(const std::string& path, const std::string& folder)
{
    if (path.empty() || folder.empty())
        return false;
    return isInsideRealFolder(realPath(path), realPath(folder));
}

bool isInsideRealFolder(const std::string& realFile, const std::string& realFolder)
{
    if (realFile.empty() || realFolder.empty())
        return false;
    const std::size_t n = realFolder.size();
    if (realFolder.back() == '/')
        return realFile.size() > n && realFile.compare(0, n, realFolder) == 0;
    return realFile.size() > n + 1 && realFile.compare(0, n, realFolder) == 0 && realFile[n] == '/';
}

std::string realPath(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return {};
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string out(resolved);
    std::free(resolved);
    return out;
}

namespace {
std::atomic<bool> g_systemFontFoldersLoaded{false};
} // namespace

bool systemFontFoldersLoaded() noexcept
{
    return g_systemFontFoldersLoaded.load(std::memory_order_acquire);
}

const std::vector<std::string>& systemFontFolders()
{
    static std::vector<std::string> folders;
    static std::once_flag once;
    std::call_once(once, [] {
        g_systemFontFoldersLoaded.store(true, std::memory_order_release);
        // While GDI+ runs, the process-wide configuration is read (loaded
        // by the first call that needs it, this one or GDI+'s own; a
        // reference held only for the reading, with GDI+ kept from ending
        // meanwhile): GDI+ would otherwise parse the same files again.
        // Otherwise a private configuration, destroyed at once: one made
        // process-wide here would outlive the end GDI+ gives fontconfig.
        wz::gdiplus::SessionState& gdiplus = wz::gdiplus::sessionState();
        std::unique_lock<std::mutex> running(gdiplus.mutex);
        if (gdiplus.users == 0)
            running.unlock();
        FcConfig* config = running.owns_lock() ? FcConfigReference(nullptr) : FcInitLoadConfigAndFonts();
        if (!config)
            return;
        if (FcStrList* list = FcConfigGetFontDirs(config))
        {
            while (FcChar8* dir = FcStrListNext(list))
            {
                if (folders.size() >= kMaxFontFolders)
                    break;
                folders.emplace_back(reinterpret_cast<const char*>(dir));
            }
            FcStrListDone(list);
        }
        FcConfigDestroy(config);
    });
    return folders;
}

std::vector<std::string> fontFolderTree(const std::vector<std::string>& roots, bool* complete)
{
    if (complete)
        *complete = true;
    const auto cut = [complete] {
        if (complete)
            *complete = false;
    };
    constexpr std::size_t kMaxDepth = 16;
    std::vector<std::string> folders;
    std::set<std::string> seen; // real paths: a link back up is walked once
    std::vector<std::pair<std::string, std::size_t>> queue;
    WzRealPathCache realPaths;
    const auto enqueue = [&](std::string folder, std::size_t depth) {
        std::string real = realPaths.realPath(folder);
        if (real.empty() || !isDirectory(real) || !seen.insert(std::move(real)).second)
            return;
        queue.emplace_back(std::move(folder), depth);
    };
    for (const std::string& root : roots)
        if (!root.empty())
            enqueue(root, 0);
    for (std::size_t next = 0; next < queue.size() && folders.size() < kMaxFontFolders; ++next)
    {
        const auto [folder, depth] = queue[next];
        folders.push_back(folder);
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
        {
            // What is below is not known here, though fontconfig may know
            // it from its cache (a folder it may pass through but not read).
            cut();
            continue;
        }
        std::vector<std::string> below;
        std::size_t entries = 0;
        while (const dirent* entry = ::readdir(dir))
        {
            if (++entries > kMaxFolderEntries)
            {
                cut();
                break;
            }
            const std::string_view name(entry->d_name);
            if (name == "." || name == ".." ||
                (entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN))
                continue;
            below.push_back(joinPath(folder, name));
        }
        ::closedir(dir);
        std::sort(below.begin(), below.end());
        for (std::string& sub : below)
        {
            if (depth + 1 >= kMaxDepth)
            {
                // Only a folder past the last level counts as left out.
                if (isDirectory(sub))
                    cut();
                continue;
            }
            if (queue.size() >= kMaxFontFolders)
            {
                cut();
                break;
            }
            enqueue(std::move(sub), depth + 1);
        }
    }
    return folders;
}

std::string temporaryFolder()
{
    bool isSet = false;
    std::string dir = environmentVariable("TMPDIR", &isSet);
    if (!isSet || !isDirectory(dir))
        dir = "/tmp";
    if (!isDirectory(dir))
        return {};
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string moduleFolder()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string environmentVariable(const char* name, bool* isSet)
{
    const char* value = std::getenv(name);
    if (isSet)
        *isSet = value != nullptr;
    return value ? std::string(value) : std::string();
}

std::u16string utf8ToUtf16(std::string_view text) { return fsDecodeUtf8(text, false); }

std::string utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
    {
        UChar32 c;
        U16_NEXT(text.data(), i, text.size(), c);
        if (U_IS_SURROGATE(c))
            c = 0xFFFD;
        std::uint8_t buf[4];
        std::int32_t n = 0;
        U8_APPEND_UNSAFE(buf, n, c);
        out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
    }
    return out;
}

std::u16string pathFromNative(std::string_view name) { return fsDecodeUtf8(name, true); }

std::string pathToNative(std::u16string_view name)
{
    std::string out;
    if (!pathUtf16ToNative(name.data(), name.size(), out, true))
        out.clear();
    return out;
}

bool equalNoCase(std::string_view a, std::string_view b)
{
    return foldName(a) == foldName(b);
}

} // namespace wz::platform
