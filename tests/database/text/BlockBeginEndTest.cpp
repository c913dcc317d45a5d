// Block begin and block end: the block data they carry in DXF, R12 DXF and
// DWG, the block made or named when a file says so (and reported), the
// duplicate R12 block, and their extents answer.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../CommonDataFixture.h"
#include "../SysVarsFixture.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/text/WzDbBlockBegin.h"
#include "database/text/WzDbBlockEnd.h"
#include "geometry/base/WzGeExtents3d.h"

namespace block_begin_test
{
using common_data_test::KindDwgFiler;

// A controller whose two answers a test can switch. The first decides whether a '*' name read from
// DWG is kept on the begin or given to its block, the second whether a DXF read runs the block
// record's load step. Both start as false, so a test turns on just the behaviour it examines.
class NamesController : public WzDbFilerController
{
public:
    bool keepsBlockNamesAside() const override { return m_keep; }
    bool runsBlockRecordLoadStep() const override { return m_loadStep; }
    bool m_keep = false;
    bool m_loadStep = false;
};

// Blocks come from addBlock and begins from begin; readBlock and written pass groups through an
// in-memory group filer in one direction each. Most of what a begin reads lands in its owning
// block's record, so the tests check the block rather than the begin. Pointers keep their objects
// open, which is why tests reset them or use inner scopes before opening the same object another
// way.
class BlockBeginEndTest : public SysVarsFixture
{
protected:
    void SetUp() override
    {
        SysVarsFixture::SetUp();
        // The helpers reach the block table and the model space through the database, so its
        // default objects are made first.
        m_pDb->createDefaultObjects(0);
    }

    // Opened for read unless asked otherwise; adding a record needs kForWrite. The table stays
    // open as long as the returned pointer lives.
    WzSmartPtr<WzDbSymbolTable> blockTable(int mode = WzDb::kForRead)
    {
        return checkedCast<WzDbSymbolTable>(m_pDb->blockTableId().openOrThrow(mode).get());
    }
    // A new block record of that name in the block table (closed).
    WzDbObjectId addBlock(const char16_t* name, std::uint8_t flags = 0)
    {
        WzDbBlockTableRecordPtr p = WzDbBlockTableRecord::createObject();
        p->setName(WzString(name));
        const WzDbObjectId id = blockTable(WzDb::kForWrite)->add(p.get());
        // The flags go straight into the record after it has joined the table, so a test can start
        // from any combination of bits.
        static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()))->setFlags(flags);
        return id;
    }
    // A null or erased id throws here instead of giving an empty pointer, so callers use the
    // result unchecked.
    WzDbBlockTableRecordPtr block(const WzDbObjectId& id, int mode = WzDb::kForRead)
    {
        return checkedCast<WzDbBlockTableRecord>(id.openOrThrow(mode).get());
    }
    // The pointer is valid while the block pointer it came from is held, and changes through it
    // skip the public setters.
    static WzDbBlockTableRecordImpl* impl(const WzDbBlockTableRecordPtr& p)
    {
        return static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()));
    }
    // A resident block begin owned by the id (none: no owner), open for write.
    WzDbBlockBeginPtr begin(const WzDbObjectId& owner)
    {
        WzDbBlockBeginPtr p = WzDbBlockBegin::createObject();
        m_pDb->addObject(p.get(), owner);
        return p;
    }
    // Reads a BLOCK record's groups (after its 0 group) through the begin.
    WzResult readBlock(WzDbBlockBegin* p, int version, const std::vector<std::pair<int, std::u16string>>& groups,
                       WzDbAuditInfo* pAudit = nullptr, bool loadStep = false)
    {
        // The groups are written into a memory filer and read back from its start, so a test
        // describes a file's record as plain pairs of code and text.
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(version);
        // The controller lives on the stack without being deleted by reference counting, and it
        // outlasts the readDxf call below.
        WzStaticRxObject<NamesController> controller;
        controller.setDatabase(m_pDb.get());
        controller.m_loadStep = loadStep;
        if (pAudit) controller.setAuditInfo(pAudit);
        // Without an audit or a load step the filer gets no controller at all, so those calls also
        // cover reading with none attached.
        if (pAudit || loadStep) f.setController(&controller);
        for (const auto& g : groups)
        {
            const WzString text(g.second.c_str());
            // These groups hold 16-bit integers in the filer, so their text is converted first; it
            // must be a decimal number, since std::stoi throws on an empty one.
            if (g.first == 70 || g.first == 71 || g.first == 67)
                f.writeInt16(g.first, std::int16_t(std::stoi(wztest::narrow(text))));
            else if (g.first == 10)
                f.writePoint3d(10, WzGePoint3d(1.5, -2.0, 0.25));
            else
                f.writeString(g.first, text);
        }
        // The next 0 group ends the record, as in a real file where ENDBLK follows the block's
        // contents.
        f.writeString(0, WzString(u"ENDBLK"));
        f.rewind();
        return p->readDxf(&f);
    }
    // The groups a writer gives for the begin, as "code=value" lines.
    std::vector<std::string> written(const WzDbBlockBegin* p, int version)
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(version);
        // Versions up to 16 use the R12 form, later ones the form with subclass markers. The tests
        // below split at the same number.
        if (version <= 16)
            p->writeDxfFieldsR12(&f);
        else
            p->writeDxfFields(&f);
        std::vector<std::string> out;
        f.rewind();
        while (!f.atEndOfFile())
        {
            // A value has to be read with the type of its group, so the code decides the reader
            // first.
            const int code = f.nextGroupCode();
            std::string value;
            if (code == 70 || code == 71 || code == 67)
                value = std::to_string(f.readInt16());
            else if (code == 10)
            {
                const WzGePoint3d q = f.readPoint3d();
                // std::to_string gives six decimals, so a coordinate of 3 appears as 3.000000 in
                // the lines tests look for.
                value = std::to_string(q.x) + "," + std::to_string(q.y) + "," + std::to_string(q.z);
            }
            else if (code == 5 || code == 330)
                continue;
            else
                value = wztest::narrow(f.readStringValue());
            out.push_back(std::to_string(code) + "=" + value);
        }
        return out;
    }
    // Whole lines are compared, so "70=2" does not match "70=29". Order and repeats are not
    // examined.
    static bool has(const std::vector<std::string>& lines, const std::string& line)
    {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(BlockBeginEndTest, DxfReadFillsTheNamedBlockAndReportsAMissingOne)
{
    // An existing block takes flags 1, 4, 8, 0x10 from group 70 and loses
    // 0x20; its referenced bit (0x40) stays as it was.
    const WzDbObjectId known = addBlock(u"PART", 0x20 | 0x40 | 0x02);
    WzDbBlockBeginPtr p = begin(known);
    WzDbAuditInfo audit;
    // Flags traced: the block starts with 0x62, loses 0x20 to give 0x42, and takes 29 = 0x1D,
    // which makes 0x5F. The second name in group 3 differs on purpose and must change nothing.
    ASSERT_EQ(readBlock(p.get(), 23,
                       {{100, u"AcDbEntity"}, {8, u"0"}, {100, u"AcDbBlockBegin"}, {2, u"PART"}, {70, u"29"},
                        {71, u"3"}, {10, u""}, {3, u"ignored"}, {1, u"parts.dwg"}, {4, u"a part"}},
                       &audit),
              eOk);
    EXPECT_EQ(audit.errorCount(), 0);
    // The begin is released before the block is opened, so the checks look at what the block
    // itself holds.
    p = nullptr;
    WzDbBlockTableRecordPtr pBlock = block(known);
    EXPECT_EQ(impl(pBlock)->flags(), 0x40 | 0x02 | 29);  // 29 = 1 | 4 | 8 | 0x10
    EXPECT_EQ(pBlock->comments(), WzString(u"a part"));
    EXPECT_EQ(pBlock->pathName(), WzString(u"parts.dwg"));
    EXPECT_TRUE(pBlock->origin().isEqualTo(WzGePoint3d(1.5, -2.0, 0.25)));
    EXPECT_TRUE(impl(pBlock)->stateSet(0x0002));  // bit 0 of group 71
    pBlock = nullptr;

    // A name the table lacks: a block is made, named, and owns the begin.
    WzDbBlockBeginPtr q = begin(m_pDb->modelSpaceBlockId());
    // The begin starts out owned by the model space; the name read decides its owner, not the
    // place where it was created.
    ASSERT_EQ(readBlock(q.get(), 23, {{100, u"AcDbBlockBegin"}, {2, u"Fresh"}, {70, u"0"}}, &audit), eOk);
    const WzDbObjectId made = blockTable()->getAt(WzString(u"Fresh"));
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(q->ownerId(), made);
    // The same audit served both reads, so a single line also shows that the first one reported
    // nothing.
    ASSERT_EQ(audit.reportLines().size(), 1u);
    EXPECT_EQ(audit.reportLines()[0].value, WzString(u"BlockTableRecord Fresh is missing"));
    EXPECT_EQ(audit.reportLines()[0].validation, WzString(u"Invalid"));
    EXPECT_EQ(audit.reportLines()[0].defaultValue, WzString(u"Created"));
    // The missing block counts as one error and, because it was created at once, as one fix.
    EXPECT_EQ(audit.errorCount(), 1);
    EXPECT_EQ(audit.fixCount(), 1);
}

TEST_F(BlockBeginEndTest, RecordLoadStepRunsOnlyWhenTheControllerAsks)
{
    // The load step of a block record read from a file older than 2000
    // drops the "ACAD_BLKREFS" entry of its extension dictionary (and the
    // dictionary, then empty): the trace of whether the step ran.
    const struct
    {
        int version;       // 21: the newer form; 16: R12
        bool asked;
        bool entryKept;
    } cases[] = {{21, false, true}, {21, true, false}, {16, false, true}, {16, true, false}};
    // Gives each case a block of its own, REFSA to REFSD, so an entry erased in one case cannot
    // affect the next.
    int n = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.version << (c.asked ? " asked" : " not asked"));
        const std::u16string name = u"REFS" + std::u16string(1, char16_t(u'A' + n++));
        const WzDbObjectId blockId = addBlock(name.c_str());
        WzDbObjectId dictId, entryId;
        {
            WzDbBlockTableRecordPtr pBlock = block(blockId, WzDb::kForWrite);
            // The extension dictionary has to exist before its id can be asked for and the entry
            // put into it.
            ASSERT_EQ(WzDbObjectImpl::getImpl(pBlock.get())->createExtensionDictionary(pBlock.get()), eOk);
            dictId = pBlock->extensionDictionary();
            WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(dictId.openOrThrow(WzDb::kForWrite).get());
            WzDbDictionaryPtr pEntry = WzDbDictionary::createObject();
            // The entry's id is kept because it can still be asked about erasure after the object
            // is gone. Block, dictionary and entry are closed at the end of this scope, so none is
            // held open when the read wants to erase them.
            entryId = pDict->setAt(WzString(u"ACAD_BLKREFS"), pEntry.get());
        }
        WzDbBlockBeginPtr p = begin(blockId);
        // The R12 record has no subclass marker, so its groups start directly with the name; the
        // newer form needs the 100 group before it.
        const WzResult result =
            c.version <= 16
                ? readBlock(p.get(), c.version, {{2, name}, {70, u"0"}}, nullptr, c.asked)
                : readBlock(p.get(), c.version, {{100, u"AcDbBlockBegin"}, {2, name}, {70, u"0"}}, nullptr, c.asked);
        ASSERT_EQ(result, eOk);
        p = nullptr;
        // The step takes the entry and the emptied dictionary together, so both ids must give the
        // same answer.
        EXPECT_EQ(entryId.isErased(), !c.entryKept);
        EXPECT_EQ(dictId.isErased(), !c.entryKept);
        // The values read stand whether or not the step ran.
        EXPECT_EQ(block(blockId)->getName(), WzString(name.c_str()));
        // No record here carries group 10, so the base point stays at the origin.
        EXPECT_TRUE(block(blockId)->origin().isEqualTo(WzGePoint3d()));
    }
}

TEST_F(BlockBeginEndTest, EmptyDxfNameTakesTheOwnersNameElseAMadeUpOne)
{
    const WzDbObjectId owner = addBlock(u"Owner");
    WzDbAuditInfo audit;
    WzDbBlockBeginPtr p = begin(owner);
    // The name group is present but empty. The owner is an ordinary block, so its name serves and
    // no block has to be made, which keeps the audit to one report.
    ASSERT_EQ(readBlock(p.get(), 23, {{100, u"AcDbBlockBegin"}, {2, u""}}, &audit), eOk);
    EXPECT_EQ(p->ownerId(), owner);
    ASSERT_EQ(audit.reportLines().size(), 1u);
    EXPECT_EQ(audit.reportLines()[0].value, WzString(u"Record name is empty"));
    EXPECT_EQ(audit.reportLines()[0].defaultValue, WzString(u"Owner"));

    // A space block as owner, or no owner at all: a name is made up from
    // the begin's handle, and that block is made (two reports).
    for (const WzDbObjectId& spaceOrNone : {m_pDb->modelSpaceBlockId(), WzDbObjectId()})
    {
        WzDbAuditInfo second;
        WzDbBlockBeginPtr q = begin(spaceOrNone);
        // Here the name group is absent altogether, and the read treats that like an empty one.
        ASSERT_EQ(readBlock(q.get(), 23, {{100, u"AcDbBlockBegin"}}, &second), eOk);
        // The handle belongs to this begin alone, so the two rounds of the loop get different
        // names and each makes its own block.
        const WzString expected = WzString(u"$HV_AUDIT_GENERATED_") + WzDbObjectId::handleText(q->objectId());
        ASSERT_EQ(second.reportLines().size(), 2u);
        EXPECT_EQ(second.reportLines()[0].defaultValue, expected);
        EXPECT_FALSE(blockTable()->getAt(expected).isNull());
        // The begin moves to the block made for it, even in the round where it belonged to the
        // model space before.
        EXPECT_EQ(q->ownerId(), blockTable()->getAt(expected));
    }
}

TEST_F(BlockBeginEndTest, R12ReadMakesTheBlockAndErasesABeginWithATakenName)
{
    WzDbBlockBeginPtr p = begin(WzDbObjectId());
    // 127 sets all seven low bits. Bit 2 is not taken from an R12 file, so the new block ends up
    // with 0x7F less 0x02, which is 0x7D.
    ASSERT_EQ(readBlock(p.get(), 12, {{8, u"0"}, {2, u"DOOR"}, {70, u"127"}, {10, u""}, {1, u"door.dwg"}}), eOk);
    const WzDbObjectId made = blockTable()->getAt(WzString(u"DOOR"));
    ASSERT_FALSE(made.isNull());
    EXPECT_EQ(p->ownerId(), made);
    {
        WzDbBlockTableRecordPtr pBlock = block(made);
        // R12 carries 1, 4, 8, 0x10, 0x20 and 0x40; 2 is the block's own.
        EXPECT_EQ(impl(pBlock)->flags(), 0x7D);
        EXPECT_TRUE(pBlock->origin().isEqualTo(WzGePoint3d(1.5, -2.0, 0.25)));
        EXPECT_EQ(pBlock->pathName(), WzString(u"door.dwg"));
    }
    WzDbAuditInfo audit;
    WzDbBlockBeginPtr q = begin(WzDbObjectId());
    // The id is taken beforehand, because the read erases the begin and the id is then the means
    // of asking about it.
    const WzDbObjectId qId = q->objectId();
    // Block names compare without regard to case, so "door" meets the existing "DOOR". The result
    // tells the caller that the begin is gone and its record must not be used further.
    EXPECT_EQ(readBlock(q.get(), 12, {{2, u"door"}, {70, u"0"}}, &audit), eObjectWasErased);
    EXPECT_TRUE(qId.isErased());
    ASSERT_EQ(audit.reportLines().size(), 1u);
    EXPECT_EQ(audit.reportLines()[0].value, WzString(u"BlockBegin Id"));
    EXPECT_EQ(audit.reportLines()[0].defaultValue, WzString(u"Removed"));
    EXPECT_EQ(audit.fixCount(), 1);
}

TEST_F(BlockBeginEndTest, OverlayFlagTravelsOnlyInTheNewForm)
{
    // An overlaid external reference, dependent and referenced.
    const WzDbObjectId xref = addBlock(u"XR", 0x04 | 0x08 | 0x10 | 0x40 | 0x01);
    {
        WzDbBlockTableRecordPtr pBlock = block(xref, WzDb::kForWrite);
        pBlock->setOrigin(WzGePoint3d(3.0, 4.0, 5.0));
        pBlock->setPathName(WzString(u"x.dwg"));
        pBlock->setComments(WzString(u"over"));
    }
    // The block is open for write just for this statement, while the begin stays open for read and
    // serves all four outputs below.
    WzDbBlockBeginPtr p = block(xref, WzDb::kForWrite)->openBlockBegin(WzDb::kForRead);
    ASSERT_TRUE(p);
    const std::vector<std::string> newForm = written(p.get(), 23);
    EXPECT_TRUE(has(newForm, "100=AcDbBlockBegin"));
    EXPECT_TRUE(has(newForm, "70=" + std::to_string(0x04 | 0x08 | 0x10 | 0x40 | 0x01)));
    EXPECT_TRUE(has(newForm, "2=XR"));
    EXPECT_TRUE(has(newForm, "3=XR"));
    EXPECT_TRUE(has(newForm, "1=x.dwg"));
    EXPECT_TRUE(has(newForm, "4=over"));
    // The block's unloaded state was never set, so group 71 must not claim it.
    EXPECT_FALSE(has(newForm, "71=1"));
    const std::vector<std::string> r12 = written(p.get(), 12);
    // 0x5D without the overlay bit 0x08 and the dependent bit 0x10 gives 0x45, since version 12
    // carries neither.
    EXPECT_TRUE(has(r12, "70=" + std::to_string(0x04 | 0x40 | 0x01))) << r12.size();
    EXPECT_TRUE(has(r12, "10=3.000000,4.000000,5.000000"));
    EXPECT_FALSE(has(r12, "3=XR"));
    const std::vector<std::string> r14Dxf = written(p.get(), 14);
    // From version 14 the dependent bit is written too: 0x45 with 0x10 gives 0x55. The overlay bit
    // is still left out.
    EXPECT_TRUE(has(r14Dxf, "70=" + std::to_string(0x04 | 0x10 | 0x40 | 0x01)));
    EXPECT_TRUE(has(r14Dxf, "3=XR"));
    EXPECT_TRUE(has(r14Dxf, "1=x.dwg"));
    const std::vector<std::string> r11 = written(p.get(), 11);
    // Before version 12 the base point is written flat, so the z of 5 comes out as 0.
    EXPECT_TRUE(has(r11, "10=3.000000,4.000000,0.000000"));

    // Without the external-reference bit, 8, 0x20 and 0x40 stay home.
    const WzDbObjectId plain = addBlock(u"PLAIN", 0x08 | 0x20 | 0x40 | 0x02);
    WzDbBlockBeginPtr q = block(plain, WzDb::kForWrite)->openBlockBegin(WzDb::kForRead);
    EXPECT_TRUE(has(written(q.get(), 23), "70=2"));
    EXPECT_TRUE(has(written(q.get(), 12), "70=2"));
}

// What the begin files of its block, through the group filers of every
// form: written from the block, the block's fields changed, and read back
// through a begin, the block holds what that form carries again. R12 has no
// overlay bit, unloaded state or description, and before AC1007 no
// dependent bit or path; before AC1005 the base is 2D.
TEST_F(BlockBeginEndTest, BlockFieldsThroughEveryFilerKind)
{
    struct Case
    {
        const char* name;
        int version;
        // Sets whether the group filer acts as a file or as a bag; the same fields are expected
        // back from both.
        WzDbFiler::Kind kind;
    };
    // The versions lie on both sides of each limit: 11 is below 12, where the base gains its z, 13
    // is below 14, where path and dependent bit begin, and 16 is the last of the R12 form.
    const Case cases[] = {
        {"R12 AC1004", 11, WzDbFiler::FileFiler}, {"R12 AC1006", 13, WzDbFiler::FileFiler},
        {"R12 AC1009", 16, WzDbFiler::FileFiler}, {"R12 bag", 14, WzDbFiler::BagFiler},
        {"R14", 21, WzDbFiler::FileFiler},        {"2018", 33, WzDbFiler::FileFiler},
        {"2018 bag", 33, WzDbFiler::BagFiler},
    };
    // 0x04 has to be among them, because without the external-reference bit the overlay bit would
    // not be written at all.
    constexpr std::uint8_t kFlags = 0x04 | 0x08 | 0x10 | 0x01;
    const WzDbObjectId xref = addBlock(u"XR", kFlags);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const bool r12 = c.version <= 16;
        {
            // Every round sets the block up again, since the round before left it with whatever
            // its form could carry.
            WzDbBlockTableRecordPtr pBlock = block(xref, WzDb::kForWrite);
            impl(pBlock)->setFlags(kFlags);
            pBlock->setOrigin(WzGePoint3d(3.0, 4.0, 5.0));
            pBlock->setPathName(WzString(u"x.dwg"));
            pBlock->setComments(WzString(u"over"));
            impl(pBlock)->setState(0x0002, true);
        }
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        // Kind and version are set before writing, because the begin chooses its groups by them.
        f.setKind(c.kind);
        f.setFileVersion(c.version);
        {
            WzDbBlockBeginPtr p = block(xref, WzDb::kForWrite)->openBlockBegin(WzDb::kForRead);
            ASSERT_TRUE(p);
            if (r12)
                p->writeDxfFieldsR12(&f);
            else
                p->writeDxfFields(&f);
        }
        {
            // All the fields get other values between writing and reading, so a value that matches
            // later must have come through the filer, and one still reading "gone" was not
            // carried.
            WzDbBlockTableRecordPtr pBlock = block(xref, WzDb::kForWrite);
            impl(pBlock)->setFlags(0);
            pBlock->setOrigin(WzGePoint3d(-1.0, -1.0, -1.0));
            pBlock->setPathName(WzString(u"gone.dwg"));
            pBlock->setComments(WzString(u"gone"));
            impl(pBlock)->setState(0x0002, false);
        }
        f.rewind();
        // Reading uses a second begin with the same owner, so nothing kept by the writing one can
        // help.
        WzDbBlockBeginPtr pRead = begin(xref);
        // The field readers are called directly, so no 0 group has to be written to end the
        // record.
        ASSERT_EQ(r12 ? pRead->readDxfFieldsR12(&f) : pRead->readDxfFields(&f), eOk);
        pRead = nullptr;
        WzDbBlockTableRecordPtr pBlock = block(xref);
        std::uint8_t flags = kFlags;
        // The expected flags follow the form: 0x1D in the new one, 0x15 in R12 without the overlay
        // bit, and 0x05 before version 14 without the dependent bit as well.
        if (r12) flags &= std::uint8_t(~0x08);
        if (r12 && c.version < 14) flags &= std::uint8_t(~0x10);
        EXPECT_EQ(impl(pBlock)->flags(), flags);
        const WzGePoint3d origin = pBlock->origin();
        EXPECT_EQ(origin.x, 3.0);
        EXPECT_EQ(origin.y, 4.0);
        EXPECT_EQ(origin.z, r12 && c.version < 12 ? 0.0 : 5.0);
        // Below version 14 no path is filed, yet the block ends with an empty path and not with
        // "gone.dwg": the read replaces the path even when the form has none, unlike the
        // description checked below.
        EXPECT_TRUE(pBlock->pathName() == WzString(r12 && c.version < 14 ? u"" : u"x.dwg"));
        // The R12 form leaves the description and the state as they are.
        EXPECT_TRUE(pBlock->comments() == WzString(r12 ? u"gone" : u"over"));
        // State 0x0002, set before writing and cleared before reading, comes back in the new form
        // alone.
        EXPECT_EQ(pBlock->isUnloaded(), !r12);
    }
}

TEST_F(BlockBeginEndTest, SpacePathsAreEmptyInOldOutput)
{
    {
        WzDbBlockTableRecordPtr pSpace = block(m_pDb->modelSpaceBlockId(), WzDb::kForWrite);
        // A space normally has no path; giving it one makes it visible where the writer suppresses
        // it.
        pSpace->setPathName(WzString(u"odd.dwg"));
    }
    WzDbBlockBeginPtr p = block(m_pDb->modelSpaceBlockId(), WzDb::kForWrite)->openBlockBegin(WzDb::kForRead);
    // The group is still written, with an empty value, up to version 21; from 22 the stored path
    // appears. The last check covers the R12 form in the same way.
    EXPECT_TRUE(has(written(p.get(), 21), "1="));
    EXPECT_TRUE(has(written(p.get(), 22), "1=odd.dwg"));
    EXPECT_TRUE(has(written(p.get(), 14), "1="));
}

TEST_F(BlockBeginEndTest, DwgNamesRenameOnlyStarBlocks)
{
    // Names beginning with '*' are numbered by the table when added, so this block is called "*U1"
    // from here on.
    const WzDbObjectId star = addBlock(u"*U");
    const WzDbObjectId plain = addBlock(u"Plain");
    const struct
    {
        // The cases share their blocks and run in order: the third must leave the star block as
        // "*U1", and the fourth then renames it to "*U7".
        WzDbObjectId owner;
        const char16_t* nameInFile;
        bool keep;
        const char16_t* blockName;
        const char16_t* pending;
    } cases[] = {
        {plain, u"Other", false, u"Plain", u""},  // not a '*' name: ignored
        {plain, u"", false, u"Plain", u""},
        {star, u"*U7", true, u"*U1", u"*U7"},     // kept aside for the loader (the table numbered "*U")
        {star, u"*U7", false, u"*U7", u""},
    };
    for (const auto& c : cases)
    {
        WzDbBlockBeginPtr p = begin(c.owner);
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, 24, m_pDb.get());
        w.openWrite(bytes);
        // The stream is put together by hand: the entity's fields through the base class, then a
        // name. The begin's own writer would file the owner's real name, which could not differ
        // from the block's.
        p->WzDbEntity::writeDwgFields(&w);
        w.writeString(WzString(c.nameInFile));
        w.closeWrite();
        WzStaticRxObject<NamesController> controller;
        controller.m_keep = c.keep;
        KindDwgFiler r(WzDbFiler::FileFiler, 24, m_pDb.get());
        // The filer for reading gets the controller, since the choice between keeping a name aside
        // and renaming is made while reading.
        r.m_pController = &controller;
        r.openRead(bytes);
        // A name that is ignored is no error, so every case returns eOk; the difference shows in
        // the pending name and the block's name.
        EXPECT_EQ(p->readDwgFields(&r), eOk);
        EXPECT_EQ(p->pendingName(), WzString(c.pending));
        // The names are narrowed so that a failed comparison prints readable text.
        EXPECT_EQ(wztest::narrow(block(c.owner)->getName()), wztest::narrow(WzString(c.blockName)))
            << wztest::narrow(WzString(c.nameInFile));
        // Back and forth: the file filer writes the owner's name after the
        // entity's fields.
        WzUInt8Array again;
        KindDwgFiler w2(WzDbFiler::FileFiler, 24, m_pDb.get());
        w2.openWrite(again);
        p->writeDwgFields(&w2);
        w2.closeWrite();
        KindDwgFiler r2(WzDbFiler::FileFiler, 24, m_pDb.get());
        r2.openRead(again);
        WzDbBlockBeginPtr pOther = WzDbBlockBegin::createObject();
        // The base class's reader takes just the entity's fields, which leaves the filer standing
        // at the name.
        pOther->WzDbEntity::readDwgFields(&r2);
        // The name written is the one the owner has now, not the pending one: in the third case
        // "*U1" is filed although "*U7" is still kept aside.
        EXPECT_EQ(wztest::narrow(r2.readString()), wztest::narrow(WzString(c.blockName)));
    }
}

TEST_F(BlockBeginEndTest, BeginAndEndHaveNoExtents)
{
    WzDbBlockBeginPtr p = begin(m_pDb->modelSpaceBlockId());
    WzDbBlockEndPtr q = WzDbBlockEnd::createObject();
    m_pDb->addObject(q.get(), m_pDb->modelSpaceBlockId());
    // The box starts with known corners, so the check after both calls can tell that a refused
    // request left it as it was.
    WzGeExtents3d ext(WzGePoint3d(1, 2, 3), WzGePoint3d(4, 5, 6));
    EXPECT_EQ(p->getGeomExtents(ext), eInvalidExtents);
    EXPECT_EQ(q->getGeomExtents(ext), eInvalidExtents);
    EXPECT_TRUE(ext.maxPoint().isEqualTo(WzGePoint3d(4, 5, 6)));

    // The end files its subclass marker and reads it back.
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    q->writeDxfFields(&f);
    // The last group written is the subclass marker: the block end adds no data of its own after
    // it.
    EXPECT_EQ(f.codes().last(), 100);
    f.rewind();
    EXPECT_EQ(q->readDxfFields(&f), eOk);
    // The reader has to consume everything the writer produced, the marker included, or groups
    // would be left over.
    EXPECT_TRUE(f.atEndOfFile());
}
} // namespace block_begin_test
