#pragma once
// The file dependency list of a database: one entry per (feature, file name)
// pair of an outside file the drawing uses (fonts "Acad:Text", images
// "Acad:Image", references "Acad:XRef", plot styles and configurations).
// Objects add their names as they are read or join a database and release
// them when they leave; no file is searched until an entry is looked at with
// fresh information, counted or walked.

#include <atomic>
#include <cstdint>

#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

class WzRxDictionary;

// One dependency.
class WzFileDependencyInfo : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzFileDependencyInfo)

    static WzRxObjectPtr pseudoConstructor();

    // The found folder and name when the file was found elsewhere (the found
    // name alone when it was found without a folder), else the name as
    // requested.
    WzString filePath() const;
    // Copies all twelve fields.
    void copyContentsFrom(const WzRxObject* pSource) override;

    WzString requestedName;
    // The found path after its last "/" or "\" (the whole path without one).
    WzString foundName;
    // The found path up to and including its last separator, set only when
    // the found path differs from the requested name.
    WzString foundFolder;
    // FINGERPRINTGUID and VERSIONGUID of a referenced drawing when last seen.
    WzString fingerprint;
    WzString versionStamp;
    WzString feature;
    bool changed = false;
    bool affectsDrawing = false;
    std::int32_t index = 0;
    // Low 32 bits of the file's modification time (seconds) and size.
    std::int32_t modifiedTime = 0;
    std::int32_t fileSize = 0;
    // Users; changed atomically.
    std::atomic<std::int32_t> userCount{0};

protected:
    WzFileDependencyInfo() = default;
    template <class T, class I>
    friend class WzRxObjectImpl;
};

using WzFileDependencyInfoPtr = WzSmartPtr<WzFileDependencyInfo>;

class WzFileDependencyManager : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzFileDependencyManager)

    // Indexes of entries taken over from referenced drawings lie above this.
    static constexpr std::int32_t kImportedIndexBase = 0x10000;

    // The entry's index; a known pair gains a user unless keepCount is set.
    virtual std::int32_t addDependency(const WzString& feature, const WzString& fileName, bool affectsDrawing,
                                       bool keepCount) = 0;
    // Status 0, 26 "Key not found" or 28 "Invalid index". Without cachedOnly
    // the file is searched (not found: 26 and the entry is dropped) and its
    // time and size looked at again.
    virtual WzResult findDependency(std::int32_t index, WzFileDependencyInfoPtr& pEntry, bool cachedOnly) = 0;
    virtual WzResult findDependency(const WzString& feature, const WzString& fileName,
                                    WzFileDependencyInfoPtr& pEntry, bool cachedOnly) = 0;
    // Looks at the file again and clears the entry's changed flag.
    virtual WzResult refreshDependency(std::int32_t index) = 0;
    virtual WzResult refreshDependency(const WzString& feature, const WzString& fileName) = 0;
    // One user less; the last (or force) drops the entry, whose index stays
    // reserved for the same pair.
    virtual WzResult releaseDependency(std::int32_t index, bool force) = 0;
    virtual WzResult releaseDependency(const WzString& feature, const WzString& fileName, bool force) = 0;
    // The entries whose files are found (searching those not searched yet).
    virtual std::int32_t dependencyCount() = 0;
    virtual void beginWalk(const WzString& feature, bool changedOnly, bool affectsDrawingOnly,
                           bool intoReferences) = 0;
    // The next index of the walk; 0 at its end or without a walk.
    virtual std::int32_t nextInWalk() = 0;
    // A new dictionary holding every entry's feature as a key without value.
    virtual WzSmartPtr<WzRxDictionary> featureNames() = 0;
    // Drops the entries taken over from referenced drawings.
    virtual void dropImportedDependencies() = 0;

protected:
    WzFileDependencyManager() = default;
};

using WzFileDependencyManagerPtr = WzSmartPtr<WzFileDependencyManager>;
