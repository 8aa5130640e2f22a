// The window's dealings with the window manager: where it is, whether it shows, and what it
// stands above. All of it also works when there is no window manager.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/window_system.h"
#include "platform/x11/connection.h"

namespace velunar::platform::x11 {

class ManagedWindow {
 public:
  ManagedWindow(const Connection& connection, const std::string& caption, Rect bounds);
  ManagedWindow(const ManagedWindow&) = delete;
  ManagedWindow& operator=(const ManagedWindow&) = delete;
  ~ManagedWindow();

  xcb_window_t Id() const { return id_; }

  void Show();
  void Hide();
  Point Position() const;
  void Move(Point position);
  void SetAboveAndActivate(bool above);

  std::optional<Event> Translate(const xcb_generic_event_t& event);
  // Call when idle.
  void StayAbove();

 private:
  Point PositionOnServer() const;
  void WriteState() const;
  void Raise() const;
  void SetProperty(std::string_view name, xcb_atom_t type,
                   std::span<const std::uint32_t> values) const;
  void AskManager(std::string_view message, std::initializer_list<std::uint32_t> arguments) const;

  const Connection& connection_;
  xcb_connection_t* x_;
  xcb_window_t id_;
  int width_;
  int height_;
  // A move takes a detour through the window manager, so the server's answer is out of date for
  // a while. This is where the window belongs, until it has been seen there. It also carries the
  // drift to its end under metacity and icewm, which hold windows back at the screen's edge.
  std::optional<Point> destination_;
  bool shown_ = false;
  bool above_ = false;
  bool covered_ = false;
};

}  // namespace velunar::platform::x11
