#pragma once
// Levers for tests. Compiled into the layer; used only by tests.

#include <string>

namespace plat::test {

// Puts the whole layer back to a fresh state and loads the given settings text
// (the format of the settings file; empty for the built-in defaults).
void Reset(const std::string& settingsText = {});

// Replaces the command line that GetCommandLineA returns.
void SetCommandLine(const std::string& commandLine);

// Number of messages waiting in the calling thread's posted-message queue.
std::size_t PostedMessageCount();

}
