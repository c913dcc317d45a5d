/*
 * Keeps the process-wide font map and follows its entries from a font name to the file to use.
 * loadFontMapFile reads the bytes, loadFontMap makes the mapper when there is none, and parse adds
 * the lines to the entries already there. resolve then works recursively, carrying the set of
 * names in progress so that entries pointing at each other still come to an end.
 */
#include "render/text/WzFontMapper.h"

#include <fstream>
#include <vector>

#include "platform/WzFileSystem.h"
#include "runtime/objects/WzRxClass.h"

WZ_RX_DEFINE_MEMBERS_CONS(WzFontMapper, WzRxObject, rxCreateCounted<WzFontMapper>)

namespace
{
// Chains longer than this end where they are.
constexpr int kMaxFontMapDepth = 64;

WzSmartPtr<WzFontMapper>& mapperSlot()
{
    static WzSmartPtr<WzFontMapper> pMapper;
    return pMapper;
}

WzString upper(const WzString& s)
{
    WzString u = s;
    u.makeUpper();
    return u;
}
}  // namespace

void WzFontMapper::parse(const std::uint8_t* pBytes, std::size_t count)
{
    std::u16string key, value;
    bool inValue = false, sawSeparator = false;
    auto store = [&](bool needBoth) {
        // Only the last line, when no line break closes it, must have both a name and a value.
        if (needBoth && (key.empty() || value.empty())) return;
        WzString k(key.c_str(), int(key.size()));
        m_entries.emplace(upper(k), WzString(value.c_str(), int(value.size())));
    };
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::uint8_t b = pBytes[i];
        if (b == '\r' || b == '\n')
        {
            // In a CR LF pair the CR stores the line and clears the flag, so the LF stores
            // nothing.
            if (sawSeparator) store(false);
            key.clear();
            value.clear();
            inValue = sawSeparator = false;
        }
        else if (b == ';')
        {
            // Further separators in the value are dropped.
            inValue = sawSeparator = true;
        }
        else
        {
            (inValue ? value : key) += char16_t(b);
        }
    }
    if (sawSeparator) store(true);
    m_active = true;
}

WzString WzFontMapper::lookup(const WzString& name) const
{
    if (!m_active) return WzString();
    auto it = m_entries.find(upper(name));
    return it == m_entries.end() ? WzString() : it->second;
}

WzString WzFontMapper::resolve(const WzString& name) const
{
    if (!m_active) return WzString();
    std::set<WzString, Less> resolving;
    return resolveGuarded(name, resolving);
}

WzString WzFontMapper::resolveGuarded(const WzString& name, std::set<WzString, Less>& resolving) const
{
    WzString k = upper(name);
    // Each level adds one name to the set, so its size is also the depth of the recursion.
    if (k.isEmpty() || resolving.count(k) || int(resolving.size()) >= kMaxFontMapDepth) return WzString();
    resolving.insert(k);
    // Takes the name out again on every return, so it blocks only the calls nested below it. The
    // key is a copy because k is shortened further down.
    struct Leave
    {
        std::set<WzString, Less>& set;
        WzString key;
        ~Leave() { set.erase(key); }
    } leave{resolving, k};

    auto found = m_entries.find(k);
    if (found != m_entries.end())
    {
        const WzString& v = found->second;
        if (v.find(u'.') < 0)
        {
            // With TXT mapped to romans and ROMANS.SHX mapped to simplex.shx, "txt" goes on to
            // "romans.SHX" and ends as simplex.shx. Without the second entry the answer is romans.
            const WzString r = resolveGuarded(v + u".SHX", resolving);
            return r.isEmpty() ? v : r;
        }
        const WzString tail = upper(v.right(4));
        if (tail == WzString(u".SHX"))
        {
            const WzString r = resolveGuarded(v, resolving);
            return r.isEmpty() ? v : r;
        }
        // A value with any other extension, such as arial.ttf, is final.
        return v;
    }
    const int slash = k.findLast(u'\\');
    if (slash >= 0)
    {
        // When the bare name resolves to nothing, the steps below go on with it, without its
        // folder.
        k = k.mid(slash + 1);
        const WzString r = resolveGuarded(k, resolving);
        if (!r.isEmpty()) return r;
    }
    const int dot = k.find(u'.');
    if (dot < 0)
    {
        if (k.isEmpty()) return WzString();
        return resolveGuarded(k + u".SHX", resolving);
    }
    // "TXT__.SHX" is looked up as "TXT". If nothing is left before the dot, the first character of
    // the name serves as the key.
    int end = dot;
    while (end > 0 && k.chars()[end - 1] == u'_') --end;
    const WzString base = end > 0 ? k.left(end) : k.left(1);
    auto w = m_entries.find(base);
    if (w == m_entries.end() || w->second.isEmpty()) return WzString();
    WzString result = w->second;
    if (upper(result) != k)
    {
        const WzString r = resolveGuarded(result, resolving);
        if (!r.isEmpty()) result = r;
    }
    return result;
}

WzFontMapper* fontMapper()
{
    return mapperSlot().get();
}

void loadFontMap(const std::uint8_t* pBytes, std::size_t count)
{
    if (!mapperSlot()) mapperSlot() = WzSmartPtr<WzFontMapper>(new WzRxObjectImpl<WzFontMapper>(), kWzAttach);
    // A second load adds to the first, and for a name in both the first file's value stays.
    mapperSlot()->parse(pBytes, count);
}

bool loadFontMapFile(const WzString& path)
{
    const std::string native =
        wz::platform::utf16ToUtf8(std::u16string_view(path.chars(), std::size_t(path.getLength())));
    if (native.empty() || !wz::platform::isReadableRegularFile(native)) return false;
    std::ifstream in(native, std::ios::binary);
    if (!in) return false;
    std::vector<std::uint8_t> bytes;
    char buffer[4096];
    // The last, shorter block makes read fail but still has a count: 5000 bytes arrive as 4096 and
    // then 904.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    {
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        if (bytes.size() > kMaxFontMapSize) return false;
    }
    loadFontMap(bytes.data(), bytes.size());
    return true;
}

void releaseFontMap()
{
    // Pointers obtained from fontMapper() are not counted and must not be used after this.
    mapperSlot() = WzSmartPtr<WzFontMapper>();
}
