// Small R12 DXF files read through the engine's loader: the ATTRIB records
// and SEQEND after an INSERT, a record after an INSERT that is no attribute,
// zero and out-of-turn values, elevation without z, and block names that
// the file defines later, never or anonymously.

#include "fileio/DwgLoadFixture.h"
#include "BlockRefFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/leaders/WzDbMlineStyle.h"
#include "database/objects/WzDbDictionary.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/xrefs/WzDbXrefResolver.h"
#include "database/text/WzDbAttribute.h"
#include "tests/support/WzTestSupport.h"

namespace block_reference_dxf_test
{
constexpr double kDxfRefPi = 3.14159265358979323846;


class BlockReferenceDxfTest : public DwgLoadFixture
{
protected:
    void TearDown() override
    {
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
        DwgLoadFixture::TearDown();
    }

    // An R12 drawing with the blocks and entities given (groups in compact form).
    WzDbDatabasePtr readR12(const std::string& blocks, const std::string& entities)
    {
        m_folder = std::filesystem::temp_directory_path() / ("wz-blockref-dxf-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        const std::filesystem::path path = m_folder / ("case" + std::to_string(++m_count) + ".dxf");
        std::ofstream out(path, std::ios::binary);
        out << wztest::dxfGroups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 BLOCKS|" + blocks +
                      "0 ENDSEC|0 SECTION|2 ENTITIES|" + entities + "0 ENDSEC|0 EOF");
        out.close();
        return read(path.string());
    }

    static std::vector<WzDbObjectPtr> modelOf(WzDbDatabase* pDb) { return modelEntities(pDb); }
    static WzDbBlockReferenceImpl* rec(const WzDbObjectPtr& p)
    {
        return static_cast<WzDbBlockReferenceImpl*>(WzDbObjectImpl::getImpl(p.get()));
    }

    std::filesystem::path m_folder;
    int m_count = 0;
};

TEST_F(BlockReferenceDxfTest, AttributesAndSequenceEndAfterAnInsertBelongToIt)
{
    WzDbDatabasePtr pDb = readR12(
        "0 BLOCK|8 0|2 B|70 2|10 0|20 0|30 0|0 ATTDEF|8 0|10 0|20 0|40 1|1 d|3 p|2 T1|70 0|0 ENDBLK|8 0|",
        "0 INSERT|8 0|66 1|2 B|10 1|20 2|0 ATTRIB|8 0|10 1|20 2|40 1|1 first|2 T1|70 0|"
        "0 ATTRIB|8 0|10 1|20 3|40 1|1 second|2 T2|70 0|0 SEQEND|8 0|0 LINE|8 0|10 0|20 0|11 1|21 1|");
    ASSERT_TRUE(pDb);
    const auto model = modelOf(pDb.get());
    ASSERT_EQ(model.size(), 2u);
    const auto* pRef = dynamic_cast<WzDbBlockReference*>(model[0].get());
    ASSERT_TRUE(pRef);
    std::vector<std::string> values;
    for (WzDbObjectIteratorPtr it = pRef->attributeIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pAttribute = it->objectId().open(WzDb::kForRead);
        values.push_back(wztest::narrow(checkedCast<WzDbAttribute>(pAttribute.get())->textString()));
        EXPECT_EQ(pAttribute->ownerId(), pRef->objectId());
    }
    EXPECT_EQ(values, (std::vector<std::string>{"first", "second"}));
    const WzDbObjectId end = rec(model[0])->sequenceEndId();
    ASSERT_FALSE(end.isNull());
    EXPECT_EQ(end.open(WzDb::kForRead)->ownerId(), pRef->objectId());
    EXPECT_EQ(wztest::narrow(model[1]->dynamicClass()->className()), "AcDbLine");
}

TEST_F(BlockReferenceDxfTest, ARecordAfterAnInsertThatIsNoAttributeIsAnEntityOfItsOwn)
{
    WzDbDatabasePtr pDb = readR12("0 BLOCK|8 0|2 B|70 0|10 0|20 0|30 0|0 ENDBLK|8 0|",
                                  "0 INSERT|8 0|2 B|10 1|20 2|0 LINE|8 0|10 0|20 0|11 1|21 1|");
    ASSERT_TRUE(pDb);
    const auto model = modelOf(pDb.get());
    ASSERT_EQ(model.size(), 2u);
    EXPECT_FALSE(rec(model[0])->hasAttributes());
    EXPECT_EQ(wztest::narrow(model[1]->dynamicClass()->className()), "AcDbLine");
}

// Attribute sequences cut short: the reference keeps the attributes read,
// gets a sequence end of its own and the record that ended the sequence
// stays what it is; stray SEQEND and ATTRIB records belong to nothing.
TEST_F(BlockReferenceDxfTest, AttributeSequencesCutShortEndWhereTheyStop)
{
    const std::string block = "0 BLOCK|8 0|2 B|70 0|10 0|20 0|30 0|0 ENDBLK|8 0|";
    const std::string insert = "0 INSERT|8 0|66 1|2 B|10 1|20 2|";
    const std::string attrib = "0 ATTRIB|8 0|10 1|20 2|40 1|1 a|2 T|70 0|";
    const std::string line = "0 LINE|8 0|10 0|20 0|11 1|21 1|";
    struct Case
    {
        std::string entities;
        std::vector<std::string> classes;
        std::vector<int> attributes;
    } cases[] = {
        // The section ends after the attribute.
        {insert + attrib, {"AcDbBlockReference"}, {1}},
        // Another reference follows.
        {insert + attrib + "0 INSERT|8 0|2 B|10 5|20 5|", {"AcDbBlockReference", "AcDbBlockReference"}, {1, 0}},
        // A line follows.
        {insert + attrib + attrib + line, {"AcDbBlockReference", "AcDbLine"}, {2, -1}},
        // Two sequence ends: the second belongs to nothing.
        {insert + "0 SEQEND|8 0|0 SEQEND|8 0|" + line, {"AcDbBlockReference", "AcDbLine"}, {0, -1}},
        // A sequence end and an attribute without a reference.
        {"0 SEQEND|8 0|" + attrib + line, {"AcDbLine"}, {-1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entities);
        WzDbDatabasePtr pDb = readR12(block, c.entities);
        ASSERT_TRUE(pDb);
        const auto model = modelOf(pDb.get());
        ASSERT_EQ(model.size(), c.classes.size());
        for (std::size_t i = 0; i < model.size(); ++i)
        {
            EXPECT_EQ(wztest::narrow(model[i]->dynamicClass()->className()), c.classes[i]);
            const auto* pRef = dynamic_cast<WzDbBlockReference*>(model[i].get());
            if (!pRef) continue;
            int attributes = 0;
            for (WzDbObjectIteratorPtr it = pRef->attributeIterator(); !it->done(); it->step())
            {
                EXPECT_EQ(it->objectId().open(WzDb::kForRead)->ownerId(), pRef->objectId());
                ++attributes;
            }
            EXPECT_EQ(attributes, c.attributes[i]);
            const WzDbObjectId end = rec(model[i])->sequenceEndId();
            EXPECT_EQ(end.isNull(), c.attributes[i] == 0 && c.entities.find("SEQEND") == std::string::npos);
            if (!end.isNull()) { EXPECT_EQ(end.open(WzDb::kForRead)->ownerId(), pRef->objectId()); }
        }
    }
}

TEST_F(BlockReferenceDxfTest, ValuesAreRepairedAndBroughtIntoShape)
{
    WzDbDatabasePtr pDb = readR12("0 BLOCK|8 0|2 B|70 0|10 0|20 0|30 0|0 ENDBLK|8 0|",
                                  "0 INSERT|8 0|2 B|10 1|20 2|41 0|42 2|50 450|0 INSERT|8 0|2 B|10 3|20 4|38 5|"
                                  "0 INSERT|8 0|2 B|10 3|20 4|30 1|38 5|");
    ASSERT_TRUE(pDb);
    const auto model = modelOf(pDb.get());
    ASSERT_EQ(model.size(), 3u);
    // 41 = 0 becomes 1.0; 43 absent reads 1.0; 450 degrees is a quarter turn.
    const WzDbBlockReferenceImpl* a = rec(model[0]);
    EXPECT_EQ(a->m_scale[0], 1.0);
    EXPECT_EQ(a->m_scale[1], 2.0);
    EXPECT_EQ(a->m_scale[2], 1.0);
    EXPECT_NEAR(a->m_rotation, kDxfRefPi / 2.0, 1e-12);
    // An elevation without z gives z; with a z the z stands.
    EXPECT_EQ(rec(model[1])->planePosition().z, 5.0);
    EXPECT_EQ(rec(model[2])->planePosition().z, 1.0);
}

TEST_F(BlockReferenceDxfTest, BlockNamesDefinedLaterNeverOrAnonymously)
{
    WzDbDatabasePtr pDb =
        readR12("0 BLOCK|8 0|2 OUTER|70 0|10 0|20 0|30 0|0 INSERT|8 0|2 LATER|10 1|20 1|0 ENDBLK|8 0|"
                "0 BLOCK|8 0|2 LATER|70 0|10 0|20 0|30 0|0 LINE|8 0|10 0|20 0|11 1|21 1|0 ENDBLK|8 0|",
                "0 INSERT|8 0|2 OUTER|10 0|20 0|0 INSERT|8 0|2 NOWHERE|10 0|20 0|0 INSERT|8 0|2 *U77|10 0|20 0|");
    ASSERT_TRUE(pDb);
    const auto model = modelOf(pDb.get());
    ASSERT_EQ(model.size(), 3u);
    // The nested reference in OUTER found LATER once the file was read.
    WzDbObjectPtr pOuter = rec(model[0])->m_blockRecordId.open(WzDb::kForRead);
    auto* pOuterBlock = checkedCast<WzDbBlockTableRecord>(pOuter.get()).get();
    WzDbObjectIteratorPtr it = pOuterBlock->newIterator();
    ASSERT_FALSE(it->done());
    WzDbObjectPtr pNested = it->objectId().open(WzDb::kForRead);
    EXPECT_EQ(wztest::narrow(symbolRecordName(rec(pNested)->m_blockRecordId)), "LATER");
    // A name never defined gets a new empty block of that name.
    EXPECT_EQ(wztest::narrow(symbolRecordName(rec(model[1])->m_blockRecordId)), "NOWHERE");
    // An anonymous name keeps its prefix and takes a number of its own.
    const std::string anonymous = wztest::narrow(symbolRecordName(rec(model[2])->m_blockRecordId));
    EXPECT_EQ(anonymous.substr(0, 2), "*U");
    for (const auto& p : model)
    {
        WzDbObjectPtr pBlock = rec(p)->m_blockRecordId.open(WzDb::kForRead);
        const WzDbObjectIdArray refs = checkedCast<WzDbBlockTableRecord>(pBlock.get())->blockReferenceIds();
        EXPECT_EQ(refs.length(), 1u);
    }
}
} // namespace block_reference_dxf_test

namespace block_reference_dxf_test
{
// External drawings are loaded on demand, each at most once on a chain of
// drawings attached into one another.
class ExternalDrawingTest : public BlockReferenceDxfTest
{
protected:
    // An R12 drawing of that name holding a block (X unless named) attached
    // to `other` and one reference to it.
    std::string writeDrawing(const std::string& name, const std::string& other, const std::string& block = "X")
    {
        m_folder = std::filesystem::temp_directory_path() / ("wz-blockref-xref-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        const std::filesystem::path path = m_folder / name;
        std::ofstream out(path, std::ios::binary);
        out << wztest::dxfGroups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 BLOCKS|0 BLOCK|8 0|2 " +
                      block + "|70 4|10 0|20 0|30 0|3 " + block + "|1 " + other + "|0 ENDBLK|8 0|0 ENDSEC|"
                      "0 SECTION|2 ENTITIES|0 INSERT|8 0|2 " + block + "|10 0|20 0|30 0|0 LINE|8 0|10 0|20 0|11 1|21 1|"
                      "0 ENDSEC|0 EOF");
        return path.string();
    }
    static WzSmartPtr<WzDbBlockTableRecord> blockX(WzDbDatabase* pDb)
    {
        const WzDbObjectPtr pTable = pDb->blockTableId().openOrThrow();
        const WzDbObjectId id = checkedCast<WzDbSymbolTable>(pTable.get())->getAt(WzString(u"X"));
        return checkedCast<WzDbBlockTableRecord>(id.openOrThrow().get());
    }
    // The block the drawing's first reference inserts (a drawing bound into
    // a host inserts the host's block for its own reference).
    static WzSmartPtr<WzDbBlockTableRecord> insertedBlock(WzDbDatabase* pDb)
    {
        for (const WzDbObjectPtr& p : modelEntities(pDb))
            if (const auto* pRef = dynamic_cast<const WzDbBlockReference*>(p.get()))
                return checkedCast<WzDbBlockTableRecord>(pRef->blockTableRecord().openOrThrow().get());
        return WzSmartPtr<WzDbBlockTableRecord>();
    }
    // Follows the attachments from the drawing as drawing does, through the
    // references: how many drawings were attached before one was refused,
    // and the status of the block last met (0 for the placeholder a loop
    // back into the host stands for).
    static int chainLength(WzDbDatabase* pDb, int& lastStatus)
    {
        int attached = 0;
        for (WzDbDatabase* p = pDb; p && attached < 40;)
        {
            const WzSmartPtr<WzDbBlockTableRecord> pBlock = insertedBlock(p);
            if (!pBlock) break;
            pBlock->needsXrefResolve();
            lastStatus = pBlock->xrefStatus();
            p = pBlock->xrefDatabase();
            if (p) ++attached;
        }
        return attached;
    }
};

TEST_F(ExternalDrawingTest, ADrawingThatReferencesItselfIsAttachedOnlyOnce)
{
    WzDbDatabasePtr pDb = read(writeDrawing("self.dxf", "self.dxf"));
    ASSERT_TRUE(pDb);
    int status = -1;
    // The drawing itself is on the chain already: its block reads as not found.
    EXPECT_EQ(chainLength(pDb.get(), status), 0);
    EXPECT_EQ(status, 4);
}

TEST_F(ExternalDrawingTest, TwoDrawingsReferencingEachOtherStopAtTheLoop)
{
    writeDrawing("b.dxf", "a.dxf");
    WzDbDatabasePtr pDb = read(writeDrawing("a.dxf", "b.dxf"));
    ASSERT_TRUE(pDb);
    int status = -1;
    // a attaches b; b's reference back to a, the host, stands for the
    // host's empty placeholder.
    EXPECT_EQ(chainLength(pDb.get(), status), 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(blockX(pDb.get())->xrefStatus(), 1);
    WzDbDatabase* pB = blockX(pDb.get())->xrefDatabase();
    ASSERT_TRUE(pB);
    const WzSmartPtr<WzDbBlockTableRecord> pBack = insertedBlock(pB);
    ASSERT_TRUE(pBack);
    EXPECT_EQ(pBack->database(), pDb.get());
    EXPECT_TRUE(pBack->isAnonymous());
}

TEST_F(ExternalDrawingTest, AChainEndsSixteenDrawingsDeep)
{
    // d0 -> d1 -> ... -> d29: distinct drawings under distinct block names
    // (a nested reference becomes the host's block of its name), so only
    // the depth stops it.
    for (int i = 29; i >= 1; --i)
        writeDrawing("d" + std::to_string(i) + ".dxf", "d" + std::to_string(i + 1) + ".dxf",
                     "X" + std::to_string(i + 1));
    WzDbDatabasePtr pDb = read(writeDrawing("d0.dxf", "d1.dxf"));
    ASSERT_TRUE(pDb);
    int status = -1;
    EXPECT_EQ(chainLength(pDb.get(), status), kWzMaxXrefChainDepth - 1);
    EXPECT_EQ(status, 4);
}

TEST_F(ExternalDrawingTest, OnlyRegularFilesTheSearchFindsAreRead)
{
    // A missing drawing, and a folder of the drawing's name.
    WzDbDatabasePtr pMissing = read(writeDrawing("m.dxf", "nothere.dxf"));
    ASSERT_TRUE(pMissing);
    int status = -1;
    EXPECT_EQ(chainLength(pMissing.get(), status), 0);
    EXPECT_EQ(status, 4);
    std::filesystem::create_directories(m_folder / "dir.dxf");
    WzDbDatabasePtr pFolder = read(writeDrawing("f.dxf", "dir.dxf"));
    ASSERT_TRUE(pFolder);
    EXPECT_EQ(chainLength(pFolder.get(), status), 0);
    EXPECT_EQ(status, 4);
    // A path leading out of the drawing's folder is not followed, though a
    // drawing lies there.
    const std::string outside = "wz-blockref-outside-" + std::to_string(::getpid()) + ".dxf";
    std::filesystem::copy_file(m_folder / "m.dxf", m_folder.parent_path() / outside,
                               std::filesystem::copy_options::overwrite_existing);
    WzDbDatabasePtr pOut = read(writeDrawing("o.dxf", "../" + outside));
    const int attached = pOut ? chainLength(pOut.get(), status) : -1;
    std::error_code ignored;
    std::filesystem::remove(m_folder.parent_path() / outside, ignored);
    EXPECT_EQ(attached, 0);
    EXPECT_EQ(status, 4);
}

// Names that reach a drawing only through a symbolic link, a pipe or a path
// of their own: a link back to the drawing itself closes the loop, a link
// out of the drawing's folder, a link to itself, a pipe and an absolute path
// are not followed (and nothing waits on the pipe).
TEST_F(ExternalDrawingTest, LinksPipesAndAbsolutePathsAreNotFollowedOut)
{
    const std::string outside = "wz-blockref-linked-" + std::to_string(::getpid()) + ".dxf";
    const std::filesystem::path outsidePath = std::filesystem::temp_directory_path() / outside;
    writeDrawing("target.dxf", "none.dxf");
    std::filesystem::copy_file(m_folder / "target.dxf", outsidePath, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::create_symlink(m_folder / "a.dxf", m_folder / "alias.dxf");
    std::filesystem::create_symlink(outsidePath, m_folder / "out.dxf");
    std::filesystem::create_symlink(m_folder / "loop.dxf", m_folder / "loop.dxf");
    ASSERT_EQ(::mkfifo((m_folder / "pipe.dxf").c_str(), 0600), 0);
    struct Case
    {
        const char* drawing;
        std::string named;
    } cases[] = {{"a.dxf", "alias.dxf"},
                 {"l.dxf", "out.dxf"},
                 {"s.dxf", "loop.dxf"},
                 {"p.dxf", "pipe.dxf"},
                 {"b.dxf", outsidePath.string()}};
    for (const Case& c : cases)
    {
        WzDbDatabasePtr pDb = read(writeDrawing(c.drawing, c.named));
        ASSERT_TRUE(pDb) << c.named;
        int status = -1;
        EXPECT_EQ(chainLength(pDb.get(), status), 0) << c.named;
        EXPECT_EQ(status, 4) << c.named;
    }
    // A link inside the folder to another drawing of it is followed.
    std::filesystem::create_symlink(m_folder / "target.dxf", m_folder / "inside.dxf");
    WzDbDatabasePtr pDb = read(writeDrawing("i.dxf", "inside.dxf", "I"));
    ASSERT_TRUE(pDb);
    int status = -1;
    EXPECT_EQ(chainLength(pDb.get(), status), 1);
    std::error_code ignored;
    std::filesystem::remove(outsidePath, ignored);
}

// Drawing a reference to a drawing that references it back ends, through
// every nested draw.
TEST_F(ExternalDrawingTest, DrawingTwoDrawingsThatReferenceEachOtherEnds)
{
    writeDrawing("y.dxf", "x.dxf");
    WzDbDatabasePtr pDb = read(writeDrawing("x.dxf", "y.dxf"));
    ASSERT_TRUE(pDb);
    const auto model = modelOf(pDb.get());
    ASSERT_FALSE(model.empty());
    blockref_test::LogWorldDraw wd;
    wd.geometry_.pRecurseInto = &wd;
    for (const WzDbObjectPtr& p : model) p->worldDraw(&wd);
    EXPECT_EQ(wd.geometry_.pushes, wd.geometry_.pops);
    // x's block draws y's model space, whose reference back to x, the host,
    // inserts the host's empty placeholder block.
    EXPECT_EQ(wd.geometry_.maxDepth, 3);
    int fromOther = 0;
    for (const WzDbObjectId& id : wd.geometry_.drawnIds)
        if (id.database() && id.database() != pDb.get()) ++fromOther;
    EXPECT_EQ(fromOther, 2);
    EXPECT_EQ(std::count(wd.geometry_.calls.begin(), wd.geometry_.calls.end(), std::string("text")), 0);
}
} // namespace block_reference_dxf_test

namespace block_reference_dxf_test
{
// An R12 drawing whose block inserts itself, and which lacks the multiline
// style and a handle seed past its handles: the audit reports the cyclic
// reference alone, not what the load made (the "Standard" multiline style,
// the handles of new objects), and a second audit finds nothing.
TEST_F(BlockReferenceDxfTest, AuditOfASelfInsertingR12DrawingReportsTheCycleAlone)
{
    WzDbDatabasePtr pDb = readR12("0 BLOCK|8 0|2 B|70 0|10 0|20 0|30 0|0 LINE|8 0|10 0|20 0|11 1|21 1|"
                                  "0 INSERT|8 0|2 B|10 2|20 0|0 ENDBLK|8 0|",
                                  "0 INSERT|8 0|2 B|10 0|20 0|");
    ASSERT_TRUE(pDb);
    for (int pass = 0; pass < 2; ++pass)
    {
        WzDbAuditInfo info;
        info.setFixErrors(true);
        auditDatabaseWithController(pDb.get(), &info);
        EXPECT_EQ(info.errorCount(), pass == 0 ? 1 : 0) << pass;
        EXPECT_EQ(info.fixCount(), pass == 0 ? 1 : 0) << pass;
    }
    WzDbObjectId standard;
    {
        const WzDbObjectPtr pStyles = pDb->mlineStyleDictionaryId(false).openOrThrow(WzDb::kForRead);
        standard = checkedCast<WzDbDictionary>(pStyles.get())->getAt(WzString(u"Standard"));
    }
    const WzDbObjectPtr pStyle = standard.openOrThrow(WzDb::kForRead);
    EXPECT_EQ(checkedCast<WzDbMlineStyle>(pStyle.get())->numElements(), 2);
}
} // namespace block_reference_dxf_test
