// Window tests on a private X display with a window manager (Platform's
// PrivateDisplay), given real input as a person gives it (the X test
// extension). Without the programs the display needs installed the tests are
// skipped; a display that is installed and does not come up fails them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <string>
#include <vector>

#include "Client/Quorix/widgets/qt_test_application.h"
#include "Platform/testing/private_display.h"

#ifndef QUORIX_SCREENSHOT_DIR
#error "QUORIX_SCREENSHOT_DIR names the screenshot folder; link qx_widget_test_support"
#endif

namespace quorix::widgets {

// A managed desktop of this size, with the panel and its tray when asked.
inline platform::PrivateDisplay::Options managedDesktop(int width, int height, bool panel = false) {
  platform::PrivateDisplay::Options options;
  options.width = width;
  options.height = height;
  options.windowManager = true;
  options.panel = panel;
  return options;
}

// Sets display to the display of this test program
// (PrivateDisplay::forThisProgram), or to null with the test skipped (a
// program not installed) or failed. Called from a fixture's SetUp, before
// the application is made.
inline void startPrivateDesktop(const platform::PrivateDisplay::Options& options, platform::PrivateDisplay*& display) {
  std::string why;
  display = platform::PrivateDisplay::forThisProgram(options, why);
  if (display != nullptr) return;
  if (why.rfind("not installed", 0) == 0) GTEST_SKIP() << why;
  FAIL() << why;
}

// A fixture whose windows show on the private desktop: SetUp starts it (or
// skips or fails the test), makes the application and checks that it runs
// on the X platform. A derived SetUp goes on only when onDesktop().
class DesktopTest : public ::testing::Test {
 protected:
  explicit DesktopTest(platform::PrivateDisplay::Options options) : options_(options) {}

  void SetUp() override {
    startPrivateDesktop(options_, display_);
    if (display_ == nullptr) return;
    testApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
  }
  bool onDesktop() const { return display_ != nullptr && !IsSkipped() && !HasFailure(); }

  // Where the X server shows the window (an empty rectangle when it knows
  // no such window). The window shown is the one of the widget's window
  // handle, which a widget made a window after its creation (a tip that is a
  // child of its field) does not name in its own id.
  QRect placeOnScreen(const QWidget& window) const {
    const WId id = window.windowHandle() != nullptr ? window.windowHandle()->winId() : window.winId();
    int x = 0, y = 0, width = 0, height = 0;
    if (!display_->placeOnScreen(static_cast<xcb_window_t>(id), x, y, width, height)) return {};
    return QRect(x, y, width, height);
  }
  // True once the window is where the X server shows it.
  bool placedWhereItThinks(const QWidget& window) const {
    const QRect place = placeOnScreen(window);
    return !place.isEmpty() && place.topLeft() == window.geometry().topLeft();
  }
  // "x,y width x height" of the window as the X server shows it.
  std::string placeText(const QWidget& window) const {
    const QRect place = placeOnScreen(window);
    return std::to_string(place.x()) + "," + std::to_string(place.y()) + " " + std::to_string(place.width()) +
           " x " + std::to_string(place.height());
  }
  // Where a point of a widget is on the screen, as the X server shows its
  // window.
  QPoint onScreen(QWidget* widget, QPoint at) const {
    QWidget* window = widget->window();
    const QRect place = placeOnScreen(*window);
    EXPECT_FALSE(place.isEmpty()) << "the X server shows no window for " << window->metaObject()->className();
    return place.topLeft() + widget->mapTo(window, at);
  }

  // Input as a person gives it: the pointer moved to a point of the screen
  // and the button clicked there the given number of times.
  bool clickAt(QPoint global, int button = 1, int clicks = 1) {
    std::vector<std::string> arguments = {"mousemove", std::to_string(global.x()), std::to_string(global.y()), "click"};
    if (clicks != 1) arguments.insert(arguments.end(), {"--repeat", std::to_string(clicks)});
    arguments.push_back(std::to_string(button));
    return display_->input(arguments);
  }
  // A left click on a point of the widget, or its middle.
  bool click(QWidget* widget, QPoint at) { return clickAt(onScreen(widget, at)); }
  bool click(QWidget* widget) { return click(widget, widget->rect().center()); }
  // The pointer moved onto a point of the widget, to rest there.
  bool rest(QWidget* widget, QPoint at) {
    const QPoint global = onScreen(widget, at);
    return display_->input({"mousemove", std::to_string(global.x()), std::to_string(global.y())});
  }
  bool type(const std::string& text, int delayMs = 30) {
    return display_->input({"type", "--delay", std::to_string(delayMs), text});
  }
  bool key(const std::string& name) { return display_->input({"key", name}); }

  // What the screen shows around the window (tips included), reaching the
  // given margins beyond it, as build/screenshots/<name>.png; true when the
  // picture was written.
  bool saveScreenAround(QWidget& window, const QString& name, int left, int top, int right, int bottom) {
    QApplication::processEvents();
    const QPoint at = onScreen(&window, QPoint(0, 0));
    const QPixmap shown = QGuiApplication::primaryScreen()->grabWindow(
        0, at.x() - left, at.y() - top, window.width() + left + right, window.height() + top + bottom);
    const QString folder = QStringLiteral(QUORIX_SCREENSHOT_DIR);
    return QDir().mkpath(folder) && shown.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"), "PNG");
  }

  platform::PrivateDisplay* display_ = nullptr;

 private:
  platform::PrivateDisplay::Options options_;
};

}  // namespace quorix::widgets
