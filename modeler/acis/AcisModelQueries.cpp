// What a model answers about its body as a whole.

#include "modeler/acis/AcisFile.h"
#include "modeler/acis/attributes/AcisColorAttributes.h"
#include "modeler/acis/records/Body.h"
#include "modeler/acis/records/Face.h"

namespace ACIS
{
// A model may list a face before its body, so the loop runs to the end. Faces count whether or not
// they belong to the first body found, the one asked about being a planar sheet.
std::int32_t File::bodyKind() const
{
    const Body* pBody = nullptr;
    bool anyFace = false;
    bool anyOpen = false;
    for (std::size_t i = 0; i < recordCount(); ++i)
    {
        ENTITY* p = recordAt(std::int32_t(i));
        if (!pBody) pBody = dynamic_cast<const Body*>(p);
        if (const auto* pFace = dynamic_cast<const Face*>(p))
        {
            anyFace = true;
            if (!anyOpen && pFace->isOpen()) anyOpen = true;
        }
    }
    // The order of these tests decides: a planar sheet gives 3 even when a face is open, and one
    // open face among closed ones gives 4.
    if (!pBody) return 0;
    if (pBody->isPlanarSheet()) return 3;
    if (!anyFace) return 1;
    return anyOpen ? 4 : 2;
}

bool File::hasMaterialAttribute() const
{
    for (std::size_t i = 0; i < recordCount(); ++i)
        if (dynamic_cast<const Adesk_material*>(recordAt(std::int32_t(i)))) return true;
    return false;
}
} // namespace ACIS
