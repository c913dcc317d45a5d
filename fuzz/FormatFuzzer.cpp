// Feeds formats built from arbitrary bytes to the wide and 8-bit formatters.
// A format is literal text and conversions; every conversion is built so
// that it consumes exactly the arguments the fixed argument list holds at its
// place (integers, doubles, wide and 8-bit texts, 64-bit integers, pointers),
// so any flags, widths, precisions, "*" and size prefixes can be tried. The
// printed text must stay within the bound its parts allow.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

namespace
{
[[noreturn]] void fail() { std::abort(); }

enum Slot { kInt, kDouble, kWide, kNarrow, kInt64, kPointer };
// The argument list below, slot by slot.
constexpr Slot kSlots[] = {kInt, kInt, kInt, kDouble, kWide, kNarrow, kInt64, kPointer,
                           kInt, kInt, kDouble, kInt, kWide, kInt, kNarrow, kInt,
                           kDouble, kInt64, kInt, kInt, kInt, kDouble, kPointer, kInt};
constexpr int kSlotCount = sizeof(kSlots) / sizeof(kSlots[0]);

struct Reader
{
    const std::uint8_t* p;
    std::size_t n;
    std::uint8_t next() { return n ? (--n, *p++) : 0; }
};

template <class Ch>
void add(std::basic_string<Ch>& f, const char* text)
{
    for (; *text; ++text) f += static_cast<Ch>(*text);
}

// Builds a format of at most kSlotCount argument uses; `bound` gets an upper
// bound of what it may print.
template <class Ch>
std::basic_string<Ch> buildFormat(Reader& r, bool wideFormatter, std::size_t& bound)
{
    std::basic_string<Ch> f;
    bound = 0;
    int slot = 0;
    while (r.n && f.size() < 512)
    {
        const std::uint8_t op = r.next();
        if (op < 96)
        {
            // Literal text, with a doubled or a stray percent sign now and then.
            const Ch c = static_cast<Ch>(op < 4 ? 'x' : op);
            if (op == 37) add(f, "%%");
            else if (c != 0) f += c;
            bound += 1;
            continue;
        }
        const std::uint8_t flags = r.next();
        const std::uint8_t widthByte = r.next();
        const std::uint8_t precByte = r.next();
        const std::uint8_t convByte = r.next();
        add(f, "%");
        if (flags & 1) add(f, "-");
        if (flags & 2) add(f, "+");
        if (flags & 4) add(f, " ");
        if (flags & 8) add(f, "#");
        if (flags & 16) add(f, "0");
        int width = widthByte % 64;
        int prec = precByte % 64;
        const bool starWidth = (flags & 32) && slot < kSlotCount && kSlots[slot] == kInt;
        if (starWidth) ++slot;
        if (starWidth) add(f, "*"); else if (widthByte & 64) add(f, std::to_string(width).c_str()); else width = 0;
        const bool hasPrec = (precByte & 64) != 0;
        const bool starPrec = hasPrec && (flags & 64) && slot < kSlotCount && kSlots[slot] == kInt;
        if (starPrec) ++slot;
        if (hasPrec) { add(f, "."); if (starPrec) add(f, "*"); else add(f, std::to_string(prec).c_str()); }
        // Star arguments are at most 60 here (the list's integers), negative ones turn to "-".
        const std::size_t room = 64 + 64 + 400;
        if (slot >= kSlotCount)
        {
            add(f, "q");  // not a conversion: nothing consumed
            bound += 64;
            break;
        }
        const Slot s = kSlots[slot++];
        const int pick = convByte % 4;
        switch (s)
        {
        case kInt:
        {
            static const char* const kConv[] = {"d", "hx", "lu", "c"};
            add(f, kConv[pick]);
            break;
        }
        case kDouble:
        {
            static const char* const kConv[] = {"f", "e", "G", "lf"};
            add(f, kConv[pick]);
            break;
        }
        case kWide:
        {
            static const char* const kWideConv[] = {"s", "ls", "lS", "ws"};
            static const char* const kNarrowConv[] = {"S", "ls", "lS", "S"};
            add(f, wideFormatter ? kWideConv[pick] : kNarrowConv[pick]);
            break;
        }
        case kNarrow:
        {
            static const char* const kWideConv[] = {"S", "hs", "hS", "hs"};
            static const char* const kNarrowConv[] = {"s", "hs", "hS", "s"};
            add(f, wideFormatter ? kWideConv[pick] : kNarrowConv[pick]);
            break;
        }
        case kInt64:
        {
            static const char* const kConv[] = {"lld", "I64x", "llX", "I64u"};
            add(f, kConv[pick]);
            break;
        }
        case kPointer:
        {
            static const char* const kConv[] = {"p", "n", "p", "n"};
            add(f, kConv[pick]);
            break;
        }
        }
        bound += room;
    }
    return f;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 2048)
        return 0;
    static const char16_t kWideText[] = u"wide \u00E9\u4E2D text";
    static const char kNarrowText[] = "narrow \xE9 text";
    const double kHuge = 1.7976931348623157e308;
    for (bool wideFormatter : {true, false})
    {
        Reader r{data, size};
        std::size_t bound = 0;
        try
        {
            if (wideFormatter)
            {
                const std::u16string f = buildFormat<char16_t>(r, true, bound);
                WzString out;
                out.format(f.c_str(), 7, -60, 60, kHuge, kWideText, kNarrowText, -9223372036854775807LL - 1,
                           static_cast<void*>(&r), 33, 0, -0.0, -45, nullptr, 5, nullptr, 9, NAN,
                           1234567890123LL, 1, 2, 3, 4.9e-324, nullptr, 8);
                // A wide string argument counts up to its own length, a double
                // printed in full up to 310 digits: room allows for both.
                if (static_cast<std::size_t>(out.getLength()) > bound)
                    fail();
            }
            else
            {
                const std::string f = buildFormat<char>(r, false, bound);
                WzAnsiString out;
                out.format(f.c_str(), 7, -60, 60, kHuge, kWideText, kNarrowText, -9223372036854775807LL - 1,
                           static_cast<void*>(&r), 33, 0, -0.0, -45, nullptr, 5, nullptr, 9, NAN,
                           1234567890123LL, 1, 2, 3, 4.9e-324, nullptr, 8);
                if (static_cast<std::size_t>(out.getLength()) > bound)
                    fail();
            }
        }
        catch (const WzError&)
        {
            fail();  // nothing here comes near the largest string length
        }
    }
    return 0;
}
