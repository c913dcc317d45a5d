/*
 * Turns hatch pattern text and built-in byte tables into pattern lines and keeps them in one map.
 * loadPattern answers from that map and has loadFromFile fill it when a library is not loaded yet
 * or a custom name is not found. readFile passes an opened file to wzReadHatchPatternText, where
 * PatFileReader splits it into headers and number rows; for the two library files
 * wzReadBuiltInHatchPatterns, working through TableReader, is the fallback. loadPattern,
 * appendPattern, patternNames and clear each hold m_lock for their whole run, and the private
 * loaders rely on that.
 */
#include "database/hatch/WzHatchPatternManager.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <set>
#include <string>

#include "database/registry/WzDbClassTable.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileSearch.h"
#include "platform/WzFileSystem.h"
#include "runtime/objects/WzRxSystemServices.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/host/WzMutex.h"
#include "runtime/text/WzStringBuf.h"
#include "runtime/text/WzWildcard.h"

namespace
{
#include "database/hatch/patterns/WzHatchPatternTables.inc"

// --- the text of a pattern file -------------------------------------------------------------

class PatFileReader
{
public:
    explicit PatFileReader(WzStringBuf& text) : m_text(text) {}

    // The next line holding a "," or "*" once comments are cut; false at the end.
    bool nextLine(std::u16string& line)
    {
        // A pushed-back line goes out before the stream is read again; it needs no second
        // filtering because it came from here.
        if (m_bPushed)
        {
            m_bPushed = false;
            line = m_pushed;
            return true;
        }
        while (!m_text.atEnd())
        {
            const WzString raw = m_text.readLine();
            std::u16string text(raw.chars(), std::size_t(raw.getLength()));
            const std::size_t comment = text.find(u';');
            if (comment != std::u16string::npos) text.resize(comment);
            // Lines with neither sign are passed over, so a lone "45" between data rows is skipped
            // and does not end the pattern.
            if (text.find(u',') == std::u16string::npos && text.find(u'*') == std::u16string::npos) continue;
            line = std::move(text);
            return true;
        }
        return false;
    }
    // There is one slot. nextNumbers pushes only the line it has just taken, so the slot is free
    // at that moment; a second push in a row would lose the first line.
    void pushBack(const std::u16string& line)
    {
        m_pushed = line;
        m_bPushed = true;
    }
    // The name of the next pattern; false at the end or at a line that is
    // no header.
    bool nextHeader(WzString& name)
    {
        std::u16string line;
        if (!nextLine(line)) return false;
        // "*ANSI31, some text" gives "ANSI31". Blanks before the comma stay in the name, and a
        // line that starts with a comma is cut to nothing, hence the empty test before line[0].
        const std::size_t comma = line.find(u',');
        if (comma != std::u16string::npos) line.resize(comma);
        if (line.empty() || line[0] != u'*') return false;
        name = WzString(line.c_str() + 1, int(line.size() - 1));
        return true;
    }
    // The numbers of the next data line, up to the first field that holds
    // no finite number; false at a header (pushed back) or the end.
    bool nextNumbers(std::vector<double>& numbers)
    {
        numbers.clear();
        std::u16string line;
        if (!nextLine(line)) return false;
        if (!line.empty() && line[0] == u'*')
        {
            // The header belongs to the next pattern; without the push back, nextHeader would miss
            // it.
            pushBack(line);
            return false;
        }
        std::size_t at = 0;
        // For "45,0" the fields are 0 to 2 and 3 to 4, then at is 5 and the loop ends. The "<="
        // also visits the empty field after a trailing comma, which fails to parse and ends the
        // row.
        while (at <= line.size())
        {
            std::size_t end = line.find(u',', at);
            if (end == std::u16string::npos) end = line.size();
            double value = 0.0;
            if (!parseField(line, at, end, value)) break;
            numbers.push_back(value);
            at = end + 1;
        }
        return true;
    }

private:
    // A decimal number at the start of the field (blanks and one "+" before
    // it are passed over); false for none, or one that is not finite.
    static bool parseField(const std::u16string& line, std::size_t begin, std::size_t end, double& value)
    {
        std::string field;
        for (std::size_t i = begin; i < end; ++i)
        {
            const char16_t c = line[i];
            // A plain cast would cut U+0131 down to the digit "1"; the "?" makes such a character
            // end the number instead.
            field.push_back(c < 0x80 ? char(c) : '?');
        }
        std::size_t skip = field.find_first_not_of(" \t");
        if (skip == std::string::npos) return false;
        if (field[skip] == '+') ++skip;
        const char* first = field.data() + skip;
        const char* last = field.data() + field.size();
        // from_chars ignores the locale and accepts no leading "+", which is why that was skipped
        // by hand. Text after the number is ignored, so "0.5x" reads as 0.5, while "1e999" is out
        // of range and fails.
        const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
        return ec == std::errc() && ptr != first && std::isfinite(value);
    }

    WzStringBuf& m_text;
    std::u16string m_pushed;
    bool m_bPushed = false;
};

// --- the built-in tables ------------------------------------------------------------------

// Reads the little-endian values of a table; false past its end.
class TableReader
{
public:
    TableReader(const unsigned char* p, std::size_t n) : m_p(p), m_n(n) {}
    bool int32(std::int32_t& v)
    {
        std::uint32_t u = 0;
        if (!bytes(4)) return false;
        // bytes() has already moved m_at past the value, so it starts at m_at - 4. The highest
        // byte is taken first: 01 02 00 00 becomes 0x0201, or 513, on a host of either byte order.
        for (int i = 3; i >= 0; --i) u = (u << 8) | m_p[m_at - 4 + std::size_t(i)];
        v = std::int32_t(u);
        return true;
    }
    bool real(double& v)
    {
        std::uint64_t u = 0;
        if (!bytes(8)) return false;
        for (int i = 7; i >= 0; --i) u = (u << 8) | m_p[m_at - 8 + std::size_t(i)];
        std::memcpy(&v, &u, 8);
        return true;
    }
    bool text(WzString& s)
    {
        if (!bytes(1)) return false;
        // The length is a single byte, so a name has at most 255 characters.
        const std::size_t n = m_p[m_at - 1];
        if (!bytes(n)) return false;
        s = WzString(reinterpret_cast<const char*>(m_p + m_at - n), int(n), kCodePageAscii);
        return true;
    }

private:
    bool bytes(std::size_t n)
    {
        // m_at never exceeds m_n, so the subtraction cannot wrap, whereas m_at + n could. A
        // refused read leaves m_at where it was.
        if (m_n - m_at < n) return false;
        m_at += n;
        return true;
    }
    const unsigned char* m_p;
    std::size_t m_n;
    std::size_t m_at = 0;
};

// --- the manager ------------------------------------------------------------------------------

struct PatternKeyLess
{
    // Names that differ only in case share one entry, in the pattern map and in the set of missing
    // files.
    bool operator()(const WzString& a, const WzString& b) const { return a.compareNoCase(b) < 0; }
};

// A name that stands for a file of its own folder: no separator, no "..",
// no drive or device form.
bool isBarePatternName(const WzString& name)
{
    if (name.isEmpty()) return false;
    const std::u16string text(name.chars(), std::size_t(name.getLength()));
    if (text.find_first_of(u"/\\:") != std::u16string::npos) return false;
    // Two dots are refused anywhere in the name, so "a..b" is turned down too.
    return text.find(u"..") == std::u16string::npos;
}

class WzHatchPatternManagerImpl : public WzHatchPatternManager
{
public:
    // Stored without taking m_lock, so call it before the manager is shared between threads.
    void setServices(WzDbHostAppServices* pServices) override { m_pServices = pServices; }

    // Library keys carry the measurement: a metric ANSI31 is stored as "ANSI31_iso". A type other
    // than 1 and 2 has no file to read, so it finds only what is already stored under the plain
    // name.
    WzResult loadPattern(int type, const WzString& name, int measurement, WzArray<WzHatchPatternLine>& lines) override
    {
        WzMutexGuard guard(m_lock);
        if (type == 0) return eInvalidInput;
        WzString suffix;
        WzString fileName;
        if (type == 1)
        {
            const bool metric = measurement != 0;
            suffix = WzString(metric ? u"_iso" : u"_eng");
            bool& loaded = metric ? m_bMetricLoaded : m_bImperialLoaded;
            if (!loaded)
            {
                // The result is not needed: a name the library lacks shows up in the look-up
                // below. The flag is set after the load, so an exception leaves the library to be
                // tried again.
                loadFromFile(WzString(metric ? u"acadiso.pat" : u"acad.pat"), WzString(u"*"), suffix);
                loaded = true;
            }
        }
        else if (type == 2)
            fileName = name + u".pat";
        const auto found = m_patterns.find(name + suffix);
        if (found != m_patterns.end())
        {
            lines = found->second;
            return eOk;
        }
        if (type == 1) return eBadNameForHatchPattern;
        // Checked only after the look-up, because the name is about to become a file name;
        // patterns already stored may have any name.
        if (!isBarePatternName(name)) return eFileNotFound;
        const WzResult result = loadFromFile(type == 2 ? fileName : WzString(), name, suffix);
        if (result != eOk) return result;
        // loadFromFile matches the name as a wildcard, so eOk means that some pattern matched,
        // perhaps under another name. This exact look-up decides.
        const auto again = m_patterns.find(name + suffix);
        if (again == m_patterns.end()) return eBadNameForHatchPattern;
        lines = again->second;
        return eOk;
    }

    // A type 1 pattern joins the library of its measurement. A later library load does not replace
    // it, since loadFromFile also leaves existing keys alone.
    void appendPattern(int type, const WzString& name, const WzArray<WzHatchPatternLine>& lines,
                       int measurement) override
    {
        WzMutexGuard guard(m_lock);
        if (type == 0) throw WzError(eInvalidInput);
        const WzString key = type == 1 ? name + (measurement != 0 ? u"_iso" : u"_eng") : name;
        m_patterns.emplace(key, lines);
    }

    WzResult patternNames(int type, int measurement, WzArray<WzString>& names) override
    {
        WzMutexGuard guard(m_lock);
        names.setLogicalLength(0);
        if (type == 0) return eInvalidInput;
        const char16_t* suffix = nullptr;
        if (type == 1)
        {
            // Listing does not load a library: until loadPattern has done so for this measurement,
            // the result is eOk with no names.
            if (!(measurement != 0 ? m_bMetricLoaded : m_bImperialLoaded)) return eOk;
            suffix = measurement != 0 ? u"_iso" : u"_eng";
        }
        for (const auto& [key, lines] : m_patterns)
        {
            const int n = key.getLength();
            const WzString tail = n >= 4 ? key.right(4) : WzString();
            if (suffix)
            {
                // "ANSI31_iso" has 10 characters, so left(6) gives back "ANSI31".
                if (tail == suffix) names.append(key.left(n - 4));
            }
            else if (!(tail == u"_eng") && !(tail == u"_iso"))
                names.append(key);
        }
        return eOk;
    }

    void clear() override
    {
        WzMutexGuard guard(m_lock);
        m_patterns.clear();
        m_missingFiles.clear();
        // The flags must fall together with the map; left set, they would keep loadPattern from
        // reading the libraries again.
        m_bImperialLoaded = m_bMetricLoaded = false;
    }

private:
    // Stores the patterns whose names match; 0 when one did, 304 when none,
    // 57 when the file is missing (the two library files fall back on the
    // built-in tables).
    WzResult loadFromFile(const WzString& fileName, const WzString& namePattern, const WzString& suffix)
    {
        WzArray<WzHatchPatternText> patterns;
        if (!readFile(fileName, patterns))
        {
            if (fileName == u"acad.pat" || fileName == u"acadiso.pat")
                wzReadBuiltInHatchPatterns(fileName == u"acadiso.pat", patterns);
            else
                return eFileNotFound;
        }
        WzResult result = eBadNameForHatchPattern;
        for (const WzHatchPatternText& p : patterns)
        {
            if (p.refused || !matchWildcard(p.name, namePattern)) continue;
            // The first of several patterns with the same key stays.
            m_patterns.emplace(p.name + suffix, p.lines);
            result = eOk;
        }
        return result;
    }

    // The patterns of a file the services find; false when there is none
    // (remembered, so a missing file is searched once).
    bool readFile(const WzString& fileName, WzArray<WzHatchPatternText>& patterns)
    {
        // Leaving here records nothing as missing, so a custom file asked for without services can
        // still be found once they are set.
        if (fileName.isEmpty() || !m_pServices || m_missingFiles.count(fileName) != 0) return false;
        const WzString path = m_pServices->findFile(fileName, nullptr, kPatternFile);
        if (!path.isEmpty())
        {
            // Only regular files are opened: a pipe or a device would block.
            WzRxSystemServices* pSystem = rxSystemServices();
            const std::u16string_view wide(path.chars(), std::size_t(path.getLength()));
            // The size is taken before opening; -1 stands for no system services or a path that is
            // not a readable regular file.
            const std::int64_t size = pSystem && wz::platform::isReadableRegularFile(wz::platform::utf16ToUtf8(wide))
                                          ? pSystem->getFileSize(path)
                                          : -1;
            if (size >= 0 && std::uint64_t(size) <= kMaxHatchPatternFileSize)
            {
                try
                {
                    WzSmartPtr<WzStreamBuf> pStream =
                        pSystem->createFile(path, kWzFileRead, kWzShareDenyNone, kWzOpenExisting);
                    if (pStream)
                    {
                        const WzStringBufPtr pText = WzStringBuf::createObject();
                        pText->setStream(pStream.get());
                        wzReadHatchPatternText(*pText, patterns);
                        // A file without a single pattern also counts as read, so the built-in
                        // table does not step in for an empty library file.
                        return true;
                    }
                }
                catch (const WzError&)
                {
                    // A file that cannot be read counts as missing.
                }
            }
        }
        // Not found, too large and failed to read all end here, and the name is not searched again
        // until clear().
        m_missingFiles.insert(fileName);
        return false;
    }

    // Held as a plain pointer and not released here, so the services must outlive their use by
    // this manager.
    WzDbHostAppServices* m_pServices = nullptr;
    std::map<WzString, WzArray<WzHatchPatternLine>, PatternKeyLess> m_patterns;
    std::set<WzString, PatternKeyLess> m_missingFiles;
    bool m_bImperialLoaded = false;
    bool m_bMetricLoaded = false;
    WzMutex m_lock;
};
} // namespace

WZ_DB_DEFINE_MEMBERS(WzHatchPatternManager, WzRxObject, WzHatchPatternManager)
WZ_DB_DEFINE_CREATOR(WzHatchPatternManager, &WzHatchPatternManager::pseudoConstructor)

WzRxObjectPtr WzHatchPatternManager::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzHatchPatternManagerImpl>::createObject());
}

void wzAttachHatchPatternManager(WzRxObject* pManager, WzDbHostAppServices* pServices)
{
    // A null pointer or an object of another class is ignored.
    if (auto* p = dynamic_cast<WzHatchPatternManager*>(pManager)) p->setServices(pServices);
}

void wzReadHatchPatternText(WzStringBuf& text, WzArray<WzHatchPatternText>& patterns)
{
    PatFileReader reader(text);
    WzHatchPatternText pattern;
    std::vector<double> numbers;
    while (reader.nextHeader(pattern.name))
    {
        pattern.lines.setLogicalLength(0);
        pattern.refused = false;
        // The test for more than four numbers also keeps size() - 5 below from wrapping.
        while (reader.nextNumbers(numbers) && numbers.size() > 4)
        {
            if (pattern.lines.length() >= kMaxHatchPatternLines || numbers.size() - 5 > kMaxHatchPatternDashes)
            {
                pattern.refused = true;
                // The rest of a refused pattern is still read, so that the scan arrives at the
                // next header.
                continue;
            }
            WzHatchPatternLine line;
            // Files give degrees: the row "45, 0,0, 0,.125" becomes angle 0.7854, base point (0,
            // 0), offset (0, 0.125) and no dashes.
            line.angle = numbers[0] * std::numbers::pi / 180.0;
            line.basePoint = WzGePoint2d(numbers[1], numbers[2]);
            line.offset = WzGeVector2d(numbers[3], numbers[4]);
            for (std::size_t i = 5; i < numbers.size(); ++i) line.dashes.append(numbers[i]);
            pattern.lines.append(line);
        }
        if (pattern.refused) pattern.lines.setLogicalLength(0);
        patterns.append(pattern);
        pattern = WzHatchPatternText();
    }
}

void wzReadBuiltInHatchPatterns(bool metric, WzArray<WzHatchPatternText>& patterns)
{
    TableReader table(metric ? kWzMetricPatternTable : kWzImperialPatternTable,
                      metric ? sizeof(kWzMetricPatternTable) : sizeof(kWzImperialPatternTable));
    std::int32_t count = 0;
    if (!table.int32(count)) return;
    for (std::int32_t i = 0; i < count; ++i)
    {
        WzHatchPatternText p;
        std::int32_t lines = 0;
        if (!table.text(p.name) || !table.int32(lines)) return;
        for (std::int32_t k = 0; k < lines; ++k)
        {
            WzHatchPatternLine line;
            std::int32_t dashes = 0;
            // The angle is stored as read, without the degree conversion of the text reader. A
            // table that ends early drops the pattern in progress and keeps those already
            // appended.
            if (!table.real(line.angle) || !table.real(line.basePoint.x) || !table.real(line.basePoint.y) ||
                !table.real(line.offset.x) || !table.real(line.offset.y) || !table.int32(dashes))
                return;
            for (std::int32_t d = 0; d < dashes; ++d)
            {
                double dash = 0.0;
                if (!table.real(dash)) return;
                line.dashes.append(dash);
            }
            p.lines.append(line);
        }
        patterns.append(p);
    }
}
