// Feeds arbitrary text to the DIESEL evaluator with a service whose variables
// hold expressions of their own (so EVAL and nesting recurse). The output must
// fit its buffer with at most 237 characters (the one that overflows is
// kept) before a marker of 6, the status
// must be -1, 0 or at most the text's length, and a second expansion of the
// same text must give the same output (no state survives an evaluation).
// The clock stands still. Layout: each byte is a character, except that 0xFF takes the next two
// bytes as one UTF-16 code unit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "database/diesel/WzDiesel.h"
#include "runtime/host/WzClockHook.h"
#include "runtime/values/WzDateTime.h"
#include "runtime/text/WzString.h"

namespace
{
class FuzzService : public WzDieselService
{
public:
    bool getVar(const WzString& name, WzString& value) override
    {
        if (name == u"SELF") return value = WzString(u"$(eval,$(getvar,self))"), true;
        if (name == u"NUM") return value = WzString(u"12.5"), true;
        if (name == u"LONG") return value = WzString(std::u16string(300, u'z').c_str()), true;
        return false;
    }
    void getUnits(int* au, int* ap, int* lu, int* lp, int* z, int* um) override
    {
        int values[6] = {0, 2, 2, 4, 8, 0};
        int* outs[6] = {au, ap, lu, lp, z, um};
        for (int k = 0; k < 6; ++k)
            if (outs[k]) *outs[k] = values[k];
    }
    bool getEnv(const WzString&, WzString&) override { return false; }
    bool getProp(const WzString& name, WzString& value) override
    {
        if (name == u"TITLE") return value = WzString(u"$(strfill,ab,200)"), true;
        return false;
    }
};
// A clock that stands still, so that both expansions see one time.
void fuzzClock(WzDateTime& now)
{
    now.setCalendarDate(6, 15, 2021);
    now.setTimeOfDay(9, 5, 30, 0);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setClockFunction(&fuzzClock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096) return 0;
    std::u16string text;
    for (std::size_t i = 0; i < size; ++i)
    {
        char16_t c = data[i];
        if (data[i] == 0xFF && i + 2 < size)
        {
            c = char16_t(data[i + 1] | (data[i + 2] << 8));
            i += 2;
        }
        if (c == 0) c = u' ';
        text += c;
    }
    FuzzService service;
    char16_t first[kDieselBufferSize + 1], second[kDieselBufferSize + 1];
    first[kDieselBufferSize] = second[kDieselBufferSize] = u'#';
    const int status = dieselExpand(service, text.c_str(), first);
    const int again = dieselExpand(service, text.c_str(), second);
    if (first[kDieselBufferSize] != u'#' || second[kDieselBufferSize] != u'#') std::abort();
    const std::u16string out(first), out2(second);
    if (out.size() > std::size_t(kDieselOutputLimit) + 1 + 6) std::abort();
    if (status < -1 || (status > 0 && std::size_t(status) > text.size())) std::abort();
    if (status != again || out != out2) std::abort();
    return 0;
}
