#pragma once
// The AutoSurf surface entity (DXF "ASSURFACE"): a body that carries the
// description of one surface of the AutoSurf family and, from DWG, a NURBS
// approximation of it with its trimming loops. The extra data are kept and
// filed as given; the entity draws its body.

#include <cstdint>
#include <memory>
#include <vector>

#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "modeler/autosurf/WzAsSurface.h"

class WzAsSurfBody : public WzDbBody
{
    WZ_RX_DECLARE_MEMBERS(WzAsSurfBody)
    WZ_DB_FILES_OWN_STATE(WzDbBody)

    // The NURBS approximation as filed: control points (the stored point
    // divided by its weight when rational), weights and both knot vectors.
    struct NurbsSurface
    {
        bool rational = false;
        std::int32_t extra1 = 0, extra2 = 0;
        std::int32_t countU = 0, countV = 0;
        std::vector<WzGePoint3d> points;
        std::vector<double> weights;
        std::vector<double> knotsU, knotsV;
    };
    struct TrimCurve
    {
        std::int16_t tag = 0;
        std::int16_t order = 0;
        bool rational = false;
        std::vector<WzGePoint2d> points;
        std::vector<double> weights;
        std::vector<double> knots;
    };
    using TrimLoop = std::vector<TrimCurve>;

    WzAsSurfBody();
    ~WzAsSurfBody() override;
    static WzRxObjectPtr pseudoConstructor();

    // The constant 13 of the family's query.
    std::int32_t surfaceKindQuery() const { return 13; }
    const WzAsSurface* surfaceDescription() const;
    double value40() const;
    std::int16_t value71() const;
    std::int16_t value72() const;
    bool nurbsSurface(NurbsSurface& out) const;
    bool trimLoops(std::vector<TrimLoop>& out) const;

    // 1 "Make me proxy" for a file version below 2004 (23), a format version
    // other than 2 or an unknown surface kind; counts beyond the record, zero
    // weights and knot counts that give no degree refuse the NURBS block
    // (83).
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    // 69 without the subclass marker; 1 for a group 70 other than 0, another
    // group before 72, or no kind group. The NURBS data are not in DXF.
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    // For release 12 and older the replacement the surfaces give: what the
    // entity draws, exploded into its owner block; no object, id or extended
    // data of its own. Later releases take a proxy (the body's save step).
    WzDbObjectPtr subDecomposeForSave(int version, WzDbObjectId& replacementId, bool& exchangeXData) override;

private:
    std::unique_ptr<WzAsSurface> m_pSurface;
    std::int32_t m_formatVersion = 1;
    double m_value40 = 0.0;
    std::int16_t m_value71 = 0;
    std::int16_t m_value72 = 0;
    bool m_hasNurbs = false;
    NurbsSurface m_nurbs;
    std::int16_t m_loopsExtra1 = 0;
    double m_loopsExtra2 = 0.0;
    std::vector<TrimLoop> m_loops;
};
