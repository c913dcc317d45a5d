/*
 * Resolves a name written in a page to a resource of the section. materialize first refuses names
 * by their form, then compares the rest with the resources' href strings, so no file path is
 * opened here.
 */
#include "dwfimport/resources/DwfPackageAccess.h"

#include <algorithm>
#include <string_view>

#include "dwfimport/toolkit/DwfKitSection.h"

namespace HV_DWF_IMPORT {

std::int32_t Access::materialize(const std::u16string& name, const DwfKit::DwfKitResource** ppResource) const
{
    if (!ppResource) return kNoOutput;
    *ppResource = nullptr;
    const bool local = name.rfind(u"./", 0) == 0;
    const std::u16string leaf = local ? name.substr(2) : name;
    // "img/a.png" is refused, while "./img/a.png" goes on as "img/a.png".
    if (!local && name.find(u'/') != std::u16string::npos) return kBadName;
    // A name that climbs out of the page's folder, starts at a root or
    // names a drive refers to nothing inside the package.
    if (leaf.empty() || leaf.front() == u'/' || leaf.find(u'\\') != std::u16string::npos ||
        leaf.find(u':') != std::u16string::npos)
        return kBadName;
    // Checks each part between slashes: "a/../b" fails at its second.
    for (std::size_t at = 0; at <= leaf.size();)
    {
        const std::size_t end = std::min(leaf.find(u'/', at), leaf.size());
        const std::u16string_view part(leaf.data() + at, end - at);
        if (part == u".." || part == u".") return kBadName;
        at = end + 1;
    }
    if (!m_pSection) return kNotFound;
    const DwfKit::DwfKitResource* pFound = findByHref(leaf);
    if (!pFound && !m_pSection->resources.empty())
    {
        // A leaf that matches no href directly is tried in the first resource's folder: with
        // "p/1.xml" first, "a.png" is sought as "p/a.png".
        const std::u16string& first = m_pSection->resources.front().href;
        const std::size_t slash = first.rfind(u'/');
        if (slash != std::u16string::npos) pFound = findByHref(first.substr(0, slash + 1) + leaf);
    }
    if (!pFound) return kNotFound;
    // *ppResource stays null here, so a caller gets a resource only with kFound.
    if (pFound->openFails) return kOpenFailed;
    *ppResource = pFound;
    return kFound;
}

const DwfKit::DwfKitResource* Access::findByHref(const std::u16string& href) const
{
    for (const DwfKit::DwfKitResource& r : m_pSection->resources)
        if (r.href == href) return &r;
    return nullptr;
}

} // namespace HV_DWF_IMPORT
