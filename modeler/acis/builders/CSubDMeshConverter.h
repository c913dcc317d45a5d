#pragma once
// Turns a polygon mesh (the control mesh of a subdivision mesh: vertex
// positions, an edge list and a face list) into a faceted B-rep model: each
// mesh face one or more planar faces (a face whose corners are not coplanar
// is cut into planar pieces along new diagonal edges), each mesh edge a
// straight edge, each mesh vertex a vertex. Connected groups of faces become
// the lumps of one body. Per-face colours and materials are carried over.
//
// Faces meet across edges that share vertex indexes (an edge a third face
// shares stays open for it). Each connected component takes the orientation
// of its first face, and a closed component of triangles that encloses a
// negative volume is turned inside out again.

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "geometry/base/WzGePoint3d.h"

namespace ACIS
{
class Body;
class Coedge;
class Edge;
class File;
class Lump;
class Vertex;

// What the caller gives for a face that carries a colour or a material.
struct FaceAppearance
{
    std::int32_t trueColor = 0;
    std::int16_t colorIndex = 0;
    // Colour attributes to set: 1 index, 2 true colour, 4 RGB.
    std::int32_t colorKinds = 3;
    std::uint64_t materialId = 0;
};

struct SubDMeshData
{
    std::vector<WzGePoint3d> positions;
    // Edges as (start, end) vertex index pairs.
    std::vector<std::int32_t> edgePairs;
    // Per face its corner count, then that many vertex indexes.
    std::vector<std::int32_t> faces;
    // Face numbers with a colour, with a material; ascending.
    std::vector<std::uint32_t> coloredFaces;
    std::vector<std::uint32_t> materialFaces;
    // One per face number (null for none); not owned.
    std::vector<const FaceAppearance*> appearances;
};

class CSubDMeshConverter
{
public:
    // A face with more corners than this is refused.
    static constexpr std::int32_t kMaxFaceCorners = 65536;
    // Cutting ears off a face that is not planar costs the square of its
    // corners (every cut fits a plane to the rest and scans it). The corners
    // ear cutting visits in one mesh are capped at this plus
    // kEarCuttingPerCorner for each corner of the faces met so far, so the
    // work stays linear in the mesh: faces of up to 15 corners always fit,
    // and one face of about 5,800 corners is the largest taken. A face whose
    // worst case would pass the cap is refused before it is cut.
    static constexpr std::int64_t kEarCuttingBudget = std::int64_t(1) << 24;
    static constexpr std::int64_t kEarCuttingPerCorner = 8;

    CSubDMeshConverter(File& file, const SubDMeshData& mesh, bool openSurface);
    virtual ~CSubDMeshConverter();
    CSubDMeshConverter(const CSubDMeshConverter&) = delete;
    CSubDMeshConverter& operator=(const CSubDMeshConverter&) = delete;

    // 0; 225 when a solid is asked for and the mesh has an open edge; 5 for
    // a mesh whose counts or indexes do not fit, a face that cannot be cut
    // into planar pieces, or any failure inside.
    std::int32_t convert();

private:
    using Polygon = std::vector<std::int32_t>;
    struct DiagonalEdge
    {
        std::int32_t id;
        Edge* pEdge;
    };

    bool checkInput() const;
    std::int32_t buildFaceTable();
    bool findNeighbour(std::int32_t a, std::int32_t b, std::size_t current, std::int32_t& offset,
                       std::int32_t& slot, bool& opposite);
    void reverseFace(std::int32_t offset);
    // Whether the face has the edge from a to b in that direction.
    bool runsAlong(std::int32_t offset, std::int32_t a, std::int32_t b) const;
    // Connected faces, walked breadth first from the first face of each in
    // table order; each face reached is turned to agree with the face that
    // reached it.
    void collectComponents();
    void orientComponents();
    std::int32_t edgeNumber(std::int32_t a, std::int32_t b);
    bool makeMeshFace(const Polygon& corners, const Polygon& edgeNumbers, std::size_t component,
                      std::int32_t colourSlot, std::int32_t materialSlot);
    bool splitIntoPlanarPieces(Polygon corners, Polygon edgeNumbers, std::vector<std::pair<Polygon, Polygon>>& out);
    void addFace(const std::vector<Coedge*>& coedges, const WzGePoint3d& root, const WzGeVector3d& normal,
                 const std::vector<WzGePoint3d>& corners, std::size_t component, std::int32_t colourSlot,
                 std::int32_t materialSlot);
    Edge* makeStraightEdge(std::int32_t from, std::int32_t to);

    File& m_file;
    const SubDMeshData& m_mesh;
    bool m_openSurface;
    Body* m_pBody = nullptr;
    std::vector<Vertex*> m_vertices;
    std::vector<Edge*> m_edges; // by edge number, null until built
    std::vector<DiagonalEdge> m_diagonals;
    std::vector<std::int32_t> m_edgePairs;
    std::unordered_map<std::uint64_t, std::int32_t> m_pairNumber; // undirected pair: first edge number
    std::vector<std::int32_t> m_faceTable;
    std::vector<std::int32_t> m_faceOffsets; // record offset of each face, in order
    // Undirected face edge: the ordinals of the faces using it, ascending.
    std::unordered_map<std::uint64_t, std::vector<std::int32_t>> m_facesOfEdge;
    std::map<std::size_t, std::vector<std::int32_t>> m_components;
    std::vector<Lump*> m_lumps;
    std::int32_t m_nextDiagonalId = -1;
    std::int64_t m_earCuttingLeft = kEarCuttingBudget; // corners ear cutting may still visit
};

// The entry of the modeler geometry: converts into the file, cleared
// first and again when the conversion fails; the result of convert (5 for an
// exception).
std::int32_t convertSubDMesh(File& file, const SubDMeshData& mesh, bool openSurface);
} // namespace ACIS
