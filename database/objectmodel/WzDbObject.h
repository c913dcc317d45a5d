#pragma once
// The base class of everything stored in a drawing database. The object holds
// only a pointer to its implementation record (WzDbObjectImpl); every getter
// requires the object to be open (61 "Not opened for read") and every modifier
// runs the write-open step first (62 "Not opened for write").

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "gi/WzGiDrawable.h"
#include "runtime/objects/WzRxClass.h"

class WzDbObjectImpl;
class WzDbObjectReactor;
class WzDbDictionary;
class WzDbFiler;
class WzDbDwgFiler;
class WzDbDxfFiler;
class WzAuditInfo;
class WzResBuf;
class WzString;
class WzDbUndoFiler;
class WzRxOverrule;
class WzDbIdMapping;
struct WzDbIdPair;

using WzDbObjectReactorArray = WzArray<WzSmartPtr<WzDbObjectReactor>>;

class WzDbObject : public WzGiDrawable
{
    WZ_RX_DECLARE_MEMBERS(WzDbObject)

    // Overrule kinds of the class descriptor's lists.
    enum OverruleKind : unsigned
    {
        kDrawableOverrule = 0,
        kObjectOverrule = 1,
        kPropertiesOverrule = 2,
        kGeometryOverrule = 3,
        kHighlightOverrule = 4,
        kSubentityOverrule = 5,
        kGripOverrule = 6,
        kTransformOverrule = 7,
        kOsnapOverrule = 8,
        kVisibilityOverrule = 9,
    };

    // A plain object with its own implementation record.
    WzDbObject();
    ~WzDbObject() override;

    // --- run-time object ---------------------------------------------------
    // The count lives in the implementation record and drives closing: a
    // counting completion such as WzRxObjectImpl must not replace it (an
    // object counted elsewhere would never close), hence final.
    void addReference() final;
    // Releasing the last reference held outside the stub closes the object;
    // releasing the very last one deletes it.
    void releaseReference() override;
    std::uint32_t referenceCount() const final;

    // --- drawable ----------------------------------------------------------
    bool isPersistent() const override;
    WzDbObjectId id() const override;
    void setGsNode(WzGsCache* pCache) override;
    WzGsCache* gsNode() const override;

    // --- life --------------------------------------------------------------
    // Stores the owner in the stub after the write-open step; 138 without an
    // id. The graphics-changed bit is left as it was.
    virtual void setOwnerId(const WzDbObjectId& ownerId);
    // Hooks of open, close and erase; 0 lets the operation go on.
    virtual WzResult subOpen(int mode);
    virtual void subClose();
    virtual WzResult subErase(bool erasing);

    // --- filing and undo ------------------------------------------------------
    // Opcodes of the object base's partial undo records (class WzDbObject).
    enum UndoOpcode : std::int16_t
    {
        kEraseUndoOpcode = 0,       // int32 position (-1), [owner id]
        kUnEraseUndoOpcode = 1,     // int32 position (-1)
        kUndoAppendOpcode = 2,      // an append to be undone
        kRedoAppendOpcode = 3,      // an append to be redone
        // class, [proxy class,] the whole replaced object, two 64-bit values
        kTransferIdentityUndoOpcode = 4,
        // 5 + 1 (xdata swapped) + 2 (extension dictionaries swapped): the
        // other object's id (soft pointer)
        kSwapIdUndoOpcode = 5,
        kEnrolmentUndoOpcode = 9,   // int32 transaction level, int32 undo level
        kXlateUndoOpcode = 10,      // pairs of ids, ended by a null id
        kContainerUndoOpcode = 11,  // no data
        kAddReactorUndoOpcode = 13, // the reactor id (soft pointer)
        kRemoveReactorUndoOpcode = 14,
        kXDataUndoOpcode = 12,      // the xdata block as it was (DWG form)
    };
    // Partial undo records, each written after the write-open step handed the
    // object to the undo filer without automatic undo: the class, the opcode,
    // the operands. A null recorder writes nothing.
    void writeEraseUndo(WzDbDwgFiler* pRecorder, bool erasing) const;
    // undoAppend: opcode 2 (the append is to be undone), else 3.
    void writeAppendUndo(WzDbDwgFiler* pRecorder, bool undoAppend) const;
    // Hands the object to the undo filer as a partial record, then opcode 9
    // with the object's transaction and undo levels.
    void writeLevelsUndo(WzDbUndoFiler* pUndoFiler) const;
    static void writeXlateUndoHead(WzDbDwgFiler* pRecorder);
    static void writeContainerUndoMarker(WzDbDwgFiler* pRecorder);
    // The object's data through a DWG filer: the base files the common data
    // (erase state for undo, owner, persistent reactors, extension dictionary,
    // stored-file flag) by the filer's kind and version; subclasses call it
    // first. Reading runs the write-open step.
    virtual void writeDwgFields(WzDbDwgFiler* pFiler) const;
    virtual WzResult readDwgFields(WzDbDwgFiler* pFiler);
    // Undo records and page records hold what writeDwg writes (the fields and
    // the extended data), so they can stand for an object only when every
    // class from the object base down to the object's own class files all of
    // its data. This answers the most derived class down to which that holds,
    // or null. The object base answers itself; a class that files all of its
    // own data answers filedThrough(Parent::filedStateClass(), Parent::desc(),
    // desc()) (WZ_DB_FILES_OWN_STATE), so a subclass that adds data without
    // filing it is never taken for whole.
    virtual const WzRxClass* filedStateClass() const;
    // Whether writeDwg carries the object's whole state: only then is it
    // paged out, and only then can undo or an aborted transaction bring back
    // a whole-state record of it (otherwise they throw 3 naming the object).
    bool filesWholeState() const;
    // The version the object is filed in: the filer's version code and
    // maintenance release, except that an object marked to keep its class's
    // version (0x40) answers the version of its class when the filer's is
    // older (the maintenance release is then not given).
    int saveVersion(const WzDbFiler* pFiler, int* pMaintenance = nullptr) const;
    // The whole object: the fields, then the extended data as the filer's kind
    // wants it.
    void writeDwg(WzDbDwgFiler* pFiler) const;
    WzResult readDwg(WzDbDwgFiler* pFiler);
    // DXF: the whole object (record start, fields, extended data) and the
    // common groups (handle, reactors, extension dictionary, owner).
    virtual WzResult readDxf(WzDbDxfFiler* pFiler);
    virtual void writeDxf(WzDbDxfFiler* pFiler) const;
    virtual WzResult readDxfFields(WzDbDxfFiler* pFiler);
    virtual void writeDxfFields(WzDbDxfFiler* pFiler) const;
    // R12 forms: the base reads nothing (4 "Not applicable") and writes nothing.
    virtual WzResult readDxfFieldsR12(WzDbDxfFiler* pFiler);
    virtual void writeDxfFieldsR12(WzDbDxfFiler* pFiler) const;

    // --- extended data ------------------------------------------------------------
    // The group of an application (case ignored) as a chain starting with its
    // 1001 buffer, null when there is none; an empty name gives every group.
    // Layers come back as names, handles as hexadecimal text.
    WzSmartPtr<WzResBuf> xData(const WzString& appName) const;
    // Stores the groups of a chain (each starts with 1001); a lone 1001 removes
    // that application's group, others are kept. The whole chain is checked
    // first: 68 when it does not start with 1001, 123 for a group reaching
    // 16384 bytes; the xdata is then left as it was.
    void setXData(const WzResBuf* pChain);
    WzDbObjectId extensionDictionary() const;
    // The extension dictionary; null without id, without one or for an erased
    // one. 61 unless open.
    WzDbObjectId extensionDictionaryId() const;
    // Makes sure a live extension dictionary exists (throws 122 without id).
    void ensureExtensionDictionary();
    // Erases the extension dictionary when it has no entries; false while it
    // has some, true when none is left.
    bool dropEmptyExtensionDictionary();
    // Fields: objects kept by name in the "ACAD_FIELD" dictionary of the
    // extension dictionary (an object without id keeps them in a run-time
    // container until it joins its database). All need the object open (61).
    //
    // The id under "ACAD_FIELD"; null without a live extension dictionary,
    // or when that is no dictionary or lacks the key.
    WzDbObjectId fieldDictionaryId() const;
    // The field dictionary opened in the mode (the open's error is thrown,
    // WzError_NotThatKindOfClass for another class); null when there is none.
    WzSmartPtr<WzDbDictionary> openFieldDictionary(WzDb::OpenMode mode) const;
    bool hasFields() const;
    // The field's id under the name; null when absent (and for a field held
    // by an object without id that is not in a database yet).
    WzDbObjectId getFieldId(const WzString& name) const;
    // The field under the name opened in the mode; a field held without id
    // comes as it is. Null when absent.
    WzDbObjectPtr getField(const WzString& name, WzDb::OpenMode mode) const;
    // Sets the field under the name (write-open step; 122 without database,
    // 5 for a null field). A field on a field becomes its child (the host
    // must have an id, else nothing and the null id). A field already set
    // under the name is replaced and erased. A field with an id is listed in
    // the drawing's field list "ACAD_FIELDLIST". Answers the field's id.
    // Classes that show a field's text (texts) keep it in step here.
    virtual WzDbObjectId setField(const WzString& name, WzDbObject* pField);
    // Removes the field under the name and erases it: 26 "Key not found"
    // when there is none.
    virtual WzResult removeField(const WzString& name);
    // Removes the field of the id: removeFieldById here; classes that show a
    // field's text, or list fields, do their own step first or instead.
    virtual WzResult removeField(const WzDbObjectId& fieldId);
    // Removes the field of the id: 5 for the null id, 26 when the object
    // holds no such field. A field dictionary left empty goes from the
    // extension dictionary, and the field leaves the field list. A field in
    // a field dictionary is erased; a child field loses its owner instead.
    WzResult removeFieldById(const WzDbObjectId& fieldId);
    // The DXF group of the handle (dimension style records use 105).
    virtual int dxfHandleGroupCode() const;
    // Records a DXF file holds once only (block begin and end, sequence end):
    // a second write is damage (169) rather than a duplicate to skip.
    virtual bool isSingleWriteRecord() const;
    // Replays a partial undo record written for pClass (the opcode and the old
    // values follow in the filer). Subclasses replay their own classes and pass
    // the others on; the base throws 63 for a class other than WzDbObject,
    // replays opcodes 0-3, 9, 11, 13 and 14 and passes over the others.
    virtual void applyPartialUndo(WzDbDwgFiler* pFiler, WzRxClass* pClass);

    // Checks the object's base data and reports to the audit record; repairs
    // when it asks to fix errors. An audit that fixed nothing leaves the
    // object's modified state as it was.
    virtual void audit(WzAuditInfo* pAuditInfo);

    // --- reactors ----------------------------------------------------------
    virtual void addPersistentReactor(const WzDbObjectId& reactorId);
    virtual void removePersistentReactor(const WzDbObjectId& reactorId);
    // Passes a change of an owned object to the implementation's hook.
    virtual void ownedObjectModified(WzDbObject* pOwned);
    // The close-notification step of a write-opened object.
    virtual void sendCloseNotifications();

    // Receivers of an object acting as persistent reactor of another; all
    // empty here.
    virtual void onCopy(const WzDbObject* pObject, const WzDbObject* pCopy);
    virtual void onErase(const WzDbObject* pObject, bool erased);
    virtual void onOpenForModify(const WzDbObject* pObject);
    virtual void onModify(const WzDbObject* pObject);
    virtual void onUndoModify(const WzDbObject* pObject);
    virtual void onModifyXData(const WzDbObject* pObject);
    virtual void onAppendUndone(const WzDbObject* pObject);
    virtual void onAppendRedone(const WzDbObject* pObject);
    virtual void onClose(const WzDbObjectId& objectId);
    virtual void onModifyGraphics(const WzDbObject* pObject);
    // An entity pSubObject that pObject owns in its entity list changed.
    virtual void onSubObjectModified(const WzDbObject* pObject, const WzDbObject* pSubObject);

    // The owner's notice that an entity of its entity list changed: nothing
    // when the owner is marked modified already or its list refuses the
    // entity's class; with persistent undo and an erased entity the owner is
    // made open for write first; a running undo recorder notes the list
    // (opcode 11); then the transient and persistent reactors hear of it.
    void notifySubObjectModified(const WzDbObject* pSubObject);

    // --- queries -----------------------------------------------------------
    // The implementation record; 61 unless the object is open.
    WzDbObjectImpl* requireReadOpen() const;
    static WzDbObjectImpl* requireReadOpen(const WzDbObject* pObject);
    // 12 unless the object is open for notify.
    void requireNotifyOpen() const;
    WzDbObjectId objectId() const;
    bool isDatabaseResident() const;
    WzDbDatabase* database() const;
    WzDbObjectId ownerId() const;
    WzDbHandle handle() const;
    bool isErased() const;
    // Whether the erased state differs from the one the object had when opened.
    bool eraseStatusChanged() const;
    bool isProxy() const noexcept;
    bool isCloneInProgress() const noexcept;
    bool isGraphicsChanged() const noexcept;
    bool isNewlyCreated() const noexcept;
    bool isUndoing() const noexcept;
    bool isWriteEnabled() const noexcept;
    bool isNotifyEnabled() const noexcept;
    bool isReadEnabled() const noexcept;
    bool isModified() const noexcept;
    bool isNotifying() const noexcept;

    // --- change control ----------------------------------------------------
    // The write-open step of every modifier: 62 (with the object's id and class
    // name; a null object gives the null id) unless open for write; for a
    // resident object with recordModified it marks the object modified and, the
    // first time in this open, notifies its reactors and the database's.
    static void requireWriteOpen(const WzDbObject* pObject, bool autoUndo = true, bool recordModified = true);
    void requireWriteOpen(bool autoUndo = true, bool recordModified = true) const
    {
        requireWriteOpen(this, autoUndo, recordModified);
    }
    // Adds (true) or removes (false, only while above 0) one undo suppression;
    // returns the previous count.
    std::int32_t suspendUndoRecording(bool on);
    // The database's undo filer for a partial record, or null; 62 unless open
    // for write.
    WzDbDwgFiler* undoRecorder() const;

    // Opens the object for write through its own id; answers the open's code
    // (a refused open leaves the object open for read).
    WzResult upgradeOpen();
    // Runs the close hook and, for a write-opened object, the close
    // notifications; the object stays open for read.
    void downgradeOpen();
    // Erases (true) or un-erases (false): 122 for an object not in a database,
    // 0 when the state is already the requested one; without undo an erased
    // object is discarded at once.
    WzResult erase(bool erasing = true);
    // The load-time conversion of what an older file keeps elsewhere: the
    // implementation's restore step with the file's format (0 DWG, 1 DXF) and
    // version code, at most once per object (the id's converted mark; objects
    // made in memory carry it from the start). Open for write.
    void composeForLoad(int format, int version);
    // The save-time conversion of an object for an older version (format 0
    // DWG): the replacement that is to take its place, or the id of one
    // already in the database, and whether the extended data goes over to
    // it (true unless the class says otherwise); the class's
    // subDecomposeForSave answers. Null and a null id: the object keeps its
    // form.
    WzDbObjectPtr decomposeForSave(int format, int version, WzDbObjectId& replacementId, bool& exchangeXData);
    // No replacement in the base.
    virtual WzDbObjectPtr subDecomposeForSave(int version, WzDbObjectId& replacementId, bool& exchangeXData);
    // Sets the converted mark for a caller that runs its own share of the
    // conversion; false when the mark was set already (nothing to do). An
    // object without id always answers true.
    bool markComposedForLoad();

    // The new object takes this object's place in the database: id, handle,
    // owner and reactors move over; with keepXData the extended data and with
    // keepExtensionDictionary the extension dictionary move too (otherwise
    // this object's are dropped). What this object owned loses its owner;
    // what the new object owns names it. This object must be open for write
    // and resident, the new one open and not resident (44 "Illegal
    // replacement" otherwise); afterwards this object is no longer resident.
    // Every check runs before anything changes. Undo brings this object back.
    void transferIdentityTo(WzDbObject* pNew, bool keepXData = true, bool keepExtensionDictionary = true);
    // Exchanges ids (handles, owners and with them the places in their
    // owners) with the object of another id of the same database, which is
    // opened for write (erased ones too); with swapXData the extended data
    // and with swapExtensionDictionary the extension dictionaries go along.
    // Each object's erased state and load-conversion mark go with it, the
    // objects each owns name it as owner afterwards, and a persistent reactor
    // that was the object's owner is replaced by the new owner when the other
    // object kept its owner as reactor (it is dropped otherwise). 122 "No
    // Database" for a non-resident object or a null other id, 40 "Wrong
    // Database" across databases, the open's error for the other object;
    // every check runs before anything changes. The same id: nothing.
    void swapIdWith(const WzDbObjectId& otherId, bool swapXData = false, bool swapExtensionDictionary = false);

    // --- copying and cloning -------------------------------------------------------
    // Makes this object a copy of another of its class: the source's whole
    // data goes through an in-memory copy filer, which never shares owned
    // objects (an extension dictionary of the source is not copied; without
    // one this object keeps its own). This object keeps its owner and its
    // persistent reactors; the source's reactors hear of the copy. 20 for a
    // null source, WzError_NotThatKindOfClass for one that is no database
    // object, 39 "Wrong object type" for another class, 40 "Wrong Database"
    // when the source belongs to another database than this object. An object
    // without database adopts the source's.
    void copyContentsFrom(const WzRxObject* pSource) override;
    // Clone entry points: the first applicable object overrule performs the
    // clone, otherwise subDeepClone / subWblockClone. The clone (open for
    // write) or null when nothing was cloned.
    WzDbObjectPtr deepClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary);
    WzDbObjectPtr wblockClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary);
    // A new object of the class in the mapping's destination database (no
    // owner, a new handle) read from a deep-clone filer, marked clone-in-
    // progress and recorded in the mapping; then the objects this one owns
    // are cloned with it. Null when the mapping already has a clone of this
    // object. 61 unless open, 122 without destination database.
    virtual WzDbObjectPtr subDeepClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary);
    // As subDeepClone through a wblock-clone filer, which clones the objects
    // this one points to hard as well. In block context (3) an object owned
    // by its drawing's paper-space block is not cloned (null).
    virtual WzDbObjectPtr subWblockClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary);
    // Places this clone (open) of pair.m_key into its owner, which must be a
    // dictionary (187 "Invalid owner Object"). The source's key is kept, an
    // anonymous key ("*A...") or none gets a new anonymous key; when the
    // mapping names an external reference's block and the source's owner was
    // not cloned, the key takes that block's name in front ("NAME$n$KEY" for
    // block context, "NAME|KEY" otherwise, except in context 9). A key the
    // dictionary holds already: the pair maps onto that entry; duplicate-
    // record mode 2 lets this clone take over the entry's id, any other mode
    // leaves the clone owned by the destination database, not cloned. The
    // pair is stored in the mapping.
    virtual void appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping);

    // --- transient reactors --------------------------------------------------
    void addReactor(WzDbObjectReactor* pReactor) const;
    void removeReactor(WzDbObjectReactor* pReactor) const;
    WzDbObjectReactorArray reactors() const;
    WzDbObjectIdArray persistentReactors() const;
    bool hasPersistentReactor(const WzDbObjectId& reactorId) const;

    // The first overrule of a kind registered with the object's class that
    // applies to the object; null while overruling is off.
    WzRxOverrule* applicableOverrule(unsigned kind) const;

protected:
    // Class hooks of the identity changes, called before anything changes
    // (empty here): an error they throw ends the operation.
    virtual void subSwapIdWith(const WzDbObjectId& otherId, bool swapXData, bool swapExtensionDictionary);
    virtual void subHandOverTo(WzDbObject* pNew);

    // Keeps an implementation record made by the class's creation function.
    explicit WzDbObject(WzDbObjectImpl* pImpl) noexcept;
    // A class's answer to filedStateClass: itself when its parent's chain is
    // filed whole (the parent answered itself), else null.
    static const WzRxClass* filedThrough(const WzRxClass* pParentAnswer, const WzRxClass* pParent,
                                         const WzRxClass* pSelf) noexcept
    {
        return pParentAnswer && pParentAnswer == pParent ? pSelf : nullptr;
    }

    WzDbObjectImpl* m_pImpl;

private:
    friend class WzDbObjectImpl;
    void releaseStep(std::int32_t countBefore);
    void replayIdentityTransfer(WzDbDwgFiler* pFiler);
    // Undo of an id translation: the recorded pairs read back through an
    // id translation filer, the inverse recorded for redo.
    void replayIdTranslation(WzDbDwgFiler* pFiler);
    // An erased object's place in its owner's entity list, given back.
    void restoreListPosition(const WzDbObjectId& ownerId, std::int32_t position);
};

class WzGeMatrix3d;
// Moves the world-space items of the object's xdata with the transform:
// 1011 points, 1012 displacements, 1013 directions (only when the transform
// turns the axes) and 1041/1042 distances and scale factors (by the signed
// uniform scale). 61 unless open; the write-open step runs when there is xdata.
void transformXData(WzDbObject* pObject, const WzGeMatrix3d& xform);

// After a read, with the loader gone: the named-objects dictionary composes
// itself for load, and with it every dictionary and entry below it that has
// not converted yet. A conversion that fails is passed to the host services
// as a warning; the read keeps its drawing.
void composeNamedObjectsAfterLoad(WzDbDatabase* pDb);

// In a class declaration: the class's DWG filing carries all of its own data,
// so it is filed whole wherever its parent is (WzDbObject::filedStateClass).
#define WZ_DB_FILES_OWN_STATE(Parent)                                                 \
    const WzRxClass* filedStateClass() const override                                 \
    {                                                                                 \
        return filedThrough(Parent::filedStateClass(), Parent::desc(), desc());       \
    }
