#pragma once
// The data an extruded or swept surface was made with: draft, twist, scale
// and alignment, the transforms of the profile and the path, and the option
// flags. The surface files it inside its own record (WzDbSweepData.fields.def).

#include <cstdint>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzDbSweepData
{
public:
    double m_draftAngle = 0.0;  // radians
    double m_startDraftDistance = 0.0;
    double m_endDraftDistance = 0.0;
    double m_twistAngle = 0.0;  // radians
    double m_scaleFactor = 1.0;
    double m_alignAngle = 0.0;  // radians
    std::int32_t m_alignOption = 0;  // 16 bits in files
    std::int32_t m_secondOption = 1;  // 16 bits in files
    // Kept and copied, never filed.
    bool m_localFlag1 = true;
    WzGePoint3d m_localPoint;
    bool m_localFlag2 = false;
    bool m_localFlag3 = true;
    WzGeVector3d m_twistReferenceVector;
    WzGeMatrix3d m_sweepEntityTransform;
    WzGeMatrix3d m_pathEntityTransform;
    bool m_alignStart = true;
    bool m_bank = false;
    bool m_basePointSet = false;
    bool m_sweepTransformComputed = false;
    bool m_pathTransformComputed = false;
    bool m_solid = false;
};

class WzDbDwgFiler;
class WzDbDxfFiler;
class WzDbObjectImpl;

namespace wzsurfaces
{
// The sweep data inside the record of the surface pOwner. A DWG read that
// fails leaves the data as it was.
void readSweepDataDwg(WzDbDwgFiler* pFiler, WzDbSweepData& data, const WzDbObjectImpl* pOwner);
void writeSweepDataDwg(WzDbDwgFiler* pFiler, const WzDbSweepData& data, const WzDbObjectImpl* pOwner);
// One DXF group of the sweep data (the code read): whether it was one.
bool readSweepDataDxfGroup(WzDbDxfFiler* pFiler, int code, WzDbSweepData& data, const WzDbObjectImpl* pOwner);
void writeSweepDataDxf(WzDbDxfFiler* pFiler, const WzDbSweepData& data, const WzDbObjectImpl* pOwner);
} // namespace wzsurfaces
