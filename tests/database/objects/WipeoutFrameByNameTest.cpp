// WIPEOUTFRAME set by name reaches the wipeout variables object too (made
// when the drawing has none); a refused value changes neither.

#include <gtest/gtest.h>

#include "database/SysVarsFixture.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbWipeoutVariables.h"
#include "database/sysvars/WzSysVarRegistry.h"

class WipeoutFrameByName : public SysVarsFixture
{
protected:
    void SetUp() override
    {
        SysVarsFixture::SetUp();
        addNamedObjects();
    }
    void addNamedObjects()
    {
        const WzDbDictionaryPtr pNamed = WzDbDictionary::createObject();
        m_pImpl->m_namedObjectsDictId = m_pDb->addObject(pNamed.get());
    }
    // -1 when there is no object.
    int objectFrame()
    {
        const WzDbWipeoutVariablesPtr p = WzDbWipeoutVariables::openWipeoutVariables(m_pDb.get(), WzDb::kForRead);
        return p ? int(p->displayFrame()) : -1;
    }
    void setByName(std::int16_t value)
    {
        setSysVarByName(m_pDb.get(), WzString(u"wipeoutframe"), WzResBuf::newInt16Buffer(5003, value).get());
    }
};

TEST_F(WipeoutFrameByName, TheObjectFollowsEveryAcceptedValue)
{
    ASSERT_EQ(objectFrame(), -1);
    struct Step
    {
        std::int16_t value;
        int objectFrame;
    };
    // 2 (frames shown, not plotted) counts as shown in the object.
    const Step steps[] = {{0, 0}, {2, 1}, {0, 0}, {1, 1}, {1, 1}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.value);
        setByName(step.value);
        EXPECT_EQ(m_pDb->getWIPEOUTFRAME(), step.value);
        EXPECT_EQ(getSysVarByName(m_pDb.get(), WzString(u"WIPEOUTFRAME"))->int16Value(), step.value);
        EXPECT_EQ(objectFrame(), step.objectFrame);
    }
}

TEST_F(WipeoutFrameByName, RefusedValuesChangeNothing)
{
    setByName(0);
    ASSERT_EQ(objectFrame(), 0);
    for (const std::int16_t bad : {std::int16_t(3), std::int16_t(-1), std::int16_t(32767)})
    {
        SCOPED_TRACE(bad);
        EXPECT_NE(wztest::thrownCode([&] { setByName(bad); }), 0);
        EXPECT_EQ(m_pDb->getWIPEOUTFRAME(), 0);
        EXPECT_EQ(objectFrame(), 0);
    }
    // A buffer of another kind is refused before the header is touched.
    const WzResBufPtr text = WzResBuf::newBuffer(5005);
    text->setStringValue(WzString(u"1"));
    EXPECT_EQ(wztest::thrownCode([&] { setSysVarByName(m_pDb.get(), WzString(u"WIPEOUTFRAME"), text.get()); }),
              eInvalidResBuf);
    EXPECT_EQ(m_pDb->getWIPEOUTFRAME(), 0);
    EXPECT_EQ(objectFrame(), 0);
}

// The plain header setter leaves the object alone; only the by-name path
// and the object's own setter with the header switch tie the two.
TEST_F(WipeoutFrameByName, TheHeaderSetterAloneLeavesTheObject)
{
    setByName(0);
    m_pDb->setWIPEOUTFRAME(1);
    EXPECT_EQ(objectFrame(), 0);
}

// A drawing without named objects has nowhere to keep the object: the
// header alone takes the value.
TEST_F(WipeoutFrameByName, WithoutNamedObjectsOnlyTheHeaderChanges)
{
    m_pImpl->m_namedObjectsDictId = WzDbObjectId();
    setByName(0);
    EXPECT_EQ(m_pDb->getWIPEOUTFRAME(), 0);
}
