/*
 * Holds what was read for one curve so that it can be written back, at another version if need be:
 * a curve object owns its entries, and an entry owns its curve and surface. Derived curves call
 * this base's readCurve and writeCurve from their own overrides and add their fields around them,
 * so the place of those calls is part of the stream's layout.
 */
#pragma once
// One curve of a family that spans a net, skin or loft surface, with its
// section entries and B-spline data; kept as read and written back.

#include <memory>
#include <vector>

#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/geometry/curves/BS2_Curve.h"
#include "modeler/acis/geometry/curves/BS3_Curve.h"
#include "modeler/acis/records/AUXLogical.h"

namespace ACIS
{
class AUXStreamIn;
class AUXStreamOut;
class CurveDef;
class File;
class SurfaceDef;

struct NetSectionEntry
{
    // Defined in the .cpp file, where CurveDef and SurfaceDef are complete; the owning pointers
    // could not delete them here.
    NetSectionEntry();
    ~NetSectionEntry();
    void read(File* pFile, AUXStreamIn& in);
    void write(AUXStreamOut& out);

    std::unique_ptr<CurveDef> entryCurve;
    WzGeVector3d entryVector{0.0, 0.0, 0.0};
    std::int32_t entryFlag = 1;
    std::unique_ptr<SurfaceDef> entrySurface;
    BS2_Curve entryPcurve;
    AUXLogicalTF entryLogical{false};
    // An entry from a stream below 21200 keeps this kind, so a newer write puts out the six
    // numbers and not a value list.
    std::int32_t kind = 211;
    std::int32_t count0 = 0;
    std::int32_t count1 = 0;
    std::vector<double> values;
    double value0 = 0.0, value1 = 0.0, oldRangeLength = 0.0, oldRangeLower = 0.0, newRangeLower = 0.0,
           newRangeUpper = 0.0;
    std::int32_t vectorMode = 0;
};

class NetSkinBaseCurve
{
public:
    NetSkinBaseCurve();
    virtual void readCurve(File* pFile, AUXStreamIn& in);
    virtual void writeCurve(File* pFile, AUXStreamOut& out);
    virtual ~NetSkinBaseCurve();
    NetSkinBaseCurve(const NetSkinBaseCurve&) = delete;
    NetSkinBaseCurve& operator=(const NetSkinBaseCurve&) = delete;

    std::size_t entryCount() const noexcept { return m_entries.size(); }
    const NetSectionEntry* entry(std::size_t i) const noexcept
    {
        return i < m_entries.size() ? m_entries[i].get() : nullptr;
    }
    std::int32_t tag() const noexcept { return m_tag; }

protected:
    std::vector<std::unique_ptr<NetSectionEntry>> m_entries;
    std::unique_ptr<CurveDef> m_pCurve;
    std::int32_t m_tag = -1;
    std::vector<std::unique_ptr<BS3_Curve>> m_bsplines;
    // The base only holds this; its own readCurve and writeCurve do not touch it, and derived
    // curves fill it.
    std::unique_ptr<SurfaceDef> m_pSurface;
};
} // namespace ACIS
