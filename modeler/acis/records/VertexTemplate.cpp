/*
 * Reads and writes a counted list of node numbers, the count first and then one long for each
 * node.
 */
#include "modeler/acis/records/VertexTemplate.h"

namespace ACIS
{
// The node numbers grow while read: the count reserves nothing.
struct Af_Node_Mapping::Nodes
{
    static void read(AUXStreamIn& in, Af_Node_Mapping& r)
    {
        std::int32_t n = 0;
        in.readLong(n);
        r.m_nodes.clear();
        // A negative count gives an empty list. A count larger than the data ends with the
        // exception of the failing read, not with a huge allocation.
        for (std::int32_t i = 0; i < n; ++i)
        {
            std::int32_t node = 0;
            in.readLong(node);
            r.m_nodes.push_back(node);
        }
    }
    static void write(AUXStreamOut& out, Af_Node_Mapping& r)
    {
        out.writeLong(static_cast<std::int32_t>(r.m_nodes.size()));
        for (std::int32_t node : r.m_nodes) out.writeLong(node);
    }
};
} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::Af_Node_Mapping
#define ACIS_ROWS_BASE ACIS::ENTITY
#define ACIS_ROWS_TABLE "modeler/acis/records/Af_Node_Mapping.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
