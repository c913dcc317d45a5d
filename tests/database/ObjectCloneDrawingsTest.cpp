// Clones of every model-space entity of real drawings: deep clones within
// their drawing (each entity class files itself through the clone and
// translation filers; the clone has the source's class, layer and extents)
// and wblock clones into a new drawing.

#include "fileio/DwgLoadFixture.h"

#include <map>
#include <string>

#include "database/audit/WzDbAuditInfo.h"
#include "database/audit/WzDbDatabaseAudit.h"
#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbCloneFilers.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "geometry/base/WzGeExtents3d.h"

namespace object_clone_drawings_test
{
// Compares two boxes corner by corner by distance, so a shift of either corner beyond the
// tolerance counts as a difference. The tolerance comes from the first box alone.
bool sameExtents(const WzGeExtents3d& a, const WzGeExtents3d& b)
{
    // The tolerance grows with the box diagonal: corners (0,0,0) and (300,400,0) are 500 apart,
    // which gives 1e-9 * 501 = 5.01e-7. The added 1.0 keeps it at 1e-9 for a box that is a single
    // point.
    const double tol = 1e-9 * (1.0 + a.minPoint().distanceTo(a.maxPoint()));
    return a.minPoint().distanceTo(b.minPoint()) <= tol && a.maxPoint().distanceTo(b.maxPoint()) <= tol;
}

// Works in three passes over one list of sources: clone them all into a shared mapping, translate
// the references, then look up each clone through the mapping and compare it with its source.
TEST_F(DwgLoadFixture, EveryModelSpaceEntityOfARealDrawingDeepClonesWithinIt)
{
    for (const char* name : {"example_r14.dwg", "example_2000.dwg", "example_2018.dwg", "example_2018.dxf"})
    {
        SCOPED_TRACE(name);
        WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pDb);
        const std::vector<WzDbObjectPtr> sources = modelEntities(pDb.get());
        // Without enough entities the loops below would pass while checking almost nothing.
        ASSERT_GT(sources.size(), 10u);
        WzDbIdMappingImpl mapping;
        mapping.setSourceDatabase(pDb.get());
        mapping.setCloneContext(WzDbIdMapping::kDcCopy);
        std::size_t cloned = 0;
        for (const WzDbObjectPtr& pSource : sources)
        {
            if (!pSource) continue;
            // An error is reported with the class name and the loop goes on, so one run shows each
            // class that fails to clone.
            try
            {
                if (pSource->deepClone(mapping, nullptr, true)) ++cloned;
            }
            catch (const WzError& e)
            {
                ADD_FAILURE() << wztest::narrow(pSource->dynamicClass()->className()) << " " << e.code();
            }
        }
        // A null source is skipped above but still counted in the size, so it fails here, as does
        // a deepClone that returns null.
        EXPECT_EQ(cloned, sources.size());
        WzStaticRxObject<WzDbXlateFilerImpl> xlate;
        // Runs after the whole clone loop, when the mapping holds the pairs of all the sources and
        // a reference from one to another can be resolved.
        xlate.translateAll(mapping);

        // Differences are counted per class and kind, so a class that differs on 200 entities
        // gives one failure line with the count 200.
        std::map<std::string, int> mismatches;
        for (const WzDbObjectPtr& pSource : sources)
        {
            if (!pSource) continue;
            WzDbIdPair pair;
            pair.m_key = pSource->objectId();
            // The lookup goes by m_key and fills in m_value, the id of the clone.
            ASSERT_TRUE(mapping.lookup(pair));
            const WzDbObjectPtr pClone = pair.m_value.openOrThrow(WzDb::kForRead);
            const std::string className = wztest::narrow(pSource->dynamicClass()->className());
            EXPECT_EQ(pClone->dynamicClass(), pSource->dynamicClass()) << className;
            EXPECT_FALSE(pClone->isCloneInProgress()) << className;
            const auto* pFrom = dynamic_cast<const WzDbEntity*>(pSource.get());
            const auto* pTo = dynamic_cast<const WzDbEntity*>(pClone.get());
            if (!pFrom || !pTo) continue;
            // Both entities live in one drawing, so their layer ids can be compared directly.
            if (pTo->layerId() != pFrom->layerId()) ++mismatches[className + " layer"];
            WzGeExtents3d from, to;
            const bool fromOk = pFrom->getGeomExtents(from) == eOk;
            const bool toOk = pTo->getGeomExtents(to) == eOk;
            // An entity without extents matches when its clone has none either; the boxes are
            // compared only when both calls succeed.
            if (fromOk != toOk || (fromOk && !sameExtents(from, to))) ++mismatches[className + " extents"];
        }
        for (const auto& [what, count] : mismatches) ADD_FAILURE() << what << " differs on " << count;
    }
}

// Wblock clones of the same entities into a new drawing: every clone and the
// layer it names live in the new drawing, and the new drawing audits to an
// end.
TEST_F(DwgLoadFixture, EveryModelSpaceEntityOfARealDrawingWblockClonesIntoANewOne)
{
    for (const char* name : {"example_r14.dwg", "example_2018.dwg"})
    {
        SCOPED_TRACE(name);
        WzDbDatabasePtr pDb = read(testdata() + "/drawings/" + name);
        ASSERT_TRUE(pDb);
        WzDbDatabasePtr pDest = newDrawing();
        ASSERT_TRUE(pDest);
        const std::vector<WzDbObjectPtr> sources = modelEntities(pDb.get());
        WzDbIdMappingImpl mapping;
        mapping.setSourceDatabase(pDb.get());
        mapping.setDestinationDatabase(pDest.get());
        mapping.setCloneContext(WzDbIdMapping::kDcWblock);
        // The drawing itself is never cloned: the caller maps it onto the new
        // drawing first, so the owner chains that wblock clones climb end there.
        mapping.assign(WzDbIdPair{pDb->objectId(), pDest->objectId(), false, false, false});
        for (const WzDbObjectPtr& pSource : sources)
        {
            if (!pSource) continue;
            try
            {
                // The result is not counted here; a source that got no pair is caught by the
                // lookup below.
                pSource->wblockClone(mapping, nullptr, true);
            }
            catch (const WzError& e)
            {
                ADD_FAILURE() << wztest::narrow(pSource->dynamicClass()->className()) << " " << e.code();
            }
        }
        WzStaticRxObject<WzDbXlateFilerImpl> xlate;
        xlate.translateAll(mapping);
        int checked = 0;
        for (const WzDbObjectPtr& pSource : sources)
        {
            if (!pSource) continue;
            WzDbIdPair pair;
            pair.m_key = pSource->objectId();
            ASSERT_TRUE(mapping.lookup(pair));
            ASSERT_EQ(pair.m_value.database(), pDest.get());
            const WzDbObjectPtr pClone = pair.m_value.openOrThrow(WzDb::kForRead);
            if (const auto* pEntity = dynamic_cast<const WzDbEntity*>(pClone.get()))
            {
                EXPECT_EQ(pEntity->layerId().database(), pDest.get());
                ++checked;
            }
        }
        // Keeps the test from passing on a drawing that yielded hardly any entities.
        EXPECT_GT(checked, 10);
        WzDbAuditInfo report;
        // The audit may repair what it finds; the test asks only that it ends without throwing and
        // does not read the report.
        report.setFixErrors(true);
        EXPECT_NO_THROW(auditDatabaseWithController(pDest.get(), &report));
    }
}
} // namespace object_clone_drawings_test
