/*
 * Handles a record in one fixed order, base part, then the derived class's fields through a hook,
 * then the kept rest; writing must follow reading or the fields shift.
 */
#include "modeler/acis/attributes/Eye.h"

namespace ACIS
{
Eye::Eye(File* pFile) : Attrib(pFile)
{
}

Eye::~Eye() = default;

AUXStreamIn& Eye::readFrom(AUXStreamIn& in)
{
    Attrib::readFrom(in);
    readOwn(in);
    m_rest = std::make_unique<UnknownPart>(file(), std::string());
    m_rest->readFrom(in);
    return in;
}

AUXStreamOut& Eye::writeTo(AUXStreamOut& out)
{
    Attrib::writeTo(out);
    writeOwn(out);
    // Null until a read has made it.
    if (m_rest) m_rest->writeTo(out);
    return out;
}

void Eye::resolveReferences(bool collect)
{
    Attrib::resolveReferences(collect);
    resolveOwn(collect);
    if (m_rest) m_rest->resolveReferences(collect);
}
} // namespace ACIS
