#include "runtime/text/WzWildcard.h"

#include <cstdint>
#include <vector>

#include "runtime/text/WzString.h"

namespace
{
constexpr char16_t kEscape = u'`';

enum class TokenKind : std::uint8_t
{
    kStar,
    kLiteral,
    kAny,
    kDigit,
    kLetter,
    kOther,
    kClass,
    kNever,  // an escape with nothing after it
};

struct Token
{
    TokenKind kind;
    bool negated = false;
    char16_t ch = 0;
    // Class body [begin, end) within the alternative and the position of its
    // first character (right after the opening bracket).
    int begin = 0;
    int end = 0;
    int first = 0;
};

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// A dash is a member rather than a range when it is the first body character,
// the last one before the closing bracket, or follows a tilde.
bool isRangeDash(const char16_t* s, int p, const Token& t)
{
    return s[p] == u'-' && p != t.first && p != t.end - 1 && p > t.begin && s[p - 1] != u'~';
}

bool classHas(const char16_t* s, const Token& t, char16_t c)
{
    for (int p = t.begin; p < t.end; ++p)
    {
        if (isRangeDash(s, p, t))
        {
            if (s[p - 1] <= c && c <= s[p + 1])
                return true;
        }
        else if (s[p] == c)
        {
            return true;
        }
    }
    return false;
}

bool tokenMatches(const char16_t* s, const Token& t, char16_t c)
{
    switch (t.kind)
    {
    case TokenKind::kLiteral: return c == t.ch;
    case TokenKind::kAny: return true;
    case TokenKind::kDigit: return isDigit(c);
    case TokenKind::kLetter: return isLetter(c);
    case TokenKind::kOther: return !isDigit(c) && !isLetter(c);
    case TokenKind::kClass: return classHas(s, t, c) != t.negated;
    case TokenKind::kStar:
    case TokenKind::kNever: break;
    }
    return false;
}

// Splits one alternative (already lowered) into tokens that each match one
// character, and stars. Runs of stars become one star.
void tokenize(const char16_t* s, int n, std::vector<Token>& tokens)
{
    tokens.clear();
    for (int i = 0; i < n;)
    {
        const char16_t c = s[i];
        Token t{TokenKind::kLiteral};
        switch (c)
        {
        case u'*':
            ++i;
            if (!tokens.empty() && tokens.back().kind == TokenKind::kStar)
                continue;
            t.kind = TokenKind::kStar;
            break;
        case u'?': t.kind = TokenKind::kAny; ++i; break;
        case u'#': t.kind = TokenKind::kDigit; ++i; break;
        case u'@': t.kind = TokenKind::kLetter; ++i; break;
        case u'.': t.kind = TokenKind::kOther; ++i; break;
        case kEscape:
            if (i + 1 < n)
            {
                t.ch = s[i + 1];
                i += 2;
            }
            else
            {
                t.kind = TokenKind::kNever;
                i = n;
            }
            break;
        case u'[':
        {
            t.kind = TokenKind::kClass;
            int j = i + 1;
            t.first = j;
            while (j < n && s[j] == u'~')
            {
                t.negated = true;
                ++j;
            }
            t.begin = j;
            int k = j;
            if (k < n && k == t.first && s[k] == u']')
                ++k;
            while (k < n && s[k] != u']')
                ++k;
            t.end = k;
            i = k < n ? k + 1 : n;
            break;
        }
        default:
            t.ch = c;
            ++i;
            break;
        }
        tokens.push_back(t);
    }
}

// Every token but a star takes exactly one character, so after a mismatch it
// is enough to retry the segment behind the last star one character further on.
bool matchTokens(const char16_t* s, const std::vector<Token>& tokens, const char16_t* name, int n)
{
    const std::size_t count = tokens.size();
    std::size_t ti = 0;
    int ni = 0;
    std::size_t starToken = count;
    int starName = 0;
    while (ni < n)
    {
        if (ti < count && tokens[ti].kind == TokenKind::kStar)
        {
            starToken = ti++;
            starName = ni;
            continue;
        }
        if (ti < count && tokenMatches(s, tokens[ti], name[ni]))
        {
            ++ti;
            ++ni;
            continue;
        }
        if (starToken == count)
            return false;
        ti = starToken + 1;
        ni = ++starName;
    }
    while (ti < count && tokens[ti].kind == TokenKind::kStar)
        ++ti;
    return ti == count;
}
} // namespace

bool matchWildcard(const WzString& name, const WzString& pattern)
{
    WzString lowName(name);
    lowName.makeLower();
    WzString lowPattern(pattern);
    lowPattern.makeLower();

    const char16_t* pName = lowName.chars();
    const int nName = lowName.getLength();
    const char16_t* p = lowPattern.chars();
    const int nPattern = lowPattern.getLength();

    std::vector<Token> tokens;
    // Alternatives are split at every comma that does not follow a backquote.
    int start = 0;
    for (int i = 0; i <= nPattern; ++i)
    {
        if (i < nPattern && (p[i] != u',' || (i > 0 && p[i - 1] == kEscape)))
            continue;
        const char16_t* alt = p + start;
        int altLength = i - start;
        start = i + 1;
        bool negated = false;
        if (altLength > 0 && alt[0] == u'~')
        {
            negated = true;
            ++alt;
            --altLength;
        }
        tokenize(alt, altLength, tokens);
        if (matchTokens(alt, tokens, pName, nName) != negated)
            return true;
    }
    return false;
}
