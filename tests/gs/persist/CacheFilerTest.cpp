// The graphics cache filer's byte form: the header, sections and their
// sizes, skipping, strings and ids, the mode checks, and a damaged stream
// refused before anything is allocated.

#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/gs/persist/WzGsFilerV100Impl.h"
#include "gs/support/GsFixture.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxDictionary.h"
#include "support/WzTestSupport.h"

namespace gstest
{
namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes cfBytesOf(WzStreamBuf& s)
{
    Bytes out(std::size_t(s.size()));
    s.rewind();
    if (!out.empty()) s.readBytes(out.data(), std::uint32_t(out.size()));
    return out;
}

WzStreamBufPtr cfStreamOf(const Bytes& b)
{
    const WzMemoryStreamPtr s = newMemoryStream();
    if (!b.empty()) s->writeBytes(b.data(), std::uint32_t(b.size()));
    s->rewind();
    return WzStreamBufPtr(s.get());
}

void cfPut32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
}

const Bytes kCfHeader = {0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x48, 0x47,
                       0x53, 0x53, 0xC8, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
}  // namespace

class CacheFilerTest : public GsTest
{
protected:
    // A filer writing into a fresh stream.
    WzGsFilerV100Impl& writer(bool header = true)
    {
        out = newMemoryStream();
        w = std::make_unique<WzGsFilerV100Impl>();
        if (!header) w->setWriteSection(0, false);
        EXPECT_TRUE(w->setStream(out.get(), true));
        return *w;
    }
    // The bytes written after the header.
    Bytes body() const
    {
        Bytes b = cfBytesOf(*out);
        return Bytes(b.begin() + std::ptrdiff_t(kCfHeader.size()), b.end());
    }
    std::unique_ptr<WzGsFilerV100Impl> reader(const Bytes& b, bool header = true)
    {
        auto r = std::make_unique<WzGsFilerV100Impl>();
        if (!header) r->setReadSection(0, false);
        if (!r->setStream(cfStreamOf(b).get(), false)) return nullptr;
        return r;
    }

    WzGsFilerSubstitutorImpl* w_substitutor()
    {
        writer();
        return w->substitutorImpl();
    }

    WzMemoryStreamPtr out;
    std::unique_ptr<WzGsFilerV100Impl> w;
};

TEST_F(CacheFilerTest, HeaderSectionsAndNestedSizes)
{
    writer();
    EXPECT_EQ(cfBytesOf(*out), kCfHeader);
    // Without section 0 nothing is written, and such a stream is no cache.
    writer(false);
    EXPECT_TRUE(cfBytesOf(*out).empty());
    EXPECT_EQ(reader({}), nullptr);
    EXPECT_NE(reader({}, false), nullptr);

    // An empty section is tag, size 4, end marker; an outer size counts
    // the inner section whole. Ending with 5 while 7 is innermost ends 7.
    WzGsFilerV100Impl& f = writer();
    f.writeSectionBegin(3);
    f.writeSectionEnd(3);
    f.writeSectionBegin(9);
    f.writeULong(0xAABBCCDD);
    f.writeSectionBegin(7);
    f.writeUChar(0x11);
    f.writeSectionEnd(5);
    EXPECT_EQ(f.currentSection(), -1);
    f.writeSectionEnd(9);
    f.writeEofSection();
    Bytes expected;
    cfPut32(expected, 3), cfPut32(expected, 4), cfPut32(expected, 0xFFFFFFFF);
    cfPut32(expected, 9), cfPut32(expected, 4 + 4 + 13), cfPut32(expected, 0xAABBCCDD);
    cfPut32(expected, 7), cfPut32(expected, 5), expected.push_back(0x11), cfPut32(expected, 0xFFFFFFFF);
    cfPut32(expected, 0xFFFFFFFF);
    cfPut32(expected, 0xFFFFFFFF);
    EXPECT_EQ(body(), expected);
    // Ending a section when none is open is refused.
    EXPECT_EQ(wztest::thrownCode([&] { f.writeSectionEnd(0); }), eInvalidInput);

    // Read back: 3 is skipped when disabled, 9 then its inner 7.
    Bytes all = kCfHeader;
    all.insert(all.end(), expected.begin(), expected.end());
    auto r = reader(all);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->version(), 200u);
    r->setReadSection(3, false);
    EXPECT_EQ(r->readSection(), 9);
    EXPECT_EQ(r->readULong(), 0xAABBCCDDu);
    EXPECT_EQ(r->readSection(), 7);
    EXPECT_EQ(r->readUChar(), 0x11);
    EXPECT_TRUE(r->readSectionEnd());
    // A loop over 9's inner sections stops at 9's end, which stays readable.
    EXPECT_EQ(r->readSection(), -1);
    EXPECT_TRUE(r->readSectionEnd());
    EXPECT_EQ(r->readSection(), -1);
    // The end marker can be read again.
    r->rereadSectionTag();
    EXPECT_EQ(r->readSection(), -1);
    EXPECT_EQ(r->readSection(), -1);  // the stream's end

    // A disabled section placed before the header is passed over.
    Bytes before;
    cfPut32(before, 5), cfPut32(before, 8), cfPut32(before, 1234), cfPut32(before, 0xFFFFFFFF);
    before.insert(before.end(), kCfHeader.begin(), kCfHeader.end());
    auto r2 = std::make_unique<WzGsFilerV100Impl>();
    r2->setReadSection(5, false);
    EXPECT_TRUE(r2->setStream(cfStreamOf(before).get(), false));
    // Skipping right after the header lands behind a section's end marker.
    auto r3 = reader(all);
    EXPECT_EQ(r3->readSection(), 3);
    r3->skipSection();
    EXPECT_EQ(r3->readSection(), 9);
    r3->skipSection();
    EXPECT_EQ(r3->readSection(), -1);
}

TEST_F(CacheFilerTest, ValuesStringsAndIdsHaveTheirByteForms)
{
    WzGsFilerV100Impl& f = writer();
    f.writeString(WzString());
    const char16_t text[] = {u'a', 0xD83D, 0xDE00, 0};  // a and U+1F600
    f.writeString(WzString(text));
    f.writeDbId(WzDbObjectId());
    f.writeBool(true);
    f.writeShort(-2);
    f.writeDouble(1.5);
    WzGeMatrix3d m;
    m(0, 3) = 7.0;
    f.writeMatrix3d(m);
    f.writeUInt32Array({1, 2});
    Bytes expected = {0, 0, 0, 0, 3, 0, 0, 0, 'a', 0, 0x3D, 0xD8, 0x00, 0xDE};
    for (int i = 0; i < 8; ++i) expected.push_back(0);
    expected.push_back(1);
    expected.push_back(0xFE), expected.push_back(0xFF);
    const double d = 1.5;
    const auto* pd = reinterpret_cast<const std::uint8_t*>(&d);
    expected.insert(expected.end(), pd, pd + 8);
    Bytes b = body();
    ASSERT_EQ(b.size(), expected.size() + 128 + 12);
    EXPECT_EQ(Bytes(b.begin(), b.begin() + std::ptrdiff_t(expected.size())), expected);
    double cell;
    std::memcpy(&cell, &b[expected.size() + 3 * 8], 8);  // row 0, column 3
    EXPECT_EQ(cell, 7.0);

    Bytes all = cfBytesOf(*out);
    auto r = reader(all);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->readString().isEmpty());
    EXPECT_EQ(r->readString(), WzString(text));
    EXPECT_TRUE(r->readDbId().isNull());
    EXPECT_TRUE(r->readBool());
    EXPECT_EQ(r->readShort(), -2);
    EXPECT_EQ(r->readDouble(), 1.5);
    WzGeMatrix3d back;
    r->readMatrix3d(back);
    EXPECT_EQ(back(0, 3), 7.0);
    std::vector<std::uint32_t> a;
    r->readUInt32Array(a);
    EXPECT_EQ(a, (std::vector<std::uint32_t>{1, 2}));

    // Writes in read mode and reads in write mode are refused.
    EXPECT_EQ(wztest::thrownCode([&] { r->writeInt(1); }), eNotOpenedForWrite);
    EXPECT_EQ(wztest::thrownCode([&] { f.readInt(); }), eNotOpenedForRead);
    EXPECT_EQ(wztest::thrownCode([&] { f.readSection(); }), eNotOpenedForRead);
}

// Each damage is refused with 5 before anything is read into memory.
TEST_F(CacheFilerTest, DamagedSizesCountsAndLengthsAreRefused)
{
    struct Case
    {
        const char* what;
        std::vector<std::uint32_t> words;
        int op;  // 0 section, 1 string, 2 array, 3 section end
    };
    const Case cases[] = {
        {"size below 4", {2, 3}, 0},
        {"size past the end", {2, 400, 0xFFFFFFFF}, 0},
        {"no room for the end marker", {2, 8, 1}, 0},
        {"negative string length", {0xFFFFFFFF}, 1},
        {"string longer than the stream", {1000}, 1},
        {"count beyond the bytes left", {0x40000000, 1}, 2},
        {"section end missing", {2, 8, 1, 0}, 3},
        {"section not read to its end", {2, 12, 1, 2, 0xFFFFFFFF}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes b = kCfHeader;
        for (std::uint32_t v : c.words) cfPut32(b, v);
        auto r = reader(b);
        ASSERT_NE(r, nullptr);
        const int code = wztest::thrownCode([&] {
            if (c.op == 0) r->readSection();
            if (c.op == 1) r->readString();
            if (c.op == 2)
            {
                std::vector<std::uint64_t> a;
                r->readUInt64Array(a);
            }
            if (c.op == 3)
            {
                r->readSection();
                r->readULong();
                r->readSectionEnd();
            }
        });
        EXPECT_EQ(code, eInvalidInput);
    }
    // Headers that are not this cache's.
    Bytes wrongMagic = kCfHeader;
    wrongMagic[8] = 'X';
    EXPECT_EQ(reader(wrongMagic), nullptr);
    EXPECT_EQ(reader(Bytes(kCfHeader.begin(), kCfHeader.begin() + 10)), nullptr);
}

TEST_F(CacheFilerTest, ClassesAreMadeOnlyFromTheFamilyTheCallerReads)
{
    WzGsFilerV100Impl& f = writer();
    const WzRxObjectPtr props = createObjectOfClass(WzString(u"WzGsViewportProperties"));
    ASSERT_TRUE(props);
    f.writeClass(props.get());
    f.writeClass(props.get());
    f.writeString(WzString(u"NoSuchClassAnywhere"));
    const Bytes all = cfBytesOf(*out);
    auto r = reader(all);
    const WzRxObjectPtr made = r->readClass(WzRxObject::desc());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->dynamicClass(), props->dynamicClass());
    EXPECT_NE(made.get(), props.get());
    // Of another family: refused.
    WzRxObjectPtr p = rxClassDictionary()->getAt(WzString(u"WzGsBackground"));
    EXPECT_EQ(wztest::thrownCode([&] { r->readClass(dynamic_cast<WzRxClass*>(p.get())); }), eInvalidInput);
    EXPECT_FALSE(r->readClass(WzRxObject::desc()));
}

TEST_F(CacheFilerTest, SubstitutionsReachTheirPlacesWhetherTheTargetCameFirstOrLast)
{
    WzGsFilerSubstitutorImpl& s = *w_substitutor();
    const std::uint64_t oldA = 0x1000, oldB = 0x2000, oldLost = 0x3000;
    std::uint64_t newA = 0xA, newB = 0xB;
    // A made before its place asks: substituted at once, nothing recorded.
    s.setSubstitutionValue(&oldA, &newA, 8, true, false);
    std::uint64_t place1 = oldA, place2 = oldB, place3 = oldB, place4 = oldLost;
    s.requestPlainSubstitution(&place1, &oldA, 8, true, true);
    EXPECT_EQ(place1, newA);
    // B asked for before it exists: recorded, zeroed; a place asked twice is one request.
    s.requestPlainSubstitution(&place2, &oldB, 8, true, true);
    s.requestPlainSubstitution(&place3, &oldB, 8, true, false);
    s.requestPlainSubstitution(&place3, &oldB, 8, true, false);
    s.requestPlainSubstitution(&place4, &oldLost, 8, true, false);
    EXPECT_EQ(place2, 0u);
    EXPECT_EQ(s.requestCount(8), 3u);
    s.setSubstitutionValue(&oldB, &newB, 8, true, false);
    // Sizes and keys that are no key change nothing.
    s.requestPlainSubstitution(&place1, &oldB, 3, true, true);
    s.requestPlainSubstitution(nullptr, &oldB, 8, true, true);
    s.setSubstitutionValue(nullptr, &newB, 8, true, true);
    EXPECT_EQ(place1, newA);
    s.runSubstitutions(nullptr, 0, true);
    EXPECT_EQ(place2, newB);
    EXPECT_EQ(place3, newB);
    // A value that never came leaves null, not the old address.
    EXPECT_EQ(place4, 0u);
    EXPECT_EQ(s.valueCount(8), 0u);
    EXPECT_EQ(s.requestCount(8), 0u);

    // 4-byte keys are their own map; an object place gains a reference.
    const std::uint32_t k4 = 7;
    std::uint32_t v4 = 9, p4 = 0;
    s.requestPlainSubstitution(&p4, &k4, 4, true, false);
    s.setSubstitutionValue(&k4, &v4, 4, false, true);
    EXPECT_EQ(p4, 9u);
    const WzRxObjectPtr obj = createObjectOfClass(WzString(u"WzGsViewportProperties"));
    const std::uint32_t before = obj->referenceCount();
    const std::uint64_t oldObj = 0x4000;
    WzRxObject* pNew = obj.get();
    WzRxObject* objPlace = reinterpret_cast<WzRxObject*>(std::uintptr_t(oldObj));
    s.requestObjectSubstitution(&objPlace, &oldObj, true, false);
    EXPECT_EQ(objPlace, nullptr);
    s.setSubstitutionValue(&oldObj, &pNew, 8, true, true);
    EXPECT_EQ(objPlace, obj.get());
    EXPECT_EQ(obj->referenceCount(), before + 1);
    objPlace->releaseReference();
    s.clearSubstitutions(nullptr, 0);
    EXPECT_EQ(s.requestCount(4) + s.requestCount(8) + s.valueCount(4) + s.valueCount(8), 0u);
}
}  // namespace gstest
