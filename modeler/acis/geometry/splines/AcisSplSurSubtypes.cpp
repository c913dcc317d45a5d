/*
 * Ties the names under which spline surfaces appear in a stream to functions that create the
 * matching objects. One template supplies the creating function for each class, a constant table
 * pairs names with these functions, and registerSplSurSubtypes hands the whole table to the
 * registry. Nothing here reads fields; a created object still has to be filled.
 */
#include "modeler/acis/geometry/splines/AcisSplSurSubtypes.h"

#include <iterator>

#include "modeler/acis/geometry/splines/Blend_spl_sur.h"
#include "modeler/acis/geometry/splines/HelixSurfaces.h"
#include "modeler/acis/geometry/splines/Law_spl_sur.h"
#include "modeler/acis/geometry/splines/LoftSurfaces.h"
#include "modeler/acis/geometry/splines/NetSkinSurfaces.h"
#include "modeler/acis/geometry/splines/Off_spl_sur.h"
#include "modeler/acis/geometry/splines/Rot_spl_sur.h"
#include "modeler/acis/geometry/splines/SubVblSurfaces.h"
#include "modeler/acis/geometry/splines/Sum_spl_sur.h"
#include "modeler/acis/geometry/splines/Sweep_spl_sur.h"
#include "modeler/acis/geometry/splines/Sweep_sur.h"
#include "modeler/acis/geometry/splines/TaperSurfaces.h"
#include "modeler/acis/geometry/splines/Tube_spl_sur.h"
#include "modeler/acis/records/AcisRecordFactory.h"

namespace ACIS
{
namespace
{
// Gives the constructors one common signature, so that they fit the table as plain function
// pointers. T must derive from SUBTYPE_OBJECT and be constructible from a File pointer. The object
// comes from a bare new, so the caller takes it over.
template <class T>
SUBTYPE_OBJECT* createSubtypeOf(File* pFile)
{
    return new T(pFile);
}

// Several names may lead to one class, because the name written depends on the stream's version:
// Rb_Blend_spl_sur writes rbblnsur before kAcisV21200 and rb_blend_spl_sur from then on, and both
// must be readable. Dropping an old name would make older streams unreadable under it. A new class
// needs a row for each name its subtypeName can give, apart from exactsur, which stands for the
// exact form.
const SubtypeRow kSplSurSubtypeRows[] = {
    {"helix_spl_circ", createSubtypeOf<Helix_spl_circ>},
    {"helix_spl_line", createSubtypeOf<Helix_spl_line>},
    {"cl_loft_spl_sur", createSubtypeOf<Cl_loft_spl_sur>},
    {"loft_spl_sur", createSubtypeOf<Loft_spl_sur>},
    {"sweepsur", createSubtypeOf<Sweep_spl_sur>},
    {"sweep_spl_sur", createSubtypeOf<Sweep_spl_sur>},
    {"sweep_sur", createSubtypeOf<Sweep_sur>},
    {"rotsur", createSubtypeOf<Rot_spl_sur>},
    {"rot_spl_sur", createSubtypeOf<Rot_spl_sur>},
    {"sumsur", createSubtypeOf<Sum_spl_sur>},
    {"sum_spl_sur", createSubtypeOf<Sum_spl_sur>},
    {"cylsur", createSubtypeOf<Cyl_sur>},
    {"cyl_spl_sur", createSubtypeOf<Cyl_sur>},
    {"VBL_SURF", createSubtypeOf<Vbl_spl_sur>},
    {"vertexblendsur", createSubtypeOf<Vbl_spl_sur>},
    {"g2_blend_spl_sur", createSubtypeOf<G2_Blend_spl_sur>},
    {"rbblnsur", createSubtypeOf<Rb_Blend_spl_sur>},
    {"rb_blend_spl_sur", createSubtypeOf<Rb_Blend_spl_sur>},
    {"skin_spl_sur", createSubtypeOf<Skin_spl_sur>},
    {"skinsur", createSubtypeOf<Skin_spl_sur>},
    {"pipe_spl_sur", createSubtypeOf<Pipe_spl_sur>},
    {"pipesur", createSubtypeOf<Pipe_spl_sur>},
    {"tapersur", createSubtypeOf<Under_Taper_spl_sur>},
    {"orthosur", createSubtypeOf<Under_Taper_spl_sur>},
    {"ortho_spl_sur", createSubtypeOf<Under_Taper_spl_sur>},
    {"swepttapersur", createSubtypeOf<Swept_taper_spl_sur>},
    {"swept_tpr_spl_sur", createSubtypeOf<Swept_taper_spl_sur>},
    {"ruledtapersur", createSubtypeOf<Ruled_taper_spl_sur>},
    {"ruled_tpr_spl_sur", createSubtypeOf<Ruled_taper_spl_sur>},
    {"subsur", createSubtypeOf<Sub_spl_sur>},
    {"sub_spl_sur", createSubtypeOf<Sub_spl_sur>},
    {"tubesur", createSubtypeOf<Tube_spl_sur>},
    {"tube_spl_sur", createSubtypeOf<Tube_spl_sur>},
    {"srfsrfblndsur", createSubtypeOf<Srf_srf_v_bl_spl_sur>},
    {"srf_srf_v_bl_spl_sur", createSubtypeOf<Srf_srf_v_bl_spl_sur>},
    {"varblendsplsur", createSubtypeOf<Var_blend_spl_sur>},
    {"var_blend_spl_sur", createSubtypeOf<Var_blend_spl_sur>},
    {"offsur", createSubtypeOf<Off_spl_sur>},
    {"off_spl_sur", createSubtypeOf<Off_spl_sur>},
    {"netsur", createSubtypeOf<Net_spl_sur>},
    {"net_spl_sur", createSubtypeOf<Net_spl_sur>},
    {"lawsur", createSubtypeOf<Law_spl_sur>},
    {"law_spl_sur", createSubtypeOf<Law_spl_sur>},
};
} // namespace

// The row count is taken from the array itself, so a new row needs no change here.
void registerSplSurSubtypes()
{
    registerSubtypes(kSplSurSubtypeRows, std::size(kSplSurSubtypeRows));
}
} // namespace ACIS
