#pragma once
// Solid history attributes: a face, edge or vertex tied to the history of
// the solid it came from by a list of integer triples.

#include <cstdint>
#include <vector>

#include "modeler/acis/attributes/Attrib.h"

namespace ACIS
{
// The family base: no fields of its own, no record of its own.
class Adesksolidhistory : public Attrib
{
public:
    using Attrib::Attrib;
    std::string recordName(std::int32_t version) const override
    {
        return "acadsolidhistory-" + Attrib::recordName(version);
    }
};

class Adesksolidhistory_persubent : public Adesksolidhistory
{
    ACIS_RECORD_ROWS
public:
    struct Entry
    {
        std::int32_t first;
        std::int32_t second;
        std::int32_t third;
    };
    static constexpr const char* kRecordName = "persubent-acadsolidhistory-attrib";

    using Adesksolidhistory::Adesksolidhistory;
    Adesksolidhistory_persubent(File* pFile, std::int32_t first, std::int32_t second, std::int32_t third)
        : Adesksolidhistory(pFile), m_entries{{first, second, third}}
    {
    }
    std::string recordName(std::int32_t version) const override
    {
        return "persubent-" + Adesksolidhistory::recordName(version);
    }
    bool isPerSubentity() const { return true; }

    // The count the record declared when it held fewer triples (0 else).
    std::int32_t declaredCount() const noexcept { return m_declaredCount; }
    const std::vector<Entry>& entries() const noexcept { return m_entries; }

private:
    struct Triples;
    friend struct Triples;

    std::int32_t m_declaredCount = 0;
    std::vector<Entry> m_entries;
};
} // namespace ACIS
