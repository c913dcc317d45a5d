// W3D geometry as entities: shells as polyface meshes (faces over four
// points or with holes triangulated in their own plane), polygons and
// polylines as 3D polylines (small polygons also as 2D solids), lines,
// circles and arcs, ellipses (full ones also as a solid hatch), NURBS curves
// as splines, and text. Each entity goes through appendW3dEntity.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbSpline.h"
#include "database/hatch/WzDbHatch.h"
#include "database/meshes/WzDbPolyFaceMesh.h"
#include "database/meshes/WzDbSolid.h"
#include "database/text/WzDbText.h"
#include "dwfimport/DwfImporter.h"
#include "dwfimport/toolkit/W3dKitEvent.h"
#include "dwfimport/w3d/W3dStreamImport.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/tess/WzGeTess.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzCodePage.h"

namespace HV_DWF_IMPORT {
namespace {

using DwfKit::W3dKitEvent;
using DwfKit::W3dOpcode;

constexpr double kW3dPi = 3.14159265358979323846;
// A polyface mesh's vertex numbers are 16-bit: this many points a mesh.
constexpr std::size_t kW3dMeshPoints = 32767;
// Points a shell face may have before it is refused (a sane face is far smaller).
constexpr std::int64_t kW3dMaxFacePoints = 1 << 20;
// Points (outline and holes) a face to triangulate may have: the
// tessellator's time grows faster than their square.
constexpr std::size_t kW3dMaxTessellatedPoints = 4096;

WzGePoint3d w3dPoint(const W3dKitEvent& e, std::size_t i)
{
    // Coordinates lie flat, three to a point: point 2 is values 6 to 8. The caller has to check
    // that the point is there.
    return WzGePoint3d(e.points[3 * i], e.points[3 * i + 1], e.points[3 * i + 2]);
}

// Channel of a colour from 0 to 1, as the stream's colours are taken.
std::uint8_t w3dChannel(float value)
{
    const float v = value * 255.0f;
    // Values outside 0 to 1 are held at the ends, and fractions are cut: 0.5 gives 127.5 and so
    // 127.
    return static_cast<std::uint8_t>(v <= 0.0f ? 0.0f : v >= 255.0f ? 255.0f : v);
}

// The normal of a point sequence: the cross products fanned from the first
// point, those against the sum so far gathered apart.
WzGeVector3d polygonNormal(const std::vector<WzGePoint3d>& p)
{
    // The split matters when the sum is zero: the two parts then cancel out, and b alone still
    // gives a direction.
    WzGeVector3d a, b;
    for (std::size_t i = 1; i + 1 < p.size(); ++i)
    {
        // The later point comes first, so an outline running counterclockwise in x and y gives a
        // normal along -z: for (0,0), (1,0), (1,1) the z part is 1*0 - 1*1 = -1.
        const WzGeVector3d cross = (p[i + 1] - p[0]).crossProduct(p[i] - p[0]);
        if (a.dotProduct(cross) < 0)
            b += cross;
        else
            a += cross;
    }
    WzGeVector3d sum = a + b;
    if (sum.length() > 0) return sum / sum.length();
    if (b.length() > 0) return b / b.length();
    // Fewer than three points, or points in one line, give the zero vector; w3dTriangulate then
    // works in world x and y.
    return WzGeVector3d();
}

// One face of a shell, by indices into the shell's points. Its holes were entries of their own in
// the face list and belong to the face they follow.
struct W3dFace
{
    std::vector<std::int32_t> outer;
    std::vector<std::vector<std::int32_t>> holes;
    bool hasColor = false;
    WzCmColor color;
};

// The face's triangles (indices into the shell's points) from the
// tessellator, in the face's own plane; none when it has no area.
void w3dTriangulate(const std::vector<WzGePoint3d>& shell, const W3dFace& face,
                    std::vector<std::array<std::int32_t, 3>>& triangles)
{
    std::vector<WzGePoint3d> outer;
    for (std::int32_t i : face.outer) outer.push_back(shell[std::size_t(i)]);
    const WzGeVector3d n = polygonNormal(outer);
    const WzGeMatrix3d toPlane = n.length() > 1e-10 ? WzGeMatrix3d::worldToPlane(n) : WzGeMatrix3d();
    // The face's own points, outer contour first, in 2D.
    std::vector<std::int32_t> shellIndex;
    std::vector<double> flat;
    // Gives each use of a point its own number within the face, so the tessellator sees a short
    // list from 0 on, and shellIndex leads back. For the outline 7, 9, 4 the local numbers are 0,
    // 1, 2 and shellIndex[1] is 9.
    auto add = [&](std::int32_t i) {
        WzGePoint3d p = shell[std::size_t(i)];
        p.transformBy(toPlane);
        flat.push_back(p.x);
        flat.push_back(p.y);
        shellIndex.push_back(i);
        return std::int32_t(shellIndex.size() - 1);
    };
    std::vector<std::vector<std::int32_t>> loops;
    loops.emplace_back();
    for (std::int32_t i : face.outer) loops.back().push_back(i);
    for (const auto& hole : face.holes) loops.push_back(hole);
    std::vector<std::vector<std::int32_t>> local;
    for (const auto& loop : loops)
    {
        local.emplace_back();
        for (std::int32_t i : loop) local.back().push_back(add(i));
    }
    // Taken once the loops are in: from here on flat no longer grows, so the pointer given to the
    // contours stays valid.
    const auto count = std::int32_t(shellIndex.size());
    WzSmartPtr<WzGeTess::Contour> first, last;
    // The contours form one chain with the outline at its head and the holes behind it in list
    // order; tessellate is called once, on the head.
    for (const auto& loop : local)
    {
        WzSmartPtr<WzGeTess::Contour> c = WzGeTess::Contour::create(flat.data(), count, true);
        for (std::size_t i = 0; i < loop.size(); ++i) c->addVertex(loop[i], std::int32_t(i));
        if (!first)
            first = c;
        else
            last->insertAfter(c.get());
        last = c;
    }
    last = nullptr;
    WzSmartPtr<WzGeTess::Contour> result;
    first->tessellate(result, 0, -1.0);
    for (WzSmartPtr<WzGeTess::Contour> c = result; c; c = c->nextContour())
    {
        if (!c->head) continue;
        std::vector<std::int32_t> ring;
        const WzGeTess::Vertex* v = c->head;
        // The walk ends when it comes back to the head; the null and size tests end it on a ring
        // that does not close as well.
        do
        {
            if (v->index >= 0 && v->index < count) ring.push_back(shellIndex[std::size_t(v->index)]);
            v = v->next;
        } while (v && v != c->head && ring.size() <= std::size_t(count));
        // A fan from the first point: a ring of 3 gives one triangle, a ring of 5 gives three, and
        // fewer than 3 points give none.
        for (std::size_t i = 1; i + 1 < ring.size(); ++i) triangles.push_back({ring[0], ring[i], ring[i + 1]});
    }
}

// The shell's faces from its face list; faces of no use are counted.
bool w3dShellFaces(const W3dKitEvent& e, std::size_t pointCount, std::vector<W3dFace>& faces, std::size_t& skipped)
{
    // The integers are the point count, the face count, the list length and then the list, where
    // an entry is a count followed by that many point indices. A negative count marks a hole of
    // the face before it. Holes count as faces too, in the face count and in the numbering of the
    // bytes and colours.
    const std::int64_t faceCount = e.integerAt(1);
    const std::int64_t length = e.integerAt(2);
    // The length must be exactly what is left after the three leading integers, with min keeping
    // the subtraction from wrapping. When there are bytes, there must be at least one for each
    // face. A false result refuses the whole shell.
    if (faceCount < 0 || length < 0 || std::uint64_t(length) != e.integers.size() - std::min<std::size_t>(3, e.integers.size()) ||
        (!e.bytes.empty() && std::uint64_t(faceCount) > e.bytes.size()))
        return false;
    const std::int64_t* list = e.integers.data() + 3;
    auto inside = [&](std::int64_t from, std::int64_t n) {
        for (std::int64_t j = 0; j < n; ++j)
            if (list[from + j] < 0 || std::uint64_t(list[from + j]) >= pointCount) return false;
        return true;
    };
    std::int64_t o = 0;
    std::int64_t f = 0;
    while (f < faceCount && o < length)
    {
        const std::int64_t n = list[o];
        if (n <= 0 || n > kW3dMaxFacePoints || o + 1 + n > length)
        {
            // A hole without its face, an empty face or one past the list.
            ++skipped;
            ++f;
            // A stray hole is stepped over with its indices, 4 places for a count of -3; otherwise
            // the walk moves on by one place.
            o += (n < 0 && -n <= length) ? 1 - n : 1;
            continue;
        }
        W3dFace face;
        // A bad index does not stop the reading here: the face and its holes are walked to their
        // end so that the next entry is found, and the face is dropped below.
        const bool good = inside(o + 1, n);
        for (std::int64_t j = 0; j < n; ++j) face.outer.push_back(std::int32_t(list[o + 1 + j]));
        // Kept before f moves on over the holes, since the colour is taken from the outline's
        // entry.
        const std::int64_t colourFace = f;
        o += n + 1;
        bool holesGood = true;
        // The list 4 0 1 2 3 -3 4 5 6 with a face count of 2 gives one face with one hole: f ends
        // at 2 and o at 9.
        while (o < length && list[o] < 0 && f + 1 < faceCount)
        {
            const std::int64_t h = -list[o];
            if (h > kW3dMaxFacePoints || o + 1 + h > length) return false;
            ++f;
            holesGood = holesGood && inside(o + 1, h);
            face.holes.emplace_back();
            for (std::int64_t j = 0; j < h; ++j) face.holes.back().push_back(std::int32_t(list[o + 1 + j]));
            o += h + 1;
        }
        ++f;
        if (!good || !holesGood)
        {
            ++skipped;
            continue;
        }
        // Bit 0x01 of the entry's byte says that it has a colour, and the colours stand three
        // values to an entry: entry 2 takes values 6 to 8. Too few values leave the face without a
        // colour of its own.
        if (!e.bytes.empty() && (e.bytes[std::size_t(colourFace)] & 0x01) &&
            e.values.size() >= std::size_t(3 * colourFace + 3))
        {
            face.hasColor = true;
            face.color.setRGB(w3dChannel(e.values[std::size_t(3 * colourFace)]),
                              w3dChannel(e.values[std::size_t(3 * colourFace + 1)]),
                              w3dChannel(e.values[std::size_t(3 * colourFace + 2)]));
        }
        faces.push_back(std::move(face));
    }
    return true;
}

// One mesh of records over the shell's points: vertex numbers are given
// from `first` on (a shell over the 16-bit limit is cut into several).
class W3dMeshCut
{
public:
    // Holds the points by reference, so they must outlive it. Calls to record() gather faces, and
    // the owner has to call finish() after the last one.
    W3dMeshCut(DwfImporter& importer, const std::vector<WzGePoint3d>& points) : m_importer(importer), m_points(points) {}

    // Adds a record of the vertices (1 to 4), starting a new mesh when this
    // one's vertex numbers would not fit.
    void record(const std::int32_t* indices, std::size_t n, const W3dFace& face)
    {
        // Counts the vertices this mesh has not numbered yet. With 32765 points in it and 3 new
        // ones the sum is 32768, so the mesh is finished first.
        std::size_t fresh = 0;
        for (std::size_t j = 0; j < n; ++j) fresh += m_number.count(indices[j]) ? 0 : 1;
        if (m_number.size() + fresh > kW3dMeshPoints) finish();
        // Numbers start at 1, so a 0 left in the last places means no vertex there: a triangle is
        // stored as three numbers and a 0.
        std::array<std::int16_t, 4> vertex{0, 0, 0, 0};
        for (std::size_t j = 0; j < n; ++j)
        {
            auto found = m_number.find(indices[j]);
            if (found == m_number.end())
            {
                found = m_number.emplace(indices[j], std::int16_t(m_order.size() + 1)).first;
                m_order.push_back(indices[j]);
            }
            vertex[j] = found->second;
        }
        m_faces.push_back({vertex, face.hasColor, face.color});
    }
    // Makes the gathered faces into one mesh; a single quad asks for 1 + 4 + 1 = 6 records. When
    // they are refused the faces are dropped, and with no faces nothing is made.
    void finish()
    {
        // The mesh, its vertices and its face records count.
        if (!m_faces.empty() && m_importer.takeRecords(1 + m_order.size() + m_faces.size()))
        {
            WzSmartPtr<WzDbPolyFaceMesh> pMesh = WzDbPolyFaceMesh::createObject();
            // In the drawing before its vertices and records, which then
            // take its properties.
            w3dAppendToSegment(m_importer, pMesh.get());
            for (std::int32_t i : m_order)
            {
                WzSmartPtr<WzDbPolyFaceMeshVertex> pVertex = WzDbPolyFaceMeshVertex::createObject();
                pVertex->setPosition(m_points[std::size_t(i)]);
                pMesh->appendVertex(pVertex.get());
            }
            std::vector<std::pair<WzSmartPtr<WzDbFaceRecord>, WzCmColor>> coloured;
            for (const Record& r : m_faces)
            {
                WzSmartPtr<WzDbFaceRecord> pFace = WzDbFaceRecord::createObject();
                for (std::uint16_t j = 0; j < 4; ++j) pFace->setVertexAt(j, r.vertex[j]);
                pMesh->appendFaceRecord(pFace.get());
                if (r.hasColor) coloured.emplace_back(pFace, r.color);
            }
            w3dFinishEntity(m_importer, pMesh.get(), kW3dFaces);
            // A face's own colour stands over the segment's, which the mesh
            // gave all its records.
            for (auto& [pFace, color] : coloured) pFace->setColor(color, true);
        }
        // Cleared in either case, so the next mesh numbers its vertices from 1 again; points used
        // on both sides of a cut become vertices in both meshes.
        m_number.clear();
        m_order.clear();
        m_faces.clear();
    }

private:
    struct Record
    {
        std::array<std::int16_t, 4> vertex;
        bool hasColor;
        WzCmColor color;
    };
    DwfImporter& m_importer;
    const std::vector<WzGePoint3d>& m_points;
    // Leads from shell index to vertex number, while m_order leads from the number less 1 back to
    // the shell index. The two must grow together, as finish() appends the vertices in the order
    // of m_order.
    std::map<std::int32_t, std::int16_t> m_number;
    std::vector<std::int32_t> m_order;
    std::vector<Record> m_faces;
};

bool w3dShell(DwfImporter& importer, const W3dKitEvent& e)
{
    const std::int64_t pointCount = e.integerAt(0, -1);
    if (pointCount < 0 || std::uint64_t(pointCount) != e.pointCount() || e.points.size() % 3 != 0) return false;
    std::vector<WzGePoint3d> points;
    for (std::size_t i = 0; i < e.pointCount(); ++i) points.push_back(w3dPoint(e, i));
    std::vector<W3dFace> faces;
    std::size_t skipped = 0;
    if (!w3dShellFaces(e, points.size(), faces, skipped)) return false;
    W3dMeshCut mesh(importer, points);
    for (const W3dFace& face : faces)
    {
        if (face.outer.size() <= 4 && face.holes.empty())
        {
            mesh.record(face.outer.data(), face.outer.size(), face);
            continue;
        }
        std::size_t facePoints = face.outer.size();
        for (const auto& hole : face.holes) facePoints += hole.size();
        // An outline of 4000 points with a hole of 200 is over 4096 and is left out, while the
        // rest of the shell goes on.
        if (facePoints > kW3dMaxTessellatedPoints)
        {
            ++skipped;
            continue;
        }
        std::vector<std::array<std::int32_t, 3>> triangles;
        w3dTriangulate(points, face, triangles);
        for (const auto& t : triangles) mesh.record(t.data(), 3, face);
    }
    // Without this call the faces gathered since the last cut would be lost.
    mesh.finish();
    if (skipped)
        importer.warn(WzString().format(u"%llu faces of a W3D shell are skipped: their counts or points are not in it, "
                                        u"or they have too many points",
                                        static_cast<unsigned long long>(skipped)));
    return true;
}

void w3dAppendLine(DwfImporter& importer, const WzGePoint3d& a, const WzGePoint3d& b)
{
    if (!importer.takeRecord()) return;
    WzSmartPtr<WzDbLine> pLine = WzDbLine::createObject();
    pLine->setStartPoint(a);
    pLine->setEndPoint(b);
    appendW3dEntity(importer, pLine.get(), kW3dLines);
}

bool w3dPolypoint(DwfImporter& importer, const W3dKitEvent& e)
{
    // False refuses an event whose count and points disagree; a refused record below returns true,
    // as the event itself is sound.
    if (e.integerAt(0, -1) < 0 || std::uint64_t(e.integerAt(0, -1)) != e.pointCount() || e.points.size() % 3 != 0)
        return false;
    if (!importer.takeRecord()) return true;
    WzSmartPtr<WzDb3dPolyline> pPolyline = WzDb3dPolyline::createObject();
    for (std::size_t i = 0; i < e.pointCount(); ++i)
    {
        WzSmartPtr<WzDb3dPolylineVertex> pVertex = WzDb3dPolylineVertex::createObject();
        pVertex->setPosition(w3dPoint(e, i));
        pPolyline->appendVertex(pVertex.get());
    }
    appendW3dEntity(importer, pPolyline.get(), kW3dLines);
    // The solid is a second entity and asks for its own record; it has room for 4 points, so a
    // polygon of 5 or more stays an outline.
    if (e.opcode == W3dOpcode::kPolygon && e.pointCount() < 5 && importer.takeRecord())
    {
        WzSmartPtr<WzDbSolid> pSolid = WzDbSolid::createObject();
        for (std::size_t i = 0; i < e.pointCount(); ++i) pSolid->setPointAt(std::uint16_t(i), w3dPoint(e, i));
        appendW3dEntity(importer, pSolid.get(), kW3dFaces);
    }
    return true;
}

bool w3dCircle(DwfImporter& importer, const W3dKitEvent& e)
{
    if (e.points.size() != 9) return false;
    if (e.opcode == W3dOpcode::kCircularChord || e.opcode == W3dOpcode::kCircularWedge) return true;
    const WzGePoint3d start = w3dPoint(e, 0), middle = w3dPoint(e, 1), end = w3dPoint(e, 2);
    WzGeCircArc3d arc;
    WzGeArcStatus status = kStatusOk;
    arc.set(start, middle, end, status);
    // Points that define no circle, such as three in a line, become a straight line from start to
    // end. This comes before takeRecord because w3dAppendLine asks for its own record.
    if (status != kStatusOk)
    {
        w3dAppendLine(importer, start, end);
        return true;
    }
    if (!importer.takeRecord()) return true;
    if (e.opcode == W3dOpcode::kCircle)
    {
        WzSmartPtr<WzDbCircle> pCircle = WzDbCircle::createObject();
        pCircle->setCenter(arc.center());
        pCircle->setNormal(arc.normal());
        pCircle->setRadius(arc.radius());
        appendW3dEntity(importer, pCircle.get(), kW3dLines);
        return true;
    }
    WzSmartPtr<WzDbArc> pArc = WzDbArc::createObject();
    pArc->setCenter(arc.center());
    pArc->setNormal(arc.normal());
    pArc->setRadius(arc.radius());
    // Arc angles are measured in the plane of the normal, so the arc's reference direction is
    // turned into that plane first. If it comes out along y, the start angle is pi/2, and a sweep
    // of pi ends the arc at 3*pi/2.
    WzGeVector3d ref = arc.refVec();
    ref.transformBy(WzGeMatrix3d::worldToPlane(arc.normal()));
    pArc->setStartAngle(std::atan2(ref.y, ref.x));
    pArc->setEndAngle(pArc->startAngle() + arc.endAng());
    appendW3dEntity(importer, pArc.get(), kW3dLines);
    return true;
}

bool w3dEllipse(DwfImporter& importer, const W3dKitEvent& e)
{
    if (e.points.size() != 9) return false;
    const WzGePoint3d centre = w3dPoint(e, 0);
    // The second and third points are used as vectors from the centre, the half axes, and not as
    // places.
    const WzGeVector3d major(e.points[3], e.points[4], e.points[5]);
    const WzGeVector3d minor(e.points[6], e.points[7], e.points[8]);
    WzGeVector3d n = major.crossProduct(minor);
    // Parallel or zero axes span no plane; past this test both divisions below are by lengths
    // above 0.
    if (n.length() < 1e-12 || major.length() < 1e-12)
    {
        importer.warn(WzString(u"a W3D ellipse of no area is skipped"));
        return true;
    }
    n /= n.length();
    double ratio = minor.length() / major.length();
    if (ratio > 1.0) ratio = 1.0;
    double start = 0.0, end = 2 * kW3dPi;
    if (e.opcode == W3dOpcode::kEllipticalArc)
    {
        // The two values are parts of a full turn: 0.25 stands for pi/2.
        start = double(e.valueAt(0)) * 2 * kW3dPi;
        end = double(e.valueAt(1)) * 2 * kW3dPi;
    }
    if (!importer.takeRecord()) return true;
    WzSmartPtr<WzDbEllipse> pEllipse = WzDbEllipse::createObject();
    // The minor axis need not be perpendicular to the major one: the
    // ellipse lies in their plane with the major axis as given.
    pEllipse->set(centre, n, major, std::max(ratio, 1e-6), start, end);
    // The ellipse is appended before its id is taken, as the hatch below names its boundary by
    // that id.
    const WzDbObjectId id = [&] {
        appendW3dEntity(importer, pEllipse.get(), kW3dLines);
        return pEllipse->objectId();
    }();
    // The hatch is made in the drawing's plane: an ellipse turned out of
    // it keeps its outline only.
    if (e.opcode == W3dOpcode::kEllipse && std::fabs(std::fabs(n.z) - 1.0) < 1e-9 && importer.takeRecord())
    {
        WzSmartPtr<WzDbHatch> pHatch = WzDbHatch::createObject();
        pHatch->setPattern(WzDbHatch::kPreDefined, WzString(u"SOLID"));
        pHatch->setAssociative(true);
        WzDbObjectIdArray ids;
        ids.append(id);
        pHatch->appendLoop(16, ids);
        appendW3dEntity(importer, pHatch.get(), kW3dFaces);
    }
    return true;
}

bool w3dNurbs(DwfImporter& importer, const W3dKitEvent& e)
{
    const std::int64_t options = e.integerAt(0), degree = e.integerAt(1), count = e.integerAt(2, -1);
    if (count < 0 || std::uint64_t(count) != e.pointCount() || degree < 1 || degree > 25) return false;
    const bool weights = options & 0x01;
    const bool knots = options & 0x02;
    // Four points of degree 3 with weights and knots need 4 + (3 + 4 + 1) = 12 values; any other
    // number refuses the event.
    const std::size_t needed = (weights ? std::size_t(count) : 0) + (knots ? std::size_t(degree + count + 1) : 0);
    if (e.values.size() != needed) return false;
    if (count == 0)
    {
        importer.warn(WzString(u"a W3D NURBS curve without control points is skipped"));
        return true;
    }
    WzArray<WzGePoint3d> points;
    for (std::size_t i = 0; i < e.pointCount(); ++i) points.append(w3dPoint(e, i));
    WzArray<double> w, k;
    // Shared by both loops: the knots begin where the weights end, or at 0 when there are none.
    std::size_t at = 0;
    if (weights)
        for (; at < std::size_t(count); ++at) w.append(e.values[at]);
    if (knots)
    {
        for (; at < e.values.size(); ++at) k.append(e.values[at]);
    }
    else
    {
        // A clamped uniform vector.
        const std::int64_t spans = count - degree;
        for (std::int64_t i = 0; i <= degree; ++i) k.append(0.0);
        // Five points of degree 3 have 2 spans and one inner knot at 0.5, giving 0 0 0 0 0.5 1 1 1
        // 1: nine knots, as 5 + 3 + 1 asks.
        for (std::int64_t i = 1; i < spans; ++i) k.append(double(i) / double(spans));
        for (std::int64_t i = 0; i <= degree; ++i) k.append(1.0);
    }
    if (!importer.takeRecord()) return true;
    try
    {
        WzSmartPtr<WzDbSpline> pSpline = WzDbSpline::createObject();
        pSpline->setNurbsData(int(degree), weights, false, false, points, k, w, 1e-10);
        appendW3dEntity(importer, pSpline.get(), kW3dLines);
    }
    catch (const WzError&)
    {
        importer.warn(WzString(u"a W3D NURBS curve the spline refuses is skipped"));
    }
    return true;
}

bool w3dTextEntity(DwfImporter& importer, const W3dKitEvent& e)
{
    if (e.points.size() != 3) return false;
    if (!importer.takeRecord()) return true;
    WzSmartPtr<WzDbText> pText = WzDbText::createObject();
    const W3dSegment* pSegment = importer.currentSegment();
    if (pSegment->textHeight > 0.0) pText->setHeight(pSegment->textHeight);
    pText->setPosition(w3dPoint(e, 0));
    // The style of the segment's last text font (TEXTSTYLE before any).
    pText->setTextStyle(importer.fontTable.currentStyle(importer));
    const std::int64_t encoding = e.integerAt(0);
    WzString text;
    if (encoding == 4 || encoding == 5)
    {
        std::u16string wide;
        // Encodings 4 and 5 are read as two bytes a character, low byte first: 0x41 0x00 is A. An
        // odd byte at the end is dropped.
        for (std::size_t i = 0; i + 1 < e.bytes.size(); i += 2)
            wide.push_back(char16_t(e.bytes[i] | (e.bytes[i + 1] << 8)));
        text = WzString(wide.c_str(), int(wide.size()));
    }
    else
    {
        text = WzString(reinterpret_cast<const char*>(e.bytes.data()), int(e.bytes.size()), kCodePageSystem);
    }
    pText->setTextString(text);
    appendW3dEntity(importer, pText.get(), kW3dText);
    return true;
}

} // namespace

// Picks the maker for the opcode. False means that the counts and data of the event disagree; true
// also covers events that were skipped, warned about or dropped for want of a record.
bool w3dGeometryHandler(DwfImporter& importer, const W3dKitEvent& event)
{
    switch (event.opcode)
    {
    case W3dOpcode::kShell: return w3dShell(importer, event);
    case W3dOpcode::kPolygon:
    case W3dOpcode::kPolyline: return w3dPolypoint(importer, event);
    case W3dOpcode::kLine:
        if (event.points.size() != 6) return false;
        w3dAppendLine(importer, w3dPoint(event, 0), w3dPoint(event, 1));
        return true;
    case W3dOpcode::kCircle:
    case W3dOpcode::kCircularArc:
    case W3dOpcode::kCircularChord:
    case W3dOpcode::kCircularWedge: return w3dCircle(importer, event);
    case W3dOpcode::kEllipse:
    case W3dOpcode::kEllipticalArc: return w3dEllipse(importer, event);
    case W3dOpcode::kNurbsCurve: return w3dNurbs(importer, event);
    case W3dOpcode::kText:
    case W3dOpcode::kTextWithEncoding: return w3dTextEntity(importer, event);
    default: break;
    }
    // Everything else is read and skipped.
    return true;
}

} // namespace HV_DWF_IMPORT
