/*
 * Ties the names of attribute records to functions that create them, and hands the pairs to the
 * record registry. Most names stand in a constant table; those of the healing attributes are
 * gathered at run time from a list of classes, because each class supplies its own name.
 * registerAttributeRecords passes on the table first and then the healing names one by one. A
 * class may stand under several names, but a name leads to one creator.
 */
#include "modeler/acis/attributes/AcisAttributeRecords.h"

#include <iterator>
#include <string>
#include <vector>

#include "modeler/acis/AcisText.h"
#include "modeler/acis/attributes/AcisApplicationAttributes.h"
#include "modeler/acis/attributes/AcisColorAttributes.h"
#include "modeler/acis/attributes/AcisHealingAttributes.h"
#include "modeler/acis/attributes/AcisRenderRecords.h"
#include "modeler/acis/attributes/Adesksolidhistory.h"
#include "modeler/acis/attributes/Attrib.h"
#include "modeler/acis/attributes/AttribST.h"
#include "modeler/acis/attributes/Attrib_Sys.h"
#include "modeler/acis/attributes/Attrib_Generic.h"
#include "modeler/acis/attributes/Eye.h"
#include "modeler/acis/records/AcisRecordFactory.h"

namespace ACIS
{
namespace
{
// One instance of this template per class gives all creators the same signature, so they fit into
// a table. The record comes from new and is handed over as a bare pointer: whoever calls the
// creator has to take ownership.
template <class T>
ENTITY* createAttribute(File* pFile)
{
    return new T(pFile);
}

// A name runs from the most derived part to the base, so
// "const_round-const_blend-ffblend-blend-sys-attrib" is a different record from
// "const_round-ffblend-blend-sys-attrib" and needs its own row. Names that differ only in spelling
// share a class: "fmesh-eye-attrib" and "fmesh-lwd-attrib" both create Eye_attached_mesh, so a new
// eye record needs a row for each spelling it can be read under. The literal names are in lower
// case, also where recordName uses capitals.
const RecordRow kAttributeRecords[] = {
    {Attrib::kRecordName, createAttribute<Attrib>},
    {"name_attrib-gen-attrib", createAttribute<Attrib_Gen_Name>},
    {"string_attrib-name_attrib-gen-attrib", createAttribute<Attrib_Gen_String>},
    {"integer_attrib-name_attrib-gen-attrib", createAttribute<Attrib_Gen_Long>},
    {"entity_attrib-name_attrib-gen-attrib", createAttribute<Attrib_Gen_Entity>},
    {"pointer_attrib-name_attrib-gen-attrib", createAttribute<Attrib_Gen_Pointer>},
    {"position_attrib-name_attrib-gen-attrib", createAttribute<Attrib_Gen_Position>},
    {"real_attrib-name_attrib-gen-attrib", createAttribute<Attrib_Gen_Real>},
    {"vector_attrib-name_attrib-gen-attrib", createAttribute<Attrib_Gen_Vector>},
    {"int64_attrib-name_attrib-gen-attrib", createAttribute<Attrib_Gen_Int64>},
    {Adesksolidhistory_persubent::kRecordName, createAttribute<Adesksolidhistory_persubent>},
    {"named_attribute-st-attrib", createAttribute<AttribST_named_attribute>},
    {"id_attribute-st-attrib", createAttribute<AttribST_attached_id>},
    {"id_attribute-st-attrib-attrib", createAttribute<AttribST_attached_id>},
    {"display_attribute-st-attrib", createAttribute<AttribST_attached_display>},
    {"display_attribute-st-attrib-attrib", createAttribute<AttribST_attached_display>},
    {"ole_attribute-st-attrib", createAttribute<AttribST_ole_attribute>},
    {"pid_name-sg-attrib", createAttribute<AttribSG_pid_name>},
    {"entityid-bsi-attrib", createAttribute<BSI_attached_entityid>},
    {"dxid-attrib", createAttribute<Attrib_DXID>},
    {Adesk_attached_color::kRecordName, createAttribute<Adesk_attached_color>},
    {Adesk_attached_truecolor::kRecordName, createAttribute<Adesk_attached_truecolor>},
    {Adesk_material::kRecordName, createAttribute<Adesk_material>},
    {Adesk_MaterialMapper::kRecordName, createAttribute<Adesk_MaterialMapper>},
    {AttribST_attached_rgb_color::kRecordName, createAttribute<AttribST_attached_rgb_color>},
    {AttribTSL_attached_colour::kRecordName, createAttribute<AttribTSL_attached_colour>},
    {"spline_data-adesk-attrib", createAttribute<Adesk_spline_data>},
    {"tag-sys-attrib", createAttribute<Attrib_Tag>},
    {"vertedge-sys-attrib", createAttribute<Attrib_Vertedge>},
    {"vblend-blend-sys-attrib", createAttribute<Attrib_Vblend>},
    {"const_round-ffblend-blend-sys-attrib", createAttribute<Attrib_FFblend_ConstRound>},
    {"const_chamfer-ffblend-blend-sys-attrib", createAttribute<Attrib_FFblend_ConstChamfer>},
    {"const_blend-ffblend-blend-sys-attrib", createAttribute<Attrib_FFblend_ConstBlend>},
    {"const_round-const_blend-ffblend-blend-sys-attrib", createAttribute<Attrib_ConstBlend_ConstRound>},
    {"fmesh-eye-attrib", createAttribute<Eye_attached_mesh>},
    {"ptlist-eye-attrib", createAttribute<Eye_pointlist_header>},
    {"ref_vt-eye-attrib", createAttribute<Ref_vt>},
    {"f_body-eye-attrib", createAttribute<Eye_f_body>},
    {"fface-eye-attrib", createAttribute<Eye_fface>},
    {"copar-eye-attrib", createAttribute<Eye_copar>},
    {"epar-eye-attrib", createAttribute<Eye_epar>},
    {"fmesh-lwd-attrib", createAttribute<Eye_attached_mesh>},
    {"ptlist-lwd-attrib", createAttribute<Eye_pointlist_header>},
    {"ref_vt-lwd-attrib", createAttribute<Ref_vt>},
    {"f_body-lwd-attrib", createAttribute<Eye_f_body>},
    {"fface-lwd-attrib", createAttribute<Eye_fface>},
    {"copar-lwd-attrib", createAttribute<Eye_copar>},
    {"epar-lwd-attrib", createAttribute<Eye_epar>},
    {"render-rbase-attrib", createAttribute<RBase_attached_render>},
    {"rh_entity", createAttribute<RH_Entity>},
    {"rh_background-rh_entity", createAttribute<RH_Background>},
    {"rh_light-rh_entity", createAttribute<RH_Light>},
    {"rh_material-rh_entity", createAttribute<RH_Material>},
};

// The healing attributes under their names in lower case; the simplify and
// stitch attributes also without the aggregate body part, and the stitch
// attribute under the longer name it is written with as well, so that what
// is written reads back as itself.
struct HealingName
{
    // Held as a string and not as a pointer, since the name is put together and changed to lower
    // case at run time.
    std::string name;
    RecordCreator create;
};

std::vector<HealingName> healingNames()
{
    std::vector<HealingName> names;
// The list is included with both macros defined: a base class expands to nothing, as no record is
// created from it, and each other class adds its partsName with its creator. A class added to the
// list is thereby registered without a change here.
#define ACIS_HH_BASE(CLASS, BASE, PART)
#define ACIS_HH(CLASS, BASE, PART) names.push_back({CLASS::partsName(), createAttribute<CLASS>});
#include "modeler/acis/attributes/AcisHealingAttributes.def"
#undef ACIS_HH_BASE
#undef ACIS_HH
    // A further name for a class, not a further class: records read under it become the same
    // Attrib_HH_AGGR_SIMPLIFY.
    names.push_back({"aggregate_simgeom_attribute-aggregate_simgeom_base_attribute-attrib_hh-attrib",
                     createAttribute<Attrib_HH_AGGR_SIMPLIFY>});
    names.push_back({"aggregate_stitch_attribute-aggregate_stitch_base_attribute-attrib_hh-attrib",
                     createAttribute<Attrib_HH_AGGR_STITCH>});
    // Runs after the last push_back, so that it covers every entry; partsName may contain
    // capitals.
    for (HealingName& n : names) n.name = lowerCopy(n.name.data(), n.name.size());
    return names;
}
} // namespace

void registerAttributeRecords()
{
    // The count is taken from the array, so a new row needs no other change.
    registerRecords(kAttributeRecords, std::size(kAttributeRecords));
    for (const HealingName& n : healingNames())
    {
        const RecordRow row = {n.name.c_str(), n.create};
        registerRecords(&row, 1);
    }
}
} // namespace ACIS
