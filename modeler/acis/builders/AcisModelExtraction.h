#pragma once
// Whole-model operations that make new models from parts of one: a model of
// several bodies split into one per body, one face copied out with its
// owners and geometry, a body exploded into its faces or its curves, and
// the repair of vertices whose edge was left behind. Each marks a subset
// of the records, writes it as SAT text and reads that text back.
//
// Exceptions of the stream, record and model code pass through; the source
// model keeps its links and numbering whatever happens.

#include <cstdint>
#include <memory>
#include <vector>

class WzGeCurve3d;
class WzGePoint3d;
class WzStreamBuf;

namespace ACIS
{
class ENTITY;
class Face;
class File;

// A new model read from SAT text (whatever was read when it fails part-way).
std::unique_ptr<File> readModelFromText(WzStreamBuf* pStream);
// The record and everything it references, the record first (the caller
// sets the selection mode).
std::unique_ptr<File> extractRecord(File& file, ENTITY* pRecord);
// The face alone in a body, lump and shell of its own, double-sided.
std::unique_ptr<File> extractFace(File& file, Face* pFace);
// The face of the subentity number; false for another kind or none made.
bool extractFaceBySubentity(File& file, std::int32_t kind, std::int64_t index, std::unique_ptr<File>& out);
// Bodies times records past which a model stays one body (a second or so of
// extraction: each walks the whole record list).
inline constexpr std::uint64_t kSplitWorkLimit = std::uint64_t(1) << 25;
// One model per body, appended; false (nothing made) for one body or none,
// and for a model whose bodies times records pass the work limit.
bool splitBodies(File& file, std::vector<std::unique_ptr<File>>& files,
                 std::uint64_t workLimit = kSplitWorkLimit);
// Wire edges as curves (or points for edges without curve); else a single
// face's boundary curves; else one model per face.
bool explode(File& file, std::vector<std::unique_ptr<File>>& files, std::vector<std::unique_ptr<WzGeCurve3d>>& curves,
             std::vector<WzGePoint3d>& points);
// A vertex without edge takes the first edge that starts or ends at it.
void fixVertexEdges(File& file);
} // namespace ACIS
