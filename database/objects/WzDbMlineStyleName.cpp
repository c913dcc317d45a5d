/*
 * Checks and repairs multiline style names by their 8-bit form, so the limit counts bytes of a
 * code page, not wide characters. The check takes the code page from the style's database, while
 * the repair is given one by its caller.
 */
#include "database/objects/WzDbMlineStyleName.h"

#include <string>

#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/text/WzCharMapper.h"

namespace
{
// In bytes: sixteen characters of two bytes each make 32 and are too long.
constexpr std::size_t kMaxMlineStyleName = 31;

std::string eightBitForm(const WzString& name, WzCodePageId codePage)
{
    std::string bytes;
    WzCharMapper::wideToMultiByte(codePage, name.chars(), name.getLength(), bytes);
    return bytes;
}

WzCodePageId codePageOf(const WzDbObject* pStyle)
{
    const WzDbDatabase* pDb = pStyle ? pStyle->database() : nullptr;
    return pDb ? WzCodePageId(pDb->getDWGCODEPAGE()) : WzCodePageId(kCodePageSystem);
}
} // namespace

bool isValidMlineStyleName(const WzDbObject* pStyle, const WzString& name)
{
    const std::string bytes = eightBitForm(name, codePageOf(pStyle));
    return bytes.size() <= kMaxMlineStyleName && bytes.find(' ') == std::string::npos;
}

WzString makeValidMlineStyleName(const WzString& name, WzCodePageId codePage)
{
    std::string bytes = eightBitForm(name, codePage);
    if (bytes.size() > kMaxMlineStyleName) bytes.resize(kMaxMlineStyleName);
    // One byte replaces one byte, so the length stays within the limit just applied.
    for (char& c : bytes)
        if (c == ' ') c = '_';
    std::u16string wide;
    WzCharMapper::multiByteToWide(codePage, bytes.data(), int(bytes.size()), wide);
    return WzString(wide.c_str());
}
