// The drawing's summary information: custom properties, copies in and out
// of the database under undo, the "DWGPROPS" xrecord both ways, and real
// drawings of both kinds (summary section or xrecord).

#include "HeaderFilingFixture.h"

#include "database/summaryinfo/WzDbSummaryInfoImpl.h"

namespace summary_info_test
{
// Checks how a drawing's summary information is edited, stored and filed. The tests fetch a
// detached summary, change it and hand it back with putSummaryInfo(); a fresh fetch then shows
// what the database holds. The filing tests push the same data through the "DWGPROPS" xrecord in
// the named objects dictionary, which the load consumes. The last test reads real drawings and
// compares an older one with a newer one. Strings are narrowed here so that comparisons and
// failure messages use plain std::string.
std::string text(const WzString& s) { return wztest::narrow(s); }

class SummaryInfoTest : public HeaderFilingFixture
{
protected:
    // Each call fetches anew, so a second call shows the database's state and not edits pending in
    // an earlier result.
    WzDbDatabaseSummaryInfoPtr info() { return databaseSummaryInfo(m_pDb.get()); }
    // Flattens the pairs to "key|value" in index order, so one vector comparison covers order,
    // duplicates and blank pairs.
    std::vector<std::string> customs(const WzDbDatabaseSummaryInfo* p)
    {
        std::vector<std::string> out;
        for (int i = 0; i < p->customCount(); ++i)
        {
            WzString k, v;
            p->customAt(i, k, v);
            out.push_back(text(k) + "|" + text(v));
        }
        return out;
    }
    // Null when the entry is missing or is no xrecord; the save test relies on this to see that
    // loading removed it.
    WzDbXrecordPtr dwgProps()
    {
        const WzDbObjectPtr p = namedObjects(m_pDb.get())->openAt(WzString(u"DWGPROPS"), WzDb::kForRead);
        return p ? tryCast<WzDbXrecord>(p.get()) : WzDbXrecordPtr();
    }
};

TEST_F(SummaryInfoTest, CustomPropertiesEdgeCases)
{
    WzDbDatabaseSummaryInfoPtr p = info();
    p->addCustom(WzString(u"Client"), WzString(u"A"));
    p->addCustom(WzString(u"Client"), WzString(u"B"));  // a second pair of the same key
    WzString value;
    // Lookup ignores case and stops at the first match, so "CLIENT" yields "A" and not "B".
    EXPECT_TRUE(p->customValue(WzString(u"CLIENT"), value));
    EXPECT_EQ(text(value), "A");
    EXPECT_FALSE(p->removeCustom(WzString(u"CLIENT")));  // removal compares exactly
    EXPECT_FALSE(p->customValue(WzString(u"nothing"), value));
    // The failed lookup has cleared the "A" left by the earlier one.
    EXPECT_TRUE(value.isEmpty());
    // Setting matches the key exactly and overwrites the first match only: "A" becomes "C" while
    // the second pair keeps "B".
    p->setCustomValue(WzString(u"Client"), WzString(u"C"));
    p->setCustomValue(WzString(u"client"), WzString(u"D"));  // another key: appended
    EXPECT_EQ(customs(p.get()), (std::vector<std::string>{"Client|C", "Client|B", "client|D"}));
    // Of two equal keys just the first goes, so "Client|B" survives.
    EXPECT_TRUE(p->removeCustom(WzString(u"Client")));
    EXPECT_EQ(customs(p.get()), (std::vector<std::string>{"Client|B", "client|D"}));
    // Two pairs remain, so the valid indexes are 0 and 1, and these are the nearest on either
    // side.
    for (int bad : {-1, 2})
    {
        WzString k, v;
        EXPECT_EQ(wztest::thrownCode([&] { p->customAt(bad, k, v); }), eInvalidIndex) << bad;
        EXPECT_EQ(wztest::thrownCode([&] { p->removeCustomAt(bad); }), eInvalidIndex) << bad;
    }
    EXPECT_EQ(wztest::thrownCode([&] { p->setCustomAt(-1, WzString(), WzString()); }), eInvalidIndex);

    WzDbDatabaseSummaryInfoPtr q = info();
    // Setting past the end grows the list instead of throwing: index 5 on an empty list gives five
    // blank pairs and then the new one. The list is empty because p was never put back.
    q->setCustomAt(5, WzString(u"k"), WzString(u"v"));
    EXPECT_EQ(customs(q.get()), (std::vector<std::string>{"|", "|", "|", "|", "|", "k|v"}));
}

TEST_F(SummaryInfoTest, CopiesInAndOutOfTheDatabaseUnderUndo)
{
    EXPECT_EQ(wztest::thrownCode([] { databaseSummaryInfo(nullptr); }), eNullObjectPointer);
    EXPECT_EQ(wztest::thrownCode([] { putSummaryInfo(nullptr); }), eNullObjectPointer);
    WzDbDatabaseSummaryInfoPtr loose = info();
    // Without a database the summary has no destination, which is reported differently from a null
    // pointer.
    loose->setDatabase(nullptr);
    EXPECT_EQ(wztest::thrownCode([&] { putSummaryInfo(loose.get()); }), eNoDatabase);

    m_pDb->startUndoRecord();
    WzDbDatabaseSummaryInfoPtr p = info();
    EXPECT_EQ(p->database(), m_pDb.get());
    p->setTitle(WzString(u"Plan"));
    p->addCustom(WzString(u"k"), WzString(u"v"));
    // A copy: the database keeps its own until it is put back.
    EXPECT_TRUE(info()->title().isEmpty());
    putSummaryInfo(p.get());
    // The put stored a copy too, so a later change to p must not show up in the database.
    p->setTitle(WzString(u"changed afterwards"));
    EXPECT_EQ(text(info()->title()), "Plan");
    EXPECT_EQ(customs(info().get()), (std::vector<std::string>{"k|v"}));

    // A second record separates the two puts, so that undo() takes back "Second" and leaves
    // "Plan".
    m_pDb->startUndoRecord();
    WzDbDatabaseSummaryInfoPtr second = info();
    second->setTitle(WzString(u"Second"));
    putSummaryInfo(second.get());
    m_pDb->undo();
    EXPECT_EQ(text(info()->title()), "Plan");
    EXPECT_EQ(customs(info().get()), (std::vector<std::string>{"k|v"}));
}

TEST_F(SummaryInfoTest, DwgPropsSaveThenLoad)
{
    struct Case
    {
        const char* what;
        int pairs;
        int written;
    };
    // The xrecord has room for ten pairs; the cases lie at none and beyond the limit.
    for (const Case& c : {Case{"no custom properties", 0, 0}, Case{"twelve pairs", 12, 10}})
    {
        SCOPED_TRACE(c.what);
        WzDbDatabaseSummaryInfoPtr p = info();
        p->setTitle(WzString(u"T"));
        p->setAuthor(WzString(u"A"));
        p->setLastSavedBy(WzString(u"someone"));
        p->setHyperlinkBase(WzString(u"http://h/"));
        while (p->customCount() > 0) p->removeCustomAt(0);
        for (int i = 0; i < c.pairs; ++i)
            p->addCustom(WzString(u"key") + WzString(std::to_string(i).c_str()), WzString(u"v"));
        // The save takes only the database, so the edits must be put back first.
        putSummaryInfo(p.get());
        saveDwgPropsXrecord(m_pDb.get());
        const WzDbXrecordPtr pX = dwgProps();
        ASSERT_TRUE(pX);
        std::vector<int> codes;
        // The count starts at -1 so that a missing code 90 item fails even where 0 is expected.
        int slots = 0, equalsOnly = 0, count = -1;
        for (WzResBufPtr b = pX->dataChain(); b; b = b->next())
        {
            codes.push_back(b->typeCode());
            // All ten slots, codes 300 to 309, are written whatever the number of pairs; an unused
            // one holds a bare "=". No pairs give ten of these, twelve pairs give none.
            if (b->typeCode() >= 300 && b->typeCode() <= 309)
            {
                ++slots;
                equalsOnly += b->stringValue() == WzString(u"=");
            }
            if (b->typeCode() == 90) count = b->int32Value();
        }
        EXPECT_EQ(codes.front(), 1);
        EXPECT_EQ(slots, 10);
        EXPECT_EQ(equalsOnly, 10 - c.written);
        EXPECT_EQ(count, c.written);
        // Loading the xrecord into a fresh summary gives the same values back.
        m_pDb->impl()->m_pSummaryInfo = nullptr;
        // The database's summary was dropped just before, so the values checked below must come
        // from the xrecord.
        loadDwgPropsXrecord(m_pDb.get());
        const WzDbDatabaseSummaryInfoPtr back = info();
        EXPECT_EQ(text(back->title()), "T");
        EXPECT_EQ(text(back->author()), "A");
        EXPECT_EQ(text(back->lastSavedBy()), "someone");
        EXPECT_EQ(text(back->hyperlinkBase()), "http://h/");
        EXPECT_EQ(back->customCount(), c.written);
        EXPECT_FALSE(dwgProps());
    }
}

TEST_F(SummaryInfoTest, DwgPropsCustomEntryForms)
{
    // An entry splits at its first "=", so "a=b=c" gives key "a" and value "b=c". One side may be
    // empty, but not both, and an entry without "=" gives no pair; nullptr marks those.
    const std::pair<const char16_t*, const char*> entries[] = {
        {u"key=", "key|"}, {u"=value", "|value"}, {u"a=b=c", "a|b=c"}, {u"=", nullptr}, {u"novalue", nullptr}};
    WzResBufPtr pFirst = WzResBuf::newStringBuffer(1, WzString(u"DWGPROPS COOKIE"));
    WzResBufPtr pLast = pFirst;
    int code = 300;
    for (const auto& [entry, expected] : entries)
    {
        (void)expected;
        WzResBufPtr p = WzResBuf::newStringBuffer(code++, WzString(entry));
        pLast->setNextBuffer(p.get());
        pLast = p;
    }
    // Items of other codes and kinds are passed over.
    WzResBufPtr pNumber = WzResBuf::newDoubleBuffer(40, 0.0);
    pLast->setNextBuffer(pNumber.get());
    putXrecord(namedObjects(m_pDb.get(), WzDb::kForWrite).get(), u"DWGPROPS", pFirst.get());
    loadDwgPropsXrecord(m_pDb.get());
    std::vector<std::string> expected;
    for (const auto& [entry, result] : entries)
        if (result) expected.push_back(result);
    EXPECT_EQ(customs(info().get()), expected);
}

// Drawings without a summary section carry "DWGPROPS"; later ones a section.
TEST_F(HeaderFilingFixture, RealDrawingsReadTheirSummaryInformation)
{
    struct Pair
    {
        const char* older;
        const char* newer;
    };
    for (const Pair& pair : {Pair{"example_2000.dwg", "example_2004.dwg"}, Pair{"example_r14.dwg", "example_2004.dwg"},
                             Pair{"example_2000.dxf", "example_2004.dwg"}})
    {
        SCOPED_TRACE(pair.older);
        const WzDbDatabasePtr pOld = read(pair.older);
        const WzDbDatabasePtr pNew = read(pair.newer);
        ASSERT_TRUE(pOld && pNew);
        const WzDbDatabaseSummaryInfoPtr a = databaseSummaryInfo(pOld.get());
        const WzDbDatabaseSummaryInfoPtr b = databaseSummaryInfo(pNew.get());
        // Guards the next comparison, which two empty strings would also pass.
        EXPECT_FALSE(a->lastSavedBy().isEmpty());
        EXPECT_EQ(text(a->lastSavedBy()), text(b->lastSavedBy()));
        EXPECT_EQ(text(a->title()), text(b->title()));
        EXPECT_EQ(a->customCount(), b->customCount());
        // The xrecord has gone into the summary.
        EXPECT_FALSE(namedObjects(pOld.get())->has(WzString(u"DWGPROPS")));
    }
}
} // namespace summary_info_test
