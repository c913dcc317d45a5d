/*
 * Reads one geometry definition from SAT text held in memory and writes one back as text, both at
 * a chosen version, so that a test can compare tokens directly. The typed read goes through the
 * untyped one and answers null when the text gave a definition of another class.
 */
#pragma once
// Definitions read from and written to SAT text at a version, for the
// geometry definition tests.

#include <memory>
#include <string>

#include "modeler/acis/AcisStreamFixtures.h"
#include "modeler/acis/records/AcisRecordFactory.h"
#include "modeler/acis/records/Definition.h"

namespace acistest
{
inline std::unique_ptr<ACIS::Definition> readDefinitionText(ACIS::DefinitionKind kind, ACIS::File& file,
                                                            const std::string& text, std::int32_t version)
{
    TextReader reader(text, version);
    return ACIS::readDefinition(kind, file, reader.stream);
}

inline std::string writeDefinitionText(ACIS::Definition& definition, std::int32_t version)
{
    TextWriter writer(version);
    ACIS::writeDefinition(definition, writer.stream);
    return writer.bytes();
}

template <class T>
std::unique_ptr<T> readAs(ACIS::DefinitionKind kind, ACIS::File& file, const std::string& text, std::int32_t version)
{
    std::unique_ptr<ACIS::Definition> p = readDefinitionText(kind, file, text, version);
    // Checked before the release, so that on a mismatch the unique_ptr still owns the definition
    // and deletes it.
    if (!dynamic_cast<T*>(p.get())) return nullptr;
    return std::unique_ptr<T>(static_cast<T*>(p.release()));
}
} // namespace acistest
