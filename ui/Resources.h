#pragma once

// Registers the window's compiled-in resources (screens, icons, notices). They live in
// a static library, so the program and the tests call this once before loading them.
void initResources();
