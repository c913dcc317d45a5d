// The load-time conversion of dimensions: what older releases keep elsewhere
// (legacy DIMUNIT and DIMFIT overrides, angular precision, the 2007
// properties in extended data, strike-through and constraint round-trip
// records) becomes the current data, and the carriers go. Every step runs
// guarded: one that fails is reported with the dimension's id and the next
// runs, so no dimension fails the load.

#include <cmath>
#include <cstdint>

#include "database/dimensions/WzDbDimStyleTableRecord.h"
#include "database/dimensions/WzDbDimension.h"
#include "database/dimensions/WzDbDimensionBlock.h"
#include "database/dimensions/WzDbDimensionImpl.h"
#include "database/dimensions/WzDbDimensionRecomputePE.h"
#include "database/dimensions/WzDbDimensionXData.h"
#include "database/dimensions/WzDimensionInfo.h"
#include "database/dimensions/overrides/WzDimVarOverrides.h"
#include "database/header/WzSysVarErrors.h"
#include "database/mtext/WzDbMText.h"
#include "database/mtext/WzMTextCodePage.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbEveryBlockEntity.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/objects/WzCachedCast.h"

namespace
{
// Sends a failed step's error code to the host as a warning against the dimension's object id. A
// dimension without a database, or a database without host services, has nowhere to send it, and
// the call then does nothing.
void reportDimensionStep(const WzDbDimension* pDim, WzResult code)
{
    WzDbDatabase* pDb = pDim->database();
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        pServices->warning(pDim->objectId().stub(), code);
}

// Turns a WzError from one step into a report so that the caller carries on with the next. Nothing
// is rolled back: what the step changed before it threw stays changed. Exceptions of other types
// pass through.
template <class Step> void runGuarded(const WzDbDimension* pDim, Step&& step)
{
    try
    {
        step();
    }
    catch (const WzError& error)
    {
        reportDimensionStep(pDim, error.code());
    }
}

// The 16-bit value of an override, removed afterwards; false without one.
bool takeLegacyOverride(WzDbDimension* pDim, int code, bool convert, std::int16_t& value)
{
    const WzResBufPtr p = getDimVarOverride(pDim, code);
    if (!p) return false;
    bool ok = false;
    // With convert false, or with a value that is not of type 1070, the override is still removed
    // below, but the caller gets false and converts nothing.
    if (convert && p->typeCode() == 1070)
    {
        value = p->int16Value();
        ok = true;
    }
    removeDimVarOverride(pDim, code);
    return ok;
}

// Splits the legacy override 270 into DIMLUNIT and DIMFRAC through WzDimensionInfo. For files
// before R13 the override is dropped without conversion. Each setter runs only when the split
// value differs from what the dimension already reports, so a matching value adds no change.
void restoreDimunit(WzDbDimension* pDim, int version)
{
    std::int16_t unit = 0;
    if (!takeLegacyOverride(pDim, 270, since(version, WzDwgVersion::R13), unit)) return;
    WzDimensionInfo info;
    info.setDimunit(unit);
    if (info.m_DIMLUNIT != pDim->getDimlunit()) pDim->setDimlunit(info.m_DIMLUNIT);
    if (info.m_DIMFRAC != pDim->getDimfrac()) pDim->setDimfrac(info.m_DIMFRAC);
}

// The same pattern for override 287, split into DIMATFIT and DIMTMOVE. It has no version test of
// its own: restoreAfterLoad calls it just for files before R2000.
void restoreDimfit(WzDbDimension* pDim)
{
    std::int16_t fit = 0;
    if (!takeLegacyOverride(pDim, 287, true, fit)) return;
    WzDimensionInfo info;
    info.setDimfit(fit);
    if (info.m_DIMATFIT != pDim->getDimatfit()) pDim->setDimatfit(info.m_DIMATFIT);
    if (info.m_DIMTMOVE != pDim->getDimtmove()) pDim->setDimtmove(info.m_DIMTMOVE);
}

// R14 and older angular dimensions read from DWG took their precision from
// DIMDEC: DIMADEC becomes it, and DIMAZIN the angular bits of DIMZIN.
void restoreAngularPrecision(WzDbDimension* pDim)
{
    WzDbDatabase* pDb = pDim->database();
    // A dimension that already overrides 179 has its own angular precision and keeps it.
    if (!getDimVarOverride(pDim, 179))
    {
        const bool ownDec = bool(getDimVarOverride(pDim, 271));
        // The dimension's own override 271 comes first, then the database's dimdec, and 4 when
        // there is no database.
        const std::int16_t dec = ownDec ? pDim->getDimdec() : (pDb ? pDb->dimdec() : std::int16_t(4));
        try
        {
            pDim->setDimadec(dec);
        }
        catch (const WzError_InvalidSysvarValue& error)
        {
            // The error's context carries the allowed range. Without that range, or without a
            // database to adjust, the error goes on to runGuarded, which reports it.
            const auto* pBounds = dynamic_cast<const WzInvalidSysvarValueErrCtx*>(error.context());
            if (!pDb || !pBounds) throw;
            const std::int32_t lo = pBounds->lowerInt(), hi = pBounds->upperInt();
            const std::int16_t header = pDb->dimdec();
            // A header value outside the range is replaced by the middle of the range: with bounds
            // 0 to 8 and a header of 12, DIMDEC becomes (0 + 8) / 2 = 4. This changes the
            // database's variable, not just this dimension, and DIMADEC then takes the result.
            pDb->setDIMDEC(header >= lo && header <= hi ? header : std::int16_t((lo + hi) / 2));
            pDim->setDimadec(pDb->dimdec());
        }
    }
    if (!getDimVarOverride(pDim, 79))
    {
        const std::uint8_t zin = pDim->getDimzin();
        // Bits 4 and 8 of DIMZIN move down to bits 1 and 2 of DIMAZIN: 12 gives 3 and 8 gives 2. A
        // DIMZIN of 0 to 3 has no angular bits, and DIMAZIN is then left alone.
        if ((zin >> 2) != 0) pDim->setDimazin(std::int16_t(zin >> 2));
    }
}

// The round-trip xrecord of the extension dictionary, open for write; null
// without one.
WzSmartPtr<WzDbXrecord> roundTripXrecord(WzDbDimension* pDim, WzSmartPtr<WzDbDictionary>& pDictionary)
{
    const WzDbObjectId dictionaryId = pDim->extensionDictionary();
    if (dictionaryId.isNull()) return WzSmartPtr<WzDbXrecord>();
    WzDbObjectPtr pObject;
    if (dictionaryId.openObject(pObject, WzDb::kForWrite, false) != eOk || !pObject) return WzSmartPtr<WzDbXrecord>();
    // The dictionary is handed back through the parameter even when the lookup below finds no
    // record. It then stays open with the caller, which has to release it before the dictionary
    // can be dropped.
    pDictionary = tryCast<WzDbDictionary>(pObject.get());
    if (!pDictionary) return WzSmartPtr<WzDbXrecord>();
    WzDbObjectId id;
    if (!pDictionary->getAt(WzString(u"ACAD_XREC_ROUNDTRIP"), id) || id.isNull()) return WzSmartPtr<WzDbXrecord>();
    WzDbObjectPtr pEntry;
    if (id.openObject(pEntry, WzDb::kForWrite, false) != eOk || !pEntry) return WzSmartPtr<WzDbXrecord>();
    return tryCast<WzDbXrecord>(pEntry.get());
}

// Both are closed first: the dictionary cannot be dropped while it is open.
void eraseRoundTripXrecord(WzDbDimension* pDim, WzSmartPtr<WzDbXrecord>& pXrecord,
                           WzSmartPtr<WzDbDictionary>& pDictionary)
{
    // The record may be null: restoreDynamicDimension calls this without one, and then the
    // dictionary is released and an empty extension dictionary dropped. Erasing comes before the
    // pointers are cleared, while the record is still open for write.
    if (pXrecord) pXrecord->erase();
    pXrecord = nullptr;
    pDictionary = nullptr;
    pDim->dropEmptyExtensionDictionary();
}

// An object named by the strike-through record is erased only when it is an
// entity of the dimension's own block: anything else stays, reported.
void eraseNamedBlockEntity(WzDbDimension* pDim, const WzDbObjectId& id)
{
    WzDbObjectPtr pObject;
    // An id that is null or does not open is passed over without a report, as there is nothing
    // left to erase.
    if (id.isNull() || id.openObject(pObject, WzDb::kForWrite, false) != eOk || !pObject) return;
    // Ownership by the dimension's block is the test, because an id in the record may resolve to
    // an object elsewhere in the drawing, and that one must not disappear with this dimension's
    // conversion.
    const WzDbObjectId block = static_cast<const WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDim))->m_dimBlockId;
    if (block.isNull() || pObject->ownerId() != block || !dynamic_cast<WzDbEntity*>(pObject.get()))
    {
        reportDimensionStep(pDim, eNotThatKindOfClass);
        return;
    }
    pObject->erase();
}

// Reads a chain of 102 marker, 40 weight, 1 full text and optional 340 ids. The full text comes
// back only if the present text still has the weight saved with it, so text edited in the older
// release is kept instead. The record is erased afterwards unless constraint groups remain in it.
void restoreStrikeThrough(WzDbDimension* pDim)
{
    WzSmartPtr<WzDbDictionary> pDictionary;
    WzSmartPtr<WzDbXrecord> pXrecord = roundTripXrecord(pDim, pDictionary);
    if (!pXrecord) return;
    const WzResBufPtr pData = pXrecord->dataChain();
    if (pData && pData->typeCode() == 102)
    {
        // Another marker means that the record is not this step's. It stays untouched, so that
        // restoreDynamicDimension can still find a record that begins with ISDYNAMIC.
        if (pData->stringValue() != WzString(u"ACAD_STRIKETHROUGH_RT")) return;
        const WzResBufPtr pWeight = pData->next();
        // Each link is type-checked before the next is taken. On a mismatch pText is null, and
        // neither text nor entities are touched, but the search for constraint groups below still
        // runs.
        const WzResBufPtr pText = pWeight && pWeight->typeCode() == 40 ? pWeight->next() : WzResBufPtr();
        if (pText && pText->typeCode() == 1)
        {
            // The ids follow the text directly, and the first item of another type ends them.
            // These entities go whether or not the weight matches.
            for (WzResBufPtr p = pText->next(); p && p->typeCode() == 340; p = p->next())
                eraseNamedBlockEntity(pDim, p->objectId(pDim->database()));
            const WzString current = pDim->dimensionText();
            // The weight was computed from the text without its strike-through codes, so it is
            // compared with the text as just read. The tolerance allows for a real that went
            // through a file.
            if (std::abs(pWeight->doubleValue() - dimensionTextWeight(current)) <= 1e-10)
                static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDim))->m_dimensionText = pText->stringValue();
        }
        // A constraint's groups saved after the strike-through ones stay for
        // the next step, as the record's whole content.
        for (WzResBufPtr p = pData->next(); p; p = p->next())
            if (p->typeCode() == 102)
            {
                // Only the first 102 group after the head is looked at. If it is not ISDYNAMIC,
                // the whole record is erased.
                if (p->stringValue() != WzString(u"ISDYNAMIC")) break;
                // The chain is cut to start at the constraint's marker, the place where
                // restoreDynamicDimension looks for it. For example 102, 40, 1, 102 ISDYNAMIC, 70
                // becomes 102 ISDYNAMIC, 70. Returning here skips the erase, which would lose the
                // flag.
                pXrecord->setDataChain(p.get());
                return;
            }
    }
    eraseRoundTripXrecord(pDim, pXrecord, pDictionary);
}

// Expects the marker ISDYNAMIC at the head and a non-zero 70 right after it, the pair that
// writeConstraintRoundTrip stores. The record is erased whatever it holds, so this has to run
// after restoreStrikeThrough, or the saved text would be gone before it is read.
void restoreDynamicDimension(WzDbDimension* pDim)
{
    WzSmartPtr<WzDbDictionary> pDictionary;
    WzSmartPtr<WzDbXrecord> pXrecord = roundTripXrecord(pDim, pDictionary);
    if (pXrecord)
    {
        const WzResBufPtr pData = pXrecord->dataChain();
        const WzResBufPtr pFlag = pData ? pData->next() : WzResBufPtr();
        if (pData && pData->typeCode() == 102 && pData->stringValue() == WzString(u"ISDYNAMIC") && pFlag &&
            pFlag->typeCode() == 70 && pFlag->int16Value() != 0)
            pDim->setVisibility(0, true);
    }
    eraseRoundTripXrecord(pDim, pXrecord, pDictionary);
}

// The defined size of the last multiline text of the block, in draw order.
void measureBlockText(const WzDbBlockTableRecord* pBlock, double& width, double& height)
{
    // Both sizes stay zero for a block without multiline text. Each one found overwrites the sizes
    // of the one before, which is how the last in draw order wins.
    width = height = 0.0;
    for (WzDbObjectIteratorPtr it = pBlock->newSortedEntityIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pObject;
        if (it->objectId().openObject(pObject, WzDb::kForRead, false) != eOk) continue;
        if (const auto* pText = dynamic_cast<const WzDbMText*>(pObject.get()))
        {
            width = pText->width();
            height = pText->definedHeight();
        }
    }
}

// The dimension's block, rebuilt when the file holds none, marked as the
// dimension's, and the size of its last multiline text kept. Constraints
// are left as they are.
void restoreDimBlock(WzDbDimension* pDim)
{
    if (isConstraintDimension(pDim)) return;
    WzSmartPtr<WzDbBlockTableRecord> pBlock = findDimBlock(pDim, nullptr);
    // The rebuild only tells whether it succeeded, so the block is looked up again.
    if (!pBlock && rebuildMissingDimBlock(pDim)) pBlock = findDimBlock(pDim, nullptr);
    if (!pBlock) return;
    markDimBlock(pBlock->objectId());
    double width = 0.0, height = 0.0;
    measureBlockText(pBlock.get(), width, height);
    // The two sizes are written straight into the implementation object, past any setter, so write
    // access has to be demanded here.
    pDim->requireWriteOpen();
    auto* pImpl = static_cast<WzDbDimensionImpl*>(WzDbObjectImpl::getImpl(pDim));
    pImpl->m_storedTextWidth = width;
    pImpl->m_storedTextHeight = height;
}

// Annotative: scale context data under the extension dictionary.
bool hasAnnotationScales(const WzDbDimension* pDim)
{
    // Opens one dictionary for read and returns the dictionary stored in it under the key. A null
    // id, a missing key, an object that does not open or one of another class all give null, so
    // the two lookups below can be chained without further checks.
    const auto entry = [](const WzDbObjectId& dictionaryId, const char16_t* pKey) {
        WzDbObjectPtr pObject;
        if (dictionaryId.isNull() || dictionaryId.openObject(pObject, WzDb::kForRead, false) != eOk)
            return WzSmartPtr<WzDbDictionary>();
        const WzSmartPtr<WzDbDictionary> pDictionary = tryCast<WzDbDictionary>(pObject.get());
        WzDbObjectId id;
        if (!pDictionary || !pDictionary->getAt(WzString(pKey), id) || id.isNull()) return WzSmartPtr<WzDbDictionary>();
        WzDbObjectPtr pInner;
        if (id.openObject(pInner, WzDb::kForRead, false) != eOk) return WzSmartPtr<WzDbDictionary>();
        return tryCast<WzDbDictionary>(pInner.get());
    };
    const WzSmartPtr<WzDbDictionary> pManager = entry(pDim->extensionDictionary(), u"AcDbContextDataManager");
    if (!pManager) return false;
    const WzSmartPtr<WzDbDictionary> pScales = entry(pManager->objectId(), u"ACDB_ANNOTATIONSCALES");
    // An existing but empty scale dictionary does not count as annotative.
    return pScales && pScales->numEntries() > 0;
}
} // namespace

namespace
{
// Falls back to the database's first text style when DIMTXSTY is null, and to a null id without a
// database. Decoding on load and encoding for older files both ask here, so they work with the
// same style.
WzDbObjectId textStyleOfDimension(const WzDbDimension* pDim)
{
    const WzDbObjectId style = pDim->getDimtxsty();
    if (!style.isNull()) return style;
    WzDbDatabase* pDb = pDim->database();
    return pDb ? pDb->firstTextStyleId() : WzDbObjectId();
}
} // namespace

// Decodes the text once more with the dimension's text style. An empty result leaves the text as
// it is, so a dimension with text cannot lose it here.
void WzDbDimensionImpl::convertTextAfterLoad(const WzDbDimension* pDim)
{
    if (m_dimensionText.isEmpty()) return;
    const WzString decoded = decodeEightBitTextAgain(m_dimensionText, pDim->database(), textStyleOfDimension(pDim));
    if (!decoded.isEmpty()) m_dimensionText = decoded;
}

// Gives the text encoded for the code page and leaves the field itself unchanged. Without a
// database there is no code page to encode for, and the text is returned as stored.
WzString WzDbDimensionImpl::legacyText(const WzDbDimension* pDim) const
{
    if (m_dimensionText.isEmpty()) return WzString();
    WzDbDatabase* pDb = pDim->database();
    if (!pDb) return m_dimensionText;
    try
    {
        return WzString(toCodePageText(m_dimensionText, pDb, textStyleOfDimension(pDim)));
    }
    catch (const WzError&)
    {
        // A drawing without a text style has no font to encode for: the
        // text is written as it stands, nothing of it is lost.
    }
    return m_dimensionText;
}

// Sums each UTF-16 unit times its position counted from 1, so that order matters: "AB" gives 1 *
// 65 + 2 * 66 = 197 and "BA" gives 196. An empty text weighs 0. The value is stored in saved files
// and compared on load, so a changed formula would no longer match the records already written.
double dimensionTextWeight(const WzString& text)
{
    double weight = 0.0;
    const char16_t* p = text.chars();
    for (std::size_t i = 0, n = std::size_t(text.getLength()); i < n; ++i) weight += double(i + 1) * double(p[i]);
    return weight;
}

// Runs the base class's step first, then the conversions whose version limits fit the file. The
// order matters: strike-through before constraints, since the latter erases the shared record;
// text decoding after strike-through, so that a restored text is decoded too; and the block after
// these, so that a rebuilt one sees the converted values.
void WzDbDimensionImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbEntityImpl::restoreAfterLoad(pObject, format, version);
    auto* pDim = dynamic_cast<WzDbDimension*>(pObject);
    if (!pDim) return;
    runGuarded(pDim, [&] { restoreDimunit(pDim, version); });
    if (before(version, WzDwgVersion::R2000))
    {
        runGuarded(pDim, [&] { restoreDimfit(pDim); });
        if (format == 0 && (kindCode() == 2 || kindCode() == 5))
            runGuarded(pDim, [&] { restoreAngularPrecision(pDim); });
    }
    // Not wrapped in runGuarded, because it guards each extended-data entry by itself. One bad
    // entry is reported and the others are still converted.
    if (before(version, WzDwgVersion::R2007))
        loadDimensionExtendedVariables(pDim, [&](const WzError& error) { reportDimensionStep(pDim, error.code()); });
    if (before(version, WzDwgVersion::R2013)) runGuarded(pDim, [&] { restoreStrikeThrough(pDim); });
    if (before(version, WzDwgVersion::R2010)) runGuarded(pDim, [&] { restoreDynamicDimension(pDim); });
    if (format == 0 && before(version, WzDwgVersion::R2007))
        runGuarded(pDim, [&] { convertTextAfterLoad(pDim); });
    runGuarded(pDim, [&] { restoreDimBlock(pDim); });
    runGuarded(pDim, [&] { dropDuplicateScaleContexts(pDim, format); });
    runGuarded(pDim, [&] {
        // A zero DIMSCALE marks the dimension as scaled by its annotation scales. It replaces the
        // fixed value that writeCurrentScaleDimscale puts in for older files.
        if (hasAnnotationScales(pDim)) pDim->setDimscale(0.0);
    });
    // Comes last so that a change flag raised by the steps above does not outlive the load.
    clearFlags(kGraphicsChanged);
}

// Applies the load conversion to the dimensions found in the drawing's blocks, with version and
// format taken from the source file. A null database is ignored.
void restoreDimensionsAfterLoad(WzDbDatabase* pDb)
{
    if (!pDb) return;
    const int version = pDb->sourceFileVersion();
    // Source type 1 is passed on as format 1 and any other type as 0, the value for which
    // restoreAfterLoad runs its DWG-only steps.
    const int format = pDb->impl()->m_sourceFileType == 1 ? 1 : 0;
    // Part of the read, also when a partial read is completed: the close
    // step must not take the conversion for an edit.
    struct ReadingScope
    {
        WzDbDatabaseImpl* pImpl;
        bool before;
        // The destructor puts the earlier flag back when an exception leaves the function as well.
        // The earlier value is kept rather than assuming false, since a read may already be under
        // way.
        ~ReadingScope() { pImpl->m_bReadingFile = before; }
    } reading{pDb->impl(), pDb->impl()->m_bReadingFile};
    pDb->impl()->m_bReadingFile = true;
    const auto isDimension = [](const WzDbObject* pObject) {
        return wzCachedDynamicCast<const WzDbDimension>(pObject) != nullptr;
    };
    forEveryBlockEntity(pDb, isDimension, [&](WzDbObjectPtr& pObject, const WzDbObjectId&) {
        // Tested again on the object actually opened, which also makes the static_cast in the
        // handler below valid.
        if (!isDimension(pObject.get())) return;
        // A dimension that cannot be opened for write is passed over unconverted.
        if (pObject->upgradeOpen() != eOk) return;
        try
        {
            // Catches what escapes the guarded steps, such as an error from the base class's part,
            // so that the loop goes on to the next dimension.
            pObject->composeForLoad(format, version);
        }
        catch (const WzError& error)
        {
            reportDimensionStep(static_cast<WzDbDimension*>(pObject.get()), error.code());
        }
    });
    pDb->impl()->m_bReadingFile = reading.before;
}
