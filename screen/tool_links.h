// Connects the phone window's tools to the outside libraries: the shell console and its file
// transfers, and the local QR scan the phone's scan screen asks for.
#pragma once

// Called once the screen window exists (its set-up); harmless when called again.
void InstallToolLinks();
