// Integers as files store them, whatever the processor's own byte order.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>

namespace velunar::forms {

template <std::integral Integer>
constexpr Integer LittleEndian(std::span<const std::uint8_t> bytes, std::size_t offset) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < sizeof(Integer); ++i) {
    value |= std::uint64_t{bytes[offset + i]} << (8 * i);
  }
  return static_cast<Integer>(value);
}

}  // namespace velunar::forms
