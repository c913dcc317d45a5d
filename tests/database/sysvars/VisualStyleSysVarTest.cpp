// The visual-style variables by name: what each reads from and writes into
// the active viewport's style, the private copy a first change makes, the
// colour texts, and refusals that leave nothing behind.

#include <cmath>
#include <string>

#include "../SysVarsFixture.h"
#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "database/objects/WzDbDictionary.h"
#include "database/scene/WzDbVisualStyle.h"
#include "database/sysvars/WzActiveViewport.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "database/sysvars/WzVisualStyleSysVars.h"
#include "database/undo/WzDbUndoFiler.h"
#include "gi/WzGiVariant.h"
#include "runtime/values/WzCmEntityColor.h"

namespace visual_style_sysvar_test
{
using wztest::narrow;
using wztest::thrownCode;

class VisualStyleVars : public SysVarsFixture
{
protected:
    void SetUp() override
    {
        SysVarsFixture::SetUp();
        m_pDb->createDefaultObjects(0);
        m_pDb->startUndoRecord();
    }

    void set(const char16_t* name, std::int16_t value)
    {
        setSysVarByName(m_pDb.get(), WzString(name), WzResBuf::newInt16Buffer(5003, value).get());
    }
    void setText(const char16_t* name, const char16_t* text)
    {
        setSysVarByName(m_pDb.get(), WzString(name), WzResBuf::newStringBuffer(5005, WzString(text)).get());
    }
    std::int16_t get(const char16_t* name) { return getSysVarByName(m_pDb.get(), WzString(name))->int16Value(); }
    std::string getText(const char16_t* name)
    {
        const WzResBufPtr p = getSysVarByName(m_pDb.get(), WzString(name));
        EXPECT_EQ(p->typeCode(), 5005);
        return narrow(p->stringValue());
    }

    WzDbObjectId viewportStyleId()
    {
        const WzDbObjectPtr pViewport = openActiveViewport(m_pDb.get(), WzDb::kForRead);
        return viewportDataOf(pViewport.get()).visualStyle(pViewport.get());
    }
    WzDbObjectId presetId(const char16_t* key)
    {
        const WzDbObjectPtr pObject = m_pDb->visualStyleDictionaryId(true).openOrThrow(WzDb::kForRead, false);
        return static_cast<WzDbDictionary*>(pObject.get())->getAt(WzString(key));
    }
    void useStyle(const WzDbObjectId& id)
    {
        const WzDbObjectPtr pViewport = openActiveViewport(m_pDb.get(), WzDb::kForWrite);
        viewportDataOf(pViewport.get()).setVisualStyle(pViewport.get(), id);
    }
    WzSmartPtr<WzDbVisualStyle> style(const WzDbObjectId& id)
    {
        const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead, false);
        return WzSmartPtr<WzDbVisualStyle>(dynamic_cast<WzDbVisualStyle*>(p.get()));
    }
    WzSmartPtr<WzDbVisualStyle> current() { return style(viewportStyleId()); }
    // Writes a property of the viewport's private copy directly.
    void poke(std::int32_t property, std::int32_t value)
    {
        const WzSmartPtr<WzDbVisualStyle> p = openVisualStyleForChange(m_pDb.get());
        p->setPropertyValue(property, value, 1);
    }
    std::uint32_t entries()
    {
        const WzDbObjectPtr pObject = m_pDb->visualStyleDictionaryId(true).openOrThrow(WzDb::kForRead, false);
        return static_cast<WzDbDictionary*>(pObject.get())->numEntries();
    }
    std::size_t undoBytes()
    {
        auto* pFiler = static_cast<WzDbUndoFiler*>(m_pDb->undoFiler());
        return pFiler ? std::size_t(pFiler->size()) : 0;
    }
};

TEST_F(VisualStyleVars, FirstChangeCopiesANamedStyleOnceAndLeavesItAlone)
{
    const WzDbObjectId realistic = presetId(u"Realistic");
    ASSERT_FALSE(realistic.isNull());
    useStyle(realistic);
    const std::int32_t haloBefore = style(realistic)->propertyValue(22)->asInt();
    const std::uint32_t before = entries();

    set(u"VSHALOGAP", 7);
    const WzDbObjectId copy = viewportStyleId();
    EXPECT_NE(copy, realistic);
    EXPECT_EQ(entries(), before + 1);
    const WzDbObjectPtr pDictObject = m_pDb->visualStyleDictionaryId(true).openOrThrow(WzDb::kForRead, false);
    const std::string key = narrow(static_cast<WzDbDictionary*>(pDictObject.get())->nameAt(copy));
    EXPECT_EQ(key.rfind("*A", 0), 0u) << key;
    EXPECT_EQ(current()->type(), 10);
    EXPECT_EQ(narrow(current()->description()), "*");
    EXPECT_EQ(current()->propertyValue(22)->asInt(), 7);
    EXPECT_EQ(get(u"VSHALOGAP"), 7);
    // The named style keeps its value.
    EXPECT_EQ(style(realistic)->propertyValue(22)->asInt(), haloBefore);
    EXPECT_NE(style(realistic)->type(), 10);

    // Later changes edit the same copy.
    set(u"VSHALOGAP", 0);
    set(u"VSSILHWIDTH", 9);
    EXPECT_EQ(viewportStyleId(), copy);
    EXPECT_EQ(entries(), before + 1);
    EXPECT_EQ(get(u"VSHALOGAP"), 0);
    EXPECT_FALSE(current()->propertyValue(14)->asInt() & 16);
}

// A new drawing's viewport shows the plain 2D wireframe: its copy is made to
// look as it did.
TEST_F(VisualStyleVars, CopyOfThePlainWireframeGetsShadedEdgeSettings)
{
    const WzDbObjectId wireframe = presetId(u"2dWireframe");
    ASSERT_FALSE(wireframe.isNull());
    useStyle(wireframe);
    ASSERT_EQ(style(wireframe)->type(), 4);
    // Make the wireframe's edge colour "none" so that the copy must replace it.
    {
        const WzSmartPtr<WzDbVisualStyle> p = style(wireframe);
        ASSERT_EQ(p->upgradeOpen(), eOk);
        WzCmColor none;
        none.setColorMethod(WzCmEntityColor::kNone);
        p->setPropertyValue(15, &none, 1);
    }
    set(u"VSISOONTOP", 1);
    const WzSmartPtr<WzDbVisualStyle> pCopy = current();
    ASSERT_NE(viewportStyleId(), wireframe);
    EXPECT_EQ(pCopy->propertyValue(0)->asInt(), 2);
    EXPECT_TRUE(pCopy->propertyValue(14)->asInt() & 8);
    EXPECT_TRUE(pCopy->propertyValue(14)->asInt() & 64);
    const WzCmEntityColor edge = pCopy->propertyValue(15)->asColor();
    EXPECT_EQ(edge.colorIndex(), 7);
    EXPECT_EQ(pCopy->propertyValue(21)->asInt(), 5);
    EXPECT_EQ(getText(u"VSEDGECOLOR"), "7");
    // The preset itself keeps its settings.
    EXPECT_EQ(style(wireframe)->propertyValue(15)->asColor().colorMethod(), WzCmEntityColor::kNone);
}

// Each value written and read back, with what it stored.
TEST_F(VisualStyleVars, SignedAndMappedValuesStoreAsTheirPropertiesSay)
{
    struct Case
    {
        const char16_t* name;
        std::int16_t value;
        std::int16_t readBack;
        std::int32_t property;
        double stored;          // the property's value (real or integer)
        std::int32_t flagProperty;
        std::uint32_t mask;     // 0: no flag to check
        bool flagOn;
    };
    const Case cases[] = {
        {u"VSEDGEJITTER", -2, -2, 19, 2, 14, 2, false},
        {u"VSEDGEJITTER", 3, 3, 19, 3, 14, 2, true},
        {u"VSEDGEJITTER", 0, 0, 19, 0, 14, 2, false},
        {u"VSEDGELEX", -100, -100, 18, 100, 14, 1, false},
        {u"VSEDGEOVERHANG", 1, 1, 18, 1, 14, 1, true},
        {u"VSFACEOPACITY", 40, 40, 4, 0.4, 3, 1, true},
        {u"VSFACEOPACITY", -40, -40, 4, 0.4, 3, 1, false},
        {u"VSFACEHIGHLIGHT", -1, -1, 5, 1.0, 3, 2, false},
        {u"VSFACEHIGHLIGHT", 100, 100, 5, 100.0, 3, 2, true},
        {u"VSEDGESMOOTH", 179, 179, 13, 179.0, 0, 0, false},
        {u"VSFACECOLORMODE", 1, 1, 2, 3, 0, 0, false},
        {u"VSFACECOLORMODE", 3, 3, 2, 5, 0, 0, false},
        {u"VSFACECOLORMODE", 0, 0, 2, 1, 0, 0, false},
        {u"VSFACESTYLE", 2, 2, 0, 3, 0, 0, false},
        {u"VSFACESTYLE", 1, 1, 0, 2, 0, 0, false},
        {u"VSLIGHTINGQUALITY", 0, 0, 1, 1, 0, 0, false},
        {u"VSLIGHTINGQUALITY", 2, 2, 1, 3, 0, 0, false},
        {u"VSINTERSECTIONLTYPE", 11, 11, 12, 11, 8, 0, false},
        {u"VSSILHWIDTH", 25, 25, 21, 25, 0, 0, false},
        {u"VSSHADOWS", 1, 1, 27, 1, 0, 0, false},
        {u"VSEDGES", 2, 2, 7, 2, 0, 0, false},
        {u"VSHALOGAP", 100, 100, 22, 100, 14, 16, true},
        {u"VSBACKGROUNDS", 0, 0, 25, -1, 25, 1, false},
        {u"VSSILHEDGES", 1, 1, 8, -1, 8, 2, true},
        {u"VSOBSCUREDEDGES", 1, 1, 8, -1, 8, 4, true},
        {u"VSINTERSECTIONEDGES", 1, 1, 8, -1, 8, 8, true},
        {u"VSISOONTOP", 1, 1, 14, -1, 14, 64, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(narrow(c.name) + " " + std::to_string(c.value));
        set(c.name, c.value);
        EXPECT_EQ(get(c.name), c.readBack);
        const WzSmartPtr<WzDbVisualStyle> p = current();
        const WzGiVariantPtr v = p->propertyValue(c.property);
        if (c.stored >= 0)
        {
            const double stored = v->type() == WzGiVariant::kDouble ? v->asDouble() : double(v->asInt());
            EXPECT_NEAR(stored, c.stored, 1e-12);
        }
        if (c.mask)
        {
            EXPECT_EQ((std::uint32_t(p->propertyValue(c.flagProperty)->asInt()) & c.mask) != 0, c.flagOn);
        }
    }
    // VSMATERIALMODE 2 sets both bits; a style with only the texture bit reads 0.
    set(u"VSMATERIALMODE", 2);
    EXPECT_EQ(current()->propertyValue(25)->asInt() & 12, 12);
    EXPECT_EQ(get(u"VSMATERIALMODE"), 2);
    poke(25, 8);
    EXPECT_EQ(get(u"VSMATERIALMODE"), 0);
    poke(25, 4);
    EXPECT_EQ(get(u"VSMATERIALMODE"), 1);
    // A stored shadow type above 2 reads 2; face and quality values outside
    // the mapping read 0.
    poke(27, 3);
    EXPECT_EQ(get(u"VSSHADOWS"), 2);
    poke(2, 0);
    EXPECT_EQ(get(u"VSFACECOLORMODE"), 0);
    poke(1, 1);
    EXPECT_EQ(get(u"VSLIGHTINGQUALITY"), 0);
    // Halves round up, both signs.
    {
        const WzSmartPtr<WzDbVisualStyle> p = openVisualStyleForChange(m_pDb.get());
        p->setPropertyValue(13, 44.5, 1);
        p->setPropertyValue(4, 0.125, 1);
        p->setPropertyFlag(3, 1, false);
    }
    EXPECT_EQ(get(u"VSEDGESMOOTH"), 45);
    EXPECT_EQ(get(u"VSFACEOPACITY"), -13);
}

TEST_F(VisualStyleVars, ColourTextsReadAndWrite)
{
    struct Case
    {
        const char16_t* text;
        const char* readBack;  // nullptr: refused
    };
    const Case cases[] = {
        {u"BYLAYER", "BYLAYER"}, {u"bylayer", "BYLAYER"}, {u"\"ByLayer\"", "BYLAYER"}, {u"256", "BYLAYER"},
        {u"257", "BYENTITY"},    {u"byEntity", "BYENTITY"}, {u"RGB:10,20,30", "RGB:10,20,30"}, {u"1", "1"},
        {u"red", "1"},           {u"3,4,5", "RGB:3,4,5"}, {u"no such colour", nullptr}, {u"", nullptr},
        {u"RGB:300,0,0", nullptr}, {u"\"\"", nullptr}, {u"RGB:-1,0,0", nullptr}, {u"RGB:10,20", nullptr},
        {u"RGB:", nullptr},        {u"\"", nullptr},       {u"1,2,3,4,5", nullptr},
    };
    for (const char16_t* name : {u"VSINTERSECTIONCOLOR", u"VSMONOCOLOR", u"VSOBSCUREDCOLOR"})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(narrow(name) + " " + narrow(c.text));
            const std::string before = getText(name);
            const std::string refusal = sysVarRefusal([&] { setText(name, c.text); });
            if (c.readBack)
            {
                EXPECT_EQ(refusal, "");
                EXPECT_EQ(getText(name), c.readBack);
            }
            else
            {
                // Refused without bounds.
                EXPECT_EQ(refusal, "Cannot set " + narrow(name) + " to that value.");
                EXPECT_EQ(getText(name), before);
            }
        }
    // A text of a million letters is refused like any other word.
    {
        const std::u16string huge(1000000, u'R');
        const std::string before = getText(u"VSMONOCOLOR");
        EXPECT_EQ(sysVarRefusal([&] { setText(u"VSMONOCOLOR", huge.c_str()); }),
                  "Cannot set VSMONOCOLOR to that value.");
        EXPECT_EQ(getText(u"VSMONOCOLOR"), before);
    }
    // VSEDGECOLOR keeps its switch bit with the colour: no colour clears it.
    setText(u"VSEDGECOLOR", u"RGB:1,2,3");
    EXPECT_EQ(getText(u"VSEDGECOLOR"), "RGB:1,2,3");
    EXPECT_TRUE(current()->propertyValue(14)->asInt() & 8);
    setText(u"VSEDGECOLOR", u"BYENTITY");
    EXPECT_EQ(getText(u"VSEDGECOLOR"), "BYENTITY");
    EXPECT_FALSE(current()->propertyValue(14)->asInt() & 8);
    // The obscured colour and occluded colour are one property.
    setText(u"VSOCCLUDEDCOLOR", u"5");
    EXPECT_EQ(getText(u"VSOBSCUREDCOLOR"), "5");
}

TEST_F(VisualStyleVars, ObscuredEdgesKeepFacesConsistent)
{
    // Showing obscured lines (a linetype other than 1) turns on faces and
    // the colour mode where they were off.
    poke(0, 0);
    poke(2, 0);
    set(u"VSOBSCUREDLTYPE", 3);
    EXPECT_EQ(current()->propertyValue(0)->asInt(), 1);
    EXPECT_EQ(current()->propertyValue(2)->asInt(), 2);
    // Hiding them again with the obscured-edge bit set undoes both while
    // edges are drawn.
    poke(8, 4);
    poke(7, 1);
    set(u"VSOCCLUDEDLTYPE", 1);
    EXPECT_EQ(current()->propertyValue(0)->asInt(), 0);
    EXPECT_EQ(current()->propertyValue(2)->asInt(), 1);
    // Turning the edges off (value 0) is the "shown" case: bit cleared first,
    // then faces on.
    poke(0, 0);
    set(u"VSOBSCUREDEDGES", 1);
    set(u"VSOBSCUREDEDGES", 0);
    EXPECT_EQ(current()->propertyValue(0)->asInt(), 1);
    EXPECT_FALSE(current()->propertyValue(8)->asInt() & 4);
}

TEST_F(VisualStyleVars, RefusedValuesLeaveNoCopyNoNotificationAndNoUndo)
{
    const WzDbObjectId before = viewportStyleId();
    const std::uint32_t entriesBefore = entries();
    const std::size_t undoBefore = undoBytes();
    struct Case
    {
        const char16_t* name;
        std::int16_t value;
    };
    const Case cases[] = {
        {u"VSEDGEJITTER", 4},       {u"VSEDGEJITTER", -4},
        {u"VSEDGELEX", 101},        {u"VSFACEOPACITY", -101},
        {u"VSEDGESMOOTH", 181},     {u"VSEDGESMOOTH", -1},
        {u"VSFACECOLORMODE", 4},    {u"VSLIGHTINGQUALITY", 3},
        {u"VSINTERSECTIONLTYPE", 0}, {u"VSOBSCUREDLTYPE", 12},
        {u"VSSILHWIDTH", 0},        {u"VSSILHWIDTH", 26},
        {u"VSSHADOWS", 3},          {u"VSHALOGAP", -1},
        {u"VSBACKGROUNDS", 2},      {u"VSMATERIALMODE", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(narrow(c.name) + " " + std::to_string(c.value));
        events().clear();
        const std::int16_t old = get(c.name);
        EXPECT_EQ(thrownCode([&] { set(c.name, c.value); }), eInvalidInput);
        EXPECT_TRUE(events().empty());
        EXPECT_EQ(get(c.name), old);
    }
    // A buffer of another kind and a colour text the parser refuses.
    events().clear();
    EXPECT_NE(thrownCode([&] { setText(u"VSHALOGAP", u"5"); }), 0);
    EXPECT_NE(thrownCode([&] { set(u"VSMONOCOLOR", 5); }), 0);
    EXPECT_EQ(thrownCode([&] { setText(u"VSMONOCOLOR", u"RGB:1,2"); }), eInvalidInput);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(viewportStyleId(), before);
    EXPECT_EQ(entries(), entriesBefore);
    EXPECT_EQ(undoBytes(), undoBefore);

    // VSEDGES and VSFACESTYLE cannot both be 0: with one at 0 the other is
    // refused even inside its range, without bounds in the message.
    set(u"VSFACESTYLE", 1);
    set(u"VSEDGES", 0);
    events().clear();
    EXPECT_EQ(sysVarRefusal([&] { set(u"VSFACESTYLE", 2); }), "Cannot set VSFACESTYLE to that value.");
    set(u"VSEDGES", 1);
    set(u"VSFACESTYLE", 0);
    events().clear();
    EXPECT_EQ(sysVarRefusal([&] { set(u"VSEDGES", 2); }), "Cannot set VSEDGES to that value.");
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(get(u"VSEDGES"), 1);
    // A change is bracketed by one will-change and one changed.
    set(u"VSFACESTYLE", 2);
    events().clear();
    set(u"VSSILHWIDTH", 3);
    ASSERT_EQ(events().size(), 2u);
    EXPECT_EQ(events().front(), "will VSSILHWIDTH");
    EXPECT_EQ(events().back(), "changed VSSILHWIDTH");
}

// A viewport without a style of its own shows the plain 2D wireframe: it
// reads that style and a change copies it.
TEST_F(VisualStyleVars, ViewportWithoutStyleReadsAndCopiesThePlainWireframe)
{
    useStyle(WzDbObjectId());
    const WzSmartPtr<WzDbVisualStyle> pWireframe = style(presetId(u"2dWireframe"));
    EXPECT_EQ(get(u"VSSILHWIDTH"), pWireframe->propertyValue(21)->asInt());
    set(u"VSHALOGAP", 3);
    ASSERT_FALSE(viewportStyleId().isNull());
    EXPECT_NE(viewportStyleId(), presetId(u"2dWireframe"));
    EXPECT_EQ(current()->propertyValue(21)->asInt(), 5);
    EXPECT_EQ(current()->propertyValue(0)->asInt(), 2);
    EXPECT_EQ(get(u"VSHALOGAP"), 3);
}
} // namespace visual_style_sysvar_test
