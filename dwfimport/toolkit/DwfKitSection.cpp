/*
 * Answers questions about a section by scanning its lists in order, and reports a damaged
 * descriptor by throwing.
 */
#include "dwfimport/toolkit/DwfKitSection.h"

#include "dwfimport/toolkit/DwfKitError.h"

namespace DwfKit {

const char16_t* DwfKitSection::typeName() const noexcept
{
    switch (type)
    {
    case kEPlot: return u"ePlot";
    case kEModel: return u"eModel";
    case kOther: break;
    }
    return u"other";
}

const DwfKitProperty* DwfKitSection::findProperty(const std::u16string& name,
                                                  const std::u16string& category) const noexcept
{
    // Both strings must match exactly; of duplicates, the first one wins.
    for (const DwfKitProperty& p : properties)
        if (p.name == name && p.category == category) return &p;
    return nullptr;
}

std::vector<const DwfKitResource*> DwfKitSection::resourcesByRole(const std::u16string& role) const
{
    // The pointers lead into this section's own resources, so they hold only while the section
    // lives and that vector is not changed.
    std::vector<const DwfKitResource*> out;
    for (const DwfKitResource& r : resources)
        if (r.role == role) out.push_back(&r);
    return out;
}

void DwfKitSection::readDescriptor() const
{
    if (descriptorFails) throw DwfKitError(DwfKitError::kReadError, u"the section descriptor is damaged");
}

} // namespace DwfKit
