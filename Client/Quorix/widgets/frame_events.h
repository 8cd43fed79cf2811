// The client's private messages as Qt events. Each event's type is the
// message's number (above QEvent::User), and it also carries the message's
// name: two messages share 0x401, so receivers dispatch on the name.
// Payload blocks travel inside the event and are freed with it, whatever the
// handler did.
#pragma once

#include <QEvent>
#include <cstdint>
#include <string>
#include <vector>

#include "Client/Quorix/vocabulary/private_messages.h"

namespace quorix::client {

class PrivateMessageEvent : public QEvent {
 public:
  PrivateMessageEvent(PrivateMessage name, std::intptr_t wParam = 0, std::intptr_t lParam = 0,
                      std::vector<std::uint8_t> payload = {})
      : QEvent(static_cast<QEvent::Type>(messageNumber(name))),
        name_(name),
        wParam_(wParam),
        lParam_(lParam),
        payload_(std::move(payload)) {}

  PrivateMessage name() const { return name_; }
  int number() const { return static_cast<int>(type()); }
  std::intptr_t wParam() const { return wParam_; }
  std::intptr_t lParam() const { return lParam_; }
  const std::vector<std::uint8_t>& payload() const { return payload_; }

 private:
  PrivateMessage name_;
  std::intptr_t wParam_;
  std::intptr_t lParam_;
  std::vector<std::uint8_t> payload_;
};

// Requests from other threads that the frame carries out on its own thread.
inline constexpr QEvent::Type kFrameTimerEvent = static_cast<QEvent::Type>(QEvent::User + 20000);
inline constexpr QEvent::Type kTrayStateEvent = static_cast<QEvent::Type>(QEvent::User + 20001);
inline constexpr QEvent::Type kCommandEvent = static_cast<QEvent::Type>(QEvent::User + 20002);

class FrameTimerEvent : public QEvent {
 public:
  FrameTimerEvent(int id, int periodMs) : QEvent(kFrameTimerEvent), id_(id), periodMs_(periodMs) {}
  int id() const { return id_; }
  int periodMs() const { return periodMs_; }  // 0: kill

 private:
  int id_;
  int periodMs_;
};

class TrayStateEvent : public QEvent {
 public:
  TrayStateEvent(int icon, std::string tooltip) : QEvent(kTrayStateEvent), icon_(icon), tooltip_(std::move(tooltip)) {}
  int icon() const { return icon_; }
  const std::string& tooltip() const { return tooltip_; }

 private:
  int icon_;
  std::string tooltip_;
};

// A WM_COMMAND posted to the frame.
class CommandEvent : public QEvent {
 public:
  explicit CommandEvent(int id) : QEvent(kCommandEvent), id_(id) {}
  int id() const { return id_; }

 private:
  int id_;
};

}  // namespace quorix::client
