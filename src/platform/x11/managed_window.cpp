#include "platform/x11/managed_window.h"

#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace velunar::platform::x11 {
namespace {

// Requests in a pager's name count as the user's wish; window managers grant them even where
// they keep programs from taking the focus.
constexpr std::uint32_t kAsPager = 2;

// No decorations, and of the window manager's commands only Move and Close.
constexpr std::uint32_t kMotifFunctionsAndDecorations = 1 | 2;
constexpr std::uint32_t kMotifMoveAndClose = 4 | 32;
constexpr std::array<std::uint32_t, 5> kMotifHints{kMotifFunctionsAndDecorations,
                                                   kMotifMoveAndClose, 0, 0, 0};

// Set in the type of an event that comes from another client and not from the server.
constexpr int kSentEvent = 0x80;

template <class Specific>
const Specific& As(const xcb_generic_event_t& event) {
  return reinterpret_cast<const Specific&>(event);
}

std::optional<Event> LeftButton(Event::Kind kind, const xcb_button_press_event_t& button) {
  if (button.detail != XCB_BUTTON_INDEX_1) {
    return std::nullopt;
  }
  return Event{kind, {button.event_x, button.event_y}};
}

}  // namespace

ManagedWindow::ManagedWindow(const Connection& connection, const std::string& caption, Rect bounds)
    : connection_(connection),
      x_(connection.Get()),
      id_(xcb_generate_id(x_)),
      width_(bounds.Width()),
      height_(bounds.Height()),
      destination_(bounds.Origin()) {
  const std::uint32_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                               XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_VISIBILITY_CHANGE;
  const xcb_rectangle_t at = ToNative(bounds);
  xcb_create_window(x_, XCB_COPY_FROM_PARENT, id_, connection.Screen().root, at.x, at.y, at.width,
                    at.height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                    XCB_CW_EVENT_MASK, &events);

  const std::string name_and_class = caption + '\0' + caption + '\0';
  xcb_icccm_set_wm_class(x_, id_, static_cast<std::uint32_t>(name_and_class.size()),
                         name_and_class.data());
  xcb_icccm_set_wm_name(x_, id_, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(caption.size()),
                        caption.data());

  xcb_icccm_wm_hints_t hints{};
  xcb_icccm_wm_hints_set_input(&hints, 1);
  xcb_icccm_set_wm_hints(x_, id_, &hints);

  SetProperty("WM_PROTOCOLS", XCB_ATOM_ATOM, std::array{connection.Atom("WM_DELETE_WINDOW")});
  SetProperty("_MOTIF_WM_HINTS", connection.Atom("_MOTIF_WM_HINTS"), kMotifHints);
}

ManagedWindow::~ManagedWindow() {
  // Waits for the server, which would drop the last requests of a program that has already gone.
  Own(xcb_request_check(x_, xcb_destroy_window_checked(x_, id_)));
}

void ManagedWindow::Show() {
  // Window managers forget a window when it hides, so each showing starts from scratch.
  WriteState();

  // A position that passes for the user's choice is exempt from automatic placement.
  const Point position = Position();
  xcb_size_hints_t hints{};
  xcb_icccm_size_hints_set_position(&hints, 1, position.x, position.y);
  xcb_icccm_size_hints_set_win_gravity(&hints, XCB_GRAVITY_STATIC);
  xcb_icccm_size_hints_set_min_size(&hints, width_, height_);
  xcb_icccm_size_hints_set_max_size(&hints, width_, height_);
  xcb_icccm_set_wm_normal_hints(x_, id_, &hints);
  Move(position);

  xcb_map_window(x_, id_);
  xcb_flush(x_);
  shown_ = true;
}

void ManagedWindow::Hide() {
  destination_ = Position();
  shown_ = false;
  xcb_unmap_window(x_, id_);
}

Point ManagedWindow::Position() const { return destination_ ? *destination_ : PositionOnServer(); }

Point ManagedWindow::PositionOnServer() const {
  // The window's own coordinates are relative to the frame that the window manager put it in.
  const auto request = xcb_translate_coordinates(x_, id_, connection_.Screen().root, 0, 0);
  const auto reply = connection_.Require(xcb_translate_coordinates_reply(x_, request, nullptr));
  return {reply->dst_x, reply->dst_y};
}

void ManagedWindow::Move(Point position) {
  destination_ = position;
  const std::array values{position.x, position.y};
  xcb_configure_window(x_, id_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values.data());
}

void ManagedWindow::SetAboveAndActivate(bool above) {
  above_ = above;
  if (!connection_.HasWindowManager()) {
    WriteState();  // For one that starts later.
    Raise();
    xcb_set_input_focus(x_, XCB_INPUT_FOCUS_POINTER_ROOT, id_, XCB_CURRENT_TIME);
  }
  // In either case, since one may have started just now and have read the old state.
  AskManager("_NET_WM_STATE",
             {above ? 1U : 0U, connection_.Atom("_NET_WM_STATE_ABOVE"), 0, kAsPager});
  AskManager("_NET_ACTIVE_WINDOW", {kAsPager, XCB_CURRENT_TIME});
}

// Without a window manager nobody else keeps the window on top. Waiting for an idle moment keeps
// two such windows from raising themselves over each other at full speed.
void ManagedWindow::StayAbove() {
  if (std::exchange(covered_, false) && above_ && !connection_.HasWindowManager()) {
    Raise();
  }
}

// A window manager reads this only when it takes the window on; after that it has to be asked.
void ManagedWindow::WriteState() const {
  std::vector state{connection_.Atom("_NET_WM_STATE_SKIP_TASKBAR"),
                    connection_.Atom("_NET_WM_STATE_SKIP_PAGER")};
  if (above_) {
    state.push_back(connection_.Atom("_NET_WM_STATE_ABOVE"));
  }
  SetProperty("_NET_WM_STATE", XCB_ATOM_ATOM, state);
}

void ManagedWindow::Raise() const {
  const std::uint32_t mode = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(x_, id_, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
}

std::optional<Event> ManagedWindow::Translate(const xcb_generic_event_t& event) {
  switch (event.response_type & ~kSentEvent) {
    case XCB_BUTTON_PRESS:
      return LeftButton(Event::Kind::LeftButtonDown, As<xcb_button_press_event_t>(event));
    case XCB_BUTTON_RELEASE:
      return LeftButton(Event::Kind::LeftButtonUp, As<xcb_button_release_event_t>(event));
    case XCB_CLIENT_MESSAGE: {
      const auto& message = As<xcb_client_message_event_t>(event);
      if (message.type == connection_.Atom("WM_PROTOCOLS") &&
          message.data.data32[0] == connection_.Atom("WM_DELETE_WINDOW")) {
        return Event{Event::Kind::CloseRequest};
      }
      break;
    }
    case XCB_DESTROY_NOTIFY:
      return Event{Event::Kind::CloseRequest};
    case XCB_MAP_NOTIFY:
      destination_.reset();  // The window manager has placed it, as asked or otherwise.
      break;
    case XCB_CONFIGURE_NOTIFY:
      if (shown_ && destination_ && destination_ == PositionOnServer()) {
        destination_.reset();
      }
      break;
    case XCB_VISIBILITY_NOTIFY:
      covered_ = As<xcb_visibility_notify_event_t>(event).state != XCB_VISIBILITY_UNOBSCURED;
      break;
    default:
      break;
  }
  return std::nullopt;
}

void ManagedWindow::SetProperty(std::string_view name, xcb_atom_t type,
                                std::span<const std::uint32_t> values) const {
  xcb_change_property(x_, XCB_PROP_MODE_REPLACE, id_, connection_.Atom(name), type, 32,
                      static_cast<std::uint32_t>(values.size()), values.data());
}

void ManagedWindow::AskManager(std::string_view message,
                               std::initializer_list<std::uint32_t> arguments) const {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = id_;
  event.type = connection_.Atom(message);
  std::ranges::copy(arguments, event.data.data32);
  xcb_send_event(x_, 0, connection_.Screen().root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&event));
}

}  // namespace velunar::platform::x11
