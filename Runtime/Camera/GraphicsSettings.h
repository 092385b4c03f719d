#pragma once
#include <vector>
#include "Runtime/Core/MemoryManager.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/PPtr.h"

class Shader;

// The shaders every build includes. Its class also carries the render
// manager's lifetime: initialising the class makes the manager, cleaning it
// up destroys it.
class GraphicsSettings : public GlobalGameManager
{
public:
    TEVLO_CLASS(GraphicsSettings, GlobalGameManager)
    // The render manager starts and ends with the class.
    static void InitializeClass();
    static void CleanupClass();
    using ShaderList = std::vector<PPtr<Shader>, StlAllocatorWithLabel<PPtr<Shader>, kMemRenderer>>;
    GraphicsSettings(MemoryLabel label, ObjectCreationMode mode);
    ~GraphicsSettings() override;
    void Reset() override {}
    TEVLO_DECLARE_TRANSFERS();
    template<class T> void TransferFields(T& transfer);

    const ShaderList& GetAlwaysIncludedShaders() const { return m_AlwaysIncludedShaders; }
    ShaderList& GetAlwaysIncludedShaders() { return m_AlwaysIncludedShaders; }

private:
    ShaderList m_AlwaysIncludedShaders;
};
