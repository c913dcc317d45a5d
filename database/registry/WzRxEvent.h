#pragma once
// The event service: one process-wide object, published in the system registry
// as "WzRxEvent" (and "WzEditor"), through which database-level events reach
// the registered event reactors: databases created and destroyed, drawings
// opened, DXF loads, saves, cloning and system-variable changes.
//
// Code that raises an event calls one of the wzFire... functions below: they
// look the service up, skip the event when there is none and fail with
// WzError_NotThatKindOfClass when the registered object is not the service.

#include "runtime/objects/WzArray.h"
#include "runtime/host/WzMutex.h"
#include "runtime/objects/WzRxClass.h"

class WzDbDatabase;
class WzDbIdMapping;
class WzString;
class WzRxEventReactor;

class WzRxEvent : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzRxEvent)

    // Registers a reactor once (the service holds a reference).
    virtual void addReactor(WzRxEventReactor* pReactor) = 0;
    // Removes it; nothing when it is not registered.
    virtual void removeReactor(WzRxEventReactor* pReactor) = 0;
};

class WzEditor : public WzRxEvent
{
    WZ_RX_DECLARE_MEMBERS(WzEditor)
};

class WzRxEventImpl : public WzEditor
{
    WZ_RX_DECLARE_MEMBERS(WzRxEventImpl)

    WzRxEventImpl();
    ~WzRxEventImpl() override;

    void addReactor(WzRxEventReactor* pReactor) override;
    void removeReactor(WzRxEventReactor* pReactor) override;

    // Fan-outs, one per event: under the service's lock, over a snapshot of
    // the reactor list, each reactor still listed at its turn is called.
    void fireFileOpened(WzDbDatabase* pDb, const WzString& fileName);
    void fireOpenComplete(WzDbDatabase* pDb);
    void fireDatabaseCreated(WzDbDatabase* pDb);
    void fireDatabaseDestroying(WzDbDatabase* pDb);
    void fireDxfInStarting(WzDbDatabase* pDb);
    void fireDxfInAborted(WzDbDatabase* pDb);
    void fireDxfInCompleted(WzDbDatabase* pDb);
    void fireWblockObjectsStarted(WzDbDatabase* pSource, WzDbIdMapping& idMap);
    void fireDeepCloneStarted(WzDbDatabase* pDestination, WzDbIdMapping& idMap);
    void fireDeepCloneTranslationStarted(WzDbIdMapping& idMap);
    void fireDeepCloneAborted(WzDbIdMapping& idMap);
    void fireDeepCloneEnded(WzDbIdMapping& idMap);
    void fireXrefAttachStarted(WzDbDatabase* pHost, const WzString& path, WzDbDatabase* pXref);
    void fireXrefAttachTranslating(WzDbDatabase* pHost, WzDbDatabase* pXref);
    void fireXrefAttachEnded(WzDbDatabase* pHost);
    void fireXrefAttachAborted(WzDbDatabase* pXref);
    void firePartialOpenNotice(WzDbDatabase* pDb);
    void fireBeginSave(WzDbDatabase* pDb, const WzString& intendedName);
    // Editor events: only reactors that are WzEditorReactors hear them.
    void fireSystemVariableWillChange(WzDbDatabase* pDb, const WzString& name);
    void fireSystemVariableChanged(WzDbDatabase* pDb, const WzString& name);

    // The number of registered reactors.
    std::uint32_t numReactors() const;

private:
    template <class F>
    void walk(F&& call);

    WzArray<WzSmartPtr<WzRxEventReactor>> m_reactors;
    mutable WzMutex m_lock;
};

class WzEditorImpl : public WzRxEventImpl
{
    WZ_RX_DECLARE_MEMBERS(WzEditorImpl)

    // A new service object with an empty list.
    static WzSmartPtr<WzEditorImpl> newObject();
    static WzRxObjectPtr pseudoConstructor();
};

class WzRxEventReactor : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzRxEventReactor)

    virtual void fileOpened(WzDbDatabase* pDb, const WzString& fileName);
    virtual void openComplete(WzDbDatabase* pDb);
    virtual void databaseCreated(WzDbDatabase* pDb);
    virtual void databaseDestroying(WzDbDatabase* pDb);
    virtual void dxfInStarting(WzDbDatabase* pDb);
    virtual void dxfInAborted(WzDbDatabase* pDb);
    virtual void dxfInCompleted(WzDbDatabase* pDb);
    virtual void wblockObjectsStarted(WzDbDatabase* pSource, WzDbIdMapping& idMap);
    virtual void deepCloneStarted(WzDbDatabase* pDestination, WzDbIdMapping& idMap);
    virtual void deepCloneTranslationStarted(WzDbIdMapping& idMap);
    virtual void deepCloneAborted(WzDbIdMapping& idMap);
    virtual void deepCloneEnded(WzDbIdMapping& idMap);
    // An external drawing read from the path is being bound into the host;
    // its records' ids are about to be translated; the bind ended or failed.
    virtual void xrefAttachStarted(WzDbDatabase* pHost, const WzString& path, WzDbDatabase* pXref);
    virtual void xrefAttachTranslating(WzDbDatabase* pHost, WzDbDatabase* pXref);
    virtual void xrefAttachEnded(WzDbDatabase* pHost);
    virtual void xrefAttachAborted(WzDbDatabase* pXref);
    virtual void partialOpenNotice(WzDbDatabase* pDb);
    // The database is about to be written to the file of the name.
    virtual void beginSave(WzDbDatabase* pDb, const WzString& intendedName);

protected:
    WzRxEventReactor() = default;
};

class WzEditorReactor : public WzRxEventReactor
{
    WZ_RX_DECLARE_MEMBERS(WzEditorReactor)

    virtual void systemVariableChanged(WzDbDatabase* pDb, const WzString& name);
    virtual void systemVariableWillChange(WzDbDatabase* pDb, const WzString& name);

protected:
    WzEditorReactor() = default;
};

// The service registered as "WzRxEvent" viewed as WzRxEvent; null when there
// is none (or the runtime has no system registry).
WzSmartPtr<WzRxEvent> rxEventService();
// The service as the object that fans events out; null when there is none;
// WzError_NotThatKindOfClass when the registered object is another class.
WzSmartPtr<WzRxEventImpl> rxEventServiceImpl();

// Registration of the six classes, in the order the module runs them.
void registerEventClasses();
void unregisterEventClasses();
