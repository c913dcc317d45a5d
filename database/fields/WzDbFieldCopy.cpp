#include "database/fields/WzDbFieldCopy.h"

#include <unordered_set>
#include <vector>

#include "database/fields/WzDbField.h"
#include "database/objectmodel/WzDbObject.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"

namespace
{
namespace field_copy1
{
WzDbObjectPtr newCopyOf(const WzDbObject* pSource)
{
    const WzRxObjectPtr pMade = rxCreateObjectOf(pSource->dynamicClass());
    WzDbObjectPtr pCopy(dynamic_cast<WzDbObject*>(pMade.get()));
    if (!pCopy) throw WzError(eNotInitializedYet);
    pCopy->copyContentsFrom(pSource);
    // The copy gets children of its own, never the source's.
    if (auto* pImpl = dynamic_cast<WzDbFieldImpl*>(WzDbObjectImpl::getImpl(pCopy.get())))
        pImpl->m_childIds.setLogicalLength(0);
    return pCopy;
}

// Copies the children of `pSource` and attaches them to `pCopy`, theirs in
// turn below them. A damaged file may chain children into a cycle or very
// deep: a child met again on the path, or below the depth cap, is not
// copied, as code expansion leaves such a child as its placeholder. A child
// listed again (the same field under several owners or twice under one) is
// copied only the first time, so repeats cannot multiply the copies level
// by level.
void copyChildren(const WzDbField* pSource, WzDbField* pCopy, std::vector<const WzDbStub*>& path,
                  std::unordered_set<const WzDbStub*>& copied)
{
    if (path.size() >= std::size_t(WzDbField::kMaxChildDepth)) return;
    path.push_back(pSource->objectId().stub());
    for (std::uint32_t i = 0; i < pSource->childCount(); ++i)
    {
        const WzDbObjectPtr pChildObject = pSource->getChild(i, WzDb::kForRead);
        const auto* pChild = dynamic_cast<const WzDbField*>(pChildObject.get());
        if (!pChild) continue;
        bool onPath = false;
        for (const WzDbStub* s : path) onPath = onPath || s == pChild->objectId().stub();
        if (onPath || !copied.insert(pChild->objectId().stub()).second) continue;
        const WzDbObjectPtr pMade = newCopyOf(pChild);
        auto* pChildCopy = static_cast<WzDbField*>(pMade.get());
        pCopy->setField(WzString(), pChildCopy);
        copyChildren(pChild, pChildCopy, path, copied);
    }
    path.pop_back();
}
} // namespace field_copy1
} // namespace

void copyFieldInto(const WzDbObject* pField, WzDbObject* pObject)
{
    using namespace field_copy1;
    if (!pField || !pObject) throw WzError(eNullObjectPointer);
    pObject->setField(WzString(u"TEXT"), newCopyOf(pField).get());
}

WzDbFieldPtr cloneFieldAsText(const WzDbField* pField, WzDbObject* pObject)
{
    using namespace field_copy1;
    if (!pField || !pObject) throw WzError(eNullObjectPointer);
    const WzDbObjectPtr pMade = newCopyOf(pField);
    WzDbFieldPtr pCopy(static_cast<WzDbField*>(pMade.get()));
    pObject->setField(WzString(u"TEXT"), pCopy.get());
    std::vector<const WzDbStub*> path;
    std::unordered_set<const WzDbStub*> copied;
    if (!pCopy->objectId().isNull()) copyChildren(pField, pCopy.get(), path, copied);
    return pCopy;
}

WzDbFieldPtr cloneFieldInDatabase(const WzDbField* pField)
{
    using namespace field_copy1;
    if (!pField) throw WzError(eNullObjectPointer);
    WzDbDatabase* pDb = pField->database();
    if (!pDb || pField->objectId().isNull()) return WzDbFieldPtr();
    const WzDbObjectPtr pMade = newCopyOf(pField);
    WzDbFieldPtr pCopy(static_cast<WzDbField*>(pMade.get()));
    if (pCopy->postInDatabase(pDb) != 0) throw WzError(eAlreadyInDatabase);
    std::vector<const WzDbStub*> path;
    std::unordered_set<const WzDbStub*> copied;
    copyChildren(pField, pCopy.get(), path, copied);
    return pCopy;
}

WzDbObjectPtr fieldCopyWithoutChildren(const WzDbObject* pField)
{
    using namespace field_copy1;
    if (!pField) throw WzError(eNullObjectPointer);
    return newCopyOf(pField);
}

void copyFieldChildren(const WzDbObject* pField, WzDbObject* pCopy)
{
    using namespace field_copy1;
    const auto* pSource = dynamic_cast<const WzDbField*>(pField);
    auto* pTarget = dynamic_cast<WzDbField*>(pCopy);
    if (!pSource || !pTarget) return;
    std::vector<const WzDbStub*> path;
    std::unordered_set<const WzDbStub*> copied;
    copyChildren(pSource, pTarget, path, copied);
}
