#pragma once
// The file dependency list a database makes for itself.

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "database/filedependencies/WzFileDependencyManager.h"
#include "runtime/host/WzMutex.h"
#include "runtime/objects/WzRxDictionary.h"

class WzDbDatabase;

class WzFileDependencyManagerImpl : public WzFileDependencyManager
{
public:
    std::int32_t addDependency(const WzString& feature, const WzString& fileName, bool affectsDrawing,
                               bool keepCount) override;
    WzResult findDependency(std::int32_t index, WzFileDependencyInfoPtr& pEntry, bool cachedOnly) override;
    WzResult findDependency(const WzString& feature, const WzString& fileName, WzFileDependencyInfoPtr& pEntry,
                            bool cachedOnly) override;
    WzResult refreshDependency(std::int32_t index) override;
    WzResult refreshDependency(const WzString& feature, const WzString& fileName) override;
    WzResult releaseDependency(std::int32_t index, bool force) override;
    WzResult releaseDependency(const WzString& feature, const WzString& fileName, bool force) override;
    std::int32_t dependencyCount() override;
    void beginWalk(const WzString& feature, bool changedOnly, bool affectsDrawingOnly, bool intoReferences) override;
    std::int32_t nextInWalk() override;
    WzSmartPtr<WzRxDictionary> featureNames() override;
    void dropImportedDependencies() override;

    void setDatabase(WzDbDatabase* pDb) noexcept { m_pDatabase = pDb; }
    WzDbDatabase* database() const noexcept { return m_pDatabase; }
    // How deep walks go into references of references.
    static constexpr int kMaxWalkDepth = 16;

protected:
    WzFileDependencyManagerImpl();
    ~WzFileDependencyManagerImpl() override;
    template <class T, class I>
    friend class WzRxObjectImpl;

private:
    WzFileDependencyInfoPtr entryAt(std::uint32_t id) const;
    WzResult lookUp(std::int32_t index, WzFileDependencyInfoPtr& pEntry) const;
    WzResult lookUp(const WzString& feature, const WzString& fileName, WzFileDependencyInfoPtr& pEntry) const;
    WzResult find(WzResult status, WzFileDependencyInfoPtr& pEntry, bool cachedOnly);
    WzResult refresh(WzResult status, WzFileDependencyInfoPtr& pEntry);
    WzResult release(WzResult status, const WzFileDependencyInfoPtr& pEntry, bool force);
    bool resolveDependency(WzFileDependencyInfoPtr& pEntry);
    bool refreshFileInfo(WzFileDependencyInfo* pEntry);
    // The walk of a referenced drawing's manager, started under this one.
    void beginNestedWalk(WzFileDependencyManagerImpl* pNested);
    // Reads a referenced drawing (once per path) and walks its list next.
    void walkInto(WzFileDependencyInfo* pEntry);
    // Whether the dictionary has handed out the id.
    bool slotExists(std::uint32_t id) const;

    WzRxDictionaryPtr m_pEntries;
    std::uint32_t m_walkPosition = 0;
    bool m_bWalking = false;
    WzString m_walkFeature;
    bool m_bChangedOnly = false;
    bool m_bAffectsDrawingOnly = false;
    bool m_bIntoReferences = false;
    WzDbDatabase* m_pDatabase = nullptr;
    std::map<std::u16string, int> m_searchHints;
    // Drawings read during walks by path (also a path that gave no drawing):
    // one map shared by every list a walk goes through, so that each path is
    // read once whichever route through the references reaches it.
    using LoadedDrawings = std::map<std::u16string, WzRxObjectPtr>;
    std::shared_ptr<LoadedDrawings> m_pLoadedDrawings = std::make_shared<LoadedDrawings>();
    WzSmartPtr<WzFileDependencyManagerImpl> m_pNested;
    std::set<std::int32_t> m_importedIndexes;
    // Entries added and not searched yet; changed atomically.
    std::atomic<std::int32_t> m_unresolvedCount{0};
    // Taken around the making of an entry, made on first use, and only while
    // more than one thread works in the engine.
    WzMutexAux m_addLock;
    int m_walkDepth = 0;
};

// A new list bound to the database.
WzFileDependencyManagerPtr makeFileDependencyManager(WzDbDatabase* pDb);
