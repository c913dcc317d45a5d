#include "platform/WzFontconfigFolders.h"

#include "platform/WzFileSystem.h"
#include "platform/WzRealPathCache.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>

namespace wz::platform {

namespace {

constexpr std::size_t kMaxConfigFiles = 1000;
constexpr std::size_t kMaxConfigFileBytes = 1 << 20;
constexpr int kMaxIncludeDepth = 16;
constexpr char kConfigFolder[] = "/etc/fonts";
constexpr std::size_t kMaxMissingFolders = 4096;

std::string folderOfFile(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string joined(const std::string& base, std::string_view name)
{
    std::string out = base;
    if (!out.empty() && out.back() != '/')
        out += '/';
    out.append(name);
    return out;
}

// An absolute name with "." and ".." segments and doubled "/" taken out by
// the text alone, as fontconfig writes its folders; empty for a relative one.
std::string lexicallyNormal(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return {};
    std::vector<std::string_view> parts;
    std::size_t start = 1;
    while (start <= path.size())
    {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view part(path.data() + start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..")
        {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string out;
    for (std::string_view part : parts)
    {
        out += '/';
        out.append(part);
    }
    return out.empty() ? std::string("/") : out;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

class ConfigReader
{
public:
    ConfigReader(const WzFontconfigEnvironment& environment, std::vector<std::string>& folders)
        : m_home(environment.home), m_folders(folders)
    {
        // The "xdg" prefix stands for the user's folder (the XDG variable
        // when set, else the one under the home: both are taken) and each
        // of the system's data folders (the XDG list, else its default).
        // Without a home (unset or empty) fontconfig puts the folder under
        // the home's place at the root.
        const auto add = [](std::vector<std::string>& to, const std::string& variable, const std::string& home,
                            const char* underHome, const std::string& list, const char* defaultList) {
            if (!variable.empty()) to.push_back(variable);
            to.push_back(home + "/" + underHome);
            for (const std::string& l : {list, std::string(defaultList)})
            {
                std::size_t start = 0;
                while (start <= l.size())
                {
                    std::size_t end = l.find(':', start);
                    if (end == std::string::npos) end = l.size();
                    if (end > start) to.push_back(l.substr(start, end - start));
                    start = end + 1;
                }
            }
        };
        add(m_dataHomes, environment.xdgDataHome, environment.home, ".local/share", environment.xdgDataDirs,
            "/usr/local/share:/usr/share");
        add(m_configHomes, environment.xdgConfigHome, environment.home, ".config", environment.xdgConfigDirs,
            "/etc/xdg");
    }

    // A file or a folder of files; a missing one names nothing.
    bool include(const std::string& path, int depth)
    {
        if (depth > kMaxIncludeDepth)
            return false;
        const std::string real = m_realPaths.realPath(path);
        if (real.empty() || !m_seen.insert(real).second)
            return true;
        if (isDirectory(real))
        {
            // fontconfig takes the files ending in ".conf" (those starting
            // with a digit); every ".conf" file is taken here.
            DIR* dir = ::opendir(real.c_str());
            if (!dir)
                return true;
            std::vector<std::string> names;
            while (const dirent* entry = ::readdir(dir))
            {
                const std::string_view name(entry->d_name);
                if (name.size() > 5 && name.substr(name.size() - 5) == ".conf")
                    names.emplace_back(name);
                if (names.size() > kMaxConfigFiles)
                    break;
            }
            ::closedir(dir);
            // fontconfig reads every one of them.
            if (names.size() > kMaxConfigFiles)
                return false;
            std::sort(names.begin(), names.end());
            for (const std::string& name : names)
                if (!include(joined(real, name), depth + 1))
                    return false;
            return true;
        }
        if (++m_files > kMaxConfigFiles || !isReadableRegularFile(real))
            return m_files <= kMaxConfigFiles;
        std::ifstream in(real, std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? std::streamoff(in.tellg()) : std::streamoff(-1);
        if (size < 0 || size > std::streamoff(kMaxConfigFileBytes))
            return false;
        std::string text(std::size_t(size), '\0');
        in.seekg(0);
        if (!in.read(text.data(), size))
            return false;
        return scan(text, path, real, depth);
    }

    // The folders of fontconfig's fallback configuration: its own, and
    // those of the system's conf.d and the user's configuration, which it
    // includes.
    bool addFallbackFolders()
    {
        m_folders.emplace_back("/usr/share/fonts");
        for (const std::string& base : m_dataHomes)
            m_folders.push_back(joined(base, "fonts"));
        m_folders.push_back(m_home + "/.fonts");
        if (!include(joined(kConfigFolder, "conf.d"), 1))
            return false;
        for (const std::string& base : m_configHomes)
            for (const char* name : {"fontconfig/conf.d", "fontconfig/fonts.conf"})
                if (!include(joined(base, name), 1))
                    return false;
        return true;
    }

private:
    // The elements that name folders or files; everything else is passed
    // over. Anything whose meaning the text alone may not give fails.
    bool scan(const std::string& text, const std::string& file, const std::string& realFile, int depth)
    {
        std::size_t at = 0;
        while ((at = text.find('<', at)) != std::string::npos)
        {
            const std::string_view rest(text.data() + at, text.size() - at);
            // The character after "<" tells the kind of markup; an element
            // is by far the most common one.
            const char kind = rest.size() > 1 ? rest[1] : '\0';
            if (kind == '!' && rest.substr(0, 4) == "<!--")
            {
                const std::size_t end = text.find("-->", at + 4);
                if (end == std::string::npos)
                    return false;
                at = end + 3;
                continue;
            }
            if (kind == '?')
            {
                const std::size_t end = text.find("?>", at + 2);
                if (end == std::string::npos)
                    return false;
                at = end + 2;
                continue;
            }
            if (kind == '!')
            {
                // A document type without an internal subset (where entities
                // would be declared); CDATA sections are not read.
                const std::size_t end = text.find('>', at);
                if (end == std::string::npos || rest.substr(0, 9) == "<![CDATA[" ||
                    text.find('[', at) < end)
                    return false;
                at = end + 1;
                continue;
            }
            if (kind == '/')
            {
                const std::size_t end = text.find('>', at);
                if (end == std::string::npos)
                    return false;
                at = end + 1;
                continue;
            }
            std::size_t nameEnd = at + 1;
            while (nameEnd < text.size() && !isSpace(text[nameEnd]) && text[nameEnd] != '>' && text[nameEnd] != '/')
                ++nameEnd;
            const std::string_view name(text.data() + at + 1, nameEnd - at - 1);
            if (name != "dir" && name != "remap-dir" && name != "include")
            {
                // Another element: to the end of its tag (a ">" may stand in
                // a quoted value, which is passed over whole).
                at = nameEnd;
                for (;;)
                {
                    while (at < text.size() && text[at] != '>' && text[at] != '"' && text[at] != '\'')
                        ++at;
                    if (at >= text.size())
                        return false;
                    if (text[at] == '>')
                        break;
                    const std::size_t closing = text.find(text[at], at + 1);
                    if (closing == std::string::npos)
                        return false;
                    at = closing + 1;
                }
                ++at;
                continue;
            }
            std::vector<std::pair<std::string, std::string>> attributes;
            bool empty = false;
            const std::size_t tagEnd = readAttributes(text, nameEnd, attributes, empty);
            if (tagEnd == std::string::npos)
                return false;
            at = tagEnd;
            if (empty)
                continue;
            const std::string close = "</" + std::string(name);
            const std::size_t textEnd = text.find('<', at);
            if (textEnd == std::string::npos || text.compare(textEnd, close.size(), close) != 0)
                return false;
            const std::string value = text.substr(at, textEnd - at);
            if (value.find('&') != std::string::npos)
                return false;
            std::string prefix;
            for (const auto& [key, v] : attributes)
            {
                if (v.find('&') != std::string::npos)
                    return false;
                if (key == "prefix")
                    prefix = v;
            }
            std::vector<std::string> values{value};
            std::size_t first = 0, last = value.size();
            while (first < last && isSpace(value[first])) ++first;
            while (last > first && isSpace(value[last - 1])) --last;
            if (first != 0 || last != value.size())
                values.push_back(value.substr(first, last - first));
            for (const std::string& v : values)
            {
                if (v.empty())
                    continue;
                std::vector<std::string> paths;
                if (!resolve(v, prefix, name == "include", file, realFile, paths))
                    return false;
                // fontconfig takes "." and ".." out of a folder's name by the
                // text alone, where the system would follow a link before a
                // "..": both are taken.
                for (std::size_t i = 0, n = paths.size(); i < n; ++i)
                {
                    std::string normal = lexicallyNormal(paths[i]);
                    if (!normal.empty() && normal != paths[i])
                        paths.push_back(std::move(normal));
                }
                for (const std::string& path : paths)
                {
                    if (name != "include")
                        m_folders.push_back(path);
                    else if (!include(path, depth + 1))
                        return false;
                }
            }
            at = textEnd;
        }
        return true;
    }

    // Position after the tag's ">", npos when the tag does not end.
    static std::size_t readAttributes(const std::string& text, std::size_t at,
                                      std::vector<std::pair<std::string, std::string>>& attributes, bool& empty)
    {
        while (at < text.size())
        {
            while (at < text.size() && isSpace(text[at])) ++at;
            if (at >= text.size())
                return std::string::npos;
            if (text[at] == '>')
                return at + 1;
            if (text.compare(at, 2, "/>") == 0)
            {
                empty = true;
                return at + 2;
            }
            std::size_t keyEnd = at;
            while (keyEnd < text.size() && text[keyEnd] != '=' && !isSpace(text[keyEnd]) && text[keyEnd] != '>')
                ++keyEnd;
            std::string key = text.substr(at, keyEnd - at);
            at = keyEnd;
            while (at < text.size() && isSpace(text[at])) ++at;
            if (at >= text.size() || text[at] != '=')
                return std::string::npos;
            ++at;
            while (at < text.size() && isSpace(text[at])) ++at;
            if (at >= text.size() || (text[at] != '"' && text[at] != '\''))
                return std::string::npos;
            const std::size_t valueEnd = text.find(text[at], at + 1);
            if (valueEnd == std::string::npos)
                return std::string::npos;
            attributes.emplace_back(std::move(key), text.substr(at + 1, valueEnd - at - 1));
            at = valueEnd + 1;
        }
        return std::string::npos;
    }

    // Where a name may lead: fontconfig's prefixes, "~" for the home, a
    // relative name against every folder fontconfig may take it from.
    bool resolve(const std::string& value, const std::string& prefix, bool isInclude, const std::string& file,
                 const std::string& realFile, std::vector<std::string>& paths) const
    {
        if (prefix == "xdg")
        {
            for (const std::string& base : isInclude ? m_configHomes : m_dataHomes)
                paths.push_back(joined(base, value));
            return true;
        }
        if (!prefix.empty() && prefix != "default" && prefix != "cwd" && prefix != "relative")
            return false;
        // A "relative" name is joined to the file's folder whatever it
        // starts with ("/x" and "~/x" too).
        if (prefix == "relative" && (value.front() == '~' || value.front() == '/'))
        {
            paths.push_back(joined(folderOfFile(file), value));
            if (folderOfFile(realFile) != folderOfFile(file))
                paths.push_back(joined(folderOfFile(realFile), value));
        }
        if (value.front() == '~')
        {
            // An empty home stands as it is ("~/x" is "/x"); an unset one
            // drops the name, so taking it is only one folder more.
            paths.push_back(m_home + value.substr(1));
            return true;
        }
        if (value.front() == '/')
        {
            paths.push_back(value);
            return true;
        }
        // "relative" is taken against the folder of the file's real path (a
        // file of conf.d is most often a link into another folder).
        paths.push_back(joined(folderOfFile(file), value));
        if (folderOfFile(realFile) != folderOfFile(file))
            paths.push_back(joined(folderOfFile(realFile), value));
        paths.push_back(joined(kConfigFolder, value));
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd))
            paths.push_back(joined(cwd, value));
        return true;
    }

    std::string m_home;
    std::vector<std::string> m_dataHomes;
    std::vector<std::string> m_configHomes;
    std::vector<std::string>& m_folders;
    std::set<std::string> m_seen;
    WzRealPathCache m_realPaths;
    std::size_t m_files = 0;
};

} // namespace

bool readFontconfigFolders(const std::string& mainFile, const WzFontconfigEnvironment& environment,
                           std::vector<std::string>& folders)
{
    folders.clear();
    if (!isReadableRegularFile(mainFile))
        return false;
    ConfigReader reader(environment, folders);
    // A file fontconfig cannot parse makes it take its fallback
    // configuration.
    if (!reader.include(mainFile, 0) || !reader.addFallbackFolders())
    {
        folders.clear();
        return false;
    }
    return true;
}

bool readFontconfigFolders(std::vector<std::string>& folders)
{
    for (const char* moved : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
    {
        bool set = false;
        environmentVariable(moved, &set);
        if (set)
            return false;
    }
    const WzFontconfigEnvironment environment{environmentVariable("HOME"), environmentVariable("XDG_DATA_HOME"),
                                              environmentVariable("XDG_DATA_DIRS"),
                                              environmentVariable("XDG_CONFIG_HOME"),
                                              environmentVariable("XDG_CONFIG_DIRS")};
    return readFontconfigFolders(joined(kConfigFolder, "fonts.conf"), environment, folders);
}

const std::vector<std::string>* systemFontFolderBound()
{
    static const std::optional<std::vector<std::string>> folders = []() -> std::optional<std::vector<std::string>> {
        std::vector<std::string> roots;
        if (!readFontconfigFolders(roots))
            return std::nullopt;
        bool complete = false;
        std::vector<std::string> below = fontFolderTree(roots, &complete);
        if (!complete)
            return std::nullopt;
        // fontconfig lists the folders it is given whether they exist or
        // not, and a file looked for is looked for in them when it is
        // asked: one made after this reading is there too.
        std::set<std::string> missing;
        for (const std::string& root : roots)
            if (!root.empty() && !isDirectory(root) && missing.insert(root).second)
            {
                if (missing.size() > kMaxMissingFolders)
                    return std::nullopt;
                below.push_back(root);
            }
        return below;
    }();
    return folders ? &*folders : nullptr;
}

} // namespace wz::platform
