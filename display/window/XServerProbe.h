#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <variant>

#include "display/window/VideoDriver.h"

namespace ornament {

// Where an X display lives, as Xlib on Linux finds it from $DISPLAY.
struct LocalXSocket {
  int displayNumber;  // the socket /tmp/.X11-unix/X<n>, abstract first
};
struct TcpXServer {
  std::string host;
  int port;  // 6000 + the display number
};
using XServerAddress = std::variant<LocalXSocket, TcpXServer>;

// The address a display name points at; nothing for a name this cannot
// follow (DECnet, a socket path, malformed): Xlib is left to judge those.
std::optional<XServerAddress> xServerAddress(const std::string& display);

enum class XServerState {
  Answers,  // it answered a connection setup in time (a refusal counts)
  Silent,   // it took the connection, or let it wait, and said nothing in time
  Absent,   // nothing to connect to, or it hung up: no server there, or one ending
};

// Connects as Xlib would, sends a setup request and waits at most `limit`
// for the first byte of any reply.
XServerState xServerState(const XServerAddress& address, std::chrono::milliseconds limit);

// Opening a display blocks until the server answers the connection setup,
// forever if it accepted the connection and then froze (a stale forwarded
// display, a stopped server). This connects as Xlib would, sends a setup
// request and waits at most `limit` for the first byte of any reply (a
// refusal for want of credentials counts: the server is alive). True only
// when it did not answer in time; false when it answered, or when there is no
// server to connect to at all (Xlib says so itself, at once).
bool xServerSilent(const XServerAddress& address, std::chrono::milliseconds limit);

// How long the X server may take to answer before the window is given up.
inline constexpr std::chrono::seconds kXServerAnswerLimit{5};

// Leaves X out of `choice` when the server $DISPLAY names does not answer
// within `limit`. With no other desktop left, no window can be opened: the
// choice fails, saying why.
void leaveOutSilentX(VideoDriverChoice& choice, const DesktopEnvironment& environment,
                     std::chrono::milliseconds limit);

}  // namespace ornament
