/*
 * Checks what scripts see of the text records: the printed form of extents, the order of a
 * character record's fields, and arrays whose elements are edited in place.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Libraries/Glyphwell/GlyphwellScriptSupport.h"
#include "Libraries/Glyphwell/TextRecords.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"

using namespace Glyx;

TEST(TextRecords, ExtentsPrintTwoDecimalsPerNumber)
{
    Extents e{};
    e.Construct({1.0f, 2.0f}, {3.456f, 4.0f});
    EXPECT_EQ(std::string(ScriptStringToUtf8(e.ToString()).c_str()), "Min (1.00, 2.00)   Max (3.46, 4.00)");
    Mesh_Extents m{};
    // The small negative rounds to zero and prints without a minus sign, while 0.125, exactly
    // halfway, rounds away from zero to 0.13.
    m.Construct({-0.004f, 10.0f}, {0.125f, -2.5f});
    EXPECT_EQ(std::string(ScriptStringToUtf8(m.ToString()).c_str()), "Min (0.00, 10.00)   Max (0.13, -2.50)");
}

// Scripts see the records' fields in declaration order, and the indexes of
// a character record hold values past 16 bits.
TEST(TextRecords, FieldsInDeclarationOrderAndWideIndexes)
{
    ScriptClass* k = ScriptClassSlot<Glyx_CharacterInfo>::klass;
    ASSERT_NE(k, nullptr);
    std::vector<std::string> names;
    for (const ScriptField* f : k->fields)
        names.push_back(f->name.c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"character", "lineNumber", "charNumber", "index", "vertexIndex", "bottomLeft",
                         "topRight", "topLine", "baseLine", "bottomLine", "aspectRatio", "scale", "color", "style", "isVisible"}));
    auto* records = NewArray<Glyx_CharacterInfo>(2);
    // With four vertices per character, character 9000 starts at vertex 36000, past 32767, the
    // largest signed 16-bit value.
    records->Data()[1].vertexIndex = 4 * 9000;
    EXPECT_EQ(records->Data()[1].vertexIndex, 36000);
    auto* info = NewObject<TextInfo>();
    info->characterInfo = records;
    EXPECT_EQ(ScriptArrayLength(info->characterInfo), 2u);
}
