/*
 * Keeps one hook table, copied in whole and handed out by reference.
 */
#include "Runtime/Player/VideoTextureHooks.h"

namespace
{
VideoTextureHooks g_Hooks;
}

void SetVideoTextureHooks(const VideoTextureHooks& hooks) { g_Hooks = hooks; }
const VideoTextureHooks& GetVideoTextureHooks() { return g_Hooks; }
