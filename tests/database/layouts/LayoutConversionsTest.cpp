// Layouts and viewports written for older versions and cloned: the self
// reference and thumbnail of older files, the data store of 2013 and later
// files, a cloned layout joining a dictionary, and the sheet drawn through an
// attached drawer.

#include "fileio/DwgLoadFixture.h"
#include "../RecordingDraw.h"

#include <vector>
#include <cmath>

#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "database/filing/datastorage/WzDsDataStore.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/values/WzResBuf.h"

namespace layout_conversions_test
{
using wztest::thrownCode;

// The conversion steps and the preview fields are reached on the implementation object. The cast
// is unchecked and relies on the argument being a layout.
WzDbLayoutImpl* implOf(const WzDbLayout* p) { return static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(p)); }

// The values run 11, 48, 85 and so on, and repeat only after 251 bytes because 37 and 251 share no
// factor. Chunks of 127 bytes therefore differ from their neighbours, and a lost or swapped chunk
// shows in the joined bytes.
WzArray<std::uint8_t> patternBytes(std::uint32_t count)
{
    WzArray<std::uint8_t> bytes;
    for (std::uint32_t i = 0; i < count; ++i) bytes.append(std::uint8_t((i * 37u + 11u) % 251u));
    return bytes;
}

std::vector<std::uint8_t> asVector(const WzArray<std::uint8_t>& a) { return std::vector<std::uint8_t>(a.begin(), a.end()); }

// Gives each test its own copy of a drawing read from disk, so the tests may change layouts,
// dictionaries and viewports without putting anything back. Objects are reached by name through
// the layout dictionary, and a failed open throws instead of giving a null pointer.
class LayoutConversionsTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = read(testdata() + "/drawings/example_2000.dwg");
        ASSERT_TRUE(m_pDb);
    }
    void TearDown() override
    {
        // The drawing is let go before the base fixture is taken down, so it does not outlive what
        // that fixture set up for it.
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }
    WzDbDictionaryPtr layouts(int mode = WzDb::kForRead) const
    {
        return checkedCast<WzDbDictionary>(m_pDb->layoutDictionaryId(false).openOrThrow(mode).get());
    }
    // Opens for write unless told otherwise, since the conversions change the layout. The
    // dictionary itself is opened for read only.
    WzDbLayoutPtr layout(const char16_t* name, int mode = WzDb::kForWrite) const
    {
        return checkedCast<WzDbLayout>(layouts()->getAt(WzString(name)).openOrThrow(mode).get());
    }
    // The xrecord under a key of the object's extension dictionary; null
    // when there is none.
    static WzDbXrecordPtr xrecordOf(const WzDbObject* pObject, const char16_t* key)
    {
        const WzDbObjectId dictId = pObject->extensionDictionary();
        if (dictId.isNull()) return WzDbXrecordPtr();
        const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(dictId.open(WzDb::kForRead).get());
        if (!pDict) return WzDbXrecordPtr();
        return tryCast<WzDbXrecord>(pDict->getAt(WzString(key)).open(WzDb::kForRead).get());
    }
    WzDbDatabasePtr m_pDb;
};

// --- save-time conversion --------------------------------------------------------------

TEST_F(LayoutConversionsTest, OlderFilesGetTheSelfReferenceAndTheThumbnailInChunksOf127)
{
    struct Case
    {
        int version;
        std::uint32_t bytes;
        bool selfReference;
        std::vector<std::uint32_t> chunks;
    };
    // 300 bytes split into 127, 127 and 46. 254 is exactly two chunks and must not leave an empty
    // third, and 128 leaves a chunk of one byte. The self reference is expected for versions 16
    // and 21 and no longer for 23 and 29, while the thumbnail is written for all four.
    const Case cases[] = {
        {21, 300, true, {127, 127, 46}},
        {16, 1, true, {1}},
        {23, 254, false, {127, 127}},
        {29, 128, false, {127, 1}},
    };
    for (const Case& c : cases)
    {
        // The drawing is read anew for each case, so records left by the version before cannot be
        // mistaken for those of this one.
        m_pDb = read(testdata() + "/drawings/example_2000.dwg");
        ASSERT_TRUE(m_pDb);
        const WzDbLayoutPtr pLayout = layout(u"Layout2");
        WzDbLayoutImpl* pImpl = implOf(pLayout.get());
        const WzArray<std::uint8_t> bytes = patternBytes(c.bytes);
        pImpl->m_previewBitmap = bytes;
        pImpl->decomposeForSave(pLayout.get(), 0, c.version);

        // The two records hang on different objects: the self reference in the extension
        // dictionary of the layout's block record, the thumbnail in that of the layout itself.
        const WzDbObjectPtr pBlock = pLayout->blockTableRecordId().openOrThrow(WzDb::kForRead);
        const WzDbXrecordPtr pSelf = xrecordOf(pBlock.get(), u"ACAD_LAYOUTSELFREF");
        EXPECT_EQ(bool(pSelf), c.selfReference) << c.version;
        if (pSelf)
        {
            // The chain is one single item, a reference from the block record to itself.
            const WzResBufPtr chain = pSelf->dataChain();
            ASSERT_TRUE(chain);
            EXPECT_EQ(chain->typeCode(), 340);
            EXPECT_EQ(chain->objectId(m_pDb.get()), pLayout->blockTableRecordId());
            EXPECT_FALSE(chain->next());
        }
        const WzDbXrecordPtr pThumb = xrecordOf(pLayout.get(), u"ADSK_XREC_LAYOUTTHUMBNAIL");
        ASSERT_TRUE(pThumb) << c.version;
        // Sizes and contents are gathered apart, so a wrong split and a wrong byte fail in
        // different checks.
        std::vector<std::uint32_t> sizes;
        std::vector<std::uint8_t> joined;
        for (WzResBufPtr p = pThumb->dataChain(); p; p = p->next())
        {
            EXPECT_EQ(p->typeCode(), 310);
            sizes.push_back(p->binaryChunkValue().length());
            for (std::uint8_t b : p->binaryChunkValue()) joined.push_back(b);
        }
        EXPECT_EQ(sizes, c.chunks) << c.version;
        EXPECT_EQ(joined, asVector(bytes)) << c.version;

        // Loading the file again takes the thumbnail back and drops the
        // self reference.
        pImpl->m_previewBitmap.setLogicalLength(0);
        pLayout->downgradeOpen();
        pLayout->upgradeOpen();
        // The bitmap was emptied above, so the bytes compared next can only come from the xrecord.
        // Taking them back also removes both records, which the last two checks look at.
        pImpl->restoreAfterLoad(pLayout.get(), 1, c.version);
        EXPECT_EQ(asVector(pImpl->m_previewBitmap), asVector(bytes)) << c.version;
        EXPECT_FALSE(xrecordOf(pLayout.get(), u"ADSK_XREC_LAYOUTTHUMBNAIL"));
        EXPECT_FALSE(xrecordOf(pBlock.get(), u"ACAD_LAYOUTSELFREF"));
    }
}

TEST_F(LayoutConversionsTest, NewerFilesKeepThePreviewInTheDataStoreOnce)
{
    const WzDbLayoutPtr pLayout = layout(u"Layout1");
    WzDbLayoutImpl* pImpl = implOf(pLayout.get());
    const WzArray<std::uint8_t> png = patternBytes(1000);
    pImpl->m_previewPng = png;
    WzDsDataStore& store = m_pDb->impl()->m_dataStore;
    // The data store is keyed by the layout's own handle, which ties the preview to its layout
    // without any xrecord.
    const std::uint64_t handle = pLayout->objectId().handleRef().value();
    // The store must be empty for this layout at the start, or the checks below would say nothing
    // about the save.
    ASSERT_FALSE(store.hasData(WzDs::kThumbnailData, handle));
    // Two saves in a row for two versions: the second must replace or keep the entry and not add
    // another, so the list of handles still holds exactly one.
    pImpl->decomposeForSave(pLayout.get(), 0, 31);
    pImpl->decomposeForSave(pLayout.get(), 0, 33);
    EXPECT_EQ(store.handles(WzDs::kThumbnailData), std::vector<std::uint64_t>{handle});
    EXPECT_FALSE(xrecordOf(pLayout.get(), u"ADSK_XREC_LAYOUTTHUMBNAIL"));

    // A load of that file hands the stored bytes back once.
    pImpl->m_previewPng.setLogicalLength(0);
    // The field was emptied, so the PNG has to come from the store. The load also takes the entry
    // out of the store, which is checked last.
    pImpl->restoreAfterLoad(pLayout.get(), 1, 31);
    EXPECT_EQ(asVector(pImpl->m_previewPng), asVector(png));
    EXPECT_FALSE(store.hasData(WzDs::kThumbnailData, handle));
}

// Versions 21 and 23 would use the xrecord and 31 the data store. With both previews empty neither
// place may get an entry, not even one without bytes.
TEST_F(LayoutConversionsTest, ALayoutWithoutPreviewWritesNoThumbnail)
{
    const WzDbLayoutPtr pLayout = layout(u"Layout1");
    WzDbLayoutImpl* pImpl = implOf(pLayout.get());
    pImpl->m_previewBitmap.setLogicalLength(0);
    pImpl->m_previewPng.setLogicalLength(0);
    for (int version : {21, 23, 31})
    {
        pImpl->decomposeForSave(pLayout.get(), 0, version);
        EXPECT_FALSE(xrecordOf(pLayout.get(), u"ADSK_XREC_LAYOUTTHUMBNAIL")) << version;
    }
    EXPECT_EQ(m_pDb->impl()->m_dataStore.entryCount(WzDs::kThumbnailData), 0u);
}

// --- cloning -----------------------------------------------------------------------------

// A mapping that knows one pair.
class OnePairMapping : public WzDbIdMapping
{
public:
    // Source and destination are the same drawing, as for a copy within one file.
    explicit OnePairMapping(WzDbDatabase* pDb) : m_pDb(pDb) {}
    WzDbDatabase* sourceDatabase() const override { return m_pDb; }
    WzDbDatabase* destinationDatabase() const override { return m_pDb; }
    int cloneContext() const override { return 0; }
    bool lookup(WzDbIdPair& pair) const override
    {
        // The test for null is needed: before a test fills m_pair its key is null too, and a null
        // key asked for would otherwise count as found. On a miss the caller's pair is left as it
        // was; on a hit the value and the cloned flag are filled in.
        if (pair.m_key.isNull() || pair.m_key != m_pair.m_key) return false;
        pair = m_pair;
        return true;
    }
    WzDbObjectId xrefBlockId() const override { return WzDbObjectId(); }
    WzDbDatabase* m_pDb;
    WzDbIdPair m_pair;
};

TEST_F(LayoutConversionsTest, ACloneJoinsTheDictionaryAndKeepsItsBlockOnlyWhenTheBlockWasCloned)
{
    const WzDbLayoutPtr pSource = layout(u"Layout1", WzDb::kForRead);
    const WzDbObjectId sourceBlock = pSource->blockTableRecordId();
    const WzDbObjectId sourceId = pSource->objectId();
    // known says whether the mapping holds the block at all and cloned what its flag says. The
    // block is kept only when both are true; being listed is not enough.
    struct Case
    {
        const char* what;
        bool known;
        bool cloned;
        bool keepsBlock;
    };
    const Case cases[] = {
        {"block not in the mapping", false, false, false},
        {"block mapped, not cloned", true, false, false},
        {"block cloned", true, true, true},
    };
    // Counted once and then raised by hand with every clone, because the name and the tab order
    // expected below both follow from the number of entries before the clone joins.
    std::uint32_t entries = layouts()->numEntries();
    for (const Case& c : cases)
    {
        OnePairMapping mapping(m_pDb.get());
        if (c.known)
        {
            mapping.m_pair.m_key = sourceBlock;
            mapping.m_pair.m_value = sourceBlock;
            mapping.m_pair.m_bCloned = c.cloned;
        }
        const WzDbLayoutPtr pClone = WzDbLayout::createObject();
        m_pDb->addObject(pClone.get());
        // The clone still points to the block of its source, as a plain copy of the fields would.
        // appendToOwner has to decide whether that reference may stay.
        implOf(pClone.get())->m_blockRecordId = sourceBlock;
        // The name is already taken in the dictionary, which forces the choice of a new one.
        pClone->setLayoutName(WzString(u"Layout1"));
        WzDbIdPair pair;
        pair.m_key = sourceId;
        pair.m_value = pClone->objectId();
        pClone->appendToOwner(pair, layouts(WzDb::kForWrite).get(), mapping);
        EXPECT_EQ(pClone->blockTableRecordId() == sourceBlock, c.keepsBlock) << c.what;
        if (!c.keepsBlock)
        {
            EXPECT_TRUE(pClone->blockTableRecordId().isNull()) << c.what;
        }
        // A taken name gives way to "Layout<n>" from the entry count on.
        WzString expected;
        // With 3 entries, say, the clone becomes Layout3 with tab order 3, and the clone of the
        // next case Layout4 with tab order 4.
        expected.format(u"Layout%d", int(entries));
        EXPECT_EQ(wztest::narrow(pClone->layoutName()), wztest::narrow(expected)) << c.what;
        EXPECT_EQ(layouts()->getAt(expected), pClone->objectId()) << c.what;
        EXPECT_EQ(pClone->tabOrder(), std::int32_t(entries)) << c.what;
        ++entries;
    }
    // Another owner than a dictionary gets the object base's answer.
    const WzDbLayoutPtr pStray = WzDbLayout::createObject();
    m_pDb->addObject(pStray.get());
    OnePairMapping mapping(m_pDb.get());
    WzDbIdPair pair;
    pair.m_key = sourceId;
    // A block record can own entities but is no dictionary, so joining it must end in an exception
    // and not in a layout without a name entry.
    const WzDbObjectPtr pBlock = sourceBlock.openOrThrow(WzDb::kForWrite);
    EXPECT_EQ(thrownCode([&] { pStray->appendToOwner(pair, pBlock.get(), mapping); }), eInvalidOwnerObject);
}

// --- an attached sheet drawer ---------------------------------------------------------

using SheetDraw = draw_test::RecordingWorldDraw;

// Draws what it is told to (as one line per item) and remembers the
// corners it was given.
class TestPaperDrawer : public WzDbLayoutPaperPE
{
public:
    bool drawPaper(const WzDbLayout*, WzGiWorldDraw* pWd, const WzGePoint3d* p) override { return item(0, pWd, p); }
    bool drawBorder(const WzDbLayout*, WzGiWorldDraw* pWd, const WzGePoint3d* p) override { return item(1, pWd, p); }
    bool drawMargins(const WzDbLayout*, WzGiWorldDraw* pWd, const WzGePoint3d* p) override { return item(2, pWd, p); }
    // The corners are noted whether or not the item is taken, so the test can check what was
    // offered even when the layout draws it. The pointer must lead to at least four points. The
    // result tells the layout whether the item is done.
    bool item(int which, WzGiWorldDraw*, const WzGePoint3d* p)
    {
        corners[which].assign(p, p + 4);
        return takes[which];
    }
    // Indexed like the corners: 0 paper, 1 border, 2 margins.
    bool takes[3] = {false, false, false};
    std::vector<WzGePoint3d> corners[3];
};

TEST_F(LayoutConversionsTest, AnAttachedDrawerReplacesTheSheetItemsItDraws)
{
    const WzDbLayoutPtr pLayout = layout(u"Layout1", WzDb::kForRead);
    // The sheet is drawn once before any drawer is attached. Its three polygons, in the order
    // paper, border, margins, are the measure for everything below.
    SheetDraw plain;
    pLayout->worldDraw(&plain);
    ASSERT_EQ(plain.geometry_.polygons.size(), 3u);

    WzRxClass* pClass = WzDbLayout::desc();
    WzStaticRxObject<TestPaperDrawer> drawer;
    TestPaperDrawer* pDrawer = &drawer;
    // The drawer is attached to the class and not to this one layout, and it lives on the stack.
    // It has to be removed again at the end, before it goes away and before other tests draw
    // layouts.
    pClass->addProtocolExtension(WzDbLayoutPaperPE::desc(), pDrawer);
    struct Case
    {
        bool takes[3];
        std::vector<int> drawnByLayout;
    };
    // drawnByLayout lists the positions in the plain drawing that the layout still has to draw
    // itself. When the drawer takes the border and the margins, only polygon 0 remains.
    const Case cases[] = {
        {{false, false, false}, {0, 1, 2}},
        {{true, false, false}, {1, 2}},
        {{false, true, true}, {0}},
        {{true, true, true}, {}},
    };
    for (const Case& c : cases)
    {
        std::copy(c.takes, c.takes + 3, pDrawer->takes);
        SheetDraw draw;
        pLayout->worldDraw(&draw);
        ASSERT_EQ(draw.geometry_.polygons.size(), c.drawnByLayout.size());
        for (std::size_t i = 0; i < c.drawnByLayout.size(); ++i)
        {
            // The polygons close up when an item is taken: with the paper taken, the first polygon
            // drawn must equal polygon 1 of the plain sheet.
            const auto& expected = plain.geometry_.polygons[std::size_t(c.drawnByLayout[i])];
            const auto& got = draw.geometry_.polygons[i];
            ASSERT_EQ(got.size(), 4u);
            for (std::size_t k = 0; k < 4; ++k) EXPECT_TRUE(got[k].isEqualTo(expected[k]));
        }
        // Each item is offered its own corners: paper, paper, printable area.
        for (int which = 0; which < 3; ++which)
        {
            ASSERT_EQ(pDrawer->corners[which].size(), 4u);
            for (std::size_t k = 0; k < 4; ++k)
                EXPECT_TRUE(pDrawer->corners[which][k].isEqualTo(plain.geometry_.polygons[std::size_t(which)][k]));
        }
    }
    pClass->removeProtocolExtension(WzDbLayoutPaperPE::desc());
}

// --- the "MVIEW" group of viewports ------------------------------------------------------

WzDbViewportImpl* vpImpl(const WzDbViewport* p) { return static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(p)); }

// Links the items in the order given and returns the first one, which holds the rest through the
// links. An empty list gives a null pointer.
WzResBufPtr chainOf(std::initializer_list<WzResBufPtr> items)
{
    WzResBufPtr head, tail;
    for (const WzResBufPtr& p : items)
    {
        if (tail)
            tail->setNextBuffer(p.get());
        else
            head = p;
        tail = p;
    }
    return head;
}

// Reduces a chain to its type codes, so the whole shape of a group can be compared at once; values
// are checked separately where they matter.
std::vector<int> codesOf(WzResBufPtr p)
{
    std::vector<int> out;
    for (; p; p = p->next()) out.push_back(p->typeCode());
    return out;
}

// Codes of the group built for a viewport with n frozen layers.
std::vector<int> mviewCodes(std::size_t layers)
{
    // 29 fixed items come first, at positions 0 to 28, then one 1003 per layer and two closing
    // braces. One frozen layer thus gives 32 items. Other tests address items by these positions.
    std::vector<int> out = {1000, 1002, 1070, 1010, 1010, 1040, 1040, 1040, 1040, 1040, 1040, 1040, 1070,
                            1070, 1070, 1070, 1070, 1070, 1070, 1070, 1040, 1040, 1040, 1040, 1040, 1040,
                            1040, 1070, 1002};
    out.insert(out.end(), layers, 1003);
    out.push_back(1002);
    out.push_back(1002);
    return out;
}

// Adds viewports whose view can be recognised again after a way through extended data or a save,
// and compares them by their view fields.
class ViewportDataTest : public LayoutConversionsTest
{
protected:
    // A viewport on the paper-space layout with every field of the group
    // away from its default.
    WzDbViewportPtr addViewport()
    {
        const WzDbViewportPtr p = WzDbViewport::createObject();
        p->applyDatabaseDefaults(m_pDb.get());
        p->setWidth(30.0);
        p->setHeight(20.0);
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(m_pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        // Appending makes the paper-space block the owner, which the R12 test below depends on.
        pBlock->appendEntity(p.get());
        WzDbViewportImpl* s = vpImpl(p.get());
        s->m_target = WzGePoint3d(1, 2, 3);
        s->m_viewDirection = WzGeVector3d(0, -1, 1);
        s->m_twist = 0.5;
        // This is the height of the view, which the group carries. The 20.0 set above is the
        // height of the viewport's rectangle on the sheet.
        s->m_height = 40.0;
        s->m_center = WzGePoint2d(7, 8);
        s->m_lensLength = 35.0;
        s->m_frontClip = 1.5;
        s->m_backClip = -2.0;
        // Some flags are set and others left out on purpose for the tests: the grid stays off and
        // the UCS icon is visible but not at the origin, so both values of a flag occur in the
        // group.
        s->m_status = WzDbViewportImpl::kPerspective | WzDbViewportImpl::kUcsFollow | WzDbViewportImpl::kFastZoom |
                      WzDbViewportImpl::kUcsIconVisible | WzDbViewportImpl::kSnapOn |
                      WzDbViewportImpl::kIsometricSnap | WzDbViewportImpl::kHiddenPlot;
        s->m_circleZoom = 250;
        s->m_snapIsoPair = 2;
        s->m_snapAngle = 0.25;
        s->m_snapBase = WzGePoint2d(3, 4);
        s->m_snapIncrements = WzGeVector2d(0.25, 0.75);
        s->m_gridIncrements = WzGeVector2d(2, 3);
        // Emptied first, so that exactly one layer is frozen and the group has the length
        // mviewCodes(1) gives.
        s->m_frozenLayers.setLogicalLength(0);
        s->m_frozenLayers.append(m_pDb->layerZeroId());
        return p;
    }
    // The view fields of the group, to compare two viewports.
    static std::vector<double> viewFields(const WzDbViewport* p)
    {
        // Everything becomes a double so that one comparison covers all fields and a failure
        // prints them side by side. Of the status only the low twelve bits take part; the bits
        // above are not compared here.
        const WzDbViewportImpl* s = vpImpl(p);
        return {s->m_target.x, s->m_target.y, s->m_target.z, s->m_viewDirection.x, s->m_viewDirection.y,
                s->m_viewDirection.z, s->m_twist, s->m_height, s->m_center.x, s->m_center.y, s->m_lensLength,
                s->m_frontClip, s->m_backClip, double(s->m_status & 0xFFFu), double(s->m_circleZoom),
                double(s->m_snapIsoPair), s->m_snapAngle, s->m_snapBase.x, s->m_snapBase.y,
                s->m_snapIncrements.x, s->m_snapIncrements.y, s->m_gridIncrements.x, s->m_gridIncrements.y};
    }
};

TEST_F(ViewportDataTest, TheAcadDataOfAViewportCarriesItsViewAsAnMviewGroup)
{
    const WzDbViewportPtr p = addViewport();
    // Nothing stored: the group comes with an "ACAD" item of its own.
    WzResBufPtr acad = p->xData(WzString(u"acad"));
    // The group was asked for under a name in lower case and comes all the same. Its 32 items
    // stand behind one 1001 item, 33 in all.
    std::vector<int> expected = {1001};
    const std::vector<int> group = mviewCodes(1);
    expected.insert(expected.end(), group.begin(), group.end());
    EXPECT_EQ(codesOf(acad), expected);
    std::vector<WzResBufPtr> items;
    // With the 1001 item in front, each position is one higher than in mviewCodes: the view height
    // at 6 of the group is found at 7, and the first layer name at 30.
    for (WzResBufPtr q = acad; q; q = q->next()) items.push_back(q);
    EXPECT_EQ(items[3]->int16Value(), 16);
    EXPECT_EQ(items[7]->doubleValue(), 40.0);
    EXPECT_EQ(items[13]->int16Value(), 0x9);   // perspective, UCS follow
    EXPECT_EQ(items[14]->int16Value(), 250);
    EXPECT_EQ(items[16]->int16Value(), 1);     // icon visible, not at origin
    EXPECT_EQ(items[18]->int16Value(), 0);     // grid off
    EXPECT_EQ(items[28]->int16Value(), 1);     // hidden-line plot
    EXPECT_EQ(wztest::narrow(items[30]->stringValue()), "0");

    // Stored "ACAD" data: the group follows its 1001 item; other names get
    // the stored data only.
    p->setXData(chainOf({WzResBuf::newStringBuffer(1001, WzString(u"ACAD")),
                         WzResBuf::newStringBuffer(1000, WzString(u"kept"))}));
    acad = p->xData(WzString(u"ACAD"));
    // The stored string comes after the whole group, so the order is the name, the group, then
    // what the caller had stored.
    expected.push_back(1000);
    EXPECT_EQ(codesOf(acad), expected);
    EXPECT_EQ(wztest::narrow(acad->stringValue()), "ACAD");
    EXPECT_FALSE(p->xData(WzString(u"OTHER")));
    const WzResBufPtr all = p->xData(WzString());
    EXPECT_EQ(codesOf(all), expected);
}

TEST_F(ViewportDataTest, AGivenMviewGroupGoesIntoTheFieldsAndTheRestIsStored)
{
    const WzDbViewportPtr pSource = addViewport();
    const WzResBufPtr chain = pSource->xData(WzString(u"ACAD"));
    // Another application's group after it stays stored.
    WzResBufPtr last = chain;
    while (last->next()) last = last->next();
    // The name is registered before data is given under it, as extended data belongs to a
    // registered application name.
    m_pDb->registerAppName(WzString(u"OTHERAPP"));
    last->setNextBuffer(chainOf({WzResBuf::newStringBuffer(1001, WzString(u"OTHERAPP")),
                                 WzResBuf::newInt16Buffer(1070, 5)}).get());

    // Both viewports come out of addViewport with the same fields. Four of them are moved away
    // first; if they match again afterwards, the values were taken from the group.
    const WzDbViewportPtr pTarget = addViewport();
    WzDbViewportImpl* t = vpImpl(pTarget.get());
    t->m_target = WzGePoint3d();
    t->m_height = 1.0;
    t->m_status = WzDbViewportImpl::kDefaultStatus;
    t->m_frozenLayers.setLogicalLength(0);
    pTarget->setXData(chain.get());
    EXPECT_EQ(viewFields(pTarget.get()), viewFields(pSource.get()));
    ASSERT_EQ(t->m_frozenLayers.length(), 1u);
    EXPECT_EQ(t->m_frozenLayers[0], m_pDb->layerZeroId());
    // The group is not stored; the other application's data is.
    EXPECT_FALSE(t->getXData(WzString(u"ACAD"), false));
    // The implementation's getXData shows what is really stored, whereas xData of the viewport
    // adds the group it builds. Only the first can prove that the group was not kept.
    EXPECT_EQ(codesOf(t->getXData(WzString(u"OTHERAPP"), false)), (std::vector<int>{1001, 1070}));
}

TEST_F(ViewportDataTest, CallersSetViewValuesAsGivenWhereALoadChecksThem)
{
    // Each case changes the view height and the snap increments in an otherwise valid group.
    // fromCaller picks the way in, since the same values are treated differently on the two ways.
    struct Case
    {
        const char* what;
        double viewHeight;
        double snapX, snapY;
        bool fromCaller;
        double heightAfter;
        double snapXAfter;
    };
    // Fields before: view height 40, snap increments (0.25, 0.75).
    const Case cases[] = {
        {"load, zero view height", 0.0, 1, 1, false, 40.0, 1},
        {"caller, zero view height", 0.0, 1, 1, true, 0.0, 1},
        {"load, negative snap", 5.0, -1, 2, false, 5.0, 0.25},
        {"caller, negative snap", 5.0, -1, 2, true, 5.0, -1},
        {"caller, snap too small", 5.0, 1e-11, 2, true, 5.0, 0.25},
    };
    for (const Case& c : cases)
    {
        const WzDbViewportPtr p = addViewport();
        WzDbViewportImpl* s = vpImpl(p.get());
        // Built without the 1001 item, so the positions are those of mviewCodes: 6 is the view
        // height, 23 and 24 are the snap increments in x and y.
        WzResBufPtr chain = s->buildMviewXData(false);
        std::vector<WzResBufPtr> items;
        for (WzResBufPtr q = chain; q; q = q->next()) items.push_back(q);
        items[6]->setDoubleValue(c.viewHeight);
        items[23]->setDoubleValue(c.snapX);
        items[24]->setDoubleValue(c.snapY);
        // Both ways expect a chain that starts with the application name, so the item is put in
        // front by hand.
        WzResBufPtr head = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        head->setNextBuffer(chain.get());
        // setXData is the way of a caller, takeMviewData the way of a load. A load leaves the old
        // height of 40 in place of a zero and the old 0.25 in place of -1, while a caller gets
        // both as given. A snap of 1e-11 is refused even from a caller and 0.25 stays.
        if (c.fromCaller)
            p->setXData(head.get());
        else
            s->takeMviewData(p.get(), head);
        EXPECT_EQ(s->m_height, c.heightAfter) << c.what;
        EXPECT_EQ(s->m_snapIncrements.x, c.snapXAfter) << c.what;
    }
}

TEST_F(ViewportDataTest, CallersReplaceFrozenLayersByNameOrHandle)
{
    const WzDbViewportPtr p = addViewport();
    WzDbViewportImpl* s = vpImpl(p.get());
    const WzDbObjectId zero = m_pDb->layerZeroId();
    // A second layer frozen before.
    WzDbObjectId other;
    {
        const WzDbObjectPtr pTable = m_pDb->layerTableId().openOrThrow(WzDb::kForRead);
        // Takes the last layer that is not layer zero. Which one it is does not matter, only that
        // the drawing has one, which is asserted next.
        for (WzDbSymbolTableIteratorPtr it = checkedCast<WzDbSymbolTable>(pTable.get())->newIterator(); !it->done();
             it->step())
            if (it->getRecordId() != zero) other = it->getRecordId();
    }
    ASSERT_FALSE(other.isNull());
    struct Case
    {
        const char* what;
        bool handleForm;
        std::vector<WzString> names;
        std::vector<WzDbObjectId> frozen;
    };
    // The same kind of item is read as a layer name or as a hexadecimal handle, depending on the
    // flag passed along. The viewport's own handle leads to an object that exists but is no layer,
    // so nothing is frozen. An empty list also counts and clears the layers.
    const Case cases[] = {
        {"by name, unknown skipped", false, {WzString(u"0"), WzString(u"no such layer")}, {zero}},
        {"by handle", true, {handleToHexText(zero.handleRef().value())}, {zero}},
        {"a handle that is no layer", true, {handleToHexText(p->objectId().handleRef().value())}, {}},
        {"none", false, {}, {}},
    };
    for (const Case& c : cases)
    {
        s->m_frozenLayers.setLogicalLength(0);
        // This layer is in none of the lists, so it must be gone after each case: the given layers
        // replace the old ones and are not added to them.
        s->m_frozenLayers.append(other);
        WzResBufPtr group = s->buildMviewXData(false);
        std::vector<WzResBufPtr> items;
        // The built group names the layer frozen just now. Those items are dropped, so that the
        // case's own names are the only ones.
        for (WzResBufPtr q = group; q; q = q->next())
            if (q->typeCode() != 1003) items.push_back(q);
        // Layer items go before the last two braces.
        std::vector<WzResBufPtr> layers;
        for (const WzString& name : c.names) layers.push_back(WzResBuf::newStringBuffer(1003, name));
        // The group ends with two closing braces, and a layer name behind either of them would lie
        // outside the list.
        items.insert(items.end() - 2, layers.begin(), layers.end());
        WzResBufPtr head = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
        // The items still carry the links of the old chain, so each one is linked anew and the
        // last one is cut off. The vector holds the buffers while their old links are overwritten.
        WzResBufPtr prev = head;
        for (const WzResBufPtr& q : items)
        {
            prev->setNextBuffer(q.get());
            prev = q;
        }
        prev->setNextBuffer(nullptr);
        // Called on the implementation because the flag for the handle form is given there.
        s->setXData(head.get(), c.handleForm);
        std::vector<WzDbObjectId> got(s->m_frozenLayers.begin(), s->m_frozenLayers.end());
        EXPECT_EQ(got, c.frozen) << c.what;
    }
}

TEST_F(ViewportDataTest, ADamagedGivenGroupIsCutOffWithWhatFollowsIt)
{
    const WzDbViewportPtr p = addViewport();
    WzDbViewportImpl* s = vpImpl(p.get());
    WzResBufPtr group = s->buildMviewXData(false);
    // The last "}" goes: the group no longer closes.
    std::vector<WzResBufPtr> items;
    for (WzResBufPtr q = group; q; q = q->next()) items.push_back(q);
    // The closing brace is taken away and a plain string put in its place, so the group runs on to
    // the end of the chain without being closed.
    items.pop_back();
    items.push_back(WzResBuf::newStringBuffer(1000, WzString(u"after")));
    WzResBufPtr head = chainOf({WzResBuf::newStringBuffer(1001, WzString(u"ACAD")),
                                WzResBuf::newStringBuffer(1000, WzString(u"before"))});
    WzResBufPtr prev = head->next();
    for (const WzResBufPtr& q : items)
    {
        prev->setNextBuffer(q.get());
        prev = q;
    }
    prev->setNextBuffer(nullptr);
    // The group was built while the height was 40, so reading 40 again shows that the fields
    // before the fault were taken although the group as a whole was refused.
    s->m_height = 3.0;
    p->setXData(head.get());
    EXPECT_EQ(s->m_height, 40.0);  // read before the fault
    // Of the chain, name, "before", damaged group, "after", only the first two are stored. What
    // follows the damage is lost with it.
    EXPECT_EQ(codesOf(s->getXData(WzString(u"ACAD"), false)), (std::vector<int>{1001, 1000}));
}

// --- viewports written for older versions --------------------------------------------------

std::vector<std::string> sectionNames(const WzDbObject* pObject)
{
    // Collects the 102 strings of the round-trip xrecord in the order they are stored. A missing
    // dictionary, a missing record or one of another class all give an empty list, so an empty
    // result means that there are no sections, whatever the reason.
    std::vector<std::string> out;
    const WzDbObjectId dictId = pObject->extensionDictionary();
    if (dictId.isNull()) return out;
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(dictId.open(WzDb::kForRead).get());
    if (!pDict) return out;
    const WzDbXrecordPtr pXrec = tryCast<WzDbXrecord>(pDict->getAt(WzString(u"ACAD_XREC_ROUNDTRIP")).open(WzDb::kForRead).get());
    if (!pXrec) return out;
    for (WzResBufPtr p = pXrec->dataChain(); p; p = p->next())
        if (p->typeCode() == 102) out.push_back(wztest::narrow(p->stringValue()));
    return out;
}

TEST_F(ViewportDataTest, OlderVersionsGetTheRoundTripSectionsTheyCannotHold)
{
    // The sections that versions 19 to 25 have in common. Sections for fewer versions come before
    // them, so the helper below puts its own names in front.
    const std::vector<std::string> later = {"VISUALSTYLE", "GRIDDISPLAY", "GRIDMAJOR", "DEFAULTLIGHTING", "DEFAULTLIGHTINGTYPE",
                                            "BRIGHTNESS", "CONTRAST"};
    auto with = [&](std::vector<std::string> head) {
        head.insert(head.end(), later.begin(), later.end());
        return head;
    };
    struct Case
    {
        int version;
        int format;
        bool roundTripOption;
        std::int16_t shadePlot;
        bool mview;
        std::vector<std::string> sections;
    };
    // Sections appear only with format 0 and the option switched on. SHADEPLOT needs version 23
    // and a mode other than 0, and version 27 gets no sections at all. The MVIEW group goes by the
    // version alone: it is there for 19 and 21 even when the sections are switched off.
    const Case cases[] = {
        {21, 0, true, 0, true, with({"UCS", "VIEW", "NEWVIEWCONTROL"})},
        {19, 0, true, 0, true, with({"VIEW", "NEWVIEWCONTROL"})},
        {21, 1, true, 0, true, {}},
        {21, 0, false, 0, true, {}},
        {23, 0, true, 2, false, with({"SHADEPLOT"})},
        {23, 0, true, 0, false, later},
        {25, 0, true, 2, false, later},
        {27, 0, true, 2, false, {}},
    };
    for (const Case& c : cases)
    {
        // The option belongs to the services and not to the drawing, so it carries over from case
        // to case. It is set every time and switched on again after the loop.
        m_services.setSAVEROUNDTRIP(c.roundTripOption);
        const WzDbViewportPtr p = addViewport();
        vpImpl(p.get())->m_shadePlotMode = c.shadePlot;
        vpImpl(p.get())->decomposeForSave(p.get(), c.format, c.version);
        EXPECT_EQ(sectionNames(p.get()), c.sections) << c.version << " " << c.format;
        const WzResBufPtr stored = vpImpl(p.get())->getXData(WzString(u"ACAD"), false);
        bool mview = false;
        // The stored data is searched and not what xData returns, because xData would build a
        // group for any viewport.
        for (WzResBufPtr q = stored; q; q = q->next()) mview = mview || (q->typeCode() == 1000 && q->stringValue() == WzString(u"MVIEW"));
        EXPECT_EQ(mview, c.mview) << c.version;
    }
    m_services.setSAVEROUNDTRIP(true);
}

TEST_F(ViewportDataTest, WhatIsWrittenForR14IsTakenBackByTheLoad)
{
    const WzDbViewportPtr p = addViewport();
    WzDbViewportImpl* s = vpImpl(p.get());
    s->m_ucsOrigin = WzGePoint3d(4, 5, 6);
    s->m_ucsXAxis = WzGeVector3d(0, 1, 0);
    s->m_ucsYAxis = WzGeVector3d(-1, 0, 0);
    s->m_elevation = 2.5;
    s->m_orthographicUcsType = 3;
    // This flag, m_group74 and the lighting values are opposite to what they are reset to further
    // down, so a field the load does not bring back is noticed.
    s->m_ucsPerViewport = false;
    s->m_group74 = true;
    s->m_renderMode = 4;
    s->m_gridMajor = 9;
    s->m_brightness = 0.25;
    s->m_contrast = -0.5;
    s->m_defaultLightingOn = false;
    s->m_defaultLightingType = 2;
    s->setStatus(WzDbViewportImpl::kGridDisplay4, true);
    s->setStatus(WzDbViewportImpl::kViewControlB, false);
    // The snapshot is taken after the last change and before the conversion. The status is kept
    // whole besides, because viewFields looks only at its low twelve bits.
    const std::vector<double> view = viewFields(p.get());
    const std::uint32_t status = s->m_status;
    s->decomposeForSave(p.get(), 0, 21);

    // Everything back to the defaults, then the load of the R14 file.
    s->m_target = WzGePoint3d();
    // The fields are overwritten in the same object, so whatever is right after the load must have
    // come from the data the conversion stored.
    s->m_height = -1.0;
    s->m_twist = 0.0;
    s->m_status = WzDbViewportImpl::kDefaultStatus;
    s->m_ucsOrigin = WzGePoint3d();
    s->m_ucsXAxis = WzGeVector3d(1, 0, 0);
    s->m_ucsYAxis = WzGeVector3d(0, 1, 0);
    s->m_elevation = 0.0;
    s->m_orthographicUcsType = 0;
    s->m_ucsPerViewport = true;
    s->m_group74 = false;
    s->m_renderMode = 0;
    s->m_gridMajor = 5;
    s->m_brightness = 0.0;
    s->m_contrast = 0.0;
    s->m_defaultLightingOn = true;
    s->m_defaultLightingType = 1;
    s->m_frozenLayers.setLogicalLength(0);
    // Has to be given the same format and version as the conversion, since these decide which data
    // was written.
    s->restoreAfterLoad(p.get(), 0, 21);
    EXPECT_EQ(viewFields(p.get()), view);
    EXPECT_EQ(s->m_status, status);
    EXPECT_TRUE(s->m_ucsOrigin.isEqualTo(WzGePoint3d(4, 5, 6)));
    EXPECT_TRUE(s->m_ucsXAxis.isEqualTo(WzGeVector3d(0, 1, 0)));
    EXPECT_EQ(s->m_elevation, 2.5);
    EXPECT_EQ(s->m_orthographicUcsType, 3);
    EXPECT_FALSE(s->m_ucsPerViewport);
    EXPECT_TRUE(s->m_group74);
    EXPECT_EQ(s->m_renderMode, 4);
    EXPECT_EQ(s->m_gridMajor, 9);
    EXPECT_EQ(s->m_brightness, 0.25);
    EXPECT_EQ(s->m_contrast, -0.5);
    EXPECT_FALSE(s->m_defaultLightingOn);
    EXPECT_EQ(s->m_defaultLightingType, 2);
    // The frozen layer was removed above and comes back through its name in the MVIEW group.
    ASSERT_EQ(s->m_frozenLayers.length(), 1u);
    // Nothing of the conversion is left behind.
    EXPECT_TRUE(sectionNames(p.get()).empty());
    EXPECT_FALSE(s->getXData(WzString(u"ACAD"), false));
}

TEST_F(ViewportDataTest, R12KeepsOnlyViewportsOfLayoutBlocks)
{
    const WzDbViewportPtr pPaper = addViewport();
    // This one goes into model space, so the two viewports differ in their owner and nothing else
    // decides which one is kept.
    const WzDbViewportPtr pModel = WzDbViewport::createObject();
    pModel->applyDatabaseDefaults(m_pDb.get());
    {
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        pBlock->appendEntity(pModel.get());
    }
    ASSERT_EQ(pModel->ownerId(), m_pDb->modelSpaceBlockId());
    // The ids are noted beforehand, because whether an object was erased is asked of its id
    // afterwards.
    const WzDbObjectId modelId = pModel->objectId();
    const WzDbObjectId paperId = pPaper->objectId();
    vpImpl(pPaper.get())->decomposeForSave(pPaper.get(), 0, 13);
    vpImpl(pModel.get())->decomposeForSave(pModel.get(), 0, 13);
    EXPECT_FALSE(paperId.isErased());
    EXPECT_TRUE(modelId.isErased());
    // Nothing else is written for R12.
    EXPECT_FALSE(vpImpl(pPaper.get())->getXData(WzString(u"ACAD"), false));
}

// --- the UCS of viewports -------------------------------------------------------------------

// Measures a fixed box in eye coordinates for every view (what the drawing
// side registers).
class FixedBoxMeasurer : public WzViewExtentsService
{
public:
    bool measure(WzDbDatabase*, const WzDbObjectId&, const WzDbObjectId&, const WzRxObject* pView,
                 WzGeBoundBlock3d& extents, WzGeMatrix3d& worldToEye) const override
    {
        // The box is given in eye coordinates and does not turn with the view, while the matrix
        // comes from the real view. Whatever the direction, the measured box is 40 wide and 20
        // high with its centre at (10, 5).
        worldToEye = checkedAbstractViewOf(pView)->worldToEye(pView);
        extents.set(low, high);
        // The count lets a test tell that no view was zoomed, which the view fields alone would
        // not show. It is mutable because measure is const.
        ++calls;
        return true;
    }
    WzGePoint3d low{-10.0, -5.0, 0.0}, high{30.0, 15.0, 0.0};
    mutable int calls = 0;
};

// A new drawing with its paper layout current, the overall viewport and two floating ones. The
// measuring service is shared by the whole program, so the fixture puts its own in place and
// restores the previous one afterwards.
class ViewportUcsTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = newDrawing();
        m_pSaved = viewExtentsService();
        setViewExtentsService(&m_measurer);
        // The paper layout is current; activation gave it its overall
        // viewport.
        m_pDb->setTILEMODE(false);
        m_overall = paperLayout(WzDb::kForRead)->overallViewportId();
        ASSERT_FALSE(m_overall.isNull());
        m_first = add(WzGePoint3d(2, 2, 0), 4, 2);
        m_second = add(WzGePoint3d(7, 2, 0), 4, 2);
    }
    void TearDown() override
    {
        // Must be done before the fixture ends, because the registered measurer is one of its
        // members.
        setViewExtentsService(m_pSaved);
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }
    WzDbObjectId add(const WzGePoint3d& center, double width, double height)
    {
        const WzDbViewportPtr p = WzDbViewport::createObject();
        p->applyDatabaseDefaults(m_pDb.get());
        p->setCenterPoint(center);
        p->setWidth(width);
        p->setHeight(height);
        // The view is as high as the viewport's rectangle, so it starts at a scale of 1 and a zoom
        // to the measured box is easy to see.
        p->setViewHeight(height);
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(m_pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        return pBlock->appendEntity(p.get());
    }
    WzDbViewportPtr open(const WzDbObjectId& id, int mode = WzDb::kForWrite) const
    {
        return checkedCast<WzDbViewport>(id.openOrThrow(mode).get());
    }
    WzDbLayoutPtr paperLayout(int mode = WzDb::kForWrite) const
    {
        return checkedCast<WzDbLayout>(m_pDb->currentLayoutId().openOrThrow(mode).get());
    }
    WzDbDatabasePtr m_pDb;
    const WzViewExtentsService* m_pSaved = nullptr;
    FixedBoxMeasurer m_measurer;
    WzDbObjectId m_overall, m_first, m_second;
};

// Compares the components with an absolute tolerance and without normalising, so a vector of the
// right direction but the wrong length fails.
bool near(const WzGeVector3d& a, double x, double y, double z)
{
    return std::fabs(a.x - x) < 1e-12 && std::fabs(a.y - y) < 1e-12 && std::fabs(a.z - z) < 1e-12;
}

TEST_F(ViewportUcsTest, OrthographicUcsTurnTheBaseUcsAndRememberIt)
{
    // x and y are the axes expected; the third follows as their cross product. For type 3 it is
    // (1, 0, 0) x (0, 0, 1) = (0, -1, 0), a view from the front, and for type 6 it is (0, 1, 0) x
    // (0, 0, 1) = (1, 0, 0), a view from the right.
    struct Case
    {
        std::int16_t type;
        WzGeVector3d x, y;
    };
    // Relative to the world (no base UCS).
    const Case cases[] = {
        {1, {1, 0, 0}, {0, 1, 0}},  {2, {-1, 0, 0}, {0, 1, 0}}, {3, {1, 0, 0}, {0, 0, 1}},
        {4, {-1, 0, 0}, {0, 0, 1}}, {5, {0, -1, 0}, {0, 0, 1}}, {6, {0, 1, 0}, {0, 0, 1}},
    };
    // Model space and paper space have their own front origins. They differ here, so that the
    // overall viewport is seen to use the paper one and the floating viewport the other.
    m_pDb->setUCSORGFRONT(WzGePoint3d(1, 2, 3));
    m_pDb->setPUCSORGFRONT(WzGePoint3d(-4, -5, -6));
    for (const Case& c : cases)
        for (bool overall : {false, true})
        {
            const WzDbViewportPtr p = open(overall ? m_overall : m_first);
            p->setUcsOrthographic(c.type);
            WzGePoint3d origin;
            WzGeVector3d x, y;
            p->getUcs(origin, x, y);
            EXPECT_TRUE(near(x, c.x.x, c.x.y, c.x.z)) << c.type << overall;
            EXPECT_TRUE(near(y, c.y.x, c.y.y, c.y.z)) << c.type << overall;
            if (c.type == 3)
            {
                EXPECT_TRUE(origin.isEqualTo(overall ? WzGePoint3d(-4, -5, -6) : WzGePoint3d(1, 2, 3)));
            }
            std::int16_t type = 0;
            EXPECT_TRUE(p->isUcsOrthographic(type)) << c.type;
            EXPECT_EQ(type, c.type);
        }
    const WzDbViewportPtr p = open(m_first);
    // The types run from 1 to 6; a value beyond is refused with an exception.
    EXPECT_EQ(thrownCode([&] { p->setUcsOrthographic(7); }), eInvalidInput);
    // A plain UCS is no orthographic one.
    p->setUcs(WzGePoint3d(), WzGeVector3d(0, 1, 0), WzGeVector3d(-1, 0, 0));
    // Starts at -1, so the 0 checked below must have been written by the call even though it
    // returns false.
    std::int16_t type = -1;
    EXPECT_FALSE(p->isUcsOrthographic(type));
    EXPECT_EQ(type, 0);
}

TEST_F(ViewportUcsTest, UcsRecordsGiveTheUcsAndServeAsBase)
{
    // A named UCS turned about Z: X along world Y, Y along world -X.
    WzDbObjectId ucsId;
    {
        // The record is made by class name and filled through its implementation, where origin and
        // axes are plain arrays of three doubles.
        const WzRxObjectPtr pObject = createObjectOfClass(WzString(u"AcDbUCSTableRecord"));
        auto* pRecord = dynamic_cast<WzDbSymbolTableRecord*>(pObject.get());
        ASSERT_TRUE(pRecord);
        auto* pUcs = static_cast<WzDbUCSTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
        const double origin[3] = {1, 1, 1}, x[3] = {0, 1, 0}, y[3] = {-1, 0, 0};
        std::copy(origin, origin + 3, pUcs->m_origin);
        std::copy(x, x + 3, pUcs->m_xAxis);
        std::copy(y, y + 3, pUcs->m_yAxis);
        ucsId = addSymbolRecord(m_pDb->ucsTableId(), pRecord, WzString(u"Turned"));
    }

    const WzDbViewportPtr p = open(m_first);
    p->setUcsFromRecord(ucsId);
    WzGePoint3d o;
    WzGeVector3d xAxis, yAxis;
    p->getUcs(o, xAxis, yAxis);
    EXPECT_TRUE(o.isEqualTo(WzGePoint3d(1, 1, 1)));
    EXPECT_TRUE(near(xAxis, 0, 1, 0));
    EXPECT_TRUE(near(yAxis, -1, 0, 0));
    EXPECT_EQ(p->ucsInfo().m_namedUcsId, ucsId);
    // A layer is a valid object but no UCS record, so its id is refused.
    EXPECT_EQ(thrownCode([&] { p->setUcsFromRecord(m_pDb->layerZeroId()); }), eNotThatKindOfClass);

    // Right (type 6) of that base: X the base's Y, Y the base's Z; the
    // origin is the base's.
    m_pDb->setUCSBASE(ucsId);
    // The base has X (0, 1, 0) and Y (-1, 0, 0), hence Z (0, 0, 1). The new X is the base's Y,
    // (-1, 0, 0), and the new Y is the base's Z.
    p->setUcsOrthographic(6);
    p->getUcs(o, xAxis, yAxis);
    EXPECT_TRUE(o.isEqualTo(WzGePoint3d(1, 1, 1)));
    EXPECT_TRUE(near(xAxis, -1, 0, 0));
    EXPECT_TRUE(near(yAxis, 0, 0, 1));
    std::int16_t type = 0;
    EXPECT_TRUE(p->isUcsOrthographic(type));
    EXPECT_EQ(type, 6);
    // Against another base it is no longer orthographic.
    m_pDb->setUCSBASE(WzDbObjectId());
    // The answer depends on the present base UCS, but the type remembered is still handed out as
    // 6. A plain setUcs, as in the test before, resets it to 0.
    EXPECT_FALSE(p->isUcsOrthographic(type));
    EXPECT_EQ(type, 6);
}

TEST_F(ViewportUcsTest, TheCurrentFloatingViewportGivesModelSpaceItsUcs)
{
    {
        // The viewport is opened in a block of its own, so it is let go before the layout makes it
        // current.
        const WzDbViewportPtr p = open(m_first);
        p->setUcs(WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0));
        p->setElevation(4.5);
    }
    // The second viewport follows the UCS; the overall one is never aimed.
    {
        const WzDbViewportPtr p = open(m_second);
        p->setUcsFollowOn();
        // Target and twist are moved away from their defaults, so that aiming the viewport anew
        // shows in both the direction and the twist.
        p->setViewTarget(WzGePoint3d(9, 9, 9));
        p->setTwistAngle(0.3);
        open(m_overall)->setUcsFollowOn();
    }
    // This one call sets the model UCS and the elevation in the header and then aims the following
    // viewport.
    paperLayout()->setCurrentViewport(m_first);
    EXPECT_TRUE(m_pDb->getUCSORG().isEqualTo(WzGePoint3d(1, 2, 3)));
    EXPECT_TRUE(near(m_pDb->getUCSXDIR(), 0, 0, 1));
    EXPECT_EQ(m_pDb->getELEVATION(), 4.5);
    const WzDbViewportPtr pSecond = open(m_second, WzDb::kForRead);
    // Plan view of the UCS: direction X x Y = (-1, 0, 0); its perpendicular
    // (0, -1, 0) lies 3/2 pi from the UCS X axis about that direction.
    EXPECT_TRUE(near(pSecond->viewDirection(), -1, 0, 0));
    EXPECT_NEAR(pSecond->twistAngle(), 1.5 * M_PI, 1e-12);
    // Then zoomed to the measured box with a margin of 1.02.
    EXPECT_NEAR(pSecond->viewHeight(), 20.0 * 1.02, 1e-9);
    // The overall viewport follows the UCS too and would be turned like the second one; direction
    // and target must stay at their defaults.
    const WzDbViewportPtr pOverall = open(m_overall, WzDb::kForRead);
    EXPECT_TRUE(near(pOverall->viewDirection(), 0, 0, 1));
    EXPECT_TRUE(pOverall->viewTarget().isEqualTo(WzGePoint3d()));
}

// A UCS along no axis, and a following viewport whose twist was far beyond
// a turn: X = (2, -1, 2) / 3, Y = (2, 2, -1) / 3 give the direction
// (-1, 2, 2) / 3, whose arbitrary-axis perpendicular Z x d is
// (-2, -1, 0) / sqrt 5; from X to it about d the cosine is -1 / sqrt 5 and
// the sine -2 / sqrt 5, so the twist is pi + atan 2.
TEST_F(ViewportUcsTest, TheTwistOfAnObliqueUcsComesFromTheArbitraryAxis)
{
    {
        const WzDbViewportPtr p = open(m_second);
        p->setUcsFollowOn();
        // The old twist is half a million turns and the old direction a zero vector. Neither may
        // enter the result, which is computed from the UCS axes alone and lies within one turn.
        p->setTwistAngle(1e6 * M_PI + 0.25);
        p->setViewDirection(WzGeVector3d(0, 0, 0));
    }
    // Both axes have length 3, since 4 + 1 + 4 = 9. Their product is (-3, 6, 6) of length 9, so
    // the expected direction of length 1 also shows that the lengths drop out.
    open(m_first)->setUcs(WzGePoint3d(4, 5, 6), WzGeVector3d(2, -1, 2), WzGeVector3d(2, 2, -1));
    paperLayout()->setCurrentViewport(m_first);
    const WzDbViewportPtr pSecond = open(m_second, WzDb::kForRead);
    EXPECT_TRUE(near(pSecond->viewDirection(), -1.0 / 3, 2.0 / 3, 2.0 / 3));
    EXPECT_NEAR(pSecond->twistAngle(), M_PI + std::atan(2.0), 1e-12);
    EXPECT_GE(pSecond->twistAngle(), 0.0);
    EXPECT_LT(pSecond->twistAngle(), 2 * M_PI);
    // The view's own X axis, the direction's perpendicular turned back by
    // the twist, is the UCS X axis.
    const WzGeVector3d d = pSecond->viewDirection();
    // The same result checked backwards, without the angle worked out above: turning the
    // perpendicular back must give (2, -1, 2) / 3.
    const WzGeVector3d viewX = d.perpVector().rotateBy(-pSecond->twistAngle(), d);
    EXPECT_TRUE(near(viewX, 2.0 / 3, -1.0 / 3, 2.0 / 3));
}

TEST_F(ViewportUcsTest, ViewsStayWhenTheyAreKeptOrTheUcsIsUnchanged)
{
    {
        const WzDbViewportPtr p = open(m_second);
        p->setUcsFollowOn();
        p->setTwistAngle(0.3);
    }
    {
        const WzDbViewportPtr p = open(m_first);
        p->setUcs(WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0));
        // True asks for the views to be kept: the header takes the new UCS, but the following
        // viewport keeps its twist of 0.3.
        p->makeModelUcsCurrent(true);
    }
    EXPECT_TRUE(m_pDb->getUCSORG().isEqualTo(WzGePoint3d(1, 2, 3)));
    EXPECT_EQ(open(m_second, WzDb::kForRead)->twistAngle(), 0.3);
    // The same UCS again changes nothing, so nothing is aimed.
    open(m_first)->makeModelUcsCurrent(false);
    EXPECT_EQ(open(m_second, WzDb::kForRead)->twistAngle(), 0.3);
    // The twist would also be 0.3 if the viewport had been aimed and had ended up the same by
    // chance; a count of 0 shows that no zoom was tried at all.
    EXPECT_EQ(m_measurer.calls, 0);
    // View-control bit A keeps a following viewport as it is.
    {
        const WzDbViewportPtr p = open(m_second);
        vpImpl(p.get())->setStatus(WzDbViewportImpl::kViewControlA, true);
    }
    // The UCS really changes this time and the views are not asked to be kept, so only the bit set
    // above can hold the second viewport still.
    open(m_first)->setUcs(WzGePoint3d(), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 0, 1));
    open(m_first)->makeModelUcsCurrent(false);
    EXPECT_EQ(open(m_second, WzDb::kForRead)->twistAngle(), 0.3);
    // Without a UCS of its own a viewport leaves the header alone.
    {
        const WzDbViewportPtr p = open(m_first);
        p->setUcsPerViewport(false);
        p->setUcs(WzGePoint3d(7, 7, 7), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0));
        p->makeModelUcsCurrent(false);
    }
    // The header still has the origin of the UCS made current before, not (7, 7, 7).
    EXPECT_TRUE(m_pDb->getUCSORG().isEqualTo(WzGePoint3d()));
}

TEST_F(ViewportUcsTest, TheOverallViewportTurnsToPlanAndGivesPaperSpaceAndItsLayoutItsUcs)
{
    {
        const WzDbViewportPtr p = open(m_overall);
        // Direction, twist, render mode and perspective are all set to what a sheet viewport may
        // not have, so each of the four checks below has something to undo.
        p->setViewDirection(WzGeVector3d(1, 1, 1));
        p->setTwistAngle(0.5);
        p->setRenderMode(3);
        p->setPerspectiveOn();
        p->setUcs(WzGePoint3d(3, 0, 0), WzGeVector3d(0, 1, 0), WzGeVector3d(-1, 0, 0));
        p->setElevation(-2.0);
    }
    paperLayout()->setCurrentViewport(m_overall);
    const WzDbViewportPtr p = open(m_overall, WzDb::kForRead);
    EXPECT_TRUE(near(p->viewDirection(), 0, 0, 1));
    EXPECT_EQ(p->twistAngle(), 0.0);
    EXPECT_EQ(p->renderMode(), 0);
    EXPECT_FALSE(p->isPerspectiveOn());
    // The UCS of the overall viewport goes to the paper-space variables of the header and to the
    // layout's own UCS. The model-space variables are checked last and must not move.
    EXPECT_TRUE(m_pDb->getPUCSORG().isEqualTo(WzGePoint3d(3, 0, 0)));
    EXPECT_TRUE(near(m_pDb->getPUCSXDIR(), 0, 1, 0));
    EXPECT_EQ(m_pDb->getPELEVATION(), -2.0);
    const WzUCSInfo& ucs = paperLayout(WzDb::kForRead)->ucs();
    EXPECT_TRUE(ucs.m_ucsOrigin.isEqualTo(WzGePoint3d(3, 0, 0)));
    EXPECT_TRUE(near(ucs.m_ucsYAxis, -1, 0, 0));
    EXPECT_EQ(ucs.m_elevation, -2.0);
    // Model space keeps its UCS.
    EXPECT_TRUE(m_pDb->getUCSORG().isEqualTo(WzGePoint3d()));
}

TEST_F(ViewportUcsTest, ALayoutThatIsNotCurrentLeavesTheHeaderAlone)
{
    // Switches to the model tab, so the paper layout is no longer the current one.
    m_pDb->setTILEMODE(true);
    open(m_first)->setUcs(WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0));
    // The layout is reached through the paper-space block here, because paperLayout() follows the
    // current layout and would now give another one.
    const WzDbLayoutPtr pLayout = checkedCast<WzDbLayout>(
        checkedCast<WzDbBlockTableRecord>(m_pDb->paperSpaceBlockId().openOrThrow(WzDb::kForRead).get())
            ->getLayoutId()
            .openOrThrow(WzDb::kForWrite)
            .get());
    pLayout->setCurrentViewport(m_first);
    // The choice is remembered by the layout although the header is left alone.
    EXPECT_EQ(pLayout->currentViewportId(), m_first);
    EXPECT_TRUE(m_pDb->getUCSORG().isEqualTo(WzGePoint3d()));
}

TEST_F(ViewportUcsTest, StandardScaleZeroZoomsToWhatTheViewportShows)
{
    const WzDbViewportPtr p = open(m_first);
    // A 4 x 2 viewport and a 40 x 20 box: the box's height with the margin.
    p->setStandardScale(0);
    EXPECT_EQ(m_measurer.calls, 1);
    EXPECT_NEAR(p->viewHeight(), 20.0 * 1.02, 1e-9);
    // The view looks straight down without a twist, so target and centre simply add up to the
    // point in the middle. The sum is checked because the shift may lie in either of them; the box
    // from (-10, -5) to (30, 15) has its middle at (10, 5).
    const WzGePoint3d target = p->viewTarget() + WzGeVector3d(p->viewCenter().x, p->viewCenter().y, 0.0);
    EXPECT_NEAR(target.x, 10.0, 1e-9);
    EXPECT_NEAR(target.y, 5.0, 1e-9);
}

// --- the updater on a new drawing ---------------------------------------------------------

TEST_F(LayoutConversionsTest, ANewDrawingsLayoutsFollowItsHeader)
{
    // Takes the place of the drawing the fixture read, since this test is about the layouts a new
    // drawing comes with.
    m_pDb = newDrawing();
    auto layoutOf = [&](const WzDbObjectId& blockId) {
        const auto pBlock = checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForRead).get());
        return checkedCast<WzDbLayout>(pBlock->getLayoutId().openOrThrow(WzDb::kForRead).get());
    };
    // One variable for model space and two for paper space. The layouts are opened only
    // afterwards, so what is read from them is what the setters passed on.
    m_pDb->setLIMMAX(WzGePoint2d(420.0, 297.0));
    m_pDb->setPLIMMIN(WzGePoint2d(-3.5, -2.25));
    m_pDb->setPEXTMAX(WzGePoint3d(1.0, 2.0, 3.0));
    const WzDbLayoutPtr pModel = layoutOf(m_pDb->modelSpaceBlockId());
    const WzDbLayoutPtr pPaper = layoutOf(m_pDb->paperSpaceBlockId());
    EXPECT_TRUE(pModel->limitsMax().isEqualTo(WzGePoint2d(420.0, 297.0)));
    // The counter-checks: a paper limit must not reach the model layout, nor a model limit the
    // paper layout.
    EXPECT_FALSE(pModel->limitsMin().isEqualTo(WzGePoint2d(-3.5, -2.25)));
    EXPECT_TRUE(pPaper->limitsMin().isEqualTo(WzGePoint2d(-3.5, -2.25)));
    EXPECT_TRUE(pPaper->extentsMax().isEqualTo(WzGePoint3d(1.0, 2.0, 3.0)));
    EXPECT_FALSE(pPaper->limitsMax().isEqualTo(WzGePoint2d(420.0, 297.0)));
}
} // namespace layout_conversions_test
