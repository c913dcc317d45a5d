#pragma once
// The faces of one body that have a surface adapter, keyed by the face's
// implementation object: each with its place in the body's face walk, its
// adapter (owned by the table) and whether its parameter curves can be used.
// Built once per drawn body; the edge wires keep pointers into it while it
// lives.

#include <cstdint>
#include <map>
#include <memory>

#include "modeler/brep/WzBrFace.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"

class WzBrBrep;
class WzIBrEntity;
struct wrRenderSettings;

struct wrFaceInfo
{
    // Position in the face walk; faces without an adapter count as well.
    std::int32_t faceIndex = 0;
    WzBrFace face;
    std::unique_ptr<wrSurface> surface;
    bool paramCurvesUsable = false;
};

class wrFaceTable
{
public:
    wrFaceTable() = default;
    wrFaceTable(const wrFaceTable&) = delete;
    wrFaceTable& operator=(const wrFaceTable&) = delete;

    // Every face of the body with an adapter steered by the settings.
    void buildFaceTable(const WzBrBrep& brep, const wrRenderSettings* pSettings);
    // The entry of the face, or null.
    wrFaceInfo* findFaceInfo(const WzBrFace& face);
    const wrFaceInfo* findFaceInfo(const WzBrFace& face) const;

    bool isEmpty() const noexcept { return faces.empty(); }
    std::size_t size() const noexcept { return faces.size(); }

    std::map<const WzIBrEntity*, wrFaceInfo> faces;
};
