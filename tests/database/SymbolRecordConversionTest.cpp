// Names of symbol table records beyond their own table: the names copies
// take, how a taken name is met by each duplicate-name policy and clone
// context, merging a record into a table after its source, and the short
// names of release 14 files with the long name kept for the way back.

#include "SymbolTableFixture.h"

#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbXrecord.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/symboltables/WzDbLayerTableRecordImpl.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"

namespace symbol_record_conversion_test
{
using symbol_table_test::SymbolTableTest;

// Round-trip xrecords and the boundaries a block's save conversion makes.
const WzDbClass::Id kExtraClasses[] = {WzDbClass::AcDbDictionary,   WzDbClass::AcDbXrecord,
                                       WzDbClass::AcDbBlockBegin,   WzDbClass::AcDbBlockEnd,
                                       WzDbClass::AcDbPlaceHolder,  WzDbClass::AcDbDictionaryWithDefault};

// The tests stand in for deep cloning. newCopy makes the copied record, mapping makes an id
// mapping with a chosen context and policy, and append calls appendToOwner and returns the pair as
// that call left it. Most checks compare this pair, the owner of the copy and the entries of the
// table.
class SymbolRecordConversionTest : public SymbolTableTest
{
protected:
    static void SetUpTestSuite()
    {
        SymbolTableTest::SetUpTestSuite();
        // Added on top of the classes the base fixture registers, and taken away again in reverse
        // order before the base fixture tears down.
        for (WzDbClass::Id id : kExtraClasses) wzDbRegisterClass(id);
    }
    static void TearDownTestSuite()
    {
        for (auto it = std::rbegin(kExtraClasses); it != std::rend(kExtraClasses); ++it) wzDbUnregisterClass(*it);
        SymbolTableTest::TearDownTestSuite();
    }
    // A resident UCS record outside every table, open for write: what deep
    // cloning hands to appendToOwner (UCS records keep the base's rules;
    // layers choose their policy by VISRETAIN).
    WzSmartPtr<WzDbSymbolTableRecord> newCopy(const char16_t* name, double originX = 0.0)
    {
        WzSmartPtr<WzDbSymbolTableRecord> p = checkedCast<WzDbSymbolTableRecord>(wzDbCreate_AcDbUCSTableRecord().get());
        implOfRecord(p.get())->assignName(WzString(name));
        // The origin marks the copy. When copy and holder bear the same name, its x value tells
        // which of the two an id opens.
        static_cast<WzDbUCSTableRecordImpl*>(implOfRecord(p.get()))->m_origin[0] = originX;
        // Added without an owner, which makes the database's own object id the owner. The tests
        // compare ownerId() with that value to see that no table took the record.
        m_pDb->addObject(p.get());
        return p;
    }
    // Mostly used as a temporary, so that the table is closed again at the end of the statement
    // and later code can open it in the mode it needs.
    WzSmartPtr<WzDbSymbolTable> ucsTable(int mode = WzDb::kForWrite) { return table(m_pDb->ucsTableId(), mode); }
    WzDbObjectId addUcs(const char16_t* name)
    {
        const WzSmartPtr<WzDbSymbolTableRecord> p = newCopy(name);
        return ucsTable()->add(p.get());
    }
    static double originX(const WzDbObjectId& id)
    {
        const WzDbObjectPtr p = id.openOrThrow();
        return static_cast<WzDbUCSTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()))->m_origin[0];
    }
    static WzDbSymbolTableRecordImpl* implOfRecord(const WzDbObject* p)
    {
        // An unchecked cast: the argument must be a symbol table record, as for any other object
        // the result would be meaningless.
        return static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(p));
    }
    WzDbIdMappingImpl mapping(int context, int policy, const WzDbObjectId& xrefBlock = WzDbObjectId())
    {
        // Source and copy share one database in these tests, so the copied names meet the names of
        // their own sources.
        WzDbIdMappingImpl m;
        m.setSourceDatabase(m_pDb.get());
        m.setCloneContext(context);
        m.setDuplicateRecordMode(policy);
        m.setXrefBlockId(xrefBlock);
        return m;
    }
    // Appends the copy to the layer table under a pair whose key is source.
    WzDbIdPair append(WzDbSymbolTableRecord* pCopy, const WzDbObjectId& source, WzDbIdMapping& m,
                      const WzSmartPtr<WzDbSymbolTable>& pTable)
    {
        WzDbIdPair pair;
        pair.m_key = source;
        pair.m_value = pCopy->objectId();
        // Starts as true, so a false after the call shows that appendToOwner gave up the copy and
        // mapped the pair onto something else, or onto nothing.
        pair.m_bCloned = true;
        // The pair goes in by reference. Its value and its cloned flag may both come back changed,
        // which is why the helper returns it.
        pCopy->appendToOwner(pair, pTable.get(), m);
        return pair;
    }
    WzDbIdPair appendUcs(WzDbSymbolTableRecord* pCopy, const WzDbObjectId& source, WzDbIdMapping& m)
    {
        return append(pCopy, source, m, ucsTable());
    }
    WzDbObjectId xrefBlock(const char16_t* name) { return blocks()->add(newBlock(name).get()); }
};

TEST_F(SymbolRecordConversionTest, ComposedNamesByContextAndPolicy)
{
    struct Case
    {
        int context, policy;
        const char16_t* current;
        int counter;
        const char16_t* prefix;
        const char16_t* expected;
    };
    // A numbered name is the prefix, the counter between dollar signs, then the name: counter 12
    // with an empty prefix gives "$12$Walls". Stripping works in two steps, so "$3$XR|NAME" first
    // loses "$3$" and then "XR|". The digits may be missing ("$$X"), but the second dollar may not
    // ("$A"). A bar in first place stays, and "A|B|C" is cut at its first bar only.
    const Case cases[] = {
        {4, 3, u"Walls", 0, u"XR", u"XR|Walls"},
        {3, 3, u"Walls", 2, u"XR", u"XR$2$Walls"},
        {1, 4, u"Walls", 0, u"", u"$0$Walls"},
        {1, 4, u"Walls", 12, u"", u"$12$Walls"},
        // Policy 3 outside context 4 numbers too.
        {1, 3, u"Walls", 1, u"XR", u"XR$1$Walls"},
        // Policy 5 strips a leading "$n$" and what precedes the first bar.
        {1, 5, u"$0$NAME", 0, u"", u"NAME"},
        {1, 5, u"XR|NAME", 0, u"", u"NAME"},
        {1, 5, u"$3$XR|NAME", 0, u"", u"NAME"},
        {1, 5, u"XREF$0$NAME", 0, u"", u"XREF$0$NAME"},
        {1, 5, u"$A", 0, u"", u"$A"},
        {1, 5, u"$$X", 0, u"", u"X"},
        {1, 5, u"|X", 0, u"", u"|X"},
        {1, 5, u"A|B|C", 0, u"", u"B|C"},
    };
    for (const Case& c : cases)
    {
        // The record is in no database and no table, so only the composition of the name is tested
        // and not whether the result is free.
        const WzSmartPtr<WzDbSymbolTableRecord> p = WzDbLayerTableRecord::createObject();
        WzDbSymbolTableRecordImpl* pImpl = implOfRecord(p.get());
        pImpl->assignName(WzString(c.current));
        WzString name(c.current);
        EXPECT_TRUE(pImpl->mangleName(c.context, c.policy, name, c.counter, WzString(c.prefix)));
        EXPECT_EQ(wztest::narrow(name), wztest::narrow(WzString(c.expected))) << wztest::narrow(WzString(c.current));
        // mangleName changes both the string passed in and the record's own name, so the two are
        // checked separately.
        EXPECT_EQ(wztest::narrow(p->getName()), wztest::narrow(WzString(c.expected)));
    }
    // Registered applications keep their names.
    const WzSmartPtr<WzDbSymbolTableRecord> pApp =
        checkedCast<WzDbSymbolTableRecord>(wzDbCreate_AcDbRegAppTableRecord().get());
    implOfRecord(pApp.get())->assignName(WzString(u"APP"));
    WzString name(u"APP");
    // Returns false for this kind of record, and the name stays as it was although the policy asks
    // for numbering.
    EXPECT_FALSE(implOfRecord(pApp.get())->mangleName(1, 4, name, 0, WzString()));
    EXPECT_EQ(wztest::narrow(pApp->getName()), "APP");
    // Nor do they become dependent.
    pApp->bindToXrefBlock(addLayer(u"Anything"));
    EXPECT_FALSE(pApp->isXrefDependent());
}

TEST_F(SymbolRecordConversionTest, NumberingPolicyTakesTheFirstFreeSerial)
{
    const WzDbObjectId source = addUcs(u"Walls");
    addUcs(u"$0$WALLS");  // case ignored: $0$ is taken
    WzDbIdMappingImpl m = mapping(WzDbIdMapping::kDcCopy, WzDbIdMapping::kDrcMangleName);
    const WzSmartPtr<WzDbSymbolTableRecord> pFirst = newCopy(u"Walls");
    // Serial 0 meets "$0$WALLS", so the copy gets 1. The second copy finds 0 and 1 taken and gets
    // 2.
    const WzDbIdPair first = appendUcs(pFirst.get(), source, m);
    EXPECT_EQ(nameOf(first.m_value), "$1$Walls");
    EXPECT_EQ(ucsTable(WzDb::kForRead)->getAt(WzString(u"$1$walls")), pFirst->objectId());
    EXPECT_EQ(pFirst->ownerId(), m_pDb->ucsTableId());
    const WzSmartPtr<WzDbSymbolTableRecord> pSecond = newCopy(u"Walls");
    appendUcs(pSecond.get(), source, m);
    EXPECT_EQ(nameOf(pSecond->objectId()), "$2$Walls");
    // The copy itself went into the table, so the pair still counts as cloned.
    EXPECT_TRUE(first.m_bCloned);
}

TEST_F(SymbolRecordConversionTest, TakenNamesByPolicy)
{
    // Ignore maps the pair onto the holder and leaves the copy outside the
    // table; replace lets the copy take the holder's id and place.
    for (const int policy : {int(WzDbIdMapping::kDrcIgnore), int(WzDbIdMapping::kDrcReplace)})
    {
        SCOPED_TRACE(policy);
        // Both rounds use the same database, so each needs a name of its own.
        const std::u16string name = policy == WzDbIdMapping::kDrcIgnore ? u"Ignored" : u"Replaced";
        const WzDbObjectId holder = addUcs(name.c_str());
        // Neither policy may add an entry: one leaves the copy outside and the other reuses the
        // holder's place. The count after the call must equal this one.
        const std::uint32_t entries = ucsTable(WzDb::kForRead)->entryCount();
        WzDbIdMappingImpl m = mapping(WzDbIdMapping::kDcCopy, policy);
        // The copy's name differs from the holder's in case only.
        std::u16string upper = name;
        for (char16_t& ch : upper)
            if (ch >= u'a' && ch <= u'z') ch = char16_t(ch - u'a' + u'A');
        // Origin 7.0 against the holder's 0.0 shows later whose data the table entry opens.
        WzSmartPtr<WzDbSymbolTableRecord> pCopy = newCopy(upper.c_str(), 7.0);
        const WzDbObjectId copyId = pCopy->objectId();
        const WzDbIdPair pair = appendUcs(pCopy.get(), holder, m);
        EXPECT_EQ(pair.m_value, holder);
        WzDbIdPair recorded;
        // A lookup needs only the key set; it fills in the rest of the pair. The mapping must hold
        // the same result as the pair that was returned.
        recorded.m_key = holder;
        ASSERT_TRUE(m.lookup(recorded));
        EXPECT_EQ(recorded.m_value, holder);
        EXPECT_EQ(ucsTable(WzDb::kForRead)->entryCount(), entries);
        if (policy == WzDbIdMapping::kDrcIgnore)
        {
            EXPECT_FALSE(pair.m_bCloned);
            EXPECT_EQ(pCopy->objectId(), copyId);
            // The owner is still the database, so the ignored copy stays resident but belongs to
            // no table.
            EXPECT_EQ(pCopy->ownerId(), m_pDb->objectId());
            EXPECT_EQ(originX(holder), 0.0);
        }
        else
        {
            EXPECT_TRUE(pair.m_bCloned);
            // The copy now answers to the holder's id. Ids stored elsewhere that pointed to the
            // holder therefore open the copy without being translated.
            EXPECT_EQ(pCopy->objectId(), holder);
            // Closes the copy, since originX opens the same id again on the next lines.
            pCopy = nullptr;
            // The table's entry now opens the copy (its origin).
            EXPECT_EQ(originX(ucsTable(WzDb::kForRead)->getAt(WzString(name.c_str()))), 7.0);
            EXPECT_EQ(ucsTable(WzDb::kForRead)->getAt(WzString(upper.c_str())), holder);
        }
    }
}

TEST_F(SymbolRecordConversionTest, UnmangleAndPlainAppends)
{
    const WzDbObjectId source = addUcs(u"Source");
    WzDbIdMappingImpl unmangle = mapping(WzDbIdMapping::kDcCopy, WzDbIdMapping::kDrcUnmangleName);
    // Loses "$4$" and then "XR|". The table holds no "Walls" yet, so the stripped name is taken
    // without a clash.
    const WzSmartPtr<WzDbSymbolTableRecord> pStripped = newCopy(u"$4$XR|Walls");
    appendUcs(pStripped.get(), source, unmangle);
    EXPECT_EQ(nameOf(pStripped->objectId()), "Walls");
    EXPECT_EQ(pStripped->ownerId(), m_pDb->ucsTableId());
    // Context 9 with an external reference appends under the name as it is.
    const WzDbObjectId xr = xrefBlock(u"XR");
    WzDbIdMappingImpl insert = mapping(WzDbIdMapping::kDcXrefInsert, WzDbIdMapping::kDrcMangleName, xr);
    const WzSmartPtr<WzDbSymbolTableRecord> pPlain = newCopy(u"Doors");
    appendUcs(pPlain.get(), source, insert);
    EXPECT_EQ(nameOf(pPlain->objectId()), "Doors");
    // Other contexts with an external reference append nothing.
    WzDbIdMappingImpl other = mapping(WzDbIdMapping::kDcWblock, WzDbIdMapping::kDrcMangleName, xr);
    const WzSmartPtr<WzDbSymbolTableRecord> pLeft = newCopy(u"Left");
    appendUcs(pLeft.get(), source, other);
    // Had the record been appended under its own name, this lookup would find it.
    EXPECT_TRUE(ucsTable(WzDb::kForRead)->getAt(WzString(u"Left")).isNull());
}

TEST_F(SymbolRecordConversionTest, ExternalReferenceBindAndAttachNames)
{
    const WzDbObjectId source = addUcs(u"Walls");
    const WzDbObjectId xr = xrefBlock(u"XR");
    // Occupies serial 0, so that the bound name has to go on to "XR$1$Walls".
    addUcs(u"XR$0$Walls");
    // Binding: the first free "XR$n$NAME".
    WzDbIdMappingImpl bind = mapping(WzDbIdMapping::kDcBlock, WzDbIdMapping::kDrcXrefMangleName, xr);
    const WzSmartPtr<WzDbSymbolTableRecord> pBound = newCopy(u"Walls");
    appendUcs(pBound.get(), source, bind);
    EXPECT_EQ(nameOf(pBound->objectId()), "XR$1$Walls");
    // A bound record becomes a part of this drawing, so it must not be marked as dependent on the
    // block.
    EXPECT_FALSE(pBound->isXrefDependent());

    // Attaching: "XR|NAME", dependent on the block and resolved.
    WzDbIdMappingImpl attach = mapping(WzDbIdMapping::kDcXrefBind, WzDbIdMapping::kDrcIgnore, xr);
    WzSmartPtr<WzDbSymbolTableRecord> pAttached = newCopy(u"Walls");
    const WzDbIdPair pair = appendUcs(pAttached.get(), source, attach);
    // "XR|Walls" was still free, so the copy goes in itself and the pair keeps pointing to it.
    EXPECT_EQ(pair.m_value, pAttached->objectId());
    EXPECT_EQ(nameOf(pAttached->objectId()), "XR|Walls");
    EXPECT_TRUE(pAttached->isXrefDependent());
    EXPECT_TRUE(pAttached->isDependencyResolved());
    EXPECT_EQ(pAttached->xrefBlockId(), xr);

    // Attached again: the holder of "XR|Walls" is the one marked.
    implOfRecord(pAttached.get())->setFlags(implOfRecord(pAttached.get())->flags() & ~0x20);
    // The holder must be closed here, because the second attach has to open it to set the mark.
    pAttached = nullptr;
    const WzSmartPtr<WzDbSymbolTableRecord> pAgain = newCopy(u"Walls");
    const WzDbIdPair again = appendUcs(pAgain.get(), source, attach);
    EXPECT_EQ(again.m_value, pair.m_value);
    EXPECT_FALSE(again.m_bCloned);
    EXPECT_TRUE(checkedCast<WzDbSymbolTableRecord>(pair.m_value.openOrThrow().get())->isDependencyResolved());
}

TEST_F(SymbolRecordConversionTest, KindsThatKeepTheirNamesMapOntoTheHolder)
{
    const WzSmartPtr<WzDbSymbolTable> pApps = table(m_pDb->regAppTableId());
    // The counterpart of newCopy for registered applications: resident in the database, but not
    // yet in the table.
    auto newApp = [&](const char16_t* name) {
        WzSmartPtr<WzDbSymbolTableRecord> p =
            checkedCast<WzDbSymbolTableRecord>(wzDbCreate_AcDbRegAppTableRecord().get());
        implOfRecord(p.get())->assignName(WzString(name));
        m_pDb->addObject(p.get());
        return p;
    };
    WzSmartPtr<WzDbSymbolTableRecord> pHolder = newApp(u"APP");
    const WzDbObjectId holder = pApps->add(pHolder.get());
    // Closed so that appending the copy can get at the record that holds the name.
    pHolder = nullptr;
    WzDbIdMappingImpl m = mapping(WzDbIdMapping::kDcCopy, WzDbIdMapping::kDrcMangleName);
    const WzSmartPtr<WzDbSymbolTableRecord> pCopy = newApp(u"APP");
    const WzDbIdPair pair = append(pCopy.get(), holder, m, pApps);
    // The policy asks for numbering, but this kind never changes its name. With "APP" taken, the
    // pair can only go to the holder, and the copy stays with the database as its owner.
    EXPECT_EQ(pair.m_value, holder);
    EXPECT_FALSE(pair.m_bCloned);
    EXPECT_EQ(pCopy->ownerId(), m_pDb->objectId());
    // A free name is simply taken.
    const WzSmartPtr<WzDbSymbolTableRecord> pOther = newApp(u"OTHER");
    append(pOther.get(), holder, m, pApps);
    EXPECT_EQ(pApps->getAt(WzString(u"OTHER")), pOther->objectId());
}

TEST_F(SymbolRecordConversionTest, RefusedClassesAndEmptyNames)
{
    const WzDbObjectId source = addUcs(u"Source");
    // A layer copy offered to the UCS table maps to nothing.
    WzDbIdMappingImpl m = mapping(WzDbIdMapping::kDcCopy, WzDbIdMapping::kDrcMangleName);
    const WzDbLayerTableRecordPtr pLayer = WzDbLayerTableRecord::createObject();
    implOfRecord(pLayer.get())->assignName(WzString(u"View"));
    m_pDb->addObject(pLayer.get());
    const std::uint32_t entries = ucsTable(WzDb::kForRead)->entryCount();
    const WzDbIdPair refused = appendUcs(pLayer.get(), source, m);
    // A null value means that references to the source have no target after translation. The layer
    // stays outside the table and the entry count does not move.
    EXPECT_TRUE(refused.m_value.isNull());
    EXPECT_FALSE(refused.m_bCloned);
    EXPECT_EQ(pLayer->ownerId(), m_pDb->objectId());
    EXPECT_EQ(ucsTable(WzDb::kForRead)->entryCount(), entries);

    // An empty name becomes the generated name of the copy's handle, or of
    // the source's with "_XREF" when attaching.
    WzDbIdMappingImpl plain = mapping(WzDbIdMapping::kDcCopy, WzDbIdMapping::kDrcIgnore);
    // The empty name is replaced before the table is searched, so the copy gets an entry of its
    // own. A copy with handle 2F would be called "$HV_AUDIT_GENERATED_(2F)", parentheses included.
    const WzSmartPtr<WzDbSymbolTableRecord> pEmpty = newCopy(u"");
    appendUcs(pEmpty.get(), source, plain);
    EXPECT_EQ(nameOf(pEmpty->objectId()),
              "$HV_AUDIT_GENERATED_" + wztest::narrow(WzDbObjectId::handleText(pEmpty->objectId())));
    EXPECT_EQ(pEmpty->ownerId(), m_pDb->ucsTableId());
    // No external reference block is given here: the context alone is enough to choose the
    // source's handle and the "_XREF" ending.
    WzDbIdMappingImpl attachContext = mapping(WzDbIdMapping::kDcXrefBind, WzDbIdMapping::kDrcIgnore);
    const WzSmartPtr<WzDbSymbolTableRecord> pEmptyXref = newCopy(u"");
    appendUcs(pEmptyXref.get(), source, attachContext);
    EXPECT_EQ(nameOf(pEmptyXref->objectId()),
              "$HV_AUDIT_GENERATED_" + wztest::narrow(WzDbObjectId::handleText(source)) + "_XREF");
}

TEST_F(SymbolRecordConversionTest, MergeNamesTheRecordAfterItsSource)
{
    const WzDbObjectId xr = xrefBlock(u"XR");
    const WzDbObjectId walls = addUcs(u"Walls");
    const WzDbObjectId doors = addUcs(u"Doors");
    // Takes serial 0, so the numbering policy has to arrive at "XR$1$Walls".
    addUcs(u"XR$0$Walls");
    struct Case
    {
        int policy;
        WzDbObjectId source;
        std::string expectedName;
        bool mapped;  // onto the holder of the source's name
    };
    // In the second row the expected name serves only as the trace text. A mapped record keeps the
    // name it had.
    const Case cases[] = {
        {WzDbIdMapping::kDrcXrefMangleName, walls, "XR$1$Walls", false},
        {WzDbIdMapping::kDrcIgnore, walls, "Merged", true},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expectedName);
        const std::u16string own = u"Merged" + std::u16string(1, char16_t(u'0' + n++));
        // Unlike the copies in the other tests, this record is already an entry of the table when
        // the merge starts.
        const WzDbObjectId merged = addUcs(own.c_str());
        WzDbIdMappingImpl m = mapping(WzDbIdMapping::kDcSymTableMerge, c.policy, xr);
        WzDbIdMappingImpl result;
        WzDbIdPair pair;
        pair.m_key = c.source;
        pair.m_value = merged;
        const WzDbObjectPtr pRecord = merged.openOrThrow(WzDb::kForWrite);
        // Reads context and policy from the first mapping and writes the outcome to the second, so
        // the lookup below goes to result.
        implOfRecord(pRecord.get())->mergeIntoTable(pRecord.get(), pair, m, result);
        WzDbIdPair recorded;
        recorded.m_key = c.source;
        ASSERT_TRUE(result.lookup(recorded));
        if (c.mapped)
        {
            EXPECT_EQ(wztest::narrow(symbolRecordName(merged)), wztest::narrow(WzString(own.c_str())));
            EXPECT_EQ(pair.m_value, c.source);
            EXPECT_EQ(recorded.m_value, c.source);
            EXPECT_FALSE(recorded.m_bCloned);
            // "Walls" belongs to the source, so the merged record gives way: it leaves the table,
            // its owner becomes the database, and the pair points to the source.
            EXPECT_EQ(pRecord->ownerId(), m_pDb->objectId());
        }
        else
        {
            EXPECT_EQ(nameOf(merged), c.expectedName);
            EXPECT_EQ(recorded.m_value, merged);
            EXPECT_TRUE(recorded.m_bCloned);
            // The record already sits in its final table, so the recorded pair says that its owner
            // needs no further translation.
            EXPECT_TRUE(recorded.m_bOwnerXlated);
        }
    }
    // A free source name is taken as it is.
    const WzDbObjectId renamed = addUcs(u"Renamed");
    WzDbObjectId fresh;
    {
        const WzSmartPtr<WzDbSymbolTableRecord> pFresh = newCopy(u"Fresh");
        // Resident in the database but in no table, so "Fresh" is a name the table does not know
        // and the merge can give it away. The scope closes the record before the merge reads it.
        fresh = pFresh->objectId();
    }
    WzDbIdMappingImpl m = mapping(WzDbIdMapping::kDcSymTableMerge, WzDbIdMapping::kDrcIgnore);
    WzDbIdMappingImpl result;
    WzDbIdPair pair;
    pair.m_key = fresh;
    WzDbObjectPtr pRecord = renamed.openOrThrow(WzDb::kForWrite);
    implOfRecord(pRecord.get())->mergeIntoTable(pRecord.get(), pair, m, result);
    // Closed before the table is asked, so that the checks see the finished rename.
    pRecord = nullptr;
    EXPECT_EQ(nameOf(renamed), "Fresh");
    // The entry has to follow the rename: the same id is now found under the new name, in any
    // case, and the neighbouring entry "Doors" is undisturbed.
    EXPECT_EQ(ucsTable(WzDb::kForRead)->getAt(WzString(u"FRESH")), renamed);
    EXPECT_EQ(nameOf(doors), "Doors");
    // A source that is no record is refused.
    pair.m_key = m_pDb->layerTableId();
    const WzDbObjectPtr pAgain = renamed.openOrThrow(WzDb::kForWrite);
    EXPECT_EQ(codeOf([&] { implOfRecord(pAgain.get())->mergeIntoTable(pAgain.get(), pair, m, result); }),
              eNotThatKindOfClass);
}

// --- release 14 names ------------------------------------------------------------

// The items of the record's round-trip xrecord as "code:text" (strings only).
std::vector<std::string> roundTripItems(WzDbObject* pRecord)
{
    std::vector<std::string> items;
    // The false keeps this call from creating an xrecord, so reading leaves the object as it is. A
    // record without one gives an empty list.
    const WzDbXrecordPtr pXrec = getOrCreateXrecord(pRecord, WzString(u"ACAD_XREC_ROUNDTRIP"), false, 1);
    if (!pXrec) return items;
    for (WzResBufPtr p = pXrec->dataChain(); p; p = p->next())
    {
        const int code = p->typeCode();
        // The text is read for these three codes only. An item of another code appears with
        // nothing after the colon, for example "70:".
        const bool text = code == 1 || code == 2 || code == 102;
        items.push_back(std::to_string(code) + ":" + (text ? wztest::narrow(p->stringValue()) : std::string()));
    }
    return items;
}

TEST_F(SymbolRecordConversionTest, Release14NamesAreShortenedAndKept)
{
    const std::u16string longName = u"abcdefghijklmnopqrstuvwxyz0123456789ab";  // 38
    struct Case
    {
        std::u16string name;
        int format, version;
        std::string expected;
        bool kept;  // the long name under "EXTNAMES"
    };
    // The short form replaces spaces and signs such as "." and "#" with underscores, turns letters
    // into capitals and stops at 26 characters: the 38 of longName end after the Z. "PLAIN"
    // already fits and therefore leaves no note. Version 23 takes long names, so nothing changes
    // there.
    const Case cases[] = {
        {longName, 0, 21, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", true},
        {u"Layer one", 0, 21, "LAYER_ONE", true},
        {u"a.b#c", 0, 19, "A_B_C", true},
        {u"PLAIN", 0, 21, "PLAIN", false},
        {longName, 0, 23, wztest::narrow(WzString(longName.c_str())), false},
        // DXF forms and release 12 DWG keep no long name.
        {longName, 1, 21, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", false},
        {longName, 0, 16, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wztest::narrow(WzString(c.name.c_str())) + " " + std::to_string(c.version));
        const WzDbObjectId id = addUcs(c.name.c_str());
        {
            const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
            implOfRecord(p.get())->decomposeForSave(p.get(), c.format, c.version);
            EXPECT_EQ(nameOf(id), c.expected);
            // The entry is a marker, the short name under code 1 and the long name under code 2.
            // The short name is stored too, so that a later load can tell whether the record was
            // renamed in between.
            const std::vector<std::string> expectedItems =
                c.kept ? std::vector<std::string>{"102:EXTNAMES", "1:" + c.expected,
                                                  "2:" + wztest::narrow(WzString(c.name.c_str()))}
                       : std::vector<std::string>{};
            EXPECT_EQ(roundTripItems(p.get()), expectedItems);
            // The table finds the record under its new name.
            EXPECT_EQ(ucsTable(WzDb::kForRead)->getAt(WzString(c.expected.c_str())), id);
            // Frees the name for the next row, as several rows use the same long name.
            p->erase(true);
        }
    }
}

TEST_F(SymbolRecordConversionTest, Release14NamesAvoidTakenOnesWithBase36Suffixes)
{
    const std::u16string longName = u"abcdefghijklmnopqrstuvwxyz0123456789ab";
    const std::u16string shortName = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The first 25 letters, A to Y. A one-digit suffix takes the place of the 26th character, so
    // the result never grows past 26.
    const std::u16string stem = shortName.substr(0, 25);
    addUcs(shortName.c_str());
    const WzDbObjectId first = addUcs(longName.c_str());
    {
        const WzDbObjectPtr p = first.openOrThrow(WzDb::kForWrite);
        implOfRecord(p.get())->decomposeForSave(p.get(), 0, 21);
    }
    EXPECT_EQ(nameOf(first), wztest::narrow(WzString((stem + u"0").c_str())));
    // With every one-digit suffix taken (the stem with Z is the short name
    // itself) the counter grows to two digits.
    const char16_t digits[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Takes the suffixes 1 to Y. 0 already went to the first record and Z would spell the short
    // name itself, so all 36 are used up.
    for (int i = 1; i < 35; ++i) addUcs((stem + digits[i]).c_str());
    // The added x makes a different long name that still shortens to the same 26 letters.
    const WzDbObjectId second = addUcs((longName + u"x").c_str());
    {
        const WzDbObjectPtr p = second.openOrThrow(WzDb::kForWrite);
        implOfRecord(p.get())->decomposeForSave(p.get(), 0, 21);
    }
    // Two digits push out two letters: 24 letters and "00" are again 26 characters.
    EXPECT_EQ(nameOf(second), wztest::narrow(WzString((shortName.substr(0, 24) + u"00").c_str())));
    // A short name takes its suffix after the name.
    addUcs(u"SH_RT");
    // Shortens to "SH_RT", which is taken. There is room to spare, so the 0 is added and no letter
    // is lost.
    const WzDbObjectId third = addUcs(u"sh.rt");
    {
        const WzDbObjectPtr p = third.openOrThrow(WzDb::kForWrite);
        implOfRecord(p.get())->decomposeForSave(p.get(), 0, 21);
    }
    EXPECT_EQ(nameOf(third), "SH_RT0");
}

TEST_F(SymbolRecordConversionTest, Release14DependentNamesKeepTheirXrefPrefix)
{
    const WzDbObjectId xr = xrefBlock(u"XREFNAME");
    const std::u16string rest = u"the part after the bar with spaces in it";  // 40
    // Adds the record first and then makes it depend on the block. The write access ends on
    // return, so the caller can open the id itself.
    auto dependent = [&](const std::u16string& name, const WzDbObjectId& block) {
        const WzDbObjectId id = addUcs(name.c_str());
        const WzSmartPtr<WzDbSymbolTableRecord> p = checkedCast<WzDbSymbolTableRecord>(id.openOrThrow(WzDb::kForWrite).get());
        p->bindToXrefBlock(block);
        return id;
    };
    const WzDbObjectId a = dependent(u"XREFNAME|" + rest, xr);
    {
        const WzDbObjectPtr p = a.openOrThrow(WzDb::kForWrite);
        implOfRecord(p.get())->decomposeForSave(p.get(), 0, 21);
    }
    EXPECT_EQ(nameOf(a), "XREFNAME|THE_PART_AFTER_THE_BAR");
    // "XREFNAME|" has 9 characters, which leaves 22 of the 31 for the rest: exactly
    // "THE_PART_AFTER_THE_BAR".
    EXPECT_EQ(nameOf(a).size(), 31u);

    // Marked for long dependent names, the block lends 4 characters; a
    // block that does not open leaves the name's first 4.
    WzDbObjectIdArray flagged;
    const WzDbObjectId b = dependent(u"XREFNAME|" + rest + u"2", xr);
    implOfRecord(b.openOrThrow().get())->flagLongDependentNames(flagged);
    // The second call for the same block must not add it again, so the array holds one id
    // afterwards.
    implOfRecord(b.openOrThrow().get())->flagLongDependentNames(flagged);
    ASSERT_EQ(flagged.length(), 1u);
    EXPECT_EQ(flagged[0], xr);
    {
        const WzDbObjectPtr p = b.openOrThrow(WzDb::kForWrite);
        implOfRecord(p.get())->decomposeForSave(p.get(), 0, 21);
    }
    // With the prefix down to 4 characters and the bar, 26 of the 31 are left for the rest, which
    // now reaches into "WITH".
    EXPECT_EQ(nameOf(b), "XREF|THE_PART_AFTER_THE_BAR_WIT");
    // The mark sits on the block's stub and would outlast this step, so it is removed before the
    // next case.
    xr.stub()->clearFlags(WzDbSymbolTableRecordImpl::kStubLongDependentNames);
    // The record is bound to a layer, which cannot be opened as a block. The prefix then comes
    // from the name itself: "LONGPREFIX" gives "LONG".
    const WzDbObjectId c = dependent(u"LONGPREFIX|" + rest, addLayer(u"NotABlock"));
    {
        const WzDbObjectPtr p = c.openOrThrow(WzDb::kForWrite);
        implOfRecord(p.get())->decomposeForSave(p.get(), 0, 21);
    }
    EXPECT_EQ(nameOf(c), "LONG|THE_PART_AFTER_THE_BAR_WIT");
    // Short or independent names are not flagged.
    WzDbObjectIdArray none;
    // The name contains a bar, but the record was never bound to a block, and at 14 characters it
    // is short as well.
    implOfRecord(addUcs(u"XREFNAME|short").openOrThrow().get())->flagLongDependentNames(none);
    EXPECT_EQ(none.length(), 0u);
}

TEST_F(SymbolRecordConversionTest, Release14LongNamesComeBackOnLoad)
{
    const std::u16string longName = u"A layer name longer than the old rules allowed";
    const WzDbObjectId id = addUcs(longName.c_str());
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        implOfRecord(p.get())->decomposeForSave(p.get(), 0, 21);
        EXPECT_EQ(nameOf(id), "A_LAYER_NAME_LONGER_THAN_T");
        implOfRecord(p.get())->restoreAfterLoad(p.get(), 0, 21);
        EXPECT_EQ(nameOf(id), wztest::narrow(WzString(longName.c_str())));
        EXPECT_TRUE(roundTripItems(p.get()).empty());
        // The entry was the only content, so the xrecord goes and the emptied extension dictionary
        // goes with it. No dictionary or an erased one are both accepted.
        EXPECT_TRUE(p->extensionDictionary().isNull() || p->extensionDictionary().isErased());
    }
    EXPECT_EQ(ucsTable(WzDb::kForRead)->getAt(WzString(longName.c_str())), id);

    // Entries of the xrecord around the pair stay; a short name that no
    // longer matches leaves the name; a malformed entry goes with what follows.
    struct Case
    {
        std::vector<std::pair<int, std::u16string>> chain;
        std::string name;
        std::vector<std::string> left;
    };
    // In the first row the marker, the short name and the long name are cut out and the items on
    // either side are joined. In the second, "STALE" is not the present name, so the record keeps
    // "CURRENT" but the entry is still removed. In the third a 70 stands where the long name
    // belongs, so everything from the marker on is dropped, "MORE" included. The last has no long
    // name at all.
    const Case cases[] = {
        {{{102, u"OTHER"}, {1, u"x"}, {102, u"EXTNAMES"}, {1, u"CURRENT"}, {2, u"Long one"}, {102, u"MORE"}},
         "Long one",
         {"102:OTHER", "1:x", "102:MORE"}},
        {{{102, u"EXTNAMES"}, {1, u"STALE"}, {2, u"Long one"}}, "CURRENT", {}},
        {{{102, u"OTHER"}, {102, u"EXTNAMES"}, {1, u"CURRENT"}, {70, u""}, {102, u"MORE"}},
         "CURRENT",
         {"102:OTHER"}},
        {{{102, u"EXTNAMES"}, {1, u"CURRENT"}}, "CURRENT", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzDbObjectId record = addUcs(u"CURRENT");
        const WzDbObjectPtr p = record.openOrThrow(WzDb::kForWrite);
        WzDbXrecordPtr pXrec = getOrCreateXrecord(p.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1);
        WzResBufPtr head, tail;
        for (const auto& [code, text] : c.chain)
        {
            // Code 70 holds a number and needs another kind of buffer. The text of that row is not
            // used.
            const WzResBufPtr item = code == 70 ? WzResBuf::newInt16Buffer(70, 5)
                                                : WzResBuf::newStringBuffer(code, WzString(text.c_str()));
            // head keeps the first buffer alive and each buffer is linked to the one before it, so
            // tail is needed only while the chain is built.
            if (tail)
                tail->setNextBuffer(item.get());
            else
                head = item;
            tail = item;
        }
        pXrec->setDataChain(head.get());
        // Lets go of the xrecord, which restoreAfterLoad has to open and change.
        pXrec = nullptr;
        implOfRecord(p.get())->restoreAfterLoad(p.get(), 0, 21);
        EXPECT_EQ(nameOf(record), c.name);
        EXPECT_EQ(roundTripItems(p.get()), c.left);
        // Each row adds a record named "CURRENT", so the last one has to go first.
        p->erase(true);
    }
}

// A long name that another live record of the table bears by now (in any
// case) stays with that record: the short name is kept, the entry still goes,
// and the table keeps one live record per name.
TEST_F(SymbolRecordConversionTest, Release14LongNameHeldByAnotherRecordStaysWithIt)
{
    // Differs from the stored "Long one" in case only, which is enough to make the name count as
    // taken.
    const WzDbObjectId holder = addUcs(u"LONG ONE");
    const WzDbObjectId record = addUcs(u"CURRENT");
    {
        const WzDbObjectPtr p = record.openOrThrow(WzDb::kForWrite);
        WzDbXrecordPtr pXrec = getOrCreateXrecord(p.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1);
        const WzResBufPtr head = WzResBuf::newStringBuffer(102, WzString(u"EXTNAMES"));
        const WzResBufPtr shortName = WzResBuf::newStringBuffer(1, WzString(u"CURRENT"));
        const WzResBufPtr longName = WzResBuf::newStringBuffer(2, WzString(u"Long one"));
        head->setNextBuffer(shortName.get());
        shortName->setNextBuffer(longName.get());
        pXrec->setDataChain(head.get());
        pXrec = nullptr;
        implOfRecord(p.get())->restoreAfterLoad(p.get(), 0, 21);
        // The entry is used up although the long name was not given back, so a second load would
        // not try again.
        EXPECT_TRUE(roundTripItems(p.get()).empty());
    }
    EXPECT_EQ(nameOf(record), "CURRENT");
    EXPECT_EQ(ucsTable(WzDb::kForRead)->getAt(WzString(u"long one")), holder);
    EXPECT_EQ(ucsTable(WzDb::kForRead)->getAt(WzString(u"current")), record);
}

TEST_F(SymbolRecordConversionTest, TablesConvertEveryLiveRecord)
{
    const WzDbObjectId a = addLayer(u"first long layer name of the table");
    const WzDbObjectId b = addLayer(u"second");
    const WzDbObjectId gone = addLayer(u"erased one");
    // Erased before the conversion, so the table's pass meets an entry it has to step over.
    gone.openOrThrow(WzDb::kForWrite)->erase(true);
    {
        // The table stays open while its records are converted, and the scope closes it before the
        // names are read.
        const WzSmartPtr<WzDbSymbolTable> pTable = layers();
        implOf(pTable.get())->decomposeForSave(pTable.get(), 0, 21);
    }
    EXPECT_EQ(nameOf(a), "FIRST_LONG_LAYER_NAME_OF_T");
    // Only the case changes here, yet that counts as a change: the old spelling is kept and comes
    // back on load as "second".
    EXPECT_EQ(nameOf(b), "SECOND");
    {
        // As after a file read: the records are not converted yet.
        for (const WzDbObjectId& id : {a, b}) id.stub()->clearFlags(WzDbStub::kConverted);
        const WzSmartPtr<WzDbSymbolTable> pTable = layers();
        implOf(pTable.get())->restoreAfterLoad(pTable.get(), 0, 21);
    }
    EXPECT_EQ(nameOf(a), "first long layer name of the table");
    EXPECT_EQ(nameOf(b), "second");

    // Release 12 DXF names the spaces with a dollar sign; a block already
    // so named goes.
    const WzDbObjectId ms = blocks()->add(newBlock(u"*Model_Space").get());
    const WzDbObjectId ps = blocks()->add(newBlock(u"*Paper_Space").get());
    // Bears the very name the model space is about to get. Unless it goes first, the table would
    // have two live blocks of one name.
    const WzDbObjectId old = blocks()->add(newBlock(u"$MODEL_SPACE").get());
    {
        const WzSmartPtr<WzDbBlockTable> pBlocks = blocks();
        implOf(pBlocks.get())->decomposeForSave(pBlocks.get(), 1, 16);
    }
    EXPECT_TRUE(old.isErased());
    EXPECT_EQ(nameOf(ms), "$MODEL_SPACE");
    EXPECT_EQ(nameOf(ps), "$PAPER_SPACE");
}

// --- linetype upright flags ----------------------------------------------------------

TEST_F(SymbolRecordConversionTest, LinetypeUprightFlagsTravelThroughOlderDxf)
{
    // Makes a linetype with one dash per flag. The lengths 0.5, 1.5 and so on differ, so the
    // dashes are not alike.
    auto withFlags = [&](const char16_t* name, std::initializer_list<std::int16_t> flags) {
        const WzDbObjectId id = addLinetype(name);
        const WzSmartPtr<WzDbLinetypeTableRecord> p = linetype(id);
        p->setDashCount(std::uint32_t(flags.size()));
        std::uint32_t i = 0;
        for (const std::int16_t f : flags)
        {
            WzLinetypeDash dash;
            dash.m_length = 0.5 + i;
            dash.m_flags = f;
            p->setDashAt(i++, dash);
        }
        return id;
    };
    // Opens the linetype anew for each reading, so it shows what the conversion stored and not a
    // copy held by the test.
    auto flagsOf = [&](const WzDbObjectId& id) {
        std::vector<int> flags;
        const WzSmartPtr<WzDbLinetypeTableRecord> p = linetype(id);
        for (std::uint32_t i = 0; i < p->dashCount(); ++i) flags.push_back(p->dashAt(i).m_flags);
        return flags;
    };
    auto convert = [&](const WzDbObjectId& id, bool save, int format, int version) {
        const WzSmartPtr<WzDbLinetypeTableRecord> p = linetype(id);
        if (save)
            implOfRecord(p.get())->decomposeForSave(p.get(), format, version);
        else
            implOfRecord(p.get())->restoreAfterLoad(p.get(), format, version);
    };
    // Reads the saved entry back: a name followed by a binary chunk, whose bytes are put together
    // into 32-bit numbers, lowest byte first. A linetype without an entry gives an empty list.
    auto chunkOf = [&](const WzDbObjectId& id) {
        std::vector<std::int32_t> ints;
        const WzSmartPtr<WzDbLinetypeTableRecord> p = linetype(id);
        const WzDbXrecordPtr pXrec = getOrCreateXrecord(p.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), false, 1);
        if (!pXrec) return ints;
        const WzResBufPtr pName = pXrec->dataChain();
        EXPECT_EQ(wztest::narrow(pName->stringValue()), "ACAD_ROUNDTRIP_2011_LINETYPE");
        const WzArray<std::uint8_t>& bytes = pName->next()->binaryChunkValue();
        for (std::uint32_t i = 0; i + 4 <= bytes.length(); i += 4)
            ints.push_back(std::int32_t(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | std::uint32_t(bytes[i + 3]) << 24));
        return ints;
    };

    // The flag in question is the bit of value 8, so 10 is that bit together with 2. Saving writes
    // the full flags to the chunk and takes the bit off the dash: 10 becomes 2. Loading puts 10
    // back and removes the entry.
    const WzDbObjectId a = withFlags(u"Upright", {0, 10, 2});
    convert(a, true, 1, 29);
    // The first number is the length of the list counting itself: one count and three flags make
    // 4.
    EXPECT_EQ(chunkOf(a), (std::vector<std::int32_t>{4, 0, 10, 2}));
    EXPECT_EQ(flagsOf(a), (std::vector<int>{0, 2, 2}));
    convert(a, false, 1, 29);
    EXPECT_EQ(flagsOf(a), (std::vector<int>{0, 10, 2}));
    EXPECT_TRUE(roundTripItems(linetype(a).get()).empty());

    // DWG targets, 2013 DXF and patterns without the flag keep everything.
    for (const auto& [format, version] : {std::pair{0, 29}, std::pair{1, 31}})
    {
        const WzDbObjectId b = withFlags(format == 0 ? u"Dwg" : u"Dxf2013", {8, 0});
        convert(b, true, format, version);
        EXPECT_EQ(flagsOf(b), (std::vector<int>{8, 0}));
        EXPECT_TRUE(roundTripItems(linetype(b).get()).empty());
    }
    const WzDbObjectId plain = withFlags(u"Plain", {0, 2});
    // An old target, but no dash has the bit of value 8, so there is nothing to keep and no entry
    // is written.
    convert(plain, true, 1, 21);
    EXPECT_TRUE(roundTripItems(linetype(plain).get()).empty());

    // Hostile chunks: longer claims than bytes, negative claims, more flags
    // than dashes, a name without its chunk.
    struct Hostile
    {
        std::vector<std::int32_t> ints;
        bool chunk;
        std::vector<int> flags;
    };
    // The flags read are limited by the stated count, the bytes present and the number of dashes.
    // A count of 100 with one flag sets one dash. A negative count sets none. A count of 6
    // promises five flags, but the three dashes take 9, 10 and 11. In the last row the numbers are
    // unused, since a text follows the name in place of the chunk.
    const Hostile cases[] = {
        {{100, 8}, true, {8, 0, 0}},
        {{-5, 8, 8}, true, {0, 0, 0}},
        {{6, 9, 10, 11, 12, 13}, true, {9, 10, 11}},
        {{}, true, {0, 0, 0}},
        {{4, 8, 8, 8}, false, {0, 0, 0}},
    };
    int n = 0;
    for (const Hostile& h : cases)
    {
        // All rows share one table, so the letter keeps the names apart.
        const std::u16string name = u"Hostile" + std::u16string(1, char16_t(u'A' + n++));
        const WzDbObjectId id = withFlags(name.c_str(), {0, 0, 0});
        {
            const WzSmartPtr<WzDbLinetypeTableRecord> p = linetype(id);
            WzArray<std::uint8_t> bytes;
            // Writes each number lowest byte first, the order in which chunkOf reads. The cast to
            // unsigned makes the shift well defined for -5.
            for (const std::int32_t v : h.ints)
                for (int shift = 0; shift < 32; shift += 8) bytes.append(std::uint8_t((std::uint32_t(v) >> shift) & 0xFF));
            const WzResBufPtr pName = WzResBuf::newStringBuffer(102, WzString(u"ACAD_ROUNDTRIP_2011_LINETYPE"));
            const WzResBufPtr pNext = h.chunk ? WzResBuf::newBuffer(310) : WzResBuf::newStringBuffer(1, WzString(u"x"));
            if (h.chunk) pNext->setBinaryChunkValue(bytes);
            pName->setNextBuffer(pNext.get());
            getOrCreateXrecord(p.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1)->setDataChain(pName.get());
        }
        convert(id, false, 1, 29);
        EXPECT_EQ(flagsOf(id), h.flags) << n;
        // An entry with a chunk is removed even if its content is nonsense. A name without a chunk
        // is left in place.
        EXPECT_EQ(roundTripItems(linetype(id).get()).empty(), h.chunk) << n;
    }
}

TEST_F(SymbolRecordConversionTest, AuditMadeLayerZeroTakesTheDefaultPlotStyleName)
{
    // The dictionary of plot style names belongs inside the named objects dictionary, so the
    // database gets one before the audit.
    m_pDb->impl()->m_namedObjectsDictId = m_pDb->addObject(WzDbDictionary::createObject().get());
    WzDbAuditInfo audit;
    // Fixing has to be switched on, or the audit would only report the missing layer and not make
    // it.
    audit.setFixErrors(true);
    layers()->audit(&audit);
    const WzDbObjectId zero = layers(WzDb::kForRead)->getAt(WzString(u"0"));
    ASSERT_FALSE(zero.isNull());
    // The plot style names were made, with "Normal" as their default entry,
    // and the layer holds that entry itself.
    const WzDbObjectPtr pNames = m_pDb->plotStyleNameDictionaryId(false).openOrThrow();
    const WzDbObjectId normal = checkedCast<WzDbDictionaryWithDefault>(pNames.get())->defaultId();
    ASSERT_FALSE(normal.isNull());
    EXPECT_EQ(checkedCast<WzDbDictionary>(pNames.get())->getAt(WzString(u"Normal")), normal);
    const WzDbObjectPtr pZero = zero.openOrThrow();
    // The layer must hold the id of the "Normal" entry itself, so the comparison is made on the
    // stored member and not on a name.
    EXPECT_EQ(static_cast<WzDbLayerTableRecordImpl*>(WzDbObjectImpl::getImpl(pZero.get()))->m_plotStyleNameId, normal);
}

TEST_F(SymbolRecordConversionTest, RecordsWriteNoExtendedDataToRelease12Dxf)
{
    {
        const WzSmartPtr<WzDbSymbolTableRecord> pApp =
            checkedCast<WzDbSymbolTableRecord>(wzDbCreate_AcDbRegAppTableRecord().get());
        pApp->setName(WzString(u"APP"));
        // Extended data is grouped under a registered application, so "APP" has to be in the table
        // before any record refers to it.
        table(m_pDb->regAppTableId())->add(pApp.get());
    }
    for (const int version : {16, 17, 21})
    {
        // A file write takes each record once: one record per version.
        const std::u16string name = u"Front" + std::u16string(1, char16_t(u'A' + version - 16));
        const WzDbObjectId id = addUcs(name.c_str());
        {
            // The scope ends the write access, so the record can be opened for reading when it is
            // written out.
            const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
            // Extended data opens with the application name under code 1001, and the string under
            // 1000 belongs to it.
            const WzResBufPtr pChain = WzResBuf::newStringBuffer(1001, WzString(u"APP"));
            pChain->setNextBuffer(WzResBuf::newStringBuffer(1000, WzString(u"kept")).get());
            p->setXData(pChain.get());
        }
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(version);
        id.openOrThrow()->writeDxf(&f);
        bool xdata = false;
        // Looking for code 1001 is enough, as every block of extended data begins with it.
        for (std::uint32_t i = 0; i < f.groups().length(); ++i) xdata = xdata || f.groups()[i]->typeCode() == 1001;
        // Version 16 must come out without the data; 17, the next one up, and 21 must still have
        // it.
        EXPECT_EQ(xdata, version > 16) << version;
    }
}
} // namespace symbol_record_conversion_test
