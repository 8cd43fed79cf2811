// Which events the program still follows once its end is asked for: what a
// person typed or clicked before it, and nothing of the window manager's
// churn, no repaint and no timer.
#include "Client/Quorix/app/display_events_at_end.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QEvent>
#include <QTimer>
#include <cstring>
#include <thread>

#include "Client/Quorix/widgets/qt_test_application.h"

namespace quorix::client {
namespace {

xcb_generic_event_t coreEvent(std::uint8_t type, bool sent = false) {
  xcb_generic_event_t event{};
  event.response_type = static_cast<std::uint8_t>(type | (sent ? 0x80 : 0));
  return event;
}

xcb_generic_event_t inputExtensionEvent(std::uint16_t eventType) {
  xcb_ge_generic_event_t generic{};
  generic.response_type = XCB_GE_GENERIC;
  generic.event_type = eventType;
  xcb_generic_event_t event{};
  static_assert(sizeof event == sizeof generic);
  std::memcpy(&event, &generic, sizeof event);
  return event;
}

TEST(DisplayEventsAtEndTest, OnceEndingOnlyWhatAPersonTypedOrClickedIsFollowed) {
  struct Case {
    const char* name;
    xcb_generic_event_t event;
    bool droppedAtEnd;
  } cases[] = {
      {"key press", coreEvent(XCB_KEY_PRESS), false},
      {"key release", coreEvent(XCB_KEY_RELEASE), false},
      {"button press", coreEvent(XCB_BUTTON_PRESS), false},
      {"button release", coreEvent(XCB_BUTTON_RELEASE), false},
      {"focus in", coreEvent(XCB_FOCUS_IN), false},
      {"focus out", coreEvent(XCB_FOCUS_OUT), false},
      {"input extension key press", inputExtensionEvent(2), false},
      {"input extension button release", inputExtensionEvent(5), false},
      {"an extension's own event (the keyboard's state)", coreEvent(85), false},
      {"property change", coreEvent(XCB_PROPERTY_NOTIFY), true},
      {"property change sent by another client", coreEvent(XCB_PROPERTY_NOTIFY, true), true},
      {"exposure", coreEvent(XCB_EXPOSE), true},
      {"configure", coreEvent(XCB_CONFIGURE_NOTIFY), true},
      {"map", coreEvent(XCB_MAP_NOTIFY), true},
      {"client message", coreEvent(XCB_CLIENT_MESSAGE), true},
      {"pointer enters", coreEvent(XCB_ENTER_NOTIFY), true},
      {"pointer moves", coreEvent(XCB_MOTION_NOTIFY), true},
      {"input extension pointer moves", inputExtensionEvent(6), true},
  };
  widgets::testApplication();
  CDisplayEventsAtEnd filter;
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(filter.nativeEventFilter("xcb_generic_event_t", &c.event, nullptr));
  }
  // Asked for on another thread, as the signal that ends the program is.
  std::thread([&] { filter.dropFromNowOn(); }).join();
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(filter.nativeEventFilter("xcb_generic_event_t", &c.event, nullptr), c.droppedAtEnd);
  }
}

TEST(DisplayEventsAtEndTest, OnceEndingNoWindowIsRepaintedAndNoTimerRuns) {
  struct Case {
    const char* name;
    QEvent::Type type;
    bool droppedAtEnd;
  } cases[] = {
      {"update request", QEvent::UpdateRequest, true},
      {"update later", QEvent::UpdateLater, true},
      {"paint", QEvent::Paint, true},
      {"timer", QEvent::Timer, true},
      {"key press", QEvent::KeyPress, false},
      {"close", QEvent::Close, false},
      {"deferred delete", QEvent::DeferredDelete, false},
      {"queued call", QEvent::MetaCall, false},
  };
  widgets::testApplication();
  CDisplayEventsAtEnd filter;
  QObject receiver;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QEvent event(c.type);
    EXPECT_FALSE(filter.eventFilter(&receiver, &event));
  }
  filter.dropFromNowOn();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QEvent event(c.type);
    EXPECT_EQ(filter.eventFilter(&receiver, &event), c.droppedAtEnd);
  }
}

// Installed in the application: a timer that is due once the end is asked
// for does not run, and a queued call still does.
TEST(DisplayEventsAtEndTest, InstalledItKeepsADueTimerFromRunningAfterTheEndIsAsked) {
  QApplication& application = widgets::testApplication();
  CDisplayEventsAtEnd filter;
  filter.install();
  bool timerRan = false;
  QTimer timer;
  timer.setSingleShot(true);
  QObject::connect(&timer, &QTimer::timeout, [&] { timerRan = true; });
  timer.start(0);
  filter.dropFromNowOn();
  // A queued call posted after the timer was due: by the time it runs, the
  // timer's turn has come and gone.
  QMetaObject::invokeMethod(
      &application, [] { QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection); },
      Qt::QueuedConnection);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_FALSE(timerRan);
}

}  // namespace
}  // namespace quorix::client
