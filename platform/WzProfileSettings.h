#pragma once
// Read-only host settings file (stands in for the CAD application's profile in
// the system registry). Location and format: README.md, "Host settings file".

#include <string>
#include <utility>
#include <vector>

namespace wz::platform {

struct WzProfileSettings
{
    std::vector<std::string> fontFolders;     // "FontPaths"
    std::vector<std::string> supportFolders;  // "SupportPaths"
    // "FontSubstitutes=Name=Family;Name=Family": faces standing in for
    // missing ones, before the compiled-in table (at most 256 entries).
    std::vector<std::pair<std::string, std::string>> fontSubstitutes;
};

// $WZ_PROFILE when set, else $XDG_CONFIG_HOME/wzengine/profile.ini, else
// $HOME/.config/wzengine/profile.ini; empty when none of these can be formed.
std::string profileSettingsPath();

// Reads the settings file. A missing or unreadable file gives empty settings;
// a file above 64 KiB is ignored; each list keeps at most 256 folders. Lines
// are "Key=folder;folder;..."; keys compare without regard to case; lines
// starting with "#" or ";" and unknown keys are ignored.
WzProfileSettings readProfileSettings(const std::string& path);

} // namespace wz::platform
