// Symbol tables: name rules, lookups, adding and renaming, entry forms,
// iterators, the block table's spaces and numbering, filing round trips and
// audits.

#include "SymbolTableFixture.h"

namespace symbol_table_test
{

// --- names ------------------------------------------------------------------------------

TEST_F(SymbolTableTest, NameValidityRules)
{
    // One row of the name table: a name, and whether setName must take it.
    struct Case
    {
        std::u16string name;
        bool valid;
    };
    // Rows come in contrasting groups: a blank or a bar passes inside a name, as in "A B" and
    // "X|Y", but not at either end. The last two rows are neighbours, U+2070 accepted and U+2071
    // refused, so the set of letters has an edge exactly between them.
    const Case cases[] = {
        {u"A B", true},   {u"X|Y", true},   {u" A", false},  {u"A ", false},  {u"|A", false},  {u"A|", false},
        {u"*U1", false},  {u"*", false},    {u"a,b", false}, {u"a/b", false}, {u"a:b", false}, {u"a;b", false},
        {u"a<b", false},  {u"a=b", false},  {u"a>b", false}, {u"a?b", false}, {u"a\\b", false}, {u"a`b", false},
        {u"a\"b", false}, {u"a#b", true},   {u"[x]", true},  {u"{x}", true},  {u"~x", true},   {u"@x", true},
        {u"\u00e9t\u00e9", true}, {u"a\u0007", false}, {u"\u0085", false}, {u"\u2070", true}, {u"\u2071", false},
    };
    for (const Case& c : cases)
    {
        // The record type matters here. A UCS record refuses "*U1", while a layer record further
        // down takes the same name, so the anonymous rows of the table hold only for record types
        // without anonymous names.
        const WzSmartPtr<WzDbSymbolTableRecord> p =
            checkedCast<WzDbSymbolTableRecord>(wzDbCreate_AcDbUCSTableRecord().get());
        const WzResult code = codeOf([&] { p->setName(WzString(c.name.c_str())); });
        EXPECT_EQ(code, c.valid ? eOk : eInvalidSymbolTableName) << wztest::narrow(WzString(c.name.c_str()));
        // A refused name must leave no trace: the check comes before the store, so a record that
        // never had a name still has none.
        if (!c.valid)
        {
            EXPECT_TRUE(p->getName().isEmpty());
        }
    }
    // Block and layer records allow anonymous names; a lone "*" never passes.
    EXPECT_EQ(codeOf([&] { newBlock(u"*U"); }), eOk);
    // A numbered block name is the block table's to give.
    EXPECT_EQ(codeOf([&] { newBlock(u"*U1"); }), eInvalidBlockName);
    // The ban on numbered anonymous names belongs to block records alone; a layer keeps "*U1" as
    // given.
    EXPECT_EQ(codeOf([&] { newLayer(u"*U1"); }), eOk);
    EXPECT_EQ(codeOf([&] { newBlock(u"*"); }), eInvalidSymbolTableName);
    // Beyond 65534 units the scan refuses the input.
    const std::u16string huge(65535, u'a');
    // 65535 letters are one more than the limit. Each letter is legal, so length is the sole
    // reason for the refusal, and it has its own code, eInvalidInput instead of
    // eInvalidSymbolTableName.
    EXPECT_EQ(codeOf([&] { newLayer(huge.c_str()); }), eInvalidInput);
}

TEST_F(SymbolTableTest, LookupPrefersTheLiveRecordAndCaseOnlyDuplicatesCarryIt)
{
    // Undo keeps erased records (without it they are dropped at once).
    m_pDb->suspendUndoRecording(false);
    // This has to happen before the first erase below, since the rest of the test needs the erased
    // "Walls" to stay in the table.
    ASSERT_TRUE(m_pDb->undoFiler(true));
    const WzDbObjectId walls = addLayer(u"Walls");
    try
    {
        addLayer(u"WALLS");
        FAIL() << "duplicate accepted";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eDuplicateRecordName);
        // The error carries the id of the record that holds the name, so a caller can go on with
        // that record without a second lookup.
        EXPECT_EQ(WzError_DuplicateRecordName::holderOf(e), walls);
    }
    // From here the name is free again although its old holder is still stored. has() sees live
    // records only, and getAt finds the erased one only when its second argument asks for erased
    // records.
    ASSERT_EQ(walls.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
    EXPECT_FALSE(layers()->has(WzString(u"walls")));
    EXPECT_EQ(layers()->getAt(WzString(u"walls"), true), walls);
    // The table now holds two records whose names differ only in case, one erased and one live.
    // Both kinds of lookup must answer the live one, even when erased records are allowed.
    const WzDbObjectId upper = addLayer(u"WALLS");
    for (bool erased : {false, true})
    {
        EXPECT_EQ(layers()->getAt(WzString(u"Walls"), erased), upper);
        EXPECT_EQ(layers()->getAt(WzString(u"wALLs"), erased), upper);
    }
    // Un-erasing the older one now collides.
    EXPECT_EQ(walls.openOrThrow(WzDb::kForWrite, true)->erase(false), eDuplicateRecordName);
    // The refused un-erase changes nothing: the older record stays erased, so two live records
    // never share the name.
    EXPECT_TRUE(walls.isErased());
    // A trailing blank makes another name.
    EXPECT_NE(codeOf([&] { addLayer(u"Doors"); }), eDuplicateRecordName);
    // setName refuses a trailing blank, so the name is put in with assignName, which stores it
    // without the check. This is how a damaged name can sit in a table, and add() still takes the
    // record.
    WzSmartPtr<WzDbLayerTableRecord> pBlank = WzDbLayerTableRecord::createObject();
    static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlank.get()))->assignName(WzString(u"Doors "));
    EXPECT_FALSE(layers()->add(pBlank.get()).isNull());
    // "Doors" was added by the call a few lines up, so both lookups have a record to find. Were
    // the blank trimmed in comparisons, both would give the same id.
    EXPECT_NE(layers()->getAt(WzString(u"Doors")), layers()->getAt(WzString(u"Doors ")));
}

// Every name of tables of 1 to 40 records is found in any case, whichever
// step of the search it ends on; names before the first, between two and
// after the last are not (the table holds layer 0 besides).
TEST_F(SymbolTableTest, LookupFindsEveryNameOfTablesOfEverySize)
{
    // Each name is kept with its id, so that every round looks up all earlier names again and not
    // just the newest. An insertion that puts the index out of order shows up in the same round.
    std::vector<std::pair<std::u16string, WzDbObjectId>> added;
    for (int n = 1; n <= 40; ++n)
    {
        // The factor 7 makes the names arrive out of alphabetical order: n = 1 gives "Lhbam", and
        // n = 4 gives "Lceam", which sorts before it. The last varying letter keeps names apart
        // once the others repeat: n = 27 gives "Lhbbm", equal to n = 1 up to the third letter.
        std::u16string name = u"L";
        name += char16_t(u'a' + (n * 7) % 26);
        name += char16_t(u'a' + n % 26);
        name += char16_t(u'a' + n / 26);
        name += u"m";
        added.emplace_back(name, addLayer(name.c_str()));
        for (const auto& [known, id] : added)
        {
            std::u16string upper = known;
            // Only the letters a to z are raised, by the distance of 32 between the two cases; the
            // names hold no others.
            for (char16_t& c : upper) c = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
            EXPECT_EQ(layers()->getAt(WzString(upper.c_str())), id) << n;
            // Nothing is erased in this test, so asking for erased records too must not change the
            // answer.
            EXPECT_EQ(layers()->getAt(WzString(known.c_str()), true), id) << n;
            for (const char16_t* suffix : {u"l", u"n", u""})
            {
                // Builds the closest misses. For "Lhbam" these are "Lhbal" just before it, "Lhban"
                // just after it, and "Lhba", which is a mere prefix. A search that stops one place
                // off, or compares only the shorter length, would accept one of them.
                const std::u16string near = known.substr(0, 4) + suffix;
                if (near != known)
                {
                    EXPECT_FALSE(layers()->has(WzString(near.c_str()))) << n;
                }
            }
        }
        EXPECT_FALSE(layers()->has(WzString(u"A"))) << n;
        // This sorts after each generated name. The largest start with "Lz", as n = 11 does with
        // "Lzlam", and their third letter is below z.
        EXPECT_FALSE(layers()->has(WzString(u"Lzzz"))) << n;
    }
}

// A name asked again answers what a first look-up would, though the table
// keeps what it answered before: after the record is dropped, renamed,
// another record takes the name, that one is erased (and found only when
// erased records are asked for), a record comes under the name in another
// case, and a name is stored behind the table's back.
TEST_F(SymbolTableTest, RepeatedLookupsFollowRenamesErasesAndNewRecords)
{
    // The first call may make the table remember an answer, and the second may be served from it.
    // The second answer is returned, so the expectations below judge the remembered one.
    const auto twice = [&](const char16_t* name, bool erased = false) {
        const WzDbObjectId first = layers()->getAt(WzString(name), erased);
        const WzDbObjectId second = layers()->getAt(WzString(name), erased);
        EXPECT_EQ(first, second) << wztest::narrow(WzString(name));
        return second;
    };
    // Without undo an erased record is dropped at once.
    const WzDbObjectId temp = addLayer(u"Temp");
    EXPECT_EQ(twice(u"TEMP"), temp);
    // The name was just looked up, so a remembered answer exists when the record goes. Both
    // spellings must then come back null and not with the id of the dropped record.
    ASSERT_EQ(temp.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
    EXPECT_TRUE(twice(u"Temp").isNull());
    EXPECT_TRUE(twice(u"TEMP").isNull());

    // From here erased records stay in the table, which the lookups with erased = true below rely
    // on.
    m_pDb->suspendUndoRecording(false);
    ASSERT_TRUE(m_pDb->undoFiler(true));
    const WzDbObjectId walls = addLayer(u"Walls");
    const WzDbObjectId doors = addLayer(u"Doors");
    EXPECT_EQ(twice(u"Walls"), walls);
    EXPECT_EQ(twice(u"wALLS"), walls);
    EXPECT_EQ(twice(u"Doors"), doors);

    // The rename has to end the old name in each case form it was asked in, and make the new one
    // known. "Walls" was looked up twice before, so an answer kept from then would still give this
    // id.
    static_cast<WzDbSymbolTableRecord*>(walls.openOrThrow(WzDb::kForWrite).get())->setName(WzString(u"Partitions"));
    EXPECT_TRUE(twice(u"Walls").isNull());
    EXPECT_TRUE(twice(u"wALLS").isNull());
    EXPECT_EQ(twice(u"partitions"), walls);

    // The name now passes to another record. This is harder than a name that vanishes, because a
    // kept answer would be a live record of this table and would look right.
    static_cast<WzDbSymbolTableRecord*>(doors.openOrThrow(WzDb::kForWrite).get())->setName(WzString(u"Walls"));
    EXPECT_EQ(twice(u"Walls"), doors);
    EXPECT_TRUE(twice(u"Doors").isNull());

    // The same name must now give two answers: null for live records and the erased record when
    // those are wanted. An answer kept for one kind of question must not be used for the other.
    ASSERT_EQ(doors.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
    EXPECT_TRUE(twice(u"Walls").isNull());
    EXPECT_EQ(twice(u"Walls", true), doors);

    // The erased holder of "Walls" is still in the table. The new live record has to win for both
    // kinds of question, including the one that was just answered with the erased record.
    const WzDbObjectId upper = addLayer(u"WALLS");
    EXPECT_EQ(twice(u"Walls"), upper);
    EXPECT_EQ(twice(u"walls", true), upper);

    // Stored behind the table's back (the loaders' raw form) and the index
    // put in order again: the name kept before finds nothing.
    {
        // The block ends the write access before the lookups below open the table and its records
        // again.
        const WzDbObjectPtr pUpper = upper.openOrThrow(WzDb::kForWrite);
        static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pUpper.get()))->assignName(WzString(u"Gone"));
    }
    // assignName tells the table nothing, so the index still stands in the order of the old names.
    // Clearing this mark makes the next lookup sort again; a caller who uses assignName on a
    // resident record has to do the same.
    implOf(layers().get())->m_bSorted = false;
    EXPECT_TRUE(twice(u"Walls").isNull());
    EXPECT_EQ(twice(u"gone"), upper);
    EXPECT_EQ(twice(u"Partitions"), walls);
}

TEST_F(SymbolTableTest, AddRefusesInThisOrder)
{
    // An empty name is refused before the write-open step: a table open for
    // read answers 106, not 62.
    const WzSmartPtr<WzDbSymbolTable> pRead = layers(WzDb::kForRead);
    // A new record has no name yet, so the name check is the one that answers.
    EXPECT_EQ(codeOf([&] { pRead->add(WzDbLayerTableRecord::createObject().get()); }), eEmptyRecordName);
    // With a name and the right class, the record gets as far as the check of how the table was
    // opened.
    EXPECT_EQ(codeOf([&] { pRead->add(newLayer(u"x").get()); }), eNotOpenedForWrite);
    // The table is still open for read and the block has a name, so the class check must run
    // before the write check.
    EXPECT_EQ(codeOf([&] { pRead->add(newBlock(u"b").get()); }), eNotThatKindOfClass);
    const WzSmartPtr<WzDbSymbolTable> pLoose(WzDbLayerTable::createObject().get());
    // A table that belongs to no database cannot take a record, even one that passes the checks on
    // name and class.
    EXPECT_EQ(codeOf([&] { pLoose->add(newLayer(u"x").get()); }), eNoDatabase);
}

// The record under test lives in the table, so setName has to check the new name against the other
// records and keep the index in step.
TEST_F(SymbolTableTest, RenameGoesThroughTheTable)
{
    const WzDbObjectId a = addLayer(u"Alpha");
    const WzDbObjectId b = addLayer(u"Beta");
    WzDbObjectPtr pA = a.openOrThrow(WzDb::kForWrite);
    auto* pRecord = static_cast<WzDbSymbolTableRecord*>(pA.get());
    try
    {
        pRecord->setName(WzString(u"BETA"));
        FAIL();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eDuplicateRecordName);
        EXPECT_EQ(WzError_DuplicateRecordName::holderOf(e), b);
    }
    // The refused rename came before any change, so the record still has its old name.
    EXPECT_EQ(pRecord->getName(), WzString(u"Alpha"));
    // For a record inside a table an empty name is an error of its own, apart from the rules on
    // characters.
    EXPECT_EQ(codeOf([&] { pRecord->setName(WzString()); }), eEmptyRecordName);
    pRecord->setName(WzString(u"Zeta"));
    // Releases the record before the table is searched; the lookups then show that the index
    // follows the new name and has dropped the old one.
    pA = nullptr;
    EXPECT_EQ(layers()->getAt(WzString(u"zeta")), a);
    EXPECT_TRUE(layers()->getAt(WzString(u"Alpha")).isNull());
    // Not resident: the empty name is simply stored.
    const WzSmartPtr<WzDbLayerTableRecord> pLoose = newLayer(u"x");
    pLoose->setName(WzString());
    EXPECT_TRUE(pLoose->getName().isEmpty());
}

// --- entry forms, iteration -----------------------------------------------------------------

TEST_F(SymbolTableTest, SixteenBitFormsNeverWrapOntoAnotherRecord)
{
    // The first record lies at entry 0, which gives the 16-bit forms one entry they can express,
    // as a contrast to the far one.
    const WzDbObjectId first = addLayer(u"first");
    const WzSmartPtr<WzDbSymbolTable> pTable = layers();
    WzDbSymbolTableImpl* pImpl = implOf(pTable.get());
    // Entries up to 32,767 null; the 32,768th holds a record.
    while (pImpl->m_recordIds.length() < 32768) pImpl->m_recordIds.append(WzDbObjectId());
    WzSmartPtr<WzDbLayerTableRecord> pFar = newLayer(u"far");
    // Entries 0 to 32767 are taken, so add() appends at 32768, one more than a signed 16-bit
    // number can hold. The null entries before it are not filled.
    const WzDbObjectId far = pTable->add(pFar.get());
    ASSERT_EQ(implOf(pTable.get())->entryOf(far), 32768);
    // Cut down to 16 bits, 32768 would turn into -32768. The methods answer -1 for "no such
    // number" instead, so a caller must not read -1 as proof that the record is absent.
    EXPECT_EQ(pTable->indexOfName(WzString(u"far")), -1);
    EXPECT_EQ(pTable->indexOfId(far), -1);
    EXPECT_EQ(pTable->indexOfId(first), 0);
    EXPECT_EQ(pTable->indexOfName(WzString(u"FIRST")), 0);
    EXPECT_EQ(pTable->idAt(0), first);
    // A null entry within the list is a valid place and answers a null id; only a number outside
    // the list is an error.
    EXPECT_TRUE(pTable->idAt(32767).isNull());
    EXPECT_EQ(codeOf([&] { pTable->idAt(-1); }), eInvalidIndex);
    // -32768 is the value entry 32768 would wrap to. It is refused and does not lead back to the
    // far record.
    EXPECT_EQ(codeOf([&] { pTable->nameAt(-32768); }), eInvalidIndex);
    // By name and by id the far record is found all the same.
    EXPECT_EQ(pTable->getAt(WzString(u"FAR")), far);
    EXPECT_TRUE(pTable->has(far));
}

TEST_F(SymbolTableTest, IteratorWalksEntriesInOrderBothWays)
{
    const WzDbObjectId b = addLayer(u"b");
    const WzDbObjectId a = addLayer(u"a");
    {
        const WzSmartPtr<WzDbSymbolTable> pTable = layers();
        // The entries are now b, null, a. The gap separates an iterator that passes over null ids
        // from one that reports them.
        implOf(pTable.get())->m_recordIds.insertAt(1, WzDbObjectId());
        // The index lists entry numbers in order of name. "a" comes first there and has moved from
        // entry 1 to 2; "b" is still at entry 0, so its number holds.
        implOf(pTable.get())->m_sortedIndex[0] = 2;  // "a" now lives at entry 2
    }
    const WzSmartPtr<WzDbSymbolTable> pTable = layers(WzDb::kForRead);
    EXPECT_EQ(walk(pTable->newIterator(true, true), true), (std::vector<WzDbObjectId>{b, a}));
    // With the second argument false the iterator stops at the null entry as well, so the walk
    // shows the list as it is stored.
    EXPECT_EQ(walk(pTable->newIterator(true, false), false), (std::vector<WzDbObjectId>{b, WzDbObjectId(), a}));
    // Backward start, and a forward step against it moves back.
    const WzDbSymbolTableIteratorPtr pBack = pTable->newIterator(false, true);
    EXPECT_EQ(pBack->getRecordId(), a);
    // Goes from entry 2 straight to entry 0, since the step passes over the null entry between
    // them.
    pBack->step(true, true);
    EXPECT_EQ(pBack->getRecordId(), b);
    pBack->step(true, true);
    // The step past the first entry ends the walk. Reading an id in that state throws, so callers
    // have to ask done() first.
    EXPECT_TRUE(pBack->done());
    EXPECT_EQ(codeOf([&] { pBack->getRecordId(); }), eInvalidIndex);
    // seek() brings a finished iterator back into the table.
    EXPECT_TRUE(pBack->seek(a));
    EXPECT_EQ(pBack->getRecordId(), a);
    // The id of the table itself is not one of its entries. A failed seek answers false and leaves
    // the position where it was.
    EXPECT_FALSE(pBack->seek(m_pDb->layerTableId()));
    EXPECT_EQ(pBack->getRecordId(), a);
    // An empty table is done at once either way.
    const WzSmartPtr<WzDbSymbolTable> pApps = table(m_pDb->regAppTableId(), WzDb::kForRead);
    // A backward walk starts at the last entry, and here there is none; the start must not run
    // below zero.
    EXPECT_TRUE(pApps->newIterator(false, true)->done());
    EXPECT_TRUE(pApps->newIterator(true, false)->done());
}

TEST_F(SymbolTableTest, MoveToFrontSwapsEntriesAndResorts)
{
    const WzDbObjectId x = addLayer(u"x");
    const WzDbObjectId zero = addLayer(u"0");
    const WzSmartPtr<WzDbSymbolTable> pTable = layers();
    // The two entries change places: x goes to entry 1 and nothing else moves. The index holds
    // entry numbers, so the swap makes it wrong and it is marked as unsorted.
    pTable->moveToFront(zero);
    EXPECT_EQ(pTable->idAt(0), zero);
    EXPECT_EQ(pTable->idAt(1), x);
    EXPECT_FALSE(implOf(pTable.get())->isSorted());
    // The first lookup by name after the move puts the index in order, so callers need not sort it
    // themselves.
    EXPECT_EQ(pTable->getAt(WzString(u"X")), x);
    EXPECT_EQ(pTable->indexOfName(WzString(u"0")), 0);
    // A record already at the front stays there, and the index is marked as unsorted all the same.
    pTable->moveToFront(zero);
    EXPECT_EQ(pTable->idAt(0), zero);
    EXPECT_FALSE(implOf(pTable.get())->isSorted());
}

// --- block table ----------------------------------------------------------------------------

TEST_F(SymbolTableTest, BlockTableSpacesAndNumbering)
{
    // The table answers yes for both space names before any such record was added, so a yes here
    // does not promise a record: the walk below still gives null ids for both.
    EXPECT_TRUE(blocks()->has(WzString(u"*MODEL_SPACE")));
    EXPECT_TRUE(blocks()->has(WzString(u"*paper_space")));
    // Both spaces null: a walk yields two null ids before the entries.
    const WzDbObjectId a = blocks()->add(newBlock(u"a").get());
    EXPECT_EQ(walk(blocks()->newIterator(), true), (std::vector<WzDbObjectId>{WzDbObjectId(), WzDbObjectId(), a}));

    // The name alone sends the record to the model space's own place. It uses up no ordinary
    // entry, which is why "b" gets entry 1 below although it is added fourth.
    const WzDbObjectId ms = blocks()->add(newBlock(u"*Model_Space").get());
    const WzDbObjectId ps = blocks()->add(newBlock(u"*Paper_Space").get());
    const WzDbObjectId b = blocks()->add(newBlock(u"b").get());
    EXPECT_EQ(blocks()->modelSpaceIdRef(), ms);
    // The database keeps a second copy of this id, and adding the record must set both.
    EXPECT_EQ(m_pDb->impl()->m_modelSpaceId, ms);
    EXPECT_EQ(blocks()->paperSpaceIdRef(), ps);
    // The two spaces lead the walk whatever the order of adding; "a" was in the table before them.
    EXPECT_EQ(walk(blocks()->newIterator(), true), (std::vector<WzDbObjectId>{ms, ps, a, b}));
    EXPECT_EQ(blocks()->getAt(WzString(u"*model_space")), ms);
    EXPECT_TRUE(blocks()->has(ps));

    // A second paper space is an ordinary, numbered entry.
    const WzDbObjectId ps2 = blocks()->add(newBlock(u"*Paper_Space").get());
    // The number is the entry number: "a" and "b" have entries 0 and 1, so this record gets entry
    // 2.
    EXPECT_EQ(nameOf(ps2), "*Paper_Space2");
    while (implOf(blocks().get())->m_recordIds.length() < 7) blocks()->add(newBlock(u"*U").get());
    // The loop filled the list up to seven entries, 0 to 6. The next anonymous block therefore
    // lands at entry 7 and is named after it.
    const WzDbObjectId anon = blocks()->add(newBlock(u"*U").get());
    EXPECT_EQ(nameOf(anon), "*U7");
    EXPECT_EQ(implOf(blocks().get())->entryOf(anon), 7);
    EXPECT_TRUE(checkedCast<WzDbBlockTableRecord>(anon.openOrThrow().get())->isAnonymous());

    // The paper space changes: the old one takes the entry with its number.
    blocks()->setPaperSpace(ps2);
    EXPECT_EQ(blocks()->paperSpaceIdRef(), ps2);
    EXPECT_EQ(implOf(blocks().get())->m_recordIds[2], ps);
    EXPECT_EQ(nameOf(ps2), "*Paper_Space");
    EXPECT_EQ(nameOf(ps), "*Paper_Space2");
    EXPECT_EQ(blocks()->getAt(WzString(u"*Paper_Space"), WzDb::kForRead, false)->objectId(), ps2);
    // The model space cannot be made the paper space as well.
    EXPECT_EQ(codeOf([&] { blocks()->setPaperSpace(ms); }), eInvalidDrawing);
    // A record the table holds cannot come in again under a "*" name.
    EXPECT_EQ(codeOf([&] { blocks()->add(checkedCast<WzDbBlockTableRecord>(anon.openOrThrow(WzDb::kForWrite).get()).get()); }),
              eDuplicateRecordName);
}

TEST_F(SymbolTableTest, RenumberErasesUnreferencedAnonymousBlocksOnlyWhenAsked)
{
    // The three blocks take entries 0, 1 and 2; only the first two are anonymous.
    const WzDbObjectId used = blocks()->add(newBlock(u"*U").get());
    const WzDbObjectId unused = blocks()->add(newBlock(u"*U").get());
    const WzDbObjectId named = blocks()->add(newBlock(u"Door").get());
    // Flag 0x40 on the stub is what renumbering goes by to tell a block in use from an unused one.
    // No real reference is made in this test.
    used.stub()->setFlags(0x40);
    // Names drift (a file read keeps the file's numbers), renumbering repairs them.
    static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(used.openOrThrow(WzDb::kForWrite).get()))
        ->assignName(WzString(u"*U40"));
    // The new name comes from the entry and not from the old number: "*U40" at entry 0 becomes
    // "*U0". With false, the unused block is left alone.
    blocks()->renumberAnonymousBlocks(false);
    EXPECT_EQ(nameOf(used), "*U0");
    EXPECT_FALSE(unused.isErased());
    // Now anonymous blocks without the flag are erased. "Door" lacks the flag too but has a proper
    // name, so it stays.
    blocks()->renumberAnonymousBlocks(true);
    EXPECT_FALSE(used.isErased());
    EXPECT_TRUE(unused.isErased());
    EXPECT_FALSE(named.isErased());
    // The lookup shows that the index knows the repaired name as well.
    EXPECT_EQ(blocks()->getAt(WzString(u"*u0")), used);
    used.stub()->clearFlags(0x40);
}

// --- filing -----------------------------------------------------------------------------------

TEST_F(SymbolTableTest, DwgEntryListByFilerKind)
{
    const WzDbObjectId a = addLayer(u"a");
    const WzDbObjectId b = addLayer(u"b");
    for (const auto kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
    {
        for (int version : {16, 17, 21, 22, 25, 26})
        {
            {
                const WzSmartPtr<WzDbSymbolTable> pTable = layers();
                WzDbObjectIdArray& ids = implOf(pTable.get())->m_recordIds;
                // The same source table serves all twelve rounds. Cutting it back to the two
                // layers first keeps the null entries at two; otherwise each round would add two
                // more.
                ids.setLogicalLength(2);
                ids.append(WzDbObjectId());
                ids.append(WzDbObjectId());
            }
            // Each round reads into a fresh table, so no entries of an earlier round can pass for
            // a good read.
            const WzSmartPtr<WzDbSymbolTable> pCopy = WzDbLayerTable::createObject();
            m_pDb->addObject(pCopy.get());
            ASSERT_EQ(dwgRoundTrip(
                          kind, version, [&](WzDbDwgFiler* w) { layers(WzDb::kForRead)->writeDwgFields(w); },
                          [&](WzDbDwgFiler* r) { return pCopy->readDwgFields(r); }),
                      eOk);
            const WzDbObjectIdArray& read = implOf(pCopy.get())->m_recordIds;
            // File filers drop the null entries at the end; memory filers keep them.
            ASSERT_EQ(read.length(), kind == WzDbFiler::FileFiler ? 2u : 4u) << version;
            EXPECT_EQ(read[0], a);
            EXPECT_EQ(read[1], b);
            // The order by name is not taken over from the stream. The table comes back marked as
            // unsorted, and the lookup below sorts it.
            EXPECT_FALSE(implOf(pCopy.get())->isSorted());
            EXPECT_EQ(pCopy->getAt(WzString(u"B")), b);
        }
    }
}

TEST_F(SymbolTableTest, DwgRecordFieldsAcrossVersions)
{
    const WzDbObjectId ms = blocks()->add(newBlock(u"*Model_Space").get());
    const WzDbObjectId id = addLayer(u"Layer1");
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        auto* pImpl = static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()));
        // 0x50 is 0x40 and 0x10 together, so the cases can tell which of the two bits each version
        // keeps.
        pImpl->setFlags(0x50);
        pImpl->m_xrefBlockId = ms;
    }
    // Switched on so that dependent layers survive the read; the last part of this test switches
    // it off to see one erased.
    m_pDb->impl()->m_VISRETAIN = 1;
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
        std::uint8_t expected;
    };
    // Files of version 25 and below keep 0x40 (written as 1); later ones keep only
    // 0x10 and the reader's 0x20/0x40 stay as they were (0 on a new record).
    const Case cases[] = {{WzDbFiler::FileFiler, 16, 0x50}, {WzDbFiler::FileFiler, 21, 0x50},
                          {WzDbFiler::FileFiler, 25, 0x50}, {WzDbFiler::FileFiler, 26, 0x10},
                          {WzDbFiler::CopyFiler, 22, 0x50}, {WzDbFiler::CopyFiler, 27, 0x50}};
    for (const Case& c : cases)
    {
        // A new copy for each case, because the reader may leave bits as they were and bits from
        // an earlier case would then pass for bits read.
        const WzSmartPtr<WzDbLayerTableRecord> pCopy = WzDbLayerTableRecord::createObject();
        m_pDb->addObject(pCopy.get(), m_pDb->layerTableId());
        ASSERT_EQ(dwgRoundTrip(
                      c.kind, c.version, [&](WzDbDwgFiler* w) { id.openOrThrow()->writeDwgFields(w); },
                      [&](WzDbDwgFiler* r) { return pCopy->readDwgFields(r); }),
                  eOk);
        auto* pImpl = static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pCopy.get()));
        EXPECT_EQ(pImpl->nameCopy(), WzString(u"Layer1"));
        EXPECT_EQ(pImpl->flags(), c.expected) << c.version;
        // The block id comes through in each version, also in version 26, where bit 0x40 is lost.
        EXPECT_EQ(pImpl->m_xrefBlockId, ms);
    }
    // A dependent record without block and without bar loads as not
    // dependent; XREF|LAYER1 with VISRETAIN off is erased (88).
    m_pDb->impl()->m_VISRETAIN = 0;
    for (const char16_t* name : {u"LAYER1", u"XREF|LAYER1"})
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        auto* pImpl = static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()));
        pImpl->assignName(WzString(name));
        // Without a block id, a bar in the name is the only sign of a dependent record, which is
        // what separates the two names.
        pImpl->m_xrefBlockId = WzDbObjectId();
        pImpl->setFlags(0x10);
        const WzSmartPtr<WzDbLayerTableRecord> pCopy = WzDbLayerTableRecord::createObject();
        const WzDbObjectId copyId = m_pDb->addObject(pCopy.get(), m_pDb->layerTableId());
        // The copy is erased while it is being read, and the read reports that through its result.
        // A caller has to look at the code before it uses the record.
        const WzResult r = dwgRoundTrip(
            WzDbFiler::FileFiler, 23, [&](WzDbDwgFiler* w) { p->writeDwgFields(w); },
            [&](WzDbDwgFiler* rd) { return pCopy->readDwgFields(rd); });
        if (name[0] == u'L')
        {
            EXPECT_EQ(r, eOk);
            EXPECT_FALSE(pCopy->isXrefDependent());
        }
        else
        {
            EXPECT_EQ(r, eObjectWasErased);
            EXPECT_TRUE(copyId.isErased());
        }
    }
}

TEST_F(SymbolTableTest, DxfTableReadDuplicatesByVersionAndBadSequence)
{
    for (int version : {16, 17, 21, 22, 25, 26})
    {
        WzDbAuditInfo audit;
        // The controller creates a record for each object the table meets and passes reports to
        // the audit, so one error count covers the whole read.
        const WzSmartPtr<RecordController> pController = WzRxObjectImpl<RecordController>::createObject();
        RecordController& controller = *pController;
        controller.m_create = &WzDbLayerTableRecord::pseudoConstructor;
        controller.m_pAudit = &audit;
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(version);
        f.setController(&controller);
        // Class markers exist only after version 16. The older form goes straight from the table's
        // count to its records.
        if (version > 16) f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbSymbolTable")));
        f.append(WzResBuf::newInt16Buffer(70, 30000));  // a count is never used to size anything
        for (const char16_t* name : {u"Same", u"SAME", u"Other"})
        {
            f.append(WzResBuf::newStringBuffer(0, WzString(u"LAYER")));
            if (version > 16)
            {
                f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbSymbolTableRecord")));
                f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbLayerTableRecord")));
            }
            f.append(WzResBuf::newStringBuffer(2, WzString(name)));
            // Only "SAME" has a capital A as its second letter, so it gets 4 and the other two get
            // 1. The flags of the surviving record thus tell which of the two duplicates supplied
            // the data.
            f.append(WzResBuf::newInt16Buffer(70, name[1] == u'A' ? 4 : 1));
        }
        f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDTAB")));
        const WzSmartPtr<WzDbLayerTable> pTable = WzDbLayerTable::createObject();
        m_pDb->addObject(pTable.get());
        ASSERT_EQ(pTable->readDxf(&f), eOk) << version;
        // The reader has to take the end marker too, so that the next table starts at the right
        // group.
        EXPECT_EQ(f.position(), f.groups().length());
        const WzDbObjectId same = pTable->getAt(WzString(u"same"));
        ASSERT_FALSE(same.isNull());
        auto* pSame = static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(same.openOrThrow().get()));
        if (version <= 16)
        {
            // R12: the later record's data wins, nothing is reported.
            EXPECT_EQ(pSame->flags(), 4);
            EXPECT_EQ(audit.errorCount(), 0);
        }
        else
        {
            // Here the earlier record stands: its flags stay, and the repeated name is reported
            // once.
            EXPECT_EQ(pSame->flags(), 1);
            EXPECT_EQ(audit.errorCount(), 1);
        }
        // Whichever data wins, the table ends with two records, "Same" and "Other"; the duplicate
        // never gets an entry of its own.
        EXPECT_EQ(walk(pTable->newIterator(), true).size(), 2u);
    }
    // A stray group between records ends the read with 69; the end marker
    // in lower case is no end marker (passed over as an object).
    {
        const WzSmartPtr<RecordController> pController = WzRxObjectImpl<RecordController>::createObject();
        pController->m_create = &WzDbLayerTableRecord::pseudoConstructor;
        // The controller now leaves the record's groups unread, so group 2 is still waiting when
        // the table expects the next group 0.
        pController->m_bReadFields = false;
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setController(pController.get());
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbSymbolTable")));
        f.append(WzResBuf::newStringBuffer(0, WzString(u"LAYER")));
        f.append(WzResBuf::newStringBuffer(2, WzString(u"L")));
        f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDTAB")));
        const WzSmartPtr<WzDbLayerTable> pTable = WzDbLayerTable::createObject();
        m_pDb->addObject(pTable.get());
        EXPECT_EQ(codeOf([&] { pTable->readDxf(&f); }), eBadDxfSequence);
    }
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbSymbolTable")));
        f.append(WzResBuf::newStringBuffer(0, WzString(u"endtab")));
        f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDTAB")));
        f.append(WzResBuf::newStringBuffer(0, WzString(u"TABLE")));
        const WzSmartPtr<WzDbLayerTable> pTable = WzDbLayerTable::createObject();
        m_pDb->addObject(pTable.get());
        EXPECT_EQ(pTable->readDxf(&f), eOk);
        // The position is 3: the marker, the lower case "endtab" and the real end marker are used
        // up, and "TABLE" is left for whoever reads on.
        EXPECT_EQ(f.position(), 3u);
    }
}

TEST_F(SymbolTableTest, DxfHeaderAndRecordGroups)
{
    addLayer(u"a");
    const WzDbObjectId b = addLayer(u"b");
    {
        const WzSmartPtr<WzDbSymbolTable> pTable = layers();
        // The null entry makes three entries but only two live records, so the two counts below
        // differ.
        implOf(pTable.get())->m_recordIds.append(WzDbObjectId());
    }
    for (const auto kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setKind(kind);
        layers(WzDb::kForRead)->writeDxfFields(&f);
        const WzArray<WzResBufPtr>& g = f.groups();
        ASSERT_GE(g.length(), 4u);
        EXPECT_EQ(g[0]->typeCode(), 2);
        EXPECT_EQ(g[0]->stringValue(), WzString(u"LAYER"));
        EXPECT_EQ(g[g.length() - 1]->typeCode(), 70);
        // Memory filers count every entry, files only the live records.
        EXPECT_EQ(g[g.length() - 1]->int16Value(), kind == WzDbFiler::FileFiler ? 2 : 3);
    }
    // A record with flags 0x50 writes 70 as 16; an empty name cannot be written.
    {
        const WzDbObjectPtr p = b.openOrThrow(WzDb::kForWrite);
        static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()))->setFlags(0x50);
    }
    WzDxfGroupFiler f;
    f.setDatabase(m_pDb.get());
    // Flag 0x40 has no place in group 70, so of 0x50 only 0x10 is written, which is 16.
    b.openOrThrow()->writeDxfFields(&f);
    const WzArray<WzResBufPtr>& g = f.groups();
    // The record's groups end with 70; the layer's own groups follow.
    std::uint32_t at70 = 0;
    while (at70 < g.length() && g[at70]->typeCode() != 70) ++at70;
    ASSERT_LT(at70, g.length());
    // The checks below look one and two groups back with an unsigned number, which would wrap
    // round if 70 came earlier.
    ASSERT_GE(at70, 2u);
    EXPECT_EQ(g[at70]->int16Value(), 16);
    EXPECT_EQ(g[at70 - 1]->stringValue(), WzString(u"b"));
    EXPECT_EQ(g[at70 - 2]->stringValue(), WzString(u"AcDbLayerTableRecord"));
    const WzSmartPtr<WzDbLayerTableRecord> pEmpty = WzDbLayerTableRecord::createObject();
    WzDxfGroupFiler f2;
    // The writer refuses a nameless record, so a file never receives an entry that no lookup by
    // name could reach.
    EXPECT_EQ(codeOf([&] { pEmpty->writeDxfFields(&f2); }), eInvalidSymbolTableName);
}

// --- audits -----------------------------------------------------------------------------------

TEST_F(SymbolTableTest, AuditRepeatedIdsAndCaseDuplicates)
{
    for (bool fix : {false, true})
    {
        // Each pass builds a table of its own beside the database's layer table, so the damage
        // left by the pass without repairs does not reach the next one.
        const WzDbObjectId tableId = m_pDb->addObject(WzDbLayerTable::createObject().get());
        const WzSmartPtr<WzDbSymbolTable> pTable = table(tableId);
        // Layer "0" goes in first, so the audit's own rule about that layer has nothing to report
        // and the count below stays at the two planted errors.
        pTable->add(newLayer(u"0").get());
        const WzDbObjectId first = pTable->add(newLayer(u"Walls").get());
        const WzDbObjectId second = pTable->add(newLayer(u"Doors").get());
        pTable->add(newLayer(u"*A").get());
        // Damage: the second record takes a case duplicate name, first id twice.
        static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(second.openOrThrow(WzDb::kForWrite).get()))
            ->assignName(WzString(u"WALLS"));
        // The list becomes "0", Walls, WALLS, "*A", Walls again, with the repeat at entry 4. The
        // list is changed directly, so the mark of the index has to be cleared by hand.
        implOf(pTable.get())->m_recordIds.append(first);
        implOf(pTable.get())->m_bSorted = false;
        WzDbAuditInfo audit;
        audit.setFixErrors(fix);
        pTable->audit(&audit);
        // The repeated id and the case duplicate count one each, with or without repair; the
        // anonymous "*A" is no error.
        EXPECT_EQ(audit.errorCount(), 2);
        EXPECT_EQ(audit.fixCount(), fix ? 2 : 0);
        // The replacement name is built from the record's handle, which no other object of the
        // drawing shares, so it will not run into a second repaired record.
        const WzString generated = WzString(u"$HV_AUDIT_GENERATED_") + WzDbObjectId::handleText(second);
        if (fix)
        {
            // The repeat is set to null and not taken out, so the numbers of the other entries do
            // not shift.
            EXPECT_TRUE(implOf(pTable.get())->m_recordIds[4].isNull());
            EXPECT_EQ(symbolRecordName(second), generated);
            EXPECT_EQ(pTable->getAt(generated), second);
            // The earlier entry keeps the name, and only the later one is renamed.
            EXPECT_EQ(pTable->getAt(WzString(u"walls")), first);
        }
        else
        {
            // Without repair the audit only counts, and both the list and the name stay damaged.
            EXPECT_EQ(implOf(pTable.get())->m_recordIds[4], first);
            EXPECT_EQ(symbolRecordName(second), WzString(u"WALLS"));
        }
    }
}

TEST_F(SymbolTableTest, AuditOfLayerZeroAndAcadApplication)
{
    const WzDbObjectId x = addLayer(u"x");
    WzDbAuditInfo audit;
    audit.setFixErrors(true);
    layers()->audit(&audit);
    // Created, then moved to entry 0: two errors.
    EXPECT_EQ(audit.errorCount(), 2);
    EXPECT_EQ(audit.fixCount(), 2);
    const WzDbObjectId zero = layers()->getAt(WzString(u"0"));
    ASSERT_FALSE(zero.isNull());
    EXPECT_EQ(layers()->idAt(0), zero);
    // The new layer was added behind x and then changed places with it, so x is now at entry 1.
    EXPECT_EQ(layers()->idAt(1), x);
    WzDbAuditInfo again;
    again.setFixErrors(true);
    layers()->audit(&again);
    // A second audit with nothing to report shows that the repairs hold and are not made again on
    // every run.
    EXPECT_EQ(again.errorCount(), 0);

    // The application "ACAD": silently without a report.
    const WzSmartPtr<WzDbSymbolTable> pApps = table(m_pDb->regAppTableId());
    const WzSmartPtr<WzDbSymbolTableRecord> pOther =
        checkedCast<WzDbSymbolTableRecord>(wzDbCreate_AcDbRegAppTableRecord().get());
    pOther->setName(WzString(u"OTHER"));
    pApps->add(pOther.get());
    // The audit argument may be null. The record is still created and put first, pushing "OTHER"
    // to entry 1, but nobody is told.
    ensureAcadApplication(pApps.get(), nullptr);
    EXPECT_EQ(pApps->nameAt(0), WzString(u"ACAD"));
    EXPECT_EQ(pApps->nameAt(1), WzString(u"OTHER"));
}

TEST_F(SymbolTableTest, ShapeFileStylesKeepNoIndex)
{
    const WzSmartPtr<WzDbSymbolTable> pStyles = table(m_pDb->textStyleTableId());
    for (int i = 0; i < 2; ++i)
    {
        const WzSmartPtr<WzDbSymbolTableRecord> pShape =
            checkedCast<WzDbSymbolTableRecord>(wzDbCreate_AcDbTextStyleTableRecord().get());
        // The mark has to be set before add(): neither record has a name, and without it an empty
        // name would be refused.
        static_cast<WzDbTextStyleTableRecordImpl*>(WzDbObjectImpl::getImpl(pShape.get()))->setShapeFile(true);
        EXPECT_FALSE(pStyles->add(pShape.get()).isNull());
    }
    EXPECT_EQ(pStyles->entryCount(), 2u);
    // Shape file records cannot be reached by name, not even by the empty one they share. By id
    // they are found as usual.
    EXPECT_TRUE(pStyles->getAt(WzString()).isNull());
    EXPECT_TRUE(pStyles->has(pStyles->idAt(1)));
    WzDbAuditInfo audit;
    audit.setFixErrors(true);
    pStyles->audit(&audit);
    // The audit must not take the two empty names for bad or duplicate ones.
    EXPECT_EQ(audit.errorCount(), 0);
}

TEST_F(SymbolTableTest, UcsGettersAndTheAcadApplication)
{
    const WzDbUCSTableRecordPtr pUcs = checkedCast<WzDbUCSTableRecord>(wzDbCreate_AcDbUCSTableRecord().get());
    auto* pImpl = static_cast<WzDbUCSTableRecordImpl*>(WzDbObjectImpl::getImpl(pUcs.get()));
    pImpl->m_origin[0] = 7.0;
    pImpl->m_yAxis[0] = 0.6;
    pImpl->m_yAxis[1] = 0.8;
    // The x axis becomes (1, -1, 0), neither of unit length nor at right angles to the y axis. The
    // getters return both as stored and do not straighten them.
    pImpl->m_xAxis[1] = -1.0;
    // Type 2 occurs twice, with x values 1 and 9, so the order of the list decides which one
    // answers.
    for (const auto& [type, x] : {std::pair{2, 1.0}, std::pair{5, 4.0}, std::pair{2, 9.0}})
    {
        WzDbUCSTableRecordImpl::OrthographicOrigin entry;
        entry.m_type = std::int16_t(type);
        entry.m_origin[0] = x;
        pImpl->m_orthographicOrigins.append(entry);
    }
    EXPECT_TRUE(pUcs->origin().isEqualTo(WzGePoint3d(7.0, 0.0, 0.0)));
    EXPECT_EQ(pUcs->xAxis(), WzGeVector3d(1.0, -1.0, 0.0));
    EXPECT_EQ(pUcs->yAxis(), WzGeVector3d(0.6, 0.8, 0.0));
    // The first entry of a type answers; a type without entry gives the origin.
    EXPECT_TRUE(pUcs->originForOrthographicType(2).isEqualTo(WzGePoint3d(1.0, 0.0, 0.0)));
    EXPECT_TRUE(pUcs->originForOrthographicType(5).isEqualTo(WzGePoint3d(4.0, 0.0, 0.0)));
    EXPECT_TRUE(pUcs->originForOrthographicType(3).isEqualTo(WzGePoint3d(7.0, 0.0, 0.0)));

    // The drawing's "ACAD" application stays; any other goes.
    const WzSmartPtr<WzDbSymbolTable> pApps = table(m_pDb->regAppTableId());
    auto addApp = [&](const char16_t* name) {
        const WzDbRegAppTableRecordPtr p = checkedCast<WzDbRegAppTableRecord>(wzDbCreate_AcDbRegAppTableRecord().get());
        p->setName(WzString(name));
        return pApps->add(p.get());
    };
    const WzDbObjectId acad = addApp(u"ACAD");
    const WzDbObjectId other = addApp(u"OTHER");
    // Refusal comes as a return code and not as an exception, so a caller who ignores the result
    // would not notice that the record is still there.
    EXPECT_EQ(acad.openOrThrow(WzDb::kForWrite)->erase(true), eObjectCantBeErased);
    EXPECT_FALSE(acad.isErased());
    EXPECT_EQ(other.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
    EXPECT_TRUE(other.isErased());
}

TEST_F(SymbolTableTest, HostileTableAndRecordGroups)
{
    // DIMSTYLE: 71 announces far more than the 340s give; the list follows the 340s.
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbSymbolTable")));
        f.append(WzResBuf::newInt16Buffer(70, 2));
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbDimStyleTable")));
        // The stated count is 32767 but only one reference follows. The list must grow with the
        // references that arrive, not with the number announced.
        f.append(WzResBuf::newInt16Buffer(71, 32767));
        const WzDbObjectId x = addLayer(u"x");
        WzResBufPtr pRef = WzResBuf::newBuffer(340);
        pRef->setObjectId(x);
        f.append(pRef);
        f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDTAB")));
        const WzSmartPtr<WzDbSymbolTable> pDims = table(m_pDb->dimStyleTableId());
        ASSERT_EQ(pDims->readDxf(&f), eOk);
        // These ids belong to the dimension style table alone and are kept apart from the table's
        // ordinary entries.
        const WzDbObjectIdArray& ids = static_cast<WzDbDimStyleTableImpl*>(implOf(pDims.get()))->m_styleIds;
        ASSERT_EQ(ids.length(), 1u);
        EXPECT_EQ(ids[0], x);
    }
    // A DWG table count far past the bytes: the read fails, nothing is reserved.
    {
        const WzSmartPtr<WzDbLayerTable> pCopy = WzDbLayerTable::createObject();
        m_pDb->addObject(pCopy.get());
        EXPECT_EQ(codeOf([&] {
                      dwgRoundTrip(
                          WzDbFiler::CopyFiler, 27,
                          [&](WzDbDwgFiler* w) {
                              // The qualified call writes only the base object's fields, so that
                              // the table's own count can be written by hand. The stream ends
                              // right after it, with none of the 2,147,483,632 announced ids
                              // behind it.
                              layers(WzDb::kForRead)->WzDbObject::writeDwgFields(w);
                              w->writeInt32(0x7FFFFFF0);
                          },
                          [&](WzDbDwgFiler* r) { return pCopy->readDwgFields(r); });
                  }),
                  eObjectImproperlyRead);
        EXPECT_EQ(implOf(pCopy.get())->m_recordIds.length(), 0u);
    }
    // UCS: 13 before any 71 is reported and skipped; the record still loads.
    {
        WzDbAuditInfo audit;
        const WzSmartPtr<RecordController> pController = WzRxObjectImpl<RecordController>::createObject();
        RecordController& controller = *pController;
        controller.m_create = &wzDbCreate_AcDbUCSTableRecord;
        controller.m_pAudit = &audit;
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setController(&controller);
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbSymbolTable")));
        f.append(WzResBuf::newStringBuffer(0, WzString(u"UCS")));
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbSymbolTableRecord")));
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbUCSTableRecord")));
        f.append(WzResBuf::newStringBuffer(2, WzString(u"Front")));
        // A group 13 takes its type from the 71 before it. This first point has none and cannot be
        // stored; the second follows type 5 and can.
        f.append(WzResBuf::newPointBuffer(13, 1, 2, 3));
        f.append(WzResBuf::newInt16Buffer(71, 5));
        f.append(WzResBuf::newPointBuffer(13, 4, 5, 6));
        f.append(WzResBuf::newStringBuffer(0, WzString(u"ENDTAB")));
        const WzSmartPtr<WzDbSymbolTable> pUcs = table(m_pDb->ucsTableId());
        ASSERT_EQ(pUcs->readDxf(&f), eOk);
        EXPECT_EQ(audit.errorCount(), 1);
        const WzDbObjectId front = pUcs->getAt(WzString(u"front"));
        ASSERT_FALSE(front.isNull());
        const auto* pImpl = static_cast<WzDbUCSTableRecordImpl*>(WzDbObjectImpl::getImpl(front.openOrThrow().get()));
        // One entry with type 5 and z = 6 shows that the bad point left nothing behind, neither an
        // entry nor a coordinate.
        ASSERT_EQ(pImpl->m_orthographicOrigins.length(), 1u);
        EXPECT_EQ(pImpl->m_orthographicOrigins[0].m_type, 5);
        EXPECT_EQ(pImpl->m_orthographicOrigins[0].m_origin[2], 6.0);
    }
}
// --- linetypes ---------------------------------------------------------------------------------

TEST_F(SymbolTableTest, LinetypePatternLengthAndDashCount)
{
    const WzSmartPtr<WzDbLinetypeTableRecord> p = WzDbLinetypeTableRecord::createObject();
    p->setDashCount(4);
    const double lengths[] = {0.5, -0.25, 0.0, -0.25};
    for (std::uint32_t i = 0; i < 4; ++i) p->setDashLengthAt(i, lengths[i]);
    // A new record keeps its stored 0 until asked to compute.
    EXPECT_EQ(p->patternLength(), 0.0);
    // Zero asks for the length to be worked out from the dashes, counting gaps by their size: 0.5
    // + 0.25 + 0 + 0.25 = 1.0.
    p->setPatternLength(0.0);
    EXPECT_DOUBLE_EQ(p->patternLength(), 1.0);
    p->setDashLengthAt(0, 2.0);
    EXPECT_DOUBLE_EQ(p->patternLength(), 1.0);  // kept until asked again
    // A length this close to zero counts as zero and asks for the same sum, now 2 + 0.25 + 0 +
    // 0.25 = 2.5.
    p->setPatternLength(1e-11);
    EXPECT_DOUBLE_EQ(p->patternLength(), 2.5);
    // Unlike setDashLengthAt, this form brings the pattern length up to date by itself: 2 + 1 + 0
    // + 0.25 = 3.25.
    p->setDashLengthR12(1, -1.0);
    EXPECT_DOUBLE_EQ(p->patternLength(), 3.25);
    // A new count clears all dashes, also those that would still fit, so the count has to be set
    // before the lengths.
    p->setDashCount(3);
    EXPECT_EQ(p->dashCount(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(p->dashLengthAt(i), 0.0);
    // 127 dashes are the most a record takes; one more is refused. The valid numbers then run from
    // 0 to 126, so 127 lies just past the end.
    EXPECT_EQ(codeOf([&] { p->setDashCount(128); }), eInvalidInput);
    EXPECT_EQ(codeOf([&] { p->setDashCount(127); }), eOk);
    EXPECT_EQ(codeOf([&] { p->dashLengthAt(127); }), eInvalidIndex);
    EXPECT_EQ(codeOf([&] { p->setDashLengthR12(127, 1.0); }), eInvalidIndex);
}

TEST_F(SymbolTableTest, LinetypeDwgTextAreasByVersion)
{
    // Any live id will do here, since the test only checks that the reference comes back
    // unchanged.
    const WzDbObjectId styleId = addLayer(u"style stand-in");
    for (int version : {21, 25, 26, 27})
    {
        for (const auto kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
        {
            const WzSmartPtr<WzDbLinetypeTableRecord> p = WzDbLinetypeTableRecord::createObject();
            p->setName(WzString(u"Texts"));
            p->setDescription(WzString(u"A -- T --"));
            p->setDashCount(4);
            WzLinetypeDash text;
            text.m_length = 0.0;
            text.m_flags = WzLinetypeDash::kText | WzLinetypeDash::kAbsoluteRotation;
            text.m_text = WzString(u"GAS");
            text.m_shapeScale = 0.1;
            text.m_rotation = 0.5;
            text.m_offsetX = -0.1;
            text.m_offsetY = 0.05;
            text.m_pStyleId = styleId.stub();
            p->setDashAt(1, text);
            // A text that fills the area to its very end (after "GAS" with its
            // terminator: 4 of 256 bytes, or 8 of 512), then one whose place
            // lies past the area: it cannot be stored and reads back empty.
            const std::uint32_t fill = 251u;
            // With its terminator the text needs 252 characters. After "GAS" that makes 4 + 252 =
            // 256 bytes, or 8 + 504 = 512 with two bytes each, so both sizes of the area are
            // filled exactly.
            WzLinetypeDash big = text;
            big.m_text = WzString(std::u16string(fill, u'x').c_str());
            p->setDashAt(2, big);
            WzLinetypeDash late = text;
            late.m_text = WzString(u"late");
            p->setDashAt(3, late);
            p->setDashLengthAt(0, 0.5);
            const WzSmartPtr<WzDbLinetypeTableRecord> q = WzDbLinetypeTableRecord::createObject();
            ASSERT_EQ(dwgRoundTrip(
                          kind, version, [&](WzDbDwgFiler* w) { p->writeDwgFields(w); },
                          [&](WzDbDwgFiler* r) { return q->readDwgFields(r); }),
                      eOk)
                << version;
            ASSERT_EQ(q->dashCount(), 4u);
            EXPECT_EQ(q->description(), WzString(u"A -- T --"));
            EXPECT_EQ(q->dashTextAt(1), WzString(u"GAS")) << version << kind;
            EXPECT_EQ(q->dashShapeNumberAt(1), 0);
            EXPECT_DOUBLE_EQ(q->dashScaleAt(1), 0.1);
            EXPECT_DOUBLE_EQ(q->dashRotationAt(1), 0.5);
            EXPECT_TRUE(q->dashRotationIsAbsoluteAt(1));
            EXPECT_EQ(q->dashStyleIdAt(1), styleId);
            double x = 0, y = 0;
            q->dashOffsetAt(1, x, y);
            EXPECT_DOUBLE_EQ(x, -0.1);
            EXPECT_DOUBLE_EQ(y, 0.05);
            // The only dash with a length is the first, so the total is 0.5; the test never sets a
            // pattern length itself.
            EXPECT_DOUBLE_EQ(q->patternLength(), 0.5);
            // The limited text area is a matter of files. A memory copy must lose nothing, so
            // there the late text comes back whole.
            if (kind == WzDbFiler::FileFiler)
            {
                EXPECT_EQ(q->dashTextAt(2).getLength(), int(fill)) << version;
                EXPECT_TRUE(q->dashTextAt(3).isEmpty()) << version;
            }
            else
            {
                EXPECT_EQ(q->dashTextAt(3), WzString(u"late"));
            }
        }
    }
    // R2007 without texts writes no area; R2004 always writes 256 bytes.
    const WzSmartPtr<WzDbLinetypeTableRecord> plain = WzDbLinetypeTableRecord::createObject();
    plain->setName(WzString(u"Dashed"));
    plain->setDashCount(2);
    std::uint64_t bits[2] = {};
    int slot = 0;
    for (int version : {25, 27})
    {
        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, version, m_pDb.get());
        w.openWrite(bytes);
        plain->writeDwgFields(&w);
        bits[slot++] = std::uint64_t(w.tell());
        w.closeWrite();
    }
    // The area takes 256 * 8 = 2048 bits in version 25. The 16 bits taken off leave room for the
    // other fields to be up to two bytes longer in version 27.
    EXPECT_GE(bits[0], bits[1] + 256 * 8 - 16);
}

TEST_F(SymbolTableTest, LinetypeDxfGroupsAndHostileCounts)
{
    const WzSmartPtr<WzDbLinetypeTableRecord> p = WzDbLinetypeTableRecord::createObject();
    p->setName(WzString(u"Long"));
    // Two more dashes than a DXF file gets. The writer must cut the count in group 73 and the 49s
    // to the same 12, or the count would promise lengths that are not there.
    p->setDashCount(14);
    for (std::uint32_t i = 0; i < 14; ++i) p->setDashLengthAt(i, i % 2 ? -0.1 : 0.2);
    for (int version : {16, 21, 27})
    {
        WzDxfGroupFiler f;
        f.setFileVersion(version);
        if (version <= 16)
            p->writeDxfFieldsR12(&f);
        else
            p->writeDxfFields(&f);
        int count49 = 0, value73 = -1;
        for (const WzResBufPtr& g : f.groups())
        {
            if (g->typeCode() == 49) ++count49;
            if (g->typeCode() == 73) value73 = g->int16Value();
        }
        EXPECT_EQ(count49, 12) << version;
        EXPECT_EQ(value73, 12) << version;
    }
    // Reading: 73 past 127 is refused, a 49 past the count is dropped; the
    // record keeps its other groups and the read goes on.
    struct Case
    {
        std::int16_t count;
        int lengths;
        std::uint32_t dashes;
        int reports;
    };
    // Extra lengths give one report however many there are: two too many give 1. A refused count
    // leaves no dashes, so each 49 is surplus, and count and lengths together give 2.
    const Case cases[] = {{2, 2, 2, 0}, {2, 4, 2, 1}, {200, 2, 0, 2}, {-1, 1, 0, 2}};
    for (const Case& c : cases)
    {
        WzDbAuditInfo audit;
        const WzSmartPtr<RecordController> pController = WzRxObjectImpl<RecordController>::createObject();
        pController->m_pAudit = &audit;
        WzDxfGroupFiler f;
        f.setController(pController.get());
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbLinetypeTableRecord")));
        f.append(WzResBuf::newStringBuffer(2, WzString(u"Read")));
        f.append(WzResBuf::newStringBuffer(3, WzString(u"described")));
        f.append(WzResBuf::newInt16Buffer(73, c.count));
        for (int i = 0; i < c.lengths; ++i)
        {
            f.append(WzResBuf::newDoubleBuffer(49, 0.25));
            f.append(WzResBuf::newInt16Buffer(74, 0));
        }
        f.append(WzResBuf::newDoubleBuffer(40, 0.5));
        f.append(WzResBuf::newStringBuffer(0, WzString(u"LTYPE")));
        const WzSmartPtr<WzDbLinetypeTableRecord> q = WzDbLinetypeTableRecord::createObject();
        ASSERT_EQ(q->readDxfFields(&f), eOk);
        EXPECT_EQ(q->dashCount(), c.dashes) << c.count;
        EXPECT_EQ(audit.errorCount(), c.reports) << c.count;
        EXPECT_EQ(q->description(), WzString(u"described"));
        EXPECT_DOUBLE_EQ(q->patternLength(), 0.5);
        // The reader stops at the group 0 that opens the next object and leaves it unread for the
        // caller.
        EXPECT_EQ(f.groups()[f.position()]->typeCode(), 0);
    }
}

TEST_F(SymbolTableTest, LinetypeTablePlacesWalksAndAudit)
{
    const WzDbObjectId dashed = addLinetype(u"Dashed");
    const WzDbObjectId byBlock = addLinetype(u"ByBlock");
    const WzDbObjectId byLayer = addLinetype(u"BYLAYER");
    const WzDbObjectId continuous = addLinetype(u"Continuous");
    EXPECT_EQ(m_pDb->impl()->m_linetypeByLayerId, byLayer);
    EXPECT_EQ(linetypes()->getAt(WzString(u"bylayer")), byLayer);
    EXPECT_TRUE(linetypes()->has(WzString(u"BYBLOCK")));
    // ByBlock and ByLayer have places of their own and are not counted as entries; only Dashed and
    // Continuous are.
    EXPECT_EQ(linetypes()->entryCount(), 2u);
    // A null id answers the number of ByLayer's place. The two special places use the top 16-bit
    // numbers, 0x7FFE for ByBlock and 0x7FFF for ByLayer, far from the ordinary entries.
    EXPECT_EQ(linetypes()->indexOfId(WzDbObjectId()), 0x7FFF);
    EXPECT_EQ(linetypes()->nameAt(0x7FFE), WzString(u"ByBlock"));
    EXPECT_EQ(linetypes()->idAt(0x7FFF), byLayer);
    EXPECT_EQ(linetypes()->indexOfName(WzString(u"byblock")), 0x7FFE);
    // The special places come before the entries, ByBlock first, and the backward walk is the
    // exact mirror.
    EXPECT_EQ(walk(linetypes()->newIterator(true, true), true),
              (std::vector<WzDbObjectId>{byBlock, byLayer, dashed, continuous}));
    EXPECT_EQ(walk(linetypes()->newIterator(false, true), true),
              (std::vector<WzDbObjectId>{continuous, dashed, byLayer, byBlock}));
    // A second ByLayer while the first lives.
    try
    {
        addLinetype(u"ByLayer");
        FAIL();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(WzError_DuplicateRecordName::holderOf(e), byLayer);
    }
    // Reserved records: no erase, no other name.
    m_pDb->impl()->m_linetypeContinuousId = continuous;
    // Reserved records are known by the ids the database keeps. ByLayer's was set when it was
    // added, while the one for Continuous is set by hand just above.
    EXPECT_EQ(linetype(continuous)->erase(true), eObjectCantBeErased);
    EXPECT_EQ(linetype(byLayer)->erase(true), eObjectCantBeErased);
    EXPECT_EQ(codeOf([&] { linetype(continuous)->setName(WzString(u"Solid")); }), eInvalidInput);
    // A change of case alone leaves the name the same for lookups, so it is allowed even on a
    // reserved record.
    EXPECT_EQ(codeOf([&] { linetype(continuous)->setName(WzString(u"CONTINUOUS")); }), eOk);

    // Audit: Continuous is not at entry 0 (one error), and the ByBlock place
    // holds a record of another name.
    static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(linetype(byBlock).get()))
        ->assignName(WzString(u"Odd"));
    WzDbAuditInfo audit;
    audit.setFixErrors(true);
    linetypes()->audit(&audit);
    EXPECT_EQ(audit.errorCount(), 2);
    EXPECT_EQ(linetypes()->idAt(0), continuous);
    // The audit does not rename the stray record. It makes a new ByBlock for the place and keeps
    // the old record in the table under its own name, so anything that refers to it still finds
    // it.
    const WzDbObjectId newByBlock = linetypes()->byBlockId();
    ASSERT_FALSE(newByBlock.isNull());
    EXPECT_NE(newByBlock, byBlock);
    EXPECT_EQ(symbolRecordName(newByBlock), WzString(u"ByBlock"));
    EXPECT_EQ(linetypes()->getAt(WzString(u"Odd")), byBlock);
    WzDbAuditInfo again;
    again.setFixErrors(true);
    linetypes()->audit(&again);
    EXPECT_EQ(again.errorCount(), 0);
}

TEST_F(SymbolTableTest, LinetypeRecordAudit)
{
    struct Case
    {
        // Their number also sets the dash count, so an empty list means a linetype without dashes.
        std::vector<std::int16_t> flags;  // one per dash
        double storedLength;
        const char16_t* description;
        int errors;
    };
    // Each faulty row must give one report, even where the repair changes two things, as in the
    // first and third rows. The last row is sound and must stay silent.
    const Case cases[] = {
        {{0}, 0.5, u"", 1},                    // one dash: removed, length cleared
        {{}, 2.0, u"", 1},                     // no dashes, length not 0
        {{0, 0}, 0.0, u"a\tb\nc", 1},           // one report, two characters
        {{0, 0, 16, 0, 0}, 0.0, u"ok", 1},     // bad element flags
        {{0, 0}, 0.0, u"ok", 0},
    };
    for (const Case& c : cases)
    {
        for (bool fix : {false, true})
        {
            const WzSmartPtr<WzDbLinetypeTableRecord> p = WzDbLinetypeTableRecord::createObject();
            p->setDashCount(std::uint32_t(c.flags.size()));
            for (std::uint32_t i = 0; i < c.flags.size(); ++i)
            {
                WzLinetypeDash dash;
                dash.m_length = 0.25;
                dash.m_flags = c.flags[i];
                p->setDashAt(i, dash);
            }
            // Where the row says 0 the length is computed from the dashes of 0.25 each, so two
            // dashes store 0.5 and the length itself is no fault.
            p->setPatternLength(c.storedLength);
            p->setDescription(WzString(c.description));
            WzDbAuditInfo audit;
            audit.setFixErrors(fix);
            // Called on the implementation directly because the record is in no table; the checks
            // here need only the record's own data.
            WzDbObjectImpl::getImpl(p.get())->audit(p.get(), &audit);
            EXPECT_EQ(audit.errorCount(), c.errors);
            if (!fix) continue;
            EXPECT_EQ(audit.fixCount(), c.errors);
            WzDbAuditInfo again;
            // The second run may only report. Zero errors then mean that the first run mended
            // everything, not that this one did.
            again.setFixErrors(false);
            WzDbObjectImpl::getImpl(p.get())->audit(p.get(), &again);
            EXPECT_EQ(again.errorCount(), 0);
        }
    }
}

// The traits the linetype generation reads.
class LinetypeTraitsBase : public WzGiDrawableTraits, public WzGiLinetypeTraits
{
public:
    // Takes a copy, so the checks can read the dashes after the call without relying on the
    // caller's array.
    void setDashes(const WzLinetypeDash* p, std::uint32_t n) override { m_dashes.assign(p, p + n); }
    void setPatternLength(double length) override { m_length = length; }
    double scale() const override { return 1.0; }
    void setScale(double) override {}
    std::vector<WzLinetypeDash> m_dashes;
    // Starts at a value no pattern length here has, so a length never handed over cannot pass for
    // a real one.
    double m_length = -1.0;
};
using LinetypeTraits = WzStaticRxObject<LinetypeTraitsBase>;

TEST_F(SymbolTableTest, LinetypeHandsItsPatternToDrawing)
{
    const WzDbObjectId byLayer = addLinetype(u"ByLayer");
    const WzDbObjectId dashed = addLinetype(u"Dashed");
    LinetypeTraits traits;
    // ByLayer has no pattern of its own: it hands over no dashes and answers with a different
    // value than an ordinary linetype does below.
    EXPECT_EQ(linetype(byLayer)->setAttributes(&traits), 0x10000u);
    EXPECT_TRUE(traits.m_dashes.empty());
    const WzSmartPtr<WzDbLinetypeTableRecord> p = linetype(dashed);
    p->setDashCount(2);
    p->setDashLengthAt(0, 0.5);
    p->setDashLengthAt(1, -0.25);
    // Given outright as 0.5 + 0.25, since setting the dash lengths does not update the total.
    p->setPatternLength(0.75);
    p->setAlignment('S');
    EXPECT_EQ(p->setAttributes(&traits), 0x40000u);
    ASSERT_EQ(traits.m_dashes.size(), 2u);
    EXPECT_EQ(traits.m_dashes[1].m_length, -0.25);
    EXPECT_EQ(traits.m_length, 0.75);
}
} // namespace symbol_table_test
