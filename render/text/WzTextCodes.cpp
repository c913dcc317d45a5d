/*
 * Translates drawing code-page ids to names, escape digits and ANSI twins, looks fonts up in a
 * process-wide font map, and fills the style part of an extents cache key. The code-page functions
 * are stateless and rest on fixed ids, so the name table and the three switches must change
 * together. Font map look-up and release share one mutex; the map is loaded lazily by a look-up
 * and can be loaded again after a release.
 */
#include "render/text/WzTextCodes.h"

#include "render/text/WzFontMapper.h"

#include <mutex>

#include "gi/WzGiTextStyle.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzCjkCharacters.h"

namespace
{
// The one table of code-page names, in id order.
const char16_t* const kTextCodePageNames[46] = {
    u"undefined", u"ascii",     u"iso8859-1", u"iso8859-2", u"iso8859-3", u"iso8859-4", u"iso8859-5",
    u"iso8859-6", u"iso8859-7", u"iso8859-8", u"iso8859-9", u"dos437",    u"dos850",    u"dos852",
    u"dos855",    u"dos857",    u"dos860",    u"dos861",    u"dos863",    u"dos864",    u"dos865",
    u"dos869",    u"dos932",    u"mac-roman", u"big5",      u"ksc5601",   u"johab",     u"dos866",
    u"ansi_1250", u"ansi_1251", u"ansi_1252", u"gb2312",    u"ansi_1253", u"ansi_1254", u"ansi_1255",
    u"ansi_1256", u"ansi_1257", u"ansi_874",  u"ansi_932",  u"ansi_936",  u"ansi_949",  u"ansi_950",
    u"ansi_1361", u"ansi_1200", u"ansi_1258", u"cnt"};

std::mutex& fontMapLock()
{
    static std::mutex lock;
    return lock;
}
}  // namespace

const char16_t* codePageName(std::int32_t id)
{
    if (id < 0 || id > 45) throw WzError(eInvalidInput);
    return kTextCodePageNames[id];
}

std::int32_t codePageByName(const WzString& name)
{
    for (std::int32_t id = 45; id >= 0; --id)
        if (name.compareNoCase(WzString(kTextCodePageNames[id])) == 0) return id;
    // 0 is also the id of "undefined", so a caller cannot tell that name from an unknown one.
    return 0;
}

bool isMultiByteCodePage(std::int32_t id)
{
    return multiByteEscapeDigit(id) != u'0';
}

char16_t multiByteEscapeDigit(std::int32_t id)
{
    // A legacy id and its ANSI twin share a digit, so the trip back is lossy: 22 (dos932) gives
    // '1', and codePageOfEscapeDigit('1') gives 38 (ansi_932).
    switch (id)
    {
    case 22:
    case 38:
        return u'1';
    case 24:
    case 41:
        return u'2';
    case 25:
    case 40:
        return u'3';
    case 26:
    case 42:
        return u'4';
    case 31:
    case 39:
        return u'5';
    default:
        return u'0';
    }
}

std::int32_t codePageOfEscapeDigit(char16_t digit)
{
    switch (digit)
    {
    case u'1':
        return 38;
    case u'2':
        return 41;
    case u'3':
        return 40;
    case u'4':
        return 42;
    case u'5':
        return 39;
    default:
        return 0;
    }
}

std::int32_t ansiCodePageOf(std::int32_t id)
{
    switch (id)
    {
    case 22:
        return 38;
    case 24:
        return 41;
    case 25:
        return 40;
    case 26:
        return 42;
    case 31:
        return 39;
    default:
        return id;
    }
}

bool isCjkCharacter(char16_t c)
{
    return wzIsCjkCharacter(c);
}

WzString lookupFontMap(const WzString& fontName, WzDbHostAppServices* pServices, bool extended)
{
    // Held until the look-up returns, so that a release cannot free the map while it is being
    // searched. The mutex is not recursive: the host's fontMapFileName() must not call back into
    // this function.
    std::lock_guard<std::mutex> guard(fontMapLock());
    // The host names the map; it is read once, by the first call that finds it.
    const WzString file = pServices ? pServices->fontMapFileName() : WzString();
    // Once a map is loaded, a different file name from another host is ignored until
    // releaseProcessFontMap().
    if (!fontMapper() && !file.isEmpty()) loadFontMapFile(file);
    const WzFontMapper* pMapper = fontMapper();
    // Without services a map loaded earlier still answers.
    if (!pMapper) return WzString();
    return extended ? pMapper->resolve(fontName) : pMapper->lookup(fontName);
}

void releaseProcessFontMap()
{
    std::lock_guard<std::mutex> guard(fontMapLock());
    releaseFontMap();
}

TextExtentsStyleData& fillTextExtentsStyleData(TextExtentsStyleData& record, const WzGiTextStyle& style,
                                               std::uint32_t requestFlags)
{
    record.textSize = style.textSize();
    record.widthFactor = style.xScale();
    record.obliqueAngle = style.obliquingAngle();
    record.tracking = style.trackingPercent();
    // Spacing counts only under the fixed-spacing flag; zeroing it otherwise keeps an unused value
    // from splitting equal styles into separate keys.
    record.charSpacing = (style.flags() & WzGiTextStyle::kFixedSpacing) ? style.charSpacing() : 0.0;
    record.requestFlags = requestFlags;
    // The mask keeps bits 0 to 8, 10 and 11; styles differing only in other flag bits get the same
    // styleFlags.
    record.styleFlags = std::uint16_t(style.flags() & 0x0DFF);
    return record;
}
