// What a text does after loading and before saving to an older format: the
// round-trip record of strike-through codes, big-font text of older DWG
// files, the alignment of DXF texts when the host asks for it.

#include <cmath>
#include <cstdint>
#include <string>

#include "database/annotation/WzDbContextDataSet.h"
#include "database/filing/WzDwgStream.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/text/WzDbText.h"
#include "database/text/WzDbTextImpl.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
const WzString kTextRoundTripKey(u"ACAD_XREC_ROUNDTRIP");
constexpr double kSumTol = 1e-10;

// The sum over the characters of their 1-based place times their code,
// exact in 64 bits (a string of 2^31 characters of code 0xFFFF stays far
// below 2^63).
std::int64_t weightedSum(const WzString& s)
{
    std::int64_t sum = 0;
    for (int i = 0; i < s.getLength(); ++i) sum += std::int64_t(i + 1) * std::int64_t(s.chars()[i]);
    return sum;
}

// The same over the bytes of an 8-bit form, each taken as a signed byte.
std::int64_t weightedByteSum(const std::string& bytes)
{
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        sum += std::int64_t(i + 1) * std::int64_t(static_cast<std::int8_t>(bytes[i]));
    return sum;
}

WzCodePageId drawingCodePage(const WzDbDatabase* pDb)
{
    // Without a drawing: the system's code page.
    return pDb ? WzCodePageId(pDb->getDWGCODEPAGE()) : WzCodePageId(0);
}

std::string eightBitForm(const WzString& s, WzCodePageId codePage)
{
    std::string out;
    WzCharMapper::wideToMultiByte(codePage, s.chars(), s.getLength(), out);
    return out;
}

WzSmartPtr<WzDbXrecord> roundTripRecord(WzDbObject* pObject, int mode, WzDbDictionaryPtr* pDictionary = nullptr)
{
    const WzDbObjectId dictId = pObject->extensionDictionary();
    if (dictId.isNull()) return nullptr;
    WzDbObjectPtr pDictObject;
    if (dictId.openObject(pDictObject, mode, false) != eOk) return nullptr;
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pDictObject.get());
    if (!pDict) return nullptr;
    if (pDictionary) *pDictionary = pDict;
    return tryCast<WzDbXrecord>(pDict->openAt(kTextRoundTripKey, mode).get());
}

// The code-page ids of double-byte code pages.
bool isDoubleByteCodePage(int id)
{
    return id == 22 || id == 24 || id == 25 || id == 26 || id == 31 || (id >= 38 && id <= 42);
}
} // namespace

WzAnsiString WzDbTextImpl::textStringInCodePage()
{
    WzCodePageId codePage = drawingCodePage(m_pDatabase);
    WzDbObjectPtr pStyleObject;
    const WzDbObjectId styleId = resolvedStyleId();
    if (!styleId.isNull() && styleId.openObject(pStyleObject, WzDb::kForRead, false) == eOk)
        if (const auto pStyle = tryCast<WzDbTextStyleTableRecord>(pStyleObject.get()))
            if (const WzCodePageId bigFontPage = WzCharMapper::bigFontCodePage(pStyle->bigFontFileName()))
                codePage = bigFontPage;
    const std::string bytes = WzDwgStream::eightBitText(m_textString, codePage);
    return WzAnsiString(bytes.data(), int(bytes.size()), codePage);
}

void WzDbTextImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDb2dEntityImpl::restoreAfterLoad(pObject, format, version);
    auto* pText = static_cast<WzDbText*>(pObject);

    // Round-trip record of texts saved to an older format.
    WzDbDictionaryPtr pDict;
    if (const WzSmartPtr<WzDbXrecord> pRecord = roundTripRecord(pObject, WzDb::kForRead, &pDict))
    {
        WzResult status = eOk;
        bool collected = false, stillNeeded = false;
        WzString text;
        double check = 0.0;
        for (WzResBufPtr pItem = pRecord->dataChain(&status); pItem; pItem = pItem->next())
        {
            switch (pItem->typeCode())
            {
            case 1:
                text += pItem->stringValue();
                collected = true;
                break;
            case 40: check = pItem->doubleValue(); break;
            case 102: stillNeeded = stillNeeded || pItem->stringValue() == WzString(u"ACAD_MATT_HEIGHT"); break;
            case 340:
            {
                // Only an entity this text owns is erased.
                WzDbObjectPtr pOwned;
                const WzDbObjectId id = pItem->objectId(m_pDatabase);
                if (!id.isNull() && id.openObject(pOwned, WzDb::kForWrite, false) == eOk &&
                    pOwned->ownerId() == m_id && dynamic_cast<WzDbEntity*>(pOwned.get()))
                    pOwned->erase();
                break;
            }
            default: break;
            }
        }
        if (collected)
        {
            const double sum = since(version, WzDwgVersion::AC1021) ? double(weightedSum(m_textString))
                                            : double(weightedByteSum(eightBitForm(m_textString, drawingCodePage(m_pDatabase))));
            if (std::fabs(check - sum) <= kSumTol) m_textString = text;
        }
        if (!stillNeeded && pDict)
        {
            WzDbObjectPtr pWritable;
            if (pRecord->objectId().openObject(pWritable, WzDb::kForWrite, false) == eOk) pWritable->erase();
            pObject->dropEmptyExtensionDictionary();
        }
    }

    // Older DWG text in a big font keeps the big font's code page.
    if (format == 0 && before(version, WzDwgVersion::R2007) && m_pDatabase && !isDoubleByteCodePage(m_pDatabase->getDWGCODEPAGE()))
    {
        WzDbObjectPtr pStyleObject;
        const WzDbObjectId styleId = resolvedStyleId();
        if (!styleId.isNull() && styleId.openObject(pStyleObject, WzDb::kForRead, false) == eOk)
            if (const auto pStyle = tryCast<WzDbTextStyleTableRecord>(pStyleObject.get()))
            {
                const WzCodePageId bigFontPage = WzCharMapper::bigFontCodePage(pStyle->bigFontFileName());
                if (bigFontPage != 0)
                {
                    // The bytes as the file held them, read again in the big font's page.
                    const std::string bytes = WzDwgStream::eightBitText(m_textString, drawingCodePage(m_pDatabase));
                    if (!bytes.empty()) m_textString = WzDwgStream::eightBitTextRead(bytes.data(), bytes.size(), bigFontPage);
                }
            }
    }

    // DXF texts are aligned again only when the host asks for it.
    if (format != 0 && (m_verticalMode != 0 || m_horizontalMode != 0) && !resolvedStyleId().isNull())
    {
        WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
        if (pServices && pServices->getDxfTextAdjustAlignment()) pText->adjustAlignment(m_pDatabase);
    }
    dropDuplicateScaleContexts(pObject, format);
}

void WzDbTextImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    // The entity's own step may hand the text's id to a block reference.
    WzDbEntityImpl::decomposeForSave(pObject, format, version);
    if (m_id.isNull() || since(version, WzDwgVersion::R2013) || m_textString.find(u"%%K") < 0) return;
    // "%%%" is kept through the stripping of the strike-through codes.
    WzString stripped = m_textString;
    const char16_t* const kHold = u"\uE000\uE001\uE002";
    stripped.replace(u"%%%", kHold);
    stripped.replace(u"%%K", u"");
    stripped.replace(u"%%k", u"");
    stripped.replace(kHold, u"%%%");
    if (stripped == m_textString) return;
    if (pObject->extensionDictionary().isNull() && createExtensionDictionary(pObject) != eOk) return;
    WzDbObjectPtr pDictObject;
    if (pObject->extensionDictionary().openObject(pDictObject, WzDb::kForWrite, false) != eOk) return;
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pDictObject.get());
    if (!pDict) return;
    WzSmartPtr<WzDbXrecord> pRecord = tryCast<WzDbXrecord>(pDict->openAt(kTextRoundTripKey, WzDb::kForWrite).get());
    if (!pRecord)
    {
        pRecord = WzDbXrecord::createObject();
        pDict->setAt(kTextRoundTripKey, pRecord.get());
    }
    const WzResBufPtr pChain = WzResBuf::newStringBuffer(102, WzString(u"ACAD_STRIKETHROUGH_RT"));
    const WzResBufPtr pSum = WzResBuf::newDoubleBuffer(40, double(weightedSum(stripped)));
    const WzResBufPtr pOriginal = WzResBuf::newStringBuffer(1, m_textString);
    pChain->setNextBuffer(pSum.get());
    pSum->setNextBuffer(pOriginal.get());
    pRecord->setDataChain(pChain.get());
    m_textString = stripped;
}
