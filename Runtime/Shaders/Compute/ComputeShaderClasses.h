#pragma once

// Records the code of the program text asset and the compute shader asset.
// Call before the class tables are built (with the other layers' start-up
// registrations).
void RegisterComputeShaderClasses();
