/*
 * Lists the bank files, each with a builder that runs only when called, and stores an instrument
 * at its two locales.
 */
#include "banks.h"

namespace vela_banks {

void addInstrument(DlsCollection& collection, const std::string& name, std::uint8_t program,
                   std::vector<DlsRegion> regions) {
  DlsInstrument asDefined{name, dlsUlBank(kBankMsb, kBankLsb), program, regions};
  DlsInstrument forFluidSynth{name, fluidSynthUlBank(kBankMsb), program, std::move(regions)};
  collection.instruments.push_back(std::move(asDefined));
  collection.instruments.push_back(std::move(forFluidSynth));
}

std::vector<BankFile> bankFiles() {
  std::vector<BankFile> files = {{"Tabla.dls", tablaBank}};
  // Each builder keeps a reference to its range, so the vector behind tanpuraRanges() must outlive
  // the list.
  for (const TanpuraRange& range : tanpuraRanges())
    files.push_back({range.file, [&range] { return tanpuraBank(range); }});
  files.push_back({"Harmonium.dls", harmoniumBank});
  return files;
}

}  // namespace vela_banks
