/*
 * Turns names in a stream into model objects and objects back into names. The look-ups go through
 * one registry, which the first of them fills by running the family registrations. A reader takes
 * a name, finds its creator, makes the object with its file and then lets the object read its own
 * fields; a writer puts the name first and the fields after it. Subtypes also take numbers from
 * the file, so that a repeated one goes on the stream as a short reference.
 */
#include "modeler/acis/records/AcisRecordFactory.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "modeler/acis/ABException.h"
#include "modeler/acis/AcisFile.h"
#include "modeler/acis/AcisText.h"
#include "modeler/acis/AcisVersions.h"
#include "modeler/acis/attributes/AcisAttributeRecords.h"
#include "modeler/acis/geometry/curves/AcisCurveRecords.h"
#include "modeler/acis/geometry/surfaces/AcisSurfaceRecords.h"
#include "modeler/acis/records/AcisCoreRecords.h"
#include "modeler/acis/records/AcisTopologyRecords.h"
#include "modeler/acis/records/Definition.h"
#include "modeler/acis/records/ENTITY.h"
#include "modeler/acis/records/SUBTYPE_OBJECT.h"
#include "modeler/acis/records/SubUnknown.h"
#include "modeler/acis/records/UnknownEntity.h"
#include "modeler/acis/records/UnknownPart.h"
#include "modeler/acis/stream/AUXStreamBufWZIn.h"
#include "modeler/acis/stream/AUXStreamIn.h"
#include "modeler/acis/stream/AUXStreamOut.h"

namespace ACIS
{
namespace
{
// Records are found by exact key in a map, while subtypes and definitions are scanned in the order
// they were registered, without regard to letter case. The first matching row wins there, so a
// later duplicate stays in the list but is not reached.
struct Registry
{
    std::map<std::string, RecordCreator> records;
    std::vector<SubtypeRow> subtypes;
    std::vector<DefinitionRow> definitions[kDefinitionKinds];
};

// Gives the registry without starting the registration. The register functions must use this one:
// they run inside the call_once of registry(), and entering that again on the same flag would
// deadlock.
Registry& registryInstance()
{
    static Registry registry;
    return registry;
}

// The families of record classes, registered once before the first look-up.
void registerRecordFamilies()
{
    registerCoreRecords();
    registerAttributeRecords();
    registerCurveRecords();
    registerPCurveRecords();
    registerSurfaceRecords();
    registerTopologyRecords();
}

// Look-ups come through here, so the tables are complete before the first search. Threads that
// arrive together wait for the one that registers; if that one throws, the next call tries again.
Registry& registry()
{
    static std::once_flag once;
    std::call_once(once, registerRecordFamilies);
    return registryInstance();
}
} // namespace

void registerRecords(const RecordRow* pRows, std::size_t nRows)
{
    // emplace leaves an entry that is already there untouched, which is what keeps the first
    // creator of a name.
    for (std::size_t i = 0; i < nRows; ++i) registryInstance().records.emplace(pRows[i].name, pRows[i].create);
}

void registerSubtypes(const SubtypeRow* pRows, std::size_t nRows)
{
    registryInstance().subtypes.insert(registryInstance().subtypes.end(), pRows, pRows + nRows);
}

void registerDefinitions(DefinitionKind kind, const DefinitionRow* pRows, std::size_t nRows)
{
    // The kind is used as an index without a check, so it must be 0, 1 or 2; kDefinitionKinds is
    // the size of the array and not a kind.
    auto& rows = registryInstance().definitions[kind];
    rows.insert(rows.end(), pRows, pRows + nRows);
}

// The key is matched as given, so the caller lowers the case first, as readRecord does. The text
// must not be null, since a std::string is made from it.
RecordCreator findRecordCreator(const char* pszName)
{
    const auto& records = registry().records;
    const auto found = records.find(pszName);
    return found == records.end() ? nullptr : found->second;
}

// Tries the whole name, then the end and history markers, then ever shorter tails of the name.
// pRecord stays null for a marker and also when reading the fields throws, because it is set only
// at the end.
std::int32_t readRecord(File& file, AUXStreamIn& in, ENTITY*& pRecord)
{
    pRecord = nullptr;
    std::string name;
    in.readRecordName(name);
    const std::string key = lowerCopy(name.data(), name.size());

    ENTITY* pObject = nullptr;
    if (RecordCreator create = findRecordCreator(key.c_str()))
    {
        pObject = create(&file);
        if (!pObject) throw ABException(kAbCannotCreate);
        // Some classes accept only their exact spelling, compared with the name as read and not
        // with the lowered key. The object has to exist before it can be asked, so a refused one
        // is taken off the file's list again and the name is treated as unregistered.
        if (pObject->requiresExactName() && pObject->recordName(in.version()) != name)
        {
            file.discardLastRecord(pObject);
            pObject = nullptr;
        }
    }
    if (!pObject)
    {
        if (equalsNoCase(key.c_str(), "End-of-ACIS-data")) return kEndOfAcisData;
        if (equalsNoCase(key.c_str(), "End-of-ASM-data")) return kEndOfAsmData;
        if (equalsNoCase(key.c_str(), "Begin-of-ACIS-History-Data")) return kHistoryData;
        // The longest registered tail of the name makes the record.
        std::string unknownName = key;
        // Going from the leftmost dash to the right tries the longest tail first. With only "body"
        // registered, "x-y-body" tries "y-body", then "body" at dash 3; the record becomes a Body
        // and "x-y" is kept as its unknown name.
        for (std::size_t dash = key.find('-'); dash != std::string::npos; dash = key.find('-', dash + 1))
            if (RecordCreator create = findRecordCreator(key.c_str() + dash + 1))
            {
                pObject = create(&file);
                if (!pObject) throw ABException(kAbCannotCreate);
                unknownName = key.substr(0, dash);
                // A class may write a longer name than the tail it was found
                // under: when the whole would pass the longest name a model
                // holds, the record stays unknown and keeps its name.
                if (dash + 1 + pObject->recordName(in.version()).size() > AUXStreamBufWZIn::kMaxToken)
                {
                    file.discardLastRecord(pObject);
                    pObject = nullptr;
                    unknownName = key;
                }
                break;
            }
        if (!pObject) pObject = new UnknownEntity(&file);
        pObject->setUnknownPart(std::make_unique<UnknownPart>(&file, std::move(unknownName)));
    }
    // The class reads its own fields first and the unknown part reads after them, so the order of
    // these two calls matters. Skipping to the record's end then lets the next call start at a
    // name even if fields were left over.
    pObject->readFrom(in);
    if (UnknownPart* pPart = pObject->unknownPart()) pPart->readFrom(in);
    in.skipToRecordEnd();
    pRecord = pObject;
    return kRecordRead;
}

SUBTYPE_OBJECT* readSubtype(File& file, AUXStreamIn& in)
{
    // Held until the function returns, so it spans subtypes that are read from within this one's
    // fields.
    AcisNestingGuard nesting(in);
    in.readSubtypeStart();
    std::string name;
    in.readRecordName(name);
    if (equalsNoCase(name.c_str(), "ref"))
    {
        std::int32_t number = -1;
        in.readLong(number);
        in.readSubtypeEnd();
        // Only a subtype read to its end has a number.
        return file.findSubtype(number);
    }
    SUBTYPE_OBJECT* pObject = nullptr;
    for (const SubtypeRow& row : registry().subtypes)
        if (equalsNoCase(row.name, name.c_str()))
        {
            pObject = row.create(&file);
            break;
        }
    // It keeps its name, so that it writes back as read.
    if (!pObject) pObject = new SubUnknown(&file, name);
    // The number is taken before the fields are read, at the same point where writeSubtype takes
    // it, but given to the object only after the closing brace.
    const std::int32_t number = file.nextSubtypeNumber();
    // Streams before version 21200 carry no data version here, so the object's own is reset
    // instead of read. The flag from version 21500 on follows the fields.
    if (before(in.version(), kAcisV21200)) pObject->resetDataVersion();
    else pObject->readDataVersion(in);
    pObject->readFrom(in);
    if (since(in.version(), kAcisV21500)) pObject->readSubtypeFlag(in);
    in.readSubtypeEnd();
    file.numberSubtype(pObject, number);
    return pObject;
}

// An index of -1 marks an object not yet written in this pass; any other index is written as a
// reference to the earlier copy.
void writeSubtype(SUBTYPE_OBJECT* pObject, AUXStreamOut& out)
{
    // A missing object is written as a reference no subtype answers.
    out.writeSubtypeStart();
    if (!pObject)
    {
        out.writeRecordName("ref");
        out.writeLong(-1);
    }
    else if (pObject->subtypeIndex() == -1)
    {
        out.writeRecordName(pObject->subtypeName(out.version()));
        // The index must be set before the fields are written: if the object is met again inside
        // its own fields, it then goes out as a reference instead of recursing without end.
        pObject->setSubtypeIndex(pObject->file() ? pObject->file()->nextSubtypeNumber() : 0);
        pObject->writeDataVersion(out);
        pObject->writeTo(out);
        if (since(out.version(), kAcisV21500)) pObject->writeSubtypeFlag(out);
    }
    else
    {
        out.writeRecordName("ref");
        out.writeLong(pObject->subtypeIndex());
    }
    out.writeSubtypeEnd();
}

void writeDefinition(Definition& definition, AUXStreamOut& out)
{
    out.writeRecordName(definition.definitionName(out.version()));
    definition.writeTo(out);
}

// Unlike records and subtypes, a definition has no unknown form, so an unmatched name or a creator
// that gives null ends in the exception. The unique_ptr frees the object when reading its fields
// throws.
std::unique_ptr<Definition> readDefinition(DefinitionKind kind, File& file, AUXStreamIn& in)
{
    AcisNestingGuard nesting(in);
    std::string name;
    in.readRecordName(name);
    for (const DefinitionRow& row : registry().definitions[kind])
        if (equalsNoCase(row.name, name.c_str()))
        {
            std::unique_ptr<Definition> pObject(row.create(&file));
            if (!pObject) break;
            pObject->readFrom(in);
            return pObject;
        }
    throw ABException(kAbUnresolved);
}
} // namespace ACIS
