// A generated Tabla base of a given number of items, for the file rows: a
// root "All" holding folders of bols and folders of cycles, the cycles
// playing bols and, in chains of up to ten, the cycle made before them.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

class TWInstrument;

namespace vela_bench {

// The instrument with its library of `items` items (the root's default
// item "Silence" is one of them), written to `path` as a component file.
// Returns the number of items made; throws when the file cannot be written.
std::size_t writeGeneratedBase(const std::string& path, std::size_t items);

}  // namespace vela_bench
