#pragma once
// A resource of a package section: its role ("2d streaming graphics", "2d
// vector overlay", "2d vector markup", "raster overlay", "font"), MIME type,
// HREF inside the package, its 4 x 4 transform as 16 stored numbers, and for
// a W2D resource the stream of its opcode events.

#include <array>
#include <memory>
#include <string>

#include "dwfimport/toolkit/DwfKitEventStream.h"

namespace DwfKit {

inline constexpr const char16_t* kRoleGraphics2d = u"2d streaming graphics";
inline constexpr const char16_t* kRoleVectorOverlay = u"2d vector overlay";
inline constexpr const char16_t* kRoleVectorMarkup = u"2d vector markup";
inline constexpr const char16_t* kRoleRasterOverlay = u"raster overlay";
inline constexpr const char16_t* kRoleFont = u"font";
inline constexpr const char16_t* kMimeW2d = u"application/x-w2d";
// W2D content this importer cannot read.
inline constexpr const char16_t* kMimeW2dUnreadable = u"application/x-w2d-s";

struct DwfKitResource
{
    std::u16string role;
    std::u16string mimeType = kMimeW2d;
    std::u16string href;
    // t0..t15; the identity by default.
    std::array<double, 16> transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The W2D content (null for other resources). Each open gives a stream
    // from the first event.
    std::shared_ptr<const DwfKitEventStream> events;

    std::unique_ptr<DwfKitEventStream> openEvents() const
    {
        if (!events) return std::make_unique<DwfKitEventStream>();
        auto p = std::make_unique<DwfKitEventStream>(*events);
        p->rewind();
        return p;
    }
};

} // namespace DwfKit
