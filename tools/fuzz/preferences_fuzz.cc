// libFuzzer harness for "Preferences.dat": any bytes in the file must be
// read whole or refused leaving every setting as it was, without a crash or
// a leak; settings that were read must be saved and read back unchanged.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/class_registry.h"
#include "settings/preferences.h"
#include "platform/native_path.h"
#include "platform/rw_stream.h"

namespace {

// The strings and fractions of the file are objects of registered classes.
const bool kRegistered = (registerPersistentClasses(), true);

// This process's own directory: parallel jobs must not share the file.
const std::string& workDirectory() {
  static const std::string directory = [] {
    std::filesystem::path made = std::filesystem::temp_directory_path() / ("vela-fuzz-prefs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(made);
    return made.string();
  }();
  return directory;
}

std::string storedBytes(const TWPreferences& preferences) {
  std::ostringstream bytes;
  RWpostream out(bytes);
  preferences.saveValues(out);
  return bytes.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)kRegistered;
  const std::string& directory = workDirectory();
  {
    std::ofstream file(joinPath(directory, TWPreferences::kFileName), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TWPreferences preferences;
  // Loading sets the directories in every case.
  TWPreferences expected;
  expected.setDirectories(directory);
  const std::string defaults = storedBytes(expected);
  TWPreferencesLoadResult result = preferences.load(directory);
  if (result.status != TWPreferencesLoadStatus::loaded) {
    // Refused or newer: nothing of the file applies.
    if (storedBytes(preferences) != defaults) __builtin_trap();
    return 0;
  }
  const std::string read = storedBytes(preferences);
  if (!preferences.save(directory)) __builtin_trap();
  TWPreferences again;
  if (again.load(directory).status != TWPreferencesLoadStatus::loaded || storedBytes(again) != read) __builtin_trap();
  return 0;
}
