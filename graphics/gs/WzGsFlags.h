#pragma once
// Every bit of the flag words of the graphics system's device, view and view
// vectorizer, named once.

#include <cstdint>

// WzGsBaseVectorizeDevice::flags.
enum WzGsDeviceFlag : std::uint32_t
{
    kGsDeviceInvalid = 0x1,               // the whole device must be redrawn
    kGsDeviceSortRenderTypes = 0x2,       // views keep drawables ordered by render type
    kGsDeviceDisplayAll = 0x4,            // every drawable drawn whatever its overlay; containers play every child
    kGsDeviceRedrawsHighlight = 0x8,      // capability: the device redraws highlight changes itself
    kGsDeviceRedrawsMarkers = 0x10,       // capability: the same for selection markers
    kGsDeviceBlockRefNodes = 0x20,        // capability: block references get their own nodes
    kGsDeviceOverlaysPerRenderType = 0x40,
    kGsDeviceRasterReserved = 0x80,       // set by the raster device, read by nothing here
    kGsDeviceCompositeClient = 0x100,
    kGsDeviceParallelScreenPass = 0x200,
    kGsDeviceMultiViewPass = 0x400,       // the geometry pass regenerates two or more views
    kGsDevicePaperScale = 0x800,          // some view's paper scale ratio differs from 1
    kGsDeviceViewportAppData = 0x1000,    // some view's viewport answers the application-data test differently
    kGsDeviceCullingVolumes = 0x2000,     // the device keeps culling volumes for its views
    kGsDeviceDisplayContextFlag2 = 0x4000,
    kGsDeviceFrameRateLimit = 0x8000,     // views with a frame rate get a time limit per pass
    kGsDeviceMaterialMapper = 0x10000,    // the device makes mapping objects for materials
    kGsDeviceUpdateContextFlag4 = 0x20000,
    // The capability bits isModelCompatible compares.
    kGsDeviceCapabilityMask = 0x8 | 0x10 | 0x20,
};

// WzGsBaseVectorizeDevice::regenFlags, the device's second flag word.
enum WzGsRegenFlag : std::uint32_t
{
    kGsRegenMultithreaded = 0x1,
    kGsRegenAlternateThreadLimit = 0x4,
    kGsRegenTiming = 0x10,
};

// WzGsBaseVectorizeDevice::options, chosen by derived devices.
enum WzGsDeviceOption : std::uint32_t
{
    kGsOptionRequestMtServices = 0x1,  // one shot, for the next update without a rectangle
    kGsOptionMtDisplay = 0x2,
    kGsOptionTimedUpdate = 0x10,
    kGsOptionPartialUpdate = 0x20,
};

// WzGsViewImpl::flags.
enum WzGsViewFlag : std::uint32_t
{
    kGsViewInvalid = 0x1,                 // needs repaint
    kGsViewRegenNeeded = 0x2,
    kGsViewBorderVisible = 0x4,
    kGsViewFrontClip = 0x8,
    kGsViewBackClip = 0x10,
    kGsViewPerspective = 0x20,
    kGsViewHidden = 0x40,
    kGsViewThreeStateZero = 0x80,
    kGsViewThreeStateOne = 0x100,
    kGsViewEyeToWorldValid = 0x200,
    kGsViewWorldToEyeValid = 0x400,
    kGsViewDisplayMode4 = 0x800,          // adds 4 to the vectorizer's display mode bits
    kGsViewSelecting = 0x1000,
    kGsViewCullingVolumeCurrent = 0x2000,
    kGsViewMode1Option = 0x4000,
    kGsViewMode2Option = 0x8000,
    kGsViewPlainOption = 0x10000,
    kGsViewModelsNotified = 0x20000,      // set by the model notification at the end of a pass
    kGsViewOptionOn = 0x40000,            // the per-view option, on by default
    kGsViewDefaultFlags = kGsViewInvalid | kGsViewOptionOn,
};

// ViewClientInfo::flags.
enum WzGsClientFlag : std::uint32_t
{
    kGsClientNestedViewport = 0x1,  // a viewport nested in a paper-space layout
    kGsClientOverallView = 0x2,     // the layout's overall view
    kGsClientNoListInvalidate = 0x4,
    kGsClientGivenIndex = 0x8,      // viewportIndex is the local index to use
};

// WzGsBaseVectorizer's option word (bits copied from the device per view).
enum WzGsVectorizerFlag : std::uint32_t
{
    kGsVectorizerTransformClipLog = 0x800000,
    kGsVectorizerPaperScale = 0x1000000,
    kGsVectorizerViewportAppData = 0x2000000,
};

// Mask of all thirteen overlays.
inline constexpr std::uint32_t kGsAllOverlays = 0x1FFF;
