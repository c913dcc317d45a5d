/*
 * Links the topology record names to the classes that stand for them. The table pairs each name
 * with a creator, and registerTopologyRecords hands it to the registry, after which readRecord can
 * make these records.
 */
#include "modeler/acis/records/AcisTopologyRecords.h"

#include <iterator>

#include "modeler/acis/records/AcisRecordFactory.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Lump.h"
#include "modeler/acis/records/Point.h"
#include "modeler/acis/records/Shell.h"
#include "modeler/acis/records/Tcoedge.h"
#include "modeler/acis/records/Tedge.h"
#include "modeler/acis/records/Transform.h"
#include "modeler/acis/records/Tvertex.h"
#include "modeler/acis/records/Wire.h"

namespace ACIS
{
namespace
{
// One function per class, all with the signature of RecordCreator. T must derive from ENTITY and
// have a constructor that takes the file.
template <class T>
ENTITY* createTopologyRecord(File* pFile)
{
    return new T(pFile);
}

// Names must be lower case, because readRecord looks them up by a lowered key. The order of the
// rows has no effect, as the registry keeps them in a map.
const RecordRow kTopologyRecords[] = {
    {Body::kRecordName, createTopologyRecord<Body>},
    {Lump::kRecordName, createTopologyRecord<Lump>},
    {Shell::kRecordName, createTopologyRecord<Shell>},
    {Wire::kRecordName, createTopologyRecord<Wire>},
    {Transform::kRecordName, createTopologyRecord<Transform>},
    {Face::kRecordName, createTopologyRecord<Face>},
    {Loop::kRecordName, createTopologyRecord<Loop>},
    {Coedge::kRecordName, createTopologyRecord<Coedge>},
    {Tcoedge::kRecordName, createTopologyRecord<Tcoedge>},
    {Edge::kRecordName, createTopologyRecord<Edge>},
    {Tedge::kRecordName, createTopologyRecord<Tedge>},
    {Vertex::kRecordName, createTopologyRecord<Vertex>},
    {Tvertex::kRecordName, createTopologyRecord<Tvertex>},
    {Point::kRecordName, createTopologyRecord<Point>},
};
} // namespace

void registerTopologyRecords()
{
    registerRecords(kTopologyRecords, std::size(kTopologyRecords));
}
} // namespace ACIS
