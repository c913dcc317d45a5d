#pragma once
// A running runtime with the font classes registered, and a conveyor sink
// that records what a font draws.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "gi/WzGiTextStyle.h"
#include "gi/conveyor/WzGiConveyorGeometry.h"
#include "render/text/WzShxFont.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/streams/WzStreamBuf.h"
#include "tests/render/ShxWriter.h"

class RenderRuntimeTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static WzStaticRxObject<RxSystemServicesImpl> s_services;
};

struct RecordedPolyline
{
    std::vector<WzGePoint3d> points;
};

class RecordingSink : public WzGiEmptyGeometry
{
public:
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d* pExtrusion,
                      std::int64_t) override
    {
        polylines.push_back(RecordedPolyline{std::vector<WzGePoint3d>(p, p + n)});
        if (pExtrusion) extrusions.push_back(*pExtrusion);
    }
    void circArc3ptProc(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, std::int32_t,
                        const WzGeVector3d*) override
    {
        arcs.push_back({a, b, c});
    }
    void circleProc(const WzGePoint3d& c, double r, const WzGeVector3d&, const WzGeVector3d*) override
    {
        circles.push_back({c, r});
    }
    void clear()
    {
        polylines.clear();
        arcs.clear();
        circles.clear();
    }
    std::vector<RecordedPolyline> polylines;
    std::vector<std::array<WzGePoint3d, 3>> arcs;
    std::vector<std::pair<WzGePoint3d, double>> circles;
    std::vector<WzGeVector3d> extrusions;
};

// A font read from bytes held by the caller for the font's life (the font
// copies them).
WzFontPtr fontFromBytes(const shxtest::Bytes& bytes);
// A style of height 1 that draws in the given shape font, loaded.
WzGiTextStyle shapeFontStyle(WzFont* pFont);

// A font of a given kind that holds the listed codes and draws nothing.
class FakeFont : public WzFont
{
public:
    FakeFont(std::uint32_t kind, std::vector<char16_t> codes, WzString path = WzString())
        : m_codes(std::move(codes)), m_path(std::move(path))
    {
        m_kind = kind;
    }
    bool holdsGlyph(char16_t ch) const override
    {
        return std::find(m_codes.begin(), m_codes.end(), ch) != m_codes.end();
    }
    bool isShapeFont() const override { return (m_kind & kFontTrueType) == 0; }
    WzString fontFilePath() const override { return m_path; }

private:
    std::vector<char16_t> m_codes;
    WzString m_path;
};

inline WzFontPtr makeFakeFont(std::uint32_t kind, std::vector<char16_t> codes, WzString path = WzString())
{
    return WzRxObjectImpl<FakeFont, WzFont>::createObject(kind, std::move(codes), std::move(path));
}
