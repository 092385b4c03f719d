/*
 * Builds throwaway source trees on disk, runs CheckIncludeOrder over them and compares the
 * violations with expectations written by hand. Single-include rules are tables of includer,
 * included path and verdict; CheckCases gives each row a fresh Tree, so no row sees another's
 * files. The included file itself is not written, so a row's verdict rests on the path in the
 * include line and not on a file found there. The remaining tests write longer sources or
 * CMakeLists.txt files and also check line numbers and message text.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include "Tools/IncludeOrder/IncludeOrder.h"

namespace
{
namespace fs = std::filesystem;

// A source tree of its own under the test's temporary folder, holding only
// the files a case writes.
class Tree
{
public:
    // mkdtemp replaces the X's in place and creates the folder, so the pattern must be a writable
    // string and holds the real path afterwards. When it fails the root stays empty and Valid() is
    // false. A test has to assert Valid() before Write, because joining onto an empty root gives a
    // path relative to the working directory.
    Tree()
    {
        const char* base = std::getenv("TEVLO_TEST_TMP");
        fs::create_directories(base != nullptr ? base : "/tmp");
        std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/include-order-XXXXXX";
        m_Root = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor. An empty
    // root means no folder was made, so there is nothing to remove.
    ~Tree()
    {
        std::error_code error;
        if (!m_Root.empty())
            fs::remove_all(m_Root, error);
    }
    // An ofstream does not create missing folders, so the parents come first. The stream is a
    // temporary that closes at the end of its statement, which puts the text on disk before a
    // following Check() reads it. Writing the same path again replaces the file.
    void Write(const std::string& relative, const std::string& text) const
    {
        fs::create_directories((m_Root / relative).parent_path());
        std::ofstream(m_Root / relative) << text;
    }
    // A source file whose only line includes `included`.
    void Include(const std::string& file, const std::string& included) const { Write(file, "#include \"" + included + "\"\n"); }
    IncludeOrderReport Check() const { return CheckIncludeOrder(m_Root); }
    bool Valid() const { return !m_Root.empty(); }

private:
    fs::path m_Root;
};

struct IncludeCase
{
    const char* file;
    const char* included;
    bool refused;
};

// Runs each row in its own tree. A failed ASSERT returns from this function, so the rows after it
// are not run, while a failed EXPECT lets the loop go on. The trace names the row, as the failing
// line is the same for all of them.
void CheckCases(const IncludeCase* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        const IncludeCase& c = cases[i];
        SCOPED_TRACE(std::string(c.file) + " includes " + c.included);
        Tree tree;
        ASSERT_TRUE(tree.Valid());
        tree.Include(c.file, c.included);
        const IncludeOrderReport report = tree.Check();
        // Shows that the file was really looked at. Without this, an accepted row would also pass
        // if the checker had skipped the file.
        EXPECT_EQ(report.sourceFiles, 1);
        // Has to be an ASSERT: the lines below index violations[0].
        ASSERT_EQ(report.violations.size(), c.refused ? 1u : 0u);
        if (c.refused)
        {
            EXPECT_EQ(report.violations[0].file, c.file);
            EXPECT_EQ(report.violations[0].line, 1);
        }
    }
}
}

// Several rows come in pairs that fix the direction of an edge: Threaded may include the device
// base, but the base may not include Threaded. Folder depth alone decides nothing, as Skinning
// lies inside GfxDevice yet is below it, while GLES and Threaded lie inside it and are above it.
TEST(IncludeOrder, TheDeviceReachesNothingAboveIt)
{
    const IncludeCase cases[] = {
        {"Runtime/GfxDevice/Threaded/GfxDeviceClient.cpp", "Runtime/Shaders/PropertySheet.h", true},
        {"Runtime/GfxDevice/Threaded/GfxDeviceWorker.h", "Runtime/Meshes/Skinning/SkinMeshInfo.h", true},
        {"Runtime/GfxDevice/GfxDevice.cpp", "Runtime/Shaders/ShaderState.h", true},
        {"Runtime/GfxDevice/GLES/GfxDeviceGLES.cpp", "Runtime/Textures/Texture2D.h", true},
        {"Runtime/GfxDevice/Metal/GfxDeviceMetal.cpp", "Runtime/Camera/Camera.h", true},
        {"Runtime/GfxDevice/GfxDevice.cpp", "Runtime/Player/PlayerLoop.h", true},
        {"Runtime/GfxDevice/GfxDevice.cpp", "Runtime/Objects/GameObject.h", true},
        {"Runtime/GfxDevice/Skinning/SkinMeshInfo.cpp", "ScriptApi/MeshApi.h", true},
        // Inside the device: the base below its back ends and the client,
        // which stand beside each other; its skinning below the base.
        {"Runtime/GfxDevice/GfxDevice.cpp", "Runtime/GfxDevice/Threaded/GfxDeviceClient.h", true},
        {"Runtime/GfxDevice/Threaded/GfxDeviceClient.cpp", "Runtime/GfxDevice/GLES/GfxDeviceGLES.h", true},
        {"Runtime/GfxDevice/Skinning/SkinMeshInfo.cpp", "Runtime/GfxDevice/GfxDevice.h", true},
        {"Runtime/GfxDevice/Threaded/GfxDeviceClient.cpp", "Runtime/GfxDevice/ShaderPropertyBlock.h", false},
        {"Runtime/GfxDevice/GfxDeviceBatching.cpp", "Runtime/GfxDevice/Skinning/SkinMeshInfo.h", false},
        {"Runtime/GfxDevice/GLES/TexturesGLES.cpp", "Runtime/Image/Image.h", false},
        {"Runtime/GfxDevice/GLES/GfxDeviceGLES.cpp", "Platform/GLES/GLESDispatch.h", false},
        {"Runtime/GfxDevice/GfxDevice.cpp", "Runtime/Core/LogAssert.h", false},
    };
    CheckCases(cases, std::size(cases));
}

// Pairs such as Meshes to Textures (accepted) and Textures to Meshes (refused) pin the order from
// both sides. A subfolder can have a place of its own: Runtime/Shaders may not include
// Runtime/Shaders/Materials. The top-level folder does not settle the order either, since
// Platform/Host may include Runtime/Core but not the reverse.
TEST(IncludeOrder, TheChainsAboveKeepTheirOrder)
{
    const IncludeCase cases[] = {
        {"Runtime/Shaders/PropertySheet.cpp", "Runtime/GfxDevice/GfxDevice.h", false},
        {"Runtime/Shaders/Assets/Shader.cpp", "Runtime/Mono/TextAsset.h", false},
        {"Runtime/Shaders/PropertySheet.cpp", "Runtime/Shaders/Materials/Material.h", true},
        {"Runtime/Meshes/Mesh.cpp", "Runtime/Textures/Texture2D.h", false},
        {"Runtime/Textures/Texture2D.cpp", "Runtime/Meshes/Mesh.h", true},
        {"Runtime/Camera/Camera.cpp", "Runtime/Shaders/Materials/Material.h", false},
        {"Runtime/Player/PlayerLoop.cpp", "Runtime/Shaders/Shader.h", true},
        {"Runtime/Core/LogAssert.cpp", "Platform/Host/Preferences.h", true},
        {"Platform/Host/Preferences.cpp", "Runtime/Core/MemoryManager.h", false},
        {"Platform/Host/Preferences.cpp", "Platform/GLES/GLESDispatch.h", true},
        {"Runtime/Objects/GameObject.cpp", "Runtime/Serialize/PersistentManager.h", true},
        {"Runtime/Objects/GameObject.cpp", "Runtime/Mono/MonoBehaviour.h", true},
        {"Runtime/Mono/MonoBehaviour.cpp", "Runtime/Objects/GameObject.h", false},
        {"Runtime/Physics/Rigidbody.cpp", "Runtime/Physics2D/Rigidbody2D.h", true},
        {"Libraries/Vaultkeep/Scripting/Bindings.cpp", "Libraries/Vaultkeep/Vx2.h", false},
        {"Libraries/Vaultkeep/Vx2.cpp", "Libraries/Glyphwell/TextMesh.h", true},
        {"Classes/Main/PlayerMain.cpp", "Runtime/GfxDevice/GLES/GfxDeviceGLES.h", false},
        // Production code never includes test code or the test tools.
        {"Runtime/Objects/GameObject.cpp", "Runtime/Objects/Tests/ObjectModelFixture.h", true},
        {"Runtime/Serialize/SerializedFile.cpp", "Tools/TestMain/LogCapture.h", true},
        // Files next to their includer and other projects' headers are not
        // the tree's.
        {"Runtime/Shaders/ShaderLanguage/ShaderParser.cpp", "ShaderGrammar.tab.hpp", false},
        {"Runtime/Core/Foo.cpp", "box2d/box2d.h", false},
    };
    CheckCases(cases, std::size(cases));
}

// Test folders get extra reach one by one, not as a group. Threaded/Tests may include
// Runtime/Shaders but not Runtime/Shaders/Materials, and the device's own Tests folder may not
// include Runtime/Shaders at all. Test headers are ordered too: Player's tests may use Image's
// test support, while Core's tests may not use the fixture of Objects.
TEST(IncludeOrder, TestsReachOnlyWhereTheyNeedTo)
{
    const IncludeCase cases[] = {
        {"Runtime/GfxDevice/Threaded/Tests/ThreadedDeviceTests.cpp", "Runtime/Shaders/PropertySheet.h", false},
        {"Runtime/GfxDevice/Threaded/Tests/ThreadedDeviceTests.cpp", "Runtime/Shaders/Materials/Material.h", true},
        {"Runtime/GfxDevice/Threaded/Tests/ThreadedDeviceTests.cpp", "Runtime/Meshes/Mesh.h", true},
        {"Runtime/GfxDevice/Tests/NullGfxDeviceTests.cpp", "Runtime/Shaders/PropertySheet.h", true},
        {"Runtime/GfxDevice/Threaded/GLTests/ThreadedGLESPixelTests.cpp", "Runtime/GfxDevice/GLES/GfxDeviceGLES.h", false},
        {"Runtime/Shaders/GLESTests/PassApplicationGLESTests.cpp", "Runtime/GfxDevice/GLES/GfxDeviceGLES.h", false},
        {"Runtime/Shaders/Assets/GLESTests/BuiltinShadersGLESTests.cpp", "Runtime/GfxDevice/GLES/Tests/GLESDeviceTestSupport.h", false},
        {"Runtime/GfxDevice/Threaded/GLRerun/ThreadedClientGLESTestDevice.cpp", "Runtime/GfxDevice/GLES/Tests/GLESDeviceTestSupport.h", false},
        {"Runtime/Image/Tests/ImageTests.cpp", "Runtime/GfxDevice/GLES/GfxDeviceGLES.h", true},
        {"Runtime/Serialize/Tests/SerializedFileTests.cpp", "Tools/DataBuilder/DataBuilder.h", false},
        {"Runtime/Core/Tests/ThreadTests.cpp", "Tools/TestMain/LogCapture.h", false},
        {"Runtime/Serialize/Tests/SerializedFileTests.cpp", "ScriptApi/ObjectApi.h", true},
        {"Runtime/Core/Tests/ThreadTests.cpp", "Runtime/Objects/Tests/ObjectModelFixture.h", true},
        {"Runtime/Player/Tests/PlayerTests.cpp", "Runtime/Image/Tests/ImageTestSupport.h", false},
        {"Benchmarks/ThreadedDraw.cpp", "Runtime/GfxDevice/Tests/ColorVertexLayout.h", false},
        {"Runtime/Player/PlayerLoop.cpp", "Benchmarks/BenchmarkSupport.h", true},
    };
    CheckCases(cases, std::size(cases));
}

TEST(IncludeOrder, AFolderWithoutAPlaceIsRefused)
{
    // Its files are refused as a whole; an include of it is refused where it is.
    const struct
    {
        const char* file;
        const char* included;
        int line;
    } cases[] = {
        {"Runtime/Unplaced/Thing.cpp", "Runtime/Core/LogAssert.h", 0},
        {"Extras/Tool.cpp", "Runtime/Core/LogAssert.h", 0},
        {"Runtime/Objects/GameObject.cpp", "Runtime/Unplaced/Thing.h", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        Tree tree;
        ASSERT_TRUE(tree.Valid());
        tree.Include(c.file, c.included);
        const IncludeOrderReport report = tree.Check();
        ASSERT_EQ(report.violations.size(), 1u);
        EXPECT_EQ(report.violations[0].line, c.line);
        EXPECT_NE(report.violations[0].message.find("no place in the layer order"), std::string::npos);
    }
}

TEST(IncludeOrder, OnlyIncludeLinesCountWhereverTheyAre)
{
    Tree tree;
    ASSERT_TRUE(tree.Valid());
    tree.Write("Runtime/GfxDevice/GfxDevice.cpp",
        "#include \"Runtime/GfxDevice/GfxDevice.h\"\n"
        "// #include \"Runtime/Shaders/PropertySheet.h\"\n"
        "const char* kText = \"#include \\\"Runtime/Shaders/PropertySheet.h\\\"\";\n"
        "#if 0\n"
        "  #  include \"Runtime/Shaders/ShaderState.h\" // still checked\n"
        "#endif\n"
        "#include <Runtime/Shaders/PropertySheet.h>\n");
    const IncludeOrderReport report = tree.Check();
    ASSERT_EQ(report.violations.size(), 1u);
    EXPECT_EQ(report.violations[0].line, 5);
    EXPECT_NE(report.violations[0].message.find("Runtime/Shaders"), std::string::npos);
}

TEST(IncludeOrder, CMakeLinksFollowTheSameOrder)
{
    Tree tree;
    ASSERT_TRUE(tree.Valid());
    tree.Write("Runtime/Core/CMakeLists.txt", "tevlo_library(tevlo_core DEPS Threads::Threads)\ntevlo_tests(tevlo_core TSAN)\n");
    tree.Write("Runtime/Meshes/Skinning/CMakeLists.txt", "tevlo_library(tevlo_skinning DEPS tevlo_core)\n");
    tree.Write("Runtime/Shaders/CMakeLists.txt", "tevlo_library(tevlo_shaders DEPS tevlo_gfxdevice)\n");
    tree.Write("Tools/TestMain/CMakeLists.txt", "tevlo_library(tevlo_testmain DEPS tevlo_core)\n");
    // The device library links the meshes' skinning folder; the threaded
    // client, over two lines, the shader system; its tests may.
    tree.Write("Runtime/GfxDevice/CMakeLists.txt", "# tevlo_library(tevlo_gfxdevice DEPS tevlo_shaders)\n"
                                                   "tevlo_library(tevlo_gfxdevice DEPS tevlo_core tevlo_skinning)\n"
                                                   "tevlo_tests(tevlo_gfxdevice DEPS tevlo_shaders)\n");
    tree.Write("Runtime/GfxDevice/Threaded/CMakeLists.txt", "tevlo_library(tevlo_gfx_threaded\n"
                                                            "  DEPS tevlo_gfxdevice\n"
                                                            "  tevlo_shaders)\n"
                                                            "tevlo_tests(tevlo_gfx_threaded DEPS tevlo_shaders)\n"
                                                            "function(rerun exe)\n"
                                                            "  target_link_libraries(${exe} PRIVATE tevlo_gfx_threaded tevlo_testmain)\n"
                                                            "endfunction()\n"
                                                            "add_executable(tool Tool.cpp)\n"
                                                            "target_link_libraries(tool PRIVATE tevlo_testmain)\n");
    // A source file without includes, so the violations below come from the CMake files alone.
    tree.Write("Runtime/Core/LogAssert.cpp", "\n");
    const IncludeOrderReport report = tree.Check();
    EXPECT_EQ(report.cmakeFiles, 6);
    struct Expected
    {
        const char* file;
        int line;
        const char* library;
    };
    const Expected expected[] = {
        {"Runtime/GfxDevice/CMakeLists.txt", 2, "tevlo_skinning"},
        {"Runtime/GfxDevice/CMakeLists.txt", 3, "tevlo_shaders"},
        {"Runtime/GfxDevice/Threaded/CMakeLists.txt", 1, "tevlo_shaders"},
        {"Runtime/GfxDevice/Threaded/CMakeLists.txt", 9, "tevlo_testmain"},
    };
    ASSERT_EQ(report.violations.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(report.violations[i].file, expected[i].file);
        EXPECT_EQ(report.violations[i].line, expected[i].line);
        EXPECT_NE(report.violations[i].message.find(expected[i].library), std::string::npos) << report.violations[i].message;
    }
}
