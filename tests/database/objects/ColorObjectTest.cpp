// The colour object: its registered class, its colour value with names, and
// its DWG filing before and after release 2000.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/ObjectModelFixture.h"
#include "database/filing/WzDwgStream.h"
#include "database/objects/WzDbColor.h"
#include "database/objects/WzDbColorImpl.h"
#include "runtime/values/WzResBuf.h"
#include "support/WzTestSupport.h"
#include "database/registry/WzDbClassTable.h"

namespace color_object_test
{
// A DWG bit stream of a chosen file version, read as a file.
class VersionedDwgFiler : public WzDwgStream
{
public:
    // The version decides which form of the colour is filed, so the writer and the reader of one
    // stream need the same value.
    explicit VersionedDwgFiler(int version) : m_version(version) {}
    Kind kind() const override { return FileFiler; }
    int fileVersion(int* pMaint) const override
    {
        // Callers may pass null when they don't want the maintenance number.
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
        // The base set-up runs first and the colour class is registered last; the tear-down undoes
        // the steps in reverse.
        ObjectModelTest::SetUpTestSuite();
        WzResBuf::rxInit();
        wzDbRegisterClass(WzDbClass::AcDbColor);
    }
    static void TearDownTestSuite()
    {
        wzDbUnregisterClass(WzDbClass::AcDbColor);
        WzResBuf::rxUninit();
        ObjectModelTest::TearDownTestSuite();
    }

    // The colour used throughout: 10, 20, 30 is 0A 14 1E in hex, with the colour name Gold and the
    // book name Book.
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
        // The writer is closed before bytes is opened for reading.
        w.closeWrite();
        WzSmartPtr<WzDbColor> back = WzDbColor::createObject();
        // Something the reader must overwrite.
        WzCmColor before;
        // Index 5 and the names Other and Shelf are told apart from anything the tests write, so
        // what survives the read shows which parts the record did not carry.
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
    // The value of a fresh object, with no names set.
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
    // The top byte C2 marks a true colour; the other three are red, green and blue, so 10, 20, 30
    // ends in 0A141E.
    EXPECT_EQ(p->entityColor().color(), 0xC20A141Eu);

    // An index colour answers the palette entry as a true colour.
    WzCmColor red;
    red.setColorIndex(1);
    p->setCmColor(red);
    EXPECT_EQ(p->cmColor(), red);
    // cmColor keeps index 1 as it was set, while entityColor converts it to full red, FF0000.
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
    // Different from the 5 set beforehand, so the index really came from the record.
    EXPECT_NE(old->cmColor().colorIndex(), 5);
    EXPECT_TRUE(old->cmColor().colorName() == u"Other");
}


// The codes and texts of a chain, for comparison.
std::vector<std::string> colorXDataItems(const WzResBufPtr& pChain)
{
    // A type code other than the four handled below yields just the code and a colon.
    std::vector<std::string> out;
    for (const WzResBuf* q = pChain.get(); q; q = q->next().get())
    {
        std::string item = std::to_string(q->typeCode()) + ":";
        if (q->typeCode() == 1000 || q->typeCode() == 1001)
            item += wztest::narrow(q->stringValue());
        else if (q->typeCode() == 1070)
            item += std::to_string(q->int16Value());
        else if (q->typeCode() == 1071)
            item += std::to_string(std::uint32_t(q->int32Value()));
        out.push_back(item);
    }
    return out;
}

TEST_F(ColorObjectTest, Release2000SaveCarriesTheFullColourAsExtendedDataAndLoadTakesItBack)
{
    WzCmColor red;
    red.setRGB(255, 0, 0);
    red.setNames(WzString(u"Signal"));
    WzCmColor plain;
    // No names at all, which leads to an empty key.
    plain.setRGB(1, 2, 250);
    struct Case
    {
        WzCmColor color;
        bool olderItems;      // the object carries "ACAD" data already
        const char* key;      // the names key saved
        const char* bookBack; // the book name after loading
        int index;            // the nearest index (red: 1; 10/20/30 by the table)
    };
    // The key joins book and colour name with a dollar sign. A colour without a book is saved
    // under UNNAMED, which loads back as an empty book name.
    const Case cases[] = {
        {namedTrueColor(), true, "Book$Gold", "Book", -1},
        {red, false, "UNNAMED$Signal", "", 1},
        {plain, true, "", "", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        WzSmartPtr<WzDbColor> p = WzDbColor::createObject();
        p->setCmColor(c.color);
        std::vector<std::string> older;
        if (c.olderItems)
        {
            // A chain that starts with the application name, followed by one item that saving and
            // loading must both preserve.
            WzResBufPtr pOld = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
            pOld->setNextBuffer(WzResBuf::newInt16Buffer(1070, 5).get());
            p->setXData(pOld.get());
            older = {"1070:5"};
        }
        auto* pImpl = static_cast<WzDbColorImpl*>(WzDbObjectImpl::getImpl(p.get()));
        // Newer files and DXF keep the object as it is.
        pImpl->decomposeForSave(p.get(), 0, 24);
        // Neither version 24 nor a first argument of 1 may add anything; only 0 together with
        // version 23 does, further down.
        pImpl->decomposeForSave(p.get(), 1, 23);
        // ACAD data exists at this point only if the case put it there.
        EXPECT_EQ(bool(p->xData(WzString(u"ACAD"))), c.olderItems);

        pImpl->decomposeForSave(p.get(), 0, 23);
        const std::uint32_t value = c.color.color();
        // An index of -1 means that the expected one is calculated; the mask keeps its low byte.
        const int index = c.index >= 0 ? c.index
                                       : WzCmEntityColor::nearestColorIndex(c.color.red(), c.color.green(),
                                                                            c.color.blue()) & 0xFF;
        // The colour's four items come right after the application name, in fixed order: marker,
        // index, full value, key. Older items follow them, so the gold case ends with 1070:5.
        std::vector<std::string> expected = {"1001:ACAD", "1000:DBColXD", "1070:" + std::to_string(index),
                                             "1071:" + std::to_string(value), std::string("1000:") + c.key};
        expected.insert(expected.end(), older.begin(), older.end());
        EXPECT_EQ(colorXDataItems(p->xData(WzString(u"ACAD"))), expected);

        // The release 2000 record keeps a bare index; the extended data
        // brings value and names back and leaves the older items alone.
        WzSmartPtr<WzDbColor> back = roundTrip(*p, 23);
        // The extended data is handed over separately, since roundTrip files only the object's own
        // fields.
        back->setXData(p->xData(WzString(u"ACAD")).get());
        static_cast<WzDbColorImpl*>(WzDbObjectImpl::getImpl(back.get()))->restoreAfterLoad(back.get(), 0, 23);
        // The full value replaces the bare index that the record brought.
        EXPECT_EQ(back->cmColor().color(), value);
        if (*c.key)
        {
            EXPECT_EQ(wztest::narrow(back->cmColor().colorName()), wztest::narrow(c.color.colorName()));
            EXPECT_EQ(wztest::narrow(back->cmColor().bookName()), c.bookBack);
        }
        else
        {
            // An empty key says nothing of the names: the reader's stay.
            EXPECT_EQ(wztest::narrow(back->cmColor().colorName()), "Other");
        }
        std::vector<std::string> left = {"1001:ACAD"};
        left.insert(left.end(), older.begin(), older.end());
        // Once the marker and its three items are taken out, an otherwise empty list disappears
        // altogether, without leaving a lone application name behind.
        if (older.empty())
        {
            EXPECT_FALSE(back->xData(WzString(u"ACAD")));
        }
        else
        {
            EXPECT_EQ(colorXDataItems(back->xData(WzString(u"ACAD"))), left);
        }
    }
}

TEST_F(ColorObjectTest, LoadRefusesAMarkerWithoutItsThreeItems)
{
    // Links each buffer to the one after it and returns the first. The list must not be empty, as
    // front is called on it.
    auto chainOf = [](std::vector<WzResBufPtr> items) {
        for (std::size_t i = 0; i + 1 < items.size(); ++i) items[i]->setNextBuffer(items[i + 1].get());
        return items.front();
    };
    const auto head = [] { return WzResBuf::newStringBuffer(1001, WzString(u"ACAD")); };
    const auto marker = [] { return WzResBuf::newStringBuffer(1000, WzString(u"DBColXD")); };
    // In turn: nothing after the marker, no names key, a string where the full value belongs, and
    // index and value swapped. The last has all three items, so their order counts as well as
    // their presence.
    const std::vector<WzResBufPtr> chains[] = {
        {head(), marker()},
        {head(), marker(), WzResBuf::newInt16Buffer(1070, 1), WzResBuf::newInt32Buffer(1071, 7)},
        {head(), marker(), WzResBuf::newInt16Buffer(1070, 1), WzResBuf::newStringBuffer(1000, WzString(u"x")),
         WzResBuf::newStringBuffer(1000, WzString(u"B$C"))},
        {head(), marker(), WzResBuf::newInt32Buffer(1071, 7), WzResBuf::newInt16Buffer(1070, 1),
         WzResBuf::newStringBuffer(1000, WzString(u"B$C"))},
    };
    for (const auto& items : chains)
    {
        SCOPED_TRACE(items.size());
        WzSmartPtr<WzDbColor> p = WzDbColor::createObject();
        p->setCmColor(namedTrueColor());
        p->setXData(chainOf(items).get());
        // Taken before the load step, to compare with afterwards.
        const auto before = colorXDataItems(p->xData(WzString(u"ACAD")));
        auto* pImpl = static_cast<WzDbColorImpl*>(WzDbObjectImpl::getImpl(p.get()));
        try
        {
            pImpl->restoreAfterLoad(p.get(), 0, 23);
            // Doesn't end the test, so the checks for unchanged data below still run.
            ADD_FAILURE() << "no error";
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), eInvalidResBuf);
        }
        // Nothing changed.
        EXPECT_EQ(colorXDataItems(p->xData(WzString(u"ACAD"))), before);
        // The colour must be intact too, so the items have to be checked before any of them is
        // applied or removed.
        EXPECT_EQ(p->cmColor(), namedTrueColor());
    }
}

} // namespace color_object_test
