#include "modeler/acis/geometry/splines/AcisSplSurSubtypes.h"

#include <iterator>

#include "modeler/acis/geometry/splines/Law_spl_sur.h"
#include "modeler/acis/geometry/splines/Rot_spl_sur.h"
#include "modeler/acis/geometry/splines/SubVblSurfaces.h"
#include "modeler/acis/geometry/splines/Sum_spl_sur.h"
#include "modeler/acis/geometry/splines/Sweep_spl_sur.h"
#include "modeler/acis/geometry/splines/Sweep_sur.h"
#include "modeler/acis/records/AcisRecordFactory.h"

namespace ACIS
{
namespace
{
template <class T>
SUBTYPE_OBJECT* createSubtypeOf(File* pFile)
{
    return new T(pFile);
}

const SubtypeRow kSplSurSubtypeRows[] = {
    {"sweepsur", createSubtypeOf<Sweep_spl_sur>},
    {"sweep_spl_sur", createSubtypeOf<Sweep_spl_sur>},
    {"sweep_sur", createSubtypeOf<Sweep_sur>},
    {"rotsur", createSubtypeOf<Rot_spl_sur>},
    {"rot_spl_sur", createSubtypeOf<Rot_spl_sur>},
    {"sumsur", createSubtypeOf<Sum_spl_sur>},
    {"sum_spl_sur", createSubtypeOf<Sum_spl_sur>},
    {"subsur", createSubtypeOf<Sub_spl_sur>},
    {"sub_spl_sur", createSubtypeOf<Sub_spl_sur>},
    {"VBL_SURF", createSubtypeOf<Vbl_spl_sur>},
    {"vertexblendsur", createSubtypeOf<Vbl_spl_sur>},
    {"cylsur", createSubtypeOf<Cyl_sur>},
    {"cyl_spl_sur", createSubtypeOf<Cyl_sur>},
    {"lawsur", createSubtypeOf<Law_spl_sur>},
    {"law_spl_sur", createSubtypeOf<Law_spl_sur>},
};
} // namespace

void registerSplSurSubtypes()
{
    registerSubtypes(kSplSurSubtypeRows, std::size(kSplSurSubtypeRows));
}
} // namespace ACIS
