/*
 * Helpers that carry ACIS models between byte strings, memory streams and ACIS::File, and flatten
 * a loaded file into text or number lists that tests can compare. Models come from bytes a test
 * builds or from the encoded lines of a DXF file; readModel loads them, and the record listings or
 * writeModel take over from there. The text made from summaries and the text loaded from a record
 * list both have ASCII letters lowered and every line ended by a newline, so the two can be
 * compared directly. The helpers share no state, but those that take a stream move its position.
 */
#include "modeler/acis/AcisTestSupport.h"

#include <fstream>

#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/attributes/Attrib.h"
#include "modeler/acis/records/Attrib_Unknown_AsmHeader.h"
#include "modeler/acis/records/ENTITY.h"
#include "modeler/acis/records/ENTITYPatTemplate.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Coedge.h"
#include "modeler/acis/records/Edge.h"
#include "modeler/acis/records/Face.h"
#include "modeler/acis/records/Loop.h"
#include "modeler/acis/records/Lump.h"
#include "modeler/acis/records/Shell.h"
#include "modeler/acis/records/UnknownPart.h"
#include "modeler/acis/records/Vertex.h"
#include "modeler/acis/records/Wire.h"
#include "modeler/acis/stream/AUXStreamOutTextWZ.h"
#include "modeler/acis/stream/AUXStringOutStream.h"

namespace acistest
{
WzMemoryStreamPtr streamOf(const Bytes& bytes)
{
    // An empty input skips the write and gives an empty stream. The rewind matters because writing
    // leaves the position at the end, where a reader would find nothing.
    WzMemoryStreamPtr p = newMemoryStream(2048);
    if (!bytes.empty()) p->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
    p->rewind();
    return p;
}

Bytes bytesOf(WzStreamBuf* pStream)
{
    // Copies the whole stream wherever its position stands, so a caller need not rewind after
    // writing, but must not count on the old position afterwards.
    Bytes out(std::size_t(pStream->size()), '\0');
    pStream->rewind();
    if (!out.empty()) pStream->readBytes(out.data(), std::uint32_t(out.size()));
    return out;
}

bool readModel(ACIS::File& file, const Bytes& bytes, std::uint32_t* pFormat)
{
    WzMemoryStreamPtr p = streamOf(bytes);
    std::uint32_t format = 0;
    const bool ok = file.read(p.get(), &format);
    // Set even when the read fails; it is then 0 unless the read had already stored a format.
    if (pFormat) *pFormat = format;
    return ok;
}

Bytes writeModel(ACIS::File& file, std::uint32_t format)
{
    WzMemoryStreamPtr p = newMemoryStream(4096);
    file.write(p.get(), format);
    return bytesOf(p.get());
}

std::vector<std::string> recordLines(const ACIS::File& file)
{
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < file.recordCount(); ++i)
    {
        // Numbers here are positions in memory, with no shift for a header record, unlike in
        // recordSummaries.
        const ACIS::ENTITY* p = file.recordAt(std::int32_t(i));
        std::string line = std::to_string(i) + " ";
        std::string name = p->recordName(file.version());
        if (const ACIS::UnknownPart* pPart = p->unknownPart())
            name = name.empty() ? pPart->name() : pPart->name() + "-" + name;
        line += name + " $" + std::to_string(p->attribute().index()) + " " + std::to_string(p->idNumber());
        if (const auto* pAttrib = dynamic_cast<const ACIS::Attrib*>(p))
            line += " $" + std::to_string(pAttrib->nextAttrib().index()) + " $" +
                    std::to_string(pAttrib->previousAttrib().index()) + " $" + std::to_string(pAttrib->owner().index());
        if (const ACIS::UnknownPart* pPart = p->unknownPart())
        {
            line += " |";
            for (const ACIS::AcisToken& t : pPart->tokens()) line += " " + std::to_string(t.kind) + ":" + t.text;
        }
        lines.push_back(line);
    }
    return lines;
}

namespace
{
// Uses dynamic_cast, so derived classes count too and a null pointer gives false.
bool isTopologyRecord(const ACIS::ENTITY* p)
{
    return dynamic_cast<const ACIS::Body*>(p) || dynamic_cast<const ACIS::Lump*>(p) ||
           dynamic_cast<const ACIS::Shell*>(p) || dynamic_cast<const ACIS::Wire*>(p) ||
           dynamic_cast<const ACIS::Face*>(p) || dynamic_cast<const ACIS::Loop*>(p) ||
           dynamic_cast<const ACIS::Coedge*>(p) || dynamic_cast<const ACIS::Edge*>(p) ||
           dynamic_cast<const ACIS::Vertex*>(p);
}

// The record numbers a record writes in SAT text, in order.
std::vector<std::int32_t> writtenReferences(ACIS::ENTITY* p, std::int32_t version)
{
    // Writing the record to a string gives its links in file order without an accessor for each
    // class.
    ACIS::AUXStringOutStream text(nullptr);
    ACIS::AUXStreamOutTextWZ out(&text, version, 1e-7);
    p->writeTo(out);
    std::vector<std::int32_t> numbers;
    const std::string& t = text.text();
    // stol stops at the first character after the number, so "$-1 $12 #" gives -1 and 12. It
    // throws when no number follows a '$', so this suits records that use '$' only for references.
    for (std::size_t i = t.find('$'); i != std::string::npos; i = t.find('$', i + 1))
        numbers.push_back(std::int32_t(std::stol(t.substr(i + 1))));
    return numbers;
}
} // namespace

std::vector<RecordSummary> recordSummaries(const ACIS::File& file)
{
    // A model older than its "asmheader" record has it in memory only: the
    // numbers are those of the file.
    std::size_t first = 0;
    if (file.version() < ACIS::kAcisV20800 && file.recordCount() > 0 &&
        dynamic_cast<const ACIS::Attrib_Unknown_AsmHeader*>(file.recordAt(0)))
        first = 1;
    // Negative numbers mean no record and stay as they are. With first = 1, record 3 in memory
    // becomes 2 and -1 remains -1.
    const auto fileNumber = [first](std::int32_t n) { return n < 0 ? n : n - std::int32_t(first); };
    std::vector<RecordSummary> out;
    for (std::size_t i = first; i < file.recordCount(); ++i)
    {
        const ACIS::ENTITY* p = file.recordAt(std::int32_t(i));
        RecordSummary s;
        s.name = p->recordName(file.version());
        if (const ACIS::UnknownPart* pPart = p->unknownPart())
            s.name = s.name.empty() ? pPart->name() : pPart->name() + "-" + s.name;
        s.references.push_back(fileNumber(p->attribute().index()));
        if (const auto* pAttrib = dynamic_cast<const ACIS::Attrib*>(p))
        {
            s.references.push_back(fileNumber(pAttrib->nextAttrib().index()));
            s.references.push_back(fileNumber(pAttrib->previousAttrib().index()));
            s.references.push_back(fileNumber(pAttrib->owner().index()));
        }
        // The pattern of a known record from the version that files it.
        if (const auto* pPatterned = dynamic_cast<const ACIS::ENTITYPatTemplate*>(p);
            pPatterned && !p->unknownPart() && ACIS::since(file.version(), ACIS::kAcisV700))
            s.references.push_back(fileNumber(const_cast<ACIS::ENTITYPatTemplate*>(pPatterned)->pattern().index()));
        // The links of a topology record after its attribute and pattern.
        if (!p->unknownPart() && isTopologyRecord(p))
        {
            const std::vector<std::int32_t> numbers = writtenReferences(const_cast<ACIS::ENTITY*>(p), file.version());
            // With the pattern present, -1 -1 4 5 leaves 4 and 5; before that version, -1 4 5
            // leaves the same two. A wrong skip would list the attribute or pattern twice, or lose
            // a link.
            const std::size_t skip = ACIS::since(file.version(), ACIS::kAcisV700) ? 2 : 1;
            for (std::size_t k = skip; k < numbers.size(); ++k) s.references.push_back(fileNumber(numbers[k]));
        }
        if (const ACIS::UnknownPart* pPart = p->unknownPart())
            for (const ACIS::AcisToken& t : pPart->tokens())
                if (t.kind == ACIS::kSabPointer)
                {
                    // The number comes from the record the token resolves to, not from the token's
                    // text; an unresolved token counts as -1.
                    const ACIS::ENTITY* pTarget = pPart->referencedRecord(t);
                    s.references.push_back(fileNumber(pTarget ? pTarget->index() : -1));
                }
        out.push_back(s);
    }
    return out;
}

std::string summaryText(const std::vector<RecordSummary>& summaries)
{
    std::string out;
    for (const RecordSummary& s : summaries)
    {
        // Lowered in a copy, as the summaries are const. Name "Thing" with references -1 and 4
        // gives "thing -1 4".
        std::string name = s.name;
        for (char& c : name)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        out += name;
        for (std::int32_t r : s.references) out += " " + std::to_string(r);
        out += "\n";
    }
    return out;
}

namespace
{
std::string trimmedValue(std::string s)
{
    // The DXF file is opened in binary, so a CRLF line keeps its '\r'. Trailing blanks must stay,
    // since one may be the second half of "^ ".
    if (!s.empty() && s.back() == '\r') s.pop_back();
    return s;
}

// DXF text carries "^" as "^ "; the model's characters c (other than the
// blank) are stored as 159 - c.
std::string decodedSatLine(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // 'A' is 65 and is stored as 94, which is '^', so it arrives as "^ ". Skipping the blank
        // here keeps a stray one from following each 'A'.
        if (c == '^' && i + 1 < text.size() && text[i + 1] == ' ') ++i;
        out += c == ' ' ? ' ' : static_cast<char>(159 - c);
    }
    return out;
}
} // namespace

std::map<std::string, std::string> recordListFixture(const std::string& path)
{
    std::ifstream in(path);
    std::map<std::string, std::string> out;
    std::string line, handle;
    while (std::getline(in, line))
    {
        if (line.rfind("== ", 0) == 0)
        {
            // "== 1F REGION" gives the handle "1F"; without a second blank the rest of the line is
            // the handle.
            handle = line.substr(3, line.find(' ', 3) - 3);
            // Makes an entry even when no records follow, so an empty list differs from a missing
            // handle.
            out[handle];
            continue;
        }
        for (char& c : line)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (!handle.empty()) out[handle] += line + "\n";
    }
    return out;
}

std::vector<DxfModel> satModelsOfDxf(const std::string& path)
{
    static const char* const kTypes[] = {"3DSOLID",         "REGION",         "BODY",          "EXTRUDEDSURFACE",
                                         "LOFTEDSURFACE",   "REVOLVEDSURFACE", "SWEPTSURFACE", "PLANESURFACE"};
    std::ifstream in(path, std::ios::binary);
    std::vector<DxfModel> out;
    std::string code, value;
    bool inEntity = false, inModel = false;
    std::vector<std::string> lines;
    // Closes the current entity: decodes its lines, or drops its entry if it had none. out.back()
    // is that entity only while inEntity is set, so this must run before the next push_back.
    const auto finish = [&] {
        if (inEntity && !lines.empty())
        {
            for (const std::string& line : lines) out.back().sat += decodedSatLine(line) + "\n";
        }
        else if (inEntity)
            out.pop_back();
        lines.clear();
        inEntity = inModel = false;
    };
    while (std::getline(in, code) && std::getline(in, value))
    {
        value = trimmedValue(value);
        const int c = std::stoi(code);
        if (c == 0)
        {
            finish();
            for (const char* t : kTypes)
                if (value == t)
                {
                    inEntity = true;
                    out.push_back({value, "", ""});
                }
            continue;
        }
        if (!inEntity) continue;
        if (c == 5 && out.back().handle.empty()) out.back().handle = value;
        // Any other subclass marker ends the model part, so text groups elsewhere in the entity
        // are not taken as SAT lines.
        if (c == 100) inModel = value == "AcDbModelerGeometry";
        if (!inModel) continue;
        if (c == 1) lines.push_back(value);
        // Group 3 continues the line begun by group 1. Pieces are joined before decoding, so a "^
        // " split between them still decodes as one character.
        if (c == 3 && !lines.empty()) lines.back() += value;
    }
    // The last entity may have no group 0 after it to close it.
    finish();
    return out;
}
} // namespace acistest
