// The whole variable table by name: what it registers, that every name reads,
// that a value read and set again changes nothing, the dimension variables'
// setters, the variables of several places and the computed ones, and the
// header of real drawings read by name as their DXF twins hold it.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/WzTestdata.h"
// (the fixture below names the test-data folder)
#include "../SysVarsFixture.h"
#include "fileio/DwgLoadFixture.h"
#include "database/diesel/WzDbDieselService.h"
#include "database/diesel/WzDiesel.h"
#include "database/header/WzSysVarErrors.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "database/units/WzDbUnitsFormatter.h"
#include "database/undo/WzDbUndoFiler.h"
#include "runtime/host/WzClockHook.h"
#include "runtime/values/WzDateTime.h"
#include "runtime/objects/WzRxDictionary.h"
#include "support/WzSharedDrawings.h"

namespace sysvar_table_test
{
using wztest::narrow;
using wztest::thrownCode;

WzRxDictionary* variables()
{
    return sysVarDictionary();
}

std::vector<WzString> registeredNames()
{
    std::vector<WzString> names;
    WzRxDictionary* pDict = variables();
    for (std::uint32_t i = 0; i < pDict->numEntries(); ++i) names.push_back(pDict->keyAt(i));
    return names;
}

WzResBufPtr shortBuffer(std::int16_t v)
{
    // A buffer of type 5003 holds 16 bits, so larger numbers such as 70000 need a 32-bit one.
    return WzResBuf::newInt16Buffer(5003, v);
}

// Works on a new drawing with default objects and an undo record. The objects are made before the
// record starts, so set-up is no part of it; the tests then set and read variables by name and
// watch events() and undoBytes() for side effects.
class SysVarTable : public SysVarsFixture
{
protected:
    void SetUp() override
    {
        SysVarsFixture::SetUp();
        m_pDb->createDefaultObjects(0);
        m_pDb->startUndoRecord();
    }
    WzDbDatabasePtr newDefaultDrawing()
    {
        WzDbDatabasePtr pDb = newDrawing();
        pDb->createDefaultObjects(0);
        return pDb;
    }

    // Undo records written since the filer was last looked at.
    std::size_t undoBytes()
    {
        // This is the whole size of the filer in bytes, so a caller takes it before and after a
        // step and compares. Without a filer it is zero.
        auto* pFiler = static_cast<WzDbUndoFiler*>(m_pDb->undoFiler());
        return pFiler ? std::size_t(pFiler->size()) : 0;
    }
};

TEST_F(SysVarTable, RegistersEveryNameOnceWithTheLaterRecordsOfSharedNames)
{
    const std::vector<WzString> names = registeredNames();
    // The count is fixed here, so adding or dropping a variable has to be answered by a new
    // number.
    EXPECT_EQ(names.size(), 448u);
    // Names the registration writes in lower or mixed case are kept in upper case.
    for (const char16_t* key : {u"DIMSCALE", u"DIMADEC", u"MTMODE", u"ACISPROXYMODE", u"3DDWFPREC", u"CVPORT",
                                u"LOGINNAME", u"TDCREATE", u"UNDOMARKS", u"DIMLTEX2", u"VSEDGES",
                                u"VSOCCLUDEDLTYPE", u"VSSILHWIDTH"})
        EXPECT_TRUE(variables()->has(WzString(key))) << narrow(key);
    const double dimscale = getSysVarByName(m_pDb.get(), WzString(u"DIMSCALE"))->doubleValue();
    for (const char16_t* spelling : {u"dimscale", u"DimScale", u"dIMSCALe"})
        EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(spelling))->doubleValue(), dimscale);

    // The six shared names answer as the later table says: WIPEOUTFRAME set
    // alone leaves FRAME mixed, TEXTSTYLE refuses an id of another table
    // before anything is recorded, ANNOALLVISIBLE reads 5003.
    setSysVarByName(m_pDb.get(), WzString(u"FRAME"), shortBuffer(1).get());
    // The frames stand at 1 after FRAME, so one frame at 0 makes them differ, and FRAME then reads
    // 3.
    setSysVarByName(m_pDb.get(), WzString(u"WIPEOUTFRAME"), shortBuffer(0).get());
    EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"FRAME"))->int16Value(), 3);
    EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"ANNOALLVISIBLE"))->typeCode(), 5003);
    const WzResBufPtr dimanno = getSysVarByName(m_pDb.get(), WzString(u"DIMANNO"));
    EXPECT_EQ(dimanno->typeCode(), 5003);
    EXPECT_EQ(dimanno->int16Value(), 0);
    WzResBufPtr layer = WzResBuf::newBuffer(330);
    // The buffer has the right form, an object id, but names a layer; the refusal therefore has to
    // come from a look at the object behind the id. The empty event list at the end shows that it
    // came before the will-change notice.
    layer->setObjectId(m_pDb->getCLAYER());
    events().clear();
    try
    {
        setSysVarByName(m_pDb.get(), WzString(u"TEXTSTYLE"), layer.get());
        ADD_FAILURE() << "a layer was taken as the text style";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(narrow(e.description()), "Cannot set TEXTSTYLE to that value.");
    }
    EXPECT_TRUE(events().empty());
}

// Read-only names refuse a value with 4 before the database is looked at.
TEST_F(SysVarTable, ReadOnlyNamesRefuseAnyValue)
{
    // One short integer serves for names that hold dates, texts and points alike, because the
    // refusal does not depend on the value. A null database makes no difference either.
    const WzResBufPtr value = shortBuffer(1);
    for (const char16_t* name :
         {u"TDINDWG", u"TDUCREATE", u"TDUUPDATE", u"TDUSRTIMER", u"PSTYLEMODE", u"DWGCODEPAGE", u"REQUIREDVERSIONS",
          u"TDCREATE", u"TDUPDATE", u"UNDOMARKS", u"DWGNAME", u"DWGPREFIX", u"DWGTITLED", u"SYSCODEPAGE",
          u"LOGINNAME", u"DATE", u"CDATE", u"CANNOSCALEVALUE", u"DIMANNO", u"EXTMIN", u"EXTMAX", u"UCSNAME",
          u"UCSORG", u"UCSXDIR", u"UCSYDIR", u"WORLDUCS"})
    {
        EXPECT_EQ(thrownCode([&] { setSysVarByName(m_pDb.get(), WzString(name), value.get()); }), eNotApplicable)
            << narrow(name);
        EXPECT_EQ(thrownCode([&] { setSysVarByName(nullptr, WzString(name), value.get()); }), eNotApplicable)
            << narrow(name);
    }
}

// Every name reads on a new drawing, and every writable one, set again by
// name to what it reads, keeps its value with no notification and no undo.
TEST_F(SysVarTable, EveryNameReadsAndTakesItsOwnValueBackUnchanged)
{
    const std::size_t undoBefore = undoBytes();
    events().clear();
    std::size_t writable = 0;
    for (const WzString& name : registeredNames())
    {
        SCOPED_TRACE(narrow(name));
        WzResBufPtr value;
        ASSERT_EQ(thrownCode([&] { value = getSysVarByName(m_pDb.get(), name); }), 0);
        ASSERT_TRUE(value);
        // Without a database the read yields a null buffer instead of an error.
        EXPECT_FALSE(getSysVarByName(nullptr, name));
        // A null entry the drawing's setter refuses (the interference and
        // view styles of a drawing without them) is no value to set again.
        if (!findSysVarInfo(name)->setter || (value->typeCode() == 330 && value->handleValue() == 0)) continue;
        ++writable;
        const std::size_t undoBeforeThis = undoBytes();
        EXPECT_EQ(thrownCode([&] { setSysVarByName(m_pDb.get(), name, value.get()); }), 0);
        // Setting an equal value has to stop before the undo entry and the notices; the size is
        // checked per name, so a failure points to the variable.
        EXPECT_EQ(undoBytes(), undoBeforeThis);
        EXPECT_TRUE(events().empty());
        events().clear();
        const WzResBufPtr again = getSysVarByName(m_pDb.get(), name);
        ASSERT_EQ(again->typeCode(), value->typeCode());
        WzString a, b;
        // Comparing the display texts lets one check serve integers, reals, points, strings and
        // ids; the type code was compared before, since different types may look alike.
        EXPECT_EQ(narrow(formatSysVarValue(a, m_pDb.get(), again.get())),
                  narrow(formatSysVarValue(b, m_pDb.get(), value.get())));
    }
    // Keeps the test from passing with hardly a setter tried, should names lose their setters.
    EXPECT_GT(writable, 360u);
    EXPECT_TRUE(events().empty()) << events().front();
    EXPECT_EQ(undoBytes(), undoBefore);
}

// --- setters of the dimension and header tables -------------------------------------------

TEST_F(SysVarTable, SettersReadEachKindAsTheTableSays)
{
    struct Case
    {
        const char16_t* name;
        WzResBufPtr value;
        std::string expected;  // the value read back, or "code N"
    };
    WzResBufPtr angle = WzResBuf::newDoubleBuffer(5008, 0.5);
    WzResBufPtr point = WzResBuf::newPointBuffer(5002, 1.0, 2.0, 3.0);
    // The cases share one drawing and run in order. Switches turn a non-zero number into 1. DIMZIN
    // and LOFTPARAM keep the low part, 264 - 256 = 8 and 263 - 256 = 7, and USERI1 takes 16 bits,
    // 70000 - 65536 = 4464. CECOLOR 300 is no colour index and reads as BYBLOCK, and HPORIGIN
    // drops the third coordinate. A wrong type gives 68, or 67 where a point is needed; numbers
    // out of range, infinite or not a number give 145.
    const Case cases[] = {
        {u"ORTHOMODE", shortBuffer(5), "1"},
        {u"ORTHOMODE", shortBuffer(0), "0"},
        {u"LTSCALE", shortBuffer(2), "code 68"},
        {u"LTSCALE", angle, "0.5000"},
        {u"DIMZIN", shortBuffer(264), "8"},
        {u"DIMZIN", WzResBuf::newInt32Buffer(5010, 8), "code 68"},
        {u"USERI1", WzResBuf::newInt32Buffer(5010, 70000), "4464"},
        {u"CELWEIGHT", shortBuffer(-2), "-2"},
        {u"DIMLWD", shortBuffer(-1), "-1"},
        {u"LOFTPARAM", shortBuffer(263), "7"},
        {u"CECOLOR", shortBuffer(256), "BYLAYER"},
        {u"CECOLOR", shortBuffer(0), "BYBLOCK"},
        {u"CECOLOR", shortBuffer(300), "BYBLOCK"},
        {u"CECOLOR", shortBuffer(7), "7"},
        {u"CECOLOR", WzResBuf::newInt32Buffer(5010, 7), "code 68"},
        {u"HPORIGIN", point, "1.0000,2.0000"},
        {u"HPORIGIN", WzResBuf::newDoubleBuffer(5001, 1.0), "code 67"},
        {u"HYPERLINKBASE", WzResBuf::newStringBuffer(1003, WzString(u"http://a")), "http://a"},
        {u"HYPERLINKBASE", shortBuffer(1), "code 68"},
        {u"DIMALT", shortBuffer(3), "1"},
        {u"DIMADEC", shortBuffer(8), "8"},
        {u"DIMADEC", shortBuffer(9), "code 145"},
        {u"DIMADEC", shortBuffer(-2), "code 145"},
        {u"DIMADEC", WzResBuf::newDoubleBuffer(5001, 1.0), "code 68"},
        {u"DGNIMPORTMAX", WzResBuf::newDoubleBuffer(5001, std::nan("")), "code 145"},
        {u"R12SaveDeviation", WzResBuf::newDoubleBuffer(5001, -INFINITY), "code 145"},
        // Reals whose typed setters take any value.
        {u"DIMMZF", WzResBuf::newDoubleBuffer(5001, std::nan("")), "code 145"},
        {u"DIMGAP", WzResBuf::newDoubleBuffer(5001, INFINITY), "code 145"},
        {u"CENTEREXE", WzResBuf::newDoubleBuffer(5001, std::nan("")), "code 145"},
        {u"PSOLWIDTH", WzResBuf::newDoubleBuffer(5001, -INFINITY), "code 145"},
        {u"ELEVATION", WzResBuf::newDoubleBuffer(5001, std::nan("")), "code 145"},
        {u"TEXTSIZE", WzResBuf::newDoubleBuffer(5001, INFINITY), "code 145"},
        {u"SNAPBASE", WzResBuf::newPointBuffer(5002, 1.0, std::nan(""), 0.0), "code 145"},
        {u"INSBASE", WzResBuf::newPointBuffer(5009, 0.0, 0.0, -INFINITY), "code 145"},
        {u"HPORIGIN", WzResBuf::newPointBuffer(5002, std::nan(""), 0.0, 0.0), "code 145"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(narrow(c.name));
        std::string got;
        try
        {
            setSysVarByName(m_pDb.get(), WzString(c.name), c.value.get());
            WzResBufPtr p = getSysVarByName(m_pDb.get(), WzString(c.name));
            // Direction 0 turns the value into the form shown to users, for variables that have
            // such a callback.
            if (const WzSmartPtr<WzSysVarInfo> pInfo = findSysVarInfo(WzString(c.name)); pInfo->formCallback)
                pInfo->formCallback(m_pDb.get(), p.get(), 0);
            if (p->typeCode() == 5011)
            {
                // q shares the buffer with p, so the callback of CECOLOR changes what is formatted
                // below. It is borrowed for colours that are still in type 5011 at this point.
                WzSmartPtr<WzResBuf> q = p;
                findSysVarInfo(WzString(u"CECOLOR"))->formCallback(m_pDb.get(), q.get(), 0);
            }
            WzString text;
            got = narrow(formatSysVarValue(text, m_pDb.get(), p.get()));
        }
        catch (const WzError& e)
        {
            // The variable error of a refused range is reported as 145.
            got = "code " + std::to_string(dynamic_cast<const WzError_InvalidSysvarValue*>(&e) ? 145 : e.code());
        }
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(SysVarTable, DimadecMinusOneTakesTheCurrentDimdec)
{
    // -1 does not read back as such: the variable gives the value of DIMDEC, here 4. The refused 9
    // leaves that in place.
    m_pDb->setDIMDEC(4);
    setSysVarByName(m_pDb.get(), WzString(u"dimadec"), shortBuffer(-1).get());
    EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"DIMADEC"))->int16Value(), 4);
    try
    {
        setSysVarByName(m_pDb.get(), WzString(u"DIMADEC"), shortBuffer(9).get());
        ADD_FAILURE();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(narrow(e.description()), "Requires an integer between -1 and 8.");
    }
    EXPECT_EQ(m_pDb->dimadec(), 4);
}

TEST_F(SysVarTable, DecimalSeparatorForms)
{
    // Direction 1 turns the text into one character code under type 5003: a comma is 44, and the
    // escape for U+00B7 counts as one character, 183. Empty text, two characters and the code %%c
    // are refused with 5.
    const auto toStored = [&](const char16_t* text) -> std::string {
        WzResBufPtr p = WzResBuf::newStringBuffer(5005, WzString(text));
        try
        {
            findSysVarInfo(WzString(u"DIMDSEP"))->formCallback(m_pDb.get(), p.get(), 1);
        }
        catch (const WzError& e)
        {
            return "code " + std::to_string(e.code());
        }
        return std::to_string(p->typeCode()) + ":" + std::to_string(p->int16Value());
    };
    EXPECT_EQ(toStored(u","), "5003:44");
    EXPECT_EQ(toStored(u"\\U+00B7"), "5003:183");
    EXPECT_EQ(toStored(u""), "code 5");
    EXPECT_EQ(toStored(u",,"), "code 5");
    EXPECT_EQ(toStored(u"%%c"), "code 5");
    WzResBufPtr p = shortBuffer(46);
    findSysVarInfo(WzString(u"DIMDSEP"))->formCallback(m_pDb.get(), p.get(), 0);
    EXPECT_EQ(p->typeCode(), 5005);
    EXPECT_EQ(narrow(p->stringValue()), ".");
}

// --- the variables of several places and the computed ones ------------------------------

TEST_F(SysVarTable, RefusedAndEqualValuesLeaveNoNotificationAndNoUndo)
{
    struct Case
    {
        const char16_t* name;
        std::int16_t value;
    };
    // Every bound is checked before the bracket opens (DIMUNIT and the frames
    // are checked where they are stored by the original order of steps).
    const Case refused[] = {{u"DIMUNIT", 9},   {u"DIMUNIT", -1}, {u"FRAME", 4},    {u"PDFFRAME", -1},
                            {u"IMAGEFRAME", 3}, {u"OLEFRAME", 4}, {u"DWFFRAME", 7}, {u"LIMCHECK", 0},
                            {u"CVPORT", 1},     {u"GRIDDISPLAY", 16}, {u"GRIDMAJOR", 101}, {u"GRIDMAJOR", 0},
                            {u"UCSICON", -1},   {u"NAVVCUBEDISPLAY", 4}};
    const std::size_t undoBefore = undoBytes();
    for (const Case& c : refused)
    {
        SCOPED_TRACE(narrow(c.name));
        events().clear();
        // The old value is read first, so the check can show that a refusal stored nothing.
        const WzResBufPtr before = getSysVarByName(m_pDb.get(), WzString(c.name));
        const int code = thrownCode([&] { setSysVarByName(m_pDb.get(), WzString(c.name), shortBuffer(c.value).get()); });
        const std::u16string_view name(c.name);
        // LIMCHECK is in the list as the accepted case: 0 is what it holds, so the call succeeds,
        // yet leaves no notice and no undo, like a refusal.
        if (name == u"LIMCHECK")
        {
            EXPECT_EQ(code, 0); // equal: nothing to do
        }
        else
        {
            EXPECT_NE(code, 0);
        }
        EXPECT_TRUE(events().empty());
        EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(c.name))->int16Value(), before->int16Value());
    }
    EXPECT_EQ(undoBytes(), undoBefore);
    // A change is bracketed: will-change and changed once each.
    events().clear();
    setSysVarByName(m_pDb.get(), WzString(u"DIMUNIT"), shortBuffer(6).get());
    // Checks the first and last notice rather than the whole list, because DIMUNIT is stored
    // through DIMLUNIT and DIMFRAC, which leaves room for other notices in between.
    EXPECT_EQ(events().front(), "will DIMUNIT");
    EXPECT_EQ(events().back(), "changed DIMUNIT");
    EXPECT_GT(undoBytes(), undoBefore);
}

TEST_F(SysVarTable, ViewportVariablesReadAndWriteTheActiveViewport)
{
    // Any non-zero flag is on; the grid display bits go through four flags.
    setSysVarByName(m_pDb.get(), WzString(u"GRIDMODE"), shortBuffer(0).get());
    // Starting from 0 makes 7 a real change; it is taken as on and reads as 1.
    setSysVarByName(m_pDb.get(), WzString(u"GRIDMODE"), shortBuffer(7).get());
    EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"GRIDMODE"))->int16Value(), 1);
    // 5 and 10 set opposite bits, 0 none and 15 all four, so each bit is seen both on and off.
    for (std::int16_t bits : {0, 5, 10, 15, 3})
    {
        setSysVarByName(m_pDb.get(), WzString(u"GRIDDISPLAY"), shortBuffer(bits).get());
        EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"GRIDDISPLAY"))->int16Value(), bits);
    }
    setSysVarByName(m_pDb.get(), WzString(u"UCSICON"), shortBuffer(2).get());
    EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"UCSICON"))->int16Value(), 2);
    // The spacing is two-dimensional: the third coordinate, 9, reads back as 0.
    setSysVarByName(m_pDb.get(), WzString(u"SNAPUNIT"), WzResBuf::newPointBuffer(5002, 0.25, 4.0, 9.0).get());
    const WzGePoint3d snap = getSysVarByName(m_pDb.get(), WzString(u"SNAPUNIT"))->point3dValue<WzGePoint3d>();
    EXPECT_TRUE(snap.isEqualTo(WzGePoint3d(0.25, 4.0, 0.0)));
    events().clear();
    // A zero spacing in one direction is refused, and before the notices go out.
    EXPECT_NE(thrownCode([&] {
                  setSysVarByName(m_pDb.get(), WzString(u"SNAPUNIT"),
                                  WzResBuf::newPointBuffer(5002, 1.0, 0.0, 0.0).get());
              }),
              0);
    EXPECT_TRUE(events().empty());
    // The view of the model-space viewport of a new drawing looks down the Z axis.
    const WzGePoint3d dir = getSysVarByName(m_pDb.get(), WzString(u"VIEWDIR"))->point3dValue<WzGePoint3d>();
    EXPECT_TRUE(dir.isEqualTo(WzGePoint3d(0.0, 0.0, 1.0))) << dir.x << " " << dir.y << " " << dir.z;
}

TEST_F(SysVarTable, PlotStyleFollowsThePlotStyleMode)
{
    // The mode comes with the new drawing, so the test follows whichever it finds; the part after
    // the return covers the other mode.
    const bool colourDependent = m_pDb->getPSTYLEMODE() != 0;
    const WzResBufPtr p = getSysVarByName(m_pDb.get(), WzString(u"CPLOTSTYLE"));
    if (colourDependent)
    {
        EXPECT_EQ(narrow(p->stringValue()), "ByColor");
        // The text is followed by a second buffer of type 5000, so the reader gets a chain and not
        // a single value.
        ASSERT_TRUE(p->next());
        EXPECT_EQ(p->next()->typeCode(), 5000);
        // In this mode the text shown is accepted back, here in lower case, and another style name
        // is refused.
        EXPECT_EQ(thrownCode([&] {
                      setSysVarByName(m_pDb.get(), WzString(u"CPLOTSTYLE"),
                                      WzResBuf::newStringBuffer(5005, WzString(u"bycolor")).get());
                  }),
                  0);
        EXPECT_EQ(thrownCode([&] {
                      setSysVarByName(m_pDb.get(), WzString(u"CPLOTSTYLE"),
                                      WzResBuf::newStringBuffer(5005, WzString(u"Normal")).get());
                  }),
                  eNotApplicable);
        return;
    }
    // The word byblock selects type 1, while a style name such as Thin selects type 3 and reads
    // back as THIN.
    setSysVarByName(m_pDb.get(), WzString(u"CPLOTSTYLE"), WzResBuf::newStringBuffer(5005, WzString(u"byblock")).get());
    EXPECT_EQ(m_pDb->getCEPSNTYPE(), 1);
    setSysVarByName(m_pDb.get(), WzString(u"CPLOTSTYLE"), WzResBuf::newStringBuffer(5005, WzString(u"Thin")).get());
    EXPECT_EQ(m_pDb->getCEPSNTYPE(), 3);
    EXPECT_EQ(narrow(getSysVarByName(m_pDb.get(), WzString(u"CPLOTSTYLE"))->stringValue()), "THIN");
}

TEST_F(SysVarTable, DimunitMapsOntoDimlunitAndDimfrac)
{
    // Index d is the DIMUNIT set, and the tables give what it becomes: 6 is stored as DIMLUNIT 4
    // with DIMFRAC 2, whereas 4 is DIMLUNIT 4 with DIMFRAC 0. Reading works back from the pair, so
    // 0, stored as 2 and 2, reads as 2; in these tables DIMFRAC tells values apart just for
    // DIMLUNIT 4 and 5.
    const std::int16_t lunit[9] = {2, 1, 2, 3, 4, 5, 4, 5, 6};
    const std::int16_t frac[9] = {2, 0, 0, 0, 0, 0, 2, 2, 0};
    const std::int16_t readBack[9] = {2, 1, 2, 3, 4, 5, 6, 7, 8};
    for (std::int16_t d = 0; d <= 8; ++d)
    {
        setSysVarByName(m_pDb.get(), WzString(u"DIMUNIT"), shortBuffer(d).get());
        EXPECT_EQ(m_pDb->dimlunit(), lunit[d]) << d;
        EXPECT_EQ(m_pDb->dimfrac(), frac[d]) << d;
        EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"DIMUNIT"))->int16Value(), readBack[d]) << d;
    }
    // DIMUNIT can also be reached through the pair itself: 6 and 0 read as 8.
    m_pDb->setDIMLUNIT(6);
    m_pDb->setDIMFRAC(0);
    EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"DIMUNIT"))->int16Value(), 8);
}

TEST_F(SysVarTable, FrameSetsEveryFrameAndASingleOneMakesItMixed)
{
    setSysVarByName(m_pDb.get(), WzString(u"FRAME"), shortBuffer(1).get());
    for (const char16_t* name : {u"IMAGEFRAME", u"DWFFRAME", u"DGNFRAME", u"PDFFRAME", u"XCLIPFRAME", u"WIPEOUTFRAME",
                                 u"POINTCLOUDCLIPFRAME", u"FRAME"})
    {
        const WzResBufPtr p = getSysVarByName(m_pDb.get(), WzString(name));
        // Some frames may be held in 8 bits under type 280 and others in 16, so the check follows
        // the type.
        EXPECT_EQ(p->typeCode() == 280 ? p->int8Value() : p->int16Value(), 1) << narrow(name);
    }
    // The other frames stay at 1, so a single 2 makes the set mixed, which FRAME shows as 3.
    setSysVarByName(m_pDb.get(), WzString(u"PDFFRAME"), shortBuffer(2).get());
    EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"FRAME"))->int16Value(), 3);
    // IMAGEFRAME 0 on a drawing that has no image variables yet makes them.
    const WzDbDatabasePtr pFresh = newDefaultDrawing();
    // Reading gives 1 while nothing is stored, so the step to 0 is a real change and has to create
    // what holds it.
    EXPECT_EQ(getSysVarByName(pFresh.get(), WzString(u"IMAGEFRAME"))->int16Value(), 1);
    setSysVarByName(pFresh.get(), WzString(u"IMAGEFRAME"), shortBuffer(0).get());
    EXPECT_EQ(getSysVarByName(pFresh.get(), WzString(u"IMAGEFRAME"))->int16Value(), 0);
    setSysVarByName(pFresh.get(), WzString(u"IMAGEFRAME"), shortBuffer(2).get());
    EXPECT_EQ(getSysVarByName(pFresh.get(), WzString(u"IMAGEFRAME"))->int16Value(), 2);
    EXPECT_EQ(getSysVarByName(pFresh.get(), WzString(u"OLEFRAME"))->int8Value(), 2);
    setSysVarByName(pFresh.get(), WzString(u"OLEFRAME"), shortBuffer(0).get());
    EXPECT_EQ(getSysVarByName(pFresh.get(), WzString(u"OLEFRAME"))->int8Value(), 0);
}

TEST_F(SysVarTable, DrawingNameSplitsAtTheLastSlashElseBackslash)
{
    struct Case
    {
        const char16_t* path;
        const char* name;
        const char* prefix;
        std::int16_t titled;
    };
    // One forward slash is enough to make backslashes ordinary characters: /a/b\c.dwg splits after
    // /a/. Without a slash the last backslash counts. A path with neither is given whole as both
    // name and prefix, and an empty one reads as untitled, 0.
    const Case cases[] = {
        {u"c:\\x\\y.dwg", "y.dwg", "c:\\x\\", 1},
        {u"/a\\b/c.dwg", "c.dwg", "/a\\b/", 1},
        {u"/a/b\\c.dwg", "b\\c.dwg", "/a/", 1},
        {u"plain.dwg", "plain.dwg", "plain.dwg", 1},
        {u"", "", "", 0},
    };
    for (const Case& c : cases)
    {
        m_pImpl->m_fileName = WzString(c.path);
        EXPECT_EQ(narrow(getSysVarByName(m_pDb.get(), WzString(u"DWGNAME"))->stringValue()), c.name);
        EXPECT_EQ(narrow(getSysVarByName(m_pDb.get(), WzString(u"DWGPREFIX"))->stringValue()), c.prefix);
        EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"DWGTITLED"))->int16Value(), c.titled);
    }
}

void fixedClock(WzDateTime& now)
{
    // None of the time's parts is zero, so hours, minutes, seconds and milliseconds all show in
    // the result.
    now.setCalendarDate(3, 14, 2021);
    now.setTimeOfDay(15, 9, 26, 535);
}

TEST_F(SysVarTable, DatesAndLoginNameFollowTheClockAndTheHostSetting)
{
    // The clock function is shared, so the previous one is put back as soon as both values are
    // read and before the checks.
    const WzClockFunction previous = setClockFunction(&fixedClock);
    const double cdate = getSysVarByName(m_pDb.get(), WzString(u"CDATE"))->doubleValue();
    const double date = getSysVarByName(m_pDb.get(), WzString(u"DATE"))->doubleValue();
    setClockFunction(previous);
    EXPECT_NEAR(cdate, 20210314.0 + 0.15 + 0.0009 + 0.000026 + 0.00000535, 1e-8);
    // 14 March 2021 is Julian day 2459288; 15:09:26.535 is 54566535 ms.
    EXPECT_NEAR(date, 2459288.0 + 54566535.0 / 86400000.0, 1e-9);

    // The name comes from the host services and not from the drawing, which is why it is cleared
    // again at the end.
    EXPECT_EQ(narrow(getSysVarByName(m_pDb.get(), WzString(u"LOGINNAME"))->stringValue()), "");
    m_services.setUserName(WzString(u"drafter"));
    EXPECT_EQ(narrow(getSysVarByName(m_pDb.get(), WzString(u"LOGINNAME"))->stringValue()), "drafter");
    m_services.setUserName(WzString());
}

TEST_F(SysVarTable, SpaceDependentVariablesFollowTilemode)
{
    // With TILEMODE on, LIMMIN stands for the model-space limits, so the paper-space pair behind
    // PLIMMIN must stay as it was.
    ASSERT_TRUE(m_pDb->getTILEMODE());
    EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"CVPORT"))->int16Value(), 2);
    setSysVarByName(m_pDb.get(), WzString(u"LIMMIN"), WzResBuf::newPointBuffer(5002, -3.0, 4.5, 0.0).get());
    EXPECT_TRUE(m_pDb->getLIMMIN().isEqualTo(WzGePoint2d(-3.0, 4.5)));
    EXPECT_FALSE(m_pDb->getPLIMMIN().isEqualTo(WzGePoint2d(-3.0, 4.5)));
    // There are two kinds of refusal: 1 is below the first model-space number, 2, whereas 9 is a
    // possible number with no viewport behind it.
    EXPECT_EQ(thrownCode([&] { setSysVarByName(m_pDb.get(), WzString(u"CVPORT"), shortBuffer(1).get()); }),
              eInvalidInput);
    EXPECT_EQ(thrownCode([&] { setSysVarByName(m_pDb.get(), WzString(u"CVPORT"), shortBuffer(9).get()); }), 28);
    EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"WORLDUCS"))->int16Value(), 1);
    WzResBufPtr ucs = getSysVarByName(m_pDb.get(), WzString(u"UCSXDIR"));
    EXPECT_EQ(ucs->typeCode(), 5009);
    EXPECT_TRUE(ucs->point3dValue<WzGePoint3d>().isEqualTo(WzGePoint3d(1.0, 0.0, 0.0)));
}

// In model space CVPORT numbers the "*Active" records 2, 3, ... by
// ascending handle: three records in the order of handles 0x30, 0x2A, 0x41
// (moved past the handles a new drawing takes), beside the drawing's own.
TEST_F(SysVarTable, CvportNumbersTheActiveRecordsByAscendingHandle)
{
    ASSERT_TRUE(m_pDb->getTILEMODE());
    // Noted before the others are added, since the steps below change which record is active and
    // one of them returns to this one.
    const WzDbObjectId own = [&] {
        WzDbObjectPtr pTable = m_pDb->viewportTableId().openOrThrow(WzDb::kForRead);
        return checkedCast<WzDbViewportTable>(pTable.get())->activeRecordId();
    }();
    ASSERT_FALSE(own.isNull());
    // The smallest of the three, 0x2A, lands 0x100 past the next free handle, and the others keep
    // their distance from it. The drawing's own record thus has the lowest handle and number 2.
    const std::uint64_t base = m_pDb->nextHandle().value() + 0x100 - 0x2A;
    std::map<std::uint64_t, WzDbObjectId> byHandle;
    // Added out of handle order on purpose: numbering by insertion would give 0x30 the 3 that
    // belongs to 0x2A.
    for (std::uint64_t h : {0x30u, 0x2Au, 0x41u})
    {
        WzRxObjectPtr pNew = wzDbClassDesc(WzDbClass::AcDbViewportTableRecord)->createObject();
        WzSmartPtr<WzDbViewportTableRecord> p = checkedCast<WzDbViewportTableRecord>(pNew.get());
        // The records share one name, so the name cannot tell them apart or order them.
        static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()))->assignName(WzString(u"*Active"));
        WzDbHandle handle(base + h);
        ASSERT_FALSE(m_pDb->addObject(p.get(), m_pDb->viewportTableId(), &handle).isNull());
        WzDbObjectPtr pTable = m_pDb->viewportTableId().openOrThrow(WzDb::kForWrite);
        byHandle[h] = checkedCast<WzDbSymbolTable>(pTable.get())->add(p.get());
    }
    const auto makeActive = [&](const WzDbObjectId& id) {
        WzDbObjectPtr pTable = m_pDb->viewportTableId().openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbViewportTable>(pTable.get())->makeActive(id);
    };
    const auto active = [&] {
        WzDbObjectPtr pTable = m_pDb->viewportTableId().openOrThrow(WzDb::kForRead);
        return checkedCast<WzDbViewportTable>(pTable.get())->activeRecordId();
    };
    const auto cvport = [&] { return getSysVarByName(m_pDb.get(), WzString(u"CVPORT"))->int16Value(); };
    // Sorted: the drawing's own, 0x2A, 0x30, 0x41.
    EXPECT_EQ(cvport(), 2);
    // 0x30 is third in handle order, after the drawing's own and 0x2A, and numbers start at 2, so
    // it reads 4.
    makeActive(byHandle[0x30]);
    EXPECT_EQ(cvport(), 4);
    setSysVarByName(m_pDb.get(), WzString(u"CVPORT"), shortBuffer(3).get());
    EXPECT_EQ(active(), byHandle[0x2A]);
    EXPECT_EQ(cvport(), 3);
    setSysVarByName(m_pDb.get(), WzString(u"CVPORT"), shortBuffer(5).get());
    EXPECT_EQ(active(), byHandle[0x41]);
    setSysVarByName(m_pDb.get(), WzString(u"CVPORT"), shortBuffer(2).get());
    EXPECT_EQ(active(), own);
    // Past the records, or below 2: refused, nothing changes.
    events().clear();
    // Four records take the numbers 2 to 5, so 6 has none.
    EXPECT_EQ(thrownCode([&] { setSysVarByName(m_pDb.get(), WzString(u"CVPORT"), shortBuffer(6).get()); }), 28);
    EXPECT_EQ(thrownCode([&] { setSysVarByName(m_pDb.get(), WzString(u"CVPORT"), shortBuffer(1).get()); }),
              eInvalidInput);
    EXPECT_EQ(active(), own);
    EXPECT_TRUE(events().empty());
}

// DIESEL reaches every table's variables by name, in their display form.
TEST_F(SysVarTable, DieselReadsVariablesOfEveryTable)
{
    m_pImpl->m_fileName = WzString(u"c:\\plans\\site.dwg");
    // DIMUNIT 6 is held as DIMLUNIT 4, so one setting serves to check a computed and a stored
    // variable below.
    setSysVarByName(m_pDb.get(), WzString(u"DIMUNIT"), shortBuffer(6).get());
    struct Case
    {
        const char16_t* expression;
        const char* expected;
    };
    const Case cases[] = {
        {u"$(getvar,dwgname)", "site.dwg"},
        {u"$(getvar,DIMUNIT)", "6"},
        {u"$(getvar,dimlunit)", "4"},
        {u"$(getvar,clayer)", "0"},
        {u"$(getvar,cecolor)", "BYLAYER"},
        {u"$(getvar,cvport)", "2"},
    };
    for (const Case& c : cases)
    {
        // A fresh zeroed buffer per case keeps text from an earlier, longer result out of the
        // comparison.
        char16_t out[kDieselBufferSize] = {};
        dieselEvaluate(c.expression, out, m_pDb.get());
        EXPECT_EQ(narrow(WzString(out)), c.expected) << narrow(c.expression);
    }
}

// --- the header of real drawings, read by name as their DXF twins hold it -------------------

struct DxfHeaderValue
{
    // Group codes with their raw text, in the order of the DXF. A point takes one pair per
    // coordinate; the text is turned into numbers later, when the variable's type is known.
    std::vector<std::pair<int, std::string>> groups;
};

// Returns the header variables by name without the dollar sign. The text is read as pairs of
// lines, a group code and its value; a path that cannot be opened gives an empty map, which the
// caller checks.
std::map<std::string, DxfHeaderValue> readDxfHeader(const std::string& path)
{
    std::map<std::string, DxfHeaderValue> out;
    std::ifstream in(path);
    std::string codeLine, value;
    bool inHeader = false;
    std::string current;
    // Takes off the carriage return that getline leaves when lines end in CR LF. Spaces stay, as
    // they may belong to a value.
    const auto trim = [](std::string& s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) s.pop_back();
    };
    while (std::getline(in, codeLine) && std::getline(in, value))
    {
        trim(codeLine);
        trim(value);
        const int code = std::atoi(codeLine.c_str());
        if (code == 2 && value == "HEADER") inHeader = true;
        if (!inHeader) continue;
        if (code == 0 && value == "ENDSEC") break;
        if (code == 9)
        {
            current = value.substr(1);
            // Naming the key creates the entry, so a variable without values is still listed and
            // later reported as having no value.
            out[current];
            continue;
        }
        // Pairs before the first name are dropped, among them the one that opened the section.
        if (!current.empty()) out[current].groups.emplace_back(code, value);
    }
    return out;
}

std::string upper(std::string s)
{
    // toupper needs a value in the range of unsigned char; passing another negative char would be
    // undefined behaviour.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The differences between the variable read by name and the DXF's groups;
// empty when they agree.
std::string compareWithDxf(WzDbDatabase* pDb, const WzString& name, const DxfHeaderValue& dxf)
{
    WzResBufPtr p = getSysVarByName(pDb, name);
    if (!p || dxf.groups.empty()) return "no value";
    const int code = dxf.groups[0].first;
    const std::string& text = dxf.groups[0].second;
    // The tolerance is relative above 1 and absolute below: a Julian date of 2459288 may differ by
    // about 0.0000025, a value of 0.5 by 1e-12.
    const auto realsAgree = [](double a, double b) { return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b)); };
    switch (p->typeCode())
    {
    case 5001:
    case 5008:
        return realsAgree(p->doubleValue(), std::strtod(text.c_str(), nullptr)) ? "" : "real " + text + " vs " + std::to_string(p->doubleValue());
    case 5002:
    case 5009:
    {
        const WzGePoint3d v = p->point3dValue<WzGePoint3d>();
        const double xs[3] = {v.x, v.y, v.z};
        // Compares the coordinates the DXF holds; a two-dimensional point has two groups, and its
        // third coordinate is then not looked at.
        for (std::size_t i = 0; i < dxf.groups.size() && i < 3; ++i)
            if (!realsAgree(xs[i], std::strtod(dxf.groups[i].second.c_str(), nullptr)))
                return "point " + dxf.groups[i].second + " vs " + std::to_string(xs[i]);
        return "";
    }
    case 330:
    {
        // Under these codes the DXF holds a handle, compared in hexadecimal; under other codes it
        // holds the object's name, so the id is turned into its name first.
        if (code >= 320 && code < 370)
        {
            char hex[32];
            std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(p->handleValue()));
            return upper(text) == hex ? "" : "handle " + text + " vs " + hex;
        }
        findSysVarInfo(name)->formCallback(pDb, p.get(), 0);
        std::string shown = upper(narrow(p->stringValue()));
        std::string held = upper(text);
        // No object may be written as empty text or as a dot, so both sides are brought to the
        // dot.
        if (held.empty()) held = ".";
        if (shown.empty()) shown = ".";
        // Block names are shown without their one leading underscore.
        if (held.size() > 1 && held[0] == '_' && held[1] != '_') held = held.substr(1);
        return shown == held ? "" : "name " + text + " vs " + shown;
    }
    case 5011:
    {
        findSysVarInfo(name)->formCallback(pDb, p.get(), 0);
        const int index = std::atoi(text.c_str());
        std::string expected = index == 256 ? "BYLAYER" : index == 0 ? "BYBLOCK" : std::to_string(index);
        // A group 420 holds a true colour and outranks the index: 16711680 is 0xFF0000 and gives
        // RGB:255,0,0.
        for (const auto& g : dxf.groups)
            if (g.first == 420)
            {
                const long rgb = std::atol(g.second.c_str());
                expected = "RGB:" + std::to_string((rgb >> 16) & 255) + "," + std::to_string((rgb >> 8) & 255) + "," +
                           std::to_string(rgb & 255);
            }
        const std::string shown = narrow(p->stringValue());
        return shown == expected ? "" : "colour " + expected + " vs " + shown;
    }
    case 5005:
    {
        std::string shown = narrow(p->stringValue());
        // Group 440 packs the method in the top byte and the opacity in the low one. 33554559 is
        // 0x0200007F: method 2, 127 * 100 / 255 rounds to 50, and 100 - 50 gives 50.
        if (code == 440)
        {
            const long t = std::atol(text.c_str());
            const long method = (t >> 24) & 255;
            const std::string expected = method == 0   ? "ByLayer"
                                         : method == 1 ? "ByBlock"
                                         : method == 3 ? "."
                                                       : std::to_string(100 - std::lround((t & 255) * 100.0 / 255.0));
            return shown == expected ? "" : "transparency " + expected + " vs " + shown;
        }
        return shown == text ? "" : "text " + text + " vs " + shown;
    }
    default:
    {
        if (code >= 0 && code <= 9)
        {
            // A number shown by its name (the code page).
            findSysVarInfo(name)->formCallback(pDb, p.get(), 0);
            return upper(narrow(p->stringValue())) == upper(text) ? "" : "name " + text;
        }
        long stored = 0;
        switch (p->typeCode())
        {
        case 290: stored = p->boolValue() ? 1 : 0; break;
        // Taken without sign, so a byte of 255 stays 255 and matches the held value, which is cut
        // to 8 bits below.
        case 280: stored = static_cast<std::uint8_t>(p->int8Value()); break;
        case 5010: stored = p->int32Value(); break;
        case 160: stored = static_cast<long>(p->int64Value()); break;
        default: stored = p->int16Value(); break;
        }
        long held = std::atol(text.c_str());
        // Brought to the width of the variable: 65535 in the DXF is the same 16 bits as -1.
        if (p->typeCode() == 5003) held = static_cast<std::int16_t>(held);
        if (p->typeCode() == 280) held &= 255;
        return stored == held ? "" : "integer " + text + " vs " + std::to_string(stored);
    }
    }
}

// Tests that read saved drawings use the loading fixture and need no new drawing of their own.
class SysVarTableDrawings : public DwgLoadFixture
{
};

TEST_F(SysVarTableDrawings, HeaderVariablesReadByNameAsTheDxfTwinHoldsThem)
{
    if (!wztest::testdataPresent()) GTEST_SKIP() << "no test drawings";
    // Names whose value is that of the save, not of the drawing: the DWG and
    // its DXF twin are different saves (the test checks that their universal
    // update times lie apart), so the update times, the editing timers and,
    // where the twins' contents moved, the extents differ. TDCREATE is a
    // local time: the DXF's is 2 hours past its TDUCREATE (the saving
    // machine's zone), ours is in this machine's zone. TDUCREATE itself is
    // compared.
    const std::set<std::string> kPerSave = {"TDUPDATE", "TDUUPDATE", "TDINDWG", "TDUSRTIMER", "TDCREATE"};
    const std::set<std::string> kPerSaveAndExtents = {"TDUPDATE", "TDUUPDATE", "TDINDWG", "TDUSRTIMER",
                                                      "TDCREATE", "EXTMIN",    "EXTMAX"};
    struct Case
    {
        const char* stem;
        std::size_t inTables;
        // Names in this set count as found but are not compared, so the set has to hold names that
        // occur in both the header and the table; otherwise the sum below fails.
        const std::set<std::string>* savedApart;
    };
    for (const Case& c : {Case{"example_2000", 161, &kPerSaveAndExtents}, Case{"example_2018", 212, &kPerSaveAndExtents},
                          Case{"sample_2018", 212, &kPerSave}})
    {
        SCOPED_TRACE(c.stem);
        const std::string base = std::string(WZ_TESTDATA) + "/drawings/" + c.stem;
        const std::map<std::string, DxfHeaderValue> header = readDxfHeader(base + ".dxf");
        ASSERT_FALSE(header.empty());
        // The drawing is only read here, so a shared one will do; the test below, which sets CTAB
        // and CVPORT, calls read() instead.
        const WzDbDatabasePtr pDb = sharedRead(base + ".dwg");
        ASSERT_TRUE(pDb);
        std::size_t inTables = 0, agreeing = 0;
        std::string differences;
        for (const auto& [name, value] : header)
        {
            // Widens each byte to one 16-bit unit, which suits names in plain ASCII.
            const WzString key(reinterpret_cast<const char16_t*>(std::u16string(name.begin(), name.end()).c_str()));
            if (!findSysVarInfo(key)) continue;
            ++inTables;
            if (c.savedApart->count(name)) continue;
            std::string difference;
            try
            {
                difference = compareWithDxf(pDb.get(), key, value);
            }
            catch (const WzError& e)
            {
                // An error counts as a difference, so the loop goes on and one run reports all the
                // names that disagree.
                difference = "code " + std::to_string(e.code());
            }
            if (difference.empty())
                ++agreeing;
            else
                differences += name + ": " + difference + "\n";
        }
        EXPECT_EQ(inTables, c.inTables);
        // For example_2000 this is 161 - 7 = 154, for the two 2018 drawings 212 - 7 = 205 and 212
        // - 5 = 207.
        EXPECT_EQ(agreeing, c.inTables - c.savedApart->size());
        EXPECT_EQ(differences, "");
        // The twins are different saves: more than a second apart.
        const double dxfUpdate = std::strtod(header.at("TDUUPDATE").groups.at(0).second.c_str(), nullptr);
        const double dwgUpdate = getSysVarByName(pDb.get(), WzString(u"TDUUPDATE"))->doubleValue();
        EXPECT_GT(std::fabs(dwgUpdate - dxfUpdate), 1.0 / 86400.0);
    }
}
// The variables kept outside the header, read by name from a DWG and from
// its DXF twin: the frames, CTAB by name and by id, CVPORT, the
// space-dependent pairs, the viewport and the visual-style variables, in
// every layout and with each floating viewport of a layout current.
// example_2018 has no floating viewport; gh109_1 has one. Left out: the
// extents, and the view of "*Active", which is the save's: the twins are
// different saves (checked), and example_2018's DXF holds 5772 as the view
// centre's x, its binary DXF 4143, its DWG 8367; gh109_1's DXF a view
// height of 14361, its DWG 9228.
TEST_F(SysVarTableDrawings, PlacesReadAlikeFromDwgAndDxf)
{
    if (!wztest::testdataPresent()) GTEST_SKIP() << "no test drawings";
    std::vector<WzString> names;
    for (const char16_t* n :
         {u"FRAME", u"IMAGEFRAME", u"WIPEOUTFRAME", u"XCLIPFRAME", u"PDFFRAME", u"DWFFRAME", u"DGNFRAME",
          u"POINTCLOUDCLIPFRAME", u"CTAB", u"CVPORT", u"INSBASE", u"LIMMIN", u"LIMMAX", u"LIMCHECK", u"ELEVATION",
          u"UCSORG", u"UCSXDIR", u"UCSYDIR", u"UCSNAME", u"WORLDUCS", u"GRIDMODE", u"GRIDUNIT", u"SNAPMODE",
          u"SNAPUNIT", u"SNAPBASE", u"SNAPANG", u"SNAPSTYL", u"SNAPISOPAIR", u"VIEWCTR", u"VIEWSIZE", u"VIEWDIR",
          u"VIEWTWIST", u"TARGET", u"LENSLENGTH", u"FRONTZ", u"BACKZ", u"VIEWMODE", u"UCSICON", u"UCSFOLLOW",
          u"UCSVP", u"GRIDDISPLAY", u"GRIDMAJOR", u"PERSPECTIVE"})
        names.emplace_back(n);
    // The visual-style variables are taken from the registry by their prefix, so new ones join
    // without being listed.
    for (const WzString& n : registeredNames())
        if (n.left(2) == WzString(u"VS")) names.push_back(n);
    // 43 names are listed above; the 20 more guard against the prefix finding hardly a name.
    ASSERT_GT(names.size(), 43u + 20u);

    // Gives the value as users see it, so ids show as names where the variable has a form
    // callback. A null buffer becomes the word null and compares like a text.
    const auto shown = [](WzDbDatabase* pDb, const WzString& name) {
        WzResBufPtr p = getSysVarByName(pDb, name);
        if (!p) return std::string("null");
        if (const WzSmartPtr<WzSysVarInfo> pInfo = findSysVarInfo(name); pInfo && pInfo->formCallback)
            pInfo->formCallback(pDb, p.get(), 0);
        WzString text;
        formatSysVarValue(text, pDb, p.get());
        return narrow(text);
    };
    struct Case
    {
        const char* stem;
        std::set<std::string> savedApart;  // "place name"
        std::size_t floating;
    };
    const Case cases[] = {
        {"example_2018", {"as read VIEWCTR", "as read TARGET", "Model VIEWCTR", "Model TARGET"}, 0},
        {"2013/gh109_1",
         {"as read VIEWCTR", "as read VIEWSIZE", "as read TARGET", "Model VIEWCTR", "Model VIEWSIZE", "Model TARGET"},
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stem);
        // Names the place and variable in hand. It serves as the key into savedApart and, being
        // declared outside the try block, tells the handler where an error arose.
        std::string step = "reading";
        try
        {
            const std::string base = std::string(WZ_TESTDATA) + "/drawings/" + c.stem;
            const WzDbDatabasePtr pDwg = read(base + ".dwg"), pDxf = read(base + ".dxf");
            ASSERT_TRUE(pDwg && pDxf);
            // Runs over the names in the present state of both drawings and gathers what differs
            // as text, so it can be repeated after a change of layout or viewport.
            const auto differences = [&](const std::string& where) {
                std::string out;
                for (const WzString& name : names)
                {
                    step = where + " " + narrow(name);
                    if (c.savedApart.count(step)) continue;
                    const std::string a = shown(pDwg.get(), name), b = shown(pDxf.get(), name);
                    if (a != b) out += step + ": " + a + " vs " + b + "\n";
                }
                // CTAB by id: the same layout record in both.
                const WzResBufPtr idDwg = getSysVarByName(pDwg.get(), WzString(u"CTAB"));
                const WzResBufPtr idDxf = getSysVarByName(pDxf.get(), WzString(u"CTAB"));
                // The text compared above need not show the id, so it is checked separately: type
                // 330 and the same handle on both sides.
                if (idDwg->typeCode() != 330 || idDwg->handleValue() != idDxf->handleValue())
                    out += where + " CTAB id\n";
                return out;
            };
            std::vector<WzString> layouts;
            {
                // The names are copied out within this block, so the dictionary is let go before
                // CTAB changes the layout.
                const WzDbObjectPtr pDict = pDwg->layoutDictionaryId(false).openOrThrow(WzDb::kForRead);
                for (WzDbDictionaryIteratorPtr it = checkedCast<WzDbDictionary>(pDict.get())->newIterator();
                     !it->done(); it->next())
                    layouts.push_back(it->name());
            }
            ASSERT_GE(layouts.size(), 2u);
            // Taken before CTAB is touched, in the state in which the drawings were read.
            std::string found = differences("as read");
            std::size_t floating = 0;
            for (const WzString& layout : layouts)
            {
                step = "CTAB " + narrow(layout);
                // CTAB takes the layout's id.
                for (WzDbDatabase* pDb : {pDwg.get(), pDxf.get()})
                {
                    // Ids belong to one drawing, so the layout is looked up by name in the
                    // dictionary of the one being set.
                    const WzDbObjectPtr pDict = pDb->layoutDictionaryId(false).openOrThrow(WzDb::kForRead);
                    const WzResBufPtr id = WzResBuf::newBuffer(330);
                    id->setObjectId(checkedCast<WzDbDictionary>(pDict.get())->getAt(layout));
                    setSysVarByName(pDb, WzString(u"CTAB"), id.get());
                }
                EXPECT_EQ(shown(pDwg.get(), WzString(u"CTAB")), narrow(layout));
                found += differences(narrow(layout));
                // Each floating viewport of a paper layout current in turn.
                if (pDwg->getTILEMODE()) continue;
                // Tries a fixed run of numbers instead of asking which viewports exist: one the
                // DWG refuses is passed over, so gaps do not matter.
                for (std::int16_t n = 2; n < 20; ++n)
                {
                    const WzResBufPtr number = shortBuffer(n);
                    if (thrownCode([&] { setSysVarByName(pDwg.get(), WzString(u"CVPORT"), number.get()); }) != 0)
                        continue;
                    // Not wrapped like the call before: a number the DWG takes and the DXF refuses
                    // throws to the handler and fails the test.
                    setSysVarByName(pDxf.get(), WzString(u"CVPORT"), number.get());
                    EXPECT_EQ(getSysVarByName(pDwg.get(), WzString(u"CVPORT"))->int16Value(), n);
                    ++floating;
                    found += differences(narrow(layout) + " viewport " + std::to_string(n));
                }
            }
            // The count shows that the loop did reach the floating viewport of gh109_1 and found
            // none in example_2018.
            EXPECT_EQ(floating, c.floating);
            EXPECT_EQ(found, "");
            if (!c.savedApart.empty())
            {
                // The exceptions rest on the twins being different saves, so their update times
                // must lie more than a second apart, a second being 1/86400 of a day.
                EXPECT_GT(std::fabs(getSysVarByName(pDwg.get(), WzString(u"TDUUPDATE"))->doubleValue() -
                                    getSysVarByName(pDxf.get(), WzString(u"TDUUPDATE"))->doubleValue()),
                          1.0 / 86400.0);
            }
        }
        catch (const WzError& e)
        {
            ADD_FAILURE() << "error " << e.code() << " at " << step;
        }
    }
}
} // namespace sysvar_table_test
