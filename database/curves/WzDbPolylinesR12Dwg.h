#pragma once
// The polylines and vertices of R12 DWG POLYLINE and VERTEX records: their
// fields are read as values first, then the class is chosen (by the
// polyline's flags, by the class of the polyline a vertex follows).

#include "runtime/objects/WzRxObject.h"

class WzDbEntity;
class WzDbR12DwgRecord;

// The polyline or mesh the record holds, not yet in a database.
WzSmartPtr<WzDbEntity> wzDbReadR12DwgPolyline(WzDbR12DwgRecord& record);
// The vertex (or face record) the record holds for the polyline or mesh it
// follows; null, reported to the audit of the read, when it follows none.
WzSmartPtr<WzDbEntity> wzDbReadR12DwgVertex(WzDbR12DwgRecord& record, WzDbEntity* pPolyline);
