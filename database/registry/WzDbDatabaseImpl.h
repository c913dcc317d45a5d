#pragma once
// The implementation record of the database: the header variables with their
// built-in values, the ids of tables and named dictionaries, the handle map,
// reactor lists, undo and transaction state, version pairs and threading state.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>

#include "database/headerfiling/WzDbConversionMeter.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzLockPool.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "database/registry/WzRxClassesDictionaryImpl.h"
#include "runtime/objects/WzArray.h"
#include "runtime/host/WzMutex.h"

class WzDbStubFactory;
class WzStubBTree;
class WzDbDatabase;
class WzDbDatabaseReactor;
class WzDbTransactionReactor;
class WzDbDwgFiler;
class WzDbUndoFiler;
class WzDbHostAppServices;
class WzFileDependencyManager;
class WzDbFilerController;
class WzDbUnitsFormatterImpl;
class WzDateTime;
class WzDbSymbolTable;
class WzDbAnnotationScale;
class WzDbIdMappingImpl;

struct WzDbHatchDashBudget;

class WzDbDatabaseImpl : public WzDbObjectImpl, public WzDbDatabaseFiledData
{
public:
    // State word bits.
    enum : std::uint32_t
    {
        kUndoReplaying = 0x1,
        kPartialUndoRecord = 0x2,
        kRecordAgain = 0x4,
        kUndoGroupOpen = 0x8,
        kUndoGroupState = 0x20,
        kReplayedGroupClosed = 0x80,
    };

    WzDbDatabaseImpl();
    ~WzDbDatabaseImpl() override;

    static WzDbDatabaseImpl* getImpl(const WzDbDatabase* pDb) noexcept;

    // The header variables (and, first, the dimension variables) to the
    // defaults of a measurement (nonzero: metric). No notification, no undo.
    void setDefaults(std::int32_t measurement) override;

    // The larger of HANDSEED and the handle map's next handle.
    std::uint64_t handleSeed() const noexcept;
    // The handle addObject gives. A HANDSEED that leaves no handle after it
    // (a file can store 2^64-1) cannot serve: it is repaired to the map's next
    // handle first, with a warning to the host services. 145 "Out of range"
    // when the map itself has reached the last handle.
    std::uint64_t nextFreeHandle();
    // A HANDSEED below the map's next handle (not above every handle read) or
    // leaving no handle after it: reported to the audit info ("Database
    // handseed (%ls) is less than next available handle (%ls)") and, when it
    // fixes errors, set to the map's next handle. True when it was found.
    bool auditHandseed(WzAuditInfo* pAuditInfo);
    // The audit of the database object: the handle seed (the other header
    // checks come with the header audit).
    void audit(WzDbObject* pObject, WzAuditInfo* pAuditInfo) override;
    bool isReadingFile() const noexcept { return m_bReadingFile; }
    // Stores TILEMODE without notification or undo.
    void setTileModeRaw(std::uint8_t value) noexcept { m_TILEMODE = value; }

    // The repair passes of what a drawing read from DXF (or under audit) may
    // lack: the symbol tables with the records every drawing has, and the
    // root dictionaries. With an audit info its fix-errors flag replaces
    // repair; each finding is reported with four texts. Without repair a
    // missing table throws 109 after its report.
    static void checkDefaultTables(WzDbDatabase* pDb, WzAuditInfo* pAudit, bool repair);
    static void checkDefaultDictionaries(WzDbDatabase* pDb, WzAuditInfo* pAudit, bool repair);
    // The open table under the member, made (without owner) when missing or
    // of another class.
    static WzSmartPtr<WzDbSymbolTable> ensureSymbolTable(WzDbDatabase* pDb, WzAuditInfo* pAudit, bool repair,
                                                         WzDbHostAppServices* pServices,
                                                         WzDbObjectId WzDbDatabaseFiledData::*member, unsigned classId);
    // A new linetype record added to the table (reported first); null without repair.
    static WzDbObjectId ensureLinetypeRecord(WzAuditInfo* pAudit, bool repair, WzDbHostAppServices* pServices,
                                             WzDbSymbolTable* pLinetypes, const WzString& name,
                                             const WzString& description);

    // Frees every stub (the database's own one without releasing the database).
    void freeStubs() noexcept;

    // The undo filer; null while undo is suspended for the database. With
    // create a missing filer is made first (when undo is not suspended).
    WzDbUndoFiler* undoFiler(bool create);
    bool isUndoSuspended() const noexcept { return m_nUndoSuppression.load() > 0; }
    // The filer that a database-level undo entry goes to: null while undo is
    // suspended, while recording is off (state bit kPartialUndoRecord clear)
    // or when there is no filer.
    WzDbUndoFiler* recordingUndoFiler();

    // The creation and update dates in local time; a date the conversion
    // refuses (145 "Out of range") comes back as stored.
    WzDateTime localCreationDate() const;
    WzDateTime localUpdateDate() const;

    // The count of annotative objects. While it is above 0 the variable
    // ANNOTATIVEDWG has no setter by name; returning to 0 gives the setter
    // back and stores 0 in ANNOTATIVEDWG directly.
    // The setter stays away while any database counts annotative objects;
    // a database that goes while it counts some no longer keeps it away.
    void raiseAnnotativeCount();
    void lowerAnnotativeCount();
    void releaseAnnotativeCount() noexcept;
    // The current annotation scale is the CANNOSCALE member; storing one also
    // makes it the current context of the scale collection (whose answer is
    // returned). Null clears both.
    WzResult setCurrentAnnotationScale(WzDbAnnotationScale* pScale);
    // The object-context manager (a WzDbObjectContextManager), made with the
    // database.
    WzRxObjectPtr m_pObjectContextManager;

    // --- notifications to the database reactors (over a snapshot) ---------
    void notifyHeaderVarWillChange(const WzDbDatabase* pDb, const WzString& name) const;
    void notifyHeaderVarChanged(const WzDbDatabase* pDb, const WzString& name) const;
    void notifyDatabaseGoingAway(const WzDbDatabase* pDb) const;
#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) WZ_HV_NOTIFIERS_##ACCESS(NAME)
#define WZ_HV_NOTIFIERS_Std(NAME)                                 \
    void notifyWillChange_##NAME(const WzDbDatabase* pDb) const; \
    void notifyChanged_##NAME(const WzDbDatabase* pDb) const;
#define WZ_HV_NOTIFIERS_Own(NAME) WZ_HV_NOTIFIERS_Std(NAME)
#define WZ_HV_NOTIFIERS_Get(NAME)
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV
#undef WZ_HV_NOTIFIERS_Std
#undef WZ_HV_NOTIFIERS_Own
#undef WZ_HV_NOTIFIERS_Get
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE)   \
    void notifyWillChange_##lower(const WzDbDatabase* pDb) const; \
    void notifyChanged_##lower(const WzDbDatabase* pDb) const;
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV

    // --- object model state ---------------------------------------------------
    // Makes and frees the stubs; shared with the handle tree.
    std::shared_ptr<WzDbStubFactory> m_pStubFactory;
    // Every stub but the database's own, by handle; its seed is the next
    // handle after every one added.
    std::unique_ptr<WzStubBTree> m_pHandleTree;
    WzDbStub* m_pOwnStub = nullptr;
    std::uint32_t m_stateFlags = kPartialUndoRecord;
    WzDbHostAppServices* m_pAppServices = nullptr;
    // One reference held; released by the destructor.
    WzFileDependencyManager* m_pFileDependencies = nullptr;
    // The controller of a file being read; null otherwise.
    WzDbFilerController* m_pFilerController = nullptr;
    WzArray<WzDbDatabaseReactor*> m_reactors;
    WzArray<WzDbTransactionReactor*> m_transactionReactors;
    int m_multiThreadedMode = 0;
    // Set once the last outside reference went: holders that find the
    // database through a list (the database collection) take no reference.
    std::atomic<bool> m_going{false};
    bool m_bLoadOnDemand = false;
    WzLockPool m_lockPool;
    WzMutex m_databaseLock;
    WzDbObjectId m_lastEntityId;
    WzDbObjectId m_longTransactionId;
    // The mapping this drawing was bound into its host with (its block is
    // m_xrefBlockId), and the external drawings this host's undo records
    // still name (held until the host goes).
    std::shared_ptr<WzDbIdMappingImpl> m_pXrefIdMapping;
    WzArray<WzSmartPtr<WzDbDatabase>> m_retainedXrefDatabases;
    // The external drawings this drawing (as the first host of a chain)
    // loaded, and the bytes of their files, against the services' limits.
    std::uint32_t m_xrefDrawingsLoaded = 0;
    std::uint64_t m_xrefBytesLoaded = 0;
    // The empty anonymous block that external references not drawn (an
    // external drawing's overlay, a reference back into the chain) stand for.
    WzDbObjectId m_placeholderBlockId;
    std::uint64_t m_nPagingTotal = 0;
    bool m_bReadingFile = false;
    // Stored proxies read by the current load, restored to their classes
    // once the whole file is read.
    WzArray<WzDbObjectId> m_proxiesToRestore;
    // Tables read by the current load, given both copies of their cells once
    // the whole file is read (most drawings hold none: nothing else is opened).
    WzArray<WzDbObjectId> m_tablesToSync;
    // The layer state manager (a WzDbLayerStateManager), made with the database.
    WzRxObjectPtr m_pLayerStateManager;
    // The summary information (a WzDbSummaryInfoImpl), made on first need.
    WzRxObjectPtr m_pSummaryInfo;
    // The progress of a version conversion; dependent updates wait while it runs.
    WzDbConversionMeter m_conversionMeter;
    void stepConversionMeter() { m_conversionMeter.step(); }
    // The two directions of the version conversion: after a read of an older
    // version (header round trip, variable dictionary, fixed values of
    // variables older releases lack), and before a save to an older target
    // (dictionaries that target cannot hold, the variable and round-trip
    // records, the down-conversion of tables and records).
    static void upgradeFromVersion(WzDbDatabase* pDb, int dxfFlag, int version);
    static void downgradeToVersion(WzDbDatabase* pDb, int flag, int version);
    // The flag the last preparation for an older version was given.
    std::int32_t m_conversionFlag = 0;
    // The dashes every hatch's stroke cache holds together; shared with the
    // hatch records, which may outlive the database.
    std::shared_ptr<WzDbHatchDashBudget> m_pHatchDashBudget;

    // --- undo and transactions -----------------------------------------------
    WzSmartPtr<WzDbUndoFiler> m_pUndoFiler;
    std::int32_t m_nTransactionDepth = 0;
    // Objects enrolled in the active transactions: head newest, tail oldest.
    struct TransactionEntry
    {
        WzDbObject* m_pObject;  // one reference held
        TransactionEntry* m_pOlder;
        TransactionEntry* m_pNewer;
        // The depth the entry belongs to: where the object enrolled, lowered
        // as inner transactions end. Newer entries never have a lower one.
        std::int32_t m_depth;
    };
    TransactionEntry* m_pTransactionHead = nullptr;
    TransactionEntry* m_pTransactionTail = nullptr;
    // Adds an object at the head (one reference taken).
    void enrol(WzDbObject* pObject, std::int32_t depth);
    // Releases every entry.
    void clearTransactionList() noexcept;

    // --- ids of tables, records and named dictionaries ----------------------------
    // Objects whose data a save for an older version split off, to be put
    // together again on the next load: the read side answers from the
    // drawing's "ACDB_RECOMPOSE_DATA" xrecord (330 items compared by handle;
    // no xrecord: false; another class there: WzError_NotThatKindOfClass),
    // the save side keeps the ids here.
    bool isInRecomposeList(const WzDbObjectId& id) const;
    void addToRecomposeList(const WzDbObjectId& id);
    // The kept ids into "ACDB_RECOMPOSE_DATA" (90 1, then a 330 per id); an
    // empty set removes the xrecord.
    void writeRecomposeData();
    WzDbObjectIdArray m_recomposeIds;
    // The objects the conversions before a save replaced or changed for an
    // older version (annotative entities put into blocks or onto per-scale
    // layers), for the steps after the save.
    WzDbObjectIdArray m_convertedForSave;

    // The one anonymous block every overlay cloned into this drawing maps to.
    WzDbObjectId m_overlayCloneBlockId;
    WzDbObjectId m_anonymousHolderBlockId;
    WzDbObject* m_pHolderObject = nullptr;
    std::uint8_t m_auxiliaryFlag = 1;
    std::int32_t m_annotationCounter = 0;
    // The units formatter bound to this record's database.
    std::unique_ptr<WzDbUnitsFormatterImpl> m_pUnitsFormatter;
    // The classes the drawing lists.
    WzStaticRxObject<WzRxClassesDictionaryImpl> m_classes;
};
