// Expansions per second of DIESEL texts of about 200 characters: nested
// arithmetic and comparisons, and string functions with quoted arguments.

#include <benchmark/benchmark.h>

#include <string>

#include "database/diesel/WzDiesel.h"
#include "runtime/text/WzString.h"

namespace
{
// Times dieselExpand on two fixed texts, with a stub service standing in for a drawing. Each
// benchmark builds its text once and hands it to runExpansion, which expands it repeatedly into
// one stack buffer. The stub answers any variable name with 12.5 and reports environment and
// property lookups as not found, so results depend on the text and on these constants alone.
class BenchDieselService : public WzDieselService
{
public:
    bool getVar(const WzString&, WzString& value) override
    {
        value = WzString(u"12.5");
        return true;
    }
    void getUnits(int* au, int* ap, int* lu, int* lp, int* z, int* um) override
    {
        int values[6] = {0, 2, 2, 4, 0, 0};
        int* outs[6] = {au, ap, lu, lp, z, um};
        // A null output pointer is skipped, so a caller may ask for just some of the six values.
        for (int k = 0; k < 6; ++k)
            if (outs[k]) *outs[k] = values[k];
    }
    bool getEnv(const WzString&, WzString&) override { return false; }
    bool getProp(const WzString&, WzString&) override { return false; }
};

void runExpansion(benchmark::State& state, const std::u16string& text)
{
    BenchDieselService service;
    char16_t out[kDieselBufferSize];
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(dieselExpand(service, text.c_str(), out));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_DieselNestedArithmetic(benchmark::State& state)
{
    // Ten levels of nested calls, about 200 characters.
    std::u16string text = u"$(getvar,x)";
    const char16_t* ops[] = {u"+", u"*", u"-", u"/", u"+", u"*", u"-", u"+", u"*", u"+"};
    // Wraps the text from the inside out: the first pass gives $(+,$(getvar,x),1.25,2), which is
    // 15.75, and the next multiplies that by 1.25 and 2.
    for (const char16_t* op : ops) text = u"$(" + std::u16string(op) + u"," + text + u",1.25,2)";
    text = u"$(if,$(>=," + text + u",0),pos,neg) $(fix,$(/,7,3))";
    runExpansion(state, text);
}
BENCHMARK(BM_DieselNestedArithmetic);

void BM_DieselStringFunctions(benchmark::State& state)
{
    const std::u16string text =
        u"$(upper,$(substr,\"abc,def,ghi\",1,7)) $(index,2,\"a,b,c,d\") $(strlen,\"quoted, text\") "
        u"$(nth,3,a,b,c,d,e) $(eq,$(upper,x),X) $(strfill,ab,20) $(rtos,3.14159,2,3) "
        u"$(edtime,2451545.5,DDDD MONTH D YYYY HH:MM)";
    runExpansion(state, text);
}
BENCHMARK(BM_DieselStringFunctions);
} // namespace
