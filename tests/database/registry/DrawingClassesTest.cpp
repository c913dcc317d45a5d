// The classes a drawing lists: numbers from a file's class section, fillers,
// moves, rejected numbers, proxy class records and the number lookups.

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "database/filing/WzProxyClass.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDrawingClasses.h"
#include "database/registry/WzRxClassesDictionaryImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClassBases.h"
#include "runtime/text/WzString.h"
#include "support/WzTestSupport.h"

namespace drawing_classes_test
{
using wztest::narrow;
using wztest::thrownCode;

// A class record as a file's class section describes it.
class FileClass : public WzDxfClassImpl
{
public:
    explicit FileClass(const char16_t* name)
        : WzDxfClassImpl(nullptr, nullptr, nullptr, WzString(name), WzString(u"DXFNAME"), WzString(u"App"),
                         nullptr, 0, 0, 0, 0)
    {
    }
};
using FileClassObject = WzRxObjectImpl<FileClass, WzRxClass>;

class DrawingClassesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        for (auto id : kRows) wzDbRegisterClass(id);
    }
    static void TearDownTestSuite()
    {
        for (auto it = std::rbegin(kRows); it != std::rend(kRows); ++it) wzDbUnregisterClass(*it);
    }
    void SetUp() override
    {
        m_pDb = WzDbDatabase::createObject();
        for (const char16_t* name : {u"ClassA", u"ClassB", u"ClassC", u"ClassD"})
            m_classes.push_back(FileClassObject::createObject(name));
    }
    void TearDown() override { m_pDb = nullptr; }

    WzRxClass* cls(int i) const { return m_classes[static_cast<std::size_t>(i)].get(); }
    WzRxClass* at(std::uint32_t number) const { return dwgClassForNumber(m_pDb.get(), number); }

    static constexpr WzDbClass::Id kRows[] = {WzDbClass::AcDbObject, WzDbClass::WzDbDatabase,
                                              WzDbClass::WzDbDatabaseReactor, WzDbClass::WzProxyClass};
    WzDbDatabasePtr m_pDb;
    std::vector<WzSmartPtr<WzRxClass>> m_classes;
};

TEST_F(DrawingClassesTest, NumbersPlaceClassesInOrderAndBothDirectionsAgree)
{
    for (int i = 0; i < 3; ++i) m_pDb->placeClassAtNumber(500u + static_cast<std::uint32_t>(i), cls(i), 4);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(at(500u + static_cast<std::uint32_t>(i)), cls(i));
        EXPECT_EQ(dwgClassNumber(m_pDb.get(), cls(i)), 500 + i);
    }
    // Only the low 16 bits of a number count.
    EXPECT_EQ(at(0x10000u + 501u), cls(1));
    EXPECT_EQ(at(499), nullptr);
    EXPECT_EQ(at(503), nullptr);
    EXPECT_EQ(thrownCode([&] { dwgClassNumber(m_pDb.get(), cls(3)); }), eInvalidKey);
}

TEST_F(DrawingClassesTest, GapIsFilledWithCopiesOfTheFirstClass)
{
    m_pDb->placeClassAtNumber(500, cls(0), 4);
    m_pDb->placeClassAtNumber(501, cls(1), 4);
    m_pDb->placeClassAtNumber(503, cls(2), 4);
    EXPECT_EQ(m_pDb->drawingClasses().numEntries(), 4u);
    EXPECT_EQ(at(502), cls(0));  // the filler
    EXPECT_EQ(at(503), cls(2));
    // The filler is reached by number only: the first class keeps its number.
    EXPECT_EQ(dwgClassNumber(m_pDb.get(), cls(0)), 500);
}

TEST_F(DrawingClassesTest, PlacingAListedClassMovesItToTheEnd)
{
    m_pDb->placeClassAtNumber(500, cls(0), 3);
    m_pDb->placeClassAtNumber(501, cls(1), 3);
    m_pDb->placeClassAtNumber(502, cls(0), 3);
    EXPECT_EQ(dwgClassNumber(m_pDb.get(), cls(0)), 502);
    EXPECT_EQ(at(500), cls(0));  // the old number still reaches it
    EXPECT_EQ(at(502), cls(0));

    // Without moving, a listed class stays where it is; with, it moves.
    m_pDb->addDrawingClass(cls(1));
    EXPECT_EQ(dwgClassNumber(m_pDb.get(), cls(1)), 501);
    m_pDb->addDrawingClass(cls(1), true);
    EXPECT_EQ(dwgClassNumber(m_pDb.get(), cls(1)), 503);
}

TEST_F(DrawingClassesTest, NumbersOutsideTheDeclaredClassesAreRejected)
{
    struct Case
    {
        std::uint32_t number;
        std::uint32_t declared;
    };
    const Case cases[] = {{499, 4}, {0, 4}, {504, 4}, {500, 0}, {0x7FFFFFFFu, 4}, {0xFFFFFFFFu, 0xFFFFFFFFu},
                          {0xFFFFFFFFu, 4}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(thrownCode([&] { m_pDb->placeClassAtNumber(c.number, cls(0), c.declared); }), eDwgNeedsRecovery)
            << c.number << " of " << c.declared;
    }
    EXPECT_EQ(m_pDb->drawingClasses().numEntries(), 0u);
    // A gap with no first class to copy.
    EXPECT_EQ(thrownCode([&] { m_pDb->placeClassAtNumber(502, cls(0), 4); }), eInvalidIndex);
    EXPECT_EQ(m_pDb->drawingClasses().numEntries(), 0u);
}

TEST_F(DrawingClassesTest, NeededClassesAreListedAsProxyClassRecords)
{
    // Without the class of class records a new class cannot be listed.
    wzDbUnregisterClass(WzDbClass::WzProxyClass);
    EXPECT_EQ(thrownCode([&] { m_pDb->addDrawingClass(cls(0)); }), eNotInitializedYet);
    EXPECT_EQ(m_pDb->drawingClasses().numEntries(), 0u);
    wzDbRegisterClass(WzDbClass::WzProxyClass);

    m_pDb->addDrawingClass(cls(0));
    WzRxClass* pListed = at(500);
    ASSERT_NE(pListed, nullptr);
    EXPECT_NE(pListed, cls(0));
    EXPECT_EQ(pListed->dynamicClass(), WzProxyClass::desc());
    EXPECT_EQ(narrow(pListed->className()), "ClassA");
    EXPECT_EQ(narrow(pListed->dxfClassName()), "DXFNAME");
    EXPECT_EQ(dwgClassNumber(m_pDb.get(), cls(0)), 500);

    // A class record is listed as it is.
    WzProxyClassPtr pRecord(new WzRxObjectImpl<WzProxyClass>(), kWzAttach);
    pRecord->setClassName(WzString(u"ClassZ"));
    m_pDb->addDrawingClass(pRecord.get());
    EXPECT_EQ(at(501), pRecord.get());
}
} // namespace drawing_classes_test
