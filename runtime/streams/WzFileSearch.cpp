#include "runtime/streams/WzFileSearch.h"

#include "platform/WzFileSystem.h"
#include "platform/WzFontconfigFolders.h"
#include "runtime/text/WzString.h"

#include <algorithm>
#include <string_view>

namespace {

using wz::platform::pathToNative;

std::u16string wideOf(const WzString& s)
{
    return std::u16string(s.chars(), static_cast<std::size_t>(s.getLength()));
}

char16_t upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// The last four characters in upper case (fewer for shorter names).
std::u16string extensionOf(const std::u16string& name)
{
    std::u16string ext = name.size() < 4 ? name : name.substr(name.size() - 4);
    for (char16_t& c : ext)
        c = upper(c);
    return ext;
}

bool isTrueTypeExtension(const std::u16string& ext)
{
    return ext == u".TTF" || ext == u".TTC" || ext == u".OTF";
}

// A surrogate without its other half: such a name has no path form (the
// conversion would put U+FFFD there and find another file).
bool hasUnpairedSurrogate(const std::u16string& name)
{
    for (std::size_t i = 0; i < name.size(); ++i)
    {
        const char16_t c = name[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            return true;
    }
    return false;
}

// The drawing-named relative path with "." segments dropped and "\" as the
// separator turned into "/"; empty when the name leaves its folder (absolute,
// "..", drive, device or network names) or has no path form.
std::string confinedRelative(const std::u16string& name)
{
    if (name.empty() || name[0] == u'\\' || hasUnpairedSurrogate(name))
        return {};
    std::u16string out;
    std::size_t start = 0;
    while (start <= name.size())
    {
        std::size_t end = name.find(u'\\', start);
        if (end == std::u16string::npos)
            end = name.size();
        const std::u16string_view part(name.data() + start, end - start);
        start = end + 1;
        if (part.empty() || part == u".")
            continue;
        if (part == u".." || part.find(u':') != std::u16string_view::npos ||
            part.find(u'\0') != std::u16string_view::npos)
            return {};
        if (!out.empty())
            out += u'/';
        out.append(part);
    }
    return pathToNative(out);
}

std::string drawingFolderOf(const WzFileSearchContext& context);

// The folders of the "ACAD" environment variable, "\" turned into "/"; empty
// pieces (which would name the root folder) left out.
std::vector<std::string> acadFolders()
{
    std::vector<std::string> folders;
    bool isSet = false;
    const std::string acad = wz::platform::environmentVariable("ACAD", &isSet);
    std::size_t start = 0;
    while (isSet && start <= acad.size())
    {
        std::size_t end = acad.find(';', start);
        if (end == std::string::npos)
            end = acad.size();
        std::string folder = acad.substr(start, end - start);
        start = end + 1;
        for (char& c : folder)
            if (c == '\\')
                c = '/';
        if (!folder.empty())
            folders.push_back(std::move(folder));
    }
    return folders;
}

class Search
{
public:
    explicit Search(const WzFileSearchContext& context) : m_context(context) {}

    // Tries `relative` (a confined name, "/"-separated) below `folder`. A
    // symbolic link may lead into any folder this search may look in, and
    // nowhere else.
    bool tryIn(const std::string& folder, const std::string& relative)
    {
        if (folder.empty() || relative.empty())
            return false;
        m_found = wz::platform::findRegularFileNoCase(
            folder, relative, [this](const std::string& realFile) { return insideSearchFolder(realFile); });
        return !m_found.empty();
    }
    bool tryEach(const std::vector<std::string>& folders, const std::string& relative)
    {
        for (const std::string& folder : folders)
            if (tryIn(folder, relative))
                return true;
        return false;
    }
    bool trySupport(const std::string& relative) { return tryEach(m_context.supportFolders, relative); }
    const std::string& found() const { return m_found; }

private:
    bool insideSearchFolder(const std::string& realFile)
    {
        if (!m_realFoldersKnown)
        {
            // Worked out only when a link leaves its own folder.
            m_realFoldersKnown = true;
            std::vector<std::string> folders = m_context.supportFolders;
            folders.insert(folders.end(), m_context.fontFolders.begin(), m_context.fontFolders.end());
            if (m_context.hasDatabase)
                folders.push_back(drawingFolderOf(m_context));
            for (std::string& folder : acadFolders())
                folders.push_back(std::move(folder));
            const std::vector<std::string>& system =
                m_context.pFontFolders ? *m_context.pFontFolders : wz::platform::systemFontFolders();
            folders.insert(folders.end(), system.begin(), system.end());
            // Not the program's folder: it may be any system folder, and only
            // shape-binary fonts are looked for there.
            for (const std::string& folder : folders)
                if (!folder.empty())
                    if (std::string real = wz::platform::realPath(folder); !real.empty())
                        m_realFolders.push_back(std::move(real));
        }
        for (const std::string& folder : m_realFolders)
            if (wz::platform::isInsideRealFolder(realFile, folder))
                return true;
        return false;
    }

    const WzFileSearchContext& m_context;
    std::string m_found;
    bool m_realFoldersKnown = false;
    std::vector<std::string> m_realFolders;
};

std::string drawingFolderOf(const WzFileSearchContext& context)
{
    if (!context.hasDatabase || !context.pDrawingFileName)
        return {};
    std::string path = pathToNative(wideOf(*context.pDrawingFileName));
    if (path.empty())
        return {};
    for (char& c : path)
        if (c == '\\')
            c = '/';
    const std::size_t slash = path.rfind('/');
    // A bare file name lies in the current folder.
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

WzString answer(const std::string& path)
{
    const std::u16string wide = wz::platform::pathFromNative(path);
    return WzString(wide.c_str(), static_cast<int>(wide.size()));
}

} // namespace

WzString findFileDefault(const WzString& fileName, int hint, const WzFileSearchContext& context)
{
    std::u16string name = wideOf(fileName);
    for (char16_t& c : name)
        if (c == u'/')
            c = u'\\';

    // Default extension: only three-letter extensions count.
    if (name.size() < 4 || name[name.size() - 4] != u'.')
    {
        if (hint == kTrueTypeFontFile)
            name += u".ttf";
        else if (hint == kCompiledShapeFile)
            name += u".shx";
    }

    Search search(context);
    const std::string full = confinedRelative(name);
    const std::size_t cut = name.rfind(u'\\');
    std::u16string bare = cut == std::u16string::npos ? name : name.substr(cut + 1);

    const bool fontHint =
        hint == kFontFile || hint == kCompiledShapeFile || hint == kTrueTypeFontFile || hint == kPatternFile;
    if (fontHint && !context.fontFolders.empty())
    {
        // The host's font folders come first: the bare name as the font rules
        // below shape it, then, where those look in the system's font folders,
        // under the TrueType name they use there.
        std::u16string fontName = bare;
        const std::u16string ext = extensionOf(bare);
        const bool trueType = isTrueTypeExtension(ext) || hint == kTrueTypeFontFile;
        if (!isTrueTypeExtension(ext) && ext != u".SHX" && ext != u".PAT")
            fontName += u".shx";
        if (search.tryEach(context.fontFolders, confinedRelative(fontName)))
            return answer(search.found());
        if ((hint == kFontFile || trueType) && !isTrueTypeExtension(extensionOf(fontName)) &&
            search.tryEach(context.fontFolders, confinedRelative(fontName + u".ttf")))
            return answer(search.found());
    }

    // The name as it stands, then the bare name, in the host's folders.
    if (search.trySupport(full) || search.trySupport(confinedRelative(bare)))
        return answer(search.found());

    const std::string drawingFolder = drawingFolderOf(context);
    const bool drawingRelative = hint == kEmbeddedImageFile || hint == kXRefDrawing || hint == kUnderlayFile ||
                                 hint == kTextureMapFile || hint == kPhotometricWebFile;
    if (drawingRelative && context.hasDatabase)
    {
        const bool xref = hint == kXRefDrawing;
        if (search.tryIn(drawingFolder, full) || (xref && !full.empty() && search.tryIn(drawingFolder, full + ".dwg")))
            return answer(search.found());
        const std::string bareName = confinedRelative(bare);
        if (search.tryIn(drawingFolder, bareName) ||
            (xref && !bareName.empty() && search.tryIn(drawingFolder, bareName + ".dwg")))
            return answer(search.found());
        return WzString();
    }

    const std::u16string ext = extensionOf(bare);
    if (fontHint)
    {
        if (isTrueTypeExtension(ext))
            hint = kTrueTypeFontFile;
        else if (ext != u".SHX" && ext != u".PAT")
            bare += u".shx";
        const std::string bareName = confinedRelative(bare);

        for (const std::string& folder : acadFolders())
            if (search.tryIn(folder, bareName))
                return answer(search.found());
        if (hint != kTrueTypeFontFile && context.hasDatabase && search.tryIn(drawingFolder, bareName))
            return answer(search.found());
    }

    if (hint == kFontFile || hint == kTrueTypeFontFile)
    {
        std::u16string fontName = bare;
        if (!isTrueTypeExtension(extensionOf(bare)))
            fontName += u".ttf";
        const std::string fontRelative = confinedRelative(fontName);
        // A shape font's name (".ttf" after it) is rarely a file there:
        // loading fontconfig's configuration for the folders costs more than
        // the rest of a small conversion, so they are searched only when a
        // folder of their bound, found without it, holds a file of the name.
        const std::vector<std::string>* pBound = context.pFontFolders || isTrueTypeExtension(extensionOf(bare))
                                                     ? nullptr
                                                     : wz::platform::systemFontFolderBound();
        const bool mayBeThere =
            !pBound || std::any_of(pBound->begin(), pBound->end(), [&](const std::string& folder) {
                return !wz::platform::findRegularFileNoCase(folder, fontRelative, [](const std::string&) {
                            return true;
                        }).empty();
            });
        if (mayBeThere)
            for (const std::string& folder :
                 context.pFontFolders ? *context.pFontFolders : wz::platform::systemFontFolders())
                if (search.tryIn(folder, fontRelative))
                    return answer(search.found());
    }

    // Shape-binary fonts ship beside the program.
    if (bare.size() >= 5 && bare.compare(bare.size() - 5, 5, u".hsbf") == 0 &&
        search.tryIn(wz::platform::moduleFolder(), confinedRelative(bare)))
        return answer(search.found());

    return WzString();
}
