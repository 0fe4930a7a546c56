#pragma once
// Options for the service's listening socket.

namespace haulvane::platform {

// Lets a restarted service bind again at once (SO_REUSEADDR) but never shares a
// port with another live listener, so a second instance on a taken port fails
// instead of silently splitting the requests.
void set_listen_socket_options(int socket);

}  // namespace haulvane::platform
