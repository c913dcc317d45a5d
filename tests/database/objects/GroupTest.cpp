// The group: members and their reactors (append, erase, un-erase, copies),
// the name kept by the owner dictionary, DWG filing by filer kind (null and
// erased members, hostile counts), DXF filing (repeated members), audit and
// the load conversion of an empty anonymous group.

#include "../curves/CurveFixture.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "database/audit/WzDbAuditInfo.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbGroup.h"
#include "database/objects/WzDbGroupImpl.h"
#include "tests/support/WzTestSupport.h"

namespace group_test
{
using common_data_test::KindDwgFiler;
using curve_test::CurveTest;
using wztest::thrownCode;

// Exercises a group inside the database of the curve fixture. The add helpers hand out ids, so a
// test opens the group, acts on it, lets the pointer go and then looks at the members. Membership
// has two ends that must agree: the group lists the member's id, and the member carries the
// group's id as a persistent reactor. States that the public calls refuse, such as a duplicate or
// null member, are written straight into the implementation object through rec().
class GroupTest : public CurveTest
{
protected:
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        wzDbRegisterClass(WzDbClass::AcDbGroup);
    }
    static void TearDownTestSuite()
    {
        wzDbUnregisterClass(WzDbClass::AcDbGroup);
        CurveTest::TearDownTestSuite();
    }
    // The cast is unchecked and relies on the argument being a WzDbGroup. The result is not const,
    // so tests can write fields directly; use it only while the group pointer lives.
    static WzDbGroupImpl* rec(const WzDbGroup* p) { return static_cast<WzDbGroupImpl*>(WzDbObjectImpl::getImpl(p)); }

    // A dictionary of the database holding nothing yet.
    WzDbObjectId addDictionary()
    {
        return m_pDb->addObject(WzDbDictionary::createObject().get(), m_pDb->namedObjectsDictionaryId());
    }
    // A group stored under key in the dictionary; closed.
    WzDbObjectId addGroup(const WzDbObjectId& dictId, const char16_t* key)
    {
        const WzSmartPtr<WzDbGroup> p = WzDbGroup::createObject();
        const WzDbObjectPtr pDict = dictId.openOrThrow(WzDb::kForWrite);
        return checkedCast<WzDbDictionary>(pDict.get())->setAt(WzString(key), p.get());
    }
    // The returned pointer holds the group open. Used as a temporary, as in
    // open(g)->appendMember(a), it lets go at the end of that statement, so the next one can open
    // the group again.
    WzSmartPtr<WzDbGroup> open(const WzDbObjectId& id, int mode = WzDb::kForWrite)
    {
        return checkedCast<WzDbGroup>(id.openOrThrow(mode, true).get());
    }
    WzDbObjectId addEntity()
    {
        const WzDbEntityPtr p = newEntity(m_pDb->modelSpaceBlockId());
        return p->objectId();
    }
    bool carries(const WzDbObjectId& member, const WzDbObjectId& group)
    {
        return member.openOrThrow(WzDb::kForRead, true)->hasPersistentReactor(group);
    }
    // Upper-case digits without leading zeros, as the DXF test compares them. A 64-bit value needs
    // at most 16 digits plus the terminator.
    static std::string hex(const WzDbObjectId& id)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(id.handleRef().value()));
        return text;
    }
};

TEST_F(GroupTest, MembersAndNameFollowTheGroupAndItsDictionary)
{
    // Without an owner dictionary there is no key to hold a name, so the group reports the bare *A
    // and refuses a rename.
    const WzSmartPtr<WzDbGroup> loose = WzDbGroup::createObject();
    EXPECT_EQ(loose->numEntityIds(), 0u);
    EXPECT_EQ(loose->flags(), 0);
    EXPECT_TRUE(loose->isSelectable());
    EXPECT_TRUE(loose->description().isEmpty());
    EXPECT_EQ(loose->groupName(), WzString(u"*A"));
    EXPECT_EQ(thrownCode([&] { loose->setGroupName(WzString(u"G")); }), eInvalidOwnerObject);

    const WzDbObjectId dict = addDictionary();
    const WzDbObjectId g = addGroup(dict, u"*A");
    const WzDbObjectId a = addEntity(), b = addEntity();
    {
        const WzSmartPtr<WzDbGroup> p = open(g);
        EXPECT_EQ(p->groupName(), WzString(u"*A1"));
        p->appendMember(a);
        p->appendMember(b);
        EXPECT_EQ(thrownCode([&] { p->appendMember(a); }), eEntityAlreadyInGroup);
        EXPECT_EQ(p->numEntityIds(), 2u);
        // A member that does not open is refused and not listed.
        EXPECT_NE(thrownCode([&] { p->appendMember(WzDbObjectId()); }), 0);
        EXPECT_EQ(p->numEntityIds(), 2u);
    }
    EXPECT_TRUE(carries(a, g));
    EXPECT_TRUE(carries(b, g));

    // Renames: (flags before, new name) -> (key after, anonymous after).
    struct Case
    {
        std::int16_t flags;
        const char16_t* name;
        const char16_t* key;
        bool anonymous;
    } cases[] = {
        {1, u"*B", u"*A1", true},       // an anonymous group keeps its generated key
        {1, u"Doors", u"Doors", false}, // a plain name takes over the key
        {0, u"Frames", u"Frames", false},
        {0, u"*Z", nullptr, true},      // a named group given a starred name becomes anonymous
    };
    // The rows run on the same group and build on each other: the first expects *A1 because no
    // earlier row has changed the key.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wztest::narrow(WzString(c.name)));
        const WzSmartPtr<WzDbGroup> p = open(g);
        // Set directly so that a row does not depend on the flags the previous rename left.
        rec(p.get())->m_flags = c.flags;
        p->setGroupName(WzString(c.name));
        if (c.key)
        {
            EXPECT_EQ(p->groupName(), WzString(c.key));
        }
        EXPECT_EQ(p->isAnonymous(), c.anonymous);
    }
}

TEST_F(GroupTest, ErasingTakesTheReactorsAndCopiesLeaveIt)
{
    const WzDbObjectId g = addGroup(addDictionary(), u"Door");
    const WzDbObjectId a = addEntity(), b = addEntity();
    open(g)->appendMember(a);
    open(g)->appendMember(b);
    ASSERT_TRUE(carries(a, g) && carries(b, g));
    // Closing an unchanged group changes nothing.
    b.openOrThrow(WzDb::kForWrite)->removePersistentReactor(g);
    { const WzSmartPtr<WzDbGroup> unchanged = open(g); }
    // Had closing rewritten the links, the reactor removed by hand would be back here.
    EXPECT_FALSE(carries(b, g));
    // Put back so that the erase at the end has a reactor to take from b.
    b.openOrThrow(WzDb::kForWrite)->addPersistentReactor(g);

    // A copy of a member open for write loses the group's id; one open for
    // read is left alone.
    const WzDbObjectId c = addEntity();
    open(g)->appendMember(c);
    {
        // c itself plays the copy here. Its reactor is restored at the end of the block, because
        // the read case below has to start with one.
        const WzDbObjectPtr pCopy = c.openOrThrow(WzDb::kForWrite);
        open(g, WzDb::kForRead)->onCopy(nullptr, pCopy.get());
        EXPECT_FALSE(pCopy->hasPersistentReactor(g));
        pCopy->addPersistentReactor(g);
    }
    {
        const WzDbObjectPtr pCopy = c.openOrThrow(WzDb::kForRead);
        open(g, WzDb::kForRead)->onCopy(nullptr, pCopy.get());
        EXPECT_TRUE(pCopy->hasPersistentReactor(g));
    }

    // Erased (and gone at once, without undo): no member keeps its id.
    ASSERT_EQ(open(g)->erase(true), eOk);
    EXPECT_FALSE(carries(a, g));
    EXPECT_FALSE(carries(b, g));
    EXPECT_FALSE(carries(c, g));
}

// A wblock clone in block (3) or xref-insert (9) context marks its copy
// with flag bit 2; other wblock contexts and every deep clone clear it.
TEST_F(GroupTest, OnlyBlockAndXrefInsertWblockClonesCarryTheWblockFlag)
{
    struct Case
    {
        int context;
        bool wblock;
        std::int16_t sourceFlags;
        std::int16_t cloneFlags;
    };
    // The context alone does not decide: in the fourth row a deep clone in block context turns 1 |
    // kWblockCopy into 1. In the second row the source's 1 passes through beside the new flag.
    const Case cases[] = {
        {WzDbIdMapping::kDcBlock, true, 0, WzDbGroup::kWblockCopy},
        {WzDbIdMapping::kDcXrefInsert, true, 1, 1 | WzDbGroup::kWblockCopy},
        {WzDbIdMapping::kDcWblock, true, WzDbGroup::kWblockCopy, 0},
        {WzDbIdMapping::kDcBlock, false, 1 | WzDbGroup::kWblockCopy, 1},
        {WzDbIdMapping::kDcCopy, false, WzDbGroup::kWblockCopy, 0},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(n);
        const std::u16string key = u"G" + std::u16string(1, char16_t(u'a' + n++));
        const WzDbObjectId g = addGroup(addDictionary(), key.c_str());
        // The temporary from open(g) lives to the end of the statement, so the write happens while
        // the group is open, and the group is closed again before cloning.
        rec(open(g).get())->m_flags = c.sourceFlags;
        WzDbIdMappingImpl mapping;
        mapping.setSourceDatabase(m_pDb.get());
        mapping.setCloneContext(c.context);
        const WzDbObjectPtr pSource = g.openOrThrow();
        const WzDbObjectPtr pClone =
            c.wblock ? pSource->wblockClone(mapping, nullptr, true) : pSource->deepClone(mapping, nullptr, true);
        ASSERT_TRUE(pClone);
        EXPECT_EQ(checkedCast<WzDbGroup>(pClone.get())->flags(), c.cloneFlags);
        EXPECT_EQ(checkedCast<WzDbGroup>(pSource.get())->flags(), c.sourceFlags);
    }
}

// The list is a, null, b, c, a, filled through rec() because appendMember refuses a duplicate and
// a null id; b is erased afterwards. File filing drops the null and b but keeps the repeated a,
// giving a, c, a. Copy and undo filing keep all five entries in place.
TEST_F(GroupTest, DwgFilersKeepOrDropNullAndErasedMembers)
{
    const WzDbObjectId a = addEntity(), b = addEntity(), c = addEntity();
    // A group of no dictionary, so that its record holds only its own data.
    const WzSmartPtr<WzDbGroup> source = WzDbGroup::createObject();
    source->setDescription(WzString(u"front door"));
    source->setSelectable(false);
    // A null entry (left by the audit), an erased member and a duplicate a
    // file held.
    for (const WzDbObjectId& id : {a, WzDbObjectId(), b, c, a}) rec(source.get())->m_entityIds.append(id);
    rec(source.get())->m_flags = 1;
    ASSERT_EQ(b.openOrThrow(WzDb::kForWrite)->erase(true), eOk);

    struct Case
    {
        WzDbFiler::Kind kind;
        std::vector<WzDbObjectId> members;
    } cases[] = {
        {WzDbFiler::FileFiler, {a, c, a}},
        {WzDbFiler::CopyFiler, {a, WzDbObjectId(), b, c, a}},
        {WzDbFiler::UndoFiler, {a, WzDbObjectId(), b, c, a}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(int(k.kind));
        const WzUInt8Array bytes = dwgBytes(source.get(), k.kind, 27);
        const WzSmartPtr<WzDbGroup> q = WzDbGroup::createObject();
        ASSERT_EQ(readDwg(q.get(), bytes, k.kind, 27), eOk);
        EXPECT_EQ(q->description(), WzString(u"front door"));
        EXPECT_EQ(q->flags(), 1);
        EXPECT_FALSE(q->isSelectable());
        const WzDbObjectIdArray ids = q->allEntityIds();
        // Asserted, not just expected, because the loop below indexes k.members up to this length.
        ASSERT_EQ(ids.length(), k.members.size());
        for (std::uint32_t i = 0; i < ids.length(); ++i) EXPECT_EQ(ids[i], k.members[i]) << i;
    }
}

TEST_F(GroupTest, HostileMemberCountsAreRefused)
{
    // Each record is built by hand with a single member id behind a count of the largest int32, -1
    // or 40. The reader has to throw without having listed more than that one id.
    const WzSmartPtr<WzDbGroup> plain = WzDbGroup::createObject();
    for (const WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
        for (const std::int32_t count : {std::numeric_limits<std::int32_t>::max(), std::int32_t(-1), std::int32_t(40)})
        {
            SCOPED_TRACE(testing::Message() << int(kind) << " " << count);
            WzUInt8Array bytes;
            KindDwgFiler w(kind, 27, m_pDb.get());
            w.openWrite(bytes);
            // The qualified call skips virtual dispatch, so only the base object's fields are
            // written here; the description, flags, selectable switch and count follow by hand in
            // filing order.
            plain->WzDbObject::writeDwgFields(&w);
            w.writeString(WzString(u"d"));
            w.writeInt16(0);
            w.writeInt16(1);
            w.writeInt32(count);
            w.writeHardPointerId(m_otherOwner);
            w.closeWrite();
            const WzSmartPtr<WzDbGroup> q = WzDbGroup::createObject();
            // The returned status is discarded: merely returning an error does not satisfy this
            // check, which needs a thrown code.
            EXPECT_NE(thrownCode([&] { (void)readDwg(q.get(), bytes, kind, 27); }), 0);
            EXPECT_LE(q->numEntityIds(), 1u);
        }
}

TEST_F(GroupTest, DxfHoldsEachMemberOnceInGroupOrder)
{
    const WzDbObjectId a = addEntity(), b = addEntity();
    const WzDbObjectId g = addGroup(addDictionary(), u"Door");
    // Member b is listed on both sides of a. Reading keeps the first occurrence and its place, so
    // b, a, b becomes b, a, unlike DWG filing, which keeps repeats.
    const std::string groups = "100\nAcDbGroup\n300\nleft wing\n70\n     1\n71\n     0\n340\n" + hex(b) +
                               "\n340\n" + hex(a) + "\n340\n" + hex(b) + "\n";
    {
        const WzSmartPtr<WzDbGroup> p = open(g);
        ASSERT_EQ(readDxfText(p.get(), "5\n" + hex(g) + "\n" + groups, 23, m_pDb.get()), eOk);
        EXPECT_EQ(p->description(), WzString(u"left wing"));
        EXPECT_EQ(p->flags(), 1);
        EXPECT_FALSE(p->isSelectable());
        const WzDbObjectIdArray ids = p->allEntityIds();
        ASSERT_EQ(ids.length(), 2u);
        EXPECT_EQ(ids[0], b);
        EXPECT_EQ(ids[1], a);
    }
    // The writer has to skip the erased a, which leaves b as the only 340 value below.
    ASSERT_EQ(a.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
    std::string out = writtenDxfText(open(g, WzDb::kForRead).get(), 23, false, m_pDb.get());
    out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
    // 300, 70, 71, then the members, after the marker.
    const std::size_t marker = out.find("AcDbGroup"), text = out.find("\n300\n"), flags = out.find("\n 70\n"),
                      selectable = out.find("\n 71\n"), member = out.find("\n340\n");
    // A text that is not found gives npos, the largest value, so losing any of the first four
    // breaks a comparison; the 340 values have their own check below.
    EXPECT_TRUE(marker < text && text < flags && flags < selectable && selectable < member) << out;
    EXPECT_EQ(groupValues(out, 300), std::vector<std::string>{"left wing"});
    EXPECT_EQ(groupValues(out, 340), std::vector<std::string>{hex(b)});
}

TEST_F(GroupTest, AuditRestoresReactorsAndClearsEntriesThatAreNoEntities)
{
    const WzDbObjectId g = addGroup(addDictionary(), u"Door");
    const WzDbObjectId a = addEntity(), b = addEntity();
    const WzDbObjectId notEntity = addDictionary();
    open(g)->appendMember(a);
    open(g)->appendMember(b);
    // Plants a dictionary, which is no entity, past appendMember. Together with the reactor taken
    // from b this makes the two errors counted in each pass.
    rec(open(g).get())->m_entityIds.append(notEntity);
    b.openOrThrow(WzDb::kForWrite)->removePersistentReactor(g);

    // The order matters: the pass without fixing leaves both errors in place for the fixing pass
    // to find again.
    for (const bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        WzDbAuditInfo info;
        info.setFixErrors(fix);
        open(g)->audit(&info);
        EXPECT_EQ(info.errorCount(), 2);
        EXPECT_EQ(info.fixCount(), fix ? 2 : 0);
        EXPECT_EQ(carries(b, g), fix);
        const WzDbObjectIdArray ids = open(g, WzDb::kForRead)->allEntityIds();
        // Fixing sets the bad entry to null and does not remove it, so the list keeps its length
        // and the members their positions.
        ASSERT_EQ(ids.length(), 3u);
        EXPECT_EQ(ids[2].isNull(), fix);
    }
    // A further audit after the fix: the null entry left in the list does not count as an error.
    WzDbAuditInfo again;
    again.setFixErrors(true);
    open(g)->audit(&again);
    EXPECT_EQ(again.errorCount(), 0);
}

TEST_F(GroupTest, LoadConversionErasesOnlyEmptyAnonymousGroups)
{
    // Both conditions are needed: flags 1 with no member is erased, while flags 1 with a member
    // and flags 0 without one stay.
    struct Case
    {
        std::int16_t flags;
        bool withMember;
        bool erased;
    } cases[] = {{1, false, true}, {1, true, false}, {0, false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.flags << " " << c.withMember);
        const WzDbObjectId g = addGroup(addDictionary(), u"*A");
        const WzSmartPtr<WzDbGroup> p = open(g);
        // Overwrites whatever storing under *A put in the flags, so that the third row really
        // starts from 0.
        rec(p.get())->m_flags = c.flags;
        if (c.withMember) p->appendMember(addEntity());
        rec(p.get())->restoreAfterLoad(p.get(), 0, 27);
        EXPECT_EQ(g.isErased(), c.erased);
    }
}
} // namespace group_test
