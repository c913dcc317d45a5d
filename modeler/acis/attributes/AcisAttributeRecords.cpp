#include "modeler/acis/attributes/AcisAttributeRecords.h"

#include <iterator>

#include "modeler/acis/attributes/Attrib.h"
#include "modeler/acis/records/AcisRecordFactory.h"

namespace ACIS
{
namespace
{
ENTITY* createAttrib(File* pFile)
{
    return new Attrib(pFile);
}

const RecordRow kAttributeRecords[] = {
    {Attrib::kRecordName, createAttrib},
};
} // namespace

void registerAttributeRecords()
{
    registerRecords(kAttributeRecords, std::size(kAttributeRecords));
}
} // namespace ACIS
