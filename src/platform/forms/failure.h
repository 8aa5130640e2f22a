// Run-time failures, and arithmetic that fails instead of going wrong. Nothing recovers from a
// failure: it unwinds to main, which reports it and ends the program.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <stdexcept>

namespace velunar::forms {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An overflow, a division by zero and an invalid operation all leave a result that is not finite.
template <std::floating_point Float>
Float Checked(Float result) {
  if (!std::isfinite(result)) {
    throw Failure("Floating-point fault");
  }
  return result;
}

// A double holds every integer of up to 32 bits exactly, so no sum overflows on its way here.
template <std::integral Integer>
Integer Narrow(double whole_number) {
  static_assert(sizeof(Integer) <= sizeof(std::int32_t));
  using Limits = std::numeric_limits<Integer>;
  if (Checked(whole_number) < Limits::min() || whole_number > Limits::max()) {
    throw Failure("Arithmetic overflow");
  }
  return static_cast<Integer>(whole_number);
}

}  // namespace velunar::forms
