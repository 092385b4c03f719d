#pragma once

// The processors this process may run on (at least 1): what the job pool
// fills and what the procedural-texture kit is told it may use.
int GetProcessorCount();
