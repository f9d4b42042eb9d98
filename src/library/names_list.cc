/*
 * Appends one entry per call, so a list grows in place; each kind is already a digit character.
 */
#include "library/names_list.h"

#include "platform/handle_registry.h"

void appendListEntry(std::string& list, std::string_view name, TWListKind kind, const TWHostNamed* object) {
  list.append(name);
  list.push_back('[');
  list.push_back(static_cast<char>(kind));
  list.push_back(':');
  list.append(handleText(object));
  list.push_back(']');
  list.append(kNamesSeparator);
}
