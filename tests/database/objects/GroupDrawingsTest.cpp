// The groups of the test drawings, read from DWG and from the DXF twins: the
// name in the group dictionary, flags, selectable switch, description and
// members by handle in order, every member carrying the group as persistent
// reactor, a clean audit and a copy of the group holding the same members.

#include "fileio/DwgLoadFixture.h"

#include <cstdint>
#include <string>
#include <vector>

#include "database/audit/WzDbAuditInfo.h"
#include "database/objects/WzDbGroup.h"
#include "database/registry/WzDbDrawingSummary.h"

namespace group_drawings_test
{
// Checks the group in each sample drawing against a table row that states its expected data. A row
// covers several files holding the same drawing in different formats, so a DWG and a DXF read that
// disagree cannot both pass. For each file the test opens the database, finds the group by handle,
// compares its data, visits its members, audits it without fixing and copies its contents into a
// new group. The fixture adds nothing to its base.
class GroupDrawingsTest : public DwgLoadFixture
{
};

// Joins each stem with each extension, stems in the outer loop: two stems with .dwg, .dxf and
// .dxfb give six names, the first three from the first stem.
std::vector<std::string> withTwins(const std::vector<const char*>& stems, const std::vector<const char*>& extensions)
{
    std::vector<std::string> out;
    for (const char* stem : stems)
        for (const char* ext : extensions) out.push_back(std::string(stem) + ext);
    return out;
}

TEST_F(GroupDrawingsTest, GroupsMatchTheirTwinsAndKeepTheirReactors)
{
    const std::vector<std::uint64_t> exampleMembers = {0x256, 0x255, 0x254, 0x253, 0x252, 0x251, 0x250};
    struct Set
    {
        std::vector<std::string> files;
        std::uint64_t handle;
        // A null name or description means that the value is not compared for this set.
        const char16_t* name;
        const char16_t* description;
        std::int16_t flags;
        std::vector<std::uint64_t> members;
    };
    const std::vector<Set> sets = {
        {withTwins({"example_r13", "example_r14", "example_2004", "example_2007", "example_2010", "example_2013"},
                   {".dwg", ".dxf"}),
         0x257, u"*A1", nullptr, 1, exampleMembers},
        {withTwins({"example_2000", "example_2018"}, {".dwg", ".dxf", ".dxfb"}), 0x257, u"*A1", nullptr, 1,
         exampleMembers},
        {{"2000/TS1.dwg", "2000/TS1.dxf", "2018/TS1.dxf"}, 0x24B, u"GROUPNAME", nullptr, 0, {0x249, 0x24A}},
        {withTwins({"r14/Leader", "2000/Leader", "2004/Leader", "2007/Leader", "2010/Leader", "2013/Leader",
                    "2018/Leader"},
                   {".dwg", ".dxf"}),
         0x829, nullptr, u"Superhatch", 1, {0x81B, 0x82A, 0x82E, 0x830, 0x836}},
    };
    std::size_t read = 0;
    for (const Set& set : sets)
        for (const std::string& file : set.files)
        {
            SCOPED_TRACE(file);
            const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/" + file);
            ASSERT_TRUE(pDb);
            ++read;
            const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(set.handle));
            const WzDbObjectPtr pObject = id.open(WzDb::kForRead);
            // pGroup only borrows the object that pObject holds open. A null pObject and an object
            // of another class both end here as a null pGroup, which stops the test.
            const auto* pGroup = dynamic_cast<const WzDbGroup*>(pObject.get());
            ASSERT_NE(pGroup, nullptr);
            if (set.name)
            {
                EXPECT_EQ(pGroup->groupName(), WzString(set.name));
            }
            if (set.description)
            {
                EXPECT_EQ(pGroup->description(), WzString(set.description));
            }
            EXPECT_EQ(pGroup->flags(), set.flags);
            EXPECT_EQ(pGroup->isAnonymous(), set.flags == 1);
            EXPECT_TRUE(pGroup->isSelectable());
            EXPECT_EQ(pGroup->ownerId(), pDb->groupDictionaryId(false));
            EXPECT_TRUE(pGroup->hasPersistentReactor(pDb->groupDictionaryId(false)));
            const WzDbObjectIdArray ids = pGroup->allEntityIds();
            std::vector<std::uint64_t> handles;
            for (const WzDbObjectId& member : ids)
            {
                handles.push_back(member.handleRef().value());
                const WzDbObjectPtr pMember = member.open(WzDb::kForRead);
                ASSERT_TRUE(pMember);
                EXPECT_TRUE(pMember->hasPersistentReactor(id)) << std::hex << handles.back();
            }
            // Vector equality covers count and order, so the same members in another order fail.
            EXPECT_EQ(handles, set.members);

            WzDbAuditInfo audit;
            // With fixing off the audit has only to count, which fits a group that is open for
            // read.
            audit.setFixErrors(false);
            pObject->audit(&audit);
            EXPECT_EQ(audit.errorCount(), 0);

            const WzSmartPtr<WzDbGroup> pCopy = WzDbGroup::createObject();
            pCopy->copyContentsFrom(pGroup);
            EXPECT_EQ(pCopy->allEntityIds().length(), ids.length());
            // Both lengths bound the index, so a copy with fewer members fails the check above
            // instead of being read past its end.
            for (std::uint32_t i = 0; i < ids.length() && i < pCopy->numEntityIds(); ++i)
                EXPECT_EQ(pCopy->allEntityIds()[i], ids[i]);
            EXPECT_EQ(pCopy->flags(), set.flags);

            // No group of the drawing reads short.
            if (file.ends_with(".dwg"))
            {
                const WzDbDrawingSummary summary = summarizeDrawing(pDb.get());
                for (const auto& [name, count] : summary.m_incompleteByClass)
                    EXPECT_NE(name, "GROUP") << count;
            }
        }
    // The four sets hold 12 + 6 + 3 + 14 files. The total has to change with the table.
    EXPECT_EQ(read, 35u);
}
} // namespace group_drawings_test
