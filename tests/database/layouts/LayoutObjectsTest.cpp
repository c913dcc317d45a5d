// Plot settings, layouts and viewport entities: defaults, setters and their
// checks, DXF and DWG filing of hand-made records, the viewport lists, the
// paper outline, bounds, activation, the layout updater and the conversions
// of older files' data.

#include "fileio/DwgLoadFixture.h"
#include "../CommonDataFixture.h"
#include "../FilerKindCopies.h"
#include "../curves/CurveFixture.h"
#include "../DwgObjectMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>

#include "database/filing/WzDxfGroupFiler.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/filing/WzDbFilerController.h"
#include "runtime/streams/WzStreamBuf.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbLayoutUpdater.h"
#include "database/layouts/WzDbModelerFiling.h"
#include "database/annotation/WzDbScale.h"
#include "database/symboltables/WzDbViewInfoXrecords.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "runtime/values/WzResBuf.h"

namespace layout_objects_test
{
using wztest::thrownCode;

// Links the given items in order and hands back the head. The caller gets no other pointer, so the
// links have to keep the rest of the chain alive. An empty list gives a null head. The link is
// stored in the item itself, so one buffer can stand in one chain at a time: a test that needs the
// same content in two chains makes two buffers.
WzResBufPtr chainOfItems(std::initializer_list<WzResBufPtr> items)
{
    WzResBufPtr head, tail;
    for (const WzResBufPtr& p : items)
    {
        // The first pass has no tail yet, so that item becomes the head; later items are hung on
        // the one before.
        if (tail)
            tail->setNextBuffer(p.get());
        else
            head = p;
        tail = p;
    }
    return head;
}

// Exact comparison on purpose: the tests store a value and expect the same bits back. A coordinate
// that is not a number makes the result false, even against itself.
bool same(const WzGePoint3d& a, const WzGePoint3d& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool same(const WzGePoint2d& a, const WzGePoint2d& b) { return a.x == b.x && a.y == b.y; }

WzResBufPtr str(int code, const char16_t* text) { return WzResBuf::newStringBuffer(code, WzString(text)); }
WzResBufPtr i16(int code, std::int16_t v) { return WzResBuf::newInt16Buffer(code, v); }
// Starts from an empty buffer of the code and sets the value after, because the one-byte kind has
// to be chosen by the setter; the sections that use codes 280 and 281 are read as that kind.
WzResBufPtr i8(int code, std::int8_t v)
{
    WzResBufPtr p = WzResBuf::newBuffer(code);
    p->setInt8Value(v);
    return p;
}
WzResBufPtr dbl(int code, double v) { return WzResBuf::newDoubleBuffer(code, v); }
WzResBufPtr pt(int code, double x, double y, double z) { return WzResBuf::newPointBuffer(code, x, y, z); }

// Flattens a chain to its group codes, so that a test can state in one line which items were left
// behind and in what order. A null head gives an empty vector.
std::vector<int> codesOf(const WzResBufPtr& head)
{
    std::vector<int> out;
    for (WzResBufPtr p = head; p; p = p->next()) out.push_back(p->typeCode());
    return out;
}

// The cast is unchecked, so the argument must really be a layout. It gives a writable
// implementation even from a const pointer, which lets the tests put values into fields past the
// setters and their checks.
WzDbLayoutImpl* layoutImpl(const WzDbLayout* p) { return static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(p)); }
// The same way in for viewports, used to set and read fields such as m_numberAsRead and
// m_statusAsRead directly.
WzDbViewportImpl* viewportImpl(const WzDbViewport* p)
{
    return static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(p));
}

// --- plot settings -----------------------------------------------------------------------

TEST_F(DwgLoadFixture, NewPlotSettingsHoldTheirDefaults)
{
    const WzDbPlotSettingsPtr p = WzDbPlotSettings::createObject();
    // 688 is 512 + 128 + 32 + 16. The 16 is the bit that the paper outline test sets to ask for
    // the standard scale, so usesStandardScale() below follows from this number; a change of the
    // default flags moves both checks.
    EXPECT_EQ(p->plotFlags(), 688);
    EXPECT_EQ(p->plotAreaType(), 5);
    EXPECT_EQ(p->standardScaleType(), 16);
    EXPECT_EQ(p->standardScaleFactor(), 1.0);
    double num = 0, den = 0;
    p->customScale(num, den);
    EXPECT_EQ(num, 1.0);
    EXPECT_EQ(den, 1.0);
    EXPECT_EQ(wztest::narrow(p->plotDeviceName()), "None");
    EXPECT_TRUE(p->usesStandardScale());
    EXPECT_TRUE(p->printsLineweights());
    EXPECT_TRUE(p->drawsViewportsFirst());
    EXPECT_FALSE(p->isModelType());
    EXPECT_EQ(p->shadePlotResLevel(), 2);
    EXPECT_EQ(p->shadePlotCustomDpi(), 300);
    EXPECT_TRUE(p->shadePlotIsWireframe());
}

// Two rules are pinned together. The name for no device is matched without regard to case and
// shown as "None". The ending is matched with case and with its dot: "Plotter.PC3" and "pc3" are
// shown as given but not tracked, while ".pc3" is tracked although nothing stands before the dot.
TEST_F(DwgLoadFixture, PlotDeviceNamesAreTrackedOnlyWhenTheyEndInLowerCasePc3)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    struct Case
    {
        const char16_t* name;
        const char* shown;
        bool tracked;
    };
    const Case cases[] = {
        {u"NONE_DEVICE", "None", false},
        {u"None_Device", "None", false},
        {u"Plotter.pc3", "Plotter.pc3", true},
        {u"Plotter.PC3", "Plotter.PC3", false},
        {u"pc3", "pc3", false},
        {u".pc3", ".pc3", true},
    };
    for (const Case& c : cases)
    {
        const WzDbPlotSettingsPtr p = WzDbPlotSettings::createObject();
        auto* pImpl = static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(p.get()));
        // The settings object is in no database here, so the database that the file name is
        // registered with has to be passed in.
        pImpl->trackPlotConfigName(WzString(c.name), pDb.get(), true);
        EXPECT_EQ(wztest::narrow(p->plotDeviceName()), c.shown);
        // Both sides are booleans: a tracked name must be stored exactly as given, and for an
        // untracked one the stored file name must differ from it. The next check holds the
        // registration to the same answer, so name and registration cannot drift apart.
        EXPECT_EQ(pImpl->m_deviceTracking.fileName() == WzString(c.name), c.tracked) << c.shown;
        EXPECT_EQ(pImpl->m_deviceTracking.isRegistered(), c.tracked) << c.shown;
    }
}

TEST_F(DwgLoadFixture, ShadePlotSettersKeepTheObjectOnlyForModesThatUseIt)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    // The layer table stands in for a shade plot object. The setter takes it with eOk, so the kind
    // of the object is not tested at this point.
    const WzDbObjectId object = pDb->layerTableId();
    struct Case
    {
        bool withObject;
        std::int16_t mode;
        WzResult result;
        std::int16_t modeAfter;
        bool objectKept;
    };
    const Case cases[] = {
        {false, 4, eInvalidInput, 3, true}, {false, 5, eInvalidInput, 3, true}, {false, 2, eOk, 2, false},
        {true, 1, eOk, 1, false},           {true, 4, eOk, 4, true},            {true, 5, eOk, 5, true},
    };
    for (const Case& c : cases)
    {
        // A new object per case, since the cases depend on the starting state of mode 3 with an
        // object, and a case that succeeds changes both.
        const WzDbPlotSettingsPtr p = WzDbPlotSettings::createObject();
        ASSERT_EQ(p->setShadePlot(4, object), eOk);
        ASSERT_EQ(p->setShadePlot(3, object), eOk);
        auto* pImpl = static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(p.get()));
        // Puts the object back directly, so that the start does not depend on what the setter does
        // with an object in mode 3. From there, setShadePlotMode(4) is refused and must leave mode
        // 3 and the object alone, while setShadePlotMode(2) succeeds and must drop the object.
        pImpl->m_shadePlotId = object;
        // Modes 4 and 5 need an object: through the setter without one they give eInvalidInput,
        // through the setter with one they are taken and keep it. Mode 1 is taken with an object
        // too, but the object is not stored.
        const WzResult r = c.withObject ? p->setShadePlot(c.mode, object) : p->setShadePlotMode(c.mode);
        EXPECT_EQ(r, c.result) << c.mode;
        EXPECT_EQ(p->shadePlotMode(), c.modeAfter) << c.mode;
        EXPECT_EQ(p->shadePlotObjectId() == object, c.objectKept) << c.mode;
    }
}

TEST_F(DwgLoadFixture, PlotSettingsDxfReadStopsAtAForeignSubclassAndKeepsFields)
{
    WzDxfGroupFiler f;
    f.setFileVersion(33);
    f.setKind(WzDbFiler::CopyFiler);
    // The marker names the derived class, not the plot settings, so the reader has to leave the
    // record alone and still report eOk. The media name after it must not be picked up: it stays
    // empty and the flags stay 688.
    f.append(str(100, u"AcDbLayout"));
    f.append(str(4, u"A4"));
    const WzDbPlotSettingsPtr p = WzDbPlotSettings::createObject();
    ASSERT_EQ(p->readDxfFields(&f), eOk);
    EXPECT_EQ(wztest::narrow(p->mediaName()), "");
    EXPECT_EQ(p->plotFlags(), 688);

    // The shade plot values default for a record without them; unknown
    // groups are passed over.
    WzDxfGroupFiler g;
    g.setFileVersion(23);
    g.setKind(WzDbFiler::CopyFiler);
    g.append(str(100, u"AcDbPlotSettings"));
    g.append(str(4, u"ISO_A3_(420.00_x_297.00_MM)"));
    // Has the right type for a text group but is not a field of this subclass; the width and units
    // behind it must still arrive, which shows that reading goes on.
    g.append(str(3, u"unknown"));
    g.append(dbl(44, 420.0));
    g.append(i16(72, 1));
    const WzDbPlotSettingsPtr q = WzDbPlotSettings::createObject();
    auto* pImpl = static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(q.get()));
    // A value other than the default is set before the read. Finding 0 afterwards proves that the
    // read itself resets the mode when the record has none, and does not merely leave a new
    // object's value in place.
    pImpl->m_shadePlotMode = 3;
    ASSERT_EQ(q->readDxfFields(&g), eOk);
    EXPECT_EQ(wztest::narrow(q->mediaName()), "ISO_A3_(420.00_x_297.00_MM)");
    double w = 0, h = 0;
    q->paperSize(w, h);
    EXPECT_EQ(w, 420.0);
    EXPECT_EQ(q->paperUnits(), 1);
    EXPECT_EQ(q->shadePlotMode(), 0);
}

// Writes a settings object into bytes and reads them into a second one at the same version.
// Versions 23 and 24 stand on either side of the step at which the shade plot values enter the
// record: at 23 mode 2 and 150 dpi come back as 0 and 300, at 24 they come back as set.
TEST_F(DwgLoadFixture, PlotSettingsSurviveACopyFilerInEveryVersion)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2018.dwg");
    ASSERT_TRUE(pDb);
    for (int version : {23, 24, 26, 33})
    {
        SCOPED_TRACE(version);
        const WzDbPlotSettingsPtr p = WzDbPlotSettings::createObject();
        pDb->addObject(p.get());
        auto* s = static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(p.get()));
        s->m_mediaName = WzString(u"Letter");
        s->m_altMediaName = WzString(u"Other");
        s->m_paperWidth = 215.9;
        s->m_rotation = 3;
        s->m_imageOrigin = WzGePoint2d(1.5, -2.5);
        s->m_shadePlotMode = 2;
        s->m_shadePlotCustomDpi = 150;
        s->m_plotFlags = 0x1234;
        // The bytes are complete once closeWrite() has run, so the reading filer is opened after
        // it. Both filers have to be given the same kind and version, since the fields in the
        // record depend on them.
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(WzDbFiler::CopyFiler, version, pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        w.closeWrite();
        const WzDbPlotSettingsPtr q = WzDbPlotSettings::createObject();
        pDb->addObject(q.get());
        common_data_test::KindDwgFiler r(WzDbFiler::CopyFiler, version, pDb.get());
        r.openRead(bytes);
        ASSERT_EQ(q->readDwgFields(&r), eOk);
        const auto* t = static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(q.get()));
        EXPECT_EQ(wztest::narrow(t->m_mediaName), "Letter");
        EXPECT_EQ(wztest::narrow(t->m_altMediaName), "Other");
        EXPECT_EQ(t->m_paperWidth, 215.9);
        EXPECT_EQ(t->m_rotation, 3);
        EXPECT_EQ(t->m_imageOrigin.y, -2.5);
        EXPECT_EQ(t->m_plotFlags, 0x1234);
        // Files before 2004 hold no shade plot values: the defaults come.
        EXPECT_EQ(t->m_shadePlotMode, version >= 24 ? 2 : 0);
        EXPECT_EQ(t->m_shadePlotCustomDpi, version >= 24 ? 150 : 300);
    }
}

// A layout (and so its plot settings) with every field away from its
// default, through DWG streams of every release and of the in-memory kinds,
// the copy filer, ASCII and binary DXF and the group and bag filers: what a
// filer carries comes back field by field, what it does not keeps the value
// of the layout read into.
TEST_F(DwgLoadFixture, PlotSettingsAndLayoutFieldsThroughEveryFilerKind)
{
    WzDbDatabasePtr pDb = newDrawing();
    // Layer zero serves wherever the test needs some object id. The ids are compared for identity
    // alone, so its being no shade plot object or UCS does not matter.
    const WzDbObjectId someId = pDb->layerZeroId();
    WzDbObjectId viewId;
    {
        // The view must exist in the view table before any copy is made. Filers that write the
        // plot view by name look "Plan" up there when reading, and without the entry the id would
        // not come back. The inner scope also lets go of the table, opened for write, before that
        // lookup.
        const WzDbViewTableRecordPtr pView =
            checkedCast<WzDbViewTableRecord>(wzDbClassDesc(WzDbClass::AcDbViewTableRecord)->createObject().get());
        pView->setName(WzString(u"Plan"));
        const WzDbObjectPtr pTable = pDb->viewTableId().openOrThrow(WzDb::kForWrite);
        viewId = checkedCast<WzDbSymbolTable>(pTable.get())->add(pView.get());
    }
    // Adds a layout to the database but not to the layout dictionary, so no name clash or tab
    // renumbering can change the fields under test.
    auto newLayout = [&] {
        const WzDbLayoutPtr p = WzDbLayout::createObject();
        pDb->addObject(p.get());
        return p;
    };
    const WzDbLayoutPtr pFrom = newLayout();
    // The fields are filled through the implementation because the public setters would check or
    // act on some of them: a rename, for one, goes through the dictionary. A field added to the
    // class needs a value here that differs from its default, or a filer that loses it would go
    // unnoticed.
    WzDbLayoutImpl* a = layoutImpl(pFrom.get());
    a->m_altMediaName = WzString(u"Other");
    a->m_pageSetupName = WzString(u"Setup");
    a->m_deviceName = WzString(u"Printer A");
    a->m_plotFlags = 0x1234;
    a->m_leftMargin = 1.5, a->m_bottomMargin = 2.5, a->m_rightMargin = 3.5, a->m_topMargin = 4.5;
    a->m_paperWidth = 215.9, a->m_paperHeight = 279.4;
    a->m_mediaName = WzString(u"Letter");
    a->m_plotOffset = WzGePoint2d(-0.25, 0.75);
    a->m_paperUnits = 1, a->m_rotation = 3, a->m_plotAreaType = 2;
    a->m_windowMin = WzGePoint2d(-5.0, -6.0), a->m_windowMax = WzGePoint2d(7.0, 8.0);
    a->m_plotViewId = viewId;
    a->m_customNumerator = 2.0, a->m_customDenominator = 3.0;
    a->m_styleSheet = WzString(u"mono.ctb");
    a->m_standardScaleType = 7, a->m_standardScaleFactor = 0.125;
    a->m_imageOrigin = WzGePoint2d(1.5, -2.5);
    a->m_shadePlotMode = 2, a->m_shadePlotResLevel = 4, a->m_shadePlotCustomDpi = 150;
    a->m_shadePlotId = someId;
    a->m_name = WzString(u"Sheet 9");
    // Borrows the drawing's own paper space block. That block already belongs to another layout,
    // which is harmless here because the id is just filed and compared.
    a->m_blockRecordId = pDb->paperSpaceBlockId();
    a->m_tabOrder = -3;
    a->m_layoutFlags = 3;
    a->m_insertionBase = WzGePoint3d(1.0, 2.0, -3.0);
    a->m_limitsMin = WzGePoint2d(-1.0, -2.0), a->m_limitsMax = WzGePoint2d(40.0, 30.0);
    a->m_ucsOrigin = WzGePoint3d(9.0, 8.0, 7.0);
    a->m_ucsXAxis = WzGeVector3d(0.0, 1.0, 0.0), a->m_ucsYAxis = WzGeVector3d(-1.0, 0.0, 0.0);
    a->m_elevation = 2.25;
    a->m_orthographicUcsType = 4;
    a->m_extentsMin = WzGePoint3d(-4.0, -5.0, -6.0), a->m_extentsMax = WzGePoint3d(4.0, 5.0, 6.0);
    a->m_baseUcsId = someId, a->m_namedUcsId = someId;

    using namespace filer_kind_copies;
    struct Case
    {
        const char* name;
        Copy copy;
        bool dxf;
        // Together with dxf this decides what is expected. The bag filer row has dxf true and file
        // false, and it still does not carry the alternative media name, so this flag alone would
        // not tell an in-memory DWG record.
        bool file;  // a file's DWG record: no alternative media name, list A alone
        int version;
    };
    // Short name for the table below. Inside the loop the same name is declared again for the
    // layout that holds the defaults, so the two must not be mixed up when rows or checks are
    // added.
    WzDbDatabase* d = pDb.get();
    const WzDbFiler::Kind file = WzDbFiler::FileFiler;
    const Case cases[] = {
        {"R14 file stream", byStream(d, file, 21), false, true, 21},
        {"2000 file stream", byStream(d, file, 23), false, true, 23},
        {"2004 file stream", byStream(d, file, 25), false, true, 25},
        {"2007 file stream", byStream(d, file, 27), false, true, 27},
        {"2018 file stream", byStream(d, file, 33), false, true, 33},
        {"copy-kind stream", byStream(d, WzDbFiler::CopyFiler, 33), false, false, 33},
        {"undo-kind stream", byStream(d, WzDbFiler::UndoFiler, 27), false, false, 27},
        {"page-kind stream", byStream(d, WzDbFiler::PageFiler, 23), false, false, 23},
        {"deep-clone stream", byStream(d, WzDbFiler::DeepCloneFiler, 33), false, false, 33},
        {"copy filer", byCopyFiler(d), false, false, 33},
        {"ASCII DXF 2000", byAsciiDxf(d, 23), true, true, 23},
        {"ASCII DXF 2018", byAsciiDxf(d, 33), true, true, 33},
        {"binary DXF 2018", byBinaryDxf(d, 33), true, true, 33},
        {"group filer 2018", byGroups(d, file, 33), true, true, 33},
        {"bag filer", byGroups(d, WzDbFiler::BagFiler, 33), true, false, 33},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Target and defaults are new for each case, so a value that a filer fails to carry cannot
        // be covered by one left from the case before.
        const WzDbLayoutPtr pTo = newLayout();
        const WzDbLayoutPtr pDefaults = newLayout();
        // Starts as a failure, so that a copy function which throws before it returns cannot pass
        // for a good one. The throw and the returned code are then checked apart.
        WzResult result = eNotImplemented;
        ASSERT_EQ(thrownCode([&] { result = c.copy(pFrom.get(), pTo.get()); }), eOk);
        ASSERT_EQ(result, eOk);
        const WzDbLayoutImpl* b = layoutImpl(pTo.get());
        const WzDbLayoutImpl* d = layoutImpl(pDefaults.get());
        // True for DWG records that are not a file's: the copy, undo, page and deep-clone kinds.
        // For these the alternative media name and both viewport lists are expected back; for
        // files and DXF the name keeps its default.
        const bool memory = !c.dxf && !c.file;
        // The shade plot group depends on the version, not on the kind: the page-kind stream at 23
        // loses it just as the 2000 file does, while the 2004 file at 25 keeps it.
        const WzDbLayoutImpl* shade = c.version >= 24 ? a : d;
        EXPECT_EQ(b->m_altMediaName, (memory ? a : d)->m_altMediaName);
        EXPECT_EQ(b->m_pageSetupName, a->m_pageSetupName);
        EXPECT_EQ(b->m_deviceName, a->m_deviceName);
        EXPECT_EQ(b->m_plotFlags, a->m_plotFlags);
        EXPECT_EQ(b->m_leftMargin, a->m_leftMargin);
        EXPECT_EQ(b->m_bottomMargin, a->m_bottomMargin);
        EXPECT_EQ(b->m_rightMargin, a->m_rightMargin);
        EXPECT_EQ(b->m_topMargin, a->m_topMargin);
        EXPECT_EQ(b->m_paperWidth, a->m_paperWidth);
        EXPECT_EQ(b->m_paperHeight, a->m_paperHeight);
        EXPECT_EQ(b->m_mediaName, a->m_mediaName);
        EXPECT_TRUE(same(b->m_plotOffset, a->m_plotOffset));
        EXPECT_EQ(b->m_paperUnits, a->m_paperUnits);
        EXPECT_EQ(b->m_rotation, a->m_rotation);
        EXPECT_EQ(b->m_plotAreaType, a->m_plotAreaType);
        EXPECT_TRUE(same(b->m_windowMin, a->m_windowMin));
        EXPECT_TRUE(same(b->m_windowMax, a->m_windowMax));
        // By name before 2004 and in DXF, resolved in the view table.
        EXPECT_EQ(b->m_plotViewId, a->m_plotViewId);
        EXPECT_EQ(b->m_customNumerator, a->m_customNumerator);
        EXPECT_EQ(b->m_customDenominator, a->m_customDenominator);
        EXPECT_EQ(b->m_styleSheet, a->m_styleSheet);
        EXPECT_EQ(b->m_standardScaleType, a->m_standardScaleType);
        EXPECT_EQ(b->m_standardScaleFactor, a->m_standardScaleFactor);
        EXPECT_TRUE(same(b->m_imageOrigin, a->m_imageOrigin));
        EXPECT_EQ(b->m_shadePlotMode, shade->m_shadePlotMode);
        EXPECT_EQ(b->m_shadePlotResLevel, shade->m_shadePlotResLevel);
        EXPECT_EQ(b->m_shadePlotCustomDpi, shade->m_shadePlotCustomDpi);
        // The object joins later than the other shade plot values. The 2004 file at version 25
        // therefore brings back mode 2 and 150 dpi, but the id stays that of a new layout.
        EXPECT_EQ(b->m_shadePlotId, (c.version >= 27 ? a : d)->m_shadePlotId);
        EXPECT_EQ(b->m_name, a->m_name);
        EXPECT_EQ(b->m_blockRecordId, a->m_blockRecordId);
        EXPECT_EQ(b->m_tabOrder, a->m_tabOrder);
        EXPECT_EQ(b->m_layoutFlags, a->m_layoutFlags);
        EXPECT_TRUE(same(b->m_insertionBase, a->m_insertionBase));
        EXPECT_TRUE(same(b->m_limitsMin, a->m_limitsMin));
        EXPECT_TRUE(same(b->m_limitsMax, a->m_limitsMax));
        EXPECT_TRUE(same(b->m_ucsOrigin, a->m_ucsOrigin));
        // One component per axis is enough: these are the ones that are 0 in the world axes and 1
        // and -1 in the turned axes set above.
        EXPECT_EQ(b->m_ucsXAxis.y, a->m_ucsXAxis.y);
        EXPECT_EQ(b->m_ucsYAxis.x, a->m_ucsYAxis.x);
        EXPECT_EQ(b->m_elevation, a->m_elevation);
        EXPECT_EQ(b->m_orthographicUcsType, a->m_orthographicUcsType);
        EXPECT_TRUE(same(b->m_extentsMin, a->m_extentsMin));
        EXPECT_TRUE(same(b->m_extentsMax, a->m_extentsMax));
        EXPECT_EQ(b->m_baseUcsId, a->m_baseUcsId);
        EXPECT_EQ(b->m_namedUcsId, a->m_namedUcsId);
        // In-memory records of 2004 on carry both viewport lists as they are.
        if (memory && c.version >= 24)
        {
            // Compares by position, not as sets, because the order has meaning in both lists: the
            // first entry of list A is the overall viewport, and list B is ordered by activity.
            auto sameIds = [](const WzDbObjectIdArray& x, const WzDbObjectIdArray& y) {
                if (x.length() != y.length()) return false;
                for (std::uint32_t i = 0; i < x.length(); ++i)
                    if (x[i] != y[i]) return false;
                return true;
            };
            EXPECT_TRUE(sameIds(b->m_listA, a->m_listA));
            EXPECT_TRUE(sameIds(b->m_listB, a->m_listB));
        }
    }
}

// Every field of a viewport away from its default, through DWG streams of
// R14, 2000, 2004, the 2007 pre-release, 2007 and 2018 (file kind), the copy
// kind and 2000 and 2018 DXF: what a release carries comes back, what it does
// not keeps the default of the viewport read into.
TEST_F(DwgLoadFixture, ViewportFieldsThroughEveryFilerKind)
{
    WzDbDatabasePtr pDb = newDrawing();
    const WzDbViewportPtr pFrom = WzDbViewport::createObject();
    pDb->addObject(pFrom.get());
    // The values go straight into the fields, and each one differs from what a new viewport holds.
    // That difference is what lets the checks below tell a field that was carried from one that
    // was left alone.
    WzDbViewportImpl* a = viewportImpl(pFrom.get());
    const WzDbObjectId someId = pDb->layerZeroId();
    a->m_centerPoint = WzGePoint3d(1.0, 2.0, -3.0);
    a->m_width = 10.5;
    a->m_viewportHeight = 5.25;
    a->m_target = WzGePoint3d(4.0, -5.0, 6.0);
    // Already of unit length: 0.1296 + 0.2304 + 0.64 = 1. Normalizing on the way would not shift
    // it, so z can be compared exactly.
    a->m_viewDirection = WzGeVector3d(0.36, -0.48, 0.8);
    a->m_twist = 0.7;
    a->m_height = 7.0;
    a->m_lensLength = 35.0;
    a->m_frontClip = 2.0;
    a->m_backClip = -3.0;
    a->m_snapAngle = 0.3;
    a->m_center = WzGePoint2d(-1.5, 2.5);
    a->m_snapBase = WzGePoint2d(0.25, 0.75);
    a->m_snapIncrements = WzGeVector2d(2.0, 3.0);
    a->m_gridIncrements = WzGeVector2d(4.0, 5.0);
    a->m_circleZoom = 250;
    a->m_gridMajor = 7;
    // A new viewport has 0x88060, so this value differs by the one bit 0x80000. That is enough to
    // show whether the status word came from the record or from the defaults.
    a->m_status = 0x8060;
    a->m_plotStyleSheet = WzString(u"mono.ctb");
    a->m_renderMode = 5;
    a->m_group74 = true;
    a->m_ucsPerViewport = false;
    a->m_ucsOrigin = WzGePoint3d(9.0, 8.0, 7.0);
    a->m_ucsXAxis = WzGeVector3d(0.0, 1.0, 0.0);
    a->m_ucsYAxis = WzGeVector3d(-1.0, 0.0, 0.0);
    a->m_elevation = 2.5;
    a->m_orthographicUcsType = 4;
    a->m_namedUcsId = someId;
    a->m_shadePlotMode = 2;
    a->m_visualStyleId = someId;
    a->m_defaultLightingOn = false;
    a->m_defaultLightingType = 2;
    a->m_brightness = 0.3;
    a->m_contrast = 0.4;

    // Bits that can be combined. A release is described by the sum of the parts it carries, and a
    // check names the parts its field needs.
    enum Carries
    {
        kView = 1,      // the view, snap, grid, UCS and plot fields of 2000 on
        kSnap = 2,      // snap angle and base (not in the 2007 pre-release)
        kShade = 4,     // shade plot mode (2004 on)
        kLighting = 8,  // grid major, visual style, lighting (2007 on)
    };
    struct Case
    {
        const char* name;
        bool dxf;
        int version;
        WzDbFiler::Kind kind;
        int carries;
    };
    // The row for the 2007 pre-release names its parts instead of using this, since it has
    // everything except the snap angle and base.
    const int all = kView | kSnap | kShade | kLighting;
    const Case cases[] = {
        {"R14 file stream", false, 21, WzDbFiler::FileFiler, 0},
        {"2000 file stream", false, 23, WzDbFiler::FileFiler, kView | kSnap},
        {"2004 file stream", false, 25, WzDbFiler::FileFiler, kView | kSnap | kShade},
        {"2007 pre-release file stream", false, 26, WzDbFiler::FileFiler, kView | kShade | kLighting},
        {"2007 file stream", false, 27, WzDbFiler::FileFiler, all},
        {"2018 file stream", false, 33, WzDbFiler::FileFiler, all},
        {"copy-kind stream", false, 33, WzDbFiler::CopyFiler, all},
        {"2000 DXF", true, 23, WzDbFiler::FileFiler, kView | kSnap},
        {"2018 DXF", true, 33, WzDbFiler::FileFiler, all},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzDbViewportPtr pTo = WzDbViewport::createObject();
        pDb->addObject(pTo.get());
        // Holds the expected values for parts that a release leaves out. It is just read, so it
        // does not need to be in the database.
        const WzDbViewportPtr pDefaults = WzDbViewport::createObject();
        if (c.dxf)
        {
            WzDxfGroupFiler f;
            f.setDatabase(pDb.get());
            f.setFileVersion(c.version);
            pFrom->writeDxfFields(&f);
            // Writing through the group filer leaves it at the end of its groups; without going
            // back to the start the read would find nothing.
            f.seek(0, 0);
            ASSERT_EQ(pTo->readDxfFields(&f), eOk);
        }
        else
        {
            WzUInt8Array bytes;
            common_data_test::KindDwgFiler w(c.kind, c.version, pDb.get());
            w.openWrite(bytes);
            pFrom->writeDwgFields(&w);
            w.closeWrite();
            common_data_test::KindDwgFiler r(c.kind, c.version, pDb.get());
            r.openRead(bytes);
            ASSERT_EQ(pTo->readDwgFields(&r), eOk);
            // Whatever the reader leaves must be less than a byte, that is, the padding at the
            // end. A field that is written but not read, or read with another width, shows up here
            // even if the values happen to match.
            EXPECT_LT(r.bitsLeft(), 8u);
        }
        const WzDbViewportImpl* b = viewportImpl(pTo.get());
        const WzDbViewportImpl* d = viewportImpl(pDefaults.get());
        // Picks the source when every named part is present, and the defaults otherwise. Example:
        // the pre-release carries 1 + 4 + 8 = 13; for the snap angle 1 + 2 = 3 is asked, 13 & 3 is
        // 1 and not 3, so the default is expected. For the shade mode 5 is asked, 13 & 5 is 5, so
        // the source is.
        auto want = [&](int part) { return (c.carries & part) == part ? a : d; };
        // Centre, width and height are compared with the source without asking for a part: R14
        // carries these three and nothing else that is checked here.
        EXPECT_TRUE(same(b->m_centerPoint, a->m_centerPoint));
        EXPECT_EQ(b->m_width, a->m_width);
        EXPECT_EQ(b->m_viewportHeight, a->m_viewportHeight);
        EXPECT_TRUE(same(b->m_target, want(kView)->m_target));
        EXPECT_EQ(b->m_viewDirection.z, want(kView)->m_viewDirection.z);
        // Angles get a small tolerance because DXF holds them in degrees, and the way there and
        // back to radians can change the last bit. The other numbers are compared exactly.
        EXPECT_NEAR(b->m_twist, want(kView)->m_twist, 1e-15);
        EXPECT_EQ(b->m_height, want(kView)->m_height);
        EXPECT_EQ(b->m_lensLength, want(kView)->m_lensLength);
        EXPECT_EQ(b->m_frontClip, want(kView)->m_frontClip);
        EXPECT_EQ(b->m_backClip, want(kView)->m_backClip);
        EXPECT_NEAR(b->m_snapAngle, want(kView | kSnap)->m_snapAngle, 1e-15);
        EXPECT_TRUE(same(b->m_center, want(kView)->m_center));
        EXPECT_TRUE(same(b->m_snapBase, want(kView | kSnap)->m_snapBase));
        EXPECT_EQ(b->m_snapIncrements.y, want(kView)->m_snapIncrements.y);
        EXPECT_EQ(b->m_gridIncrements.x, want(kView)->m_gridIncrements.x);
        EXPECT_EQ(b->m_circleZoom, want(kView)->m_circleZoom);
        EXPECT_EQ(b->m_status, want(kView)->m_status);
        EXPECT_EQ(b->m_plotStyleSheet, want(kView)->m_plotStyleSheet);
        EXPECT_EQ(b->m_renderMode, want(kView)->m_renderMode);
        EXPECT_EQ(b->m_group74, want(kView)->m_group74);
        EXPECT_EQ(b->m_ucsPerViewport, want(kView)->m_ucsPerViewport);
        EXPECT_TRUE(same(b->m_ucsOrigin, want(kView)->m_ucsOrigin));
        EXPECT_EQ(b->m_ucsXAxis.y, want(kView)->m_ucsXAxis.y);
        EXPECT_EQ(b->m_ucsYAxis.x, want(kView)->m_ucsYAxis.x);
        EXPECT_EQ(b->m_elevation, want(kView)->m_elevation);
        EXPECT_EQ(b->m_orthographicUcsType, want(kView)->m_orthographicUcsType);
        EXPECT_EQ(b->m_namedUcsId, want(kView)->m_namedUcsId);
        EXPECT_EQ(b->m_shadePlotMode, want(kView | kShade)->m_shadePlotMode);
        EXPECT_EQ(b->m_gridMajor, want(kView | kLighting)->m_gridMajor);
        EXPECT_EQ(b->m_visualStyleId, want(kView | kLighting)->m_visualStyleId);
        EXPECT_EQ(b->m_defaultLightingOn, want(kView | kLighting)->m_defaultLightingOn);
        EXPECT_EQ(b->m_defaultLightingType, want(kView | kLighting)->m_defaultLightingType);
        EXPECT_EQ(b->m_brightness, want(kView | kLighting)->m_brightness);
        EXPECT_EQ(b->m_contrast, want(kView | kLighting)->m_contrast);
    }
}

// Files that cannot hold the sun (codes 17 to 25) hand it to the filer as an
// owned reference, R14 included, so that it travels with the viewport; 2007
// on file it as a hard owner instead.
TEST_F(DwgLoadFixture, ViewportSunTravelsAsAReferenceWhereTheFileCannotHoldIt)
{
    // A filer that counts what it is handed. The using declaration for addReference keeps the base
    // class's other overloads visible, which the override would otherwise hide.
    struct ReferenceCounter : common_data_test::KindDwgFiler
    {
        using KindDwgFiler::KindDwgFiler;
        using KindDwgFiler::addReference;
        void addReference(const WzDbObjectId& id, WzDb::ReferenceType type) override
        {
            // Null ids and the other kinds of reference are left out, so the count is the number
            // of hard-owned objects handed over in one record.
            if (!id.isNull() && type == WzDb::kHardOwnershipRef) ++m_owned;
        }
        int m_owned = 0;
    };
    WzDbDatabasePtr pDb = newDrawing();
    const WzDbViewportPtr p = WzDbViewport::createObject();
    pDb->addObject(p.get());
    // Layer zero plays the sun. It is the one hard-owned reference expected of this viewport,
    // which is why the count below is exactly 1 or 0.
    viewportImpl(p.get())->m_sunId = pDb->layerZeroId();
    // Version 25 and version 27 stand on either side of the change: up to 25 the count is 1, from
    // 27 on it is 0 because the id is written into the record and no longer handed over here. The
    // counter is made anew in the loop, so nothing adds up across versions.
    for (const auto& [version, owned] : {std::pair{17, 1}, std::pair{21, 1}, std::pair{23, 1}, std::pair{25, 1},
                                         std::pair{27, 0}, std::pair{33, 0}})
    {
        SCOPED_TRACE(version);
        WzUInt8Array bytes;
        ReferenceCounter w(WzDbFiler::FileFiler, version, pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        w.closeWrite();
        EXPECT_EQ(w.m_owned, owned);
    }
}

// The R12 writer gives the centre as a 2D point before AC1005, the status
// only from AC1007, and nothing of the later releases' groups.
TEST_F(DwgLoadFixture, ViewportR12GroupsByRelease)
{
    WzDbDatabasePtr pDb = newDrawing();
    const WzDbViewportPtr p = WzDbViewport::createObject();
    pDb->addObject(p.get());
    viewportImpl(p.get())->m_centerPoint = WzGePoint3d(1.0, 2.0, 3.0);
    struct Case
    {
        int version;
        std::vector<int> codes;
    };
    // Each step adds one code: group 30 appears between versions 10 and 12, group 68 between 12
    // and 14. The order counts as well, since the vectors are compared as wholes.
    const Case cases[] = {{10, {10, 20, 40, 41, 69}}, {12, {10, 20, 30, 40, 41, 69}}, {14, {10, 20, 30, 40, 41, 68, 69}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        // Adds nothing; it just gives a concrete type that can be placed on the stack as a static
        // object. Stream, version and database have to be set on it before the filer is used,
        // because the filer gets them from here.
        struct Controller : WzDbFilerController
        {
        };
        WzStaticRxObject<Controller> controller;
        WzStreamBufPtr stream(static_cast<WzStreamBuf*>(newMemoryStream().get()));
        controller.setStream(stream.get());
        controller.setVersion(c.version, 0);
        controller.setDatabase(pDb.get());
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> filer;
        filer.setController(&controller);
        p->writeDxfFieldsR12(&filer);
        std::string text(std::size_t(stream->size()), '\0');
        // Writing left the position at the end of the stream. The size is taken first, to make the
        // buffer, and then the text is read from the beginning.
        stream->rewind();
        if (!text.empty()) stream->readBytes(text.data(), std::uint32_t(text.size()));
        // The group codes from the centre on (every other line).
        std::vector<int> codes;
        std::size_t at = 0;
        // DXF text alternates between a line with the group code and a line with its value, so the
        // flag flips per line and just the code lines are kept. A last line without a line break
        // ends the loop too, because the position is then set to the size. Leading blanks before a
        // code do no harm to atoi.
        for (bool code = true; at < text.size(); code = !code)
        {
            const std::size_t end = text.find('\n', at);
            const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
            at = end == std::string::npos ? text.size() : end + 1;
            if (code) codes.push_back(std::atoi(line.c_str()));
        }
        // Drops whatever the writer puts before the centre. If group 10 were missing, the search
        // would end at the end, the vector would be empty and the comparison would fail.
        const auto from = std::find(codes.begin(), codes.end(), 10);
        EXPECT_EQ(std::vector<int>(from, codes.end()), c.codes);
    }
}

// An R12 record read back from DXF text: the centre by coordinate (2D
// before AC1005), width, height, status (from AC1007) and number; 38 and
// the groups of later releases are the entity's, never the viewport's.
TEST_F(DwgLoadFixture, ViewportR12FieldsReadBackByRelease)
{
    WzDbDatabasePtr pDb = newDrawing();
    const WzDbViewportPtr pFrom = WzDbViewport::createObject();
    pDb->addObject(pFrom.get());
    WzDbViewportImpl* a = viewportImpl(pFrom.get());
    // All three coordinates are nonzero, so a z that was lost can be told from one that was read:
    // version 10 must give 0.0 where the later ones give 3.25.
    a->m_centerPoint = WzGePoint3d(1.5, -2.5, 3.25);
    a->m_width = 10.5;
    a->m_viewportHeight = 5.25;
    struct Case
    {
        int version;
        bool z, status;
    };
    const Case cases[] = {{10, false, false}, {12, true, false}, {14, true, true}, {16, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        using curve_test::CurveTest;
        // Groups 38, 42 and 51 are put behind the written record with values of their own. If the
        // reader took them as it does for later releases, the lens length would become 7 and the
        // twist would change.
        const std::string text =
            CurveTest::writtenDxfText(pFrom.get(), c.version, true, pDb.get()) + "38\n99.0\n42\n7.0\n51\n0.5\n";
        const WzDbViewportPtr pTo = WzDbViewport::createObject();
        pDb->addObject(pTo.get());
        const WzDbViewportImpl* b = viewportImpl(pTo.get());
        // Lens length and twist are noted before the read, from the very object that is read into,
        // and compared afterwards: the test needs no knowledge of the defaults.
        const double lens = b->m_lensLength;
        const double twist = b->m_twist;
        WzResult result = eNotImplemented;
        ASSERT_EQ(thrownCode([&] { result = CurveTest::readDxfText(pTo.get(), text, c.version, pDb.get()); }), eOk);
        ASSERT_EQ(result, eOk);
        EXPECT_EQ(b->m_centerPoint.x, a->m_centerPoint.x);
        EXPECT_EQ(b->m_centerPoint.y, a->m_centerPoint.y);
        EXPECT_EQ(b->m_centerPoint.z, c.z ? a->m_centerPoint.z : 0.0);
        EXPECT_EQ(b->m_width, a->m_width);
        EXPECT_EQ(b->m_viewportHeight, a->m_viewportHeight);
        // Without group 68 the field keeps the -1 of a new viewport. With it, the value is the one
        // that the writer worked out from the viewport's place in its layout, not a stored field
        // of the source.
        EXPECT_EQ(b->m_statusAsRead, c.status ? std::int16_t(viewportStatusInLayout(pFrom.get())) : -1);
        EXPECT_EQ(b->m_numberAsRead, pFrom->number());
        EXPECT_EQ(b->m_lensLength, lens);
        EXPECT_EQ(b->m_twist, twist);
    }
}

// --- layouts -----------------------------------------------------------------------------

TEST_F(DwgLoadFixture, LayoutNamesRefuseThirteenCharacters)
{
    // The empty name passes this check, as do blanks, dots and hyphens. The thirteen refused
    // characters have one row each, so a character dropped from the rule is named by the failing
    // row.
    const std::pair<const char16_t*, bool> cases[] = {
        {u"Layout 1", true}, {u"A-B_c.d", true}, {u"", true},     {u"a<b", false}, {u"a>b", false},
        {u"a/b", false},     {u"a\\b", false},   {u"a\"b", false}, {u"a:b", false}, {u"a;b", false},
        {u"a?b", false},     {u"a*b", false},    {u"a|b", false},  {u"a,b", false}, {u"a=b", false},
        {u"a`b", false},
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(isValidLayoutName(WzString(name)), valid) << wztest::narrow(WzString(name));
    WzString tooLong;
    // Length is handled apart from the characters: 65535 characters make the function throw
    // eInvalidInput, where a forbidden character makes it return false. Callers have to expect
    // both.
    for (int i = 0; i < 65535; ++i) tooLong += WzString(u"x");
    EXPECT_EQ(thrownCode([&] { isValidLayoutName(tooLong); }), eInvalidInput);
}

TEST_F(DwgLoadFixture, LayoutsRenameThroughTheirDictionary)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    const WzDbDictionaryPtr pDict =
        checkedCast<WzDbDictionary>(pDb->layoutDictionaryId(false).openOrThrow(WzDb::kForWrite).get());
    const WzDbLayoutPtr pModel = checkedCast<WzDbLayout>(pDict->getAt(WzString(u"Model")).openOrThrow(WzDb::kForWrite).get());
    // "Valid" would pass as a name, so the refusal comes from the layout being the model one. The
    // name is read again afterwards to show that the throw came before any change.
    EXPECT_EQ(thrownCode([&] { pModel->setLayoutName(WzString(u"Valid")); }), eCannotRenameModelSpaceLayout);
    EXPECT_EQ(wztest::narrow(pModel->layoutName()), "Model");
    const WzDbLayoutPtr pOne = checkedCast<WzDbLayout>(pDict->getAt(WzString(u"Layout1")).openOrThrow(WzDb::kForWrite).get());
    EXPECT_EQ(thrownCode([&] { pOne->setLayoutName(WzString(u"a=b")); }), eInvalidLayoutName);
    // Layout2 is a key of the same dictionary. Neither this clash nor the bad character before it
    // may leave a half-done rename, hence the check that the name is still Layout1.
    EXPECT_EQ(thrownCode([&] { pOne->setLayoutName(WzString(u"Layout2")); }), eLayoutAlreadyExists);
    EXPECT_EQ(wztest::narrow(pOne->layoutName()), "Layout1");
    // A rename moves the dictionary key together with the name: the new key must be there and the
    // old one gone. If the two got out of step, the layout could no longer be found by its name.
    pOne->setLayoutName(WzString(u"Sheet A"));
    EXPECT_TRUE(pDict->has(WzString(u"Sheet A")));
    EXPECT_FALSE(pDict->has(WzString(u"Layout1")));
    // Prepares the next part. The dictionary now holds Model, Layout2 and Layout3, so the first
    // name tried for a new layout, made from the count of 3, is taken as well.
    pOne->setLayoutName(WzString(u"Layout3"));

    // A new layout named like an entry of a dictionary of 3 takes "Layout3",
    // or "Layout4" when that is taken too, and the last tab.
    const WzDbLayoutPtr pNew = WzDbLayout::createObject();
    pDb->addObject(pNew.get());
    // A layout that is not yet in the dictionary may take a name used there without an error; the
    // clash is settled when it is added. Here Layout2 is taken, Layout3 is taken, so it becomes
    // Layout4, and with three entries before it its tab is 3.
    pNew->setLayoutName(WzString(u"Layout2"));
    ASSERT_EQ(pDict->numEntries(), 3u);
    addLayoutToDictionary(pNew.get(), pDict.get());
    EXPECT_EQ(wztest::narrow(pNew->layoutName()), "Layout4");
    EXPECT_EQ(pNew->tabOrder(), 3);
    EXPECT_EQ(pDict->getAt(WzString(u"Layout4")), pNew->objectId());
}

TEST_F(DwgLoadFixture, Group72InsideTheLayoutSubclassSetsThePaperUnits)
{
    WzDxfGroupFiler f;
    f.setFileVersion(33);
    f.setKind(WzDbFiler::CopyFiler);
    f.append(str(100, u"AcDbPlotSettings"));
    // The same code comes twice in the record. The value 0 given to the plot settings here must
    // lose to the 2 inside the layout subclass, so the layout's reader has to know a group that
    // belongs to its base class.
    f.append(i16(72, 0));
    f.append(str(100, u"AcDbLayout"));
    f.append(str(1, u"Sheet"));
    f.append(i16(71, -3));
    f.append(i16(72, 2));
    const WzDbLayoutPtr p = WzDbLayout::createObject();
    ASSERT_EQ(p->readDxfFields(&f), eOk);
    EXPECT_EQ(p->paperUnits(), 2);
    EXPECT_EQ(wztest::narrow(p->layoutName()), "Sheet");
    EXPECT_EQ(p->tabOrder(), -3);
    // The lists wait for a rebuild.
    EXPECT_TRUE(p->viewportListA().isEmpty());
    // An empty list A against one entry in list B is the state before the lists are built. A fresh
    // read must not look like a layout that simply has no viewports.
    EXPECT_EQ(p->viewportListB().length(), 1u);
}

// A paper layout of a loaded drawing with a block of its own and viewports
// numbered as given.
class LayoutWithViewports
{
public:
    // The steps depend on each other: the block needs to be in the block table to have an id, the
    // layout has to be in the database before it is tied to that block through the dictionary, and
    // the viewports are appended last. The viewport lists are not built here; tests that look at
    // them directly call rebuildViewportLists() first.
    LayoutWithViewports(WzDbDatabase* pDb, const std::vector<std::int16_t>& numbers,
                        const std::vector<std::int16_t>& statuses = {})
    {
        {
            const WzSmartPtr<WzDbBlockTableRecord> pNewBlock = WzDbBlockTableRecord::createObject();
            // Counts over the whole test run, because some tests make two of these in one drawing
            // and the blocks need different names.
            static int s_blocks = 0;
            WzString name;
            name.format(u"Sheet block %d", ++s_blocks);
            pNewBlock->setName(name);
            const WzDbObjectPtr pTable = pDb->blockTableId().openOrThrow(WzDb::kForWrite);
            m_blockId = checkedCast<WzDbSymbolTable>(pTable.get())->add(pNewBlock.get());
        }
        m_pLayout = WzDbLayout::createObject();
        m_pLayout->setLayoutName(WzString(u"Extra"));
        pDb->addObject(m_pLayout.get());
        m_pLayout->addToLayoutDictionary(pDb, m_blockId);
        const auto pBlock = checkedCast<WzDbBlockTableRecord>(m_blockId.openOrThrow(WzDb::kForWrite).get());
        for (std::size_t i = 0; i < numbers.size(); ++i)
        {
            const WzDbViewportPtr pViewport = WzDbViewport::createObject();
            // Number and status go into the fields that a file read fills, before the viewport
            // joins the block. The rebuild sorts by them, so this imitates a loaded drawing with
            // any numbering the test wants.
            viewportImpl(pViewport.get())->m_numberAsRead = numbers[i];
            // A status that is not given counts as 1. Viewports made without statuses therefore
            // all have the same one, and block order decides between them.
            viewportImpl(pViewport.get())->m_statusAsRead = i < statuses.size() ? statuses[i] : std::int16_t(1);
            // Size and place depend on the index, so the bounds can be worked out by hand: index 1
            // is 11 wide around x = 100, index 2 is 12 wide around x = 200, and both are 5 high
            // around y = 0.
            pViewport->setWidth(10.0 + double(i));
            pViewport->setHeight(5.0);
            pViewport->setCenterPoint(WzGePoint3d(100.0 * double(i), 0.0, 0.0));
            m_ids.append(pBlock->appendEntity(pViewport.get()));
        }
    }
    WzDbLayout* layout() const { return m_pLayout.get(); }
    const WzDbObjectIdArray& ids() const { return m_ids; }
    // The index follows the order of creation, which is the block order, and not the order of
    // either viewport list. Callers that open for write keep the pointer in a scope of its own, so
    // that it is let go before the next check.
    WzDbViewportPtr open(std::size_t i, int mode = WzDb::kForRead) const
    {
        return checkedCast<WzDbViewport>(m_ids[std::uint32_t(i)].openOrThrow(mode).get());
    }

private:
    WzDbObjectId m_blockId;
    WzDbLayoutPtr m_pLayout;
    WzDbObjectIdArray m_ids;
};

TEST_F(DwgLoadFixture, RebuiltListsPutPositiveNumbersFirstThenMinusOneThenZero)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    // Block order: numbers 0, 2, -1, 1, 2 (equal numbers keep block order).
    const LayoutWithViewports l(pDb.get(), {0, 2, -1, 1, 2}, {0, 3, -1, 2, 1});
    // Fills both lists from the viewports in the block; until then the order asked for below
    // exists just in the numbers and statuses.
    l.layout()->rebuildViewportLists();
    const WzDbObjectIdArray& a = l.layout()->viewportListA();
    ASSERT_EQ(a.length(), 5u);
    // By number: index 3 has 1, indexes 1 and 4 both have 2 and stay in block order, index 2 has
    // -1 and index 0 has 0.
    const std::size_t expectedA[] = {3, 1, 4, 2, 0};
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(a[i], l.ids()[std::uint32_t(expectedA[i])]) << i;
    // Activity by status: 0, 1, 2, 3, then -1.
    const WzDbObjectIdArray& b = l.layout()->viewportListB();
    // By status: index 0 has 0, index 4 has 1, index 3 has 2, index 1 has 3 and index 2 has -1.
    // The order differs from list A in every place, so swapped lists could not pass.
    const std::size_t expectedB[] = {0, 4, 3, 1, 2};
    for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(b[i], l.ids()[std::uint32_t(expectedB[i])]) << i;
    // The overall viewport is read from the front of list A and the current one from the front of
    // list B; here these are two different viewports.
    EXPECT_EQ(l.layout()->overallViewportId(), l.ids()[3]);
    EXPECT_EQ(l.layout()->currentViewportId(), l.ids()[0]);
}

TEST_F(DwgLoadFixture, ViewportStatusCountsOnViewportsUpToMaxActive)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    const LayoutWithViewports l(pDb.get(), {1, 2, 3, 4}, {1, 2, 3, 4});
    l.layout()->rebuildViewportLists();
    // With room for 2, the status counts up through the viewports that are on: the first two get 1
    // and 2, and the third is over the limit and gives -1, although the value read for it was 3.
    pDb->setMAXACTVP(2);
    // The third viewport that is on is past MAXACTVP.
    EXPECT_EQ(viewportStatusInLayout(l.open(0).get()), 1);
    EXPECT_EQ(viewportStatusInLayout(l.open(1).get()), 2);
    EXPECT_EQ(viewportStatusInLayout(l.open(2).get()), -1);
    {
        const WzDbViewportPtr p = l.open(1, WzDb::kForWrite);
        p->setOff();
    }
    // An off viewport ranks 0 and no longer counts for the others.
    EXPECT_EQ(viewportStatusInLayout(l.open(1).get()), 0);
    EXPECT_EQ(viewportStatusInLayout(l.open(2).get()), 2);
    // Number and status answer different questions. Switched off, the second viewport has number
    // -1, but it keeps its place in the list, so the third still has number 3 while its status has
    // moved up from -1 to 2.
    EXPECT_EQ(l.open(1)->number(), -1);
    EXPECT_FALSE(l.open(1)->isOn());
    EXPECT_EQ(l.open(2)->number(), 3);
    {
        const WzDbViewportPtr p = l.open(0, WzDb::kForWrite);
        p->setOff();
    }
    // The overall viewport keeps its number when off.
    EXPECT_EQ(l.open(0)->number(), 1);
}

TEST_F(DwgLoadFixture, SetCurrentViewportMovesItToTheFrontOfTheActivityList)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    const LayoutWithViewports l(pDb.get(), {1, 2, 3});
    l.layout()->rebuildViewportLists();
    // Moves the entry and does not add it again, hence the length of 3 below. List A is not
    // touched: making a viewport current does not make it the overall one.
    l.layout()->setCurrentViewport(l.ids()[2]);
    EXPECT_EQ(l.layout()->currentViewportId(), l.ids()[2]);
    EXPECT_EQ(l.layout()->viewportListB().length(), 3u);
    EXPECT_EQ(l.layout()->overallViewportId(), l.ids()[0]);
    // A viewport of another layout is refused; the lists stay.
    const LayoutWithViewports other(pDb.get(), {1});
    // The other layout is in the same drawing, so the id is good in itself; it is refused because
    // it does not belong to this layout. The current viewport must still be the one set before.
    EXPECT_EQ(thrownCode([&] { l.layout()->setCurrentViewport(other.ids()[0]); }), eInvalidInput);
    EXPECT_EQ(l.layout()->currentViewportId(), l.ids()[2]);
    // Erased ids stay first in list A but are skipped for the current one.
    {
        const WzDbViewportPtr p = l.open(2, WzDb::kForWrite);
        // Erasing the current viewport does not take its id off the list. The current viewport
        // then falls to the next entry that is not erased, which is the first one made.
        p->erase(true);
    }
    EXPECT_EQ(l.layout()->currentViewportId(), l.ids()[0]);
}

TEST_F(DwgLoadFixture, ListsInStepAreNotRebuiltAndClosedViewportsJoinThem)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    const LayoutWithViewports l(pDb.get(), {1, 2});
    l.layout()->rebuildViewportLists();
    ASSERT_EQ(l.layout()->viewportListA().length(), 2u);
    // A new viewport in the block is not seen while the lists are in step.
    const WzDbObjectPtr pBlockObject = l.layout()->blockTableRecordId().openOrThrow(WzDb::kForWrite);
    // The block stays open through pBlockObject, and this pointer lives no longer than that one
    // does.
    auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pBlockObject.get());
    ASSERT_TRUE(pBlock);
    const WzDbViewportPtr pNew = WzDbViewport::createObject();
    const WzDbObjectId newId = pBlock->appendEntity(pNew.get());
    // Asking for the ids does not look into the block again when the lists already agree, so the
    // answer is still 2. Code that appends a viewport has to announce it, as the next call does,
    // or reset the lists.
    EXPECT_EQ(l.layout()->viewportIds().length(), 2u);
    // Puts the viewport at the end of both lists without a rebuild, so the entries already there
    // keep their order.
    addViewportToLayout(pNew.get());
    EXPECT_EQ(l.layout()->viewportListA().length(), 3u);
    EXPECT_EQ(l.layout()->viewportListB().length(), 3u);
    EXPECT_EQ(l.layout()->viewportListA()[2], newId);
    // A reset forces a refresh in block order.
    l.layout()->resetViewportLists();
    EXPECT_EQ(l.layout()->viewportIds().length(), 3u);
}

// --- paper outline, bounds, activation ---------------------------------------------------------

TEST_F(DwgLoadFixture, PaperOutlineFollowsRotationUnitsAndScale)
{
    // Plain case in numbers: the lower left corner is minus the sum of image origin, offset and
    // margin, so x = -(7 + 5 + 1) = -13 and y = -(8 + 6 + 2) = -16. Adding the paper gives (197,
    // 281). The printable area is that box less its margins: -13 + 1 = -12 on the left, 197 - 3 =
    // 194 on the right.
    struct Case
    {
        const char* what;
        std::int16_t rotation, units;
        bool standard;
        // A scale of 2 / 1 halves paper, margins and offset but not the image origin: x = -((5 +
        // 1) / 2 + 7) = -10, and -10 + 210 / 2 = 95. For inches the image origin is divided by
        // 25.4 along with the rest.
        double factor, numerator, denominator;
        // Rotation carries the margins round with the paper. At 90 degrees the sheet is 297 wide,
        // the top margin lies on the left and the left margin at the bottom, and the offset's
        // parts change places: x = -(7 + 6 + 4) = -17 and y = -(8 + 5 + 1) = -14. At 270 degrees
        // the bottom margin lies on the left: x = -(7 + 6 + 2) = -15.
        WzGePoint2d paper0, paper2, printable0, printable2;
    };
    // Paper 210 x 297 mm, margins left 1, bottom 2, right 3, top 4, offset
    // (5, 6), image origin (7, 8).
    const Case cases[] = {
        {"plain mm", 0, 1, false, 1, 1, 1, {-13, -16}, {197, 281}, {-12, -14}, {194, 277}},
        {"scale 2", 0, 1, false, 1, 2, 1, {-10, -12}, {95, 136.5}, {-9.5, -11}, {93.5, 134.5}},
        {"rotated 90", 1, 1, false, 1, 1, 1, {-17, -14}, {280, 196}, {-13, -13}, {278, 193}},
        {"rotated 180", 2, 1, false, 1, 1, 1, {-15, -18}, {195, 279}, {-12, -14}, {194, 277}},
        {"rotated 270", 3, 1, false, 1, 1, 1, {-15, -16}, {282, 194}, {-13, -13}, {278, 193}},
        {"inches", 0, 0, false, 1, 1, 1, {-13 / 25.4, -16 / 25.4}, {197 / 25.4, 281 / 25.4},
         {-12 / 25.4, -14 / 25.4}, {194 / 25.4, 277 / 25.4}},
        // A zero scale: everything but the image origin counts as 0.
        {"standard scale 0", 0, 1, true, 0, 1, 1, {-7, -8}, {-7, -8}, {-7, -8}, {-7, -8}},
        {"zero denominator", 0, 1, false, 1, 1, 0, {-7, -8}, {-7, -8}, {-7, -8}, {-7, -8}},
        {"no-number scale", 0, 1, false, 1, std::nan(""), 1, {-7, -8}, {-7, -8}, {-7, -8}, {-7, -8}},
    };
    for (const Case& c : cases)
    {
        const WzDbLayoutPtr p = WzDbLayout::createObject();
        WzDbLayoutImpl* s = layoutImpl(p.get());
        s->m_paperWidth = 210;
        s->m_paperHeight = 297;
        s->m_leftMargin = 1;
        s->m_bottomMargin = 2;
        s->m_rightMargin = 3;
        s->m_topMargin = 4;
        s->m_plotOffset = WzGePoint2d(5, 6);
        s->m_imageOrigin = WzGePoint2d(7, 8);
        s->m_rotation = c.rotation;
        s->m_paperUnits = c.units;
        // Bit 16 chooses the standard factor; without it the scale is numerator over denominator.
        // A row has to set the pair of values that its flag selects, the other pair has no effect.
        s->m_plotFlags = std::int16_t(c.standard ? 16 : 0);
        s->m_standardScaleFactor = c.factor;
        s->m_customNumerator = c.numerator;
        s->m_customDenominator = c.denominator;
        WzGePoint2d paper[4], printable[4];
        p->paperOutline(paper, printable);
        auto near = [&](const WzGePoint2d& got, const WzGePoint2d& want, const char* which) {
            EXPECT_NEAR(got.x, want.x, 1e-9) << c.what << " " << which;
            EXPECT_NEAR(got.y, want.y, 1e-9) << c.what << " " << which;
        };
        near(paper[0], c.paper0, "paper lower left");
        near(paper[2], c.paper2, "paper upper right");
        near(printable[0], c.printable0, "printable lower left");
        near(printable[2], c.printable2, "printable upper right");
        // The corners go round: lower left, upper left, upper right, lower right.
        EXPECT_EQ(paper[1].x, paper[0].x) << c.what;
        EXPECT_EQ(paper[1].y, paper[2].y) << c.what;
        EXPECT_EQ(paper[3].x, paper[2].x) << c.what;
        EXPECT_EQ(paper[3].y, paper[0].y) << c.what;
        // A minimum above the maximum marks an empty box. The rows with a zero scale show that
        // such a box is replaced and not grown: growing from a maximum of (0, 0) would leave 0,
        // but -7 and -8 are expected.
        WzGePoint2d lo(1, 1), hi(0, 0);
        p->addPaperToExtents(lo, hi);
        near(lo, c.paper0, "extents min");
        near(hi, c.paper2, "extents max");
    }
}

TEST_F(DwgLoadFixture, PaperOutlinesOfEightLayoutsMatchTheirMedia)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/2000/PolyLine2D.dwg");
    ASSERT_TRUE(pDb);
    const WzDbObjectPtr pDictObject = pDb->layoutDictionaryId(false).openOrThrow(WzDb::kForRead);
    const auto pDict = checkedCast<WzDbDictionary>(pDictObject.get());
    int layouts = 0, iso = 0;
    for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
    {
        const WzDbObjectPtr pObject = it->objectId().openOrThrow(WzDb::kForRead);
        const auto pLayout = checkedCast<WzDbLayout>(pObject.get());
        ++layouts;
        const std::string media = wztest::narrow(pLayout->mediaName());
        SCOPED_TRACE(media);
        double w = 0, h = 0;
        pLayout->paperSize(w, h);
        // "ISO_A<n>_(<w>_x_<h>_MM)" names the paper size it holds.
        if (media.rfind("ISO_A", 0) == 0)
        {
            // Reads the size out of the name: from "ISO_A4_(210.00_x_297.00_MM)" the text after
            // the bracket gives 210 and the text three characters past "_x_" begins gives 297, as
            // stod stops at the next character that is no part of a number. Smaller is compared
            // with smaller, because the stored size may have the sides the other way round.
            ++iso;
            const auto open = media.find('('), cross = media.find("_x_");
            const double mw = std::stod(media.substr(open + 1)), mh = std::stod(media.substr(cross + 3));
            EXPECT_NEAR(std::min(w, h), std::min(mw, mh), 0.01);
            EXPECT_NEAR(std::max(w, h), std::max(mw, mh), 0.01);
        }
        // The model layout is counted above and its media is checked, but it has no sheet whose
        // outline could be compared.
        if (pLayout->isModelSpaceLayout()) continue;
        // The outline is the paper, turned by the rotation, in paper units.
        WzGePoint2d paper[4], printable[4];
        pLayout->paperOutline(paper, printable);
        double ox, oy;
        pLayout->plotOffset(ox, oy);
        // Keeps to layouts where the outline has plainly the size of the paper. A scale would
        // change the size, and the layouts that remain need no further terms in the comparison
        // below.
        if (ox != 0.0 || oy != 0.0 || !pLayout->usesStandardScale() || pLayout->standardScaleFactor() != 1.0) continue;
        // The paper size is held in millimetres whatever the units, so for a layout in inches it
        // is divided by 25.4.
        const double unit = pLayout->paperUnits() == 0 ? 25.4 : 1.0;
        const bool turned = pLayout->paperRotation() == 1 || pLayout->paperRotation() == 3;
        EXPECT_NEAR(paper[2].x - paper[0].x, (turned ? h : w) / unit, 1e-6);
        EXPECT_NEAR(paper[2].y - paper[0].y, (turned ? w : h) / unit, 1e-6);
    }
    // The model layout is one of the eight. The two counts guard against a loop that passes
    // because it found nothing to check.
    EXPECT_EQ(layouts, 8);
    EXPECT_GE(iso, 5);
}

TEST_F(DwgLoadFixture, BoundsFallBackToLimitsOrAStandardSheet)
{
    // Without a database: 35 and empty extents.
    const WzDbLayoutPtr pLoose = WzDbLayout::createObject();
    // Starts as a valid box on purpose: after the failure it must be empty, so a caller who
    // ignores the returned code does not go on with old extents.
    WzGeExtents3d box(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1));
    EXPECT_EQ(pLoose->bounds(box), eInvalidExtents);
    EXPECT_FALSE(box.isValidExtents());

    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    // Only the overall viewport: the layout's own limits.
    const LayoutWithViewports one(pDb.get(), {1});
    // The limits are 2D, and the box made from them lies at z = 0.
    layoutImpl(one.layout())->m_limitsMin = WzGePoint2d(-1, -2);
    layoutImpl(one.layout())->m_limitsMax = WzGePoint2d(30, 20);
    ASSERT_EQ(one.layout()->bounds(box), eOk);
    EXPECT_TRUE(same(box.minPoint(), WzGePoint3d(-1, -2, 0)));
    EXPECT_TRUE(same(box.maxPoint(), WzGePoint3d(30, 20, 0)));
    // More: the union of the floating viewports that are on.
    const LayoutWithViewports three(pDb.get(), {1, 2, 3});
    ASSERT_EQ(three.layout()->bounds(box), eOk);
    // Index 1 is centred at 100 and 11 wide, so the left edge is 94.5; index 2 is centred at 200
    // and 12 wide, so the right edge is 206. The overall viewport around x = 0 is left out, or the
    // minimum would be -5.
    EXPECT_NEAR(box.minPoint().x, 100 - 5.5, 1e-12);
    EXPECT_NEAR(box.maxPoint().x, 200 + 6, 1e-12);
    EXPECT_NEAR(box.maxPoint().y, 2.5, 1e-12);
    // All floating viewports off: the sheet of the measurement system.
    for (std::size_t i : {1u, 2u})
    {
        const WzDbViewportPtr p = three.open(i, WzDb::kForWrite);
        p->setOff();
    }
    // With floating viewports present but off, the layout's own limits are not used. The answer is
    // a landscape sheet in the drawing's units: 11 by 8.5 inches for 0, 297 by 210 millimetres for
    // 1.
    for (const auto& [measurement, x, y] : {std::tuple<int, double, double>{0, 11.0, 8.5}, {1, 297.0, 210.0}})
    {
        pDb->setMEASUREMENT(measurement);
        ASSERT_EQ(three.layout()->bounds(box), eOk);
        EXPECT_TRUE(same(box.minPoint(), WzGePoint3d(0, 0, 0)));
        EXPECT_TRUE(same(box.maxPoint(), WzGePoint3d(x, y, 0)));
    }
}

TEST_F(DwgLoadFixture, ActivatingANewLayoutInAMetricDrawingGivesItAnA4SheetAndAViewport)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    pDb->setMEASUREMENT(1);
    // No viewports at all, so both the paper and the first viewport have to come from the
    // activation.
    const LayoutWithViewports l(pDb.get(), {});
    l.layout()->activate();
    // From -20 to 277 is 297 and from -7.5 to 202.5 is 210: an A4 sheet lying on its side, which
    // agrees with the portrait media name and the rotation of 1 checked below.
    EXPECT_TRUE(same(pDb->getPLIMMIN(), WzGePoint2d(-20, -7.5)));
    EXPECT_TRUE(same(pDb->getPLIMMAX(), WzGePoint2d(277, 202.5)));
    EXPECT_EQ(wztest::narrow(l.layout()->mediaName()), "ISO_A4_(210.00_x_297.00_MM)");
    EXPECT_EQ(l.layout()->paperRotation(), 1);
    EXPECT_EQ(l.layout()->paperUnits(), 1);
    const WzDbObjectIdArray ids = l.layout()->viewportIds();
    ASSERT_EQ(ids.length(), 1u);
    const auto pViewport = checkedCast<WzDbViewport>(ids[0].openOrThrow(WzDb::kForRead).get());
    // The viewport sits in the middle of the limits: (-20 + 277) / 2 = 128.5 and (-7.5 + 202.5) /
    // 2 = 97.5. It is larger than the sheet by the factor 1.058, 297 giving 314.226 and 210 giving
    // 222.18, and its view height equals its height, so it shows the paper at full size.
    EXPECT_NEAR(pViewport->centerPoint().x, 128.5, 1e-9);
    EXPECT_NEAR(pViewport->centerPoint().y, 97.5, 1e-9);
    EXPECT_NEAR(pViewport->width(), 314.226, 1e-9);
    EXPECT_NEAR(pViewport->height(), 222.18, 1e-9);
    EXPECT_NEAR(pViewport->viewHeight(), 222.18, 1e-9);
    // A second activation finds the paper set and only writes the header.
    EXPECT_FALSE(l.layout()->initializePaper(pDb.get()));
}

// --- updater -----------------------------------------------------------------------------

TEST_F(DwgLoadFixture, TheUpdaterCopiesHeaderChangesIntoTheirLayouts)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    // Goes from the block to its layout afresh at each call, so the check sees what the database
    // holds and not a pointer kept from before the change.
    auto layoutOf = [&](const WzDbObjectId& blockId) {
        const auto pBlock = checkedCast<WzDbBlockTableRecord>(blockId.openOrThrow(WzDb::kForRead).get());
        return checkedCast<WzDbLayout>(pBlock->getLayoutId().openOrThrow(WzDb::kForRead).get());
    };
    const WzGePoint3d p3(1.25, -2.5, 3.75);
    const WzGePoint2d p2(-4.5, 5.5);
    struct Case
    {
        const char* variable;
        bool model;
        std::function<void()> set;
        std::function<bool(const WzDbLayout*)> check;
    };
    // All rows work on the same drawing, one after the other, so their order counts: PLIMCHECK
    // expects the PSLTSCALE flag still set, and the row that clears that flag therefore has to
    // come after it.
    const Case cases[] = {
        {"INSBASE", true, [&] { pDb->setINSBASE(p3); }, [&](const WzDbLayout* l) { return same(l->insertionBase(), p3); }},
        {"EXTMIN", true, [&] { pDb->setEXTMIN(p3); }, [&](const WzDbLayout* l) { return same(l->extentsMin(), p3); }},
        {"EXTMAX", true, [&] { pDb->setEXTMAX(p3); }, [&](const WzDbLayout* l) { return same(l->extentsMax(), p3); }},
        {"LIMMIN", true, [&] { pDb->setLIMMIN(p2); }, [&](const WzDbLayout* l) { return same(l->limitsMin(), p2); }},
        {"LIMMAX", true, [&] { pDb->setLIMMAX(p2); }, [&](const WzDbLayout* l) { return same(l->limitsMax(), p2); }},
        {"LIMCHECK", true, [&] { pDb->setLIMCHECK(1); }, [&](const WzDbLayout* l) { return l->limCheck(); }},
        {"PINSBASE", false, [&] { pDb->setPINSBASE(p3); }, [&](const WzDbLayout* l) { return same(l->insertionBase(), p3); }},
        {"PEXTMIN", false, [&] { pDb->setPEXTMIN(p3); }, [&](const WzDbLayout* l) { return same(l->extentsMin(), p3); }},
        {"PEXTMAX", false, [&] { pDb->setPEXTMAX(p3); }, [&](const WzDbLayout* l) { return same(l->extentsMax(), p3); }},
        {"PLIMMIN", false, [&] { pDb->setPLIMMIN(p2); }, [&](const WzDbLayout* l) { return same(l->limitsMin(), p2); }},
        {"PLIMMAX", false, [&] { pDb->setPLIMMAX(p2); }, [&](const WzDbLayout* l) { return same(l->limitsMax(), p2); }},
        // Flag 2 comes, flag 1 stays.
        {"PLIMCHECK", false, [&] { pDb->setPLIMCHECK(1); },
         [&](const WzDbLayout* l) { return l->limCheck() && l->psLtScale(); }},
        {"PSLTSCALE", false, [&] { pDb->setPSLTSCALE(0); }, [&](const WzDbLayout* l) { return !l->psLtScale(); }},
    };
    for (const Case& c : cases)
    {
        const WzDbObjectId blockId = c.model ? pDb->modelSpaceBlockId() : pDb->paperSpaceBlockId();
        const WzDbObjectId otherId = c.model ? pDb->paperSpaceBlockId() : pDb->modelSpaceBlockId();
        // The other layout may satisfy the check already, so its answer is noted before the change
        // and must be the same after it. This catches an updater that writes a model variable into
        // the paper layout or the other way round.
        const bool otherBefore = c.check(layoutOf(otherId).get());
        c.set();
        EXPECT_TRUE(c.check(layoutOf(blockId).get())) << c.variable;
        EXPECT_EQ(c.check(layoutOf(otherId).get()), otherBefore) << c.variable;
        // The copy is made by the updater, and the layout must not be left marked as modified by
        // it.
        EXPECT_FALSE(layoutOf(blockId)->isModified()) << c.variable;
    }
}

TEST_F(DwgLoadFixture, HeaderSettersDoNotFailWithoutLayouts)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    {
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        // Cuts the block's tie to its layout, so the updater has nowhere to copy the next change.
        // The setter must still take the value into the header and must not throw.
        pBlock->setLayoutId(WzDbObjectId());
    }
    EXPECT_EQ(thrownCode([&] { pDb->setPLIMMIN(WzGePoint2d(3, 4)); }), eOk);
    EXPECT_TRUE(same(pDb->getPLIMMIN(), WzGePoint2d(3, 4)));
    // Attaching twice keeps one updater.
    const std::uint32_t before = pDb->impl()->m_reactors.length();
    WzDbLayoutUpdater::attachTo(pDb.get());
    // The reactor count is taken on a drawing that already has its updater from loading, so one
    // more attach must not change it. A second updater would do the work of each header change
    // twice.
    EXPECT_EQ(pDb->impl()->m_reactors.length(), before);
}

// --- viewport entity ---------------------------------------------------------------------------

TEST_F(DwgLoadFixture, NewViewportsHoldTheirDefaultsAndSettersCheckValues)
{
    const WzDbViewportPtr p = WzDbViewport::createObject();
    EXPECT_EQ(p->width(), 0.0);
    EXPECT_EQ(p->height(), 0.0);
    EXPECT_EQ(p->viewHeight(), -1.0);
    EXPECT_EQ(p->lensLength(), 50.0);
    EXPECT_EQ(p->snapIncrement(), WzGeVector2d(0.5, 0.5));
    EXPECT_EQ(p->circleSides(), 100);
    EXPECT_EQ(p->statusFlags(), 0x88060u);
    EXPECT_TRUE(p->isUcsSavedWithViewport());
    EXPECT_TRUE(p->isDefaultLightingOn());
    EXPECT_EQ(p->defaultLightingType(), 1);
    EXPECT_EQ(p->gridMajor(), 5);
    EXPECT_EQ(viewportImpl(p.get())->m_statusAsRead, -1);
    EXPECT_EQ(viewportImpl(p.get())->m_numberAsRead, -1);

    // The value 1e-51 shows that a tiny positive size is refused like zero. The value that is no
    // number is there because any ordered comparison with it is false, so a check that just asks
    // whether the size is too small would let it in.
    for (double bad : {0.0, 1e-51, -1.0, std::nan("")})
    {
        EXPECT_EQ(thrownCode([&] { p->setWidth(bad); }), eInvalidInput);
        EXPECT_EQ(thrownCode([&] { p->setHeight(bad); }), eInvalidInput);
        EXPECT_EQ(thrownCode([&] { p->setViewHeight(bad); }), eInvalidInput);
    }
    EXPECT_EQ(p->width(), 0.0);
    // These calls do not throw, unlike the size setters: a pair with one part at or near zero is
    // dropped as a whole. The good 1.0 and 2.0 beside the bad parts are not taken either, and 0.5
    // by 0.5 remains.
    p->setSnapIncrement(WzGeVector2d(1.0, 0.0));
    p->setSnapIncrement(WzGeVector2d(1e-14, 2.0));
    EXPECT_EQ(p->snapIncrement(), WzGeVector2d(0.5, 0.5));
    // Modes run from 0 to 6. A value above that is passed over without an error, so the caller
    // finds out only by reading the mode back.
    p->setRenderMode(7);
    EXPECT_EQ(p->renderMode(), 0);
    p->setRenderMode(6);
    EXPECT_EQ(p->renderMode(), 6);
    p->setShadePlot(2);
    EXPECT_TRUE(p->isHiddenPlot());
    p->setShadePlot(0);
    EXPECT_FALSE(p->isHiddenPlot());
    // The product of (1, 0, 0) and (1, 1, 0) is 1, so the axes are not at right angles. The next
    // line has right angles in form but an axis without length, which is refused with the same
    // code.
    EXPECT_EQ(thrownCode([&] { p->setUcs(WzGePoint3d(), WzGeVector3d(1, 0, 0), WzGeVector3d(1, 1, 0)); }), eInvalidAxis);
    EXPECT_EQ(thrownCode([&] { p->setUcs(WzGePoint3d(), WzGeVector3d(0, 0, 0), WzGeVector3d(0, 1, 0)); }), eInvalidAxis);
    // Lengths of 2 and 3 are allowed as long as the axes are perpendicular; they come back with
    // length 1 and the same directions.
    p->setUcs(WzGePoint3d(1, 2, 3), WzGeVector3d(0, 2, 0), WzGeVector3d(0, 0, -3));
    WzGePoint3d o;
    WzGeVector3d x, y;
    p->getUcs(o, x, y);
    EXPECT_EQ(x, WzGeVector3d(0, 1, 0));
    EXPECT_EQ(y, WzGeVector3d(0, 0, -1));
}

TEST_F(DwgLoadFixture, ViewportScalesComeFromHeightOverViewHeight)
{
    const WzDbViewportPtr p = WzDbViewport::createObject();
    p->setHeight(10.0);
    struct Case
    {
        double viewHeight;
        std::int16_t standard;
        double custom;
    };
    // With a height of 10 the scale is 10 over the view height: 20 gives 0.5 and type 3, 160 gives
    // 1/16 and type 8. A view height of 30 gives 1/3, which matches no standard type, and the
    // answer is then type 1, with the true factor from customScale().
    const Case cases[] = {{20.0, 3, 0.5}, {160.0, 8, 1.0 / 16}, {10.0, 2, 1.0}, {1.0, 17, 10.0}, {30.0, 1, 1.0 / 3},
                          {120.0, 30, 1.0 / 12}};
    for (const Case& c : cases)
    {
        p->setViewHeight(c.viewHeight);
        EXPECT_EQ(p->standardScale(), c.standard) << c.viewHeight;
        EXPECT_DOUBLE_EQ(p->customScale(), c.custom) << c.viewHeight;
    }
    // Types that repeat a factor give the same view height as the first.
    for (const auto& [repeat, first] : {std::pair<int, int>{29, 8}, {31, 6}, {32, 4}, {33, 3}, {34, 2}})
    {
        p->setStandardScale(std::int16_t(repeat));
        const double h = p->viewHeight();
        p->setStandardScale(std::int16_t(first));
        EXPECT_EQ(p->viewHeight(), h) << repeat;
    }
    // Type 1 is an answer, not a scale that can be set, because it has no factor to work out a
    // view height from. 35 and -1 lie outside the table.
    for (std::int16_t bad : {std::int16_t(1), std::int16_t(35), std::int16_t(-1)})
        EXPECT_EQ(thrownCode([&] { p->setStandardScale(bad); }), eInvalidInput) << bad;
    EXPECT_EQ(thrownCode([&] { p->setCustomScale(1e-10); }), eInvalidInput);
    p->setCustomScale(4.0);
    // The scale is stored as a view height: 10 / 4 = 2.5. The height of the viewport on paper does
    // not change.
    EXPECT_EQ(p->viewHeight(), 2.5);
    // Guarded division: no infinity.
    viewportImpl(p.get())->m_height = 1e-320;
    // 10 / 1e-320 is more than a double can hold, so the result is held at 1e300 with the sign of
    // the quotient. The tiny values go straight into the fields because setViewHeight() and
    // setHeight() refuse them.
    EXPECT_EQ(p->customScale(), 1e300);
    viewportImpl(p.get())->m_height = -1e-320;
    EXPECT_EQ(p->customScale(), -1e300);
    viewportImpl(p.get())->m_viewportHeight = 0.0;
    EXPECT_EQ(p->customScale(), 0.0);
}

TEST_F(DwgLoadFixture, FrozenLayersKeepInsertionOrderWithoutRepeats)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    const WzDbViewportPtr p = WzDbViewport::createObject();
    // Three tables stand in for layers; the list takes their ids as they are, so the test needs no
    // layers of its own.
    const WzDbObjectId a = pDb->layerTableId(), b = pDb->blockTableId(), c = pDb->viewTableId();
    WzDbObjectIdArray ids;
    ids.append(a);
    ids.append(b);
    ids.append(a);
    // The repeat inside one call is dropped (a, b, a gives a, b), and so is one across calls: c, b
    // then adds just c, which lands at index 2.
    p->freezeLayersInViewport(ids);
    WzDbObjectIdArray more;
    more.append(c);
    more.append(b);
    p->freezeLayersInViewport(more);
    ASSERT_EQ(p->frozenLayers().length(), 3u);
    EXPECT_EQ(p->frozenLayers()[2], c);
    EXPECT_TRUE(p->isLayerFrozenInViewport(b));
    WzDbObjectIdArray out;
    // One entry is put in first to show that the list is appended to and not replaced: 1 + 3 = 4.
    // A caller who uses the same array again has to empty it.
    out.append(WzDbObjectId());
    p->getFrozenLayerList(out);
    EXPECT_EQ(out.length(), 4u);
    p->thawAllLayersInViewport();
    EXPECT_TRUE(p->frozenLayers().isEmpty());
}

TEST_F(DwgLoadFixture, AViewportIsNeverAClipBoundary)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    const LayoutWithViewports l(pDb.get(), {1, 2});
    const WzDbViewportPtr p = l.open(0, WzDb::kForWrite);
    // The viewport itself is passed over without an error, and so is another viewport below. The
    // caller can tell by the id staying null.
    p->setNonRectClipEntityId(p->objectId());
    EXPECT_TRUE(p->nonRectClipEntityId().isNull());
    EXPECT_FALSE(p->isNonRectClipOn());
    p->setNonRectClipEntityId(l.ids()[1]);
    EXPECT_TRUE(p->nonRectClipEntityId().isNull());
    // Another entity is taken, and the viewport becomes its reactor.
    const WzDbObjectId other = pDb->layerTableId();
    // Setting the boundary also switches the clipping on and makes the viewport a reactor of the
    // entity.
    p->setNonRectClipEntityId(other);
    EXPECT_EQ(p->nonRectClipEntityId(), other);
    EXPECT_TRUE(p->isNonRectClipOn());
    EXPECT_TRUE(other.openOrThrow(WzDb::kForRead)->hasPersistentReactor(p->objectId()));
    // A null id undoes it all: the clipping goes off and the reactor is taken from the former
    // entity, which would otherwise go on notifying a viewport that no longer uses it.
    p->setNonRectClipEntityId(WzDbObjectId());
    EXPECT_FALSE(p->isNonRectClipOn());
    EXPECT_FALSE(other.openOrThrow(WzDb::kForRead)->hasPersistentReactor(p->objectId()));
}

// --- older files' data -------------------------------------------------------------------------

// The R12 view data group with the given closing items.
WzResBufPtr mviewChain(bool secondClose)
{
    // The values have no labels; their meaning comes from their place in the list. An item added
    // or left out shifts the ones behind it, so the order here must match the order in which
    // takeMviewData() reads.
    std::vector<WzResBufPtr> items = {
        str(1001, u"ACAD"), str(1000, u"MVIEW"), str(1002, u"{"), i16(1070, 16), pt(1010, 1, 2, 3),
        pt(1010, 0, 0, 1), dbl(1040, 0.25), dbl(1040, 0.0) /* height 0: kept */, dbl(1040, 5), dbl(1040, 6),
        dbl(1040, 35), dbl(1040, 0.5), dbl(1040, 0.75), i16(1070, 0x19), i16(1070, 250), i16(1070, 1),
        i16(1070, 3), i16(1070, 1), i16(1070, 0), i16(1070, 1), i16(1070, 2), dbl(1040, 0.1), dbl(1040, 7),
        dbl(1040, 8), dbl(1040, 0.0) /* snap x 0: kept */, dbl(1040, 1), dbl(1040, 2), dbl(1040, 3),
        i16(1070, 1), str(1002, u"{"), str(1003, u"NoSuchLayer"), str(1002, u"}")};
    // The first closing bracket ends the list of frozen layers, the second the whole group.
    // Leaving out the second makes damage that is found after all the values have been read.
    if (secondClose) items.push_back(str(1002, u"}"));
    items.push_back(str(1000, u"after"));
    WzResBufPtr head;
    // Links from the back, so that each item gets a successor that is already complete. The
    // decrement in the condition lets the unsigned index run down to 0 and stop there.
    for (std::size_t i = items.size(); i-- > 0;)
    {
        items[i]->setNextBuffer(head.get());
        head = items[i];
    }
    return head;
}

TEST_F(DwgLoadFixture, MviewDataIsTakenIntoTheFieldsAndCutOutOrDroppedWhenDamaged)
{
    for (bool whole : {true, false})
    {
        SCOPED_TRACE(whole);
        // The viewport has no database, so the layer name cannot be found. That is no damage: in
        // the whole case the group still counts as read in full.
        const WzDbViewportPtr p = WzDbViewport::createObject();
        WzDbViewportImpl* s = viewportImpl(p.get());
        const WzResBufPtr kept = s->takeMviewData(p.get(), mviewChain(whole));
        // Values read before the fault stay applied.
        EXPECT_TRUE(same(s->m_target, WzGePoint3d(1, 2, 3)));
        // A height of 0 in the data is passed over, so the -1 of a new viewport stays.
        EXPECT_EQ(s->m_height, -1.0);
        EXPECT_TRUE(same(s->m_center, WzGePoint2d(5, 6)));
        // The five low bits are compared alone: they are 0 in the default 0x88060, and 0x19 fills
        // them without touching the flags above.
        EXPECT_EQ(s->m_status & 0x1Fu, 0x19u);
        EXPECT_EQ(s->m_circleZoom, 250);
        EXPECT_TRUE(s->hasStatus(WzDbViewportImpl::kFastZoom));
        EXPECT_TRUE(s->hasStatus(WzDbViewportImpl::kUcsIconVisible));
        EXPECT_TRUE(s->hasStatus(WzDbViewportImpl::kUcsIconAtOrigin));
        EXPECT_FALSE(s->hasStatus(WzDbViewportImpl::kGridOn));
        EXPECT_EQ(s->m_snapIsoPair, 2);
        // The x part of the pair is 0, so the y part of 1 is not taken either. The grid pair (2,
        // 3) behind it is good and is taken.
        EXPECT_EQ(s->m_snapIncrements, WzGeVector2d(0.5, 0.5));
        EXPECT_EQ(s->m_gridIncrements, WzGeVector2d(2, 3));
        EXPECT_TRUE(s->hasStatus(WzDbViewportImpl::kHiddenPlot));
        // Whole: only the group goes. Without its second "}": the group and
        // everything after it go.
        const std::vector<int> expected = whole ? std::vector<int>{1001, 1000} : std::vector<int>{1001};
        EXPECT_EQ(codesOf(kept), expected);
    }
}

TEST_F(DwgLoadFixture, RoundTripSectionsAreTakenAndDamagedOnesDropped)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    const LayoutWithViewports l(pDb.get(), {1, 2});
    const WzDbViewportPtr p = l.open(0, WzDb::kForWrite);
    WzDbViewportImpl* s = viewportImpl(p.get());
    // Despite its name this holds the id of the second viewport, not of the one being read; it is
    // refused as a boundary because it is a viewport.
    WzResBufPtr self = WzResBuf::newBuffer(330);
    self->setObjectId(l.ids()[1]);
    const WzResBufPtr chain = chainOfItems({
        str(102, u"KEEP"), i16(70, 9),
        // The UCS section broken after its origin: it goes with all after it.
        str(102, u"GRIDMAJOR"), i16(70, 12), str(102, u"NEWVIEWCONTROL"), i8(280, 3),
        // A viewport as clip boundary is refused.
        str(102, u"NONRECTVIEWCLIP"), self, str(102, u"BRIGHTNESS"), i16(70, 1) /* wrong code: stays */,
        str(102, u"UCS"), i16(74, 1), i16(71, 0), pt(10, 1, 2, 3), str(102, u"VIEW")});
    const WzResBufPtr left = s->takeRoundTripSections(p.get(), chain);
    // What remains is the unknown KEEP marker with its 70, and the 70 after BRIGHTNESS. That
    // marker itself is gone, but the item of the wrong code behind it was not taken along.
    EXPECT_EQ(codesOf(left), (std::vector<int>{102, 70, 70}));
    // The good sections before the broken one are in effect, so a fault late in the chain does not
    // undo them.
    EXPECT_EQ(s->m_gridMajor, 12);
    EXPECT_TRUE(s->hasStatus(WzDbViewportImpl::kOff));
    EXPECT_TRUE(s->hasStatus(WzDbViewportImpl::kViewControlA));
    EXPECT_FALSE(s->hasStatus(WzDbViewportImpl::kViewControlB));
    EXPECT_TRUE(s->m_clipEntityId.isNull());
    EXPECT_EQ(s->m_brightness, 0.0);
    // Read before the fault, kept.
    EXPECT_TRUE(s->m_group74);
    EXPECT_FALSE(s->m_ucsPerViewport);

    // A whole UCS section, and a clip section whose item is of another kind.
    const WzResBufPtr good = chainOfItems({str(102, u"UCS"), i16(74, 0), i16(71, 1), pt(10, 1, 2, 3), pt(10, 0, 1, 0),
                                           pt(10, -1, 0, 0), dbl(146, 4.5), i16(79, 2), str(102, u"VIEW"),
                                           i8(281, 9), str(102, u"NONRECTVIEWCLIP"), dbl(40, 1.0),
                                           str(102, u"CONTRAST"), dbl(142, 0.25)});
    // A null result means that nothing was left over. The 40 item after the clip marker goes
    // together with its marker, unlike the wrong item after BRIGHTNESS above, and the contrast
    // section behind it is still read.
    EXPECT_FALSE(s->takeRoundTripSections(p.get(), good));
    EXPECT_TRUE(same(s->m_ucsOrigin, WzGePoint3d(1, 2, 3)));
    EXPECT_EQ(s->m_ucsYAxis, WzGeVector3d(-1, 0, 0));
    EXPECT_EQ(s->m_elevation, 4.5);
    EXPECT_EQ(s->m_orthographicUcsType, 2);
    // The VIEW section gives 9, which is above the highest mode of 6, so the mode stays as it was.
    EXPECT_EQ(s->m_renderMode, 0);
    EXPECT_EQ(s->m_contrast, 0.25);
}

TEST_F(DwgLoadFixture, AnR12ViewportTakesItsViewFromItsMviewData)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_r12.dxf");
    ASSERT_TRUE(pDb);
    // The twin's MVIEW groups: the view height is the eighth item.
    const auto& pairs = wztest::readDxfPairs(testdata() + "/drawings/example_r12.dxf");
    std::string handle;
    double viewHeight = 0.0;
    // Looks for the first viewport in the text file that has an MVIEW group. The inner loop ends
    // at the next code 0, where the next record begins. The handle in group 5 comes before the
    // extended data, so it is known when the group is found.
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    {
        if (pairs[i].first != 0 || pairs[i].second != "VIEWPORT") continue;
        for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
        {
            if (pairs[j].first == 5) handle = pairs[j].second;
            if (pairs[j].first == 1000 && pairs[j].second.rfind("MVIEW", 0) == 0)
            {
                // Counts the 1040 groups alone: the first is the twist, the second the view
                // height. The coordinates of the two points in front have other codes and do not
                // disturb the count.
                int n = 0;
                for (std::size_t k = j + 1; k < pairs.size(); ++k)
                    if (pairs[k].first == 1040 && ++n == 2)
                    {
                        viewHeight = std::stod(pairs[k].second);
                        break;
                    }
            }
        }
        // The break above leaves just the innermost loop. This one ends the search, so that handle
        // and height belong to the same viewport.
        if (viewHeight > 0.0) break;
    }
    ASSERT_FALSE(handle.empty());
    ASSERT_GT(viewHeight, 0.0);
    const WzDbObjectPtr pObject = pDb->getObjectId(false, WzDbHandle(std::stoull(handle, nullptr, 16))).openOrThrow();
    const auto pViewport = checkedCast<WzDbViewport>(pObject.get());
    // The tolerance is relative to the height, since its size depends on the drawing.
    EXPECT_NEAR(pViewport->viewHeight(), viewHeight, 1e-9 * viewHeight);
    // A new viewport has this on, so the read of an R12 drawing must have switched it off.
    EXPECT_FALSE(pViewport->isUcsSavedWithViewport());
    // The group left the stored "ACAD" data (callers of xData see one built
    // from the fields).
    const WzResBufPtr acad = viewportImpl(pViewport.get())->getXData(WzString(u"ACAD"), false);
    for (WzResBufPtr p = acad; p; p = p->next())
        EXPECT_FALSE(p->typeCode() == 1000 && p->stringValue() == WzString(u"MVIEW"));
}
} // namespace layout_objects_test

namespace layout_objects_test
{
// Writes the plot settings, layouts and viewports of two example drawings
// as inputs of the layout record fuzz harness into the folder named by
// WZ_SEED_DIR (run on demand with --gtest_also_run_disabled_tests): version
// byte, kind byte, then the record as a file filer writes it.
TEST_F(DwgLoadFixture, DISABLED_WriteLayoutFuzzSeeds)
{
    const char* pDir = std::getenv("WZ_SEED_DIR");
    ASSERT_NE(pDir, nullptr);
    // Runs on over the drawings and objects, so no file overwrites another.
    int n = 0;
    for (const auto& [name, version] : {std::pair<const char*, int>{"example_2000", 23}, {"example_2018", 33},
                                        {"example_r14", 21}})
    {
        WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + name + ".dwg");
        ASSERT_TRUE(pDb);
        for (const WzDbObjectId& id : {pDb->layoutDictionaryId(false), pDb->plotSettingsDictionaryId(false)})
        {
            // Opened without throwing: an example may lack one of the two dictionaries, and the
            // next lines then go on to the other.
            const WzDbObjectPtr pDictObject = id.open(WzDb::kForRead);
            auto* pDict = dynamic_cast<WzDbDictionary*>(pDictObject.get());
            if (!pDict) continue;
            for (WzDbDictionaryIteratorPtr it = pDict->newIterator(); !it->done(); it->next())
            {
                const WzDbObjectPtr pObject = it->objectId().openOrThrow(WzDb::kForRead);
                auto* pLayout = dynamic_cast<WzDbLayout*>(pObject.get());
                // The entry itself comes first, then, for a layout, the viewports that it lists.
                // An entry of the plot settings dictionary stands alone.
                std::vector<WzDbObjectPtr> objects = {pObject};
                if (pLayout)
                    for (const WzDbObjectId& vp : pLayout->viewportIds()) objects.push_back(vp.openOrThrow(WzDb::kForRead));
                for (const WzDbObjectPtr& p : objects)
                {
                    WzUInt8Array bytes;
                    common_data_test::KindDwgFiler w(WzDbFiler::FileFiler, version, pDb.get());
                    w.openWrite(bytes);
                    p->writeDwgFields(&w);
                    w.closeWrite();
                    // The kinds are 2 for a viewport, 1 for a layout and 0 for the rest. The
                    // layout has to be asked for by name before falling to 0, because it holds the
                    // plot settings as its base.
                    const int kind = dynamic_cast<WzDbViewport*>(p.get()) ? 2 : dynamic_cast<WzDbLayout*>(p.get()) ? 1 : 0;
                    // Binary mode matters: in text mode some platforms change the byte 10 on
                    // writing, and the record would be damaged.
                    std::ofstream out(std::string(pDir) + "/" + name + "_" + std::to_string(++n) + ".bin", std::ios::binary);
                    // The version is stored less 19, so 21 becomes 2, 23 becomes 4 and 33 becomes
                    // 14. A reader of the seeds has to add the same 19.
                    out.put(char(version - 19));
                    out.put(char(kind));
                    out.write(reinterpret_cast<const char*>(bytes.asArrayPtr()), std::streamsize(bytes.length()));
                }
            }
        }
    }
}
} // namespace layout_objects_test

namespace layout_objects_test
{
TEST_F(DwgLoadFixture, ModelVersionsFollowTheFileVersion)
{
    // The pairs mark the ends of the ranges: 21 and 22, 23 and 24, 25 and 26, 27 and 28, 30 and 31
    // each stand on the two sides of a step.
    const std::pair<int, std::int32_t> cases[] = {{16, 106}, {21, 106}, {22, 400}, {23, 400}, {24, 20800}, {25, 20800},
                                                  {26, 21200}, {27, 21200}, {28, 21500}, {30, 21500}, {31, 21800},
                                                  {33, 22300}};
    for (const auto& [version, model] : cases)
    {
        // Kind and version are enough for the answer, so the filer has no database. The same
        // version under the copy kind gives 0: no particular model version is asked for in memory.
        common_data_test::KindDwgFiler file(WzDbFiler::FileFiler, version, nullptr);
        EXPECT_EQ(acisVersionForFiler(&file), model) << version;
        common_data_test::KindDwgFiler copy(WzDbFiler::CopyFiler, version, nullptr);
        EXPECT_EQ(acisVersionForFiler(&copy), 0) << version;
    }
    // 32 is refused although 31 and 33 are known, so the rule is not a plain range check, and a
    // version unknown to it throws instead of taking the nearest one.
    for (int bad : {32, 34, 99})
    {
        common_data_test::KindDwgFiler file(WzDbFiler::FileFiler, bad, nullptr);
        EXPECT_EQ(thrownCode([&] { acisVersionForFiler(&file); }), eInvalidInput) << bad;
    }
    // Empty bodies: any in-memory filer; a file filer only when the host allows.
    EXPECT_TRUE(allowsEmptyModelerData(nullptr, WzDbFiler::CopyFiler));
    EXPECT_FALSE(allowsEmptyModelerData(nullptr, WzDbFiler::FileFiler));
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    const WzDbPlotSettingsPtr p = WzDbPlotSettings::createObject();
    // The host's setting is reached through the object's database. A null object has none to ask,
    // which is why the file filer gets false above.
    pDb->addObject(p.get());
    ASSERT_TRUE(pDb->appServices());
    pDb->appServices()->setAllowSavingEmptyAcisObjects(false);
    EXPECT_FALSE(allowsEmptyModelerData(p.get(), WzDbFiler::FileFiler));
    pDb->appServices()->setAllowSavingEmptyAcisObjects(true);
    EXPECT_TRUE(allowsEmptyModelerData(p.get(), WzDbFiler::FileFiler));
    // The setting belongs to the host services and not to this object, so it is put back to false
    // for whatever uses them next.
    pDb->appServices()->setAllowSavingEmptyAcisObjects(false);
}

TEST_F(DwgLoadFixture, ShadePlotRoundTripChainsGiveWhatCanBeRead)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    // The id item is linked into the first chain below and used in that one alone.
    WzResBufPtr id = WzResBuf::newBuffer(330);
    id->setObjectId(pDb->layerTableId());
    struct Case
    {
        const char* what;
        WzResBufPtr chain;
        std::int16_t mode, level, dpi;
        bool object;
    };
    // Reading goes by position and stops at the first item that does not fit, and what was not
    // reached keeps its default: mode 0, level 2, 300 dpi. Example: "level of another kind" has
    // read mode 2 when it meets a 40 in place of a 70, so the level stays 2 and the dpi 300. The
    // level 0 in "no id" is a value read, not a default.
    const Case cases[] = {
        {"whole", chainOfItems({str(102, u"SHADEPLOTID"), id, str(102, u"SHADEPLOT"), i16(70, 3),
                                str(102, u"SHADEPLOTRESLEVEL"), i16(70, 4), str(102, u"SHADEPLOTCUSTOMDPI"), i16(70, 600)}),
         3, 4, 600, true},
        {"no id", chainOfItems({str(102, u"SHADEPLOT"), i16(70, 1), str(102, u"SHADEPLOTRESLEVEL"), i16(70, 0)}), 1, 0, 300,
         false},
        {"level of another kind", chainOfItems({str(102, u"SHADEPLOT"), i16(70, 2), str(102, u"X"), dbl(40, 1.0)}), 2, 2, 300,
         false},
        {"cut after the marker", chainOfItems({str(102, u"SHADEPLOT")}), 0, 2, 300, false},
        {"no marker", chainOfItems({i16(70, 5)}), 0, 2, 300, false},
    };
    for (const Case& c : cases)
    {
        const WzDbPlotSettingsPtr p = WzDbPlotSettings::createObject();
        pDb->addObject(p.get());
        auto* s = static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(p.get()));
        s->takeShadePlotData(c.chain);
        EXPECT_EQ(s->m_shadePlotMode, c.mode) << c.what;
        EXPECT_EQ(s->m_shadePlotResLevel, c.level) << c.what;
        EXPECT_EQ(s->m_shadePlotCustomDpi, c.dpi) << c.what;
        EXPECT_EQ(!s->m_shadePlotId.isNull(), c.object) << c.what;
    }
}

TEST_F(DwgLoadFixture, LayoutAuditFindsAForeignOverallViewportAndAWrongModelFlag)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    const LayoutWithViewports l(pDb.get(), {1, 2});
    const LayoutWithViewports other(pDb.get(), {1});
    // The list has to be built first, or there would be no entry 0 to replace.
    l.layout()->rebuildViewportLists();
    // The first id of list A stands in another block; the model flag is set.
    layoutImpl(l.layout())->m_listA[0] = other.ids()[0];
    l.layout()->setModelType(true);
    // The pass without fixing comes first and must change nothing, so that the second pass finds
    // the same two errors and mends both.
    for (bool fix : {false, true})
    {
        WzDbAuditInfo audit;
        audit.setFixErrors(fix);
        WzDbObjectImpl::getImpl(l.layout())->audit(l.layout(), &audit);
        EXPECT_EQ(audit.errorCount(), 2) << fix;
        EXPECT_EQ(audit.fixCount(), fix ? 2 : 0);
    }
    // Fixed: the flag follows the block, and the lists are rebuilt.
    EXPECT_FALSE(l.layout()->isModelType());
    EXPECT_EQ(l.layout()->overallViewportId(), l.ids()[0]);
    // A third audit with a fresh counter shows that the repair holds and does not itself cause a
    // new error.
    WzDbAuditInfo again;
    again.setFixErrors(true);
    WzDbObjectImpl::getImpl(l.layout())->audit(l.layout(), &again);
    EXPECT_EQ(again.errorCount(), 0);
}
} // namespace layout_objects_test

namespace layout_objects_test
{
TEST_F(DwgLoadFixture, ViewportsRememberAnAnnotationScaleOfTheScaleList)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2018.dwg");
    ASSERT_TRUE(pDb);
    WzDbAnnotationScaleCollection* pCollection = annotationScaleCollection(pDb.get());
    ASSERT_TRUE(pCollection);
    const LayoutWithViewports l(pDb.get(), {1, 2});
    const WzDbViewportPtr p = l.open(1, WzDb::kForWrite);
    // Nothing remembered: no scale; the xrecord resolver falls back to the
    // unit scale.
    EXPECT_FALSE(p->annotationScale());
    // The public getter above and this resolver differ when nothing is stored: the first gives
    // null, the second a usable scale named 1:1. Code that has to tell "not set" apart must use
    // the getter.
    const WzDbAnnotationScalePtr pUnit = annotationScaleFromXrecord(p.get(), WzString(u"ASDK_XREC_ANNOTATION_SCALE_INFO"));
    ASSERT_TRUE(pUnit);
    EXPECT_EQ(wztest::narrow(pUnit->name()), "1:1");

    const WzDbObjectContextPtr pHalf = pCollection->getContext(WzString(u"1:2"));
    ASSERT_TRUE(pHalf);
    EXPECT_EQ(p->setAnnotationScale(checkedCast<WzDbAnnotationScale>(pHalf.get()).get()), eOk);
    ASSERT_TRUE(p->annotationScale());
    EXPECT_EQ(wztest::narrow(p->annotationScale()->scaleName()), "1:2");
    // The scale set through the viewport is found again under the same xrecord name, so both ways
    // read the same stored choice.
    EXPECT_EQ(wztest::narrow(annotationScaleFromXrecord(p.get(), WzString(u"ASDK_XREC_ANNOTATION_SCALE_INFO"))->name()),
              "1:2");
    // A scale whose name the list does not hold (case counts) is refused.
    const WzDbAnnotationScalePtr pOther = WzDbAnnotationScale::createObject();
    WzDbAnnotationScaleData data = pOther->data();
    // Differs from a listed name by one blank at the end, which shows that the names are compared
    // whole. The refused call leaves the 1:2 set before in place.
    data.m_name = WzString(u"1:2 ");
    pOther->setData(data);
    EXPECT_EQ(p->setAnnotationScale(pOther.get()), eInvalidInput);
    EXPECT_EQ(wztest::narrow(p->annotationScale()->scaleName()), "1:2");
}

TEST_F(DwgLoadFixture, ViewInfoXrecordsTieAViewToAnotherObject)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    const WzDbPlotSettingsPtr pView = WzDbPlotSettings::createObject();
    pDb->addObject(pView.get());
    // With false the xrecord is looked up and not made, so a plain query does not change the
    // object. The link is null for an object without the xrecord, not an error.
    EXPECT_FALSE(viewInfoXrecord(pView.get(), false));
    EXPECT_TRUE(viewInfoLinkedId(pView.get()).isNull());
    const WzDbXrecordPtr pXrec = viewInfoXrecord(pView.get(), true);
    ASSERT_TRUE(pXrec);
    // The new record holds four flags and no 330, so it exists but ties the view to nothing yet.
    EXPECT_EQ(codesOf(pXrec->dataChain()), (std::vector<int>{290, 292, 293, 294}));
    EXPECT_TRUE(viewInfoLinkedId(pView.get()).isNull());
    WzResBufPtr link = WzResBuf::newBuffer(330);
    link->setObjectId(pDb->layoutDictionaryId(false));
    // A 330 after the 293 item is no tie; one before it is.
    pXrec->setDataChain(chainOfItems({WzResBuf::newBoolBuffer(290, false), WzResBuf::newBoolBuffer(293, false), link}).get());
    EXPECT_TRUE(viewInfoLinkedId(pView.get()).isNull());
    // A second item is needed because the first one already carries the links of the chain before;
    // using it again would relink that chain.
    WzResBufPtr first = WzResBuf::newBuffer(330);
    first->setObjectId(pDb->layoutDictionaryId(false));
    pXrec->setDataChain(chainOfItems({WzResBuf::newBoolBuffer(290, false), first, WzResBuf::newBoolBuffer(293, false)}).get());
    EXPECT_EQ(viewInfoLinkedId(pView.get()), pDb->layoutDictionaryId(false));
}
} // namespace layout_objects_test

namespace layout_objects_test
{
TEST_F(DwgLoadFixture, WireframePlotsFollowTheRenderModeWithoutAShadePlotObject)
{
    WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    const WzDbViewportPtr p = WzDbViewport::createObject();
    pDb->addObject(p.get());
    // Runs over the whole range that setRenderMode() takes. Modes 0 and 1 plot as wireframe, 2 to
    // 6 as shaded, and the two questions must give opposite answers for each mode.
    for (std::uint8_t mode = 0; mode <= 6; ++mode)
    {
        p->setRenderMode(mode);
        EXPECT_EQ(p->isWireframePlot(), mode <= 1) << int(mode);
        EXPECT_EQ(p->isShadedPlot(), mode > 1) << int(mode);
    }
    // An object that is no render settings (here a table) plots as wireframe.
    p->setShadePlotWithId(5, pDb->layerTableId());
    EXPECT_TRUE(p->isWireframePlot());
}
} // namespace layout_objects_test
