// Hostile models: lengths, numbers, nesting, references and attribute chains
// that a crafted or damaged model may carry, and every cut of the shared
// drawings' models. Each read fails (or, for a record number far beyond the
// others, reads what is there) while the memory it takes stays bounded by
// the size of its input.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "modeler/acis/AcisTestSupport.h"

// The bytes this test program holds at most while a read runs: every
// allocation goes through here, carrying its size in front of it.
namespace
{
std::atomic<bool> g_tracking{false};
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};
constexpr std::size_t kSizeHeader = alignof(std::max_align_t);

void* trackedAlloc(std::size_t n)
{
    void* p = std::malloc(n + kSizeHeader);
    if (!p) throw std::bad_alloc();
    std::memcpy(p, &n, sizeof n);
    if (g_tracking.load(std::memory_order_relaxed))
    {
        const std::size_t live = g_live.fetch_add(n, std::memory_order_relaxed) + n;
        std::size_t peak = g_peak.load(std::memory_order_relaxed);
        while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed))
        {
        }
    }
    return static_cast<char*>(p) + kSizeHeader;
}

void trackedFree(void* q) noexcept
{
    if (!q) return;
    void* p = static_cast<char*>(q) - kSizeHeader;
    std::size_t n;
    std::memcpy(&n, p, sizeof n);
    if (g_tracking.load(std::memory_order_relaxed))
    {
        // Blocks made before the count began are not subtracted below zero.
        std::size_t live = g_live.load(std::memory_order_relaxed);
        while (!g_live.compare_exchange_weak(live, live >= n ? live - n : 0, std::memory_order_relaxed))
        {
        }
    }
    std::free(p);
}
} // namespace

void* operator new(std::size_t n)
{
    return trackedAlloc(n);
}
void* operator new[](std::size_t n)
{
    return trackedAlloc(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try
    {
        return trackedAlloc(n);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    try
    {
        return trackedAlloc(n);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    trackedFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    trackedFree(p);
}
void operator delete(void* p) noexcept
{
    trackedFree(p);
}
void operator delete[](void* p) noexcept
{
    trackedFree(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    trackedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    trackedFree(p);
}

namespace acis_hostile_test
{
using namespace acistest;

// The peak of the bytes held while f runs.
template <class F>
std::size_t peakDuring(F f)
{
    g_live = 0;
    g_peak = 0;
    g_tracking = true;
    f();
    g_tracking = false;
    return g_peak;
}

// What a read may take: some fold of its input, and a small fixed part.
std::size_t boundFor(const Bytes& model)
{
    return 200 * model.size() + (1u << 20);
}

Bytes le32(std::int32_t v)
{
    Bytes b(4, '\0');
    for (int i = 0; i < 4; ++i) b[std::size_t(i)] = char(std::uint32_t(v) >> (8 * i));
    return b;
}

Bytes sat(std::int32_t version, const std::string& records)
{
    return std::to_string(version) + " 0 1 0 \n@4 test @8 ACIS 7.0 @4 date \n1 9.9999999999999995e-007 1e-010 \n" +
           records + (version >= 21800 ? "End-of-ASM-data \n" : "End-of-ACIS-data \n");
}

// A SAB model at 21800: the signature, the counts, the header values, then
// the given records (each ending in tag 17) and the end marker.
Bytes sab(const Bytes& records)
{
    const auto str = [](const char* s) { return Bytes("\x07", 1) + char(std::strlen(s)) + s; };
    const auto dbl = [](double d) {
        Bytes b("\x06", 1);
        b.append(reinterpret_cast<const char*>(&d), 8);
        return b;
    };
    return "ACIS BinaryFile" + le32(21800) + le32(0) + le32(1) + le32(12) + str("test") + str("ACIS") +
           str("date") + dbl(1.0) + dbl(1e-6) + dbl(1e-10) + records +
           Bytes("\x0e\x03" "End" "\x0e\x02" "of" "\x0e\x03" "ASM" "\x0d\x04" "data", 20);
}

// A SAB record named "thing": attribute none, id -1, then the values.
Bytes sabRecord(const Bytes& values)
{
    return Bytes("\x0d\x05" "thing" "\x0c", 8) + le32(-1) + Bytes("\x04", 1) + le32(-1) + values + "\x11";
}

std::string nested(int depth, const char* open, const char* close)
{
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

struct HostileCase
{
    const char* what;
    Bytes model;
    bool reads; // false: the read fails
};

TEST(AcisModelHostileTest, CraftedModelsFailWithinBoundedMemory)
{
    const HostileCase kCases[] = {
        {"SAT string of length -1", sat(700, "thing $-1 -1 @-1 x #\n"), false},
        {"SAT string of length 2^31-1", sat(700, "thing $-1 -1 @2147483647 x #\n"), false},
        {"SAB string of length -1", sab(sabRecord(Bytes("\x09", 1) + le32(-1) + "xyz")), false},
        {"SAB string of length 2^31-1", sab(sabRecord(Bytes("\x09", 1) + le32(0x7fffffff) + "xyz")), false},
        {"SAB literal of length -1", sab(sabRecord(Bytes("\x12", 1) + le32(-1) + "xyz")), false},
        {"SAB literal of length 2^31-1", sab(sabRecord(Bytes("\x12", 1) + le32(0x7fffffff) + "xyz")), false},
        {"record number 2e9", sat(700, "-2000000000 thing $-1 -1 $2000000000 #\n"), true},
        {"record number 2e9 twice", sat(700, "-2000000000 a $-1 -1 #\n-2000000000 b $-1 -1 #\n"), false},
        {"30-digit long in the header", Bytes("700 000000000000000000000000000001 1 0 \n") + "x", false},
        {"30-digit id number", sat(700, "thing $-1 123456789012345678901234567890 #\n"), false},
        {"id number beyond 32 bits", sat(700, "thing $-1 4294967296 #\n"), false},
        {"10,000 nested SAT braces", sat(700, "thing $-1 -1 " + nested(10000, "{ ", "} ") + "#\n"), false},
        {"10,000 nested SAB braces", sab(sabRecord(Bytes(10000, '\x0f') + Bytes(10000, '\x10'))), false},
        {"attribute that is its own next",
         sat(700, "thing $1 -1 #\nattrib $-1 -1 $1 $-1 $0 #\n"), false},
        {"cyclic attribute chain",
         sat(700, "thing $1 -1 #\nattrib $-1 -1 $2 $-1 $0 #\nattrib $-1 -1 $1 $1 $0 #\n"), false},
        {"attribute chain in a circle through its back links",
         sat(700, "thing $1 -1 #\nattrib $-1 -1 $2 $2 $0 #\nattrib $-1 -1 $-1 $1 $0 #\n"), false},
        {"attribute whose back link is itself", sat(700, "thing $1 -1 #\nattrib $-1 -1 $-1 $1 $0 #\n"), false},
        {"attribute reference to the asmheader record",
         sat(21800, "asmheader $-1 -1 @4 21.8 #\nthing $0 -1 #\n"), false},
        {"next attribute that is the asmheader record",
         sat(21800, "asmheader $-1 -1 @4 21.8 #\nthing $2 -1 #\nattrib $-1 -1 $0 $-1 $1 #\n"), false},
        {"SAB name of 400 bytes",
         sab(Bytes("\x0e\xc8", 2) + std::string(200, 'a') + Bytes("\x0d\xc8", 2) + std::string(200, 'b') +
             Bytes("\x0c", 1) + le32(-1) + "\x11"),
         false},
        {"SAT name of 300 bytes", sat(700, std::string(300, 'n') + " $-1 -1 #\n"), false},
        {"SAB unknown tag", sab(sabRecord(Bytes("\x03\x01", 2))), false},
        {"version 1200", sat(1200, "thing $-1 -1 #\n"), false},
    };
    for (const HostileCase& c : kCases)
    {
        bool ok = !c.reads;
        std::size_t records = 0;
        const std::size_t peak = peakDuring([&] {
            ACIS::File file;
            ok = readModel(file, c.model);
            records = file.recordCount();
        });
        EXPECT_EQ(ok, c.reads) << c.what;
        if (!ok)
        {
            EXPECT_EQ(records, 0u) << c.what;
        }
        EXPECT_LE(peak, boundFor(c.model)) << c.what;
    }
}

// Every cut of a model either fails or is a model the cut leaves whole: an
// empty one (too short for a signature) or, for SAT, whose header counts the
// records read.
void expectEveryCutFails(const Bytes& model, const std::string& what)
{
    ACIS::File whole;
    ASSERT_TRUE(readModel(whole, model)) << what;
    const bool binary = model.compare(0, 4, "ACIS") == 0 || model.compare(0, 3, "ASM") == 0;
    const std::size_t lastRecordEnd = binary ? model.size() : model.rfind('#') + 1;
    std::size_t worst = 0;
    for (std::size_t n = 0; n < model.size(); ++n)
    {
        const Bytes cut = model.substr(0, n);
        bool ok = false;
        std::size_t records = 0;
        const std::size_t peak = peakDuring([&] {
            ACIS::File file;
            ok = readModel(file, cut);
            records = file.recordCount();
        });
        worst = std::max(worst, peak);
        const bool allowed = (n <= 15 && records == 0) || (!binary && n >= lastRecordEnd);
        if (ok && !allowed) ADD_FAILURE() << what << " cut at " << n << " reads";
        if (!ok)
        {
            EXPECT_EQ(records, 0u) << what << " cut at " << n;
        }
    }
    EXPECT_GT(worst, model.size() / 2) << what; // the count sees the records made
    EXPECT_LE(worst, boundFor(model)) << what;
}

TEST(AcisModelHostileTest, EveryCutOfTheSharedDrawingsModelsFails)
{
    const std::vector<DxfModel> models =
        satModelsOfDxf(std::string(WZ_TESTDATA) + "/drawings/example_2010.dxf");
    ASSERT_FALSE(models.empty());
    const DxfModel& region = models.front();
    expectEveryCutFails(region.sat, "SAT " + region.handle);
    ACIS::File file;
    ASSERT_TRUE(readModel(file, region.sat));
    expectEveryCutFails(writeModel(file, ACIS::File::kFormatSab | 21800), "SAB " + region.handle);
}
} // namespace acis_hostile_test
