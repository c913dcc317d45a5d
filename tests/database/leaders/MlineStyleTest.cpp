// Multiline styles made by hand: element order, the name rule and its
// repair (with the owning dictionary's key), the DWG flag bits, DWG data of
// several versions written and read back, DXF groups (an element count above
// the elements present, the next record's groups left alone) and the audit.

#include "../SysVarsFixture.h"

#include <cmath>

#include "database/audit/WzAuditInfo.h"
#include "database/filing/WzDwgStream.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/leaders/WzDbMlineStyle.h"
#include "database/leaders/WzDbMlineStyleImpl.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/values/WzResBuf.h"

namespace mline_style_test
{
constexpr double kPi = 3.14159265358979323846;

// Carries the style's fields in a byte array under a version the test picks. The kind stays
// CopyFiler for write and read, so only the version varies.
class VersionedMlineFiler : public WzDwgStream
{
public:
    explicit VersionedMlineFiler(int version) : m_version(version) {}
    Kind kind() const override { return CopyFiler; }
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return m_version;
    }

private:
    int m_version;
};

// Reaches the record behind a style so that a test can store values the setters refuse, such as a
// name with blanks. The cast is not checked, so pass it nothing but a multiline style.
WzDbMlineStyleImpl* implOf(const WzDbObject* p) { return static_cast<WzDbMlineStyleImpl*>(WzDbObjectImpl::getImpl(p)); }

WzCmColor indexColor(int index)
{
    WzCmColor c;
    c.setColorIndex(std::uint16_t(index));
    return c;
}

class MlineStyleTest : public SysVarsFixture
{
protected:
    void SetUp() override
    {
        SysVarsFixture::SetUp();
        m_pDb = WzDbDatabase::createObject();
        m_pDb->createDefaultObjects(0);
        m_pImpl = m_pDb->impl();
    }
    // A style put in "ACAD_MLINESTYLE" under a key, open for write.
    WzDbMlineStylePtr addStyle(const char16_t* key)
    {
        WzDbMlineStylePtr p = WzDbMlineStyle::createObject();
        // The dictionary stays open for write until this helper returns, so a test that opens it
        // later finds it free.
        WzDbObjectPtr pDict = m_pImpl->m_mlineStyleDictId.openOrThrow(WzDb::kForWrite);
        // The key belongs to the dictionary entry. This helper leaves the style's own name alone,
        // so a test that needs both alike sets m_name itself.
        const WzDbObjectId id = checkedCast<WzDbDictionary>(pDict.get())->setAt(WzString(key), p.get());
        // Lets go of the creating pointer before the id is opened again, so the pointer returned
        // is the one left to the test.
        p = nullptr;
        return checkedCast<WzDbMlineStyle>(id.openOrThrow(WzDb::kForWrite).get());
    }
};

TEST_F(MlineStyleTest, ElementsKeepDecreasingOffsetsAndTheNameRuleHolds)
{
    WzDbMlineStylePtr p = WzDbMlineStyle::createObject();
    // Traced: 0.0 gives [0]; 1.0 goes to the front, [1, 0]; -2.0 to the end at 2; the second 0.0
    // lands at 1, before the first; 0.5 takes 1 as well and pushes both zeros back.
    struct Step
    {
        double offset;
        int index;
    };
    // Equal offsets go before the ones there.
    for (const Step& s : {Step{0.0, 0}, Step{1.0, 0}, Step{-2.0, 2}, Step{0.0, 1}, Step{0.5, 1}})
        EXPECT_EQ(p->addElement(s.offset, indexColor(s.index + 1), WzDbObjectId()), s.index) << s.offset;
    std::vector<double> offsets;
    for (int k = 0; k < p->numElements(); ++k)
    {
        double offset = 0.0;
        WzCmColor color;
        WzDbObjectId linetypeId;
        p->getElementAt(k, offset, color, linetypeId);
        offsets.push_back(offset);
    }
    EXPECT_EQ(offsets, (std::vector<double>{1.0, 0.5, 0.0, 0.0, -2.0}));
    double offset = 0.0;
    WzCmColor color;
    WzDbObjectId linetypeId;
    // Five elements have the indices 0 to 4, so 5 is the first one out of range.
    EXPECT_THROW(p->getElementAt(5, offset, color, linetypeId), WzError);

    // This name is 31 characters long, the longest accepted. The refused ones break one rule each:
    // a blank in a short name, and 32 characters without a blank.
    p->setName(WzString(u"Exactly_thirty_one_characters__"));
    for (const char16_t* bad : {u"with blank", u"Thirty_two_characters_are_too_ma"})
    {
        try
        {
            p->setName(WzString(bad));
            ADD_FAILURE() << "accepted";
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), eInvalidInput);
        }
    }
    // A refused name must leave the earlier one in place, so the check has to come before the
    // store.
    EXPECT_EQ(wztest::narrow(p->name()), "Exactly_thirty_one_characters__");
}

// Three pairs of bits trade places on the way to the DWG field: 0x1 with 0x2, 0x20 with 0x40, and
// 0x200 with 0x400. 0x10 and 0x100 stay where they are, and 0x8 is dropped.
TEST_F(MlineStyleTest, DwgFlagsSwapJointsWithFillAndTheArcKinds)
{
    struct Case
    {
        std::uint16_t flags, stored;
    };
    // 0x773 is the sum of the eight bits that are kept. With both bits of each pair set, the swap
    // gives the same number back.
    const Case cases[] = {
        {0x1, 0x2}, {0x2, 0x1}, {0x10, 0x10}, {0x20, 0x40}, {0x40, 0x20},
        {0x100, 0x100}, {0x200, 0x400}, {0x400, 0x200}, {0x8, 0x0}, {0x773, 0x773},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(mlineStyleFlagsToDwg(c.flags), c.stored) << c.flags;
        // The way back is compared with the flags cut to 0x773, because a dropped bit cannot
        // return: 0x8 is stored as 0 and reads as 0.
        EXPECT_EQ(mlineStyleFlagsFromDwg(c.stored), c.flags & 0x773) << c.flags;
    }
}

TEST_F(MlineStyleTest, DwgDataOfEachVersionReadsBack)
{
    for (int version : {21, 23, 27, 33})
    {
        SCOPED_TRACE(version);
        WzDbMlineStylePtr p = WzDbMlineStyle::createObject();
        p->setName(WzString(u"Road"));
        p->setDescription(WzString(u"two lanes"));
        p->setFlags(WzDbMlineStyle::kFillOn | WzDbMlineStyle::kStartRoundCap | WzDbMlineStyle::kEndInnerArcs);
        p->setFillColor(indexColor(3));
        // 0.75 and 2.0, like the offsets 2.5 and -0.25, are exact in binary, so the comparisons
        // below need no tolerance.
        p->setStartAngle(0.75);
        p->setEndAngle(2.0);
        p->addElement(2.5, indexColor(1), WzDbObjectId());
        p->addElement(-0.25, indexColor(256), WzDbObjectId());
        WzUInt8Array bytes;
        VersionedMlineFiler w(version);
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        w.closeWrite();
        WzDbMlineStylePtr back = WzDbMlineStyle::createObject();
        back->addElement(9.0, indexColor(2), WzDbObjectId());  // replaced by the read
        VersionedMlineFiler r(version);
        r.openRead(bytes);
        ASSERT_EQ(back->readDwgFields(&r), eOk);
        EXPECT_EQ(wztest::narrow(back->name()), "Road");
        EXPECT_EQ(wztest::narrow(back->description()), "two lanes");
        EXPECT_EQ(back->flags(), p->flags());
        EXPECT_EQ(back->startAngle(), 0.75);
        EXPECT_EQ(back->endAngle(), 2.0);
        // Two, not three: the element at 9.0 must not survive the read. The assert also keeps the
        // index below in range.
        ASSERT_EQ(back->numElements(), 2);
        double offset = 0.0;
        WzCmColor color;
        WzDbObjectId linetypeId;
        back->getElementAt(1, offset, color, linetypeId);
        EXPECT_EQ(offset, -0.25);
        // 256 does not fit into one byte, so this fails if the colour index is cut to eight bits
        // on the way.
        EXPECT_EQ(color.colorIndex(), 256);
    }
}

TEST_F(MlineStyleTest, DxfElementsStopAtTheFirstForeignGroup)
{
    // The count says 3 but two elements follow; the next record's groups
    // (here the extended data) are left for their readers.
    const WzDbObjectId continuous = [&] {
        WzDbObjectPtr pTable = m_pDb->linetypeTableId().openOrThrow(WzDb::kForRead);
        return checkedCast<WzDbSymbolTable>(pTable.get())->getAt(WzString(u"Continuous"));
    }();
    struct Case
    {
        int next;  // the group after the elements
    };
    for (const Case& c : {Case{0}, Case{100}, Case{101}, Case{1001}})
    {
        SCOPED_TRACE(c.next);
        WzDxfGroupFiler f;
        // The names in group 6 become ids by a lookup in this database, so it must be set before
        // the read.
        f.setDatabase(m_pDb.get());
        f.setFileVersion(33);
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbMlineStyle")));
        f.append(WzResBuf::newStringBuffer(2, WzString(u"  Lanes")));
        f.append(WzResBuf::newInt16Buffer(70, 0x11));
        // A 62 before the first 49 is the fill colour; one after a 49 belongs to that element.
        // Here 5 is the fill and 1 the colour of the element at 0.5.
        f.append(WzResBuf::newInt16Buffer(62, 5));
        f.append(WzResBuf::newInt16Buffer(71, 3));
        f.append(WzResBuf::newDoubleBuffer(49, 0.5));
        f.append(WzResBuf::newInt16Buffer(62, 1));
        f.append(WzResBuf::newStringBuffer(6, WzString(u"NOSUCHTYPE")));
        f.append(WzResBuf::newDoubleBuffer(49, -0.5));
        f.append(WzResBuf::newStringBuffer(6, WzString(u"BYLAYER")));
        f.append(WzResBuf::newStringBuffer(c.next, WzString(c.next == 1001 ? u"ACAD" : u"X")));
        WzDbMlineStylePtr p = WzDbMlineStyle::createObject();
        EXPECT_EQ(p->readDxfFields(&f), eOk);
        EXPECT_EQ(wztest::narrow(p->name()), "Lanes");
        EXPECT_EQ(p->flags(), 0x11);
        EXPECT_EQ(p->fillColor().colorIndex(), 5);
        ASSERT_EQ(p->numElements(), 2);
        double offset = 0.0;
        WzCmColor color;
        WzDbObjectId linetypeId;
        p->getElementAt(0, offset, color, linetypeId);
        EXPECT_EQ(offset, 0.5);
        EXPECT_EQ(color.colorIndex(), 1);
        EXPECT_EQ(linetypeId, continuous);  // a missing name falls back to "CONTINUOUS"
        p->getElementAt(1, offset, color, linetypeId);
        EXPECT_EQ(linetypeId, m_pDb->byLayerLinetypeId());
        // After the second element the reader has to look at the next group to see that no third
        // 49 comes. That group must still be the next one, or whoever reads on would miss it.
        EXPECT_EQ(f.nextGroupCode(), c.next);
    }
}

TEST_F(MlineStyleTest, LongNamesWithBlanksAreRepairedAndRekeyed)
{
    // Outside an audit the repair always runs: 40 characters with blanks
    // become the first 31 with underscores; a key the dictionary holds gets
    // a number, cut so that the name stays within 30 characters.
    WzDbMlineStylePtr pTaken = addStyle(u"A_name_with_blanks_that_is_far_");
    pTaken = nullptr;
    WzDbMlineStylePtr p = addStyle(u"temporary");
    // Written straight into the record, since setName throws on blanks and on more than 31
    // characters.
    implOf(p.get())->m_name = WzString(u"A name with blanks that is far too long!");
    repairMlineStyleName(p.get(), nullptr);
    // The base is 31 long: with the suffix it would pass 30, so its first 30
    // characters take the suffix.
    EXPECT_EQ(wztest::narrow(p->name()), "A_name_with_blanks_that_is_far0");
    WzDbObjectPtr pDict = m_pImpl->m_mlineStyleDictId.openOrThrow(WzDb::kForRead);
    auto* pStyles = checkedCast<WzDbDictionary>(pDict.get()).get();
    // The entry moved with the name: the new key finds the same id, and the old key is gone.
    EXPECT_EQ(pStyles->getAt(p->name()), p->objectId());
    EXPECT_FALSE(pStyles->has(WzString(u"temporary")));

    // In an audit that does not fix, the finding is only reported.
    implOf(p.get())->m_name = WzString(u"has blank");
    // Fixing is off unless setFixErrors turns it on, so this audit counts one error and no fix,
    // and the name keeps its blank.
    WzAuditInfo audit;
    repairMlineStyleName(p.get(), &audit);
    EXPECT_EQ(audit.errorCount(), 1);
    EXPECT_EQ(audit.fixCount(), 0);
    EXPECT_EQ(wztest::narrow(p->name()), "has blank");
    ASSERT_EQ(audit.reportLines().size(), 1u);
    EXPECT_EQ(wztest::narrow(audit.reportLines()[0].value), "MLineStyle name \"has blank\"");
}

TEST_F(MlineStyleTest, ClonesOfContextThreeTakeTheirKeyAsName)
{
    // The source style is held under a key other than its name; its clone
    // goes into another drawing's style dictionary under that key. Only
    // context 3 renames the clone, to the key cut to 31 characters with
    // blanks made underscores.
    const char16_t* key = u"Copied style with a rather long key";
    WzDbMlineStylePtr pSource = addStyle(key);
    pSource->setName(WzString(u"Original"));
    const WzDbObjectId sourceId = pSource->objectId();
    pSource = nullptr;
    struct Case
    {
        int context;
        const char* name;
    };
    for (const Case& c : {Case{WzDbIdMapping::kDcBlock, "Copied_style_with_a_rather_long"},
                          Case{WzDbIdMapping::kDcExplode, "Original"}, Case{WzDbIdMapping::kDcObjects, "Original"}})
    {
        SCOPED_TRACE(c.context);
        // A new destination for each case, so the key is free each time and no earlier clone can
        // change the result.
        WzDbDatabasePtr pDest = WzDbDatabase::createObject();
        pDest->createDefaultObjects(0);
        WzDbObjectPtr pDict = pDest->impl()->m_mlineStyleDictId.openOrThrow(WzDb::kForWrite);
        WzDbMlineStylePtr pClone = WzDbMlineStyle::createObject();
        // The clone is made by hand with the source's name, so a name other than Original can come
        // only from appendToOwner.
        pClone->setName(WzString(u"Original"));
        WzDbIdMappingImpl mapping;
        mapping.setSourceDatabase(m_pDb.get());
        mapping.setDestinationDatabase(pDest.get());
        mapping.setCloneContext(c.context);
        WzDbIdPair pair;
        pair.m_key = sourceId;
        pClone->appendToOwner(pair, pDict.get(), mapping);
        // The dictionary keeps the key whole, all 35 characters with their blanks, in each of the
        // three contexts. The cut to 31 characters touches the style's name alone.
        EXPECT_EQ(wztest::narrow(checkedCast<WzDbDictionary>(pDict.get())->nameAt(pClone->objectId())),
                  wztest::narrow(WzString(key)));
        EXPECT_EQ(wztest::narrow(pClone->name()), c.name);
    }
    // An owner that is no dictionary: 187.
    WzDbMlineStylePtr pLoose = WzDbMlineStyle::createObject();
    // No databases and no source id are set, so the owner's class must be tested before any of
    // them is needed.
    WzDbIdMappingImpl mapping;
    mapping.setCloneContext(WzDbIdMapping::kDcBlock);
    WzDbIdPair pair;
    WzDbMlineStylePtr pNotADictionary = WzDbMlineStyle::createObject();
    try
    {
        pLoose->appendToOwner(pair, pNotADictionary.get(), mapping);
        ADD_FAILURE() << "owner accepted";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eInvalidOwnerObject);
    }
}

// A style is audited first to report and then to fix: the same two findings must come up, and just
// the second pass may change the style.
TEST_F(MlineStyleTest, AuditRepairsAnglesElementsAndLinetypes)
{
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        WzDbMlineStylePtr p = addStyle(fix ? u"Fixed" : u"Found");
        // Name and key are made alike so that the name part of the audit adds no finding to the
        // count.
        implOf(p.get())->m_name = WzString(fix ? u"Fixed" : u"Found");
        p->setStartAngle(5.0 * kPi / 180.0);
        p->setEndAngle(165.0 * kPi / 180.0);  // inside: passes
        WzAuditInfo audit;
        audit.setFixErrors(fix);
        implOf(p.get())->audit(p.get(), &audit);
        // The start angle and the missing elements.
        EXPECT_EQ(audit.errorCount(), 2);
        EXPECT_EQ(audit.fixCount(), fix ? 2 : 0);
        ASSERT_EQ(audit.reportLines().size(), 2u);
        EXPECT_EQ(wztest::narrow(audit.reportLines()[0].value), "Start angle 5");
        EXPECT_EQ(wztest::narrow(audit.reportLines()[0].validation), "Not 10.000000..170.000000 degrees");
        EXPECT_EQ(wztest::narrow(audit.reportLines()[1].value), "Segments amount 0");
        // The fix puts in one element, and the angle below goes to 90 degrees; without fixing both
        // stay as found.
        EXPECT_EQ(p->numElements(), fix ? 1 : 0);
        EXPECT_NEAR(p->startAngle(), fix ? kPi / 2 : 5.0 * kPi / 180.0, 1e-15);
        p->erase();
    }
    // An element whose linetype opens nothing goes back to ByLayer.
    WzDbMlineStylePtr p = addStyle(u"Lost");
    implOf(p.get())->m_name = WzString(u"Lost");
    // A null id opens no linetype. The new style's default angles pass the audit, so the linetype
    // is the one finding.
    p->addElement(0.0, indexColor(1), WzDbObjectId());
    WzAuditInfo audit;
    audit.setFixErrors(true);
    implOf(p.get())->audit(p.get(), &audit);
    EXPECT_EQ(audit.errorCount(), 1);
    double offset = 0.0;
    WzCmColor color;
    WzDbObjectId linetypeId;
    p->getElementAt(0, offset, color, linetypeId);
    EXPECT_EQ(linetypeId, m_pDb->byLayerLinetypeId());
}

TEST_F(MlineStyleTest, NewDrawingsHaveTheStandardStyle)
{
    WzDbObjectPtr pObject = m_pImpl->m_CMLSTYLE.openOrThrow(WzDb::kForRead);
    const WzDbMlineStyle* p = checkedCast<WzDbMlineStyle>(pObject.get()).get();
    EXPECT_EQ(wztest::narrow(p->name()), "Standard");
    ASSERT_EQ(p->numElements(), 2);
    double offset = 0.0;
    WzCmColor color;
    WzDbObjectId linetypeId;
    p->getElementAt(0, offset, color, linetypeId);
    EXPECT_EQ(offset, 0.5);
    EXPECT_TRUE(color.isByLayer());
    EXPECT_EQ(linetypeId, m_pDb->byLayerLinetypeId());
    p->getElementAt(1, offset, color, linetypeId);
    EXPECT_EQ(offset, -0.5);
    EXPECT_NEAR(p->startAngle(), kPi / 2, 1e-15);
}

} // namespace mline_style_test
