#pragma once
// Values of the property listings kept beside the test drawings: lines
// ";   Key = value" or ";   Key (RO) = value".

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "geometry/base/WzGePoint3d.h"

namespace wztest
{
// The whole listing file; empty when it cannot be read.
inline std::string readListingFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text after "Key = " or "Key (RO) = " in a listing, empty when the key is not listed.
inline std::string listedValue(const std::string& listing, const std::string& key)
{
    std::istringstream in(listing);
    for (std::string line; std::getline(in, line);)
    {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (const std::string& head : {";   " + key + " = ", ";   " + key + " (RO) = "})
            if (line.rfind(head, 0) == 0) return line.substr(head.size());
    }
    return std::string();
}

// A listed point "(x y z)"; not-a-number where it is not listed.
inline WzGePoint3d listedPoint(const std::string& listing, const std::string& key)
{
    std::string v = listedValue(listing, key);
    for (char& c : v)
        if (c == '(' || c == ')') c = ' ';
    std::istringstream in(v);
    WzGePoint3d p(NAN, NAN, NAN);
    in >> p.x >> p.y >> p.z;
    return p;
}

// A listed number; not-a-number where it is not listed.
inline double listedNumber(const std::string& listing, const std::string& key)
{
    std::istringstream in(listedValue(listing, key));
    double d = NAN;
    in >> d;
    return d;
}
}  // namespace wztest
