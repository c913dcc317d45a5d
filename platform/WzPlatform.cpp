// Placeholder translation unit so the platform library always has a body.
namespace wz::platform { int kPlatformLayerPresent = 1; }
