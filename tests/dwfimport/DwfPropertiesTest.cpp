// The importer's named properties: values after construction, typed writes
// answering the value before, names compared case-sensitively, fixed entries.

#include <gtest/gtest.h>

#include "dwfimport/Dwf7ImportModule.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzVariant.h"
#include "tests/dwfimport/DwfImportFixture.h"

namespace {

using HV_DWF_IMPORT::DwfImporter;

// The length comes from the string and not from a terminator, so a zero character inside the text
// would be kept and would show up in a comparison.
std::u16string propText(const WzString& s) { return std::u16string(s.chars(), std::size_t(s.getLength())); }

// Narrows a property name for failure messages. The name must not be null and must end in a zero;
// each character is cut to a char, which is enough for the ASCII names used here.
std::string narrowName(const char16_t* name)
{
    std::string out;
    for (; *name; ++name) out += static_cast<char>(*name);
    return out;
}

// The result code of what the call threw, 0 when it threw nothing.
template <class F>
WzResult thrownCode(F&& f)
{
    // Only WzError is turned into a code. Any other exception passes through and fails the test
    // that made the call.
    try
    {
        f();
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    return eOk;
}

using DwfPropertiesTest = DwfImportTest;

TEST_F(DwfPropertiesTest, NewImporterHoldsTheInitialValues)
{
    const WzSmartPtr<DwfImporter> importer = DwfImporter::createObject();
    // The starting paper is 297 by 210, and it is held in the properties: the mapping's own paper
    // units are still unset at this point.
    EXPECT_EQ(getVariant(*importer, u"PaperWidth")->asDouble(), 297.0);
    EXPECT_EQ(getVariant(*importer, u"PaperHeight")->asDouble(), 210.0);
    EXPECT_EQ(getVariant(*importer, u"LayoutNumber")->asInt32(), -1);
    EXPECT_EQ(getVariant(*importer, u"Background")->asInt32(), -1);
    EXPECT_TRUE(getVariant(*importer, u"ImportW3d")->asBool());
    EXPECT_TRUE(getVariant(*importer, u"PreserveColorIndices")->asBool());
    EXPECT_TRUE(getVariant(*importer, u"UseStableImageNames")->asBool());
    EXPECT_TRUE(getVariant(*importer, u"ProcessGradients")->asBool());
    EXPECT_EQ(getVariant(*importer, u"DwgPalette")->asInt64(), 0);
    EXPECT_TRUE(getVariant(*importer, u"DwfPath")->asString().isEmpty());
    EXPECT_TRUE(getVariant(*importer, u"Password")->asString().isEmpty());
    // Database and Stream hold objects and not variants, so they are read through getAt directly,
    // and an unset one is a null pointer.
    EXPECT_TRUE(importer->properties()->getAt(WzString(u"Database")).isNull());
    EXPECT_TRUE(importer->properties()->getAt(WzString(u"Stream")).isNull());
    // A name that is no property reads as null.
    EXPECT_TRUE(importer->properties()->getAt(WzString(u"NoSuchProperty")).isNull());
}

TEST_F(DwfPropertiesTest, WriteAnswersThePreviousValueAndReadsAreCopies)
{
    const WzSmartPtr<DwfImporter> importer = DwfImporter::createObject();
    WzRxVariantPtr v = WzRxVariant::createObject();
    v->setDouble(420.0);
    // putAt answers the value it replaced. For a plain property that is a variant in its own
    // right, which still reads 297 after the new width is stored.
    const WzRxObjectPtr previous = importer->properties()->putAt(WzString(u"PaperWidth"), v.get());
    ASSERT_TRUE(dynamic_cast<WzRxVariant*>(previous.get()));
    EXPECT_EQ(dynamic_cast<WzRxVariant*>(previous.get())->asDouble(), 297.0);
    EXPECT_EQ(getVariant(*importer, u"PaperWidth")->asDouble(), 420.0);
    // The value given is not held: changing it afterwards changes nothing.
    v->setDouble(1.0);
    // Writing the paper width touches the property alone; the working mapping keeps its scale of
    // 1.
    EXPECT_EQ(importer->paperMapping.scale, 1.0);
    EXPECT_EQ(importer->props().paperWidth, 420.0);
    // Nor is a value read.
    WzRxVariantPtr read = getVariant(*importer, u"PaperWidth");
    read->setDouble(5.0);
    EXPECT_EQ(getVariant(*importer, u"PaperWidth")->asDouble(), 420.0);
}

TEST_F(DwfPropertiesTest, TypedWritesTable)
{
    // These two kinds are built by hand: int8 is narrower than the layout number and int64 wider,
    // which puts one on each side of what the property takes.
    WzVariant int8;
    int8.setInt8(-7);
    WzVariant int64;
    int64.setInt64(5);
    struct Case
    {
        const char16_t* name;
        WzVariant value;
        WzResult code;  // 0: accepted
    };
    // Two refusals are told apart. A value of the wrong kind gives eInvalidResBuf: PaperWidth
    // takes a double, so even the integer 420 is turned down and not converted. A value of an
    // accepted kind but not an accepted content, such as 5 for the palette, gives eInvalidInput,
    // as an unknown name does. LayoutNumber takes bool, int8 and int32, but not int64 or double.
    const Case cases[] = {
        {u"LayoutNumber", boolVariant(true), eOk},
        {u"LayoutNumber", int8, eOk},
        {u"LayoutNumber", int32Variant(2), eOk},
        {u"LayoutNumber", int64, eInvalidResBuf},
        {u"LayoutNumber", doubleVariant(1.0), eInvalidResBuf},
        {u"Background", int32Variant(0x123456), eOk},
        {u"PaperWidth", int32Variant(420), eInvalidResBuf},
        {u"PaperWidth", stringVariant(u"420"), eInvalidResBuf},
        {u"PaperHeight", doubleVariant(100.0), eOk},
        {u"DwfPath", stringVariant(u"a.dwf"), eOk},
        {u"DwfPath", int32Variant(1), eInvalidResBuf},
        {u"ImportW3d", int32Variant(1), eInvalidResBuf},
        {u"ImportW3d", boolVariant(false), eOk},
        // No address is taken for a palette: 0 only, or the colours.
        {u"DwgPalette", int64, eInvalidInput},
        {u"DwgPalette", int32Variant(0), eOk},
        {u"DwgPalette", doubleVariant(0.0), eInvalidResBuf},
        // Names are case-sensitive.
        {u"paperwidth", doubleVariant(1.0), eInvalidInput},
        {u"NoSuchProperty", doubleVariant(1.0), eInvalidInput},
    };
    for (const Case& k : cases)
    {
        // Each case gets a fresh importer, so the checks after a refusal can compare with the
        // initial values whatever the earlier cases stored.
        const WzSmartPtr<DwfImporter> importer = DwfImporter::createObject();
        EXPECT_EQ(thrownCode([&] { putVariant(*importer, k.name, k.value); }), k.code) << narrowName(k.name) << " kind " << k.value.kind();
        if (k.code != eOk)
        {
            // A refused value leaves the property as it was.
            EXPECT_EQ(importer->props().paperWidth, 297.0);
            EXPECT_EQ(importer->props().layoutNumber, -1);
            EXPECT_TRUE(importer->props().dwfPath.isEmpty());
            EXPECT_TRUE(importer->props().importW3d);
        }
    }
    const WzSmartPtr<DwfImporter> importer = DwfImporter::createObject();
    putVariant(*importer, u"LayoutNumber", int8);
    // The int8 is widened with its sign, so -7 stays -7 and does not become 249; a bool is stored
    // as 0 or 1.
    EXPECT_EQ(importer->props().layoutNumber, -7);
    putVariant(*importer, u"LayoutNumber", boolVariant(true));
    EXPECT_EQ(importer->props().layoutNumber, 1);
    // A variant property given no value, or an object that is no variant.
    EXPECT_EQ(thrownCode([&] { importer->properties()->putAt(WzString(u"PaperWidth"), nullptr); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { importer->properties()->putAt(WzString(u"PaperWidth"), importer.get()); }),
              eInvalidResBuf);
}

TEST_F(DwfPropertiesTest, PaletteOfColoursRoundTrips)
{
    const WzSmartPtr<DwfImporter> importer = DwfImporter::createObject();
    WzArray<std::int32_t> colors;
    // Entry i is the grey with i in all three bytes, so entry 255 is 0xFFFFFF, which the check on
    // the last entry relies on.
    for (int i = 0; i < 256; ++i) colors.append(i * 0x010101);
    WzVariant palette;
    palette.setArray(colors);
    putVariant(*importer, u"DwgPalette", palette);
    ASSERT_EQ(importer->props().dwgPalette.size(), 256u);
    EXPECT_EQ(importer->props().dwgPalette[255], 0xFFFFFFu);
    const WzRxVariantPtr back = getVariant(*importer, u"DwgPalette");
    EXPECT_EQ(back->asArray<std::int32_t>().length(), 256u);
    // Any other number of colours is refused and the palette kept.
    colors.removeLast();
    // The variant is filled again from the array, which now has 255 colours, one short of the only
    // length that is taken.
    palette.setArray(colors);
    EXPECT_EQ(thrownCode([&] { putVariant(*importer, u"DwgPalette", palette); }), eInvalidInput);
    EXPECT_EQ(importer->props().dwgPalette.size(), 256u);
    // Zero means no palette and empties the stored one. It is also what DwgPalette reads as on a
    // new importer.
    putVariant(*importer, u"DwgPalette", int32Variant(0));
    EXPECT_TRUE(importer->props().dwgPalette.empty());
}

TEST_F(DwfPropertiesTest, DatabaseAndStreamTakeTheirClassOrNull)
{
    const WzSmartPtr<DwfImporter> importer = DwfImporter::createObject();
    const WzDbDatabasePtr db = newDatabase();
    // The count is taken before the importer sees the database, so the checks below measure only
    // the reference that the property adds or gives back.
    const std::uint32_t before = db->referenceCount();
    importer->properties()->putAt(WzString(u"Database"), db.get());
    // Unlike a variant, the database is held and not copied: the property takes exactly one
    // reference to the caller's object.
    EXPECT_EQ(db->referenceCount(), before + 1);
    EXPECT_EQ(importer->properties()->getAt(WzString(u"Database")).get(), db.get());
    // Another class is refused and the database kept.
    WzRxVariantPtr v = WzRxVariant::createObject();
    EXPECT_EQ(thrownCode([&] { importer->properties()->putAt(WzString(u"Database"), v.get()); }), eNotThatKindOfClass);
    // The class is checked for each entry separately: a database is a valid value for Database and
    // still no stream.
    EXPECT_EQ(thrownCode([&] { importer->properties()->putAt(WzString(u"Stream"), db.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(importer->props().database.get(), db.get());
    // Null releases it.
    importer->properties()->putAt(WzString(u"Database"), nullptr);
    EXPECT_TRUE(importer->properties()->getAt(WzString(u"Database")).isNull());
    // The count is back where it began, so neither the refused writes nor the earlier read has
    // left a reference behind.
    EXPECT_EQ(db->referenceCount(), before);
    const WzSmartPtr<WzStreamBuf> stream = dwftest::dwfMemoryStream("(W2D V06.00)");
    importer->properties()->putAt(WzString(u"Stream"), stream.get());
    EXPECT_EQ(importer->properties()->getAt(WzString(u"Stream")).get(), stream.get());
}

TEST_F(DwfPropertiesTest, EntriesAreTheThirteenPropertiesInOrderAndFixed)
{
    const WzSmartPtr<DwfImporter> a = DwfImporter::createObject();
    const WzSmartPtr<DwfImporter> b = DwfImporter::createObject();
    const WzRxDictionaryPtr props = a->properties();
    // The order is part of what is tested, since callers may address entries by index. A property
    // that is added or moved changes the indices behind it, and this list with it.
    const char16_t* const kNames[] = {u"DwfPath",      u"Password",  u"PaperWidth",          u"PaperHeight",
                                      u"Database",     u"Background", u"PreserveColorIndices", u"LayoutNumber",
                                      u"ImportW3d",    u"Stream",    u"UseStableImageNames", u"ProcessGradients",
                                      u"DwgPalette"};
    ASSERT_EQ(props->numEntries(), 13u);
    std::uint32_t i = 0;
    for (WzRxDictionaryIteratorPtr it = props->newIterator(); !it->done(); it->next(), ++i)
    {
        // This stops the test before kNames is read past its end, should the iterator yield more
        // entries than the array has.
        ASSERT_LT(i, 13u);
        EXPECT_EQ(propText(it->key()), kNames[i]);
        // The iterator, indexOf and keyAt have to agree on one numbering, so each entry is looked
        // up in all three ways.
        EXPECT_EQ(props->indexOf(WzString(kNames[i])), i);
        EXPECT_EQ(propText(props->keyAt(i)), kNames[i]);
    }
    EXPECT_EQ(i, 13u);
    // A name that differs in case only is reported as absent and is not matched loosely.
    EXPECT_EQ(props->indexOf(WzString(u"dwfpath")), WzRxDictionary::kNoIndex);
    EXPECT_FALSE(props->has(WzString(u"PAPERWIDTH")));
    EXPECT_TRUE(props->isCaseSensitive());
    // Valid indices run from 0 to 12, so 13 is the first one past the end.
    EXPECT_EQ(thrownCode([&] { props->putAtIndex(13, nullptr); }), eInvalidInput);
    // Renaming and removing are refused as operations, even for entries that exist. The count
    // below confirms that the refused calls left the entries alone.
    EXPECT_EQ(thrownCode([&] { props->setKeyAt(0, WzString(u"X")); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { props->remove(WzString(u"DwfPath")); }), eNotApplicable);
    EXPECT_EQ(thrownCode([&] { props->removeAtIndex(0); }), eNotApplicable);
    EXPECT_EQ(props->numEntries(), 13u);
    // Two importers: one list of entries, separate values; each call the same object.
    putVariant(*a, u"PaperWidth", doubleVariant(100.0));
    EXPECT_EQ(getVariant(*b, u"PaperWidth")->asDouble(), 297.0);
    // The dictionary belongs to its importer and is not rebuilt for each call, so a pointer to it
    // can be kept and compared.
    EXPECT_EQ(a->properties().get(), props.get());
    EXPECT_EQ(propText(b->properties()->keyAt(12)), u"DwgPalette");
}

TEST_F(DwfPropertiesTest, ModuleMakesImportersOfItsName)
{
    WzRxModule* pModule = wzDwfImportModuleEntry(WzString(u"VU_Viv7Izovuz"));
    ASSERT_TRUE(pModule);
    // The entry point answers the general module type; createImporter is only reachable through
    // the import module's own interface.
    auto* pDwf = dynamic_cast<HV_DWF_IMPORT::WzDwfImportModule*>(pModule);
    ASSERT_TRUE(pDwf);
    EXPECT_EQ(propText(pModule->moduleName()), u"VU_Viv7Izovuz");
    pModule->initApp();
    // The current instance is set by initApp and cleared by uninitApp, so it points to this module
    // only between the two calls.
    EXPECT_EQ(HV_DWF_IMPORT::Dwf7ImportModule::currentInstance(), pModule);
    const WzRxObjectPtr p = pDwf->createImporter();
    ASSERT_TRUE(dynamic_cast<HV_DWF_IMPORT::WzDwfImport*>(p.get()));
    // The caller's pointer is the sole owner: creation must not leave an extra reference, or the
    // importer would outlive its last user.
    EXPECT_EQ(p->referenceCount(), 1u);
    pModule->uninitApp();
    EXPECT_EQ(HV_DWF_IMPORT::Dwf7ImportModule::currentInstance(), nullptr);
    // pModule is a plain pointer that nothing releases by itself, so the module is given up
    // explicitly, after its last use and after uninitApp.
    pModule->deleteModule();
}

} // namespace
