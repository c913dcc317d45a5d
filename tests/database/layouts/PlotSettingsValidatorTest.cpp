// The plot settings validator: device and media choice, closest media,
// scales from the table, refused values, the previous paper size, and the
// recompute of image origin, fit scale and centred offset against values
// worked out by hand.

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <limits>

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbPlotSettings.h"
#include "database/layouts/WzDbPlotSettingsValidator.h"
#include "database/symboltables/WzDbViewportTableRecord.h"

namespace plot_settings_validator_test
{
using wztest::narrow;
using wztest::thrownCode;

// Gives the tests direct access to the stored fields, so they can set up states the validator
// would refuse and read results without a getter in between. The cast is unchecked, and the
// pointer lasts only as long as the settings are held.
WzDbPlotSettingsImpl* fields(const WzDbPlotSettings* p)
{
    return static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(p));
}

class PlotSettingsValidatorTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        // Every test has its own validator, so device and media lists loaded by one test do not
        // carry over to the next.
        m_pValidator = newPlotSettingsValidator();
        m_pDb = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true).get()));
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // m_pDb without checking it.
        ASSERT_TRUE(m_pDb);
        m_pDb->createDefaultObjects(0);
    }
    void TearDown() override
    {
        // The validator and the database are let go before the base fixture, whose services
        // created the database, is torn down.
        m_pValidator.release();
        m_pDb.release();
        DwgLoadFixture::TearDown();
    }

    // Model settings in the database, plotting the display.
    WzDbPlotSettingsPtr modelSettings()
    {
        WzDbPlotSettingsPtr p = WzDbPlotSettings::createObject();
        // The model type is set before any validator call, because it decides which view a
        // recompute starts from. The plot area is later written straight into its field, so no
        // recompute has run when the caller gets the settings.
        p->setModelType(true);
        m_pDb->addObject(p.get(), m_pDb->namedObjectsDictionaryId());
        fields(p.get())->m_plotAreaType = 0;
        return p;
    }

    // The model view: field 100 by 50 around the target (3, 4, 0).
    void setModelView(double width, double height)
    {
        auto pTable = checkedCast<WzDbViewportTable>(m_pDb->viewportTableId().openOrThrow().get());
        auto pActive = checkedCast<WzDbViewportTableRecord>(pTable->activeRecordId().openOrThrow(WzDb::kForWrite).get());
        pActive->setWidth(width);
        pActive->setHeight(height);
        // The view centre (0, 0) is relative to the target, so the target lies in the middle of
        // the view. The expected image origins are therefore half the width and height, whatever
        // the target's own coordinates are.
        pActive->setTarget(WzGePoint3d(3.0, 4.0, 0.0));
        pActive->setCenterPoint(WzGePoint2d(0.0, 0.0));
    }

    // The size is in millimetres whatever units says; units only selects inches (0), millimetres
    // (1) or pixels (2) for the scale and for display. With all margins at zero the printable area
    // is the whole sheet, which keeps the expected values simple.
    void setPaper(WzDbPlotSettings* p, double w, double h, int units)
    {
        WzDbPlotSettingsImpl* s = fields(p);
        s->m_paperWidth = w;
        s->m_paperHeight = h;
        s->m_leftMargin = s->m_rightMargin = s->m_topMargin = s->m_bottomMargin = 0.0;
        s->m_paperUnits = std::int16_t(units);
    }

    WzDbPlotSettingsValidatorPtr m_pValidator;
    WzDbDatabasePtr m_pDb;
};

TEST_F(PlotSettingsValidatorTest, DeviceNoneGivesLetterOrTheNamedMediaInMillimetres)
{
    // New settings without a database: the fields are written, the
    // recompute answers 122.
    WzDbPlotSettingsPtr p = WzDbPlotSettings::createObject();
    EXPECT_EQ(m_pValidator->setDevice(p.get(), WzString(u"none"), WzString()), eNoDatabase);
    WzDbPlotSettingsImpl* s = fields(p.get());
    // The stored name and the one shown differ: the field holds "none_device", and the getter
    // turns it into "None".
    EXPECT_EQ(narrow(s->m_deviceName), "none_device");
    EXPECT_EQ(narrow(p->plotDeviceName()), "None");
    EXPECT_EQ(narrow(s->m_mediaName), "Letter_(8.50_x_11.00_Inches)");
    EXPECT_TRUE(s->m_altMediaName.isEmpty());
    // Inch sizes are stored in millimetres: 8.5 * 25.4 = 215.9, 11 * 25.4 = 279.4, and the 0.25
    // inch margin is 6.35.
    EXPECT_DOUBLE_EQ(s->m_paperWidth, 215.9);
    EXPECT_DOUBLE_EQ(s->m_paperHeight, 279.4);
    EXPECT_DOUBLE_EQ(s->m_leftMargin, 6.35);
    EXPECT_DOUBLE_EQ(s->m_bottomMargin, 6.35);
    // The right and top margins of this paper are 0.2500002 inch, which is 6.35000508 mm. That is
    // too far from 6.35 for EXPECT_DOUBLE_EQ, so they get their own expected value.
    EXPECT_DOUBLE_EQ(s->m_rightMargin, 0.2500002 * 25.4);
    EXPECT_DOUBLE_EQ(s->m_topMargin, 0.2500002 * 25.4);
    EXPECT_EQ(s->m_paperUnits, 0);

    // In a database, A4 upright; the units stay unless they were pixels.
    for (int units : {0, 1, 2})
    {
        SCOPED_TRACE(units);
        WzDbPlotSettingsPtr q = modelSettings();
        // The units are set before the call, because the result depends on what they were: 0 and 1
        // are kept, and 2 becomes 0.
        fields(q.get())->m_paperUnits = std::int16_t(units);
        m_pValidator->setDevice(q.get(), WzString(u"None"), WzString(u"ISO_A4_(210.00_x_297.00_MM)"));
        WzDbPlotSettingsImpl* t = fields(q.get());
        EXPECT_EQ(narrow(t->m_mediaName), "ISO_A4_(210.00_x_297.00_MM)");
        EXPECT_EQ(narrow(t->m_altMediaName), "ISO_A4_(210.00_x_297.00_MM)");
        // These millimetre figures are whole or half numbers, which a double holds exactly, so ==
        // is enough here.
        EXPECT_TRUE(t->m_paperWidth == 210.0 && t->m_paperHeight == 297.0);
        EXPECT_TRUE(t->m_leftMargin == 7.5 && t->m_bottomMargin == 20.0 && t->m_rightMargin == 7.5 &&
                    t->m_topMargin == 20.0);
        // MEASUREMENT 0 turns pixels into inches.
        EXPECT_EQ(t->m_paperUnits, units == 2 ? 0 : units);
    }
    // Another device is refused while no extension brings one.
    EXPECT_EQ(m_pValidator->setDevice(p.get(), WzString(u"DWF6 ePlot.pc3"), WzString()), eInvalidInput);
    EXPECT_EQ(m_pValidator->setDevice(p.get(), WzString(), WzString()), eInvalidInput);
    EXPECT_EQ(m_pValidator->setMedia(p.get(), WzString(u"No such paper")), eInvalidInput);
    // After three refused calls the settings still hold the Letter paper from the start of the
    // test.
    EXPECT_EQ(narrow(fields(p.get())->m_mediaName), "Letter_(8.50_x_11.00_Inches)");
}

TEST_F(PlotSettingsValidatorTest, MediaByDisplayNameAndTheListQueries)
{
    WzDbPlotSettingsPtr p = modelSettings();
    m_pValidator->setMedia(p.get(), WzString(u"ISO A4 (297.00 x 210.00 MM)"));
    // The display name finds the paper, but the field keeps the name as it was given and not the
    // canonical form with underscores. The size comes from the record that was found.
    EXPECT_EQ(narrow(fields(p.get())->m_mediaName), "ISO A4 (297.00 x 210.00 MM)");
    EXPECT_TRUE(fields(p.get())->m_paperWidth == 297.0 && fields(p.get())->m_paperHeight == 210.0);

    WzArray<WzString> names;
    EXPECT_EQ(m_pValidator->appendMediaNames(p.get(), names), eOk);
    ASSERT_EQ(names.length(), 46u);
    EXPECT_EQ(narrow(names[45]), "Sun_Standard_(900.00_x_1152.00_Pixels)");
    EXPECT_EQ(narrow(m_pValidator->mediaDisplayNameAt(p.get(), 0)), "Letter (8.50 x 11.00 Inches)");
    // The two ends behave differently: an index past the last entry gives an empty name, while a
    // negative one throws.
    EXPECT_TRUE(m_pValidator->mediaDisplayNameAt(p.get(), 46).isEmpty());
    EXPECT_EQ(thrownCode([&] { m_pValidator->mediaDisplayNameAt(p.get(), -1); }), eInvalidIndex);
    // The canonical name is matched without regard to case, and the display name comes back in the
    // list's own spelling.
    EXPECT_EQ(narrow(m_pValidator->mediaDisplayName(p.get(), WzString(u"iso_a3_(420.00_x_297.00_mm)"))),
              "ISO A3 (420.00 x 297.00 MM)");
    EXPECT_TRUE(m_pValidator->mediaDisplayName(p.get(), WzString()).isEmpty());
    WzArray<WzString> devices;
    m_pValidator->appendDeviceNames(devices);
    ASSERT_EQ(devices.length(), 1u);
    EXPECT_EQ(narrow(devices[0]), "None");
}

TEST_F(PlotSettingsValidatorTest, FitMediaTakesTheClosestSizeTurnedOnlyWhenItFitsBetter)
{
    struct Case
    {
        double w, h;
        int units;
        const char* media;
    };
    // 296 by 211 is one millimetre off on each side and still takes the A4 sheet of 297 by 210.
    // For 800 by 600 pixels the list offers 600 by 800, so that paper is taken and turned.
    const Case cases[] = {
        {297.0, 210.0, 1, "ISO_A4_(297.00_x_210.00_MM)"},
        {11.0, 8.5, 0, "ANSI_A_(11.00_x_8.50_Inches)"},
        {296.0, 211.0, 1, "ISO_A4_(297.00_x_210.00_MM)"},
        {800.0, 600.0, 2, "Super_VGA_(600.00_x_800.00_Pixels)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.media);
        WzDbPlotSettingsPtr p = modelSettings();
        EXPECT_EQ(m_pValidator->fitMedia(p.get(), c.w, c.h, c.units, false), eOk);
        EXPECT_EQ(narrow(fields(p.get())->m_mediaName), c.media);
        // Only the pixel size fits better turned.
        EXPECT_EQ(fields(p.get())->m_rotation, c.units == 2 ? 1 : 0);
    }
    WzDbPlotSettingsPtr p = modelSettings();
    // Only the units 0, 1 and 2 are known; the values on either side are refused.
    EXPECT_EQ(m_pValidator->fitMedia(p.get(), 1.0, 1.0, 3, false), eInvalidInput);
    EXPECT_EQ(m_pValidator->fitMedia(p.get(), 1.0, 1.0, -1, false), eInvalidInput);
}

TEST_F(PlotSettingsValidatorTest, ScalesFromTheTableAndRefusedValues)
{
    WzDbPlotSettingsPtr p = modelSettings();
    // Each pair is {scale factor, table index}. 0.125000009 is 9e-9 off and still finds 1/8, while
    // 0.12502 below, 2e-5 off, is refused, so the tolerance lies between the two.
    const std::pair<double, int> lookups[] = {{0.125, 34}, {1.0, 16}, {0.25, 18}, {0.125000009, 34}, {1000.0, 33}};
    for (const auto& [factor, index] : lookups)
    {
        EXPECT_EQ(m_pValidator->setScaleFromTable(p.get(), factor), eOk) << factor;
        EXPECT_EQ(fields(p.get())->m_standardScaleType, index) << factor;
        EXPECT_TRUE(p->usesStandardScale());
    }
    // The last lookup was 1000, so choosing a scale from the table also writes the custom ratio to
    // match.
    EXPECT_EQ(fields(p.get())->m_customNumerator, 1000.0);
    for (double bad : {0.3, 0.12502, -1.0, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(m_pValidator->setScaleFromTable(p.get(), bad), eInvalidInput) << bad;
    EXPECT_EQ(m_pValidator->setScaleTableIndex(p.get(), 35), eInvalidInput);
    EXPECT_EQ(m_pValidator->setScaleTableIndex(p.get(), -1), eInvalidInput);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Both parts must be greater than zero. NaN fails as well, although it is neither below nor
    // equal to zero.
    const std::pair<double, double> customs[] = {{0.0, 1.0}, {1.0, 0.0}, {-1.0, 2.0}, {2.0, -1.0}, {nan, 1.0}};
    for (const auto& [num, den] : customs) EXPECT_EQ(m_pValidator->setCustomScale(p.get(), num, den), eInvalidInput);
    EXPECT_EQ(m_pValidator->setRotation(p.get(), 4), eInvalidInput);
    EXPECT_EQ(m_pValidator->setRotation(p.get(), -1), eInvalidInput);
    // Area types: a window of zeros, limits on paper, layout on model.
    EXPECT_EQ(m_pValidator->setAreaType(p.get(), 4), eInvalidInput);
    EXPECT_EQ(m_pValidator->setAreaType(p.get(), 5), eInvalidInput);
    EXPECT_EQ(m_pValidator->setAreaType(p.get(), 6), eInvalidInput);
    WzDbPlotSettingsPtr paper = modelSettings();
    paper->setModelType(false);
    EXPECT_EQ(m_pValidator->setAreaType(paper.get(), 2), eInvalidInput);
    // The refused type was not stored: the 0 written by modelSettings is still there.
    EXPECT_EQ(fields(paper.get())->m_plotAreaType, 0);
    // Settings open for read are refused by the write-open step.
    const WzDbObjectId id = p->objectId();
    // The settings have to be closed before they can be opened for read. The id was taken first,
    // since p is empty from here on, and the database keeps the object.
    p.release();
    WzDbPlotSettingsPtr r = checkedCast<WzDbPlotSettings>(id.openOrThrow(WzDb::kForRead).get());
    // The wrong open mode is reported by an exception, unlike the refused values above, which come
    // back as a result.
    EXPECT_EQ(thrownCode([&] { m_pValidator->setRotation(r.get(), 1); }), eNotOpenedForWrite);
}

TEST_F(PlotSettingsValidatorTest, PreviousPaperSizeIsOfferedAndWrittenBack)
{
    WzDbPlotSettingsPtr p = modelSettings();
    setPaper(p.get(), 210.0, 297.0, 0);
    fields(p.get())->m_leftMargin = 25.4;
    // This name stands for the size the settings already have. It is added to the list as a 47th
    // entry, at index 46, behind the 46 fixed ones.
    EXPECT_EQ(m_pValidator->setMedia(p.get(), WzString(u"none_user_media")), eOk);
    WzArray<WzString> names;
    m_pValidator->appendMediaNames(p.get(), names);
    ASSERT_EQ(names.length(), 47u);
    EXPECT_EQ(narrow(names[46]), "none_user_media");
    // The text follows the paper units, here inches: 210 / 25.4 = 8.27 and 297 / 25.4 = 11.69.
    EXPECT_EQ(narrow(m_pValidator->mediaDisplayNameAt(p.get(), 46)), "Previous paper size (8.27 x 11.69 Inches)");
    const WzDbPlotSettingsImpl* s = fields(p.get());
    EXPECT_NEAR(s->m_paperWidth, 210.0, 1e-9);
    EXPECT_NEAR(s->m_paperHeight, 297.0, 1e-9);
    EXPECT_NEAR(s->m_leftMargin, 25.4, 1e-9);
    // Another media takes the record away again.
    m_pValidator->setMedia(p.get(), WzString(u"ISO_A3_(297.00_x_420.00_MM)"));
    // The array is emptied first so that only the names appended by the next call are counted.
    names.setLogicalLength(0);
    m_pValidator->appendMediaNames(p.get(), names);
    EXPECT_EQ(names.length(), 46u);
}

TEST_F(PlotSettingsValidatorTest, RecomputeFitsTheViewToThePrintablePaper)
{
    setModelView(100.0, 50.0);
    // denominator is the number of drawing units per paper unit, and originFactor converts the
    // image origin: 1 for millimetres, 25.4 for inches.
    struct Case
    {
        int units;
        int rotation;
        double denominator;
        double originFactor;
    };
    // The larger ratio wins, because only then do both directions fit: 100 / 210 = 0.476 against
    // 50 / 297 = 0.168. In inches this becomes 0.476 * 25.4 = 12.095. Turned by a quarter the
    // sheet is 297 wide, and 100 / 297 = 0.337 decides.
    const double d = std::max(100.0 / 210.0, 50.0 / 297.0);
    const Case cases[] = {{1, 0, d, 1.0}, {0, 0, d * 25.4, 25.4}, {1, 1, std::max(100.0 / 297.0, 50.0 / 210.0), 1.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.units) + " " + std::to_string(c.rotation));
        WzDbPlotSettingsPtr p = modelSettings();
        setPaper(p.get(), 210.0, 297.0, c.units);
        fields(p.get())->m_rotation = std::int16_t(c.rotation);
        EXPECT_EQ(m_pValidator->setCentered(p.get(), true), eOk);
        // Table index 0 asks for the scale that fits the paper. It is chosen after centring is on,
        // so this last recompute works out both the scale and the centred offset that are checked
        // below.
        EXPECT_EQ(m_pValidator->setScaleTableIndex(p.get(), 0), eOk);
        const WzDbPlotSettingsImpl* s = fields(p.get());
        EXPECT_NEAR(s->m_customDenominator, c.denominator, 1e-12);
        EXPECT_EQ(s->m_customNumerator, 1.0);
        EXPECT_NEAR(s->m_standardScaleFactor, 1.0 / c.denominator, 1e-12);
        // The target is the view's centre: it lies half the field from the corner.
        EXPECT_NEAR(s->m_imageOrigin.x, 50.0 * c.originFactor, 1e-9);
        EXPECT_NEAR(s->m_imageOrigin.y, 25.0 * c.originFactor, 1e-9);
        // Centred: the drawing fills one direction, the other has equal borders.
        const double pw = c.rotation == 1 ? 297.0 : 210.0, ph = c.rotation == 1 ? 210.0 : 297.0;
        // The factor is brought back to millimetres per drawing unit. In the first case it is 2.1,
        // so the view covers 210 by 105 on a sheet of 210 by 297, which leaves borders of 0 and
        // (297 - 105) / 2 = 96.
        const double f = s->m_standardScaleFactor * (c.units == 0 ? 25.4 : 1.0);
        const double ox = (pw - 100.0 * f) / 2.0, oy = (ph - 50.0 * f) / 2.0;
        // The offset is stored along the unturned sheet, so its two parts swap for rotation 1.
        // There the factor is 2.97 and the borders are 0 and (210 - 148.5) / 2 = 30.75, stored as
        // (30.75, 0).
        const WzGePoint2d expected = c.rotation == 1 ? WzGePoint2d(oy, ox) : WzGePoint2d(ox, oy);
        EXPECT_NEAR(s->m_plotOffset.x, expected.x, 1e-9);
        EXPECT_NEAR(s->m_plotOffset.y, expected.y, 1e-9);
        EXPECT_NEAR(std::min(ox, oy), 0.0, 1e-9);
    }
}

TEST_F(PlotSettingsValidatorTest, RecomputeStopsBeforeWritingWhatCannotBeRight)
{
    setModelView(100.0, 50.0);
    WzDbPlotSettingsPtr p = modelSettings();
    setPaper(p.get(), 210.0, 297.0, 1);
    WzDbPlotSettingsImpl* s = fields(p.get());
    // Centring on and standard scale off make the recompute use the custom ratio for the offset.
    // The flags are written directly, as is the denominator below, because setCustomScale would
    // refuse 0 and NaN.
    s->m_plotFlags = std::int16_t(s->m_plotFlags | WzDbPlotSettingsImpl::kPlotCentered);
    s->m_plotFlags = std::int16_t(s->m_plotFlags & ~WzDbPlotSettingsImpl::kUseStandardScale);
    // These are marker values that no recompute of this view would give, so any write before the
    // refusal would be noticed.
    s->m_imageOrigin = WzGePoint2d(7.0, 8.0);
    s->m_plotOffset = WzGePoint2d(9.0, 10.0);
    for (double denominator : {0.0, std::numeric_limits<double>::quiet_NaN()})
    {
        s->m_customDenominator = denominator;
        EXPECT_EQ(m_pValidator->recompute(p.get()), eInvalidInput);
        EXPECT_TRUE(s->m_imageOrigin.x == 7.0 && s->m_imageOrigin.y == 8.0);
        EXPECT_TRUE(s->m_plotOffset.x == 9.0 && s->m_plotOffset.y == 10.0);
    }
    s->m_customDenominator = 2.0;
    EXPECT_EQ(m_pValidator->recompute(p.get()), eOk);
    // With one paper unit for two drawing units the view covers 50 of the 210 millimetres, so the
    // border is (210 - 50) / 2 = 80.
    EXPECT_NEAR(s->m_plotOffset.x, (210.0 - 100.0 * 0.5) / 2.0, 1e-9);
    // No database: 122; a paper layout whose overall viewport is missing: 21.
    WzDbPlotSettingsPtr loose = WzDbPlotSettings::createObject();
    EXPECT_EQ(m_pValidator->recompute(loose.get()), eNoDatabase);
    WzDbPlotSettingsPtr paper = modelSettings();
    paper->setModelType(false);
    const WzResult paperResult = m_pValidator->recompute(paper.get());
    auto pBlock = checkedCast<WzDbBlockTableRecord>(m_pDb->paperSpaceBlockId().openOrThrow().get());
    auto pLayout = tryCast<WzDbLayout>(pBlock->getLayoutId().open(WzDb::kForRead).get());
    // The result is checked only if the default paper layout really has no overall viewport that
    // can be opened; otherwise the recompute may well succeed.
    if (!pLayout || pLayout->overallViewportId().open().get() == nullptr)
    {
        EXPECT_EQ(paperResult, eNullObjectId);
    }
    // A paper layout plotting its layout: nothing to recompute.
    fields(paper.get())->m_plotAreaType = 5;
    fields(paper.get())->m_imageOrigin = WzGePoint2d(1.0, 2.0);
    const WzResult layoutResult = m_pValidator->recompute(paper.get());
    // Either answer is accepted, depending on that viewport, but the marker in the image origin
    // has to survive in both cases.
    EXPECT_TRUE(layoutResult == eOk || layoutResult == eNullObjectId);
    EXPECT_TRUE(fields(paper.get())->m_imageOrigin.x == 1.0);
}

TEST_F(PlotSettingsValidatorTest, ResetToDefaultsKeepsFlags)
{
    WzDbPlotSettingsPtr p = modelSettings();
    // Gives the settings a paper size and a media name, so that the reset has something to clear.
    // The flags are read after this call, because it may change them itself.
    m_pValidator->setDevice(p.get(), WzString(u"None"), WzString(u"ISO_A3_(297.00_x_420.00_MM)"));
    const std::int16_t flags = p->plotFlags();
    EXPECT_EQ(m_pValidator->resetToDefaults(p.get()), eOk);
    const WzDbPlotSettingsImpl* s = fields(p.get());
    EXPECT_TRUE(s->m_paperWidth == 0.0 && s->m_mediaName.isEmpty() && s->m_standardScaleType == 0);
    // The reset empties the media name but leaves the device at its "none_device" value, not
    // blank.
    EXPECT_EQ(narrow(s->m_deviceName), "none_device");
    EXPECT_EQ(p->plotFlags(), flags);
    // A style table must be in the validator's list, and without an extension this name is not. An
    // empty name is accepted and means that no table is used.
    EXPECT_EQ(m_pValidator->setStyleSheet(p.get(), WzString(u"monochrome.ctb")), eInvalidInput);
    EXPECT_EQ(m_pValidator->setStyleSheet(p.get(), WzString()), eOk);
}

TEST_F(PlotSettingsValidatorTest, TheHostServicesKeepOneValidator)
{
    // The pointer is borrowed from the host services, and a second request must give the same
    // object, not a new one.
    WzDbPlotSettingsValidator* pFirst = plotSettingsValidatorOf(&m_services);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(plotSettingsValidatorOf(&m_services), pFirst);
    EXPECT_EQ(narrow(WzDbPlotSettingsValidator::desc()->className()), "WzDbPlotSettingsValidator");
}
// A host's extension bringing one plotter whose paper comes without margins.
class PlotterExtension : public WzDbPlotSettingsValidatorPE
{
public:
    void appendDeviceNames(WzArray<WzString>& names) override { names.append(WzString(u"Plotter.pc3")); }
    WzResult fillMediaList(const WzString& device, WzArray<WzPlotMediaRecord>& media) override
    {
        if (device != WzString(u"Plotter.pc3")) return eInvalidInput;
        // The margins are left unset on purpose, so that the validator has to ask
        // completeMediaRecord for them. The size is in inches, as units 0 says.
        WzPlotMediaRecord roll;
        roll.canonicalName = WzString(u"Roll_36");
        roll.displayName = WzString(u"Roll 36 in");
        roll.width = 36.0;
        roll.height = 48.0;
        roll.units = 0;
        media.append(roll);
        return eOk;
    }
    // Answers with the display name and not with "Roll_36", so the validator must be able to find
    // a default by either name.
    WzString defaultMediaName(const WzString&) override { return WzString(u"Roll 36 in"); }
    WzResult completeMediaRecord(const WzString&, WzPlotMediaRecord& record) override
    {
        // Counted before the refusal, so refused requests are included.
        ++m_completions;
        if (m_refuse) return eNotApplicable;
        record.leftMargin = record.rightMargin = record.topMargin = record.bottomMargin = 0.5;
        return eOk;
    }
    void appendStyleSheetNames(WzArray<WzString>& names) override { names.append(WzString(u"mono.ctb")); }
    int m_completions = 0;
    bool m_refuse = false;
};

TEST_F(PlotSettingsValidatorTest, AnExtensionBringsDevicesMediaAndStyleSheets)
{
    // The extension lives on the stack and is registered with the class description, which all
    // validators share. It must be removed again before the function ends, or the description
    // would keep a pointer to a dead object.
    WzStaticRxObject<PlotterExtension> extension;
    WzDbPlotSettingsValidator::desc()->addProtocolExtension(WzDbPlotSettingsValidatorPE::desc(), &extension);
    // The validator is told to build its lists again whenever the extension is added, changed or
    // removed, so that they match what is registered.
    m_pValidator->reloadLists(nullptr);
    WzArray<WzString> devices, sheets;
    m_pValidator->appendDeviceNames(devices);
    m_pValidator->appendStyleSheetNames(sheets);
    EXPECT_EQ(devices.length(), 2u);
    EXPECT_EQ(sheets.length(), 1u);
    WzDbPlotSettingsPtr p = modelSettings();
    // The default media comes by its display name; its margins are completed.
    m_pValidator->setDevice(p.get(), WzString(u"plotter.PC3"), WzString());
    const WzDbPlotSettingsImpl* s = fields(p.get());
    // The device was found although its case differs, and the default given by its display name is
    // stored under the canonical name.
    EXPECT_EQ(narrow(s->m_mediaName), "Roll_36");
    EXPECT_EQ(extension.m_completions, 1);
    // The extension's inches are converted on storing: 36 * 25.4 = 914.4 mm for the width and 0.5
    // * 25.4 = 12.7 mm for the margin.
    EXPECT_DOUBLE_EQ(s->m_paperWidth, 36.0 * 25.4);
    EXPECT_DOUBLE_EQ(s->m_leftMargin, 0.5 * 25.4);
    EXPECT_EQ(m_pValidator->setStyleSheet(p.get(), WzString(u"MONO.ctb")), eOk);
    // The style table is matched without regard to case but stored the way the caller wrote it.
    EXPECT_EQ(narrow(s->m_styleSheet), "MONO.ctb");
    // A refused completion is answered as it came.
    extension.m_refuse = true;
    // The record was already completed once. Loading the lists again brings back the one without
    // margins, so the extension is asked again and can refuse.
    m_pValidator->reloadLists(nullptr);
    WzDbPlotSettingsPtr q = modelSettings();
    EXPECT_EQ(m_pValidator->setDevice(q.get(), WzString(u"Plotter.pc3"), WzString(u"Roll_36")), eNotApplicable);
    WzDbPlotSettingsValidator::desc()->removeProtocolExtension(WzDbPlotSettingsValidatorPE::desc());
    m_pValidator->reloadLists(nullptr);
    devices.setLogicalLength(0);
    m_pValidator->appendDeviceNames(devices);
    // With the extension removed and the lists loaded again, only the built-in "None" device is
    // left.
    EXPECT_EQ(devices.length(), 1u);
}
} // namespace plot_settings_validator_test
