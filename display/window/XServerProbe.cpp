/*
 * Works out from a display name where its X server listens, then tests with a bare connection
 * setup whether anything there talks back. Parsing gives a local display number or a TCP host and
 * port. The time limit becomes one deadline that connecting, sending and receiving share, so
 * several addresses tried in turn do not each get the full limit. The result then prunes the list
 * of video drivers: X is dropped for a silent server, but kept for an absent one.
 */
#include "display/window/XServerProbe.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/WholeNumber.h"

namespace ornament {

namespace {

using Clock = std::chrono::steady_clock;

// Owns one descriptor and closes it on every return from a probe. Copying is deleted because two
// owners would close the same number twice; streamSocket can still return one by value, as the
// result is built in place.
class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Whether `fd` became ready for `events` before `deadline`. An error counts
// as ready: the read or write that follows reports it.
bool readyBefore(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    // Worked out again each round, so a signal does not restart the full wait. Rounded up, so 0.4
    // ms left waits 1 ms rather than giving up early; past the deadline it is 0, a single look.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    struct pollfd watched {
      fd, events, 0
    };
    const int ready = poll(&watched, 1, static_cast<int>(std::max<long long>(0, left.count())));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return true;
  }
}

enum class Reached { Yes, Refused, NoAnswer };

Reached connectBefore(const Socket& socket, const sockaddr* address, socklen_t length,
                      Clock::time_point deadline) {
  if (connect(socket.fd(), address, length) == 0) return Reached::Yes;
  // A local server whose queue of connections is full takes none now.
  if (errno == EAGAIN) return Reached::NoAnswer;
  // A connect interrupted by a signal carries on in the background just as one in progress does,
  // so both are waited for below.
  if (errno != EINPROGRESS && errno != EINTR) return Reached::Refused;
  if (!readyBefore(socket.fd(), POLLOUT, deadline)) return Reached::NoAnswer;
  // Writable only means the attempt is over; SO_ERROR tells whether it succeeded.
  int error = 0;
  socklen_t size = sizeof error;
  if (getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) return Reached::Refused;
  return error == 0 ? Reached::Yes : Reached::Refused;
}

// Sends a connection setup with no credentials and waits for the first byte
// of the reply (it answers), or for the server to hang up (it is not silent,
// but may be on its way out: a server ending takes no new client).
XServerState answerBefore(const Socket& socket, Clock::time_point deadline) {
  // Little-endian, protocol 11.0, no authorisation name or data.
  const unsigned char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::size_t sent = 0;
  while (sent < sizeof setup) {
    if (!readyBefore(socket.fd(), POLLOUT, deadline)) return XServerState::Silent;
    // Without MSG_NOSIGNAL, a server that has hung up would raise SIGPIPE, which by default ends
    // the program; with it, send fails and the state is Absent.
    const ssize_t n = send(socket.fd(), setup + sent, sizeof setup - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (errno != EINTR && errno != EAGAIN) {
      return XServerState::Absent;  // it hung up
    }
  }
  if (!readyBefore(socket.fd(), POLLIN, deadline)) return XServerState::Silent;
  unsigned char first = 0;
  ssize_t n;
  do {
    n = recv(socket.fd(), &first, 1, 0);
  } while (n < 0 && errno == EINTR);
  return n == 1 ? XServerState::Answers : XServerState::Absent;
}

Socket streamSocket(int family) {
  return Socket(socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
}

XServerState localState(int displayNumber, Clock::time_point deadline) {
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(displayNumber);
  // Xlib tries the abstract socket of that name first, then the file.
  for (bool abstract : {true, false}) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts with a zero byte, so the path moves up by one. The length must be
    // exact, as trailing zeros would be part of an abstract name: for display 0 the path has 17
    // characters, giving 2 + 1 + 17 = 20, or 19 for the file.
    const std::size_t offset = abstract ? 1 : 0;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    Socket socket = streamSocket(AF_UNIX);
    if (socket.fd() < 0) return XServerState::Absent;
    switch (connectBefore(socket, reinterpret_cast<const sockaddr*>(&address), length, deadline)) {
      case Reached::Yes:
        return answerBefore(socket, deadline);
      case Reached::NoAnswer:
        return XServerState::Silent;
      // Only a refusal leads on to the file socket; an answer or a silence from the abstract one
      // is final.
      case Reached::Refused:
        break;
    }
  }
  return XServerState::Absent;
}

XServerState tcpState(const TcpXServer& server, Clock::time_point deadline) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(server.host.c_str(), std::to_string(server.port).c_str(), &hints, &found) != 0)
    return XServerState::Absent;
  XServerState state = XServerState::Absent;
  for (const addrinfo* at = found; at; at = at->ai_next) {
    Socket socket = streamSocket(at->ai_family);
    if (socket.fd() < 0) continue;
    const Reached reached = connectBefore(socket, at->ai_addr, at->ai_addrlen, deadline);
    if (reached == Reached::Yes) {
      state = answerBefore(socket, deadline);
      break;
    }
    // Silence is remembered: a later address that refuses does not turn it back to Absent, while
    // one that connects replaces it with its own result.
    if (reached == Reached::NoAnswer) state = XServerState::Silent;
    if (Clock::now() >= deadline) break;
  }
  freeaddrinfo(found);
  return state;
}

// A display or screen number: the display's port, 6000 + N, is a TCP port.
std::optional<int> number(std::string_view digits) {
  // The upper bound, 59535, keeps the port within 65535.
  return parseWholeNumber(digits, 0, 65535 - 6000);
}

}  // namespace

std::optional<XServerAddress> xServerAddress(const std::string& display) {
  std::string_view name = display;
  std::string_view protocol;
  // A slash marks a protocol only when it stands before the first colon and is not the first
  // character: "tcp/host:1" has one, "/path:1" does not.
  if (const auto slash = name.find('/');
      slash != std::string_view::npos && slash > 0 && name.find(':') > slash) {
    protocol = name.substr(0, slash);
    name.remove_prefix(slash + 1);
  }
  // The last colon, since an IPv6 host has colons of its own: "[::1]:2" splits into "[::1]" and
  // "2".
  const auto colon = name.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view host = name.substr(0, colon);
  std::string_view rest = name.substr(colon + 1);
  if (!host.empty() && (host.back() == ':' || host.front() == '/')) return std::nullopt;
  // The screen number must be valid but is then dropped: "localhost:10.0" gives display 10, port
  // 6010.
  if (const auto dot = rest.find('.'); dot != std::string_view::npos) {
    if (!number(rest.substr(dot + 1))) return std::nullopt;
    rest = rest.substr(0, dot);
  }
  const auto displayNumber = number(rest);
  if (!displayNumber) return std::nullopt;

  const bool local = protocol == "unix" || protocol == "local" ||
                     (protocol.empty() && (host.empty() || host == "unix"));
  if (local) return LocalXSocket{*displayNumber};
  if (!protocol.empty() && protocol != "tcp" && protocol != "inet" && protocol != "inet6")
    return std::nullopt;
  std::string tcpHost(host.empty() ? "localhost" : host);
  // getaddrinfo takes an IPv6 address without its brackets.
  if (tcpHost.size() > 2 && tcpHost.front() == '[' && tcpHost.back() == ']')
    tcpHost = tcpHost.substr(1, tcpHost.size() - 2);
  return TcpXServer{tcpHost, 6000 + *displayNumber};
}

XServerState xServerState(const XServerAddress& address, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  if (const auto* local = std::get_if<LocalXSocket>(&address))
    return localState(local->displayNumber, deadline);
  return tcpState(std::get<TcpXServer>(address), deadline);
}

bool xServerSilent(const XServerAddress& address, std::chrono::milliseconds limit) {
  return xServerState(address, limit) == XServerState::Silent;
}

void leaveOutSilentX(VideoDriverChoice& choice, const DesktopEnvironment& environment,
                     std::chrono::milliseconds limit) {
  if (!choice || !environment.x11Display) return;
  const std::string drivers = *choice;
  // X is looked for only alone or at the end of the list, which is why cutting the tail below is
  // enough. An empty list counts when the environment's own driver is x11.
  const bool triesX = drivers == "x11" || drivers.ends_with(",x11") ||
                      (drivers.empty() && environment.sdlVideoDriver == "x11");
  if (!triesX) return;
  const auto address = xServerAddress(*environment.x11Display);
  if (!address || !xServerSilent(*address, limit)) return;
  const std::string silence =
      "the X server on DISPLAY=" + *environment.x11Display + " did not answer within " +
      std::to_string(std::chrono::ceil<std::chrono::seconds>(limit).count()) + " s";
  if (drivers.ends_with(",x11")) {
    // Cuts the four characters of ",x11": "wayland,x11" becomes "wayland".
    choice = drivers.substr(0, drivers.size() - 4);
  } else {
    choice = Failure{silence};
  }
}

}  // namespace ornament
