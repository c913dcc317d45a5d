#pragma once
// What the multileader's drawing, extents and queries share inside the
// database library: the multiline text built from a text content, the plain
// measures of that text (its box, line widths and first-line descent), the
// text attachment offset and the arrowhead block choice.

#include <cstdint>
#include <vector>

#include "database/mtext/WzDbMText.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "database/multileader/WzDbMLeaderImpl.h"

class WzDbBlockReference;
class WzDbDatabase;
class WzDbMLeader;
class WzGeExtents3d;

// The size of a multiline text as the plain layout lays it out: the box
// (top left, top right, bottom right, bottom left) around its laid-out
// lines, its width and height,
// the width of each non-empty line and the depth of the first line below its
// baseline (0 or more).
struct WzMLeaderTextMeasures
{
    double width = 0.0;
    double height = 0.0;
    double textHeight = 0.0;
    double firstDescent = 0.0;
    std::vector<double> lineWidths;
    WzGePoint3d corners[4];
};

// The measures of a text; pDb measures with its fonts (null: the text's own).
WzMLeaderTextMeasures measureMLeaderText(const WzDbMText* pText, WzDbDatabase* pDb);

// A new multiline text outside any database from the record's text content;
// null when there is none to show. pLeader null: no entity values (colour,
// layer and the underline rule). A value the text's setters refuse keeps
// the text's default. withField: the text also holds the multileader's
// "TEXT" field (texts handed out; one that joins a drawing takes a copy of
// it then; a text only drawn or measured goes without, so that drawing never
// touches the drawing's fields).
WzSmartPtr<WzDbMText> makeMLeaderMText(const WzDbMLeader* pLeader, WzDbMLeaderAnnotContextImpl& record,
                                       bool underline, bool withField = false);

// Gives pText the "TEXT" field of pSource (a field of another class throws
// WzError_NotThatKindOfClass), replacing its own: the same field, or with
// deep a copy made resident in the source's database with copies of its
// child fields. Nothing without such a field or for a null object.
void copyTextField(const WzDbObject* pSource, WzDbObject* pText, bool deep);

// The point moved along -yDirection by the offset of the attachment kind
// (0..8; other kinds leave it), measured from the top of the text.
WzGePoint3d offsetByTextAttachment(const WzGePoint3d& point, const WzGeVector3d& yDirection, int attachment,
                                   const WzMLeaderTextMeasures& text);

// The arrowhead block id for a leader line index (before it is opened).
WzDbObjectId arrowheadIdFor(std::int32_t lineIndex, const WzArray<WzMLeaderArrowheadEntry>& entries,
                            const WzDbObjectId& defaultId);
// The same id when it opens as a block table record, else null (the default
// arrowhead).
WzDbObjectId arrowheadBlockFor(std::int32_t lineIndex, const WzArray<WzMLeaderArrowheadEntry>& entries,
                               const WzDbObjectId& defaultId);

// The angle from the plane's x direction (the first column of the
// plane-to-world matrix of the normal) to v about the normal, in [0, 2 pi).
double mleaderAngleInPlane(const WzGeVector3d& v, const WzGeVector3d& normal);

// The extents of a block reference, or its position as both corners when it
// has none.
WzGeExtents3d blockReferenceExtents(const WzDbBlockReference* pRef);

// Every leader line of a record, roots in order, lines in order (emptied
// first).
void collectLeaderLines(WzDbMLeaderAnnotContextImpl& record, std::vector<WzMLeaderLine*>& lines);

// Layout of the roots: lines whose last vertex lies on the other side of
// centre (along axis) than their landing leave their roots, into first
// (landing against axis) or second (along axis); roots without lines go, and
// a lone root with a lone line is renumbered 0; the lowest free root index.
void splitLinesBySide(WzDbMLeaderAnnotContextImpl& record, const WzGeVector3d& axis, const WzGePoint3d& center,
                      WzArray<WzMLeaderLine>& first, WzArray<WzMLeaderLine>& second);
void removeEmptyRoots(WzDbMLeaderAnnotContextImpl& record);
std::int32_t freeRootIndex(const WzArray<WzMLeaderRoot>& roots);

// How often the layout of multileaders has run since start (for checks that
// loading runs none).
std::uint64_t mleaderLayoutRuns() noexcept;

// The leader line at a running position over every root in order (null
// past the end).
WzMLeaderLine* leaderLineAtPosition(WzDbMLeaderAnnotContextImpl& record, std::int64_t position);

// Sets the "ACAD_MLEADERVER" xdata to version 2 (a 1 becomes 2, another
// value stays).
void markMLeaderVersion(WzDbObject* pObject);

// The vector made unit length; a zero (or non-finite) vector stays as it is,
// so that a vector stored as zero stays zero.
void mleaderUnit(WzGeVector3d& v);
// The up direction of a text: unit(normal x direction).
WzGeVector3d mleaderTextUp(const WzDbMText* pText);
