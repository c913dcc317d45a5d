/*
 * Prepares, publishes and resets the arrays of a rebuilt shell or mesh. One test runs through
 * binding, reserving and clearing: an attribute array takes part when its source record is null or
 * has that member, so the same sources should be passed at each step. Reserving comes first, then
 * the caller fills the arrays, and bind takes their raw addresses last. Unbinding resets the
 * pointers and records but leaves the array contents, while clearing does the reverse.
 */
#include "gi/simplifier/WzGiShellDataCopy.h"

namespace
{
template <class T>
const T* dataOf(const WzArray<T>& array) noexcept
{
    return array.asArrayPtr();
}

template <class T>
void reserveWhen(bool wanted, WzArray<T>& array, std::uint32_t n)
{
    if (wanted) array.reserve(n);
}

template <class T>
void clearWhen(bool wanted, WzArray<T>& array)
{
    if (wanted) array.setLogicalLength(0);
}
}  // namespace

// Takes the addresses as they are at the time of the call, so it has to run again after an array's
// storage has moved. The vertex and face list pointers are set whatever the sources are.
void WzGiShellDataCopy::bind(const WzGiFaceData* pFace, const WzGiEdgeData* pEdge, const WzGiVertexData* pVertex)
{
    vertexPointer = dataOf(vertices);
    faceListPointer = dataOf(faceList);
    // These three pointers are only ever set here: with a null source the pointer keeps its
    // earlier value, which is null on a new or unbound holder.
    if (pFace) faceDataPointer = &faceData;
    if (pEdge) edgeAttributesPointer = &edgeAttributes;
    if (pVertex) vertexAttributesPointer = &vertexAttributes;

    // A null source still fills the whole record, although its record pointer is not set by this
    // call. With a source that has only colors, just the colors are set and the other members keep
    // what an earlier bind left.
    if (!pEdge || pEdge->colors()) edgeAttributes.setColors(dataOf(edgeColors));
    if (!pEdge || pEdge->trueColors()) edgeAttributes.setTrueColors(dataOf(edgeTrueColors));
    if (!pEdge || pEdge->layerIds()) edgeAttributes.setLayers(dataOf(edgeLayers));
    if (!pEdge || pEdge->linetypeIds()) edgeAttributes.setLinetypes(dataOf(edgeLinetypes));
    if (!pEdge || pEdge->selectionMarkers()) edgeAttributes.setSelectionMarkers(dataOf(edgeSelectionMarkers));
    if (!pEdge || pEdge->visibility()) edgeAttributes.setVisibility(dataOf(edgeVisibility));

    if (!pFace || pFace->colors()) faceData.setColors(dataOf(faceColors));
    if (!pFace || pFace->trueColors()) faceData.setTrueColors(dataOf(faceTrueColors));
    if (!pFace || pFace->layerIds()) faceData.setLayers(dataOf(faceLayers));
    if (!pFace || pFace->selectionMarkers()) faceData.setSelectionMarkers(dataOf(faceSelectionMarkers));
    if (!pFace || pFace->visibility()) faceData.setVisibility(dataOf(faceVisibility));
    if (!pFace || pFace->normals()) faceData.setNormals(dataOf(faceNormals));
    if (!pFace || pFace->materials()) faceData.setMaterials(dataOf(faceMaterials));
    if (!pFace || pFace->mappers()) faceData.setMappers(dataOf(faceMappers));
    if (!pFace || pFace->transparency()) faceData.setTransparency(dataOf(faceTransparencies));

    // The orientation is the user's to set.
    if (!pVertex || pVertex->normals()) vertexAttributes.setNormals(dataOf(vertexNormals));
    if (!pVertex || pVertex->trueColors()) vertexAttributes.setTrueColors(dataOf(vertexTrueColors));
    if (!pVertex || pVertex->mappingCoords()) vertexAttributes.setMappingCoords(dataOf(vertexMappingCoords));
}

// The source tells only which arrays are wanted; the count comes from the caller. Reserving may
// move storage, so it belongs before bind.
void WzGiShellDataCopy::reserveEdges(const WzGiEdgeData* p, std::uint32_t n)
{
    reserveWhen(!p || p->colors(), edgeColors, n);
    reserveWhen(!p || p->trueColors(), edgeTrueColors, n);
    reserveWhen(!p || p->layerIds(), edgeLayers, n);
    reserveWhen(!p || p->linetypeIds(), edgeLinetypes, n);
    reserveWhen(!p || p->selectionMarkers(), edgeSelectionMarkers, n);
    reserveWhen(!p || p->visibility(), edgeVisibility, n);
}

// For example, a source with only normals and materials and n = 200 reserves 200 entries in those
// two arrays and leaves the other seven alone.
void WzGiShellDataCopy::reserveFaces(const WzGiFaceData* p, std::uint32_t n)
{
    reserveWhen(!p || p->colors(), faceColors, n);
    reserveWhen(!p || p->trueColors(), faceTrueColors, n);
    reserveWhen(!p || p->layerIds(), faceLayers, n);
    reserveWhen(!p || p->selectionMarkers(), faceSelectionMarkers, n);
    reserveWhen(!p || p->visibility(), faceVisibility, n);
    reserveWhen(!p || p->normals(), faceNormals, n);
    reserveWhen(!p || p->materials(), faceMaterials, n);
    reserveWhen(!p || p->mappers(), faceMappers, n);
    reserveWhen(!p || p->transparency(), faceTransparencies, n);
}

// Covers the attribute arrays only; the vertices themselves and the face list are not reserved
// here.
void WzGiShellDataCopy::reserveVertices(const WzGiVertexData* p, std::uint32_t n)
{
    reserveWhen(!p || p->normals(), vertexNormals, n);
    reserveWhen(!p || p->trueColors(), vertexTrueColors, n);
    reserveWhen(!p || p->mappingCoords(), vertexMappingCoords, n);
}

// An array whose member the given source lacks keeps its old entries, so a holder reused for a
// different source needs the sources it was filled with, or three nulls to empty everything.
// Record pointers and members stay as they were.
void WzGiShellDataCopy::clear(const WzGiFaceData* pFace, const WzGiEdgeData* pEdge, const WzGiVertexData* pVertex)
{
    vertices.setLogicalLength(0);
    faceList.setLogicalLength(0);
    clearWhen(!pEdge || pEdge->colors(), edgeColors);
    clearWhen(!pEdge || pEdge->trueColors(), edgeTrueColors);
    clearWhen(!pEdge || pEdge->layerIds(), edgeLayers);
    clearWhen(!pEdge || pEdge->linetypeIds(), edgeLinetypes);
    clearWhen(!pEdge || pEdge->selectionMarkers(), edgeSelectionMarkers);
    clearWhen(!pEdge || pEdge->visibility(), edgeVisibility);
    clearWhen(!pFace || pFace->colors(), faceColors);
    clearWhen(!pFace || pFace->trueColors(), faceTrueColors);
    clearWhen(!pFace || pFace->layerIds(), faceLayers);
    clearWhen(!pFace || pFace->selectionMarkers(), faceSelectionMarkers);
    clearWhen(!pFace || pFace->visibility(), faceVisibility);
    clearWhen(!pFace || pFace->normals(), faceNormals);
    clearWhen(!pFace || pFace->materials(), faceMaterials);
    clearWhen(!pFace || pFace->mappers(), faceMappers);
    clearWhen(!pFace || pFace->transparency(), faceTransparencies);
    clearWhen(!pVertex || pVertex->normals(), vertexNormals);
    clearWhen(!pVertex || pVertex->trueColors(), vertexTrueColors);
    clearWhen(!pVertex || pVertex->mappingCoords(), vertexMappingCoords);
}

void WzGiShellDataCopy::unbind() noexcept
{
    vertexPointer = nullptr;
    faceListPointer = nullptr;
    edgeAttributesPointer = nullptr;
    faceDataPointer = nullptr;
    vertexAttributesPointer = nullptr;
    // Whole records are replaced because bind skips members its source lacks: after a source with
    // colors and layers, a later one with only colors would otherwise still show the old layers
    // pointer.
    edgeAttributes = WzGiEdgeData();
    faceData = WzGiFaceData();
    vertexAttributes = WzGiVertexData();
}
