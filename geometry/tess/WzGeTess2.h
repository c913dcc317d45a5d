#pragma once
// Convex decomposition of a planar region (one outer contour and its holes over
// the caller's point array) with vertices and contours taken from a memory
// holder that frees everything at once. The pieces come back as a chain of
// contours, each a cycle of point indices.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class WzGeTess2
{
public:
    struct Contour;

    struct Vertex
    {
        Contour* contour;
        Vertex* next;
        Vertex* prev;
        std::int32_t index; // of the vertex's point in the point array
        std::int32_t tag;   // the caller's value for the edge to next; 0 on bridges and diagonals
    };

    // Source of vertex and contour storage.
    class MemoryHolder
    {
    public:
        virtual Vertex* newVertex() = 0;
        virtual void deleteVertex(Vertex* v) = 0;
        // A contour with every field zero and the holder set.
        virtual Contour* newContour() = 0;
        virtual void deleteContour(Contour* c) = 0;
        virtual ~MemoryHolder();

        // 2D points the tessellation adds when it has to split a region around
        // a hole it cannot join; they live as long as the holder.
        double* newPoints(std::size_t doubles);

    private:
        std::vector<std::unique_ptr<double[]>> m_points;
    };

    // Pools vertices and contours in blocks of the sizes given (at least 1);
    // deleting does nothing, the destructor frees every block.
    class OptimizedHolder : public MemoryHolder
    {
    public:
        OptimizedHolder(int vertexBlockSize, int contourBlockSize);
        ~OptimizedHolder() override;
        OptimizedHolder(const OptimizedHolder&) = delete;
        OptimizedHolder& operator=(const OptimizedHolder&) = delete;

        Vertex* newVertex() override;
        void deleteVertex(Vertex*) override {}
        Contour* newContour() override;
        void deleteContour(Contour*) override {}

        // Blocks allocated so far (first blocks included).
        std::size_t blockCount() const noexcept { return 2 + m_vertexBlocks.size() + m_contourBlocks.size(); }

    private:
        std::size_t m_vertexBlockSize;
        std::size_t m_contourBlockSize;
        std::unique_ptr<Vertex[]> m_firstVertexBlock;
        std::unique_ptr<Contour[]> m_firstContourBlock;
        std::vector<std::unique_ptr<Vertex[]>> m_vertexBlocks;   // newest last
        std::vector<std::unique_ptr<Contour[]>> m_contourBlocks; // newest last
        Vertex* m_vertexBlock;
        Contour* m_contourBlock;
        std::size_t m_vertexUsed = 0;
        std::size_t m_contourUsed = 0;
    };

    struct Contour
    {
        enum Flags : std::uint32_t
        {
            k2d = 1,
            kClockwise = 2,
            kDegenerate = 4 // or unresolved while decomposing
        };

        MemoryHolder* holder;
        Vertex* head;
        Contour* next;
        const double* points;
        std::uint32_t flags;
        double tolerance;
        // Points the indices may refer to. Pieces of a region split around an
        // unjoinable hole point at the holder's copy of the caller's points
        // (as 2D points, same indices) followed by the crossing points.
        std::int32_t pointCount;

        // A new empty contour over `count` points (two doubles each with is2D,
        // else three, of which z is ignored).
        static Contour* create(const double* points, std::int32_t count, bool is2D, MemoryHolder& holder);
        // Appends a vertex at the end of the cycle. An index outside the
        // points throws WzError_InvalidIndex (28).
        Vertex* addVertex(std::int32_t index, std::int32_t tag);
        // Links `hole` right after this contour.
        void addHole(Contour* hole) noexcept
        {
            hole->next = next;
            next = hole;
        }

        // Tessellates the chain this outer contour starts. flags 1: work on a
        // copy taken from the same holder; flags 4: skip duplicate removal,
        // orientation and hole merging. relativeTolerance <= 0 means 1e-9 of
        // the outer contour's box diagonal. Returns the first piece; null when
        // the outer contour has no area (no pieces). Every piece is convex or,
        // where no split could be found, left as it is.
        Contour* tessellate(int flags = 0, double relativeTolerance = -1);

        int numVertices() const noexcept;
        // x and y of point `index` of this contour's array.
        void pointAt(std::int32_t index, double& x, double& y) const noexcept
        {
            const double* p = points + std::size_t(index) * ((flags & k2d) ? 2 : 3);
            x = p[0];
            y = p[1];
        }
    };
};

// Regions split so far because a hole could not be joined (diagnostics).
std::uint64_t wzGeTessUnjoinedHoleSplits() noexcept;
