#pragma once
// What the curve entity tests share: a database with the curve classes
// registered, resident curve entities, DWG records written and read with a
// filer of any kind and version, DXF text read into and written from an
// entity, and draw contexts whose geometry records every primitive in world
// coordinates.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../CommonDataFixture.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbCurvesImpl.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbSpline.h"
#include "database/fileio/dxf/WzDbDxfFilerImpl.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "graphics/gi/WzGiDummyDraw.h"
#include "graphics/gi/WzGiPolyline.h"
#include "graphics/gi/WzGiTextStyle.h"
#include "runtime/WzStreamBuf.h"

namespace curve_test
{
using common_data_test::KindDwgFiler;
using wztest::thrownCode;

constexpr double kPi = 3.14159265358979323846;

inline const WzDbClass::Id kCurveClasses[] = {WzDbClass::AcDbCircle,  WzDbClass::AcDbArc,
                                              WzDbClass::AcDbEllipse, WzDbClass::AcDbPoint,
                                              WzDbClass::AcDbPolyline, WzDbClass::AcDbSpline,
                                              WzDbClass::WzDbCurvePE, WzDbClass::WzDbSplinePE};

class CurveTest : public common_data_test::CommonDataTest
{
protected:
    static void SetUpTestSuite()
    {
        CommonDataTest::SetUpTestSuite();
        for (WzDbClass::Id id : kCurveClasses) wzDbRegisterClass(id);
    }
    static void TearDownTestSuite()
    {
        for (auto it = std::rbegin(kCurveClasses); it != std::rend(kCurveClasses); ++it) wzDbUnregisterClass(*it);
        CommonDataTest::TearDownTestSuite();
    }

    // The entity made resident (owned by a record of the database), open for write.
    template <class T>
    WzSmartPtr<T> resident(WzSmartPtr<T> p)
    {
        const WzDbObjectId id = m_pDb->addObject(p.get(), m_otherOwner);
        p = nullptr;
        return checkedCast<T>(id.openOrThrow(WzDb::kForWrite).get());
    }
    template <class T>
    WzSmartPtr<T> make()
    {
        return resident(T::createObject());
    }

    // The entity's DWG fields as a filer of the kind and version writes them.
    WzUInt8Array dwgBytes(const WzDbEntity* p, WzDbFiler::Kind kind, int version)
    {
        WzUInt8Array bytes;
        KindDwgFiler w(kind, version, m_pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        w.closeWrite();
        return bytes;
    }
    // Reads the bytes into the entity with a filer of the kind and version.
    WzResult readDwg(WzDbEntity* p, const WzUInt8Array& bytes, WzDbFiler::Kind kind, int version,
                     WzDbFilerController* pController = nullptr)
    {
        KindDwgFiler r(kind, version, m_pDb.get());
        r.m_pController = pController;
        r.openRead(bytes);
        return p->readDwgFields(&r);
    }
    // The bytes of a record: the common part of a plain entity, then what fn
    // writes with the bit codes.
    template <class Fn>
    WzUInt8Array handMade(WzDbFiler::Kind kind, int version, Fn&& fn)
    {
        const WzDbEntityPtr pPlain = newEntity(m_otherOwner);
        WzUInt8Array bytes;
        KindDwgFiler w(kind, version, m_pDb.get());
        w.openWrite(bytes);
        pPlain->writeDwgFields(&w);
        fn(w);
        w.closeWrite();
        return bytes;
    }

    // --- DXF ------------------------------------------------------------------------------
    WzResult readDxf(WzDbEntity* p, const std::string& groups, int version = 23)
    {
        return readDxfText(p, groups, version, m_pDb.get());
    }
    std::string writtenDxf(const WzDbEntity* p, int version = 23, bool r12Form = true)
    {
        return writtenDxfText(p, version, r12Form, m_pDb.get());
    }

public:
    static WzStreamBufPtr streamOf(const std::string& text)
    {
        WzStreamBufPtr s(static_cast<WzStreamBuf*>(newMemoryStream().get()));
        if (!text.empty()) s->writeBytes(text.data(), std::uint32_t(text.size()));
        s->rewind();
        return s;
    }
    struct DxfController : WzDbFilerController
    {
    };
    // Reads the entity's DXF groups (after its 0 group) from text of the
    // version; the text ends with "0\nEOF\n" added here.
    static WzResult readDxfText(WzDbEntity* p, const std::string& groups, int version, WzDbDatabase* pDb)
    {
        WzStaticRxObject<DxfController> controller;
        controller.setStream(streamOf(groups + "0\nEOF\n").get());
        controller.setVersion(version, 0);
        controller.setDatabase(pDb);
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> filer;
        filer.setController(&controller);
        return p->readDxf(&filer);
    }
    // The entity's DXF groups as the version writes them.
    static std::string writtenDxfText(const WzDbEntity* p, int version, bool r12Form, WzDbDatabase* pDb)
    {
        WzStaticRxObject<DxfController> controller;
        controller.setStream(streamOf("").get());
        controller.setVersion(version, 0);
        controller.setDatabase(pDb);
        WzStaticRxObject<WzDbAsciiDxfFilerImpl> filer;
        filer.setController(&controller);
        if (version <= 16 && r12Form)
            p->writeDxfFieldsR12(&filer);
        else
            p->writeDxfFields(&filer);
        WzStreamBuf* s = controller.stream();
        std::string out(std::size_t(s->size()), '\0');
        s->rewind();
        if (!out.empty()) s->readBytes(out.data(), std::uint32_t(out.size()));
        return out;
    }
protected:
    // The value lines of the groups of a code in written DXF text.
    static std::vector<std::string> groupValues(const std::string& text, int code)
    {
        std::vector<std::string> lines, values;
        std::size_t from = 0;
        while (from < text.size())
        {
            std::size_t to = text.find('\n', from);
            if (to == std::string::npos) to = text.size();
            std::string line = text.substr(from, to - from);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            from = to + 1;
        }
        for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
        {
            std::size_t start = lines[i].find_first_not_of(' ');
            if (start != std::string::npos && std::stoi(lines[i].substr(start)) == code) values.push_back(lines[i + 1]);
        }
        return values;
    }
};

// The piece (an exploded part or an edge) is segment i of the polyline: its
// ends are the segment's ends in either order (an arc keeps its own turning
// direction) and its middle is the segment's middle. Its length is added to
// *pLength when given.
inline ::testing::AssertionResult isSegmentOf(const WzDbCurve* pPolyline, std::uint32_t i, const WzDbCurve* pPiece,
                                              double* pLength = nullptr)
{
    WzGePoint3d from, to, mid, s, e, pieceMid;
    double start = 0.0, end = 0.0, length = 0.0;
    if (pPolyline->getPointAtParam(double(i), from) != eOk || pPolyline->getPointAtParam(double(i + 1), to) != eOk ||
        pPolyline->getPointAtParam(i + 0.5, mid) != eOk)
        return ::testing::AssertionFailure() << "no segment " << i;
    if (pPiece->getStartPoint(s) != eOk || pPiece->getEndPoint(e) != eOk || pPiece->getStartParam(start) != eOk ||
        pPiece->getEndParam(end) != eOk || pPiece->getPointAtParam((start + end) / 2.0, pieceMid) != eOk ||
        pPiece->getDistAtParam(end, length) != eOk)
        return ::testing::AssertionFailure() << "piece " << i << " does not answer";
    const bool same = s.distanceTo(from) < 1e-9 && e.distanceTo(to) < 1e-9;
    const bool swapped = s.distanceTo(to) < 1e-9 && e.distanceTo(from) < 1e-9;
    if (!same && !swapped)
        return ::testing::AssertionFailure() << "ends of piece " << i << " are " << s.distanceTo(from) << " and "
                                             << e.distanceTo(to) << " away";
    if (pieceMid.distanceTo(mid) > 1e-9)
        return ::testing::AssertionFailure() << "middle of piece " << i << " is " << pieceMid.distanceTo(mid) << " away";
    if (pLength) *pLength += length;
    return ::testing::AssertionSuccess();
}

// --- drawing ------------------------------------------------------------------------------------

// One primitive as the geometry received it, points and vectors taken to
// world coordinates through the model transforms pushed at the time.
struct Primitive
{
    std::string kind;  // "polyline", "circle", "arc", "ellipArc", "nurbs", "pline"
    std::vector<WzGePoint3d> points;
    WzGeVector3d normal;
    bool hasNormal = false;
    double radius = 0.0;
    WzGeVector3d startVector;
    double sweep = 0.0;
    std::int32_t arcType = -1;
    WzGeEllipArc3d ellipse;
    int controlPoints = 0;
    std::uint32_t plineVertices = 0;
    // The base selection marker of a polyline.
    std::int64_t marker = -1;
    // Text primitives: the direction, the string and the drawing style.
    WzGeVector3d direction;
    WzString text;
    WzGiTextStyle style;
};

template <class TBase>
class RecordingGeometry : public TBase
{
public:
    std::vector<Primitive> prims;
    std::vector<WzGeMatrix3d> stack;
    int pushes = 0, pops = 0;

    WzGeMatrix3d current() const
    {
        WzGeMatrix3d m;
        for (const WzGeMatrix3d& t : stack) m = m * t;
        return m;
    }
    WzGeMatrix3d getModelToWorldTransform() const override { return current(); }
    void pushModelTransform(const WzGeMatrix3d& xfm) override
    {
        stack.push_back(xfm);
        ++pushes;
    }
    void pushModelTransform(const WzGeVector3d& normal) override
    {
        pushModelTransform(WzGeMatrix3d::planeToWorld(normal));
    }
    void popModelTransform() override
    {
        stack.pop_back();
        ++pops;
    }
    void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                  std::int64_t baseMarker) override
    {
        Primitive p;
        p.kind = "polyline";
        p.marker = baseMarker;
        for (std::uint32_t i = 0; i < count; ++i) p.points.push_back(WzGePoint3d(pPoints[i]).transformBy(current()));
        if (pNormal)
        {
            p.normal = *pNormal;
            p.hasNormal = true;
        }
        prims.push_back(p);
    }
    void circle(const WzGePoint3d& center, double radius, const WzGeVector3d& normal) override
    {
        Primitive p;
        p.kind = "circle";
        p.points.push_back(WzGePoint3d(center).transformBy(current()));
        p.radius = radius * current().getCsXAxis().length();
        p.normal = normal;
        prims.push_back(p);
    }
    void circularArc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                     const WzGeVector3d& startVector, double sweep, std::int32_t arcType) override
    {
        Primitive p;
        p.kind = "arc";
        p.points.push_back(center);
        p.radius = radius;
        p.normal = normal;
        p.startVector = startVector;
        p.sweep = sweep;
        p.arcType = arcType;
        prims.push_back(p);
    }
    void ellipArc(const WzGeEllipArc3d& arc, const WzGePoint3d*, std::int32_t arcType) override
    {
        Primitive p;
        p.kind = "ellipArc";
        p.ellipse = arc;
        p.arcType = arcType;
        prims.push_back(p);
    }
    void nurbs(const WzGeNurbCurve3d& curve) override
    {
        Primitive p;
        p.kind = "nurbs";
        p.controlPoints = curve.numControlPoints();
        prims.push_back(p);
    }
    void text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
              const char16_t* pMsg, std::int32_t length, bool, const WzGiTextStyle& style) override
    {
        Primitive p;
        p.kind = "text";
        p.points.push_back(position);
        p.normal = normal;
        p.direction = direction;
        p.text = WzString(pMsg, length < 0 ? 0 : int(length));
        p.style = style;
        prims.push_back(p);
    }
    void pline(const WzGiPolyline& pl, std::uint32_t, std::uint32_t) override
    {
        Primitive p;
        p.kind = "pline";
        p.plineVertices = pl.numVerts();
        prims.push_back(p);
    }
};

class RecordingWorldGeometry : public RecordingGeometry<WzGiDummyWorldGeometry>
{
};
class RecordingViewportGeometry : public RecordingGeometry<WzGiDummyViewportGeometry>
{
};

// Traits that keep what the entity sets.
class RecordingTraits : public WzGiDummySubEntityTraits
{
public:
    void setLayer(WzDbObjectId id) override { layer = id; ++layerSets; }
    void setLineType(WzDbObjectId id) override { linetype = id; linetypeSet = true; }
    void setFillType(std::int32_t type) override { fill = type; }
    void setFillPlane(const WzGeVector3d* pNormal) override
    {
        fillPlanes.push_back(pNormal ? *pNormal : WzGeVector3d(0.0, 0.0, 0.0));
    }
    void setLineWeight(std::int32_t weight) override { lineweight = weight; }
    WzDbObjectId layer, linetype;
    int layerSets = 0;
    bool linetypeSet = false;
    std::int32_t fill = -1, lineweight = -99;
    std::vector<WzGeVector3d> fillPlanes;
};

class TestContext : public WzGiContext
{
public:
    WzDbDatabase* database() const override { return pDb; }
    bool isPlotGeneration() const override { return plotting; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    WzDbDatabase* pDb = nullptr;
    bool plotting = false;
};

class RecordingWorldDraw : public WzGiDummyCommonDraw<WzGiWorldDraw>
{
public:
    WzGiRegenType regenType() const override { return regen; }
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiWorldGeometry& geometry() const override { return geometry_; }
    WzGiContext* context() override { return &ctx; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    WzGiRegenType regen = kWzGiStandardDisplay;
    mutable WzStaticRxObject<RecordingTraits> traits;
    mutable WzStaticRxObject<RecordingWorldGeometry> geometry_;
    TestContext ctx;
};

// A viewport of a chosen view height (the eye-to-model transform is the identity).
class TestViewport : public WzGiDummyViewport
{
public:
    void viewCorners(WzGePoint2d& lowerLeft, WzGePoint2d& upperRight) const override
    {
        lowerLeft = WzGePoint2d(-50.0, -height / 2.0);
        upperRight = WzGePoint2d(50.0, height / 2.0);
    }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    double height = 100.0;
};

class RecordingViewportDraw : public WzGiDummyCommonDraw<WzGiViewportDraw>
{
public:
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiViewportGeometry& geometry() const override { return geometry_; }
    WzGiViewport& viewport() const override { return view; }
    std::uint32_t sequenceNumber() const override { return 0; }
    bool isValidId(std::uint32_t) const override { return false; }
    WzDbObjectId viewportObjectId() const override { return WzDbObjectId(); }
    WzGiContext* context() override { return &ctx; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    mutable WzStaticRxObject<RecordingTraits> traits;
    mutable WzStaticRxObject<RecordingViewportGeometry> geometry_;
    mutable TestViewport view;
    TestContext ctx;
};

inline bool near3(const WzGePoint3d& a, const WzGePoint3d& b, double tol = 1e-9)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}
inline bool near3(const WzGeVector3d& a, const WzGeVector3d& b, double tol = 1e-9)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}
} // namespace curve_test

// Exact equality of points, for the expectations of the curve tests.
inline bool operator==(const WzGePoint3d& a, const WzGePoint3d& b) noexcept
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
