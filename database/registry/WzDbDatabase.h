#pragma once
// The drawing database. It is itself a database object, bound to its own id
// stub (handle 0) that holds one reference to it, so it destroys itself when
// the last outside reference goes. Objects become resident only through
// addObject, which gives them a handle and a stub. The header variables are
// read through one getter each (getNAME, dimension variables by their lower-
// case name), generated from the variable tables.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/header/WzDbHeaderVarTypes.h"

class WzDateTime;
class WzDbDatabaseImpl;
class WzDbDatabaseFiledData;
class WzDbDatabaseReactor;
class WzDbTransactionReactor;
class WzDbDwgFiler;
class WzDbHostAppServices;
class WzFileDependencyManager;
class WzDbLayerStateManager;
class WzLockPool;
class WzRxClassesDictionaryImpl;
class WzDbDatabaseSummaryInfo;
class WzDbDimStyleTableRecord;
class WzDbUnitsFormatter;
class WzDbAuditInfo;
class WzStreamBuf;

class WzDwgSecuritySettings;

class WzDbObjectContextManager;
class WzDbAnnotationScale;
class WzDbIdMapping;
class WzDbGraph;

class WzDbDatabase : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbDatabase)

    // Threading modes.
    enum MultiThreadedMode : int
    {
        kSingleThreaded = 0,
        kMTRendering = 1,
        kMTLoading = 2,
    };

    // A new empty database with one reference owned by the returned pointer:
    // header variables at their built-in values, no tables, undo suppressed.
    static WzSmartPtr<WzDbDatabase> createObject();
    // The creation function of the registered class.
    static WzRxObjectPtr pseudoConstructor();

    // Releasing the last outside reference tells the event service and the
    // database reactors, then destroys the database.
    void releaseReference() final;
    // A reference for a holder that finds the database through a list while
    // another thread may let go of its last one (the database collection):
    // false, and nothing added, once the database goes. The caller holds a
    // lock that the database's going notification takes.
    bool addReferenceUnlessGoing() noexcept;
    void applyPartialUndo(WzDbDwgFiler* pFiler, WzRxClass* pClass) override;

    // --- transactions -----------------------------------------------------------
    virtual void startTransaction();
    // 192 without an active transaction.
    virtual void endTransaction();
    virtual void abortTransaction();
    virtual std::int32_t numActiveTransactions() const;
    virtual void addTransactionReactor(WzDbTransactionReactor* pReactor);
    virtual void removeTransactionReactor(WzDbTransactionReactor* pReactor);

    // --- header variables ---------------------------------------------------------
#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) virtual WzHv::TYPE get##NAME() const;
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) virtual WzHv::TYPE lower() const;
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
    // Setters of the common protocol: no-op test, will-change notifications
    // (generic, the variable's own, the event service), write-open step,
    // undo record (class, opcode, old value), store, changed notifications in
    // the same order.
#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) WZ_HV_SETTER_##ACCESS(NAME, TYPE)
#define WZ_HV_SETTER_Std(NAME, TYPE) virtual void set##NAME(WzHv::TYPE##_In value);
#define WZ_HV_SETTER_Own(NAME, TYPE)
#define WZ_HV_SETTER_Get(NAME, TYPE)
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV
#undef WZ_HV_SETTER_Std
#undef WZ_HV_SETTER_Own
#undef WZ_HV_SETTER_Get
    // Dimension variables: the write-open step and the undo record come as in
    // the common protocol; refusals name the lower-case variable.
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) virtual void set##NAME(WzHv::TYPE##_In value);
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV
    // The current text style; a style with a fixed height also gives TEXTSIZE
    // that height (directly: no TEXTSIZE notification or undo record).
    virtual void setTEXTSTYLE(const WzDbObjectId& value);
    // Heights within 1e-10 of the current one change nothing; 0 and below
    // are refused.
    virtual void setTEXTSIZE(double value);
    // No no-op test: setting the current style notifies and records again.
    virtual void setCMLEADERSTYLE(const WzDbObjectId& value);
    // The model-space (paper-space) UCS in one step: no validation, only the
    // generic and event notifications with "UCS" ("PUCS"). False when all
    // five values were already the current ones.
    bool setUCS(const WzGePoint3d& origin, const WzGeVector3d& xAxis, const WzGeVector3d& yAxis,
                const WzDbObjectId& name, int orthoView);
    bool setPUCS(const WzGePoint3d& origin, const WzGeVector3d& xAxis, const WzGeVector3d& yAxis,
                 const WzDbObjectId& name, int orthoView);

    // --- DWG header variables section ------------------------------------------------
    // Reads the section's record (every value stored unchecked; ids as the
    // filer maps them). An R13/R14 record's three arrow block names go to
    // pArrowNames[0..2] when given. Returns 0; a record that ends early throws
    // 83 with the values read so far kept.
    int readDwgHeaderVariables(WzDbDwgFiler* pFiler, WzString* pArrowNames = nullptr);
    // Writes the record in the same order, for the filer's version and kind.
    void writeDwgHeaderVariables(WzDbDwgFiler* pFiler) const;
    // The header variables filed through the file readers' code (which lives
    // above the database): what walks a drawing's references from inside the
    // database, such as purge, reaches them through this writer, null until
    // the readers register it.
    using HeaderVariablesWriter = void (*)(const WzDbDatabase* pDb, WzDbDwgFiler* pFiler);
    static void setHeaderVariablesWriter(HeaderVariablesWriter writer) noexcept;
    static HeaderVariablesWriter headerVariablesWriter() noexcept;
    // Reads past the values after the record; a tail that ends early is ignored.
    void readDwgHeaderTail(WzDbDwgFiler* pFiler);

    // --- reading a drawing -----------------------------------------------------------
    // Reads a drawing from the stream into this empty database: the file is
    // recognised by its first bytes, its loader reads it, the database is
    // finished. Every failure throws; nothing of a failed read is kept.
    // A report selects recover mode.
    void readFile(WzStreamBuf* pStream, bool partialLoad = false, WzDbAuditInfo* pAuditInfo = nullptr,
                  const WzString& password = WzString());
    // Takes the entries of the header round-trip dictionary (files of release
    // 14 and older) into the header: each applied entry is erased; a bad one
    // is reported (host warning 70) and kept, and the next ones still apply.
    void resolveHeaderRoundTrip();
    // Rebuilds the header round-trip dictionary from the current header, for
    // a save to release 14 or older: one xrecord per variable, the dimension
    // variables that differ from their defaults as one "DSTYLE" chain.
    void saveHeaderRoundTrip();
    // The six dimension variables of release 2007 that older files keep in
    // "ACAD_2007HEADERVARS_RT" into the header; the dictionary then goes.
    void readRoundTrip2007Variables();
    // True while a version conversion runs: entities and objects skip their
    // automatic updates.
    bool suppressesDependentUpdates() const;
    // The variable dictionary's values into the header: the pass of files of
    // release 2000 and older (78 variables, legacy keys, the colour and
    // material records of the round-trip dictionary) and the pass of later
    // files (65 variables, then TEXTSIZE from the current style). A refused
    // value is reported and its entry erased; the pass goes on.
    void readVariableDictionaryR15();
    void readVariableDictionaryR18();
    // Before a save for release 2000 or older: the header values such files
    // keep in the variable dictionary written into it (entries at their
    // default left out), the colour and material dictionaries kept in the
    // header round-trip dictionary; or, without round trip, the entries of
    // the variables later files keep removed.
    void writeVariableDictionary();
    void removeVariableDictionaryEntries();
    // Reports a refused variable value: to the read's report when recovering
    // (the entry erased when it fixes), else as a host warning (the entry
    // erased).
    void reportInvalidDictionaryVar(const WzString& name, WzDbObject* pEntry);
    // Converts after a read (afterReading) from the loaded file version to
    // the target version: the round-trip entries and fixed values older
    // releases lack, then the target is stored as the loaded version with its
    // maintenance release. The other direction prepares an older target.
    void convertToVersion(int version, int dxfFlag, bool afterReading);
    // Reads what a partial read left and lets go of the loader; nothing when
    // no loader is attached.
    void finishLoading();
    // Ends the input phase: a loader still attached for deferred loading
    // reads the rest, the steps that follow a read run, and the loader goes.
    // Nothing for a database without one.
    void closeInput();
    // Clears the owned (0x20) and hard-pointer (0x40) marks on every id.
    void clearReferenceMarks();
    // The audit of the header variables (the handle seed for now).
    void auditHeader(WzAuditInfo* pAuditInfo);

    // --- undo -----------------------------------------------------------------------
    // Begins an undo step (an undo mark at depth 0; nothing inside transactions).
    void startUndoRecord();
    // Undo marks held, 0 without filer or while undo is suppressed ("UNDOMARKS").
    std::int32_t undoMarkCount() const;
    // Undoes back to the last mark (290 when nothing is recorded); nothing
    // inside a transaction.
    void undo();
    // Replays what the last undo took back; nothing when there is nothing.
    void redo();
    void writeUndoGroupMarker(bool begin);
    void writeUndoMarkRecord();
    // The undo filer; null while undo is suppressed or none exists yet.
    WzDbDwgFiler* undoFiler(bool create = false) const;

    // --- database-level undo entries ------------------------------------------------------
    // Each runs the write-open step (62 when not open for write) and writes
    // its entry when undo is recorded (not suspended, recording on, a filer).
    // Stores the loaded file version pair; the entry holds the old pair's low
    // 16 bits.
    void setLoadedFileVersion(std::int32_t version, std::int32_t maintenance);
    void recordLayoutSwitchUndo(const WzDbObjectId& previousLayout, const WzDbObjectId& other);
    // Opcode 3 with before set, 4 without.
    void recordCurrentLayoutUndo(bool before, const WzDbObjectId& currentLayout, const WzDbObjectId& newLayout);
    // The information being replaced.
    void recordSummaryInfoUndo(const WzDbDatabaseSummaryInfo* pInfo);
    // Opcode 412 with before set, 411 without.
    void recordSysVarNotificationUndo(const WzString& name, bool before);
    void recordXrefOperationUndo();
    // The long transaction in progress (null: none); setting it records the
    // previous one.
    WzDbObjectId longTransactionId() const noexcept;
    void setLongTransactionId(const WzDbObjectId& id);
    // With state bit 128 set only clears it; otherwise writes opcode -5 and
    // clears the bits 8 (group open) and 32.
    void closeReplayedUndoGroup();

    // --- dates and named dictionaries ---------------------------------------------------
    // Creation date now (universal), update date one millisecond later,
    // editing time and user timer one millisecond; no setter, notification or
    // undo.
    void initializeDates();
    // Creation and last update dates in local time (TDUCREATE and TDUUPDATE
    // moved to the zone of this machine).
    WzDateTime localCreationDate() const;
    WzDateTime localUpdateDate() const;
    // The materials dictionary, looked up again while the cached id is null
    // or erased; with create a missing one is made with its default materials
    // (the default-materials hook), undo suspended meanwhile. Null when
    // missing and not made.
    WzDbObjectId materialDictionaryId(bool create);
    // The same for the visual styles; nothing makes that dictionary yet.
    WzDbObjectId visualStyleDictionaryId(bool create);
    // The section manager under "ACAD_SECTION_MANAGER"; nothing cached or made.
    WzDbObjectId sectionManagerId() const;
    // Named dictionaries under the named-objects dictionary: the cached id
    // while it is neither null nor erased, else looked up again; with create a
    // missing one is made (each by its own rule; plot style names with a
    // "Normal" placeholder as default, multiline styles with "Standard").
    WzDbObjectId groupDictionaryId(bool create);
    WzDbObjectId mlineStyleDictionaryId(bool create);
    WzDbObjectId layoutDictionaryId(bool create);
    WzDbObjectId plotSettingsDictionaryId(bool create);
    WzDbObjectId colorDictionaryId(bool create);
    WzDbObjectId tableStyleDictionaryId(bool create);
    WzDbObjectId mleaderStyleDictionaryId(bool create);
    WzDbObjectId plotStyleNameDictionaryId(bool create);
    WzDbObjectId scaleListDictionaryId(bool create);

    // --- annotation scales ------------------------------------------------------------
    // The object-context manager made with the database; it holds the
    // collections "ACDB_ANNOTATIONSCALES" and "ACDB_ANNOTATIONSCALE_VIEW_COLLECTION".
    WzSmartPtr<WzDbObjectContextManager> objectContextManager() const;
    // The current annotation scale, resolved on first use: the scale list is
    // made and mirrored into the collections, then the scale the "CANNOSCALE"
    // dictionary variable names, else "1:1", else the first scale.
    WzSmartPtr<WzDbAnnotationScale> resolveCannoscale();
    WzSmartPtr<WzDbAnnotationScale> currentAnnotationScale();
    // The annotation scale of the current space: with TILEMODE on, or when
    // the current layout's current viewport carries no scale of the list,
    // resolveCannoscale; otherwise that viewport's scale (the database's own
    // stays as it is). The current layout's open failure is raised.
    WzSmartPtr<WzDbAnnotationScale> currentSpaceAnnotationScale();
    // DIMANNO: whether the current dimension style is annotative, as the
    // annotative extension of its class answers; false without extension or
    // when the style does not open.
    bool isDimStyleAnnotative();
    // Stores the scale as CANNOSCALE (notifications and undo, opcode 139
    // with the old scale's name); it becomes the scale collection's current
    // context. Viewports keep no scale of their own yet, so every space
    // stores it in the database.
    virtual void setCANNOSCALE(WzDbAnnotationScale* pScale);
    void storeCANNOSCALE(WzDbAnnotationScale* pScale);
    WzDbObjectId detailViewStyleDictionaryId(bool create);
    WzDbObjectId sectionViewStyleDictionaryId(bool create);

    // --- cloning and purge (database/cloning/) ---------------------------------------
    // Deep-clones objects of this drawing, with what they own, into an owner
    // of this drawing: 188 for a null owner, 40 "Wrong Database" for an owner
    // or a mapping of another drawing. The first call with a mapping starts a
    // transaction; the call that does not defer translation translates, ends
    // it and tells the clone's end; a failure aborts it and passes on.
    void deepCloneObjects(const WzDbObjectIdArray& ids, const WzDbObjectId& ownerId, WzDbIdMapping& mapping,
                          bool deferTranslation = false);
    // Wblock-clones objects of the mapping's (or the first id's) drawing,
    // with what they own and point to hard, into an owner of any drawing.
    // Nothing for an empty list with an unbound mapping; 188 null owner, 40
    // a destination other than the owner's, 122 no destination, 5 a
    // duplicate-record mode other than 1, 2, 4 and 5.
    void wblockCloneObjects(const WzDbObjectIdArray& ids, const WzDbObjectId& ownerId, WzDbIdMapping& mapping,
                            int duplicateRecordMode, bool deferTranslation = false);
    // Keeps in ids only those to which nothing in use refers hard: the objects
    // reachable by ownership from the header are walked once each.
    void purge(WzDbObjectIdArray& ids);
    // The same over a graph of WzDbObjectIdGraphNode: hard references
    // between its objects become its edges; the nodes referred to from
    // outside it are removed from it.
    void purge(WzDbGraph& graph);
    // Adds to pCounts[i] the hard references the walk meets to ids[i].
    void countHardReferences(const WzDbObjectIdArray& ids, std::uint32_t* pCounts);

    // --- standard records ---------------------------------------------------------------
    // Cached lookups (again while null or erased) of layer "0", RegApp "ACAD"
    // and linetype "Continuous"; a table that does not open throws.
    WzDbObjectId layerZeroId();
    WzDbObjectId acadRegAppId();
    WzDbObjectId continuousLinetypeId();
    WzDbObjectId byBlockLinetypeId();
    // Layer "Defpoints", made (without undo) with create when missing.
    WzDbObjectId defpointsLayerId(bool create);
    // The first live record of the table; not cached.
    WzDbObjectId firstTextStyleId();
    WzDbObjectId firstDimStyleId();
    // The drawing's current dimension variables into the record (its
    // write-open step runs).
    void getDimstyleData(WzDbDimStyleTableRecord* pRecord) const;
    WzDbObjectId modelSpaceBlockId();
    WzDbObjectId paperSpaceBlockId();
    // False when the name is registered already; else adds it.
    // Data storage: the standard schemas, pairs and search data built anew
    // in the data store (the dictionary form's six record ids, or none);
    // the dictionaries and six empty xrecords of the dictionary form; the
    // dictionary form itself, for a file format without a data-storage section.
    void buildDataStorageSchemas(const WzDbObjectIdArray* pRecordIds = nullptr);
    WzDbObjectIdArray createDataStorageDictionaries();
    void decomposeDataStorage();
    bool registerAppName(const WzString& name);
    // "Standard" of "ACAD_MLINESTYLE" (2 for an empty dictionary); the text
    // style "Standard" and the dimension style "Standard" or, for metric
    // drawings, "ISO-25" (cached once found).
    WzDbObjectId standardMLineStyleId();
    WzDbObjectId standardTextStyleId();
    WzDbObjectId standardDimStyleId();
    // The current table and multileader styles, a "Standard" one made when
    // there is none.
    WzDbObjectId currentTableStyleId();
    WzDbObjectId currentMLeaderStyleId();
    // The origin of an orthographic view 1..6 (5 "Invalid input" otherwise).
    WzGePoint3d modelUcsOriginForView(std::int16_t view) const;
    WzGePoint3d paperUcsOriginForView(std::int16_t view) const;
    // With TILEMODE on the "*Active" viewport record (null without one);
    // off, the current viewport of the current layout.
    WzDbObjectId activeViewportId();
    // The layout of a block record (the open's error is thrown,
    // WzError_NotThatKindOfClass for another class).
    WzDbObjectId blockLayoutId(const WzDbObjectId& blockId);
    // Nothing when TILEMODE has the value already; otherwise makes the layout
    // of the model-space block (on) or of "*Paper_Space" (off) current.
    WzResult setTILEMODE(bool on);

    // --- layouts (database/layouts) ---------------------------------------------------
    // The current layout is never stored: TILEMODE 1 means the layout of the
    // model-space block, 0 the layout bound to "*Paper_Space". Layout names
    // compare without regard to case. Each event goes to the reactors of the
    // layout manager of the database's host services.
    //
    // Makes the layout current: nothing when it is current already; else the
    // switch between undo records 3 and 4, then the switched event.
    virtual void setCurrentLayout(const WzDbObjectId& layoutId);
    // 228 "Setting active Layout failed" when no layout has the name.
    virtual void setCurrentLayout(const WzString& name);
    // The dictionary key of the layout of the active layout block (with
    // allowModel) or of "*Paper_Space"; empty when no entry holds it.
    virtual WzString activeLayoutName(bool allowModel);
    virtual WzDbObjectId activeLayoutBlockId();
    // Null when no layout has the name.
    virtual WzDbObjectId layoutIdByName(const WzString& name);
    // 38 for an unknown name, 230 for the model layout, 231 for the last
    // paper layout. Another layout takes "*Paper_Space" when needed.
    virtual void deleteLayout(const WzString& name);
    // A new paper layout with its own new block (stored through pBlockId).
    virtual WzDbObjectId createLayout(const WzString& name, WzDbObjectId* pBlockId);
    virtual std::uint32_t layoutCount();
    // 21 for an unknown old name; the layout's own refusals (235, 236, 237).
    virtual void renameLayout(const WzString& oldName, const WzString& newName);
    // The layout bound to the active layout block; the block's open error
    // when it does not open.
    WzDbObjectId currentLayoutId();
    // The switch itself (no undo records 3/4, no switched event): blocks
    // exchange "*Paper_Space", TILEMODE follows, the new layout activates.
    void switchCurrentLayout(const WzDbObjectId& newLayoutId, const WzDbObjectId& previousLayoutId);
    // After a read: every layout entry valid and bound to its block, a model
    // and a paper layout present, tab orders 0..n-1.
    void repairLayouts();
    WzDbObjectId xrefBlockId() const;
    void setSecuritySettings(const WzDwgSecuritySettings& settings);
    bool isPartiallyLoaded() const;
    // The database's units formatter, bound to it.
    WzDbUnitsFormatter* unitsFormatter() const noexcept;

    // --- database operations -----------------------------------------------------------
    // Makes a non-resident object resident: handle 0 asks for the next one
    // (written back through pHandle). Answers the new id; the null id for a
    // null object or one that is resident here already. 40 for an object of
    // another database, 15 for a handle that is taken.
    WzDbObjectId addObject(WzDbObject* pObject, const WzDbObjectId& ownerId = WzDbObjectId::kNull,
                           WzDbHandle* pHandle = nullptr);
    // The id of a handle; with create a stub is made for a handle not seen yet.
    WzDbObjectId getObjectId(bool create, const WzDbHandle& handle);
    // The next handle addObject gives: the larger of HANDSEED and the handle
    // map's next handle.
    WzDbHandle nextHandle() const;
    WzDbHandle handleSeed() const { return nextHandle(); }
    // Number of id stubs in the handle map.
    std::uint32_t objectIdCount() const;
    bool isReadingFile() const noexcept;
    WzDbObject* holderObject() const noexcept;
    // The file version code and (through pMaintenance) maintenance release.
    int version(int* pMaintenance = nullptr) const;
    // -1 not read from a file, 0 DWG, 1 DXF.
    int sourceFileType() const noexcept;
    std::int32_t fileCounter() const noexcept;
    // The name of the file the drawing was read from; empty otherwise.
    WzString getFilename() const;
    WzDbHostAppServices* appServices() const noexcept;
    void setAppServices(WzDbHostAppServices* pServices) noexcept;
    // The layer state manager the database holds (no reference added).
    WzDbLayerStateManager* layerStateManager();
    // The database's file dependency list; null until one is attached.
    WzFileDependencyManager* fileDependencyManager() const noexcept;
    void setFileDependencyManager(WzFileDependencyManager* pManager);
    // Header and dimension variables to the defaults of a measurement.
    void setDefaults(std::int32_t measurement);
    // Fills an empty database with the tables, records and dictionaries every
    // drawing has (measurement 0 imperial, else metric); while an R12 file is
    // read, the reduced set that file lacks.
    void createDefaultObjects(std::int32_t measurement);

    // --- handles, tables and default materials --------------------------------------
    // The id of a handle, null when there is none. With create a stub is made
    // for a handle not seen yet; handle 0 with create throws 5 "Invalid input".
    WzDbObjectId objectIdForHandle(const WzDbHandle& handle, bool create = false);
    // Version code (and maintenance version) of the file the database was
    // read from; 33 for a new database.
    int sourceFileVersion(int* pMaintenance = nullptr) const;
    WzDbObjectId blockTableId() const;
    WzDbObjectId layerTableId() const;
    WzDbObjectId linetypeTableId() const;
    WzDbObjectId textStyleTableId() const;
    WzDbObjectId dimStyleTableId() const;
    WzDbObjectId ucsTableId() const;
    WzDbObjectId viewTableId() const;
    WzDbObjectId viewportTableId() const;
    WzDbObjectId regAppTableId() const;
    WzDbObjectId namedObjectsDictionaryId() const;
    // The linetype "ByLayer" (null until the linetype table is made).
    WzDbObjectId byLayerLinetypeId() const;
    // The default materials "ByLayer", "ByBlock" and "Global". When the cached
    // id is null or erased, the materials code (through the hook below) makes
    // sure they exist and refreshes the cached ids.
    WzDbObjectId byLayerMaterialId();
    WzDbObjectId byBlockMaterialId();
    WzDbObjectId globalMaterialId();
    using DefaultMaterialsHook = void (*)(WzDbDatabase* pDb);
    static void setDefaultMaterialsHook(DefaultMaterialsHook hook) noexcept;
    static DefaultMaterialsHook defaultMaterialsHook() noexcept;

    // Legacy variables, written straight into the record.
    void setDIMFIT(std::int32_t value);
    void setDIMUNIT(std::int32_t value);
    std::int16_t getDIMUNIT() const;

    int multiThreadedMode() const noexcept;
    // Entering mode 1 sizes the lock pool; leaving it empties the pool and
    // gives back the shared-read references of the stubs.
    void setMultiThreadedMode(int mode);
    // Set while objects are read from the file only when first opened.
    bool isLoadOnDemand() const noexcept;
    void setLoadOnDemand(bool on) noexcept;
    WzLockPool& lockPool() const noexcept;

    // Database reactors: plain pointers, duplicates allowed; remove takes the
    // first occurrence.
    void addReactor(WzDbDatabaseReactor* pReactor) const;
    void removeReactor(WzDbDatabaseReactor* pReactor) const;

    // Id of the entity most recently appended to a layout block.
    const WzDbObjectId& lastEntityId() const noexcept;
    void setLastEntityId(const WzDbObjectId& id) noexcept;

    // Notifications to the database reactors (over a snapshot of the list).
    void notifyObjectOpenedForModify(const WzDbObject* pObject) const;
    void notifyObjectAppended(const WzDbObject* pObject) const;
    void notifyObjectAppendUndone(const WzDbObject* pObject) const;
    void notifyObjectAppendRedone(const WzDbObject* pObject) const;
    void notifyObjectModified(const WzDbObject* pObject) const;
    void notifyObjectErased(const WzDbObject* pObject, bool erased) const;
    void notifyObjectIdsSwapped(const WzDbObject* pObject1, const WzDbObject* pObject2) const;

    // Classes the drawing lists, numbered from 500 in list order.
    // placeClassAtNumber stores a class read with its number: numbers from
    // 500 below 500 + the count of classes the file declares (and at most
    // 0xFFFF) are accepted
    // (filler copies of the first class close a gap; 28 "Invalid index" when
    // there is no first class); any other number throws 169 ".dwg file needs
    // recovery". A class listed already moves to the end, its old number
    // still reaching it.
    void placeClassAtNumber(std::uint32_t number, WzRxClass* pClass, std::uint32_t declaredCount);
    // Lists a class that becomes needed: a class listed already moves to the
    // end only with moveToEnd; a new one is listed as a proxy class (the class
    // itself when it is one); 255 "Not initialized yet" when no proxy class
    // can be made.
    void addDrawingClass(WzRxClass* pClass, bool moveToEnd = false);
    // Lists the class of an object that joins the database, unless it is a
    // built-in class or listed already (addObject calls it).
    void recordObjectClass(const WzDbObject* pObject);
    WzRxClassesDictionaryImpl& drawingClasses() const noexcept;
    // Whether the drawing lists a class of this name.
    bool listsDrawingClass(const WzString& className) const;

    WzDbDatabaseImpl* impl() const noexcept { return m_pDbImpl; }
    // What the drawing file carries (header variables, ids of tables and
    // dictionaries, versions, preview, data store): the readers fill it.
    WzDbDatabaseFiledData* filedData() const noexcept;

protected:
    WzDbDatabase();
    ~WzDbDatabase() override;

private:
    WzDbDatabaseImpl* m_pDbImpl;
};

using WzDbDatabasePtr = WzSmartPtr<WzDbDatabase>;

// Whether a viewport name is "*Active" (case ignored).
bool isActiveViewportName(const WzString& name);
// The block record of a name (erased ones not found); null for a null database.
WzDbObjectId blockIdByName(const WzString& name, WzDbDatabase* pDb);

// A database made for host services (the createDatabase hook): with defaults
// its header takes the measurement's defaults; the event service hears of it.
WzRxObjectPtr wzCreateDatabase(WzDbHostAppServices* pServices, bool bDefaults, int measurement);
