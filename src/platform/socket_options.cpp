/*
 * Sets the listening socket's address-reuse option for each platform: SO_EXCLUSIVEADDRUSE on
 * Windows and SO_REUSEADDR elsewhere.
 */
#include "platform/socket_options.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace haulvane::platform {

void set_listen_socket_options(int socket) {
  int yes = 1;
#ifdef _WIN32
  // Winsock takes the option value as a char pointer, hence the cast.
  setsockopt(static_cast<SOCKET>(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
             reinterpret_cast<const char*>(&yes), sizeof yes);
#else
  setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
#endif
}

}  // namespace haulvane::platform
