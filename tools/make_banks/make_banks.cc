// make_banks: synthesizes the player's sound banks and writes them as DLS
// files into a directory (the build's run/DLS/).
//
//   make_banks <output directory> [file name...]
//
// Without file names it writes every bank; each file is replaced safely.
// The output depends on nothing but this program, so every build writes the
// same bytes.
#include <filesystem>
#include <iostream>
#include <string>

#include "banks.h"
#include "platform/safe_file.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: make_banks <output directory> [file name...]\n";
    return 2;
  }
  std::filesystem::path dir(argv[1]);
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::cerr << "make_banks: cannot create " << dir.string() << ": " << error.message() << "\n";
    return 1;
  }
  int made = 0;
  for (const vela_banks::BankFile& file : vela_banks::bankFiles()) {
    bool wanted = argc == 2;
    for (int i = 2; i < argc; ++i) wanted = wanted || file.fileName == argv[i];
    if (!wanted) continue;
    std::string bytes = vela_banks::writeDls(file.build());
    std::string reason;
    std::string target = (dir / file.fileName).string();
    if (!replaceFileSafely(target, [&](std::ostream& out) { out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())); },
                           &reason)) {
      std::cerr << "make_banks: cannot write " << target << ": " << reason << "\n";
      return 1;
    }
    ++made;
  }
  if (made != (argc == 2 ? static_cast<int>(vela_banks::bankFiles().size()) : argc - 2)) {
    std::cerr << "make_banks: unknown bank file name\n";
    return 2;
  }
  return 0;
}
