#pragma once
// Shadow and stencil layer sets of lights and projection shapes. A bit past the end of a set is
// the caller's mistake (scripts pass layer numbers through): it raises the standard range error
// and leaves the set as it was, so the script layer can turn it into a script error.

#include <bitset>
#include <cstddef>
#include <stdexcept>

template <std::size_t N>
void SetLayerBit(std::bitset<N>& layers, unsigned int bit, bool on) {
  if (bit >= N) throw std::out_of_range("invalid bitset<N> position");
  layers.set(bit, on);
}
