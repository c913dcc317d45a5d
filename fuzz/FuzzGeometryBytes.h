#pragma once
// The input of the geometry harnesses as bytes, numbers and the numbers that
// break geometry most often.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

class FuzzGeometryBytes
{
public:
    FuzzGeometryBytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_pos >= m_size; }
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    double raw()
    {
        std::uint8_t b[8] = {};
        for (std::uint8_t& v : b)
            v = byte();
        double d;
        std::memcpy(&d, b, sizeof d);
        return d;
    }
    // A value that favours the cases that break things: exact repeats, tiny
    // steps, huge and non-finite numbers.
    double special()
    {
        const std::uint8_t b = byte();
        switch (b)
        {
        case 0: return 0.0;
        case 1: return 1e-7;
        case 2: return 1e-12;
        case 3: return 1e-300;
        case 4: return 1e300;
        case 5: return std::numeric_limits<double>::infinity();
        case 6: return std::numeric_limits<double>::quiet_NaN();
        case 7: return -1.0;
        default: return (static_cast<int>(b) - 128) / 16.0;
        }
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};
