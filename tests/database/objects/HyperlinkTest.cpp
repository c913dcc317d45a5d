// Hyperlinks of objects: the collection's edits, the links stored as the
// object's "PE_URL" extended data and read back (name-only links, a
// description and location, a flags block followed by another link, data cut
// short), and the queries over an id list.

#include "../curves/CurveFixture.h"

#include <string>
#include <vector>

#include "database/objects/WzDbHyperlink.h"
#include "runtime/values/WzResBuf.h"
#include "tests/support/WzTestSupport.h"

namespace hyperlink_test
{
using curve_test::CurveTest;
using wztest::thrownCode;

class HyperlinkTest : public CurveTest
{
protected:
    // The cast to the concrete extension class is static, so nothing checks at run time that the
    // registered object really is one.
    static const WzDbEntityHyperlinkPE* pe() { return static_cast<WzDbEntityHyperlinkPE*>(wzEntityHyperlinkPE()); }
    // A chain of (code, text) items; a 1070 item holds the length of its text.
    static WzResBufPtr items(std::initializer_list<std::pair<int, const char16_t*>> list)
    {
        // The vector keeps the buffers alive until they are linked. After the return the caller
        // holds the head alone, and the rest live on through the link from the buffer before them.
        std::vector<WzResBufPtr> made;
        // For a 1070 item the text is just a way to spell a number: u"xx" has two characters, so
        // the buffer holds 2.
        for (const auto& [code, text] : list)
            made.push_back(code == 1070 ? WzResBuf::newInt16Buffer(code, std::int16_t(std::u16string(text).size()))
                                        : WzResBuf::newStringBuffer(code, WzString(text)));
        for (std::size_t i = 1; i < made.size(); ++i) made[i - 1]->setNextBuffer(made[i].get());
        return made.empty() ? WzResBufPtr() : made.front();
    }
    // Renders each link as name|description|location|flags so that whole collections compare in
    // one step. The flags become one character counted up from '0', so values 0 to 9 print as
    // their digit: link "a" with flags 3 gives "a|||3".
    static std::vector<std::u16string> names(WzDbHyperlinkCollection* p)
    {
        std::vector<std::u16string> out;
        for (std::uint32_t i = 0; i < p->count(); ++i)
        {
            const WzDbHyperlink& link = p->item(i);
            out.push_back(std::u16string(link.name().chars()) + u"|" + link.description().chars() + u"|" +
                          link.location().chars() + u"|" + char16_t(u'0' + link.flags()));
        }
        return out;
    }
};

TEST_F(HyperlinkTest, CollectionEditsKeepOrderAndRefuseBadIndexes)
{
    const WzDbHyperlinkCollectionPtr p = WzDbHyperlinkCollection::createObject();
    // With nothing to remove, both ends throw instead of doing nothing.
    EXPECT_EQ(thrownCode([&] { p->removeLast(); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { p->removeFirst(); }), eInvalidIndex);
    p->addLast(WzString(u"b"), WzString(), WzString());
    p->addFirst(WzString(u"a"), WzString(), WzString());
    // The count is 2 here, so index 2 is the end and the insertion appends.
    p->insertAt(2, WzString(u"c"), WzString(), WzString());
    p->insertAt(4, WzString(u"x"), WzString(), WzString());  // past the count: nothing
    p->insertAt(1, WzString(u"m"), WzString(u"d"), WzString(u"l"));
    EXPECT_EQ(names(p.get()), (std::vector<std::u16string>{u"a|||0", u"m|d|l|0", u"b|||0", u"c|||0"}));
    // The four items have indexes 0 to 3. Access and removal throw at 4, unlike insertAt, which
    // ignores an index past the count.
    EXPECT_EQ(thrownCode([&] { p->item(4); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { p->removeAt(4); }), eInvalidIndex);
    // item() gives a reference into the collection, so the flags set here show up in the later
    // reads.
    p->item(0).setFlags(3);
    EXPECT_EQ(p->item(0).flags(), 3);
    // Takes "m" out, and removeLast() then takes "c", which leaves "a" and "b" in their order.
    p->removeAt(1);
    p->removeLast();
    EXPECT_EQ(names(p.get()), (std::vector<std::u16string>{u"a|||3", u"b|||0"}));
}

TEST_F(HyperlinkTest, ExtendedDataReadsLinkByLink)
{
    struct Case
    {
        const char* name;
        WzResBufPtr chain;
        bool firstOnly;
        std::vector<std::u16string> links;
    };
    // 1001 carries the application name, 1000 a string, 1002 a brace. A string outside braces
    // starts a new link; inside them the first is the description and the second the location. In
    // the nested case the 1070 follows the description directly, so the location stays empty and
    // the flags are 2. A link cut short inside its braces is dropped with its name, while the
    // links completed before it stay.
    const Case cases[] = {
        {"two name-only links", items({{1001, u"PE_URL"}, {1000, u"a"}, {1000, u"b"}}), false, {u"a|||0", u"b|||0"}},
        {"first only", items({{1001, u"PE_URL"}, {1000, u"a"}, {1000, u"b"}}), true, {u"a|||0"}},
        {"description and location",
         items({{1001, u"PE_URL"}, {1000, u"n"}, {1002, u"{"}, {1000, u"d"}, {1000, u"l"}, {1002, u"}"}, {1000, u"z"}}),
         false, {u"n|d|l|0", u"z|||0"}},
        // The links after one with a flags block are read as well.
        {"flags block then a second link",
         items({{1001, u"PE_URL"}, {1000, u"n"}, {1002, u"{"}, {1000, u"d"}, {1002, u"{"}, {1070, u"xx"},
                {1002, u"}"}, {1002, u"}"}, {1000, u"second"}}),
         false, {u"n|d||2", u"second|||0"}},
        {"cut after the brace", items({{1001, u"PE_URL"}, {1000, u"a"}, {1000, u"b"}, {1002, u"{"}}), false,
         {u"a|||0"}},
        {"cut after the description", items({{1001, u"PE_URL"}, {1000, u"a"}, {1002, u"{"}, {1000, u"d"}}), false, {}},
        {"not a name first", items({{1001, u"PE_URL"}, {1070, u"x"}, {1000, u"a"}}), false, {}},
        {"application only", items({{1001, u"PE_URL"}}), false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzDbHyperlinkCollectionPtr p = WzDbHyperlinkCollection::createObject();
        // The reader adds to the collection it is given, so each case starts with a new one.
        wzReadHyperlinks(c.chain.get(), c.firstOnly, p.get());
        EXPECT_EQ(names(p.get()), c.links);
    }
}

TEST_F(HyperlinkTest, StoredLinksReadBackThroughTheExtension)
{
    WzDbEntityPtr pEntity = newEntity(m_pDb->modelSpaceBlockId());
    EXPECT_EQ(pe()->hyperlinkCountOf(pEntity.get()), 0u);
    EXPECT_FALSE(pe()->objectHasHyperlink(pEntity.get()));

    const WzDbHyperlinkCollectionPtr p = WzDbHyperlinkCollection::createObject();
    p->addLast(WzString(u"http://a"), WzString(), WzString(u"lost"));  // no location without description
    p->addLast(WzString(u"file.dwg"), WzString(u"Plan"), WzString(u"View1"));
    p->item(1).setFlags(5);  // not stored
    pe()->storeHyperlinks(pEntity.get(), p.get());
    const WzResBufPtr pChain = pEntity->xData(WzString(u"PE_URL"));
    ASSERT_TRUE(pChain);
    std::vector<int> codes;
    for (WzResBufPtr q = pChain; q; q = q->next()) codes.push_back(q->typeCode());
    // The first link has no description, so it is a lone 1000 and its location is dropped. The
    // second is its name, an opening brace, description, location and a closing brace. No 1070
    // appears, because the flags 5 are not written.
    EXPECT_EQ(codes, (std::vector<int>{1001, 1000, 1000, 1002, 1000, 1000, 1002}));

    // With false all links are read, and the flags come back as 0.
    const WzDbHyperlinkCollectionPtr pBack = pe()->hyperlinksOf(pEntity.get(), false);
    EXPECT_EQ(names(pBack.get()), (std::vector<std::u16string>{u"http://a|||0", u"file.dwg|Plan|View1|0"}));
    EXPECT_EQ(pBack->item(1).displayText(), WzString(u"Plan"));
    EXPECT_TRUE(pe()->objectHasHyperlink(pEntity.get()));

    WzDbEntityPtr pOther = newEntity(m_pDb->modelSpaceBlockId());
    WzDbObjectIdArray path;
    // The object without links comes first, so the queries have to go on past it to find the two
    // links of the second.
    path.append(pOther->objectId());
    path.append(pEntity->objectId());
    // Closed, so that the queries open them.
    pOther = nullptr;
    pEntity = nullptr;
    EXPECT_EQ(pe()->hyperlinkCountOfPath(path), 2u);
    EXPECT_TRUE(pe()->pathHasHyperlink(path));
    // With true the query stops at the first link found, hence one of the two.
    EXPECT_EQ(pe()->hyperlinksOfPath(path, true)->count(), 1u);
    EXPECT_EQ(pe()->hyperlinksOfPath(path, false)->count(), 2u);

    // An empty collection removes the data; a run-time object is refused.
    {
        // The inner scope closes the object again before the path is queried once more.
        const WzDbObjectPtr pAgain = path[1].openOrThrow(WzDb::kForWrite);
        const WzDbHyperlinkCollectionPtr pEmpty = WzDbHyperlinkCollection::createObject();
        pe()->storeHyperlinks(pAgain.get(), pEmpty.get());
        EXPECT_FALSE(pAgain->xData(WzString(u"PE_URL")));
    }
    // The collection itself serves as the run-time object. The test asks for a failure, not for a
    // particular code.
    EXPECT_NE(thrownCode([&] { pe()->hyperlinksOf(p.get(), false); }), 0);
    // A null id at the end of the path makes the whole count throw, although the ids before it can
    // be opened.
    path.append(WzDbObjectId());
    EXPECT_NE(thrownCode([&] { pe()->hyperlinkCountOfPath(path); }), 0);
}
} // namespace hyperlink_test
