/*
 * Builds solids by composing SAT text and letting the model's own reader parse it. Each maker
 * clears the model, checks its sizes, picks a template of named records and passes it with a list
 * of numbers to primFill, whose text goes to primRead. Box and wedge get their templates from
 * polyhedronTemplate, which derives edges and partners from corner cycles and writes its numbers
 * directly; the round solids use fixed templates with placeholders. The order of the numbers must
 * match the order of the placeholders. On false the model is empty.
 */
#include "modeler/acis/builders/AcisPrimitives.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "modeler/acis/AcisFile.h"
#include "runtime/text/WzNumberFormat.h"

namespace ACIS
{
namespace
{
// A template record: its name, by which other records refer to it as
// "$name", and its text. "%s" takes the next number, "-%s" its negation.
struct PrimRecord
{
    std::string name;
    std::string text;
};

// The header states the record count, so the template must be complete before this is called.
// Strings follow their length, which for the product is counted from the string itself.
std::string primHeader(std::size_t records)
{
    const std::string product = File::kProductId;
    return "700 " + std::to_string(records) + " 1 0 \n" + std::to_string(product.size()) + " " + product +
           " 12 ACIS 7.00 NT 24 Fri Jan 01 00:00:00 2027 \n1 9.9999999999999995e-007 1e-010 \n";
}

// The template's text with references numbered by record position and the
// placeholders filled in order.
std::string primFill(const std::vector<PrimRecord>& records, const std::vector<double>& numbers,
                     bool numbered = false)
{
    // Positions are gathered for all records first, because references point forward as well as
    // back: in the sphere template the body at 0 names the lump at 1, so "$lump" becomes "$1".
    std::map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < records.size(); ++i) index[records[i].name] = i;
    std::string out = primHeader(records.size());
    std::size_t next = 0;
    for (std::size_t r = 0; r < records.size(); ++r)
    {
        if (numbered) out += "-" + std::to_string(r) + " ";
        const std::string& t = records[r].text;
        for (std::size_t i = 0; i < t.size();)
        {
            // A letter must follow the dollar sign, so the null reference "$-1" is not taken for a
            // name and is copied as it stands.
            if (t[i] == '$' && i + 1 < t.size() && std::isalpha(static_cast<unsigned char>(t[i + 1])))
            {
                std::size_t j = i + 1;
                while (j < t.size() && (std::isalnum(static_cast<unsigned char>(t[j])) || t[j] == '_')) ++j;
                // A name that no record bears makes at() throw instead of producing a wrong
                // reference.
                out += "$" + std::to_string(index.at(t.substr(i + 1, j - i - 1)));
                i = j;
                continue;
            }
            // The longer placeholder is tested at its minus sign. If that sign were copied as
            // text, a negative number after it would give two signs in a row.
            const bool negated = t.compare(i, 3, "-%s") == 0;
            if (negated || t.compare(i, 2, "%s") == 0)
            {
                // Numbers are used up across all records in template order, so moving a record
                // that has placeholders means reordering the callers' lists too. A list that is
                // too short throws; surplus numbers are ignored.
                const double v = numbers.at(next++);
                out += formatNumber(negated ? -v : v);
                i += negated ? 3 : 2;
                continue;
            }
            out += t[i++];
        }
        out += "\n";
    }
    if (numbered) out += "End-of-ACIS-data \n";
    return out;
}

bool primRead(File& file, const std::string& text)
{
    // Text that parses but holds no body counts as a failure too, and whatever was read is
    // dropped.
    if (!file.readFromText(text) || file.bodyKind() == 0)
    {
        file.clear();
        return false;
    }
    return true;
}

bool primFinite(std::initializer_list<double> values)
{
    // Refuses infinities and NaN, which would otherwise end up as words in the text.
    for (const double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

std::string primVec(const WzGePoint3d& p)
{
    return formatNumber(p.x) + " " + formatNumber(p.y) + " " + formatNumber(p.z);
}
std::string primVec(const WzGeVector3d& v)
{
    return formatNumber(v.x) + " " + formatNumber(v.y) + " " + formatNumber(v.z);
}

// The direction of a vector between two distinct corners, however short:
// scaled by its largest component first, so that neither the tolerance of
// the geometry's own normal nor an underflow of the squares refuses it.
WzGeVector3d primUnit(const WzGeVector3d& v)
{
    const double m = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    if (!(m > 0.0)) return v.normal(); // the geometry's error for a zero vector
    // For (3e-200, 4e-200, 0) the squares would underflow to zero; divided by 4e-200 the vector is
    // (0.75, 1, 0) of length 1.25, which gives (0.6, 0.8, 0).
    const WzGeVector3d s(v.x / m, v.y / m, v.z / m);
    return s / s.length();
}

// The length of such a vector, scaled the same way.
double primLength(const WzGeVector3d& v)
{
    const double m = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    if (!(m > 0.0)) return 0.0;
    // The scale is multiplied back in: the vector (3e-200, 4e-200, 0) gives 4e-200 * 1.25 =
    // 5e-200.
    return m * WzGeVector3d(v.x / m, v.y / m, v.z / m).length();
}

// The template of a polyhedron: its corners and its faces as corner cycles
// running counter-clockwise seen from outside. Every face is one planar loop;
// each edge is a straight curve running the way the first face that uses
// it does, over [-L/2, L/2] from its midpoint or [0, L] from its start.
std::vector<PrimRecord> polyhedronTemplate(const std::vector<WzGePoint3d>& corners,
                                           const std::vector<std::vector<int>>& faces,
                                           const std::vector<WzGeVector3d>& normals, bool rootAtMidpoint)
{
    // Works in two stages: the face cycles are turned into coedge and edge tables, then each table
    // is written out as records. The normals run parallel to the faces and are taken as given, so
    // they must agree with the corner order. An edge is expected in at most two faces, since a
    // coedge holds one partner. The box comes to 24 coedges, 12 edges and 85 records in all.
    const std::size_t nf = faces.size();
    struct EdgeUse
    {
        int start, end, firstCoedge;
    };
    std::vector<EdgeUse> edges;
    std::map<std::pair<int, int>, int> edgeOf;
    struct CoedgeUse
    {
        int face, edge;
        bool reversed;
        int partner = -1;
    };
    std::vector<CoedgeUse> coedges;
    std::vector<int> faceFirst;
    for (std::size_t f = 0; f < nf; ++f)
    {
        faceFirst.push_back(static_cast<int>(coedges.size()));
        const auto& c = faces[f];
        for (std::size_t k = 0; k < c.size(); ++k)
        {
            const int a = c[k], b = c[(k + 1) % c.size()];
            // The smaller corner goes first in the key, so both directions of a side find the same
            // edge.
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            const int ci = static_cast<int>(coedges.size());
            auto it = edgeOf.find(key);
            if (it == edgeOf.end())
            {
                edgeOf[key] = static_cast<int>(edges.size());
                edges.push_back({a, b, ci});
                coedges.push_back({static_cast<int>(f), static_cast<int>(edges.size()) - 1, false});
            }
            else
            {
                // Neighbouring outward cycles run a shared side in opposite directions, so the
                // second use is always marked reversed. In the box, coedge 0 runs from corner 0 to
                // 3 and creates edge 0; coedge 20, on the last face, runs from 3 to 0, and the two
                // become each other's partners.
                const int other = edges[static_cast<std::size_t>(it->second)].firstCoedge;
                coedges.push_back({static_cast<int>(f), it->second, true, other});
                coedges[static_cast<std::size_t>(other)].partner = ci;
            }
        }
    }
    // A vertex record names one edge: the first in edge order that touches the corner. A corner no
    // edge uses keeps -1, which is written as a null reference.
    std::vector<int> vertexEdge(corners.size(), -1);
    for (std::size_t e = 0; e < edges.size(); ++e)
        for (const int v : {edges[e].start, edges[e].end})
            if (vertexEdge[static_cast<std::size_t>(v)] < 0) vertexEdge[static_cast<std::size_t>(v)] = static_cast<int>(e);

    // Record names are a kind letter and an index, such as "c20"; primFill later turns them into
    // positions, so the order of the records below can change without renumbering.
    auto ref = [](const char* kind, std::size_t i) { return std::string("$") + kind + std::to_string(i); };
    auto opt = [&](const char* kind, int i) { return i < 0 ? std::string("$-1") : ref(kind, static_cast<std::size_t>(i)); };
    std::vector<PrimRecord> r;
    r.push_back({"body", "body $-1 -1 $-1 $lump $-1 $-1 #"});
    r.push_back({"lump", "lump $-1 -1 $-1 $-1 $shell $body #"});
    r.push_back({"shell", "shell $-1 -1 $-1 $-1 $-1 $f0 $-1 $lump #"});
    for (std::size_t f = 0; f < nf; ++f)
        r.push_back({"f" + std::to_string(f), "face $-1 -1 $-1 " + opt("f", f + 1 < nf ? int(f + 1) : -1) + " " +
                                                  ref("l", f) + " $shell $-1 " + ref("s", f) + " forward single #"});
    for (std::size_t f = 0; f < nf; ++f)
        r.push_back({"l" + std::to_string(f),
                     "loop $-1 -1 $-1 $-1 " + ref("c", static_cast<std::size_t>(faceFirst[f])) + " " + ref("f", f) + " #"});
    for (std::size_t f = 0; f < nf; ++f)
    {
        // The plane is rooted at the first corner, with its u direction along the first side, so
        // the first two corners of a cycle must differ.
        const WzGePoint3d& root = corners[static_cast<std::size_t>(faces[f][0])];
        const WzGeVector3d u = primUnit(corners[static_cast<std::size_t>(faces[f][1])] - root);
        r.push_back({"s" + std::to_string(f), "plane-surface $-1 -1 $-1 " + primVec(root) + " " + primVec(normals[f]) +
                                                  " " + primVec(u) + " forward_v I I I I #"});
    }
    for (std::size_t ci = 0; ci < coedges.size(); ++ci)
    {
        const CoedgeUse& c = coedges[ci];
        const int first = faceFirst[static_cast<std::size_t>(c.face)];
        const int count = static_cast<int>(faces[static_cast<std::size_t>(c.face)].size());
        // Coedges of a face lie side by side in the table, so the ring is index arithmetic. With
        // first = 4 and count = 4, coedge 7 has k = 3, next 4 and previous 6. Adding count before
        // the subtraction keeps the previous index from going negative.
        const int k = static_cast<int>(ci) - first;
        const int next = first + (k + 1) % count, prev = first + (k + count - 1) % count;
        r.push_back({"c" + std::to_string(ci), "coedge $-1 -1 $-1 " + ref("c", std::size_t(next)) + " " +
                                                   ref("c", std::size_t(prev)) + " " + opt("c", c.partner) + " " +
                                                   ref("e", std::size_t(c.edge)) + (c.reversed ? " reversed " : " forward ") +
                                                   ref("l", std::size_t(c.face)) + " $-1 #"});
    }
    for (std::size_t e = 0; e < edges.size(); ++e)
    {
        const WzGePoint3d& a = corners[static_cast<std::size_t>(edges[e].start)];
        const WzGePoint3d& b = corners[static_cast<std::size_t>(edges[e].end)];
        // The curve direction below has unit length, so parameters are distances from the root. A
        // side of 10 runs over [-5, 5] from its midpoint or [0, 10] from its start; the range here
        // and the root there have to follow the same flag.
        const double len = primLength(b - a);
        const double t0 = rootAtMidpoint ? -len / 2.0 : 0.0, t1 = rootAtMidpoint ? len / 2.0 : len;
        r.push_back({"e" + std::to_string(e), "edge $-1 -1 $-1 " + ref("v", std::size_t(edges[e].start)) + " " +
                                                  formatNumber(t0) + " " + ref("v", std::size_t(edges[e].end)) + " " +
                                                  formatNumber(t1) + " " + ref("c", std::size_t(edges[e].firstCoedge)) +
                                                  " " + ref("k", e) + " forward @7 unknown #"});
    }
    for (std::size_t e = 0; e < edges.size(); ++e)
    {
        const WzGePoint3d& a = corners[static_cast<std::size_t>(edges[e].start)];
        const WzGePoint3d& b = corners[static_cast<std::size_t>(edges[e].end)];
        // Computed as start plus half the difference, which matches the parameter -len / 2 at the
        // start corner.
        const WzGePoint3d root = rootAtMidpoint ? a + (b - a) * 0.5 : a;
        r.push_back({"k" + std::to_string(e),
                     "straight-curve $-1 -1 $-1 " + primVec(root) + " " + primVec(primUnit(b - a)) + " I I #"});
    }
    for (std::size_t v = 0; v < corners.size(); ++v)
        r.push_back({"v" + std::to_string(v), "vertex $-1 -1 $-1 " + opt("e", vertexEdge[v]) + " " + ref("p", v) + " #"});
    for (std::size_t v = 0; v < corners.size(); ++v)
        r.push_back({"p" + std::to_string(v), "point $-1 -1 $-1 " + primVec(corners[v]) + " #"});
    return r;
}

const std::vector<PrimRecord>& sphereTemplate()
{
    // A whole sphere needs no boundary: the face has a null loop reference, and there are no edges
    // or vertices. The one number is the radius.
    static const std::vector<PrimRecord> t = {
        {"body", "body $-1 -1 $-1 $lump $-1 $-1 #"},
        {"lump", "lump $-1 -1 $-1 $-1 $shell $body #"},
        {"shell", "shell $-1 -1 $-1 $-1 $-1 $face $-1 $lump #"},
        {"face", "face $-1 -1 $-1 $-1 $-1 $shell $-1 $surf forward single #"},
        {"surf", "sphere-surface $-1 -1 $-1 0 0 0 %s 1 0 0 0 0 1 forward_v I I I I #"},
    };
    return t;
}

const std::vector<PrimRecord>& openTorusTemplate()
{
    // The closed ring is likewise a single face without loops; its two numbers are the major and
    // the minor radius.
    static const std::vector<PrimRecord> t = {
        {"body", "body $-1 -1 $-1 $lump $-1 $-1 #"},
        {"lump", "lump $-1 -1 $-1 $-1 $shell $body #"},
        {"shell", "shell $-1 -1 $-1 $-1 $-1 $face $-1 $lump #"},
        {"face", "face $-1 -1 $-1 $-1 $-1 $shell $-1 $surf forward single #"},
        {"surf", "torus-surface $-1 -1 $-1 0 0 0 0 0 1 %s %s 1 0 0 forward_v I I I I #"},
    };
    return t;
}

// A torus whose tube crosses its axis: one face bounded at the two poles by
// degenerate edges without curves. Numbers: R, r, z of the upper pole, z of
// the lower one.
const std::vector<PrimRecord>& poleTorusTemplate()
{
    // Each pole has a loop of one coedge that is its own next and previous, on an edge that starts
    // and ends at the same vertex and has a null curve reference. The surface stands ahead of the
    // points, so the radii are consumed before the heights.
    static const std::vector<PrimRecord> t = {
        {"body", "body $-1 -1 $-1 $lump $-1 $-1 #"},
        {"lump", "lump $-1 -1 $-1 $-1 $shell $body #"},
        {"shell", "shell $-1 -1 $-1 $-1 $-1 $face $-1 $lump #"},
        {"face", "face $-1 -1 $-1 $-1 $ltop $shell $-1 $surf forward single #"},
        {"ltop", "loop $-1 -1 $-1 $lbot $ctop $face #"},
        {"lbot", "loop $-1 -1 $-1 $-1 $cbot $face #"},
        {"surf", "torus-surface $-1 -1 $-1 0 0 0 0 0 1 %s %s 1 0 0 forward_v I I I I #"},
        {"ctop", "coedge $-1 -1 $-1 $ctop $ctop $-1 $etop forward $ltop $-1 #"},
        {"cbot", "coedge $-1 -1 $-1 $cbot $cbot $-1 $ebot forward $lbot $-1 #"},
        {"etop", "edge $-1 -1 $-1 $vtop 1 $vtop 0 $ctop $-1 forward @7 unknown #"},
        {"ebot", "edge $-1 -1 $-1 $vbot 1 $vbot 0 $cbot $-1 forward @7 unknown #"},
        {"vtop", "vertex $-1 -1 $-1 $etop $ptop #"},
        {"vbot", "vertex $-1 -1 $-1 $ebot $pbot #"},
        {"ptop", "point $-1 -1 $-1 0 0 %s #"},
        {"pbot", "point $-1 -1 $-1 0 0 %s #"},
    };
    return t;
}

// Numbers: cone (mid, ratio, sin, cos, mid), bottom plane z, top plane z,
// bottom rim (z, radius, ratio), top rim (z, radius, ratio), bottom point
// (x, z), top point (x, z).
const std::vector<PrimRecord>& frustumTemplate()
{
    // Three faces share two rims. Each rim is one closed edge on a single vertex, running a full
    // turn, used forward by its cap and reversed by the side face. The bottom ellipse turns about
    // -z, like the normal of its plane, so both caps are bounded counter-clockwise seen from
    // outside. The placeholders take 17 numbers.
    static const std::vector<PrimRecord> t = {
        {"body", "body $-1 -1 $-1 $lump $-1 $-1 #"},
        {"lump", "lump $-1 -1 $-1 $-1 $shell $body #"},
        {"shell", "shell $-1 -1 $-1 $-1 $-1 $fside $-1 $lump #"},
        {"fside", "face $-1 -1 $-1 $fbot $lsideb $shell $-1 $cone forward single #"},
        {"fbot", "face $-1 -1 $-1 $ftop $lbot $shell $-1 $pbot forward single #"},
        {"ftop", "face $-1 -1 $-1 $-1 $ltop $shell $-1 $ptop forward single #"},
        {"lsideb", "loop $-1 -1 $-1 $lsidet $csideb $fside #"},
        {"lsidet", "loop $-1 -1 $-1 $-1 $csidet $fside #"},
        {"lbot", "loop $-1 -1 $-1 $-1 $cbot $fbot #"},
        {"ltop", "loop $-1 -1 $-1 $-1 $ctop $ftop #"},
        {"cone", "cone-surface $-1 -1 $-1 0 0 0 0 0 1 %s 0 0 %s I I %s %s %s forward I I I I #"},
        {"pbot", "plane-surface $-1 -1 $-1 0 0 %s 0 0 -1 -1 0 0 forward_v I I I I #"},
        {"ptop", "plane-surface $-1 -1 $-1 0 0 %s 0 0 1 1 0 0 forward_v I I I I #"},
        {"csideb", "coedge $-1 -1 $-1 $csideb $csideb $cbot $ebot reversed $lsideb $-1 #"},
        {"cbot", "coedge $-1 -1 $-1 $cbot $cbot $csideb $ebot forward $lbot $-1 #"},
        {"csidet", "coedge $-1 -1 $-1 $csidet $csidet $ctop $etop reversed $lsidet $-1 #"},
        {"ctop", "coedge $-1 -1 $-1 $ctop $ctop $csidet $etop forward $ltop $-1 #"},
        {"ebot", "edge $-1 -1 $-1 $vbot 0 $vbot 6.2831853071795862 $cbot $kbot forward @7 unknown #"},
        {"etop", "edge $-1 -1 $-1 $vtop 0 $vtop 6.2831853071795862 $ctop $ktop forward @7 unknown #"},
        {"kbot", "ellipse-curve $-1 -1 $-1 0 0 %s 0 0 -1 %s 0 0 %s I I #"},
        {"ktop", "ellipse-curve $-1 -1 $-1 0 0 %s 0 0 1 %s 0 0 %s I I #"},
        {"vbot", "vertex $-1 -1 $-1 $ebot $qbot #"},
        {"vtop", "vertex $-1 -1 $-1 $etop $qtop #"},
        {"qbot", "point $-1 -1 $-1 %s 0 %s #"},
        {"qtop", "point $-1 -1 $-1 %s 0 %s #"},
    };
    return t;
}

// Numbers: cone (mid, ratio, sin, cos, mid), bottom plane z, bottom rim
// (z, radius, ratio), rim point (x, z), apex z.
const std::vector<PrimRecord>& apexConeTemplate()
{
    // As the frustum, but the top cap and rim are replaced by a point: the side face's second loop
    // is a single coedge without partner on an edge without curve at the apex. The placeholders
    // take 12 numbers.
    static const std::vector<PrimRecord> t = {
        {"body", "body $-1 -1 $-1 $lump $-1 $-1 #"},
        {"lump", "lump $-1 -1 $-1 $-1 $shell $body #"},
        {"shell", "shell $-1 -1 $-1 $-1 $-1 $fside $-1 $lump #"},
        {"fside", "face $-1 -1 $-1 $fbot $lsideb $shell $-1 $cone forward single #"},
        {"fbot", "face $-1 -1 $-1 $-1 $lbot $shell $-1 $pbot forward single #"},
        {"lsideb", "loop $-1 -1 $-1 $lapex $csideb $fside #"},
        {"lapex", "loop $-1 -1 $-1 $-1 $capex $fside #"},
        {"lbot", "loop $-1 -1 $-1 $-1 $cbot $fbot #"},
        {"cone", "cone-surface $-1 -1 $-1 0 0 0 0 0 1 %s 0 0 %s I I %s %s %s forward I I I I #"},
        {"pbot", "plane-surface $-1 -1 $-1 0 0 %s 0 0 -1 -1 0 0 forward_v I I I I #"},
        {"csideb", "coedge $-1 -1 $-1 $csideb $csideb $cbot $ebot reversed $lsideb $-1 #"},
        {"cbot", "coedge $-1 -1 $-1 $cbot $cbot $csideb $ebot forward $lbot $-1 #"},
        {"capex", "coedge $-1 -1 $-1 $capex $capex $-1 $eapex forward $lapex $-1 #"},
        {"ebot", "edge $-1 -1 $-1 $vbot 0 $vbot 6.2831853071795862 $cbot $kbot forward @7 unknown #"},
        {"eapex", "edge $-1 -1 $-1 $vapex 1 $vapex 0 $capex $-1 forward @7 unknown #"},
        {"kbot", "ellipse-curve $-1 -1 $-1 0 0 %s 0 0 -1 %s 0 0 %s I I #"},
        {"vbot", "vertex $-1 -1 $-1 $ebot $qbot #"},
        {"vapex", "vertex $-1 -1 $-1 $eapex $qapex #"},
        {"qbot", "point $-1 -1 $-1 %s 0 %s #"},
        {"qapex", "point $-1 -1 $-1 0 0 %s #"},
    };
    return t;
}
} // namespace

std::string formatNumber(double x)
{
    // Seventeen significant digits tell any two doubles apart, so values survive the way through
    // text. The longest such form, with sign, point and three-digit exponent, has 24 characters
    // and fits the buffer easily.
    char text[64];
    const int n = formatDouble(text, x, 'g', 17, 0);
    return std::string(text, static_cast<std::size_t>(n));
}

bool makeBox(File& file, double xLen, double yLen, double zLen)
{
    // Cleared before the checks, so refused sizes also leave an empty model rather than the
    // previous one.
    file.clear();
    if (!primFinite({xLen, yLen, zLen}) || !(xLen > 0.0 && yLen > 0.0 && zLen > 0.0)) return false;
    const double x = xLen / 2.0, y = yLen / 2.0, z = zLen / 2.0;
    if (!(x > 0.0 && y > 0.0 && z > 0.0)) return false; // a side of the least number has no half
    // Corners 0 to 3 go round the bottom counter-clockwise seen from above, and 4 to 7 lie over
    // them. The bottom face therefore lists its corners backwards, to be counter-clockwise from
    // below. The box is centred on the origin.
    const std::vector<WzGePoint3d> c = {{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z},
                                        {-x, -y, z},  {x, -y, z},  {x, y, z},  {-x, y, z}};
    const std::vector<std::vector<int>> f = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                             {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    // One normal for each face above, in the same order.
    const std::vector<WzGeVector3d> n = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    return primRead(file, primFill(polyhedronTemplate(c, f, n, true), {}));
}

bool makeWedge(File& file, double xLen, double yLen, double zLen)
{
    file.clear();
    if (!primFinite({xLen, yLen, zLen}) || !(xLen > 0.0 && yLen > 0.0 && zLen > 0.0)) return false;
    const double x = xLen / 2.0, y = yLen / 2.0, z = zLen / 2.0;
    if (!(x > 0.0 && y > 0.0 && z > 0.0)) return false; // a side of the least number has no half
    if (!std::isfinite(std::hypot(xLen, zLen))) return false; // a slope longer than any number
    // The block cut through its top edge at x = -x and its bottom edge at x = +x.
    const std::vector<WzGePoint3d> c = {{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z}, {-x, -y, z}, {-x, y, z}};
    const std::vector<std::vector<int>> f = {{0, 3, 2, 1}, {0, 4, 5, 3}, {0, 1, 4}, {3, 5, 2}, {1, 2, 5, 4}};
    // The slope runs along (-x, 0, z), to which (z, 0, x) is perpendicular and outward. Lengths 8
    // in x and 6 in z give x = 4, z = 3 and the normal (0.6, 0, 0.8).
    const std::vector<WzGeVector3d> n = {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}, primUnit(WzGeVector3d(z, 0, x))};
    return primRead(file, primFill(polyhedronTemplate(c, f, n, false), {}));
}

bool makeSphere(File& file, double radius)
{
    file.clear();
    if (!primFinite({radius}) || !(radius > 0.0)) return false;
    // The only number the template asks for is the radius, since the centre is fixed at the
    // origin.
    return primRead(file, primFill(sphereTemplate(), {radius}));
}

bool makeFrustum(File& file, double height, double xRadius, double yRadius, double topXRadius)
{
    file.clear();
    if (!primFinite({height, xRadius, yRadius, topXRadius}) || !(height > 0.0 && xRadius > 0.0 && yRadius > 0.0) ||
        topXRadius < 0.0)
        return false;
    // Nearly equal radii are replaced by their mean, which makes the ratio exactly 1 and the base
    // a true circle.
    if (std::fabs(xRadius - yRadius) < 1e-6) xRadius = yRadius = (xRadius + yRadius) / 2.0;
    // Comes after the averaging, so the top is compared with the final base radius. An equal top
    // gives angle 0, sine 0 and cosine 1, a cylinder.
    if (std::fabs(xRadius - topXRadius) < 1e-6) topXRadius = xRadius;
    // The half angle is negative when the solid narrows upwards. Height 4, base 5 and top 2 give
    // atan2(-3, 4), so sine -0.6 and cosine 0.8.
    const double angle = std::atan2(topXRadius - xRadius, height);
    // One ratio serves both rims: radii 5 and 10 at the base give 2, so a top x radius of 2 has a
    // y radius of 4.
    const double ratio = yRadius / xRadius;
    // The cone surface is rooted halfway up, at z = 0, so it takes the mean radius. For base 5,
    // top 2 and height 4 that is 3.5, and two units down the slope of -0.75 brings it to 5.
    const double mid = (xRadius + topXRadius) / 2.0;
    const double s = std::sin(angle), c = std::cos(angle), h = height / 2.0;
    if (std::fabs(topXRadius) > 1e-6)
        return primRead(file, primFill(frustumTemplate(), {mid, ratio, s, c, mid, -h, h, -h, xRadius, ratio, h,
                                                           topXRadius, ratio, xRadius, -h, topXRadius, h}));
    // A top radius of at most 1e-6 is treated as a point, and the apex vertex sits at z = h.
    return primRead(file, primFill(apexConeTemplate(), {mid, ratio, s, c, mid, -h, -h, xRadius, ratio, xRadius, -h, h}));
}

bool makeTorus(File& file, double majorRadius, double minorRadius)
{
    file.clear();
    // R is the distance of the tube's centre from the axis and r the tube's radius. After the
    // checks r is positive, and a negative R remains only if r exceeds its magnitude. The branches
    // then sort by whether the tube crosses the axis, touches it or stays clear of it.
    const double R = majorRadius, r = minorRadius;
    if (!primFinite({R, r})) return false;
    // A tube of no thickness holds no solid.
    if (r <= 0.0 || (R < 0.0 && r <= std::fabs(R))) return false;
    // The height at which the tube crosses the axis: the surface point at
    // (angle, 0) lies at r sin(angle) above the centre plane.
    if (R > 0.0 && R < std::fabs(r))
    {
        // The distance from the axis is R + r cos(angle), which must be zero, so the cosine is -R
        // / r and the angle lies past a quarter turn. R = 3 and r = 5 give cosine -0.6, sine 0.8
        // and poles at z = 4 and -4.
        const double angle = std::numbers::pi - std::acos(std::fabs(R / r));
        const double z = r * std::sin(angle);
        return primRead(file, primFill(poleTorusTemplate(), {R, r, z, -z}, true));
    }
    if (R < 0.0 && std::fabs(R) < std::fabs(r) + 1e-10)
    {
        // With R negative the cosine that cancels it is positive, so the angle is used directly. R
        // = -3 and r = 5 again put the poles at 4 and -4.
        const double angle = std::acos(std::fabs(R / r));
        const double z = r * std::sin(angle);
        return primRead(file, primFill(poleTorusTemplate(), {R, r, z, -z}, true));
    }
    // A smaller positive R was handled above, so here the tube just touches the axis. R is written
    // for both radii to make them equal, and the two poles are kept a tiny distance apart instead
    // of falling on one point.
    if (std::fabs(std::fabs(R) - std::fabs(r)) <= 1e-10)
        return primRead(file, primFill(poleTorusTemplate(), {R, R, 0.000001, -0.000001}, true));
    if (std::fabs(R) > std::fabs(r) + 1e-10) return primRead(file, primFill(openTorusTemplate(), {R, r}));
    // Reached by a zero R with r above 1e-10: no branch covers it, and the model stays empty.
    return false;
}
} // namespace ACIS
