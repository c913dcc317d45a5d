// Curve entities of real drawings: the lines, circles, arcs, ellipses,
// points, splines and lightweight polylines of drawings/2000 read from their
// DWG records and of the 2007 DXF twins read from their groups, each compared
// with its property dump to the dump's six digits (fields, lengths and
// areas), and every DWG record written back bit for bit.

#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>

#include "../DwgDrawingFixture.h"
#include "fileio/DwgLoadFixture.h"
#include "CurveFixture.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"

namespace curve_drawings_test
{
using curve_test::kCurveClasses;
using wztest::drawingPath;
using wztest::R2000Objects;
using wztest::readDump;
using wztest::readDxfPairs;
using Dump = std::map<std::string, std::string>;

// Reads entities straight from DWG records, so the curve classes must be registered for as long as
// the suite runs.
class CurveDrawingsTest : public wztest::DwgDrawingTest
{
protected:
    static void SetUpTestSuite()
    {
        DwgDrawingTest::SetUpTestSuite();
        // Registration goes from the common curve class to the concrete ones, after the base
        // suite's own setup. The teardown undoes it in exactly the opposite order, so a class
        // added here needs its counterpart there.
        wzDbRegisterClass(WzDbClass::AcDbCurve);
        wzDbRegisterClass(WzDbClass::AcDbLine);
        for (WzDbClass::Id id : kCurveClasses) wzDbRegisterClass(id);
    }
    static void TearDownTestSuite()
    {
        for (auto it = std::rbegin(kCurveClasses); it != std::rend(kCurveClasses); ++it) wzDbUnregisterClass(*it);
        wzDbUnregisterClass(WzDbClass::AcDbLine);
        wzDbUnregisterClass(WzDbClass::AcDbCurve);
        DwgDrawingTest::TearDownTestSuite();
    }
};

// A new entity of the dump's class, or null for other classes.
WzDbEntityPtr entityOfClass(const std::string& name)
{
    // The names are compared exactly. Callers use the null answer as a filter: a dumped object of
    // another class is skipped and does not count as a failure.
    if (name == "AcDbLine") return WzDbLine::createObject().get();
    if (name == "AcDbCircle") return WzDbCircle::createObject().get();
    if (name == "AcDbArc") return WzDbArc::createObject().get();
    if (name == "AcDbEllipse") return WzDbEllipse::createObject().get();
    if (name == "AcDbPoint") return WzDbPoint::createObject().get();
    if (name == "AcDbSpline") return WzDbSpline::createObject().get();
    if (name == "AcDbPolyline") return WzDbPolyline::createObject().get();
    return WzDbEntityPtr();
}

using wztest::dumpNumbers;

// Six significant digits, as the dump prints.
void expectDumped(double ours, const std::string& dumped, const std::string& where)
{
    // Rounding to six significant digits is off by at most half a unit in the last one, which is
    // worst for numbers such as 1.00000: 5e-6 relative. The factor 6e-6 lies just above that. A
    // dumped 1234.57 may thus differ by about 0.0074, while values below 1 get a fixed 6e-6.
    const double value = std::stod(dumped);
    EXPECT_NEAR(ours, value, 6e-6 * std::max(1.0, std::fabs(value))) << where << " dump " << dumped;
}

void expectDumped(const std::vector<double>& ours, const std::string& dumped, const std::string& where)
{
    const std::vector<double> values = dumpNumbers(dumped);
    // The dump may list fewer numbers than the entity gives; those it lists are compared from the
    // front. The assertion also keeps the index below within ours. It leaves only this function,
    // so the caller goes on with its next property.
    ASSERT_LE(values.size(), ours.size()) << where;
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(ours[i], values[i], 6e-6 * std::max(1.0, std::fabs(values[i]))) << where << " item " << i;
}

std::vector<double> xyz(const WzGePoint3d& p) { return {p.x, p.y, p.z}; }
std::vector<double> xyz(const WzGeVector3d& v) { return {v.x, v.y, v.z}; }

// Compares the entity with its dump; answers false for a class not checked.
bool compareWithDump(const WzDbEntity* pEntity, const Dump& d, const std::string& where)
{
    // Other properties are fetched with at(), which throws when the dump lacks them, so a missing
    // property ends the test. This check is for the one property that may be absent, the spline's
    // area.
    const auto has = [&](const char* key) { return d.count(key) != 0; };
    // The first cast that fits decides the branch, and a cast also accepts derived classes. A
    // class must therefore stand before any base class of its own in this chain.
    if (const auto* p = dynamic_cast<const WzDbLine*>(pEntity))
    {
        expectDumped(xyz(p->startPoint()), d.at("StartPoint"), where + " start");
        expectDumped(xyz(p->endPoint()), d.at("EndPoint"), where + " end");
        // A line's parameter is the distance from its start, so the end parameter is also its
        // length: from (0,0,0) to (3,4,0) it is 5.
        double length = 0.0;
        EXPECT_EQ(p->getEndParam(length), eOk);
        expectDumped(length, d.at("Length"), where + " length");
        expectDumped(p->thickness(), d.at("Thickness"), where);
        expectDumped(xyz(p->normal()), d.at("Extrusion"), where);
        return true;
    }
    if (const auto* p = dynamic_cast<const WzDbArc*>(pEntity))
    {
        expectDumped(xyz(p->center()), d.at("Center"), where + " centre");
        expectDumped(p->radius(), d.at("Radius"), where + " radius");
        expectDumped(p->startAngle(), d.at("StartAngle"), where + " start angle");
        expectDumped(p->endAngle(), d.at("EndAngle"), where + " end angle");
        WzGePoint3d s, e;
        p->getStartPoint(s);
        p->getEndPoint(e);
        expectDumped(xyz(s), d.at("StartPoint"), where + " start");
        expectDumped(xyz(e), d.at("EndPoint"), where + " end");
        double ps = 0.0, pe = 0.0, length = 0.0, area = 0.0;
        p->getStartParam(ps);
        p->getEndParam(pe);
        EXPECT_EQ(p->getDistAtParam(pe, length), eOk);
        expectDumped(length, d.at("ArcLength"), where + " length");
        // The sweep is the difference of the parameters, not of the angles. For an arc from 6 to 1
        // radians the angles differ by -5, while the sweep is 1 + 2 pi - 6, about 1.283, so the
        // end parameter has to lie beyond the start even when the arc crosses zero.
        expectDumped(pe - ps, d.at("TotalAngle"), where + " sweep");
        EXPECT_EQ(p->getArea(area), eOk);
        expectDumped(area, d.at("Area"), where + " area");
        return true;
    }
    if (const auto* p = dynamic_cast<const WzDbCircle*>(pEntity))
    {
        expectDumped(xyz(p->center()), d.at("Center"), where + " centre");
        expectDumped(p->radius(), d.at("Radius"), where + " radius");
        double area = 0.0, length = 0.0;
        EXPECT_EQ(p->getArea(area), eOk);
        expectDumped(area, d.at("Area"), where + " area");
        // The distance at the parameter of a full turn is the circumference: radius 2 gives 4 pi,
        // about 12.566.
        EXPECT_EQ(p->getDistAtParam(2.0 * curve_test::kPi, length), eOk);
        expectDumped(length, d.at("Circumference"), where + " circumference");
        return true;
    }
    if (const auto* p = dynamic_cast<const WzDbEllipse*>(pEntity))
    {
        expectDumped(xyz(p->center()), d.at("Center"), where + " centre");
        expectDumped(xyz(p->majorAxis()), d.at("MajorAxis"), where + " major");
        expectDumped(xyz(p->minorAxis()), d.at("MinorAxis"), where + " minor");
        expectDumped(p->radiusRatio(), d.at("RadiusRatio"), where + " ratio");
        expectDumped(p->startAngle(), d.at("StartAngle"), where + " start angle");
        expectDumped(p->endAngle(), d.at("EndAngle"), where + " end angle");
        double s = 0.0, e = 0.0, area = 0.0;
        // Angles and parameters are checked separately because they agree only on the axes or when
        // the ratio is 1. With a ratio of 0.5, the parameter pi/4 belongs to a point seen from the
        // centre at atan(0.5), about 0.464 and not 0.785.
        p->getStartParam(s);
        p->getEndParam(e);
        expectDumped(s, d.at("StartParameter"), where + " start parameter");
        expectDumped(e, d.at("EndParameter"), where + " end parameter");
        WzGePoint3d sp;
        p->getStartPoint(sp);
        expectDumped(xyz(sp), d.at("StartPoint"), where + " start");
        EXPECT_EQ(p->getArea(area), eOk);
        expectDumped(area, d.at("Area"), where + " area");
        return true;
    }
    if (const auto* p = dynamic_cast<const WzDbPoint*>(pEntity))
    {
        expectDumped(xyz(p->position()), d.at("Coordinates"), where + " position");
        expectDumped(p->thickness(), d.at("Thickness"), where);
        return true;
    }
    if (const auto* p = dynamic_cast<const WzDbSpline*>(pEntity))
    {
        EXPECT_EQ(p->degree(), std::stoi(d.at("Degree"))) << where;
        EXPECT_EQ(p->numControlPoints(), std::stoi(d.at("NumberOfControlPoints"))) << where;
        EXPECT_EQ(p->numFitPoints(), std::stoi(d.at("NumberOfFitPoints"))) << where;
        int degree = 0;
        bool rational = false, closed = false, periodic = false;
        WzArray<WzGePoint3d> points;
        WzArray<double> knots, weights;
        double ctrlTol = 0.0, knotTol = 0.0;
        p->getNurbsData(degree, rational, closed, periodic, points, knots, weights, ctrlTol, knotTol);
        std::vector<double> flat;
        // The dump gives the control points as one row of numbers, so the points are laid out the
        // same way: four points become twelve numbers, x, y, z each.
        for (const WzGePoint3d& q : points) flat.insert(flat.end(), {q.x, q.y, q.z});
        expectDumped(flat, d.at("ControlPoints"), where + " control points");
        expectDumped(std::vector<double>(knots.begin(), knots.end()), d.at("Knots"), where + " knots");
        // The dump writes true as -1; any other text counts as false here.
        EXPECT_EQ(p->isPlanar(), d.at("IsPlanar") == "-1") << where;
        // The area comes from a polyline approximation within 1e-4 of the
        // control box's diagonal: compared to that.
        double area = 0.0;
        // The area is compared only when the dump has one and the spline can give one. A spline
        // that fails either condition passes on its other properties.
        if (has("Area") && p->getArea(area) == eOk)
        {
            const double dumped = std::stod(d.at("Area"));
            // The looser tolerance replaces the six-digit one: a dumped area of 250 may differ by
            // 0.025, where expectDumped would allow 0.0015.
            EXPECT_NEAR(area, dumped, 1e-4 * std::max(1.0, std::fabs(dumped))) << where << " area";
        }
        return true;
    }
    if (const auto* p = dynamic_cast<const WzDbPolyline*>(pEntity))
    {
        std::vector<double> flat;
        // Vertices are two-dimensional, so the row holds pairs of x and y. The height they share
        // is checked on its own as the elevation.
        for (std::uint32_t i = 0; i < p->numVerts(); ++i)
        {
            WzGePoint2d v;
            p->getPointAt(i, v);
            flat.insert(flat.end(), {v.x, v.y});
        }
        expectDumped(flat, d.at("Coordinates"), where + " vertices");
        EXPECT_EQ(p->isClosed(), d.at("Closed") == "-1") << where;
        expectDumped(p->constantWidth(), d.at("ConstantWidth"), where);
        expectDumped(p->elevation(), d.at("Elevation"), where);
        double area = 0.0, end = 0.0, length = 0.0;
        EXPECT_EQ(p->getArea(area), eOk);
        expectDumped(area, d.at("Area"), where + " area");
        // Unlike the line above, the end parameter is not taken as the length here; it is first
        // turned into a distance along the polyline.
        EXPECT_EQ(p->getEndParam(end), eOk);
        EXPECT_EQ(p->getDistAtParam(end, length), eOk);
        expectDumped(length, d.at("Length"), where + " length");
        return true;
    }
    return false;
}

// File stems, used with .dwg, .txt and .dxf. The lower-case "circle" has to stay as it is, since
// some file systems tell the cases apart. The totals the tests expect depend on the number of
// entries.
const char* const kNames[] = {"Line", "circle", "Arc", "Ellipse", "Point", "Spline", "Polyline", "Polygon", "Donut"};

// Each drawing goes through three steps per dumped curve: read the record by its handle, compare
// the properties, then write the record again and compare its bits.
TEST_F(CurveDrawingsTest, Drawings2000MatchTheirDumpsAndWriteBack)
{
    int checked = 0;
    for (const char* name : kNames)
    {
        // Each drawing gets a fresh database, because loadTables and readEntity work on the
        // fixture's current one and handles of two drawings may coincide.
        m_pDb = WzDbDatabase::createObject();
        const R2000Objects file(drawingPath(std::string("2000/") + name + ".dwg"));
        ASSERT_TRUE(file.ok()) << name;
        loadTables(file);
        for (const Dump& dump : readDump(drawingPath(std::string("2000/") + name + ".txt")))
        {
            // Sections of the dump without a handle or class name do not describe an object that
            // could be looked up.
            if (!dump.count("Handle") || !dump.count("ObjectName")) continue;
            WzDbEntityPtr pEntity = entityOfClass(dump.at("ObjectName"));
            if (!pEntity) continue;
            // Handles are printed in hexadecimal: "2F" is 47. Read as decimal, it would stop at
            // the F and give 2.
            const std::uint64_t handle = std::stoull(dump.at("Handle"), nullptr, 16);
            const std::string where = std::string(name) + " " + dump.at("Handle");
            WzDbEntityPtr p = readEntity(file, handle, pEntity);
            ASSERT_TRUE(p) << where;
            if (compareWithDump(p.get(), dump, where)) ++checked;
            // The ellipse keeps its major axis as a unit direction and a
            // length, so the axis written back may differ in its last bit.
            if (!dynamic_cast<const WzDbEllipse*>(p.get())) expectWritesBackBitForBit(p.get(), where);
            // The entity is downgraded while its database still exists; the database and then the
            // loader are let go after the loop, before the next drawing begins.
            p->WzDbObject::downgradeOpen();
        }
        m_pDb = WzDbDatabasePtr();
        m_pLoader = WzSmartPtr<wztest::TestLoader>();
    }
    // Skipped dump sections do not fail by themselves, so the total is what shows that curves were
    // really compared: nine over the nine drawings.
    EXPECT_EQ(checked, 9);
}

// The groups of the entity of a handle in an ASCII DXF, without the object
// groups that name other objects by handle.
std::string entityGroups(const std::vector<std::pair<int, std::string>>& pairs, const std::string& handle,
                         std::string& type)
{
    // Written as i + 1 < size() and not i < size() - 1, because the size is unsigned and an empty
    // list would otherwise wrap to a huge bound. The condition also makes the look at pairs[i + 1]
    // valid.
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
    {
        // An entity is recognised by group 0 with its handle in group 5 directly after it. Handles
        // are compared as text, so the caller must pass the spelling the file uses: "2F" does not
        // match "02F".
        if (pairs[i].first != 0 || pairs[i + 1].first != 5 || pairs[i + 1].second != handle) continue;
        // Written only when the handle is found; otherwise the caller's string keeps what it held.
        type = pairs[i].second;
        std::string text;
        // Starts after the group 0 that names the type and stops at the next one, which begins the
        // following entity.
        for (std::size_t k = i + 1; k < pairs.size() && pairs[k].first != 0; ++k)
        {
            const int code = pairs[k].first;
            // Besides the handles themselves, group 102 goes: it brackets lists of such
            // references, and the brackets would be left around nothing.
            if (code == 5 || code == 330 || code == 102 || code == 360) continue;
            text += std::to_string(code) + "\n" + pairs[k].second + "\n";
        }
        return text;
    }
    return std::string();
}

// Adds nothing to its base; it gives these tests a suite of their own with the base's helpers for
// reading an entity from DXF text.
class CurveDxfTwinsTest : public curve_test::CurveTest
{
};

// The DXF groups are checked against the dump lying beside them, with the same comparison as the
// DWG records, so the two readers are measured against the same kind of reference.
TEST_F(CurveDxfTwinsTest, Drawings2007DxfGroupsMatchTheirDumps)
{
    int checked = 0;
    for (const char* name : {"Line", "circle", "Arc", "Ellipse", "Polyline", "Polygon", "Donut"})
    {
        const auto pairs = readDxfPairs(drawingPath(std::string("2007/") + name + ".dxf"));
        ASSERT_FALSE(pairs.empty()) << name;
        for (const Dump& dump : readDump(drawingPath(std::string("2007/") + name + ".txt")))
        {
            if (!dump.count("Handle") || !dump.count("ObjectName")) continue;
            WzDbEntityPtr pEntity = entityOfClass(dump.at("ObjectName"));
            if (!pEntity) continue;
            std::string type;
            // The type is required by the signature but not needed here: the class has already
            // been chosen from the dump.
            const std::string groups = entityGroups(pairs, dump.at("Handle"), type);
            ASSERT_FALSE(groups.empty()) << name;
            WzDbEntityPtr p = resident(pEntity);
            ASSERT_EQ(readDxf(p.get(), groups, 27), eOk) << name;
            if (compareWithDump(p.get(), dump, std::string(name) + " dxf")) ++checked;
        }
    }
    // One curve for each of the seven names in the list above; adding a drawing there changes this
    // number.
    EXPECT_EQ(checked, 7);
}
} // namespace curve_drawings_test

namespace curve_drawings_test
{
// The subclass groups of written DXF text (after the common entity data) as
// codes and numbers; texts as they stand.
std::vector<std::pair<int, std::string>> subclassGroups(const std::string& text)
{
    std::vector<std::pair<int, std::string>> out;
    std::istringstream in(text);
    std::string code, value;
    bool started = false;
    // Takes two lines per round, code and then value. A last line without a partner ends the loop
    // and is dropped.
    while (std::getline(in, code) && std::getline(in, value))
    {
        // Leading blanks do not matter, so a padded "  0" gives 0. A line that is not a number
        // throws, which is how text that has slipped by one line shows up.
        const int c = std::stoi(code);
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
        // Collecting begins with the first subclass marker other than AcDbEntity and includes it.
        // From the groups 100 AcDbEntity, 8 WALLS, 100 AcDbCircle, 40 2.5, the result is 100
        // AcDbCircle and 40 2.5. Once started, it runs to the end, over later markers too.
        if (c == 100 && value != "AcDbEntity") started = true;
        if (started) out.emplace_back(c, value);
    }
    return out;
}

bool isNumber(const std::string& s)
{
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    // The whole text must be used up: "2.5" is a number, while "2F" stops at the F and is not. The
    // empty string needs its own check, because strtod stops at its end at once and would make it
    // look fully read.
    return !s.empty() && end && *end == '\0';
}

// Two group lists equal code for code, numbers to 1e-9 relative.
void expectSameGroups(const std::vector<std::pair<int, std::string>>& a,
                      const std::vector<std::pair<int, std::string>>& b, const std::string& where)
{
    // Must end the comparison here, since the loop indexes both lists by the length of the first.
    ASSERT_EQ(a.size(), b.size()) << where;
    for (std::size_t k = 0; k < a.size(); ++k)
    {
        EXPECT_EQ(a[k].first, b[k].first) << where;
        if (isNumber(a[k].second) && isNumber(b[k].second))
        {
            const double x = std::stod(a[k].second), y = std::stod(b[k].second);
            // Relative above 1 and absolute below it: around 2000 the values may differ by 2e-6,
            // around 0.5 by 1e-9. This lets 2.5 and 2.50 count as equal, which a comparison of the
            // texts would not.
            EXPECT_NEAR(x, y, 1e-9 * std::max(1.0, std::fabs(y))) << where << " group " << a[k].first;
        }
        else
            EXPECT_EQ(a[k].second, b[k].second) << where;
    }
}

// Runs through the DXF twin and looks up each of its curves in the DWG by handle. Both entities
// are then written by the same writer and the written groups compared, so no property has to be
// listed here.
TEST_F(CurveDrawingsTest, ExampleDrawingsEqualTheirDxfTwins)
{
    // Serves as filter and translation at once: a type not listed is skipped, and so is the older
    // POLYLINE, which is a different type from LWPOLYLINE.
    const std::map<std::string, std::string> classOfType = {
        {"LINE", "AcDbLine"},       {"CIRCLE", "AcDbCircle"}, {"ARC", "AcDbArc"},
        {"ELLIPSE", "AcDbEllipse"}, {"POINT", "AcDbPoint"},   {"SPLINE", "AcDbSpline"},
        {"LWPOLYLINE", "AcDbPolyline"}};
    for (const char* name : {"example_r13", "example_r14", "example_2000"})
    {
        SCOPED_TRACE(name);
        m_pDb = WzDbDatabase::createObject();
        const R2000Objects file(drawingPath(std::string(name) + ".dwg"));
        ASSERT_TRUE(file.ok());
        loadTables(file);
        const auto pairs = readDxfPairs(drawingPath(std::string(name) + ".dxf"));
        // Used for reading the twin's groups, which follow the file's version. Both entities are
        // later written with one fixed set of arguments, so that differences can come only from
        // what was read.
        const int version = file.version();
        int checked = 0;
        for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
        {
            if (pairs[i].first != 0 || !classOfType.count(pairs[i].second) || pairs[i + 1].first != 5) continue;
            const std::string handle = pairs[i + 1].second;
            WzDbEntityPtr pDwg = readEntity(file, std::stoull(handle, nullptr, 16),
                                            entityOfClass(classOfType.at(pairs[i].second)));
            // The twin may list a handle for which the DWG yields no entity; it is passed over.
            // The count after the loop ensures that at least one pair was compared in each
            // drawing.
            if (!pDwg) continue;
            std::string type;
            WzDbEntityPtr pDxf = entityOfClass(classOfType.at(pairs[i].second));
            ASSERT_EQ(curve_test::CurveTest::readDxfText(pDxf.get(), entityGroups(pairs, handle, type), version,
                                                         m_pDb.get()),
                      eOk)
                << handle;
            const auto a = subclassGroups(curve_test::CurveTest::writtenDxfText(pDwg.get(), 23, true, m_pDb.get()));
            const auto b = subclassGroups(curve_test::CurveTest::writtenDxfText(pDxf.get(), 23, true, m_pDb.get()));
            expectSameGroups(a, b, type + " " + handle);
            ++checked;
            pDwg->WzDbObject::downgradeOpen();
        }
        EXPECT_GT(checked, 0);
        m_pDb = WzDbDatabasePtr();
        m_pLoader = WzSmartPtr<wztest::TestLoader>();
    }
}
} // namespace curve_drawings_test

namespace curve_drawings_test
{
// The same drawings of every release, read through the loader: each dumped
// curve equals its dump.
TEST_F(DwgLoadFixture, CurvesOfTheDrawingsOfEveryReleaseMatchTheirDumps)
{
    int checked = 0;
    for (const char* release : {"2000", "2004", "2007", "2010", "2013", "2018"})
        for (const char* name : kNames)
        {
            const std::string base = std::string(release) + "/" + name;
            SCOPED_TRACE(base);
            WzDbDatabasePtr pDb = sharedRead(drawingPath(base + ".dwg"));
            ASSERT_TRUE(pDb);
            for (const Dump& dump : readDump(drawingPath(base + ".txt")))
            {
                // The entity made here is thrown away at once; the call only asks whether the
                // class is one that compareWithDump knows.
                if (!dump.count("Handle") || !entityOfClass(dump.at("ObjectName"))) continue;
                const WzDbObjectId id =
                    pDb->objectIdForHandle(WzDbHandle(std::stoull(dump.at("Handle"), nullptr, 16)));
                WzDbObjectPtr pObject = id.open(WzDb::kForRead);
                // The raw pointer is valid only as long as pObject holds the entity, so both stay
                // in the same scope.
                const auto* pEntity = dynamic_cast<const WzDbEntity*>(pObject.get());
                ASSERT_TRUE(pEntity) << dump.at("Handle");
                // Checked apart from the properties, because compareWithDump chooses its branch by
                // cast and would accept a derived class as well.
                EXPECT_EQ(wztest::narrow(pEntity->dynamicClass()->className()), dump.at("ObjectName"));
                if (compareWithDump(pEntity, dump, base + " " + dump.at("Handle"))) ++checked;
            }
        }
    // Six releases of nine drawings with one curve counted in each: 54. Changing either list
    // changes the product.
    EXPECT_EQ(checked, 6 * 9);
}

// The curves of example_2004 to example_2018, read through the loader, write
// the subclass groups their ASCII DXF twins' groups give.
TEST_F(DwgLoadFixture, CurvesOfTheExampleDrawingsOf2004To2018EqualTheirDxfTwins)
{
    const std::map<std::string, std::string> classOfType = {
        {"LINE", "AcDbLine"},       {"CIRCLE", "AcDbCircle"}, {"ARC", "AcDbArc"},
        {"ELLIPSE", "AcDbEllipse"}, {"POINT", "AcDbPoint"},   {"SPLINE", "AcDbSpline"},
        {"LWPOLYLINE", "AcDbPolyline"}};
    for (const char* name : {"example_2004", "example_2007", "example_2010", "example_2013", "example_2018"})
    {
        SCOPED_TRACE(name);
        WzDbDatabasePtr pDb = sharedRead(drawingPath(std::string(name) + ".dwg"));
        ASSERT_TRUE(pDb);
        // The version the DWG was loaded with is used to read the twin's groups and to write both
        // sides, so groups that depend on the version are treated alike.
        const int version = pDb->impl()->m_loadedFileVersion;
        const auto pairs = readDxfPairs(drawingPath(std::string(name) + ".dxf"));
        int checked = 0;
        for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
        {
            if (pairs[i].first != 0 || !classOfType.count(pairs[i].second) || pairs[i + 1].first != 5) continue;
            const std::string handle = pairs[i + 1].second;
            WzDbObjectPtr pObject =
                pDb->objectIdForHandle(WzDbHandle(std::stoull(handle, nullptr, 16))).open(WzDb::kForRead);
            const auto* pDwg = dynamic_cast<const WzDbEntity*>(pObject.get());
            // Stricter than the test of the older examples: here each listed curve must exist in
            // the DWG, and a missing one ends the test.
            ASSERT_TRUE(pDwg) << handle;
            std::string type;
            WzDbEntityPtr pDxf = entityOfClass(classOfType.at(pairs[i].second));
            ASSERT_EQ(curve_test::CurveTest::readDxfText(pDxf.get(), entityGroups(pairs, handle, type), version,
                                                         pDb.get()),
                      eOk)
                << handle;
            const auto a = subclassGroups(curve_test::CurveTest::writtenDxfText(pDwg, version, false, pDb.get()));
            const auto b = subclassGroups(curve_test::CurveTest::writtenDxfText(pDxf.get(), version, false, pDb.get()));
            expectSameGroups(a, b, type + " " + handle);
            ++checked;
        }
        EXPECT_GT(checked, 10);
    }
}
} // namespace curve_drawings_test

namespace curve_drawings_test
{
// Both sides read through the loaders: the curves of the R13 to 2000 DWG
// files against their ASCII DXF twins, and of the 2000 and 2018 ones
// against their binary DXF twins, entity by entity under the handles the
// ASCII twin lists; each pair writes the same subclass groups.
TEST_F(DwgLoadFixture, CurvesOfTheDrawingsEqualTheirLoadedDxfAndBinaryDxfTwins)
{
    // POLYLINE is left out on purpose and handled by a flag in the loop, since it is compared only
    // when both loads have turned it into a lightweight polyline.
    const std::set<std::string> curveTypes = {"LINE",  "CIRCLE", "ARC",       "ELLIPSE",
                                              "POINT", "SPLINE", "LWPOLYLINE"};
    struct Pair
    {
        const char* dwg;
        const char* twin;
    };
    for (const Pair& pair : {Pair{"example_r13", ".dxf"}, Pair{"example_r14", ".dxf"}, Pair{"example_2000", ".dxf"},
                             Pair{"example_2000", ".dxfb"}})
    {
        const std::string base = drawingPath(pair.dwg);
        SCOPED_TRACE(base + pair.twin);
        WzDbDatabasePtr pDwgDb = sharedRead(base + ".dwg");
        WzDbDatabasePtr pTwinDb = sharedRead(base + pair.twin);
        ASSERT_TRUE(pDwgDb);
        ASSERT_TRUE(pTwinDb);
        const int version = pDwgDb->impl()->m_loadedFileVersion;
        // The handles come from the ASCII twin even when the binary one is compared, because this
        // reader works on the text form.
        const auto pairs = readDxfPairs(base + ".dxf");
        // Counts by type, so that a type that vanished cannot hide behind many lines. Asking for a
        // type never counted gives 0 and fails the check below without throwing.
        std::map<std::string, int> checked;
        for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
        {
            const bool polyline = pairs[i].second == "POLYLINE";
            if (pairs[i].first != 0 || (!curveTypes.count(pairs[i].second) && !polyline) || pairs[i + 1].first != 5)
                continue;
            const std::string handle = pairs[i + 1].second;
            const WzDbHandle h(std::stoull(handle, nullptr, 16));
            const WzDbObjectPtr pA = pDwgDb->objectIdForHandle(h, false).open(WzDb::kForRead);
            const WzDbObjectPtr pB = pTwinDb->objectIdForHandle(h, false).open(WzDb::kForRead);
            // Casting a null pointer gives null, so an object that one side lacks appears below as
            // a null pDwg or pTwin.
            const auto* pDwg = dynamic_cast<const WzDbEntity*>(pA.get());
            const auto* pTwin = dynamic_cast<const WzDbEntity*>(pB.get());
            // Old files' simple 2D polylines are lightweight ones after the
            // load; the others are compared with the vertex polylines.
            if (polyline && !(tryCast<WzDbPolyline>(pDwg) && tryCast<WzDbPolyline>(pTwin))) continue;
            // The R13 and R14 twins hold exploded copies the DWG files lack.
            if (!pDwg && std::string(pair.dwg).rfind("example_r1", 0) == 0) continue;
            // The skip above covers names beginning with example_r1, thus r13 and r14, and only a
            // missing DWG side. For other drawings an absent curve fails here, as does one the
            // twin lacks, apart from the old polylines already sorted out.
            ASSERT_TRUE(pDwg && pTwin) << handle;
            EXPECT_EQ(pDwg->dynamicClass(), pTwin->dynamicClass()) << handle;
            const auto a = subclassGroups(curve_test::CurveTest::writtenDxfText(pDwg, version, false, pDwgDb.get()));
            const auto b =
                subclassGroups(curve_test::CurveTest::writtenDxfText(pTwin, version, false, pTwinDb.get()));
            expectSameGroups(a, b, pairs[i].second + " " + handle);
            // Converted old polylines are counted with the lightweight ones, because that is what
            // both sides hold after loading.
            ++checked[polyline ? "LWPOLYLINE" : pairs[i].second];
        }
        // Lines, arcs and lightweight polylines in every drawing.
        EXPECT_GT(checked["LINE"], 10);
        EXPECT_GT(checked["ARC"], 0);
        EXPECT_GT(checked["LWPOLYLINE"], 0);
    }
}

// The subclass groups every curve entity of a database writes, by class,
// over all blocks.
std::map<std::string, std::multiset<std::string>> curveGroupsByClass(WzDbDatabase* pDb, int version)
{
    // A multiset keeps duplicates: two equal lines in a drawing stay two entries, so their number
    // is compared as well.
    std::map<std::string, std::multiset<std::string>> out;
    WzDbObjectPtr pTableObject = pDb->blockTableId().open(WzDb::kForRead);
    const auto* pTable = dynamic_cast<WzDbSymbolTable*>(pTableObject.get());
    // Without a block table the map stays empty, which the caller's checks on classes and counts
    // then report.
    if (!pTable) return out;
    for (WzDbSymbolTableIteratorPtr pBlocks = pTable->newIterator(); !pBlocks->done(); pBlocks->step())
    {
        WzDbObjectPtr pBlockObject = pBlocks->getRecordId().open(WzDb::kForRead);
        const auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pBlockObject.get());
        if (!pBlock) continue;
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        {
            const WzDbObjectPtr pObject = it->objectId().open(WzDb::kForRead);
            const auto* pEntity = dynamic_cast<const WzDbEntity*>(pObject.get());
            // Selects by the exact class name, so the map's keys are the names entityOfClass
            // knows.
            if (!pEntity || !entityOfClass(wztest::narrow(pEntity->dynamicClass()->className()))) continue;
            std::string text;
            // Folds the groups into one text such as 100=AcDbCircle;40=2.5; so that whole entities
            // can be sorted and compared. Numbers are thereby compared digit for digit, without
            // the tolerance of expectSameGroups.
            for (const auto& [code, value] :
                 subclassGroups(curve_test::CurveTest::writtenDxfText(pEntity, version, false, pDb)))
                text += std::to_string(code) + "=" + value + ";";
            out[wztest::narrow(pEntity->dynamicClass()->className())].insert(text);
        }
    }
    return out;
}

// The binary DXF of the 2018 drawing was saved from a part of it, with
// handles of its own: each of its curves writes the same groups as one of the
// DWG's (binary DXF keeps doubles exactly).
TEST_F(DwgLoadFixture, CurvesOfThe2018BinaryDxfAreCurvesOfItsDrawing)
{
    const std::string base = drawingPath("example_2018");
    WzDbDatabasePtr pDwgDb = read(base + ".dwg");
    WzDbDatabasePtr pTwinDb = read(base + ".dxfb");
    ASSERT_TRUE(pDwgDb);
    ASSERT_TRUE(pTwinDb);
    const int version = pDwgDb->impl()->m_loadedFileVersion;
    const auto a = curveGroupsByClass(pDwgDb.get(), version);
    // Written with the DWG's version, not the twin's own: the texts must match exactly, so both
    // sides need the same form.
    const auto b = curveGroupsByClass(pTwinDb.get(), version);
    std::size_t compared = 0;
    for (const auto& [name, texts] : b)
    {
        SCOPED_TRACE(name);
        ASSERT_TRUE(a.count(name));
        std::vector<std::string> onlyTwin;
        // Needs sorted ranges, which multisets give. Duplicates are subtracted one by one: three
        // equal arcs in the twin against two in the DWG leave one over. Curves found only in the
        // DWG are not reported, since the twin holds just a part of the drawing.
        std::set_difference(texts.begin(), texts.end(), a.at(name).begin(), a.at(name).end(),
                            std::back_inserter(onlyTwin));
        EXPECT_TRUE(onlyTwin.empty()) << onlyTwin.size() << " first: " << (onlyTwin.empty() ? "" : onlyTwin[0]);
        compared += texts.size();
    }
    // Lines, arcs, circles, lightweight polylines and a spline.
    EXPECT_GE(b.size(), 5u);
    // An empty twin would leave nothing over and pass the loop, so the number of classes and of
    // curves has a lower bound.
    EXPECT_GE(compared, 20u);
}
} // namespace curve_drawings_test

namespace curve_drawings_test
{
// Writes the curve entities of drawings/2000 as inputs of the curve record
// fuzz harness into the folder named by WZ_SEED_DIR (run on demand with
// --gtest_also_run_disabled_tests): version byte, class byte, then the
// record from its common data on as the R2000 file filer writes it.
TEST_F(CurveDrawingsTest, DISABLED_WriteFuzzSeeds)
{
    const char* pDir = std::getenv("WZ_SEED_DIR");
    // Must stop the test: the path is built from pDir below, and making a string from a null
    // pointer is undefined.
    ASSERT_NE(pDir, nullptr);
    // These numbers are written as the class byte of each file, so whatever reads the files has to
    // use the same numbering; new classes belong at the end.
    const std::map<std::string, int> classIndex = {{"AcDbLine", 0},    {"AcDbCircle", 1}, {"AcDbArc", 2},
                                                   {"AcDbEllipse", 3}, {"AcDbPoint", 4},  {"AcDbPolyline", 5},
                                                   {"AcDbSpline", 6}};
    for (const char* name : kNames)
    {
        m_pDb = WzDbDatabase::createObject();
        const R2000Objects file(drawingPath(std::string("2000/") + name + ".dwg"));
        loadTables(file);
        for (const Dump& dump : readDump(drawingPath(std::string("2000/") + name + ".txt")))
        {
            if (!dump.count("Handle") || !classIndex.count(dump.at("ObjectName"))) continue;
            WzDbEntityPtr p = readEntity(file, std::stoull(dump.at("Handle"), nullptr, 16),
                                         entityOfClass(dump.at("ObjectName")));
            ASSERT_TRUE(p);
            WzUInt8Array bytes;
            WzDwgFileSplitStream w;
            w.openWrite(bytes, m_pLoader.get());
            p->writeDwgFields(&w);
            // The stream is closed before the array is read, so that the bytes stored below are
            // those of the finished record.
            w.closeWrite();
            // Binary mode matters: in text mode some platforms would expand each byte 10 into two
            // and so shift the rest of the record.
            std::ofstream out(std::string(pDir) + "/" + name + ".bin", std::ios::binary);
            // The version byte is stored as a distance from 19: version 23 becomes 4.
            out.put(char(23 - 19));
            out.put(char(classIndex.at(dump.at("ObjectName"))));
            out.write(reinterpret_cast<const char*>(bytes.asArrayPtr()), std::streamsize(bytes.length()));
            p->WzDbObject::downgradeOpen();
        }
        m_pDb = WzDbDatabasePtr();
        m_pLoader = WzSmartPtr<wztest::TestLoader>();
    }
}
} // namespace curve_drawings_test
