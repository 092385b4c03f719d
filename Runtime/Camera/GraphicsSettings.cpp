/*
 * Serialises the list of always included shaders and ties the render manager's start and end to
 * the class's own setup and cleanup.
 */
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Shaders/Assets/Shader.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

GraphicsSettings::GraphicsSettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

GraphicsSettings::~GraphicsSettings() = default;

template<class T>
void GraphicsSettings::TransferFields(T& transfer)
{
    // Base fields go first, so reading and writing walk the data in the same order; moving this
    // line would change the stored layout.
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_AlwaysIncludedShaders, "m_AlwaysIncludedShaders");
}

TEVLO_IMPLEMENT_TRANSFERS(GraphicsSettings);

void GraphicsSettings::InitializeClass() { InitializeRenderManager(); }
void GraphicsSettings::CleanupClass() { CleanupRenderManager(); }
