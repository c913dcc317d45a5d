// The properties that releases older than the drawing's own kept in the
// entity's "ACAD" extended data, each as a block that starts with a 1000
// marker: put back into the entity after a load.

#include <vector>

#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/annotation/WzDbObjectContextData.h"
#include "database/entities/WzDbEntity.h"
#include "database/entities/WzDbEntityRoundTrip.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzXDataBuffer.h"
#include "database/objects/WzDbColor.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbEveryBlockEntity.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzCachedCast.h"

namespace
{
using Items = std::vector<WzResBufPtr>;

constexpr std::size_t kNotFound = ~std::size_t(0);

std::size_t findMarker(const Items& items, const char16_t* marker)
{
    const WzString text(marker);
    for (std::size_t i = 1; i < items.size(); ++i)
        if (items[i]->typeCode() == 1000 && items[i]->stringValue() == text) return i;
    return kNotFound;
}

bool codeAt(const Items& items, std::size_t i, int code)
{
    return i < items.size() && items[i]->typeCode() == code;
}

WzDbObjectId idOfHandle(WzDbDatabase* pDb, const WzResBufPtr& p)
{
    return pDb ? pDb->objectIdForHandle(WzDbHandle(p->handleValue()), false) : WzDbObjectId();
}

constexpr int kColorBookBit = 0x4000;

// The colour object named "book$colour" in the drawing's colour dictionary,
// made there from the colour and the two names when missing ("UNNAMED" is no
// book; a name without colour part makes none). Null without dictionary, or
// when the name holds an object of another class.
WzDbObjectId colorBookColor(WzDbDatabase* pDb, const WzCmEntityColor& trueColor, const WzString& name)
{
    const WzDbObjectId dictionaryId = pDb ? pDb->colorDictionaryId(true) : WzDbObjectId();
    if (dictionaryId.isNull()) return WzDbObjectId();
    const WzDbDictionaryPtr pColors = tryCast<WzDbDictionary>(dictionaryId.openOrThrow(WzDb::kForRead).get());
    if (!pColors) return WzDbObjectId();
    WzDbObjectId found;
    if (pColors->getAt(name, found))
    {
        // An entry of another class under the name is no colour of a book.
        WzDbObjectPtr pFound;
        if (found.openObject(pFound, WzDb::kForRead) != eOk || !dynamic_cast<const WzDbColor*>(pFound.get()))
            return WzDbObjectId();
        return found;
    }
    // "book$colour"; a name without "$" is a colour of no book.
    const int dollar = name.find(u'$');
    WzString bookName = dollar < 0 ? WzString() : name.left(dollar);
    const WzString colorName = dollar < 0 ? name : name.mid(dollar + 1);
    if (bookName == WzString(u"UNNAMED")) bookName = WzString();
    WzCmColor color;
    color.setColor(trueColor.color());
    if (colorName.isEmpty() || !color.setNames(colorName, bookName)) return WzDbObjectId();
    const WzResult upgraded = pColors->upgradeOpen();
    if (upgraded != eOk) throw WzError(upgraded);
    const WzSmartPtr<WzDbColor> pColor = WzDbColor::createObject();
    pColor->setCmColor(color);
    return pColors->setAt(name, pColor.get());
}

// Whether an item is one of the markers this step takes out; answers false
// (the walk stops) at the first.
bool notMarker(const WzResBuf& item, void* pFound)
{
    static const char16_t* const kMarkers[] = {u"RTLwPs",        u"RTTcAl",      u"RTMaterial", u"RTShadowFlags",
                                               u"RTVisualStyle", u"RTFaceStyle", u"RTEdgeStyle", u"ASC_BOUNDS"};
    if (item.typeCode() != 1000) return true;
    // Compared with the markers as they stand: no string made for each.
    const WzString text = item.stringValue();
    for (const char16_t* marker : kMarkers)
        if (text == marker)
        {
            *static_cast<bool*>(pFound) = true;
            return false;
        }
    return true;
}
} // namespace

void WzDbEntityImpl::restoreRoundTripData(WzDbObject* pObject, int, int)
{
    if (!m_colorBookColorId.isNull())
    {
        WzDbObjectPtr pFound;
        if (m_colorBookColorId.openObject(pFound, WzDb::kForRead) == eOk)
            if (const auto* pColor = dynamic_cast<const WzDbColor*>(pFound.get()))
                m_entityColor = WzCmEntityColor(pColor->cmColor().color());
    }
    restoreAcadBlocks(pObject);
    // Scale data is read now; an annotative entity counts for its database.
    if (m_pContextDataSet && m_pDatabase)
        if (const WzSmartPtr<WzDbAnnotativeObjectPE> pAnnotative = tryCast<WzDbAnnotativeObjectPE>(pObject))
            if (pAnnotative->annotative(pObject)) m_pDatabase->impl()->raiseAnnotativeCount();
    clearFlags(kGraphicsChanged);
}

void WzDbEntityImpl::restoreAcadBlocks(WzDbObject* pObject)
{
    if (!m_pXData || m_pXData->isEmpty()) return;
    // Asked by every entity with extended data after a read.
    static const WzString kAcadApp(u"ACAD");
    // Most groups hold none of the markers: they are looked for before the
    // group is made a chain.
    bool marked = false;
    if (!visitXDataItems(kAcadApp, true, notMarker, &marked) || !marked) return;
    const WzResBufPtr pChain = getXData(kAcadApp, true);
    if (!pChain) return;
    WzDbDatabase* pDb = m_pDatabase;
    Items items;
    for (WzResBufPtr p = pChain; p; p = p->next()) items.push_back(p);
    int malformed = 0;
    // Takes out [from, to] of the list.
    auto cut = [&](std::size_t from, std::size_t to) { items.erase(items.begin() + std::ptrdiff_t(from), items.begin() + std::ptrdiff_t(to) + 1); };
    // A marker whose values are missing or unusable goes alone.
    auto drop = [&](std::size_t at) {
        ++malformed;
        cut(at, at);
    };

    std::size_t at = findMarker(items, u"RTLwPs");
    if (at != kNotFound)
    {
        const int index = codeAt(items, at + 1, 1070) ? items[at + 1]->int16Value() - 128 : -1;
        if (index >= 0 && index <= 31)
        {
            m_lineWeightIndex = std::uint8_t(index);
            cut(at, at + 1);
        }
        else
            drop(at);
    }

    at = findMarker(items, u"ASC_BOUNDS");
    if (at != kNotFound && findMarker(items, u"HATCH") == kNotFound)
    {
        // The group after the marker opens the list; handles follow up to "}".
        std::size_t end = kNotFound;
        for (std::size_t i = at + 2; i < items.size(); ++i)
            if (items[i]->typeCode() == 1002 && items[i]->stringValue() == WzString(u"}"))
            {
                end = i;
                break;
            }
        if (end == kNotFound)
            drop(at);
        else
        {
            for (std::size_t i = at + 2; i < end; ++i)
            {
                if (items[i]->typeCode() != 1005) continue;
                const WzDbObjectId id = idOfHandle(pDb, items[i]);
                if (!id.isNull() && !m_persistentReactors.contains(id)) m_persistentReactors.append(id);
            }
            cut(at, end);
        }
    }

    at = findMarker(items, u"RTTcAl");
    if (at != kNotFound)
    {
        if (codeAt(items, at + 1, 1070) && codeAt(items, at + 2, 1071))
        {
            const int indexWord = items[at + 1]->int16Value();
            const WzCmEntityColor trueColor(std::uint32_t(items[at + 2]->int32Value()));
            std::size_t last = at + 2;
            if (codeAt(items, at + 3, 1000)) last = at + 3;
            // Applies only while the index still is the one saved beside it:
            // a program that changed the colour since did not keep the block.
            const WzString name = last == at + 3 ? items[at + 3]->stringValue() : WzString();
            if ((indexWord & 0xFF) != (m_entityColor.colorIndex() & 0xFF))
            {
            }
            else if ((indexWord & kColorBookBit) && !name.isEmpty())
            {
                // A colour of a book: the entity refers to the colour object
                // of that name and keeps the colour it was read with.
                const WzDbObjectId bookColorId = colorBookColor(pDb, trueColor, name);
                if (!bookColorId.isNull()) m_colorBookColorId = bookColorId;
            }
            else if (trueColor.colorMethod() == WzCmEntityColor::kByColor)
                m_entityColor = trueColor;
            cut(at, last);
        }
        else
            drop(at);
    }

    at = findMarker(items, u"RTMaterial");
    if (at != kNotFound)
    {
        if (codeAt(items, at + 1, 1005))
        {
            m_materialId = idOfHandle(pDb, items[at + 1]);
            cut(at, at + 1);
        }
        else
            drop(at);
    }

    at = findMarker(items, u"RTShadowFlags");
    if (at != kNotFound)
    {
        if (codeAt(items, at + 1, 1070))
        {
            m_entityFlags = std::uint8_t((m_entityFlags & ~0x3u) | (unsigned(items[at + 1]->int16Value()) & 0x3u));
            cut(at, at + 1);
        }
        else
            drop(at);
    }

    static const char16_t* const kStyleMarkers[3] = {u"RTVisualStyle", u"RTFaceStyle", u"RTEdgeStyle"};
    for (int i = 0; i < 3; ++i)
    {
        at = findMarker(items, kStyleMarkers[i]);
        if (at == kNotFound) continue;
        if (codeAt(items, at + 1, 1005))
        {
            setVisualStyleId(i, idOfHandle(pDb, items[at + 1]));
            cut(at, at + 1);
        }
        else
            drop(at);
    }

    // What is left goes back as the "ACAD" group (the bare name removes it).
    for (std::size_t i = 0; i + 1 < items.size(); ++i) items[i]->setNextBuffer(items[i + 1].get());
    items.back()->setNextBuffer(nullptr);
    setXData(items.front().get(), true, WzXDataBuffer::kMaxGroupData, false);
    if (malformed > 0 && pDb)
        if (WzDbHostAppServices* pServices = pDb->appServices())
            pServices->warning(pObject->objectId().stub(), eInvalidResBuf);
}

// --- save ---------------------------------------------------------------------------------

namespace
{
// Puts the items right after the 1001 "ACAD" item of the entity's extended
// data (a new "ACAD" group when it has none).
void insertAcadBlock(WzDbEntityImpl* pImpl, const Items& block)
{
    WzResBufPtr pHead = pImpl->getXData(WzString(u"ACAD"), true);
    if (!pHead) pHead = WzResBuf::newStringBuffer(1001, WzString(u"ACAD"));
    Items items;
    for (WzResBufPtr p = pHead; p; p = p->next())
    {
        // The chain may go on with other applications' groups.
        if (!items.empty() && p->typeCode() == 1001) break;
        items.push_back(p);
    }
    items.insert(items.begin() + 1, block.begin(), block.end());
    for (std::size_t i = 0; i + 1 < items.size(); ++i) items[i]->setNextBuffer(items[i + 1].get());
    items.back()->setNextBuffer(nullptr);
    pImpl->setXData(items.front().get(), true, WzXDataBuffer::kMaxGroupData, false);
}

WzResBufPtr handleItem(const WzDbObjectId& id)
{
    WzResBufPtr p = WzResBuf::newBuffer(1005);
    p->setHandleValue(id.isNull() ? 0 : id.handleRef().value());
    return p;
}

// "book$colour" ("UNNAMED" for no book), or "$$NoName$$" for a colour
// without name.
WzString roundTripColorName(const WzCmColor& color)
{
    const WzString colorName = color.colorName();
    if (colorName.isEmpty()) return WzString(u"$$NoName$$");
    const WzString bookName = color.bookName();
    return (bookName.isEmpty() ? WzString(u"UNNAMED") : bookName) + WzString(u"$") + colorName;
}
} // namespace

void WzDbEntityImpl::writeRoundTripData(WzDbObject* pObject, int format, int version)
{
    if (decomposeAnnotative(pObject, format, version)) return;
    if (format != 0 || before(version, WzDwgVersion::R13)) return;
    const WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    if (pServices && !pServices->getSAVEROUNDTRIP()) return;
    auto* pEntity = dynamic_cast<WzDbEntity*>(pObject);
    if (!pEntity) return;
    WzDbObject::requireWriteOpen(pObject, true, true);
    if (before(version, WzDwgVersion::R2000) && m_lineWeightIndex != 29)
        insertAcadBlock(this, {WzResBuf::newStringBuffer(1000, WzString(u"RTLwPs")),
                               WzResBuf::newInt16Buffer(1070, std::int16_t(m_lineWeightIndex + 128))});
    if (before(version, WzDwgVersion::R2004) && m_entityColor.colorMethod() == WzCmEntityColor::kByColor)
    {
        const WzCmColor color = pEntity->colorWithColorBook();
        const bool bookColor = !m_colorBookColorId.isNull() && !color.colorName().isEmpty();
        const std::uint32_t rgb = m_entityColor.color();
        const std::uint16_t nearest = WzCmEntityColor::nearestColorIndex(
            std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
        const int word = (bookColor ? 0xD200 : 0x9200) | (nearest & 0xFF);
        WzResBufPtr pColor = WzResBuf::newBuffer(1071);
        pColor->setInt32Value(std::int32_t(m_entityColor.color()));
        insertAcadBlock(this, {WzResBuf::newStringBuffer(1000, WzString(u"RTTcAl")),
                               WzResBuf::newInt16Buffer(1070, std::int16_t(word)), pColor,
                               WzResBuf::newStringBuffer(1000, roundTripColorName(color))});
    }
    if (before(version, WzDwgVersion::R2007) && materialMode() != kMaterialByLayer)
        insertAcadBlock(this, {WzResBuf::newStringBuffer(1000, WzString(u"RTMaterial")), handleItem(materialId())});
    if (before(version, WzDwgVersion::R2007) && (m_entityFlags & 0x3) != 0)
        insertAcadBlock(this, {WzResBuf::newStringBuffer(1000, WzString(u"RTShadowFlags")),
                               WzResBuf::newInt16Buffer(1070, std::int16_t(m_entityFlags & 0x3))});
    static const char16_t* const kStyleMarkers[3] = {u"RTVisualStyle", u"RTFaceStyle", u"RTEdgeStyle"};
    for (int i = 0; i < 3 && before(version, WzDwgVersion::R2010); ++i)
        if (!visualStyleId(i).isNull())
            insertAcadBlock(this, {WzResBuf::newStringBuffer(1000, WzString(kStyleMarkers[i])),
                                   handleItem(visualStyleId(i))});
    clearFlags(kGraphicsChanged);
}

void wzRestoreEntityRoundTripDataAfterLoad(WzDbDatabase* pDb)
{
    if (!pDb) return;
    const int version = pDb->sourceFileVersion();
    const int format = pDb->impl()->m_sourceFileType;
    // Only an entity with extended data, a color book color or context data
    // carries anything to restore.
    const auto carriesData = [](const WzDbObject* pObject) {
        const WzDbObjectImpl* pObjectImpl = WzDbObjectImpl::getImpl(pObject);
        const auto* pImpl = wzCachedDynamicCast<const WzDbEntityImpl>(pObjectImpl);
        if (!pImpl) return false;
        const bool hasXData = pImpl->xdataBuffer() && !pImpl->xdataBuffer()->isEmpty();
        return hasXData || !pImpl->m_colorBookColorId.isNull() || pImpl->contextDataSet();
    };
    forEveryBlockEntity(pDb, carriesData, [&](WzDbObjectPtr& pObject, const WzDbObjectId& id) {
        if (!carriesData(pObject.get())) return;
        auto* pImpl = wzCachedDynamicCast<WzDbEntityImpl>(WzDbObjectImpl::getImpl(pObject.get()));
        if (pObject->upgradeOpen() != eOk) return;
        try
        {
            pImpl->restoreRoundTripData(pObject.get(), format, version);
        }
        catch (const WzError& error)
        {
            if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(id.stub(), error.code());
        }
    });
}

void WzDbEntityImpl::fixDefaultScaleContext(WzDbObject* pEntity, int format)
{
    WzDbContextDataList* pList =
        m_pContextDataSet ? m_pContextDataSet->findCollection(WzString(kWzAnnotationScalesCollection)) : nullptr;
    const WzDbObjectContextDataPtr pDefault = pList ? pList->defaultData() : nullptr;
    const WzDbObjectContextPtr pDefaultScale = pDefault ? pDefault->context() : nullptr;
    if (!pDefaultScale) return;
    WzDbObjectContextData* pFirst = nullptr;
    int sameScale = 0;
    for (std::size_t i = 0; i < pList->size(); ++i)
    {
        WzDbObjectContextData* pData = pList->entry(i).m_pData.get();
        const WzDbObjectContextPtr pScale = pData ? pData->context() : nullptr;
        if (!pScale || pScale->contextId() != pDefaultScale->contextId()) continue;
        ++sameScale;
        if (!pFirst) pFirst = pData;
        pData->setIsDefault(pData == pFirst);
    }
    if (pFirst && (format == 1 || sameScale > 1)) applyContextData(pEntity, pFirst, pFirst);
}
