// Entities of real drawings drawn through the vectorizer: each per-entity
// drawing of releases 2000 and 2018 is read with the DWG loader, its model
// space is drawn into a logging sink, and what arrives is compared with the
// property dump beside the drawing; extents by drawing agree with the
// entity's own geometric extents.

#include "DrawingsFixture.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "database/entities/WzDbEntity.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "graphics/vectorizer/WzGiExtCalc.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/streams/WzFileStreams.h"

namespace vect_drawings_test
{
using Dump = std::map<std::string, std::string>;

// ";   Key (RO) = value" lines of a property dump.
Dump readPropertyDump(const std::string& path)
{
    // A file that cannot be opened gives an empty map, which the test catches by asking for
    // ObjectName.
    Dump d;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        // With position 0, rfind looks at the start of the line only.
        if (line.rfind(";   ", 0) != 0) continue;
        const std::size_t eq = line.find(" = ");
        if (eq == std::string::npos) continue;
        // For ";   Radius (RO) = 2.5" the separator is at 15, so the key is first "Radius (RO)"
        // and then "Radius", and the value starts at 18.
        std::string key = line.substr(4, eq - 4);
        const std::size_t ro = key.find(" (RO)");
        if (ro != std::string::npos) key.erase(ro);
        std::string value = line.substr(eq + 3);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
        // When a key comes twice, the later line wins.
        d[key] = value;
    }
    return d;
}

// The numbers of "(a b c ...)" as far as the dump lists them.
std::vector<double> dumpNumbers(const std::string& text)
{
    // Text without a parenthesis is read from its start, because npos + 1 wraps to 0. A word that
    // is not a number makes stod throw.
    std::vector<double> out;
    std::istringstream in(text.substr(text.find('(') + 1));
    std::string word;
    while (in >> word && word != "..." && word != ")")
    {
        // The last number may touch the parenthesis: "(1 2 3)" ends with the word "3)", which
        // becomes "3".
        if (word.back() == ')') word.pop_back();
        if (!word.empty()) out.push_back(std::stod(word));
    }
    return out;
}

// Records the numbers of every primitive, in call order.
class NumbersSink : public vect_test::LoggingSink
{
public:
    // One recorded primitive: its kind and its numbers in a fixed order, which expectDrawn has to
    // follow when it lays out the dumped values.
    struct Call
    {
        std::string op;
        std::vector<double> numbers;
    };
    // The overrides below fill this list and not the text log of the base class. Primitives
    // without an override here go to the text log only, so an entity drawn with one of them leaves
    // this list empty.
    std::vector<Call> got;

    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, const WzGeVector3d*,
                      std::int64_t) override
    {
        Call c{"polyline", {}};
        for (std::uint32_t i = 0; i < n; ++i) c.numbers.insert(c.numbers.end(), {p[i].x, p[i].y, p[i].z});
        got.push_back(c);
    }
    void circleProc(const WzGePoint3d& c, double r, const WzGeVector3d&, const WzGeVector3d*) override
    {
        got.push_back({"circle", {c.x, c.y, c.z, r}});
    }
    void circArcProc(const WzGePoint3d& c, double r, const WzGeVector3d& n, const WzGeVector3d& s, double sweep,
                     std::int32_t, const WzGeVector3d*) override
    {
        // The start vector becomes an angle in the xy plane, from -pi to pi. The z of the normal
        // comes last, beyond the six values taken from the dump, so it is not compared.
        got.push_back({"arc", {c.x, c.y, c.z, r, std::atan2(s.y, s.x), sweep, n.z}});
    }
    void ellipArcProc(const WzGeEllipArc3d& a, const WzGePoint3d*, std::uint32_t, const WzGeVector3d*) override
    {
        // The axis is scaled by its radius and the radii are given as a ratio, to match MajorAxis
        // and RadiusRatio of the dump.
        const WzGeVector3d major = a.majorAxis() * a.majorRadius();
        got.push_back({"ellipse",
                       {a.center().x, a.center().y, a.center().z, major.x, major.y, major.z,
                        a.minorRadius() / a.majorRadius()}});
    }
    void plineProc(const WzGiPolyline& pl, const WzGeMatrix3d*, std::uint32_t, std::uint32_t) override
    {
        Call c{"pline", {}};
        for (std::uint32_t i = 0; i < pl.numVerts(); ++i)
        {
            // Vertices are recorded as the polyline stores them, two numbers each; the matrix, the
            // vertex range and the bulges are left out.
            WzGePoint2d q;
            pl.getPointAt(i, q);
            c.numbers.insert(c.numbers.end(), {q.x, q.y});
        }
        got.push_back(c);
    }
    void nurbsProc(const WzGeNurbCurve3d& curve) override
    {
        Call c{"nurbs", {}};
        for (int i = 0; i < curve.numControlPoints(); ++i)
        {
            // Only control points are recorded, so knots, weights and degree are not compared.
            const WzGePoint3d q = curve.controlPointAt(i);
            c.numbers.insert(c.numbers.end(), {q.x, q.y, q.z});
        }
        got.push_back(c);
    }
};

using VectorizerDrawingsTest = DrawingsTestBase;

// Compares as many numbers as the dump gives, since it may cut a long list short; further numbers
// of ours pass unchecked. The tolerance is 6e-6 up to a size of 1 and grows with the value beyond
// that, so 250 allows 0.0015.
void expectNumbers(const std::vector<double>& ours, const std::vector<double>& dumped, const std::string& where)
{
    ASSERT_LE(dumped.size(), ours.size()) << where;
    for (std::size_t i = 0; i < dumped.size(); ++i)
        EXPECT_NEAR(ours[i], dumped[i], 6e-6 * std::max(1.0, std::fabs(dumped[i]))) << where << " item " << i;
}

// What the sink must have got for the dumped entity; false for classes not drawn yet.
bool expectDrawn(const Dump& d, const std::vector<NumbersSink::Call>& got, const std::string& where)
{
    // The dump writes class names in quotes, and the comparisons below keep them.
    const std::string& cls = d.at("ObjectName");
    // Expects exactly one call of the given kind. On a mismatch it records the failure and returns
    // null, so the numbers are skipped, yet the branch still returns true and the entity counts as
    // checked.
    auto only = [&](const char* op) -> const NumbersSink::Call* {
        EXPECT_EQ(got.size(), 1u) << where;
        if (got.size() != 1) return nullptr;
        EXPECT_EQ(got[0].op, op) << where;
        return got[0].op == op ? &got[0] : nullptr;
    };
    auto xyz = [&](const char* key) { return dumpNumbers(d.at(key)); };
    if (cls == "\"AcDbLine\"")
    {
        if (const auto* c = only("polyline"))
        {
            // Start and end are joined into six numbers, the layout polylineProc records for two
            // points.
            std::vector<double> expected = xyz("StartPoint");
            const std::vector<double> end = xyz("EndPoint");
            expected.insert(expected.end(), end.begin(), end.end());
            expectNumbers(c->numbers, expected, where);
        }
        return true;
    }
    if (cls == "\"AcDbCircle\"")
    {
        if (const auto* c = only("circle"))
        {
            std::vector<double> expected = xyz("Center");
            expected.push_back(std::stod(d.at("Radius")));
            expectNumbers(c->numbers, expected, where);
        }
        return true;
    }
    if (cls == "\"AcDbArc\"")
    {
        if (const auto* c = only("arc"))
        {
            std::vector<double> expected = xyz("Center");
            expected.push_back(std::stod(d.at("Radius")));
            double start = std::stod(d.at("StartAngle"));
            // Brings the angle into the range of atan2: 4.712 becomes -1.571.
            if (start > 3.14159265358979) start -= 2 * 3.14159265358979323846;
            expected.push_back(start);
            expected.push_back(std::stod(d.at("TotalAngle")));
            expectNumbers(c->numbers, expected, where);
        }
        return true;
    }
    if (cls == "\"AcDbEllipse\"")
    {
        if (const auto* c = only("ellipse"))
        {
            std::vector<double> expected = xyz("Center");
            const std::vector<double> major = xyz("MajorAxis");
            expected.insert(expected.end(), major.begin(), major.end());
            expected.push_back(std::stod(d.at("RadiusRatio")));
            expectNumbers(c->numbers, expected, where);
        }
        return true;
    }
    if (cls == "\"AcDbPolyline\"")
    {
        if (const auto* c = only("pline")) expectNumbers(c->numbers, xyz("Coordinates"), where);
        return true;
    }
    if (cls == "\"AcDbSpline\"")
    {
        if (const auto* c = only("nurbs")) expectNumbers(c->numbers, xyz("ControlPoints"), where);
        return true;
    }
    if (cls == "\"AcDb3dPolyline\"")
    {
        // Its vertices in order, whether as one polyline or segment by
        // segment (a point shared by two segments counts once).
        if (got.empty()) return false;
        std::vector<double> all;
        for (const auto& c : got)
            for (std::size_t i = 0; i + 2 < c.numbers.size(); i += 3)
            {
                // Segments A-B and B-C arrive as A B B C; the second B equals the last point kept
                // and is dropped, which leaves A B C. Only neighbours are compared, and exactly,
                // so a closing point equal to the first one stays.
                const std::size_t n = all.size();
                if (n >= 3 && all[n - 3] == c.numbers[i] && all[n - 2] == c.numbers[i + 1] &&
                    all[n - 1] == c.numbers[i + 2])
                    continue;
                all.insert(all.end(), c.numbers.begin() + long(i), c.numbers.begin() + long(i + 3));
            }
        expectNumbers(all, xyz("Coordinates"), where);
        return true;
    }
    // A class without a branch is not counted, and the total at the end of the test then falls
    // short.
    return false;
}

TEST_F(VectorizerDrawingsTest, PerEntityDrawingsReachTheSinkAsDumpedAndMeasureTheirExtents)
{
    int checked = 0, measured = 0;
    for (const char* release : {"2000", "2018"})
        for (const char* name : {"Line", "circle", "Arc", "Ellipse", "Polyline", "PolyLine3D", "Spline"})
        {
            const std::string base = std::string(WZ_TESTDATA) + "/drawings/" + release + "/" + name;
            SCOPED_TRACE(base);
            const Dump dump = readPropertyDump(base + ".txt");
            // A failed ASSERT here ends the whole test, so the drawings after this one are not
            // tried.
            ASSERT_TRUE(dump.count("ObjectName"));
            // Declared before the context, so it is destroyed after it; the context holds only a
            // raw pointer to the database.
            WzDbDatabasePtr pDb = read(base + ".dwg");
            ASSERT_TRUE(pDb);
            WzStaticRxObject<DrawingsDatabaseContext> context;
            context.pDb = pDb.get();
            // Declared before the vectorizer that draws into it, so it outlives that vectorizer.
            NumbersSink sink;
            WzGiBaseVectorizer vect;
            vect.setContext(&context);
            vect.output().setDestination(sink);
            vect.beginViewVectorization();
            WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().open(WzDb::kForRead);
            auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pSpace.get());
            ASSERT_NE(pBlock, nullptr);
            int entities = 0;
            for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
            {
                // Held in a smart pointer for the whole round, because pEntity below is only a raw
                // pointer into it.
                WzDbObjectPtr pObject = it->entity();
                auto* pEntity = dynamic_cast<WzDbEntity*>(pObject.get());
                if (!pEntity) continue;
                ++entities;
                // Emptied before each entity, as expectDrawn takes the whole list for the work of
                // one entity.
                sink.got.clear();
                vect.draw(pEntity);
                if (expectDrawn(dump, sink.got, base)) ++checked;

                // Extents by drawing against the entity's own.
                WzGeExtents3d own;
                // An entity that reports no extents has still been checked against the dump; only
                // the measuring is skipped.
                if (pEntity->getGeomExtents(own) != eOk) continue;
                // A new calculator for each entity, because boxes add up over the draws of one
                // calculator.
                WzGiExtCalc calc;
                calc.setContext(&context);
                calc.draw(pEntity);
                WzGeExtents3d drawn;
                ASSERT_TRUE(calc.getExtents(drawn));
                // The diagonal sets the tolerance: at a length of 20 a spline may be off by 0.02
                // and the other entities by 2e-8. For those others the tolerance never drops below
                // 1e-9.
                const double size = (own.maxPoint() - own.minPoint()).length();
                // Splines are measured on samples.
                const double tol = std::string(name) == "Spline" ? 1e-3 * size : 1e-9 * std::max(1.0, size);
                EXPECT_NEAR(drawn.minPoint().x, own.minPoint().x, tol);
                EXPECT_NEAR(drawn.minPoint().y, own.minPoint().y, tol);
                EXPECT_NEAR(drawn.minPoint().z, own.minPoint().z, tol);
                EXPECT_NEAR(drawn.maxPoint().x, own.maxPoint().x, tol);
                EXPECT_NEAR(drawn.maxPoint().y, own.maxPoint().y, tol);
                EXPECT_NEAR(drawn.maxPoint().z, own.maxPoint().z, tol);
                ++measured;
            }
            vect.endViewVectorization();
            // A dump describes a single entity, so each drawing must hold exactly one in its model
            // space.
            EXPECT_EQ(entities, 1);
        }
    // Every drawing, the 3D polylines included.
    EXPECT_EQ(checked, 14);
    // Two releases with seven drawings each make 14; up to two of them may lack extents of their
    // own.
    EXPECT_GE(measured, 12);
}
} // namespace vect_drawings_test
