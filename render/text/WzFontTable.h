#pragma once
// The process-wide cache of loaded fonts, keyed by a text built from a
// style's font descriptor, with the fonts built into the program: a default
// text font, a default GD&T font, a one-shape font for missing shape files
// and, on request, the linetype symbols.

#include <map>
#include <mutex>

#include "render/text/WzFont.h"
#include "render/text/WzShxFont.h"

class WzTypefaceDescriptor;

// Makes TrueType fonts; registered in the system registry under
// "TT_FONT_ENGINE" by the TrueType work (none is registered yet).
class WzTrueTypeEngine : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzTrueTypeEngine)

    virtual WzFontPtr createFont(const WzString& path, const WzTypefaceDescriptor& descriptor) = 0;
};

class WzFontTable : public WzRxObject
{
public:
    WzFontTable();

    // The entry's font and path; an absent key leaves the path unchanged.
    WzFontPtr lookup(const WzString& key, WzString& path);
    // Keeps an existing entry unchanged.
    void add(const WzString& key, WzFont* pFont, const WzString& path);
    // Drops the entries of the typeface (a face that is gone).
    void forgetTypeface(const WzString& typeface);
    WzFontPtr defaultTextFont();
    WzFontPtr defaultGdtFont();
    WzFontPtr defaultShapeFont();
    // A new font holding the six linetype symbols (and a space).
    WzShxFontPtr newLinetypeShapesFont();

    // ".SHX" paths (compared in upper case) are shape files; others go to
    // the TrueType engine.
    WzFontPtr loadFontFile(const WzString& path);
    // The default text font for a file that cannot be read (or is larger
    // than 64 MiB), null for one that is not a shape file.
    WzFontPtr loadShapeFile(const WzString& path);
    // Null without a TrueType engine.
    WzFontPtr createTrueTypeFont(const WzTypefaceDescriptor& descriptor, const WzString& path);

    std::recursive_mutex& lock() noexcept { return m_lock; }
    std::size_t size() const;

private:
    struct Entry
    {
        WzString path;
        WzFontPtr pFont;
    };
    struct KeyLess
    {
        bool operator()(const WzString& a, const WzString& b) const { return a.compare(b) < 0; }
    };
    mutable std::recursive_mutex m_lock;
    std::map<WzString, Entry, KeyLess> m_entries;
    WzFontPtr m_pDefaultText;
    WzFontPtr m_pDefaultGdt;
    WzFontPtr m_pDefaultShape;
};

using WzFontTablePtr = WzSmartPtr<WzFontTable>;

// The process-wide table (null before createFontTable).
WzFontTable* fontTable();
// Makes the table once; later calls do nothing.
void createFontTable();
void releaseFontTable();

// "<typeface>_Font" or "<file name>_File", then bold, italic, character set,
// pitch and family and the reference-glyph selector.
WzString fontTableKey(const WzTypefaceDescriptor& descriptor);

// Registers the font classes (WzFont, the shape fonts, sequence handles, the
// TrueType engine interface) and makes the font table; the reverse.
void registerFontClasses();
void unregisterFontClasses();
