// The adapter on desktops where no accessibility bus answers: nothing starts and nothing is
// said, so the window runs as it would without it. (With a bus: atspi_test, a real client.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <atk/atk.h>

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

// What the bridge's listener is handed, and whether the window may act on the key: a reader
// that consumes a key (its "where am I" on KP_Enter) keeps it from the controls.
TEST(AtkAdapter, KeysGoToEveryListenerAndOneThatConsumesKeepsThem) {
  struct Heard {
    std::vector<AtkKeyEventStruct> events;
    std::vector<std::string> texts;
    gboolean consume = FALSE;
  };
  auto listen = [](AtkKeyEventStruct* e, gpointer data) -> gint {
    auto* h = static_cast<Heard*>(data);
    h->events.push_back(*e);
    h->texts.emplace_back(e->string ? e->string : "", size_t(e->length));
    return h->consume;
  };
  AtkAdapter::KeyInfo key;
  key.press = true;
  key.keyval = 0xff8d;  // KP_Enter
  key.state = 0x4;      // ControlMask
  key.text = "KP_Enter";
  key.keycode = 104;
  key.time = 123456;
  EXPECT_FALSE(AtkAdapter::DeliverKey(key)) << "no listener, nobody consumes";

  Heard reader, other;
  const guint a = atk_add_key_event_listener(listen, &reader);
  const guint b = atk_add_key_event_listener(listen, &other);
  ASSERT_NE(a, 0u);
  ASSERT_NE(a, b);
  EXPECT_FALSE(AtkAdapter::DeliverKey(key));
  reader.consume = TRUE;
  key.press = false;
  EXPECT_TRUE(AtkAdapter::DeliverKey(key));
  ASSERT_EQ(reader.events.size(), 2u);
  ASSERT_EQ(other.events.size(), 2u) << "a consumed key still reaches every listener";
  const AtkKeyEventStruct& e = reader.events[0];
  EXPECT_EQ(e.type, ATK_KEY_EVENT_PRESS);
  EXPECT_EQ(reader.events[1].type, ATK_KEY_EVENT_RELEASE);
  EXPECT_EQ(e.keyval, 0xff8du);
  EXPECT_EQ(e.state, 0x4u);
  EXPECT_EQ(e.keycode, 104);
  EXPECT_EQ(e.timestamp, 123456u);
  EXPECT_EQ(reader.texts[0], "KP_Enter");

  atk_remove_key_event_listener(a);
  EXPECT_FALSE(AtkAdapter::DeliverKey(key)) << "the consuming listener was removed";
  EXPECT_EQ(reader.events.size(), 2u);
  EXPECT_EQ(other.events.size(), 3u);
  atk_remove_key_event_listener(b);
  EXPECT_FALSE(AtkAdapter::DeliverKey(key));
  EXPECT_EQ(other.events.size(), 3u);
}

}  // namespace
}  // namespace quorvex::toolkit
