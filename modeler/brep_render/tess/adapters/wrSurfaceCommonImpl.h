#pragma once
// What every surface kind shares: step sizes from the kind's own limits or
// from the isoline counts, the mesh grid over a parameter box, the base
// isoline grid and strokes, and the edge traces with their seam repair.

#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"

class wrEdgeRegisterEntry;

class wrSurfaceImpl : public wrSurface
{
public:
    // Lines of one direction a mesh grid may have; a box that would need more
    // gets width / kMaxGridLines steps (counted in gridCapCount).
    static constexpr double kMaxGridLines = 16384.0;

    void edgeParamPoints(const WzGePoint3d& start, const WzGePoint3d& end, bool curveSense, bool loopSense,
                         const WzGeCurve3d& curve, const WzGeCurve2d* pParamCurve,
                         WzArray<WzGePoint2d>* pOut) override;
    void sampleCurveParams(double t0, double t1, const WzGePoint2d& uvStart, const WzGePoint2d& uvEnd,
                           const WzGeCurve3d& curve, WzArray<WzGePoint2d>* pOut) override;
    void sampleLineParams(double t0, double t1, const WzGePoint2d& uvStart, const WzGePoint2d& uvEnd,
                          const WzGeCurve3d& curve, WzArray<WzGePoint2d>* pOut) override;
    void sampleArcParams(double t0, double t1, const WzGePoint2d& uvStart, const WzGePoint2d& uvEnd,
                         const WzGeCurve3d& curve, WzArray<WzGePoint2d>* pOut) override;
    bool meshGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest* pRequest) override;
    double maxStepU(bool shrink, const wrIsolineRequest* pRequest) override;
    double maxStepV(bool shrink, const wrIsolineRequest* pRequest) override;
    bool noIsolinesU(const wrIsolineRequest& request) override { return isolineCountU(request) == 0; }
    bool noIsolinesV(const wrIsolineRequest& request) override { return isolineCountV(request) == 0; }
    void vertexLoopParams(const WzGePoint3d&, WzArray<WzGePoint2d>*, const wrIsolineRequest*) override {}
    void drawIsolineAtV(double v, double ua, double ub, WzGiCommonDraw& draw) override;
    void drawIsolineAtU(double u, double va, double vb, WzGiCommonDraw& draw) override;
    bool isolineGrid(const wrParamBox* pBox, wrParamGrid& grid, const wrIsolineRequest& request) override;
    // Equal-step lines from the mesh grid, with extra lines through loops
    // that no line reaches.
    void tessellate(wrFaceTess& face, GridLineGroups& uLines, GridLineGroups& vLines, GridEndList& ends) override;

    // The kind's own step limits (0: none); finite and positive or 0.
    virtual void computeMaxSteps(double& stepU, double& stepV) = 0;

    // Repairs the pairs of out whose parameters jump across a seam, with the
    // register entry's points and parameters beside it index by index.
    void repairSeamCrossings(WzArray<WzGePoint2d>& out, WzArray<WzGePoint3d>& points, WzArray<double>& params,
                             const WzGeCurve3d& curve);
    // Moves (t0, t1) by whole turns into an arc's interval.
    static void shiftArcParams(double& t0, double& t1, const WzGeCurve3d& curve);

    double cachedStepU = -1.0;
    double cachedStepV = -1.0;
    // Mesh grids whose line count was capped.
    int gridCapCount = 0;

protected:
    wrSurfaceImpl() = default;

private:
    void fillStepCaches(const wrIsolineRequest* pRequest);
    void stepsFromIsolines(const wrIsolineRequest& request);
    wrEdgeRegisterEntry& cursorEntry() const;
    void sampleAdaptive(double t0, double t1, const WzGePoint2d& uvStart, const WzGePoint2d& uvEnd,
                        const WzGeCurve3d& curve, WzArray<WzGePoint2d>* pOut, bool arc);
};

// A step that is not finite and positive means "no limit" (0).
double finiteStepOrNone(double step) noexcept;
// x moved by whole periods into [lo, hi] (one floor step each way); nothing
// moves without a finite period above 1e-10.
double wrapIntoPeriodRange(double x, double lo, double hi, double period) noexcept;
// A parameter moved by whole periods into the envelope in every direction
// in which the surface is closed.
void wrapIntoClosedEnvelope(const WzGeSurface& surface, WzGePoint2d& p);
