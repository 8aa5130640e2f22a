/*
 * Connects to the X server and asks it things that hold for the whole display. The constructor
 * settles the connection and the screen that the later queries rely on. Those queries wait for the
 * server's answer; where one is missing, Require throws, while PrimaryMonitor falls back to the
 * whole screen.
 */
#include "platform/x11/connection.h"

#include <xcb/randr.h>
#include <xcb/shape.h>

#include <csignal>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace velunar::platform::x11 {

Connection::Connection() {
  // Otherwise a write to a server that has gone would kill the program without a word.
  std::signal(SIGPIPE, SIG_IGN);

  int screen_number = 0;
  connection_.reset(xcb_connect(nullptr, &screen_number));
  // xcb_connect returns an object even when it fails, so a null check would miss the error.
  if (xcb_connection_has_error(Get()) != 0) {
    const char* display = std::getenv("DISPLAY");
    throw std::runtime_error(display == nullptr || *display == '\0'
                                 ? "Cannot open the display: DISPLAY is not set"
                                 : "Cannot open the display " + std::string(display));
  }
  if (!HasExtension(xcb_shape_id)) {
    throw std::runtime_error("Cannot shape the window: the display has no SHAPE extension");
  }

  // The screens can only be reached by stepping: display ":0.1" gives number 1, hence one step.
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(Get()));
  for (int i = 0; i < screen_number; ++i) {
    xcb_screen_next(&screens);
  }
  // Points into the setup data that the connection owns, so it must not outlive connection_.
  screen_ = screens.data;
}

xcb_atom_t Connection::Atom(std::string_view name) const {
  // The 0 has the server create an unknown name. Each call costs a round trip.
  const auto request =
      xcb_intern_atom(Get(), 0, static_cast<std::uint16_t>(name.size()), name.data());
  return Require(xcb_intern_atom_reply(Get(), request, nullptr))->atom;
}

Rect Connection::PrimaryMonitor() const {
  const Rect whole_screen{0, 0, screen_->width_in_pixels, screen_->height_in_pixels};
  if (!HasExtension(xcb_randr_id)) {
    return whole_screen;
  }
  // Monitors came with RandR 1.5; an older server sends no reply.
  xcb_discard_reply(Get(), xcb_randr_query_version(Get(), 1, 5).sequence);
  const auto request = xcb_randr_get_monitors(Get(), screen_->root, 1);
  const auto reply = Own(xcb_randr_get_monitors_reply(Get(), request, nullptr));
  if (!reply || reply->nMonitors == 0) {
    return whole_screen;
  }

  auto monitors = xcb_randr_get_monitors_monitors_iterator(reply.get());
  // The first monitor stands in when none is marked primary. `chosen` points into `reply`.
  const xcb_randr_monitor_info_t* chosen = monitors.data;
  for (; monitors.rem > 0; xcb_randr_monitor_info_next(&monitors)) {
    if (monitors.data->primary != 0) {
      chosen = monitors.data;
    }
  }
  return Rect::At({chosen->x, chosen->y}, chosen->width, chosen->height);
}

bool Connection::HasWindowManager() const {
  const auto request = xcb_get_window_attributes(Get(), screen_->root);
  const auto root = Require(xcb_get_window_attributes_reply(Get(), request, nullptr));
  // The server grants this event mask on the root to one client at a time, the window manager.
  return (root->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) != 0;
}

bool Connection::HasExtension(xcb_extension_t& extension) const {
  const auto* data = xcb_get_extension_data(Get(), &extension);
  // Without this, a lost connection would pass for a missing extension.
  RequireAlive();
  return data != nullptr && data->present != 0;
}

void Connection::RequireAlive() const {
  if (xcb_connection_has_error(Get()) != 0) {
    throw std::runtime_error("The connection to the display was lost");
  }
}

void Connection::FailForLackOfReply() const {
  RequireAlive();
  throw std::runtime_error("The display refused a request");
}

}  // namespace velunar::platform::x11
