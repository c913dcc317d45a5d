#pragma once
// A small scan of a DXF file for the test of DWG loading: the entities per
// block and record name, the table record names and a few header values, to
// compare a loaded DWG with its DXF twin until DXF input exists.

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wztest
{
struct DxfTwin
{
    std::map<std::pair<std::string, std::string>, int> entities;
    std::map<std::string, std::set<std::string>> records;  // table -> record names
    std::map<std::string, std::vector<std::string>> header;  // $NAME -> values
};

// Block names compared without case, anonymous numbering dropped ("*D12" and
// "*D" are one block kind, as a DWG stores them before they are numbered).
inline std::string normalBlockName(std::string name)
{
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (!name.empty() && name[0] == '*')
        while (name.size() > 2 && std::isdigit(static_cast<unsigned char>(name.back()))) name.pop_back();
    return name;
}

inline DxfTwin scanDxfTwin(const std::string& path)
{
    DxfTwin twin;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::pair<int, std::string>> groups;
    std::string code, value;
    while (std::getline(in, code) && std::getline(in, value))
    {
        auto trim = [](std::string& s) {
            while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
            std::size_t i = 0;
            while (i < s.size() && s[i] == ' ') ++i;
            s.erase(0, i);
        };
        trim(code);
        trim(value);
        groups.emplace_back(std::atoi(code.c_str()), value);
    }
    std::string section, block, table;
    for (std::size_t i = 0; i < groups.size(); ++i)
    {
        if (groups[i].first != 0) continue;
        const std::string& kind = groups[i].second;
        // The groups of this item, up to the next group 0.
        std::size_t end = i + 1;
        while (end < groups.size() && groups[end].first != 0) ++end;
        auto find = [&](int c) -> std::string {
            for (std::size_t k = i + 1; k < end; ++k)
                if (groups[k].first == c) return groups[k].second;
            return std::string();
        };
        if (kind == "SECTION")
        {
            section = find(2);
            continue;
        }
        if (kind == "ENDSEC")
        {
            section.clear();
            continue;
        }
        if (section == "HEADER")
        {
            continue;
        }
        if (section == "TABLES")
        {
            if (kind == "TABLE")
                table = find(2);
            else if (kind != "ENDTAB")
                twin.records[table].insert(find(2));
            continue;
        }
        if (kind == "VERTEX" || kind == "SEQEND" || kind == "ATTRIB") continue;
        if (section == "BLOCKS")
        {
            if (kind == "BLOCK")
                block = normalBlockName(find(2));
            else if (kind != "ENDBLK")
                ++twin.entities[{block, kind}];
            continue;
        }
        if (section == "ENTITIES")
        {
            const std::string space = find(67) == "1" ? "*PAPER_SPACE" : "*MODEL_SPACE";
            ++twin.entities[{space, kind}];
        }
    }
    // Header values: every group after a group 9 until the next 9 or 0.
    bool inHeader = false;
    std::string name;
    for (const auto& [c, v] : groups)
    {
        if (c == 0) inHeader = v == "SECTION" ? inHeader : false;
        if (c == 2 && v == "HEADER") inHeader = true;
        if (!inHeader) continue;
        if (c == 9)
            name = v;
        else if (c != 0 && !name.empty())
            twin.header[name].push_back(v);
    }
    return twin;
}
} // namespace wztest
