#pragma once
// Text operations on paths; they touch no file system. Both "\" and "/" count
// as separators (drawings name files in Windows style).

#include <string>
#include <string_view>

class WzString;

// Folds "\.\" into "\" and removes every folder name that stands before a
// "\..\" together with that "\..". Answers true when no "\..\" is left (one
// remains at the very start, or where no folder precedes it).
bool collapseDotSegments(WzString& path);
bool collapseDotSegments(std::u16string& path);

// Expresses `toDir` relative to `fromDir` ("..\" per folder to leave, ".\" when
// none, then the rest of `toDir`), always ending with a separator since it
// names a directory. False, with `result` untouched, when either
// path is empty or their first components differ. Components compare
// case-sensitively.
bool relativeDirectory(const WzString& fromDir, const WzString& toDir, WzString& result);
bool relativeDirectory(std::u16string_view fromDir, std::u16string_view toDir,
                       std::u16string& result);

inline bool isPathSeparator(char16_t c) { return c == u'\\' || c == u'/'; }
