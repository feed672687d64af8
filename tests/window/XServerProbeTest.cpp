/*
 * Checks how a display name is turned into a socket address, and how an X server that accepts
 * connections but says nothing is detected and dropped from the driver choice. FakeXServer stands
 * in for the server: it listens on a real local or TCP socket and stays silent unless answerWith
 * starts a thread that serves one connection. The tests pass its address to xServerSilent, or its
 * display number to leaveOutSilentX through a made-up environment.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <ostream>
#include <thread>

#include "display/window/XServerProbe.h"

namespace ornament {
namespace {

using namespace std::chrono_literals;

struct AddressCase {
  std::string display;
  std::optional<XServerAddress> address;
};
// What a case tries, as ctest lists it.
std::string describe(const AddressCase& c) {
  // An empty display would otherwise leave the case with a blank description.
  return c.display.empty() ? "no name" : c.display;
}
void PrintTo(const AddressCase& c, std::ostream* os) {
  *os << describe(c);
}

class XServerAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(XServerAddressTest, FollowsTheDisplayNameAsXlibDoes) {
  const AddressCase& c = GetParam();
  const auto address = xServerAddress(c.display);
  // Both sides must agree on having an address, and below on its kind, before either is opened:
  // std::get throws on the wrong alternative.
  ASSERT_EQ(address.has_value(), c.address.has_value()) << c.display;
  if (!address) return;
  ASSERT_EQ(address->index(), c.address->index()) << c.display;
  if (const auto* local = std::get_if<LocalXSocket>(&*address)) {
    EXPECT_EQ(local->displayNumber, std::get<LocalXSocket>(*c.address).displayNumber);
  } else {
    const auto& tcp = std::get<TcpXServer>(*address);
    EXPECT_EQ(tcp.host, std::get<TcpXServer>(*c.address).host) << c.display;
    EXPECT_EQ(tcp.port, std::get<TcpXServer>(*c.address).port) << c.display;
  }
}

// The screen after the dot is dropped, and a TCP port is 6000 plus the display number:
// "localhost:10.0" gives 6010. "tcp/:2" names no host and gets localhost.
INSTANTIATE_TEST_SUITE_P(
    DisplayNames, XServerAddressTest,
    ::testing::Values(AddressCase{":0", LocalXSocket{0}}, AddressCase{":12.1", LocalXSocket{12}},
                      AddressCase{"unix:3", LocalXSocket{3}},
                      AddressCase{"unix/anyhost:4", LocalXSocket{4}},
                      AddressCase{"localhost:10.0", TcpXServer{"localhost", 6010}},
                      AddressCase{"tcp/:2", TcpXServer{"localhost", 6002}},
                      AddressCase{"example.org:1", TcpXServer{"example.org", 6001}},
                      AddressCase{"[::1]:0", TcpXServer{"::1", 6000}},
                      // Left to Xlib: DECnet, a socket path, nonsense.
                      AddressCase{"node::0", std::nullopt},
                      AddressCase{"/tmp/launch-x/org.x:0", std::nullopt},
                      AddressCase{"", std::nullopt}, AddressCase{"0", std::nullopt},
                      AddressCase{":", std::nullopt}, AddressCase{":x", std::nullopt},
                      AddressCase{":1.", std::nullopt}, AddressCase{":-1", std::nullopt},
                      AddressCase{":99999999999", std::nullopt}));

// A listening socket on an abstract local X address that no one uses, or on
// the loopback's TCP; it takes connections into its queue but accepts only
// when told to.
class FakeXServer {
 public:
  static FakeXServer local() {
    // Starting from the process id keeps tests running in parallel from mostly trying the same
    // numbers. Process 12345 tries 42345, then 42352 and so on.
    for (int number = 40000 + getpid() % 10000; number < 59000; number += 7) {
      const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      // The first byte of sun_path stays zero, which on Linux makes the address abstract: no file
      // is created, and the name goes away with the socket.
      std::memcpy(address.sun_path + 1, path.data(), path.size());
      const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      // Every byte within the length belongs to an abstract name, so the length stops at the end
      // of the path. Passing the whole structure's size would bind a different name, padded with
      // zeros.
      if (bind(fd, reinterpret_cast<sockaddr*>(&address),
               offsetof(sockaddr_un, sun_path) + 1 + path.size()) == 0 &&
          listen(fd, 8) == 0)
        return FakeXServer(fd, LocalXSocket{number});
      close(fd);
    }
    ADD_FAILURE() << "no free abstract X socket";
    // The descriptor of -1 tells the destructor that there is nothing to close.
    return FakeXServer(-1, LocalXSocket{0});
  }
  static FakeXServer tcp() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is left at zero, so the system picks a free one; getsockname below finds out which.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), size), 0);
    // The kernel completes connections into this queue without accept, which is what makes a
    // silent server: clients connect and then wait.
    EXPECT_EQ(listen(fd, 8), 0);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    return FakeXServer(fd, TcpXServer{"127.0.0.1", ntohs(address.sin_port)});
  }

  // The other object gives up the descriptor so that it is closed once. The thread is not moved
  // and keeps its own `this`, so a server must not be moved after answerWith.
  FakeXServer(FakeXServer&& other) : fd_(other.fd_), address_(other.address_) { other.fd_ = -1; }
  // The thread uses fd_, so it is joined before the socket is closed. The join waits for accept to
  // return: after answerWith, some client has to connect or this blocks.
  ~FakeXServer() {
    if (answerer_.joinable()) answerer_.join();
    if (fd_ >= 0) close(fd_);
  }

  const XServerAddress& address() const { return address_; }

  // Accepts one connection, then sends `reply` (nothing: hangs up at once).
  void answerWith(std::string reply) {
    // The reply is copied into the thread, which outlives this call.
    answerer_ = std::thread([this, reply] {
      const int client = accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      if (!reply.empty()) {
        EXPECT_EQ(write(client, reply.data(), reply.size()), ssize_t(reply.size()));
      }
      close(client);
    });
  }

 private:
  FakeXServer(int fd, XServerAddress address) : fd_(fd), address_(std::move(address)) {}
  int fd_;
  XServerAddress address_;
  std::thread answerer_;
};

TEST(XServerProbeTest, AServerThatTakesTheConnectionButNeverAnswersIsSilent) {
  // This test has to sit out the whole timeout, so it is kept short.
  for (bool local : {true, false}) {
    const FakeXServer server = local ? FakeXServer::local() : FakeXServer::tcp();
    EXPECT_TRUE(xServerSilent(server.address(), 300ms)) << "local " << local;
  }
}

TEST(XServerProbeTest, AnyReplyOrAHangUpIsAnAnswer) {
  // The first bytes of a refusal for want of credentials.
  for (std::string reply : {std::string("\0\x10\x0b\0", 4), std::string()}) {
    // The reply above is built with an explicit length because it starts with a zero byte, where a
    // plain C string would end. The ten seconds are only a limit for slow machines, as an answer
    // ends the wait early.
    for (bool local : {true, false}) {
      FakeXServer server = local ? FakeXServer::local() : FakeXServer::tcp();
      server.answerWith(reply);
      EXPECT_FALSE(xServerSilent(server.address(), 10s)) << "local " << local;
    }
  }
}

TEST(XServerProbeTest, NoServerAtAllIsLeftToXlibToReport) {
  // The temporary server is destroyed at the end of this statement, after its address is copied,
  // so nothing listens there any more.
  XServerAddress gone = FakeXServer::local().address();
  EXPECT_FALSE(xServerSilent(gone, 10s));
  gone = FakeXServer::tcp().address();
  EXPECT_FALSE(xServerSilent(gone, 10s));
}

TEST(XServerProbeTest, ASilentXIsLeftOutOrRefused) {
  FakeXServer server = FakeXServer::local();
  const std::string display = std::string(":").append(
      std::to_string(std::get<LocalXSocket>(server.address()).displayNumber));

  // With Wayland also on offer, the silent X is only taken off the list.
  VideoDriverChoice both = std::string("wayland,x11");
  leaveOutSilentX(both, {std::nullopt, "wayland-0", display}, 300ms);
  ASSERT_TRUE(both) << both.error();
  EXPECT_EQ(*both, "wayland");

  // Without Wayland nothing is left, so the choice turns into an error. In the second environment
  // the user set x11 and the hint is empty, so the driver must be found in the environment rather
  // than in the hint.
  for (const DesktopEnvironment& environment :
       {DesktopEnvironment{std::nullopt, std::nullopt, display},
        DesktopEnvironment{"x11", std::nullopt, display}}) {
    VideoDriverChoice choice = chooseVideoDrivers(environment);
    leaveOutSilentX(choice, environment, 300ms);
    ASSERT_FALSE(choice);
    EXPECT_EQ(choice.error(), "the X server on DISPLAY=" + display + " did not answer within 1 s");
  }
}

}  // namespace
}  // namespace ornament
