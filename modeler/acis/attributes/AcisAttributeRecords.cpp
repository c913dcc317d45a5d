#include "modeler/acis/attributes/AcisAttributeRecords.h"

#include <iterator>

#include "modeler/acis/attributes/Adesksolidhistory.h"
#include "modeler/acis/attributes/Attrib.h"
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
};
} // namespace

void registerAttributeRecords()
{
    registerRecords(kAttributeRecords, std::size(kAttributeRecords));
}
} // namespace ACIS
