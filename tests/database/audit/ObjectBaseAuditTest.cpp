// The audit of the data every object has, on an xrecord of a new database:
// extension dictionary ids that name no dictionary, persistent reactors that
// open nothing, and extended data with unregistered applications, bad group
// codes, huge values, dangling handles and unpaired brackets; fixed with
// fixing on, only counted with it off.

#include "NewDatabaseFixture.h"

#include <functional>
#include <memory>

#include "database/audit/WzDbAuditInfo.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzXDataBuffer.h"
#include "database/objectmodel/WzXDataIterator.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"

namespace object_base_audit_test
{
using wztest::narrow;

// Gives each test one xrecord in the named objects dictionary. A test plants damage in the object
// behind it through impl(), runs audit() and then compares the error lines, the two counters and
// the stored state.
class ObjectBaseAuditTest : public NewDatabaseFixture
{
protected:
    void SetUp() override
    {
        // The base set-up makes m_pDb, so it has to run before the dictionary is opened.
        NewDatabaseFixture::SetUp();
        auto pRoot = checkedCast<WzDbDictionary>(m_pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get());
        // Just the id is kept, so later steps can open the record for read or for write as they
        // need.
        m_id = pRoot->setAt(WzString(u"AUDITED"), WzDbXrecord::createObject().get());
    }
    // The bare pointer is good while something holds the object. In a line such as
    // impl(m_id.openOrThrow(...))->m_extDictId = bad the temporary lives to the end of the full
    // expression, which is long enough.
    WzDbObjectImpl* impl(const WzDbObjectPtr& p) { return WzDbObjectImpl::getImpl(p.get()); }

    // Audits the xrecord once; the error lines.
    std::vector<WzAuditReportLine> audit(bool fix, WzDbAuditInfo& report)
    {
        report.setFixErrors(fix);
        // Fixing changes the record, so it is opened for write then; a counting run gets by with a
        // read open.
        m_id.openOrThrow(fix ? WzDb::kForWrite : WzDb::kForRead)->audit(&report);
        std::vector<WzAuditReportLine> out;
        // Lines of other kinds are dropped, so the sizes the tests compare are numbers of errors.
        for (const auto& line : report.reportLines())
            if (line.kind == WzAuditReportLine::kError) out.push_back(line);
        return out;
    }

    // A handle no object has: its id opens nothing, erased or not.
    WzDbObjectId danglingId(std::uint64_t handle) { return m_pDb->objectIdForHandle(WzDbHandle(handle), true); }

    WzDbObjectId m_id;
};

// Plants ids of live objects that are not the record's extension dictionary and expects one error
// for each, cleared to null when fixing. The last two parts show what must pass without an error.
TEST_F(ObjectBaseAuditTest, ExtensionDictionaryThatIsNoDictionary)
{
    struct Case
    {
        const char* what;
        // A function, so the xrecord case makes its object when the loop reaches it. It runs once
        // per pass, and the second pass puts a new record under the same key.
        std::function<WzDbObjectId()> id;
        std::function<std::string(const WzDbObjectId&)> named;
    };
    // The named objects dictionary is a dictionary by class and is still refused, so the audit
    // cannot decide by class alone.
    const Case cases[] = {
        {"a layer", [&] { return m_pDb->layerZeroId(); },
         [](const WzDbObjectId& id) { return narrow(describeObject(id.openOrThrow().get())); }},
        {"the named objects dictionary", [&] { return m_pDb->namedObjectsDictionaryId(); },
         [](const WzDbObjectId& id) { return narrow(describeObject(id.openOrThrow().get())); }},
        {"an xrecord", [&] {
             auto pRoot = checkedCast<WzDbDictionary>(m_pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get());
             return pRoot->setAt(WzString(u"OTHER"), WzDbXrecord::createObject().get());
         },
         [](const WzDbObjectId& id) { return narrow(describeObject(id.openOrThrow().get())); }},
    };
    for (const Case& c : cases)
        for (bool fix : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (fix ? ", fixing" : ""));
            const WzDbObjectId bad = c.id();
            // Planted anew on each pass, because a fixing run sets the field to null.
            impl(m_id.openOrThrow(WzDb::kForWrite))->m_extDictId = bad;
            WzDbAuditInfo report;
            const auto lines = audit(fix, report);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(narrow(lines[0].name), narrow(describeObject(m_id.openOrThrow().get())));
            // The expected text is built after the audit by opening the bad object, so that object
            // also has to survive the fixing run.
            EXPECT_EQ(narrow(lines[0].value), "Extension dictionary Id " + c.named(bad));
            EXPECT_EQ(narrow(lines[0].validation), "Invalid");
            EXPECT_EQ(narrow(lines[0].defaultValue), "Set to Null");
            EXPECT_EQ(report.errorCount(), 1);
            EXPECT_EQ(report.fixCount(), fix ? 1 : 0);
            // Null after fixing, still the bad id after counting.
            EXPECT_EQ(impl(m_id.openOrThrow())->m_extDictId.isNull(), fix);
        }
    // An erased one is not looked at; a real extension dictionary passes.
    {
        // The id opens nothing, so the audit has no object to judge and writes no error, even with
        // fixing on.
        impl(m_id.openOrThrow(WzDb::kForWrite))->m_extDictId = danglingId(0xFFFF01);
        WzDbAuditInfo report;
        EXPECT_TRUE(audit(true, report).empty());
    }
    {
        const WzDbObjectPtr p = m_id.openOrThrow(WzDb::kForWrite);
        // The dangling id from the step above is cleared first, so ensureExtensionDictionary()
        // starts from a record without one.
        impl(p)->m_extDictId = WzDbObjectId();
        p->ensureExtensionDictionary();
    }
    // The scope above has ended the write open before audit() opens the record itself.
    WzDbAuditInfo report;
    EXPECT_TRUE(audit(true, report).empty());
}

// Mixes two dead ids with a live one and a null one. The two error lines must follow the array
// order, and fixing must take out the dead ids without disturbing the rest.
TEST_F(ObjectBaseAuditTest, ReactorsThatOpenNothingGoInOrder)
{
    const WzDbObjectId layer = m_pDb->layerZeroId();
    const WzDbObjectId dead1 = danglingId(0xFFFF02), dead2 = danglingId(0xFFFF03);
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        {
            const WzDbObjectPtr p = m_id.openOrThrow(WzDb::kForWrite);
            WzDbObjectIdArray& reactors = impl(p)->m_persistentReactors;
            // Emptied for the second pass: the counting pass leaves its four entries in place, and
            // appending to them would make eight.
            reactors.setLogicalLength(0);
            for (const WzDbObjectId& id : {dead1, layer, WzDbObjectId(), dead2}) reactors.append(id);
        }
        WzDbAuditInfo report;
        const auto lines = audit(fix, report);
        ASSERT_EQ(lines.size(), 2u);
        // A dead reactor has no object to describe, so the line names it by its handle.
        EXPECT_EQ(narrow(lines[0].value), "Reactor Id " + narrow(WzDbObjectId::handleText(dead1)));
        EXPECT_EQ(narrow(lines[1].value), "Reactor Id " + narrow(WzDbObjectId::handleText(dead2)));
        EXPECT_EQ(narrow(lines[1].defaultValue), "Removed");
        EXPECT_EQ(report.errorCount(), 2);
        EXPECT_EQ(report.fixCount(), fix ? 2 : 0);
        // A copy, taken while the temporary pointer still holds the record, so it can be read
        // after that pointer is gone.
        const WzDbObjectIdArray after = impl(m_id.openOrThrow())->m_persistentReactors;
        if (fix)
        {
            // The null entry is skipped, not reported, and stays.
            ASSERT_EQ(after.length(), 2u);
            // From dead1, layer, null, dead2 there remain layer and null, in their old order.
            EXPECT_EQ(after[0], layer);
            EXPECT_TRUE(after[1].isNull());
        }
        else
            EXPECT_EQ(after.length(), 4u);
    }
}

// Adds helpers that write extended data as raw group bytes, so a test can store content that is
// out of balance or has a bad code, and read back what the audit left.
class ExtendedDataAuditTest : public ObjectBaseAuditTest
{
protected:
    // Stores one group of the application with the items the function writes
    // (and, with a raw tail, those bytes after them).
    void storeGroup(const WzString& app, const std::function<void(WzXDataIteratorImpl&)>& items,
                    std::vector<std::uint8_t> rawTail = {})
    {
        // The application is registered first, because the group is stored with both its name and
        // the id of its record.
        const WzDbObjectId appId = registerRegApp(m_pDb.get(), app);
        const WzDbObjectPtr p = m_id.openOrThrow(WzDb::kForWrite);
        WzXDataBuffer& buffer = impl(p)->ensureXData();
        WzArray<std::uint8_t> data;
        std::unique_ptr<WzXDataIteratorImpl> pIt(buffer.newIterator(&data));
        items(*pIt);
        // These bytes bypass the iterator, which is how a group code without an item form gets
        // into the data.
        for (std::uint8_t b : rawTail) data.append(b);
        buffer.storeGroup(app, data.asArrayPtr(), data.length(), m_pDb.get(), appId);
    }
    WzResBufPtr items(const char16_t* app) { return m_id.openOrThrow()->xData(WzString(app)); }
    // The codes of a group's items, the application's 1001 first.
    std::vector<int> codes(const char16_t* app)
    {
        std::vector<int> out;
        // A group that is gone gives a null chain and so an empty vector, which is what an empty
        // codesAfterFix is compared with.
        for (WzResBufPtr p = items(app); p; p = p->next()) out.push_back(p->typeCode());
        return out;
    }
};

// Runs bracket and group code damage through a counting and a fixing pass, next to a sound group
// that must come through both unchanged.
TEST_F(ExtendedDataAuditTest, BracketsAndGroupCodes)
{
    // The writers store one item and then call next() to move past it, so they can be chained in a
    // case.
    auto open = [](WzXDataIteratorImpl& it) { it.writeString(1002, WzString(u"{")); it.next(); };
    auto close = [](WzXDataIteratorImpl& it) { it.writeString(1002, WzString(u"}")); it.next(); };
    auto int16 = [](WzXDataIteratorImpl& it) { it.setInt16(1070, 5); it.next(); };
    struct Case
    {
        const char* what;
        std::function<void(WzXDataIteratorImpl&)> items;
        std::vector<std::uint8_t> rawTail;
        std::vector<std::string> values;
        std::vector<int> codesAfterFix;  // empty: the group is gone
    };
    // In "{ { }" the depth goes 1, 2, 1 and ends above zero, so the whole group goes. In the third
    // case the tail's 6 is reported as 1006, then the open bracket as unpaired; that group keeps
    // the items before the bad code, its bracket included.
    const Case cases[] = {
        {"{ { }", [&](WzXDataIteratorImpl& it) { open(it); open(it); close(it); }, {},
         {"XData contains unpaired \"{\" \"}\" brackets"}, {}},
        {"} alone", [&](WzXDataIteratorImpl& it) { close(it); }, {}, {"XData contains unpaired \"{\" \"}\" brackets"}, {}},
        // Code 1006 has no item form.
        {"{ 1070 bad", [&](WzXDataIteratorImpl& it) { open(it); int16(it); }, {6, 0, 0},
         {"XData contains invalid groupcode (1006)", "XData contains unpaired \"{\" \"}\" brackets"},
         {1001, 1002, 1070}},
        {"{ 1070 }", [&](WzXDataIteratorImpl& it) { open(it); int16(it); close(it); }, {}, {}, {1001, 1002, 1070, 1002}},
    };
    for (const Case& c : cases)
        for (bool fix : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (fix ? ", fixing" : ""));
            // Drops both groups, so no pass sees what the one before it left or repaired.
            impl(m_id.openOrThrow(WzDb::kForWrite))->deleteXData();
            storeGroup(WzString(u"KEEP"), int16);
            storeGroup(WzString(u"APP"), c.items, c.rawTail);
            WzDbAuditInfo report;
            const auto lines = audit(fix, report);
            ASSERT_EQ(lines.size(), c.values.size());
            for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(narrow(lines[i].value), c.values[i]);
            EXPECT_EQ(report.errorCount(), int(c.values.size()));
            EXPECT_EQ(report.fixCount(), fix ? int(c.values.size()) : 0);
            if (fix)
            {
                EXPECT_EQ(codes(u"APP"), c.codesAfterFix);
            }
            // The other group is untouched.
            EXPECT_EQ(codes(u"KEEP"), (std::vector<int>{1001, 1070}));
        }
}

// Stores five items of which three are at fault, and checks that fixing changes the faulty values
// in place while the items around them keep theirs.
TEST_F(ExtendedDataAuditTest, HugeValuesAndDanglingHandles)
{
    // The handle of a live layer, for the 1005 item that must not be reported.
    const std::uint64_t layerHandle = m_pDb->layerZeroId().handleRef().value();
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        impl(m_id.openOrThrow(WzDb::kForWrite))->deleteXData();
        storeGroup(WzString(u"APP"),
                   [&](WzXDataIteratorImpl& it)
                   {
                       // 1e101 is reported and 9.9e99 below is not. The point is caught by its y
                       // of -2e100, so the size counts whatever the sign.
                       it.setDouble(1041, 1e101);
                       it.next();
                       it.setDouble(1040, 9.9e99);
                       it.next();
                       it.setPoint(1011, 1.0, -2e100, 3.0);
                       it.next();
                       it.writeHandle(1005, 0xFFFF04);
                       it.next();
                       it.writeHandle(1005, layerHandle);
                       it.next();
                   });
        WzDbAuditInfo report;
        const auto lines = audit(fix, report);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(narrow(lines[0].value), "XData 1041 (1e+101)");
        EXPECT_EQ(narrow(lines[0].defaultValue), "Set to 0");
        EXPECT_EQ(narrow(lines[1].value), "XData 1011 (1,-2e+100,3)");
        EXPECT_EQ(narrow(lines[2].value), "XData handle FFFF04");
        EXPECT_EQ(narrow(lines[2].defaultValue), "Set to Null");
        EXPECT_EQ(report.fixCount(), fix ? 3 : 0);
        // The chain begins with the application's 1001 item, so one step is needed to reach the
        // first value.
        WzResBufPtr p = items(u"APP");
        ASSERT_TRUE(p);
        p = p->next();
        EXPECT_EQ(p->doubleValue(), fix ? 0.0 : 1e101);
        p = p->next();
        EXPECT_EQ(p->doubleValue(), 9.9e99);
        p = p->next();
        // Fixing a point sets the huge coordinate to 0 and leaves the others: (1, -2e100, 3) keeps
        // its x of 1.
        EXPECT_EQ(p->point3dValue<WzGePoint3d>().y, fix ? 0.0 : -2e100);
        EXPECT_EQ(p->point3dValue<WzGePoint3d>().x, 1.0);
    }
}

// The group's application record is erased but can still be reached, so fixing revives that same
// record and the group keeps its name.
TEST_F(ExtendedDataAuditTest, AGroupWhoseApplicationWasErasedGetsItBack)
{
    storeGroup(WzString(u"GONE"), [](WzXDataIteratorImpl& it) { it.setInt16(1070, 1); it.next(); });
    // Looked up before the erase, while the name still leads to the record.
    const WzDbObjectId app = findSymbolRecord(m_pDb->regAppTableId(), WzString(u"GONE"));
    ASSERT_FALSE(app.isNull());
    // Erased, but still in memory (as under undo recording).
    WzDbObjectImpl::getImpl(app.openOrThrow(WzDb::kForWrite).get())->setErasedFlag(true);
    ASSERT_TRUE(app.isErased());
    // The counting pass has to come first: the fixing pass brings the record back, after which
    // there would be nothing left to report.
    for (bool fix : {false, true})
    {
        SCOPED_TRACE(fix);
        WzDbAuditInfo report;
        const auto lines = audit(fix, report);
        ASSERT_EQ(lines.size(), 1u);
        // The line names the application by its handle, not by "GONE".
        EXPECT_EQ(narrow(lines[0].value), "XData item RegApp \"" + narrow(WzDbObjectId::handleText(app)) + "\"");
        EXPECT_EQ(narrow(lines[0].defaultValue), "Created");
        EXPECT_EQ(report.errorCount(), 1);
        EXPECT_EQ(app.isErased(), !fix);
    }
    // A second audit without errors shows that the repair holds.
    WzDbAuditInfo again;
    EXPECT_TRUE(audit(true, again).empty());
    EXPECT_EQ(codes(u"GONE"), (std::vector<int>{1001, 1070}));
}

// Here the record cannot be revived, so the group is moved to a new application whose name is made
// from the old handle.
TEST_F(ExtendedDataAuditTest, AGroupWhoseApplicationIsGoneGetsAMadeUpOne)
{
    storeGroup(WzString(u"PURGED"), [](WzXDataIteratorImpl& it) { it.setInt16(1070, 2); it.next(); });
    const WzDbObjectId app = findSymbolRecord(m_pDb->regAppTableId(), WzString(u"PURGED"));
    ASSERT_FALSE(app.isNull());
    // Erased without undo: the record leaves memory.
    app.openOrThrow(WzDb::kForWrite)->erase(true);
    // Even an open that accepts erased objects gives null, which sets this case apart from the one
    // above.
    ASSERT_FALSE(app.open(WzDb::kForRead, true));
    WzDbAuditInfo report;
    ASSERT_EQ(audit(true, report).size(), 1u);
    const WzString made = WzString(u"$HV_AUDIT_GENERATED_") + WzDbObjectId::handleText(app);
    EXPECT_FALSE(findSymbolRecord(m_pDb->regAppTableId(), made).isNull());
    // The items are found under the made-up name, with the 1070 item kept.
    EXPECT_EQ(codes(made.chars()), (std::vector<int>{1001, 1070}));
    WzDbAuditInfo again;
    EXPECT_TRUE(audit(true, again).empty());
}
} // namespace object_base_audit_test
