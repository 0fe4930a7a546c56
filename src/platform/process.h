#pragma once
// Process-level facilities of the operating system: where the program lives, its
// id, and waiting for the signals that ask it to stop.

#include <filesystem>
#include <optional>

namespace haulvane::platform {

// The running program's own file, when the system can tell.
std::optional<std::filesystem::path> executable_path();

// This process's id, for names that must differ between processes.
long process_id();

// Blocks SIGINT and SIGTERM in the calling thread and every thread it starts
// afterwards, so that wait_for_termination_signal() receives them. Call first in main().
void block_termination_signals();

// Waits until SIGINT or SIGTERM arrives; returns the signal number.
int wait_for_termination_signal();

}  // namespace haulvane::platform
