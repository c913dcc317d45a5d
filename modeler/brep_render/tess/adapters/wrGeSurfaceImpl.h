#pragma once
// An adapter over one geometry surface of class S, which it owns.

#include <memory>

#include "modeler/brep_render/tess/adapters/wrSurfaceCommonImpl.h"

template <class S>
class wrGeSurfaceImpl : public wrSurfaceImpl
{
public:
    const WzGeSurface& geSurface() const override { return *surface; }
    const S& typedSurface() const noexcept { return *surface; }

protected:
    explicit wrGeSurfaceImpl(S* pSurface) noexcept : surface(pSurface) {}

    std::unique_ptr<S> surface;
};
