// The base of the detail and section view styles, driven through a test
// subclass: the defaults of a new style, its name kept by the owner
// dictionary, the description's bound, the database defaults, and what a
// save for an older version and the load after it do with the display name
// and flags.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../DictionaryFixture.h"
#include "../CommonDataFixture.h"
#include "../ObjectModelFixture.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbModelDocViewStyle.h"
#include "database/objects/WzDbXrecord.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzRxInit.h"
#include "tests/support/WzTestSupport.h"

namespace model_doc_view_style_test
{
using wztest::thrownCode;

// Besides the style, the list holds what saving and loading work with: dictionaries for the names,
// xrecords for the round-trip data and the proxy that can replace a style. The array is a template
// argument of the fixture, so it needs static storage.
const WzDbClass::Id kClasses[] = {WzDbClass::AcDbDictionary, WzDbClass::AcDbDictionaryVar, WzDbClass::AcDbXrecord,
                                  WzDbClass::AcDbProxyObject, WzDbClass::AcDbModelDocViewStyle};

class RoundTripServices : public WzDbHostAppServices
{
public:
    WzDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
};

// The derived styles are not built yet: this one only gives the base a body.
class TestViewStyle : public WzDbModelDocViewStyle
{
public:
    explicit TestViewStyle(WzDbModelDocViewStyleImpl* p) noexcept : WzDbModelDocViewStyle(p) {}
    // The static cast holds because make() pairs this class with that record type. It lets the
    // tests reach fields such as m_switch and m_flags directly.
    WzDbModelDocViewStyleImpl* data() const { return static_cast<WzDbModelDocViewStyleImpl*>(m_pImpl); }
    static WzSmartPtr<TestViewStyle> make() { return wzCreateObjectWithImpl<TestViewStyle, WzDbModelDocViewStyleImpl>(); }
};

// Gives each test a database with a named-objects dictionary and, inside it, a dictionary of
// styles known by m_stylesId.
class ModelDocViewStyleTest : public dictionary_fixture::RegisteredClassesTest<kClasses>
{
protected:
    void SetUp() override
    {
        // Must come first, since the lines below already use m_pDb.
        ObjectModelTest::SetUp();
        m_pDb->setAppServices(&m_services);
        // The id is put straight into the database's record. It has to be there before the next
        // line, which makes this dictionary the owner of the styles dictionary.
        m_pDb->impl()->m_namedObjectsDictId = m_pDb->addObject(WzDbDictionary::createObject().get());
        m_stylesId = m_pDb->addObject(WzDbDictionary::createObject().get(), m_pDb->namedObjectsDictionaryId());
    }
    // The database refers to m_services, a member of this class that is destroyed before the
    // base's members. Releasing the database here keeps it from outliving its services.
    void TearDown() override { m_pDb = nullptr; }

    // A new style stored under key in the styles dictionary, open for write.
    WzSmartPtr<TestViewStyle> owned(const char16_t* key)
    {
        // The style stays open for the caller, while the dictionary is closed when the function
        // returns.
        const WzSmartPtr<TestViewStyle> p = TestViewStyle::make();
        const WzDbObjectPtr pDict = m_stylesId.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbDictionary>(pDict.get())->setAt(WzString(key), p.get());
        return p;
    }
    WzDbDictionaryPtr styles() const
    {
        return checkedCast<WzDbDictionary>(m_stylesId.openOrThrow(WzDb::kForRead).get());
    }
    // The round-trip record's chain, or null when there is none.
    static WzResBufPtr roundTrip(WzDbObject* p)
    {
        // The false argument asks for an existing record without creating one, so looking does not
        // change the style.
        const WzDbXrecordPtr pRecord = getOrCreateXrecord(p, WzString(u"ACAD_XREC_ROUNDTRIP"), false, 1);
        return pRecord ? pRecord->dataChain() : WzResBufPtr();
    }
    // Writes the chain as "code:value " items, each with a trailing space, as in "102:FLAGS 90:7
    // ". Group 90 is read as a 32-bit integer and every other group as a string, so it suits
    // chains of those kinds alone. A null head gives an empty string.
    static std::string chainText(const WzResBufPtr& head)
    {
        std::string s;
        for (const WzResBuf* p = head.get(); p; p = p->next().get())
        {
            s += std::to_string(p->typeCode()) + ":";
            s += p->typeCode() == 90 ? std::to_string(p->int32Value()) : wztest::narrow(p->stringValue());
            s += " ";
        }
        return s;
    }

    WzStaticRxObject<RoundTripServices> m_services;
    WzDbObjectId m_stylesId;
};

TEST_F(ModelDocViewStyleTest, NewStyleHasTheImperialDefaults)
{
    const WzSmartPtr<TestViewStyle> p = TestViewStyle::make();
    EXPECT_EQ(p->description(), WzString(u"Imperial24"));
    EXPECT_EQ(p->data()->m_displayName, WzString(u"Imperial24"));
    EXPECT_FALSE(p->data()->m_switch);
    EXPECT_EQ(p->data()->m_flags, 0);
    // The description's bound.
    EXPECT_EQ(thrownCode([&] { p->setDescription(WzString(std::u16string(256, u'd').c_str())); }), eInvalidInput);
    // The refused text of 256 characters has left the old description in place.
    EXPECT_EQ(p->description(), WzString(u"Imperial24"));
    // 255 characters is the longest description accepted.
    p->setDescription(WzString(std::u16string(255, u'd').c_str()));
    EXPECT_EQ(p->description().getLength(), 255);
}

TEST_F(ModelDocViewStyleTest, NameIsTheOwnerDictionarysKey)
{
    const WzSmartPtr<TestViewStyle> p = owned(u"Imperial24");
    // The returned pointer is dropped, but the entry stays in the dictionary and occupies the
    // name.
    owned(u"Taken");
    EXPECT_EQ(p->getName(), WzString(u"Imperial24"));
    struct Case
    {
        std::u16string name;
        int code;
    };
    // A name may have at most 254 characters, one fewer than a description. The cases share one
    // style, so the order counts: its own name must be tried before a rename succeeds. Code 0
    // stands for no exception.
    const Case cases[] = {
        {u"Imperial24", eInvalidInput},          // its own present name
        {u"Taken", eInvalidInput},               // another style's
        {std::u16string(255, u'n'), eInvalidInput},
        {u"bad*name", eInvalidInput},
        {u"", eInvalidInput},
        {std::u16string(254, u'n'), 0},
        {u"Detail A", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wztest::narrow(WzString(c.name.c_str())));
        const WzString before = p->getName();
        EXPECT_EQ(thrownCode([&] { p->setName(WzString(c.name.c_str())); }), c.code);
        // A refused rename keeps the name the style had before the call.
        EXPECT_EQ(p->getName(), c.code ? before : WzString(c.name.c_str()));
    }
    // Renaming moves the entry to the new key instead of adding one, so "Detail A" and "Taken" are
    // what remains.
    EXPECT_EQ(styles()->numEntries(), 2u);
    // Without owner, and with an owner that is no dictionary.
    const WzSmartPtr<TestViewStyle> pLoose = TestViewStyle::make();
    // Added without an owner id, so the style is in the database but has no dictionary to look its
    // name up in.
    m_pDb->addObject(pLoose.get());
    EXPECT_EQ(thrownCode([&] { pLoose->getName(); }), eOwnerNotSet);
    EXPECT_EQ(thrownCode([&] { pLoose->setName(WzString(u"X")); }), eOwnerNotSet);
    const WzDbObjectId xrecordId = m_pDb->addObject(WzDbXrecord::createObject().get());
    // Now there is an owner, but an xrecord has no keys, and the code changes from eOwnerNotSet to
    // eInvalidOwnerObject.
    pLoose->setOwnerId(xrecordId);
    EXPECT_EQ(thrownCode([&] { pLoose->getName(); }), eInvalidOwnerObject);
    EXPECT_EQ(thrownCode([&] { pLoose->setName(WzString(u"X")); }), eInvalidOwnerObject);
}

TEST_F(ModelDocViewStyleTest, DatabaseDefaultsNameTheStyleByMeasurement)
{
    const WzSmartPtr<TestViewStyle> p = owned(u"Mine");
    // Set beforehand so that the reset to false can be seen.
    p->data()->m_switch = true;
    m_pDb->setMEASUREMENT(1);
    // Without an argument the style uses the database it belongs to. MEASUREMENT 1 gives
    // "Metric50" and 0 gives "Imperial24".
    p->setDatabaseDefaults();
    EXPECT_EQ(p->getName(), WzString(u"Metric50"));
    EXPECT_FALSE(p->data()->m_switch);
    m_pDb->setMEASUREMENT(0);
    p->setDatabaseDefaults(m_pDb.get());
    EXPECT_EQ(p->getName(), WzString(u"Imperial24"));
    // Already its name, or another's: the rename refuses.
    EXPECT_EQ(thrownCode([&] { p->setDatabaseDefaults(); }), eInvalidInput);
    const WzSmartPtr<TestViewStyle> pOther = owned(u"Other");
    m_pDb->setMEASUREMENT(1);
    // The first style takes the metric name, so the defaults of the second run into a name already
    // in use.
    p->setName(WzString(u"Metric50"));
    EXPECT_EQ(thrownCode([&] { pOther->setDatabaseDefaults(); }), eInvalidInput);
    EXPECT_EQ(pOther->getName(), WzString(u"Other"));
    // An unowned style only clears its switch; no database at all is 122.
    const WzSmartPtr<TestViewStyle> pLoose = TestViewStyle::make();
    pLoose->data()->m_switch = true;
    // The style was never added to a database and none is passed, so there is no measurement to go
    // by.
    EXPECT_EQ(thrownCode([&] { pLoose->setDatabaseDefaults(); }), eNoDatabase);
    // With a database given the call succeeds; lacking an owner, the style has no name to change.
    pLoose->setDatabaseDefaults(m_pDb.get());
    EXPECT_FALSE(pLoose->data()->m_switch);
    // The record's own step: no object, or an object of another class.
    EXPECT_EQ(pLoose->data()->setDatabaseDefaults(nullptr, m_pDb.get()), eNotApplicable);
    // A null object is answered with a returned code, whereas an object of the wrong class makes
    // the same step throw.
    const WzDbXrecordPtr pXrecord = WzDbXrecord::createObject();
    EXPECT_EQ(thrownCode([&] { pLoose->data()->setDatabaseDefaults(pXrecord.get(), m_pDb.get()); }),
              eNotThatKindOfClass);
}

TEST_F(ModelDocViewStyleTest, SaveForAnOlderVersionByFormatVersionAndRoundTrip)
{
    struct Case
    {
        int format;
        int version;
        bool roundTrip;
        const char16_t* displayName;
        const char* after;  // "erased", "proxy" or the round-trip chain ("" none)
    };
    // In format 1 at version 21 the style becomes a proxy if round trip is on and is erased if it
    // is off; at version 16 it is erased even with round trip on. Format 0 at 21, and format 1 at
    // 23 and 31, keep the style and add the record, at 31 even with round trip off. Version 32
    // needs no record. An empty display name yields none either, although the flags are 7.
    const Case cases[] = {
        {1, 21, true, u"Shown", "proxy"},
        {1, 21, false, u"Shown", "erased"},
        {1, 16, true, u"Shown", "erased"},
        {0, 21, true, u"Shown", "102:DISPLAYNAME 1:Shown 102:FLAGS 90:7 "},
        {1, 23, true, u"Shown", "102:DISPLAYNAME 1:Shown 102:FLAGS 90:7 "},
        {1, 31, false, u"Shown", "102:DISPLAYNAME 1:Shown 102:FLAGS 90:7 "},
        {1, 32, true, u"Shown", ""},
        {0, 31, true, u"", ""},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " version " << c.version << " round trip "
                                        << c.roundTrip);
        m_services.setSAVEROUNDTRIP(c.roundTrip);
        // Each case has its own key, "Sa", "Sb" and so on, so an entry erased or replaced by a
        // proxy does not affect the next case.
        const std::u16string key = u"S" + std::u16string(1, char16_t(u'a' + n++));
        WzSmartPtr<TestViewStyle> p = owned(key.c_str());
        p->data()->m_displayName = WzString(c.displayName);
        p->data()->m_flags = 7;
        // Taken before the save, because afterwards the style may be erased or another object may
        // stand under this id.
        const WzDbObjectId id = p->objectId();
        WzDbObjectImpl::getImpl(p.get())->decomposeEntryForSave(p.get(), c.format, c.version);
        const std::string after = c.after;
        if (after == "erased")
        {
            EXPECT_TRUE(id.isErased());
            // Erasing the style must also remove its key, or the dictionary would still name an
            // erased object.
            EXPECT_FALSE(styles()->has(WzString(key.c_str())));
        }
        else if (after == "proxy")
        {
            // The proxy holds the style's place under its key.
            const WzDbObjectPtr pNow = id.openOrThrow(WzDb::kForRead);
            EXPECT_NE(dynamic_cast<WzDbProxyObject*>(pNow.get()), nullptr);
            // The key still leads to the same id, so references to the style now reach the proxy.
            EXPECT_EQ(styles()->getAt(WzString(key.c_str())), id);
        }
        else
        {
            // Without a record the chain is null and the text empty, which matches the "" cases.
            EXPECT_EQ(chainText(roundTrip(p.get())), after);
        }
        m_services.setSAVEROUNDTRIP(true);
    }
}

TEST_F(ModelDocViewStyleTest, LoadTakesBackTheRoundTripRecordOrTheKey)
{
    // What a save for version 31 keeps comes back after an older file's read
    // (which leaves display name and flags empty), and the record goes.
    const WzSmartPtr<TestViewStyle> p = owned(u"Keyed");
    p->data()->m_displayName = WzString(u"Shown");
    p->data()->m_flags = 9;
    WzDbObjectImpl::getImpl(p.get())->decomposeEntryForSave(p.get(), 0, 31);
    // Stops here if the save left no record, since the restore below would have nothing to take
    // back.
    ASSERT_NE(roundTrip(p.get()), nullptr);
    p->data()->m_displayName = WzString();
    p->data()->m_flags = 0;
    WzDbObjectImpl::getImpl(p.get())->restoreAfterLoad(p.get(), 0, 31);
    EXPECT_EQ(p->data()->m_displayName, WzString(u"Shown"));
    EXPECT_EQ(p->data()->m_flags, 9);
    // The record is used up by the load, so old values cannot return at a later one.
    EXPECT_EQ(roundTrip(p.get()), nullptr);

    // Pairs: a value of another group is skipped; a pair not starting with
    // 102 ends the reading.
    struct Item
    {
        int code;
        const char16_t* text;  // groups 1 and 102
        int value;             // groups 70 and 90
    };
    struct Case
    {
        std::vector<Item> items;
        const char16_t* displayName;
        int flags;
    };
    // The first chain skips the pair X/70, then sets the flags to 4 and the name to "Given". In
    // the second the pair after the name starts with group 1, so reading ends and the flags stay
    // 0. The third has a FLAGS item without its value, and the fourth has no record at all; both
    // leave the flags at 0 and take the name from the key.
    const Case cases[] = {
        {{{102, u"X", 0}, {70, nullptr, 5}, {102, u"FLAGS", 0}, {90, nullptr, 4}, {102, u"DISPLAYNAME", 0},
          {1, u"Given", 0}},
         u"Given", 4},
        {{{102, u"DISPLAYNAME", 0}, {1, u"First", 0}, {1, u"Stray", 0}, {102, u"FLAGS", 0}, {90, nullptr, 4}}, u"First", 0},
        {{{102, u"FLAGS", 0}}, u"Keyed", 0},
        {{}, u"Keyed", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wztest::narrow(WzString(c.displayName)));
        // All cases use the same style, so what the last one restored is cleared first.
        p->data()->m_displayName = WzString();
        p->data()->m_flags = 0;
        if (!c.items.empty())
        {
            // The true argument creates the record, which the load of the case before has removed.
            const WzDbXrecordPtr pRecord = getOrCreateXrecord(p.get(), WzString(u"ACAD_XREC_ROUNDTRIP"), true, 1);
            WzResBufPtr head, last;
            for (const Item& i : c.items)
            {
                // An item with text becomes a string buffer; without text, group 70 becomes a
                // 16-bit integer and any other group a 32-bit one.
                const WzResBufPtr item = i.text ? WzResBuf::newStringBuffer(i.code, WzString(i.text))
                                         : i.code == 70 ? WzResBuf::newInt16Buffer(70, std::int16_t(i.value))
                                                        : WzResBuf::newInt32Buffer(i.code, i.value);
                // Links the new item to the tail. The first item has no tail and becomes the head,
                // which is what the record is given.
                if (last) last->setNextBuffer(item.get());
                else head = item;
                last = item;
            }
            pRecord->setDataChain(head.get());
        }
        WzDbObjectImpl::getImpl(p.get())->restoreAfterLoad(p.get(), 0, 31);
        // A style still without display name takes its key.
        EXPECT_EQ(p->data()->m_displayName, WzString(c.displayName));
        EXPECT_EQ(p->data()->m_flags, c.flags);
        // The record goes even when its reading ended early, as after the stray item.
        EXPECT_EQ(roundTrip(p.get()), nullptr);
    }
    // Unowned and without record: nothing to take.
    const WzSmartPtr<TestViewStyle> pLoose = TestViewStyle::make();
    m_pDb->addObject(pLoose.get());
    pLoose->data()->m_displayName = WzString();
    // With neither a record nor an owner's key to draw on, the load succeeds and leaves the name
    // empty.
    WzDbObjectImpl::getImpl(pLoose.get())->restoreAfterLoad(pLoose.get(), 0, 31);
    EXPECT_TRUE(pLoose->data()->m_displayName.isEmpty());
}
}  // namespace model_doc_view_style_test

namespace model_doc_view_style_test
{
// The same steps reached as a save prepares the drawing: the walk over the
// named-objects dictionary runs them on the styles it holds, one of which
// leaves its place to a proxy.
TEST_F(ModelDocViewStyleTest, PreparingTheDrawingForAnOlderVersionRunsTheStyleSteps)
{
    struct Case
    {
        int format;
        int version;
        const char* after;
    };
    // The expected results agree with the direct calls: format 1 at 21 gives a proxy and 31 gives
    // a record in either format. Version 33 leaves the style without one.
    const Case cases[] = {{1, 21, "proxy"}, {0, 31, "record"}, {1, 31, "record"}, {0, 33, "none"}};
    WzDbObjectId kept;
    {
        // The styles dictionary has to be under this key of the named-objects dictionary for the
        // walk to reach it. The scope closes the parent, which is opened for write again in each
        // case.
        const WzDbDictionaryPtr pNamed =
            checkedCast<WzDbDictionary>(m_pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get());
        kept = pNamed->setAt(WzString(u"ACAD_DETAILVIEWSTYLE"), WzDbDictionary::createObject().get());
    }
    // Opens the dictionary afresh for each question, so it is not held open while the save step
    // works on it.
    const auto keptStyles = [&] { return checkedCast<WzDbDictionary>(kept.openOrThrow(WzDb::kForRead).get()); };
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " version " << c.version);
        // Styles of earlier cases stay in the dictionary and are walked again, so each case checks
        // just the one under its own key.
        const std::u16string key = u"W" + std::u16string(1, char16_t(u'a' + n++));
        WzDbObjectId id;
        {
            // The inner scope closes the style before the walk, which has to open it itself.
            const WzSmartPtr<TestViewStyle> p = TestViewStyle::make();
            checkedCast<WzDbDictionary>(kept.openOrThrow(WzDb::kForWrite).get())->setAt(WzString(key.c_str()), p.get());
            p->data()->m_displayName = WzString(u"Shown");
            p->data()->m_flags = 3;
            id = p->objectId();
        }
        {
            const WzDbObjectPtr pNamed = m_pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite);
            // Starts at the named-objects dictionary and not at the style, so the style steps run
            // only if the walk passes them on with the format and version.
            static_cast<WzDbDictionaryImpl*>(WzDbObjectImpl::getImpl(pNamed.get()))
                ->decomposeForSave(pNamed.get(), c.format, c.version);
        }
        const WzDbObjectPtr pNow = id.openOrThrow(WzDb::kForRead);
        const std::string after = c.after;
        // Only the first case may leave a proxy; in the others the style must still be itself.
        EXPECT_EQ(dynamic_cast<WzDbProxyObject*>(pNow.get()) != nullptr, after == "proxy");
        if (after != "proxy")
        {
            EXPECT_EQ(chainText(roundTrip(pNow.get())),
                      after == "record" ? "102:DISPLAYNAME 1:Shown 102:FLAGS 90:3 " : "");
        }
        // Proxy or style, the key must go on leading to the same id after the save step.
        EXPECT_EQ(keptStyles()->getAt(WzString(key.c_str())), id);
    }
}
}  // namespace model_doc_view_style_test
