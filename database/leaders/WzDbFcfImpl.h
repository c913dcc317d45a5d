#pragma once
// The tolerance frame's record and its layouts, one per annotation scale:
// the placed text fragments, the box edges of each row and the row heights.

#include <cstdint>

#include "database/objectmodel/WzDbEntityImpl.h"
#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/WzGiTextStyle.h"
#include "runtime/objects/WzArray.h"
#include "runtime/text/WzString.h"

struct WzDbFcfFragment
{
    WzGiTextStyle style;
    WzGePoint3d position;
    WzString text;
};

struct WzDbFcfLayout
{
    double scaleKey = 1.0;
    WzArray<WzDbFcfFragment> fragments;
    WzArray<WzArray<double>> rowEdges;
    WzArray<double> rowHalfHeights;
    bool firstColumnMerged = false;
    bool laidOut() const { return !rowEdges.isEmpty(); }
    // Not laid out any more; the record stays in the cache.
    void clear()
    {
        fragments.setLogicalLength(0);
        rowEdges.setLogicalLength(0);
        rowHalfHeights.setLogicalLength(0);
        firstColumnMerged = false;
    }
};

class WzDbFcfImpl : public WzDbEntityImpl
{
public:
    WzDbFcfImpl() { makeContextDataSet(); }
    // What records before 2000 file where later ones have nothing.
    static constexpr std::int16_t kFiledUnusedShort = 0;
    static constexpr double kFiledUnusedDouble = 0.0;
    // Frame scale data give the frame their location and direction.
    void applyContextData(WzDbObject* pEntity, const WzDbObjectContextData* pData,
                          const WzDbObjectContextData* pPrevious) override;

    void dropLayouts() { m_layouts.setLogicalLength(0); }
    // The layout of a scale key (1e-10 apart), appended empty when missing.
    WzDbFcfLayout& layoutFor(double scaleKey) const;

    WzDbObjectId m_dimStyleId;                             // DXF 3 (by name)
    WzGePoint3d m_location;                                // DXF 10
    WzString m_text;                                       // DXF 1
    WzGeVector3d m_direction = WzGeVector3d(1.0, 0.0, 0.0); // DXF 11, the frame's x direction
    WzGeVector3d m_normal = WzGeVector3d(0.0, 0.0, 1.0);    // DXF 210
    double m_legacyValue = 0.0;                            // R13 and R14 records only
    mutable WzArray<WzDbFcfLayout> m_layouts;
    mutable std::int32_t m_dimStyleChangeCount = 0;
};
