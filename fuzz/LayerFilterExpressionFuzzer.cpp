// Feeds arbitrary bytes to the layer filter expression language: the bytes,
// as UTF-8-like text (each byte one character), are parsed, and a parsed
// expression is evaluated against a small table of layers of different
// names, colours, lineweights and flags. A parse ends with 0 or 5, an
// evaluation with a result or a WzError; anything else is a finding.

#include <cstddef>
#include <cstdint>
#include <string>

#include "database/layerfilters/WzLyBoolExpr.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzResBuf.h"

namespace
{
std::vector<WzDbLayerTableRecordPtr> g_layers;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    WzDbObject::rxInit();
    WzDbDatabase::rxInit();
    WzResBuf::rxInit();
    wzDbRegisterClass(WzDbClass::AcDbSymbolTableRecord);
    wzDbRegisterClass(WzDbClass::AcDbLayerTableRecord);
    const struct
    {
        std::int32_t weight;
        std::uint16_t color;
        bool locked;
    } layers[] = {{100, 1, true}, {25, 7, false}, {-1, 256, false}, {0, 3, true}};
    for (const auto& l : layers)
    {
        WzDbLayerTableRecordPtr p = WzDbLayerTableRecord::createObject();
        p->setLineWeight(l.weight);
        p->setIsLocked(l.locked);
        WzCmColor color;
        color.setColorIndex(l.color);
        p->setColor(color);
        g_layers.push_back(p);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::u16string text;
    for (std::size_t i = 0; i < size; ++i) text.push_back(char16_t(data[i] == 0 ? u' ' : data[i]));
    WzLyBoolExpr expr;
    const WzResult status = parseFilterExpression(WzString(text.c_str()), expr.andTerms());
    if (status != eOk && status != eInvalidInput) __builtin_trap();
    if (status != eOk && !expr.andTerms().empty()) __builtin_trap();
    std::size_t relations = 0;
    for (const auto& t : expr.andTerms()) relations += t->relations().size();
    if (relations > kWzLyMaxFilterRelations) __builtin_trap();
    for (const WzDbLayerTableRecordPtr& p : g_layers)
    {
        try
        {
            expr.evaluate(p.get(), nullptr);
        }
        catch (const WzError&)
        {
            // A linetype that does not open: the evaluation reports it.
        }
    }
    return 0;
}
