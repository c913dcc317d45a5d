// The reader of multiline text contents: one pass over the characters with a
// stack of format states that braces push and pop.

#include "database/mtext/contents/WzMTextContents.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "database/dbcontext/WzDbBaseDatabasePE.h"
#include "database/mtext/contents/WzMTextMeasure.h"
#include "database/registry/WzDbDatabase.h"
#include "database/text/WzDbTextCharIterator.h"
#include "database/text/WzDbTextMeasure.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/text/WzCjkCharacters.h"

namespace
{
constexpr double kMTextPi = 3.14159265358979323846;

// Only U+0020 counts. A non-breaking space (0xA0) is no blank here, so no run ends after it.
bool isBlankUnit(char16_t c) { return c == u' '; }

// Characters that stay with the character before them: a line never breaks
// before one of these.
bool neverStartsFragment(char16_t c)
{
    static const char16_t kList[] = {0x002C, 0x002E, 0x003A, 0x003B, 0x3001, 0x3002, 0x17D6, 0x203C, 0x203D, 0x2047,
                                     0x2048, 0x2049, 0x3005, 0x301C, 0x303C, 0x303B, 0x309C, 0x309D, 0x309E, 0x30A0,
                                     0x30FB, 0x30FD, 0x30FE, 0xFE54, 0xFE55, 0xFF1A, 0xFF1B, 0xFF65, 0xFF70, 0xFF9E,
                                     0xFF9F, 0xFE11, 0xFE12, 0xFE50, 0xFE51, 0xFF0C, 0xFE0E, 0xFF61, 0xFF64};
    return std::find(std::begin(kList), std::end(kList), c) != std::end(kList);
}

// The text iterator of the drawing's fonts, asked for each character of
// text: whether it reads it as a double-byte character, and whether it reads
// two units as one (a double-byte character stored as two). It is made at
// the character asked for with the current state's fonts and read on while
// the reader asks for the characters that follow; a code, brace or other
// character the reader takes itself makes a new one. Without a database or
// its drawing services the characters are marked as the iterator marks them
// without fonts.
class CharacterReader
{
public:
    explicit CharacterReader(WzDbDatabase* pDb) : m_pDb(pDb)
    {
        if (pDb && WzDbBaseDatabasePE::desc()) m_pServices = tryCast<WzDbBaseDatabasePE>(pDb);
    }

    // The character at s[at] that the reader takes as `used` units (an
    // escape of `decoded`, or one unit): true when it is double-byte.
    // `pair` is set when the iterator reads s[at] and s[at + 1] as one
    // character (only asked of one unit).
    bool isDoubleByte(const std::u16string& s, std::size_t at, std::size_t used, char16_t decoded,
                      const WzGiTextStyle& style, bool& pair)
    {
        pair = false;
        // Without a big font an iterator reads an ASCII unit that starts no
        // code or escape as one single-byte character, as the marking
        // without fonts does: the iterator is not asked. The next character
        // asked for gets an iterator of its own, which reads it as one
        // carried on to it would.
        if (used == 1 && decoded < 0x80 && decoded != u'%' && decoded != u'\\' && !style.loadedBigFont())
            return false;
        if (WzDbTextCharIterator* pIt = iteratorAt(s, at, style))
        {
            pIt->nextChar();
            // position() counts from the unit the iterator was made at, so the units read for this
            // character are the difference: made at 10, asked for 12 and now at position 3, it has
            // read 3 + 10 - 12 = 1 unit.
            const std::size_t read = std::size_t(pIt->position()) + m_start - at;
            m_next = m_start + std::size_t(pIt->position());
            // The answer counts only when the iterator took as many units as the reader did, or
            // took two where the reader offered one. The second case is the pair the caller may
            // accept or refuse.
            if (read == used || (used == 1 && read == 2))
            {
                pair = read == 2;
                return pIt->properties().wide;
            }
            // The two disagree about where the character ends, so the iterator can't be carried
            // on. It is dropped, this character is marked without fonts, and the next one gets a
            // new iterator.
            m_pIterator = WzRxObjectPtr();
            m_pCharIterator = nullptr;
        }
        // The ideographic space U+3000 is kept out, so it does not open a breakable East Asian
        // run.
        return wzIsCjkCharacter(decoded) && decoded != 0x3000;
    }

private:
    WzDbTextCharIterator* iteratorAt(const std::u16string& s, std::size_t at, const WzGiTextStyle& style)
    {
        if (!m_pServices) return nullptr;
        // An iterator serves on only while the characters are asked for without a gap. If the
        // caller refuses the second unit of a pair, m_next no longer equals the next position and
        // a new iterator is made there.
        if (!m_pIterator || m_next != at)
        {
            m_pIterator = WzRxObjectPtr();
            // The cast pointer belongs to the object just released and must be cleared with it,
            // before createTextIterator can throw.
            m_pCharIterator = nullptr;
            try
            {
                // The iterator gets a pointer into the contents from `at` to their end, so the
                // contents must stay unchanged while it is in use.
                m_pIterator =
                    m_pServices->createTextIterator(m_pDb, s.data() + at, std::int32_t(s.size() - at), false, style);
            }
            catch (const WzError&)
            {
                // A style whose fonts the services cannot read: marked without fonts.
                m_pServices = WzSmartPtr<WzDbBaseDatabasePE>();
                // With the services dropped, every later character of this reading is marked
                // without fonts too, and the failing call is not repeated for each one.
                return nullptr;
            }
            m_start = m_next = at;
            // Cast once per iterator, not once per character.
            m_pCharIterator = asTextCharIterator(m_pIterator.get());
        }
        return m_pCharIterator;
    }

    WzDbDatabase* m_pDb;
    WzSmartPtr<WzDbBaseDatabasePE> m_pServices;
    WzRxObjectPtr m_pIterator;
    WzDbTextCharIterator* m_pCharIterator = nullptr;  // m_pIterator's text-character face
    std::size_t m_start = 0, m_next = 0;
};

// Only the letters of `s` are raised to capitals, so the suffix must be given in capitals: "a.shx"
// matches ".SHX".
bool endsWithNoCase(const std::u16string& s, const char* suffix)
{
    const std::size_t n = std::char_traits<char>::length(suffix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
    {
        char16_t c = s[s.size() - n + i];
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
        if (c != char16_t(suffix[i])) return false;
    }
    return true;
}

WzString toWz(const std::u16string& s) { return WzString(s.data(), int(s.size())); }

// Walks the contents once with m_i and sorts each unit into text, marker or code. Text gathers in
// m_run; whatever changes the format, breaks the line or ends a word calls closeRun, which turns
// the run into a fragment with a copy of the top format state. Codes then change that top state,
// "{" copies it and "}" drops the copy. m_pendingStart remembers that the next fragment starts a
// run of its own. The contents are held by reference and the result is moved out, so an object
// reads once and must not outlive its contents.
class ContentsReader
{
    static constexpr std::size_t kFirstFragments = 8;

public:
    ContentsReader(const std::u16string& s, const wzmtext::TextProps& base, const wzmtext::ReadOptions& options)
        : m_s(s), m_options(options), m_chars(options.pDb)
    {
        m_stack.push_back(base);
        // Fragments are copies of the top state, so the state itself must never carry text.
        m_stack.back().text.clear();
        // A short text (a table cell's) reads into a few fragments and the
        // end marker: room for them at once rather than growing by copies.
        m_out.fragments.reserve(kFirstFragments);
        wzmtext::ParagraphProps first;
        // Four text heights, for example 10 for a height of 2.5. writeParagraphCode divides by 4
        // again to get the height back.
        first.defaultTabSize = 4.0 * base.style.textSize();
        m_out.paragraphs.push_back(first);
        // Paragraph distances scale with this height, which stays the one of the base style even
        // after a "\H".
        m_baseHeight = base.style.textSize();
    }

    wzmtext::ContentsReading run()
    {
        while (m_i < m_s.size())
        {
            m_stepStart = m_i;
            m_options.plain ? plainStep() : step();
        }
        // The text after the last code or break is still in the run and would be lost without this
        // call.
        closeRun();
        wzmtext::TextProps last = top();
        last.text.clear();
        // The end marker closes the list in every reading, even of empty contents, and takes the
        // codes that follow the last text into its raw span.
        last.isLast = true;
        last.startsRun = m_pendingStart;
        push(std::move(last), m_s.size(), m_s.size());
        return std::move(m_out);
    }

private:
    wzmtext::TextProps& top() { return m_stack.back(); }

    // A fragment whose characters lie at [textStart, end) of the contents;
    // the codes since the previous fragment come before them. A dropped
    // fragment leaves its span to the next one.
    void push(wzmtext::TextProps&& fragment, std::size_t textStart, std::size_t end)
    {
        // One place is held back for the end marker, which passes this test because isLast is set.
        // The total can therefore not exceed kMaxFragments.
        if (m_out.fragments.size() >= wzmtext::kMaxFragments - 1 && !fragment.isLast)
        {
            ++m_out.droppedFragments;
            return;
        }
        // The raw spans join without gaps. In "ab\Lcd" the first fragment covers 0 to 2; the
        // second starts at 2, has its text at 4, after the code, and ends at 6. The two max calls
        // keep start, text start and end in order.
        fragment.rawStart = m_rawMark;
        fragment.rawTextStart = std::max(textStart, m_rawMark);
        fragment.rawEnd = std::max(end, fragment.rawTextStart);
        m_rawMark = fragment.rawEnd;
        m_out.fragments.push_back(std::move(fragment));
    }

    // The run collected so far becomes a fragment of the current format.
    void closeRun()
    {
        // With nothing collected m_pendingStart stays set and passes on to the next real fragment,
        // so several codes in a row need no special care.
        if (m_run.empty()) return;
        // The format is taken when the run closes, not when its characters were read. A caller
        // that changes the state has to close the run first, or text already read would take the
        // new format.
        wzmtext::TextProps fragment = top();
        fragment.text = std::move(m_run);
        fragment.startsRun = m_pendingStart;
        fragment.isField = m_inField;
        fragment.breakAfter = m_runIsDoubleByte;
        m_pendingStart = false;
        m_run.clear();
        m_runIsDoubleByte = false;
        push(std::move(fragment), m_runRawStart, m_runRawEnd);
    }

    void marker(bool lineBreak, bool paragraphBreak, bool columnBreak, bool tab)
    {
        // Text before the marker must come out first to keep the fragments in reading order.
        closeRun();
        wzmtext::TextProps fragment = top();
        fragment.text.clear();
        fragment.lineBreak = lineBreak;
        fragment.paragraphBreak = paragraphBreak;
        fragment.columnBreak = columnBreak;
        fragment.isTab = tab;
        // A tab is a run of its own: the text after it starts at its stop.
        fragment.startsRun = m_pendingStart || tab;
        m_pendingStart = tab;
        // m_i is already past the marker's own units, so these count as codes in front of an empty
        // text span.
        push(std::move(fragment), m_i, m_i);
    }

    // One character of text (its units) into the run, ending the run before
    // it where the rules of blanks and East Asian breaking say.
    void addUnits(const char16_t* p, std::size_t n, bool doubleByte)
    {
        const char16_t c = p[0];
        if (!m_run.empty())
        {
            const char16_t last = m_run.back();
            // A run ends at the change from blank to other text, so blanks stay with the word
            // before them: "ab  cd" gives "ab  " and "cd".
            bool cut = isBlankUnit(last) && !isBlankUnit(c);
            // Only East Asian text cuts here: the list of characters that
            // stay with the one before is looked at for it alone.
            if (m_options.markBreaks && !cut && (doubleByte || m_runIsDoubleByte) && last != 0xA0 && c != 0xA0 &&
                !neverStartsFragment(c))
                cut = true;
            // The closed run keeps its own end in m_runRawEnd. m_i can't serve for it, being
            // already past the character that caused the cut.
            if (cut) closeRun();
        }
        // Only the first character of a run decides the flag. A double-byte character cuts the run
        // on both sides, so with marking on each becomes a fragment of its own, together with any
        // following marks that may not start one.
        if (m_run.empty() && m_options.markBreaks && doubleByte) m_runIsDoubleByte = true;
        // The position is already past the character's units in the contents.
        if (m_run.empty()) m_runRawStart = m_stepStart;
        m_runRawEnd = m_i;
        m_run.append(p, n);
    }

    // A character the reader makes itself (a code's result): never double-byte.
    void addChar(char16_t c) { addUnits(&c, 1, false); }

    // The character of the contents at `at` (`used` units: an escape of
    // `decoded`, or the unit itself), read through the character reader; the
    // position is already past it. A double-byte character the character
    // reader reads from two units takes the second one too, unless the
    // reader has a use of its own for it.
    void addTextChar(std::size_t at, std::size_t used, char16_t decoded)
    {
        // Without break marking the double-byte answer has no use, so no iterator is made.
        if (!m_options.markBreaks) return addUnits(used == 1 ? &m_s[at] : &decoded, 1, false);
        bool pair = false;
        const bool doubleByte = m_chars.isDoubleByte(m_s, at, used, decoded, top().style, pair);
        if (used != 1) return addUnits(&decoded, 1, doubleByte);
        // The second unit is taken only when it exists, does not open the end of a field, and has
        // no meaning to the reader. Otherwise a pair could swallow a brace or a code and upset
        // everything after it.
        if (pair && at + 1 < m_s.size() && !(m_inField && at + 1 == m_fieldEnd) && !readsItself(m_s[at + 1]))
        {
            // Moved before addUnits, which records m_i as the end of the run's raw span.
            ++m_i;
            addUnits(&m_s[at], 2, doubleByte);
            return;
        }
        addUnits(&m_s[at], 1, doubleByte);
    }

    // Units the reader reads itself rather than as text.
    bool readsItself(char16_t c) const
    {
        // This list goes with step() and plainStep(): a unit that gets a meaning of its own there
        // belongs here too, or a pair may take it as text.
        return c == u'\\' || c == u'{' || c == u'}' || c == u'%' || c == u' ' || c == u'\t' || c == u'\n' ||
               c == u'\r' || c == 0x200E || c == 0x200F || c == 0xA0;
    }

    // "%%c", "%%d", "%%p" at m_i (a '%'): true when one was read.
    bool specialCode()
    {
        // Three units are needed, so a "%%" at the very end is no code and both signs come out as
        // text, one step each.
        if (m_i + 2 >= m_s.size() || m_s[m_i + 1] != u'%') return false;
        const char16_t k = m_s[m_i + 2];
        char16_t c = 0;
        if (k == u'c' || k == u'C')
        {
            // An answer of 0 puts U+00D8 in place of U+2205; any other answer keeps U+2205. The
            // question goes to the current state's style, so the same code can give different
            // characters under different fonts.
            const int holds = textMeasurer().holdsCharacter(top().style, char16_t(0x2205));
            c = holds == 0 ? char16_t(0xD8) : char16_t(0x2205);
        }
        else if (k == u'd' || k == u'D')
            c = 0xB0;
        else if (k == u'p' || k == u'P')
            c = 0xB1;
        else
        {
            // Any other "%%": one '%' and the next character read on.
            m_i += 2;
            // "%%x" therefore reads as "%x": both signs are passed, one is written, and the x goes
            // through a step of its own.
            addChar(u'%');
            return true;
        }
        m_i += 3;
        addChar(c);
        return true;
    }

    // A field "%<...>%": true when its end follows before the next "%<".
    bool fieldStart()
    {
        if (!m_options.fields || m_inField || m_i + 1 >= m_s.size() || m_s[m_i + 1] != u'<') return false;
        // The field counts only when its end comes before the next opening. In "%<a %<b>%" the
        // first "%<" is plain text and the second one opens the field.
        const std::size_t end = nextFrom(u">%", m_i + 2, m_endCache);
        if (end == std::u16string::npos) return false;
        const std::size_t next = nextFrom(u"%<", m_i + 2, m_startCache);
        if (next != std::u16string::npos && next < end) return false;
        // Text before the field must be closed while m_inField is still false, or it would be
        // marked as field text.
        closeRun();
        m_inField = true;
        // Field text is a run of its own, so that it keeps its field box.
        m_pendingStart = true;
        // Both step functions compare m_i with this position, and a pair may not reach over it, so
        // the end is met exactly.
        m_fieldEnd = end;
        m_i += 2;
        return true;
    }

    // The next occurrence of a two-character pattern at or after `from`; the
    // reading only moves forward, so one search serves until it is passed.
    std::size_t nextFrom(const char16_t* pattern, std::size_t from, std::size_t& cache) const
    {
        // A cached position at or after `from` is still the next one, and a failed search stays
        // failed further on. This holds only while `from` does not go back; it keeps many unclosed
        // "%<" from searching the rest of the contents each time.
        if (cache != kUnsearched && (cache == std::u16string::npos || cache >= from)) return cache;
        cache = m_s.find(pattern, from, 2);
        return cache;
    }
    // Must differ from npos, which is size_t(-1) and means searched and not found.
    static constexpr std::size_t kUnsearched = std::size_t(-2);

    void endField()
    {
        // The mirror of fieldStart: the run closes while m_inField is still true, so its fragment
        // is marked as field text.
        closeRun();
        m_inField = false;
        m_pendingStart = true;
        // Passes the two units of ">%".
        m_i = m_fieldEnd + 2;
    }

    // An escape of a character ("\U+XXXX", "\M+nXXXX") at m_i: its length.
    std::size_t characterEscape(char16_t& c) const
    {
        const std::size_t left = m_s.size() - m_i;
        if (const int used = WzCharMapper::readUnicodeEscape(m_s.data() + m_i, left, c)) return std::size_t(used);
        // This form is exactly eight units long: backslash, letter, plus sign, one digit and four
        // more. Anything shorter falls through to 0.
        if (left >= 8 && (m_s[m_i + 1] == u'M' || m_s[m_i + 1] == u'm') && m_s[m_i + 2] == u'+')
        {
            std::string bytes;
            for (std::size_t k = 0; k < 8; ++k)
            {
                const char16_t u = m_s[m_i + k];
                // The conversion works on bytes, so a wider unit among the eight means this is no
                // such escape.
                if (u > 0x7F) return 0;
                bytes.push_back(char(u));
            }
            std::u16string wide;
            // The bytes are read in the code page of the current style, so a font code before the
            // escape can change the character it gives.
            WzCharMapper::multiByteToWide(WzCodePageId(m_stack.back().style.codePage()), bytes.data(), int(bytes.size()), wide);
            // Only a result of one unit is accepted. On 0 the caller goes on, finds no code under
            // the letter either, and keeps the backslash as text.
            if (wide.size() == 1)
            {
                c = wide[0];
                return 8;
            }
        }
        return 0;
    }

    void plainStep()
    {
        const char16_t c = m_s[m_i];
        // Tested before anything else, since the '>' at this position must not be read as text.
        if (m_inField && m_i == m_fieldEnd) return endField();
        if (c == u'%' && fieldStart()) return;
        ++m_i;
        if (c == u'\n') return marker(true, false, false, false);
        // A carriage return only ends the run, so "\r\n" gives one line break, made by the line
        // feed.
        if (c == u'\r') return closeRun();
        addTextChar(m_i - 1, 1, c);
        // Plain text closes a run at its last blank at once, while other text waits in addUnits
        // for the next character.
        if (isBlankUnit(c) && !(m_i < m_s.size() && isBlankUnit(m_s[m_i]))) closeRun();
    }

    void step()
    {
        const char16_t c = m_s[m_i];
        if (m_inField && m_i == m_fieldEnd) return endField();
        if (c == u'%')
        {
            if (fieldStart() || specialCode()) return;
            ++m_i;
            addChar(c);
            return;
        }
        // Inside a field a backslash is ordinary text, and formatting codes are not read there.
        // Braces and "%%" codes still are.
        if (c == u'\\' && !m_inField) return code();
        ++m_i;
        switch (c)
        {
        case u'\t': return marker(false, false, false, true);
        case u'\n': return marker(true, false, false, false);
        case u'\r':
        case 0x200E:
        case 0x200F: return closeRun();
        case u'{':
            closeRun();
            // The stack also holds the base state, so a size above the limit means that many
            // groups are open. Further braces are only counted, which bounds the memory that
            // nested input can take.
            if (int(m_stack.size()) > wzmtext::kMaxOpenBraces)
            {
                ++m_out.ignoredBraces;
                ++m_ignoredOpen;
            }
            else
                m_stack.push_back(top());
            m_pendingStart = true;
            return;
        case u'}':
            closeRun();
            // Braces that were not pushed are the innermost ones, so closing braces use up their
            // count first. Popping here instead would drop a format still in force.
            if (m_ignoredOpen > 0)
                --m_ignoredOpen;
            else if (m_stack.size() > 1)
                m_stack.pop_back();
            m_pendingStart = true;
            return;
        default: addTextChar(m_i - 1, 1, c);
        }
    }

    // --- numbers -----------------------------------------------------------

    // A code's number: sign, digits, one '.', one exponent, an 'x' suffix; a
    // ';' after it is taken, any other terminator is read again as text.
    double number(bool& relative)
    {
        relative = false;
        while (m_i < m_s.size() && (m_s[m_i] == u' ' || m_s[m_i] == u'\t')) ++m_i;
        std::string digits;
        if (m_i < m_s.size() && (m_s[m_i] == u'+' || m_s[m_i] == u'-')) digits.push_back(char(m_s[m_i++]));
        bool dot = false, exponent = false;
        while (m_i < m_s.size())
        {
            const char16_t c = m_s[m_i];
            if (c >= u'0' && c <= u'9')
                digits.push_back(char(c));
            else if (c == u'.' && !dot && !exponent && !relative)
            {
                dot = true;
                digits.push_back('.');
            }
            else if ((c == u'e' || c == u'E') && !exponent && !relative)
            {
                exponent = true;
                digits.push_back('e');
                // A sign belongs to the number only directly after the exponent letter; elsewhere
                // it ends the number.
                if (m_i + 1 < m_s.size() && (m_s[m_i + 1] == u'-' || m_s[m_i + 1] == u'+'))
                    digits.push_back(char(m_s[++m_i]));
            }
            else if ((c == u'x' || c == u'X') && !relative)
                relative = true;
            else
                break;
            ++m_i;
            // Further digits are passed over but not stored, so the string stays at 64 characters
            // whatever the input.
            if (digits.size() > 64) digits.pop_back();
        }
        if (m_i < m_s.size() && m_s[m_i] == u';') ++m_i;
        char* end = nullptr;
        const double v = std::strtod(digits.c_str(), &end);
        // No readable number gives 0.0, and each code makes its own use of that: "\H;" changes
        // nothing, "\C;" selects by block, and "\W;" is clamped to 0.1.
        return end == digits.c_str() ? 0.0 : v;
    }

    // Decimal digits (and '-' where allowed) up to ';' or '|'.
    long long integer(bool allowMinus)
    {
        long long v = 0;
        bool negative = false;
        while (m_i < m_s.size())
        {
            const char16_t c = m_s[m_i];
            if (c >= u'0' && c <= u'9')
            {
                // Digits past this size are passed over and not added, which keeps the product far
                // from overflowing.
                if (v < 100000000000LL) v = v * 10 + (c - u'0');
            }
            else if (c == u'-' && allowMinus)
                negative = true;
            else
                break;
            ++m_i;
        }
        // The closing sign is taken with the number; anything else is left to be read as text.
        if (m_i < m_s.size() && (m_s[m_i] == u';' || m_s[m_i] == u'|')) ++m_i;
        return negative ? -v : v;
    }

    // --- codes -------------------------------------------------------------

    void code()
    {
        if (m_i + 1 >= m_s.size())
        {
            // A lone backslash at the end has nothing to escape and stays as text.
            ++m_i;
            addChar(u'\\');
            return;
        }
        char16_t escaped = 0;
        // Character escapes come first: their letters are not in kCodes, so the test below would
        // turn them into text.
        if (const std::size_t used = characterEscape(escaped))
        {
            m_i += used;
            addTextChar(m_i - used, used, escaped);
            return;
        }
        const char16_t k = m_s[m_i + 1];
        // Letters with a case in the switch below. A new code needs an entry in both places, since
        // one missing here never reaches the switch.
        static const std::u16string kCodes = u"PNAaCcHhWwQqTtLlOoKkFfSsp";
        if (k == u'\\' || k == u'{' || k == u'}')
        {
            m_i += 2;
            addChar(k);
            return;
        }
        if (kCodes.find(k) == std::u16string::npos)
        {
            // Not a code: the backslash stays and the character reads on.
            ++m_i;
            addChar(u'\\');
            return;
        }
        // Text read so far keeps the old format, so it must become a fragment before any case
        // changes the state.
        closeRun();
        m_i += 2;
        if (k != u'P') m_pendingStart = true;
        // None of the cases pushes onto m_stack, so this reference stays valid through the switch.
        wzmtext::TextProps& state = top();
        bool relative = false;
        switch (k)
        {
        case u'P':
            marker(true, true, false, false);
            // The new paragraph starts with the format of the one before, so in "\pi2;a\Pb" both
            // paragraphs have the indent.
            m_out.paragraphs.push_back(m_out.paragraphs.back());
            return;
        case u'N':
            marker(true, false, true, false);
            m_out.paragraphs.push_back(m_out.paragraphs.back());
            // After a column break an "s" item without a style letter no longer finds the style
            // remembered from before.
            m_spacingStyle = 0;
            return;
        case u'A':
        case u'a':
        {
            const long long v = integer(true);
            // Clamped to 0..2: "\A7;" gives 2 and "\A-1;" gives 0.
            state.verticalAlignment = v < 0 ? 0 : int(std::min<long long>(v, 2));
            return;
        }
        case u'C':
        {
            const double v = number(relative);
            if (!std::isfinite(v)) return;
            const long long index = std::llround(v);
            // 0 is by block, 1 to 255 an index and 257 the entity's own colour. The rest, 256 and
            // negative values among them, become by layer.
            if (index == 0)
                state.color = WzCmEntityColor(std::uint32_t(WzCmEntityColor::kByBlock) << 24);
            else if (index >= 1 && index <= 255)
                state.color = WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByACI) << 24) | std::uint32_t(index));
            else if (index == 257)
                state.color = WzCmEntityColor(wzmtext::kEntityColor);
            else
                state.color = WzCmEntityColor(std::uint32_t(WzCmEntityColor::kByLayer) << 24);
            return;
        }
        case u'c':
        {
            // Red in the low byte of the decimal value.
            const std::uint32_t v = std::uint32_t(integer(false) & 0xFFFFFF);
            // The low and high bytes change places: 255 (0x0000FF) becomes 0xFF0000, pure red.
            // writePropertyChanges does the same swap when writing.
            const std::uint32_t rgb = ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
            state.color = WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) | rgb);
            return;
        }
        case u'H':
        case u'h':
        {
            double v = number(relative);
            // An 'x' makes the value a factor: "\H0.5x;" at height 2.5 gives 1.25. Factors in
            // nested groups multiply, since the size they start from is the current one.
            if (relative) v *= state.style.textSize();
            // Zero, negative and non-finite heights leave the size as it was.
            if (std::isfinite(v) && v > 0.0) state.style.setTextSize(v);
            return;
        }
        case u'W':
        case u'w':
        {
            double v = number(relative);
            if (relative) v *= state.style.xScale();
            // The limits apply after a relative factor is worked in, so repeated "\W2x;" codes
            // stop at 10. writeGap relies on this upper limit.
            if (std::isfinite(v)) state.style.setXScale(std::clamp(v, 0.1, 10.0));
            return;
        }
        case u'Q':
        case u'q':
        {
            const double v = number(relative);
            if (!std::isfinite(v)) return;
            double d = std::fmod(v, 360.0);
            if (d < 0.0) d += 360.0;
            // Angles are brought into 0..360 first, so "\Q-15;" is stored as 345 degrees in
            // radians. Angles further than 85 degrees from upright count as 0: "\Q100;" removes
            // the slant.
            state.style.setObliquingAngle(d <= 85.0 || d >= 275.0 ? d * kMTextPi / 180.0 : 0.0);
            return;
        }
        case u'T':
        case u't':
        {
            const double v = number(relative);
            if (std::isfinite(v)) state.style.setTrackingPercent(std::clamp(v, 0.75, 4.0));
            return;
        }
        case u'L': state.style.setUnderlined(true); return;
        case u'l': state.style.setUnderlined(false); return;
        case u'O': state.style.setOverlined(true); return;
        case u'o': state.style.setOverlined(false); return;
        case u'K': state.style.setStriked(true); return;
        case u'k': state.style.setStriked(false); return;
        case u'F':
        case u'f': return fontCode(k == u'f');
        case u'S':
        case u's': return stackCode();
        case u'p': return paragraphCode();
        default: return;
        }
    }

    // "\F" and "\f": name[,bigfont][|options];
    void fontCode(bool typefaceCode)
    {
        std::u16string name, bigFont;
        bool bold = false, italic = false;
        int charset = 0, pitch = 0;
        bool inBig = false;
        while (m_i < m_s.size())
        {
            const char16_t c = m_s[m_i];
            if (c == u';' || c == u'|') break;
            ++m_i;
            // Line breaks inside a font name are dropped, so a name wrapped over two lines still
            // reads whole.
            if (c == u'\r' || c == u'\n') continue;
            // Only the first comma divides: "\Fa.shx,b.shx;" gives the font a.shx and the big font
            // b.shx, and any later comma stays in the big font's name.
            if (c == u',' && !inBig)
            {
                inBig = true;
                continue;
            }
            (inBig ? bigFont : name).push_back(c);
        }
        if (m_i < m_s.size() && m_s[m_i] == u'|')
        {
            // Options: a letter and a number each, separated by '|', up to ';'.
            ++m_i;
            while (m_i < m_s.size() && m_s[m_i] != u';')
            {
                const char16_t option = m_s[m_i++];
                if (option == u'|') continue;
                long long v = 0;
                while (m_i < m_s.size() && m_s[m_i] >= u'0' && m_s[m_i] <= u'9')
                {
                    if (v < 100000000LL) v = v * 10 + (m_s[m_i] - u'0');
                    ++m_i;
                }
                // Other letters are read with their digits and then ignored, so an unfamiliar
                // option does not disturb the ones after it.
                if (option == u'b') bold = v != 0;
                else if (option == u'i') italic = v != 0;
                else if (option == u'c') charset = int(v & 0xFF);
                else if (option == u'p') pitch = int(v & 0xFF);
            }
        }
        if (m_i < m_s.size() && m_s[m_i] == u';') ++m_i;
        applyFont(typefaceCode, name, bigFont, bold, italic, charset, pitch);
    }

    void applyFont(bool typefaceCode, const std::u16string& name, const std::u16string& bigFont, bool bold, bool italic,
                   int charset, int pitch)
    {
        WzGiTextStyle& style = top().style;
        // An empty name keeps the current font and ignores the options.
        if (name.empty()) return;
        const bool shapeFile = endsWithNoCase(name, ".SHX");
        const bool fontFile =
            shapeFile || endsWithNoCase(name, ".TTF") || endsWithNoCase(name, ".TTC") || endsWithNoCase(name, ".OTF");
        // A copy taken before the calls that change the font; it is set again below when the code
        // names no big font.
        const WzString previousBig = style.bigFontFileName();
        // "\F" and names with a known file ending set a font file; only "\f" with another name
        // selects a typeface, with its bold, italic, character set and pitch.
        if (fontFile || !typefaceCode)
        {
            style.setFileName(toWz(name));
            if (fontFile && !shapeFile) style.setShxFont(false);
        }
        else
            style.setFont(toWz(name), bold, italic, charset, pitch);
        // A character set of 0 leaves the code page alone. The page matters later in the text, as
        // "\M+" escapes are read in it.
        if (charset != 0 && (fontFile || typefaceCode))
            style.setCodePage(std::int32_t(WzCharMapper::charsetToCodePage(charset)));
        if (style.isShxFont())
        {
            if (!bigFont.empty())
                style.setBigFontFileName(toWz(bigFont));
            else if (!previousBig.isEmpty())
                style.setBigFontFileName(previousBig);
        }
        // Loading is the costly part, so one reading does it at most kMaxFontLoads times. Past
        // that the style still takes the new names, but loadFonts is not called for it.
        if (m_options.pDb && m_fontLoads < wzmtext::kMaxFontLoads)
        {
            ++m_fontLoads;
            style.loadFonts(m_options.pDb);
        }
    }

    // "\S": upper, separator, lower up to ';'.
    void stackCode()
    {
        const std::size_t start = m_i;
        std::u16string all;
        std::size_t split = std::u16string::npos;
        char16_t type = u'^', alignChar = 0;
        while (m_i < m_s.size() && m_s[m_i] != u';')
        {
            char16_t c = m_s[m_i++];
            if (c == u'\\' && m_i < m_s.size())
            {
                // An escaped separator is ordinary text: "\S1\/2;" gives the upper text "1/2" and
                // no lower one.
                all.push_back(m_s[m_i++]);
                continue;
            }
            if (c == u'/' || c == u'#' || c == u'^')
            {
                // The last separator wins and earlier ones vanish: "1/2#3" gives the upper text
                // "12", the lower "3" and the type '#'.
                split = all.size();
                type = c;
                alignChar = 0;
                continue;
            }
            // A '~' splits like '^' and also takes the next character as the one to align on:
            // "12~.5" gives "12", "5" and '.'.
            if (c == u'~' && m_i < m_s.size() && m_s[m_i] != u';')
            {
                split = all.size();
                type = u'^';
                alignChar = m_s[m_i++];
                continue;
            }
            all.push_back(c);
        }
        if (m_i < m_s.size()) ++m_i;
        wzmtext::TextProps fragment = top();
        fragment.isStacked = true;
        fragment.startsRun = true;
        fragment.stack.type = split == std::u16string::npos ? u'^' : type;
        fragment.stack.alignChar = alignChar;
        fragment.stack.upper = split == std::u16string::npos ? all : all.substr(0, split);
        fragment.stack.lower = split == std::u16string::npos ? std::u16string() : all.substr(split);
        // Expanded only after the split, because that is an index into the unexpanded text and
        // "%%d" shrinks from three units to one.
        wzmtext::expandSpecialCodes(fragment.stack.upper, fragment.style);
        wzmtext::expandSpecialCodes(fragment.stack.lower, fragment.style);
        fragment.text = fragment.stack.upper + fragment.stack.lower;
        // The stack never passes through m_run; code() has already closed the text before it, so
        // the order holds.
        push(std::move(fragment), start, m_i);
        m_pendingStart = true;
    }

    // "\p": the paragraph format of the current (last) paragraph.
    void paragraphCode()
    {
        // Changes the last paragraph in place, including for text already read since the last
        // "\P".
        wzmtext::ParagraphProps& p = m_out.paragraphs.back();
        bool relative = false;
        bool extended = false;
        while (m_i < m_s.size() && m_s[m_i] != u';')
        {
            const char16_t letter = m_s[m_i++];
            // Worked out anew for each letter, because an 'x' earlier in the code changes it. With
            // a base height of 2.5 "\pxi2,l1;" gives indents of 5 and 2.5, while "\pi2;" gives 2.
            // The flag is copied to following paragraphs, so they go on scaling without an 'x' of
            // their own.
            const double unit = p.extendedSyntax ? m_baseHeight : 1.0;
            switch (letter)
            {
            case u'x':
                p.extendedSyntax = true;
                extended = true;
                break;
            case u'i':
            case u'l':
            case u'r':
            {
                const double v = number(relative);
                if (!std::isfinite(v)) break;
                if (letter == u'i') p.firstLineIndent = v * unit;
                else if (letter == u'l') p.leftIndent = v * unit;
                else if (extended) p.rightIndent = v * unit;
                if (letter != u'r') p.hasIndents = true;
                backOverComma();
                break;
            }
            case u't':
                // A new list replaces the inherited stops; "\pt;" leaves none.
                p.tabStops.clear();
                tabList(p, unit, extended);
                break;
            case u'q':
                if (m_i < m_s.size())
                {
                    const char16_t a = m_s[m_i++];
                    // The numbers are positions in the letter table of writeParagraphCode. An
                    // unknown letter gives 0 and takes the paragraph's alignment away.
                    const int v = a == u'l' ? 1 : a == u'c' ? 2 : a == u'r' ? 3 : a == u'j' ? 4 : a == u'd' ? 5 : 0;
                    p.alignment = v;
                    p.hasAlignment = v != 0;
                    if (m_i < m_s.size() && m_s[m_i] == u',') ++m_i;
                }
                break;
            case u'b':
            case u'a':
            {
                const double v = number(relative);
                if (!std::isfinite(v)) break;
                (letter == u'b' ? p.spaceBefore : p.spaceAfter) = v * m_baseHeight;
                (letter == u'b' ? p.hasSpaceBefore : p.hasSpaceAfter) = true;
                backOverComma();
                break;
            }
            case u's':
            {
                const char16_t kind = m_i < m_s.size() ? m_s[m_i] : u';';
                const int style = kind == u'e' ? 1 : kind == u'a' ? 2 : kind == u'm' ? 3 : 0;
                if (kind != u';') ++m_i;
                double v = 1.0;
                // A style letter without a number keeps the factor of 1.
                if (m_i < m_s.size() && m_s[m_i] != u';' && m_s[m_i] != u',') v = number(relative);
                if (style != 0)
                {
                    m_spacingStyle = style;
                    p.lineSpacingStyle = style;
                }
                else if (m_spacingStyle != 0)
                    p.lineSpacingStyle = m_spacingStyle;
                if (style != 0 || m_spacingStyle != 0)
                {
                    p.lineSpacingFactor = std::isfinite(v) && v > 0.0 ? v : 1.0;
                    p.hasLineSpacing = true;
                }
                else
                    p.hasLineSpacing = false;
                backOverComma();
                break;
            }
            case u',': break;
            default:
                // Another letter switches to the extended form and is skipped.
                extended = true;
                break;
            }
        }
        if (m_i < m_s.size()) ++m_i;
    }

    // The number reader takes a ';' that ends the code: leave it for the loop.
    void backOverComma()
    {
        // Without this step back the loop in paragraphCode would miss the end of the code and read
        // the following text as paragraph items.
        if (m_i > 0 && m_s[m_i - 1] == u';') --m_i;
        if (m_i < m_s.size() && m_s[m_i] == u',') ++m_i;
    }

    // Reads stops until the ';' or an item that is no stop. With a base height of 2.5
    // "\pxt4,c8,qc;" gives a plain stop at 10 and one of kind 1 at 20, then returns at the 'q' for
    // paragraphCode to read.
    void tabList(wzmtext::ParagraphProps& p, double unit, bool extended)
    {
        while (m_i < m_s.size() && m_s[m_i] != u';')
        {
            wzmtext::TabStop stop;
            const char16_t c = m_s[m_i];
            if (extended && c == u'c') stop.kind = 1, ++m_i;
            else if (extended && c == u'r') stop.kind = 2, ++m_i;
            else if (extended && c == u'D' && m_i + 1 < m_s.size())
            {
                const char16_t d = m_s[m_i + 1];
                // The second unit belongs to the kind, so the comma in "D,5" does not end the
                // item.
                stop.kind = d == u'.' ? 3 : d == u',' ? 4 : 5;
                m_i += 2;
            }
            bool relative = false;
            const double v = number(relative);
            if (m_i > 0 && m_s[m_i - 1] == u';') --m_i;
            // Stops beyond 1000 are still read, to keep the position right, but not stored.
            if (std::isfinite(v) && p.tabStops.size() < 1000)
            {
                stop.position = v * unit;
                p.tabStops.push_back(stop);
            }
            if (m_i < m_s.size() && m_s[m_i] == u',')
            {
                ++m_i;
                // A letter after the comma starts the next item of the code.
                if (m_i < m_s.size() && !(m_s[m_i] >= u'0' && m_s[m_i] <= u'9') && m_s[m_i] != u'.' &&
                    m_s[m_i] != u'-' && m_s[m_i] != u'+' && !(extended && (m_s[m_i] == u'c' || m_s[m_i] == u'r' ||
                                                                           m_s[m_i] == u'D')))
                    return;
                continue;
            }
            return;
        }
    }

    const std::u16string& m_s;
    wzmtext::ReadOptions m_options;
    CharacterReader m_chars;
    std::vector<wzmtext::TextProps> m_stack;
    wzmtext::ContentsReading m_out;
    std::u16string m_run;
    std::size_t m_i = 0;
    // Where the step being read started, where the run's characters lie in
    // the contents, and where the last fragment ended.
    std::size_t m_stepStart = 0, m_runRawStart = 0, m_runRawEnd = 0, m_rawMark = 0;
    // Means something only while m_inField is true.
    std::size_t m_fieldEnd = 0;
    std::size_t m_endCache = kUnsearched, m_startCache = kUnsearched;
    double m_baseHeight = 0.2;
    int m_spacingStyle = 0;
    int m_fontLoads = 0;
    int m_ignoredOpen = 0;
    bool m_pendingStart = false;
    bool m_inField = false;
    bool m_runIsDoubleByte = false;
};

std::u16string formatFixed5(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.5f", std::isfinite(v) ? v : 0.0);
    return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

std::u16string ascii(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

// Differences within the tolerance count as rounding and write no code.
bool differs(double a, double b) { return std::fabs(a - b) > 1e-10; }
} // namespace

namespace wzmtext
{
// Has to run before readContents, which has no "\~" code and would keep its backslash as text.
WzString prepareMTextContents(const WzString& contents)
{
    // Without a backslash nothing changes: the contents are shared, not copied.
    const char16_t* pChars = contents.chars();
    const std::size_t length = std::size_t(contents.getLength());
    if (std::find(pChars, pChars + length, u'\\') == pChars + length) return contents;
    std::u16string s(pChars, length);
    std::u16string out;
    out.reserve(s.size());
    // One pass: an escaped backslash is copied whole, so "\\~" stays.
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] == u'\\' && i + 1 < s.size())
        {
            if (s[i + 1] == u'~')
            {
                out.push_back(char16_t(0xA0));
                ++i;
                continue;
            }
            if (s[i + 1] == u'\\')
            {
                out.append(u"\\\\");
                ++i;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return WzString(out.data(), int(out.size()));
}

ContentsReading readContents(const std::u16string& contents, const TextProps& base, const ReadOptions& options)
{
    return ContentsReader(contents, base, options).run();
}

// Gives text for reading or searching, not for reading back: a stack shows '/' whatever its
// separator, and column and paragraph breaks look like any line break.
std::u16string plainText(const ContentsReading& reading)
{
    std::u16string out;
    for (const TextProps& f : reading.fragments)
    {
        if (f.isStacked)
            out += f.stack.upper + u"/" + f.stack.lower;
        else if (f.isTab)
            out.push_back(u'\t');
        else if (f.lineBreak)
            out += u"\r\n";
        else
            out += f.text;
    }
    return out;
}

// Follows the rules of ContentsReader::specialCode for text that does not pass through the reader,
// so the two must change together: "45%%d" becomes 45 and a degree sign.
void expandSpecialCodes(std::u16string& text, const WzGiTextStyle& style)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == u'%' && i + 2 < text.size() && text[i + 1] == u'%')
        {
            const char16_t k = text[i + 2];
            if (k == u'c' || k == u'C')
                out.push_back(textMeasurer().holdsCharacter(style, char16_t(0x2205)) == 0 ? char16_t(0xD8)
                                                                                          : char16_t(0x2205));
            else if (k == u'd' || k == u'D')
                out.push_back(char16_t(0xB0));
            else if (k == u'p' || k == u'P')
                out.push_back(char16_t(0xB1));
            else
            {
                out.push_back(u'%');
                // One step here and one by the loop pass both signs, so the character after them
                // is looked at on its own.
                i += 1;
                continue;
            }
            i += 2;
            continue;
        }
        out.push_back(text[i]);
    }
    text = std::move(out);
}

// Six decimals without the locale and without a cut: a finite double of
// any size keeps all its digits.
std::u16string fixedSixDecimals(double v)
{
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // makes 317 characters.
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    const std::string text(buffer, r.ec == std::errc() ? r.ptr : buffer);
    return ascii(text.c_str());
}

// Turns "2.500000" into "2.5," and "10.000000" into "10,": the point stops the removal of zeros,
// so those of the whole part stay. The comma separates items in a paragraph code; callers drop or
// replace it at the end.
std::u16string trimNumber(const std::u16string& number)
{
    if (number.find(u'.') == std::u16string::npos) return number;
    std::u16string s = number;
    while (!s.empty() && s.back() == u'0') s.pop_back();
    if (!s.empty() && s.back() == u'.') s.pop_back();
    return s + u",";
}

std::u16string writeParagraphCode(const ParagraphProps& p, bool plain)
{
    // The reader set the default tab to four base heights, so a quarter of it is the height its
    // distances were multiplied by. A tab size that is not usable gives 1 and avoids a division by
    // zero.
    const double h = p.defaultTabSize > 1e-10 && std::isfinite(p.defaultTabSize) ? p.defaultTabSize / 4.0 : 1.0;
    const double unit = plain ? 1.0 : h;
    auto num = [](double v) {
        return trimNumber(fixedSixDecimals(std::isfinite(v) ? v : 0.0));
    };
    std::u16string out = plain ? u"\\p" : u"\\px";
    // A zero indent is written when the paragraph has indents set, so that reading it back
    // overrides an inherited one.
    if (p.hasIndents || p.firstLineIndent != 0.0) out += u"i" + num(p.firstLineIndent / unit);
    if (p.hasIndents || p.leftIndent != 0.0) out += u"l" + num(p.leftIndent / unit);
    if (!plain)
    {
        if (p.rightIndent != 0.0) out += u"r" + num(p.rightIndent / h);
        if (p.hasSpaceBefore) out += u"b" + num(p.spaceBefore / h);
        if (p.hasSpaceAfter) out += u"a" + num(p.spaceAfter / h);
        if (p.hasLineSpacing)
        {
            // The place in the string is the style number, matching the letters paragraphCode
            // reads.
            static const char16_t kStyles[] = u"*eam";
            out += u"s";
            out.push_back(p.lineSpacingStyle >= 0 && p.lineSpacingStyle <= 3 ? kStyles[p.lineSpacingStyle] : u'*');
            out += num(p.lineSpacingFactor);
        }
        if (p.hasAlignment)
        {
            static const char16_t kAlignments[] = u"*lcrjd";
            out += u"q";
            out.push_back(p.alignment >= 0 && p.alignment <= 5 ? kAlignments[p.alignment] : u'*');
            out += u",";
        }
    }
    bool tabs = false;
    for (const TabStop& stop : p.tabStops)
    {
        if (plain && stop.kind != 0) continue;
        if (!tabs) out += u"t";
        tabs = true;
        out += num(stop.position / unit);
    }
    // The last separator becomes the end of the code: height 2.5 with indents of 5 and 2.5 gives
    // "\pxi2,l1;".
    if (!out.empty() && out.back() == u',') out.back() = u';';
    // Below four characters only the "\p" or "\px" is there, and an empty code is better left out.
    return out.size() < 4 ? std::u16string() : out;
}

// Makes absolute heights relative to the text height: at 2.5 "\H5;" becomes "\H2.00000x;". A text
// height that is not finite and positive leaves the contents as they are.
std::u16string rescaleHeightCodes(const std::u16string& s, double textHeight)
{
    std::u16string out;
    out.reserve(s.size());
    const bool usable = std::isfinite(textHeight) && textHeight > 0.0;
    std::size_t i = 0;
    while (i < s.size())
    {
        if (s[i] != u'\\' || i + 1 >= s.size())
        {
            out.push_back(s[i++]);
            continue;
        }
        if (s[i + 1] != u'H' || !usable)
        {
            // An escaped backslash is copied whole, so "\\H" is no code.
            out.append(s, i, 2);
            i += 2;
            continue;
        }
        std::size_t j = i + 2;
        std::string digits;
        while (j < s.size() && ((s[j] >= u'0' && s[j] <= u'9') || s[j] == u'.' || s[j] == u'-' || s[j] == u'+' ||
                                s[j] == u'e' || s[j] == u'E'))
            digits.push_back(char(s[j++]));
        char* end = nullptr;
        const double v = std::strtod(digits.c_str(), &end);
        // A height that already has its 'x' is relative and must not be divided again. Only the
        // part up to the 'x' is copied here; the rest follows as ordinary text.
        if (digits.empty() || end == digits.c_str() || (j < s.size() && (s[j] == u'x' || s[j] == u'X')) ||
            !std::isfinite(v))
        {
            out.append(s, i, j - i);
            i = j;
            continue;
        }
        out += u"\\H" + formatFixed5(v / textHeight) + u"x;";
        i = j < s.size() && s[j] == u';' ? j + 1 : j;
    }
    return out;
}

std::u16string writeStackCode(const std::u16string& upper, char16_t type, const std::u16string& lower)
{
    return u"\\S" + upper + std::u16string(1, type) + lower + u";";
}

// Prefers the typeface over the file name and gives an empty string when the style has neither.
// The option letters are those fontCode reads.
std::u16string writeFontCode(const WzGiTextStyle& s)
{
    const WzString& name = s.typeface().isEmpty() ? s.fileName() : s.typeface();
    if (name.isEmpty()) return std::u16string();
    const std::u16string n(name.chars(), std::size_t(name.getLength()));
    if (s.isShxFont()) return u"\\F" + n + u";";
    WzString face;
    bool bold = false, italic = false;
    int charset = 0, pitch = 0;
    s.font(face, bold, italic, charset, pitch);
    return u"\\f" + n + u"|b" + ascii(std::to_string(int(bold)).c_str()) + u"|i" +
           ascii(std::to_string(int(italic)).c_str()) + u"|c" + ascii(std::to_string(charset).c_str()) + u"|p" +
           ascii(std::to_string(pitch).c_str()) + u";";
}

// Neighbouring fragments of one format share a group: underlined "a" and "b" and then a plain "c"
// give "{\La", "b" and "}c". The caller must pass the same group each time and write the last "}"
// itself when it is still open.
std::u16string writeFragment(const TextProps& fragment, WrittenGroup& group, const TextProps& base)
{
    std::u16string out;
    if (!(group.open && writePropertyChanges(fragment, group.opener).empty()))
    {
        if (group.open) out += u"}";
        group.open = false;
        // Compared with the base, not with the opener, because the closing brace has already
        // brought the base format back.
        const std::u16string changes = writePropertyChanges(fragment, base);
        if (!changes.empty())
        {
            out += u"{" + changes;
            group.open = true;
            group.opener = fragment;
        }
    }
    for (char16_t c : fragment.text)
    {
        out += c;
        // The reader takes a doubled backslash as one character of text; a single one could start
        // a code.
        if (c == u'\\') out += c;
    }
    return out;
}

namespace
{
double blankAdvance(const TextProps& props, WzDbDatabase* pDb, std::size_t count)
{
    double a, b, c, d, e;
    measureString(pDb, props.style, std::u16string(count, u' '), a, b, c, d, e);
    return std::max(e, c);
}
} // namespace

std::u16string padWithBlanks(const TextProps& props, double width, WzDbDatabase* pDb)
{
    const double blank = blankAdvance(props, pDb, 1);
    std::u16string out;
    // Written as a negation so that a NaN width of the blank ends here too; the loop below needs a
    // real step to finish.
    if (!(blank > 1e-5) || !std::isfinite(width)) return out;
    // Stopping half a blank early rounds to the nearest count: with blanks of 1 a width of 3.4
    // gives three and 3.6 gives four.
    for (double sum = 0.0; sum < width - blank / 2.0 && out.size() < kMaxGapBlanks; sum += blank) out += u' ';
    return out;
}

std::u16string writeGap(const TextProps& props, double width, WzDbDatabase* pDb, bool asText)
{
    if (!std::isfinite(width)) return std::u16string();
    if (!asText)
    {
        std::u16string n = trimNumber(fixedSixDecimals(width));
        if (!n.empty() && n.back() == u',') n.pop_back();
        return u"\\pi" + n + u";";
    }
    const double blank = blankAdvance(props, pDb, 1);
    if (!(blank > 1e-10)) return std::u16string();
    const double ratio = width / blank;
    // The width code can't go below 0.1 when read back, so a narrower gap is left out.
    if (!(ratio >= 0.1)) return std::u16string();
    const std::u16string font = writeFontCode(props.style);
    // One blank stretched to the gap: a blank of 0.5 and a gap of 2 give "\W4.00000;". The braces
    // keep the width from reaching the text after it.
    if (ratio < 10.0) return u"{" + font + u"\\W" + formatFixed5(ratio) + u"; }";
    // Enough blanks to keep each one's factor within 10: a ratio of 25 takes three, each about 8.3
    // times as wide. The bound of 1e9 comes before the cast, which a huge ratio would overflow.
    const std::size_t n = std::min<std::size_t>(kMaxGapBlanks, std::size_t(std::min(ratio, 1e9) / 10.0) + 1);
    const double all = blankAdvance(props, pDb, n);
    if (!(all > 1e-10)) return std::u16string();
    // The width code reads back clamped to 10: a wider gap is written at that.
    return u"{" + font + u"\\W" + formatFixed5(std::min(10.0, width / all)) + u";" + std::u16string(n, u' ') + u"}";
}

// Writes the codes that lead from format b to format a. An empty result means the same format to
// writeFragment, so a property not compared here would be lost whenever it is the only difference.
std::u16string writePropertyChanges(const TextProps& a, const TextProps& b)
{
    std::u16string out;
    if (a.verticalAlignment != b.verticalAlignment) out += u"\\A" + ascii(std::to_string(a.verticalAlignment).c_str()) + u";";
    const WzGiTextStyle &s = a.style, &t = b.style;
    if (!(s.fileName() == t.fileName()) || !(s.typeface() == t.typeface()) ||
        !(s.bigFontFileName() == t.bigFontFileName()))
        out += writeFontCode(s);
    // Written as a factor of the size in force, 5 over 2.5 as "\H2.00000x;", so the codes still
    // fit when the base height changes. A size of 0 can't serve as the divisor.
    if (differs(s.textSize(), t.textSize()) && t.textSize() != 0.0)
        out += u"\\H" + formatFixed5(s.textSize() / t.textSize()) + u"x;";
    if (differs(s.obliquingAngle(), t.obliquingAngle()))
        out += u"\\Q" + formatFixed5(s.obliquingAngle() * 180.0 / kMTextPi) + u";";
    if (differs(s.xScale(), t.xScale())) out += u"\\W" + formatFixed5(s.xScale() / t.xScale()) + u"x;";
    if (differs(s.trackingPercent(), t.trackingPercent())) out += u"\\T" + formatFixed5(s.trackingPercent()) + u";";
    if (s.isUnderlined() != t.isUnderlined()) out += s.isUnderlined() ? u"\\L" : u"\\l";
    if (s.isOverlined() != t.isOverlined()) out += s.isOverlined() ? u"\\O" : u"\\o";
    if (s.isStriked() != t.isStriked()) out += s.isStriked() ? u"\\K" : u"\\k";
    if (!(a.color == b.color))
    {
        const std::uint32_t v = a.color.color();
        if (a.color.colorMethod() == WzCmEntityColor::kByACI)
            out += u"\\C" + ascii(std::to_string(v & 0xFFFF).c_str()) + u";";
        else if (a.color.colorMethod() == WzCmEntityColor::kByColor)
        {
            const std::uint32_t lowRed = ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
            out += u"\\c" + ascii(std::to_string(lowRed).c_str()) + u";";
        }
    }
    return out;
}
} // namespace wzmtext
