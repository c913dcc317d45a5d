#pragma once
// A record of an ACIS model: one line of SAT, one tagged record of SAB. A
// record is made with its file, which lists it at once; its index is its
// position there. Its own fields start with the first attribute of its chain
// and, from version 700, an id number.

#include <cstdint>
#include <memory>
#include <string>

#include "modeler/acis/records/BASE_OBJECT.h"
#include "modeler/acis/stream/AUXPointer.h"

namespace ACIS
{
class Attrib;
class UnknownPart;

class ENTITY : public BASE_OBJECT
{
public:
    // Appends the record to the file's record list (none for a null file).
    explicit ENTITY(File* pFile);
    ~ENTITY() override;

    AUXStreamIn& readFrom(AUXStreamIn& in) override;
    AUXStreamOut& writeTo(AUXStreamOut& out) override;
    // Records whose fields may be followed by data the record end skip passes.
    virtual bool mayHaveTrailingData() const { return false; }
    // The name written for the version: the class's word, "-" and its
    // base's name.
    virtual std::string recordName(std::int32_t version) const = 0;
    // Found in the registry only under the name its class writes, byte for byte.
    virtual bool requiresExactName() const { return false; }
    // Turns every reference from a number into a record.
    virtual void resolveReferences(bool collect);
    // A record of a type nothing here knows: references to it are kept
    // whatever class the field expects.
    virtual bool isUnknownRecord() const { return false; }

    // The name (with an unknown prefix in front), the fields, the kept tail
    // and the record end.
    void writeRecord(AUXStreamOut& out);

    std::int32_t index() const noexcept { return m_index; }
    void setIndex(std::int32_t index) noexcept { m_index = index; }
    std::int32_t idNumber() const noexcept { return m_idNumber; }
    AUXPointer& attribute() noexcept { return m_attribute; }
    const AUXPointer& attribute() const noexcept { return m_attribute; }
    // The first attribute (ABException 6 while unresolved).
    Attrib* firstAttribute() const;
    UnknownPart* unknownPart() const noexcept { return m_pUnknownPart.get(); }
    void setUnknownPart(std::unique_ptr<UnknownPart> pPart);

    // Hangs an unlinked attribute at the end of the chain (ABException 4
    // for a null or linked one).
    void attachAttribute(Attrib* pAttrib);
    // Takes an attribute out of the chain, after detaching and deleting the
    // attributes it carries itself (4 for a wrong owner, 6 for a chain whose
    // links disagree).
    void detachAttribute(Attrib* pAttrib);

private:
    std::int32_t m_index = -1;
    AUXPointer m_attribute;
    std::int32_t m_idNumber = -1;
    std::unique_ptr<UnknownPart> m_pUnknownPart;
};
} // namespace ACIS
