/*
 * Evaluates a formula in a single pass while reading it, without building a syntax tree. The
 * scanner turns the text into tokens on demand, and the parser keeps operands, pending operators
 * and open constructs on one explicit stack, so nesting costs stack entries and not recursion. As
 * soon as an operator or a closing token shows that a part is complete, the parser calls the
 * matching wzformula operation and replaces that part by its result. Both halves share the
 * context: it supplies the angle units, holds the values that the stack entries point to, and
 * receives the final result. A syntax error or a failed operation clears the context's ok flag and
 * ends the parse.
 */
#include "database/tablevalues/fieldevaluator/WzFormulaParser.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "database/tablevalues/fieldevaluator/WzFormulaCalculator.h"

namespace formula_parser_detail
{
using wzformula::Value;

constexpr double kPiValue = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPiValue;

// Named kinds start at 256, above every byte value, so a character token and a named token can
// never be confused and the parser can switch over both in one statement.
enum TokenKind : int
{
    kEnd = 0,
    // Character tokens are their own byte values.
    kFloat = 256,
    kNumber,
    kObjId,
    kLiteral,
    kPi,
    kAng,
    kIll,
    kNor,
    kVec,
    kVec1,
    kDist,
    kTable,
    kObject,
    kEvaluate,
    kBad   // a number the formula cannot hold
};

// Which fields count depends on kind: number and unitType for kFloat, integer for kNumber, handle
// for kObjId, text for kLiteral. The others keep their defaults.
struct Token
{
    int kind = kEnd;
    double number = 0.0;
    std::int32_t unitType = 0;
    std::int32_t integer = 0;
    std::uint64_t handle = 0;
    std::string text;
};

Token badToken()
{
    Token t;
    t.kind = kBad;
    return t;
}

bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }
// Only lower-case letters form words. An upper-case letter matches no rule of scan() and is
// skipped there like any unknown byte.
bool isLetter(char c) noexcept { return c >= 'a' && c <= 'z'; }
// The apostrophe counts as white space, so a stray one between tokens is skipped. Number rules
// that give it a meaning, such as feet or minutes, must therefore test for it before white space
// is passed over.
bool isWhite(char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\''; }

// Splits the text into tokens by longest match, with one token of lookahead. It keeps only a view,
// so the text must outlive the scanner.
class Scanner
{
public:
    Scanner(std::string_view text, std::int16_t angleUnits) : m_s(text), m_angleUnits(angleUnits) {}

    Token next()
    {
        // While a peeked token is held, m_i already stands behind it. It has to be handed out
        // before scanning goes on, or the token would be lost.
        if (m_hasPeek)
        {
            m_hasPeek = false;
            return std::move(m_peek);
        }
        return scan();
    }
    const Token& peek()
    {
        if (!m_hasPeek)
        {
            m_peek = scan();
            m_hasPeek = true;
        }
        return m_peek;
    }

private:
    std::string_view m_s;
    std::size_t m_i = 0;
    std::int16_t m_angleUnits;
    Token m_peek;
    bool m_hasPeek = false;

    // Answers a zero byte beyond the end, which is neither digit, letter nor white space. The
    // rules can thus look ahead without bounds checks, and their loops stop at the end of the
    // text.
    char at(std::size_t i) const noexcept { return i < m_s.size() ? m_s[i] : '\0'; }

    std::size_t digitsFrom(std::size_t i) const noexcept
    {
        while (i < m_s.size() && isDigit(m_s[i])) ++i;
        return i;
    }

    // NUM from i: its end (i when there is none); hasPoint tells its kind.
    std::size_t numFrom(std::size_t i, bool& hasPoint) const noexcept
    {
        hasPoint = false;
        std::size_t j = digitsFrom(i);
        // A point needs a digit on at least one side: "1." and ".5" are numbers, "." alone is not.
        if (at(j) == '.' && (j > i || isDigit(at(j + 1))))
        {
            hasPoint = true;
            j = digitsFrom(j + 1);
            // An exponent is read only after a point, so "1.5e3" is one number while "1e3" stops
            // behind the 1. Without digits after the e the number ends before it.
            if (at(j) == 'e')
            {
                std::size_t k = j + 1;
                if (at(k) == '+' || at(k) == '-') ++k;
                const std::size_t e = digitsFrom(k);
                if (e > k) j = e;
            }
        }
        return j;
    }

    // Succeeds only if the whole range is consumed and the value is finite, so a number too large
    // for a double is refused and never becomes infinity.
    bool readDouble(std::size_t from, std::size_t to, double& out) const
    {
        auto [ptr, ec] = std::from_chars(m_s.data() + from, m_s.data() + to, out);
        return ec == std::errc() && ptr == m_s.data() + to && std::isfinite(out);
    }

    // Feet and inches from a run of digits: the end, or 0.
    std::size_t feetInchesFrom(std::size_t i, double& value) const
    {
        // The value is in inches: 1'6" gives 1 * 12 + 6 = 18, and 1'-6 1/2" gives 18.5. Zero can
        // mean "no match" because a match always ends behind i.
        const std::size_t feetEnd = digitsFrom(i);
        if (feetEnd == i || at(feetEnd) != '\'') return 0;
        std::size_t j = feetEnd + 1;
        if (at(j) == ' ' || at(j) == '\'' || at(j) == '-') ++j;
        bool point = false;
        const std::size_t inchesEnd = numFrom(j, point);
        if (inchesEnd == j) return 0;
        double feet = 0.0, inches = 0.0, fraction = 0.0;
        if (!readDouble(i, feetEnd, feet) || !readDouble(j, inchesEnd, inches)) return 0;
        std::size_t k = inchesEnd;
        // An optional fraction after white space.
        std::size_t w = k;
        while (w < m_s.size() && isWhite(m_s[w])) ++w;
        if (w > k)
        {
            const std::size_t numEnd = digitsFrom(w);
            if (numEnd > w && at(numEnd) == '/')
            {
                const std::size_t denEnd = digitsFrom(numEnd + 1);
                double n = 0.0, d = 0.0;
                // With a zero denominator or an incomplete fraction, k stays behind the inches.
                // The inch mark is then not found at k and the whole length is refused.
                if (denEnd > numEnd + 1 && readDouble(w, numEnd, n) && readDouble(numEnd + 1, denEnd, d) && d != 0.0)
                {
                    fraction = n / d;
                    k = denEnd;
                }
            }
        }
        // The closing inch mark is required. Without it 1'6 is no length, and its digits are read
        // as two separate numbers.
        if (at(k) != '"') return 0;
        value = feet * 12.0 + inches + fraction;
        return std::isfinite(value) ? k + 1 : 0;
    }

    // Degrees with optional minutes and seconds after a 'd' at i: the end.
    std::size_t minutesSecondsFrom(std::size_t i, double& degrees) const
    {
        bool point = false;
        std::size_t j = i;
        std::size_t e = numFrom(j, point);
        double v = 0.0;
        // A number counts as minutes only if its mark follows directly. Otherwise j stays put and
        // the number is left for the next token or tried as seconds. For example 12d30'36" gives
        // 12 + 30/60 + 36/3600 = 12.51 degrees.
        if (e > j && at(e) == '\'' && readDouble(j, e, v))
        {
            degrees += v / 60.0;
            j = e + 1;
            e = numFrom(j, point);
        }
        if (e > j && at(e) == '"' && readDouble(j, e, v))
        {
            degrees += v / 3600.0;
            j = e + 1;
        }
        return j;
    }

    // An angle in drawing notation from a NUM: the end, or 0.
    std::size_t angleFrom(std::size_t i, double& radians) const
    {
        bool point = false;
        const std::size_t e = numFrom(i, point);
        double v = 0.0;
        if (e == i || !readDouble(i, e, v)) return 0;
        // The letter directly behind the number decides: d for degrees, g for grads with 200 to
        // the half turn, r for radians. So 90d and 100g both give pi / 2. A number without one of
        // them is no angle.
        const char unit = at(e);
        if (unit == 'd')
        {
            const std::size_t end = minutesSecondsFrom(e + 1, v);
            radians = v * kPiValue / 180.0;
            return end;
        }
        if (unit == 'g')
        {
            radians = v * kPiValue / 200.0;
            return e + 1;
        }
        if (unit == 'r')
        {
            radians = v;
            return e + 1;
        }
        return 0;
    }

    // A surveyor's angle at an 'n' or 's': the end, or 0.
    std::size_t bearingFrom(std::size_t i, double& radians) const
    {
        const char ns = at(i);
        std::size_t j = i + 1;
        if (isWhite(at(j))) ++j;
        const std::size_t whole = digitsFrom(j);
        if (whole == j) return 0;
        std::size_t e = whole;
        // The digits are scanned without numFrom here, so that an e behind a decimal fraction
        // stays the letter for east and is not taken for an exponent.
        if (at(e) == '.') e = digitsFrom(e + 1);
        double degrees = 0.0;
        if (!readDouble(j, e, degrees)) return 0;
        if (at(e) == 'd') e = minutesSecondsFrom(e + 1, degrees);
        if (isWhite(at(e))) ++e;
        const char ew = at(e);
        if (ew != 'e' && ew != 'w') return 0;
        double bearing = 0.0;
        // Converts to degrees counted counter-clockwise from east, where north is 90 and south is
        // 270. So n30e gives 60, n30w gives 120, s30w gives 240 and s30e gives 300.
        if (ns == 'n') bearing = ew == 'e' ? 90.0 - degrees : 90.0 + degrees;
        else bearing = ew == 'e' ? 270.0 + degrees : 270.0 - degrees;
        radians = bearing * kPiValue / 180.0;
        return e + 1;
    }

    // Makes a number token in the drawing's angle units. It carries unit type 2, which the parser
    // hands on to pushNumber; plain numbers and lengths keep 0.
    Token angleToken(double radians) const
    {
        Token t;
        t.kind = kFloat;
        // The angle is brought into one turn. fmod keeps the sign of its argument, so a negative
        // rest needs a full turn added: -10 degrees becomes 350.
        double r = std::fmod(radians, kTwoPi);
        if (r < 0.0) r += kTwoPi;
        t.number = wzformula::angleToDrawingUnits(r, m_angleUnits);
        t.unitType = 2;
        return t;
    }

    // Tries the text as a plain number, a length and an angle, and takes the reading that ends
    // furthest. In 12d30' the plain number ends behind the 12, so the angle wins.
    Token numeric(std::size_t i)
    {
        bool point = false;
        const std::size_t numEnd = numFrom(i, point);
        double length = 0.0, radians = 0.0;
        // Feet are a run of digits without a point, so a decimal number is not tried as a length.
        // The 0 then never equals best, which is at least the end of the number.
        const std::size_t lengthEnd = point ? 0 : feetInchesFrom(i, length);
        const std::size_t angleEnd = angleFrom(i, radians);
        const std::size_t best = std::max({numEnd, lengthEnd, angleEnd});
        Token t;
        if (point && numEnd == best)
        {
            m_i = numEnd;
            t.kind = readDouble(i, numEnd, t.number) ? kFloat : kBad;
            return t;
        }
        if (lengthEnd == best)
        {
            m_i = lengthEnd;
            t.kind = kFloat;
            t.number = length;
            return t;
        }
        if (angleEnd == best)
        {
            m_i = angleEnd;
            return std::isfinite(radians) ? angleToken(radians) : badToken();
        }
        m_i = numEnd;
        std::uint64_t n = 0;
        for (std::size_t k = i; k < numEnd; ++k)
        {
            n = n * 10 + std::uint64_t(m_s[k] - '0');
            // Checked after each digit, so n cannot overflow its 64 bits however long the run is.
            // 2147483647 passes and 2147483648 is bad. A minus sign is a token of its own and does
            // not widen the range.
            if (n > 0x7FFFFFFFull)
            {
                t.kind = kBad;
                return t;
            }
        }
        t.kind = kNumber;
        t.integer = static_cast<std::int32_t>(n);
        return t;
    }

    // Reads a keyword, a function name, a cell address or a surveyor's angle. Dollar signs belong
    // to the word but are dropped from a literal's text, so $b$12 names the same cell as b12.
    Token word(std::size_t i)
    {
        std::size_t j = i;
        while (at(j) == '$') ++j;
        // The caller saw a letter at j.
        ++j;
        while (j < m_s.size() && (isLetter(m_s[j]) || isDigit(m_s[j]) || m_s[j] == '$')) ++j;
        double radians = 0.0;
        if (at(i) == 'n' || at(i) == 's')
        {
            const std::size_t bearingEnd = bearingFrom(i, radians);
            // The angle is taken only if it covers at least the whole word. So n30e is an angle,
            // while n30 has no closing e or w and stays a cell address, and n30east stays a
            // literal.
            if (bearingEnd >= j)
            {
                m_i = bearingEnd;
                return angleToken(radians);
            }
        }
        m_i = j;
        const std::string_view raw = m_s.substr(i, j - i);
        static const struct
        {
            const char* name;
            int kind;
        } kKeywords[] = {{"pi", kPi},     {"ang", kAng},     {"ill", kIll},       {"nor", kNor},
                         {"vec", kVec},   {"vec1", kVec1},   {"dist", kDist},     {"table", kTable},
                         {"object", kObject}, {"evaluate", kEvaluate}};
        Token t;
        // Keywords are compared with the dollar signs still in place, so $pi is a literal and not
        // the constant.
        for (const auto& k : kKeywords)
            if (raw == k.name)
            {
                t.kind = k.kind;
                return t;
            }
        t.kind = kLiteral;
        for (char c : raw)
            if (c != '$') t.text += c;
        return t;
    }

    // "%<\_objid" digits ">%": the end, or 0.
    std::size_t objectIdFrom(std::size_t i, std::uint64_t& handle, bool& overflow) const
    {
        static constexpr std::string_view kHead = "%<\\_objid";
        if (m_s.substr(i, kHead.size()) != kHead) return 0;
        std::size_t j = i + kHead.size();
        while (isWhite(at(j))) ++j;
        const std::size_t d = j;
        handle = 0;
        overflow = false;
        while (isDigit(at(j)))
        {
            const std::uint64_t digit = std::uint64_t(m_s[j] - '0');
            // The test comes before the multiplication, so the handle never wraps around. The
            // digits are still consumed after an overflow, so that the complete id becomes one bad
            // token.
            if (handle > (UINT64_MAX - digit) / 10) overflow = true;
            else handle = handle * 10 + digit;
            ++j;
        }
        if (j == d) return 0;
        while (isWhite(at(j))) ++j;
        if (at(j) != '>' || at(j + 1) != '%') return 0;
        return j + 2;
    }

    // Once the text is used up, each further call answers a kEnd token, so the parser may ask for
    // tokens past the end.
    Token scan()
    {
        static constexpr std::string_view kCharacters = "-+*/^.,()[]<:@#&=>_%";
        while (m_i < m_s.size())
        {
            const std::size_t i = m_i;
            const char c = m_s[i];
            if (isWhite(c))
            {
                ++m_i;
                continue;
            }
            // This test comes before the single characters, so the point of ".5" starts a number,
            // while a point before anything else becomes a character token.
            if (isDigit(c) || (c == '.' && isDigit(at(i + 1)))) return numeric(i);
            if (isLetter(c) || (c == '$' && [&] {
                    std::size_t j = i;
                    while (at(j) == '$') ++j;
                    return isLetter(at(j));
                }()))
                return word(i);
            // An object id is tried first. If the text does not match one, the percent sign falls
            // through and becomes an ordinary character token.
            if (c == '%')
            {
                std::uint64_t handle = 0;
                bool overflow = false;
                if (const std::size_t end = objectIdFrom(i, handle, overflow))
                {
                    m_i = end;
                    Token t;
                    t.kind = overflow ? kBad : kObjId;
                    t.handle = handle;
                    return t;
                }
            }
            ++m_i;
            if (kCharacters.find(c) != std::string_view::npos)
            {
                Token t;
                t.kind = static_cast<unsigned char>(c);
                return t;
            }
            // Any other byte is ignored.
        }
        return Token{};
    }
};

// --- parser -------------------------------------------------------------------------

enum EntryKind
{
    kOperand,
    kSequence,
    kUnary,
    kBinary,
    kGroup,
    kFunction,
    kCall,
    kVector,
    kEvaluateTable
};

// One slot of the parser's stack. The value and sequence pointers refer to objects held by the
// context, so removing an entry does not destroy what it points to.
struct Entry
{
    Entry(EntryKind k = kOperand, Value v = nullptr, WzFormulaSequence* s = nullptr, int o = 0)
        : kind(k), value(v), sequence(s), op(o)
    {
    }
    EntryKind kind;
    Value value = nullptr;
    WzFormulaSequence* sequence = nullptr;
    // The operator character, the call's token kind, or the vector's flags.
    int op = 0;
    // Separators of a vector so far ("," and "<"), elements of a call.
    std::string separators;
    std::string name;
};

// Higher binds tighter; 0 means that the token is not a binary operator, which run() uses as its
// test.
int precedence(int op) noexcept
{
    switch (op)
    {
    case '+':
    case '-': return 1;
    case '*':
    case '/': return 2;
    case '^': return 3;
    default: return 0;
    }
}

// A marker stands for a construct that is still open, such as a parenthesis or a call. Reduction
// stops at it, so operators outside wait until the construct is closed.
bool isMarker(EntryKind k) noexcept { return k != kOperand && k != kSequence && k != kUnary && k != kBinary; }

// Operator-precedence parser. Separators leave no entry on the stack, so the arguments of an open
// construct lie side by side directly above its marker.
class Parser
{
public:
    Parser(WzFormulaContext& c, std::string_view text) : m_c(c), m_scan(text, c.angleUnits) {}

    // Alternates between two states, expecting an operand and expecting an operator or closing
    // token. For 2+3*4, the plus is still pending when the star arrives, as the star binds
    // tighter. At the end, reduce computes 12 and then 14, and finish receives that value.
    void run()
    {
        bool expectOperand = true;
        Token tok = m_scan.next();
        while (m_c.ok)
        {
            // Bounds the nesting depth and the number of pending signs and arguments, checked once
            // per step.
            if (m_stack.size() > std::size_t(kMaxFormulaStack)) return abandon();
            if (tok.kind == kBad) return abandon();
            if (expectOperand)
            {
                // The slot holds only for the token directly behind an opening or a separator. Any
                // other start of the operand, such as a sign, ends the chance of an omitted
                // coordinate or a cell range.
                const Slot slot = m_slot;
                m_slot = kNoSlot;
                if (slot == kVectorSlot && (tok.kind == ',' || tok.kind == '<' || tok.kind == ']'))
                {
                    // An omitted coordinate counts as 0, so [,5] has x = 0 and [] is the origin.
                    if (!pushValue(wzformula::pushNumber(m_c, 0.0))) return abandon();
                    expectOperand = false;
                    continue; // the separator again, as an operator
                }
                // A range is accepted only as a complete element of a function call, as in
                // sum(a1:b3). The peek is needed because a literal alone may also be a cell or a
                // function name.
                if (slot == kElementSlot && tok.kind == kLiteral && m_scan.peek().kind == ':')
                {
                    m_scan.next();
                    Token to = m_scan.next();
                    if (to.kind != kLiteral) return abandon();
                    Value from = wzformula::pushString(m_c, WzString(tok.text.c_str(), kCodePageUtf8));
                    Value last = wzformula::pushString(m_c, WzString(to.text.c_str(), kCodePageUtf8));
                    WzFormulaSequence* s = wzformula::cellRange(m_c, from, last);
                    if (!s) return abandon();
                    m_stack.push_back(Entry{kSequence, nullptr, s});
                    expectOperand = false;
                    tok = m_scan.next();
                    continue;
                }
                switch (tok.kind)
                {
                case '-':
                // The sign waits on the stack and an operand is still expected, so signs can be
                // repeated, as in --2.
                case '+': m_stack.push_back(Entry{kUnary, nullptr, nullptr, tok.kind}); break;
                case kNumber:
                    if (!pushValue(wzformula::pushInteger(m_c, tok.integer))) return abandon();
                    expectOperand = false;
                    break;
                case kFloat:
                    if (!pushValue(wzformula::pushNumber(m_c, tok.number, tok.unitType))) return abandon();
                    expectOperand = false;
                    break;
                case kPi:
                    if (!pushValue(wzformula::pushNumber(m_c, kPiValue))) return abandon();
                    expectOperand = false;
                    break;
                case kLiteral:
                    // An opening parenthesis makes the literal a function name. Otherwise it is a
                    // cell address in the table that is current at this moment.
                    if (m_scan.peek().kind == '(')
                    {
                        m_scan.next();
                        Entry e{kFunction};
                        e.name = tok.text;
                        m_stack.push_back(std::move(e));
                        m_slot = kElementSlot;
                        break;
                    }
                    if (!pushValue(wzformula::cellOfCurrentTable(
                            m_c, wzformula::pushString(m_c, WzString(tok.text.c_str(), kCodePageUtf8)))))
                        return abandon();
                    expectOperand = false;
                    break;
                case '(': m_stack.push_back(Entry{kGroup}); break;
                case kDist:
                case kAng:
                case kVec:
                case kVec1:
                case kNor:
                case kIll:
                    if (m_scan.next().kind != '(') return abandon();
                    m_stack.push_back(Entry{kCall, nullptr, nullptr, tok.kind});
                    break;
                case kTable:
                case kObject:
                {
                    const int head = tok.kind;
                    if (m_scan.next().kind != '(') return abandon();
                    Token id = m_scan.next();
                    // The conditions consume tokens as they are evaluated, so their order is the
                    // grammar: id, closing parenthesis, point.
                    if (id.kind != kObjId || m_scan.next().kind != ')' || m_scan.next().kind != '.') return abandon();
                    Token member = m_scan.next();
                    if (head == kObject)
                    {
                        // Object members are not offered: the formula fails.
                        wzformula::objectMember(m_c, nullptr, nullptr);
                        return abandon();
                    }
                    Value idValue = wzformula::pushObjectHandle(m_c, id.handle);
                    if (!idValue) return abandon();
                    if (member.kind == kLiteral)
                    {
                        if (!pushValue(wzformula::cellOfTable(
                                m_c, idValue, wzformula::pushString(m_c, WzString(member.text.c_str(), kCodePageUtf8)))))
                            return abandon();
                        expectOperand = false;
                        break;
                    }
                    if (member.kind != kEvaluate || m_scan.next().kind != '(') return abandon();
                    // Cell addresses up to the matching closing parenthesis refer to this table.
                    // close() pops it again when the construct ends.
                    if (!wzformula::pushTable(m_c, idValue)) return abandon();
                    m_stack.push_back(Entry{kEvaluateTable});
                    break;
                }
                case '[':
                {
                    Entry e{kVector};
                    if (m_scan.peek().kind == '@') m_scan.next();
                    if (m_scan.peek().kind == '*') m_scan.next();
                    m_stack.push_back(std::move(e));
                    m_slot = kVectorSlot;
                    break;
                }
                // Text of nothing but white space or ignored bytes also counts as empty. The ok
                // flag stays set in that case, so a null result does not by itself mean failure.
                case kEnd:
                    // An empty formula has no result.
                    if (m_stack.empty()) return;
                    return abandon();
                default: return abandon();
                }
                tok = m_scan.next();
                continue;
            }
            // An operand is complete: an operator or a closing token follows.
            const int op = tok.kind;
            if (precedence(op) > 0)
            {
                // A range has no single value, so no operator can be applied to it.
                if (m_stack.back().kind == kSequence) return abandon();
                if (!reduce(precedence(op), op == '^')) return abandon();
                m_stack.push_back(Entry{kBinary, nullptr, nullptr, op});
                expectOperand = true;
                tok = m_scan.next();
                continue;
            }
            if (op != ')' && op != ',' && op != ']' && op != '<' && op != kEnd) return abandon();
            // Every binary operator has a precedence above 0, so this computes everything pending
            // above the nearest marker. A range needs no reduction, as it can only stand alone as
            // an element.
            if (m_stack.back().kind != kSequence && !reduce(0, false)) return abandon();
            const std::size_t markerAt = nearestMarker();
            if (op == kEnd)
            {
                // The formula is complete only if no construct is open and exactly one value is
                // left; (1+2 fails here.
                if (markerAt != kNone || m_stack.size() != 1 || m_stack[0].kind != kOperand) return abandon();
                wzformula::finish(m_c, m_stack[0].value);
                return;
            }
            if (markerAt == kNone) return abandon();
            if (!close(markerAt, op, expectOperand)) return abandon();
            tok = m_scan.next();
        }
        abandon();
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    WzFormulaContext& m_c;
    Scanner m_scan;
    std::vector<Entry> m_stack;
    enum Slot
    {
        kNoSlot,
        kVectorSlot,
        kElementSlot
    };
    Slot m_slot = kNoSlot;

    void abandon()
    {
        m_c.ok = 0;
        m_stack.clear();
    }

    // Refuses a null value as well as one that arrives with the ok flag cleared, so callers can
    // pass the result of an operation straight in and abandon on false.
    bool pushValue(Value v)
    {
        if (!v || !m_c.ok) return false;
        m_stack.push_back(Entry{kOperand, v});
        return true;
    }

    std::size_t nearestMarker() const noexcept
    {
        for (std::size_t i = m_stack.size(); i-- > 0;)
            if (isMarker(m_stack[i].kind)) return i;
        return kNone;
    }


    // Applies the pending unary and binary operators above the nearest marker
    // that bind tighter than an operator of the precedence.
    bool reduce(int prec, bool rightAssoc)
    {
        while (m_stack.size() >= 2 && m_stack.back().kind == kOperand)
        {
            Entry& below = m_stack[m_stack.size() - 2];
            // A sign is applied whatever operator follows, so it binds tighter than the power:
            // -2^2 is (-2)^2 = 4.
            if (below.kind == kUnary)
            {
                Value a = m_stack.back().value;
                Value r = below.op == '-' ? wzformula::negate(m_c, a) : a;
                if (!r) return false;
                m_stack.pop_back();
                m_stack.back() = Entry{kOperand, r};
                continue;
            }
            if (below.kind != kBinary) break;
            const int p = precedence(below.op);
            // Equal precedence is computed at once for left-associative operators, so 8-3-2 is 3.
            // For the power it waits, so 2^3^2 is 2^9 = 512.
            if (!(p > prec || (p == prec && !rightAssoc))) break;
            if (m_stack.size() < 3 || m_stack[m_stack.size() - 3].kind != kOperand) return false;
            Value b = m_stack.back().value;
            Value a = m_stack[m_stack.size() - 3].value;
            Value r = nullptr;
            switch (below.op)
            {
            case '+': r = wzformula::add(m_c, a, b); break;
            case '-': r = wzformula::subtract(m_c, a, b); break;
            case '*': r = wzformula::multiply(m_c, a, b); break;
            case '/': r = wzformula::divide(m_c, a, b); break;
            default: r = wzformula::power(m_c, a, b); break;
            }
            if (!r) return false;
            m_stack.resize(m_stack.size() - 2);
            m_stack.back() = Entry{kOperand, r};
        }
        return true;
    }

    // A closing or separating token for the construct at the marker.
    bool close(std::size_t markerAt, int op, bool& expectOperand)
    {
        // The reference points into the stack. finishWith removes the marker, so nothing may be
        // read through it afterwards.
        Entry& marker = m_stack[markerAt];
        const std::size_t args = m_stack.size() - markerAt - 1;
        for (std::size_t i = markerAt + 1; i < m_stack.size(); ++i)
            if (m_stack[i].kind != kOperand && !(marker.kind == kFunction && m_stack[i].kind == kSequence))
                return false;
        // Replaces the marker and all its arguments by the one result, so the finished construct
        // looks like a plain operand to whatever surrounds it. On failure the stack is left as it
        // is, because run() abandons.
        auto finishWith = [&](Value r) {
            if (!r || !m_c.ok) return false;
            m_stack.resize(markerAt);
            m_stack.push_back(Entry{kOperand, r});
            expectOperand = false;
            return true;
        };
        switch (marker.kind)
        {
        case kGroup:
            if (op != ')' || args != 1) return false;
            return finishWith(m_stack.back().value);
        case kEvaluateTable:
        {
            if (op != ')' || args != 1) return false;
            Value inner = m_stack.back().value;
            wzformula::popTable(m_c);
            return finishWith(inner);
        }
        case kCall:
        {
            const std::size_t need = marker.op == kIll ? 4 : 2;
            // A comma is accepted only while arguments are still missing, so a surplus argument
            // fails at its comma.
            if (op == ',' && args < need)
            {
                expectOperand = true;
                return true;
            }
            if (op != ')' || args != need) return false;
            auto arg = [&](std::size_t i) { return m_stack[markerAt + 1 + i].value; };
            Value r = nullptr;
            switch (marker.op)
            {
            case kDist: r = wzformula::distance(m_c, arg(0), arg(1)); break;
            case kAng: r = wzformula::angle(m_c, arg(0), arg(1)); break;
            case kVec: r = wzformula::vector(m_c, arg(0), arg(1)); break;
            case kVec1: r = wzformula::unitVector(m_c, arg(0), arg(1)); break;
            case kNor: r = wzformula::normal(m_c, arg(0), arg(1)); break;
            default: r = wzformula::intersection(m_c, arg(0), arg(1), arg(2), arg(3)); break;
            }
            return finishWith(r);
        }
        case kVector:
        {
            if (op == ',' || op == '<')
            {
                const std::string next = marker.separators + char(op);
                // Only these sequences lead to a known point form: commas give x, y, z; one <
                // gives a distance and an angle, with an optional z behind a comma; two give
                // spherical coordinates. A mix such as [1,2<3] fails at the <.
                if (next != "," && next != ",," && next != "<" && next != "<," && next != "<<") return false;
                marker.separators = next;
                m_slot = kVectorSlot;
                expectOperand = true;
                return true;
            }
            if (op != ']' || args != marker.separators.size() + 1) return false;
            auto arg = [&](std::size_t i) { return m_stack[markerAt + 1 + i].value; };
            const std::string seps = marker.separators;
            Value r = nullptr;
            if (seps.empty() || seps == "," || seps == ",,")
            {
                // Missing trailing coordinates are 0, so [3] is the point (3, 0, 0).
                Value y = args > 1 ? arg(1) : wzformula::pushNumber(m_c, 0.0);
                Value z = args > 2 ? arg(2) : wzformula::pushNumber(m_c, 0.0);
                r = wzformula::pointXYZ(m_c, arg(0), y, z);
            }
            else if (seps == "<<")
                r = wzformula::pointSpherical(m_c, arg(0), arg(1), arg(2));
            else
                r = wzformula::pointPolar(m_c, arg(0), arg(1), args > 2 ? arg(2) : wzformula::pushNumber(m_c, 0.0));
            return finishWith(r);
        }
        case kFunction:
        {
            if (args == 0) return false;
            if (op == ',')
            {
                marker.separators += ',';
                m_slot = kElementSlot;
                expectOperand = true;
                return true;
            }
            if (op != ')') return false;
            const std::string name = marker.name;
            // A single value goes to callFunction even for names such as sum, while a range or
            // several elements take the sequence path below.
            if (args == 1 && m_stack.back().kind == kOperand)
            {
                Value a = m_stack.back().value;
                // The function codes contain no count, so the count of a single value is answered
                // here, before the lookup would reject the name.
                if (name == "count") return finishWith(wzformula::pushInteger(m_c, 1));
                const int code = formulaFunctionCode(name.c_str());
                if (code == 0) return finishWith(m_c.fail());
                return finishWith(wzformula::callFunction(m_c, code, a));
            }
            WzFormulaSequence* seq = nullptr;
            // Joins the elements from left to right into one sequence. For sum(a1:a3,5) the range
            // comes first, and the 5 is wrapped as a sequence of one element and appended to it.
            for (std::size_t i = markerAt + 1; i < m_stack.size(); ++i)
            {
                const Entry& e = m_stack[i];
                WzFormulaSequence* element = e.kind == kSequence ? e.sequence : wzformula::singleton(m_c, e.value);
                seq = seq ? wzformula::append(m_c, seq, element) : element;
                if (!seq) return false;
            }
            return finishWith(
                wzformula::aggregate(m_c, wzformula::pushString(m_c, WzString(name.c_str(), kCodePageUtf8)), seq));
        }
        default: return false;
        }
    }
};
} // namespace formula_parser_detail

// The outcome is read from the context: ok is cleared on failure, and the value is handed over
// through finish. Text above the length limit fails before any of it is scanned.
void parseFormula(WzFormulaContext& context, std::string_view text)
{
    if (text.size() > kMaxFormulaLength)
    {
        context.ok = 0;
        return;
    }
    formula_parser_detail::Parser parser(context, text);
    parser.run();
}
