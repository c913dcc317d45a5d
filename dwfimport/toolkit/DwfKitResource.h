#pragma once
// A resource of a package section: its class, role ("2d streaming graphics",
// "2d vector overlay", "2d vector markup", "raster overlay", "font", "3d
// streaming graphics"), MIME type, object id, HREF inside the package, its
// 4 x 4 transform as 16 stored numbers, its relationships, and its content:
// for a W2D resource (and a DWFx page, whose page reader reports the page as
// the same opcode events) the stream of its opcode events, for an image or a
// font its bytes, for a 3D model the W3D events.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dwfimport/toolkit/DwfKitEventStream.h"
#include "dwfimport/toolkit/W3dKitEvent.h"
#include "dwfimport/toolkit/XpsKitElement.h"

namespace DwfKit {

inline constexpr const char16_t* kRoleGraphics2d = u"2d streaming graphics";
inline constexpr const char16_t* kRoleVectorOverlay = u"2d vector overlay";
inline constexpr const char16_t* kRoleVectorMarkup = u"2d vector markup";
inline constexpr const char16_t* kRoleRasterOverlay = u"raster overlay";
inline constexpr const char16_t* kRoleFont = u"font";
inline constexpr const char16_t* kRoleGraphics3d = u"3d streaming graphics";
inline constexpr const char16_t* kMimeW2d = u"application/x-w2d";
// W2D content this importer cannot read.
inline constexpr const char16_t* kMimeW2dUnreadable = u"application/x-w2d-s";
inline constexpr const char16_t* kMimeW3d = u"application/x-w3d";
// W3D content this importer cannot read.
inline constexpr const char16_t* kMimeW3dUnreadable = u"application/x-w3d-s";
// The relationship of a DWFx page to the W2D stream that extends it.
inline constexpr const char16_t* kRelationW2dExtension = u"2d graphics extension";

struct DwfKitRelationship
{
    std::u16string type;
    // The object id of the resource it leads to.
    std::u16string resourceId;
};

struct DwfKitResource
{
    enum Class : std::uint8_t
    {
        kGraphic,  // W2D, W3D and DWFx pages
        kImage,
        kFont,
        kOther,
    };

    Class resourceClass = kGraphic;
    std::u16string role;
    std::u16string mimeType = kMimeW2d;
    std::u16string href;
    std::u16string objectId;
    std::vector<DwfKitRelationship> relationships;
    // Image and font bytes (null for none).
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    // An image's extents: minimum x, minimum y, maximum x, maximum y.
    std::array<double, 4> extents{0, 0, 0, 0};
    // The names of the parts a DWFx page refers to, as written in the page.
    std::vector<std::u16string> pageReferences;
    // A font's name in the W2D streams that use it.
    std::u16string logfontName;
    // The 3D model's events (null for other resources).
    std::shared_ptr<const std::vector<W3dKitEvent>> w3dEvents;
    // Opening the resource's content throws (a damaged part).
    bool openFails = false;
    // t0..t15; the identity by default.
    std::array<double, 16> transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // A DWFx page's fixed-page elements (null when the page reader reports
    // the page as W2D events only).
    std::shared_ptr<const std::vector<XpsKitElement>> pageElements;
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
