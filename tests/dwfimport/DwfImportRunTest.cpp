// The import run: kinds of input by their header, sheet selection, names and
// layouts of sheets, the paper's colour, the palette and the honest results
// of bad input. Packages come from the in-memory reader of the test support.

#include <gtest/gtest.h>

#include "database/layouts/WzDbLayout.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "dwfimport/DwfImportResult.h"
#include "dwfimport/toolkit/DwfKitError.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/values/WzResBuf.h"
#include "tests/dwfimport/DwfImportFixture.h"

namespace {

using DwfKit::DwfKitError;
using DwfKit::DwfKitPaper;
using DwfKit::DwfKitSection;
using DwfKit::DwfOpcode;
using dwftest::DwfPackageBuilder;
using dwftest::DwfSheetBuilder;
using dwftest::DwfTestReader;
using dwftest::W2dEventsBuilder;
using HV_DWF_IMPORT::DwfImporter;

// Twelve bytes of DWF header followed by the start of a ZIP entry. This is enough for the import
// to choose the package reader; what the package holds comes from DwfTestReader, not from these
// bytes.
const std::string kPackageHeader = "(DWF V06.00)PK\x03\x04";

std::u16string runText(const WzString& s) { return std::u16string(s.chars(), std::size_t(s.getLength())); }

// A sheet with one polyline in its 2D graphics.
DwfSheetBuilder drawnSheet(const std::u16string& id)
{
    DwfSheetBuilder sheet(id);
    sheet.resource(DwfKit::kRoleGraphics2d, W2dEventsBuilder().polyline({{0, 0}, {1000, 500}}).build());
    return sheet;
}

using DwfImportRunTest = DwfImportTest;

TEST_F(DwfImportRunTest, NoDatabaseIsCodeFourAndNothingIsRead)
{
    // Present to count what is opened. The importer has a stream with a good header, so a total of
    // zero shows that the missing database stops the run before the input is opened.
    DwfTestReader reader;
    const WzSmartPtr<DwfImporter> importer = DwfImporter::createObject();
    importer->properties()->putAt(WzString(u"Stream"), dwftest::dwfMemoryStream(kPackageHeader).get());
    EXPECT_EQ(importer->import(), HV_DWF_IMPORT::importNoDatabase);
    EXPECT_EQ(reader.packageOpens + reader.streamOpens, 0);
    EXPECT_EQ(runText(importer->resultMessage()), u"the DWF import was given no database");
}

TEST_F(DwfImportRunTest, KindsOfInputWithoutAReaderFailWithTheirReason)
{
    // No DwfTestReader is made in this test, so there is nothing to read a package or stream with.
    // The code then tells how far a file got: a known kind passes the header check and fails with
    // this message, while an unknown or too old kind is refused earlier as a bad file.
    const std::u16string kMissing = DwfKit::kDwfKitMissingMessage;
    struct Case
    {
        std::string bytes;
        std::int32_t code;
        std::u16string message;
    };
    // The "PK" row states its length because a plain literal would end at the first zero byte,
    // after five bytes. "(DWF V06.0" has ten bytes, short of the twelve the check needs, and is
    // refused like the empty input.
    const Case cases[] = {
        {"(DWF V06.00)PK", HV_DWF_IMPORT::importFailed, kMissing},
        {"(DWF V00.55)(W2D V00.55)", HV_DWF_IMPORT::importFailed, kMissing},
        {"(W2D V06.00)", HV_DWF_IMPORT::importFailed, kMissing},
        {std::string("PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00", 12), HV_DWF_IMPORT::importFailed, kMissing},
        {"(W2D V05.00)", HV_DWF_IMPORT::importBadFile,
         u"the file is a W2D stream of version 5.00, older than the 6.00 this import reads"},
        {"AC1015 not a DWF at all", HV_DWF_IMPORT::importBadFile,
         u"the file is no DWF, DWFx or W2D file (its first twelve bytes are of no known kind)"},
        {"(DWF V06.0", HV_DWF_IMPORT::importBadFile,
         u"the file is no DWF, DWFx or W2D file (its first twelve bytes are of no known kind)"},
        {"", HV_DWF_IMPORT::importBadFile,
         u"the file is no DWF, DWFx or W2D file (its first twelve bytes are of no known kind)"},
    };
    for (const Case& k : cases)
    {
        // A new drawing per case, so that a layout left by one kind of input can't be taken for
        // the result of another.
        const WzDbDatabasePtr db = newDatabase();
        const WzSmartPtr<DwfImporter> importer = newImporter(db.get(), k.bytes);
        EXPECT_EQ(importer->import(), k.code) << k.bytes;
        EXPECT_EQ(runText(importer->resultMessage()), k.message) << k.bytes;
        // The header is read where the stream stood and the stream put back.
        EXPECT_EQ(importer->props().stream->position(), 0u) << k.bytes;
        // A refused file leaves the drawing with the three layouts it began with.
        EXPECT_EQ(layoutNames(db.get()), (std::vector<std::u16string>{u"Layout1", u"Layout2", u"Model"})) << k.bytes;
    }
}

TEST_F(DwfImportRunTest, TheHeaderIsReadFromTheStreamsPosition)
{
    DwfTestReader reader;
    reader.setPackage(DwfPackageBuilder().sheet(drawnSheet(u"a").layoutName(u"Plan")));
    const WzDbDatabasePtr db = newDatabase();
    const WzSmartPtr<DwfImporter> importer = newImporter(db.get(), "junk" + kPackageHeader);
    // Skips the four bytes of "junk". Read from the start of the stream, the first twelve bytes
    // would be "junk(DWF V06", which is no known kind.
    importer->props().stream->seek(4, 0);
    EXPECT_EQ(importer->import(), HV_DWF_IMPORT::importOk);
    EXPECT_EQ(reader.packageOpens, 1);
}

TEST_F(DwfImportRunTest, PackageOpenFailuresGiveTheirCodes)
{
    struct Case
    {
        DwfKitError error;
        std::int32_t code;
    };
    // A read error blames the file, a password error has a code of its own, and other errors of
    // the reader become the general failure.
    const Case cases[] = {
        {DwfKitError(DwfKitError::kReadError, u"read error"), HV_DWF_IMPORT::importBadFile},
        {DwfKitError(DwfKitError::kBadPassword, u"password"), HV_DWF_IMPORT::importBadPassword},
        {DwfKitError(DwfKitError::kOther, u"other"), HV_DWF_IMPORT::importFailed},
    };
    for (const Case& k : cases)
    {
        // Made anew in each round, so the error set for one case doesn't reach the next.
        DwfTestReader reader;
        reader.setError(k.error);
        const WzDbDatabasePtr db = newDatabase();
        const WzSmartPtr<DwfImporter> importer = newImporter(db.get(), kPackageHeader);
        EXPECT_EQ(importer->import(), k.code);
        // The reader's own text reaches the caller unchanged.
        EXPECT_EQ(importer->resultMessage(), WzString(k.error.message().c_str()));
    }
    // The password reaches the reader.
    DwfTestReader reader;
    reader.setPassword(u"secret");
    reader.setPackage(DwfPackageBuilder().sheet(drawnSheet(u"a")));
    const WzDbDatabasePtr db = newDatabase();
    const WzSmartPtr<DwfImporter> importer = newImporter(db.get(), kPackageHeader);
    // No password has been set yet. The same importer is then given one and run again, so this
    // also shows that a failed run doesn't spoil the next.
    EXPECT_EQ(importer->import(), HV_DWF_IMPORT::importBadPassword);
    putVariant(*importer, u"Password", stringVariant(u"secret"));
    // The header is read from wherever the stream stands, so a second run needs it back at the
    // start.
    importer->props().stream->seek(0, 0);
    EXPECT_EQ(importer->import(), HV_DWF_IMPORT::importOk);
    // The message of the failed run must not outlive a run that succeeds.
    EXPECT_TRUE(importer->resultMessage().isEmpty());
}

TEST_F(DwfImportRunTest, SheetSelectionByLayoutNumber)
{
    struct Case
    {
        std::int32_t layoutNumber;
        std::int32_t code;
        std::vector<std::u16string> layouts;
    };
    // -1 stands for all sheets; other numbers count the 2D sheets from zero. The package holds a
    // model, A, B, a section of another type, and C, so 1 gives B although B is the third section.
    // With three sheets the last valid number is 2, and -2 is not taken as another way to say all.
    const Case cases[] = {
        {-1, HV_DWF_IMPORT::importOk, {u"A", u"B", u"C", u"Layout1", u"Layout2", u"Model"}},
        {1, HV_DWF_IMPORT::importOk, {u"B", u"Layout1", u"Layout2", u"Model"}},
        {0, HV_DWF_IMPORT::importOk, {u"A", u"Layout1", u"Layout2", u"Model"}},
        // A number that selects no sheet is a failure, not an empty success.
        {3, HV_DWF_IMPORT::importFailed, {u"Layout1", u"Layout2", u"Model"}},
        {4, HV_DWF_IMPORT::importFailed, {u"Layout1", u"Layout2", u"Model"}},
        {-2, HV_DWF_IMPORT::importFailed, {u"Layout1", u"Layout2", u"Model"}},
    };
    for (const Case& k : cases)
    {
        DwfTestReader reader;
        // A 3D model ahead of the sheets counts as no sheet position.
        reader.setPackage(DwfPackageBuilder()
                              .sheet(DwfSheetBuilder(u"m").type(DwfKitSection::kEModel))
                              .sheet(drawnSheet(u"a").layoutName(u"A"))
                              .sheet(drawnSheet(u"b").layoutName(u"B"))
                              .sheet(DwfSheetBuilder(u"x").type(DwfKitSection::kOther))
                              .sheet(drawnSheet(u"c").layoutName(u"C")));
        const WzDbDatabasePtr db = newDatabase();
        const WzSmartPtr<DwfImporter> importer = newImporter(db.get(), kPackageHeader);
        putVariant(*importer, u"LayoutNumber", int32Variant(k.layoutNumber));
        // The model section stays in the package but is not imported, so just its effect on the
        // numbering is tested.
        putVariant(*importer, u"ImportW3d", boolVariant(false));
        EXPECT_EQ(importer->import(), k.code) << k.layoutNumber;
        // When no sheet is selected the drawing keeps its own three layouts; nothing is created
        // ahead of the failure.
        EXPECT_EQ(layoutNames(db.get()), k.layouts) << k.layoutNumber;
        // Passing over the model, the section of another type and the sheets not chosen is no
        // cause for a warning.
        EXPECT_EQ(importer->warningCount, 0u) << k.layoutNumber;
    }
}

TEST_F(DwfImportRunTest, SheetNamesAndTheirLayouts)
{
    DwfTestReader reader;
    // The second "Plan" meets a name this import has already used and becomes "ePlot_" and its id,
    // "ePlot_s2". "Layout1" was in the drawing before but has not been used by a sheet, so the
    // last sheet fills it and gets no new name.
    reader.setPackage(DwfPackageBuilder()
                          .sheet(drawnSheet(u"s1").layoutName(u"Plan"))
                          .sheet(drawnSheet(u"s2").layoutName(u"Plan"))
                          // The title when the name is empty; the second category.
                          .sheet(drawnSheet(u"s3").title(u"Section").property(u"Layout Name", u"", u"AutoCAD Drawing"))
                          // No name at all: "Layout" and the first free number (a new
                          // drawing has "Layout1" and "Layout2").
                          .sheet(drawnSheet(u"s4"))
                          .sheet(drawnSheet(u"s5"))
                          // The name of a layout the drawing has: that layout is filled.
                          .sheet(drawnSheet(u"s6").layoutName(u"Layout1")));
    const WzDbDatabasePtr db = newDatabase();
    const WzSmartPtr<DwfImporter> importer = newImporter(db.get(), kPackageHeader);
    ASSERT_EQ(importer->import(), HV_DWF_IMPORT::importOk) << runText(importer->resultMessage()).size();
    std::vector<std::u16string> used;
    for (const WzString& n : importer->layoutNames) used.push_back(runText(n));
    // These are in sheet order. The unnamed s4 and s5 get 3 and 4, the first numbers free beside
    // the drawing's Layout1 and Layout2.
    EXPECT_EQ(used, (std::vector<std::u16string>{u"Plan", u"ePlot_s2", u"Section", u"Layout3", u"Layout4", u"Layout1"}));
    // Eight layouts for six sheets: five are new, Layout1 is shared with the drawing, and Layout2
    // and Model were there before. The dictionary lists names without regard to case, which puts
    // "ePlot_s2" ahead of "Layout1".
    EXPECT_EQ(layoutNames(db.get()), (std::vector<std::u16string>{u"ePlot_s2", u"Layout1", u"Layout2", u"Layout3",
                                                                  u"Layout4", u"Model", u"Plan", u"Section"}));
    // The last sheet's layout is current; its block was let go with the sheet.
    EXPECT_EQ(db->currentLayoutId(), db->layoutIdByName(WzString(u"Layout1")));
    EXPECT_TRUE(importer->entityContext.currentBlock.isNull());

    // Another import numbers its layouts from its own first free number.
    const WzDbDatabasePtr db2 = newDatabase();
    reader.setPackage(DwfPackageBuilder().sheet(drawnSheet(u"t1")).sheet(drawnSheet(u"t2")));
    const WzSmartPtr<DwfImporter> second = newImporter(db2.get(), kPackageHeader);
    ASSERT_EQ(second->import(), HV_DWF_IMPORT::importOk);
    // The first import ended at Layout4. Had the counter been shared, these sheets would have
    // become Layout5 and Layout6.
    EXPECT_EQ(layoutNames(db2.get()),
              (std::vector<std::u16string>{u"Layout1", u"Layout2", u"Layout3", u"Layout4", u"Model"}));
}

TEST_F(DwfImportRunTest, SheetNamedModelFillsModelSpace)
{
    DwfTestReader reader;
    // "Model" is a layout every new drawing here has, so the sheet fills it as it would any
    // existing layout, and the list of names doesn't grow.
    reader.setPackage(DwfPackageBuilder().sheet(drawnSheet(u"m").layoutName(u"Model")));
    const WzDbDatabasePtr db = newDatabase();
    const WzSmartPtr<DwfImporter> importer = newImporter(db.get(), kPackageHeader);
    ASSERT_EQ(importer->import(), HV_DWF_IMPORT::importOk);
    EXPECT_EQ(layoutNames(db.get()), (std::vector<std::u16string>{u"Layout1", u"Layout2", u"Model"}));
    // The sheet's layout becomes current for model space just as for a paper layout.
    EXPECT_EQ(db->currentLayoutId(), db->layoutIdByName(WzString(u"Model")));
}

TEST_F(DwfImportRunTest, SheetNamesTheDrawingWouldMergeOrRefuseGetOtherNames)
{
    struct Case
    {
        const char* what;
        std::u16string id;
        std::u16string name;
        std::vector<std::u16string> used;
        std::uint32_t warnings;
    };
    // "PLAN" equals "Plan" without case, so the sheet falls back on its id: "ePlot_2". With the id
    // "a:b" that fallback would hold a colon, so the next free number is used, giving "Layout3".
    // Neither case warns, because the clash is settled with another name; a warning is counted
    // when the sheet's own name is one the drawing refuses.
    const Case cases[] = {
        // Layout names are told apart without case: a layout of its own.
        {"the first name in capitals", u"2", u"PLAN", {u"Plan", u"ePlot_2"}, 0},
        {"a used name whose unique name is refused", u"a:b", u"plan", {u"Plan", u"Layout3"}, 0},
        // Characters a layout name may not hold, or too many of them.
        {"a colon", u"2", u"A1: Ground floor", {u"Plan", u"Layout3"}, 1},
        {"an asterisk", u"2", u"*Paper_Space", {u"Plan", u"Layout3"}, 1},
        {"70000 characters", u"2", std::u16string(70000, u'n'), {u"Plan", u"Layout3"}, 1},
    };
    for (const Case& k : cases)
    {
        DwfTestReader reader;
        reader.setPackage(
            DwfPackageBuilder().sheet(drawnSheet(u"1").layoutName(u"Plan")).sheet(drawnSheet(k.id).layoutName(k.name)));
        const WzDbDatabasePtr db = newDatabase();
        const WzSmartPtr<DwfImporter> importer = newImporter(db.get(), kPackageHeader);
        ASSERT_EQ(importer->import(), HV_DWF_IMPORT::importOk) << k.what;
        std::vector<std::u16string> used;
        // The importer records the names it really used, not those the sheets asked for.
        for (const WzString& n : importer->layoutNames) used.push_back(runText(n));
        EXPECT_EQ(used, k.used) << k.what;
        // Each sheet has a layout of its own beside the drawing's three.
        EXPECT_EQ(layoutNames(db.get()).size(), 5u) << k.what;
        EXPECT_EQ(importer->warningCount, k.warnings) << k.what;
    }
}

TEST_F(DwfImportRunTest, BackgroundIsThePaperColourWithRedAndBlueSwapped)
{
    struct Case
    {
        std::optional<DwfKitPaper> paper;
        std::int32_t background;
    };
    // The paper holds red in the high byte and the property holds it in the low one: 0x123456 has
    // the bytes 12, 34, 56 and becomes 0x563412. Green stays in the middle. A sheet without paper
    // gives white.
    const Case cases[] = {
        {std::nullopt, 0xFFFFFF},
        {DwfKitPaper{420.0, 297.0, DwfKitPaper::kMillimeters, 0x123456}, 0x563412},
        {DwfKitPaper{17.0, 11.0, DwfKitPaper::kInches, 0x0000FF}, 0xFF0000},
    };
    for (const Case& k : cases)
    {
        DwfSheetBuilder sheet = drawnSheet(u"a");
        // Left out for the first case, so that the sheet really has no paper, not one with default
        // values.
        if (k.paper) sheet.paper(k.paper->width, k.paper->height, k.paper->units, k.paper->color);
        DwfTestReader reader;
        reader.setPackage(DwfPackageBuilder().sheet(sheet));
        const WzDbDatabasePtr db = newDatabase();
        const WzSmartPtr<DwfImporter> importer = newImporter(db.get(), kPackageHeader);
        ASSERT_EQ(importer->import(), HV_DWF_IMPORT::importOk);
        EXPECT_EQ(getVariant(*importer, u"Background")->asInt32(), k.background);
        // The sheet's paper (US Letter in millimetres without one) was fixed
        // for its drawing pass.
        EXPECT_EQ(importer->paperMapping.paperWidth, k.paper ? k.paper->width : 215.89999389648);
    }
}

TEST_F(DwfImportRunTest, PaletteMapsColoursToTheirHighestIndex)
{
    DwfTestReader reader;
    reader.setPackage(DwfPackageBuilder().sheet(drawnSheet(u"a")));
    WzArray<std::int32_t> colors;
    // Entry i gets the colour 0x010000 * i, so the entries differ from each other and entry 3 can
    // be looked up as 0x030000. None of them is white until 7 and 250 are set below.
    for (int i = 0; i < 256; ++i) colors.append(0x010000 * i);
    colors[7] = 0xFFFFFF;
    colors[250] = 0xFFFFFF;
    colors[0] = 0xABCDEF;  // entry 0 is not used
    WzVariant palette;
    palette.setArray(colors);
    const WzDbDatabasePtr db = newDatabase();
    const WzSmartPtr<DwfImporter> importer = newImporter(db.get(), kPackageHeader);
    putVariant(*importer, u"DwgPalette", palette);
    ASSERT_EQ(importer->import(), HV_DWF_IMPORT::importOk);
    const auto& map = importer->entityContext.paletteMap;
    // Stops the test if the colour is missing, since at() would otherwise throw.
    ASSERT_TRUE(map.count(0xFFFFFF));
    // White stands at 7 and at 250, and the higher index wins.
    EXPECT_EQ(map.at(0xFFFFFF), 250);
    EXPECT_EQ(map.at(0x010000 * 3), 3);
    EXPECT_FALSE(map.count(0xABCDEF));
}

TEST_F(DwfImportRunTest, BadSectionsAndResources)
{
    struct Case
    {
        const char* what;
        DwfPackageBuilder package;
        std::string header;
        std::int32_t code;
    };
    // The unreadable stream has its own code whether it is the sheet's main graphics or an overlay
    // met after good graphics. A package without manifest sections is a bad file, while one that
    // has them but lists no sheet succeeds with nothing to import. The last row starts with the
    // ZIP signature and no DWF header, which is how DWFx is known.
    const Case cases[] = {
        {"unreadable W2D kind in the first pass",
         DwfPackageBuilder().sheet(DwfSheetBuilder(u"a").resource(
             DwfKit::kRoleGraphics2d, W2dEventsBuilder().build(), DwfKit::kMimeW2dUnreadable)),
         kPackageHeader, HV_DWF_IMPORT::importUnreadableStream},
        {"unreadable W2D kind in an overlay",
         DwfPackageBuilder().sheet(drawnSheet(u"a").resource(DwfKit::kRoleVectorOverlay, W2dEventsBuilder().build(),
                                                            DwfKit::kMimeW2dUnreadable)),
         kPackageHeader, HV_DWF_IMPORT::importUnreadableStream},
        {"a plot section that is no plot section object",
         DwfPackageBuilder().sheet(drawnSheet(u"a").notAPlotSectionObject()), kPackageHeader,
         HV_DWF_IMPORT::importFailed},
        {"a damaged descriptor is read past", DwfPackageBuilder().sheet(drawnSheet(u"a").damagedDescriptor()),
         kPackageHeader, HV_DWF_IMPORT::importOk},
        {"no manifest sections", DwfPackageBuilder().withoutManifestSections(), kPackageHeader,
         HV_DWF_IMPORT::importBadFile},
        {"a package of no sheets", DwfPackageBuilder(), kPackageHeader, HV_DWF_IMPORT::importOk},
        {"DWFx pages are read", DwfPackageBuilder().sheet(drawnSheet(u"a")), std::string("PK\x03\x04....xxxx", 12),
         HV_DWF_IMPORT::importOk},
    };
    for (const Case& k : cases)
    {
        DwfTestReader reader;
        reader.setPackage(k.package);
        const WzDbDatabasePtr db = newDatabase();
        const WzSmartPtr<DwfImporter> importer = newImporter(db.get(), k.header);
        EXPECT_EQ(importer->import(), k.code) << k.what;
        // Whatever ended the sheet, its block is not left open.
        EXPECT_TRUE(importer->entityContext.currentBlock.isNull()) << k.what;
        // Each failure must come with a reason for the user, whatever its code.
        if (k.code != HV_DWF_IMPORT::importOk)
        {
            EXPECT_FALSE(importer->resultMessage().isEmpty()) << k.what;
        }
    }
}

TEST_F(DwfImportRunTest, BareStreamIsReadTwiceIntoModelSpaceOnTheGivenPaper)
{
    // A bare W2D stream, and the same kind of stream behind a DWF header of its own. Both must go
    // to the stream reader and not to the package reader.
    const std::string headers[] = {"(W2D V06.00)", "(DWF V00.55)(W2D V00.55)"};
    for (const std::string& header : headers)
    {
        DwfTestReader reader;
        reader.setW2dStream(W2dEventsBuilder().polyline({{0, 0}, {100, 100}}).build());
        const WzDbDatabasePtr db = newDatabase();
        const WzSmartPtr<DwfImporter> importer = newImporter(db.get(), header);
        // A bare stream describes no sheet, so its paper size comes from these properties.
        putVariant(*importer, u"PaperWidth", doubleVariant(420.0));
        putVariant(*importer, u"PaperHeight", doubleVariant(297.0));
        putVariant(*importer, u"PreserveColorIndices", boolVariant(false));
        EXPECT_EQ(importer->import(), HV_DWF_IMPORT::importOk) << header;
        // Image frames are not shown; the colour setting is the importer's now.
        EXPECT_EQ(getSysVarByName(db.get(), WzString(u"IMAGEFRAME"))->int16Value(), 0) << header;
        EXPECT_FALSE(importer->entityContext.preserveColorIndices) << header;
        // The stream is opened once although it is gone through twice, first for the extents and
        // then for the drawing.
        EXPECT_EQ(reader.streamOpens, 1) << header;
        EXPECT_EQ(reader.packageOpens, 0) << header;
        EXPECT_EQ(db->currentLayoutId(), db->layoutIdByName(WzString(u"Model"))) << header;
        EXPECT_EQ(importer->paperMapping.paperWidth, 420.0) << header;
        EXPECT_EQ(importer->paperMapping.paperHeight, 297.0) << header;
        // A bare stream is drawn into the current layout and makes none of its own.
        EXPECT_EQ(layoutNames(db.get()), (std::vector<std::u16string>{u"Layout1", u"Layout2", u"Model"})) << header;
        // Reset after the stream.
        EXPECT_TRUE(importer->extentsPass) << header;
        EXPECT_TRUE(importer->entityContext.currentBlock.isNull()) << header;
    }
}

TEST_F(DwfImportRunTest, DrawingPassesFillTheMeterOnceOverTheSheets)
{
    struct Case
    {
        const char* what;
        std::string header;
        int sheets;
    };
    const Case cases[] = {
        {"bare stream", "(W2D V06.00)", 0},
        {"one sheet", kPackageHeader, 1},
        {"two sheets", kPackageHeader, 2},
        {"three sheets", kPackageHeader, 3},
    };
    for (const Case& k : cases)
    {
        DwfTestReader reader;
        W2dEventsBuilder events;
        // Seven events don't divide a stream's share of the steps evenly (100 / 7 leaves a
        // remainder), so the total comes out right only if the rounding is made up by the end of
        // the stream.
        for (int i = 0; i < 7; ++i) events.polyline({{0, 0}, {i, 2 * i}});
        reader.setW2dStream(events.build());
        DwfPackageBuilder package;
        // The ids are "a", "b", "c". For the bare stream the package stays empty, and its header
        // keeps it from being opened.
        for (int i = 0; i < k.sheets; ++i)
            package.sheet(DwfSheetBuilder(std::u16string(1, char16_t(u'a' + i)))
                              .resource(DwfKit::kRoleGraphics2d, events.build()));
        reader.setPackage(package);
        const WzDbDatabasePtr db = newDatabase();
        const WzSmartPtr<DwfImporter> importer = newImporter(db.get(), k.header);
        // Read for the failure text alone; the expected count is absolute, not added to this one.
        const int before = m_services.meterCount();
        EXPECT_EQ(importer->import(), HV_DWF_IMPORT::importOk) << k.what;
        // The meter restarts for the run; each sheet's stream takes its share
        // of the 100 steps (three sheets: 33 each).
        const int expected = k.sheets == 0 ? 100 : k.sheets * (100 / k.sheets);
        EXPECT_EQ(m_services.meterCount(), expected) << k.what << " before " << before;
    }
}

TEST_F(DwfImportRunTest, BareStreamGoesToPaperSpaceWhenModelSpaceIsNotActive)
{
    DwfTestReader reader;
    reader.setW2dStream(W2dEventsBuilder().polyline({{0, 0}, {100, 100}}).build());
    const WzDbDatabasePtr db = newDatabase();
    // Leaves model space, so that a paper layout is current when the import starts.
    ASSERT_EQ(db->setTILEMODE(false), eOk);
    const WzDbObjectId paperLayout = db->currentLayoutId();
    // Checks the premise: if Model were still current, the final comparison would hold without
    // proving anything.
    ASSERT_NE(paperLayout, db->layoutIdByName(WzString(u"Model")));
    const WzSmartPtr<DwfImporter> importer = newImporter(db.get(), "(W2D V06.00)");
    EXPECT_EQ(importer->import(), HV_DWF_IMPORT::importOk);
    // The stream goes to the layout that was current; the import doesn't switch the drawing back
    // to Model.
    EXPECT_EQ(db->currentLayoutId(), paperLayout);
}

TEST_F(DwfImportRunTest, APathThatDoesNotOpenRaisesTheFileError)
{
    DwfTestReader reader;
    const WzDbDatabasePtr db = newDatabase();
    const WzSmartPtr<DwfImporter> importer = DwfImporter::createObject();
    importer->properties()->putAt(WzString(u"Database"), db.get());
    putVariant(*importer, u"DwfPath", stringVariant(u"/no/such/folder/plan.dwf"));
    // A file that can't be opened is an exception, unlike bad contents, which come back as a
    // result code. A caller that sets "DwfPath" must be ready for both.
    EXPECT_THROW(importer->import(), WzError);
    EXPECT_EQ(reader.packageOpens + reader.streamOpens, 0);
}

TEST_F(DwfImportRunTest, DamagedStreamsKeepWhatTheyGaveAndWarnOnce)
{
    struct Case
    {
        const char* what;
        std::shared_ptr<const DwfKit::DwfKitEventStream> events;
        std::uint32_t warnings;
    };
    W2dEventsBuilder deep;
    // A thousand object nodes, each one level deeper than the last, which takes the stream past
    // the nesting cap.
    for (std::uint32_t depth = 0; depth < 1000; ++depth) deep.event(DwfOpcode::kObjectNode, {}, depth);
    // The damage costs one warning and the import still succeeds. An empty stream is whole, so it
    // gives none.
    const Case cases[] = {
        {"whole", W2dEventsBuilder().polyline({{0, 0}, {5, 5}}).build(), 0},
        {"ends inside an event", W2dEventsBuilder().polyline({{0, 0}, {5, 5}}).cutInsideNextEvent().build(), 1},
        {"nested past the cap", deep.build(), 1},
        {"empty", W2dEventsBuilder().build(), 0},
    };
    for (const Case& k : cases)
    {
        DwfTestReader reader;
        reader.setW2dStream(k.events);
        const WzDbDatabasePtr db = newDatabase();
        const WzSmartPtr<DwfImporter> importer = newImporter(db.get(), "(W2D V06.00)");
        EXPECT_EQ(importer->import(), HV_DWF_IMPORT::importOk) << k.what;
        // Both passes meet the damage; the drawing pass tells of it.
        EXPECT_EQ(importer->warningCount, k.warnings) << k.what;
    }
}

} // namespace
