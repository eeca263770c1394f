// Listeners that change the listener list while they are being called: a capture going
// away, a one-shot removing itself, a listener adding another.
#include <gtest/gtest.h>

#include "platform/services/events.h"
#include "platform/services/log.h"

namespace ink {
namespace {

TEST(ListenersTest, LogListenerRemovingItselfDoesNotSkipTheNext) {
  Log log(false);
  int oneShot = 0;
  int id = 0;
  id = log.AddListener([&](const LogLine&) {
    ++oneShot;
    log.RemoveListener(id);
  });
  LogCapture capture(log);
  log.Info("test", "first");
  log.Info("test", "second");
  EXPECT_EQ(oneShot, 1);
  EXPECT_EQ(capture.Lines().size(), 2u);
}

TEST(ListenersTest, EventListenerAddingListenersKeepsRunningSafely) {
  Events events;
  int heard = 0;
  std::string captured = "kept alive";
  events.AddListener([&, captured](std::string_view, std::span<const EventField>) {
    for (int i = 0; i < 8; ++i) events.AddListener([](std::string_view, auto) {});
    heard += captured == "kept alive";
  });
  events.Emit("tick");
  EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace ink
