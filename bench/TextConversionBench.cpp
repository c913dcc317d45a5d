// Throughput of text conversion between code pages and UTF-16, and of
// appending to strings one character at a time.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>

#include "runtime/text/WzCharMapper.h"
#include "runtime/text/WzString.h"

namespace {

constexpr std::size_t kTextBytes = 1 << 20;

// Drawing-like text in code page 1252: mostly ASCII words with accented
// letters, the euro-less upper half and a few escapes.
std::string text1252()
{
    std::mt19937 random(1252);
    std::string out;
    out.reserve(kTextBytes);
    while (out.size() < kTextBytes)
    {
        const unsigned r = random() % 100;
        if (r < 70)
            out += static_cast<char>('a' + random() % 26);
        else if (r < 85)
            out += ' ';
        else if (r < 99)
            out += static_cast<char>(0xC0 + random() % 64);  // accented letters
        else
            out += "\\U+2205";
    }
    return out;
}

// Japanese text in code page 932: double-byte kanji and kana with ASCII
// digits and half-width katakana between them.
std::string text932()
{
    std::mt19937 random(932);
    std::string out;
    out.reserve(kTextBytes);
    while (out.size() < kTextBytes)
    {
        const unsigned r = random() % 100;
        if (r < 50)
        {
            out += static_cast<char>(0x88 + random() % 8);  // kanji rows
            out += static_cast<char>(0x9F + random() % 90);
        }
        else if (r < 70)
        {
            out += '\x82';                                   // hiragana
            out += static_cast<char>(0x9F + random() % 80);
        }
        else if (r < 85)
            out += static_cast<char>(0xB1 + random() % 40);  // half-width katakana
        else
            out += static_cast<char>('0' + random() % 10);
    }
    return out;
}

std::u16string widen(WzCodePageId id, const std::string& bytes)
{
    std::u16string wide;
    WzCharMapper::multiByteToWide(id, bytes.data(), static_cast<int>(bytes.size()), wide);
    return wide;
}

void widening(benchmark::State& state, WzCodePageId id, const std::string& bytes)
{
    std::u16string wide;
    for (auto _ : state)
    {
        WzCharMapper::multiByteToWide(id, bytes.data(), static_cast<int>(bytes.size()), wide);
        benchmark::DoNotOptimize(wide.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void narrowing(benchmark::State& state, WzCodePageId id, const std::string& bytes)
{
    const std::u16string wide = widen(id, bytes);
    std::string narrow;
    for (auto _ : state)
    {
        WzCharMapper::wideToMultiByte(id, wide.data(), static_cast<int>(wide.size()), narrow);
        benchmark::DoNotOptimize(narrow.data());
    }
    // Counted in bytes of 8-bit text produced, as widening counts bytes read.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * narrow.size()));
}

// Through the string: 8-bit text read from a drawing, then its wide form asked for.
void stringWidening(benchmark::State& state, WzCodePageId id, const std::string& bytes)
{
    for (auto _ : state)
    {
        const WzString text(bytes.data(), static_cast<int>(bytes.size()), id);
        benchmark::DoNotOptimize(text.chars());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

void BM_Widen1252(benchmark::State& state) { widening(state, kCodePageAnsi1252, text1252()); }
void BM_Narrow1252(benchmark::State& state) { narrowing(state, kCodePageAnsi1252, text1252()); }
void BM_Widen932(benchmark::State& state) { widening(state, kCodePageAnsi932, text932()); }
void BM_Narrow932(benchmark::State& state) { narrowing(state, kCodePageAnsi932, text932()); }
void BM_StringWiden1252(benchmark::State& state) { stringWidening(state, kCodePageAnsi1252, text1252()); }
void BM_StringWiden932(benchmark::State& state) { stringWidening(state, kCodePageAnsi932, text932()); }

void BM_AppendSingleCharacters(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        WzString text;
        for (int i = 0; i < count; ++i)
            text += static_cast<char16_t>(u'a' + i % 26);
        benchmark::DoNotOptimize(text.chars());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_AppendSingleBytes(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        WzAnsiString text;
        for (int i = 0; i < count; ++i)
            text += static_cast<char>('a' + i % 26);
        benchmark::DoNotOptimize(text.chars());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

} // namespace

BENCHMARK(BM_Widen1252);
BENCHMARK(BM_Narrow1252);
BENCHMARK(BM_Widen932);
BENCHMARK(BM_Narrow932);
BENCHMARK(BM_StringWiden1252);
BENCHMARK(BM_StringWiden932);
BENCHMARK(BM_AppendSingleCharacters)->Arg(100000);
BENCHMARK(BM_AppendSingleBytes)->Arg(100000);
