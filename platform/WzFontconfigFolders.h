#pragma once
// The font folders fontconfig's configuration names, read from its files as
// text, without fontconfig: a few hundred times cheaper than loading the
// configuration, which a conversion needs only to tell that no installed
// face has some family.

#include <string>
#include <vector>

namespace wz::platform {

// Every folder a <dir> or <remap-dir> of the default configuration file
// (/etc/fonts/fonts.conf) and of the files and folders it includes names,
// resolved as fontconfig resolves them (a relative name every way it may be
// meant, a <reset-dirs/> ignored): a list that holds
// every folder fontconfig lists and maybe more (with the folders of its
// fallback configuration, which it takes where a file does not parse).
// False when that cannot be told from the text alone: the environment moves
// the configuration, the main file is missing, a name uses entities, a CDATA
// section or a prefix this reading does not know, or the files nest deeper
// or are more or larger than a configuration ever is.
bool readFontconfigFolders(std::vector<std::string>& folders);

// Folders that hold every folder systemFontFolders() lists, and maybe more,
// found without fontconfig's configuration: the folders readFontconfigFolders
// gives and every folder below them (fontFolderTree), then those of its
// folders that are not there (a file may be put there later, as fontconfig
// lists them all the same). Null when that cannot be told (the reading
// fails, or the walk meets one of its bounds). Read once.
const std::vector<std::string>* systemFontFolderBound();

// The environment variables the reading takes (empty when unset).
struct WzFontconfigEnvironment
{
    std::string home;
    std::string xdgDataHome;
    std::string xdgDataDirs;  // ":"-separated
    std::string xdgConfigHome;
    std::string xdgConfigDirs;  // ":"-separated
};

// The same over a main file and the environment given, for tests.
bool readFontconfigFolders(const std::string& mainFile, const WzFontconfigEnvironment& environment,
                           std::vector<std::string>& folders);

} // namespace wz::platform
