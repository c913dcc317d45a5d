#pragma once
// The tail of a record the system cannot read field by field, kept token by
// token, and the part of its name nothing knew. References among the tokens
// follow their records when the records are renumbered.

#include <cstdint>
#include <map>
#include <string>

#include "modeler/acis/records/BASE_OBJECT.h"
#include "modeler/acis/stream/AcisToken.h"

namespace ACIS
{
class ENTITY;

class UnknownPart : public BASE_OBJECT
{
public:
    UnknownPart(File* pFile, std::string name) : BASE_OBJECT(pFile), m_name(std::move(name)) {}

    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    const std::string& name() const noexcept { return m_name; }
    void resolveReferences(bool collect);

    // The kept tokens; the text of a reference is the number last read or written.
    const AcisTokenList& tokens() const noexcept { return m_tokens; }
    // The record a reference token stands for once resolved (null for none).
    ENTITY* referencedRecord(const AcisToken& token) const;
    std::int32_t version() const noexcept { return m_version; }

private:
    std::int32_t m_version = 0;
    std::string m_name;
    AcisTokenList m_tokens;
    // The record each reference token's text stands for.
    std::map<std::string, ENTITY*> m_pointers;
};
} // namespace ACIS
