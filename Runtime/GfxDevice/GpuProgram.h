#pragma once
#include <cstdint>
#include <string>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GpuProgramParameters;
struct ChannelBindings;

// A compiled program of one shader stage. Back ends derive their program
// classes from it.
class GpuProgram
{
public:
    GpuProgram() = default;
    virtual ~GpuProgram() = default;
    GpuProgram(const GpuProgram&) = delete;
    GpuProgram& operator=(const GpuProgram&) = delete;

    virtual void ApplyGpuProgram(const GpuProgramParameters& params, const UInt8* buffer) = 0;
    virtual bool IsSupported() const { return !m_NotSupported; }

    int32_t GetProgramType() const { return m_ProgramType; }
    void SetProgramType(int32_t type) { m_ProgramType = type; }
    void SetNotSupported(bool notSupported) { m_NotSupported = notSupported; }

protected:
    int32_t m_ProgramType = -1;
    bool m_NotSupported = false;
    int32_t m_Reserved = 0;
};

// A program kept as source text until the back end builds it.
class GpuProgramGL : public GpuProgram
{
public:
    GpuProgramGL() = default;
    const std::string& GetSource() const { return m_Source; }

protected:
    UInt8 m_Flags[2] = {0, 0};
    std::string m_Source;
    UInt8 m_State[16] = {};
};

// Where program creation reports its errors: the shader's error list
// implements it.
class GpuProgramErrorSink
{
public:
    virtual ~GpuProgramErrorSink() = default;
    virtual void AddProgramError(const std::string& message, int line, bool warning) = 0;
};

// What program creation hands back besides the program: the parameter list
// and the channel bindings (both made on first request), and where errors go.
struct CreateGpuProgramOutput
{
    CreateGpuProgramOutput() = default;
    ~CreateGpuProgramOutput();
    CreateGpuProgramOutput(const CreateGpuProgramOutput&) = delete;
    CreateGpuProgramOutput& operator=(const CreateGpuProgramOutput&) = delete;

    GpuProgramParameters& CreateParams();
    ChannelBindings& CreateChannelBindings();
    GpuProgramParameters* GetParams() const { return m_Params; }
    ChannelBindings* GetChannelBindings() const { return m_ChannelBindings; }
    // Ownership passes to the caller.
    GpuProgramParameters* DetachParams();
    ChannelBindings* DetachChannelBindings();

    void SetErrorSink(GpuProgramErrorSink* sink) { m_Errors = sink; }
    GpuProgramErrorSink* GetErrorSink() const { return m_Errors; }
    void AddError(const std::string& message, int line, bool warning) const;

    // 1 asks the program set for four distinct parameter sets, one per fog mode.
    int32_t perFogModeParamsEnabled = 0;

private:
    GpuProgramParameters* m_Params = nullptr;
    GpuProgramErrorSink* m_Errors = nullptr;
    ChannelBindings* m_ChannelBindings = nullptr;
};

// Whether the current renderer can run program text, by the tag it starts
// with.
bool CheckGpuProgramUsable(const char* text);
bool CheckGpuProgramUsable(GfxDeviceRenderer renderer, const char* text);

// The program classes of the back ends. Each back end installs its factory;
// the GLES factory receives the text after its tag, the Metal factory the
// whole text.
using GpuProgramFactory = GpuProgram* (*)(const std::string& source, CreateGpuProgramOutput& output);
void SetGlslGpuProgramFactory(GpuProgramFactory factory);
void SetMetalGpuProgramFactory(GpuProgramFactory factory);

// The tag rules of CreateGpuProgram for a renderer.
GpuProgram* CreateGpuProgramForRenderer(GfxDeviceRenderer renderer, const std::string& source, CreateGpuProgramOutput& output);
