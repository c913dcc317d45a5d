#pragma once
// Protocol reactors: observers of a reactor class attached to a runtime class.
// Each runtime class may carry one manager (a protocol extension of the class)
// that keeps one reactor list per reactor class. The runtime offers the
// manager factory in the service dictionary under "ProtocolReactorManager".

#include <cstdint>

#include "runtime/objects/WzRxClass.h"

// Base class of reactors.
class WzRxProtocolReactor : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzRxProtocolReactor)
};

class WzRxProtocolReactorIterator : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzRxProtocolReactorIterator)

    virtual WzRxClass* reactorClass() const = 0;
    virtual void start() = 0;
    // Advances; true while still inside the list.
    virtual bool next() = 0;
    virtual bool done() const = 0;
    // The reactor at the position, null past the end.
    virtual WzRxProtocolReactor* object() const = 0;
};
using WzRxProtocolReactorIteratorPtr = WzSmartPtr<WzRxProtocolReactorIterator>;

// The reactors of one reactor class; the list holds no references to them, so
// a reactor must leave its lists before it is destroyed.
class WzRxProtocolReactorList : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzRxProtocolReactorList)

    virtual WzRxClass* reactorClass() const = 0;
    // False (nothing added) when the reactor does not answer the reactor class.
    virtual bool addReactor(WzRxProtocolReactor* pReactor) = 0;
    virtual void removeReactor(WzRxProtocolReactor* pReactor) = 0;
    virtual WzRxProtocolReactorIteratorPtr newIterator() const = 0;
};
using WzRxProtocolReactorListPtr = WzSmartPtr<WzRxProtocolReactorList>;

class WzRxProtocolReactorListIterator : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzRxProtocolReactorListIterator)

    virtual void start() = 0;
    virtual bool next() = 0;
    virtual bool done() const = 0;
    virtual WzRxProtocolReactorList* object() const = 0;
};
using WzRxProtocolReactorListIteratorPtr = WzSmartPtr<WzRxProtocolReactorListIterator>;

class WzRxProtocolReactorManager : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzRxProtocolReactorManager)

    // The list for the reactor class, made empty on first request.
    virtual WzRxProtocolReactorList* reactorList(WzRxClass* pReactorClass) = 0;
    // Walks the lists in the order of their reactor classes' addresses.
    virtual WzRxProtocolReactorListIteratorPtr newIterator() const = 0;
};
using WzRxProtocolReactorManagerPtr = WzSmartPtr<WzRxProtocolReactorManager>;

class WzRxProtocolReactorManagerFactory : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzRxProtocolReactorManagerFactory)

    // The manager attached to the class, attaching a new one on first request.
    virtual WzRxProtocolReactorManager* createManager(WzRxClass* pRxClass) const = 0;
};
using WzRxProtocolReactorManagerFactoryPtr = WzSmartPtr<WzRxProtocolReactorManagerFactory>;

WzRxProtocolReactorManagerFactoryPtr newProtocolReactorManagerFactory();
