/*
 * Reads surface and curve definitions through the record factory and writes them back with their
 * names, throwing kAbUnresolved when the file or the definition is null.
 */
#include "modeler/acis/geometry/splines/AcisDefinitionLookups.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/geometry/curves/CurveDef.h"
#include "modeler/acis/geometry/surfaces/SurfaceDef.h"
#include "modeler/acis/records/AcisRecordFactory.h"

namespace ACIS
{
namespace
{
// The kind picks the table and T the result type, so callers must pass a matching pair: the
// static_cast checks nothing at run time.
template <class T>
std::unique_ptr<T> readNamedDefinition(DefinitionKind kind, File* pFile, AUXStreamIn& in)
{
    if (!pFile) throw ABException(kAbUnresolved);
    std::unique_ptr<Definition> p = readDefinition(kind, *pFile, in);
    // Each table makes only its own family.
    return std::unique_ptr<T>(static_cast<T*>(p.release()));
}
} // namespace

std::unique_ptr<SurfaceDef> readSurfaceDef(File* pFile, AUXStreamIn& in)
{
    return readNamedDefinition<SurfaceDef>(kSurfaceDefinition, pFile, in);
}

std::unique_ptr<CurveDef> readCurveDef(File* pFile, AUXStreamIn& in)
{
    return readNamedDefinition<CurveDef>(kCurveDefinition, pFile, in);
}

void writeNamedDef(Definition* pDefinition, AUXStreamOut& out)
{
    if (!pDefinition) throw ABException(kAbUnresolved);
    writeDefinition(*pDefinition, out);
}
} // namespace ACIS
