// Variables whose value is a record or an entry, shown and set by name (the
// converters), and transparencies given as text.

#include "audit/NewDatabaseFixture.h"

#include <string>

#include "database/header/WzSysVarConverters.h"
#include "database/header/WzSysVarErrors.h"
#include "database/objects/WzDbDictionary.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/sysvars/WzSysVarHelpers.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "runtime/values/WzResBuf.h"

namespace name_valued_sysvars_test
{
using wztest::narrow;
using wztest::thrownCode;

using Converter = void (*)(WzDbDatabase*, WzResBuf*, std::int32_t);

class NameValuedSysVarsTest : public NewDatabaseFixture
{
protected:
    // The id a name converts to (type code 330 checked).
    WzDbObjectId toId(Converter convert, const char16_t* name)
    {
        WzResBufPtr p = WzResBuf::newStringBuffer(5005, WzString(name));
        convert(m_pDb.get(), p.get(), 1);
        EXPECT_EQ(p->typeCode(), 330);
        return p->objectId(m_pDb.get());
    }
    // The name an id converts to (type code 5005 checked).
    std::string toName(Converter convert, const WzDbObjectId& id)
    {
        WzResBufPtr p = WzResBuf::newBuffer(330);
        p->setObjectId(id);
        convert(m_pDb.get(), p.get(), 0);
        EXPECT_EQ(p->typeCode(), 5005);
        return narrow(p->stringValue());
    }
    WzDbObjectId addBlock(const char16_t* name)
    {
        WzSmartPtr<WzDbBlockTableRecord> p = WzDbBlockTableRecord::createObject();
        p->setName(WzString(name));
        auto pTable = checkedCast<WzDbBlockTable>(m_pDb->blockTableId().openOrThrow(WzDb::kForWrite).get());
        return pTable->add(p.get());
    }
};

TEST_F(NameValuedSysVarsTest, TransparencyTextsParseToTheirValues)
{
    struct Case
    {
        const char16_t* text;
        std::uint32_t value;  // when code is 0
        int code;
    };
    const Case cases[] = {
        {u" bylayer ", 0x00000000u, 0},
        {u"ByBlock", 0x01000000u, 0},
        {u"\t.\r\n", 0x03000000u, 0},
        {u"0", 0x020000FFu, 0},
        {u"50", 0x0200007Fu, 0},
        {u"90", 0x02000019u, 0},
        {u"40", 0x02000099u, 0},   // 0.6 * 255 = 153 exactly
        {u"33", 0x020000AAu, 0},   // 170.85 truncated
        {u"007", 0x020000EDu, 0},  // leading zeros: 7, 237.15
        {u"91", 0, eOutOfRange},
        {u"100", 0, eOutOfRange},
        {u"-5", 0, eOutOfRange},
        {u"5%", 0, eOutOfRange},
        {u"+5", 0, eOutOfRange},
        {u"1 0", 0, eOutOfRange},
        {u"99999999999999999999", 0, eOutOfRange},
        {u"BYLAYERS", 0, eOutOfRange},
        {u"", 0, eInvalidInput},
        {u" \t ", 0, eInvalidInput},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(narrow(WzString(c.text)));
        const WzResBufPtr p = WzResBuf::newStringBuffer(5005, WzString(c.text));
        if (c.code == 0)
        {
            EXPECT_EQ(parseTransparency(p.get()), c.value);
        }
        else
            EXPECT_EQ(thrownCode([&] { parseTransparency(p.get()); }), c.code);
    }
    // Only a string buffer of type code 5005 holds a transparency text.
    EXPECT_EQ(thrownCode([&] { parseTransparency(WzResBuf::newStringBuffer(1, WzString(u"50")).get()); }),
              eInvalidResBuf);
    EXPECT_EQ(thrownCode([&] { parseTransparency(WzResBuf::newInt16Buffer(5003, 50).get()); }), eInvalidResBuf);
}

TEST_F(NameValuedSysVarsTest, TransparenciesAreSetAndShownByName)
{
    const auto set = [&](const char16_t* name, const char16_t* text) {
        setSysVarByName(m_pDb.get(), WzString(name), WzResBuf::newStringBuffer(5005, WzString(text)).get());
    };
    const auto shown = [&](const char16_t* name) {
        return narrow(getSysVarByName(m_pDb.get(), WzString(name))->stringValue());
    };
    set(u"HPTRANSPARENCY", u"50");
    EXPECT_EQ(m_pDb->getHPTRANSPARENCY(), 0x0200007Fu);
    EXPECT_EQ(shown(u"HPTRANSPARENCY"), "50");
    // The hatch variable keeps "."; the current entity transparency refuses
    // it and keeps what it had.
    set(u"HPTRANSPARENCY", u".");
    EXPECT_EQ(m_pDb->getHPTRANSPARENCY(), 0x03000000u);
    set(u"cetransparency", u"byblock");
    EXPECT_EQ(shown(u"CETRANSPARENCY"), "ByBlock");
    EXPECT_THROW(set(u"CETRANSPARENCY", u"."), WzError_InvalidSysvarValue);
    EXPECT_EQ(thrownCode([&] { set(u"CETRANSPARENCY", u"95"); }), eOutOfRange);
    EXPECT_EQ(m_pDb->getCETRANSPARENCY(), 0x01000000u);
    // Without a database nothing happens.
    setSysVarByName(nullptr, WzString(u"HPTRANSPARENCY"), WzResBuf::newStringBuffer(5005, WzString(u"x")).get());
}

TEST_F(NameValuedSysVarsTest, RecordNamesConvertBothWays)
{
    // Linetypes answer their kept ByLayer record by name.
    EXPECT_EQ(toId(&linetypeConverter, u"ByLayer"), m_pDb->byLayerLinetypeId());
    EXPECT_EQ(toId(&linetypeConverter, u"continuous"), m_pDb->continuousLinetypeId());
    EXPECT_EQ(toName(&linetypeConverter, m_pDb->byLayerLinetypeId()), "ByLayer");
    EXPECT_EQ(toId(&textStyleConverter, u"Standard"), m_pDb->standardTextStyleId());
    EXPECT_EQ(toName(&layerConverter, m_pDb->layerZeroId()), "0");

    // "." is no record for the variables that allow none, a plain name for the others.
    EXPECT_TRUE(toId(&dimlayerConverter, u".").isNull());
    EXPECT_EQ(toName(&dimlayerConverter, WzDbObjectId()), ".");
    EXPECT_EQ(toName(&layerConverter, WzDbObjectId()), "");
    EXPECT_TRUE(toId(&ucsBaseConverter, u".").isNull());

    // A name the table does not hold is refused and the buffer stays.
    for (Converter convert : {&linetypeConverter, &layerConverter, &dimlayerConverter, &dimstyleConverter})
    {
        WzResBufPtr p = WzResBuf::newStringBuffer(5005, WzString(u"NoSuchRecord"));
        EXPECT_EQ(thrownCode([&] { convert(m_pDb.get(), p.get(), 1); }), eInvalidInput);
        EXPECT_EQ(p->typeCode(), 5005);
    }
    // A number is no name; a dictionary is no table.
    WzResBufPtr pNumber = WzResBuf::newInt16Buffer(5003, 1);
    EXPECT_EQ(thrownCode([&] { linetypeConverter(m_pDb.get(), pNumber.get(), 1); }), eInvalidResBuf);
    WzResBufPtr pName = WzResBuf::newStringBuffer(5005, WzString(u"X"));
    EXPECT_EQ(thrownCode([&] { convertRecordName(m_pDb->namedObjectsDictionaryId(), pName.get(), 1, nullptr); }),
              eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { linetypeConverter(nullptr, pName.get(), 1); }), eNoDatabase);
}

TEST_F(NameValuedSysVarsTest, DimensionBlocksShowWithoutOneLeadingUnderscore)
{
    struct Case
    {
        const char16_t* block;
        const char* shown;
    };
    for (const Case& c : {Case{u"_ClosedBlank", "ClosedBlank"}, Case{u"__X", "__X"}, Case{u"_", "_"},
                          Case{u"Plain_", "Plain_"}})
    {
        SCOPED_TRACE(c.shown);
        const WzDbObjectId id = addBlock(c.block);
        EXPECT_EQ(toName(&dimblkConverter, id), c.shown);
        EXPECT_EQ(toId(&dimblkConverter, c.block), id);
    }
    EXPECT_TRUE(toId(&dimblkConverter, u".").isNull());
    EXPECT_EQ(toName(&dimblkConverter, WzDbObjectId()), ".");
}

TEST_F(NameValuedSysVarsTest, StyleEntriesConvertWithTheirDefaultNames)
{
    // An empty detail view style dictionary: the default name of the
    // drawing's measurement is no entry and means none; another name is 5.
    for (const int measurement : {0, 1})
    {
        SCOPED_TRACE(measurement);
        m_pDb->setMEASUREMENT(measurement);
        const char16_t* defaultName = measurement == 1 ? u"Metric50" : u"Imperial24";
        const char16_t* otherName = measurement == 1 ? u"Imperial24" : u"Metric50";
        for (Converter convert : {&cviewdetailstyleConverter, &cviewsectionstyleConverter})
        {
            EXPECT_TRUE(toId(convert, defaultName).isNull());
            EXPECT_TRUE(toId(convert, u"").isNull());
            WzResBufPtr p = WzResBuf::newStringBuffer(5005, WzString(otherName));
            EXPECT_EQ(thrownCode([&] { convert(m_pDb.get(), p.get(), 1); }), eInvalidInput);
            EXPECT_EQ(toName(convert, WzDbObjectId()), narrow(WzString(defaultName)));
        }
    }
    // The multiline style "Standard" of a new drawing; an unknown name is no
    // style, without an error.
    const WzDbObjectId standard = toId(&cmlstyleConverter, u"Standard");
    ASSERT_FALSE(standard.isNull());
    EXPECT_EQ(toName(&cmlstyleConverter, standard), "Standard");
    EXPECT_TRUE(toId(&cmlstyleConverter, u"NoSuchStyle").isNull());
    // A table style entry by its name, and the default name when missing.
    const WzDbObjectId tableStyle = toId(&ctablestyleConverter, u"Standard");
    EXPECT_EQ(toName(&ctablestyleConverter, tableStyle), "Standard");
    // Another object than a multiline style has no style name.
    WzResBufPtr pLayer = WzResBuf::newBuffer(330);
    pLayer->setObjectId(m_pDb->layerZeroId());
    EXPECT_EQ(thrownCode([&] { cmlstyleConverter(m_pDb.get(), pLayer.get(), 0); }), eNotThatKindOfClass);
}
} // namespace name_valued_sysvars_test

namespace name_valued_sysvars_test
{
// Each record-valued variable by name: its getter gives the id its converter
// names, and a name converted back and set reaches the database's variable.
TEST_F(NameValuedSysVarsTest, RecordValuedVariablesAreRegisteredWithTheirConverters)
{
    const WzDbObjectId arrow = addBlock(u"_Dot");
    struct Case
    {
        const char16_t* name;
        const char16_t* setTo;  // a name the converter takes
        const char* shown;      // what the set value shows as
    };
    const Case cases[] = {
        {u"CELTYPE", u"Continuous", "Continuous"},  {u"DIMLTYPE", u"ByBlock", "ByBlock"},
        {u"DIMLTEX1", u"Continuous", "Continuous"}, {u"DIMLTEX2", u"ByLayer", "ByLayer"},
        {u"TEXTSTYLE", u"Standard", "Standard"},    {u"DIMTXSTY", u"Standard", "Standard"},
        {u"DIMSTYLE", u"Standard", "Standard"},     {u"DIMLAYER", u"0", "0"},
        {u"DIMBLK", u"_Dot", "Dot"},                {u"DIMLDRBLK", u".", "."},
        {u"CMLSTYLE", u"Standard", "Standard"},     {u"PUCSBASE", u".", "."},
        {u"CTABLESTYLE", u"Standard", "Standard"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(narrow(WzString(c.name)));
        const WzSmartPtr<WzSysVarInfo> pInfo = findSysVarInfo(WzString(c.name));
        ASSERT_TRUE(pInfo);
        ASSERT_TRUE(pInfo->formCallback && pInfo->setter);
        WzResBufPtr pValue = WzResBuf::newStringBuffer(5005, WzString(c.setTo));
        pInfo->formCallback(m_pDb.get(), pValue.get(), 1);
        setSysVarByName(m_pDb.get(), WzString(c.name), pValue.get());
        WzResBufPtr pShown = getSysVarByName(m_pDb.get(), WzString(c.name));
        ASSERT_TRUE(pShown);
        EXPECT_EQ(pShown->typeCode(), 330);
        EXPECT_EQ(pShown->objectId(m_pDb.get()), pValue->objectId(m_pDb.get()));
        pInfo->formCallback(m_pDb.get(), pShown.get(), 0);
        EXPECT_EQ(narrow(pShown->stringValue()), c.shown);
    }
    EXPECT_EQ(m_pDb->dimblk(), arrow);
    EXPECT_EQ(m_pDb->getCELTYPE(), m_pDb->continuousLinetypeId());
    // The setters keep their checks: a layer is no linetype.
    WzResBufPtr pLayer = WzResBuf::newBuffer(330);
    pLayer->setObjectId(m_pDb->layerZeroId());
    EXPECT_THROW(setSysVarByName(m_pDb.get(), WzString(u"CELTYPE"), pLayer.get()), WzError_InvalidSysvarValue);
    EXPECT_EQ(m_pDb->getCELTYPE(), m_pDb->continuousLinetypeId());
    EXPECT_FALSE(getSysVarByName(nullptr, WzString(u"CELTYPE")));
}
} // namespace name_valued_sysvars_test
