#include "library/swar_alias.h"

#include <array>

namespace {

// Index = position - 1. The Hindustani names repeat for the two forms of a
// degree (komal Re and Re are both "Re"; the komal mark tells them apart),
// while the Carnatic names already differ.
const std::array<TWSwarAlias, 12>& semitoneForms() {
  static const std::array<TWSwarAlias, 12> forms = {{
      {"s", "Sa", "saa", "Sa", "s"},
      {"r", "Re", "ro", "Ra", "r"},
      {"r", "Re", "ro", "Ri", "k"},
      {"g", "Ga", "ga", "Gi", "ki"},
      {"g", "Ga", "ga", "Gu", "ku"},
      {"m", "Ma", "ma", "Ma", "m"},
      {"m", "Ma", "ma", "Mi", "mi"},
      {"p", "Pa", "p", "Pa", "p"},
      {"d", "Dha", "Qa", "Da", "t"},
      {"d", "Dha", "Qa", "Di", "ti"},
      {"n", "Ni", "naI", "Ni", "ni"},
      {"n", "Ni", "naI", "Nu", "V"},
  }};
  return forms;
}

}  // namespace

const TWSwarAlias* TWSwarAlias::semitone(int index) {
  if (index < 0 || index >= 12) return nullptr;
  return &semitoneForms()[static_cast<std::size_t>(index)];
}

const TWSwarAlias& TWSwarAlias::komalMark() {
  static const TWSwarAlias mark{"-", "komal", "kaomala", "", ""};
  return mark;
}

const TWSwarAlias& TWSwarAlias::tivraMark() {
  static const TWSwarAlias mark{"+", "tivra", "tIva`", "", ""};
  return mark;
}
