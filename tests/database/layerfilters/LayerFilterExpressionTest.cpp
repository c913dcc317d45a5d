// The layer filter expression language: the disjunctive form the grammar
// gives, the texts it refuses (also nesting and products past their bounds),
// and layers matched by their properties' text forms.

#include "database/CommonDataFixture.h"

#include <string>
#include <vector>

#include "database/layerfilters/WzLyBoolExpr.h"
#include "database/symboltables/WzDbLayerTableRecord.h"

namespace layer_filter_expression_test
{
// The terms as "VAR PATTERN, ..." per conjunction.
std::vector<std::string> termsOf(const WzLyBoolExpr& expr)
{
    std::vector<std::string> out;
    for (const auto& t : expr.andTerms())
    {
        std::string s;
        for (const auto& r : t->relations())
        {
            if (!s.empty()) s += ", ";
            // Name and pattern are always joined by a space, so a relation with both empty gives "
            // ", as the case "\"x\"" below expects.
            s += std::string(r->variableName().ansiChars()) + " " + r->patternText().ansiChars();
        }
        out.push_back(s);
    }
    return out;
}

// Fills the term list of expr directly and returns the parser's status, so callers can check the
// status and the terms left behind separately.
WzResult parse(const std::u16string& text, WzLyBoolExpr& expr)
{
    return parseFilterExpression(WzString(text.c_str()), expr.andTerms());
}

TEST(LayerFilterExpressionTest, GrammarGivesTheDisjunctiveFormAndRefusesWhatItDoesNotKnow)
{
    using Terms = std::vector<std::string>;
    // AND binds tighter than OR: A OR B AND 1 gives the two terms {A} and {B, 1}, while (A OR B)
    // AND 1 is multiplied out to {A, 1} and {B, 1}. The leftmost choice varies slowest, so two
    // pairs give four terms in the order listed. Keywords work in either case, and a parenthesis
    // inside quotes is plain pattern text.
    const struct
    {
        const char16_t* text;
        WzResult status;
        Terms terms;
    } cases[] = {
        {u"NAME==\"A*\" OR NAME==\"B*\" AND COLOR==\"1\"", eOk, {"NAME A*", "NAME B*, COLOR 1"}},
        {u"(NAME==\"A*\" OR NAME==\"B*\") AND COLOR==\"1\"", eOk, {"NAME A*, COLOR 1", "NAME B*, COLOR 1"}},
        {u"  NAME == \"A*\"  and NAME==\"*B\" ", eOk, {"NAME A*, NAME *B"}},
        {u"(NAME==\"A\" OR NAME==\"B\") AND COLOR==\"1\" AND (OFF==\"True\" OR LOCKED==\"True\")",
         eOk,
         {"NAME A, COLOR 1, OFF True", "NAME A, COLOR 1, LOCKED True", "NAME B, COLOR 1, OFF True",
          "NAME B, COLOR 1, LOCKED True"}},
        {u"(NAME==\"(\" or NAME==\")\")", eOk, {"NAME (", "NAME )"}},
        {u"\"x\"", eOk, {" "}}, // no "==": no name, no pattern
        {u"NAME==\"A*\" XOR NAME==\"B*\"", eInvalidInput, {}},
        {u"   ", eInvalidInput, {}},
        {u"NAME==\"A*\" AND", eInvalidInput, {}},
        {u"NAME==\"A*", eInvalidInput, {}},
        {u"(NAME==\"A*\"", eInvalidInput, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(WzString(c.text).ansiChars());
        // A new expression for each case, so that terms of an earlier one cannot hide a wrong
        // result.
        WzLyBoolExpr expr;
        EXPECT_EQ(parse(c.text, expr), c.status);
        // Refused texts list no terms, so this also checks that a failed parse leaves none.
        EXPECT_EQ(termsOf(expr), c.terms);
    }

    // 64 levels of parentheses parse, 200 are refused; forty ANDed OR-pairs
    // would distribute into 2^40 conjunctions and are refused before.
    auto nested = [](int depth) {
        std::u16string s(std::size_t(depth), u'(');
        s += u"NAME==\"A\"";
        s += std::u16string(std::size_t(depth), u')');
        return s;
    };
    WzLyBoolExpr deep, tooDeep, product;
    EXPECT_EQ(parse(nested(64), deep), eOk);
    EXPECT_EQ(termsOf(deep), Terms{"NAME A"});
    EXPECT_EQ(parse(nested(200), tooDeep), eInvalidInput);
    std::u16string pairs;
    // The first pair gets no AND in front, since a leading operator would be refused for its
    // syntax and not for its size.
    for (int i = 0; i < 40; ++i) pairs += std::u16string(i ? u" AND " : u"") + u"(NAME==\"A\" OR NAME==\"B\")";
    EXPECT_EQ(parse(pairs, product), eInvalidInput);
    // Refused as a whole: no part of the product may remain.
    EXPECT_TRUE(product.andTerms().empty());
}

// Adds nothing of its own; it gives the evaluation test a database with layers, which the grammar
// test above does without.
class LayerFilterEvaluationTest : public common_data_test::CommonDataTest
{
};

TEST_F(LayerFilterEvaluationTest, LayersPassByTheTextFormsOfTheirProperties)
{
    const WzDbObjectId id = addLayer(u"Walls");
    {
        // The inner block lets go of the layer opened for write before it is opened again for read
        // below.
        const WzDbLayerTableRecordPtr p = checkedCast<WzDbLayerTableRecord>(id.openOrThrow(WzDb::kForWrite).get());
        // 100 stands for the text 1.00. The cases accept it with no, one or two decimals, but not
        // with three.
        p->setLineWeight(100);
        p->setIsLocked(true);
        p->setLinetypeObjectId(m_dashed);
        WzCmColor color;
        color.setColorIndex(1);
        p->setColor(color);
    }
    const WzDbLayerTableRecordPtr p = checkedCast<WzDbLayerTableRecord>(id.openOrThrow(WzDb::kForRead).get());
    // Patterns ignore case, so "w*" fits Walls and "TRUE" fits a locked layer. Variable names do
    // not: lower-case "name" is no known variable, and such a relation passes whatever its pattern
    // says. A comma separates alternatives, so "2,3" means colour 2 or 3.
    const struct
    {
        const char16_t* text;
        bool passes;
    } cases[] = {
        {u"NAME==\"w*\"", true},          {u"NAME==\"x*\"", false},
        {u"LINEWEIGHT==\"1\"", true},     {u"LINEWEIGHT==\"1.0\"", true},
        {u"LINEWEIGHT==\"1.00\"", true},  {u"LINEWEIGHT==\"1.000\"", false},
        {u"LOCKED==\"TRUE\"", true},      {u"OFF==\"True\"", false},
        {u"COLOR==\"1\"", true},          {u"COLOR==\"2,3\"", false},
        {u"LINETYPE==\"Dashed\"", true},  {u"TRANSPARENCY==\"0\"", true},
        {u"name==\"nothing\"", true},     {u"NAME==\"x*\" OR COLOR==\"1\"", true},
        {u"NAME==\"W*\" AND OFF==\"True\"", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(WzString(c.text).ansiChars());
        WzLyBoolExpr expr;
        ASSERT_EQ(parse(c.text, expr), eOk);
        EXPECT_EQ(expr.evaluate(p.get(), m_pDb.get()), c.passes);
    }
    // Without terms there is nothing to test, so the layer passes and no database is needed.
    EXPECT_TRUE(WzLyBoolExpr().evaluate(p.get(), nullptr));
}
} // namespace layer_filter_expression_test
