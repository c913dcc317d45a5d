// Date fields as DWG records keep them, and tracked file names keeping the
// database's file dependency list in step.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/filing/WzDbTrackedFileName.h"
#include "fileio/WzDwgDateFields.h"
#include "database/filing/WzDwgStream.h"
#include "database/filedependencies/WzFileDependencyManagerImpl.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/values/WzDateTime.h"
#include "runtime/text/WzString.h"

namespace dwgdates
{
// Three dates pass through one stream, each as two 32-bit integers, day number then milliseconds,
// so the reads must follow the order of the writes. The third is put there by writeDateField,
// which ties its written form to the one readDateField expects.
TEST(DwgDateFieldTest, MillisecondsPastTheDayAreCut)
{
    WzUInt8Array bytes;
    WzDwgStream w;
    w.openWrite(bytes);
    w.writeInt32(2460000);
    // A whole day of milliseconds is one more than the last valid value, 86399999. The read cuts
    // it by one and does not roll the day over to 2460001.
    w.writeInt32(86400000);
    w.writeInt32(2460001);
    // Taken as unsigned this is 4294967295, which is why the read gives the end of the day and not
    // its start.
    w.writeInt32(-1);
    WzDateTime original;
    original.setDayAndMillisecond(2459000, 12345);
    writeDateField(original, &w);
    w.closeWrite();

    WzDwgStream r;
    r.openRead(bytes);
    WzDateTime d;
    readDateField(d, &r);
    EXPECT_EQ(d.dayNumber(), 2460000u);
    EXPECT_EQ(d.millisecondOfDay(), 86399999u);
    readDateField(d, &r);
    EXPECT_EQ(d.dayNumber(), 2460001u);
    EXPECT_EQ(d.millisecondOfDay(), 86399999u);
    readDateField(d, &r);
    EXPECT_EQ(d, original);
}

// Kinds 2 and 3 must give a day number above 2440000, kind 1 the value of a default-made date.
// Kind 1 runs on the date kind 3 has just filled, so it has to overwrite what is there.
TEST(DwgDateFieldTest, InitialisedByKind)
{
    WzDateTime d;
    initDate(d, 2);
    EXPECT_GT(d.dayNumber(), 2440000u);
    initDate(d, 3);
    EXPECT_GT(d.dayNumber(), 2440000u);
    initDate(d, 1);
    EXPECT_EQ(d, WzDateTime());
    d.setDayAndMillisecond(5, 6);
    clearDate(d);
    EXPECT_EQ(d.dayNumber(), 0u);
    EXPECT_EQ(d.millisecondOfDay(), 0u);
}

// Logs the calls in order instead of keeping a list: + for an entry added, - for one released.
// Neither override calls the base.
class RecordingList : public WzFileDependencyManagerImpl
{
public:
    std::int32_t addDependency(const WzString& feature, const WzString& name, bool, bool) override
    {
        m_log.push_back("+" + text(feature, name));
        return 0;
    }
    WzResult releaseDependency(const WzString& feature, const WzString& name, bool) override
    {
        m_log.push_back("-" + text(feature, name));
        return 0;
    }
    using WzFileDependencyManagerImpl::releaseDependency;
    static std::string text(const WzString& feature, const WzString& name)
    {
        std::string s;
        for (int i = 0; i < feature.getLength(); ++i) s += char(feature.charAt(i));
        s += ' ';
        for (int i = 0; i < name.getLength(); ++i) s += char(name.charAt(i));
        return s;
    }
    std::vector<std::string> m_log;
};

class TrackedFileNameTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        WzDbObject::rxInit();
        WzDbDatabase::rxInit();
    }
    static void TearDownTestSuite()
    {
        WzDbDatabase::rxUninit();
        WzDbObject::rxUninit();
    }
    void SetUp() override
    {
        m_pDb = WzDbDatabase::createObject();
        m_pList = WzRxObjectImpl<RecordingList>::createObject();
        m_pDb->setFileDependencyManager(m_pList.get());
    }
    std::vector<std::string>& log() { return m_pList->m_log; }

    WzDbDatabasePtr m_pDb;
    WzSmartPtr<RecordingList> m_pList;
};

// Setting the same name again still releases and adds it, so two calls with a.shx give three
// entries. The empty name at the end only releases, and the object stays registered without a file
// name.
TEST_F(TrackedFileNameTest, RenamingMovesTheEntry)
{
    WzDbTrackedFileName t(WzDbTrackedFileName::kTextFeature);
    EXPECT_FALSE(t.isRegistered());
    t.setTrackedFileName(u"", m_pDb.get(), true);
    EXPECT_FALSE(t.isRegistered());
    EXPECT_TRUE(log().empty());

    t.setTrackedFileName(u"a.shx", m_pDb.get(), true);
    t.setTrackedFileName(u"a.shx", m_pDb.get(), true);
    t.setTrackedFileName(u"b.shx", m_pDb.get(), true);
    t.setTrackedFileName(u"", m_pDb.get(), true);
    EXPECT_EQ(log(), (std::vector<std::string>{"+Acad:Text a.shx", "-Acad:Text a.shx", "+Acad:Text a.shx",
                                               "-Acad:Text a.shx", "+Acad:Text b.shx", "-Acad:Text b.shx"}));
    EXPECT_TRUE(t.isRegistered());
    EXPECT_TRUE(t.fileName().isEmpty());
}

// Without a database the name is kept but not registered; the first call that brings one adds the
// entry and the second adds nothing. trackFileName with true releases the entry, with false it
// adds a third log line.
TEST_F(TrackedFileNameTest, RegistrationHappensOnce)
{
    WzDbTrackedFileName t(WzDbTrackedFileName::kImageFeature);
    t.setTrackedFileName(u"pic.png", nullptr, true);
    EXPECT_FALSE(t.isRegistered());
    t.registerTrackedFileName(nullptr);
    EXPECT_FALSE(t.isRegistered());
    t.registerTrackedFileName(m_pDb.get());
    t.registerTrackedFileName(m_pDb.get());
    EXPECT_EQ(log(), (std::vector<std::string>{"+Acad:Image pic.png"}));
    t.trackFileName(true, m_pDb.get());
    EXPECT_FALSE(t.isRegistered());
    t.trackFileName(false, m_pDb.get());
    EXPECT_TRUE(t.isRegistered());
    EXPECT_EQ(log().size(), 3u);
    EXPECT_EQ(log()[1], "-Acad:Image pic.png");

    // With false as the last argument the name counts as registered though nothing was logged, so
    // the later registration adds nothing either.
    WzDbTrackedFileName untracked(WzDbTrackedFileName::kXRefFeature);
    untracked.setTrackedFileName(u"ref.dwg", m_pDb.get(), false);
    EXPECT_TRUE(untracked.isRegistered());
    untracked.registerTrackedFileName(m_pDb.get());
    EXPECT_EQ(log().size(), 3u);
}
} // namespace dwgdates
