#pragma once
// An implementation object in static storage, attached to a global handle (the
// global axis lines and coordinate planes). Releasing it from its handle does
// nothing; it is destroyed like any static object at exit. Define it before the
// handle that holds it, so that it outlives that handle.

template <class TImpl>
class WzGeStaticImpl final : public TImpl
{
public:
    using TImpl::TImpl;

    void destroy() noexcept override {}
};
