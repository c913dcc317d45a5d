// The colour object: its registered class, its colour value with names, and
// its DWG filing before and after release 2000.

#include <gtest/gtest.h>

#include "ObjectModelFixture.h"
#include "database/fileio/WzDwgStream.h"
#include "database/objects/WzDbColor.h"
#include "database/registry/WzDbClassTable.h"

namespace color_object_test
{
// A DWG bit stream of a chosen file version, read as a file.
class VersionedDwgFiler : public WzDwgStream
{
public:
    explicit VersionedDwgFiler(int version) : m_version(version) {}
    Kind kind() const override { return FileFiler; }
    int fileVersion(int* pMaint) const override
    {
        if (pMaint) *pMaint = 0;
        return m_version;
    }

private:
    int m_version;
};

class ColorObjectTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite()
    {
        ObjectModelTest::SetUpTestSuite();
        wzDbRegisterClass(WzDbClass::AcDbColor);
    }
    static void TearDownTestSuite()
    {
        wzDbUnregisterClass(WzDbClass::AcDbColor);
        ObjectModelTest::TearDownTestSuite();
    }

    static WzCmColor namedTrueColor()
    {
        WzCmColor c;
        c.setRGB(10, 20, 30);
        EXPECT_TRUE(c.setNames(WzString(u"Gold"), WzString(u"Book")));
        return c;
    }

    // Files the object out at a version and into a fresh object.
    static WzSmartPtr<WzDbColor> roundTrip(const WzDbColor& source, int version)
    {
        WzUInt8Array bytes;
        VersionedDwgFiler w(version);
        w.openWrite(bytes);
        source.writeDwgFields(&w);
        w.closeWrite();
        WzSmartPtr<WzDbColor> back = WzDbColor::createObject();
        // Something the reader must overwrite.
        WzCmColor before;
        before.setColorIndex(5);
        before.setNames(WzString(u"Other"), WzString(u"Shelf"));
        back->setCmColor(before);
        VersionedDwgFiler r(version);
        r.openRead(bytes);
        back->readDwgFields(&r);
        return back;
    }
};

TEST_F(ColorObjectTest, ClassCreatesByLayerColourObjects)
{
    EXPECT_FALSE(wzDbClassIsPlaceholder(WzDbClass::AcDbColor));
    ASSERT_NE(WzDbColor::desc(), nullptr);
    EXPECT_EQ(WzDbColor::desc()->parentClass(), WzDbObject::desc());

    WzSmartPtr<WzDbColor> p = createInstance<WzDbColor>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->dynamicClass(), WzDbColor::desc());
    EXPECT_TRUE(hasProtocol<WzDbObject>(p.get()));
    EXPECT_EQ(p->cmColor().color(), 0xC0000000u);
    EXPECT_TRUE(p->cmColor().colorName().isEmpty());
    EXPECT_TRUE(p->cmColor().bookName().isEmpty());
}

TEST_F(ColorObjectTest, KeepsValueAndNamesAndAnswersATrueColour)
{
    WzSmartPtr<WzDbColor> p = WzDbColor::createObject();
    const WzCmColor gold = namedTrueColor();
    p->setCmColor(gold);
    EXPECT_EQ(p->cmColor(), gold);
    EXPECT_EQ(p->entityColor().color(), 0xC20A141Eu);

    // An index colour answers the palette entry as a true colour.
    WzCmColor red;
    red.setColorIndex(1);
    p->setCmColor(red);
    EXPECT_EQ(p->cmColor(), red);
    EXPECT_EQ(p->entityColor().color(), 0xC2FF0000u);
}

TEST_F(ColorObjectTest, DwgFilingKeepsTheFullColourOnlyAfterRelease2000)
{
    WzSmartPtr<WzDbColor> p = WzDbColor::createObject();
    p->setCmColor(namedTrueColor());

    WzSmartPtr<WzDbColor> now = roundTrip(*p, 33);
    EXPECT_EQ(now->cmColor(), namedTrueColor());

    // Up to release 2000 only the nearest index travels; the names the
    // reader had are kept, as a bare index says nothing about them.
    WzSmartPtr<WzDbColor> old = roundTrip(*p, 23);
    EXPECT_TRUE(old->cmColor().isByACI());
    EXPECT_EQ(old->cmColor().colorIndex(), namedTrueColor().colorIndex());
    EXPECT_NE(old->cmColor().colorIndex(), 5);
    EXPECT_TRUE(old->cmColor().colorName() == u"Other");
}

} // namespace color_object_test
