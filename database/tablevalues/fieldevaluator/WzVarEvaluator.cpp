/*
 * Turns the variable name in a field code into a value and then into text. compile stores the name
 * in the field, or sets the field's hyperlink when the name is empty and the code has one.
 * evaluate reads the stored name and picks its source: a fixed table of names, custom properties
 * by prefix, then the variable registry. format works from the field's own value and completes
 * number and point formats with the drawing's units. compile has to run before evaluate, which
 * refuses a field without a stored name; an unsupported variable shows only in the result's
 * status, as evaluate still returns eOk.
 */
#include "database/tablevalues/fieldevaluator/WzVarEvaluator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "database/fields/WzDbField.h"
#include "database/fields/WzFdFieldResult.h"
#include "database/layouts/WzDbPlotSettings.h"
#include "database/layouts/WzDbPlotSettingsValidator.h"
#include "database/objects/WzDbHyperlink.h"
#include "database/registry/WzDbDatabase.h"
#include "database/summaryinfo/WzDbDatabaseSummaryInfo.h"
#include "database/sysvars/WzSysVarRegistry.h"
#include "runtime/values/WzDateTime.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

WZ_RX_DEFINE_MEMBERS_FULL(WzVarEvaluator, WzEvaluatorBase, u"WzVarEvaluator", &rxCreateCounted<WzVarEvaluator>, 0, 0,
                          0, u"", u"", 0)

namespace var_evaluator_detail
{
constexpr const char16_t* kVariableKey = u"Variable";
constexpr const char16_t* kHyperlinkMessage =
    u"Hyperlink field must be of the form \"\\AcVar \\href \"link#view#displayname#flags\"\"";

bool startsWithNoCase(const WzString& text, const char16_t* prefix)
{
    const WzString head(prefix);
    return text.getLength() >= head.getLength() && text.left(head.getLength()).compareNoCase(head) == 0;
}

// The parts of text between '#' characters; at most `limit` + 1 of them.
std::vector<WzString> splitAtHashes(const WzString& text, int limit)
{
    std::vector<WzString> parts;
    int start = 0;
    // Splitting stops after `limit` hashes and the rest stays whole: "a#b#c#d#e" with limit 3
    // gives "a", "b", "c" and "d#e". Empty text still gives one empty part, so the result has at
    // least one element.
    while (int(parts.size()) < limit)
    {
        const int at = text.find(u'#', start);
        if (at < 0) break;
        parts.push_back(text.mid(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.mid(start));
    return parts;
}

// A decimal number as wcstol reads it in base 10, kept within 32 bits;
// 0 for text that is not a number.
std::int32_t leadingInteger(const WzString& text)
{
    int i = 0;
    const int n = text.getLength();
    while (i < n && (text.charAt(i) == u' ' || text.charAt(i) == u'\t' || text.charAt(i) == u'\n' ||
                     text.charAt(i) == u'\r' || text.charAt(i) == u'\v' || text.charAt(i) == u'\f'))
        ++i;
    bool negative = false;
    if (i < n && (text.charAt(i) == u'+' || text.charAt(i) == u'-')) negative = text.charAt(i++) == u'-';
    std::int64_t value = 0;
    // Capping at 2147483648 on each digit keeps value * 10 far inside 64 bits however long the
    // number is. The cap is one above INT32_MAX so that its negative is exactly INT32_MIN.
    for (; i < n && text.charAt(i) >= u'0' && text.charAt(i) <= u'9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (text.charAt(i) - u'0'), std::int64_t(INT32_MAX) + 1);
    if (negative) value = -value;
    // "3000000000" ends as 2147483647 and "-3000000000" as -2147483648; "12abc" gives 12, as
    // reading stops at the first character that is not a digit.
    return static_cast<std::int32_t>(std::max<std::int64_t>(INT32_MIN, std::min<std::int64_t>(INT32_MAX, value)));
}

WzDbHyperlinkCollectionPtr fieldHyperlinks(WzDbField* pField)
{
    // Without the hyperlink extension the result is a null collection, so callers test it before
    // use.
    auto* pPE = static_cast<WzDbEntityHyperlinkPE*>(wzEntityHyperlinkPE());
    return pPE ? pPE->hyperlinksOf(pField, false) : WzDbHyperlinkCollectionPtr();
}

// Parses the "\href" code into the field's hyperlink; false for a malformed one.
bool setHyperlinkFromCode(WzDbField* pField, const WzString& code, int hrefAt)
{
    const int quote = code.find(u'"', hrefAt);
    if (quote < 0) return false;
    // The text after the quote without the code's last character.
    const int restLength = code.getLength() - (quote + 1) - 1;
    if (restLength <= 0) return false;
    WzString rest = code.mid(quote + 1, restLength);
    // Searching from the end lets the quoted text hold quotes of its own.
    const int closing = rest.findLast(u'"');
    if (closing < 0) return false;
    rest = rest.left(closing);
    // With limit 3 a further '#' stays in the flags part, where leadingInteger stops at it: "1#x"
    // gives 1. The checks that can refuse the code all come before the old links are removed, so a
    // malformed code does not cost the field its present hyperlink.
    const std::vector<WzString> parts = splitAtHashes(rest, 3);
    if (parts.size() < 4) return false;
    auto* pPE = static_cast<WzDbEntityHyperlinkPE*>(wzEntityHyperlinkPE());
    if (!pPE) return false;
    // An existing collection is reused but emptied, so the field ends with exactly one link and
    // item(0) below is the one just added.
    WzDbHyperlinkCollectionPtr pLinks = pPE->hyperlinksOf(pField, false);
    if (!pLinks) pLinks = WzDbHyperlinkCollection::createObject();
    while (pLinks->count() > 0) pLinks->removeLast();
    // The code puts the view before the display name, while addLast takes the display name second,
    // hence the order 0, 2, 1. evaluate reads the display name from the same index 2.
    pLinks->addLast(parts[0], parts[2], parts[1]);
    pLinks->item(0).setFlags(leadingInteger(parts[3]));
    // A collection created above belongs to no field until this call stores it.
    pPE->storeHyperlinks(pField, pLinks.get());
    return true;
}

WzSmartPtr<WzDbPlotSettings> currentLayout(WzDbDatabase* pDb)
{
    // Null for a missing database and also for a current layout that is not a plot settings
    // object; layoutValue turns both into false.
    if (!pDb) return nullptr;
    const WzDbObjectId id = pDb->currentLayoutId();
    WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
    return WzSmartPtr<WzDbPlotSettings>(dynamic_cast<WzDbPlotSettings*>(p.get()));
}

// Where evaluate takes a named variable from. kKeepEmpty marks names that are recognised but give
// no value: the field succeeds with a null value instead of being reported as not supported.
enum class Source
{
    kDate,
    kPlotDate,
    kSummary,
    kLayout,
    kLogin,
    kKeepEmpty,
    kFileName
};

struct NamedVariable
{
    const char16_t* name;
    Source source;
};

// Names are matched without regard to case, and the spelling in this table is then what
// summaryText and layoutValue compare with. A new kSummary or kLayout row needs its own branch
// there: an unmatched summary name falls through to the title, an unmatched layout name to the
// plot orientation.
const NamedVariable kVariables[] = {
    {u"Date", Source::kDate},
    {u"PlotDate", Source::kPlotDate},
    {u"Author", Source::kSummary},
    {u"Comments", Source::kSummary},
    {u"HyperlinkBase", Source::kSummary},
    {u"Keywords", Source::kSummary},
    {u"LastSavedBy", Source::kSummary},
    {u"Subject", Source::kSummary},
    {u"Title", Source::kSummary},
    {u"DeviceName", Source::kLayout},
    {u"PageSetupName", Source::kLayout},
    {u"PaperSize", Source::kLayout},
    {u"PlotStyleTable", Source::kLayout},
    {u"PlotScale", Source::kLayout},
    {u"PlotOrientation", Source::kLayout},
    {u"Login", Source::kLogin},
    {u"CreateDate", Source::kKeepEmpty},
    {u"SaveDate", Source::kKeepEmpty},
    {u"FileName", Source::kFileName},
    {u"FileSize", Source::kKeepEmpty},
};

WzFieldValue currentDate()
{
    const WzDateTime now(WzDateTime::kLocalNow);
    WzFieldValue value;
    value.setDate(now.toUnixSeconds());
    return value;
}

WzString summaryText(WzDbDatabase* pDb, const WzString& name)
{
    const WzDbDatabaseSummaryInfoPtr pInfo = databaseSummaryInfo(pDb);
    if (!pInfo) return WzString();
    if (name == u"Author") return pInfo->author();
    if (name == u"Comments") return pInfo->comments();
    if (name == u"HyperlinkBase") return pInfo->hyperlinkBase();
    if (name == u"Keywords") return pInfo->keywords();
    if (name == u"LastSavedBy") return pInfo->lastSavedBy();
    if (name == u"Subject") return pInfo->subject();
    return pInfo->title();
}

// A plot setting of the current layout; false without one.
bool layoutValue(WzDbDatabase* pDb, const WzString& name, WzFieldValue& value)
{
    const WzSmartPtr<WzDbPlotSettings> pLayout = currentLayout(pDb);
    if (!pLayout) return false;
    if (name == u"DeviceName") value.setString(pLayout->plotDeviceName());
    else if (name == u"PageSetupName") value.setString(pLayout->pageSetupName());
    else if (name == u"PaperSize")
    {
        // The media name is swapped for the validator's display name if the host services provide
        // a validator; otherwise the stored name is shown.
        WzString text = pLayout->mediaName();
        if (WzDbPlotSettingsValidator* pValidator = plotSettingsValidatorOf(pDb->appServices()))
            text = pValidator->mediaDisplayName(pLayout.get(), text);
        value.setString(text);
    }
    else if (name == u"PlotStyleTable") value.setString(pLayout->styleSheet());
    else if (name == u"PlotScale")
    {
        double numerator = 1.0, denominator = 1.0;
        pLayout->customScale(numerator, denominator);
        // A custom scale of 1 to 50 gives 0.02.
        const double scale =
            pLayout->usesStandardScale() ? pLayout->standardScaleFactor() : numerator / denominator;
        // A zero denominator makes the quotient infinite or not a number. Returning before
        // setDouble leaves value as the caller made it, so the field is reported as not supported.
        if (!std::isfinite(scale)) return false;
        value.setDouble(scale);
    }
    else
    {
        static const char16_t* const kOrientations[] = {u"Portrait", u"Landscape", u"Portrait (upside-down)",
                                                        u"Landscape (upside-down)"};
        // The rotation is used as an index into the four names, so a number outside 0 to 3 gives
        // empty text.
        const std::int16_t rotation = pLayout->paperRotation();
        value.setString(rotation >= 0 && rotation <= 3 ? WzString(kOrientations[rotation]) : WzString(u""));
    }
    return true;
}

// A variable by name through the variable registry; unchanged on any error.
void registeredVariable(WzDbDatabase* pDb, const WzString& name, WzFieldValue& value)
{
    try
    {
        const WzSmartPtr<WzSysVarInfo> pInfo = findSysVarInfo(name);
        if (!pInfo || !pInfo->getter) return;
        WzSmartPtr<WzResBuf> pBuffer = pInfo->getter(pDb);
        if (!pBuffer) return;
        // The optional callback works on the buffer, so it has to run before the buffer is
        // converted.
        if (pInfo->formCallback) pInfo->formCallback(pDb, pBuffer.get(), 0);
        // Converting into a separate value keeps a failed conversion from touching the caller's.
        WzFieldValue read;
        if (read.fromResBuf(pBuffer.get())) value = read;
    }
    catch (const WzError&)
    {
        // The variable gives no value; the field reports it as not supported.
    }
}

WzString numbered(const char16_t* prefix, int value)
{
    return WzString(prefix) + WzString(std::to_string(value).c_str(), kCodePageUtf8);
}
} // namespace var_evaluator_detail

WzString completeUnitFormat(const WzString& format, WzDbDatabase* pDb)
{
    using namespace var_evaluator_detail;
    // For "%lu6" with LUNITS 4 and LUPREC 3, the unit code becomes "%lu4" and the precision goes
    // in behind it: "%lu4%pr3". An empty format ends as "%lu2%pr6".
    WzString out = format;
    if (out.find(u"%sn") >= 0) return out;
    // Without a database, fixed defaults stand in: linear units 2 with precision 4, angular units
    // 0 with precision 0.
    const int lunits = pDb ? pDb->getLUNITS() : 2, aunits = pDb ? pDb->getAUNITS() : 0;
    const int luprec = pDb ? pDb->getLUPREC() : 4, auprec = pDb ? pDb->getAUPREC() : 0;
    if (out.find(u"%lu6") >= 0)
        out.replace(u"%lu6", numbered(u"%lu", lunits).chars());
    else if (out.find(u"%au5") >= 0)
        out.replace(u"%au5", numbered(u"%au", aunits).chars());
    // A precision already in the format is kept; only the unit code has been filled in by then.
    if (out.find(u"%pr") < 0)
    {
        // The offset 4 covers the three characters of "%lu" or "%au" and one digit.
        auto insertAfter = [&](int at, const WzString& what) {
            // Past the end (a final "%lu" with no digit) the precision goes last.
            const int position = std::min(at + 4, out.getLength());
            out = out.left(position) + what + out.mid(position);
        };
        const int lu = out.find(u"%lu");
        const int au = out.find(u"%au");
        // With both kinds of unit in the format, the linear one gets the precision.
        if (lu >= 0) insertAfter(lu, numbered(u"%pr", luprec));
        else if (au >= 0) insertAfter(au, numbered(u"%pr", auprec));
        else out += u"%lu2%pr6";
    }
    return out;
}

WzString WzVarEvaluator::idForField(WzDbField* pField) const
{
    return evaluatorIdByPrefix(pField, {u"AcVar", u"AcVar.16.2", u"AcVar.17.0"});
}

WzResult WzVarEvaluator::compile(WzDbField* pField, WzDbDatabase*, WzFdFieldResult* pResult)
{
    using namespace var_evaluator_detail;
    const WzString name = pField->getFieldCode(WzDbField::kStripOptions);
    // Stored even when empty, since evaluate takes missing data for a field that was not compiled,
    // while an empty name sends it to the field's hyperlink.
    pField->setData(WzString(kVariableKey), WzFieldValue(name));
    if (!name.isEmpty())
    {
        setFieldStatus(pResult, WzDbField::kStatusSuccess);
        return eOk;
    }
    const WzString code = pField->getFieldCode(WzDbField::kObjectReference);
    const int href = code.find(u"\\href");
    if (href < 0)
    {
        // With neither a name nor "\href" the compile still succeeds; evaluate then shows the
        // display text of whatever hyperlink the field already has, or empty text.
        setFieldStatus(pResult, WzDbField::kStatusSuccess);
        return eOk;
    }
    if (!setHyperlinkFromCode(pField, code, href))
    {
        setFieldStatus(pResult, 8, WzString(kHyperlinkMessage));
        return eInvalidInput;
    }
    setFieldStatus(pResult, WzDbField::kStatusSuccess);
    return eOk;
}

WzResult WzVarEvaluator::evaluate(WzDbField* pField, std::int32_t context, WzDbDatabase* pDb, WzFdFieldResult* pResult)
{
    using namespace var_evaluator_detail;
    const WzFieldValue stored = pField->getData(WzString(kVariableKey));
    if (stored.dataType() == WzValue::kDataUnknown)
    {
        setFieldStatus(pResult, 64);
        return eInvalidInput;
    }
    const WzString name = stored.dataType() == WzValue::kDataString ? stored.stringValue() : WzString();
    WzFieldValue value;
    bool keep = false;
    // A stored name can itself be the hyperlink code: "\href "a#b#Plan#0"" splits at the hashes
    // and gives "Plan". Such a name still passes through the lookups below, and its value survives
    // because registeredVariable leaves value alone when it finds nothing.
    if (!name.isEmpty() && startsWithNoCase(name, u"\\href "))
    {
        const std::vector<WzString> parts = splitAtHashes(name, 3);
        value.setString(parts.size() >= 4 ? parts[2] : WzString(u""));
    }
    else if (name.isEmpty())
    {
        // An empty name matches no branch further down, so this text is the final value.
        const WzDbHyperlinkCollectionPtr pLinks = fieldHyperlinks(pField);
        value.setString(pLinks && pLinks->count() > 0 ? pLinks->item(0).displayText() : WzString(u""));
    }
    const NamedVariable* pNamed = nullptr;
    for (const NamedVariable& v : kVariables)
        if (name.compareNoCase(WzString(v.name)) == 0)
        {
            pNamed = &v;
            break;
        }
    if (pNamed)
    {
        // The table's spelling replaces the user's, so "plotscale" reaches layoutValue as
        // "PlotScale".
        const WzString canonical(pNamed->name);
        switch (pNamed->source)
        {
        case Source::kDate: value = currentDate(); break;
        case Source::kPlotDate:
            // Without bit 4 in the context, the result carries a null value with the success
            // status.
            keep = true;
            if (context & 4) value = currentDate();
            break;
        case Source::kSummary: value.setString(summaryText(pDb, canonical)); break;
        // The returned flag can be ignored: on false the value is still unset, and the test after
        // the lookups reports that.
        case Source::kLayout: layoutValue(pDb, canonical, value); break;
        case Source::kLogin:
        {
            // The host services' user name, never the operating system's.
            const WzSmartPtr<WzResBuf> pBuffer = getSysVarByName(pDb, WzString(u"LOGINNAME"));
            value.setString(pBuffer ? pBuffer->stringValue() : WzString(u""));
            break;
        }
        case Source::kKeepEmpty: keep = true; break;
        case Source::kFileName: value.setString(pDb ? pDb->getFilename() : WzString(u"")); break;
        }
    }
    else if (startsWithNoCase(name, u"CustomDP."))
    {
        // A custom property that does not exist therefore counts as success with a null value,
        // unlike an unknown variable.
        keep = true;
        WzString text;
        const WzDbDatabaseSummaryInfoPtr pInfo = databaseSummaryInfo(pDb);
        // "CustomDP." is 9 characters long, so "CustomDP.Project" asks for "Project".
        if (pInfo && pInfo->customValue(name.mid(9), text)) value.setString(text);
    }
    else if (startsWithNoCase(name, u"Lisp."))
    {
        // Only a host hook knows such variables, and none is attached.
    }
    else if (!name.isEmpty())
        registeredVariable(pDb, name, value);

    // Three outcomes: a value with success, no value with success when keep is set, and otherwise
    // status 64 with a message.
    if (value.dataType() != WzValue::kDataUnknown || keep)
    {
        pResult->setFieldValue(value.dataType() != WzValue::kDataUnknown ? &value : nullptr);
        setFieldStatus(pResult, WzDbField::kStatusSuccess);
    }
    else
    {
        pResult->setFieldValue(nullptr);
        setFieldStatus(pResult, 64, WzString(u"Variable not supported"));
    }
    return eOk;
}

WzResult WzVarEvaluator::format(WzDbField* pField, WzString& text)
{
    using namespace var_evaluator_detail;
    WzFieldValue value;
    const WzResult rc = pField->getValue(value);
    if (rc != eOk) return rc;
    text = WzString();
    WzString format = pField->getFormat();
    const std::int32_t type = value.dataType();
    // The point code is added before the units are completed, so a 2D point with an empty format
    // and a database gets "%pt3%lu2%pr6".
    if (type == WzValue::kDataPoint2d && format.find(u"%pt") < 0) format += u"%pt3";
    if (type == WzValue::kDataPoint3d && format.find(u"%pt") < 0) format += u"%pt7";
    WzDbDatabase* pDb = pField->database();
    if (pDb && (type == WzValue::kDataDouble || type == WzValue::kDataPoint2d || type == WzValue::kDataPoint3d))
    {
        // "q0" and "q1" replace the whole format: the first with LUNITS and LUPREC, such as
        // "%lu2%pr4" for 2 and 4, the second with the alternate dimension units and their
        // precision. A format with another 'q' goes on unchanged, without unit completion.
        if (format.find(u'q') >= 0)
        {
            if (format.find(u"q0") >= 0)
                format = numbered(u"%lu", pDb->getLUNITS()) + numbered(u"%pr", pDb->getLUPREC());
            else if (format.find(u"q1") >= 0)
                format = numbered(u"%lu", pDb->dimaltu()) + numbered(u"%pr", pDb->dimaltd());
        }
        else
            format = completeUnitFormat(format, pDb);
    }
    // Values of other types, and all values of a field without a database, arrive here with no
    // units filled in.
    return value.format(format, text, pDb) ? eOk : eNotImplementedYet;
}
