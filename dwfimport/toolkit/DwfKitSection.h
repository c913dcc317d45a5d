#pragma once
// A section of a package's manifest: a plot sheet (ePlot), a 3D model
// (eModel) or another kind, with its title, object id, properties, paper and
// resources.

#include <optional>
#include <string>
#include <vector>

#include "dwfimport/toolkit/DwfKitPaper.h"
#include "dwfimport/toolkit/DwfKitProperty.h"
#include "dwfimport/toolkit/DwfKitResource.h"

namespace DwfKit {

class DwfKitSection
{
public:
    enum Type : std::uint8_t
    {
        kEPlot,
        kEModel,
        kOther,
    };

    Type type = kEPlot;
    // A section that claims the plot type but is not a plot section object.
    bool plotSectionObject = true;
    std::u16string title;
    std::u16string objectId;
    std::vector<DwfKitProperty> properties;
    std::optional<DwfKitPaper> paper;
    std::vector<DwfKitResource> resources;
    // The descriptor cannot be read (readDescriptor throws).
    bool descriptorFails = false;

    // The type's name ("ePlot", "eModel", "other").
    const char16_t* typeName() const noexcept;
    // The type's name, "_" and the object id.
    std::u16string uniqueName() const { return std::u16string(typeName()) + u"_" + objectId; }
    // The property of the name in the category, or null.
    const DwfKitProperty* findProperty(const std::u16string& name, const std::u16string& category) const noexcept;
    // The resources of a role in package order.
    std::vector<const DwfKitResource*> resourcesByRole(const std::u16string& role) const;
    // Reads the section's descriptor; DwfKitError when it is damaged.
    void readDescriptor() const;
};

} // namespace DwfKit
