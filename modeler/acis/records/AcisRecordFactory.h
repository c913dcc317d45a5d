#pragma once
// Every object of a model is made from a name found in the data: a record
// from its record name, a subtype object inside braces from its subtype
// name, an embedded definition from its definition name. Each family of
// classes hands its table of (name, creator) rows to the registry once, at
// start-up (registerRecordFamilies below lists them); a name no family has
// registered yet is kept as a record or subtype of unknown type.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ACIS
{
class AUXStreamIn;
class AUXStreamOut;
class BASE_OBJECT;
class Definition;
class ENTITY;
class File;
class SUBTYPE_OBJECT;

// Creators make the object with its file (which lists it); ABException 1
// when it cannot be made.
using RecordCreator = ENTITY* (*)(File*);
using SubtypeCreator = SUBTYPE_OBJECT* (*)(File*);
using DefinitionCreator = Definition* (*)(File*);

struct RecordRow
{
    const char* name; // lower case
    RecordCreator create;
};
struct SubtypeRow
{
    const char* name;
    SubtypeCreator create;
};
struct DefinitionRow
{
    const char* name;
    DefinitionCreator create;
};

enum DefinitionKind : std::int32_t
{
    kCurveDefinition = 0,
    kSurfaceDefinition = 1,
    kPCurveDefinition = 2,
    kDefinitionKinds = 3,
};

// What readRecord met.
enum ReadRecordResult : std::int32_t
{
    kRecordRead = 0,
    kEndOfAcisData = 1, // "End-of-ACIS-data"
    kHistoryData = 2,   // "Begin-of-ACIS-History-Data"
    kEndOfAsmData = 4,  // "End-of-ASM-data"
};

// Registration: a name given a second time keeps its first creator.
void registerRecords(const RecordRow* pRows, std::size_t nRows);
void registerSubtypes(const SubtypeRow* pRows, std::size_t nRows);
void registerDefinitions(DefinitionKind kind, const DefinitionRow* pRows, std::size_t nRows);

// The creator registered under a lower-case record name, or null.
RecordCreator findRecordCreator(const char* pszName);

// One record (or marker) from the stream. A name whose trailing part is
// registered makes that class, its leading part kept as the unknown name;
// any other name makes an UnknownEntity that keeps the whole name.
std::int32_t readRecord(File& file, AUXStreamIn& in, ENTITY*& pRecord);
// One subtype from "{" to "}": a new object, or the earlier one "ref" names
// (null when no subtype has that number).
SUBTYPE_OBJECT* readSubtype(File& file, AUXStreamIn& in);
// In full the first time the object is written in a pass, as "ref" after.
void writeSubtype(SUBTYPE_OBJECT* pObject, AUXStreamOut& out);
// An embedded definition by its name (ABException 6 for a name its table
// lacks); the caller owns it.
std::unique_ptr<Definition> readDefinition(DefinitionKind kind, File& file, AUXStreamIn& in);
// The definition's name for the stream's version, then its fields.
void writeDefinition(Definition& definition, AUXStreamOut& out);
} // namespace ACIS
