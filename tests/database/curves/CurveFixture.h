#pragma once
// What the curve entity tests share: a database with the curve classes
// registered, resident curve entities, DWG records written and read with a
// filer of any kind and version, DXF text read into and written from an
// entity, and draw contexts whose geometry records every primitive in world
// coordinates.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include "../CommonDataFixture.h"
#include "../RecordingDraw.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbCurvesImpl.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbSpline.h"
#include "database/filing/dxf/WzDbDxfFileFilers.h"
#include "database/filing/WzFlatFiler.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiPolyline.h"
#include "gi/WzGiTextStyle.h"
#include "runtime/streams/WzStreamBuf.h"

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
    WzUInt8Array dwgBytes(const WzDbObject* p, WzDbFiler::Kind kind, int version)
    {
        WzUInt8Array bytes;
        KindDwgFiler w(kind, version, m_pDb.get());
        w.openWrite(bytes);
        p->writeDwgFields(&w);
        w.closeWrite();
        return bytes;
    }
    // Reads the bytes into the entity with a filer of the kind and version.
    WzResult readDwg(WzDbObject* p, const WzUInt8Array& bytes, WzDbFiler::Kind kind, int version,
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

    // --- one entity through every filer kind ----------------------------------------------
    enum class Route
    {
        kDwg,       // a DWG stream of the case's kind and version
        kCopyFiler, // the in-memory copy filer
        kAsciiDxf,  // DXF text (the R12 form up to version 16)
        kBinaryDxf, // binary DXF
        kGroups,    // a group filer of the case's kind (the R12 form up to version 16)
    };
    struct FilerKindCase
    {
        const char* name;
        Route route;
        int version;
        WzDbFiler::Kind kind = WzDbFiler::FileFiler;
    };
    // Files `from` through the case's filer and reads it into `to`: the read's
    // result, or the code a filer threw. A DWG read must use up the record.
    WzResult fileThrough(const WzDbEntity* from, WzDbEntity* to, const FilerKindCase& c)
    {
        WzResult result = eOk;
        const WzResult thrown = thrownCode([&] {
            const bool r12 = c.version <= 16;
            switch (c.route)
            {
            case Route::kDwg:
            {
                const WzUInt8Array bytes = dwgBytes(from, c.kind, c.version);
                KindDwgFiler r(c.kind, c.version, m_pDb.get());
                r.openRead(bytes);
                result = to->readDwgFields(&r);
                EXPECT_LT(r.bitsLeft(), 8u) << c.name;
                break;
            }
            case Route::kCopyFiler:
            {
                WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> filer(nullptr, m_pDb.get());
                from->writeDwgFields(&filer);
                filer.seek(0, 0);
                result = to->readDwgFields(&filer);
                break;
            }
            case Route::kAsciiDxf:
                result = readDxfText(to, writtenDxfText(from, c.version, true, m_pDb.get()), c.version, m_pDb.get());
                break;
            case Route::kBinaryDxf:
            {
                // The binary reader wants the file's end group after the record.
                WzStaticRxObject<DxfController> controller;
                controller.setStream(streamOf("").get());
                controller.setVersion(c.version, 0);
                controller.setDatabase(m_pDb.get());
                WzStaticRxObject<WzDbBinaryDxfFilerImpl> filer;
                filer.setController(&controller);
                from->writeDxfFields(&filer);
                filer.writeString(0, WzString(u"EOF"));
                WzStreamBuf* s = controller.stream();
                std::string text(std::size_t(s->size()), '\0');
                s->rewind();
                if (!text.empty()) s->readBytes(text.data(), std::uint32_t(text.size()));
                result = readDxfText<WzDbBinaryDxfFilerImpl>(to, text, c.version, m_pDb.get());
                break;
            }
            case Route::kGroups:
            {
                WzDxfGroupFiler f;
                f.setDatabase(m_pDb.get());
                f.setKind(c.kind);
                f.setFileVersion(c.version);
                if (r12)
                    from->writeDxfFieldsR12(&f);
                else
                    from->writeDxfFields(&f);
                f.seek(0, 0);
                result = r12 ? to->readDxfFieldsR12(&f) : to->readDxfFields(&f);
                break;
            }
            }
        });
        return thrown != eOk ? thrown : result;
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
    // Reads the object's DXF groups (after its 0 group) from text of the
    // version; the text ends with "0\nEOF\n" added here.
    // Binary text (Impl WzDbBinaryDxfFilerImpl) ends where it ends.
    template <class Impl = WzDbAsciiDxfFilerImpl>
    static WzResult readDxfText(WzDbObject* p, const std::string& groups, int version, WzDbDatabase* pDb)
    {
        WzStaticRxObject<DxfController> controller;
        constexpr bool ascii = std::is_same_v<Impl, WzDbAsciiDxfFilerImpl>;
        controller.setStream(streamOf(ascii ? groups + "0\nEOF\n" : groups).get());
        controller.setVersion(version, 0);
        controller.setDatabase(pDb);
        WzStaticRxObject<Impl> filer;
        filer.setController(&controller);
        return p->readDxf(&filer);
    }
    // The entity's DXF groups as the version writes them.
    static std::string writtenDxfText(const WzDbObject* p, int version, bool r12Form, WzDbDatabase* pDb)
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

using draw_test::Primitive;
using draw_test::RecordingGeometry;
using draw_test::RecordingTraits;
using draw_test::RecordingViewportDraw;
using draw_test::RecordingViewportGeometry;
using draw_test::RecordingWorldDraw;
using draw_test::RecordingWorldGeometry;
using draw_test::TestContext;
using draw_test::TestViewport;

inline bool near3(const WzGePoint3d& a, const WzGePoint3d& b, double tol = 1e-9)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}
inline bool near3(const WzGeVector3d& a, const WzGeVector3d& b, double tol = 1e-9)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}
// The curve fixture with more classes: those of the list the process has not
// registered yet are registered for the suite, and only those are
// unregistered after it.
template <const auto& kClasses>
class CurveTestWithClasses : public CurveTest
{
protected:
    static void SetUpTestSuite()
    {
        CurveTest::SetUpTestSuite();
        for (WzDbClass::Id id : kClasses)
            if (!wzDbClassDesc(id))
            {
                wzDbRegisterClass(id);
                registered().push_back(id);
            }
    }
    static void TearDownTestSuite()
    {
        for (auto it = registered().rbegin(); it != registered().rend(); ++it) wzDbUnregisterClass(*it);
        registered().clear();
        CurveTest::TearDownTestSuite();
    }

private:
    static std::vector<WzDbClass::Id>& registered()
    {
        static std::vector<WzDbClass::Id> ids;
        return ids;
    }
};

} // namespace curve_test

// Exact equality of points, for the expectations of the curve tests.
inline bool operator==(const WzGePoint3d& a, const WzGePoint3d& b) noexcept
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
