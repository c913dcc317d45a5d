// Small R12 DXF files read through the engine's loader: the ATTRIB records
// and SEQEND after an INSERT, a record after an INSERT that is no attribute,
// zero and out-of-turn values, elevation without z, and block names that
// the file defines later, never or anonymously.

#include "../dwgload/DwgLoadFixture.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/text/WzDbAttribute.h"

namespace block_reference_dxf_test
{
constexpr double kDxfRefPi = 3.14159265358979323846;

// Group lines from "code value" pairs separated by '|'.
std::string groups(const std::string& compact)
{
    std::string out;
    std::size_t from = 0;
    while (from <= compact.size())
    {
        std::size_t to = compact.find('|', from);
        if (to == std::string::npos) to = compact.size();
        const std::string pair = compact.substr(from, to - from);
        const std::size_t space = pair.find(' ');
        if (space != std::string::npos) out += pair.substr(0, space) + "\n" + pair.substr(space + 1) + "\n";
        from = to + 1;
    }
    return out;
}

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
        out << groups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 BLOCKS|" + blocks +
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
