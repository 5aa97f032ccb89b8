// Unix-domain stream sockets named by a path, as the hand-over channel uses them.
#pragma once

#include "Fd.h"

#include <string>
#include <sys/un.h>

namespace os {

// The address of the socket at `path`; false when the path does not fit in one (a socket path
// holds at most 107 bytes).
bool LocalAddress(const std::string& path, sockaddr_un& address);

// A non-blocking socket bound and listening at `path`, readable and writable by the user alone;
// none when that fails.
TFd ListenLocal(const std::string& path, int backlog);

} // namespace os
