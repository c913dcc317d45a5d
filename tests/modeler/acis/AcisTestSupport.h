#pragma once
// Helpers of the ACIS model tests: models as bytes in memory streams, and a
// model's records as text lines to compare (name, attribute, id number,
// pattern, kept tokens with their kinds).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "modeler/acis/AcisFile.h"
#include "runtime/streams/WzStreamBuf.h"

namespace acistest
{
using Bytes = std::string;

WzMemoryStreamPtr streamOf(const Bytes& bytes);
Bytes bytesOf(WzStreamBuf* pStream);

// Reads the bytes into the file; the format word read into *pFormat.
bool readModel(ACIS::File& file, const Bytes& bytes, std::uint32_t* pFormat = nullptr);
// Writes the file in the format (ACIS::File::kFormatSat or kFormatSab, with
// a version or 0 for its own).
Bytes writeModel(ACIS::File& file, std::uint32_t format);

// One line per record: "index name attribute id | kind:text kind:text ...".
std::vector<std::string> recordLines(const ACIS::File& file);
// Record names in order, and per record the record numbers it refers to
// (attribute first, then the kept references in order).
struct RecordSummary
{
    std::string name;
    std::vector<std::int32_t> references;
};
std::vector<RecordSummary> recordSummaries(const ACIS::File& file);
// One line per record: its name in lower case and its references.
std::string summaryText(const std::vector<RecordSummary>& summaries);

// The record lists of an ezdxf fixture (fixtures/*.records), by handle, in
// the form of summaryText (names in lower case).
std::map<std::string, std::string> recordListFixture(const std::string& path);

// The SAT models of a DXF file's modeler-geometry entities, by handle, with
// the groups 1 and 3 joined into lines and their character coding undone.
struct DxfModel
{
    std::string type;
    std::string handle;
    Bytes sat;
};
std::vector<DxfModel> satModelsOfDxf(const std::string& path);
} // namespace acistest
