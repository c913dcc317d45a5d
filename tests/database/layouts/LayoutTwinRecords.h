/*
 * Turns a DXF file into records keyed by handle and split by subclass marker, then compares loaded
 * database objects with them. twinRecordsOf does the parsing, and a caller takes one subclass map
 * from a record with sub() and hands it to expectPlotSettings or expectLayout. Both send their
 * numbers through expectNumbers, which skips codes the record lacks, while texts are compared even
 * when the group is absent. Handles are the link between the two sides: idOfHandle turns the hex
 * text of a record into an id of the database under test.
 */
#pragma once
// The LAYOUT, PLOTSETTINGS and VIEWPORT records of a DXF file by handle and
// subclass, and checks of loaded plot settings and layouts against them.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../DwgObjectMap.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbDatabase.h"
#include "support/WzTestSupport.h"

namespace layout_twins_test
{
// The groups of one record by subclass ("" before the first marker).
struct TwinRecord
{
    std::string handle;
    // A multimap, because a code may repeat within a subclass, as a list of handles does. The
    // split matters because the same code means different things per subclass: group 1 is the page
    // setup name in the plot settings but the layout name in the layout.
    std::map<std::string, std::multimap<int, std::string>> bySubclass;

    const std::multimap<int, std::string>& sub(const std::string& name) const
    {
        // Static, so that the returned reference stays valid after the call. An unknown subclass
        // reads as one without groups.
        static const std::multimap<int, std::string> kNone;
        const auto it = bySubclass.find(name);
        return it == bySubclass.end() ? kNone : it->second;
    }
};

// Collects the records whose 0 group equals kind, in file order; the match is exact, so a value
// with trailing blanks would not count.
inline std::vector<TwinRecord> twinRecordsOf(const std::string& path, const std::string& kind)
{
    const auto& pairs = wztest::readDxfPairs(path);
    std::vector<TwinRecord> out;
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    {
        if (pairs[i].first != 0 || pairs[i].second != kind) continue;
        TwinRecord r;
        std::string sub;
        // A record runs up to the next 0 group or the end of the file. The outer loop then walks
        // over the same groups again, which is harmless since none of them has code 0.
        for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
        {
            if (pairs[j].first == 100)
            {
                // The marker itself is not stored; it only redirects the groups that follow.
                sub = pairs[j].second;
                continue;
            }
            // The first group 5 wins, so a later one in the record cannot replace the handle.
            if (pairs[j].first == 5 && r.handle.empty()) r.handle = pairs[j].second;
            r.bySubclass[sub].emplace(pairs[j]);
        }
        out.push_back(std::move(r));
    }
    return out;
}

// NaN marks an absent group, since 0 is a legitimate value; text that does not start with a number
// makes std::stod throw.
inline double groupNumber(const std::multimap<int, std::string>& g, int code)
{
    const auto it = g.find(code);
    return it == g.end() ? std::nan("") : std::stod(it->second);
}

// Gives the text without trailing carriage returns and blanks, which would break string
// comparisons. An absent group and an empty one both give an empty string.
inline std::string groupText(const std::multimap<int, std::string>& g, int code)
{
    const auto it = g.find(code);
    if (it == g.end()) return std::string();
    std::string s = it->second;
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

inline void expectNumbers(const std::multimap<int, std::string>& g,
                   const std::vector<std::pair<int, std::function<double()>>>& checks, int* pCompared = nullptr)
{
    for (const auto& [code, value] : checks)
    {
        // Absent groups are skipped before the getter runs, so pCompared counts real comparisons
        // only.
        if (!g.count(code)) continue;
        const double want = groupNumber(g, code), got = value();
        // The tolerance is absolute up to 1 and relative above it: 1e-6 for a value of 0.5, but
        // 0.00042 for 420.
        EXPECT_NEAR(got, want, 1e-6 * std::max(1.0, std::fabs(want))) << "group " << code;
        if (pCompared) ++*pCompared;
    }
}

// The text is read as hexadecimal, so "1F" looks up handle 31. Empty text makes std::stoull throw
// std::invalid_argument.
inline WzDbObjectId idOfHandle(WzDbDatabase* pDb, const std::string& hex)
{
    return pDb->getObjectId(false, WzDbHandle(std::stoull(hex, nullptr, 16)));
}

// Factor from radians to degrees: pi / 2 times it gives 90.
constexpr double kDegrees = 180.0 / 3.14159265358979323846;

// The plot settings objects, layouts and viewports among the handles below
// `end`, in handle order.
inline std::vector<WzDbObjectId> plotSettingsAndViewportIds(WzDbDatabase* pDb, std::uint64_t end)
{
    std::vector<WzDbObjectId> ids;
    // Starts at 1 because 0 is the null handle; end itself is not visited.
    for (std::uint64_t h = 1; h < end; ++h)
    {
        const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(h));
        if (id.isNull() || id.isErased()) continue;
        WzDbObjectPtr pObject;
        wztest::thrownCode([&] { pObject = id.open(WzDb::kForRead); });
        // Layouts pass the first cast, being plot settings by inheritance. A null pObject fails
        // both casts and is left out.
        if (dynamic_cast<WzDbPlotSettings*>(pObject.get()) || dynamic_cast<WzDbViewport*>(pObject.get()))
            ids.push_back(id);
    }
    return ids;
}

inline void expectPlotSettings(const WzDbPlotSettings* p, const std::multimap<int, std::string>& g)
{
    EXPECT_EQ(wztest::narrow(p->pageSetupName()), groupText(g, 1));
    EXPECT_EQ(wztest::narrow(p->mediaName()), groupText(g, 4));
    const std::string device = groupText(g, 2);
    // A device written as "none_device" in the DXF is expected as "None" from the object; other
    // names must match as they stand.
    EXPECT_EQ(wztest::narrow(p->plotDeviceName()), device == "none_device" ? std::string("None") : device);
    EXPECT_EQ(wztest::narrow(p->styleSheet()), groupText(g, 7));
    // Filled by the getters before the table below runs, as its lambdas read these variables by
    // reference.
    double l, b, r, t, w, h, ox, oy, wx0, wy0, wx1, wy1, num, den, ix, iy;
    p->paperMargins(l, b, r, t);
    p->paperSize(w, h);
    p->plotOffset(ox, oy);
    p->plotWindow(wx0, wy0, wx1, wy1);
    p->customScale(num, den);
    p->imageOrigin(ix, iy);
    // Flags and enumerations are cast to double so that one table can check them together with the
    // lengths.
    expectNumbers(g, {{40, [&] { return l; }},
                      {41, [&] { return b; }},
                      {42, [&] { return r; }},
                      {43, [&] { return t; }},
                      {44, [&] { return w; }},
                      {45, [&] { return h; }},
                      {46, [&] { return ox; }},
                      {47, [&] { return oy; }},
                      {48, [&] { return wx0; }},
                      {49, [&] { return wy0; }},
                      {140, [&] { return wx1; }},
                      {141, [&] { return wy1; }},
                      {142, [&] { return num; }},
                      {143, [&] { return den; }},
                      {70, [&] { return double(p->plotFlags()); }},
                      {72, [&] { return double(p->paperUnits()); }},
                      {73, [&] { return double(p->paperRotation()); }},
                      {74, [&] { return double(p->plotAreaType()); }},
                      {75, [&] { return double(p->standardScaleType()); }},
                      {76, [&] { return double(p->shadePlotMode()); }},
                      {77, [&] { return double(p->shadePlotResLevel()); }},
                      {78, [&] { return double(p->shadePlotCustomDpi()); }},
                      {147, [&] { return p->standardScaleFactor(); }},
                      {148, [&] { return ix; }},
                      {149, [&] { return iy; }}});
}

inline void expectLayout(const WzDbLayout* p, const std::multimap<int, std::string>& g, WzDbDatabase* pDb)
{
    EXPECT_EQ(wztest::narrow(p->layoutName()), groupText(g, 1));
    // Each coordinate has its own code, stepping by ten per axis: 14, 24 and 34 are x, y and z of
    // the lower extents. Likewise 27 is the y component of the UCS Y axis, whose x component would
    // be 17.
    expectNumbers(g, {{70, [&] { return double(p->layoutFlags()); }},
                      {71, [&] { return double(p->tabOrder()); }},
                      {10, [&] { return p->limitsMin().x; }},
                      {20, [&] { return p->limitsMin().y; }},
                      {11, [&] { return p->limitsMax().x; }},
                      {21, [&] { return p->limitsMax().y; }},
                      {12, [&] { return p->insertionBase().x; }},
                      {14, [&] { return p->extentsMin().x; }},
                      {24, [&] { return p->extentsMin().y; }},
                      {34, [&] { return p->extentsMin().z; }},
                      {15, [&] { return p->extentsMax().x; }},
                      {25, [&] { return p->extentsMax().y; }},
                      {35, [&] { return p->extentsMax().z; }},
                      {146, [&] { return p->ucs().m_elevation; }},
                      {16, [&] { return p->ucs().m_ucsXAxis.x; }},
                      {27, [&] { return p->ucs().m_ucsYAxis.y; }},
                      {76, [&] { return double(p->ucs().m_orthographicUcsType); }}});
    // Looks at the 330 within the layout subclass; the owner handle uses the same code but stands
    // before the first marker, so it lands under "".
    EXPECT_EQ(p->blockTableRecordId(), idOfHandle(pDb, groupText(g, 330)));
}
} // namespace layout_twins_test
