#include "modeler/acis/geometry/surfaces/AcisSurfaceRecords.h"

#include <iterator>

#include "modeler/acis/geometry/surfaces/Cone.h"
#include "modeler/acis/geometry/surfaces/Plane.h"
#include "modeler/acis/geometry/surfaces/Sphere.h"
#include "modeler/acis/geometry/surfaces/Torus.h"
#include "modeler/acis/records/AcisRecordFactory.h"

namespace ACIS
{
namespace
{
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
};
// In the order of look-up; "spline" joins with the spline geometry.
const DefinitionRow kSurfaceDefinitions[] = {
    {ConeDef::kName, createSurfaceDefOf<ConeDef>},
    {PlaneDef::kName, createSurfaceDefOf<PlaneDef>},
    {SphereDef::kName, createSurfaceDefOf<SphereDef>},
    {TorusDef::kName, createSurfaceDefOf<TorusDef>},
    {Null_surfaceDef::kName, createSurfaceDefOf<Null_surfaceDef>},
};
} // namespace

void registerSurfaceRecords()
{
    registerRecords(kSurfaceRecords, std::size(kSurfaceRecords));
    registerDefinitions(kSurfaceDefinition, kSurfaceDefinitions, std::size(kSurfaceDefinitions));
}
} // namespace ACIS
