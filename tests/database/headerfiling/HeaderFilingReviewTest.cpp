// The header steps that end a read, on a drawing whose named-objects
// dictionary record failed (its id left erased, as the DWG loader leaves an
// unreadable record): the read goes on without what the dictionary holds
// instead of failing as a whole.

#include "HeaderFilingFixture.h"

#include "database/headerfiling/WzDbHeaderFiling.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/scene/WzDbVisualStyle.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "runtime/errors/WzError.h"

namespace
{
class HeaderFilingLostNamedObjectsTest : public HeaderFilingFixture
{
protected:
    void TearDown() override
    {
        m_pDb->namedObjectsDictionaryId().stub()->clearFlags(WzDbStub::kErased);
        HeaderFilingFixture::TearDown();
    }
};

TEST_F(HeaderFilingLostNamedObjectsTest, AfterReadStepsGoOnWithoutTheDictionary)
{
    struct Case
    {
        WzDbLoaderKind kind;
        int version;
    };
    // 2000 (both dictionary passes' older one), 14 (the round-trip record
    // first), 2004 (the newer pass) and recover of a 14 drawing.
    const Case cases[] = {{WzDbLoaderKind::kDwg, 23},
                          {WzDbLoaderKind::kDwg, 21},
                          {WzDbLoaderKind::kDwg, 25},
                          {WzDbLoaderKind::kDwgRecover, 21}};
    {
        const WzDbObjectPtr pStyle = m_pDb->getTEXTSTYLE().openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbTextStyleTableRecord>(pStyle.get())->setTextHeight(3.5);
    }
    m_pDb->namedObjectsDictionaryId().stub()->setFlags(WzDbStub::kErased);
    ASSERT_FALSE(m_pDb->namedObjectsDictionaryId().open(WzDb::kForRead));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        m_pDb->setTEXTSIZE(0.2);
        try
        {
            applyHeaderFilingAfterRead(m_pDb.get(), c.kind, c.version, 0, nullptr);
        }
        catch (const WzError& e)
        {
            ADD_FAILURE() << wztest::narrow(e.description());
        }
        // What needs no dictionary is still done: the newer pass takes the
        // style's fixed height.
        if (c.version > 23)
        {
            EXPECT_DOUBLE_EQ(m_pDb->getTEXTSIZE(), 3.5);
        }
    }
}

// A newer DWG leaves the interference styles null; they take the default
// styles by name, but only entries that are visual styles.
TEST_F(HeaderFilingFixture, NullInterferenceStylesTakeOnlyVisualStylesByName)
{
    WzDbObjectId wireframeId, otherId;
    {
        const WzDbObjectPtr pObject = m_pDb->visualStyleDictionaryId(true).openOrThrow(WzDb::kForWrite);
        const WzSmartPtr<WzDbDictionary> pStyles = checkedCast<WzDbDictionary>(pObject.get());
        const WzSmartPtr<WzDbXrecord> pOther = WzDbXrecord::createObject();
        otherId = pStyles->setAt(WzString(u"Realistic"), pOther.get());
        const WzSmartPtr<WzDbVisualStyle> pWireframe = WzDbVisualStyle::createObject();
        wireframeId = pStyles->setAt(WzString(u"Wireframe"), pWireframe.get());
    }
    ASSERT_FALSE(otherId.isNull());
    ASSERT_FALSE(wireframeId.isNull());
    m_pDb->impl()->m_INTERFEREOBJVS = WzDbObjectId();
    m_pDb->impl()->m_INTERFEREVPVS = WzDbObjectId();
    applyHeaderFilingAfterRead(m_pDb.get(), WzDbLoaderKind::kDwg, 33, 0, nullptr);
    EXPECT_TRUE(m_pDb->impl()->m_INTERFEREOBJVS.isNull());
    EXPECT_EQ(m_pDb->impl()->m_INTERFEREVPVS, wireframeId);
}
} // namespace
