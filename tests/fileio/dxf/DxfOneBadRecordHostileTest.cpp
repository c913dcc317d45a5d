// Copies of real DXF drawings with one bad group or record: each loads with
// the rest of the drawing intact (its entities per block and class as in the
// undamaged file, less what the damage took) and the read reports and counts
// what it passed over. Only a damaged section structure fails the read.

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "DxfLoadFixture.h"
#include "database/registry/WzDbDrawingSummary.h"

namespace dxf_one_bad_record_test
{
using namespace wzdxf;

std::string drawingBytes(const std::string& name)
{
    std::ifstream in(std::string(WZ_TESTDATA) + "/drawings/" + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string trimmed(const std::string& line)
{
    std::size_t b = 0, e = line.size();
    while (b < e && (line[b] == ' ' || line[b] == '\r' || line[b] == '\t')) ++b;
    while (e > b && (line[e - 1] == ' ' || line[e - 1] == '\r' || line[e - 1] == '\t')) --e;
    return line.substr(b, e - b);
}

// A DXF file as its lines, groups found by code and value, lines put in with
// the file's own line end.
struct DxfLines
{
    std::vector<std::string> lines;
    std::string end = "\n";

    explicit DxfLines(const std::string& bytes)
    {
        if (bytes.find("\r\n") != std::string::npos) end = "\r\n";
        std::size_t at = 0;
        while (at < bytes.size())
        {
            std::size_t nl = bytes.find('\n', at);
            if (nl == std::string::npos) nl = bytes.size();
            std::string line = bytes.substr(at, nl - at);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            at = nl + 1;
        }
    }
    // The code line of the first group (code, value) at or after the group
    // whose code line is `from`; -1 when there is none.
    int find(const std::string& code, const std::string& value, int from = 0) const
    {
        for (std::size_t i = std::size_t(from); i + 1 < lines.size(); i += 2)
            if (trimmed(lines[i]) == code && trimmed(lines[i + 1]) == value) return int(i);
        return -1;
    }
    // Groups put in before the group whose code line is `at`.
    void insertBefore(int at, const std::vector<std::pair<int, std::string>>& groups)
    {
        std::vector<std::string> added;
        for (const auto& [code, value] : groups)
        {
            added.push_back(std::to_string(code));
            added.push_back(value);
        }
        lines.insert(lines.begin() + at, added.begin(), added.end());
    }
    void eraseGroups(int at, int count) { lines.erase(lines.begin() + at, lines.begin() + at + 2 * count); }
    std::string bytes() const
    {
        std::string out;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            out += lines[i];
            if (i + 1 < lines.size()) out += end;
        }
        return out;
    }
};

using EntityCounts = std::map<std::pair<std::string, std::string>, int>;

struct Damage
{
    const char* what;
    const char* drawing;
    // Makes the damaged copy; false when the file lacks the place.
    bool (*damage)(DxfLines&);
    // Entities the damage takes: (block, record name) -> count.
    EntityCounts lost;
    std::uint32_t skippedGroups;
    std::uint32_t failed;
    // Records kept with groups passed over, by class.
    std::vector<std::pair<std::string, std::uint32_t>> incomplete;
    // A text of the warning that reports it.
    const char* warning;
    // Recover mode reads a value that does not parse as 0 and keeps the
    // record whole.
    bool wholeInRecover = false;
};

// Groups after the group (code, value) that follows the section's name.
bool afterSectionName(DxfLines& f, const char* section, const std::vector<std::pair<int, std::string>>& groups)
{
    const int at = f.find("2", section);
    if (at < 0) return false;
    f.insertBefore(at + 2, groups);
    return true;
}

const Damage kDamages[] = {
    {"a stray group in HEADER", "2018/Leader.dxf",
     [](DxfLines& f) { return afterSectionName(f, "HEADER", {{40, "1.5"}}); }, {}, 1, 0, {}, "Group 40"},
    {"a stray group in CLASSES", "2018/Leader.dxf",
     [](DxfLines& f) { return afterSectionName(f, "CLASSES", {{70, "3"}}); }, {}, 1, 0, {}, "Group 70"},
    {"a stray group in TABLES", "2018/Leader.dxf",
     [](DxfLines& f) { return afterSectionName(f, "TABLES", {{62, "1"}}); }, {}, 1, 0, {}, "Group 62"},
    {"a stray group in BLOCKS", "2018/Leader.dxf",
     [](DxfLines& f) { return afterSectionName(f, "BLOCKS", {{10, "0.0"}}); }, {}, 1, 0, {}, "Group 10"},
    {"a stray group in ENTITIES", "2018/Leader.dxf",
     [](DxfLines& f) { return afterSectionName(f, "ENTITIES", {{40, "2.0"}}); }, {}, 1, 0, {}, "Group 40"},
    {"a stray group in OBJECTS", "2018/Leader.dxf",
     [](DxfLines& f) { return afterSectionName(f, "OBJECTS", {{330, "C"}}); }, {}, 1, 0, {}, "Group 330"},
    {"a stray group in a binary-free older file", "example_r12.dxf",
     [](DxfLines& f) { return afterSectionName(f, "ENTITIES", {{1, "text"}}); }, {}, 1, 0, {}, "Group 1"},
    {"a stray ENDBLK after 2/BLOCKS", "example_r12.dxf",
     [](DxfLines& f) { return afterSectionName(f, "BLOCKS", {{0, "ENDBLK"}, {8, "0"}}); }, {}, 0, 1, {},
     "Record ENDBLK"},
    {"a stray group 11 inside a multileader", "2018/Leader.dxf",
     [](DxfLines& f) {
         const int at = f.find("304", "LEADER_LINE{", f.find("0", "MULTILEADER"));
         if (at < 0) return false;
         f.insertBefore(at + 2, {{11, "0.0"}});
         return true;
     },
     {}, 0, 0, {{"MULTILEADER", 1}}, "Object improperly read"},
    {"a stray 345 inside a multileader", "2007/Leader.dxf",
     [](DxfLines& f) {
         const int at = f.find("179", "3", f.find("0", "MULTILEADER"));
         if (at < 0) return false;
         f.insertBefore(at, {{345, "1F"}});
         return true;
     },
     {}, 0, 0, {{"MULTILEADER", 1}}, "Object improperly read"},
    {"a group code past 1071 inside a line", "2000/entities-2d.dxf",
     [](DxfLines& f) {
         const int at = f.find("100", "AcDbLine");
         if (at < 0) return false;
         f.insertBefore(at + 2, {{1072, "xyz"}});
         return true;
     },
     {}, 0, 0, {{"LINE", 1}}, "Object improperly read"},
    {"a value that does not parse", "2000/entities-2d.dxf",
     [](DxfLines& f) {
         const int at = f.find("100", "AcDbLine");
         if (at < 0) return false;
         f.insertBefore(at + 2, {{39, "thick"}});
         return true;
     },
     {{{"BLOCK1", "LINE"}, 1}}, 0, 1, {}, "has invalid data", true},
    {"an unknown entity", "2000/entities-2d.dxf",
     [](DxfLines& f) { return afterSectionName(f, "ENTITIES", {{0, "NOSUCHENTITY"}, {5, "FFF0"}, {8, "0"}}); },
     {}, 0, 1, {}, "NOSUCHENTITY"},
};

class DxfOneBadRecordTest : public DxfLoadFixture
{
protected:
    static EntityCounts entitiesOf(WzDbDatabase* pDb) { return summarizeDrawing(pDb).m_entities; }
};

TEST_F(DxfOneBadRecordTest, OneBadGroupOrRecordLeavesTheRestOfTheDrawing)
{
    for (const Damage& d : kDamages)
    {
        SCOPED_TRACE(d.what);
        const std::string original = drawingBytes(d.drawing);
        ASSERT_FALSE(original.empty()) << d.drawing;
        const ReadResult whole = readBytes(original);
        ASSERT_TRUE(whole.db) << whole.text;
        const auto without = [](EntityCounts counts, const EntityCounts& lost) {
            for (const auto& [key, n] : lost)
                if ((counts[key] -= n) == 0) counts.erase(key);
            return counts;
        };
        const EntityCounts expected = without(entitiesOf(whole.db.get()), d.lost);
        const WzDwgLoadCounts wholeCounts = whole.db->impl()->m_loadCounts;

        DxfLines lines(original);
        ASSERT_TRUE(d.damage(lines)) << "no place for the damage in " << d.drawing;
        services().m_warnings.clear();
        const ReadResult r = readBytes(lines.bytes());
        ASSERT_TRUE(r.db) << r.code << " " << r.text;
        EXPECT_EQ(entitiesOf(r.db.get()), expected);

        const WzDwgLoadCounts& c = r.db->impl()->m_loadCounts;
        EXPECT_EQ(c.m_skippedGroups - wholeCounts.m_skippedGroups, d.skippedGroups);
        EXPECT_EQ(c.m_failed - wholeCounts.m_failed, d.failed);
        std::uint32_t incomplete = 0;
        for (const auto& [name, n] : d.incomplete)
        {
            const auto had = wholeCounts.m_incompleteByClass.find(name);
            const auto has = c.m_incompleteByClass.find(name);
            ASSERT_NE(has, c.m_incompleteByClass.end()) << name;
            EXPECT_EQ(has->second - (had == wholeCounts.m_incompleteByClass.end() ? 0u : had->second), n) << name;
            incomplete += n;
        }
        EXPECT_EQ(c.m_incomplete - wholeCounts.m_incomplete, incomplete);

        bool reported = false;
        for (const std::string& w : services().m_warnings) reported = reported || w.find(d.warning) != std::string::npos;
        EXPECT_TRUE(reported) << "no warning holds \"" << d.warning << "\"";

        // In recover mode the same damage is one more audit error than the
        // whole file gives there, and the same entities stay (anonymous
        // blocks may be numbered anew by the audit: compared with the whole
        // file recovered).
        WzDbAuditInfo wholeAudit, audit;
        const ReadResult wholeRecovered = readBytes(original, &wholeAudit);
        ASSERT_TRUE(wholeRecovered.db) << wholeRecovered.text;
        const ReadResult recovered = readBytes(lines.bytes(), &audit);
        ASSERT_TRUE(recovered.db) << recovered.text;
        EXPECT_EQ(entitiesOf(recovered.db.get()),
                  without(entitiesOf(wholeRecovered.db.get()), d.wholeInRecover ? EntityCounts() : d.lost));
        EXPECT_GT(audit.errorCount(), wholeAudit.errorCount());
    }
}

TEST_F(DxfOneBadRecordTest, ADamagedSectionStructureStillFailsTheRead)
{
    struct Case
    {
        const char* what;
        bool (*damage)(DxfLines&);
        int code;
    };
    const Case cases[] = {
        // BLOCKS runs into the next section: its ENDSEC is missing.
        {"no ENDSEC", [](DxfLines& f) {
             const int blocks = f.find("2", "BLOCKS");
             const int end = f.find("0", "ENDSEC", blocks);
             if (blocks < 0 || end < 0) return false;
             f.eraseGroups(end, 1);
             return true;
         },
         int(eBadDxfSequence)},
        // The file stops after its last section.
        {"no EOF", [](DxfLines& f) {
             const int eof = f.find("0", "EOF");
             if (eof < 0) return false;
             f.lines.resize(std::size_t(eof));
             return true;
         },
         int(eUnexpectedEndOfFile)},
        // A version no release has.
        {"a header that does not parse", [](DxfLines& f) {
             const int at = f.find("9", "$ACADVER");
             if (at < 0) return false;
             f.lines[std::size_t(at + 3)] = "AC9999";
             return true;
         },
         int(eInvalidFileVersion)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DxfLines lines(drawingBytes("2000/entities-2d.dxf"));
        ASSERT_TRUE(c.damage(lines));
        const ReadResult r = readBytes(lines.bytes());
        EXPECT_FALSE(r.db);
        EXPECT_EQ(r.code, c.code) << r.text;
    }
}
} // namespace dxf_one_bad_record_test
