#pragma once

// Registers the particle system class and installs its frame steps: the
// particle jobs begin after the scripts' Update and end after the audio
// update. Install it after the renderer module: the renderers' update
// step then waits for the particle jobs first.
void InstallParticleModule();
