#pragma once
// Convex decomposition with counted contours and heap vertices: the result
// chain outlives the call and is handed on as a counted reference. Same
// algorithm and pieces as WzGeTess2.

#include <cstdint>

#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxObject.h"

class WzGeTess
{
public:
    class Contour;

    struct Vertex
    {
        Contour* contour;
        Vertex* next;
        Vertex* prev;
        std::int32_t index;
        std::int32_t tag;
    };

    class Contour : public WzRxObject
    {
    public:
        enum Flags : std::uint32_t
        {
            k2d = 1,
            kClockwise = 2,
            kDegenerate = 4
        };

        // Releases the successors that only this chain holds first, one after
        // the other, so a long chain goes without nested destruction.
        ~Contour() override;

        // A new empty contour over `count` points (two doubles each with is2D,
        // else three), its one reference owned by the result.
        static WzSmartPtr<Contour> create(const double* points, std::int32_t count, bool is2D);
        // Appends a vertex at the end of the cycle; an index outside the
        // points throws WzError_InvalidIndex (28).
        Vertex* addVertex(std::int32_t index, std::int32_t tag);
        WzSmartPtr<Contour> nextContour() const { return m_next; }
        // Links other right after this contour and returns it.
        WzSmartPtr<Contour> insertAfter(Contour* other);

        // Tessellates the chain this outer contour starts (flags and tolerance
        // as WzGeTess2::Contour::tessellate); result gets the first piece, or
        // null when the outer contour has no area.
        void tessellate(WzSmartPtr<Contour>& result, int flags = 0, double relativeTolerance = -1);

        int numVertices() const noexcept;
        void pointAt(std::int32_t index, double& x, double& y) const noexcept
        {
            const double* p = points + std::size_t(index) * ((flags & k2d) ? 2 : 3);
            x = p[0];
            y = p[1];
        }

        Vertex* head = nullptr;
        const double* points = nullptr;
        std::uint32_t flags = 0;
        double tolerance = 0;
        std::int32_t pointCount = 0;

    protected:
        Contour() = default;

    private:
        friend struct WzGeTessTraits;
        WzSmartPtr<Contour> m_next;
        // Points added when a region was split around an unjoinable hole
        // (shared by every piece that refers to them).
        WzArray<double> m_ownPoints;
    };
};
