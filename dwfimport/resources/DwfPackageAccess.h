#pragma once
// The parts of a package a DWFx page refers to (its fonts, images and
// resource dictionaries), found by the name written in the page among the
// section's resources, never outside the package. One lives for the reading
// of one page.

#include <cstdint>
#include <string>

namespace DwfKit {
class DwfKitSection;
struct DwfKitResource;
} // namespace DwfKit

namespace HV_DWF_IMPORT {

class Access
{
public:
    enum Result : std::int32_t
    {
        kFound = 0,
        kOpenFailed = 10,
        kBadName = 15,
        kNotFound = 17,
        kNoOutput = 18,
    };

    // pSection null: no section was given.
    Access(const DwfKit::DwfKitSection* pSection, const DwfKit::DwfKitResource* pPage)
        : m_pSection(pSection), m_pPage(pPage)
    {
    }

    // The resource the name refers to in *ppResource (code 0); 18 without
    // ppResource, 15 for a name with a "/" but no leading "./", or one with
    // a "\", a ":", a "." or ".." part or a root (it would leave the page's
    // folder), 17 when the section
    // holds no such part, 10 when its content cannot be opened.
    std::int32_t materialize(const std::u16string& name, const DwfKit::DwfKitResource** ppResource) const;

    const DwfKit::DwfKitResource* page() const noexcept { return m_pPage; }

private:
    const DwfKit::DwfKitResource* findByHref(const std::u16string& href) const;

    const DwfKit::DwfKitSection* m_pSection;
    const DwfKit::DwfKitResource* m_pPage;
};

} // namespace HV_DWF_IMPORT
