// silent-x-server PATH: listens on a Unix socket at PATH and never answers,
// as a frozen X server or a stale forwarded display does: connections are
// taken and whatever is sent is left unread. Prints "ready" once listening;
// runs until killed. The caller removes PATH.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2 || std::strlen(argv[1]) >= sizeof(sockaddr_un::sun_path)) {
    std::fprintf(stderr, "usage: silent-x-server PATH\n");
    return 2;
  }
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, argv[1]);
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 64) != 0) {
    std::perror("silent-x-server");
    return 1;
  }
  std::puts("ready");
  std::fflush(stdout);
  // Taken and held open, never read: the client waits for its reply.
  for (;;) {
    if (accept(listener, nullptr, nullptr) < 0) pause();
  }
}
