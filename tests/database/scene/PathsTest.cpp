// The motion path and the named paths: the DXF groups taken by their count
// of each code, the class version that makes a proxy, every field through
// the DWG filers, and the curves the paths turn into, entity kind by kind.

#include "fileio/DwgLoadFixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbSpline.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/scene/WzDbCurvePath.h"
#include "database/scene/WzDbMotionPath.h"
#include "database/scene/WzDbPointPath.h"
#include "database/text/WzDbText.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "runtime/values/WzResBuf.h"
#include "tests/database/CommonDataFixture.h"

namespace paths_test
{
using common_data_test::KindDwgFiler;

// The curve as its exact kind, or null (the curves have no run-time type).
template <class T> const T* curveAs(const WzGeCurve3d* c, WzGeEntityKind kind)
{
    return c && c->type() == kind ? static_cast<const T*>(c) : nullptr;
}

template <class Impl> Impl& implOf(const WzDbObject* p) { return *static_cast<Impl*>(WzDbObjectImpl::getImpl(p)); }

class PathsTest : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        DwgLoadFixture::SetUp();
        m_pDb = newDrawing();
    }

    WzDbObjectId post(WzDbEntity* p)
    {
        p->applyDatabaseDefaults(m_pDb.get());
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        return pBlock->appendEntity(p);
    }
    WzDbObjectId postLine(const WzGePoint3d& a, const WzGePoint3d& b)
    {
        const WzSmartPtr<WzDbLine> p = WzDbLine::createObject();
        p->setStartPoint(a);
        p->setEndPoint(b);
        return post(p.get());
    }

    WzDbDatabasePtr m_pDb;
};

std::string motionText(const WzDbMotionPathImpl& r)
{
    std::string out;
    for (const WzDbObjectId& id : r.m_refs) out += id.isNull() ? "- " : "id ";
    return out + std::to_string(r.m_counts[0]) + " " + std::to_string(r.m_counts[1]) + (r.m_bFlag ? " on" : " off");
}

// Groups after the marker: 340 an id of the drawing, 90 a count, 290 a flag.
TEST_F(PathsTest, MotionPathDxfGroupsByTheirCount)
{
    const WzDbObjectId target = postLine(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0));
    struct Group
    {
        int code;
        int value;
    };
    struct Case
    {
        const char* what;
        bool marker;
        std::vector<Group> groups;
        WzResult result;
        const char* text;
    };
    const Case cases[] = {
        {"every field", true, {{90, 1}, {340, 0}, {340, 0}, {340, 0}, {90, 7}, {90, 8}, {290, 1}}, eOk, "id id id 7 8 on"},
        {"four 340s, three counts, two flags", true,
         {{90, 1}, {340, 0}, {340, 0}, {340, 0}, {340, 0}, {90, 3}, {90, 4}, {90, 5}, {290, 1}, {290, 0}}, eOk,
         "id id id 3 4 on"},
        {"one 340, one count", true, {{90, 1}, {340, 0}, {90, 12}}, eOk, "id - - 12 30 off"},
        {"no subclass marker", false, {{90, 1}, {90, 5}}, eOk, "- - - 30 30 off"},
        {"the version missing", true, {{340, 0}, {90, 1}}, eInvalidGroupCode, "- - - 30 30 off"},
        {"nothing after the marker", true, {}, eInvalidGroupCode, "- - - 30 30 off"},
        {"version 2", true, {{90, 2}, {90, 5}}, eMakeMeProxy, "- - - 30 30 off"},
        {"other groups passed over", true, {{90, 1}, {40, 3}, {90, 9}, {1, 0}}, eOk, "- - - 9 30 off"},
    };
    for (const Case& c : cases)
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        if (c.marker) f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbMotionPath")));
        for (const Group& g : c.groups)
        {
            if (g.code == 340)
            {
                WzResBufPtr p = WzResBuf::newBuffer(340);
                p->setObjectId(target);
                f.append(p);
            }
            else if (g.code == 290)
                f.append(WzResBuf::newBoolBuffer(290, g.value != 0));
            else if (g.code == 40)
                f.append(WzResBuf::newDoubleBuffer(40, g.value));
            else if (g.code == 1)
                f.append(WzResBuf::newStringBuffer(1, WzString(u"x")));
            else
                f.append(WzResBuf::newInt32Buffer(g.code, g.value));
        }
        f.rewind();
        const WzSmartPtr<WzDbMotionPath> p = WzDbMotionPath::createObject();
        EXPECT_EQ(p->readDxfFields(&f), c.result) << c.what;
        EXPECT_EQ(motionText(implOf<WzDbMotionPathImpl>(p.get())), c.text) << c.what;
        if (std::string(c.text).rfind("id", 0) == 0)
        {
            EXPECT_EQ(implOf<WzDbMotionPathImpl>(p.get()).m_refs[0], target);
        }
    }
}

// Of several 340 or 10 groups the last wins; another version makes a proxy.
TEST_F(PathsTest, NamedPathDxfLastGroupWins)
{
    const WzDbObjectId first = postLine(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0));
    const WzDbObjectId last = postLine(WzGePoint3d(0, 0, 0), WzGePoint3d(0, 1, 0));
    for (const std::int32_t version : {1, 2})
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbCurvePath")));
        f.append(WzResBuf::newInt32Buffer(90, version));
        for (const WzDbObjectId& id : {first, last})
        {
            WzResBufPtr p = WzResBuf::newBuffer(340);
            p->setObjectId(id);
            f.append(p);
        }
        f.rewind();
        const WzSmartPtr<WzDbCurvePath> p = WzDbCurvePath::createObject();
        EXPECT_EQ(p->readDxfFields(&f), version == 1 ? eOk : eMakeMeProxy);
        EXPECT_EQ(implOf<WzDbCurvePathImpl>(p.get()).m_entityId, version == 1 ? last : WzDbObjectId());

        WzDxfGroupFiler g;
        g.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbPointPath")));
        g.append(WzResBuf::newInt32Buffer(90, version));
        g.append(WzResBuf::newPointBuffer(10, 1, 2, 3));
        g.append(WzResBuf::newPointBuffer(10, -4, 0.5, 1e-9));
        g.rewind();
        const WzSmartPtr<WzDbPointPath> q = WzDbPointPath::createObject();
        EXPECT_EQ(q->readDxfFields(&g), version == 1 ? eOk : eMakeMeProxy);
        EXPECT_TRUE(implOf<WzDbPointPathImpl>(q.get()).m_point.isEqualTo(
            version == 1 ? WzGePoint3d(-4, 0.5, 1e-9) : WzGePoint3d(0, 0, 0), WzGeTolerance(0.0, 0.0)));
    }
}

// Every field through the file and copy filers and back through DXF; a DWG
// record of class version 2 makes a proxy.
TEST_F(PathsTest, FilersKeepEveryField)
{
    const WzDbObjectId a = postLine(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0));
    const WzDbObjectId b = postLine(WzGePoint3d(0, 0, 0), WzGePoint3d(2, 0, 0));
    const WzSmartPtr<WzDbMotionPath> pMotion = WzDbMotionPath::createObject();
    WzDbMotionPathImpl& m = implOf<WzDbMotionPathImpl>(pMotion.get());
    m.m_refs[0] = b;
    m.m_refs[2] = a;
    m.m_counts[0] = -1;
    m.m_counts[1] = 1 << 30;
    m.m_bFlag = true;
    const WzSmartPtr<WzDbCurvePath> pCurve = WzDbCurvePath::createObject();
    implOf<WzDbCurvePathImpl>(pCurve.get()).m_entityId = b;
    const WzSmartPtr<WzDbPointPath> pPoint = WzDbPointPath::createObject();
    implOf<WzDbPointPathImpl>(pPoint.get()).m_point = WzGePoint3d(1e-12, -3.25, 7e8);

    const auto same = [&](const WzDbObject* pBack, const char* how) {
        if (const auto* pM = dynamic_cast<const WzDbMotionPath*>(pBack))
        {
            const WzDbMotionPathImpl& r = implOf<WzDbMotionPathImpl>(pM);
            EXPECT_EQ(r.m_refs[0], b) << how;
            EXPECT_TRUE(r.m_refs[1].isNull()) << how;
            EXPECT_EQ(r.m_refs[2], a) << how;
            EXPECT_EQ(motionText(r), "id - id -1 1073741824 on") << how;
        }
        else if (const auto* pC = dynamic_cast<const WzDbCurvePath*>(pBack))
            EXPECT_EQ(implOf<WzDbCurvePathImpl>(pC).m_entityId, b) << how;
        else
            EXPECT_TRUE(implOf<WzDbPointPathImpl>(pBack).m_point.isEqualTo(WzGePoint3d(1e-12, -3.25, 7e8),
                                                                            WzGeTolerance(0.0, 0.0)))
                << how;
    };
    const std::vector<WzDbObject*> objects = {pMotion.get(), pCurve.get(), pPoint.get()};
    const std::vector<WzRxObjectPtr (*)()> makers = {&WzDbMotionPath::pseudoConstructor,
                                                      &WzDbCurvePath::pseudoConstructor,
                                                      &WzDbPointPath::pseudoConstructor};
    for (std::size_t i = 0; i < objects.size(); ++i)
    {
        for (const WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::CopyFiler})
        {
            WzUInt8Array bytes;
            KindDwgFiler w(kind, 33, m_pDb.get());
            w.openWrite(bytes);
            objects[i]->writeDwgFields(&w);
            w.closeWrite();
            KindDwgFiler r(kind, 33, m_pDb.get());
            r.openRead(bytes);
            const WzRxObjectPtr pBack = makers[i]();
            auto* pObject = static_cast<WzDbObject*>(pBack.get());
            EXPECT_EQ(pObject->readDwgFields(&r), eOk) << i;
            same(pObject, "DWG");
        }
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        objects[i]->writeDxfFields(&f);
        f.rewind();
        const WzRxObjectPtr pBack = makers[i]();
        auto* pObject = static_cast<WzDbObject*>(pBack.get());
        EXPECT_EQ(pObject->readDxfFields(&f), eOk) << i;
        same(pObject, "DXF");

        WzUInt8Array bytes;
        KindDwgFiler w(WzDbFiler::FileFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        objects[i]->WzDbObject::writeDwgFields(&w);
        w.writeInt32(2);
        w.closeWrite();
        KindDwgFiler r(WzDbFiler::FileFiler, 33, m_pDb.get());
        r.openRead(bytes);
        const WzRxObjectPtr pNewer = makers[i]();
        EXPECT_EQ(static_cast<WzDbObject*>(pNewer.get())->readDwgFields(&r), eMakeMeProxy) << i;
    }
}

// The curve each kind of entity turns into, and 4 for what no path follows.
TEST_F(PathsTest, PathGeometryByEntityKind)
{
    const WzGeVector3d tilted = WzGeVector3d(1, 2, 3).normal();
    struct Case
    {
        const char* what;
        WzDbObjectId id;
        WzResult result;
        // What the curve must be: checks it and answers whether it is right.
        std::function<bool(const WzGeCurve3d*)> check;
    };
    std::vector<Case> cases;
    const auto nearly = [](const WzGePoint3d& p, const WzGePoint3d& q) { return p.distanceTo(q) < 1e-9; };

    cases.push_back({"line", postLine(WzGePoint3d(1, 2, 3), WzGePoint3d(-1e-7, 0, 5)), eOk, [&](const WzGeCurve3d* c) {
                         const auto* s = curveAs<WzGeLineSeg3d>(c, kLineSeg3d);
                         return s && nearly(s->startPoint(), WzGePoint3d(1, 2, 3)) &&
                                nearly(s->endPoint(), WzGePoint3d(-1e-7, 0, 5));
                     }});
    {
        const WzSmartPtr<WzDbArc> p = WzDbArc::createObject();
        p->setCenter(WzGePoint3d(5, 5, 0));
        p->setNormal(tilted);
        p->setRadius(2.5);
        p->setStartAngle(0.25);
        p->setEndAngle(4.0);
        cases.push_back({"arc", post(p.get()), eOk, [](const WzGeCurve3d* c) {
                             const auto* a = curveAs<WzGeCircArc3d>(c, kCircArc3d);
                             return a && std::abs(a->radius() - 2.5) < 1e-12 && std::abs(a->startAng() - 0.25) < 1e-12 &&
                                    std::abs(a->endAng() - 4.0) < 1e-12;
                         }});
    }
    {
        const WzSmartPtr<WzDbCircle> p = WzDbCircle::createObject();
        p->setCenter(WzGePoint3d(-1, 0, 2));
        p->setRadius(1e-4);
        cases.push_back({"circle", post(p.get()), eOk, [](const WzGeCurve3d* c) {
                             const auto* a = curveAs<WzGeCircArc3d>(c, kCircArc3d);
                             return a && std::abs(a->radius() - 1e-4) < 1e-15 && a->isClosed();
                         }});
    }
    {
        const WzSmartPtr<WzDbEllipse> p = WzDbEllipse::createObject();
        p->set(WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(4, 0, 0), 0.5, 0.5, 3.0);
        cases.push_back({"ellipse", post(p.get()), eOk, [](const WzGeCurve3d* c) {
                             const auto* e = curveAs<WzGeEllipArc3d>(c, kEllipArc3d);
                             return e && std::abs(e->majorRadius() - 4) < 1e-12 && std::abs(e->minorRadius() - 2) < 1e-12;
                         }});
    }
    {
        // A closed square whose first side bulges: the path stays straight.
        const WzSmartPtr<WzDbPolyline> p = WzDbPolyline::createObject();
        const WzGePoint2d corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (std::uint32_t i = 0; i < 4; ++i) p->addVertexAt(i, corners[i], i == 0 ? 1.0 : 0.0);
        p->setClosed(true);
        p->setElevation(2.0);
        cases.push_back({"bulged closed polyline", post(p.get()), eOk, [&](const WzGeCurve3d* c) {
                             const auto* l = curveAs<WzGePolyline3d>(c, kPolyline3d);
                             return l && l->numFitPoints() == 5 && nearly(l->fitPointAt(1), WzGePoint3d(1, 0, 2)) &&
                                    nearly(l->fitPointAt(4), WzGePoint3d(0, 0, 2));
                         }});
    }
    {
        cases.push_back({"empty polyline", post(WzDbPolyline::createObject().get()), eNotApplicable, nullptr});
    }
    {
        // Spline-fitted: only the vertices the fitting made lie on the path.
        const WzSmartPtr<WzDb2dPolyline> p = WzDb2dPolyline::createObject();
        const WzDbObjectId id = post(p.get());
        for (const WzGePoint3d& q : {WzGePoint3d(0, 0, 0), WzGePoint3d(3, 1, 0), WzGePoint3d(6, 0, 0), WzGePoint3d(9, 4, 0)})
        {
            const WzSmartPtr<WzDb2dVertex> v = WzDb2dVertex::createObject();
            v->setPosition(q);
            p->appendVertex(v.get());
        }
        ASSERT_EQ(p->convertToPolyType(WzDb2dPolyline::k2dCubicSplinePoly), eOk);
        int fitted = 0;
        for (WzDbObjectIteratorPtr it = p->vertexIterator(); !it->done(); it->step())
            fitted += checkedCast<WzDb2dVertex>(it->entity().get())->vertexType() == 2;
        ASSERT_GT(fitted, 4);
        cases.push_back({"spline-fit 2D polyline", id, eOk, [fitted](const WzGeCurve3d* c) {
                             const auto* l = curveAs<WzGePolyline3d>(c, kPolyline3d);
                             return l && l->numFitPoints() == fitted;
                         }});
    }
    {
        const WzSmartPtr<WzDb3dPolyline> p = WzDb3dPolyline::createObject();
        const WzDbObjectId id = post(p.get());
        for (const WzGePoint3d& q : {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1), WzGePoint3d(2, 0, -1)})
        {
            const WzSmartPtr<WzDb3dPolylineVertex> v = WzDb3dPolylineVertex::createObject();
            v->setPosition(q);
            p->appendVertex(v.get());
        }
        p->makeClosed();
        cases.push_back({"closed 3D polyline", id, eOk, [&](const WzGeCurve3d* c) {
                             const auto* l = curveAs<WzGePolyline3d>(c, kPolyline3d);
                             return l && l->numFitPoints() == 4 && nearly(l->fitPointAt(3), WzGePoint3d(0, 0, 0));
                         }});
    }
    {
        const WzSmartPtr<WzDbSpline> p = WzDbSpline::createObject();
        WzArray<WzGePoint3d> control;
        for (const WzGePoint3d& q : {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 2, 0), WzGePoint3d(3, 2, 1), WzGePoint3d(4, 0, 0)})
            control.append(q);
        WzArray<double> knots;
        for (const double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) knots.append(k);
        p->setNurbsData(3, false, false, false, control, knots, WzArray<double>(), 0.0, 0.0);
        cases.push_back({"spline", post(p.get()), eOk, [](const WzGeCurve3d* c) {
                             const auto* n = curveAs<WzGeNurbCurve3d>(c, kNurbCurve3d);
                             return n && n->degree() == 3 && n->numControlPoints() == 4;
                         }});
    }
    {
        const WzSmartPtr<WzDbText> p = WzDbText::createObject();
        p->setTextString(WzString(u"path"));
        cases.push_back({"a text", post(p.get()), eNotApplicable, nullptr});
    }
    {
        const WzDbObjectId id = postLine(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1));
        ASSERT_EQ(id.openOrThrow(WzDb::kForWrite)->erase(), eOk);
        cases.push_back({"an erased line", id, eNotApplicable, nullptr});
    }
    cases.push_back({"no entity", WzDbObjectId(), eNotApplicable, nullptr});

    for (const Case& c : cases)
    {
        EXPECT_EQ(isSupportedPathCurve(c.id), c.result == eOk || std::string(c.what) == "empty polyline") << c.what;
        const WzSmartPtr<WzDbCurvePath> pPath = WzDbCurvePath::createObject();
        implOf<WzDbCurvePathImpl>(pPath.get()).m_entityId = c.id;
        WzGeCurve3d* pMade = nullptr;
        EXPECT_EQ(pPath->pathGeometry(pMade), c.result) << c.what;
        const std::unique_ptr<WzGeCurve3d> pOwned(pMade);
        if (c.check)
        {
            EXPECT_TRUE(pOwned && c.check(pOwned.get())) << c.what;
        }
        else
        {
            EXPECT_EQ(pMade, nullptr) << c.what;
        }
    }

    const WzSmartPtr<WzDbPointPath> pPoint = WzDbPointPath::createObject();
    implOf<WzDbPointPathImpl>(pPoint.get()).m_point = WzGePoint3d(-2, 1e-9, 4);
    WzGeCurve3d* pMade = nullptr;
    ASSERT_EQ(pPoint->pathGeometry(pMade), eOk);
    const std::unique_ptr<WzGeCurve3d> pOwned(pMade);
    const auto* pSeg = curveAs<WzGeLineSeg3d>(pMade, kLineSeg3d);
    ASSERT_NE(pSeg, nullptr);
    EXPECT_TRUE(pSeg->startPoint().isEqualTo(WzGePoint3d(-2, 1e-9, 4), WzGeTolerance(0.0, 0.0)));
    EXPECT_TRUE(pSeg->endPoint().isEqualTo(WzGePoint3d(-2, 1e-9, 4), WzGeTolerance(0.0, 0.0)));
}
} // namespace paths_test

namespace paths_test
{
// Degenerate entities answer without a crash and make a curve exactly when
// they answer 0; an empty spline makes none, as an empty polyline.
TEST_F(PathsTest, PathGeometryOfDegenerateEntities)
{
    struct Case
    {
        const char* what;
        WzDbObjectId id;
        bool made;
    };
    std::vector<Case> cases;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    cases.push_back({"zero-length line", postLine(WzGePoint3d(1, 1, 1), WzGePoint3d(1, 1, 1)), true});
    cases.push_back({"NaN line", postLine(WzGePoint3d(nan, 0, 0), WzGePoint3d(1, 1, 1)), true});
    {
        const WzSmartPtr<WzDbArc> p = WzDbArc::createObject();
        p->setRadius(0.0);
        cases.push_back({"zero-radius arc", post(p.get()), true});
    }
    {
        const WzSmartPtr<WzDbPolyline> p = WzDbPolyline::createObject();
        p->addVertexAt(0, WzGePoint2d(1, 1), 1e300);
        cases.push_back({"one-vertex polyline", post(p.get()), true});
    }
    {
        const WzSmartPtr<WzDbPolyline> p = WzDbPolyline::createObject();
        for (std::uint32_t i = 0; i < 3; ++i) p->addVertexAt(i, WzGePoint2d(2, 2), 1e300);
        p->setClosed(true);
        cases.push_back({"all-equal vertices", post(p.get()), true});
    }
    {
        const WzSmartPtr<WzDbSpline> p = WzDbSpline::createObject();
        p->setNurbsData(3, false, false, false, WzArray<WzGePoint3d>(), WzArray<double>(), WzArray<double>(), 0.0, 0.0);
        cases.push_back({"spline without control points", post(p.get()), false});
    }
    {
        const WzSmartPtr<WzDb3dPolyline> p = WzDb3dPolyline::createObject();
        const WzDbObjectId id = post(p.get());
        const WzSmartPtr<WzDb3dPolylineVertex> v = WzDb3dPolylineVertex::createObject();
        v->setPosition(WzGePoint3d(1, 2, 3));
        p->appendVertex(v.get());
        cases.push_back({"3D polyline of one vertex", id, true});
    }
    for (const Case& c : cases)
    {
        const WzSmartPtr<WzDbCurvePath> pPath = WzDbCurvePath::createObject();
        implOf<WzDbCurvePathImpl>(pPath.get()).m_entityId = c.id;
        WzGeCurve3d* pMade = nullptr;
        WzResult result = eOk;
        EXPECT_NO_THROW(result = pPath->pathGeometry(pMade)) << c.what;
        const std::unique_ptr<WzGeCurve3d> pOwned(pMade);
        EXPECT_EQ(result, c.made ? eOk : eNotApplicable) << c.what;
        EXPECT_EQ(pMade != nullptr, c.made) << c.what;
    }
}
} // namespace paths_test

namespace paths_test
{
// A point that is not finite reads as the origin, so that no NaN reaches the
// path's curve.
TEST_F(PathsTest, PointPathDxfNonFinitePointReadsAsOrigin)
{
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
    {
        WzDxfGroupFiler g;
        g.append(WzResBuf::newStringBuffer(100, WzString(u"AcDbPointPath")));
        g.append(WzResBuf::newInt32Buffer(90, 1));
        g.append(WzResBuf::newPointBuffer(10, 1, bad, 3));
        g.rewind();
        const WzSmartPtr<WzDbPointPath> q = WzDbPointPath::createObject();
        EXPECT_EQ(q->readDxfFields(&g), eOk);
        const WzGePoint3d& point = implOf<WzDbPointPathImpl>(q.get()).m_point;
        EXPECT_TRUE(std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z)) << bad;
    }
}
} // namespace paths_test
