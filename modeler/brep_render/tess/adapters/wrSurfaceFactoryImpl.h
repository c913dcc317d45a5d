#pragma once
// Builds the surface adapter of a face from the kind of its surface.

#include <atomic>
#include <cstdint>
#include <memory>

class WzBrFace;
class WzGeSurface;
class wrSurface;

namespace wrSurfaceFactory
{
// Faces whose NURBS form could not be made; their adapter answers neutrally.
extern std::atomic<std::uint64_t> unusableNurbsForms;

// A new adapter, owned by the caller, that takes the surface; null (the
// surface left where it was) for none of the adapter kinds.
wrSurface* adapterOfKind(std::unique_ptr<WzGeSurface>& pSurface);
} // namespace wrSurfaceFactory

// A new adapter for the face (owned by the caller), or null when the face
// has no surface.
wrSurface* createWrSurface(const WzBrFace& face);
