#pragma once
// Implementation records of the classes whose creation the class glue
// provides, with what the glue itself sets; each class's own subsystem adds
// the rest of its data. Records that add nothing to their base differ from it
// only in their class.

#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbTextStyleTableRecordImpl.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "database/dimensions/kinds/WzDbDimensionKindsImpl.h"
#include "database/text/WzDbShapeImpl.h"
#include "database/text/WzDbTextImpl.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/streams/WzStreamBuf.h"

// --- entity families
class WzDbRayImpl : public WzDbCurveImpl
{
public:
    WzGePoint3d m_basePoint;                        // DXF 10
    WzGeVector3d m_unitDirection{0.0, 0.0, 1.0};    // DXF 11
};
class WzDbXlineImpl : public WzDbRayImpl {};

class WzDbSequenceEndImpl : public WzDbEntityImpl {};

// --- symbol table records

