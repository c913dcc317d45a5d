#include "modeler/acis/records/Tcoedge.h"

#include "modeler/acis/geometry/curves/Curve.h"
#include "modeler/acis/geometry/curves/CurveDef.h"
#include "modeler/acis/geometry/splines/AcisDefinitionLookups.h"

namespace ACIS
{
// The inline curve definition: always in SAB, in SAT only when the flag is
// set. A tolerant coedge without one writes a null curve in its place.
struct Tcoedge::Definition
{
    static bool present(const AUXStreamIn& in, const Tcoedge& r) { return in.isBinary() || r.m_curveDefinitionFlag != 0; }
    static void read(AUXStreamIn& in, Tcoedge& r)
    {
        if (present(in, r)) r.m_pCurveDef = readCurveDef(r.acisFile(), in);
        else r.m_pCurveDef = std::make_unique<Null_curveDef>(r.acisFile());
    }
    static void write(AUXStreamOut& out, Tcoedge& r)
    {
        if (!out.isBinary() && r.m_curveDefinitionFlag == 0) return;
        if (!r.m_pCurveDef) r.m_pCurveDef = std::make_unique<Null_curveDef>(r.acisFile());
        writeNamedDef(r.m_pCurveDef.get(), out);
    }
};

Tcoedge::Tcoedge(File* pFile) : Coedge(pFile) {}

Tcoedge::Tcoedge(Edge* pEdge, int sense, double startParam, double endParam)
    : Coedge(pEdge, sense), m_startParam(startParam), m_endParam(endParam)
{
}

Tcoedge::~Tcoedge() = default;
} // namespace ACIS

#define ACIS_ROWS_RECORD ACIS::Tcoedge
#define ACIS_ROWS_BASE ACIS::Coedge
#define ACIS_ROWS_TABLE "modeler/acis/records/Tcoedge.rows.def"
#include "modeler/acis/records/AcisRowsExpand.inc"
