#include "modeler/acis/records/AcisCoreRecords.h"

#include <iterator>

#include "modeler/acis/records/AcisRecordFactory.h"
#include "modeler/acis/records/Attrib_Unknown_AsmHeader.h"

namespace ACIS
{
namespace
{
ENTITY* createAsmHeader(File* pFile)
{
    return new Attrib_Unknown_AsmHeader(pFile);
}

const RecordRow kCoreRecords[] = {
    {Attrib_Unknown_AsmHeader::kRecordName, createAsmHeader},
};
} // namespace

void registerCoreRecords()
{
    registerRecords(kCoreRecords, std::size(kCoreRecords));
}
} // namespace ACIS
