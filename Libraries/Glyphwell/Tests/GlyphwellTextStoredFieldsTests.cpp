// A text component stored by the data builder, which writes the anchor,
// alignment, texture mappings and input source as plain 32-bit integers,
// loads into the component whose fields and properties are typed by their
// enumerations: each integer arrives as the same named value, and the
// getter a script finds by name returns it as that enumeration.
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "Libraries/Glyphwell/TextComponent.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Transfer/CacheReaderBase.h"
#include "Runtime/Transfer/SerializedReferenceResolver.h"
#include "Tools/DataBuilder/DataFolderBuilder.h"
#include "Tools/DataBuilder/GlyphwellFontBuilder.h"
#include "Tools/TestMain/LogCapture.h"

namespace GlyphwellStoredFields
{
// The stored script is the builder's live one; nothing else is resolved.
struct ScriptOnlyResolver : SerializedReferenceResolver
{
    int32_t scriptLocal = 0;
    int32_t scriptID = 0;
    int32_t FileIDToInstanceID(int32_t fileID, int32_t pathID) override
    {
        return fileID == 0 && pathID == scriptLocal ? scriptID : 0;
    }
    void InstanceIDToFileID(int32_t, int32_t& fileID, int32_t& pathID) override { fileID = pathID = 0; }
};

// The value the getter of that name returns, called through the runtime.
int32_t GetThroughRuntime(ScriptObject* self, const char* getter, std::string& typeName)
{
    const ScriptMethod* m = ScriptClassFindMethodByTypes(self->klass, getter, nullptr, 0,
        kScriptBindingInstance | kScriptBindingPublic | kScriptBindingNonPublic);
    if (m == nullptr)
        return -1;
    typeName = ScriptTypeGetName(m->returnType).c_str();
    ScriptObject* exception = nullptr;
    ScriptObject* boxed = ScriptRuntimeInvoke(m, self, nullptr, &exception);
    if (exception != nullptr || boxed == nullptr)
        return -1;
    return *static_cast<const int32_t*>(ScriptObjectUnbox(boxed));
}
} // namespace GlyphwellStoredFields

TEST(GlyphwellStoredFields, IntegersStoredBeforeTheEnumerationsLoadAsTheirNamedValues)
{
    using namespace GlyphwellStoredFields;
    LogCapture log;
    DataFolderBuilder builder;
    Object* inForce = GetManagerTable().GetManagerIfExists(kMonoManagerSlot);
    auto* manager = dynamic_cast<MonoManager*>(builder.CreateObject("mainData", MonoManager::kClassID));
    GetManagerTable().SetManager(kMonoManagerSlot, inForce);
    ASSERT_NE(manager, nullptr);
    GlyphwellTextSettings settings;
    settings.text = "stored";
    settings.anchor = 8;    // BottomRight
    settings.alignment = 3; // Justified
    const float position[3] = {0.0f, 0.0f, 0.0f};
    MonoBehaviour* built = AddGlyphwellTextObject(builder, *manager, "mainData", "Stored Text", position, settings);
    ASSERT_NE(built, nullptr) << log.AllText();
    ASSERT_NE(built->GetScript(), nullptr);
    built->GetScript()->Rebuild();

    std::string file;
    int32_t textLocal = 0, scriptLocal = 0;
    ASSERT_TRUE(builder.GetLocation(built->GetInstanceID(), file, textLocal));
    ASSERT_TRUE(builder.GetLocation(built->GetScript()->GetInstanceID(), file, scriptLocal));
    ByteVector bytes;
    ASSERT_TRUE(builder.BuildFile("mainData", bytes));
    SerializedFile serialized;
    ASSERT_TRUE(serialized.InitializeReadFromStorage(TEVLO_NEW(MemoryCacheReader, kMemFile)(bytes), 0));
    ScriptOnlyResolver resolver;
    resolver.scriptLocal = scriptLocal;
    resolver.scriptID = built->GetScript()->GetInstanceID();
    SerializedReferenceResolver* previous = SetSerializedReferenceResolver(&resolver);
    Object* read = nullptr;
    serialized.ReadObject(textLocal, 0, kCreateObjectDefault, true, nullptr, read);
    SetSerializedReferenceResolver(previous);
    auto* behaviour = dynamic_cast<MonoBehaviour*>(read);
    ASSERT_NE(behaviour, nullptr) << log.AllText();
    auto* text = static_cast<Glyx::Glyphwell*>(behaviour->GetInstance());
    ASSERT_NE(text, nullptr) << log.AllText();

    EXPECT_EQ(text->m_anchor, Glyx::kAnchorBottomRight);
    EXPECT_EQ(text->m_lineJustification, Glyx::kAlignJustified);
    EXPECT_EQ(text->m_horizontalMapping, Glyx::kMappingCharacter);
    EXPECT_EQ(text->m_inputSource, Glyx::kInputText);
    EXPECT_EQ(text->m_fontSize, settings.fontSize); // the fields after them are where they were
    EXPECT_TRUE(text->m_isRichText);
    const struct
    {
        const char* getter;
        const char* type;
        int32_t value;
    } kRows[] = {
        {"get_anchor", "Glyx.AnchorPositions", 8},
        {"get_alignment", "Glyx.AlignmentTypes", 3},
        {"get_horizontalMapping", "Glyx.TextureMappingOptions", 0},
        {"get_verticalMapping", "Glyx.TextureMappingOptions", 0},
    };
    for (const auto& row : kRows)
    {
        std::string type;
        EXPECT_EQ(GetThroughRuntime(text, row.getter, type), row.value) << row.getter;
        EXPECT_EQ(type, row.type) << row.getter;
    }
    Object::DestroyImmediate(read);
}
