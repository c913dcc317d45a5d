#pragma once
// The distinct looks (line weight, colour, linetype, hidden) of a table's
// grid line pieces, each piece naming its look by index.

#include <cstdint>
#include <map>
#include <vector>

#include "database/table/WzTableLayout.h"

// The distinct looks of a list of pieces.
class WzTableGridLooks
{
public:
    // The index of the look with the same properties, added when new.
    std::uint32_t indexOf(const WzTableGridLine& look);
    const WzTableGridLine& operator[](std::uint32_t i) const { return m_looks[i]; }

private:
    struct Key
    {
        std::int32_t lineWeight;
        std::uint32_t color;
        bool hidden;
        bool operator<(const Key& o) const
        {
            if (lineWeight != o.lineWeight) return lineWeight < o.lineWeight;
            if (color != o.color) return color < o.color;
            return hidden < o.hidden;
        }
    };
    std::vector<WzTableGridLine> m_looks;
    // The looks by the properties that order plainly; looks of one key may
    // still differ (linetype, colour book), so each key lists its looks.
    std::map<Key, std::vector<std::uint32_t>> m_byKey;
    std::uint32_t m_last = 0;
};
