#pragma once
// Thread facilities the standard library lacks.

namespace haulvane::platform {

// Names the calling thread for debuggers and process listings (at most 15
// characters are kept on Linux). Does nothing where the system has no names.
void set_current_thread_name(const char* name);

}  // namespace haulvane::platform
