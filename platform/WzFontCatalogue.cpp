#include "platform/WzFontCatalogue.h"

#include <dirent.h>

#include <algorithm>
#include <mutex>

#include "platform/WzFileSystem.h"
#include "platform/WzFontconfigFolders.h"
#include "platform/WzPlatformText.h"
#include "platform/WzProfileSettings.h"
#include "platform/WzRealPathCache.h"
#include "platform/WzSfntNames.h"

namespace wz::platform {

namespace {

// Counts directory entries of any kind, "." and ".." and files that are no fonts included, so a
// folder can meet this bound while holding few fonts.
constexpr std::size_t kMaxCatalogueFolderEntries = 100000;

bool hasFontExtension(std::string_view name)
{
    // The length test comes first because size() - 4 would wrap around for a shorter name. Only
    // three-letter extensions can pass: "a.TTF" has its dot at index 5 - 4 = 1 and is taken.
    if (name.size() < 4 || name[name.size() - 4] != '.')
        return false;
    std::string ext(name.substr(name.size() - 3));
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext == "ttf" || ext == "otf" || ext == "ttc" || ext == "otc";
}

// One row of the compiled-in substitutes: a face or file name, the family
// standing in, and for file names their style.
struct SubstituteRow
{
    // Compared through familyKey(), so the case written in the table does not matter.
    const char16_t* name;
    const char16_t* family;
    // False for typeface rows, whose bold and italic then say nothing; true for file names such as
    // "arialbd.ttf", where the file itself implies the style.
    bool styled;
    bool bold;
    bool italic;
};

constexpr const char16_t* kSans = u"Liberation Sans";
constexpr const char16_t* kSerif = u"Liberation Serif";
constexpr const char16_t* kMono = u"Liberation Mono";
constexpr const char16_t* kOtherSans = u"DejaVu Sans";
constexpr const char16_t* kOtherSerif = u"DejaVu Serif";
constexpr const char16_t* kOtherMono = u"DejaVu Sans Mono";
constexpr const char16_t* kCjk = u"WenQuanYi Micro Hei";

// Arial, Times New Roman and Courier New keep their advance widths in the
// Liberation faces, so text wraps where it wrapped when it was made.
const SubstituteRow kSubstituteRows[] = {
    {u"Arial", kSans, false, false, false},
    {u"Helvetica", kSans, false, false, false},
    {u"Swis721 BT", kSans, false, false, false},
    {u"Arial Unicode MS", kOtherSans, false, false, false},
    {u"Microsoft Sans Serif", kSans, false, false, false},
    {u"MS Sans Serif", kSans, false, false, false},
    {u"Times New Roman", kSerif, false, false, false},
    {u"Times", kSerif, false, false, false},
    {u"Courier New", kMono, false, false, false},
    {u"Courier", kMono, false, false, false},
    // Other sans faces; Hebrew and Arabic faces, whose scripts DejaVu Sans holds.
    {u"Tahoma", kOtherSans, false, false, false},
    {u"Verdana", kOtherSans, false, false, false},
    {u"Segoe UI", kOtherSans, false, false, false},
    {u"Calibri", kOtherSans, false, false, false},
    {u"Candara", kOtherSans, false, false, false},
    {u"Corbel", kOtherSans, false, false, false},
    {u"Century Gothic", kOtherSans, false, false, false},
    {u"Trebuchet MS", kOtherSans, false, false, false},
    {u"Franklin Gothic Medium", kOtherSans, false, false, false},
    {u"Gill Sans MT", kOtherSans, false, false, false},
    {u"Lucida Sans", kOtherSans, false, false, false},
    {u"Lucida Sans Unicode", kOtherSans, false, false, false},
    {u"Arial Black", kOtherSans, false, false, false},
    {u"Arial Narrow", kOtherSans, false, false, false},
    {u"FrankRuehl", kOtherSans, false, false, false},
    {u"David", kOtherSans, false, false, false},
    {u"Miriam", kOtherSans, false, false, false},
    {u"Miriam Fixed", kOtherSans, false, false, false},
    {u"Narkisim", kOtherSans, false, false, false},
    {u"Levenim MT", kOtherSans, false, false, false},
    {u"Aharoni", kOtherSans, false, false, false},
    {u"Gisha", kOtherSans, false, false, false},
    {u"Arabic Transparent", kOtherSans, false, false, false},
    {u"Simplified Arabic", kOtherSans, false, false, false},
    {u"Traditional Arabic", kOtherSans, false, false, false},
    // Other serif faces.
    {u"Georgia", kOtherSerif, false, false, false},
    {u"Cambria", kOtherSerif, false, false, false},
    {u"Constantia", kOtherSerif, false, false, false},
    {u"Garamond", kOtherSerif, false, false, false},
    {u"Book Antiqua", kOtherSerif, false, false, false},
    {u"Bookman Old Style", kOtherSerif, false, false, false},
    {u"Century", kOtherSerif, false, false, false},
    {u"Century Schoolbook", kOtherSerif, false, false, false},
    {u"Palatino Linotype", kOtherSerif, false, false, false},
    {u"Dutch801 Rm BT", kOtherSerif, false, false, false},
    // Other fixed-pitch faces.
    {u"Consolas", kOtherMono, false, false, false},
    {u"Lucida Console", kOtherMono, false, false, false},
    {u"Courier10 BT", kOtherMono, false, false, false},
    // Chinese, Japanese and Korean faces.
    {u"SimSun", kCjk, false, false, false},
    {u"NSimSun", kCjk, false, false, false},
    {u"SimHei", kCjk, false, false, false},
    {u"KaiTi", kCjk, false, false, false},
    {u"FangSong", kCjk, false, false, false},
    {u"Microsoft YaHei", kCjk, false, false, false},
    {u"MingLiU", kCjk, false, false, false},
    {u"PMingLiU", kCjk, false, false, false},
    {u"Microsoft JhengHei", kCjk, false, false, false},
    {u"MS Gothic", kCjk, false, false, false},
    {u"MS PGothic", kCjk, false, false, false},
    {u"MS UI Gothic", kCjk, false, false, false},
    {u"MS Mincho", kCjk, false, false, false},
    {u"MS PMincho", kCjk, false, false, false},
    {u"Meiryo", kCjk, false, false, false},
    {u"Yu Gothic", kCjk, false, false, false},
    {u"Batang", kCjk, false, false, false},
    {u"BatangChe", kCjk, false, false, false},
    {u"Gulim", kCjk, false, false, false},
    {u"GulimChe", kCjk, false, false, false},
    {u"Dotum", kCjk, false, false, false},
    {u"Malgun Gothic", kCjk, false, false, false},
    {u"\u5B8B\u4F53", kCjk, false, false, false},        // SimSun
    {u"\u65B0\u5B8B\u4F53", kCjk, false, false, false},  // NSimSun
    {u"\u9ED1\u4F53", kCjk, false, false, false},        // SimHei
    // The usual files of these faces, with their style.
    {u"arial.ttf", kSans, true, false, false},
    {u"arialbd.ttf", kSans, true, true, false},
    {u"ariali.ttf", kSans, true, false, true},
    {u"arialbi.ttf", kSans, true, true, true},
    {u"times.ttf", kSerif, true, false, false},
    {u"timesbd.ttf", kSerif, true, true, false},
    {u"timesi.ttf", kSerif, true, false, true},
    {u"timesbi.ttf", kSerif, true, true, true},
    {u"cour.ttf", kMono, true, false, false},
    {u"courbd.ttf", kMono, true, true, false},
    {u"couri.ttf", kMono, true, false, true},
    {u"courbi.ttf", kMono, true, true, true},
    {u"swiss.ttf", kSans, true, false, false},
    {u"swissb.ttf", kSans, true, true, false},
    {u"swissi.ttf", kSans, true, false, true},
    {u"swissbi.ttf", kSans, true, true, true},
    {u"tahoma.ttf", kOtherSans, true, false, false},
    {u"tahomabd.ttf", kOtherSans, true, true, false},
    {u"verdana.ttf", kOtherSans, true, false, false},
    {u"verdanab.ttf", kOtherSans, true, true, false},
    {u"verdanai.ttf", kOtherSans, true, false, true},
    {u"verdanaz.ttf", kOtherSans, true, true, true},
    {u"segoeui.ttf", kOtherSans, true, false, false},
    {u"calibri.ttf", kOtherSans, true, false, false},
    {u"frank.ttf", kOtherSans, true, false, false},
    {u"david.ttf", kOtherSans, true, false, false},
    {u"davidbd.ttf", kOtherSans, true, true, false},
    {u"mriam.ttf", kOtherSans, true, false, false},
    {u"georgia.ttf", kOtherSerif, true, false, false},
    {u"consola.ttf", kOtherMono, true, false, false},
    {u"lucon.ttf", kOtherMono, true, false, false},
    {u"simsun.ttc", kCjk, true, false, false},
    {u"simhei.ttf", kCjk, true, false, false},
    {u"msgothic.ttc", kCjk, true, false, false},
    {u"batang.ttc", kCjk, true, false, false},
    {u"gulim.ttc", kCjk, true, false, false},
};

// Takes off one "@" at most. The name "@" alone becomes empty, which fontSubstituteFor() refuses.
std::u16string stripVertical(std::u16string_view name)
{
    if (!name.empty() && name.front() == u'@')
        name.remove_prefix(1);
    return std::u16string(name);
}

} // namespace

// Keys of m_byFamily and both sides of a name comparison must go through here, or names differing
// only in case would not meet. The copy is lowered in place, so its length stays the same.
std::u16string familyKey(std::u16string_view family)
{
    std::u16string key(family);
    if (!key.empty())
        makeLower(key.data(), static_cast<int>(key.size()));
    return key;
}

void WzFontCatalogue::addFolder(const std::string& folder)
{
    // An empty name stands for the current folder. A folder that cannot be opened adds nothing.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    std::size_t seen = 0;
    while (const dirent* entry = ::readdir(dir))
    {
        // The entry after the bound stops the listing; font names gathered up to then are still
        // read. Which ones those are depends on the order readdir() gives, since sorting comes
        // later.
        if (++seen > kMaxCatalogueFolderEntries)
        {
            // Makes leftFilesOut() true for good, which keeps fontCatalogueBound() from offering
            // an incomplete catalogue as proof that a face is absent.
            m_leftOut = true;
            break;
        }
        std::string_view name(entry->d_name);
        if (hasFontExtension(name))
            names.emplace_back(name);
    }
    ::closedir(dir);
    // The same folder always gives the same catalogue order.
    std::sort(names.begin(), names.end());
    // One cache is shared by the files of this folder and dropped with the call.
    WzRealPathCache realPaths;
    // Joins without doubling the slash: "/" gives "/a.ttf", "/x" gives "/x/a.ttf", and an empty
    // folder gives plain "a.ttf", matching the "." opened above.
    for (const std::string& name : names)
        addFile(folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name, realPaths);
}

void WzFontCatalogue::addFile(const std::string& path)
{
    WzRealPathCache realPaths;
    addFile(path, realPaths);
}

void WzFontCatalogue::addFile(const std::string& path, WzRealPathCache& realPaths)
{
    // m_files also counts files that turned out to be no fonts. leftFilesOut() uses the same >=
    // test, so exactly kMaxFiles files already count as a bound met, even if no further file was
    // offered.
    if (m_files.size() >= kMaxFiles)
        return;
    bool regular = false;
    const std::string real = realPaths.realPath(path, &regular);
    // The real path is recorded before the file is opened, so a link and its target yield one set
    // of faces, and a file that fails to open or parse is not tried again.
    if (real.empty() || !m_files.emplace(real, true).second)
        return;
    const std::unique_ptr<WzByteSource> pSource = openFontFile(path, regular);
    if (!pSource)
        return;
    std::vector<WzSfntFaceNames> faces;
    if (!readSfntFile(*pSource, faces))
        return;
    for (std::size_t i = 0; i < faces.size(); ++i)
    {
        // A face without a family name could not be looked up. Skipping it does not shift the
        // others: if face 0 of a collection is skipped, face 1 still gets index 1 although it may
        // be the first one stored.
        if (faces[i].families.empty())
            continue;
        WzFontCatalogueFace face;
        // The path as given, not the resolved one; with several paths to one file, the first to
        // arrive is kept.
        face.path = path;
        face.index = static_cast<std::int32_t>(i);
        face.families = faces[i].families;
        // Faces are matched by the style their OS/2 table gives, as the
        // system's font matching does (an oblique face is an italic one).
        face.bold = faces[i].hasOs2Style ? faces[i].os2Bold : faces[i].bold;
        face.italic = faces[i].hasOs2Style ? faces[i].os2Italic : faces[i].italic;
        face.codePages = faces[i].codePages;
        // The position the face will take in m_faces once it is pushed below; nothing may be
        // pushed in between.
        const std::size_t at = m_faces.size();
        for (const std::u16string& family : face.families)
        {
            std::vector<std::size_t>& list = m_byFamily[familyKey(family)];
            // A face may carry names that share a key, such as "Arial" and "ARIAL". Positions only
            // grow, so a repeat can only be at the end of the list, and testing back() is enough.
            // The lists stay ascending, which is catalogue order.
            if (list.empty() || list.back() != at)
                list.push_back(at);
        }
        // Must follow the loop, which still reads face.families; the move empties the local face.
        m_faces.push_back(std::move(face));
    }
}

std::vector<std::size_t> WzFontCatalogue::facesOfFamily(std::u16string_view family) const
{
    auto it = m_byFamily.find(familyKey(family));
    return it == m_byFamily.end() ? std::vector<std::size_t>() : it->second;
}

bool WzFontCatalogue::hasFamily(std::u16string_view family) const
{
    // A key enters m_byFamily only together with a face position, so its presence alone proves
    // that a face exists.
    return m_byFamily.count(familyKey(family)) != 0;
}

const WzFontCatalogue& fontCatalogue()
{
    static WzFontCatalogue catalogue;
    static std::once_flag once;
    // Threads arriving during the first call wait here until the catalogue is filled; afterwards
    // it is only read. The settings' folders go first, so their faces come earlier in
    // facesOfFamily() and their path is kept for a file reachable both ways.
    std::call_once(once, [] {
        for (const std::string& folder : readProfileSettings(profileSettingsPath()).fontFolders)
            catalogue.addFolder(folder);
        for (const std::string& folder : systemFontFolders())
            catalogue.addFolder(folder);
    });
    return catalogue;
}

const WzFontCatalogue* fontCatalogueBound()
{
    // The outcome is settled once for the process, a null answer included.
    static const WzFontCatalogue* const pBound = []() -> const WzFontCatalogue* {
        // Static because the pointer returned from the lambda must outlive it.
        static WzFontCatalogue catalogue;
        // Asked before any font is read, so that an unknown folder list costs no scanning.
        const std::vector<std::string>* pFolders = systemFontFolderBound();
        if (!pFolders)
            return nullptr;
        for (const std::string& folder : readProfileSettings(profileSettingsPath()).fontFolders)
            catalogue.addFolder(folder);
        for (const std::string& folder : *pFolders)
            catalogue.addFolder(folder);
        // A catalogue cut short could lack a face that fontCatalogue() has, and a miss in it would
        // prove nothing.
        return catalogue.leftFilesOut() ? nullptr : &catalogue;
    }();
    return pBound;
}

bool hasInstalledFamily(std::u16string_view family)
{
    const WzFontCatalogue* pBound = fontCatalogueBound();
    // A miss in the bound ends the test before fontCatalogue() is touched. A hit is only a maybe,
    // since the bound may hold extra faces, so the real catalogue confirms it. Without a bound the
    // real catalogue decides alone.
    return (!pBound || pBound->hasFamily(family)) && fontCatalogue().hasFamily(family);
}

// On false, `substitute` is left as it was. The first usable entry wins; an unusable one is passed
// over, so a later entry for the same name or the table can still answer.
bool fontSubstituteFor(std::u16string_view name, const std::vector<std::pair<std::string, std::string>>& entries,
                       WzFontSubstitute& substitute)
{
    const std::u16string key = familyKey(stripVertical(name));
    if (key.empty())
        return false;
    for (const auto& [from, to] : entries)
    {
        if (familyKey(utf8ToUtf16(from)) != key) continue;
        // An entry naming nothing, the missing face itself or a face this
        // machine lacks would only hide the compiled-in stand-in.
        const std::u16string family = utf8ToUtf16(to);
        const std::u16string familyAsKey = familyKey(family);
        // The installed test stands last because it may read whole font folders. "Arial=ARIAL" is
        // dropped by the key comparison, and "Arial=X" with X not installed ends at the table's
        // Liberation Sans.
        if (familyAsKey.empty() || familyAsKey == key || !hasInstalledFamily(family)) continue;
        substitute = WzFontSubstitute{family, false, false, false};
        return true;
    }
    for (const SubstituteRow& row : kSubstituteRows)
        if (familyKey(row.name) == key)
        {
            // The table's family is handed out without checking that it is installed, so callers
            // must be ready for its absence.
            substitute = WzFontSubstitute{row.family, row.styled, row.bold, row.italic};
            return true;
        }
    return false;
}

bool fontSubstituteFor(std::u16string_view name, WzFontSubstitute& substitute)
{
    // Read once; later changes to the settings file are not seen by the running process.
    static const std::vector<std::pair<std::string, std::string>> entries =
        readProfileSettings(profileSettingsPath()).fontSubstitutes;
    return fontSubstituteFor(name, entries, substitute);
}

const std::vector<std::u16string>& linkedFallbackFamilies()
{
    // DejaVu Sans comes before the CJK face, so a character held by both is taken from DejaVu
    // Sans. Neither is checked for being installed.
    static const std::vector<std::u16string> families = {kOtherSans, kCjk};
    return families;
}

} // namespace wz::platform
