// The adapter on desktops where no accessibility bus answers: nothing starts and nothing is
// said, so the window runs as it would without it. (With a bus: atspi_test, a real client.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "internal/base/testutil.h"
#include "internal/toolkit/access_atk.h"

extern char** environ;

namespace quorvex::toolkit {
namespace {

// A session bus that knows no services, the accessibility bus among them.
class BareBus {
 public:
  explicit BareBus(const testutil::TempDir& tmp) : socket_(tmp.Join("bus")) {
    const std::string conf = tmp.Join("bus.conf");
    testutil::WriteFile(conf,
                        "<busconfig><type>session</type><listen>unix:path=" + socket_ +
                            "</listen><policy context=\"default\"><allow send_destination=\"*\" "
                            "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow "
                            "own=\"*\"/></policy></busconfig>");
    const std::string arg = "--config-file=" + conf;
    char* argv[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>(arg.c_str()),
                    const_cast<char*>("--nofork"), nullptr};
    // Its complaints would land in the stderr the test reads.
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, "dbus-daemon", &fa, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&fa);
    for (int i = 0; pid_ > 0 && i < 500 && !testutil::Exists(socket_); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~BareBus() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool up() const { return pid_ > 0 && testutil::Exists(socket_); }
  std::string address() const { return "unix:path=" + socket_; }

 private:
  std::string socket_;
  pid_t pid_ = 0;
};

TEST(AtkAdapter, StartsNothingWhereNoAccessibilityBusAnswers) {
  testutil::TempDir tmp;
  BareBus bus(tmp);
  if (!bus.up()) GTEST_SKIP() << "dbus-daemon did not start (scripts/setup installs dbus)";
  struct Case {
    const char* what;
    std::string address;
    const char* noBridge;
  };
  const Case cases[] = {
      {"a session bus without the accessibility bus", bus.address(), nullptr},
      {"no session bus", "unix:path=" + tmp.Join("no-bus"), nullptr},
      {"NO_AT_BRIDGE=1", bus.address(), "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testutil::ScopedEnv env;
    env.Set("DBUS_SESSION_BUS_ADDRESS", c.address);
    env.Unset("AT_SPI_BUS_ADDRESS");
    env.Unset("DISPLAY");
    if (c.noBridge) {
      env.Set("NO_AT_BRIDGE", c.noBridge);
    } else {
      env.Unset("NO_AT_BRIDGE");
    }
    ::testing::internal::CaptureStderr();
    std::unique_ptr<AtkAdapter> a = AtkAdapter::Start("Test", {100, 100}, {});
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(said, "");
  }
}

}  // namespace
}  // namespace quorvex::toolkit
