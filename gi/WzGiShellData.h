/*
 * Bundles raw array pointers for the edges, faces and vertices of a shell or mesh. A caller sets
 * the arrays it has and passes the object on; the reader tests each getter for null and then
 * indexes the array. No lengths are stored, so the reader takes the counts from the shell itself,
 * and an array that is too short goes unnoticed here. Copying an object copies only addresses, so
 * the arrays must outlive every copy in use.
 */
#pragma once
// Optional per-edge, per-face and per-vertex arrays of shells and meshes.
// Each array is borrowed from the caller and may be absent (null); the
// records never own what they point at. Edge arrays run over the edges of
// every loop in face-list order, face arrays over the faces with a positive
// count, vertex arrays over the vertices.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/WzMaterialMapping.h"

// Pointers to the incomplete class are enough here, but indexing a true colour array needs the
// full definition, since the step depends on the size.
class WzCmEntityColor;

// Loops of 4 and then 3 vertices need 7 entries in each edge array, and the second loop starts at
// index 4. An edge shared by two faces has an entry in each of their loops.
class WzGiEdgeData
{
public:
    void setColors(const std::int16_t* p) noexcept { m_pColors = p; }
    void setTrueColors(const WzCmEntityColor* p) noexcept { m_pTrueColors = p; }
    void setLayers(const WzDbObjectId* p) noexcept { m_pLayerIds = p; }
    void setLinetypes(const WzDbObjectId* p) noexcept { m_pLinetypeIds = p; }
    void setSelectionMarkers(const std::int64_t* p) noexcept { m_pSelectionMarkers = p; }
    // 0 invisible, 1 visible.
    void setVisibility(const std::uint8_t* p) noexcept { m_pVisibilities = p; }

    const std::int16_t* colors() const noexcept { return m_pColors; }
    const WzCmEntityColor* trueColors() const noexcept { return m_pTrueColors; }
    const WzDbObjectId* layerIds() const noexcept { return m_pLayerIds; }
    const WzDbObjectId* linetypeIds() const noexcept { return m_pLinetypeIds; }
    const std::int64_t* selectionMarkers() const noexcept { return m_pSelectionMarkers; }
    const std::uint8_t* visibility() const noexcept { return m_pVisibilities; }

private:
    const std::int16_t* m_pColors = nullptr;
    const WzCmEntityColor* m_pTrueColors = nullptr;
    const WzDbObjectId* m_pLayerIds = nullptr;
    const WzDbObjectId* m_pLinetypeIds = nullptr;
    const std::int64_t* m_pSelectionMarkers = nullptr;
    const std::uint8_t* m_pVisibilities = nullptr;
};

// Face arrays skip loops whose count is not positive: counts of 4, -3 and 4 make two faces, so
// index 1 belongs to the third loop, while the edge arrays for the same list have 11 entries.
class WzGiFaceData
{
public:
    void setColors(const std::int16_t* p) noexcept { m_pColors = p; }
    void setTrueColors(const WzCmEntityColor* p) noexcept { m_pTrueColors = p; }
    void setLayers(const WzDbObjectId* p) noexcept { m_pLayerIds = p; }
    void setSelectionMarkers(const std::int64_t* p) noexcept { m_pSelectionMarkers = p; }
    // 0 hidden.
    void setVisibility(const std::uint8_t* p) noexcept { m_pVisibilities = p; }
    void setNormals(const WzGeVector3d* p) noexcept { m_pNormals = p; }
    void setMaterials(const WzDbObjectId* p) noexcept { m_pMaterials = p; }
    // The mappers lie side by side as objects, not as an array of pointers, so a single missing
    // mapper cannot be marked with null.
    void setMappers(const WzGiMapper* p) noexcept { m_pMappers = p; }
    void setTransparency(const std::uint32_t* p) noexcept { m_pTransparencies = p; }
    void setFillOrigins(const WzGePoint3d* p) noexcept { m_pFillOrigins = p; }
    void setFillDirections(const WzGeVector3d* p) noexcept { m_pFillDirections = p; }

    // Colour indices and true colours are independent, and both may be present; the class sets no
    // precedence between them, so the reader decides.
    const std::int16_t* colors() const noexcept { return m_pColors; }
    const WzCmEntityColor* trueColors() const noexcept { return m_pTrueColors; }
    const WzDbObjectId* layerIds() const noexcept { return m_pLayerIds; }
    const std::int64_t* selectionMarkers() const noexcept { return m_pSelectionMarkers; }
    const std::uint8_t* visibility() const noexcept { return m_pVisibilities; }
    const WzGeVector3d* normals() const noexcept { return m_pNormals; }
    const WzDbObjectId* materials() const noexcept { return m_pMaterials; }
    const WzGiMapper* mappers() const noexcept { return m_pMappers; }
    const std::uint32_t* transparency() const noexcept { return m_pTransparencies; }
    const WzGePoint3d* fillOrigins() const noexcept { return m_pFillOrigins; }
    const WzGeVector3d* fillDirections() const noexcept { return m_pFillDirections; }

private:
    const std::int16_t* m_pColors = nullptr;
    const WzCmEntityColor* m_pTrueColors = nullptr;
    const WzDbObjectId* m_pLayerIds = nullptr;
    const std::int64_t* m_pSelectionMarkers = nullptr;
    const std::uint8_t* m_pVisibilities = nullptr;
    const WzGeVector3d* m_pNormals = nullptr;
    const WzDbObjectId* m_pMaterials = nullptr;
    const WzGiMapper* m_pMappers = nullptr;
    const std::uint32_t* m_pTransparencies = nullptr;
    const WzGePoint3d* m_pFillOrigins = nullptr;
    const WzGeVector3d* m_pFillDirections = nullptr;
};

class WzGiVertexData
{
public:
    void setNormals(const WzGeVector3d* p) noexcept { m_pNormals = p; }
    // One value for the whole vertex set, not an array, and therefore the only setting here that
    // is stored by copy and needs no null test.
    void setOrientationFlag(std::int32_t flag) noexcept { m_orientation = flag; }
    void setTrueColors(const WzCmEntityColor* p) noexcept { m_pTrueColors = p; }
    void setMappingCoords(const WzGePoint3d* p) noexcept { m_pMappingCoords = p; }

    const WzGeVector3d* normals() const noexcept { return m_pNormals; }
    std::int32_t orientationFlag() const noexcept { return m_orientation; }
    const WzCmEntityColor* trueColors() const noexcept { return m_pTrueColors; }
    const WzGePoint3d* mappingCoords() const noexcept { return m_pMappingCoords; }

private:
    const WzGeVector3d* m_pNormals = nullptr;
    std::int32_t m_orientation = 0;
    const WzCmEntityColor* m_pTrueColors = nullptr;
    const WzGePoint3d* m_pMappingCoords = nullptr;
};
