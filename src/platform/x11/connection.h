// The connection to the X server, and what can be learnt from it without a window.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "platform/geometry.h"

namespace velunar::platform::x11 {

// xcb hands out replies and events in memory from malloc.
struct Free {
  void operator()(void* memory) const { std::free(memory); }
};

template <class Reply>
std::unique_ptr<Reply, Free> Own(Reply* reply) {
  return std::unique_ptr<Reply, Free>(reply);
}

// X has only 16 bits for each of these, so clip anything that may be larger first.
inline xcb_rectangle_t ToNative(Rect rect) {
  return {static_cast<std::int16_t>(rect.left), static_cast<std::int16_t>(rect.top),
          static_cast<std::uint16_t>(rect.Width()), static_cast<std::uint16_t>(rect.Height())};
}

// Windows, pixmaps and graphics contexts belong to the connection and end with it.
class Connection {
 public:
  Connection();

  xcb_connection_t* Get() const { return connection_.get(); }
  const xcb_screen_t& Screen() const { return *screen_; }

  xcb_atom_t Atom(std::string_view name) const;
  Rect PrimaryMonitor() const;
  bool HasWindowManager() const;

  void RequireAlive() const;

  // Takes over a reply without which the program cannot go on.
  template <class Reply>
  std::unique_ptr<Reply, Free> Require(Reply* reply) const {
    if (reply == nullptr) {
      FailForLackOfReply();
    }
    return Own(reply);
  }

 private:
  struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
  };

  bool HasExtension(xcb_extension_t& extension) const;
  [[noreturn]] void FailForLackOfReply() const;

  std::unique_ptr<xcb_connection_t, Disconnect> connection_;
  const xcb_screen_t* screen_ = nullptr;
};

}  // namespace velunar::platform::x11
