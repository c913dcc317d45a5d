// The face table of one drawn body.

#include "modeler/brep_render/tess/edges/wrFaceTableImpl.h"

#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrBrepFaceTraverser.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceFactoryImpl.h"
#include "modeler/brep_render/tess/edges/wrEdgeParamsImpl.h"

// Walks the faces of a body and files each one that gets a surface adapter under its
// implementation pointer, together with its place in the walk and the result of the parameter
// curve check. The two lookups search by the same pointer, so another WzBrFace object for the same
// face finds the same entry. The adapters keep the settings pointer, so the settings must outlive
// their use. If the body cannot be walked, the table stays as it was.
void wrFaceTable::buildFaceTable(const WzBrBrep& brep, const wrRenderSettings* pSettings)
{
    WzGeNurbCurve2d scratch;
    WzBrBrepFaceTraverser walk;
    if (walk.setBrep(brep) != kWzBrOk) return;
    std::int32_t index = 0;
    // The index moves on even for a skipped face: if the second of three gets no adapter, the
    // entries carry 0 and 2.
    for (; !walk.done(); walk.next(), ++index)
    {
        WzBrFace face;
        walk.getFace(face);
        std::unique_ptr<wrSurface> pSurface(createWrSurface(face));
        if (!pSurface) continue;
        pSurface->isolineMode = false;
        pSurface->renderSettings = pSettings;
        pSurface->orientToSurface = face.getOrientToSurface();
        const bool usable = wrEdgeParams::checkFaceParamCurves(face, pSurface->geSurface(), scratch);
        const WzIBrEntity* key = face.implementation();
        // A face met twice keeps its first entry.
        if (faces.count(key) != 0) continue;
        wrFaceInfo& info = faces[key];
        info.faceIndex = index;
        info.face = face;
        info.surface = std::move(pSurface);
        info.paramCurvesUsable = usable;
    }
}

wrFaceInfo* wrFaceTable::findFaceInfo(const WzBrFace& face)
{
    const auto it = faces.find(face.implementation());
    return it == faces.end() ? nullptr : &it->second;
}

const wrFaceInfo* wrFaceTable::findFaceInfo(const WzBrFace& face) const
{
    const auto it = faces.find(face.implementation());
    return it == faces.end() ? nullptr : &it->second;
}
