/*
 * Checks a text asset from both sides: what scripts read through its managed wrapper, and what the
 * serializer writes and reads back. The tests build their assets with one helper and destroy them
 * at the end. The data may hold zero bytes, which the byte and serialized forms keep while the
 * script's text stops at the first one. A last part checks the type tree the asset describes
 * itself with.
 */
#include <gtest/gtest.h>
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/ScriptingObjectConversion.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Transfer/TypeTree.h"
#include "ScriptApi/Core/TevloEngineObjects.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"

namespace
{
// The caller owns the asset and has to end it with Object::DestroyImmediate.
TextAsset* NewTextAsset(const std::string& data)
{
    auto* asset = static_cast<TextAsset*>(Object::Produce(TextAsset::kClassID, 0, kMemTextAsset, kCreateObjectDefault));
    asset->SetScriptText(data);
    return asset;
}
} // namespace

TEST(TextAssetTest, ScriptsSeeBytesAndTextZeroBytesKept)
{
    struct Case
    {
        std::string data;
        std::string text;
    };
    // The first case passes its length, 7, because a plain literal would end at the embedded zero.
    // In the last one the literal is split before "e", since that letter is a hex digit and would
    // be read as part of the escape \x9F.
    const Case cases[] = {
        {std::string("abc\0def", 7), "abc"},
        {"", ""},
        {"Gr\xC3\xBC\xC3\x9F" "e", "Gr\xC3\xBC\xC3\x9F" "e"},
    };
    for (const Case& c : cases)
    {
        TextAsset* asset = NewTextAsset(c.data);
        auto* managed = static_cast<TevloEngine::TextAsset*>(ObjectToScriptingObject(asset));
        ASSERT_NE(managed, nullptr);
        EXPECT_EQ(ScriptingObjectGetClass(managed), GetTestClass("TevloEngine", "TextAsset"));
        EXPECT_EQ(ScriptingStringToCoreString(managed->get_text()), c.text);
        ScriptArrayOf<uint8_t>* bytes = managed->get_bytes();
        ASSERT_NE(bytes, nullptr);
        ASSERT_EQ(ScriptArrayLength(bytes), c.data.size());
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes->Data()), c.data.size()), c.data);
        Object::DestroyImmediate(asset);
        // The managed wrapper outlives its engine object; using it then raises an exception.
        EXPECT_NE(RaisedBy([&] { managed->get_bytes(); }), "");
    }
}

TEST(TextAssetTest, BinaryRoundTripKeepsEveryByteAndThePadding)
{
    TextAsset* asset = NewTextAsset(std::string("\0\1\2\3\4", 5));
    asset->SetName("Story");
    asset->SetPathName("Assets/Story.bytes");
    ByteVector written;
    WriteObjectToBuffer(*asset, written, 0);
    // name (4 + 5 -> 12), data (4 + 5 -> 12), path (4 + 18 -> 24)
    EXPECT_EQ(written.size(), 48u);
    // Offset 9 is the first byte after the length field and "Story"; the three bytes up to 12 are
    // padding.
    EXPECT_EQ(written[4 + 5], 0);

    TextAsset* copy = NewTextAsset("");
    ReadObjectFromBuffer(*copy, written, 0);
    EXPECT_STREQ(copy->GetName(), "Story");
    EXPECT_EQ(copy->GetScript(), asset->GetScript());
    EXPECT_EQ(copy->GetPathName(), "Assets/Story.bytes");
    ByteVector again;
    WriteObjectToBuffer(*copy, again, 0);
    // Writing the copy again and comparing whole buffers also covers the padding, which the
    // getters cannot show.
    EXPECT_EQ(again, written);
    EXPECT_EQ(copy->GetScriptClassName(), "");

    TypeTree tree;
    GenerateObjectTypeTree(*asset, tree, 0);
    EXPECT_EQ(std::string(tree.m_Type.c_str()), "TextAsset");
    const TypeTree* script = FindTypeTreeNodeByPath(tree, "m_Script");
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(std::string(script->m_Type.c_str()), "string");
    const TypeTree* array = FindTypeTreeNodeByPath(tree, "m_Script.Array");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->m_MetaFlag & 1u, 1u);
    EXPECT_NE(array->m_MetaFlag & 0x4000u, 0u);
    ASSERT_NE(FindTypeTreeNodeByPath(tree, "m_Script.Array.data"), nullptr);
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_Script.Array.data")->m_ByteSize, 1);
    EXPECT_NE(FindTypeTreeNodeByPath(tree, "m_PathName"), nullptr);
    Object::DestroyImmediate(asset);
    Object::DestroyImmediate(copy);
}
