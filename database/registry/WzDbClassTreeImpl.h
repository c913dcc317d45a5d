#pragma once
// Implementation records of the classes whose creation the class glue
// provides, with what the glue itself sets; each class's own subsystem adds
// the rest of its data. Records that add nothing to their base differ from it
// only in their class.

#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbTextStyleTableRecordImpl.h"
#include "database/entities/WzDbEntityClassesImpl.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

// --- entity families
class WzDbModelerGeometryImpl : public WzDbEntityImpl {};

class WzDbAlignedDimensionImpl : public WzDbDimensionImpl
{
public:
    WzGePoint3d m_xLine1Point;  // DXF 13
    WzGePoint3d m_xLine2Point;  // DXF 14
};

class WzDbRotatedDimensionImpl : public WzDbAlignedDimensionImpl
{
public:
    double m_rotation = 0.0;  // DXF 50
};

class WzDbRadialDimensionImpl : public WzDbDimensionImpl
{
public:
    WzGePoint3d m_chordPoint;     // DXF 15
    double m_leaderLength = 0.0;  // DXF 40
};

class WzDbRayImpl : public WzDbCurveImpl
{
public:
    WzGePoint3d m_basePoint;                        // DXF 10
    WzGeVector3d m_unitDirection{0.0, 0.0, 1.0};    // DXF 11
};
class WzDbXlineImpl : public WzDbRayImpl {};

class WzDbPolygonMeshImpl : public WzDbEntityImpl {};
class WzDbPolygonMeshVertexImpl : public WzDbEntityImpl {};
class WzDbSequenceEndImpl : public WzDbEntityImpl {};
class WzDbShapeImpl : public WzDb2dEntityImpl {};
class WzDbTextImpl : public WzDb2dEntityImpl
{
public:
    WzDbObjectId m_textStyleId;
    double m_widthFactor = 1.0;
    // Radians.
    double m_oblique = 0.0;
    WzString m_textString;
    // 2 mirrored in X, 4 mirrored in Y.
    std::int16_t m_generationFlags = 0;
    // DXF group 73.
    std::uint8_t m_verticalMode = 0;
};
class WzDbTraceImpl : public WzDb2dEntityImpl {};
class WzDbSolidImpl : public WzDbTraceImpl {};
class WzDbRegionImpl : public WzDbModelerGeometryImpl {};
class WzDbBodyImpl : public WzDbModelerGeometryImpl {};
class WzDbBlockReferenceImpl : public WzDbEntityImpl {};

// --- symbol table records
class WzDbVXTableRecordImpl : public WzDbSymbolTableRecordImpl {};
class WzDbAbstractViewTableRecordImpl : public WzDbSymbolTableRecordImpl {};
class WzDbViewportTableRecordImpl : public WzDbAbstractViewTableRecordImpl {};
class WzDbViewTableRecordImpl : public WzDbAbstractViewTableRecordImpl
{
public:
    bool m_bCameraPlottable = false;  // DXF 73
    WzDbObjectId m_liveSectionId;     // DXF 334
    WzDbObjectId m_cameraId;
};
