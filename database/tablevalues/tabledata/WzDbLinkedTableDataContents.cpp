// The typed side of cell contents: data types and formats, values and their
// display text, formulas, field and block contents with their attribute
// texts, clearing the grid, and the fields' conversion before a save.

#include "database/tablevalues/tabledata/WzDbLinkedTableData.h"

#include <string>
#include <vector>

#include "database/fields/WzDbField.h"
#include "database/fields/WzDbFieldCopy.h"
#include "database/fields/WzFdFieldEngine.h"
#include "database/mtext/WzDbMText.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbFieldList.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "database/text/WzDbAttribute.h"
#include "runtime/errors/WzError.h"

namespace
{
namespace ltd_contents1
{
// Eight characters, the trailing space included. isFormulaCode compares exactly this much, and the
// literal in setFormula begins with the same text, so the two must change together.
constexpr char16_t kFormulaPrefix[] = u"\\AcExpr ";
// Given to both fields that setFormula makes, the holder and the expression.
constexpr std::int32_t kFormulaEvaluationOption = 63;
constexpr std::int32_t kEvaluateAllContexts = 255;

// Takes a const object and yields a writable implementation. That is how the const method value
// can set m_evaluationState and fill the list of fields under evaluation.
WzDbLinkedTableDataImpl* implOf(const WzDbObject* p) { return WzDbLinkedTableDataImpl::of(p); }

// A negative row or column is answered here, before cellAt sees it. The -1 that names a whole row
// or column for custom data is therefore no cell for the methods below.
WzLinkedTableCell* cellOrNull(WzDbLinkedTableDataImpl* pImpl, std::int32_t row, std::int32_t column)
{
    return row < 0 || column < 0 ? nullptr : pImpl->cellAt(row, column);
}

// The reference points into the grid. Code that calls something able to change the grid has to
// look the cell up again, as setText and setFormula do.
WzLinkedTableCell& cellOrThrow(WzDbLinkedTableDataImpl* pImpl, std::int32_t row, std::int32_t column)
{
    WzLinkedTableCell* pCell = cellOrNull(pImpl, row, column);
    if (!pCell) throw WzError(eInvalidInput);
    return *pCell;
}

// Either bit alone blocks the contents. Setters test this before they change the cell, so a
// refused call leaves it as it was.
bool contentEditable(const WzLinkedTableCell& cell)
{
    return (cell.m_state & (WzLinkedTableCell::kContentLocked | WzLinkedTableCell::kContentReadOnly)) == 0;
}

// Independent of contentEditable: a cell with locked contents still takes a new format string, and
// one with a locked format still takes a new text.
bool formatEditable(const WzLinkedTableCell& cell)
{
    return (cell.m_state & (WzLinkedTableCell::kFormatLocked | WzLinkedTableCell::kFormatReadOnly)) == 0;
}

// Accepts a null cell, so readers can pass the result of cellOrNull straight on and test once. The
// sign is tested before the cast because -1 as an unsigned number would be 4294967295.
const WzCellContent* contentOrNull(const WzLinkedTableCell* pCell, std::int32_t index)
{
    if (!pCell || index < 0 || std::uint32_t(index) >= pCell->m_contents.length()) return nullptr;
    return &pCell->m_contents[std::uint32_t(index)];
}

// The content an index names; 5 past the contents.
WzCellContent& contentOrThrow(WzLinkedTableCell& cell, std::int32_t index)
{
    if (index < 0 || std::uint32_t(index) >= cell.m_contents.length()) throw WzError(eInvalidInput);
    return cell.m_contents[std::uint32_t(index)];
}

// Setters that meet an empty cell give it content 0 first.
void ensureContent(WzLinkedTableCell& cell)
{
    // Adds one content at most, so this makes index 0 valid and no other: setDataType with index 1
    // on an empty cell still ends in 5 at contentOrThrow.
    if (cell.m_contents.isEmpty()) cell.m_contents.append(WzCellContent());
}

// Two ways to fail: openOrThrow raises its own error for an id it cannot open, and an object of
// another class gives eNotThatKindOfClass. Callers rule out a null id first where it means "no
// field".
WzDbFieldPtr openFieldOrThrow(const WzDbObjectId& id, WzDb::OpenMode mode)
{
    const WzDbObjectPtr p = id.openOrThrow(mode);
    WzDbFieldPtr pField(dynamic_cast<WzDbField*>(p.get()));
    if (!pField) throw WzError(eNotThatKindOfClass);
    return pField;
}

// "\AcExpr (A1+B2)" passes; a code shorter than the prefix cannot match. The caller chooses the
// form of the code, and here that is kEditingText throughout.
bool isFormulaCode(const WzString& code)
{
    return code.left(int(std::char_traits<char16_t>::length(kFormulaPrefix))) == WzString(kFormulaPrefix);
}

// The database a content's text is formatted for: the table style's.
WzDbDatabase* textDatabase(const WzDbLinkedTableDataImpl* pImpl)
{
    // Null without a table style, and callers hand that null on to formattedText. This is separate
    // from the table's own database(), which value uses for plain text and evaluation.
    return pImpl->m_tableStyleId.isNull() ? nullptr : pImpl->m_tableStyleId.database();
}

// Keeps a field in the list of fields under evaluation for as long as it is
// evaluated, whatever way the evaluation ends.
class EvaluationGuard
{
public:
    // The list belongs to the table's implementation, not to one call, so an evaluation that comes
    // back through another cell of the table sees the id added here.
    EvaluationGuard(WzDbObjectIdArray& list, const WzDbObjectId& id) : m_list(list), m_id(id) { m_list.append(id); }
    ~EvaluationGuard()
    {
        // Searches from the end and removes one entry, the most recent with this id, because
        // nested evaluations add theirs later. The test i-- > 0 lets the unsigned index reach 0
        // without wrapping.
        for (std::uint32_t i = m_list.length(); i-- > 0;)
            if (m_list[i] == m_id)
            {
                m_list.removeAt(i);
                return;
            }
    }
    // A copy would remove the id a second time when it is destroyed.
    EvaluationGuard(const EvaluationGuard&) = delete;
    EvaluationGuard& operator=(const EvaluationGuard&) = delete;

private:
    WzDbObjectIdArray& m_list;
    WzDbObjectId m_id;
};

// A linear search is enough: value refuses to add to the list once it holds kMaxNestedEvaluations
// entries.
bool listHolds(const WzDbObjectIdArray& list, const WzDbObjectId& id)
{
    for (const WzDbObjectId& x : list)
        if (x == id) return true;
    return false;
}

// The text of a formatted string without its codes, through a text object
// that is never added to a drawing.
WzString plainTextOf(const WzString& contents, WzDbDatabase* pDb)
{
    const WzSmartPtr<WzDbMText> pText = WzDbMText::createObject();
    // Defaults go in before the contents. Without a database the text object keeps the settings it
    // was created with.
    if (pDb) pText->applyDatabaseDefaults(pDb);
    pText->setContents(contents);
    return pText->text();
}

// Changes each comma, whatever its role: "1,5" becomes "1.5" and "a,b,c" becomes "a.b.c". It works
// on a copy, so the argument stays as it is.
WzString replaceCommas(const WzString& s)
{
    std::u16string out(s.chars(), std::size_t(s.getLength()));
    for (char16_t& ch : out)
        if (ch == u',') ch = u'.';
    return WzString(out.c_str(), int(out.size()));
}

// The non-constant attribute definitions of a block, in entity order.
template <class F>
void forEachAttributeDefinition(const WzDbObjectId& blockId, F&& f)
{
    // A null id visits nothing, and so does an object that is no block record, but an id that
    // cannot be opened throws. Constant definitions are passed to f as well; setBlockTableRecordId
    // filters them out itself.
    if (blockId.isNull()) return;
    const WzDbObjectPtr pObject = blockId.openOrThrow(WzDb::kForRead);
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    if (!pBlock || !pBlock->hasAttributeDefinitions()) return;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); it && !it->done(); it->step())
    {
        const WzDbObjectPtr pEntity = it->entity(WzDb::kForRead);
        // f answers true to go on and false to stop the walk. Entities of other classes are passed
        // over.
        if (const auto* pDefinition = dynamic_cast<const WzDbAttributeDefinition*>(pEntity.get()))
            if (!f(*pDefinition)) return;
    }
}
} // namespace ltd_contents1
} // namespace

// --- data types and formats ---------------------------------------------------------------

std::int32_t WzDbLinkedTableData::contentType(std::int32_t row, std::int32_t column) const
{
    using namespace ltd_contents1;
    requireReadOpen();
    const WzLinkedTableCell* pCell = cellOrNull(implOf(this), row, column);
    if (!pCell) return 0;
    // Answers for an empty cell without adding a content, since this is a read.
    return pCell->m_contents.isEmpty() ? WzCellContent::kValue : pCell->m_contents[0].m_contentType;
}

void WzDbLinkedTableData::dataType(std::int32_t row, std::int32_t column, std::int32_t index, std::int32_t& dataType,
                                   std::int32_t& unitType) const
{
    using namespace ltd_contents1;
    requireReadOpen();
    // A missing cell throws, while a missing content in an existing cell falls through to the
    // defaults below.
    const WzCellContent* pContent = contentOrNull(&cellOrThrow(implOf(this), row, column), index);
    dataType = pContent ? std::int32_t(pContent->format().m_dataType) : 512;
    unitType = pContent ? std::int32_t(pContent->format().m_unitType) : 0;
}

void WzDbLinkedTableData::dataType(std::int32_t row, std::int32_t column, std::int32_t& dataType,
                                   std::int32_t& unitType) const
{
    // The qualifier this-> is needed: the parameter dataType hides the method of the same name,
    // and a plain call would not compile.
    this->dataType(row, column, 0, dataType, unitType);
}

void WzDbLinkedTableData::setDataType(std::int32_t row, std::int32_t column, std::int32_t index,
                                      std::int32_t dataType, std::int32_t unitType)
{
    using namespace ltd_contents1;
    requireWriteOpen(true, true);
    WzLinkedTableCell& cell = cellOrThrow(implOf(this), row, column);
    // The content lock decides here, not the format lock, although the values are stored in the
    // content's format.
    if (!contentEditable(cell)) throw WzError(eIsWriteProtected);
    ensureContent(cell);
    // Changes go through formatForWrite because format objects can be shared between holders;
    // format() is for reading.
    WzTableFormat& format = contentOrThrow(cell, index).formatForWrite();
    format.m_hasData = 1;
    format.m_dataType = std::uint32_t(dataType);
    format.m_unitType = std::uint32_t(unitType);
    // Bit 0x1 is set when either number differs from 0 and cleared when both are 0; the other bits
    // stay. Flags of 0x9 with types 0 and 0 become 0x8, and with 512 and 0 they remain 0x9.
    if (dataType != 0 || unitType != 0)
        format.m_overrideFlags |= 0x1u;
    else
        format.m_overrideFlags &= ~0x1u;
}

void WzDbLinkedTableData::setDataType(std::int32_t row, std::int32_t column, std::int32_t dataType,
                                      std::int32_t unitType)
{
    setDataType(row, column, 0, dataType, unitType);
}

WzString WzDbLinkedTableData::dataFormat(std::int32_t row, std::int32_t column, std::int32_t index) const
{
    using namespace ltd_contents1;
    requireReadOpen();
    // A missing cell passes through as null and ends in an empty string, unlike dataType, which
    // throws for it.
    const WzCellContent* pContent = contentOrNull(cellOrNull(implOf(this), row, column), index);
    return pContent ? pContent->format().m_formatString : WzString();
}

WzString WzDbLinkedTableData::dataFormat(std::int32_t row, std::int32_t column) const
{
    // Goes through the virtual indexed method, so a derived class that overrides that one changes
    // this answer too.
    return dataFormat(row, column, 0);
}

void WzDbLinkedTableData::setDataFormat(std::int32_t row, std::int32_t column, std::int32_t index,
                                        const WzString& format)
{
    using namespace ltd_contents1;
    requireWriteOpen(true, true);
    WzLinkedTableCell& cell = cellOrThrow(implOf(this), row, column);
    // Tested before ensureContent, so a refused call does not leave a new content behind in an
    // empty cell.
    if (!formatEditable(cell)) throw WzError(eIsWriteProtected);
    ensureContent(cell);
    // Replaces the string alone; data type, unit type and override flags keep their values.
    contentOrThrow(cell, index).formatForWrite().m_formatString = format;
}

void WzDbLinkedTableData::setDataFormat(std::int32_t row, std::int32_t column, const WzString& format)
{
    setDataFormat(row, column, 0, format);
}

// --- values and text ----------------------------------------------------------------------

WzValue WzDbLinkedTableData::value(std::int32_t row, std::int32_t column) const
{
    using namespace ltd_contents1;
    requireReadOpen();
    const WzCellContent* pContent = contentOrNull(cellOrNull(implOf(this), row, column), 0);
    if (!pContent) return WzValue();
    // A field content with a null id has nothing to open and is answered from its stored value.
    if (pContent->m_contentType == WzCellContent::kField && !pContent->m_objectId.isNull())
    {
        const WzDbFieldPtr pField = openFieldOrThrow(pContent->m_objectId, WzDb::kForRead);
        WzFieldValue cached;
        // The field's cached value wins over the value stored in the cell; the stored one is the
        // fallback when the field has none to give.
        if (pField->getValue(cached) == eOk) return cached;
    }
    return pContent->m_value;
}

// Starts from the stored value and replaces it step by step: by the first child's value after an
// evaluation, else by the field's cached value, and last by its plain text if asked for. Although
// const, it changes the cell's evaluation state and the shared list of fields.
WzValue WzDbLinkedTableData::value(std::int32_t row, std::int32_t column, std::int32_t index,
                                   std::uint32_t options) const
{
    using namespace ltd_contents1;
    requireReadOpen();
    WzDbLinkedTableDataImpl* pImpl = implOf(this);
    WzLinkedTableCell* pCell = cellOrNull(pImpl, row, column);
    const WzCellContent* pContent = contentOrNull(pCell, index);
    if (!pContent) return WzValue();
    WzValue result = pContent->m_value;
    if (pContent->m_contentType == WzCellContent::kField && !pContent->m_objectId.isNull())
    {
        // Copied, not referenced: the evaluation below can move the grid, after which pContent
        // must not be used.
        const WzDbObjectId fieldId = pContent->m_objectId;
        bool childTaken = false;
        if (options & kEvaluateFields)
        {
            // A cell met in a cycle before fails once more and is reset.
            if (pCell->m_evaluationState == 3)
            {
                pCell->m_evaluationState = 0;
                throw WzError(eInvalidInput);
            }
            // With A1 reading B1 and B1 reading A1, the evaluation of A1 lists its field, B1 lists
            // its own, and the second visit to A1 finds its field listed and stops here. A chain
            // without a cycle stops when 64 fields are already listed.
            if (listHolds(pImpl->m_fieldsUnderEvaluation, fieldId) ||
                pImpl->m_fieldsUnderEvaluation.length() >= kMaxNestedEvaluations)
            {
                // The mark outlasts this throw. Should evaluateFields turn the error into eOk on
                // its way out, the outer call for the same cell still finds 3 after its evaluation
                // and fails as well.
                pCell->m_evaluationState = 3;
                throw WzError(eInvalidInput);
            }
            {
                // The inner braces end the guard right after the evaluation, or when it throws, so
                // the field is off the list before its values are read.
                const EvaluationGuard guard(pImpl->m_fieldsUnderEvaluation, fieldId);
                // Carries this one field to evaluateFields, so the request names it alone.
                WzDbObjectIdArray one;
                one.append(fieldId);
                const WzResult evaluated = evaluateFields(database(), kEvaluateAllContexts, nullptr, &one, WzString(),
                                                          0, nullptr, nullptr);
                if (evaluated != eOk) throw WzError(evaluated);
            }
            // The evaluation may have come back here through another cell:
            // the cell's grid may have moved, so it is looked up again.
            pCell = cellOrNull(pImpl, row, column);
            // The cell may be gone after the evaluation, hence the null tests. The field is still
            // read then, through the copied id.
            if (pCell && pCell->m_evaluationState == 3) throw WzError(eInvalidInput);
            if (pCell) pCell->m_evaluationState = 0;
            // Opened after the evaluation, so that the children and the values read are the new
            // ones.
            const WzDbFieldPtr pField = openFieldOrThrow(fieldId, WzDb::kForRead);
            if (pField->childCount() > 0)
                if (const WzDbObjectPtr pChildObject = pField->getChild(0, WzDb::kForRead))
                    if (const auto* pChild = dynamic_cast<const WzDbField*>(pChildObject.get()))
                    {
                        WzFieldValue childValue;
                        pChild->getValue(childValue);
                        const std::int32_t type = childValue.dataType();
                        // A number from the first child is taken as it is, so a formula such as
                        // "=1+2" yields a numeric value and not the holder's text. Another known
                        // type counts only when the child is a formula. Any other child, such as a
                        // plain text field, leaves the answer to the holder's cached value.
                        if ((type == WzValue::kDataLong || type == WzValue::kDataDouble ||
                             isFormulaCode(pChild->getFieldCode(WzDbField::kEditingText))) &&
                            type != WzValue::kDataUnknown)
                        {
                            result = childValue;
                            childTaken = true;
                        }
                    }
        }
        // Reached without an evaluation, or when no child value was taken. If the field gives no
        // cached value, result keeps the content's stored one.
        if (!childTaken)
        {
            const WzDbFieldPtr pField = openFieldOrThrow(fieldId, WzDb::kForRead);
            WzFieldValue cached;
            if (pField->getValue(cached) == eOk) result = cached;
        }
    }
    // Numbers and other types pass unchanged. The step covers string values of any content, not
    // just those of fields.
    if ((options & kPlainText) && result.dataType() == WzValue::kDataString)
    {
        WzString s = result.stringValue();
        // A text object is made only for a string with a backslash or an opening brace; any other
        // string has no codes to remove.
        if (s.find(u"\\") >= 0 || s.find(u"{") >= 0) s = plainTextOf(s, database());
        // Commas change only when both options are given: "1,5" is answered as "1.5" with
        // evaluation and as "1,5" without.
        if (options & kEvaluateFields) s = replaceCommas(s);
        result.setString(s);
    }
    return result;
}

void WzDbLinkedTableData::setValue(std::int32_t row, std::int32_t column, const WzValue& value)
{
    setValue(row, column, 0, value);
}

WzString WzDbLinkedTableData::text(std::int32_t row, std::int32_t column, std::int32_t index) const
{
    using namespace ltd_contents1;
    requireReadOpen();
    const WzDbLinkedTableDataImpl* pImpl = implOf(this);
    const WzCellContent* pContent = contentOrNull(cellOrNull(implOf(this), row, column), index);
    // A block content has no text of its own. For a field content the text comes from the value
    // stored in the cell; the field is not opened.
    if (!pContent || (pContent->m_contentType != WzCellContent::kValue && pContent->m_contentType != WzCellContent::kField))
        return WzString();
    // Formatted on a copy, so this read leaves the stored value untouched.
    WzValue shown = pContent->m_value;
    return shown.formattedText(textDatabase(pImpl));
}

WzString WzDbLinkedTableData::text(std::int32_t row, std::int32_t column) const { return text(row, column, 0); }

void WzDbLinkedTableData::setText(std::int32_t row, std::int32_t column, std::int32_t index, const WzString& text)
{
    using namespace ltd_contents1;
    requireWriteOpen(true, true);
    WzDbLinkedTableDataImpl* pImpl = implOf(this);
    WzLinkedTableCell& cell = cellOrThrow(pImpl, row, column);
    if (!contentEditable(cell)) throw WzError(eIsWriteProtected);
    ensureContent(cell);
    // A negative index also lands here and appends. For an empty cell and index 3, ensureContent
    // has added content 0, this adds content 1, and index becomes 1.
    if (index < 0 || std::uint32_t(index) >= cell.m_contents.length())
    {
        cell.m_contents.append(WzCellContent());
        index = std::int32_t(cell.m_contents.length() - 1);
    }
    cell.m_contents[std::uint32_t(index)].m_value.setString(text);
    // Needs the corrected index from above, since setDataType throws for one outside the contents.
    setDataType(row, column, index, WzValue::kDataString, 0);
    // The grid is looked up again: the call above may be another class's.
    WzCellContent& content = cellOrThrow(pImpl, row, column).m_contents[std::uint32_t(index)];
    content.m_value.formattedText(textDatabase(pImpl));
    content.m_contentType = WzCellContent::kValue;
    // Drops the link to a former field or block; the object itself is not erased here.
    content.m_objectId = WzDbObjectId();
}

void WzDbLinkedTableData::setText(std::int32_t row, std::int32_t column, const WzString& text)
{
    setText(row, column, 0, text);
}

// --- formulas ----------------------------------------------------------------------------

bool WzDbLinkedTableData::hasFormula(std::int32_t row, std::int32_t column, std::int32_t index) const
{
    using namespace ltd_contents1;
    requireReadOpen();
    const WzCellContent* pContent = contentOrNull(cellOrNull(implOf(this), row, column), index);
    // The null test comes before opening, so a field content without a field answers false and
    // does not throw.
    if (!pContent || pContent->m_contentType != WzCellContent::kField || pContent->m_objectId.isNull()) return false;
    return isFormulaCode(openFieldOrThrow(pContent->m_objectId, WzDb::kForRead)->getFieldCode(WzDbField::kEditingText));
}

WzString WzDbLinkedTableData::formula(std::int32_t row, std::int32_t column, std::int32_t index) const
{
    using namespace ltd_contents1;
    requireReadOpen();
    WzLinkedTableCell* pCell = cellOrNull(implOf(this), row, column);
    const WzCellContent* pContent = contentOrNull(pCell, index);
    // Stricter than hasFormula, which answers false for a missing cell or content.
    if (!pContent) throw WzError(eInvalidInput);
    if (pContent->m_contentType != WzCellContent::kField || pContent->m_objectId.isNull()) return WzString();
    const WzDbFieldPtr pField = openFieldOrThrow(pContent->m_objectId, WzDb::kForRead);
    // Two forms of the code are in use: kEditingText to recognise the formula, kStripOptions for
    // the answer.
    if (!isFormulaCode(pField->getFieldCode(WzDbField::kEditingText))) return WzString();
    return pField->getFieldCode(WzDbField::kStripOptions);
}

void WzDbLinkedTableData::setFormula(std::int32_t row, std::int32_t column, std::int32_t index, const WzString& formula)
{
    using namespace ltd_contents1;
    requireWriteOpen(true, true);
    WzDbLinkedTableDataImpl* pImpl = implOf(this);
    WzLinkedTableCell* pCell = cellOrNull(pImpl, row, column);
    // Unlike setText, this adds no content: the index has to name an existing one, so an empty
    // cell is refused.
    if (!contentOrNull(pCell, index)) throw WzError(eInvalidInput);
    if (!contentEditable(*pCell)) throw WzError(eIsWriteProtected);
    // The empty test comes first so that charAt(0) has a character to read. An empty formula thus
    // sets an empty text.
    if (formula.isEmpty() || formula.charAt(0) != u'=')
    {
        setText(row, column, index, formula);
        return;
    }
    const WzDbFieldPtr pHolder = WzDbField::createObject();
    // The placeholder names child 0, which is the expression attached below and the child that
    // value reads after an evaluation.
    pHolder->setFieldCode(WzString(u"%<\\_FldIdx 0>%"), WzDbField::kTextField);
    pHolder->setEvaluationOption(kFormulaEvaluationOption);
    // The holder must be in the database before its id is stored in the content below. If posting
    // fails, the content has not been changed yet.
    const WzResult posted = pHolder->postInDatabase(database());
    if (posted != eOk) throw WzError(posted);
    const WzDbFieldPtr pExpression = WzDbField::createObject();
    // mid(1) drops the equals sign, so "=A1+B2" becomes "\AcExpr (A1+B2)".
    pExpression->setFieldCode(WzString(u"\\AcExpr (") + formula.mid(1) + WzString(u")"));
    pExpression->setEvaluationOption(kFormulaEvaluationOption);
    pHolder->setField(WzString(), pExpression.get());
    // Looked up again after the fields were created, and written last. Nothing is evaluated here;
    // value with kEvaluateFields does that.
    WzCellContent& content = cellOrThrow(pImpl, row, column).m_contents[std::uint32_t(index)];
    content.m_contentType = WzCellContent::kField;
    content.m_objectId = pHolder->objectId();
}

// --- field and block contents -------------------------------------------------------------

WzDbObjectId WzDbLinkedTableData::fieldId(std::int32_t row, std::int32_t column, std::int32_t index) const
{
    using namespace ltd_contents1;
    requireReadOpen();
    const WzCellContent* pContent = contentOrNull(cellOrNull(implOf(this), row, column), index);
    // Excludes block contents because m_objectId serves both kinds: the type decides whether it
    // names a field or a block.
    return pContent && pContent->m_contentType != WzCellContent::kBlock ? pContent->m_objectId : WzDbObjectId();
}

WzDbObjectId WzDbLinkedTableData::fieldId(std::int32_t row, std::int32_t column) const { return fieldId(row, column, 0); }

void WzDbLinkedTableData::setFieldId(std::int32_t row, std::int32_t column, std::int32_t index, const WzDbObjectId& id)
{
    using namespace ltd_contents1;
    requireWriteOpen(true, true);
    WzLinkedTableCell* pCell = cellOrNull(implOf(this), row, column);
    if (!contentOrNull(pCell, index)) throw WzError(eInvalidInput);
    if (!contentEditable(*pCell)) throw WzError(eIsWriteProtected);
    WzCellContent& content = pCell->m_contents[std::uint32_t(index)];
    // Type and id change together, as the id is read according to the type. The id is stored
    // without being opened; openFieldOrThrow raises an error later if it names another class.
    content.m_contentType = WzCellContent::kField;
    content.m_objectId = id;
}

void WzDbLinkedTableData::setFieldId(std::int32_t row, std::int32_t column, const WzDbObjectId& id)
{
    setFieldId(row, column, 0, id);
}

WzDbObjectPtr WzDbLinkedTableData::field(std::int32_t row, std::int32_t column, std::int32_t index,
                                         WzDb::OpenMode mode) const
{
    using namespace ltd_contents1;
    requireReadOpen();
    const WzCellContent* pContent = contentOrNull(cellOrNull(implOf(this), row, column), index);
    if (!pContent || pContent->m_contentType == WzCellContent::kBlock || pContent->m_objectId.isNull())
        return WzDbObjectPtr();
    // The mode applies to the field, which is an object of its own, so a caller can open it for
    // writing while the table is only open for reading.
    return WzDbObjectPtr(openFieldOrThrow(pContent->m_objectId, mode).get());
}

WzDbObjectId WzDbLinkedTableData::blockTableRecordId(std::int32_t row, std::int32_t column, std::int32_t index) const
{
    using namespace ltd_contents1;
    requireReadOpen();
    const WzCellContent* pContent = contentOrNull(cellOrNull(implOf(this), row, column), index);
    return pContent && pContent->m_contentType == WzCellContent::kBlock ? pContent->m_objectId : WzDbObjectId();
}

WzDbObjectId WzDbLinkedTableData::blockTableRecordId(std::int32_t row, std::int32_t column) const
{
    return blockTableRecordId(row, column, 0);
}

void WzDbLinkedTableData::setBlockTableRecordId(std::int32_t row, std::int32_t column, std::int32_t index,
                                                const WzDbObjectId& id)
{
    using namespace ltd_contents1;
    requireWriteOpen(true, true);
    WzLinkedTableCell* pCell = cellOrNull(implOf(this), row, column);
    if (!contentOrNull(pCell, index)) throw WzError(eInvalidInput);
    if (!contentEditable(*pCell)) throw WzError(eIsWriteProtected);
    WzCellContent& content = pCell->m_contents[std::uint32_t(index)];
    content.m_contentType = WzCellContent::kBlock;
    content.m_objectId = id;
    // Replaces all flags, so bit 0x1 from an earlier setDataType is dropped.
    content.formatForWrite().m_overrideFlags = 0x8;
    // Counts the definitions that are not constant: with A, a constant B and then C, A gets 1 and
    // C gets 2.
    std::int32_t ordinal = 0;
    // Filled apart and assigned after the walk, so an error while the block is read leaves the
    // content's attribute values as they were.
    WzArray<WzCellAttributeValue> collected = content.m_attributeValues;
    forEachAttributeDefinition(id, [&](const WzDbAttributeDefinition& definition) {
        // Answering true skips this definition and keeps the walk going; false would end it.
        if (definition.isConstant()) return true;
        WzCellAttributeValue entry;
        entry.m_attributeDefinitionId = definition.objectId();
        entry.m_ordinal = ++ordinal;
        collected.append(entry);
        return true;
    });
    content.m_attributeValues = collected;
}

void WzDbLinkedTableData::setBlockTableRecordId(std::int32_t row, std::int32_t column, const WzDbObjectId& id)
{
    setBlockTableRecordId(row, column, 0, id);
}

namespace
{
namespace ltd_contents2
{
// Stops at the first definition with this id, constant or not. The text stays empty when the block
// is null or does not hold the definition.
WzString defaultAttributeText(const WzDbObjectId& blockId, const WzDbObjectId& definitionId)
{
    using namespace ltd_contents1;
    WzString text;
    forEachAttributeDefinition(blockId, [&](const WzDbAttributeDefinition& definition) {
        if (definition.objectId() != definitionId) return true;
        text = definition.textString();
        return false;
    });
    return text;
}
} // namespace ltd_contents2
} // namespace

WzString WzDbLinkedTableData::blockAttributeValue(std::int32_t row, std::int32_t column, std::int32_t index,
                                                  const WzDbObjectId& attributeDefinitionId) const
{
    using namespace ltd_contents1;
    requireReadOpen();
    const WzCellContent* pContent = contentOrNull(cellOrNull(implOf(this), row, column), index);
    if (!pContent || pContent->m_contentType != WzCellContent::kBlock) return WzString();
    // A stored entry wins, even with an empty text; the definition is asked only when the
    // attribute has no entry.
    for (const WzCellAttributeValue& entry : pContent->m_attributeValues)
        if (entry.m_attributeDefinitionId == attributeDefinitionId) return entry.m_text;
    return ltd_contents2::defaultAttributeText(pContent->m_objectId, attributeDefinitionId);
}

WzString WzDbLinkedTableData::blockAttributeValue(std::int32_t row, std::int32_t column,
                                                  const WzDbObjectId& attributeDefinitionId) const
{
    using namespace ltd_contents1;
    requireReadOpen();
    const WzCellContent* pContent = contentOrNull(cellOrNull(implOf(this), row, column), 0);
    if (!pContent) return WzString();
    // Stored texts count for a block content alone. For other types the id goes straight to the
    // lookup below, which finds nothing if it is null or names a field.
    if (pContent->m_contentType == WzCellContent::kBlock)
        for (const WzCellAttributeValue& entry : pContent->m_attributeValues)
            if (entry.m_attributeDefinitionId == attributeDefinitionId) return entry.m_text;
    // Content 0's object names the block whatever its type.
    return ltd_contents2::defaultAttributeText(pContent->m_objectId, attributeDefinitionId);
}

void WzDbLinkedTableData::setBlockAttributeValue(std::int32_t row, std::int32_t column, std::int32_t index,
                                                 const WzDbObjectId& attributeDefinitionId, const WzString& text)
{
    using namespace ltd_contents1;
    if (attributeDefinitionId.isNull()) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    WzLinkedTableCell& cell = cellOrThrow(implOf(this), row, column);
    if (!contentEditable(cell)) throw WzError(eIsWriteProtected);
    // An index outside the contents gives eNotApplicable here, the same as a content of another
    // type, and not the eInvalidInput of the other setters.
    if (index < 0 || std::uint32_t(index) >= cell.m_contents.length()) throw WzError(eNotApplicable);
    WzCellContent& content = cell.m_contents[std::uint32_t(index)];
    if (content.m_contentType != WzCellContent::kBlock) throw WzError(eNotApplicable);
    for (std::uint32_t i = 0; i < content.m_attributeValues.length(); ++i)
        if (content.m_attributeValues[i].m_attributeDefinitionId == attributeDefinitionId)
        {
            // An existing entry keeps its ordinal and its place; only the text changes.
            content.m_attributeValues[i].m_text = text;
            return;
        }
    WzCellAttributeValue entry;
    entry.m_text = text;
    entry.m_attributeDefinitionId = attributeDefinitionId;
    // Continues from the last entry: after ordinals 1 and 2 the new one is 3, and the first entry
    // gets 1. This relies on the last entry having the highest ordinal.
    entry.m_ordinal = content.m_attributeValues.isEmpty() ? 1 : content.m_attributeValues.last().m_ordinal + 1;
    content.m_attributeValues.append(entry);
}

void WzDbLinkedTableData::setBlockAttributeValue(std::int32_t row, std::int32_t column,
                                                 const WzDbObjectId& attributeDefinitionId, const WzString& text)
{
    setBlockAttributeValue(row, column, 0, attributeDefinitionId, text);
}

// --- clearing ------------------------------------------------------------------------------

void WzDbLinkedTableData::clear()
{
    using namespace ltd_contents1;
    requireWriteOpen(true, true);
    WzDbLinkedTableDataImpl* pImpl = implOf(this);
    // The cells are held by the rows and go with them. Merged ranges are dropped as well, since
    // they would name cells that no longer exist.
    pImpl->m_rows.setLogicalLength(0);
    pImpl->m_columns.setLogicalLength(0);
    // Forgets the ids; the field objects themselves are not erased here.
    pImpl->m_fieldIds.setLogicalLength(0);
    pImpl->m_mergedRanges.setLogicalLength(0);
}

// --- save-time conversion ----------------------------------------------------------------

void WzDbLinkedTableDataImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    // The class name in the call matters: a virtual call would reach this class's
    // decomposeEntryForSave, which calls this method again without end.
    WzDbObjectImpl::decomposeEntryForSave(pObject, format, version);
    WzDbDatabase* pDb = pObject->database();
    // Without a database there is no field list to register copies in, so formats and contents
    // both stay unconverted.
    if (!pDb) return;
    // The loop below changes formats and field ids, so the object has to be open for writing.
    if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
    const WzDbObjectPtr pNamedObject = pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite);
    auto* pNamed = dynamic_cast<WzDbDictionary*>(pNamedObject.get());
    if (!pNamed) throw WzError(eNotThatKindOfClass);
    WzDbObjectId listId;
    // Makes sure the database has its field list before any copy is made; a new one is created
    // when the entry is absent.
    if (!pNamed->getAt(WzString(u"ACAD_FIELDLIST"), listId))
    {
        const WzDbFieldListPtr pNew = WzDbFieldList::createObject();
        listId = pNamed->setAt(WzString(u"ACAD_FIELDLIST"), pNew.get());
    }
    const WzDbObjectPtr pListObject = listId.openOrThrow(WzDb::kForWrite);
    auto* pList = dynamic_cast<WzDbFieldList*>(pListObject.get());
    if (!pList) throw WzError(eNotThatKindOfClass);
    // Cells that shared a format share it marked: the last format marked and
    // the one it was marked from.
    WzSharedTableFormat markedFrom, marked;
    bool anyMarked = false;
    for (std::uint32_t r = 0; r < m_rows.length(); ++r)
        for (std::uint32_t c = 0; c < m_rows[r].m_cells.length(); ++c)
        {
            WzLinkedTableCell& cell = m_rows[r].m_cells[c];
            if (cell.format().m_hasData != 1)
            {
                // With three cells sharing format F, the first gets a marked copy and the other
                // two take that same copy, so sharing survives. Only the last pair is remembered:
                // cells with F, G and F in turn end with two marked copies of F.
                if (anyMarked && cell.m_sharedFormat.sharesWith(markedFrom))
                    cell.m_sharedFormat = marked;
                else
                {
                    // Has to be taken before formatForWrite, after which the cell holds the marked
                    // format and the former one could no longer be recognised.
                    markedFrom = cell.m_sharedFormat;
                    cell.formatForWrite().m_hasData = 1;
                    marked = cell.m_sharedFormat;
                    anyMarked = true;
                }
            }
            for (std::uint32_t k = 0; k < cell.m_contents.length(); ++k)
            {
                WzCellContent& content = cell.m_contents[k];
                if (content.m_contentType != WzCellContent::kField || content.m_objectId.isNull()) continue;
                const WzDbObjectPtr pFieldObject = content.m_objectId.openOrThrow(WzDb::kForRead);
                const auto* pField = dynamic_cast<const WzDbField*>(pFieldObject.get());
                if (!pField) throw WzError(eNotThatKindOfClass);
                // open, unlike openOrThrow, is used for the owner: a field with no owner, or one
                // whose owner does not open, is passed over below and does not stop the save.
                const WzDbObjectPtr pOwner = pField->ownerId().isNull() ? WzDbObjectPtr()
                                                                         : pField->ownerId().open(WzDb::kForRead);
                // Only fields owned by a dictionary are copied; the others stay linked as they
                // are.
                if (!dynamic_cast<const WzDbDictionary*>(pOwner.get())) continue;
                const WzDbFieldPtr pCopy = cloneFieldInDatabase(pField);
                // Without a copy the content keeps its present field.
                if (!pCopy) continue;
                // The copy is entered in the field list and then takes the original's place in the
                // content; the original stays with its dictionary.
                pList->addId(pCopy->objectId());
                content.m_objectId = pCopy->objectId();
            }
        }
}

// Both entry points run the same conversion.
void WzDbLinkedTableDataImpl::decomposeEntryForSave(WzDbObject* pObject, int format, int version)
{
    decomposeForSave(pObject, format, version);
}
