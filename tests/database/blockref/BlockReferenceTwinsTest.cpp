// The block references of real drawings hold what their DXF twins say. The
// twin's groups are read here on their own (not through the engine's DXF
// reader); every INSERT of the twin is looked up by handle in the drawing
// read from DWG, from the ASCII DXF and, where there is one, from the binary
// DXF: class, block name, insertion point in the reference's own plane,
// scale factors, rotation, normal, the handles of its attributes in order and
// of its sequence end. The R12 twins are matched by block name and place.

#include "../DwgObjectMap.h"
#include "database/blockref/WzDbSequenceEnd.h"
#include "fileio/DwgLoadFixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"

namespace block_reference_twins_test
{
constexpr double kTwinRefPi = 3.14159265358979323846;

struct TwinInsert
{
    std::vector<std::pair<int, std::string>> groups;
    std::uint64_t handle = 0;
    bool array = false;
    std::vector<std::uint64_t> attributeHandles;
    std::uint64_t seqEndHandle = 0;
    bool seqEndSeen = false;

    std::optional<std::string> text(int code) const
    {
        for (const auto& [c, v] : groups)
        {
            if (c == 1001) break;
            if (c == code) return v;
        }
        return std::nullopt;
    }
    double number(int code, double fallback) const
    {
        const auto v = text(code);
        return v ? std::stod(*v) : fallback;
    }
};

std::uint64_t recordHandle(const std::vector<std::pair<int, std::string>>& pairs, std::size_t i)
{
    for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
        if (pairs[j].first == 5) return std::stoull(pairs[j].second, nullptr, 16);
    return 0;
}

// Every INSERT with the ATTRIB records and SEQEND that follow it.
std::vector<TwinInsert> twinInserts(const std::string& path)
{
    const auto& pairs = wztest::readDxfPairs(path);
    std::vector<TwinInsert> out;
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        if (pairs[i].first != 0 || pairs[i].second != "INSERT") continue;
        TwinInsert r;
        r.handle = recordHandle(pairs, i);
        std::size_t j = i + 1;
        bool standsForHatch = false;
        for (; j < pairs.size() && pairs[j].first != 0; ++j)
        {
            r.groups.push_back(pairs[j]);
            if (pairs[j].first == 100 && pairs[j].second == "AcDbMInsertBlock") r.array = true;
            standsForHatch = standsForHatch || (pairs[j].first == 1000 && pairs[j].second == "R14_HATCH_DATA");
        }
        // A reference whose extended data describes a hatch of an older
        // release loads as that hatch.
        if (standsForHatch) continue;
        for (; j < pairs.size(); ++j)
        {
            if (pairs[j].first != 0) continue;
            if (pairs[j].second == "ATTRIB")
                r.attributeHandles.push_back(recordHandle(pairs, j));
            else
            {
                if (pairs[j].second == "SEQEND")
                {
                    r.seqEndSeen = true;
                    r.seqEndHandle = recordHandle(pairs, j);
                }
                break;
            }
        }
        out.push_back(std::move(r));
    }
    return out;
}

std::string upperText(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

double twinRotation(double degrees)
{
    double a = std::fmod(degrees * kTwinRefPi / 180.0, 2.0 * kTwinRefPi);
    if (a < 0.0) a += 2.0 * kTwinRefPi;
    return a;
}

std::uint64_t handleOf(const WzDbObjectId& id) { return id.isNull() ? 0 : id.handleRef().value(); }

class BlockReferenceTwinsTest : public DwgLoadFixture
{
public:
    static std::map<std::uint64_t, WzDbObjectPtr> referencesOf(WzDbDatabase* pDb)
    {
        return objectsByHandle(pDb, [](const WzDbObject* p) {
            return dynamic_cast<const WzDbBlockReference*>(p) && p->dynamicClass() &&
                   (p->dynamicClass()->className() == WzString(u"AcDbBlockReference") ||
                    p->dynamicClass()->className() == WzString(u"AcDbMInsertBlock"));
        });
    }

    static std::string classAt(WzDbDatabase* pDb, std::uint64_t handle)
    {
        WzDbObjectPtr p;
        if (pDb->getObjectId(false, WzDbHandle(handle)).openObject(p, WzDb::kForRead, true) != eOk || !p)
            return "nothing";
        return p->dynamicClass() ? wztest::narrow(p->dynamicClass()->className()) : "?";
    }

    static bool keptAsOwnClass(WzDbDatabase* pDb, std::uint64_t handle)
    {
        WzDbObjectPtr p;
        if (pDb->getObjectId(false, WzDbHandle(handle)).openObject(p, WzDb::kForRead, false) != eOk || !p)
            return false;
        const WzString name = p->dynamicClass() ? p->dynamicClass()->className() : WzString();
        return name == WzString(u"AcDbArcDimension") || name == WzString(u"AcDbTable");
    }

public:
    static void compareTwin(const TwinInsert& twin, const WzDbBlockReference* pRef, const std::string& where,
                            bool withHandles)
    {
        auto* p = static_cast<WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(pRef));
        EXPECT_EQ(wztest::narrow(pRef->dynamicClass()->className()),
                  twin.array ? "AcDbMInsertBlock" : "AcDbBlockReference")
            << where;
        // DWG files keep anonymous names unnumbered ("*X") and the load
        // numbers them by their place in the block list; the twin shows the
        // number its own session gave, from a list that may differ.
        const std::string ourName = upperText(wztest::narrow(symbolRecordName(p->m_blockRecordId)));
        const std::string wantName = upperText(twin.text(2).value_or(""));
        const bool anonymous = ourName.size() >= 2 && ourName[0] == '*' && ourName.rfind("*MODEL_SPACE", 0) != 0 &&
                               ourName.rfind("*PAPER_SPACE", 0) != 0;
        if (anonymous)
        {
            EXPECT_EQ(ourName.substr(0, 2), wantName.substr(0, 2)) << where;
        }
        else
            EXPECT_EQ(ourName, wantName) << where;
        const auto near = [&](double ours, double want, const char* what) {
            EXPECT_NEAR(ours, want, 1e-9 * std::max(1.0, std::fabs(want))) << where << " " << what;
        };
        const WzGePoint3d plane = p->planePosition();
        near(plane.x, twin.number(10, 0.0), "x");
        near(plane.y, twin.number(20, 0.0), "y");
        near(plane.z, twin.number(30, twin.number(38, 0.0)), "z");
        near(p->m_scale[0], twin.number(41, 1.0), "x scale");
        near(p->m_scale[1], twin.number(42, 1.0), "y scale");
        near(p->m_scale[2], twin.number(43, 1.0), "z scale");
        near(p->m_rotation, twinRotation(twin.number(50, 0.0)), "rotation");
        near(p->m_normal.x, twin.number(210, 0.0), "normal x");
        near(p->m_normal.y, twin.number(220, 0.0), "normal y");
        near(p->m_normal.z, twin.number(230, 1.0), "normal z");
        if (twin.array)
        {
            const auto* a = static_cast<const WzDbMInsertBlockImpl*>(p);
            EXPECT_EQ(a->m_columns, int(twin.number(70, 0.0))) << where;
            EXPECT_EQ(a->m_rows, int(twin.number(71, 0.0))) << where;
        }
        // The attributes in order, then the sequence end.
        const WzDbObjectIdArray ids = p->ids();
        std::vector<std::uint64_t> ours;
        for (std::uint32_t i = 0; i < ids.length(); ++i) ours.push_back(handleOf(ids[i]));
        ASSERT_EQ(ours.size(), twin.attributeHandles.size()) << where;
        if (withHandles)
        {
            EXPECT_EQ(ours, twin.attributeHandles) << where;
            if (twin.seqEndSeen)
            {
                EXPECT_EQ(handleOf(p->sequenceEndId()), twin.seqEndHandle) << where;
            }
        }
        if (!twin.attributeHandles.empty())
        {
            EXPECT_FALSE(p->sequenceEndId().isNull()) << where;
        }
        // Registered exactly once with its block.
        if (!p->m_blockRecordId.isNull() && !p->m_id.isNull())
        {
            WzDbObjectPtr pBlock = p->m_blockRecordId.open(WzDb::kForRead);
            const WzDbObjectIdArray refs = checkedCast<WzDbBlockTableRecord>(pBlock.get())->blockReferenceIds();
            int count = 0;
            for (std::uint32_t i = 0; i < refs.length(); ++i)
                if (refs[i] == p->m_id) ++count;
            EXPECT_EQ(count, 1) << where;
        }
    }
};
WZTEST_SUITE_SHARES_DRAWINGS(BlockReferenceTwinsTest);

TEST_F(BlockReferenceTwinsTest, InsertsOfDwgAndDxfEqualTheirDxfTwinByHandle)
{
    const char* const names[] = {"example_r13",  "example_r14",      "example_2000",     "example_2004",
                                 "example_2007", "example_2010",     "example_2013",     "example_2018",
                                 "2010/gh209_1", "2013/gh109_1",     "2000/entities-2d", "2000/entities-3d",
                                 "2000/TS1"};
    int compared = 0;
    for (const char* name : names)
    {
        const std::string base = testdata() + "/drawings/" + name;
        SCOPED_TRACE(name);
        const std::vector<TwinInsert> twins = twinInserts(base + ".dxf");
        ASSERT_FALSE(twins.empty());
        std::vector<std::pair<std::string, WzDbDatabasePtr>> forms = {{"dwg", sharedRead(base + ".dwg")},
                                                                       {"dxf", sharedRead(base + ".dxf")}};
        if (std::filesystem::exists(base + ".dxfb")) forms.push_back({"dxfb", sharedRead(base + ".dxfb")});
        for (const auto& [form, pDb] : forms)
        {
            ASSERT_TRUE(pDb) << form;
            const auto refs = referencesOf(pDb.get());
            for (const auto& [handle, pRef] : refs)
            {
                EXPECT_TRUE(std::any_of(twins.begin(), twins.end(),
                                        [h = handle](const TwinInsert& t) { return t.handle == h; }))
                    << name << "." << form << " handle " << handle;
            }
            for (const TwinInsert& twin : twins)
            {
                const std::string where = std::string(name) + "." + form + " handle " + std::to_string(twin.handle);
                const auto it = refs.find(twin.handle);
                // The binary twin of 2018 was saved from a smaller drawing.
                if (it == refs.end() && form == "dxfb") continue;
                // An entity newer than the release (an arc dimension or a table
                // in the R13 file) stays an object of its own class in the DWG file;
                // only its DXF twin shows it as an INSERT of its graphics.
                if (it == refs.end() && form == "dwg" && keptAsOwnClass(pDb.get(), twin.handle)) continue;
                ASSERT_NE(it, refs.end()) << where << " read as " << classAt(pDb.get(), twin.handle);
                compareTwin(twin, static_cast<const WzDbBlockReference*>(it->second.get()), where, true);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 150);
}

// The drawing checked against its property list: reference 160 to "some
// block" with one attribute.
TEST_F(BlockReferenceTwinsTest, TheReferenceOfTs1IsWhereItsPropertyListPutsIt)
{
    for (const char* ext : {".dwg", ".dxf"})
    {
        WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/2000/TS1" + ext);
        ASSERT_TRUE(pDb) << ext;
        WzDbObjectPtr pObject = pDb->getObjectId(false, WzDbHandle(0x160)).open(WzDb::kForRead);
        const auto* pRef = dynamic_cast<WzDbBlockReference*>(pObject.get());
        ASSERT_TRUE(pRef) << ext;
        EXPECT_EQ(wztest::narrow(symbolRecordName(pRef->blockTableRecord())), "some block");
        const WzGePoint3d at = pRef->position();
        EXPECT_NEAR(at.x, 25.9113, 5e-5);
        EXPECT_NEAR(at.y, 56.4789, 5e-5);
        EXPECT_EQ(at.z, 0.0);
        const WzGeScale3d s = pRef->scaleFactors();
        EXPECT_EQ(s.sx, 1.0);
        EXPECT_EQ(s.sy, 1.0);
        EXPECT_EQ(s.sz, 1.0);
        EXPECT_EQ(pRef->rotation(), 0.0);
        EXPECT_TRUE(pRef->hasAttributes());
        int attributes = 0;
        for (WzDbObjectIteratorPtr it = pRef->attributeIterator(); !it->done(); it->step()) ++attributes;
        EXPECT_EQ(attributes, 1) << ext;
        WzDbObjectId end = static_cast<WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(pRef))->sequenceEndId();
        ASSERT_FALSE(end.isNull());
        WzDbObjectPtr pEnd = end.open(WzDb::kForRead);
        EXPECT_TRUE(dynamic_cast<WzDbSequenceEnd*>(pEnd.get()));
        EXPECT_EQ(pEnd->ownerId(), pRef->objectId());
    }
}

// Every INSERT of the twin matched by block name and place in a drawing read
// from it or from its DWG form (handles are compared where the twin has
// them); the number of twins matched.
int compareByPlace(const std::vector<TwinInsert>& twins, const std::string& where,
                   const std::map<std::uint64_t, WzDbObjectPtr>& refs)
{
    int compared = 0;
    EXPECT_EQ(refs.size(), twins.size()) << where;
    for (const TwinInsert& twin : twins)
    {
        const WzDbBlockReference* pMatch = nullptr;
        for (const auto& [h, p] : refs)
        {
            const auto* q = static_cast<WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(p.get()));
            if (twin.handle && h != twin.handle) continue;
            const WzGePoint3d plane = q->planePosition();
            if (std::fabs(plane.x - twin.number(10, 0.0)) > 1e-9 || std::fabs(plane.y - twin.number(20, 0.0)) > 1e-9)
                continue;
            if (upperText(wztest::narrow(symbolRecordName(q->m_blockRecordId))) != upperText(twin.text(2).value_or("")))
                continue;
            pMatch = static_cast<const WzDbBlockReference*>(p.get());
        }
        EXPECT_TRUE(pMatch) << where << " " << twin.text(2).value_or("");
        if (!pMatch) continue;
        BlockReferenceTwinsTest::compareTwin(twin, pMatch, where + " " + twin.text(2).value_or(""), twin.handle != 0);
        ++compared;
    }
    return compared;
}

// R12 readers: every INSERT of the twin is a reference of the same block at
// the same place holding the twin's values.
TEST_F(BlockReferenceTwinsTest, InsertsOfR12DxfFilesHoldTheirGroups)
{
    int compared = 0;
    for (const char* name : {"example_r12", "r9/entities", "r10/entities", "r11/entities-2d", "r11/entities-3d",
                             "r2.6/entities", "r2.10/entities", "r10/tmp_line"})
    {
        SCOPED_TRACE(name);
        const std::string path = testdata() + "/drawings/" + name + ".dxf";
        const std::vector<TwinInsert> twins = twinInserts(path);
        ASSERT_FALSE(twins.empty());
        WzDbDatabasePtr pDb = sharedRead(path);
        ASSERT_TRUE(pDb);
        compared += compareByPlace(twins, name, referencesOf(pDb.get()));
    }
    EXPECT_GE(compared, 47);
}

// The DWG files of releases 2.6 to 12 hold the INSERTs of their DXF twins.
TEST_F(BlockReferenceTwinsTest, InsertsOfEarlyDwgFilesEqualTheirDxfTwins)
{
    int compared = 0;
    for (const char* name :
         {"r9/entities", "r10/entities", "r11/entities-2d", "r11/entities-3d", "r2.6/entities", "r10/tmp_line"})
    {
        SCOPED_TRACE(name);
        const std::string base = testdata() + "/drawings/" + name;
        const std::vector<TwinInsert> twins = twinInserts(base + ".dxf");
        ASSERT_FALSE(twins.empty());
        WzDbDatabasePtr pDb = sharedRead(base + ".dwg");
        ASSERT_TRUE(pDb);
        compared += compareByPlace(twins, std::string(name) + ".dwg", referencesOf(pDb.get()));
    }
    EXPECT_EQ(compared, 11);
}

TEST_F(BlockReferenceTwinsTest, DynamicBlocksLoad)
{
    WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/2018/Dynblocks.dwg");
    ASSERT_TRUE(pDb);
    EXPECT_FALSE(referencesOf(pDb.get()).empty());
}
} // namespace block_reference_twins_test
