#pragma once
// A self-contained copy of a lightweight polyline handed to plineProc, kept
// beyond the call (metafile records, recordings): one 64-byte segment record
// per vertex; an open polyline's last record runs from the last vertex back
// to the first and only supplies that vertex. Index queries past the records
// throw WzError 28.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/WzGiPolyline.h"
#include "gi/recorder/WzGiRecordLayout.h"
#include "runtime/objects/WzArray.h"

class WzStreamBuf;

class WzGiRPlPlineProc : public WzGiPolyline
{
public:
    // Used on the stack or as a member: counting has no effect.
    void addReference() override {}
    void releaseReference() override {}

    // Copies any polyline (an open one without vertices gives no records).
    void fillFrom(const WzGiPolyline& source);
    // Reads the recorded form at the stream's position; a record count that
    // needs more bytes than lie before `end` (or the stream's size) throws
    // WzError 5 before anything is sized.
    void readFrom(WzStreamBuf& stream, std::uint64_t end = ~std::uint64_t(0));

    std::uint32_t numVerts() const override { return m_segments.length(); }
    bool isClosed() const override { return m_closed; }
    WzGeVector3d normal() const override { return m_normal; }
    double thickness() const override { return m_thickness; }
    double constantWidth() const override { return m_constantWidth; }
    // Read back from a recording: true when any recorded width exceeds 1e-10.
    bool hasWidth() const override { return m_hasWidth; }
    bool hasPlinegen() const override { return m_plinegen; }
    double elevation() const override { return m_elevation; }
    SegType segType(std::uint32_t index) const override;
    void getLineSegAt(std::uint32_t index, WzGeLineSeg3d& segment) const override;
    void getLineSegAt(std::uint32_t index, WzGeLineSeg2d& segment) const override;
    void getArcSegAt(std::uint32_t index, WzGeCircArc3d& arc) const override;
    void getArcSegAt(std::uint32_t index, WzGeCircArc2d& arc) const override;
    void getPointAt(std::uint32_t index, WzGePoint2d& point) const override;
    double getBulgeAt(std::uint32_t index) const override;
    void getWidthsAt(std::uint32_t index, double& startWidth, double& endWidth) const override;

    const WzArray<WzGiRecordedSegment>& segments() const noexcept { return m_segments; }

private:
    const WzGiRecordedSegment& at(std::uint32_t index) const;
    WzGePoint3d lift(const WzGePoint2d& p) const;

    WzArray<WzGiRecordedSegment> m_segments;
    bool m_closed = false;
    WzGeVector3d m_normal{0, 0, 1};
    double m_thickness = 0.0;
    double m_constantWidth = 0.0;
    bool m_plinegen = false;
    double m_elevation = 0.0;
    bool m_hasWidth = false;
};
