#pragma once
// The font services: which file or face a text style's font comes from, in
// which order the candidates are tried, which substitutes stand in for a
// missing font and what is reported, with the loaded fonts shared through
// the font table. Registered in the system registry as "WzDbFontServices".

#include <mutex>
#include <set>

#include "render/text/WzFontTable.h"
#include "runtime/host/WzFontServices.h"
#include "runtime/text/WzTypefaceDescriptor.h"

class WzDbFontServices : public WzFontServices
{
    WZ_RX_DECLARE_MEMBERS(WzDbFontServices)

    bool loadTextStyleFonts(WzGiTextStyle& style, WzDbDatabase* pDb) override;
    bool findTextStyleFontFile(const WzGiTextStyle& style, WzDbDatabase* pDb, WzString& path) override;
    WzRxObjectPtr defaultFont() override;
    std::uint16_t shapeNumberByName(const WzRxObject* pFont, const WzString& name) override;
    WzString shapeNameByNumber(const WzRxObject* pFont, std::uint16_t number) override;
    bool fontFileForDescriptor(const WzTypefaceDescriptor& descriptor, WzString& path,
                               WzDbHostAppServices* pServices) override;

    // The family names (joined by " & ") and the bold and italic bits of a
    // TrueType, OpenType or collection file; false when it has none.
    bool readFaceNames(const WzString& path, WzTypefaceDescriptor& descriptor) const;
    // Faces learnt from files, newest first (a copy).
    std::vector<WzTypefaceDescriptor> knownFaces();

    WzString findTextStyleFontFile(const WzGiTextStyle& style, WzDbDatabase* pDb);
    WzString findBigFontFile(const WzGiTextStyle& style, WzDbDatabase* pDb);
    // The same with the host services given (null: no database, no search);
    // `pDb` is what the host's file search is handed.
    bool loadTextStyleFonts(WzGiTextStyle& style, WzDbHostAppServices* pHost, WzRxObject* pDb);
    WzString findTextStyleFontFile(const WzGiTextStyle& style, WzDbHostAppServices* pHost, WzRxObject* pDb);
    WzString findBigFontFile(const WzGiTextStyle& style, WzDbHostAppServices* pHost, WzRxObject* pDb);

private:
    void loadFontsLocked(WzFontTable& table, WzGiTextStyle& style, WzDbHostAppServices* pHost, WzRxObject* pDb);

    std::vector<WzTypefaceDescriptor> m_knownFaces;
    std::mutex m_lock;
};

// True when the name was reported before; records it either way.
bool wasFontNameReported(const WzString& name);
// Forgets the reported names (the drawing module's end).
void clearReportedFontNames();

// Registers the font classes and the services object under their name, and
// makes the font table; the reverse.
void registerFontServices();
void unregisterFontServices();
