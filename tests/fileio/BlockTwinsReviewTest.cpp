// The block records of every DWG with an ASCII DXF twin, read through the
// loader, hold what the twin's BLOCK_RECORD and BLOCK entries say: full name
// (numbered anonymous names), the BLOCK flags (anonymous, attribute
// definitions, external reference, overlay), base point, external path,
// layout, preview bytes, the references that insert the block and, where the
// twin's release writes them, insertion units, explodable and scaling.

#include "DwgLoadFixture.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "database/DwgDrawingFixture.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbSymbolTable.h"

namespace block_twins_review_test
{
struct TwinBlock
{
    std::map<int, std::string> record; // first value of each BLOCK_RECORD group
    std::vector<std::uint8_t> preview; // 310 chunks joined
    std::set<std::uint64_t> references; // 331 inside "{BLKREFS"
    bool hasBlockRefs = false;
    std::map<int, std::string> begin; // first value of each BLOCK group
};

std::uint64_t hexValue(const std::string& text) { return std::stoull(text, nullptr, 16); }

std::vector<std::uint8_t> hexBytes(const std::string& text)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(std::uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
    return out;
}

// BLOCK_RECORD entries and the BLOCK entities naming them, by record handle.
std::map<std::uint64_t, TwinBlock> twinBlocks(const std::vector<std::pair<int, std::string>>& pairs)
{
    std::map<std::uint64_t, TwinBlock> out;
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    {
        if (pairs[i].first != 0) continue;
        const bool isRecord = pairs[i].second == "BLOCK_RECORD", isBegin = pairs[i].second == "BLOCK";
        if (!isRecord && !isBegin) continue;
        std::map<int, std::string> groups;
        std::vector<std::uint8_t> preview;
        std::set<std::uint64_t> references;
        bool blockRefs = false, inRefs = false;
        for (std::size_t k = i + 1; k < pairs.size() && pairs[k].first != 0; ++k)
        {
            const auto& [code, value] = pairs[k];
            if (code == 102) inRefs = value == "{BLKREFS";
            if (code == 102 && inRefs) blockRefs = true;
            if (code == 331 && inRefs) references.insert(hexValue(value));
            if (code == 310 && isRecord)
            {
                const std::vector<std::uint8_t> chunk = hexBytes(value);
                preview.insert(preview.end(), chunk.begin(), chunk.end());
            }
            if (!groups.count(code)) groups[code] = value;
        }
        if (isRecord && groups.count(5))
        {
            TwinBlock& block = out[hexValue(groups[5])];
            block.record = groups;
            block.preview = preview;
            block.references = references;
            block.hasBlockRefs = blockRefs;
        }
        // In these twins a BLOCK's owner (330) is its block record.
        if (isBegin && groups.count(330)) out[hexValue(groups[330])].begin = groups;
    }
    return out;
}

double number(const std::map<int, std::string>& groups, int code)
{
    const auto it = groups.find(code);
    return it == groups.end() ? 0.0 : std::stod(it->second);
}

std::string trimmed(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a);
}

TEST_F(DwgLoadFixture, BlockRecordsOfEveryDrawingMatchTheirDxfTwins)
{
    int drawings = 0, blocks = 0, anonymous = 0, withPreview = 0, withReferences = 0;
    for (const std::string& path : allDrawings())
    {
        const std::string dxf = path.substr(0, path.size() - 4) + ".dxf";
        if (!std::filesystem::exists(dxf)) continue;
        SCOPED_TRACE(path);
        const auto& pairs = wztest::readDxfPairs(dxf);
        const std::map<std::uint64_t, TwinBlock> want = twinBlocks(pairs);
        ASSERT_FALSE(want.empty());
        WzDbDatabasePtr pDb = sharedRead(path);
        ASSERT_TRUE(pDb);
        const int version = pDb->impl()->m_loadedFileVersion;
        // Twins of 2007 and later hold their texts in UTF-8.
        const auto twinText = [version](const std::string& text) {
            return WzString(text.c_str(), version >= 26 ? kCodePageUtf8 : kCodePageAnsi1252);
        };
        WzDbObjectPtr pTableObject = pDb->blockTableId().open(WzDb::kForRead);
        auto* pTable = dynamic_cast<WzDbSymbolTable*>(pTableObject.get());
        ASSERT_TRUE(pTable);
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
        {
            WzDbObjectPtr pObject = it->getRecordId().open(WzDb::kForRead);
            auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pObject.get());
            ASSERT_TRUE(pBlock);
            const auto found = want.find(pBlock->objectId().handleRef().value());
            if (found == want.end() || found->second.record.empty()) continue;
            const TwinBlock& t = found->second;
            const std::string twinName = t.record.at(2);
            SCOPED_TRACE(twinName);
            std::string expected = twinName;
            // A twin saved for an older release keeps a dynamic block's true
            // name in extended data and names the record "*U".
            if (t.record.count(1001) && t.record.at(1001).rfind("ACDBDYNAMICBLOCKTRUENAME", 0) == 0)
                expected = t.record.at(1000);
            // Two twins were saved in another session than their DWG, whose
            // block list differs (2013/gh109_1 holds eight null entries the
            // twin's list did not, example_2018 lacks one its twin had): their
            // anonymous numbers follow that list, so only the prefix is
            // compared there.
            const bool numbersDiffer = (path.find("gh109_1") != std::string::npos ||
                                        path.find("example_2018") != std::string::npos) &&
                                       pBlock->isAnonymous();
            const WzString readName = numbersDiffer ? pBlock->getName().left(2) : pBlock->getName();
            const WzString wantName = numbersDiffer ? twinText(expected).left(2) : twinText(expected);
            EXPECT_EQ(readName.compareNoCase(wantName), 0) << "read " << wztest::narrow(pBlock->getName());

            // The BLOCK entity of the same record, when its name agrees.
            if (!t.begin.empty() && twinText(t.begin.at(2)).compareNoCase(pBlock->getName()) == 0)
            {
                const int flags = std::stoi(trimmed(t.begin.count(70) ? t.begin.at(70) : "0"));
                EXPECT_EQ(pBlock->isAnonymous(), (flags & 1) != 0);
                EXPECT_EQ(pBlock->hasAttributeDefinitions(), (flags & 2) != 0);
                EXPECT_EQ(pBlock->isFromExternalReference(), (flags & 4) != 0);
                EXPECT_EQ(pBlock->isFromOverlayReference(), (flags & 8) != 0);
                const WzGePoint3d origin = pBlock->origin();
                const WzGePoint3d want3(number(t.begin, 10), number(t.begin, 20), number(t.begin, 30));
                EXPECT_NEAR(origin.x, want3.x, 1e-9 * (1 + std::fabs(want3.x)));
                EXPECT_NEAR(origin.y, want3.y, 1e-9 * (1 + std::fabs(want3.y)));
                EXPECT_NEAR(origin.z, want3.z, 1e-9 * (1 + std::fabs(want3.z)));
                if ((flags & 4) && t.begin.count(1))
                {
                    EXPECT_EQ(wztest::narrow(pBlock->pathName()), t.begin.at(1));
                }
                if (pBlock->isAnonymous()) ++anonymous;
            }
            if (version >= 23)
            {
                if (t.record.count(340))
                {
                    EXPECT_EQ(pBlock->getLayoutId().handleRef().value(), hexValue(t.record.at(340)));
                }
                const WzArray<std::uint8_t> preview = pBlock->previewIcon();
                EXPECT_EQ(std::vector<std::uint8_t>(preview.asArrayPtr(), preview.asArrayPtr() + preview.length()),
                          t.preview);
                if (!t.preview.empty()) ++withPreview;
                // The references that insert the block, live ones only.
                WzDbObjectIdArray ids;
                pBlock->getBlockReferenceIds(ids, true, false);
                std::set<std::uint64_t> got;
                for (std::uint32_t i = 0; i < ids.length(); ++i) got.insert(ids[i].handleRef().value());
                EXPECT_EQ(got, t.references);
                if (!t.references.empty()) ++withReferences;
            }
            // Releases that write them: insertion units, explodable, scaling.
            if (version > 25 && t.record.count(280))
            {
                EXPECT_EQ(pBlock->blockInsertUnits(), std::stoi(trimmed(t.record.at(70))));
                EXPECT_EQ(pBlock->explodable(), std::stoi(trimmed(t.record.at(280))) != 0);
                EXPECT_EQ(int(pBlock->blockScaling()), std::stoi(trimmed(t.record.at(281))));
            }
            // The table finds every record under its full name.
            EXPECT_EQ(pTable->getAt(pBlock->getName()), pBlock->objectId()) << wztest::narrow(pBlock->getName());
            ++blocks;
        }
        ++drawings;
    }
    EXPECT_GE(drawings, 30);
    EXPECT_GE(blocks, 100);
    EXPECT_GT(anonymous, 0);
    EXPECT_GT(withPreview, 0);
    EXPECT_GT(withReferences, 0);
}
} // namespace block_twins_review_test
