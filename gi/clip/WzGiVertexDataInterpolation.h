#pragma once
// Per-vertex data (normals, colours, mapping coordinates) at a new point of
// a cut face: linear over the face's triangle that holds the point, the face
// triangulated first when it has more than three vertices.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"
#include "runtime/values/WzCmEntityColor.h"

class WzGiVertexData;

// Vectors and points: components interpolated alike.
template <class T>
struct InterpolateForGeClass
{
    static T inTriangle(const T* pValues, const WzGePoint3d* pPositions, std::int32_t f, std::int32_t g,
                        std::int32_t h, const WzGePoint3d& point);
};

struct InterpolateForCmEntityColor
{
    static WzCmEntityColor inTriangle(const WzCmEntityColor* pValues, const WzGePoint3d* pPositions, std::int32_t f,
                                      std::int32_t g, std::int32_t h, const WzGePoint3d& point);
    // A true colour; each component rounded half up, its low 8 bits kept.
    static WzCmEntityColor fromComponents(double red, double green, double blue) noexcept;
};

template <class T, class TInterpolator>
class InterpolateVertData
{
public:
    // Collects the triangles the simplifier makes of one face.
    class Triangulator : public WzGiGeometrySimplifier
    {
    public:
        void triangulate(const WzGePoint3d* pPoints, std::int32_t n);
        void triangleOut(const std::int32_t indices[3], const WzGeVector3d* pNormal) override;

        std::vector<std::int32_t> triangles;
        std::vector<WzGeVector3d> triangleNormals;

    private:
        std::vector<std::int32_t> m_faceList;
    };

    // The value at the point over a face of more than three vertices; the
    // nearest vertex's value when no triangle holds the point.
    static T interpolate(const T* pValues, const WzGePoint3d* pPositions, std::int32_t n,
                         const std::int32_t* pIndices, const WzGePoint3d& point);
};

// Appends one value per kind the vertex data has (normals, colours, mapping
// coordinates) for the point over the face; nothing without vertex data.
void interpolateVertexData(std::vector<WzGeVector3d>& normals, std::vector<WzCmEntityColor>& colors,
                           std::vector<WzGePoint3d>& mappingCoords, const WzGiVertexData* pVertexData,
                           const WzGePoint3d* pPositions, const std::int32_t* pIndices, std::int32_t n,
                           const WzGePoint3d& point);
