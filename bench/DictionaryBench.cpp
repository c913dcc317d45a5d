// Dictionaries as a file read fills them: 100,000 entries appended without a
// key check, then every key looked up. The first lookup sorts the index once;
// later lookups are binary searches.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "database/objects/WzDbDictionary.h"
#include "runtime/text/WzString.h"

namespace
{
constexpr int kEntries = 100000;

std::vector<WzString> makeKeys()
{
    std::vector<WzString> keys;
    for (int i = 0; i < kEntries; ++i)
    {
        char text[32];
        std::snprintf(text, sizeof text, "Entry_%06d", i);
        keys.emplace_back(text);
    }
    std::mt19937 shuffler(12345);
    std::shuffle(keys.begin(), keys.end(), shuffler);
    return keys;
}

const std::vector<WzString>& keys()
{
    static const std::vector<WzString> s_keys = makeKeys();
    return s_keys;
}

WzDbDictionaryPtr filledDictionary()
{
    WzDbDictionaryPtr pDict = WzDbDictionary::createObject();
    auto* pImpl = static_cast<WzDbDictionaryImpl*>(WzDbObjectImpl::getImpl(pDict.get()));
    for (const WzString& key : keys()) pImpl->appendUnchecked(key, WzDbObjectId());
    return pDict;
}
} // namespace

// Appending as a reader does, then the first lookup (which sorts).
static void BM_DictionaryAppendAndFirstLookup(benchmark::State& state)
{
    for (auto _ : state)
    {
        WzDbDictionaryPtr pDict = filledDictionary();
        benchmark::DoNotOptimize(pDict->has(keys().front()));
    }
}
BENCHMARK(BM_DictionaryAppendAndFirstLookup)->Unit(benchmark::kMillisecond);

static void BM_DictionaryAppendOnly(benchmark::State& state)
{
    for (auto _ : state)
    {
        WzDbDictionaryPtr pDict = filledDictionary();
        benchmark::DoNotOptimize(pDict.get());
    }
}
BENCHMARK(BM_DictionaryAppendOnly)->Unit(benchmark::kMillisecond);

// Every key looked up in a sorted dictionary; reported per lookup.
static void BM_DictionaryLookup(benchmark::State& state)
{
    WzDbDictionaryPtr pDict = filledDictionary();
    pDict->has(keys().front());
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(pDict->getAt(keys()[i]));
        if (++i == keys().size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DictionaryLookup);
