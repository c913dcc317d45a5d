/*
 * Reduces a block to a flat list of pieces, so that two blocks can be matched whatever the order
 * of their entities, and offers a second, coarser comparison through the pixels of converted
 * drawings. For the first, piecesOf builds the lists and sameBlock pairs them off through
 * samePiece; text contents are carried along but read through textOf. For the second,
 * convertedImage writes a PNG, inkOf turns the decoded image into a row-by-row mask and covered
 * measures one mask against another. The functions share no state: each works on its arguments and
 * on the files or database objects these name.
 */
#pragma once
// Comparing a dimension's block with a rebuilt one: each entity as a class
// letter, its points and (texts) contents; DXF copies without dimension
// blocks, and the ink of converted images.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPoint.h"
#include "database/meshes/WzDbSolid.h"
#include "database/mtext/WzDbMText.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "tests/converter/ConverterFixture.h"

namespace dim_block_pieces
{
using namespace convtest;

// One entity of a block as compared: a class letter and its points.
struct Piece
{
    // Stays '?' with no points for an entity of a class piecesOf does not tell apart; two such
    // pieces count as the same.
    char kind = '?';
    std::vector<WzGePoint3d> points;
    std::u16string contents;
    // Set for texts only, where it scales the tolerance of samePiece.
    double height = 0.0;
};

inline std::vector<Piece> piecesOf(const WzDbObjectId& blockId)
{
    // A null id, an object that does not open and an object that is no block table record all give
    // an empty list, the same as a block without entities.
    std::vector<Piece> out;
    WzDbObjectPtr pObject;
    if (blockId.isNull() || blockId.openObject(pObject, WzDb::kForRead, false) != eOk) return out;
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    if (!pBlock) return out;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
        const WzDbObjectPtr p = it->objectId().open(WzDb::kForRead);
        Piece piece;
        if (const auto* pLine = dynamic_cast<const WzDbLine*>(p.get()))
        {
            piece.kind = 'L';
            piece.points = {pLine->startPoint(), pLine->endPoint()};
        }
        else if (const auto* pSolid = dynamic_cast<const WzDbSolid*>(p.get()))
        {
            piece.kind = 'S';
            for (std::uint16_t i = 0; i < 4; ++i)
            {
                // Corners keep their stored order, on which samePiece relies when it tries the
                // first two swapped.
                piece.points.push_back(pSolid->getPointAt(i));
            }
        }
        else if (const auto* pRef = dynamic_cast<const WzDbBlockReference*>(p.get()))
        {
            piece.kind = 'I';
            piece.points = {pRef->position()};
        }
        else if (const auto* pArc = dynamic_cast<const WzDbArc*>(p.get()))
        {
            // An arc by its centre and its two ends.
            piece.kind = 'A';
            WzGePoint3d start, end;
            pArc->getStartPoint(start);
            pArc->getEndPoint(end);
            piece.points = {pArc->center(), start, end};
        }
        else if (const auto* pPoint = dynamic_cast<const WzDbPoint*>(p.get()))
        {
            piece.kind = 'P';
            piece.points = {pPoint->position()};
        }
        else if (const auto* pText = dynamic_cast<const WzDbMText*>(p.get()))
        {
            piece.kind = 'T';
            piece.points = {pText->location()};
            const WzString contents = pText->contents();
            piece.contents.assign(contents.chars(), std::size_t(contents.getLength()));
            piece.height = pText->textHeight();
        }
        // Pushed for unrecognised entities too, so that they still count when sameBlock compares
        // the sizes.
        out.push_back(piece);
    }
    return out;
}

inline bool samePiece(const Piece& a, const Piece& b)
{
    if (a.kind != b.kind || a.points.size() != b.points.size()) return false;
    // A text may be off by a hundredth of a's height: 0.025 for a height of 2.5. The floor keeps
    // the tolerance above zero when the height is 0.
    const double tolerance = a.kind == 'T' ? 0.01 * std::max(a.height, 1e-9) : 1e-6;
    if (a.kind == 'L')
    {
        // A line has no direction here: from (0, 0) to (5, 0) equals from (5, 0) to (0, 0). An arc
        // gets no such leniency, as swapping its ends would describe the rest of the circle.
        const bool forward = a.points[0].distanceTo(b.points[0]) <= tolerance &&
                             a.points[1].distanceTo(b.points[1]) <= tolerance;
        const bool backward = a.points[0].distanceTo(b.points[1]) <= tolerance &&
                              a.points[1].distanceTo(b.points[0]) <= tolerance;
        return forward || backward;
    }
    // A copy, since the corners of b may have to be swapped and b is const.
    std::vector<WzGePoint3d> q = b.points;
    // A solid's first two corners in either order fill the same shape.
    if (a.kind == 'S' && a.points[0].distanceTo(q[0]) > tolerance) std::swap(q[0], q[1]);
    for (std::size_t i = 0; i < a.points.size(); ++i)
        if (a.points[i].distanceTo(q[i]) > tolerance) return false;
    return true;
}

// Every stored piece finds one rebuilt piece and none is left over.
inline bool sameBlock(const std::vector<Piece>& stored, const std::vector<Piece>& rebuilt)
{
    // With equal sizes, giving each stored piece a rebuilt one of its own leaves none over, so no
    // second pass from the rebuilt side is needed.
    if (stored.size() != rebuilt.size()) return false;
    std::vector<bool> used(rebuilt.size(), false);
    for (const Piece& s : stored)
    {
        bool found = false;
        // A rebuilt piece is used up by its first match, so two identical stored lines need two
        // rebuilt ones.
        for (std::size_t i = 0; i < rebuilt.size() && !found; ++i)
            if (!used[i] && samePiece(s, rebuilt[i])) used[i] = found = true;
        if (!found) return false;
    }
    return true;
}

inline std::u16string textOf(const std::vector<Piece>& pieces)
{
    // The first text in block order wins; a block without a text gives the same empty string as a
    // text without contents.
    for (const Piece& p : pieces)
        if (p.kind == 'T') return p.contents;
    return std::u16string();
}

// %%c, %%d, %%p and \\U+XXXX as the characters they stand for.
inline std::u16string decodedPercents(std::u16string text)
{
    const struct
    {
        const char16_t* code;
        char16_t c;
    } codes[] = {{u"%%c", 0x2205}, {u"%%C", 0x2205}, {u"%%d", 0xB0}, {u"%%D", 0xB0}, {u"%%p", 0xB1}, {u"%%P", 0xB1}};
    // Each replacement turns three characters into one and removes the percent signs found, so
    // searching again from the start comes to an end.
    for (const auto& c : codes)
        for (std::size_t at = text.find(c.code); at != std::u16string::npos; at = text.find(c.code))
            text.replace(at, 3, 1, c.c);
    // "\U+XXXX" as the character it names.
    for (std::size_t at = text.find(u"\\U+"); at != std::u16string::npos && at + 7 <= text.size();
         at = text.find(u"\\U+", at + 1))
    {
        char16_t value = 0;
        bool hex = true;
        for (std::size_t i = at + 3; i < at + 7 && hex; ++i)
        {
            const char16_t c = text[i];
            hex = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
            // Setting bit 0x20 folds capitals to small letters: for "00B0" the value runs 0, 0,
            // 11, 176, which is 0xB0. A character that is no hex digit spoils the value, but it
            // also clears hex, so the value is dropped.
            value = char16_t(value * 16 + (c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10));
        }
        // The search goes on one past this place, so a backslash decoded here is not taken as the
        // start of another code.
        if (hex) text.replace(at, 7, 1, value);
    }
    return text;
}

// A DXF copy whose dimensions name no block: group 2 dropped from every
// DIMENSION of the entities section.
inline void copyWithoutDimensionBlocks(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // For comparing only: the lines are written back untrimmed, so a carriage return left by the
    // binary read survives in the copy.
    const auto trimmed = [](std::string s) {
        while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
        std::size_t b = 0;
        while (b < s.size() && s[b] == ' ') ++b;
        return s.substr(b);
    };
    std::ofstream out(to, std::ios::binary);
    bool entities = false, dimension = false;
    // DXF comes as pairs of lines, group code then value. Stepping by two keeps a value that
    // happens to read "2" or "0" from being taken for a code.
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
    {
        const std::string code = trimmed(lines[i]), value = trimmed(lines[i + 1]);
        if (code == "2" && (value == "ENTITIES" || value == "BLOCKS" || value == "OBJECTS")) entities = value == "ENTITIES";
        // Every group 0 starts a new entity or record, so the dropping ends with the dimension
        // itself.
        if (code == "0") dimension = entities && (value == "DIMENSION" || value == "ARC_DIMENSION");
        if (dimension && code == "2") continue;
        out << lines[i] << '\n' << lines[i + 1] << '\n';
    }
    if (lines.size() % 2) out << lines.back() << '\n';
}

// The handle seed a DXF file's header gives: objects the load makes get
// handles from it on. 0 when the header has none.
inline std::uint64_t dxfHandleSeed(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    bool seed = false;
    for (std::string line; std::getline(in, line);)
    {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        // The variable's name is followed by group code 5 and then by the seed in hex: "7F2" gives
        // 2034. Only line ends are trimmed, hence the two spellings of the code.
        if (line == "$HANDSEED")
            seed = true;
        else if (seed && line != "  5" && line != "5")
            return std::stoull(line.substr(line.find_first_not_of(' ')), nullptr, 16);
    }
    return 0;
}

// Ink: pixels that differ from the corner's colour.
inline std::vector<bool> inkOf(const DecodedImage& image)
{
    std::vector<bool> ink(std::size_t(image.width) * image.height, false);
    const std::uint32_t background = image.at(0, 0);
    for (std::uint32_t y = 0; y < image.height; ++y)
        for (std::uint32_t x = 0; x < image.width; ++x)
            ink[std::size_t(y) * image.width + x] = image.at(int(x), int(y)) != background;
    return ink;
}

// The share of a's ink that b inks within two pixels.
inline double covered(const std::vector<bool>& a, const std::vector<bool>& b, int width, int height)
{
    // Not symmetric: ink that only b has goes unnoticed, so a full comparison takes both
    // directions. Both masks must have the given width and height. Ink at x = 10 is covered by ink
    // at x = 12 of the same row, not by ink at x = 13.
    std::size_t total = 0, hit = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            if (!a[std::size_t(y) * width + x]) continue;
            ++total;
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx)
                {
                    const int xx = x + dx, yy = y + dy;
                    found = xx >= 0 && yy >= 0 && xx < width && yy < height && b[std::size_t(yy) * width + xx];
                }
            hit += found;
        }
    // Without ink in a there is nothing to cover, which counts as full cover.
    return total ? double(hit) / double(total) : 1.0;
}

inline std::string convertedImage(const std::string& drawing, const std::string& out, std::int16_t zoomType = 0)
{
    // The fixed size gives the images of two drawings the same dimensions, as covered needs.
    IConverterPtr c = createConverter();
    c->put_ZoomType(zoomType);
    c->put_Width(800);
    c->put_Height(600);
    c->put_ImageFormat(3);
    if (c->put_InputFile(u16(drawing)) != ConvResult::kOk) return std::string();
    const ConvResult r = c->Convert(u16(out), nullptr);
    // A partial conversion still returns its image path; an empty string stands for failure.
    return (r == ConvResult::kOk || r == ConvResult::kPartial) ? out + ".png" : std::string();
}

} // namespace dim_block_pieces
