#pragma once
// The per-scale data of annotative hatches: the pattern enlarged for one
// annotation scale, the direction it is laid out in, the boundary loops kept
// with it and a cache of the evaluated strokes; the view variant (for the
// view collection) adds a few view fields.

#include <vector>

#include "database/annotation/WzDbObjectContextData.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"

class WzGeMatrix2d;

class WzDbHatchScaleContextDataImpl : public WzDbObjectContextDataImpl
{
public:
    std::vector<WzHatchPatternLine> m_patternLines;   // DXF from 78
    double m_patternScale = 1.0;                        // DXF 40
    WzGeVector3d m_patternDirection{1.0, 0.0, 0.0};     // DXF 10
    std::vector<WzDbHatchLoop> m_loops;                 // DXF 90 and loop data
    // The evaluated strokes: never filed.
    WzArray<WzGePoint2d> m_strokeStarts;
    WzArray<WzGePoint2d> m_strokeEnds;
    bool m_strokesValid = false;
    // The strokes charged to the database's shared dash budget.
    WzDbHatchDashCharge m_dashCharge;
};

class WzDbHatchViewContextDataImpl : public WzDbHatchScaleContextDataImpl
{
public:
    // The context comes from the view collection.
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;

    WzDbObjectId m_viewObjectId;    // DXF 330
    WzGeVector3d m_viewDirection;   // DXF 10
    double m_viewAngle = 0.0;       // DXF 51
    bool m_viewFlag = false;        // DXF 290
};

class WzDbHatchScaleContextData : public WzDbAnnotScaleObjectContextData
{
    WZ_RX_DECLARE_MEMBERS(WzDbHatchScaleContextData)

    static WzSmartPtr<WzDbHatchScaleContextData> createObject();
    static WzRxObjectPtr pseudoConstructor();
    // Through the class descriptor: 255 "Not initialized yet" while the
    // class is not registered.
    static WzSmartPtr<WzDbHatchScaleContextData> createInstance();

    // Getters need read access (61); setters run the write-open step (62).
    const std::vector<WzHatchPatternLine>& patternLines() const;
    void setPatternLines(const std::vector<WzHatchPatternLine>& lines);
    WzGeVector3d patternDirection() const;
    void setPatternDirection(const WzGeVector3d& direction);
    std::uint32_t numLoops() const;
    std::uint32_t numStrokes() const;
    // 28 "Invalid index" unless the index is below both stroke arrays.
    void strokeAt(std::uint32_t index, WzGePoint2d& start, WzGePoint2d& end) const;
    // Both arrays share their buffers with the caller's.
    void getStrokes(WzArray<WzGePoint2d>& starts, WzArray<WzGePoint2d>& ends) const;
    // Keeps both arrays and marks the strokes valid.
    void setStrokes(const WzArray<WzGePoint2d>& starts, const WzArray<WzGePoint2d>& ends);
    bool strokesValid() const;
    void setStrokesOutdated(bool outdated);
    // Strokes, pattern lines and loops by a matrix of the hatch plane.
    void transformBy(const WzGeMatrix2d& xform);

    // Same class: every field. A hatch: its pattern lines and, when the data
    // has a usable scale s (answered, above 1e-10), the pattern scale 1 / s.
    // Any other object changes nothing.
    void copyContentsFrom(const WzRxObject* pSource) override;

    // After the base: the pattern lines (hatch form), BD pattern scale, 3BD
    // direction, BL loop count and each loop (hatch form).
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    // After the base: "AcDbHatchObjectContextData", the pattern lines (78
    // ...), 40, 10, 90 loop count, and per loop 90 flags, 290 (no geometry)
    // and the edges (93, then 72 and the edge per edge) or, for a polyline
    // loop flagged 512, the polyline. Without the marker nothing more is
    // read; an edge type outside 1 to 4 is 67.
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbHatchScaleContextData(WzDbHatchScaleContextDataImpl* pImpl) noexcept;
};

using WzDbHatchScaleContextDataPtr = WzSmartPtr<WzDbHatchScaleContextData>;

class WzDbHatchViewContextData : public WzDbHatchScaleContextData
{
    WZ_RX_DECLARE_MEMBERS(WzDbHatchViewContextData)

    static WzSmartPtr<WzDbHatchViewContextData> createObject();
    static WzRxObjectPtr pseudoConstructor();
    static WzSmartPtr<WzDbHatchViewContextData> createInstance();

    // Same class only: a hatch or any other object changes nothing.
    void copyContentsFrom(const WzRxObject* pSource) override;

    // After the scale data: soft pointer view object, 3BD view direction, BD
    // view angle, B view flag.
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    // After the scale data: "AcDbHatchViewContextData", 330, 10, 51 (angle),
    // 290; read only at the marker, in any order.
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbHatchViewContextData(WzDbHatchViewContextDataImpl* pImpl) noexcept;
};

using WzDbHatchViewContextDataPtr = WzSmartPtr<WzDbHatchViewContextData>;
