#pragma once

// Lets coroutines wait for the player's asynchronous operations (scene loads,
// resource and bundle requests): installs the operations' completion,
// reference and state calls as the scripting bridge's hooks.
void InstallCoroutineAsyncOperationHooks();
