#pragma once
// Uniform walks over the vertices of one mapping pass: each vertex's
// position, its normal (vertex, face or pass normal) and where its texture
// coordinates go. Plain classes, made on the stack for each pass.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzGiMappingIterator
{
public:
    virtual ~WzGiMappingIterator() = default;
    // True while the new position is inside the range.
    virtual bool next() = 0;
    virtual void previous() = 0;
    virtual bool isDone() const = 0;
    virtual void restart() = 0;
    virtual const WzGePoint3d& vertex() const = 0;
    // Null when neither vertex, face nor pass normals are given.
    virtual const WzGeVector3d* normal() const = 0;
    // The (u, v) pair of the current vertex.
    virtual double* texCoord() const = 0;
    virtual bool hasFaceNormals() const = 0;
    virtual void setNormals(const WzGeVector3d* pFaceNormal, const WzGeVector3d* pFaceNormals,
                            const WzGeVector3d* pVertexNormals) = 0;
    virtual std::int32_t vertexCount() const = 0;
    virtual std::int32_t currentIndex() const = 0;

protected:
    const WzGeVector3d* m_pFaceNormal = nullptr;
    const WzGeVector3d* m_pVertexNormals = nullptr;
};

// Every vertex of an array in order.
class WzGiMappingIteratorSimple : public WzGiMappingIterator
{
public:
    void set(std::int32_t count, const WzGePoint3d* pVertices, double* pCoords);
    bool next() override { return ++m_position < m_count; }
    void previous() override { --m_position; }
    bool isDone() const override { return m_position >= m_count; }
    void restart() override { m_position = 0; }
    const WzGePoint3d& vertex() const override { return m_pVertices[m_position]; }
    const WzGeVector3d* normal() const override;
    double* texCoord() const override { return m_pCoords + 2 * std::int64_t(m_position); }
    bool hasFaceNormals() const override { return false; }
    void setNormals(const WzGeVector3d* pFaceNormal, const WzGeVector3d*, const WzGeVector3d* pVertexNormals) override
    {
        m_pFaceNormal = pFaceNormal, m_pVertexNormals = pVertexNormals;
    }
    std::int32_t vertexCount() const override { return m_count; }
    std::int32_t currentIndex() const override { return m_position; }

private:
    std::int32_t m_count = 0, m_position = 0;
    const WzGePoint3d* m_pVertices = nullptr;
    double* m_pCoords = nullptr;
};

// The vertices an index array names, in its order.
class WzGiMappingIteratorPoly : public WzGiMappingIterator
{
public:
    void set(const WzGePoint3d* pVertices, double* pCoords, std::int32_t count, const std::int32_t* pIndices);
    bool next() override { return ++m_position < m_count; }
    void previous() override { --m_position; }
    bool isDone() const override { return m_position >= m_count; }
    void restart() override { m_position = 0; }
    const WzGePoint3d& vertex() const override { return m_pVertices[currentIndex()]; }
    const WzGeVector3d* normal() const override;
    double* texCoord() const override { return m_pCoords + 2 * std::int64_t(currentIndex()); }
    bool hasFaceNormals() const override { return false; }
    void setNormals(const WzGeVector3d* pFaceNormal, const WzGeVector3d*, const WzGeVector3d* pVertexNormals) override
    {
        m_pFaceNormal = pFaceNormal, m_pVertexNormals = pVertexNormals;
    }
    std::int32_t vertexCount() const override { return m_count; }
    std::int32_t currentIndex() const override { return m_pIndices[m_position]; }

protected:
    const WzGePoint3d* m_pVertices = nullptr;
    double* m_pCoords = nullptr;
    std::int32_t m_count = 0;
    const std::int32_t* m_pIndices = nullptr;
    std::int32_t m_position = 0;
};

// Triangles of three indices each: the face number follows the corner.
class WzGiMappingIteratorTri : public WzGiMappingIteratorPoly
{
public:
    void set(const WzGePoint3d* pVertices, double* pCoords, std::int32_t count, const std::int32_t* pIndices);
    bool next() override;
    void previous() override;
    void restart() override { m_position = m_corner = m_face = 0; }
    const WzGeVector3d* normal() const override;
    bool hasFaceNormals() const override { return true; }
    void setNormals(const WzGeVector3d* pFaceNormal, const WzGeVector3d* pFaceNormals,
                    const WzGeVector3d* pVertexNormals) override
    {
        m_pFaceNormal = pFaceNormal, m_pFaceNormals = pFaceNormals, m_pVertexNormals = pVertexNormals;
    }
    std::int32_t faceNumber() const noexcept { return m_face; }

private:
    const WzGeVector3d* m_pFaceNormals = nullptr;
    std::int32_t m_corner = 0, m_face = 0;
};

// The loops of a shell face list (a count per loop, negative for a hole,
// then its indices); every loop, holes included, has its own face normal.
class WzGiMappingIteratorShell : public WzGiMappingIterator
{
public:
    void set(const WzGePoint3d* pVertices, double* pCoords, std::int32_t listSize, const std::int32_t* pList);
    bool next() override;
    void previous() override;
    bool isDone() const override { return m_listPosition >= m_listSize; }
    void restart() override;
    const WzGePoint3d& vertex() const override { return m_pVertices[currentIndex()]; }
    const WzGeVector3d* normal() const override;
    double* texCoord() const override { return m_pCoords + 2 * std::int64_t(currentIndex()); }
    bool hasFaceNormals() const override { return true; }
    void setNormals(const WzGeVector3d* pFaceNormal, const WzGeVector3d* pFaceNormals,
                    const WzGeVector3d* pVertexNormals) override
    {
        m_pFaceNormal = pFaceNormal, m_pFaceNormals = pFaceNormals, m_pVertexNormals = pVertexNormals;
    }
    // Sum of the loops' vertex counts.
    std::int32_t vertexCount() const override;
    std::int32_t currentIndex() const override { return m_pList[m_listPosition]; }
    std::int32_t loopNumber() const noexcept { return m_loop; }

private:
    // The size of the loop whose count stands at the position, read in
    // 64 bits and cut to what the list holds.
    std::int32_t loopSizeAt(std::int32_t position) const;
    // From a loop's count onto its first vertex, passing empty loops.
    void enterLoopAt(std::int32_t countPosition);

    const WzGePoint3d* m_pVertices = nullptr;
    double* m_pCoords = nullptr;
    std::int32_t m_listSize = 0;
    const std::int32_t* m_pList = nullptr;
    std::int32_t m_listPosition = 0, m_loop = 0, m_loopSize = 0, m_corner = 0;
    const WzGeVector3d* m_pFaceNormals = nullptr;
};
