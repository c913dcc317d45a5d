/*
 * Rewrites paths purely as UTF-16 text: one pair of functions folds dot segments, the other
 * expresses one directory relative to another. The WzString overloads convert to std::u16string,
 * let the string versions do the work and convert back. Components are found by scanning for
 * separators, and the text's length stands for the end of the last one.
 */
#include "runtime/streams/WzPathHelpers.h"

#include "runtime/text/WzString.h"

namespace {

constexpr std::size_t npos = std::u16string::npos;

// Position of "<sep>X<sep>" where X is `dots` ("." or ".."), from `start`.
std::size_t findDotSegment(const std::u16string& s, std::size_t start, std::u16string_view dots)
{
    // Pattern length with both separators: 3 for ".", 4 for "..". A dot segment that ends the
    // text, as in "a\..", has no closing separator and is not found.
    const std::size_t n = dots.size() + 2;
    for (std::size_t i = start; i + n <= s.size(); ++i)
    {
        if (isPathSeparator(s[i]) && isPathSeparator(s[i + n - 1]) &&
            s.compare(i + 1, dots.size(), dots.data(), dots.size()) == 0)
            return i;
    }
    return npos;
}

std::size_t findSeparator(std::u16string_view s, std::size_t start)
{
    for (std::size_t i = start; i < s.size(); ++i)
        if (isPathSeparator(s[i]))
            return i;
    return s.size();
}

std::u16string toU16(const WzString& s)
{
    return std::u16string(s.chars(), static_cast<std::size_t>(s.getLength()));
}

} // namespace

bool collapseDotSegments(std::u16string& path)
{
    // "\.\.\" folds completely: search again from the same place.
    for (std::size_t p = findDotSegment(path, 0, u"."); p != npos; p = findDotSegment(path, p, u"."))
        path.erase(p + 1, 2);

    std::size_t p = findDotSegment(path, 0, u"..");
    while (p != npos && p >= 1)
    {
        std::size_t q = p - 1;
        while (q > 0 && !isPathSeparator(path[q]))
            --q;
        // No separator before the component: it is the first one and stays, so "..\..\a" is left
        // as it is.
        if (!isPathSeparator(path[q]))
            break;
        // In "\a\b\..\c", p is 4 and q is 2: five characters go and "\a\c" remains. The kept
        // separator may open the next match, so the search resumes at q.
        path.erase(q, p - q + 3);
        p = findDotSegment(path, q, u"..");
    }
    return p == npos;
}

bool collapseDotSegments(WzString& path)
{
    std::u16string s = toU16(path);
    const bool clean = collapseDotSegments(s);
    // Folding only erases, so an equal length means unchanged text.
    if (s.size() != static_cast<std::size_t>(path.getLength()))
        path = WzString(s.c_str(), static_cast<int>(s.size()));
    return clean;
}

bool relativeDirectory(std::u16string_view from, std::u16string_view to, std::u16string& result)
{
    if (from.empty() || to.empty())
        return false;

    std::size_t fs = 0, ts = 0;
    std::size_t matchedFrom = 0, matchedTo = 0;
    bool matchedAny = false;
    for (;;)
    {
        const std::size_t fe = findSeparator(from, fs);
        const std::size_t te = findSeparator(to, ts);
        if (from.substr(fs, fe - fs) != to.substr(ts, te - ts))
            break;
        matchedAny = true;
        matchedFrom = fe;
        matchedTo = te;
        if (fe == from.size() || te == to.size())
            break;
        fs = fe + 1;
        ts = te + 1;
    }
    if (!matchedAny)
        return false;

    // Neither view may point into result, which is emptied before they are last read.
    result.clear();
    // One "..\" for every folder of `from` below the common part.
    std::size_t i = matchedFrom;
    while (i < from.size())
    {
        if (isPathSeparator(from[i]))
        {
            ++i;
            continue;
        }
        i = findSeparator(from, i);
        result += u"..\\";
    }
    if (result.empty())
        result = u".\\";
    // For "a\b" and "a\c\d" the common part ends at 1 in both, and the result is "..\c\d\".
    std::size_t rest = matchedTo;
    if (rest < to.size() && isPathSeparator(to[rest]))
        ++rest;
    result.append(to.substr(rest));
    // A directory: the result always ends with a separator.
    if (!isPathSeparator(result.back()))
        result += u'\\';
    return true;
}

bool relativeDirectory(const WzString& fromDir, const WzString& toDir, WzString& result)
{
    std::u16string out;
    if (!relativeDirectory(toU16(fromDir), toU16(toDir), out))
        return false;
    result = WzString(out.c_str(), static_cast<int>(out.size()));
    return true;
}
