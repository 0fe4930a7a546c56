/*
 * Names the calling thread with pthread_setname_np on Linux and does nothing on other systems.
 */
#include "platform/threads.h"

#if defined(__linux__)
#include <pthread.h>
#endif

namespace haulvane::platform {

void set_current_thread_name(const char* name) {
#if defined(__linux__)
  pthread_setname_np(pthread_self(), name);
#else
  (void)name;
#endif
}

}  // namespace haulvane::platform
