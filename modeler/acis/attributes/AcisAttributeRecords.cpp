#include "modeler/acis/attributes/AcisAttributeRecords.h"

#include <iterator>

#include "modeler/acis/attributes/AcisApplicationAttributes.h"
#include "modeler/acis/attributes/Adesksolidhistory.h"
#include "modeler/acis/attributes/Attrib.h"
#include "modeler/acis/attributes/AttribST.h"
#include "modeler/acis/attributes/Attrib_Sys.h"
#include "modeler/acis/attributes/Attrib_Generic.h"
#include "modeler/acis/records/AcisRecordFactory.h"

namespace ACIS
{
namespace
{
template <class T>
ENTITY* createAttribute(File* pFile)
{
    return new T(pFile);
}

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
    {"spline_data-adesk-attrib", createAttribute<Adesk_spline_data>},
    {"tag-sys-attrib", createAttribute<Attrib_Tag>},
    {"vertedge-sys-attrib", createAttribute<Attrib_Vertedge>},
    {"vblend-blend-sys-attrib", createAttribute<Attrib_Vblend>},
    {"const_round-ffblend-blend-sys-attrib", createAttribute<Attrib_FFblend_ConstRound>},
    {"const_chamfer-ffblend-blend-sys-attrib", createAttribute<Attrib_FFblend_ConstChamfer>},
    {"const_blend-ffblend-blend-sys-attrib", createAttribute<Attrib_FFblend_ConstBlend>},
    {"const_round-const_blend-ffblend-blend-sys-attrib", createAttribute<Attrib_ConstBlend_ConstRound>},
};
} // namespace

void registerAttributeRecords()
{
    registerRecords(kAttributeRecords, std::size(kAttributeRecords));
}
} // namespace ACIS
