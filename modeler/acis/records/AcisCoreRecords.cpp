/*
 * Enters a fixed table of record names in the registry, each paired with a function that creates
 * the record for a file.
 */
#include "modeler/acis/records/AcisCoreRecords.h"

#include <iterator>

#include "modeler/acis/records/AcisRecordFactory.h"
#include "modeler/acis/records/Attrib_Unknown_AsmHeader.h"
#include "modeler/acis/records/Eye_Refinement.h"
#include "modeler/acis/records/VertexTemplate.h"

namespace ACIS
{
namespace
{
// Each instantiation gives the table a plain function pointer; the new record is returned as a
// bare pointer.
template <class T>
ENTITY* createCoreRecord(File* pFile)
{
    return new T(pFile);
}

const RecordRow kCoreRecords[] = {
    {Attrib_Unknown_AsmHeader::kRecordName, createCoreRecord<Attrib_Unknown_AsmHeader>},
    {"eye_refinement", createCoreRecord<Eye_Refinement>},
    {"refinement", createCoreRecord<Refinement>},
    {VertexTemplate::kRecordName, createCoreRecord<VertexTemplate>},
};
} // namespace

void registerCoreRecords()
{
    // std::size counts the rows, so a row added to the table needs no change here.
    registerRecords(kCoreRecords, std::size(kCoreRecords));
}
} // namespace ACIS
