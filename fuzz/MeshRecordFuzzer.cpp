// Feeds arbitrary bytes as the record of a mesh: a subdivision mesh (its
// vertices, face lists, edges, creases and overrides), a polyface mesh or a
// polygon mesh (their counts and flags), as DWG bits or as the text of DXF
// groups, and uses what was read: drawn into a checking geometry, measured,
// moved, written and read back (see FuzzEntityRecord.h for the layout of an
// input and the checks). Byte 0: 0 subdivision mesh, 1 polyface mesh, 2
// polygon mesh.
//
// Seeds (fuzz/corpus/MeshRecordFuzzer): the DXF records of the meshes and
// polylines of the shared test drawings, and one quad made by hand (a crease
// on each edge).

#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzEntityRecord.h"

namespace
{
const WzDbClass::Id kMeshClasses[] = {WzDbClass::AcDbSubDMesh, WzDbClass::AcDbPolyFaceMesh,
                                      WzDbClass::AcDbPolygonMesh};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzentity::initializeEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return fuzzentity::runEntityRecord(kMeshClasses, data, size);
}
