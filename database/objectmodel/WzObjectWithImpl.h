#pragma once
// One heap block for a database object: the interface object of a class X
// followed by its implementation record XImpl. The interface's implementation
// pointer points into the block, the record's reference count is the
// object's, and the block goes with the last reference.
//
//   WzSmartPtr<WzDbGroup> p = wzCreateObjectWithImpl<WzDbGroup, WzDbGroupImpl>();
//
// The interface class needs a constructor taking its implementation pointer
// (it only keeps the pointer) and a default-constructible implementation.

#include "runtime/objects/WzRxObject.h"

template <class TInterface, class TImpl>
class WzObjectWithImpl final : public TInterface
{
public:
    // The interface part starts without a record so that, when the record's
    // constructor throws, the interface part is destroyed without deleting a
    // record that never existed; the block is then freed and the exception
    // goes on.
    WzObjectWithImpl() : TInterface(static_cast<TImpl*>(nullptr)) { this->m_pImpl = &m_impl; }
    WzObjectWithImpl(const WzObjectWithImpl&) = delete;
    WzObjectWithImpl& operator=(const WzObjectWithImpl&) = delete;

    // The base destructor must not delete the embedded record: the pointer is
    // cleared, the record is destroyed in place (member destruction), then the
    // interface bases run.
    ~WzObjectWithImpl() override { this->m_pImpl = nullptr; }

private:
    TImpl m_impl;
};

// The creation function of a class built this way: a new object with one
// reference (owned by the result), open for write and newly created. An
// allocation failure throws std::bad_alloc and leaves nothing allocated.
template <class TInterface, class TImpl>
WzSmartPtr<TInterface> wzCreateObjectWithImpl()
{
    return WzSmartPtr<TInterface>(new WzObjectWithImpl<TInterface, TImpl>(), kWzAttach);
}
