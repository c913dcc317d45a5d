// The multileaders of the shared drawings: each read from a DWG holds what
// the same multileader read from its DXF twin holds, reads back what it
// writes (DWG of its own version and the newest, DXF), and the values of one
// drawing are those its DXF lists.

#include "fileio/DwgLoadFixture.h"
#include "../CommonDataFixture.h"
#include "../DxfItems.h"

#include <algorithm>
#include <filesystem>

#include "database/audit/WzDbAuditInfo.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderDrawing.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objectmodel/WzStubBTree.h"
#include "runtime/versions/WzDwgVersion.h"

namespace mleader_drawings_test
{
using namespace dxf_items;

std::vector<WzSmartPtr<WzDbMLeader>> multileadersOf(WzDbDatabase* pDb)
{
    std::vector<WzSmartPtr<WzDbMLeader>> out;
    WzStubBTree::Iterator it;
    for (it.start(*pDb->impl()->m_pHandleTree); !it.done(); it.step())
    {
        WzDbObjectPtr pObject;
        if (WzDbObjectId(it.current()).openObject(pObject, WzDb::kForRead, false) != eOk) continue;
        if (const WzSmartPtr<WzDbMLeader> p = tryCast<WzDbMLeader>(pObject.get())) out.push_back(p);
    }
    return out;
}

const WzDbMLeaderImpl* rec(const WzDbMLeader* p) { return static_cast<const WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(p)); }

// A file before 2013 holds no extendLeaderToText: the multileader read
// from it has it back from its round-trip data, which a bare copy of its
// fields does not carry.
void keepWhatTheVersionCannotHold(const WzDbObject* pSource, WzDbObject* pCopy, int version)
{
    if (!before(version, WzDwgVersion::R2013)) return;
    static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(pCopy))->m_extendLeaderToText =
        rec(static_cast<const WzDbMLeader*>(pSource))->m_extendLeaderToText;
}

TEST_F(DwgLoadFixture, MultileadersAgreeWithTheirTwinsAndReadBackWhatTheyWrite)
{
    int drawings = 0, compared = 0, twins = 0, withBlock = 0, withText = 0;
    for (const std::string& path : allDrawings())
    {
        const std::filesystem::path twin = std::filesystem::path(path).replace_extension(".dxf");
        if (!std::filesystem::exists(twin)) continue;
        SCOPED_TRACE(path);
        const WzDbDatabasePtr pDwg = read(path);
        const WzDbDatabasePtr pDxf = sharedRead(twin.string());
        ASSERT_TRUE(pDwg);
        ASSERT_TRUE(pDxf);
        const std::vector<WzSmartPtr<WzDbMLeader>> leaders = multileadersOf(pDwg.get());
        const int version = pDwg->sourceFileVersion();
        // Both files hold the same multileaders; an R13 or R14 file keeps
        // them as proxies, which the DWG load restores from their data and
        // the DXF twin keeps as it was written.
        const bool oldRelease = version < 23;
        if (!oldRelease)
        {
            EXPECT_EQ(multileadersOf(pDxf.get()).size(), leaders.size());
        }
        if (leaders.empty()) continue;
        ++drawings;
        for (const WzSmartPtr<WzDbMLeader>& p : leaders)
        {
            SCOPED_TRACE(wztest::narrow(WzDbObjectId::handleText(p->objectId())));
            const WzDbObjectPtr pTwinObject = pDxf->getObjectId(false, p->objectId().handleRef()).open(WzDb::kForRead);
            const WzSmartPtr<WzDbMLeader> pTwin = tryCast<WzDbMLeader>(pTwinObject.get());
            ASSERT_TRUE(pTwin || oldRelease);
            if (pTwin)
            {
                expectSameItems(dxfItems(pTwin.get(), true), dxfItems(p.get(), true), 1e-9);
                ++twins;
            }
            const WzDbMLeaderAnnotContextImpl& r = rec(p.get())->m_defaultContext;
            EXPECT_FALSE(r.m_leaderRoots.isEmpty());
            withBlock += r.blockContent() != nullptr;
            withText += r.textContent() != nullptr;
            ++compared;

            auto newCopy = [&] {
                const WzDbObjectPtr pCopy = checkedCast<WzDbObject>(p->dynamicClass()->createObject().get());
                pDwg->addObject(pCopy.get(), p->ownerId());
                return pCopy;
            };
            const std::vector<Item> written = dxfItems(p.get(), true);
            for (const int dwgVersion : {version, int(WzDb::kCurrentFileVersion)})
            {
                SCOPED_TRACE("DWG " + std::to_string(dwgVersion));
                const WzDbObjectPtr pCopy = copyThroughDwg(p.get(), pDwg.get(), dwgVersion, true);
                keepWhatTheVersionCannotHold(p.get(), pCopy.get(), dwgVersion);
                // Up to 2000 the copy filer carries no colours (a colour
                // keeps its own): only the bits are compared then.
                if (dwgVersion > 23)
                {
                    expectSameItems(dxfItems(pCopy.get(), true), written, 0.0);
                }
            }
            {
                SCOPED_TRACE("DXF");
                WzDxfGroupFiler f;
                f.setDatabase(pDwg.get());
                f.setFileVersion(version);
                p->writeDxfFields(&f);
                f.rewind();
                const WzDbObjectPtr pCopy = newCopy();
                ASSERT_EQ(pCopy->readDxfFields(&f), eOk);
                keepWhatTheVersionCannotHold(p.get(), pCopy.get(), version);
                expectSameItems(dxfItems(pCopy.get(), true), written, 0.0);
            }
        }
    }
    // The example drawing of 2000 to 2018 and the leader drawings of 2000 to
    // 2018 hold one each.
    EXPECT_GE(drawings, 13);
    EXPECT_GE(twins, 12);
    EXPECT_GT(compared, twins);
    EXPECT_GE(withText, 6);
    EXPECT_GE(withBlock + withText, compared);
}

// The groups of the "AcDbMLeader" subclass alone.
std::vector<Item> subclassItems(const WzDbObject* p)
{
    std::vector<Item> items = dxfItems(p, true);
    const auto at = std::find_if(items.begin(), items.end(),
                                 [](const Item& i) { return i.code == 100 && i.text == "AcDbMLeader"; });
    items.erase(items.begin(), at);
    return items;
}

TEST_F(DwgLoadFixture, MultileaderProxiesOfAnR14DrawingComeBackAsTheMultileaderTheyStoodFor)
{
    // The example drawing saved as R14 keeps its multileader as a proxy with
    // the multileader's data; restored, it holds what the 2000 save holds.
    const WzDbDatabasePtr pR14 = read(testdata() + "/drawings/example_r14.dwg");
    const WzDbDatabasePtr p2000 = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pR14 && p2000);
    const std::vector<WzSmartPtr<WzDbMLeader>> restored = multileadersOf(pR14.get());
    const std::vector<WzSmartPtr<WzDbMLeader>> saved = multileadersOf(p2000.get());
    ASSERT_EQ(restored.size(), 1u);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(restored[0]->objectId().handleRef(), saved[0]->objectId().handleRef());
    const std::vector<Item> want = subclassItems(saved[0].get());
    EXPECT_GT(want.size(), 60u);
    expectSameItems(subclassItems(restored[0].get()), want, 1e-12);
}

TEST_F(DwgLoadFixture, MultileaderOfTheLeaderDrawingHoldsWhatItsDxfLists)
{
    // 2018/Leader.dxf, handle 732: one root with one line and the text
    // "LEADER", style D8, line type 14, text style 11.
    const std::string path = testdata() + "/drawings/2018/Leader.dwg";
    const WzDbDatabasePtr pDb = read(path);
    ASSERT_TRUE(pDb);
    const WzDbObjectPtr pObject = pDb->getObjectId(false, WzDbHandle(0x732)).open(WzDb::kForRead);
    const WzSmartPtr<WzDbMLeader> p = tryCast<WzDbMLeader>(pObject.get());
    ASSERT_TRUE(p);
    const WzDbMLeaderImpl* e = rec(p.get());
    const WzDbMLeaderAnnotContextImpl& r = e->m_defaultContext;
    const WzGeTolerance tol(1e-12, 1e-12);
    EXPECT_DOUBLE_EQ(r.m_contextScale, 1.0);
    EXPECT_TRUE(r.m_contentBasePoint.isEqualTo(WzGePoint3d(16.69055975846687, 14.54310949558873, 0.0), tol));
    EXPECT_DOUBLE_EQ(r.m_textHeight, 0.18);
    EXPECT_DOUBLE_EQ(r.m_landingGap, 0.09);
    EXPECT_EQ(r.m_textAlignment, 2);
    const MLContent_Text* t = r.textContent();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->m_contents, WzString(u"LEADER"));
    EXPECT_EQ(t->m_textStyleId.handleRef().value(), 0x11u);
    EXPECT_TRUE(t->m_location.isEqualTo(WzGePoint3d(17.76036876255964, 14.63310949558874, 0.0), tol));
    EXPECT_EQ(t->m_flowDirection, 5);
    EXPECT_TRUE(t->m_backgroundColor.isByLayer());
    ASSERT_EQ(r.m_leaderRoots.length(), 1u);
    const WzMLeaderRoot& root = r.m_leaderRoots[0];
    EXPECT_TRUE(root.m_connectionPoint.isEqualTo(WzGePoint3d(18.21036876255964, 14.54310949558873, 0.0), tol));
    EXPECT_TRUE(root.m_doglegDirection.isEqualTo(WzGeVector3d(-1.0, 0.0, 0.0)));
    EXPECT_DOUBLE_EQ(root.m_landingDistance, 0.36);
    ASSERT_EQ(root.m_leaderLines.length(), 1u);
    ASSERT_EQ(root.m_leaderLines[0].m_vertices.length(), 1u);
    EXPECT_TRUE(root.m_leaderLines[0].m_vertices[0].isEqualTo(WzGePoint3d(20.35815762854747, 13.73800829099032, 0.0), tol));
    EXPECT_TRUE(root.m_leaderLines[0].m_lineColor.isByBlock());
    EXPECT_EQ(e->m_styleId.handleRef().value(), 0xD8u);
    EXPECT_EQ(e->m_overrideFlags, 279552u);
    EXPECT_EQ(e->m_leaderLineTypeId.handleRef().value(), 0x14u);
    EXPECT_EQ(e->m_contentType, 2);
    EXPECT_EQ(e->m_textAttachmentPoint, 3);
    EXPECT_EQ(r.m_textTopAttachment, 9);
    EXPECT_FALSE(p->isAnnotative());
}

// Multileader 640 of the example drawing saved for 2000 to 2010 keeps the
// flag its version cannot hold in a round-trip xrecord; loaded, it holds
// what the 2013 save holds, and the xrecord and the version xdata are gone.
TEST_F(DwgLoadFixture, MultileadersOfOlderFilesGetBackTheirRoundTripData)
{
    const WzDbDatabasePtr p2013 = read(testdata() + "/drawings/example_2013.dwg");
    ASSERT_TRUE(p2013);
    const WzDbObjectPtr pNewest = p2013->getObjectId(false, WzDbHandle(0x640)).open(WzDb::kForRead);
    ASSERT_TRUE(tryCast<WzDbMLeader>(pNewest.get()));
    EXPECT_TRUE(rec(static_cast<WzDbMLeader*>(pNewest.get()))->m_extendLeaderToText);
    const std::vector<Item> want = subclassItems(pNewest.get());
    int checked = 0;
    for (const char* year : {"2000", "2004", "2007", "2010"})
        for (const char* ext : {".dwg", ".dxf"})
        {
            const std::string name = std::string("example_") + year + ext;
            SCOPED_TRACE(name);
            const WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + name);
            ASSERT_TRUE(pDb);
            const WzDbObjectPtr pObject = pDb->getObjectId(false, WzDbHandle(0x640)).open(WzDb::kForRead);
            const WzSmartPtr<WzDbMLeader> p = tryCast<WzDbMLeader>(pObject.get());
            ASSERT_TRUE(p);
            EXPECT_TRUE(rec(p.get())->m_extendLeaderToText);
            EXPECT_FALSE(p->xData(WzString(u"ACAD_MLEADERVER")));
            const WzDbObjectId dictId = p->extensionDictionary();
            if (!dictId.isNull())
            {
                const WzDbObjectPtr pDict = dictId.open(WzDb::kForRead);
                if (const auto pDictionary = tryCast<WzDbDictionary>(pDict.get()))
                {
                    EXPECT_TRUE(pDictionary->getAt(WzString(u"ACAD_XREC_ROUNDTRIP")).isNull());
                }
            }
            expectSameItems(subclassItems(p.get()), want, 1e-9);
            ++checked;
        }
    EXPECT_EQ(checked, 8);
    // The leader drawings of 2000 to 2010 lose the version xdata the same way.
    for (const char* year : {"2000", "2004", "2007", "2010"})
    {
        SCOPED_TRACE(year);
        const WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + year + "/Leader.dwg");
        ASSERT_TRUE(pDb);
        const std::vector<WzSmartPtr<WzDbMLeader>> leaders = multileadersOf(pDb.get());
        ASSERT_FALSE(leaders.empty());
        for (const WzSmartPtr<WzDbMLeader>& p : leaders) EXPECT_FALSE(p->xData(WzString(u"ACAD_MLEADERVER")));
    }
}

// Reading lays no multileader out, and the audit finds nothing wrong with
// the multileaders of the shared drawings.
TEST_F(DwgLoadFixture, LoadingRunsNoMultileaderLayoutAndTheirAuditIsClean)
{
    int leaders = 0;
    std::vector<std::string> paths = allDrawings();
    for (const std::string& dwg : allDrawings())
    {
        const std::filesystem::path twin = std::filesystem::path(dwg).replace_extension(".dxf");
        if (std::filesystem::exists(twin)) paths.push_back(twin.string());
    }
    for (const std::string& path : paths)
    {
        const std::uint64_t before = mleaderLayoutRuns();
        const WzDbDatabasePtr pDb = read(path);
        if (!pDb) continue;
        const std::vector<WzSmartPtr<WzDbMLeader>> found = multileadersOf(pDb.get());
        EXPECT_EQ(mleaderLayoutRuns(), before) << path;
        for (const WzSmartPtr<WzDbMLeader>& p : found)
        {
            SCOPED_TRACE(path + " " + wztest::narrow(WzDbObjectId::handleText(p->objectId())));
            WzDbAuditInfo info;
            info.setFixErrors(false);
            p->audit(&info);
            EXPECT_EQ(info.errorCount(), 0);
            ++leaders;
        }
    }
    EXPECT_GE(leaders, 13);
}
} // namespace mleader_drawings_test
