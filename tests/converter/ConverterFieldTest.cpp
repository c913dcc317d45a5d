// Converting a drawing with fields never loads the field evaluator module:
// no loader reaches the field engine and the fields keep their stored texts.

#include "converter/CConverter.h"
#include "database/fields/WzDbField.h"
#include "database/fields/WzFdFieldEngine.h"
#include "database/registry/WzDbDatabase.h"
#include "database/tablevalues/fieldevaluator/HvFieldEvaluatorModule.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "tests/converter/ConverterFixture.h"

using namespace convtest;

namespace
{
// Casts every character to a char, so the result is exact only for codes that fit in one, as those
// of "####" do.
std::string narrowText(const WzString& s)
{
    std::string out;
    for (int i = 0; i < s.getLength(); ++i) out += static_cast<char>(s.charAt(i));
    return out;
}

TEST(ConverterFieldTest, ConvertingLoadsNoFieldEvaluator)
{
    const std::string drawing = testdata("drawings/2000/TS1.dwg");
    ScratchFolder scratch;
    IConverterPtr c = createConverter();
    // readOrRecover is called on CConverter itself; the cast holds only while createConverter
    // returns that class.
    CConverter& impl = static_cast<CConverter&>(*c);
    ASSERT_EQ(c->put_InputFile(u16(drawing)), ConvResult::kOk) << u8(prompt(*c));
    ASSERT_EQ(c->put_ImageFormat(3), ConvResult::kOk);
    ASSERT_EQ(c->Convert(u16(scratch.file("fields")), nullptr), ConvResult::kOk) << u8(prompt(*c));

    // Both loader checks run before the drawing is read again below, so they judge what the
    // conversion alone did. Without a linker or an engine the check in question is skipped.
    if (WzRxDynamicLinker* pLinker = rxDynamicLinker())
    {
        EXPECT_FALSE(pLinker->getModule(WzString(HvFieldEvaluatorModule::kModuleName)));
    }
    if (WzFdFieldEngine* pEngine = fieldEngine())
    {
        EXPECT_EQ(pEngine->evaluatorLoaderCount(), 0);
    }
    WzSmartPtr<WzDbDatabase> pDb = impl.readOrRecover(u16(drawing));
    ASSERT_TRUE(pDb);
    for (const std::uint64_t handle : {0x14Full, 0x15Full})
    {
        const WzDbObjectPtr p = pDb->getObjectId(false, WzDbHandle(handle)).openOrThrow(WzDb::kForRead);
        // The handles must name fields: for an object of another class the cast gives null and the
        // test stops before asking for its text.
        const auto* pField = dynamic_cast<const WzDbField*>(p.get());
        ASSERT_NE(pField, nullptr);
        EXPECT_EQ(narrowText(pField->getFieldCode(WzDbField::kEvaluatedText)), "####");
    }
}
} // namespace
