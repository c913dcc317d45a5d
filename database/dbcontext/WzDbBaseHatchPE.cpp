/*
 * Answers questions about a hatch that arrives as a plain WzRxObject: its boundary loops, its
 * style and how it is filled. Each query deals with null first, then extensionTarget narrows the
 * object to WzDbHatch or throws. Loop and style queries go on through implOf, which demands that
 * the hatch be open for read and then reads the implementation's fields directly; the fill queries
 * ask WzDbHatch itself. The extension adds no fields, so one static instance serves all hatches.
 */
#include "database/dbcontext/WzDbBaseProtocolExtensions.h"

#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/hatch/WzDbHatchEdgeCurves.h"
#include "runtime/errors/WzError.h"

// Registered by the database root module.
WZ_RX_DEFINE_MEMBERS(WzDbBaseHatchPE, WzRxObject)

namespace
{
class WzDbBaseHatchPEImpl : public WzDbBaseHatchPE
{
public:
    std::int32_t numLoops(const WzRxObject* pHatch) const override
    {
        return pHatch ? std::int32_t(loops(pHatch).size()) : 0;
    }
    std::int32_t loopTypeAt(const WzRxObject* pHatch, std::int32_t index) const override
    {
        return pHatch ? loopAt(pHatch, index).m_loopType : 0;
    }
    void polylineLoopAt(const WzRxObject* pHatch, std::int32_t index, WzArray<WzGePoint2d>& vertices,
                        WzArray<double>& bulges) const override
    {
        if (!pHatch) return;
        const WzDbHatchLoop& loop = loopAt(pHatch, index);
        // Index and loop kind are checked before either array is assigned, so a refused call
        // leaves the caller's arrays as they were.
        if (!loop.isPolyline()) throw WzError(eNotApplicable);
        vertices = loop.m_vertices;
        bulges = loop.m_bulges;
    }
    void edgeLoopAt(const WzRxObject* pHatch, std::int32_t index, std::vector<WzGeCurve2d>& edges) const override
    {
        if (!pHatch) return;
        const WzDbHatchLoop& loop = loopAt(pHatch, index);
        if (loop.isPolyline()) throw WzError(eNotApplicable);
        wzHatchEdgeCurves(loop, edges);
    }
    std::int32_t hatchStyle(const WzRxObject* pHatch) const override
    {
        return pHatch ? implOf(pHatch)->m_hatchStyle : 0;
    }
    bool isGradient(const WzRxObject* pHatch) const override
    {
        return pHatch && extensionTarget<WzDbHatch>(pHatch)->isGradient();
    }
    bool isSolidFill(const WzRxObject* pHatch) const override
    {
        return pHatch && extensionTarget<WzDbHatch>(pHatch)->isSolidFill();
    }
    bool isHatch(const WzRxObject* pObject) const override
    {
        if (!pObject) return false;
        // Called only for its throw: an object of another class ends here, so false can only mean
        // null.
        extensionTarget<WzDbHatch>(pObject);
        return true;
    }

private:
    static const WzDbHatchImpl* implOf(const WzRxObject* pHatch)
    {
        return static_cast<const WzDbHatchImpl*>(WzDbObject::requireReadOpen(extensionTarget<WzDbHatch>(pHatch)));
    }
    static const std::vector<WzDbHatchLoop>& loops(const WzRxObject* pHatch) { return implOf(pHatch)->m_loops; }
    static const WzDbHatchLoop& loopAt(const WzRxObject* pHatch, std::int32_t index)
    {
        const std::vector<WzDbHatchLoop>& all = loops(pHatch);
        // With three loops, 0 to 2 pass, while 3 and -1 throw eInvalidIndex. The returned
        // reference points into the hatch's own vector, so it must not outlive a change to the
        // loops.
        if (index < 0 || std::size_t(index) >= all.size()) throw WzError(eInvalidIndex);
        return all[std::size_t(index)];
    }
};

WzStaticRxObject<WzDbBaseHatchPEImpl> g_hatchBasePE;
} // namespace

WzRxObject* wzHatchBasePE()
{
    return &g_hatchBasePE;
}
