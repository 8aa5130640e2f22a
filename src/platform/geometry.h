// Points and rectangles, in pixels.
#pragma once

#include <algorithm>

namespace velunar {

struct Point {
  int x = 0;
  int y = 0;

  bool operator==(const Point&) const = default;
};

// The right and bottom edges lie just outside the rectangle.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  static Rect At(Point origin, int width, int height) {
    return {origin.x, origin.y, origin.x + width, origin.y + height};
  }

  Point Origin() const { return {left, top}; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  // A negative size counts as empty too, because that is what ClippedTo leaves of rectangles that
  // do not meet: {0, 0, 10, 10} clipped to {20, 0, 30, 10} has its left edge at 20 and its right
  // edge at 10.
  bool Empty() const { return right <= left || bottom <= top; }

  bool Contains(Point point) const {
    return left <= point.x && point.x < right && top <= point.y && point.y < bottom;
  }

  Rect ClippedTo(const Rect& limit) const {
    return {std::max(left, limit.left), std::max(top, limit.top), std::min(right, limit.right),
            std::min(bottom, limit.bottom)};
  }

  // The smallest rectangle that holds both.
  Rect JoinedWith(const Rect& other) const {
    // An empty rectangle still has a position, which must not stretch the result: {0, 0, 0, 0}
    // joined with {50, 50, 60, 60} would otherwise reach back to the corner at 0, 0.
    if (Empty() || other.Empty()) {
      return Empty() ? other : *this;
    }
    return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
            std::max(bottom, other.bottom)};
  }

  bool operator==(const Rect&) const = default;
};

}  // namespace velunar
