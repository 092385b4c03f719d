#pragma once

// Gives the font class its code and starts FreeType with the class.
void InstallTextModule();
