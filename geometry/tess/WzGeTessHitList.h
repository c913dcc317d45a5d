#pragma once
// The hits of a ray or segment with contour edges, ordered by the parameter
// along the ray. Room for 30 hits is inline, so ordinary faces never allocate;
// clearing keeps whatever capacity the list grew to. Private to geometry/tess.

#include <cstddef>
#include <memory>

class WzGeTessHitList
{
public:
    struct Hit
    {
        void* vertex; // the vertex that starts the hit edge
        double parameter;
    };

    WzGeTessHitList() noexcept : m_data(m_inline) {}
    WzGeTessHitList(const WzGeTessHitList&) = delete;
    WzGeTessHitList& operator=(const WzGeTessHitList&) = delete;

    void clear() noexcept { m_size = 0; }
    bool empty() const noexcept { return m_size == 0; }
    std::size_t size() const noexcept { return m_size; }
    std::size_t capacity() const noexcept { return m_capacity; }
    void* vertexAt(std::size_t i) const noexcept { return m_data[i].vertex; }
    double parameterAt(std::size_t i) const noexcept { return m_data[i].parameter; }

    // Growth beyond memory throws WzError 9.
    void push(void* vertex, double parameter)
    {
        if (m_size == m_capacity) grow();
        m_data[m_size++] = {vertex, parameter};
    }
    void removeFirst() noexcept;
    // Ascending by parameter (equal parameters in no defined order).
    void sortByParameter() noexcept;

private:
    void grow();

    static constexpr std::size_t kInline = 30;
    Hit m_inline[kInline];
    std::unique_ptr<Hit[]> m_heap;
    Hit* m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = kInline;
};
