/*
 * Connects the names of surface records, surface definitions and spline-surface subtypes to
 * functions that create the matching objects. Each table row pairs a name with an instance of a
 * small template that allocates one class for a given File. A single registration call hands the
 * tables to the record factory, along with the subtypes registered elsewhere.
 */
#include "modeler/acis/geometry/surfaces/AcisSurfaceRecords.h"

#include <iterator>

#include "modeler/acis/geometry/splines/AcisSplSurSubtypes.h"
#include "modeler/acis/geometry/surfaces/Cone.h"
#include "modeler/acis/geometry/surfaces/Plane.h"
#include "modeler/acis/geometry/surfaces/Sphere.h"
#include "modeler/acis/geometry/surfaces/Spl_sur.h"
#include "modeler/acis/geometry/surfaces/Spline.h"
#include "modeler/acis/geometry/surfaces/Torus.h"
#include "modeler/acis/records/AcisRecordFactory.h"

namespace ACIS
{
namespace
{
// Gives each record class a plain function with the same signature, since a constructor's address
// can't be stored in a table. The caller receives a new object.
template <class T>
ENTITY* createSurfaceRecordOf(File* pFile)
{
    return new T(pFile);
}
template <class T>
Definition* createSurfaceDefOf(File* pFile)
{
    return new T(pFile);
}

const RecordRow kSurfaceRecords[] = {
    {Plane::kRecordName, createSurfaceRecordOf<Plane>},
    {Cone::kRecordName, createSurfaceRecordOf<Cone>},
    {Sphere::kRecordName, createSurfaceRecordOf<Sphere>},
    {Torus::kRecordName, createSurfaceRecordOf<Torus>},
    {Spline::kRecordName, createSurfaceRecordOf<Spline>},
};
// Same scheme for subtypes, with SUBTYPE_OBJECT as the common base.
template <class T>
SUBTYPE_OBJECT* createSplSurOf(File* pFile)
{
    return new T(pFile);
}

// In the order of look-up.
const DefinitionRow kSurfaceDefinitions[] = {
    {ConeDef::kName, createSurfaceDefOf<ConeDef>},
    {PlaneDef::kName, createSurfaceDefOf<PlaneDef>},
    {SphereDef::kName, createSurfaceDefOf<SphereDef>},
    {SplineDef::kName, createSurfaceDefOf<SplineDef>},
    {TorusDef::kName, createSurfaceDefOf<TorusDef>},
    {Null_surfaceDef::kName, createSurfaceDefOf<Null_surfaceDef>},
};
// The spline-surface subtypes made by name, both names of each.
const SubtypeRow kSplSurSubtypes[] = {
    {"exactsur", createSplSurOf<Exact_spl_sur>},
    {"exact_spl_sur", createSplSurOf<Exact_spl_sur>},
};
} // namespace

void registerSurfaceRecords()
{
    // std::size takes the row count from the array itself, so a new row needs no other change
    // here. The tables have static storage and remain valid after this call.
    registerSubtypes(kSplSurSubtypes, std::size(kSplSurSubtypes));
    registerSplSurSubtypes();
    registerRecords(kSurfaceRecords, std::size(kSurfaceRecords));
    registerDefinitions(kSurfaceDefinition, kSurfaceDefinitions, std::size(kSurfaceDefinitions));
}
} // namespace ACIS
