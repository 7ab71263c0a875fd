#pragma once

#include <optional>

// What the command line asks of this start.
struct LaunchOptions
{
    // No window: phones, discovery and search only; needs no display.
    bool headless = false;
    // Announce this server on the local networks from the start.
    bool discovery = false;
    // Started by the desktop session at login: hidden in the system tray, or without a
    // window where there is no tray.
    bool atLogin = false;
};

// Reads the command line into `options`. Answers --help and --version on standard
// output, and refuses unknown options and stray arguments with the usage on standard
// error. Returns the exit status when the command line has been answered that way,
// nothing when the program is to start.
std::optional<int> readCommandLine(int &argc, char *argv[], LaunchOptions &options);
