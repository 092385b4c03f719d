/*
 * Provides the fixture on which the Metal device tests are built: a harness, a device inside an
 * open frame, and helpers that make small meshes and search the recorded commands. SetUp opens the
 * first frame, the test draws and reads the command log, and TearDown fails the test if validation
 * errors are left.
 */
#pragma once
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/Metal/MetalShellHarness.h"
#include "Tools/TestMain/LogCapture.h"

// A device made through the shell harness, inside an open frame. Every call
// the device makes must pass the layer's checks unless a test says it
// expects an error (ExpectValidationErrors).
struct MetalDeviceTest : ::testing::Test
{
    void SetUp() override
    {
        device = shell.CreateDevice();
        ASSERT_NE(device, nullptr);
        shell.StartFrame();
        device->BeginFrame();
    }
    void TearDown() override
    {
        const std::vector<std::string>& errors = shell.GetMTLDevice().validationErrors();
        // The message after << is evaluated only on failure, so front() is not called on an empty
        // list.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }

    MTLDevice& mtl() { return shell.GetMTLDevice(); }
    std::vector<MTLCommand> Commands(MTLCommandKind kind) const
    {
        std::vector<MTLCommand> out;
        // GetMTLDevice is not const, hence the cast; the log is only read.
        for (const MTLCommand& c : const_cast<MetalShellHarness&>(shell).GetMTLDevice().commandLog())
            if (c.kind == kind)
                out.push_back(c);
        return out;
    }
    size_t Count(MTLCommandKind kind) const { return Commands(kind).size(); }
    // Empties the recorded commands but not the text captured in log, so messages from before the
    // call can still be checked.
    void ClearLog() { mtl().clearCommandLog(); }
    // Clears the errors after the search, so TearDown does not fail on the one the test expected.
    // Unrelated errors are dropped with it.
    void ExpectValidationError(const char* fragment)
    {
        bool found = false;
        for (const std::string& e : mtl().validationErrors())
            found = found || e.find(fragment) != std::string::npos;
        EXPECT_TRUE(found) << fragment;
        mtl().clearValidationErrors();
    }

    // A triangle of positions only, or with normals, in one stream.
    VBO* MakeMesh(bool withNormal, bool withColor = false)
    {
        VBO* vbo = device->CreateVBO();
        // Position, normal and colour together take 12 + 12 + 4 = 28 bytes a vertex.
        const int stride = 12 + (withNormal ? 12 : 0) + (withColor ? 4 : 0);
        std::vector<UInt8> bytes(size_t(stride) * 3, 0);
        VertexBufferData data;
        data.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        UInt8 offset = 12;
        if (withNormal)
        {
            data.channels[kShaderChannelNormal] = ChannelInfo{0, offset, kChannelFormatFloat, 3};
            offset += 12;
        }
        if (withColor)
            data.channels[kShaderChannelColor] = ChannelInfo{0, offset, kChannelFormatColor, 4};
        data.streams[0].channelMask = 1u | (withNormal ? 2u : 0u) | (withColor ? 4u : 0u);
        data.streams[0].stride = UInt8(stride);
        data.buffer = bytes.data();
        data.bufferSize = int32_t(bytes.size());
        data.vertexCount = 3;
        vbo->UpdateVertexData(data);
        // Two triangles over the same three vertices, the second with reversed winding.
        const UInt16 indices[6] = {0, 1, 2, 0, 2, 1};
        IndexBufferData ib;
        ib.indices = const_cast<UInt16*>(indices);
        ib.count = 6;
        vbo->UpdateIndexData(ib);
        return vbo;
    }
    static ChannelBindings Bindings(std::initializer_list<std::pair<int, int>> pairs)
    {
        ChannelBindings b;
        for (auto [source, target] : pairs)
            b.Bind(source, target);
        return b;
    }
    static ChannelBindings PositionOnly() { return Bindings({{kShaderChannelVertex, kVertexCompVertex}}); }

    // Declared before the shell, so it is constructed first and destroyed last.
    LogCapture log;
    MetalShellHarness shell;
    GfxDeviceMetal* device = nullptr;
};
