#include "database/text/WzDbAttributeSplitFields.h"

#include <string>
#include <unordered_set>
#include <utility>

#include "database/fields/WzDbField.h"
#include "database/fields/WzDbFieldCopy.h"
#include "database/mtext/WzDbMText.h"
#include "database/objects/WzDbDictionary.h"
#include "database/text/WzDbAttribute.h"
#include "database/text/WzDbText.h"
#include "database/text/WzDbTextImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
const WzString kTextKey(u"TEXT");
const WzString kAsideKey(u"MATT_ATTR_FIELDS");
const WzString kLineBreak(u"\\P");

WzString indexMarker(std::uint32_t n)
{
    WzString s;
    s.format(u"%%<\\_FldIdx %u>%%", static_cast<unsigned>(n));
    return s;
}

// The code as stored, index markers standing (a text field's code read
// through the field substitutes its children).
WzString storedCode(const WzDbField* p)
{
    return static_cast<const WzDbFieldImpl*>(WzDbObjectImpl::getImpl(p))->m_fieldCode;
}

WzSmartPtr<WzDbField> fieldOf(const WzDbObject* pObject, const WzString& key, WzDb::OpenMode mode)
{
    if (!pObject->hasFields()) return nullptr;
    const WzDbObjectPtr p = pObject->getField(key, mode);
    return WzSmartPtr<WzDbField>(dynamic_cast<WzDbField*>(p.get()));
}

// The option for the field and every field below it; a child met twice (a
// damaged file's cycle) or deeper than the field cap is left.
void setOptionBelow(WzDbField* pField, std::int32_t option)
{
    std::unordered_set<const void*> seen;
    std::vector<std::pair<WzSmartPtr<WzDbField>, int>> pending{{WzSmartPtr<WzDbField>(pField), 0}};
    while (!pending.empty())
    {
        auto [p, depth] = pending.back();
        pending.pop_back();
        if (!seen.insert(p.get()).second) continue;
        p->setEvaluationOption(option);
        if (depth >= WzDbField::kMaxChildDepth) continue;
        for (std::uint32_t i = 0; i < p->childCount(); ++i)
        {
            WzDbObjectPtr pChild;
            try
            {
                pChild = p->getChild(i, WzDb::kForWrite);
            }
            catch (const WzError&)
            {
                continue;  // a child that does not open has no option to take
            }
            if (auto* pChildField = dynamic_cast<WzDbField*>(pChild.get()))
                pending.emplace_back(WzSmartPtr<WzDbField>(pChildField), depth + 1);
        }
    }
}

WzDbObjectPtr childOrNull(const WzDbField* pField, std::uint32_t index)
{
    try
    {
        return pField->getChild(index, WzDb::kForRead);
    }
    catch (const WzError&)
    {
        return nullptr;  // a damaged child id: the child is not there
    }
}

// A new object of the child's class with its contents.
WzDbObjectPtr copyOf(const WzDbObject* pChild)
{
    const WzRxObjectPtr pMade = rxCreateObjectOf(pChild->dynamicClass());
    WzDbObjectPtr pCopy(dynamic_cast<WzDbObject*>(pMade.get()));
    if (!pCopy) throw WzError(eNotInitializedYet);
    pCopy->copyContentsFrom(pChild);
    return pCopy;
}

std::vector<WzString> piecesOf(const WzString& code)
{
    std::vector<WzString> pieces;
    int from = 0;
    for (int at = code.find(kLineBreak.chars()); at >= 0; at = code.find(kLineBreak.chars(), from))
    {
        pieces.push_back(code.mid(from, at - from));
        from = at + kLineBreak.getLength();
    }
    pieces.push_back(code.mid(from));
    return pieces;
}

// Every index marker of the code, in one pass: fn(start, end, number) for
// each, end just past its closing "%". Numbers are written as the field
// writes them (no leading zero, at most 32 bits); anything else is text.
template <class Fn>
void forEachMarker(const WzString& code, Fn&& fn)
{
    static const char16_t kOpen[] = u"%<\\_FldIdx ";
    const int openLength = int(std::char_traits<char16_t>::length(kOpen));
    const char16_t* s = code.chars();
    const int length = code.getLength();
    int next = 0;
    for (int at = code.find(kOpen); at >= 0; at = code.find(kOpen, next))
    {
        next = at + 1;
        int end = at + openLength;
        std::uint64_t n = 0;
        while (end < length && s[end] >= u'0' && s[end] <= u'9' && n <= 0xFFFFFFFFu)
            n = n * 10 + std::uint64_t(s[end++] - u'0');
        const int digits = end - (at + openLength);
        if (digits == 0 || n > 0xFFFFFFFFu || (digits > 1 && s[at + openLength] == u'0')) continue;
        if (end + 1 >= length || s[end] != u'>' || s[end + 1] != u'%') continue;
        // Markers do not overlap: the next one starts after this one.
        next = end + 2;
        fn(at, next, std::uint32_t(n));
    }
}

// The code with the markers from..from+count-1 numbered from first on, in
// one pass (a file's child count may be large: no pass per child).
WzString renumberedMarkers(const WzString& code, std::uint32_t from, std::uint32_t count, std::uint32_t first)
{
    WzString out;
    int copied = 0;
    forEachMarker(code, [&](int start, int end, std::uint32_t n) {
        if (n < from || n - from >= count) return;
        out += code.mid(copied, start - copied);
        out += indexMarker(first + (n - from));
        copied = end;
    });
    out += code.mid(copied);
    return out;
}

WzDbObjectPtr openLine(const WzDbObjectId& id, WzDb::OpenMode mode)
{
    WzDbObjectPtr p;
    if (id.openObject(p, mode, false) != eOk) return nullptr;
    return p;
}
} // namespace

namespace wzattribute
{
void setTextFieldAside(WzDbText* pText)
{
    if (!pText->hasFields()) return;
    const WzSmartPtr<WzDbField> pField = fieldOf(pText, kTextKey, WzDb::kForWrite);
    if (!pField) return;
    setOptionBelow(pField.get(), 0);
    const WzDbDictionaryPtr pFields = pText->openFieldDictionary(WzDb::kForWrite);
    if (!pFields) return;
    // A field there before is replaced; one that is this very field (a
    // damaged file's second name for it) only loses that name.
    if (pFields->getAt(kAsideKey) == pField->objectId())
        pFields->removeByKey(kAsideKey);
    else if (pFields->has(kAsideKey))
        pText->removeField(kAsideKey);
    pFields->rename(kTextKey, kAsideKey);
}

void distributeSplitFields(WzDbText* pText, std::vector<WzDbObjectId>& lineIds)
{
    const WzSmartPtr<WzDbField> pAside = fieldOf(pText, kAsideKey, WzDb::kForRead);
    if (!pAside) return;
    const std::vector<WzString> pieces = piecesOf(storedCode(pAside.get()));
    const std::size_t entities = 1 + lineIds.size();
    std::uint32_t taken = 0;
    for (std::size_t k = 0; k < pieces.size() && k < entities; ++k)
    {
        // The markers taken+0, taken+1, ... as long as each is in the piece
        // and names a child that opens (a damaged child ends them: the
        // split goes on without it), renumbered from 0.
        std::unordered_set<std::uint32_t> present;
        forEachMarker(pieces[k], [&](int, int, std::uint32_t n) {
            if (n >= taken) present.insert(n - taken);
        });
        std::vector<WzDbObjectPtr> children;
        for (std::uint32_t local = 0; present.count(local) != 0; ++local)
        {
            const WzDbObjectPtr pChild = childOrNull(pAside.get(), taken + local);
            if (!pChild) break;
            children.push_back(copyOf(pChild.get()));
        }
        const WzString piece = renumberedMarkers(pieces[k], taken, std::uint32_t(children.size()), 0);
        taken += std::uint32_t(children.size());
        if (children.empty()) continue;
        const WzDbObjectPtr pLine = k == 0 ? WzDbObjectPtr(pText) : openLine(lineIds[k - 1], WzDb::kForWrite);
        if (!pLine) continue;
        const WzSmartPtr<WzDbField> pField = WzDbField::createObject();
        pField->setEvaluationOption(63);
        pLine->setField(kTextKey, pField.get());
        pField->setFieldCode(piece, WzDbField::kTextField);
        for (const WzDbObjectPtr& pChild : children) pField->setField(WzString(), pChild.get());
    }
    // Lines beyond the pieces go.
    while (lineIds.size() + 1 > pieces.size())
    {
        if (const WzDbObjectPtr pLine = openLine(lineIds.back(), WzDb::kForWrite)) pLine->erase();
        lineIds.pop_back();
    }
    const WzDbObjectPtr pLast = lineIds.empty() ? WzDbObjectPtr(pText) : openLine(lineIds.back(), WzDb::kForWrite);
    // Set on the record: a text string set through the entity replaces the
    // field that made it, and this one shows the field.
    if (auto* pAttribute = dynamic_cast<WzDbAttribute*>(pLast.get()))
        if (const WzSmartPtr<WzDbField> pField = fieldOf(pAttribute, kTextKey, WzDb::kForRead))
            static_cast<WzDbTextImpl*>(WzDbObjectImpl::getImpl(pAttribute))->m_textString =
                pField->getFieldCode(WzDbField::kEvaluatedText);
}

void mergeSplitFields(WzDbText* pText, WzDbMText* pMText, const std::vector<WzDbObjectId>& lineIds,
                      const WzString& firstLine)
{
    const WzSmartPtr<WzDbField> pAside = fieldOf(pText, kAsideKey, WzDb::kForWrite);
    if (!pAside) return;
    WzSmartPtr<WzDbField> pOwn = fieldOf(pText, kTextKey, WzDb::kForWrite);
    const WzDbDictionaryPtr pFields = pText->openFieldDictionary(WzDb::kForWrite);
    // A damaged file may name the field set aside under "TEXT" too: that is
    // no field of the first line, and removing it as one would erase the
    // value's field. Only the name goes.
    if (pOwn && pOwn->objectId() == pAside->objectId())
    {
        if (pFields) pFields->removeByKey(kTextKey);
        pOwn = nullptr;
    }
    WzString combined = pOwn ? storedCode(pOwn.get()) : firstLine;
    // The field that collects the children of the later lines.
    WzSmartPtr<WzDbField> pBase = pOwn;
    std::uint32_t taken = pOwn ? pOwn->childCount() : 0;
    for (const WzDbObjectId& id : lineIds)
    {
        combined += kLineBreak;
        const WzDbObjectPtr pLine = openLine(id, WzDb::kForRead);
        const auto* pLineText = dynamic_cast<const WzDbText*>(pLine.get());
        if (!pLineText) continue;
        const WzSmartPtr<WzDbField> pField = fieldOf(pLineText, kTextKey, WzDb::kForRead);
        if (!pField)
        {
            combined += pLineText->textString();
            continue;
        }
        WzString code = storedCode(pField.get());
        const std::uint32_t count = pField->childCount();
        if (!pBase)
        {
            // The first line field met is the base: its children keep their
            // numbers. A copy lives on in the object, the line goes; the
            // copy owns none of the line's children, so they join it as
            // copies too.
            pBase = WzDbField::createObject();
            pBase->copyContentsFrom(pField.get());
            pText->setField(kTextKey, pBase.get());
        }
        else
        {
            code = renumberedMarkers(code, 0, count, taken);
        }
        for (std::uint32_t i = 0; i < count; ++i)
            if (const WzDbObjectPtr pChild = childOrNull(pField.get(), i))
                pBase->setField(WzString(), copyOf(pChild.get()).get());
        taken += count;
        combined += code;
    }
    WzString asideCode = storedCode(pAside.get());
    asideCode.replace(u" \\P", u"\\P");
    if (asideCode == combined)
    {
        // The object's own field would evaluate; the field set aside takes
        // that option, else the one the lines' fields had.
        const std::int32_t option = pOwn ? pOwn->evaluationOption() : 63;
        if (pOwn) pText->removeField(kTextKey);
        if (pFields && pFields->has(kTextKey)) pText->removeField(kTextKey);
        if (pFields) pFields->rename(kAsideKey, kTextKey);
        setOptionBelow(pAside.get(), option);
        if (pMText && pMText->database()) pMText->setField(kTextKey, pAside.get());
        return;
    }
    pText->removeField(kAsideKey);
    if (!pBase) return;
    pBase->setFieldCode(combined, WzDbField::kTextField | WzDbField::kPreserveChildren);
    setOptionBelow(pBase.get(), 63);
    if (pMText && pMText->database()) pMText->setField(kTextKey, pBase.get());
}
} // namespace wzattribute
