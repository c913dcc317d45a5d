/*
 * Finds the font files a text style names, loads them through the shared font table and stores the
 * fonts in the style, with a built-in font as the last resort. A load takes the table's lock,
 * builds a key from the style's descriptor and tries the cached font first, then the host's font
 * map, the named file, the typeface and the host's alternate font. The chosen main font is added
 * to the table under that key, and a big font is then attached if the main font is a shape font.
 * Beside the table, two things are shared: the faces learnt from files, under the service's own
 * lock, and a process-wide set of font names already reported. Registration puts one service
 * object into the service dictionary, and un-registration takes it out before the classes go.
 */
#include "render/text/WzDbFontServices.h"

#include <algorithm>

#include "database/registry/WzDbDatabase.h"
#include "gi/WzGiTextStyle.h"
#include "platform/WzFileSystem.h"
#include "platform/WzFontCatalogue.h"
#include "platform/WzSfntNames.h"
#include "render/text/truetype/WzTrueTypeFont.h"
#include "render/text/truetype/WzTrueTypeMemoryFace.h"
#include "render/text/WzShxFont.h"
#include "render/text/WzTextCodes.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileSearch.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxInit.h"

WZ_RX_DEFINE_MEMBERS_CONS(WzDbFontServices, WzFontServices, rxCreateCounted<WzDbFontServices>)

namespace
{
// Orders the reported names by compare, so two spellings share one report only when compare
// answers 0 for them.
struct FontNameLess
{
    bool operator()(const WzString& a, const WzString& b) const { return a.compare(b) < 0; }
};

// Guards the set that reportedNames returns. Both are function-local statics, built on first use,
// so neither depends on the start-up order of other statics.
std::mutex& reportedNamesLock()
{
    static std::mutex lock;
    return lock;
}

// Hold reportedNamesLock for as long as the returned reference is used, since the function itself
// does not lock.
std::set<WzString, FontNameLess>& reportedNames()
{
    static std::set<WzString, FontNameLess> names;
    return names;
}

WzString trimmedLeft(const WzString& s)
{
    WzString t = s;
    t.trimLeft();
    return t;
}

// Matches the bare name with or without the extension, in any letter case. A name with a folder in
// front does not match.
bool isGdtName(const WzString& name)
{
    return name.compareNoCase(WzString(u"gdt")) == 0 || name.compareNoCase(WzString(u"gdt.shx")) == 0;
}

bool endsWithNoCase(const WzString& name, const char16_t* suffix)
{
    const WzString tail(suffix);
    // Checked first so that right is not asked for more characters than the name has.
    if (name.getLength() < tail.getLength()) return false;
    return name.right(tail.getLength()).compareNoCase(tail) == 0;
}

WzDbHostAppServices* hostOf(WzDbDatabase* pDb)
{
    return pDb ? pDb->appServices() : nullptr;
}

// Answers empty for a null host or an empty name. Callers can therefore pass the result of
// mappedFontName or substituteFont straight in, without first testing whether there was a
// substitute.
WzString findWith(WzDbHostAppServices* pHost, WzRxObject* pDb, const WzString& name, int hint)
{
    if (!pHost || name.isEmpty()) return WzString();
    return pHost->findFile(name, pDb, hint);
}

WzTypefaceDescriptor descriptorOf(const WzGiTextStyle& style)
{
    WzTypefaceDescriptor d;
    d.flags = style.fontDescriptor();
    d.fileName = style.fileName();
    d.typeface = style.typeface();
    d.selector = 0;
    return d;
}

bool isShapeFontObject(const WzFont* pFont)
{
    return pFont && pFont->isShapeKind();
}

// Records a name in the font object itself, by its concrete type. A null font or one of another
// class is left alone, because both casts then answer null.
void setFontPath(WzFont* pFont, const WzString& name)
{
    if (auto* pShx = dynamic_cast<WzShxFont*>(pFont))
        pShx->setFileName(name);
    else if (auto* pTrueType = dynamic_cast<WzTrueTypeFont*>(pFont))
        pTrueType->setFontFilePath(name);
}

std::u16string wideOf(const WzString& s)
{
    return std::u16string(s.chars(), std::size_t(s.getLength()));
}

WzString stringOf(const std::u16string& s)
{
    return WzString(s.c_str(), int(s.size()));
}

// Removes every `part` from `text`; answers how many there were.
int removeAll(std::u16string& text, std::u16string_view part, std::u16string_view with = u"")
{
    int n = 0;
    // The search goes on behind the inserted text, so a replacement that contains the part is not
    // replaced again. The part must not be empty, or the loop would not end.
    for (std::size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + with.size()))
    {
        text.replace(at, part.size(), with);
        ++n;
    }
    return n;
}

// Both sides of a name comparison go through here, so spacing differences drop out and familyKey
// is applied to each in the same way.
std::u16string withoutSpaces(std::u16string s)
{
    s.erase(std::remove(s.begin(), s.end(), u' '), s.end());
    return wz::platform::familyKey(s);
}

// The installed-fonts list the catalogue stands in for: one value
// "family[ Bold][ Italic] (TrueType)" per face, its file as data.
std::u16string installedFontValue(const wz::platform::WzFontCatalogueFace& f)
{
    // Needs at least one family in the face. A face of family Foo that is bold and italic gives
    // "Foo Bold Italic (TrueType)".
    std::u16string name = f.families.front();
    if (f.bold) name += u" Bold";
    if (f.italic) name += u" Italic";
    return name + u" (TrueType)";
}

// How an installed-fonts value answers the face q (" BT" and " Extra Bold "
// read as the installed names write them; h is the count of " BT" in q, qs
// q without spaces).
enum class InstalledMatch { kNone, kName, kNameAndStyle, kOneOfSeveral };

// Strips the marker and the style words from the value, then compares what is left with qs. For
// "Foo Bold Italic (TrueType)" and h 0, the marker goes and leaves "Foo Bold Italic ", then " Bold
// " and " Italic " each become one space, so Foo remains with both styles set.
InstalledMatch installedMatch(std::u16string v, int h, const std::u16string& qs, bool wantBold, bool wantItalic)
{
    if (v.find(u"(TrueType)") == std::u16string::npos) return InstalledMatch::kNone;
    removeAll(v, u"(TrueType)");
    // The number of " BT" parts must agree on both sides. They are dropped from the compared
    // names, so without this test Foo BT and Foo would count as one family.
    if (removeAll(v, u" BT") != h) return InstalledMatch::kNone;
    bool bold = false;
    // The word Bold is taken as a style only when there is no " BT" and no " Extra Bold ". In the
    // other cases it stays part of the compared name and bold stays false, so Foo Extra Bold does
    // not answer a request for Foo.
    if (h != 0)
        removeAll(v, u" Extra Bold ", u" XBd ");
    else if (v.find(u" Extra Bold ") == std::u16string::npos)
        bold = removeAll(v, u" Bold ", u" ") > 0 || removeAll(v, u" Bold", u" ") > 0;
    const bool italic = removeAll(v, u" Italic ", u" ") > 0 || removeAll(v, u" Italic", u" ") > 0;
    const std::u16string vs = withoutSpaces(v);
    if (vs == qs) return bold == wantBold && italic == wantItalic ? InstalledMatch::kNameAndStyle : InstalledMatch::kName;
    // One value can name several faces joined by &. With the spaces gone, "Foo & Bar" holds "Foo&"
    // and "&Bar", so either name finds it; the style is not compared here.
    if (vs.find(qs + u"&") != std::u16string::npos || vs.find(u"&" + qs) != std::u16string::npos)
        return InstalledMatch::kOneOfSeveral;
    return InstalledMatch::kNone;
}

// The file of the installed face named q; empty when none. A face no
// installed value names is told without reading the whole catalogue where
// its bound says so.
std::string installedFontFile(std::u16string q, bool wantBold, bool wantItalic)
{
    // Each " BT" becomes a space here while installedMatch removes it from the value;
    // withoutSpaces then makes the two sides equal. q is taken by value because it is changed.
    const int h = removeAll(q, u" BT", u" ");
    const std::u16string qs = withoutSpaces(q);
    const auto answers = [&](const wz::platform::WzFontCatalogueFace& f) {
        return installedMatch(installedFontValue(f), h, qs, wantBold, wantItalic) != InstalledMatch::kNone;
    };
    // Uses the same match as the loop below, so a no here means the loop could find nothing and
    // the catalogue need not be walked.
    if (!wz::platform::anyInstalledFace(answers)) return std::string();
    std::string fallback;
    for (const wz::platform::WzFontCatalogueFace& f : wz::platform::fontCatalogue().faces())
    {
        switch (installedMatch(installedFontValue(f), h, qs, wantBold, wantItalic))
        {
        case InstalledMatch::kNone: break;
        case InstalledMatch::kName:
            // Keeps the first face that has the name but another style, in case no better one
            // follows. Asked for a bold Foo, a plain Foo is remembered and the walk goes on; a
            // later Foo Bold is returned at once.
            if (fallback.empty()) fallback = f.path;
            break;
        case InstalledMatch::kNameAndStyle:
        case InstalledMatch::kOneOfSeveral: return f.path;
        }
    }
    return fallback;
}

void reportSubstitution(WzDbHostAppServices* pHost, const WzString& missing, const WzString& substitute,
                        const WzString& path)
{
    // The test for an earlier report comes last because it also marks the name as reported. Moved
    // forward, a call with no host would use up the name's one report without telling anyone.
    if (!pHost || missing.isEmpty() || wasFontNameReported(missing)) return;
    pHost->reportWarning(WzString(u"FNTSUBST"),
                         formatMessageArgs(eSubstitutingFontByFont, missing.chars(), substitute.chars()));
    pHost->reportWarning(WzString(u"FNTSUBST"), formatMessageArgs(eFontPath, path.chars()));
}
// A TrueType face that stands in for the one a style names is reported
// once per name, as the font-map and alternate-font substitutions are.
void reportStandIn(WzDbHostAppServices* pHost, const WzFont& font, const WzString& wanted, const WzString& path)
{
    WzTypefaceDescriptor actual;
    font.fillTypeface(actual);
    // Nothing is reported when the loaded face has the wanted name in any letter case, or gives no
    // name to compare.
    if (actual.typeface.isEmpty() || actual.typeface.compareNoCase(wanted) == 0) return;
    reportSubstitution(pHost, wanted, actual.typeface, path);
}
}  // namespace

// Tests and marks in one step under the lock: the first call for a name answers false and later
// ones true, until clearReportedFontNames. Call it only when a report will follow on false.
bool wasFontNameReported(const WzString& name)
{
    std::lock_guard<std::mutex> guard(reportedNamesLock());
    return !reportedNames().insert(name).second;
}

void clearReportedFontNames()
{
    std::lock_guard<std::mutex> guard(reportedNamesLock());
    reportedNames().clear();
}

// Answers a null pointer when there is no font table.
WzRxObjectPtr WzDbFontServices::defaultFont()
{
    WzFontTable* pTable = fontTable();
    return pTable ? WzRxObjectPtr(pTable->defaultTextFont().get()) : WzRxObjectPtr();
}

// Reads the face names and style from the file itself. The descriptor is changed only on success,
// and of its flags only bold and italic are replaced; the others stay as the caller set them.
bool WzDbFontServices::readFaceNames(const WzString& path, WzTypefaceDescriptor& descriptor) const
{
    if (path.isEmpty()) return false;
    const std::unique_ptr<wz::platform::WzByteSource> pSource =
        wz::platform::openFontFile(wz::platform::utf16ToUtf8(wideOf(path)));
    if (!pSource) return false;
    std::u16string names;
    bool bold = false, italic = false;
    if (!wz::platform::readSfntJoinedNames(*pSource, names, bold, italic)) return false;
    descriptor.typeface = stringOf(names);
    descriptor.flags &= ~(WzTypefaceDescriptor::kBold | WzTypefaceDescriptor::kItalic);
    if (bold) descriptor.flags |= WzTypefaceDescriptor::kBold;
    if (italic) descriptor.flags |= WzTypefaceDescriptor::kItalic;
    return true;
}

// Returns a copy made under the lock, so the caller can walk it while other threads learn more
// faces.
std::vector<WzTypefaceDescriptor> WzDbFontServices::knownFaces()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_knownFaces;
}

// The path is both input and output. Without a typeface it names a file whose faces are to be
// learnt; otherwise it receives the file found for the typeface. The steps run from learnt faces
// to font substitutes to installed faces, and the first answer wins.
bool WzDbFontServices::fontFileForDescriptor(const WzTypefaceDescriptor& descriptor, WzString& path,
                                             WzDbHostAppServices* pServices)
{
    constexpr std::uint32_t kStyle = WzTypefaceDescriptor::kBold | WzTypefaceDescriptor::kItalic;
    // 1. A file without typeface: its faces are learnt, nothing is answered.
    if (descriptor.typeface.isEmpty())
    {
        // Searched as a TrueType file, so that the font folders count.
        const WzString found =
            pServices && !path.isEmpty() ? pServices->findFile(path, nullptr, kTrueTypeFontFile) : WzString();
        if (!found.isEmpty())
        {
            WzTypefaceDescriptor copy = descriptor;
            // The file is searched for and read before the lock is taken, so other threads do not
            // wait on the disk.
            if (readFaceNames(found, copy))
            {
                copy.fileName = found;
                std::lock_guard<std::mutex> guard(m_lock);
                const bool known = std::any_of(m_knownFaces.begin(), m_knownFaces.end(), [&](const auto& k) {
                    return k.fileName == copy.fileName && k.typeface == copy.typeface &&
                           (k.flags & kStyle) == (copy.flags & kStyle);
                });
                // New faces go to the front and the searches below start there, so of two files
                // with the same face name and style the one learnt last answers.
                if (!known) m_knownFaces.insert(m_knownFaces.begin(), copy);
            }
            // Answers false even though the file was found, and also when its names could not be
            // read; the caller's path is left unchanged.
            return false;
        }
    }
    // 2. Faces learnt from files.
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Points into the vector, so it is valid only while the guard is held; an insertion by
        // another thread could move the elements.
        const WzTypefaceDescriptor* pAnswer = nullptr;
        for (const WzTypefaceDescriptor& k : m_knownFaces)
        {
            if (k.typeface.find(u" & ") < 0)
            {
                if (k.typeface.compareNoCase(descriptor.typeface) == 0 && (k.flags & kStyle) == (descriptor.flags & kStyle))
                {
                    pAnswer = &k;
                    break;
                }
            }
            else
            {
                // A joined name lists several faces. The separators put round both texts make only
                // whole names match: with "Foo Sans & Foo Mono" learnt, Foo Mono is found but Mono
                // alone is not. The style flags are not compared here.
                std::u16string all = wz::platform::familyKey(u" & " + wideOf(k.typeface) + u" & ");
                const std::u16string one = wz::platform::familyKey(u" & " + wideOf(descriptor.typeface) + u" & ");
                if (all.find(one) != std::u16string::npos)
                {
                    pAnswer = &k;
                    break;
                }
            }
        }
        // When bold or italic was asked for and no learnt face has that style, the same face in
        // another style will do. A plain request gets no such second pass and goes on to the
        // installed faces.
        if (!pAnswer && (descriptor.flags & kStyle))
            for (const WzTypefaceDescriptor& k : m_knownFaces)
                if (k.typeface.compareNoCase(descriptor.typeface) == 0)
                {
                    pAnswer = &k;
                    break;
                }
        if (pAnswer)
        {
            path = pAnswer->fileName;
            return true;
        }
    }
    // 3. The substitutes, then the installed faces of the catalogue.
    std::u16string q = wideOf(descriptor.typeface);
    bool bold = (descriptor.flags & WzTypefaceDescriptor::kBold) != 0;
    bool italic = (descriptor.flags & WzTypefaceDescriptor::kItalic) != 0;
    wz::platform::WzFontSubstitute sub;
    // A substitute is used only for a family that is not installed, so an installed font keeps its
    // own name. A styled substitute also replaces the requested bold and italic.
    if (!q.empty() && !wz::platform::hasInstalledFamily(q) && wz::platform::fontSubstituteFor(q, sub))
    {
        q = sub.family;
        if (sub.styled)
        {
            bold = sub.bold;
            italic = sub.italic;
        }
    }
    // With no typeface there is nothing to look up, so the path stays as the caller passed it and
    // the answer tells only whether it holds something.
    if (q.empty()) return !path.isEmpty();
    const std::string file = installedFontFile(q, bold, italic);
    // Overwrites the path even when nothing was found, so a false answer from here comes with an
    // empty path.
    path = stringOf(wz::platform::utf8ToUtf16(file));
    return !path.isEmpty();
}

bool WzDbFontServices::findTextStyleFontFile(const WzGiTextStyle& style, WzDbDatabase* pDb, WzString& path)
{
    // The answer is true whatever the search gave; callers have to test the path for empty.
    path = findTextStyleFontFile(style, pDb);
    return true;
}

WzString WzDbFontServices::findTextStyleFontFile(const WzGiTextStyle& style, WzDbDatabase* pDb)
{
    return findTextStyleFontFile(style, hostOf(pDb), pDb);
}

// Only searches: it loads nothing and leaves the style unchanged. Leading blanks of the file name
// are dropped first, and an empty result means that no candidate was found.
WzString WzDbFontServices::findTextStyleFontFile(const WzGiTextStyle& style, WzDbHostAppServices* pHost,
                                                 WzRxObject* pDb)
{
    if (!pHost) return WzString();
    const WzString name = trimmedLeft(style.fileName());
    const WzString& typeface = style.typeface();
    const bool shapeFile = (style.flags() & WzGiTextStyle::kShapeFile) != 0;
    // A style marked as a shape file is still searched like a text font once its loader flag is
    // set.
    if (!shapeFile || (style.flags() & WzGiTextStyle::kLoaderFlag))
    {
        WzString subst;
        if (!name.isEmpty())
            subst = pHost->mappedFontName(name, 1);
        else if (!typeface.isEmpty())
            subst = pHost->mappedFontName(typeface, 2);
        WzString path = findWith(pHost, pDb, subst, 1);
        if (!path.isEmpty()) return path;
        path = findWith(pHost, pDb, name, 1);
        if (!path.isEmpty()) return path;
        if (!typeface.isEmpty())
        {
            WzString file;
            if (pHost->findTrueTypeFile(descriptorOf(style), file))
            {
                path = findWith(pHost, pDb, file, 3);
                if (!path.isEmpty()) return path;
            }
            // With a typeface the search ends here, so the alternate font is asked for by typeface
            // and not by file name.
            return findWith(pHost, pDb, pHost->substituteFont(typeface, 2), 1);
        }
        return findWith(pHost, pDb, pHost->substituteFont(name, name.isEmpty() ? 0 : 1), 1);
    }
    // Shape files try the font map, then the name itself, then the alternate font. The typeface
    // plays no part.
    WzString path = findWith(pHost, pDb, pHost->mappedFontName(name, 3), 2);
    if (path.isEmpty()) path = findWith(pHost, pDb, name, 2);
    if (path.isEmpty()) path = findWith(pHost, pDb, pHost->substituteFont(name, 3), 2);
    return path;
}

WzString WzDbFontServices::findBigFontFile(const WzGiTextStyle& style, WzDbDatabase* pDb)
{
    return findBigFontFile(style, hostOf(pDb), pDb);
}

WzString WzDbFontServices::findBigFontFile(const WzGiTextStyle& style, WzDbHostAppServices* pHost, WzRxObject* pDb)
{
    const WzString name = trimmedLeft(style.bigFontFileName());
    // Tested after trimming, so a name made of blanks counts as no big font.
    if (!pHost || name.isEmpty()) return WzString();
    WzString path = findWith(pHost, pDb, pHost->mappedFontName(name, 4), 1);
    if (path.isEmpty()) path = findWith(pHost, pDb, name, 2);
    if (path.isEmpty()) path = findWith(pHost, pDb, pHost->substituteFont(name, 4), 1);
    return path;
}

bool WzDbFontServices::loadTextStyleFonts(WzGiTextStyle& style, WzDbDatabase* pDb)
{
    return loadTextStyleFonts(style, hostOf(pDb), pDb);
}

// False means only that there is no font table. A style for which nothing was found still answers
// true, with a built-in font set.
bool WzDbFontServices::loadTextStyleFonts(WzGiTextStyle& style, WzDbHostAppServices* pHost, WzRxObject* pDb)
{
    WzFontTable* pTable = fontTable();
    if (!pTable) return false;
    // Held from the cache lookup to the final add, so two threads that want the same font do not
    // both search for and load it. The mutex is recursive, so this thread may lock it again
    // further down.
    std::lock_guard<std::recursive_mutex> tableGuard(pTable->lock());
    loadFontsLocked(*pTable, style, pHost, pDb);
    // Drawing reads this flag to tell shape fonts from the others.
    style.setShxFont(isShapeFontObject(dynamic_cast<WzFont*>(style.loadedFont().get())));
    return true;
}

// The caller must hold the table's lock. Shape-file styles return before the big font step, while
// text styles, cached or newly loaded, run on into it.
void WzDbFontServices::loadFontsLocked(WzFontTable& table, WzGiTextStyle& style, WzDbHostAppServices* pHost,
                                       WzRxObject* pDb)
{
    WzFontTable* pTable = &table;
    const bool shapeFile = (style.flags() & WzGiTextStyle::kShapeFile) != 0;
    const WzTypefaceDescriptor descriptor = descriptorOf(style);
    // Taken before step 5.3 can change the style's file name, so the font is filed under the names
    // the style came with.
    const WzString key = fontTableKey(descriptor);
    WzString cachedPath;
    WzFontPtr pCached = pTable->lookup(key, cachedPath);

    // 1. No database (no host to search through): no search at all.
    if (!pHost)
    {
        if (pCached)
        {
            style.setLoadedFont(WzRxObjectPtr(pCached.get()));
            style.setLoadedFontPath(cachedPath);
            if (shapeFile) style.setLoaderFlag(true);
        }
        else if (shapeFile)
        {
            style.setLoadedFont(WzRxObjectPtr(pTable->defaultShapeFont().get()));
            style.setLoaderFlag(true);
        }
        else
        {
            style.setLoadedFont(WzRxObjectPtr(
                (isGdtName(style.fileName()) ? pTable->defaultGdtFont() : pTable->defaultTextFont()).get()));
        }
        style.setFontsLoaded(true);
        return;
    }

    bool found = false;
    if (pCached)
    {
        style.setLoadedFont(WzRxObjectPtr(pCached.get()));
        style.setLoadedFontPath(cachedPath);
        if (shapeFile)
        {
            style.setLoaderFlag(true);
            style.setFontsLoaded(true);
            return;
        }
        found = true;
    }
    else if (shapeFile)
    {
        WzString path;
        if (!(style.flags() & WzGiTextStyle::kLoaderFlag))
        {
            path = findTextStyleFontFile(style, pHost, pDb);
            WzFontPtr pFont;
            if (!path.isEmpty()) pFont = pTable->loadFontFile(path);
            if (pFont)
            {
                style.setLoadedFont(WzRxObjectPtr(pFont.get()));
                style.setLoaderFlag(true);
            }
            else
            {
                // A path whose file would not load is dropped, so the style does not record it
                // beside a built-in font.
                path = WzString();
                if (style.fileName().find(u"ltypeshp") < 0)
                {
                    style.setLoadedFont(WzRxObjectPtr(pTable->defaultShapeFont().get()));
                }
                else
                {
                    style.setLoadedFont(WzRxObjectPtr(pTable->newLinetypeShapesFont().get()));
                    style.setLoaderFlag(true);
                }
            }
        }
        style.setFontsLoaded(true);
        style.setLoadedFontPath(path);
        WzFont* pFont = dynamic_cast<WzFont*>(style.loadedFont().get());
        pTable->add(key, pFont, style.fileName());
        if (isShapeFontObject(pFont)) setFontPath(pFont, path);
        return;
    }
    else
    {
        WzString name = trimmedLeft(style.fileName());
        // Turns foo.shp into foo.shx: of 7 characters the first 3 are kept. Only the local copy
        // changes, not the style.
        if (endsWithNoCase(name, u".shp")) name = name.left(name.getLength() - 4) + u".shx";
        const WzString& typeface = style.typeface();
        WzFontPtr pFont;
        WzString fontPath;

        // 5.0 A face held in memory under the typeface (an embedded font).
        if (!typeface.isEmpty() && WzTrueTypeMemoryFace::find(typeface))
        {
            pFont = pTable->createTrueTypeFont(descriptor, WzString());
            found = pFont != nullptr;
        }
        // 5.1 Font map.
        WzString subst;
        // The font map is asked for the file name if there is one, and for the typeface only when
        // the name is empty.
        if (!found && !name.isEmpty())
            subst = pHost ? pHost->mappedFontName(name, 1) : WzString();
        else if (!found && !typeface.isEmpty())
            subst = pHost ? pHost->mappedFontName(typeface, 2) : WzString();
        if (!subst.isEmpty())
        {
            const WzString path = findWith(pHost, pDb, subst, 1);
            // A mapped file that will not load leaves found false, so the named file is tried next
            // and no substitution is reported.
            if (!path.isEmpty() && (pFont = pTable->loadFontFile(path)))
            {
                reportSubstitution(pHost, name, subst, path);
                fontPath = path;
                name = subst;
                found = true;
            }
        }
        // 5.2 The file name.
        if (!found && !name.isEmpty())
        {
            const WzString p = findWith(pHost, pDb, name, 1);
            if (!p.isEmpty())
            {
                if (!typeface.isEmpty())
                {
                    pFont = pTable->createTrueTypeFont(descriptor, p);
                    // If the file gives no font for the typeface, it is tried once more without
                    // one, so that a face of the named file is still preferred to a search
                    // elsewhere.
                    if (!pFont)
                    {
                        WzTypefaceDescriptor bare = descriptor;
                        bare.typeface = WzString();
                        pFont = pTable->createTrueTypeFont(bare, p);
                    }
                    if (pFont)
                    {
                        // A file of the name that holds no usable face of
                        // the typeface leaves a stand-in, said as in 5.3.
                        const WzString actualPath = pFont->fontFilePath();
                        reportStandIn(pHost, *pFont, typeface, actualPath.isEmpty() ? p : actualPath);
                        fontPath = p;
                        found = true;
                    }
                }
                else
                {
                    WzFontPtr f = pTable->loadFontFile(p);
                    if (f && (f->kindFlags() & kFontBig))
                    {
                        // The style names a big font as its font.
                        style.setLoadedBigFont(WzRxObjectPtr(f.get()));
                        style.setLoadedBigFontPath(p);
                        setFontPath(f.get(), name);
                        style.setLoadedFont(WzRxObjectPtr(pTable->defaultTextFont().get()));
                        style.setFontsLoaded(true);
                        pTable->add(key, pTable->defaultTextFont().get(), style.loadedFontPath());
                        // Returning here skips step 8, which begins by clearing the big font just
                        // set.
                        return;
                    }
                    if (f)
                    {
                        pFont = f;
                        fontPath = p;
                        found = true;
                    }
                }
            }
        }
        // 5.3 The typeface through the TrueType file search.
        if (!found && !typeface.isEmpty() && pHost)
        {
            WzString file;
            pHost->findTrueTypeFile(descriptor, file);
            if (!file.isEmpty())
            {
                const WzString q = findWith(pHost, pDb, file, 3);
                pFont = pTable->createTrueTypeFont(descriptor, q);
                if (pFont)
                {
                    reportStandIn(pHost, *pFont, typeface, q);
                    // Keeps what follows the last separator of either kind. In "C:\Fonts\foo.ttf"
                    // the last one is at 8, so the text from 9 on, foo.ttf, becomes the style's
                    // file name.
                    int cut = std::max(file.findLast(u'\\'), file.findLast(u'/'));
                    style.setDescriptorFileName(file.mid(cut + 1));
                    fontPath = q;
                    // Read back after the change, so the name recorded in the font at the end is
                    // that of the file found.
                    name = style.fileName();
                    found = true;
                }
            }
        }
        // 5.4 A TrueType file named like a face.
        if (!found && !name.isEmpty() && typeface.isEmpty() && !endsWithNoCase(name, u".shx") && pHost)
        {
            WzTypefaceDescriptor face = descriptor;
            face.fileName = WzString();
            face.typeface = name;
            WzString file;
            pHost->findTrueTypeFile(face, file);
            pFont = pTable->createTrueTypeFont(face, file);
            if (pFont)
            {
                reportStandIn(pHost, *pFont, name, file);
                found = true;
            }
        }
        // 5.5 The host's alternate font.
        if (!found && pHost)
        {
            WzString n;
            int hint = 0;
            if (!typeface.isEmpty())
            {
                n = typeface;
                hint = 2;
            }
            else if (!name.isEmpty())
            {
                n = name;
                const bool trueType = endsWithNoCase(n, u".ttf") || endsWithNoCase(n, u".ttc") ||
                                      endsWithNoCase(n, u".otf");
                hint = trueType ? 2 : 1;
                // Other names get the shape extension: romans is asked for as romans.shx, while
                // foo.ttf stays as it is.
                if (!trueType && !endsWithNoCase(n, u".shx")) n += u".shx";
            }
            const WzString alt = pHost->substituteFont(n, hint);
            const WzString path = findWith(pHost, pDb, alt, 1);
            if (!path.isEmpty())
            {
                reportSubstitution(pHost, n, alt, path);
                if ((pFont = pTable->loadFontFile(path)))
                {
                    fontPath = path;
                    // The font records the name that was asked for, not the alternate's, unlike
                    // the font-map step, which records the substitute.
                    name = n;
                    found = true;
                }
            }
        }
        if (found)
        {
            style.setLoadedFont(WzRxObjectPtr(pFont.get()));
            style.setLoadedFontPath(fontPath);
            style.setFontsLoaded(true);
            // Follows setLoadedFontPath because the path is read back from the style.
            pTable->add(key, pFont.get(), style.loadedFontPath());
            setFontPath(pFont.get(), name);
        }
        else
        {
            // 7. Nothing found: the built-in fonts, reported once per name.
            const bool gdt = isGdtName(style.fileName());
            WzFontPtr pDefault = gdt ? pTable->defaultGdtFont() : pTable->defaultTextFont();
            style.setLoadedFont(WzRxObjectPtr(pDefault.get()));
            style.setFontsLoaded(true);
            const WzString n = style.fileName().isEmpty() ? typeface : style.fileName();
            if (pHost && !n.isEmpty() && !wasFontNameReported(n))
                pHost->reportWarning(WzString(u"FNTSUBST"), formatMessageArgs(gdt ? eSubstitutingFontByDefaultGdtFont
                                                                                  : eSubstitutingFontByDefaultFont,
                                                                              n.chars()));
            // The built-in font is filed under the key too, so the next style with the same key
            // takes it from the table without repeating the failed search.
            pTable->add(key, pDefault.get(), style.loadedFontPath());
            found = true;
        }
    }
    style.setFontsLoaded(true);

    // 8. The big font.
    style.setLoadedBigFont(WzRxObjectPtr());
    WzFont* pMain = dynamic_cast<WzFont*>(style.loadedFont().get());
    // Only a shape font takes a big font beside it; with another main font the big font name is
    // ignored.
    if (isShapeFontObject(pMain) && !style.bigFontFileName().isEmpty())
    {
        WzString b = trimmedLeft(style.bigFontFileName());
        // A name without a dot gets the extension, so bigfoo becomes bigfoo.shx. This form goes
        // into the key and the font's recorded name, while findBigFontFile searches with the name
        // as the style has it.
        if (b.find(u'.') < 0) b += u".shx";
        WzTypefaceDescriptor bd;
        bd.fileName = b;
        const WzString key2 = fontTableKey(bd);
        const WzString path = findBigFontFile(style, pHost, pDb);
        WzFontPtr f;
        if (!path.isEmpty()) f = pTable->loadFontFile(path);
        if (f && (f->kindFlags() & kFontBig))
        {
            style.setLoadedBigFont(WzRxObjectPtr(f.get()));
            style.setLoadedBigFontPath(path);
            pTable->add(key2, f.get(), path);
        }
        else if (f)
        {
            // A file that loads but is not flagged as a big font takes the place of the main font,
            // and the style has no big font.
            style.setLoadedFont(WzRxObjectPtr(f.get()));
        }
        if (f && f->isShapeKind() && (f->kindFlags() & kFontBig))
        {
            setFontPath(f.get(), b);
            auto* pBig = dynamic_cast<WzShxFont*>(f.get());
            auto* pMainShx = dynamic_cast<WzShxFont*>(style.loadedFont().get());
            // Links the big font to the style's main font. The test for two different objects
            // keeps a font from becoming its own companion.
            if (pBig && pMainShx && pMainShx != pBig) pBig->setCompanion(pMainShx);
        }
    }
    return;
}

// The service object is created and published last, after the font classes and its own class are
// registered.
void registerFontServices()
{
    registerFontClasses();
    WzDbFontServices::rxInit();
    WzRxDictionaryPtr pServices = rxServiceDictionary();
    if (pServices)
    {
        WzRxObjectPtr pObject = rxCreateCounted<WzDbFontServices>();
        pServices->putAt(rxFontServicesKey(), pObject.get());
    }
}

// Undoes the registration from the outside in: the service leaves the dictionary before its class
// is taken down, and the font classes go last. Clearing the reported names lets each name be
// reported again after a new registration.
void unregisterFontServices()
{
    WzRxDictionaryPtr pServices = rxServiceDictionary();
    if (pServices) pServices->remove(rxFontServicesKey());
    WzDbFontServices::rxUninit();
    clearReportedFontNames();
    releaseProcessFontMap();
    unregisterFontClasses();
}

// Answers 0 for a null font or one that is not a WzShxFont, since the cast then gives null.
std::uint16_t WzDbFontServices::shapeNumberByName(const WzRxObject* pFont, const WzString& name)
{
    const auto* pShx = dynamic_cast<const WzShxFont*>(pFont);
    return pShx ? pShx->shapeNumberByName(name) : 0;
}

// Answers an empty name for a null font or one of another class.
WzString WzDbFontServices::shapeNameByNumber(const WzRxObject* pFont, std::uint16_t number)
{
    const auto* pShx = dynamic_cast<const WzShxFont*>(pFont);
    return pShx ? pShx->shapeName(number) : WzString();
}
