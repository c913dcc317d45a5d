#pragma once
// An object written inside braces within a record (an int_cur, an spl_sur).
// A subtype shared by several records is written once in full and then
// referred to by its number ("ref"), counted per read and per write.

#include <cstdint>
#include <string>

#include "modeler/acis/records/AUXLogical.h"
#include "modeler/acis/records/BASE_OBJECT.h"

namespace ACIS
{
class SUBTYPE_OBJECT : public BASE_OBJECT
{
public:
    // Appends the object to the file's subtype list (none for a null file).
    explicit SUBTYPE_OBJECT(File* pFile);

    AUXStreamIn& readFrom(AUXStreamIn& in) override { return in; }
    AUXStreamOut& writeTo(AUXStreamOut& out) override { return out; }
    virtual std::string subtypeName(std::int32_t version) const = 0;
    // Called instead of readDataVersion below version 21200.
    virtual void resetDataVersion() {}
    virtual void readDataVersion(AUXStreamIn&) {}
    virtual void writeDataVersion(AUXStreamOut&) {}
    // From version 21500, after the fields.
    virtual void readSubtypeFlag(AUXStreamIn&) {}
    virtual void writeSubtypeFlag(AUXStreamOut&) {}

    std::int32_t subtypeIndex() const noexcept { return m_subtypeIndex; }
    void setSubtypeIndex(std::int32_t index) noexcept { m_subtypeIndex = index; }
    void resetIndex() noexcept { m_subtypeIndex = -1; }

protected:
    AUXLogicalTF m_subtypeFlag;

private:
    std::int32_t m_subtypeIndex = -1;
};

} // namespace ACIS
