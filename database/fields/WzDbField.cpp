/*
 * Holds the state of a drawing field and turns it into text, evaluates it and files it in DWG and
 * DXF. The public methods check the open mode and then work on the WzDbFieldImpl behind the
 * object, which carries the code, child ids, object ids, value and cached text. Code expansion is
 * a mutual recursion of fieldCodeOf and substituteChildren, bounded by one ExpansionPath per
 * request. Setting a code starts and compiles the evaluator, evaluating stores a value and its
 * text, and closing a modified text field makes its text again from its children. The structs at
 * the end each read and write one part of the record, sharing a FieldFiling.
 */
#include "database/fields/WzDbField.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/fields/WzFdFieldEngine.h"
#include "database/fields/WzFdFieldEvaluator.h"
#include "database/fields/WzFdFieldEvaluatorLoader.h"
#include "database/fields/WzFdFieldReactor.h"
#include "database/fields/WzFdFieldResult.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbFieldList.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/tablevalues/WzValueImpl.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbField, WzDbObject, AcDbField)
WZ_DB_DEFINE_CREATOR(AcDbField, &WzDbField::pseudoConstructor)

namespace
{
// Takes a const field yet gives a writable implementation, so constness guards nothing here. The
// caller has to have passed requireReadOpen or requireWriteOpen before it uses the result.
WzDbFieldImpl* fieldImplOf(const WzDbField* p)
{
    return static_cast<WzDbFieldImpl*>(WzDbObjectImpl::getImpl(p));
}
} // namespace

namespace
{
namespace field_object1
{

// The evaluator id of a field that is plain text around child placeholders. Such a field is
// expanded by substituting its children alone, and subClose refreshes its text.
const char16_t kTextEvaluator[] = u"_text";
const char16_t kChecksumKey[] = u"ACFD_FIELDTEXT_CHECKSUM";
// The one data key whose entry outlives setFieldCode; the others are dropped with the old code.
const char16_t kPropertyKey[] = u"ObjectPropertyId";

// True for AC1018 and everything before it, where the format is filed beside the value instead of
// within it.
bool olderFieldLayout(const WzDbFiler* pFiler)
{
    return !(pFiler->fileVersion() > dwgCode(WzDwgVersion::AC1018));
}

// The doubled percent signs come out single: kind _FldIdx with 3 gives %<\_FldIdx 3>%.
// childMarksIn parses exactly this spelling, so the two have to change together.
WzString placeholder(const char16_t* kind, std::uint64_t n)
{
    WzString s;
    s.format(u"%%<\\%ls %I64u>%%", kind, static_cast<unsigned long long>(n));
    return s;
}

// A null id gives 0, so a reference to nothing is still written as a number.
std::uint64_t handleOf(const WzDbObjectId& id)
{
    return id.isNull() ? 0 : id.handleRef().value();
}

// Works in one pass from left to right into a separate buffer, so text that was just put in is not
// searched again and a replacement may contain the searched text. An empty search text has to
// leave at once: it would match at every position without moving on, and the loop would not end.
void replaceAll(WzString& text, const WzString& what, const WzString& with)
{
    if (what.isEmpty()) return;
    std::u16string t(text.chars(), static_cast<std::size_t>(text.getLength()));
    const std::u16string w(what.chars(), static_cast<std::size_t>(what.getLength()));
    const std::u16string r(with.chars(), static_cast<std::size_t>(with.getLength()));
    std::u16string out;
    std::size_t at = 0;
    for (std::size_t p = t.find(w); p != std::u16string::npos; p = t.find(w, at))
    {
        out.append(t, at, p - at);
        out += r;
        at = p + w.size();
    }
    out.append(t, at, std::u16string::npos);
    text = WzString(out.c_str(), static_cast<int>(out.size()));
}

// The fields being expanded, so that a damaged file's child cycle or a chain
// deeper than the cap leaves the placeholder standing, and the children
// expanded and the characters built so far for the whole request.
struct ExpansionPath
{
    // Used as a stack: fieldCodeOf pushes its field on entry and pops it before each return. The
    // two counters below only grow, so siblings draw on the same budget as nested children.
    std::vector<const WzDbField*> fields;
    int expansions = 0;
    std::int64_t built = 0;
    bool spent() const { return expansions >= WzDbField::kMaxCodeExpansions || built >= WzDbField::kMaxCodeWork; }
    // Compares addresses, as a field is on the path only while it is being expanded. The same
    // child may therefore appear twice side by side, but not below itself.
    bool holds(const WzDbField* p) const
    {
        for (const WzDbField* q : fields)
            if (q == p) return true;
        return false;
    }
};

// Declared ahead because substituteChildren and fieldCodeOf call each other.
WzString fieldCodeOf(const WzDbField* pField, std::int32_t options, ExpansionPath& path);

// The length of the text once every mark is replaced by the code.
std::int64_t resultLengthAfter(const WzString& text, const WzString& mark, const WzString& code)
{
    // Lets the caller refuse a result before building it. A text of 30 characters with two marks
    // of 14 and a code of 4 gives 30 + 2 * (4 - 14) = 10. The sum is 64-bit, so many marks with a
    // long code do not overflow an int before the limit is tested.
    std::int64_t marks = 0;
    for (int at = text.find(mark.chars()); at >= 0; at = text.find(mark.chars(), at + mark.getLength())) ++marks;
    return std::int64_t(text.getLength()) + marks * (std::int64_t(code.getLength()) - mark.getLength());
}

// The child indices whose placeholders the text holds, written as
// placeholder() writes them (no sign, no leading zero).
std::set<std::uint32_t> childMarksIn(const WzString& text)
{
    static const std::u16string kOpen = u"%<\\_FldIdx ";
    // The set drops repeated marks, since one replaceAll serves them all, and gives the indices in
    // ascending order, which the loop in substituteChildren relies on.
    std::set<std::uint32_t> marks;
    const std::u16string_view t(text.chars(), static_cast<std::size_t>(text.getLength()));
    for (std::size_t at = t.find(kOpen); at != std::u16string_view::npos; at = t.find(kOpen, at + 1))
    {
        // At most ten digits are taken, so n cannot overflow 64 bits. With an eleventh digit the
        // closing test fails, because a digit stands where >% should be.
        std::size_t d = at + kOpen.size();
        std::uint64_t n = 0;
        const std::size_t first = d;
        while (d < t.size() && t[d] >= u'0' && t[d] <= u'9' && d - first < 10) n = n * 10 + std::uint64_t(t[d++] - u'0');
        // No digits, a leading zero as in 07, or a number beyond 32 bits is not a mark. Without
        // the last test 4294967296 would be cut to 0 and name the first child.
        if (d == first || (t[first] == u'0' && d - first > 1) || n > 0xFFFFFFFFu) continue;
        if (t.substr(d, 2) == u">%") marks.insert(std::uint32_t(n));
    }
    return marks;
}

// The text a field showed when it was last evaluated: its cached display
// text, else its cached value as text; empty when it holds neither.
WzString cachedTextOf(const WzDbField* pField)
{
    const WzDbFieldImpl* p = fieldImplOf(pField);
    if (!p->m_valueString.isEmpty()) return p->m_valueString;
    // Formats a copy, so asking for the text leaves the field's stored value alone.
    WzFieldValue value(p->m_value);
    return value.formattedText(pField->database());
}

// Replaces the placeholders in result by the text of the children they index. A child that is
// skipped for any reason leaves its placeholder in the text, and the loop goes on to the next
// higher index.
void substituteChildren(const WzDbField* pField, WzString& result, std::int32_t childOptions, ExpansionPath& path)
{
    const WzDbFieldImpl* p = fieldImplOf(pField);
    if (p->m_childIds.isEmpty()) return;
    // Children are taken in index order, each where its placeholder stands
    // in the text as it is by then. Only the placeholders present are
    // visited: searching the text once per child would make a field of many
    // children and a long code cost their product.
    std::set<std::uint32_t> marks = childMarksIn(result);
    for (auto next = marks.begin(); next != marks.end() && *next < p->m_childIds.length();)
    {
        const std::uint32_t i = *next;
        // Looks the next index up anew instead of stepping the iterator, because marks may have
        // been reassigned since. It also moves only upwards: if child 2 brings in a placeholder
        // for 1, that one stays, while one for 5 is still visited and takes this field's child 5.
        const auto advance = [&] { next = marks.upper_bound(i); };
        if (p->m_childIds[i].isNull())
        {
            advance();
            continue;
        }
        const WzString mark = placeholder(u"_FldIdx", i);
        // A child that does not open (an id the drawing does not resolve) or
        // is no field leaves its placeholder standing.
        WzDbObjectPtr pChildObject;
        if (p->m_childIds[i].openObject(pChildObject, WzDb::kForRead, true) != eOk) pChildObject = nullptr;
        const auto* pChild = dynamic_cast<const WzDbField*>(pChildObject.get());
        // The parent is already on the path here, so a field listed as its own child is caught by
        // holds as well.
        if (!pChild || path.holds(pChild) || path.fields.size() >= WzDbField::kMaxChildDepth || path.spent())
        {
            advance();
            continue;
        }
        ++path.expansions;
        // An erased child is not evaluated again: the text it showed last
        // stands for it, or its placeholder when it showed none.
        const WzString code = pChild->isErased() ? cachedTextOf(pChild) : fieldCodeOf(pChild, childOptions, path);
        // Only an erased child with no text keeps its placeholder. A live child whose text is
        // empty goes on and removes its mark from the result.
        if (code.isEmpty() && pChild->isErased())
        {
            advance();
            continue;
        }
        // The child's text and the count of its placeholders below.
        path.built += code.getLength() + result.getLength();
        const std::int64_t length = resultLengthAfter(result, mark, code);
        // The length is worked out before the replacement is made, so an oversized text is never
        // built. When either limit would be passed, the placeholder stays and later children are
        // still tried against what is left.
        if (length <= WzDbField::kMaxCodeLength && path.built + length <= WzDbField::kMaxCodeWork)
        {
            path.built += length;
            replaceAll(result, mark, code);
            // The child's text may hold placeholders of its own, so the marks are collected again
            // from the new text.
            marks = childMarksIn(result);
        }
        advance();
    }
}

// Gives the text of one field under the option bits, where o steers the field itself and c is what
// its children are expanded with. Each way out has to pop the path, or a later sibling would find
// this field on it and be refused.
WzString fieldCodeOf(const WzDbField* pField, std::int32_t o, ExpansionPath& path)
{
    const WzDbFieldImpl* p = fieldImplOf(pField);
    path.fields.push_back(pField);
    std::int32_t c = o;
    // Asks for ids one level down: the children receive kFieldIdReference and come out as
    // %<\_FldId n>%, while the field itself loses that bit so that its own code is still written
    // out.
    if (o & WzDbField::kChildrenAsFieldIds)
    {
        c = (o & ~WzDbField::kChildrenAsFieldIds) | WzDbField::kFieldIdReference;
        o &= ~WzDbField::kFieldIdReference;
    }
    else if ((o & WzDbField::kEvaluatedChildren) && !(o & WzDbField::kFieldIdReference))
        c = (c & ~WzDbField::kEvaluatedChildren) | WzDbField::kEvaluatedText;
    WzString result = p->m_fieldCode;
    // A text field returns before its own options are looked at, so it gets no markers and no
    // cached text. The options still reach its children through c, which is how subClose gets the
    // evaluated text with kEvaluatedText alone.
    if (p->m_evaluatorId == kTextEvaluator)
    {
        substituteChildren(pField, result, c, path);
        path.fields.pop_back();
        return result;
    }
    if (!(o & WzDbField::kEvaluatedText))
    {
        if (o & WzDbField::kFieldIdReference)
            result = placeholder(u"_FldId", handleOf(pField->objectId()));
        else
        {
            if (o & WzDbField::kStripOptions)
            {
                // Leaves the bare expression. With evaluator AcVar, the code \AcVar Date \f "M/d"
                // first loses "\AcVar ", then everything from " \f " on, and Date remains.
                replaceAll(result, WzString(u"\\") + p->m_evaluatorId + u" ", WzString());
                const int f = result.find(u" \\f ");
                if (f >= 0) result = result.left(f);
                result.trimLeft();
                result.trimRight();
            }
            // Object placeholders are filled in before the children, so an _ObjIdx that arrives in
            // a child's text is not mistaken for an index into this field's objects. Handles are
            // written in decimal: hexadecimal 2A appears as 42.
            for (std::uint32_t i = 0; i < p->m_objectIds.length(); ++i)
            {
                WzString value;
                if (o & (WzDbField::kObjectReference | WzDbField::kChildrenAsFieldIds))
                    value = placeholder(u"_ObjId", handleOf(p->m_objectIds[i]));
                else
                    value.format(u"%I64u", static_cast<unsigned long long>(handleOf(p->m_objectIds[i])));
                replaceAll(result, placeholder(u"_ObjIdx", i), value);
            }
            substituteChildren(pField, result, c, path);
        }
    }
    else if (p->m_evaluationStatus == WzDbField::kStatusEvaluatorNotFound)
        result = p->m_valueString;
    else if (o & WzDbField::kEditingText)
        result = p->m_value.format(p->m_value.formatString(), WzValue::kFormatEditing, pField->database());
    else
    {
        result = p->m_valueString;
        if (result.isEmpty())
        {
            // A cache made on demand; the field's state is not changed for it.
            WzFieldValue value(p->m_value);
            result = value.formattedText(pField->database());
        }
        // Evaluated text is never left empty here; four dashes stand for a field with nothing to
        // show.
        if (result.isEmpty()) result = WzString(u"----");
    }
    // Wraps code or evaluated text as %<...>%. Code whose children are written as field ids goes
    // without, unless evaluated text was asked for.
    if ((o & WzDbField::kAddMarkers) && ((o & WzDbField::kEvaluatedText) || !(o & WzDbField::kChildrenAsFieldIds)))
    {
        // The length test has to come first, as the second character is looked at too.
        const bool marked =
            result.getLength() > 1 && (result.charAt(0) == u'%' || result.charAt(1) == u'<');
        if (!marked) result = WzString(u"%<") + result + u">%";
    }
    path.fields.pop_back();
    return result;
}

// Finds the evaluator for the field's id, initializes it and compiles the code. The state is
// raised to initialized before compiling, so a failed compile leaves it there, with the reason in
// the error number and message. If no evaluator is found, only the status changes.
void initializeEvaluator(WzDbField* pField)
{
    WzDbFieldImpl* p = fieldImplOf(pField);
    WzFdFieldEvaluator* pEvaluator = findFieldEvaluator(pField, p->m_evaluatorId);
    if (!pEvaluator)
    {
        p->m_evaluationStatus = WzDbField::kStatusEvaluatorNotFound;
        return;
    }
    pEvaluator->initialize(pField);
    p->m_fieldState = WzDbField::kStateInitialized;
    WzFdFieldResultImpl result;
    const WzResult rc = pEvaluator->compile(pField, pField->database(), &result);
    if (rc != eOk || result.m_status != WzDbField::kStatusSuccess)
    {
        p->m_evaluationErrorNumber = result.m_errorCode;
        p->m_evaluationErrorMessage = result.m_errorMessage;
    }
    else
        p->m_fieldState = WzDbField::kStateCompiled;
    p->m_evaluationStatus = result.m_status;
}

// A count of the record, checked against the data left (each item takes at
// least a bit) before the loop runs.
std::uint32_t checkedCount(WzDbDwgFiler* pFiler)
{
    // Read as unsigned, so a negative count becomes a very large one and the same upper bound
    // covers it.
    const auto n = static_cast<std::uint32_t>(pFiler->readInt32());
    if (n > pFiler->bitsLeft()) throw WzError(eObjectImproperlyRead);
    return n;
}

// Splits a long code into pieces under 3 and ends with one under 2; reading joins them again in
// order. A code of 600 plain characters gives 250 and 250 under 3, then 100 under 2.
void writeDxfCode(WzDbDxfFiler* pFiler, const WzString& code)
{
    const char16_t* s = code.chars();
    const int n = code.getLength();
    if (n <= 249)
    {
        pFiler->writeString(2, code);
        return;
    }
    int start = 0;
    int i = 0;
    while (i < n)
    {
        // Never part a surrogate pair or a \U+XXXX escape.
        int step = 1;
        if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < n) step = 2;
        else if (s[i] == u'\\' && i + 6 < n && s[i + 1] == u'U' && s[i + 2] == u'+') step = 7;
        i += step;
        // The test against n keeps back the last piece, so the closing group 2 always has text. A
        // code of exactly 500 is written as 250 under 3 and 250 under 2.
        if (i - start >= 250 && i < n)
        {
            pFiler->writeString(3, WzString(s + start, i - start));
            start = i;
        }
    }
    pFiler->writeString(2, WzString(s + start, n - start));
}
} // namespace field_object1
} // namespace

void WzDbFieldImpl::bindToDatabase(WzDbDatabase* pDb) noexcept
{
    using namespace field_object1;
    // Takes effect only for a field that has neither an id nor a database yet; one that already
    // belongs somewhere keeps its database.
    if (m_id.isNull() && !m_pDatabase) m_pDatabase = pDb;
}

int WzDbFieldImpl::dataIndex(const WzString& key) const noexcept
{
    using namespace field_object1;
    // A linear search that gives the first match, which decides when a file brought the same key
    // twice.
    for (std::uint32_t i = 0; i < m_data.length(); ++i)
        if (m_data[i].key.compare(key) == 0) return static_cast<int>(i);
    return -1;
}

// Replaces the entry of a known key or appends a new one, so keys set this way stay unique. A
// value that is not valid means removal, and removing an absent key does nothing.
void WzDbFieldImpl::setDataEntry(const WzString& key, const WzFieldValue& value)
{
    using namespace field_object1;
    const int at = dataIndex(key);
    if (!value.isValid())
    {
        if (at >= 0) m_data.removeAt(static_cast<std::uint32_t>(at));
        return;
    }
    if (at >= 0)
        m_data[static_cast<std::uint32_t>(at)].value = value;
    else
        m_data.append(WzFieldDataEntry{key, value});
}

namespace
{
namespace field_object2
{
// The quoted format of a code's " \f " option; empty without one.
WzString formatInCode(const WzString& code)
{
    // From \AcVar Date \f "M/d" this takes M/d. A quote after a backslash does not end the format,
    // and the backslash stays in what is returned. Without a closing quote there is no format.
    const int f = code.find(u"\\f");
    if (f < 0) return WzString();
    const int open = code.find(u'"', f + 2);
    if (open < 0) return WzString();
    for (int close = open + 1; close < code.getLength(); ++close)
        if (code.charAt(close) == u'"' && code.charAt(close - 1) != u'\\') return code.mid(open + 1, close - open - 1);
    return WzString();
}
} // namespace field_object2
} // namespace

// Gives the value its format string, taking the field's format from the code when none is stored.
// A number or point whose format names no precision gets the drawing's: AUPREC for unit type 2,
// LUPREC otherwise. With an empty format and LUPREC 4 the value gets %pr4. The precision goes into
// a local copy, so m_format is not changed by it, and without a database none is added.
void WzDbFieldImpl::makeValueFormat()
{
    using namespace field_object1; using namespace field_object2;
    if (m_format.isEmpty()) m_format = formatInCode(m_fieldCode);
    WzString format = m_format;
    const std::int32_t type = m_value.dataType();
    if ((type == WzValue::kDataDouble || type == WzValue::kDataPoint2d || type == WzValue::kDataPoint3d) &&
        format.find(u"%pr") < 0 && m_pDatabase)
    {
        WzString precision;
        precision.format(u"%%pr%d", m_value.unitType() == 2 ? int(m_pDatabase->getAUPREC()) : int(m_pDatabase->getLUPREC()));
        format += precision;
    }
    m_value.setFormatString(format);
}

WzDbField::WzDbField(WzDbFieldImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbField> WzDbField::createObject()
{
    using namespace field_object1; using namespace field_object2;
    return wzCreateObjectWithImpl<WzDbField, WzDbFieldImpl>();
}

WzRxObjectPtr WzDbField::pseudoConstructor()
{
    using namespace field_object1; using namespace field_object2;
    return WzRxObjectPtr(createObject());
}

WzString WzDbField::evaluatorId() const
{
    using namespace field_object1; using namespace field_object2;
    requireReadOpen();
    return fieldImplOf(this)->m_evaluatorId;
}

std::uint32_t WzDbField::childCount() const
{
    using namespace field_object1; using namespace field_object2;
    requireReadOpen();
    return fieldImplOf(this)->m_childIds.length();
}

WzDbObjectPtr WzDbField::getChild(std::uint32_t index, WzDb::OpenMode mode) const
{
    using namespace field_object1; using namespace field_object2;
    requireReadOpen();
    const WzDbFieldImpl* pImpl = fieldImplOf(this);
    // An index out of range and a null id both give a null pointer, so the caller has to test the
    // result before using it.
    if (index >= pImpl->m_childIds.length()) return WzDbObjectPtr();
    const WzDbObjectId id = pImpl->m_childIds[index];
    if (id.isNull()) return WzDbObjectPtr();
    return id.openOrThrow(mode);
}

bool WzDbField::isTextField() const
{
    using namespace field_object1; using namespace field_object2;
    requireReadOpen();
    const WzDbFieldImpl* p = fieldImplOf(this);
    // The evaluator id alone is not enough: a field set as text that has no children answers
    // false.
    return p->m_evaluatorId == kTextEvaluator && p->m_childIds.length() > 0;
}

std::int32_t WzDbField::fieldState() const { requireReadOpen(); return fieldImplOf(this)->m_fieldState; }
std::int32_t WzDbField::evaluationStatus() const { requireReadOpen(); return fieldImplOf(this)->m_evaluationStatus; }
std::int32_t WzDbField::evaluationErrorNumber() const { requireReadOpen(); return fieldImplOf(this)->m_evaluationErrorNumber; }
WzString WzDbField::evaluationErrorMessage() const { requireReadOpen(); return fieldImplOf(this)->m_evaluationErrorMessage; }
std::int32_t WzDbField::evaluationOption() const { requireReadOpen(); return fieldImplOf(this)->m_evaluationOption; }
std::int32_t WzDbField::extraOptions() const { requireReadOpen(); return fieldImplOf(this)->m_extraOptions; }
WzString WzDbField::valueString() const { requireReadOpen(); return fieldImplOf(this)->m_valueString; }
std::uint32_t WzDbField::objectCount() const { requireReadOpen(); return fieldImplOf(this)->m_objectIds.length(); }

WzDbObjectId WzDbField::objectIdAt(std::uint32_t index) const
{
    using namespace field_object1; using namespace field_object2;
    requireReadOpen();
    const WzDbFieldImpl* p = fieldImplOf(this);
    return index < p->m_objectIds.length() ? p->m_objectIds[index] : WzDbObjectId();
}

WzString WzDbField::getFieldCode(std::int32_t options) const
{
    using namespace field_object1; using namespace field_object2;
    requireReadOpen();
    // A fresh path for each call, so the limits on depth, expansions and characters apply to one
    // request and do not carry over.
    ExpansionPath path;
    return fieldCodeOf(this, options, path);
}

void WzDbField::decodeCodeAgain(const std::function<WzString(const WzString&)>& decode)
{
    using namespace field_object1;
    requireWriteOpen();
    WzDbFieldImpl* p = fieldImplOf(this);
    // Swaps the code alone: evaluator, children, data and state stay, and nothing is compiled,
    // unlike in setFieldCode. An empty result keeps the code as it was.
    const WzString decoded = decode(p->m_fieldCode);
    if (!decoded.isEmpty()) p->m_fieldCode = decoded;
}

// Replaces the code and what was derived from the old one. The evaluator id and format are taken
// from the code only when it starts with a backslash, the field is not set as text and no children
// are passed. The result is eOk even when the code does not compile; evaluationStatus tells that.
WzResult WzDbField::setFieldCode(const WzString& code, std::int32_t options, const WzDbObjectIdArray* pChildren)
{
    using namespace field_object1; using namespace field_object2;
    requireWriteOpen();
    WzDbFieldImpl* p = fieldImplOf(this);
    p->m_fieldCode = code;
    if (options & kTextField) p->m_evaluatorId = WzString(kTextEvaluator);
    if (!(options & kPreserveChildren)) p->m_childIds.setLogicalLength(0);
    if (!(options & kTextField) && !pChildren && !code.isEmpty() && code.charAt(0) == u'\\')
    {
        int searchFrom = 0;
        if (p->m_evaluatorId != kTextEvaluator)
        {
            // For \AcVar Date \f "M/d" the space is at 6, the id becomes AcVar and the search for
            // the format starts at 6. Without a space there is no id to take and the old one
            // stays.
            const int space = code.find(u' ');
            if (space >= 0)
            {
                WzString id = code.left(space);
                id.remove(u'\\');
                p->m_evaluatorId = id;
                searchFrom = space;
            }
        }
        const int f = code.find(u"\\f ", searchFrom);
        if (f >= 0)
        {
            // Takes everything after the option up to the end of the code and strips one quote at
            // either end, so "M/d" becomes M/d. The value gets the same format at once.
            WzString format = code.mid(f + 3);
            if (!format.isEmpty() && format.charAt(0) == u'"') format = format.mid(1);
            if (!format.isEmpty() && format.charAt(format.getLength() - 1) == u'"') format = format.left(format.getLength() - 1);
            p->m_format = format;
            p->m_value.setFormatString(format);
        }
    }
    // Runs from the end, because removing an entry moves the later ones down and a forward loop
    // would pass over the next.
    for (std::uint32_t i = p->m_data.length(); i-- > 0;)
        if (p->m_data[i].key != kPropertyKey) p->m_data.removeAt(i);
    // Set to zero for now; subClose writes the real sum once the text has been made from the
    // children.
    if (options & kTextField) p->setDataEntry(WzString(kChecksumKey), WzFieldValue(0.0));
    if (pChildren)
        for (const WzDbObjectId& childId : *pChildren)
        {
            const WzDbObjectPtr pChild = childId.openOrThrow(WzDb::kForWrite);
            setField(WzString(), pChild.get());
        }
    // Has to come before initializeEvaluator, which raises the state to initialized or compiled.
    // The other way round, that result would be overwritten.
    p->m_fieldState = kStateModified;
    initializeEvaluator(this);
    return eOk;
}

WzResult WzDbField::getValue(WzFieldValue& value) const
{
    using namespace field_object1; using namespace field_object2;
    requireReadOpen();
    const WzDbFieldImpl* p = fieldImplOf(this);
    // A field that holds no value yet refuses and leaves the caller's variable untouched.
    if (p->m_value.dataType() == WzValue::kDataUnknown) return eNotApplicable;
    value = p->m_value;
    return eOk;
}

WzString WzDbField::getFormat() const
{
    using namespace field_object1; using namespace field_object2;
    requireReadOpen();
    const WzDbFieldImpl* p = fieldImplOf(this);
    // Looks the format up in the code without storing it, as the field is open only for reading;
    // makeValueFormat is the one that stores it.
    if (p->m_format.isEmpty()) return formatInCode(p->m_fieldCode);
    return p->m_format;
}

WzResult WzDbField::setFormat(const WzString& format)
{
    using namespace field_object1; using namespace field_object2;
    requireWriteOpen();
    WzDbFieldImpl* p = fieldImplOf(this);
    // Kept both in the field and in its value. The cached display text is not made again here and
    // keeps the old format until the next evaluation.
    p->m_format = format;
    p->m_value.setFormatString(format);
    return eOk;
}

WzResult WzDbField::setEvaluationOption(std::int32_t option)
{
    using namespace field_object1; using namespace field_object2;
    // Accepts the six low bits, 0 to 63. The unsigned cast turns a negative option into a large
    // number, so one comparison refuses both, before the field has to be open for writing.
    if (static_cast<std::uint32_t>(option) > 63u) return eNotApplicable;
    requireWriteOpen();
    fieldImplOf(this)->m_evaluationOption = option;
    return eOk;
}

WzFieldValue WzDbField::getData(const WzString& key) const
{
    using namespace field_object1; using namespace field_object2;
    requireReadOpen();
    const WzDbFieldImpl* p = fieldImplOf(this);
    const int at = p->dataIndex(key);
    return at >= 0 ? p->m_data[static_cast<std::uint32_t>(at)].value : WzFieldValue();
}

WzResult WzDbField::setData(const WzString& key, const WzFieldValue& value)
{
    using namespace field_object1; using namespace field_object2;
    requireWriteOpen();
    fieldImplOf(this)->setDataEntry(key, value);
    return eOk;
}

// Runs the evaluator and, on success, stores value, format and display text. On failure the last
// good value stays and only the status, error and display text change. The return code may be eOk
// for a field that was skipped or failed, so evaluationStatus has to be read as well.
WzResult WzDbField::evaluate(std::int32_t context, WzDbDatabase* pDb, int* pFound, int* pEvaluated)
{
    using namespace field_object1; using namespace field_object2;
    requireWriteOpen();
    WzDbFieldImpl* p = fieldImplOf(this);
    // Counts each field that was asked, also one that is skipped below, whereas pEvaluated counts
    // successes only.
    if (pFound) ++*pFound;
    // Context 0 evaluates whatever the option says. Otherwise they need a bit in common: context 4
    // against option 2 is skipped, against option 6 it runs.
    if (context != 0 && (context & p->m_evaluationOption) == 0) return eOk;
    if (!pDb) pDb = database();
    WzFdFieldEvaluator* pEvaluator = findFieldEvaluator(this, p->m_evaluatorId);
    if (!pEvaluator)
    {
        p->m_evaluationStatus = kStatusEvaluatorNotFound;
        return eOk;
    }
    WzFdFieldResultImpl result;
    const WzResult rc = pEvaluator->evaluate(this, context, pDb, &result);
    p->m_evaluationStatus = result.m_status;
    p->m_evaluationErrorNumber = result.m_errorCode;
    p->m_evaluationErrorMessage = result.m_errorMessage;
    if (rc != eOk || result.m_status != kStatusSuccess)
    {
        p->m_valueString = formatEvaluationError(p->m_valueString);
        return rc;
    }
    if (pEvaluated) ++*pEvaluated;
    // The order matters from here on: the format depends on the type of the new value, and the
    // display text on both.
    p->m_value.set(result.m_value);
    p->m_fieldState = kStateEvaluated;
    p->makeValueFormat();
    p->m_value.setFormatString(p->m_format.isEmpty() ? p->m_value.formatString() : p->m_format);
    pEvaluator->format(this, p->m_valueString);
    // A field with no owner, or whose owner gives no object, still counts as evaluated.
    if (!ownerId().isNull())
        if (WzDbObjectPtr pOwner = ownerId().open(WzDb::kForWrite)) pOwner->requireWriteOpen();
    return eOk;
}

WzResult WzDbField::postInDatabase(WzDbDatabase* pDb)
{
    using namespace field_object1; using namespace field_object2;
    // An id means the field already lives in a database, and this is tested before the argument.
    if (!objectId().isNull()) return eAlreadyInDatabase;
    if (!pDb) return eNullObjectPointer;
    pDb->addObject(this);
    return eOk;
}

double wzFieldTextChecksum(const WzString& text)
{
    double sum = 0.0;
    const char16_t* s = text.chars();
    // Each character is weighted by its position from 1, so a change of order shows: AB gives 65 +
    // 2 * 66 = 197, BA gives 66 + 2 * 65 = 196. An empty text gives 0.
    for (int i = 0; i < text.getLength(); ++i) sum += double(i + 1) * double(s[i]);
    return sum;
}

void WzDbField::subClose()
{
    using namespace field_object1; using namespace field_object2;
    WzDbObject::subClose();
    WzDbDatabase* pDb = database();
    // Only a real edit goes further. While a file is read or an undo runs, the stored state has to
    // stay as it comes back, so nothing is registered or made again.
    if (!isWriteEnabled() || (pDb && pDb->isReadingFile()) || isUndoing() || !isModified() || isErased()) return;
    WzDbFieldImpl* p = fieldImplOf(this);
    // A new field is entered in the drawing's field list once it has an id; the list is created at
    // the first such field.
    if (isNewlyCreated() && pDb && !objectId().isNull())
    {
        WzDbObjectPtr pNod = pDb->namedObjectsDictionaryId().open(WzDb::kForWrite);
        if (auto* pDict = dynamic_cast<WzDbDictionary*>(pNod.get()))
        {
            WzDbObjectId listId;
            if (!pDict->getAt(WzString(u"ACAD_FIELDLIST"), listId))
            {
                const WzDbFieldListPtr pNew = WzDbFieldList::createObject();
                listId = pDict->setAt(WzString(u"ACAD_FIELDLIST"), pNew.get());
            }
            WzDbObjectPtr pListObject = listId.open(WzDb::kForWrite);
            if (auto* pList = dynamic_cast<WzDbFieldList*>(pListObject.get())) pList->addId(objectId());
        }
    }
    if (p->m_evaluatorId == kTextEvaluator && p->m_childIds.length() > 0)
    {
        // Text, value, state and checksum are set together so that they agree. This does not go
        // through evaluate, so the status and error fields are left alone.
        const WzString text = getFieldCode(kEvaluatedText);
        p->m_valueString = text;
        p->m_value.setString(text);
        p->m_fieldState = kStateEvaluated;
        p->setDataEntry(WzString(kChecksumKey), WzFieldValue(wzFieldTextChecksum(text)));
    }
}

const WzRxClass* WzDbField::filedStateClass() const
{
    using namespace field_object1; using namespace field_object2;
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

namespace
{
// What the field's table files: its record, and for a DXF read the children
// its count (90) still lets in.
struct FieldFiling
{
    explicit FieldFiling(WzDbFieldImpl& field) : f(field) {}
    WzDbFieldImpl& f;
    // Starts at zero, so a child id that comes before the count is read but not kept.
    std::uint32_t childrenLeft = 0;
    const WzDbObjectImpl* filedObject() const noexcept { return &f; }
};

// The code in DXF: pieces under 3, the last under 2.
struct FieldCodeDxf
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, FieldFiling& r)
    {
        // Only appends, in the order the pieces come, and so depends on startDxf having emptied
        // the code.
        if (code != 2 && code != 3) return false;
        r.f.m_fieldCode += pFiler->readStringValue();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const FieldFiling& r) { field_object1::writeDxfCode(pFiler, r.f.m_fieldCode); }
};

// The fields the field owns.
struct FieldChildren
{
    static void readDwg(WzDbDwgFiler* pFiler, FieldFiling& r)
    {
        r.f.m_childIds.setLogicalLength(0);
        // A copy owns none of the original's children: the ids it reads are null.
        const bool copying = pFiler->kind() == WzDbFiler::CopyFiler;
        const std::uint32_t n = field_object1::checkedCount(pFiler);
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const WzDbObjectId id = pFiler->readHardOwnershipId();
            // Outside a copy a null id is kept, because the placeholders in the code name children
            // by position. Dropping one in the middle would make every later placeholder point at
            // the wrong child.
            if (!copying || !id.isNull()) r.f.m_childIds.append(id);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const FieldFiling& r)
    {
        pFiler->writeInt32(static_cast<std::int32_t>(r.f.m_childIds.length()));
        for (const WzDbObjectId& id : r.f.m_childIds) pFiler->writeHardOwnershipId(id);
    }
    // The count only bounds what follows; nothing is reserved from it.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, FieldFiling& r)
    {
        if (code == 90)
            r.childrenLeft = static_cast<std::uint32_t>(pFiler->readInt32());
        else if (code == 360)
        {
            const WzDbObjectId id = pFiler->readObjectId();
            // An id beyond the count is still taken from the filer, but not stored: after a count
            // of 2, a third 360 is dropped.
            if (r.childrenLeft > 0)
            {
                --r.childrenLeft;
                r.f.m_childIds.append(id);
            }
        }
        else
            return false;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const FieldFiling& r)
    {
        pFiler->writeInt32(90, static_cast<std::int32_t>(r.f.m_childIds.length()));
        for (const WzDbObjectId& id : r.f.m_childIds) pFiler->writeObjectId(360, id);
    }
};

// The objects the field's code names.
struct FieldObjects
{
    static void readDwg(WzDbDwgFiler* pFiler, FieldFiling& r)
    {
        r.f.m_objectIds.setLogicalLength(0);
        const std::uint32_t m = field_object1::checkedCount(pFiler);
        // Null ids are kept here too, as _ObjIdx placeholders count positions in this list.
        for (std::uint32_t i = 0; i < m; ++i) r.f.m_objectIds.append(pFiler->readSoftPointerId());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const FieldFiling& r)
    {
        pFiler->writeInt32(static_cast<std::int32_t>(r.f.m_objectIds.length()));
        for (const WzDbObjectId& id : r.f.m_objectIds) pFiler->writeSoftPointerId(id);
    }
    // The count (97) is read over: the ids come as they are.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, FieldFiling& r)
    {
        if (code == 97)
            pFiler->readInt32();
        else if (code == 331)
            r.f.m_objectIds.append(pFiler->readObjectId());
        else
            return false;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const FieldFiling& r)
    {
        pFiler->writeInt32(97, static_cast<std::int32_t>(r.f.m_objectIds.length()));
        for (const WzDbObjectId& id : r.f.m_objectIds) pFiler->writeObjectId(331, id);
    }
};

// A DXF value after its key (6 or 7); false when the value is refused.
bool readFieldDxfValue(WzDbDxfFiler* pFiler, WzString& key, WzFieldValue& value)
{
    key = pFiler->readStringValue();
    return value.readDxfFields(pFiler) == eOk;
}

// The field's value; DXF files it under its key (7).
struct FieldValue
{
    static void readDwg(WzDbDwgFiler* pFiler, FieldFiling& r)
    {
        // Starts from a fresh value so that nothing of the old one shows through. The DWG record
        // holds no key, so the fixed one is set for a later DXF write.
        r.f.m_value = WzFieldValue();
        r.f.m_value.readDwgFields(pFiler);
        r.f.m_valueKey = WzString(u"ACFD_FIELD_VALUE");
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const FieldFiling& r) { r.f.m_value.writeDwgFields(pFiler); }
    // Releases before 2007 keep the format beside the value: it is the
    // value's own.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, FieldFiling& r)
    {
        if (code != 7) return false;
        WzString key;
        WzFieldValue value;
        // A refused value leaves the field's earlier value and key in place. The group still
        // counts as handled, since its data has been taken from the filer.
        if (!readFieldDxfValue(pFiler, key, value)) return true;
        r.f.m_value = value;
        r.f.m_valueKey = key;
        // Works on the format read so far, so in the old layout the format has to come before the
        // value.
        if (field_object1::olderFieldLayout(pFiler) && !r.f.m_format.isEmpty())
            r.f.m_value.setFormatString(r.f.m_format);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const FieldFiling& r)
    {
        pFiler->writeString(7, r.f.m_valueKey);
        r.f.m_value.writeDxfFields(pFiler);
    }
};

// The length of the value's text, made again from the text when read.
struct FieldValueLength
{
    // The number is read only to bring the filer to the next item; the text itself decides the
    // length.
    static void readDwg(WzDbDwgFiler* pFiler, FieldFiling&) { pFiler->readInt32(); }
    static void writeDwg(WzDbDwgFiler* pFiler, const FieldFiling& r) { pFiler->writeInt32(r.f.m_valueString.getLength()); }
    static void writeDxf(WzDbDxfFiler* pFiler, const FieldFiling& r) { pFiler->writeInt32(98, r.f.m_valueString.getLength()); }
};

// The field's data: keys with their values.
struct FieldData
{
    static void readDwg(WzDbDwgFiler* pFiler, FieldFiling& r)
    {
        r.f.m_data.setLogicalLength(0);
        const std::uint32_t k = field_object1::checkedCount(pFiler);
        for (std::uint32_t i = 0; i < k; ++i)
        {
            WzFieldDataEntry entry;
            entry.key = pFiler->readString();
            entry.value.readDwgFields(pFiler);
            // Appended without a search for the key, so a repeated key keeps its order in the file
            // and dataIndex finds the first.
            r.f.m_data.append(entry);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const FieldFiling& r)
    {
        pFiler->writeInt32(static_cast<std::int32_t>(r.f.m_data.length()));
        for (const WzFieldDataEntry& e : r.f.m_data)
        {
            pFiler->writeString(e.key);
            e.value.writeDwgFields(pFiler);
        }
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, FieldFiling& r)
    {
        if (code != 6) return false;
        WzString key;
        WzFieldValue value;
        // A refused value costs only its own entry; the reading goes on with the next group.
        if (readFieldDxfValue(pFiler, key, value)) r.f.m_data.append(WzFieldDataEntry{key, value});
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const FieldFiling& r)
    {
        pFiler->writeInt32(93, static_cast<std::int32_t>(r.f.m_data.length()));
        for (const WzFieldDataEntry& e : r.f.m_data)
        {
            pFiler->writeString(6, e.key);
            e.value.writeDxfFields(pFiler);
        }
    }
};

// Releases before 2007 keep the format beside the value: once read, it is
// the value's own.
struct FieldFormatIntoValue
{
    static void readDwg(WzDbDwgFiler*, FieldFiling& r)
    {
        // Has to run after both the format and the value have been read, because reading the value
        // replaces it whole and would lose a format set earlier. An empty format leaves the value
        // with its own.
        if (!r.f.m_format.isEmpty()) r.f.m_value.setFormatString(r.f.m_format);
    }
};

// The rows of WzDbField.fields.def as one visit.
#define WZ_ROWS FieldRows
#define WZ_ROWS_TABLE "database/fields/WzDbField.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The field's filing (WzDbFiledClass.h): a DWG read that fails leaves what
// it set; a DXF read starts from no children, objects, data or code and
// takes the groups up to the end of the object's data.
struct FieldFiledClass
{
    using Impl = WzDbFieldImpl;
    using Rows = FieldRows;
    static constexpr const char16_t* kMarker = u"AcDbField";
    static constexpr bool kLeavesFailedRead = true;
    static constexpr bool kDxfReadsToEnd = true;
    // Each call starts a new FieldFiling, so the count of children left never carries over from an
    // earlier read.
    static FieldFiling filed(WzDbFieldImpl* p) { return FieldFiling(*p); }
    // The DXF readers append to these four, so without this a second read into the same field
    // would double them. The value and the format are not reset here and stay until a group
    // replaces them.
    static void startDxf(WzDbFieldImpl& f)
    {
        f.m_childIds.setLogicalLength(0);
        f.m_objectIds.setLogicalLength(0);
        f.m_data.setLogicalLength(0);
        f.m_fieldCode = WzString();
    }
};
} // namespace

WZ_FILED_OBJECT(WzDbField, WzDbObject, FieldFiledClass)

