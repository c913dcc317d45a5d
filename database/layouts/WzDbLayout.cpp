/*
 * Keeps a layout's own data in step with the three places that share it: the layout dictionary,
 * the layout's block record and the database header. Access goes through helpers that check how
 * the layout is open before handing out its fields. Setters for the limits and linetype scaling
 * first ask whether the layout's block is the database's model-space or paper-space block, and if
 * so deal with the header variable instead of the stored field. A rename passes through the owning
 * dictionary before the name changes. Closing a layout finishes a TILEMODE change that a layout
 * switch began.
 */
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbLayoutPreview.h"

#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "runtime/errors/WzError.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbLayout, WzDbPlotSettings, AcDbLayout)
WZ_DB_DEFINE_MEMBERS(WzDbLayoutPaperPE, WzRxObject, WzDbLayoutPaperPE)
WZ_DB_DEFINE_CREATOR(AcDbLayout, &WzDbLayout::pseudoConstructor)

namespace
{
const WzDbLayoutImpl* layoutRead(const WzDbLayout* p)
{
    return static_cast<const WzDbLayoutImpl*>(WzDbObject::requireReadOpen(p));
}

// Takes a const layout so that it can serve any caller; the write-open check is what guards the
// change.
WzDbLayoutImpl* layoutWrite(const WzDbLayout* p)
{
    p->requireWriteOpen();
    return static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(p));
}

constexpr const char16_t* kAnnoAllVisibleApp = u"AcadAnnoAV";

// The database's model-space or paper-space block is the layout's block.
bool layoutBlockIs(const WzDbLayout* pLayout, bool modelSpace)
{
    const auto* p = static_cast<const WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(pLayout));
    if (p->m_blockRecordId.isNull()) return false;
    // The database comes from the block id, not from the layout, so the test also works for a
    // layout that is not in a database itself. No open check is made here, which is why public
    // callers make theirs first.
    WzDbDatabase* pDb = p->m_blockRecordId.database();
    if (!pDb) return false;
    return p->m_blockRecordId == (modelSpace ? pDb->modelSpaceBlockId() : pDb->paperSpaceBlockId());
}
} // namespace

void WzDbLayoutImpl::resetLists()
{
    m_listA.setLogicalLength(0);
    m_listB.setLogicalLength(0);
    m_listB.append(WzDbObjectId());
}

bool isValidLayoutName(const WzString& name)
{
    // An overlong name throws instead of answering false. An empty name passes.
    if (name.getLength() > 65534) throw WzError(eInvalidInput);
    static constexpr char16_t kRefused[] = u"<>/\\\":;?*|,=`";
    for (int i = 0; i < name.getLength(); ++i)
        for (const char16_t* c = kRefused; *c; ++c)
            if (name.charAt(i) == *c) return false;
    return true;
}

void addLayoutToDictionary(WzDbLayout* pLayout, WzDbDictionary* pDict)
{
    // Numbering starts at the entry count, so in a dictionary of three layouts a taken name is
    // replaced by the one numbered 3, then 4, until one is free.
    std::uint32_t n = pDict->numEntries();
    // Each try takes a new number, so the walk ends within the entry count.
    while (pDict->has(pLayout->layoutName()))
    {
        pLayout->setLayoutName(formatMessageArgs(eLayoutName, int(n)));
        ++n;
    }
    pDict->setAt(pLayout->layoutName(), pLayout);
    // The count is taken after the insertion, so the tab order starts from zero: a layout added to
    // two others gets 2.
    pLayout->setTabOrder(std::int16_t(pDict->numEntries() - 1));
}

WzDbLayout::WzDbLayout(WzDbLayoutImpl* pImpl) noexcept : WzDbPlotSettings(pImpl) {}

WzSmartPtr<WzDbLayout> WzDbLayout::createObject()
{
    return wzCreateObjectWithImpl<WzDbLayout, WzDbLayoutImpl>();
}

WzRxObjectPtr WzDbLayout::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

WzString WzDbLayout::layoutName() const { return layoutRead(this)->m_name; }

void WzDbLayout::setLayoutName(const WzString& name)
{
    // Read access is enough for the checks. Write access is demanded by the last line, after the
    // name has been accepted.
    requireReadOpen();
    if (layoutBlockIs(this, true)) throw WzError(eCannotRenameModelSpaceLayout);
    const auto* p = static_cast<const WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(this));
    // Outside a database the name is stored unchecked, as there is no dictionary to keep in step.
    if (database())
    {
        if (!isValidLayoutName(name)) throw WzError(eInvalidLayoutName);
        // A layout without a name or an owner has no dictionary entry to rename. This covers the
        // first naming.
        if (!p->m_name.isEmpty() && !ownerId().isNull())
        {
            const WzDbObjectPtr pOwner = ownerId().open(WzDb::kForWrite);
            // The dictionary is renamed before the field changes, so a name already taken throws
            // and leaves the layout with its old name. An empty nameAt means this dictionary does
            // not list the layout, and an unchanged name needs no rename.
            if (auto* pDict = dynamic_cast<WzDbDictionary*>(pOwner.get()))
                if (!pDict->nameAt(objectId()).isEmpty() && p->m_name != name && !pDict->rename(p->m_name, name))
                    throw WzError(eLayoutAlreadyExists);
        }
    }
    layoutWrite(this)->m_name = name;
}

std::int32_t WzDbLayout::tabOrder() const { return layoutRead(this)->m_tabOrder; }
void WzDbLayout::setTabOrder(std::int16_t order) { layoutWrite(this)->m_tabOrder = order; }
WzDbObjectId WzDbLayout::blockTableRecordId() const { return layoutRead(this)->m_blockRecordId; }

void WzDbLayout::setBlockTableRecordId(const WzDbObjectId& id)
{
    WzDbLayoutImpl* p = layoutWrite(this);
    p->m_blockRecordId = id;
    p->m_listA.setLogicalLength(0);
    // The null id is a placeholder that goes into the first list only when the second has nothing.
    // After resetLists the second already holds one, so the first stays empty.
    if (p->m_listB.isEmpty()) p->m_listA.append(WzDbObjectId());
}

void WzDbLayout::addToLayoutDictionary(WzDbDatabase* pDb, const WzDbObjectId& blockRecordId)
{
    requireWriteOpen();
    if (!pDb) throw WzError(eNoDatabase);
    const WzDbDictionaryPtr pDict =
        checkedCast<WzDbDictionary>(pDb->layoutDictionaryId(true).openOrThrow(WzDb::kForWrite).get());
    // Joining the dictionary comes first, because the block's link back to the layout needs the
    // layout's object id.
    addLayoutToDictionary(this, pDict.get());
    setBlockTableRecordId(blockRecordId);
    if (blockRecordId.isNull()) return;
    const auto pBlock = checkedCast<WzDbBlockTableRecord>(blockRecordId.openOrThrow(WzDb::kForWrite).get());
    // The link must run both ways: the layout names its block above, and the block names the
    // layout here. The database finds its current layout through this second link. With a null
    // block neither link is made.
    pBlock->setLayoutId(objectId());
}

void WzDbLayout::setStateFlag(bool on)
{
    WzDbLayoutImpl* p = layoutWrite(this);
    // The other bits of the word must survive, among them the pending TILEMODE mark left by a
    // layout switch.
    p->m_stateWord = std::int16_t(on ? (p->m_stateWord | WzDbLayoutImpl::kStateFlag)
                                     : (p->m_stateWord & ~WzDbLayoutImpl::kStateFlag));
}

WzGePoint2d WzDbLayout::limitsMin() const { return layoutRead(this)->m_limitsMin; }
WzGePoint2d WzDbLayout::limitsMax() const { return layoutRead(this)->m_limitsMax; }
WzGePoint3d WzDbLayout::extentsMin() const { return layoutRead(this)->m_extentsMin; }
WzGePoint3d WzDbLayout::extentsMax() const { return layoutRead(this)->m_extentsMax; }
WzGePoint3d WzDbLayout::insertionBase() const { return layoutRead(this)->m_insertionBase; }
std::int16_t WzDbLayout::layoutFlags() const { return layoutRead(this)->m_layoutFlags; }
bool WzDbLayout::psLtScale() const { return (layoutRead(this)->m_layoutFlags & WzDbLayoutImpl::kPsLtScale) != 0; }
bool WzDbLayout::limCheck() const { return (layoutRead(this)->m_layoutFlags & WzDbLayoutImpl::kLimCheck) != 0; }
const WzUCSInfo& WzDbLayout::ucs() const { return *layoutRead(this); }

void WzDbLayout::setLimitsMin(const WzGePoint2d& point)
{
    requireReadOpen();
    WzDbDatabase* pDb = blockTableRecordId().database();
    // While the layout's block is the model-space or paper-space block, the limit goes to LIMMIN
    // or PLIMMIN and write access to the layout is not asked for. For any other block the layout
    // keeps the value itself.
    if (pDb && layoutBlockIs(this, true))
        pDb->setLIMMIN(point);
    else if (pDb && layoutBlockIs(this, false))
        pDb->setPLIMMIN(point);
    else
        layoutWrite(this)->m_limitsMin = point;
}

void WzDbLayout::setLimitsMax(const WzGePoint2d& point)
{
    requireReadOpen();
    WzDbDatabase* pDb = blockTableRecordId().database();
    // The same choice as in setLimitsMin, with LIMMAX and PLIMMAX as the header variables.
    if (pDb && layoutBlockIs(this, true))
        pDb->setLIMMAX(point);
    else if (pDb && layoutBlockIs(this, false))
        pDb->setPLIMMAX(point);
    else
        layoutWrite(this)->m_limitsMax = point;
}

void WzDbLayout::setPsLtScale(bool on)
{
    requireReadOpen();
    WzDbDatabase* pDb = blockTableRecordId().database();
    // Paper-space linetype scaling has no meaning for the model layout, so the call is ignored
    // there without an error.
    if (pDb && layoutBlockIs(this, true)) return;
    if (pDb && layoutBlockIs(this, false))
    {
        pDb->setPSLTSCALE(on);
        return;
    }
    // Reached for a layout whose block is neither of the two, such as a paper layout that has just
    // given up "*Paper_Space". The other layout flags are kept.
    WzDbLayoutImpl* p = layoutWrite(this);
    p->m_layoutFlags = std::int16_t(on ? (p->m_layoutFlags | WzDbLayoutImpl::kPsLtScale)
                                       : (p->m_layoutFlags & ~WzDbLayoutImpl::kPsLtScale));
}

bool WzDbLayout::annotationAllVisible() const
{
    requireReadOpen();
    const WzResBufPtr pData = xData(WzString(kAnnoAllVisibleApp));
    const WzResBufPtr pValue = pData ? pData->next() : WzResBufPtr();
    // The setting is on only if the first value after the application name is a 1070 of 1. Missing
    // data, another type or another number all read as off.
    return pValue && pValue->typeCode() == 1070 && pValue->int16Value() == 1;
}

void WzDbLayout::setAnnotationAllVisible(bool on)
{
    WzDbDatabase* pDb = database();
    const WzResBufPtr pHead = WzResBuf::newStringBuffer(1001, WzString(kAnnoAllVisibleApp));
    if (on)
    {
        // Turning it on needs a database to register the application name in, so without one the
        // call does nothing.
        if (!pDb) return;
        requireWriteOpen();
        // The name must be registered before extended data can be attached under it.
        registerRegApp(pDb, WzString(kAnnoAllVisibleApp));
        pHead->setNextBuffer(WzResBuf::newInt16Buffer(1070, 1).get());
    }
    else
        requireWriteOpen();
    // When turning off, the list holds the application name alone, which removes that
    // application's data from the layout.
    setXData(pHead.get());
}

bool WzDbLayout::isModelSpaceLayout() const
{
    requireReadOpen();
    return layoutBlockIs(this, true);
}

const WzArray<std::uint8_t>& WzDbLayout::previewPng() const
{
    // The PNG form of a bitmap read from the file is made when first asked
    // for, then held instead of the bitmap.
    WzDbLayoutImpl* p = const_cast<WzDbLayoutImpl*>(layoutRead(this));
    // An existing PNG is used as it is. With neither a PNG nor a bitmap the answer is an empty
    // array.
    if (p->m_previewPng.isEmpty() && !p->m_previewBitmap.isEmpty())
        convertPreviewBitmapToPng(p->m_previewBitmap, p->m_previewPng);
    return p->m_previewPng;
}

const WzArray<std::uint8_t>& WzDbLayout::previewBitmap() const { return layoutRead(this)->m_previewBitmap; }
const WzDbObjectIdArray& WzDbLayout::viewportListA() const { return layoutRead(this)->m_listA; }
const WzDbObjectIdArray& WzDbLayout::viewportListB() const { return layoutRead(this)->m_listB; }

void WzDbLayout::subClose()
{
    WzDbPlotSettings::subClose();
    auto* p = static_cast<WzDbLayoutImpl*>(WzDbObjectImpl::getImpl(this));
    // The mark is set by the layout switch when TILEMODE changes; closing a layout without it
    // sends nothing.
    if (!(p->m_stateWord & WzDbLayoutImpl::kTileModeChangePending)) return;
    // Cleared before the notices go out, so a listener that opens and closes this layout does not
    // set them off again.
    p->m_stateWord = std::int16_t(p->m_stateWord & ~WzDbLayoutImpl::kTileModeChangePending);
    // The layout switch sent the will-change notifications; the changed ones
    // follow once the switched layout closes.
    if (WzDbDatabase* pDb = database())
    {
        pDb->impl()->notifyHeaderVarChanged(pDb, WzString(u"TILEMODE"));
        pDb->impl()->notifyChanged_TILEMODE(pDb);
    }
}
