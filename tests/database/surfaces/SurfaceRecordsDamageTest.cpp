// Damaged records of the surfaces of 2004/Surface.dwg: DWG records cut short
// at every byte and DXF records cut after every group are refused or read
// whole, never a crash, a hang or a success that read past the record.

#include "fileio/DwgLoadFixture.h"
#include "../CommonDataFixture.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <string>

#include "database/filing/WzDxfGroupFiler.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace surface_records_damage_test
{
using wztest::thrownCode;

// Takes the surfaces out of a sample drawing's model space, files each one to memory, damages the
// result and reads it into a new object of the same class. The first test works on DWG bytes and
// demands a refusal or a success depending on the length read. The second works on DXF groups,
// accepts any answer from the read and then files the object again. In both, writer and reader are
// given the same version, so the damage is the only difference between them.
class SurfaceRecordsDamageTest : public DwgLoadFixture
{
protected:
    // Creates the object through the source's runtime class, so one loop serves every surface
    // class. A created object that is no WzDbObject gives null, hence the callers' ASSERT_TRUE.
    static WzDbObjectPtr fresh(const WzDbObject* pLike)
    {
        return WzDbObjectPtr(dynamic_cast<WzDbObject*>(pLike->dynamicClass()->createObject().get()));
    }
};

// Runs the step: a WzError is an answer; anything else escaping is a fault.
template <class F> void answersOrThrowsWzError(const char* what, F&& f)
{
    try
    {
        f();
    }
    catch (const WzError&)
    {
    }
    catch (const std::exception& e)
    {
        ADD_FAILURE() << what << ": " << e.what();
    }
    catch (...)
    {
        // Failures here are non-fatal, so the remaining damage cases still run after one goes
        // wrong.
        ADD_FAILURE() << what << ": another exception";
    }
}

const char* const kSurfaceClasses[] = {"AcDbExtrudedSurface", "AcDbLoftedSurface", "AcDbPlaneSurface",
                                       "AcDbRevolvedSurface", "AcDbSweptSurface"};

TEST_F(SurfaceRecordsDamageTest, CutDwgRecordsAreRefusedAtEveryByte)
{
    const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/2004/Surface.dwg");
    ASSERT_TRUE(pDb);
    const struct
    {
        WzDbFiler::Kind kind;
        int version;
    } filed[] = {{WzDbFiler::FileFiler, 25}, {WzDbFiler::FileFiler, 33}, {WzDbFiler::CopyFiler, 25}};
    for (const WzDbObjectPtr& pFrom : modelEntities(pDb.get()))
    {
        const std::string name = wztest::narrow(pFrom->dynamicClass()->className());
        // name is a std::string, so the list is compared by text and not by pointer.
        if (std::find(std::begin(kSurfaceClasses), std::end(kSurfaceClasses), name) == std::end(kSurfaceClasses))
            continue;
        for (const auto& f : filed)
        {
            SCOPED_TRACE(testing::Message() << name << " kind " << f.kind << " version " << f.version);
            WzUInt8Array bytes;
            {
                common_data_test::KindDwgFiler w(f.kind, f.version, pDb.get());
                w.openWrite(bytes);
                pFrom->writeDwgFields(&w);
                w.closeWrite();
            }
            // Keeps the loop below from passing on an empty or trivial record.
            ASSERT_GT(bytes.length(), 8u);
            WzUInt8Array cut;
            // On pass n, cut holds the first n bytes. A record of 100 bytes is read 101 times, at
            // lengths 0 to 100.
            for (std::uint32_t n = 0; n <= bytes.length(); ++n)
            {
                const WzDbObjectPtr pTo = fresh(pFrom.get());
                ASSERT_TRUE(pTo);
                common_data_test::KindDwgFiler r(f.kind, f.version, pDb.get());
                r.openRead(cut);
                // result stays eOk when the read throws, so a refusal has to be looked for in both
                // thrown and result.
                WzResult result = eOk;
                const WzResult thrown = thrownCode([&] { result = pTo->readDwgFields(&r); });
                // A whole file record names the database its object is in.
                if (n == bytes.length() && f.kind == WzDbFiler::CopyFiler)
                {
                    EXPECT_EQ(thrown, 0);
                    EXPECT_EQ(result, eOk);
                }
                else if (n + 1 < bytes.length())
                {
                    // For 100 bytes, lengths 0 to 98 must be refused. Length 99 is read with no
                    // demand on its answer, as is the whole record for FileFiler.
                    EXPECT_TRUE(thrown != 0 || result != eOk) << "cut at " << n << " of " << bytes.length();
                }
                // Grows the prefix only after this pass has read it; the test on n keeps the last
                // pass from indexing past the end.
                if (n < bytes.length()) cut.append(bytes[n]);
            }
        }
    }
}
// Each DXF group of a surface's record cut away, dropped or given a hostile
// value (not a number, counts and sizes of either sign at their limits):
// the read ends with an answer, and what it read files again.
TEST_F(SurfaceRecordsDamageTest, DamagedDxfRecordsReadAndFileAgain)
{
    const WzDbDatabasePtr pDb = sharedRead(testdata() + "/drawings/2004/Surface.dxf");
    ASSERT_TRUE(pDb);
    int surfaces = 0;
    for (const WzDbObjectPtr& pFrom : modelEntities(pDb.get()))
    {
        const std::string name = wztest::narrow(pFrom->dynamicClass()->className());
        if (std::find(std::begin(kSurfaceClasses), std::end(kSurfaceClasses), name) == std::end(kSurfaceClasses))
            continue;
        SCOPED_TRACE(name);
        ++surfaces;
        WzArray<WzResBufPtr> groups;
        {
            WzDxfGroupFiler w;
            w.setFileVersion(25);
            ASSERT_EQ(thrownCode([&] { pFrom->writeDxfFields(&w); }), 0);
            groups = w.groups();
        }
        ASSERT_GT(groups.length(), 10u);
        const std::uint32_t n = groups.length();
        // 0: cut after the group; 1: the group dropped; 2 to 4: its value
        // replaced.
        for (std::uint32_t at = 0; at < n; ++at)
            for (int damage = 0; damage < 5; ++damage)
            {
                const int code = groups[at]->typeCode();
                WzResBufPtr pHostile;
                if (damage >= 2)
                {
                    // The finite values lie near the limit of a double: 1e308 doubled is already
                    // infinite.
                    const double value = damage == 2 ? std::nan("") : damage == 3 ? 1e308 : -1e308;
                    // The replacement keeps the group's value type, chosen by its code. Code 70
                    // with damage 3 becomes the 16-bit value 32767; damage 2 uses -1 for integers,
                    // which have no NaN. Groups of other codes are only cut after or dropped.
                    if (code >= 10 && code < 20)
                        pHostile = WzResBuf::newPointBuffer(code, value, value, value);
                    else if (code >= 20 && code < 60)
                        pHostile = WzResBuf::newDoubleBuffer(code, value);
                    else if (code >= 90 && code < 100)
                        pHostile = WzResBuf::newInt32Buffer(code, damage == 2 ? -1 : damage == 3 ? INT32_MAX : INT32_MIN);
                    else if (code >= 60 && code < 80)
                        pHostile = WzResBuf::newInt16Buffer(code, damage == 2 ? -1 : damage == 3 ? INT16_MAX : INT16_MIN);
                    else
                        continue;
                }
                SCOPED_TRACE(testing::Message() << "group " << at << " code " << code << " damage " << damage);
                WzDxfGroupFiler f;
                f.setFileVersion(25);
                for (std::uint32_t i = 0; i < n; ++i)
                {
                    // The group at the cut is kept: at = 2 leaves groups 0, 1 and 2, and the last
                    // value of at leaves the record whole.
                    if (damage == 0 && i > at) break;
                    if (i == at && damage == 1) continue;
                    // pHostile is null for damage 0 and 1, so those passes append original groups
                    // only.
                    f.append(i == at && pHostile ? pHostile : groups[i]);
                }
                f.rewind();
                const WzDbObjectPtr pTo = fresh(pFrom.get());
                ASSERT_TRUE(pTo);
                WzResult result = eOk;
                // result is not checked, and the writes below run even after a refused read, when
                // the object may be only partly filled.
                answersOrThrowsWzError("read", [&] { result = pTo->readDxfFields(&f); });
                WzDxfGroupFiler again;
                again.setFileVersion(25);
                answersOrThrowsWzError("DXF write", [&] { pTo->writeDxfFields(&again); });
                WzUInt8Array bytes;
                common_data_test::KindDwgFiler w(WzDbFiler::CopyFiler, 25, pDb.get());
                w.openWrite(bytes);
                answersOrThrowsWzError("DWG write", [&] { pTo->writeDwgFields(&w); });
                w.closeWrite();
            }
    }
    // Without this count, a drawing that yielded no surfaces would pass with nothing tested.
    EXPECT_EQ(surfaces, 5);
}
} // namespace surface_records_damage_test
