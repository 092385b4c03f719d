#pragma once

// Registers the particle system class and installs its frame steps: the
// particle jobs begin after the scripts' Update and end after the audio
// update.
void InstallParticleModule();
