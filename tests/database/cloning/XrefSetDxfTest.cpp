// External drawings as small DXF files in a folder of their own, resolved
// the way drawing resolves them: the external records arrive in the host as
// dependent ones and the external entities open them; a drawing missing,
// damaged, refused by the host's limits or naming its host loads nothing and
// leaves the host as it was, with one warning.

#include "fileio/DwgLoadFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbLine.h"
#include "database/entities/WzDbEntity.h"
#include "database/longtransactions/WzApLongTransactionManager.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/registry/WzRxEvent.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/xrefs/WzDbXrefBinder.h"
#include "runtime/values/WzResBuf.h"
#include "database/xrefs/WzDbXrefResolver.h"
#include "runtime/streams/WzFileSearch.h"
#include "tests/support/WzTestSupport.h"

namespace xref_set_dxf_test
{
using wztest::narrow;

// Host services that keep the warnings of external drawings and count the
// searches for them.
class XrefRecordingServices : public HvHostAppServices
{
public:
    void reportWarning(const WzString& group, const WzString& text) override
    {
        if (narrow(group) == "XREF") m_warnings.push_back(narrow(text));
    }
    WzString findFile(const WzString& fileName, WzRxObject* pDatabase, int hint) override
    {
        if (hint == kXRefDrawing) ++m_searches;
        return HvHostAppServices::findFile(fileName, pDatabase, hint);
    }
    std::vector<std::string> m_warnings;
    int m_searches = 0;
};

// The attach and clone events in the order heard; one event can be made to
// fail the bind.
class XrefAttachLog : public WzRxObjectImpl<WzRxEventReactor>
{
public:
    void xrefAttachStarted(WzDbDatabase* pHost, const WzString& path, WzDbDatabase* pXref) override
    {
        m_pHost = pHost;
        m_pXref = pXref;
        m_path = narrow(path);
        hear("attach started");
    }
    void deepCloneStarted(WzDbDatabase*, WzDbIdMapping&) override { hear("clone started"); }
    void deepCloneTranslationStarted(WzDbIdMapping&) override { hear("clone translating"); }
    void xrefAttachTranslating(WzDbDatabase* pHost, WzDbDatabase* pXref) override
    {
        if (pHost != m_pHost || pXref != m_pXref) hear("attach translating: other drawings");
        hear("attach translating");
    }
    void deepCloneEnded(WzDbIdMapping&) override { hear("clone ended"); }
    void xrefAttachEnded(WzDbDatabase* pHost) override { hear(pHost == m_pHost ? "attach ended" : "attach ended: other host"); }
    void deepCloneAborted(WzDbIdMapping&) override { hear("clone aborted"); }
    void xrefAttachAborted(WzDbDatabase* pXref) override
    {
        hear(pXref == m_pXref ? "attach aborted" : "attach aborted: other drawing");
    }

    std::vector<std::string> m_heard;
    std::string m_failAt;
    std::string m_path;
    WzDbDatabase* m_pHost = nullptr;
    WzDbDatabase* m_pXref = nullptr;

private:
    void hear(const std::string& what)
    {
        m_heard.push_back(what);
        if (what == m_failAt) throw WzError(eInvalidInput);
    }
};

class XrefSetDxfTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_recorder.setMeterQuiet(true);
        m_folder = std::filesystem::temp_directory_path() / ("wz-xref-set-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        DwgLoadFixture::TearDown();
    }
    void writeFile(const std::string& name, const std::string& bytes)
    {
        std::ofstream out(m_folder / name, std::ios::binary);
        out << bytes;
    }
    // The external drawing: layer WALL (green, dashed), text style NOTES, a
    // block DOOR and a line on WALL; a layer Defpoints too when asked.
    void writeExternal(const std::string& name, bool withDefpoints = false)
    {
        const std::string defpoints = withDefpoints ? "0 LAYER|2 Defpoints|70 0|62 7|6 DASHED|" : "";
        writeFile(name, wztest::dxfGroups(
                            "0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 TABLES|"
                            "0 TABLE|2 LTYPE|70 1|0 LTYPE|2 DASHED|70 0|3 dashes|72 65|73 2|40 0.75|49 0.5|49 -0.25|"
                            "0 ENDTAB|0 TABLE|2 LAYER|70 1|0 LAYER|2 WALL|70 0|62 3|6 DASHED|" + defpoints + "0 ENDTAB|"
                            "0 TABLE|2 STYLE|70 1|0 STYLE|2 NOTES|70 0|40 0|41 1|50 0|71 0|42 2.5|3 txt|0 ENDTAB|"
                            "0 ENDSEC|0 SECTION|2 BLOCKS|0 BLOCK|8 0|2 DOOR|70 0|10 0|20 0|30 0|"
                            "0 LINE|8 0|10 0|20 0|11 1|21 0|0 ENDBLK|8 0|0 ENDSEC|"
                            "0 SECTION|2 ENTITIES|0 LINE|8 WALL|10 0|20 0|11 5|21 5|0 ENDSEC|0 EOF"));
    }
    // A drawing whose block A is attached to `path`, with one reference to it.
    void writeHost(const std::string& name, const std::string& path)
    {
        writeFile(name, wztest::dxfGroups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 BLOCKS|"
                                          "0 BLOCK|8 0|2 A|70 4|10 0|20 0|30 0|3 A|1 " + path + "|0 ENDBLK|8 0|"
                                          "0 ENDSEC|0 SECTION|2 ENTITIES|0 INSERT|8 0|2 A|10 0|20 0|30 0|"
                                          "0 ENDSEC|0 EOF"));
    }
    // The drawing of that name in the folder, read through the recording
    // services (null when it does not read).
    WzDbDatabasePtr readDrawing(const std::string& name)
    {
        const std::string full = (m_folder / name).string();
        WzRxObjectPtr p = m_recorder.readFile(WzString(std::u16string(full.begin(), full.end()).c_str()));
        return WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
    }
    WzDbDatabasePtr readHost(const std::string& path, const std::string& name = "host.dxf")
    {
        writeHost(name, path);
        return readDrawing(name);
    }
    static WzSmartPtr<WzDbBlockTableRecord> blockA(WzDbDatabase* pDb)
    {
        const WzDbObjectPtr pTable = pDb->blockTableId().openOrThrow();
        const WzDbObjectId id = checkedCast<WzDbSymbolTable>(pTable.get())->getAt(WzString(u"A"));
        return checkedCast<WzDbBlockTableRecord>(id.openOrThrow().get());
    }
    static WzDbObjectId recordOf(const WzDbObjectId& table, const char16_t* name)
    {
        return checkedCast<WzDbSymbolTable>(table.openOrThrow().get())->getAt(WzString(name));
    }
    static std::uint32_t countOf(const WzDbObjectId& table)
    {
        return checkedCast<WzDbSymbolTable>(table.openOrThrow().get())->entryCount();
    }
    // The names of the table's records not erased, in table order.
    static std::vector<std::string> liveNamesOf(const WzDbObjectId& table)
    {
        std::vector<std::string> names;
        const WzDbObjectPtr pTable = table.openOrThrow();
        for (WzDbSymbolTableIteratorPtr it = checkedCast<WzDbSymbolTable>(pTable.get())->newIterator(); !it->done();
             it->step())
        {
            const WzDbObjectPtr pRecord = it->getRecordId().openOrThrow();
            if (!pRecord->isErased()) names.push_back(narrow(checkedCast<WzDbSymbolTableRecord>(pRecord.get())->getName()));
        }
        return names;
    }
    // Resolves A as drawing does; its status after.
    static int resolveA(WzDbDatabase* pDb)
    {
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = blockA(pDb);
        pBlock->needsXrefResolve();
        return pBlock->xrefStatus();
    }

    WzStaticRxObject<XrefRecordingServices> m_recorder;
    std::filesystem::path m_folder;
};

TEST_F(XrefSetDxfTest, TheExternalLineOpensTheHostsDependentLayer)
{
    writeExternal("a.dxf");
    WzDbDatabasePtr pHost = readHost("a.dxf");
    ASSERT_TRUE(pHost);
    ASSERT_EQ(resolveA(pHost.get()), 1);
    const WzDbObjectId blockId = blockA(pHost.get())->objectId();
    const WzDbObjectId wall = recordOf(pHost->layerTableId(), u"A|WALL");
    const WzDbObjectId dashed = recordOf(pHost->linetypeTableId(), u"A|DASHED");
    ASSERT_FALSE(wall.isNull());
    ASSERT_FALSE(dashed.isNull());
    ASSERT_FALSE(recordOf(pHost->textStyleTableId(), u"A|NOTES").isNull());
    for (const WzDbObjectId& id : {wall, dashed})
    {
        const WzSmartPtr<WzDbSymbolTableRecord> p = checkedCast<WzDbSymbolTableRecord>(id.openOrThrow().get());
        EXPECT_TRUE(p->isXrefDependent()) << narrow(p->getName());
        EXPECT_EQ(p->xrefBlockId(), blockId) << narrow(p->getName());
    }
    const WzSmartPtr<WzDbLayerTableRecord> pWall = checkedCast<WzDbLayerTableRecord>(wall.openOrThrow().get());
    EXPECT_EQ(pWall->color().colorIndex(), 3);
    EXPECT_EQ(pWall->linetypeObjectId(), dashed);

    // The external line's layer is the host's dependent one: that is where
    // its colour comes from when the block draws.
    WzDbDatabase* pXref = blockA(pHost.get())->xrefDatabase();
    ASSERT_TRUE(pXref);
    const auto lines = modelEntities(pXref);
    ASSERT_EQ(lines.size(), 1u);
    const WzDbObjectId lineLayer = checkedCast<WzDbEntity>(lines[0].get())->layerId();
    EXPECT_EQ(lineLayer, wall);
    const WzDbObjectPtr pOpened = lineLayer.openOrThrow();
    EXPECT_EQ(pOpened->database(), pHost.get());
    EXPECT_EQ(narrow(checkedCast<WzDbLayerTableRecord>(pOpened.get())->getName()), "A|WALL");
    EXPECT_TRUE(m_recorder.m_warnings.empty());
    EXPECT_EQ(pHost->numActiveTransactions(), 0);
}

// The external line of a resolved reference checked out into the host's
// model space: its binding is released for the edit (the line opens the
// external drawing's own layer) and taken again by check-in and by abort; a
// check-in brings the edit into the external drawing under the line's id.
TEST_F(XrefSetDxfTest, ALineOfTheExternalDrawingIsCheckedOutAndBackIn)
{
    const WzSmartPtr<WzApLongTransactionManager> pManager = longTransactionManager();
    ASSERT_TRUE(pManager);
    writeExternal("a.dxf");
    WzDbDatabasePtr pHost = readHost("a.dxf");
    ASSERT_TRUE(pHost);
    ASSERT_EQ(resolveA(pHost.get()), 1);
    WzDbDatabase* pXref = blockA(pHost.get())->xrefDatabase();
    ASSERT_TRUE(pXref);
    const auto lines = modelEntities(pXref);
    ASSERT_EQ(lines.size(), 1u);
    const WzDbObjectId line = lines[0]->objectId();
    auto layerDatabase = [&] {
        const WzDbObjectPtr p = line.openOrThrow();
        return checkedCast<WzDbEntity>(p.get())->layerId().openOrThrow()->database();
    };
    auto endOf = [&] {
        const WzDbObjectPtr p = line.openOrThrow();
        return checkedCast<WzDbLine>(p.get())->endPoint();
    };
    for (const bool checkIn : {false, true})
    {
        SCOPED_TRACE(checkIn ? "check-in" : "abort");
        ASSERT_EQ(layerDatabase(), pHost.get());
        WzDbObjectIdArray ids;
        ids.append(line);
        WzDbIdMappingImpl errors;
        WzDbObjectId transaction;
        ASSERT_EQ(pManager->checkOutEntities(transaction, ids, pHost->modelSpaceBlockId(), errors, WzDbObjectId()),
                  eOk);
        EXPECT_EQ(layerDatabase(), pXref);
        WzDbObjectId clone;
        {
            WzDbObjectPtr p = transaction.openOrThrow(WzDb::kForRead);
            auto it = checkedCast<WzDbLongTransaction>(p.get())->workSetIterator(false, false);
            ASSERT_FALSE(it->done());
            clone = it->objectId();
        }
        const WzGePoint3d edited(-2.25, 6.5, 0.125);
        {
            WzDbObjectPtr p = clone.openOrThrow(WzDb::kForWrite);
            checkedCast<WzDbLine>(p.get())->setEndPoint(edited);
        }
        if (checkIn)
            ASSERT_EQ(pManager->checkInWorkSet(transaction, errors, false), eOk);
        else
            ASSERT_EQ(pManager->abortCheckOut(transaction, false), eOk);
        EXPECT_TRUE(pHost->longTransactionId().isNull());
        EXPECT_EQ(layerDatabase(), pHost.get());
        EXPECT_EQ(line.openOrThrow()->ownerId(), pXref->modelSpaceBlockId());
        EXPECT_TRUE(clone.isErased());
        EXPECT_TRUE(endOf().isEqualTo(checkIn ? edited : WzGePoint3d(5, 5, 0)));
    }
}

// Every way a drawing is not loaded: nothing arrives in the host, one
// warning at most, and a second draw does not try again. (Paths out of the
// folder, links, pipes and absolute paths: ExternalDrawingTest.)
TEST_F(XrefSetDxfTest, ADrawingNotLoadedLeavesTheHostAsItWas)
{
    writeExternal("a.dxf");
    writeFile("damaged.dxf", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWALL\n10\nnot a number\n");
    struct Case
    {
        const char* name;
        std::string path;
        bool loading;
        std::uint32_t maxDrawings;
        std::uint64_t maxBytes;
        int status;
        std::size_t warnings;
    } cases[] = {
        {"missing", "nothere.dxf", true, 64, 1u << 20, 4, 0},
        {"loading off", "a.dxf", false, 64, 1u << 20, 5, 1},
        {"no drawing allowed", "a.dxf", true, 0, 1u << 20, 5, 1},
        {"too many bytes", "a.dxf", true, 64, 10, 5, 1},
        {"damaged", "damaged.dxf", true, 64, 1u << 20, 5, 1},
        {"the host itself", "host.dxf", true, 64, 1u << 20, 4, 1},
    };
    for (const Case& c : cases)
    {
        m_recorder.m_warnings.clear();
        m_recorder.m_searches = 0;
        WzDbHostAppServices::XrefLoadLimits limits;
        limits.m_loading = c.loading;
        limits.m_maxDrawings = c.maxDrawings;
        limits.m_maxBytes = c.maxBytes;
        m_recorder.setXrefLoadLimits(limits);
        WzDbDatabasePtr pHost = readHost(c.path);
        ASSERT_TRUE(pHost) << c.name;
        const std::uint32_t layers = countOf(pHost->layerTableId());
        const std::uint32_t linetypes = countOf(pHost->linetypeTableId());
        EXPECT_EQ(resolveA(pHost.get()), c.status) << c.name;
        EXPECT_EQ(resolveA(pHost.get()), c.status) << c.name;
        EXPECT_LE(m_recorder.m_searches, 1) << c.name;
        EXPECT_EQ(blockA(pHost.get())->xrefDatabase(), nullptr) << c.name;
        EXPECT_EQ(countOf(pHost->layerTableId()), layers) << c.name;
        EXPECT_EQ(countOf(pHost->linetypeTableId()), linetypes) << c.name;
        EXPECT_EQ(pHost->numActiveTransactions(), 0) << c.name;
        EXPECT_EQ(m_recorder.m_warnings.size(), c.warnings) << c.name;
    }
    // The circular case says so, naming the block.
    ASSERT_EQ(m_recorder.m_warnings.size(), 1u);
    EXPECT_NE(m_recorder.m_warnings[0].find("Breaking circular reference"), std::string::npos);
    EXPECT_NE(m_recorder.m_warnings[0].find("\"A\""), std::string::npos);
}

// The limits count every drawing loaded below the first host: with room for
// one, the external drawing's own reference (bound as the host's block N) is
// refused; another host counts its own.
TEST_F(XrefSetDxfTest, TheHostsLimitCountsEveryDrawingItLoaded)
{
    writeExternal("a.dxf");
    writeFile("n.dxf", wztest::dxfGroups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 BLOCKS|"
                                         "0 BLOCK|8 0|2 N|70 4|10 0|20 0|30 0|3 N|1 a.dxf|0 ENDBLK|8 0|0 ENDSEC|"
                                         "0 SECTION|2 ENTITIES|0 INSERT|8 0|2 N|10 0|20 0|30 0|0 ENDSEC|0 EOF"));
    WzDbHostAppServices::XrefLoadLimits limits;
    limits.m_maxDrawings = 1;
    m_recorder.setXrefLoadLimits(limits);
    WzDbDatabasePtr pHost = readHost("n.dxf");
    ASSERT_TRUE(pHost);
    ASSERT_EQ(resolveA(pHost.get()), 1);
    ASSERT_TRUE(blockA(pHost.get())->xrefDatabase());
    const WzDbObjectId nested = recordOf(pHost->blockTableId(), u"N");
    ASSERT_FALSE(nested.isNull());
    const WzSmartPtr<WzDbBlockTableRecord> pNested = checkedCast<WzDbBlockTableRecord>(nested.openOrThrow().get());
    pNested->needsXrefResolve();
    EXPECT_EQ(pNested->xrefStatus(), 5);
    EXPECT_EQ(m_recorder.m_warnings.size(), 1u);
    WzDbDatabasePtr pOther = readHost("a.dxf", "other.dxf");
    ASSERT_TRUE(pOther);
    EXPECT_EQ(resolveA(pOther.get()), 1);
    EXPECT_EQ(m_recorder.m_warnings.size(), 1u);
}
// Attaching tells the reactors: attach and clone started, translating, then
// ended; a failure on the way is heard as aborted and leaves the host as it
// was, without the layer Defpoints made for the external one. A drawing that
// is never read is no attach.
TEST_F(XrefSetDxfTest, AnAttachIsHeardInOrderAndItsFailureAsAborted)
{
    writeExternal("a.dxf");
    writeExternal("d.dxf", true);
    const std::vector<std::string> started = {"attach started", "clone started", "clone translating",
                                              "attach translating"};
    struct Case
    {
        const char* name;
        std::string path;
        std::string failAt;
        int status;
        std::vector<std::string> tail;
    } cases[] = {
        {"bound", "a.dxf", "", 1, {"clone ended", "attach ended"}},
        {"failed translating", "a.dxf", "attach translating", 5, {"clone aborted", "attach aborted"}},
        {"failed with Defpoints", "d.dxf", "attach translating", 5, {"clone aborted", "attach aborted"}},
        {"missing", "nothere.dxf", "", 4, {}},
    };
    for (const Case& c : cases)
    {
        const WzSmartPtr<XrefAttachLog> pLog(new XrefAttachLog(), kWzAttach);
        pLog->m_failAt = c.failAt;
        rxEventService()->addReactor(pLog.get());
        WzDbDatabasePtr pHost = readHost(c.path);
        ASSERT_TRUE(pHost) << c.name;
        const std::uint32_t layers = countOf(pHost->layerTableId());
        const std::vector<std::string> names = liveNamesOf(pHost->layerTableId());
        const int status = resolveA(pHost.get());
        rxEventService()->removeReactor(pLog.get());
        EXPECT_EQ(status, c.status) << c.name;
        std::vector<std::string> heard = c.tail;
        if (!heard.empty()) heard.insert(heard.begin(), started.begin(), started.end());
        EXPECT_EQ(pLog->m_heard, heard) << c.name;
        EXPECT_EQ(pHost->numActiveTransactions(), 0) << c.name;
        if (c.status != 1)
        {
            // The Defpoints made for the external one is erased, not gone.
            if (c.path != "d.dxf")
            {
                EXPECT_EQ(countOf(pHost->layerTableId()), layers) << c.name;
            }
            EXPECT_EQ(liveNamesOf(pHost->layerTableId()), names) << c.name;
            EXPECT_TRUE(pHost->defpointsLayerId(false).isNull()) << c.name;
            continue;
        }
        EXPECT_EQ(pLog->m_pHost, pHost.get());
        EXPECT_EQ(pLog->m_pXref, blockA(pHost.get())->xrefDatabase());
        EXPECT_EQ(std::filesystem::path(pLog->m_path).filename(), "a.dxf");
    }
}
// A nested drawing's path as the host stores it: relative to the host's
// folder when its file is found beside the drawing that names it, as it was
// when it has a drive or names a share, or when only the host finds it.
TEST_F(XrefSetDxfTest, ANestedPathIsStoredRelativeToTheHost)
{
    const std::string empty =
        wztest::dxfGroups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 ENTITIES|0 ENDSEC|0 EOF");
    std::filesystem::create_directories(m_folder / "sub");
    for (const char* name : {"host.dxf", "a.dxf", "b.dxf", "h.dxf", "sub/host.dxf", "sub/a.dxf", "sub/c.dxf"})
        writeFile(name, empty);
    struct Case
    {
        const char* host;
        const char* xref;
        const char16_t* path;
        const char16_t* stored;
        const char* found;
    } cases[] = {
        {"host.dxf", "a.dxf", u"b.dxf", u".\\b.dxf", "b.dxf"},
        {"host.dxf", "sub/a.dxf", u"c.dxf", u".\\sub\\c.dxf", "sub/c.dxf"},
        {"host.dxf", "sub/a.dxf", u".\\sub\\..\\c.dxf", u".\\sub\\c.dxf", "sub/c.dxf"},
        {"sub/host.dxf", "a.dxf", u"b.dxf", u"..\\b.dxf", "b.dxf"},
        // The search looks for the file's own name beside the drawing.
        {"sub/host.dxf", "a.dxf", u"C:\\b.dxf", u"C:\\b.dxf", "b.dxf"},
        {"sub/host.dxf", "a.dxf", u"\\\\server\\share\\b.dxf", u"\\\\server\\share\\b.dxf", "b.dxf"},
        {"host.dxf", "sub/a.dxf", u"h.dxf", u"h.dxf", "h.dxf"},
        {"host.dxf", "a.dxf", u"missing.dxf", u"missing.dxf", ""},
        {"host.dxf", "a.dxf", u"", u"", ""},
    };
    for (const Case& c : cases)
    {
        WzDbDatabasePtr pHost = readDrawing(c.host);
        WzDbDatabasePtr pXref = readDrawing(c.xref);
        ASSERT_TRUE(pHost && pXref) << c.host;
        WzString path(c.path);
        WzString found;
        wzResolveNestedXrefPath(path, found, pXref.get(), pHost.get());
        EXPECT_EQ(narrow(path), narrow(WzString(c.stored))) << narrow(WzString(c.path));
        if (*c.found == 0)
            EXPECT_TRUE(found.isEmpty()) << narrow(WzString(c.path));
        else
            EXPECT_EQ(std::filesystem::path(narrow(found)), m_folder / c.found) << narrow(WzString(c.path));
    }
}
} // namespace xref_set_dxf_test

namespace xref_set_dxf_test
{
// External drawings that reference further drawings: each of their
// references becomes a block of the host, read and bound as the host's own.
class NestedXrefDxfTest : public XrefSetDxfTest
{
protected:
    // An R12 drawing with a layer, a line on it, a block DOOR, a dimension
    // style DS, and one block attached (and inserted) for each reference.
    void writeNesting(const std::string& name, const std::string& layer,
                      const std::vector<std::pair<std::string, std::string>>& references)
    {
        std::string blocks = "0 BLOCK|8 0|2 DOOR|70 0|10 0|20 0|30 0|0 LINE|8 0|10 0|20 0|11 1|21 0|0 ENDBLK|8 0|";
        std::string inserts;
        for (const auto& r : references)
        {
            blocks += "0 BLOCK|8 0|2 " + r.first + "|70 4|10 0|20 0|30 0|3 " + r.first + "|1 " + r.second +
                      "|0 ENDBLK|8 0|";
            inserts += "0 INSERT|8 0|2 " + r.first + "|10 0|20 0|30 0|";
        }
        writeFile(name, wztest::dxfGroups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 TABLES|"
                                          "0 TABLE|2 LAYER|70 1|0 LAYER|2 " + layer + "|70 0|62 3|6 CONTINUOUS|0 ENDTAB|"
                                          "0 TABLE|2 DIMSTYLE|70 1|0 DIMSTYLE|2 DS|70 0|0 ENDTAB|0 ENDSEC|"
                                          "0 SECTION|2 BLOCKS|" + blocks + "0 ENDSEC|0 SECTION|2 ENTITIES|" + inserts +
                                          "0 LINE|8 " + layer + "|10 0|20 0|11 5|21 5|0 ENDSEC|0 EOF"));
    }
    static WzSmartPtr<WzDbBlockTableRecord> blockOf(WzDbDatabase* pDb, const char16_t* name)
    {
        const WzDbObjectId id = recordOf(pDb->blockTableId(), name);
        return id.isNull() ? WzSmartPtr<WzDbBlockTableRecord>()
                           : checkedCast<WzDbBlockTableRecord>(id.openOrThrow().get());
    }
    // The block the drawing's (only) reference inserts: the host's, once
    // the drawing is bound.
    static WzDbObjectId insertedBlock(WzDbDatabase* pXref)
    {
        for (const WzDbObjectPtr& p : modelEntities(pXref))
            if (const auto* pRef = dynamic_cast<const WzDbBlockReference*>(p.get())) return pRef->blockTableRecord();
        return WzDbObjectId();
    }
    // The record of the external drawing's table whose name holds `name`
    // (a record moved into the host is named there).
    static WzDbObjectId ownEntry(WzDbDatabase* pXref, const WzDbObjectId& table, const char16_t* name)
    {
        const WzDbObjectPtr pTable = table.openOrThrow();
        for (WzDbSymbolTableIteratorPtr it = checkedCast<WzDbSymbolTable>(pTable.get())->newIterator(); !it->done();
             it->step())
            if (it->getRecordId().stub() && it->getRecordId().stub()->database() == pXref &&
                narrow(symbolRecordNameOf(it->getRecordId())).find(narrow(WzString(name))) != std::string::npos)
                return it->getRecordId();
        return WzDbObjectId();
    }
    static int resolve(WzDbDatabase* pDb, const char16_t* name)
    {
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = blockOf(pDb, name);
        if (!pBlock) return -1;
        pBlock->needsXrefResolve();
        return pBlock->xrefStatus();
    }
    static std::int32_t userCountOf(WzDbBlockTableRecord* pBlock)
    {
        return static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock))->m_xrefUserCount;
    }
};

// a's reference B becomes the host's block B (path relative to the host),
// nested in A; a's inserts of B draw it, and it binds b's layer as B|PIPE.
// a's block DOOR and dimension style DS move into the host as A|DOOR and
// A|DS under their own ids; unbinding gives them back.
TEST_F(NestedXrefDxfTest, ANestedDrawingIsBoundAsTheHostsOwnAndMovedRecordsComeBack)
{
    writeNesting("a.dxf", "WALL", {{"B", "b.dxf"}});
    writeNesting("b.dxf", "PIPE", {});
    WzDbDatabasePtr pHost = readHost("a.dxf");
    ASSERT_TRUE(pHost);
    ASSERT_EQ(resolve(pHost.get(), u"A"), 1);
    WzDbDatabase* pA = blockA(pHost.get())->xrefDatabase();
    ASSERT_TRUE(pA);
    const WzSmartPtr<WzDbBlockTableRecord> pB = blockOf(pHost.get(), u"B");
    ASSERT_TRUE(pB);
    EXPECT_TRUE(pB->isFromExternalReference());
    EXPECT_EQ(narrow(pB->pathName()), ".\\b.dxf");
    EXPECT_EQ(userCountOf(pB.get()), 1);
    const WzDbObjectIdArray nested = blockA(pHost.get())->nestedXrefIds();
    ASSERT_EQ(nested.length(), 1u);
    EXPECT_EQ(nested[0], pB->objectId());
    // a's own block B stands for the host's.
    const WzDbObjectId aB = insertedBlock(pA);
    ASSERT_FALSE(aB.isNull());
    EXPECT_EQ(aB.openOrThrow()->database(), pHost.get());
    EXPECT_EQ(aB, pB->objectId());
    ASSERT_EQ(resolve(pHost.get(), u"B"), 1);
    const WzDbObjectId pipe = recordOf(pHost->layerTableId(), u"B|PIPE");
    ASSERT_FALSE(pipe.isNull());
    EXPECT_EQ(checkedCast<WzDbSymbolTableRecord>(pipe.openOrThrow().get())->xrefBlockId(), pB->objectId());
    EXPECT_FALSE(recordOf(pHost->layerTableId(), u"A|WALL").isNull());

    // Moved, not copied: the host's entries are a's records.
    const WzDbObjectId door = ownEntry(pA, pA->blockTableId(), u"DOOR");
    const WzDbObjectId ds = ownEntry(pA, pA->dimStyleTableId(), u"DS");
    ASSERT_FALSE(door.isNull());
    ASSERT_FALSE(ds.isNull());
    struct Moved
    {
        WzDbObjectId id;
        WzDbObjectId hostTable;
        WzDbObjectId ownTable;
        const char16_t* hostName;
        const char16_t* ownName16;
        const char* ownName;
    } moved[] = {{door, pHost->blockTableId(), pA->blockTableId(), u"A|DOOR", u"DOOR", "DOOR"},
                 {ds, pHost->dimStyleTableId(), pA->dimStyleTableId(), u"A|DS", u"DS", "DS"}};
    for (const Moved& m : moved)
    {
        EXPECT_EQ(recordOf(m.hostTable, m.hostName), m.id) << m.ownName;
        const WzSmartPtr<WzDbSymbolTableRecord> p = checkedCast<WzDbSymbolTableRecord>(m.id.openOrThrow().get());
        EXPECT_EQ(p->database(), pA) << m.ownName;
        EXPECT_EQ(p->ownerId(), m.hostTable) << m.ownName;
        EXPECT_TRUE(p->isXrefDependent()) << m.ownName;
        EXPECT_EQ(p->xrefBlockId(), blockA(pHost.get())->objectId()) << m.ownName;
    }
    EXPECT_EQ(pHost->numActiveTransactions(), 0);

    ASSERT_EQ(wzUnbindXref(pA), eOk);
    for (const Moved& m : moved)
    {
        EXPECT_TRUE(recordOf(m.hostTable, m.hostName).isNull()) << m.ownName;
        const WzSmartPtr<WzDbSymbolTableRecord> p = checkedCast<WzDbSymbolTableRecord>(m.id.openOrThrow().get());
        EXPECT_EQ(narrow(p->getName()), m.ownName);
        EXPECT_EQ(p->ownerId(), m.ownTable) << m.ownName;
        EXPECT_FALSE(p->isXrefDependent()) << m.ownName;
        EXPECT_EQ(recordOf(m.ownTable, m.ownName16), m.id) << m.ownName;
    }
    // a's reference stands for itself again.
    EXPECT_EQ(aB.openOrThrow()->database(), pA);
    EXPECT_TRUE(m_recorder.m_warnings.empty());
}

// References that lead back: one naming the host, and two drawings naming
// each other, stand for the host's empty placeholder, told once.
TEST_F(NestedXrefDxfTest, ALoopOfNestedReferencesEndsAtThePlaceholderWithOneWarning)
{
    struct Case
    {
        const char* name;
        std::string aNames;
        bool bNamesA;
        const char16_t* looping;
        const char* warning;
    } cases[] = {
        {"a names the host", "host.dxf", false, u"A", "from \"current drawing\" to \"B\""},
        {"a and b name each other", "b.dxf", true, u"B", "from \"B\" to \"A\""},
    };
    for (const Case& c : cases)
    {
        m_recorder.m_warnings.clear();
        writeNesting("a.dxf", "WALL", {{"B", c.aNames}});
        writeNesting("b.dxf", "PIPE", c.bNamesA ? std::vector<std::pair<std::string, std::string>>{{"A", "a.dxf"}}
                                                : std::vector<std::pair<std::string, std::string>>{});
        WzDbDatabasePtr pHost = readHost("a.dxf");
        ASSERT_TRUE(pHost) << c.name;
        ASSERT_EQ(resolve(pHost.get(), u"A"), 1) << c.name;
        if (c.bNamesA)
        {
            ASSERT_EQ(resolve(pHost.get(), u"B"), 1) << c.name;
        }
        const WzSmartPtr<WzDbBlockTableRecord> pLooping = blockOf(pHost.get(), c.looping);
        ASSERT_TRUE(pLooping) << c.name;
        WzDbDatabase* pDrawing = c.bNamesA ? pLooping->xrefDatabase() : blockA(pHost.get())->xrefDatabase();
        ASSERT_TRUE(pDrawing) << c.name;
        // The drawing's reference back opens the placeholder: no drawing.
        const WzDbObjectId back = insertedBlock(pDrawing);
        ASSERT_FALSE(back.isNull()) << c.name;
        const WzSmartPtr<WzDbBlockTableRecord> pBack = checkedCast<WzDbBlockTableRecord>(back.openOrThrow().get());
        EXPECT_EQ(pBack->database(), pHost.get()) << c.name;
        EXPECT_TRUE(pBack->isAnonymous()) << c.name;
        EXPECT_FALSE(pBack->isFromExternalReference()) << c.name;
        EXPECT_TRUE(pBack->newIterator()->done()) << c.name;
        EXPECT_EQ(pLooping->nestedXrefIds().length(), 0u) << c.name;
        ASSERT_EQ(m_recorder.m_warnings.size(), 1u) << c.name;
        EXPECT_NE(m_recorder.m_warnings[0].find(c.warning), std::string::npos) << m_recorder.m_warnings[0];
        EXPECT_EQ(pHost->numActiveTransactions(), 0) << c.name;
    }
}

// Two drawings nesting the same third share one host block, named by both.
TEST_F(NestedXrefDxfTest, TwoDrawingsNestingOneShareItsHostBlock)
{
    writeNesting("a.dxf", "WALL", {{"B", "b.dxf"}});
    writeNesting("c.dxf", "ROOF", {{"B", "b.dxf"}});
    writeNesting("b.dxf", "PIPE", {});
    writeFile("two.dxf", wztest::dxfGroups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 BLOCKS|"
                                           "0 BLOCK|8 0|2 A|70 4|10 0|20 0|30 0|3 A|1 a.dxf|0 ENDBLK|8 0|"
                                           "0 BLOCK|8 0|2 C|70 4|10 0|20 0|30 0|3 C|1 c.dxf|0 ENDBLK|8 0|0 ENDSEC|"
                                           "0 SECTION|2 ENTITIES|0 INSERT|8 0|2 A|10 0|20 0|30 0|"
                                           "0 INSERT|8 0|2 C|10 0|20 0|30 0|0 ENDSEC|0 EOF"));
    WzDbDatabasePtr pHost = readDrawing("two.dxf");
    ASSERT_TRUE(pHost);
    ASSERT_EQ(resolve(pHost.get(), u"A"), 1);
    ASSERT_EQ(resolve(pHost.get(), u"C"), 1);
    const WzSmartPtr<WzDbBlockTableRecord> pB = blockOf(pHost.get(), u"B");
    ASSERT_TRUE(pB);
    EXPECT_EQ(userCountOf(pB.get()), 2);
    for (const char16_t* outer : {u"A", u"C"})
    {
        const WzDbObjectIdArray nested = blockOf(pHost.get(), outer)->nestedXrefIds();
        ASSERT_EQ(nested.length(), 1u) << narrow(WzString(outer));
        EXPECT_EQ(nested[0], pB->objectId()) << narrow(WzString(outer));
    }
    ASSERT_EQ(resolve(pHost.get(), u"B"), 1);
    EXPECT_FALSE(recordOf(pHost->layerTableId(), u"B|PIPE").isNull());
    EXPECT_TRUE(m_recorder.m_warnings.empty());
}

// d0 -> d1 -> ... -> d19, each nested in the one before: every drawing is
// bound into the host, and the sixteenth reference below it is not read.
TEST_F(NestedXrefDxfTest, AChainOfTwentyStopsSixteenDeep)
{
    for (int i = 1; i < 20; ++i)
        writeNesting("d" + std::to_string(i) + ".dxf", "L" + std::to_string(i),
                     {{"X" + std::to_string(i + 1), "d" + std::to_string(i + 1) + ".dxf"}});
    writeNesting("d20.dxf", "L20", {});
    writeHost("d0.dxf", "d1.dxf");
    WzDbDatabasePtr pHost = readDrawing("d0.dxf");
    ASSERT_TRUE(pHost);
    ASSERT_EQ(resolve(pHost.get(), u"A"), 1);
    int attached = 1;
    for (int i = 2; i <= 20; ++i)
    {
        const std::string name = "X" + std::to_string(i);
        const std::u16string wide(name.begin(), name.end());
        const int status = resolve(pHost.get(), wide.c_str());
        if (status != 1)
        {
            EXPECT_EQ(status, 4) << name;
            break;
        }
        ++attached;
    }
    EXPECT_EQ(attached, kWzMaxXrefChainDepth - 1);
}
} // namespace xref_set_dxf_test

namespace xref_set_dxf_test
{
// A layer whose extended data names an application the external drawing
// never registered: the bind goes on, the host registers the name, and the
// dependent layer keeps its data.
TEST_F(XrefSetDxfTest, ExtendedDataOfAnApplicationNotRegisteredArrivesWithItsName)
{
    writeFile("a.dxf", wztest::dxfGroups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 TABLES|"
                                         "0 TABLE|2 LAYER|70 1|0 LAYER|2 WALL|70 0|62 3|6 CONTINUOUS|"
                                         "1001 UNLISTED|1000 kept|1070 7|0 ENDTAB|0 ENDSEC|"
                                         "0 SECTION|2 ENTITIES|0 LINE|8 WALL|10 0|20 0|11 5|21 5|0 ENDSEC|0 EOF"));
    WzDbDatabasePtr pHost = readHost("a.dxf");
    ASSERT_TRUE(pHost);
    ASSERT_EQ(resolveA(pHost.get()), 1);
    const WzDbObjectId wall = recordOf(pHost->layerTableId(), u"A|WALL");
    ASSERT_FALSE(wall.isNull());
    EXPECT_FALSE(recordOf(pHost->regAppTableId(), u"UNLISTED").isNull());
    const WzSmartPtr<WzResBuf> pData = wall.openOrThrow()->xData(WzString(u"UNLISTED"));
    ASSERT_TRUE(pData);
    ASSERT_TRUE(pData->next());
    EXPECT_EQ(narrow(pData->next()->stringValue()), "kept");
}
} // namespace xref_set_dxf_test

namespace xref_set_dxf_test
{
// A nested reference whose name the host gives an ordinary block of its own
// cannot become the host's: the bind fails as a whole (one warning) and the
// host is as it was, with no block, placeholder or layer of the drawing.
TEST_F(NestedXrefDxfTest, ANestedNameTakenByAnOrdinaryBlockLeavesTheHostAsItWas)
{
    writeNesting("a.dxf", "WALL", {{"B", "b.dxf"}});
    writeNesting("b.dxf", "PIPE", {});
    writeFile("clash.dxf", wztest::dxfGroups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 BLOCKS|"
                                             "0 BLOCK|8 0|2 A|70 4|10 0|20 0|30 0|3 A|1 a.dxf|0 ENDBLK|8 0|"
                                             "0 BLOCK|8 0|2 B|70 0|10 0|20 0|30 0|0 LINE|8 0|10 0|20 0|11 1|21 1|"
                                             "0 ENDBLK|8 0|0 ENDSEC|0 SECTION|2 ENTITIES|"
                                             "0 INSERT|8 0|2 A|10 0|20 0|30 0|0 ENDSEC|0 EOF"));
    WzDbDatabasePtr pHost = readDrawing("clash.dxf");
    ASSERT_TRUE(pHost);
    const std::vector<std::string> blocks = liveNamesOf(pHost->blockTableId());
    const std::vector<std::string> layers = liveNamesOf(pHost->layerTableId());
    const std::vector<std::string> styles = liveNamesOf(pHost->dimStyleTableId());
    EXPECT_EQ(resolve(pHost.get(), u"A"), 5);
    EXPECT_EQ(blockA(pHost.get())->xrefDatabase(), nullptr);
    EXPECT_EQ(liveNamesOf(pHost->blockTableId()), blocks);
    EXPECT_EQ(liveNamesOf(pHost->layerTableId()), layers);
    EXPECT_EQ(liveNamesOf(pHost->dimStyleTableId()), styles);
    EXPECT_FALSE(blockOf(pHost.get(), u"B")->isFromExternalReference());
    EXPECT_EQ(m_recorder.m_warnings.size(), 1u);
    EXPECT_EQ(pHost->numActiveTransactions(), 0);
}
} // namespace xref_set_dxf_test

namespace xref_set_dxf_test
{
// A nested reference under a reserved or anonymous name is no drawing's
// name: the bind fails as a whole and the host keeps one model space.
TEST_F(NestedXrefDxfTest, ANestedReferenceUnderAReservedNameLeavesTheHostAsItWas)
{
    for (const char* name : {"*Model_Space", "*MODEL_SPACE", "*U2"})
    {
        SCOPED_TRACE(name);
        writeNesting("b.dxf", "PIPE", {});
        writeFile("a.dxf", wztest::dxfGroups(std::string("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|"
                                                         "0 SECTION|2 BLOCKS|0 BLOCK|8 0|2 ") +
                                             name + "|70 4|10 0|20 0|30 0|3 " + name +
                                             "|1 b.dxf|0 ENDBLK|8 0|0 ENDSEC|0 SECTION|2 ENTITIES|"
                                             "0 LINE|8 0|10 0|20 0|11 1|21 1|0 ENDSEC|0 EOF"));
        WzDbDatabasePtr pHost = readHost("a.dxf");
        ASSERT_TRUE(pHost);
        const std::vector<std::string> blocks = liveNamesOf(pHost->blockTableId());
        EXPECT_EQ(resolve(pHost.get(), u"A"), 5);
        EXPECT_EQ(liveNamesOf(pHost->blockTableId()), blocks);
        EXPECT_EQ(std::count(blocks.begin(), blocks.end(), std::string("*Model_Space")), 1);
        EXPECT_EQ(pHost->numActiveTransactions(), 0);
    }
}
} // namespace xref_set_dxf_test

namespace xref_set_dxf_test
{
// An overlay of the external drawing is not drawn in the host: its
// reference stands for the placeholder, without a warning and without a
// host block of its name.
TEST_F(NestedXrefDxfTest, ANestedOverlayStandsForThePlaceholder)
{
    writeNesting("b.dxf", "PIPE", {});
    writeFile("a.dxf", wztest::dxfGroups("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|0 SECTION|2 BLOCKS|"
                                         "0 BLOCK|8 0|2 B|70 12|10 0|20 0|30 0|3 B|1 b.dxf|0 ENDBLK|8 0|0 ENDSEC|"
                                         "0 SECTION|2 ENTITIES|0 INSERT|8 0|2 B|10 0|20 0|30 0|0 ENDSEC|0 EOF"));
    WzDbDatabasePtr pHost = readHost("a.dxf");
    ASSERT_TRUE(pHost);
    ASSERT_EQ(resolve(pHost.get(), u"A"), 1);
    WzDbDatabase* pA = blockA(pHost.get())->xrefDatabase();
    ASSERT_TRUE(pA);
    const WzDbObjectId inserted = insertedBlock(pA);
    ASSERT_FALSE(inserted.isNull());
    const WzSmartPtr<WzDbBlockTableRecord> pInserted = checkedCast<WzDbBlockTableRecord>(inserted.openOrThrow().get());
    EXPECT_EQ(pInserted->database(), pHost.get());
    EXPECT_TRUE(pInserted->isAnonymous());
    EXPECT_FALSE(blockOf(pHost.get(), u"B"));
    EXPECT_EQ(blockA(pHost.get())->nestedXrefIds().length(), 0u);
    EXPECT_TRUE(m_recorder.m_warnings.empty());
}
} // namespace xref_set_dxf_test

namespace xref_set_dxf_test
{
// A bind again that fails (the host has made B an ordinary block meanwhile)
// leaves the binding before in force: the block it moved stays the host's
// A|DOOR until the binding ends.
TEST_F(NestedXrefDxfTest, AFailedBindAgainKeepsTheRecordsTheBindingBeforeMoved)
{
    writeNesting("a.dxf", "WALL", {{"B", "b.dxf"}});
    writeNesting("b.dxf", "PIPE", {});
    WzDbDatabasePtr pHost = readHost("a.dxf");
    ASSERT_TRUE(pHost);
    ASSERT_EQ(resolve(pHost.get(), u"A"), 1);
    WzDbDatabase* pA = blockA(pHost.get())->xrefDatabase();
    ASSERT_TRUE(pA);
    const WzDbObjectId door = recordOf(pHost->blockTableId(), u"A|DOOR");
    ASSERT_FALSE(door.isNull());
    {
        const WzDbObjectPtr pB = recordOf(pHost->blockTableId(), u"B").openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbBlockTableRecord>(pB.get())->setName(WzString(u"BX"));
        const WzSmartPtr<WzDbBlockTableRecord> pOrdinary = WzDbBlockTableRecord::createObject();
        pOrdinary->setName(WzString(u"B"));
        const WzDbObjectPtr pTable = pHost->blockTableId().openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbSymbolTable>(pTable.get())->add(pOrdinary.get());
    }
    ASSERT_NE(wzBindXrefDatabase(pA), eOk);
    EXPECT_EQ(recordOf(pHost->blockTableId(), u"A|DOOR"), door);
    EXPECT_TRUE(recordOf(pHost->blockTableId(), u"DOOR").isNull());
    {
        const WzSmartPtr<WzDbSymbolTableRecord> p = checkedCast<WzDbSymbolTableRecord>(door.openOrThrow().get());
        EXPECT_EQ(narrow(p->getName()), "A|DOOR");
        EXPECT_EQ(p->ownerId(), pHost->blockTableId());
        EXPECT_TRUE(p->isXrefDependent());
    }
    ASSERT_EQ(wzUnbindXref(pA), eOk);
    EXPECT_TRUE(recordOf(pHost->blockTableId(), u"A|DOOR").isNull());
    EXPECT_EQ(recordOf(pA->blockTableId(), u"DOOR"), door);
    EXPECT_EQ(narrow(symbolRecordNameOf(door)), "DOOR");
}
} // namespace xref_set_dxf_test

namespace xref_set_dxf_test
{
// a nests b and c, both nest d: the host's D, named by two drawings, stays
// while one of them names it (binding one again counts it once), and goes
// when the last one, bound again without it, lets it go.
TEST_F(NestedXrefDxfTest, ASharedNestedBlockGoesWhenTheLastDrawingNamingItLetsGo)
{
    writeNesting("a.dxf", "WALL", {{"B", "b.dxf"}, {"C", "c.dxf"}});
    writeNesting("b.dxf", "PB", {{"D", "d.dxf"}});
    writeNesting("c.dxf", "PC", {{"D", "d.dxf"}});
    writeNesting("d.dxf", "PD", {});
    WzDbDatabasePtr pHost = readHost("a.dxf");
    ASSERT_TRUE(pHost);
    for (const char16_t* name : {u"A", u"B", u"C", u"D"}) ASSERT_EQ(resolve(pHost.get(), name), 1) << narrow(WzString(name));
    const WzDbObjectId d = recordOf(pHost->blockTableId(), u"D");
    ASSERT_FALSE(d.isNull());
    const auto users = [&d] {
        return userCountOf(checkedCast<WzDbBlockTableRecord>(d.openOrThrow().get()).get());
    };
    EXPECT_EQ(users(), 2);
    WzDbDatabase* pC = blockOf(pHost.get(), u"C")->xrefDatabase();
    ASSERT_TRUE(pC);
    ASSERT_EQ(wzBindXrefDatabase(pC), eOk);
    EXPECT_EQ(users(), 2);
    // The drawing bound again without its reference to d.
    const auto bindWithoutD = [&](const char16_t* outer) {
        WzDbDatabase* pXref = blockOf(pHost.get(), outer)->xrefDatabase();
        ASSERT_TRUE(pXref);
        ASSERT_EQ(wzUnbindXref(pXref), eOk);
        for (const WzDbObjectPtr& p : modelEntities(pXref))
            if (dynamic_cast<const WzDbBlockReference*>(p.get()))
            {
                p->upgradeOpen();
                p->erase();
            }
        const WzDbObjectPtr pOwn = recordOf(pXref->blockTableId(), u"D").openOrThrow(WzDb::kForWrite);
        ASSERT_EQ(pOwn->database(), pXref);
        pOwn->erase();
        ASSERT_EQ(wzBindXrefDatabase(pXref), eOk);
    };
    bindWithoutD(u"B");
    ASSERT_FALSE(d.isErased());
    EXPECT_EQ(users(), 1);
    EXPECT_EQ(insertedBlock(pC), d);
    EXPECT_EQ(resolve(pHost.get(), u"D"), 1);
    bindWithoutD(u"C");
    EXPECT_TRUE(d.isErased());
}
} // namespace xref_set_dxf_test

namespace xref_set_dxf_test
{
// A block of the external drawing whose name, as read, no record may hold
// fails the bind when it would move into the host: the host lists none of
// the drawing's records, not even DOOR, which moved before it, and the
// failure is told once. A name with an inner space moves.
TEST_F(NestedXrefDxfTest, ABlockNamedAsNoRecordMayBeLeavesTheHostAsItWas)
{
    struct Case
    {
        const char* name;
        const char16_t* hostName;
    } cases[] = {{"DO<OR", nullptr}, {"A=B", nullptr}, {"X,Y", nullptr}, {"Q?", nullptr}, {"IN SIDE", u"A|IN SIDE"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_recorder.m_warnings.clear();
        writeFile("a.dxf", wztest::dxfGroups(std::string("0 SECTION|2 HEADER|9 $ACADVER|1 AC1009|0 ENDSEC|"
                                                         "0 SECTION|2 TABLES|0 TABLE|2 LAYER|70 1|0 LAYER|2 WALL|"
                                                         "70 0|62 3|6 CONTINUOUS|0 ENDTAB|0 ENDSEC|"
                                                         "0 SECTION|2 BLOCKS|0 BLOCK|8 0|2 DOOR|70 0|10 0|20 0|30 0|"
                                                         "0 LINE|8 0|10 0|20 0|11 1|21 0|0 ENDBLK|8 0|0 BLOCK|8 0|2 ") +
                                             c.name + "|70 0|10 0|20 0|30 0|0 LINE|8 0|10 0|20 0|11 1|21 1|"
                                                      "0 ENDBLK|8 0|0 ENDSEC|0 SECTION|2 ENTITIES|"
                                                      "0 LINE|8 WALL|10 0|20 0|11 5|21 5|0 ENDSEC|0 EOF"));
        WzDbDatabasePtr pHost = readHost("a.dxf");
        ASSERT_TRUE(pHost);
        const std::vector<std::string> blocks = liveNamesOf(pHost->blockTableId());
        const std::vector<std::string> layers = liveNamesOf(pHost->layerTableId());
        if (c.hostName)
        {
            EXPECT_EQ(resolve(pHost.get(), u"A"), 1);
            EXPECT_FALSE(recordOf(pHost->blockTableId(), c.hostName).isNull());
            EXPECT_FALSE(recordOf(pHost->blockTableId(), u"A|DOOR").isNull());
            EXPECT_TRUE(m_recorder.m_warnings.empty());
        }
        else
        {
            EXPECT_EQ(resolve(pHost.get(), u"A"), 5);
            EXPECT_EQ(blockA(pHost.get())->xrefDatabase(), nullptr);
            EXPECT_EQ(liveNamesOf(pHost->blockTableId()), blocks);
            EXPECT_EQ(liveNamesOf(pHost->layerTableId()), layers);
            EXPECT_EQ(m_recorder.m_warnings.size(), 1u);
        }
        EXPECT_EQ(pHost->numActiveTransactions(), 0);
    }
}
} // namespace xref_set_dxf_test
