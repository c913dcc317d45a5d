// Damaged copies of real drawings whose named-objects dictionary holds
// objects of the wrong class, a plot style default naming its own dictionary,
// the named objects or nothing, and keys twice under different letter case:
// each read gives a drawing, look-ups answer, and one fixing audit repairs
// it so that a second audit finds nothing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DwgLoadFixture.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/objects/WzDbWipeoutVariables.h"
#include "database/objects/WzDbXrecord.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "runtime/values/WzResBuf.h"

namespace named_objects_hostile_test
{
using wztest::narrow;

// A DXF as its groups, code and value lines kept as written (less the line
// end), so that a change touches nothing else.
struct DxfGroups
{
    std::vector<std::string> lines;

    static DxfGroups load(const std::string& path)
    {
        DxfGroups out;
        std::ifstream in(path, std::ios::binary);
        for (std::string line; std::getline(in, line);)
        {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            out.lines.push_back(line);
        }
        return out;
    }
    static std::string trimmed(const std::string& s)
    {
        const std::size_t a = s.find_first_not_of(' ');
        return a == std::string::npos ? std::string() : s.substr(a);
    }
    std::size_t groups() const { return lines.size() / 2; }
    std::string code(std::size_t g) const { return trimmed(lines[2 * g]); }
    std::string& value(std::size_t g) { return lines[2 * g + 1]; }

    // The group index of the record "0" whose handle group 5 is `handle`.
    std::size_t record(const std::string& handle)
    {
        for (std::size_t g = 0; g + 1 < groups(); ++g)
            if (code(g) == "0" && code(g + 1) == "5" && value(g + 1) == handle) return g;
        ADD_FAILURE() << "no record " << handle;
        return 0;
    }
    // The first group of `code` (and `text`, when given) inside the record.
    std::size_t inRecord(std::size_t start, const std::string& wanted, const char* text = nullptr)
    {
        for (std::size_t g = start + 1; g < groups() && code(g) != "0"; ++g)
            if (code(g) == wanted && (!text || value(g) == text)) return g;
        ADD_FAILURE() << "no group " << wanted << " in the record at " << start;
        return start;
    }
    void insertAfter(std::size_t g, const std::vector<std::pair<std::string, std::string>>& added)
    {
        std::vector<std::string> more;
        for (const auto& [c, v] : added)
        {
            more.push_back(c);
            more.push_back(v);
        }
        lines.insert(lines.begin() + std::ptrdiff_t(2 * g + 2), more.begin(), more.end());
    }
    void renameRecords(const std::string& from, const std::string& to)
    {
        for (std::size_t g = 0; g < groups(); ++g)
            if (code(g) == "0" && value(g) == from) value(g) = to;
    }
    void save(const std::string& path) const
    {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : lines) out << line << "\r\n";
    }
};

class NamedObjectsHostileTest : public DwgLoadFixture
{
protected:
    void TearDown() override
    {
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
        DwgLoadFixture::TearDown();
    }
    std::string saved(const DxfGroups& dxf, const std::string& name)
    {
        namespace fs = std::filesystem;
        m_folder = fs::temp_directory_path() / ("wz-named-hostile-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        const fs::path path = m_folder / name;
        dxf.save(path.string());
        return path.string();
    }
    std::filesystem::path m_folder;
};

WzDbDictionaryPtr namedDictionary(WzDbDatabase* pDb, const char16_t* key)
{
    const WzDbObjectPtr pNamed = pDb->namedObjectsDictionaryId().open(WzDb::kForRead);
    auto* pDict = dynamic_cast<WzDbDictionary*>(pNamed.get());
    if (!pDict) return nullptr;
    const WzDbObjectPtr p = pDict->openAt(WzString(key), WzDb::kForRead);
    return WzDbDictionaryPtr(dynamic_cast<WzDbDictionary*>(p.get()));
}

// Errors a fixing audit finds.
int auditErrors(WzDbDatabase* pDb)
{
    WzDbAuditInfo report;
    report.setFixErrors(true);
    auditDatabaseWithController(pDb, &report);
    return report.errorCount();
}

std::string handleText(const WzDbObjectId& id)
{
    return id.isNull() ? "null" : narrow(id.handleRef().toHexString());
}

// The handle a dictionary entry of the named objects (group 3 `key`) names.
std::string namedEntryHandle(DxfGroups& dxf, const char* key)
{
    for (std::size_t g = 0; g + 1 < dxf.groups(); ++g)
        if (dxf.code(g) == "3" && dxf.value(g) == key && (dxf.code(g + 1) == "350" || dxf.code(g + 1) == "360"))
            return dxf.value(g + 1);
    ADD_FAILURE() << "no entry " << key;
    return "0";
}

// Each damage reads, the plot style look-ups answer, a fixing audit repairs
// what it reports, and a second audit finds nothing. The plot style name
// dictionary is E with its "Normal" placeholder F in both drawings.
TEST_F(NamedObjectsHostileTest, DamagedNamedObjectsReadAndOneAuditRepairsThem)
{
    struct Case
    {
        const char* name;
        void (*damage)(DxfGroups&);
        std::size_t plotStyles;   // entries of the plot style dictionary as read
        const char* defaultId;    // its default as read
        const char* normalAfter;  // what "Normal" names after the audit
        int reported;             // the first audit: 0 nothing, 1 something, -1 either
    };
    const Case cases[] = {
        {"intact", [](DxfGroups&) {}, 1, "F", "F", 0},
        // The default names the dictionary itself, the named objects, nothing.
        {"default-self", [](DxfGroups& d) { d.value(d.inRecord(d.record("E"), "340")) = "E"; }, 1, "E", "F", -1},
        {"default-named-objects", [](DxfGroups& d) { d.value(d.inRecord(d.record("E"), "340")) = "C"; }, 1, "C", "F", -1},
        {"default-nothing", [](DxfGroups& d) { d.value(d.inRecord(d.record("E"), "340")) = "7FFFF0"; }, 1, "7FFFF0",
         "F", -1},
        // Keys differing only in letter case: the same placeholder twice,
        // then another dictionary's object under the second spelling.
        {"key-twice-same-entry",
         [](DxfGroups& d) { d.insertAfter(d.inRecord(d.record("E"), "350"), {{"  3", "NORMAL"}, {"350", "F"}}); }, 2,
         "F", "F", 1},
        {"key-twice-other-class",
         [](DxfGroups& d)
         {
             const std::string vars = namedEntryHandle(d, "AcDbVariableDictionary");
             d.insertAfter(d.inRecord(d.record("E"), "350"), {{"  3", "NORMAL"}, {"350", vars}});
         },
         2, "F", "F", 1},
        {"key-twice-other-class-first",
         [](DxfGroups& d)
         {
             const std::string vars = namedEntryHandle(d, "AcDbVariableDictionary");
             const std::size_t key = d.inRecord(d.record("E"), "3", "Normal");
             d.insertAfter(key - 1, {{"  3", "NORMAL"}, {"350", vars}});
         },
         2, "F", "F", 1},
        // Objects of the wrong class where the named objects expect one.
        {"variables-are-xrecords", [](DxfGroups& d) { d.renameRecords("DICTIONARYVAR", "XRECORD"); }, 1, "F", "F", 1},
        {"variable-dictionary-is-an-xrecord",
         [](DxfGroups& d) { d.value(d.record(namedEntryHandle(d, "AcDbVariableDictionary"))) = "XRECORD"; }, 1, "F",
         "F", 1},
        {"wipeout-variables-are-a-dictionary",
         [](DxfGroups& d) { d.renameRecords("WIPEOUTVARIABLES", "DICTIONARY"); }, 1, "F", "F", 1},
    };
    for (const char* drawing : {"example_2000.dxf", "example_2018.dxf"})
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(drawing) + " " + c.name);
            DxfGroups dxf = DxfGroups::load(testdata() + "/drawings/" + drawing);
            c.damage(dxf);
            WzDbDatabasePtr pDb;
            EXPECT_NO_THROW(pDb = read(saved(dxf, std::string(c.name) + "-" + drawing)));
            ASSERT_TRUE(pDb);
            const int frame = pDb->getWIPEOUTFRAME();
            EXPECT_TRUE(frame >= 0 && frame <= 2) << frame;
            {
                const WzDbDictionaryPtr pStyles = namedDictionary(pDb.get(), u"ACAD_PLOTSTYLENAME");
                ASSERT_TRUE(pStyles);
                EXPECT_EQ(pStyles->numEntries(), c.plotStyles);
                const auto* pDefault = dynamic_cast<WzDbDictionaryWithDefault*>(pStyles.get());
                ASSERT_TRUE(pDefault);
                EXPECT_EQ(handleText(pDefault->defaultId()), c.defaultId);
                // The spelling first in the file answers the look-up.
                const WzDbObjectPtr pFirst = pStyles->openAt(WzString(u"normal"), WzDb::kForRead);
                ASSERT_TRUE(pFirst);
                if (std::string(c.name) == "key-twice-other-class-first")
                {
                    EXPECT_TRUE(dynamic_cast<WzDbDictionary*>(pFirst.get()));
                }
                else
                {
                    EXPECT_EQ(handleText(pFirst->objectId()), "F");
                }
            }
            const int found = auditErrors(pDb.get());
            if (c.reported >= 0)
            {
                EXPECT_EQ(found > 0, c.reported > 0) << found;
            }
            EXPECT_EQ(auditErrors(pDb.get()), 0) << "first audit found " << found;
            const WzDbDictionaryPtr pStyles = namedDictionary(pDb.get(), u"ACAD_PLOTSTYLENAME");
            ASSERT_TRUE(pStyles);
            EXPECT_EQ(handleText(pStyles->getAt(WzString(u"Normal"))), c.normalAfter);
        }
    }
}

// The plot style name dictionary stored as a plain dictionary: one audit
// removes it and settles everything that named its entries (the header's
// default and the layers' plot styles); a second audit finds nothing.
TEST_F(NamedObjectsHostileTest, PlainPlotStyleDictionaryIsSettledByOneAudit)
{
    for (const char* drawing : {"example_2000.dxf", "example_2018.dxf"})
    {
        SCOPED_TRACE(drawing);
        DxfGroups dxf = DxfGroups::load(testdata() + "/drawings/" + drawing);
        const std::size_t record = dxf.record("E");
        ASSERT_EQ(dxf.value(record), "ACDBDICTIONARYWDFLT");
        dxf.value(record) = "DICTIONARY";
        WzDbDatabasePtr pDb;
        EXPECT_NO_THROW(pDb = read(saved(dxf, std::string("plain-plot-styles-") + drawing)));
        ASSERT_TRUE(pDb);
        const int found = auditErrors(pDb.get());
        EXPECT_GT(found, 0);
        EXPECT_EQ(auditErrors(pDb.get()), 0) << "first audit found " << found;
        const WzDbDictionaryPtr pStyles = namedDictionary(pDb.get(), u"ACAD_PLOTSTYLENAME");
        ASSERT_TRUE(pStyles);
        EXPECT_TRUE(dynamic_cast<WzDbDictionaryWithDefault*>(pStyles.get()));
    }
}

// An xrecord of a real drawing given items that name itself, the named
// objects as something it owns, an owner reference to nothing, then a chunk
// and a text longer than an item holds: the read keeps every item it can
// hold in order, reports the two it cannot, and the audits stay finite.
TEST_F(NamedObjectsHostileTest, XrecordItemsNamingThemselvesOrTooLongForAnItem)
{
    for (const char* drawing : {"example_2000.dxf", "example_2018.dxf"})
    {
        SCOPED_TRACE(drawing);
        DxfGroups dxf = DxfGroups::load(testdata() + "/drawings/" + drawing);
        const std::size_t record = dxf.record("2B6");
        ASSERT_EQ(dxf.value(record), "XRECORD");
        const std::size_t style = dxf.inRecord(record, "280");
        dxf.insertAfter(style, {{"360", "2B6"},
                                {"340", "2B6"},
                                {"360", "C"},
                                {"350", "7FFFF1"},
                                {"310", std::string(2 * 256, 'A')},
                                {"  1", std::string(40000, 'q')},
                                {"310", std::string(2 * 255, 'B')},
                                {" 70", "     7"}});
        WzDbDatabasePtr pDb;
        EXPECT_NO_THROW(pDb = read(saved(dxf, std::string("xrecord-") + drawing)));
        ASSERT_TRUE(pDb);
        const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(0x2B6));
        ASSERT_FALSE(id.isNull());
        {
            const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
            auto* pXrec = dynamic_cast<WzDbXrecord*>(pObject.get());
            ASSERT_TRUE(pXrec);
            WzResult status = eOk;
            const WzResBufPtr pChain = pXrec->dataChain(&status);
            ASSERT_EQ(status, eOk);
            std::vector<int> codes;
            for (const WzResBuf* p = pChain.get(); p; p = p->next().get()) codes.push_back(p->typeCode());
            // The 256-byte chunk and the 40,000-character text are left out.
            const std::vector<int> added = {360, 340, 360, 350, 310, 70};
            ASSERT_GE(codes.size(), added.size());
            EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + std::ptrdiff_t(added.size())), added);
            const WzResBuf* p = pChain.get();
            EXPECT_EQ(p->objectId(pDb.get()), id);
            EXPECT_EQ(p->next()->objectId(pDb.get()), id);
            EXPECT_EQ(p->next()->next()->objectId(pDb.get()), pDb->namedObjectsDictionaryId());
            const WzResBuf* pChunk = p->next()->next()->next()->next();
            EXPECT_EQ(pChunk->binaryChunkValue().length(), 255u);
            EXPECT_EQ(pChunk->next()->int16Value(), 7);
        }
        const int found = auditErrors(pDb.get());
        EXPECT_GE(found, 0);
        EXPECT_EQ(auditErrors(pDb.get()), 0) << "first audit found " << found;
        // The named objects still own their entries.
        EXPECT_TRUE(namedDictionary(pDb.get(), u"ACAD_PLOTSTYLENAME"));
    }
}

// WIPEOUTFRAME set by name while "ACAD_WIPEOUT_VARS" names a dictionary: the
// header takes the value and the entry of the wrong class is left to the
// audit; once the audit removed it, setting the variable makes the object,
// and the drawing's handle seed moves past the object's handle.
TEST_F(NamedObjectsHostileTest, WipeoutFrameByNameBesideAWipeoutEntryOfTheWrongClass)
{
    DxfGroups dxf = DxfGroups::load(testdata() + "/drawings/example_2000.dxf");
    dxf.renameRecords("WIPEOUTVARIABLES", "DICTIONARY");
    WzDbDatabasePtr pDb = read(saved(dxf, "wipeout-entry-dictionary.dxf"));
    ASSERT_TRUE(pDb);
    const auto setByName = [&](std::int16_t value)
    { setSysVarByName(pDb.get(), WzString(u"WIPEOUTFRAME"), WzResBuf::newInt16Buffer(5003, value).get()); };
    const auto entryClass = [&]() -> std::string
    {
        const WzDbObjectPtr pNamed = pDb->namedObjectsDictionaryId().open(WzDb::kForRead);
        auto* pDict = dynamic_cast<WzDbDictionary*>(pNamed.get());
        const WzDbObjectPtr pEntry = pDict ? pDict->openAt(WzString(u"ACAD_WIPEOUT_VARS"), WzDb::kForRead) : nullptr;
        return pEntry ? narrow(pEntry->dynamicClass()->className()) : "none";
    };
    EXPECT_NO_THROW(setByName(0));
    EXPECT_EQ(pDb->getWIPEOUTFRAME(), 0);
    EXPECT_EQ(entryClass(), "AcDbDictionary");
    EXPECT_GT(auditErrors(pDb.get()), 0);
    EXPECT_EQ(entryClass(), "none");
    EXPECT_NO_THROW(setByName(2));
    EXPECT_EQ(pDb->getWIPEOUTFRAME(), 2);
    ASSERT_EQ(entryClass(), "AcDbWipeoutVariables");
    const WzDbWipeoutVariablesPtr pVars = WzDbWipeoutVariables::openWipeoutVariables(pDb.get(), WzDb::kForRead);
    ASSERT_TRUE(pVars);
    EXPECT_TRUE(pVars->displayFrame());
    EXPECT_EQ(auditErrors(pDb.get()), 0);
}
} // namespace named_objects_hostile_test
