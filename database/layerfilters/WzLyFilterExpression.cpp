// The layer filter expression language: parsing a text into the disjunctive
// form, and matching a layer's properties as text against the relations.

#include <cstdio>
#include <string>
#include <string_view>

#include "database/layerfilters/WzLyBoolExpr.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbLinetypeTableRecord.h"
#include "runtime/text/WzWildcard.h"

namespace
{
using FilterTerms = std::vector<std::unique_ptr<WzLyAndExpr>>;

// Passed by reference through the whole recursion. The depth is the number of parentheses being
// parsed at the moment; parseFilterTerm raises it before descending and lowers it afterwards, on
// failure too.
struct FilterParse
{
    int depth = 0;
};

bool isFilterBlank(char16_t c) noexcept { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Views into the text: the parse moves through it without copying what is
// left, so long texts cost no more than their length per term.
std::u16string_view trimFilterBlanks(std::u16string_view s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && isFilterBlank(s[a])) ++a;
    while (b > a && isFilterBlank(s[b - 1])) --b;
    // A text of blanks only gives an empty view, which is how parseFilterText sees that nothing is
    // left after a term.
    return s.substr(a, b - a);
}

// The word must be given in capitals: only the letters a to z of s are raised before comparing.
// Just the beginning of s is tested, so no blank is needed after the word and "and(" matches AND.
bool filterStartsWithNoCase(std::u16string_view s, const char16_t* word)
{
    std::size_t i = 0;
    for (; word[i]; ++i)
    {
        if (i >= s.size()) return false;
        char16_t c = s[i];
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
        if (c != word[i]) return false;
    }
    return true;
}

// Counts relations, not conjunctions: {NAME A*, COLOR 1} and {NAME A*, COLOR BYBLOCK} give 4. The
// size bound is measured in this unit.
std::size_t relationCount(const FilterTerms& terms)
{
    std::size_t n = 0;
    for (const auto& t : terms) n += t->relations().size();
    return n;
}

// Takes the text of one relation up to and including its closing quote: COLOR == "1" gives the
// name COLOR and the pattern 1. Without "==" both stay empty, and evaluateRelation lets an empty
// name pass.
std::unique_ptr<WzLyRelExpr> parseFilterRelation(std::u16string_view text)
{
    const std::size_t eq = text.find(u"==");
    std::u16string_view name, pattern;
    if (eq != std::u16string::npos)
    {
        name = trimFilterBlanks(text.substr(0, eq));
        pattern = text.substr(eq + 2);
    }
    // Blanks and quotes go from both ends of the pattern.
    std::size_t a = 0, b = pattern.size();
    while (a < b && (isFilterBlank(pattern[a]) || pattern[a] == u'"')) ++a;
    while (b > a && (isFilterBlank(pattern[b - 1]) || pattern[b - 1] == u'"')) --b;
    // The constructor takes the pattern first and the name second. The views are copied into
    // strings because c_str() needs a terminator, which a view into the middle of the text does
    // not have.
    return std::make_unique<WzLyRelExpr>(WzString(std::u16string(pattern.substr(a, b - a)).c_str()),
                                         WzString(std::u16string(name).c_str()));
}

// Declared ahead because the two parsers call each other: a term in parentheses is again a whole
// expression.
WzResult parseFilterText(std::u16string_view text, FilterTerms& result, FilterParse& state);

// Takes one term off the front of text and leaves the trimmed remainder there for the caller. A
// plain relation appends one conjunction; an expression in parentheses may append several. After a
// failure text may already have moved, so callers give up instead of trying again.
WzResult parseFilterTerm(std::u16string_view& text, FilterTerms& terms, FilterParse& state)
{
    std::size_t start = 0;
    while (start < text.size() && isFilterBlank(text[start])) ++start;
    text.remove_prefix(start);
    WzResult status = eOk;
    if (!text.empty() && text[0] == u'(')
    {
        // Finds the parenthesis that closes the first one. For (X=="a" OR (Y=="b")) the count goes
        // 1, 2, 1, 0 and the last character is the match. Parentheses between quotes are skipped,
        // so a pattern such as "A)B" does not end the term early.
        int count = 0;
        bool quoted = false;
        std::size_t close = std::u16string::npos;
        for (std::size_t i = 0; i < text.size() && close == std::u16string::npos; ++i)
        {
            if (text[i] == u'"') quoted = !quoted;
            if (quoted) continue;
            if (text[i] == u'(') ++count;
            // The order of the && matters: the count is lowered only for a closing parenthesis.
            if (text[i] == u')' && --count == 0) close = i;
        }
        // At depth 64 a further parenthesis is refused, so 64 levels parse and the 65th does not.
        // This also bounds the recursion on the stack.
        if (close == std::u16string::npos || state.depth >= kWzLyMaxFilterNesting) return eInvalidInput;
        ++state.depth;
        // The inner expression, without its two parentheses, appends straight to the caller's
        // list. Empty parentheses fail there, since an empty text holds no relation.
        status = parseFilterText(text.substr(1, close - 1), terms, state);
        --state.depth;
        text = trimFilterBlanks(text.substr(close + 1));
        return status;
    }
    // A relation runs to its second quote, so words such as AND or OR inside the pattern are not
    // taken for operators. A pattern without quotes is refused.
    const std::size_t q1 = text.find(u'"');
    const std::size_t q2 = q1 == std::u16string::npos ? q1 : text.find(u'"', q1 + 1);
    if (q2 == std::u16string::npos) return eInvalidInput;
    auto pTerm = std::make_unique<WzLyAndExpr>();
    pTerm->addRelation(parseFilterRelation(text.substr(0, q2 + 1)));
    terms.push_back(std::move(pTerm));
    text = trimFilterBlanks(text.substr(q2 + 1));
    return eOk;
}

// AND binds tighter than OR. The list pending holds the AND chain being built, already
// distributed, and result the alternatives that an OR has closed. For A OR B AND C, A moves to
// result, B becomes pending and then {B, C}, which gives {A} and {B, C}. On failure result may be
// partly filled; parseFilterExpression hides that by parsing into a list of its own.
WzResult parseFilterText(std::u16string_view text, FilterTerms& result, FilterParse& state)
{
    FilterTerms pending;
    if (parseFilterTerm(text, pending, state) != eOk) return eInvalidInput;
    while (!text.empty())
    {
        if (filterStartsWithNoCase(text, u"AND"))
        {
            text.remove_prefix(3);
            FilterTerms next;
            const WzResult status = parseFilterTerm(text, next, state);
            if (status != eOk) return status;
            // The distributed form grows as the product of the two lists: it
            // is refused before it is built when it would pass the bound.
            const std::uint64_t relations = std::uint64_t(next.size()) * relationCount(pending) +
                                            std::uint64_t(pending.size()) * relationCount(next);
            // Each pending relation is repeated once per new term, and each new relation once per
            // pending term. Two pending terms of 2 relations and three new terms of 1 give 3 * 4 +
            // 2 * 3 = 18, which is six terms of 3.
            if (relations + relationCount(result) > kWzLyMaxFilterRelations) return eInvalidInput;
            FilterTerms combined;
            for (auto& a : pending)
                for (std::size_t j = 0; j < next.size(); ++j)
                {
                    // The last product of a term takes the term itself: a
                    // long AND chain grows one term instead of copying it.
                    std::unique_ptr<WzLyAndExpr> pTerm;
                    if (j + 1 == next.size())
                        pTerm = std::move(a);
                    else
                    {
                        // The pending term is still needed for the remaining products, so its
                        // relations are copied here.
                        pTerm = std::make_unique<WzLyAndExpr>();
                        for (const auto& r : a->relations()) pTerm->addRelation(std::make_unique<WzLyRelExpr>(*r));
                    }
                    // These are always copied, because next[j] is joined to every pending term in
                    // turn.
                    for (const auto& r : next[j]->relations()) pTerm->addRelation(std::make_unique<WzLyRelExpr>(*r));
                    combined.push_back(std::move(pTerm));
                }
            pending = std::move(combined);
        }
        else if (filterStartsWithNoCase(text, u"OR"))
        {
            for (auto& t : pending) result.push_back(std::move(t));
            // The moves above leave null pointers behind; they must be gone before the next term
            // is appended to the same list.
            pending.clear();
            text.remove_prefix(2);
            const WzResult status = parseFilterTerm(text, pending, state);
            if (status != eOk) return status;
        }
        else
            return eInvalidInput;
        // The OR branch adds relations without a test of its own, so the bound is checked here for
        // both branches.
        if (relationCount(pending) + relationCount(result) > kWzLyMaxFilterRelations) return eInvalidInput;
    }
    // The last AND chain has no OR after it to move it over.
    for (auto& t : pending) result.push_back(std::move(t));
    return eOk;
}

WzString filterFlagText(bool value) { return WzString(value ? u"True" : u"False"); }

WzString filterNumberText(long long value)
{
    // A 64-bit number needs at most 21 characters with sign and terminator. Its digits are ASCII,
    // so each char widens directly to a char16_t.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld", value);
    return WzString(std::u16string(buffer, buffer + std::char_traits<char>::length(buffer)).c_str());
}

// Gives the text that a COLOR pattern is matched against. A color name takes precedence over the
// method, so a named color is not found by its numbers.
WzString colorFilterText(const WzCmColor& color)
{
    if (!color.colorName().isEmpty()) return color.colorName();
    switch (color.colorMethod())
    {
    case 0xC0: return WzString(u"BYLAYER");
    case 0xC1: return WzString(u"BYBLOCK");
    case 0xC2:
    {
        // Red, green and blue in decimal without blanks, such as 255,128,0.
        WzString text = filterNumberText(color.red());
        text += WzString(u",");
        text += filterNumberText(color.green());
        text += WzString(u",");
        text += filterNumberText(color.blue());
        return text;
    }
    case 0xC3:
    case 0xC4:
    case 0xC5:
    case 0xC7: return filterNumberText(color.colorIndex());
    case 0xC8: return WzString(u"None");
    default: return WzString();
    }
}

// Gives the transparency as a whole percentage. The low byte is used as alpha only when the top
// byte is 2; any other value counts as opaque and gives 0.
WzString transparencyFilterText(std::uint32_t packed)
{
    const unsigned alpha = (packed >> 24) == 2 ? (packed & 0xffu) : 255u;
    // The cast drops the fraction: alpha 128 gives 49.8 and so the text 49, alpha 0 gives 100.
    return filterNumberText(static_cast<long long>((1.0 - alpha / 255.0) * 100.0));
}

// A weight can be written in several ways, and the pattern passes if it matches one of them:
// weight 20 is found by 0.2 and by 0.20. A weight that is not in the table is matched as an empty
// text.
bool lineweightMatches(std::int32_t weight, const WzString& pattern)
{
    struct Spelling
    {
        std::int32_t value;
        const char16_t* texts[3];
    };
    static const Spelling kSpellings[] = {
        {0, {u"0", u"0.0", u"0.00"}},   {5, {u"0.05"}},        {9, {u"0.09"}},        {13, {u"0.13"}},
        {15, {u"0.15"}},                {18, {u"0.18"}},       {20, {u"0.2", u"0.20"}}, {25, {u"0.25"}},
        {30, {u"0.3", u"0.30"}},        {35, {u"0.35"}},       {40, {u"0.4", u"0.40"}}, {50, {u"0.5", u"0.50"}},
        {53, {u"0.53"}},                {60, {u"0.6", u"0.60"}}, {70, {u"0.7", u"0.70"}}, {80, {u"0.8", u"0.80"}},
        {90, {u"0.9", u"0.90"}},        {100, {u"1.0", u"1", u"1.00"}}, {106, {u"1.06"}}, {120, {u"1.2", u"1.20"}},
        {140, {u"1.4", u"1.40"}},       {158, {u"1.58"}},      {200, {u"2", u"2.0", u"2.00"}}, {211, {u"2.11"}},
        {-3, {u"Default"}},             {-2, {u"ByBlock"}},    {-1, {u"ByLayer"}},
    };
    for (const Spelling& s : kSpellings)
        if (s.value == weight)
        {
            // Entries with fewer than three spellings are filled up with null pointers, which the
            // loop skips.
            for (const char16_t* text : s.texts)
                if (text && matchWildcard(WzString(text), pattern)) return true;
            return false;
        }
    return matchWildcard(WzString(), pattern);
}
} // namespace

WzResult parseFilterExpression(const WzString& text, std::vector<std::unique_ptr<WzLyAndExpr>>& terms)
{
    // Parsing goes into a separate list, and the conjunctions move over only after the whole text
    // has been accepted.
    FilterTerms parsed;
    FilterParse state;
    if (parseFilterText(std::u16string_view(text.chars(), std::size_t(text.getLength())), parsed, state) != eOk)
        return eInvalidInput;
    for (auto& t : parsed) terms.push_back(std::move(t));
    return eOk;
}

// The property is turned into text and matched against the pattern. pLayer must point to a record,
// since the properties are read without a check. Names beginning with VP need a database that is
// in paper space and a current viewport; without these the relation passes, so such a filter does
// not hide layers in model space.
bool evaluateRelation(const WzLyRelExpr& relation, const WzDbLayerTableRecord* pLayer, WzDbDatabase* pDb)
{
    const WzString& name = relation.variableName();
    const WzString& pattern = relation.patternText();
    auto is = [&name](const char16_t* text) { return name == WzString(text); };
    if (is(u"USED")) return matchWildcard(filterFlagText(pLayer->isInUse()), pattern);
    if (is(u"NAME")) return matchWildcard(pLayer->getName(), pattern);
    if (is(u"LOCKED")) return matchWildcard(filterFlagText(pLayer->isLocked()), pattern);
    if (is(u"PLOTTABLE")) return matchWildcard(filterFlagText(pLayer->isPlottable()), pattern);
    if (is(u"LINETYPE"))
    {
        const WzDbObjectPtr p = pLayer->linetypeObjectId().openOrThrow(WzDb::kForRead);
        const WzSmartPtr<WzDbLinetypeTableRecord> pLinetype = checkedCast<WzDbLinetypeTableRecord>(p.get());
        return pLinetype && matchWildcard(pLinetype->getName(), pattern);
    }
    if (is(u"LINEWEIGHT")) return lineweightMatches(pLayer->lineWeight(), pattern);
    if (is(u"COLOR")) return matchWildcard(colorFilterText(pLayer->color()), pattern);
    if (is(u"OFF")) return matchWildcard(filterFlagText(pLayer->isOff()), pattern);
    if (is(u"FROZEN")) return matchWildcard(filterFlagText(pLayer->isFrozen()), pattern);
    if (is(u"PLOTSTYLENAME")) return matchWildcard(pLayer->plotStyleName(), pattern);
    if (is(u"TRANSPARENCY")) return matchWildcard(transparencyFilterText(pLayer->transparency()), pattern);
    if (is(u"NEWVPFROZEN")) return matchWildcard(filterFlagText(pLayer->isFrozenInNewViewports()), pattern);
    // Names that are neither known above nor begin with VP pass here, before any layout is opened.
    if (name.getLength() < 3 || name.chars()[0] != u'V' || name.chars()[1] != u'P') return true;
    // Per-viewport values mean nothing in model space.
    if (!pDb || pDb->getTILEMODE()) return true;
    // The values of the current viewport of the active paper-space layout.
    const auto pSpace = checkedCast<WzDbBlockTableRecord>(pDb->paperSpaceBlockId().openOrThrow(WzDb::kForRead).get());
    const auto pLayout = checkedCast<WzDbLayout>(pSpace->getLayoutId().openOrThrow(WzDb::kForRead).get());
    const WzDbObjectId viewportId = pLayout->currentViewportId();
    if (viewportId.isNull()) return true;
    const auto pViewport = checkedCast<WzDbViewport>(viewportId.openOrThrow(WzDb::kForRead).get());
    if (is(u"VPFROZEN"))
        return matchWildcard(filterFlagText(pViewport->isLayerFrozenInViewport(pLayer->objectId())), pattern);
    if (is(u"VPCOLOR")) return matchWildcard(pLayer->viewportColor(viewportId).displayName(), pattern);
    if (is(u"VPLINETYPE"))
    {
        const WzDbObjectPtr p = pLayer->viewportLinetypeObjectId(viewportId).openOrThrow(WzDb::kForRead);
        const WzSmartPtr<WzDbLinetypeTableRecord> pLinetype = checkedCast<WzDbLinetypeTableRecord>(p.get());
        return pLinetype && matchWildcard(pLinetype->getName(), pattern);
    }
    if (is(u"VPLINEWEIGHT")) return lineweightMatches(pLayer->viewportLineWeight(viewportId), pattern);
    if (is(u"VPPLOTSTYLENAME")) return matchWildcard(pLayer->viewportPlotStyleName(viewportId), pattern);
    if (is(u"VPTRANSPARENCY"))
        return matchWildcard(transparencyFilterText(pLayer->viewportTransparency(viewportId)), pattern);
    if (is(u"VPOVERRIDES")) return matchWildcard(filterFlagText(pLayer->hasViewportOverrides(viewportId)), pattern);
    // An unknown name beginning with VP gets this far only in paper space and is matched as an
    // empty text; in model space the same name has already passed.
    return matchWildcard(WzString(), pattern);
}

bool WzLyAndExpr::evaluate(const WzDbLayerTableRecord* pLayer, WzDbDatabase* pDb) const
{
    bool all = true;
    // The call stands to the left of &&, so a false result so far does not skip it. With the
    // operands exchanged, the later relations would not run after the first failure.
    for (const auto& r : m_relations) all = evaluateRelation(*r, pLayer, pDb) && all;
    return all;
}

bool WzLyBoolExpr::evaluate(const WzDbLayerTableRecord* pLayer, WzDbDatabase* pDb) const
{
    // Needed because the loop below would give false for an empty list, while no conjunction means
    // no restriction.
    if (m_terms.empty()) return true;
    bool any = false;
    for (const auto& t : m_terms) any = t->evaluate(pLayer, pDb) || any;
    return any;
}
