// The render environment, render global and render entry: those of a 2007
// drawing load as their classes; the fog colour bytes, the render entry's
// date-times (unset, out of range) and the DXF sequences out of place.

#include "fileio/DwgLoadFixture.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/scene/WzDbMentalRayRenderSettings.h"
#include "database/scene/WzDbRapidRTRenderSettings.h"
#include "database/scene/WzDbRenderEntry.h"
#include "database/scene/WzDbRenderEnvironment.h"
#include "database/scene/WzDbRenderGlobal.h"
#include "database/scene/WzDbRenderLookups.h"
#include "gi/WzGiMaterialTextures.h"
#include "gi/WzGiRenderTraits.h"
#include "database/objects/WzDbSectionViewStyle.h"
#include "database/scene/SceneDwgFiler.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/values/WzResBuf.h"

namespace render_objects_test
{
// A const object goes in and a modifiable implementation comes out, so the tests can set and read
// fields directly. The cast is unchecked: the caller must already know that p is a render entry.
WzDbRenderEntryImpl& entryOf(const WzDbObject* p) { return *static_cast<WzDbRenderEntryImpl*>(WzDbObjectImpl::getImpl(p)); }
WzDbRenderEnvironmentImpl& environmentOf(const WzDbObject* p)
{
    return *static_cast<WzDbRenderEnvironmentImpl*>(WzDbObjectImpl::getImpl(p));
}

// Host services that only count the warnings raised through them, so a test can require that a bad
// value was reported exactly once. The using-declaration keeps the base's other warning overloads
// visible, which the override below would otherwise hide.
class CountingServices : public WzDbHostAppServices
{
public:
    using WzDbHostAppServices::warning;
    // With no meter handed out, no progress is shown.
    WzDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
    void warning(const void*, const WzString&) override { ++count; }
    int count = 0;
};

class RenderObjectsTest : public DwgLoadFixture
{
};

TEST_F(RenderObjectsTest, DrawingLoadsItsRenderObjects)
{
    const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/2007/ATMOS-DC22S.dwg");
    ASSERT_TRUE(pDb);
    int entries = 0, globals = 0;
    // The filter accepts every object, so the counts below cover the whole drawing and not a
    // chosen list of handles.
    for (const auto& [handle, p] : objectsByHandle(pDb.get(), [](const WzDbObject*) { return true; }))
    {
        if (const auto* pEntry = dynamic_cast<const WzDbRenderEntry*>(p.get()))
        {
            ++entries;
            EXPECT_EQ(entryOf(pEntry).m_classVersion, 2) << handle;
        }
        // The comparison adds 1 for a render global and 0 for anything else, a null cast result
        // included.
        globals += dynamic_cast<const WzDbRenderGlobal*>(p.get()) != nullptr;
    }
    EXPECT_EQ(entries, 5);
    EXPECT_EQ(globals, 6);
}

// A date-time never set is written as 1 January 1990, midnight, and reads
// back so; a month of 0 leaves it unset, reported, and the read goes on.
TEST_F(RenderObjectsTest, RenderEntryDateTimes)
{
    // Declared before the database, so it is destroyed after it: the database keeps a plain
    // pointer to these services.
    WzStaticRxObject<CountingServices> services;
    WzDbDatabasePtr pDb = newDrawing();
    pDb->setAppServices(&services);
    const WzSmartPtr<WzDbRenderEntry> p = WzDbRenderEntry::createObject();
    // Month, day, year is the order of the arguments here, while the record holds year, month,
    // day: 7, 14, 2009 is expected below as 2009,7,14. The first date-time is left untouched on
    // purpose, to show what an unset one writes.
    entryOf(p.get()).m_dateTime2.setCalendarDate(7, 14, 2009);
    entryOf(p.get()).m_dateTime2.setTimeOfDay(13, 5, 9, 250);
    WzDxfGroupFiler f;
    f.setDatabase(pDb.get());
    p->writeDxfFields(&f);
    std::string parts;
    for (const WzResBufPtr& g : f.groups())
        if (g->typeCode() == 70) parts += std::to_string(g->int16Value()) + ",";
    // Seven 70 groups for each date-time, fourteen in all: year, month, day, hour, minute, second,
    // millisecond.
    EXPECT_EQ(parts, "1990,1,1,0,0,0,0,2009,7,14,13,5,9,250,");
    WzDxfGroupFiler own;
    // The entry read back is created on its own and not added to the drawing, so the filer has to
    // bring the database whose services count the warning.
    own.setDatabase(pDb.get());
    // Turns true at the first 100 group and stays so; whatever the writer put before that subclass
    // marker is not copied.
    bool from = false;
    // Counts the 70 groups after the marker. The first date-time takes numbers 1 to 7 and the
    // second one's year is 8, so number 9 is its month. Adding a 70 group ahead of these would
    // shift that position.
    int seventies = 0;
    for (const WzResBufPtr& g : f.groups())
    {
        from = from || g->typeCode() == 100;
        if (!from) continue;
        // The second date-time's month becomes 0.
        if (g->typeCode() == 70 && ++seventies == 9) own.append(WzResBuf::newInt16Buffer(70, 0));
        else own.append(g);
    }
    const WzSmartPtr<WzDbRenderEntry> pBack = WzDbRenderEntry::createObject();
    EXPECT_EQ(pBack->readDxfFields(&own), eOk);
    // The unset state does not survive a round trip: what was never set comes back as a real date
    // in 1990.
    EXPECT_EQ(entryOf(pBack.get()).m_dateTime1.year(), 1990);
    EXPECT_EQ(entryOf(pBack.get()).m_dateTime1.month(), 1);
    // The whole date-time falls back to unset, not just the month: the valid year, day and time
    // that came with the 0 are dropped too.
    EXPECT_EQ(entryOf(pBack.get()).m_dateTime2, WzDateTime());
    // One warning for the one bad date-time; the 1990 date written for the unset one reads without
    // any.
    EXPECT_EQ(services.count, 1);
    EXPECT_EQ(entryOf(pBack.get()).m_sizeFirst, 700);
    // The services are a local of this test, so the database lets go of them before they end.
    pDb->setAppServices(nullptr);
}

// The fog colour's three bytes go as 280 groups red, green, blue and come
// back; a group out of place ends the read with 69.
TEST_F(RenderObjectsTest, RenderEnvironmentColourAndSequence)
{
    const WzSmartPtr<WzDbRenderEnvironment> p = WzDbRenderEnvironment::createObject();
    // 255 is the telling value: it does not fit a signed byte as a positive number, so a slip in
    // the sign would show.
    environmentOf(p.get()).m_fogRed = 255, environmentOf(p.get()).m_fogGreen = 0, environmentOf(p.get()).m_fogBlue = 10;
    WzDxfGroupFiler f;
    p->writeDxfFields(&f);
    std::string bytes;
    // The group holds a signed byte, in which 255 is -1; the mask brings it back to 255 before it
    // is printed.
    for (const WzResBufPtr& g : f.groups())
        if (g->typeCode() == 280) bytes += std::to_string(int(g->int8Value() & 0xFF)) + ",";
    EXPECT_EQ(bytes, "255,0,10,");
    WzDxfGroupFiler own;
    bool from = false;
    // The assignment inside the condition is meant: the flag latches at the first 100 group, and
    // that group itself is copied along with all that follow.
    for (const WzResBufPtr& g : f.groups())
        if ((from = from || g->typeCode() == 100)) own.append(g);
    const WzSmartPtr<WzDbRenderEnvironment> pBack = WzDbRenderEnvironment::createObject();
    EXPECT_EQ(pBack->readDxfFields(&own), eOk);
    // Must be 255 and not -1, so the reader has to widen the byte without its sign.
    EXPECT_EQ(environmentOf(pBack.get()).m_fogRed, 255);
    EXPECT_EQ(environmentOf(pBack.get()).m_fogBlue, 10);

    // Built by hand rather than written by an object, so the order of the groups is exactly the
    // one given here.
    WzDxfGroupFiler bad;
    bad.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbRenderGlobal")));
    bad.append(WzResBuf::newInt32Buffer(90, 2));
    bad.append(WzResBuf::newBoolBuffer(290, true));
    EXPECT_EQ(WzDbRenderGlobal::createObject()->readDxfFields(&bad), eBadDxfSequence);
}

// Writes down every setter call, in order, with its value.
class RecordingEnvironmentTraits : public WzGiRenderEnvironmentTraits
{
public:
// Applied to each entry of the traits' setter list, this makes a setter that logs its own name and
// value, a getter, and the field between them starting at the list's default. A value type new to
// the list also needs an overload of text.
#define WZ_RECORD_SETTER(T, get, set, def)                                                                             \
    void set(const T& value) override                                                                                  \
    {                                                                                                                  \
        calls += std::string(#set) + "=" + text(value) + ";";                                                          \
        m_##get = value;                                                                                               \
    }                                                                                                                  \
    T get() const override { return m_##get; }                                                                         \
    T m_##get = def;
    WZ_GI_RENDER_ENVIRONMENT_TRAITS(WZ_RECORD_SETTER)
#undef WZ_RECORD_SETTER
    void setEnvironment(const WzGiMaterialTexture* pTexture) override
    {
        // The smart pointer takes a non-const pointer, hence the cast; the texture is kept so a
        // test can look at it after the call.
        texture = WzGiMaterialTexturePtr(const_cast<WzGiMaterialTexture*>(pTexture));
        calls += pTexture ? "setEnvironment;" : "setEnvironment=null;";
    }
    WzGiMaterialTexturePtr environment() const override { return texture; }

    static std::string text(bool b) { return b ? "1" : "0"; }
    // Six decimals are printed, so 3.75 is logged as 3.750000; the expected strings are spelled to
    // match.
    static std::string text(double d) { return std::to_string(d); }
    static std::string text(const WzCmEntityColor& c) { return std::to_string(c.color()); }

    // One string for all calls, so a single comparison checks names, values and order together.
    std::string calls;
    WzGiMaterialTexturePtr texture;
};

// The distances go before the densities although the file holds the
// densities first; the colour is one by red, green and blue; the image is a
// file texture only when enabled, even with an empty name.
TEST_F(RenderObjectsTest, RenderEnvironmentFillsItsTraitsInSlotOrder)
{
    const WzSmartPtr<WzDbRenderEnvironment> p = WzDbRenderEnvironment::createObject();
    WzDbRenderEnvironmentImpl& e = environmentOf(p.get());
    e.m_fogEnabled = true;
    e.m_fogRed = 255, e.m_fogGreen = 0, e.m_fogBlue = 10;
    e.m_fogDensityNear = 0.125, e.m_fogDensityFar = 42.5, e.m_nearDistance = 3.75, e.m_farDistance = 71.25;
    // The image is not enabled at this point, so the name must have no effect: the log below ends
    // with setEnvironment=null.
    e.m_environmentImageFileName = WzString(u"sky.png");

    WzStaticRxObject<RecordingEnvironmentTraits> traits;
    EXPECT_EQ(p->setAttributes(&traits), 0u);
    // The colour is one packed number: 0xC2 in the top byte, then red 255, green 0 and blue 10,
    // which makes 0xC2FF000A, logged as 3271491594. The call with a null texture is still made, so
    // the traits are told that there is no image.
    EXPECT_EQ(traits.calls, "setFogEnabled=1;setFogBackgroundEnabled=0;setFogColor=" +
                                std::to_string((0xC2u << 24) | (255u << 16) | 10u) +
                                ";setNearDistance=3.750000;setFarDistance=71.250000;setFogDensityNear=0.125000;"
                                "setFogDensityFar=42.500000;setEnvironment=null;");

    for (const char16_t* name : {u"sky.png", u""})
    {
        e.m_environmentImageEnabled = true;
        e.m_environmentImageFileName = WzString(name);
        // Fresh traits for each name, so a texture from the pass before cannot satisfy the checks.
        WzStaticRxObject<RecordingEnvironmentTraits> withImage;
        p->setAttributes(&withImage);
        const WzSmartPtr<WzGiImageFileTexture> pFile = tryCast<WzGiImageFileTexture>(withImage.texture.get());
        ASSERT_TRUE(pFile);
        EXPECT_EQ(pFile->sourceFileName(), WzString(name));
    }
}

// Without create a lookup answers what the dictionary holds and adds
// nothing; with it, one object of the key's class, found again afterwards.
TEST_F(RenderObjectsTest, LookupsCreateOnlyWhenAsked)
{
    WzDbDatabasePtr pDb = newDrawing();
    // Opens the dictionary anew for every count and keeps no pointer to it between calls, so it is
    // not held open while a lookup adds an entry.
    const auto namedCount = [&] {
        WzDbObjectPtr pNamed;
        EXPECT_EQ(pDb->namedObjectsDictionaryId().openObject(pNamed, WzDb::kForRead), eOk);
        return static_cast<WzDbDictionary*>(pNamed.get())->numEntries();
    };
    // Pairs a lookup with the class its key must hold, so all four go through the same checks.
    struct Lookup
    {
        WzDbObjectId (*find)(WzDbDatabase*, bool);
        WzRxClass* (*cls)();
    };
    const Lookup lookups[] = {{&renderGlobalId, &WzDbRenderGlobal::desc},
                              {&renderEnvironmentId, &WzDbRenderEnvironment::desc},
                              {&activeRenderSettingsId, &WzDbMentalRayRenderSettings::desc},
                              {&activeRapidRTSettingsId, &WzDbRapidRTRenderSettings::desc}};
    const std::uint32_t before = namedCount();
    EXPECT_FALSE(openRenderGlobal(pDb.get(), WzDb::kForRead, false));
    for (const Lookup& l : lookups)
    {
        // No database gives a null id, even when creation is asked for.
        EXPECT_TRUE(l.find(nullptr, true).isNull());
        EXPECT_TRUE(l.find(pDb.get(), false).isNull());
    }
    EXPECT_EQ(namedCount(), before);

    // Rises by one with each lookup that creates: starting from n entries, the four bring the
    // dictionary to n + 1 up to n + 4. Each key is therefore new to the drawing and the lookups do
    // not make one another's objects.
    std::uint32_t expected = before;
    for (const Lookup& l : lookups)
    {
        const WzDbObjectId made = l.find(pDb.get(), true);
        ASSERT_FALSE(made.isNull());
        EXPECT_EQ(namedCount(), ++expected);
        WzDbObjectPtr pMade;
        ASSERT_EQ(made.openObject(pMade, WzDb::kForRead), eOk);
        // The object's own class is compared, so one of a derived class would not pass.
        EXPECT_EQ(pMade->dynamicClass(), l.cls());
        // Let go before the lookups run again, so they do not meet an object still open here.
        pMade = nullptr;
        // Asking for creation a second time must find the same object; the unchanged count below
        // shows that no second entry was made.
        EXPECT_EQ(l.find(pDb.get(), true), made);
        EXPECT_EQ(l.find(pDb.get(), false), made);
        EXPECT_EQ(namedCount(), expected);
    }
    const WzSmartPtr<WzDbRenderGlobal> pGlobal = openRenderGlobal(pDb.get(), WzDb::kForRead, false);
    ASSERT_TRUE(pGlobal);
    EXPECT_EQ(pGlobal->objectId(), renderGlobalId(pDb.get(), false));
}

// A render global key holding another class opens as nothing.
TEST_F(RenderObjectsTest, RenderGlobalKeyOfAnotherClassOpensAsNothing)
{
    WzDbDatabasePtr pDb = newDrawing();
    {
        // The block ends the write access to the dictionary before the lookups open it again.
        WzDbObjectPtr pNamed;
        ASSERT_EQ(pDb->namedObjectsDictionaryId().openObject(pNamed, WzDb::kForWrite), eOk);
        static_cast<WzDbDictionary*>(pNamed.get())
            ->setAt(WzString(u"ACAD_RENDER_GLOBAL"), WzDbRenderEnvironment::createObject().get());
    }
    // The id lookup answers with whatever the key holds and does not look at its class;
    // openRenderGlobal is where the class matters.
    EXPECT_FALSE(renderGlobalId(pDb.get(), false).isNull());
    // Creation is allowed here and still nothing comes back, since the key is already taken.
    EXPECT_FALSE(openRenderGlobal(pDb.get(), WzDb::kForRead, true));
}

// The DWG stream turns what is not finite into 0 itself; this filer hands a
// marker value over as the number a filer without that rule would pass on.
class UnfilteredDwgFiler : public SceneDwgFiler
{
public:
    using SceneDwgFiler::SceneDwgFiler;
    // The fraction .625 is 5/8, exact in binary, so the value comes back from the stream bit for
    // bit and the == in readDouble can find it.
    static constexpr double kMarker = 12345.625;
    double readDouble() override
    {
        const double v = SceneDwgFiler::readDouble();
        // Swaps exactly the marker; every other double, the kept field's among them, passes
        // through as read.
        return v == kMarker ? bad : v;
    }
    // To be set before the read starts; while it is 0.0, a marker would come back as 0.
    double bad = 0.0;
};

// A number that is not finite, read from a DWG or a DXF record, takes the
// field's default and is reported once; the rest of the record is kept.
TEST_F(RenderObjectsTest, NonFiniteNumbersTakeTheirDefaults)
{
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // One class of object with the field to spoil. The accessors return references, so the same
    // function sets the field on the source and checks it on the copy.
    struct Case
    {
        const char* what;
        std::function<WzDbObjectPtr()> make;
        std::function<double&(WzDbObject*)> number;  // the field made not finite
        std::function<double&(WzDbObject*)> kept;    // a finite field beside it
        double defaultValue;
    };
    const auto impl = [](WzDbObject* p) { return WzDbObjectImpl::getImpl(p); };
    const Case cases[] = {
        {"environment fog density", [] { return WzDbObjectPtr(WzDbRenderEnvironment::createObject()); },
         [&](WzDbObject* p) -> double& { return static_cast<WzDbRenderEnvironmentImpl*>(impl(p))->m_fogDensityFar; },
         [&](WzDbObject* p) -> double& { return static_cast<WzDbRenderEnvironmentImpl*>(impl(p))->m_farDistance; },
         100.0},
        {"entry real", [] { return WzDbObjectPtr(WzDbRenderEntry::createObject()); },
         [&](WzDbObject* p) -> double& { return static_cast<WzDbRenderEntryImpl*>(impl(p))->m_real; },
         [&](WzDbObject* p) -> double& { return static_cast<WzDbRenderEntryImpl*>(impl(p))->m_real; }, 0.0},
        {"mental ray luminance", [] { return WzDbObjectPtr(WzDbMentalRayRenderSettings::createObject()); },
         [&](WzDbObject* p) -> double& {
             return static_cast<WzDbMentalRayRenderSettingsImpl*>(impl(p))->m_lightLuminanceScale;
         },
         [&](WzDbObject* p) -> double& { return static_cast<WzDbMentalRayRenderSettingsImpl*>(impl(p))->m_fgRadiusMax; },
         1500.0},
        {"rapid RT filter width", [] { return WzDbObjectPtr(WzDbRapidRTRenderSettings::createObject()); },
         [&](WzDbObject* p) -> double& { return static_cast<WzDbRapidRTRenderSettingsImpl*>(impl(p))->m_filterWidth; },
         [&](WzDbObject* p) -> double& { return static_cast<WzDbRapidRTRenderSettingsImpl*>(impl(p))->m_filterHeight; },
         1.0},
        {"section style symbol size", [] { return WzDbObjectPtr(WzDbSectionViewStyle::createObject()); },
         [&](WzDbObject* p) -> double& { return static_cast<WzDbSectionViewStyleImpl*>(impl(p))->m_arrowSymbolSize; },
         [&](WzDbObject* p) -> double& {
             return static_cast<WzDbSectionViewStyleImpl*>(impl(p))->m_arrowSymbolExtensionLength;
         },
         0.24},
    };
    WzStaticRxObject<CountingServices> services;
    WzDbDatabasePtr pDb = newDrawing();
    pDb->setAppServices(&services);
    for (const Case& c : cases)
        for (const double bad : {kNan, kInf, -kInf})
            for (const bool dwg : {true, false})
            {
                SCOPED_TRACE(std::string(c.what) + (dwg ? " DWG " : " DXF ") + std::to_string(bad));
                const WzDbObjectPtr pFrom = c.make();
                // This has to come before the next line: for the render entry both accessors name
                // m_real, and the reverse order would overwrite the bad number with 0.625.
                c.kept(pFrom.get()) = 0.625;
                // A DXF group can carry the bad number itself, but the DWG stream would turn it
                // into 0, so there the marker is written and exchanged on reading.
                c.number(pFrom.get()) = dwg ? UnfilteredDwgFiler::kMarker : bad;
                const WzDbObjectPtr pBack = c.make();
                // The services are shared by all 30 passes (5 cases, 3 numbers, 2 formats), so the
                // count starts over each time.
                services.count = 0;
                WzResult read = eOk;
                if (dwg)
                {
                    SceneDwgFiler w(31, 125, pDb.get());
                    // The writer and the reader below get the same kind and the same constructor
                    // arguments, so both sides agree on the layout of the record.
                    w.m_kind = WzDbFiler::CopyFiler;
                    WzUInt8Array bytes;
                    w.openWrite(bytes);
                    pFrom->writeDwgFields(&w);
                    // Writing is finished before the same bytes are opened for reading.
                    w.closeWrite();
                    UnfilteredDwgFiler r(31, 125, pDb.get());
                    r.m_kind = WzDbFiler::CopyFiler;
                    r.bad = bad;
                    r.openRead(bytes);
                    // The thrown code is checked apart from the result: if the read threw, read
                    // would keep its initial eOk and the later check alone would pass.
                    EXPECT_EQ(wztest::thrownCode([&] { read = pBack->readDwgFields(&r); }), eOk);
                }
                else
                {
                    WzDxfGroupFiler f;
                    f.setDatabase(pDb.get());
                    pFrom->writeDxfFields(&f);
                    // The same filer is read back, so it has to return to its first group.
                    f.rewind();
                    read = pBack->readDxfFields(&f);
                }
                EXPECT_EQ(read, eOk);
                // An exact comparison also catches a bad number let through: NaN equals nothing,
                // and an infinity is not equal to any of the defaults.
                EXPECT_EQ(c.number(pBack.get()), c.defaultValue);
                // Compares addresses, not values: where both accessors lead to the same field, as
                // for the render entry, it now holds the default and there is no neighbour to
                // check.
                if (&c.kept(pBack.get()) != &c.number(pBack.get()))
                {
                    EXPECT_EQ(c.kept(pBack.get()), 0.625);
                }
                // Exactly one: a silent replacement fails, and so does a second warning from
                // another field of the record.
                EXPECT_EQ(services.count, 1);
            }
}
} // namespace render_objects_test
