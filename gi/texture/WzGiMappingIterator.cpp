/*
 * Walks the vertices of a primitive one at a time, in plain order, through an index list, as
 * triangles in threes or loop by loop through a shell's face list, and picks the normal for the
 * current vertex. Each set() stores the caller's pointers without copying the arrays, so these
 * must outlive the walk, and then restarts it. next() returns false once the position has passed
 * the end.
 */
#include "gi/texture/WzGiMappingIterator.h"

#include <cstdlib>

// --- simple and poly -------------------------------------------------------------------

void WzGiMappingIteratorSimple::set(std::int32_t count, const WzGePoint3d* pVertices, double* pCoords)
{
    m_count = count, m_pVertices = pVertices, m_pCoords = pCoords;
    restart();
}

const WzGeVector3d* WzGiMappingIteratorSimple::normal() const
{
    return m_pVertexNormals ? m_pVertexNormals + m_position : m_pFaceNormal;
}

void WzGiMappingIteratorPoly::set(const WzGePoint3d* pVertices, double* pCoords, std::int32_t count,
                                  const std::int32_t* pIndices)
{
    m_pVertices = pVertices, m_pCoords = pCoords, m_count = count, m_pIndices = pIndices;
    restart();
}

const WzGeVector3d* WzGiMappingIteratorPoly::normal() const
{
    return m_pVertexNormals ? m_pVertexNormals + currentIndex() : m_pFaceNormal;
}

// --- triangles -------------------------------------------------------------------------

void WzGiMappingIteratorTri::set(const WzGePoint3d* pVertices, double* pCoords, std::int32_t count,
                                 const std::int32_t* pIndices)
{
    WzGiMappingIteratorPoly::set(pVertices, pCoords, count, pIndices);
    restart();
}

// Corner and face advance with the position, so the face stays position / 3: stepping from
// position 2 to 3 turns corner 2 of face 0 into corner 0 of face 1.
bool WzGiMappingIteratorTri::next()
{
    ++m_position;
    if (++m_corner > 2)
    {
        m_corner = 0;
        ++m_face;
    }
    return m_position < m_count;
}

void WzGiMappingIteratorTri::previous()
{
    --m_position;
    if (--m_corner < 0)
    {
        m_corner = 2;
        --m_face;
    }
}

const WzGeVector3d* WzGiMappingIteratorTri::normal() const
{
    // Vertex normals win and go by vertex index; face normals go by triangle number, and the
    // single normal is the fallback.
    if (m_pVertexNormals) return m_pVertexNormals + currentIndex();
    if (m_pFaceNormals) return m_pFaceNormals + m_face;
    return m_pFaceNormal;
}

// --- shells ----------------------------------------------------------------------------

void WzGiMappingIteratorShell::set(const WzGePoint3d* pVertices, double* pCoords, std::int32_t listSize,
                                   const std::int32_t* pList)
{
    // A null list counts as empty, whatever size is passed with it.
    m_pVertices = pVertices, m_pCoords = pCoords, m_listSize = pList ? listSize : 0, m_pList = pList;
    restart();
}

// The sign of a count is dropped and the size is cut to the entries left: in the list {5, 0, 1, 2}
// the loop at 0 has 3 vertices, not 5. Working in 64 bits keeps the absolute value of the smallest
// 32-bit count from overflowing.
std::int32_t WzGiMappingIteratorShell::loopSizeAt(std::int32_t position) const
{
    if (position < 0 || position >= m_listSize) return 0;
    const std::int64_t size = std::llabs(std::int64_t(m_pList[position]));
    const std::int64_t room = std::int64_t(m_listSize) - position - 1;
    return std::int32_t(size < room ? size : room);
}

void WzGiMappingIteratorShell::enterLoopAt(std::int32_t countPosition)
{
    // Empty loops hold no vertex: they are passed, keeping their number.
    for (;;)
    {
        m_loopSize = loopSizeAt(countPosition);
        m_listPosition = countPosition + 1;
        m_corner = 0;
        if (m_loopSize > 0 || m_listPosition >= m_listSize) return;
        // An empty loop still uses up a face normal: {0, 3, 4, 5, 6} starts at list position 2 in
        // loop 1.
        ++m_loop;
        countPosition = m_listPosition;
    }
}

void WzGiMappingIteratorShell::restart()
{
    m_loop = 0;
    if (m_listSize <= 0)
    {
        m_listPosition = 1, m_loopSize = 0, m_corner = 0;
        return;
    }
    enterLoopAt(0);
}

bool WzGiMappingIteratorShell::next()
{
    ++m_corner;
    ++m_listPosition;
    if (m_corner < m_loopSize) return m_listPosition < m_listSize;
    ++m_loop;
    // After a loop's last vertex the list position stands on the next loop's count, which must be
    // stepped over.
    if (m_listPosition < m_listSize) enterLoopAt(m_listPosition);
    return m_listPosition < m_listSize;
}

void WzGiMappingIteratorShell::previous()
{
    if (m_corner > 0)
    {
        --m_corner;
        --m_listPosition;
        return;
    }
    // From a loop's first vertex to the last vertex of the nearest loop
    // before it that holds vertices.
    std::int32_t position = 0, loop = 0, lastPosition = -1, lastLoop = -1;
    // Counts stand only in front of their loops, so the search runs from the start of the list. In
    // {3, 0, 1, 2, 0, 3, 4, 5, 6}, going back from list position 6 in loop 2 passes the empty loop
    // 1 and ends at position 3, corner 2 of loop 0.
    while (position < m_listSize && loop < m_loop)
    {
        const std::int32_t size = loopSizeAt(position);
        if (size > 0) lastPosition = position, lastLoop = loop;
        position += size + 1;
        ++loop;
    }
    if (lastPosition < 0)
    {
        // Before the first vertex: the next step comes back to it.
        m_loop = 0;
        m_loopSize = loopSizeAt(0);
        m_corner = -1;
        m_listPosition = 0;
        return;
    }
    m_loop = lastLoop;
    m_loopSize = loopSizeAt(lastPosition);
    m_corner = m_loopSize - 1;
    m_listPosition = lastPosition + m_loopSize;
}

const WzGeVector3d* WzGiMappingIteratorShell::normal() const
{
    if (m_pVertexNormals) return m_pVertexNormals + currentIndex();
    if (m_pFaceNormals) return m_pFaceNormals + m_loop;
    return m_pFaceNormal;
}

// Sums the sizes as cut by loopSizeAt, leaving the walk's position alone.
std::int32_t WzGiMappingIteratorShell::vertexCount() const
{
    std::int64_t total = 0;
    for (std::int32_t position = 0; position < m_listSize;)
    {
        const std::int32_t size = loopSizeAt(position);
        total += size;
        position += size + 1;
    }
    return std::int32_t(total);
}
