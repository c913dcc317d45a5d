#pragma once
// Edits of a DXF file held as its group pairs, to make damaged copies of a
// real drawing: a group of the record with a given handle changed, or one
// added at the record's end.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace layout_dxf_edits
{
using DxfPairs = std::vector<std::pair<int, std::string>>;

// Sets the value of the n-th group `code` (counted from 1) of the record
// with handle `handle`; true when found.
inline bool setRecordGroup(DxfPairs& pairs, const std::string& handle, int code, int nth, const std::string& value)
{
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        if (pairs[i].first != 5 || pairs[i].second != handle) continue;
        int seen = 0;
        for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
            if (pairs[j].first == code && ++seen == nth)
            {
                pairs[j].second = value;
                return true;
            }
        return false;
    }
    return false;
}

// Appends a group at the end of the record with handle `handle`; true when
// the record was found.
inline bool addRecordGroup(DxfPairs& pairs, const std::string& handle, int code, const std::string& value)
{
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        if (pairs[i].first != 5 || pairs[i].second != handle) continue;
        std::size_t j = i + 1;
        while (j < pairs.size() && pairs[j].first != 0) ++j;
        pairs.insert(pairs.begin() + std::ptrdiff_t(j), {code, value});
        return true;
    }
    return false;
}
} // namespace layout_dxf_edits
