#pragma once
// A walk over a model's topology records as the tests count it: the body's
// lumps, shells and faces, each face's loops and each loop's ring, with the
// distinct edges and vertices met. Every chain and ring stops at an item met
// before, so a damaged model ends the walk instead of looping.

#include <cstddef>
#include <map>
#include <set>
#include <vector>

namespace ACIS
{
class Body;
class Edge;
class Face;
class File;
class Vertex;
} // namespace ACIS

namespace acistest
{
struct TopologyWalk
{
    int bodies = 0;
    int lumps = 0;
    int shells = 0;
    int faces = 0;
    int loops = 0;
    int coedges = 0;
    // Faces met a second time through the chains.
    int facesRepeated = 0;
    // Rings whose walk from the stored coedge did not come back to it.
    int openRings = 0;
    std::vector<ACIS::Face*> faceList;
    std::set<ACIS::Edge*> edges;
    std::set<ACIS::Vertex*> vertices;
    // Coedges of each edge met in the loops.
    std::map<ACIS::Edge*, int> usesOfEdge;
};

// The first body record of the file (null when there is none).
ACIS::Body* firstBody(const ACIS::File& file);
TopologyWalk walkTopology(const ACIS::File& file);
} // namespace acistest

#include <string>

namespace acistest
{
// The entity type and the topology counts of each model of an ezdxf record
// list (fixtures/*.records), by handle.
struct FixtureCounts
{
    std::string type;
    int faces = 0;
    int loops = 0;
    int edges = 0;
    int vertices = 0;
};
std::map<std::string, FixtureCounts> fixtureCounts(const std::string& path);
// TS1's region 227 (a unit plane normal (0, 0, 1), a perimeter of 11.993)
// and box 21D (six faces, six loops, twelve edges, eight vertices, the middle
// of its vertex box at (27.7793, 26.5618, 0.72045)) in world coordinates, as
// the property dump beside the drawing gives them; the models by handle.
void expectTs1Values(const std::map<std::string, std::string>& models, const std::string& what);
} // namespace acistest
