/*
 * Finds the host settings file and turns its text into lists of folders and font substitutes.
 * profileSettingsPath picks the location from environment variables; readProfileSettings reads the
 * file in one go, walks it line by line and hands each known key's value to a splitter that
 * appends to the matching list. An unreadable or oversized file yields the same empty settings as
 * an empty one, so callers get no error to handle.
 */
#include "platform/WzProfileSettings.h"

#include "platform/WzFileSystem.h"
#include "platform/WzPlatformFile.h"

#include <sstream>

namespace wz::platform {

namespace {

constexpr std::size_t kMaxFileSize = 64 * 1024;
constexpr std::size_t kMaxFolders = 256;

std::string trim(const std::string& s)
{
    const char* blanks = " \t\r\n";
    const std::size_t b = s.find_first_not_of(blanks);
    // Blank text must leave here: the length below is worked out from positions that exist.
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

// Folds ASCII letters by hand, so the result does not depend on the locale. Both texts must end
// together: "FontPath" does not match "FontPaths".
bool sameKey(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

// Appends, so a key repeated on a later line extends the list. Order and duplicates are kept;
// entries past the cap are dropped silently.
void appendFolders(const std::string& value, std::vector<std::string>& out)
{
    std::stringstream pieces(value);
    std::string piece;
    while (std::getline(pieces, piece, ';'))
    {
        piece = trim(piece);
        if (!piece.empty() && out.size() < kMaxFolders)
            out.push_back(piece);
    }
}

// "Name=Family" pieces; a piece without both parts is ignored.
void appendSubstitutes(const std::string& value, std::vector<std::pair<std::string, std::string>>& out)
{
    std::stringstream pieces(value);
    std::string piece;
    while (std::getline(pieces, piece, ';'))
    {
        // The first "=" splits, so "A=B=C" gives the name "A" and the family "B=C".
        const std::size_t eq = piece.find('=');
        if (eq == std::string::npos)
            continue;
        std::string name = trim(piece.substr(0, eq));
        std::string family = trim(piece.substr(eq + 1));
        if (!name.empty() && !family.empty() && out.size() < kMaxFolders)
            out.emplace_back(std::move(name), std::move(family));
    }
}

} // namespace

std::string profileSettingsPath()
{
    bool isSet = false;
    std::string path = environmentVariable("WZ_PROFILE", &isSet);
    // A variable that is set but empty falls through to the next location.
    if (isSet && !path.empty())
        return path;
    std::string base = environmentVariable("XDG_CONFIG_HOME");
    if (base.empty())
    {
        const std::string home = environmentVariable("HOME");
        if (home.empty())
            return {};
        base = home + "/.config";
    }
    return base + "/wzengine/profile.ini";
}

WzProfileSettings readProfileSettings(const std::string& path)
{
    WzProfileSettings settings;
    const int fd = fileOpen(path, true, false, kOpenExisting);
    if (fd < 0)
        return settings;
    std::string text;
    // One byte more than allowed: a read of 65537 bytes shows the file is too large without asking
    // for its size.
    text.resize(kMaxFileSize + 1);
    const std::int64_t got = fileRead(fd, text.data(), text.size());
    fileClose(fd);
    if (got < 0 || static_cast<std::size_t>(got) > kMaxFileSize)
        return settings;
    text.resize(static_cast<std::size_t>(got));

    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        // Also removes the "\r" that getline leaves on lines ending in CR LF.
        line = trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        // Cuts at the first "=" alone, so the pairs of FontSubstitutes reach their splitter whole.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = trim(line.substr(0, eq));
        const std::string value = line.substr(eq + 1);
        if (sameKey(key, "FontPaths"))
            appendFolders(value, settings.fontFolders);
        else if (sameKey(key, "SupportPaths"))
            appendFolders(value, settings.supportFolders);
        else if (sameKey(key, "FontSubstitutes"))
            appendSubstitutes(value, settings.fontSubstitutes);
    }
    return settings;
}

} // namespace wz::platform
