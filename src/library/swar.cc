/*
 * Gives a note its names and its stored form. Names are looked up in the constant alias table by
 * position, while saving and restoring move the five fields through a stream, with files older
 * than "VN300" sent to the legacy reader.
 */
#include "library/swar.h"

#include "library/swar_alias.h"
#include "library/swar_legacy.h"
#include "platform/rw_stream.h"

namespace {

const TWSwarAlias* formsOf(const TWSwar& note) { return TWSwarAlias::semitone(int(note.position()) - 1); }

}  // namespace

RWCString TWSwar::name(bool hindustani) const {
  const TWSwarAlias* forms = formsOf(*this);
  if (forms == nullptr) return RWCString();
  return hindustani ? forms->hindustaniName : forms->carnaticName;
}

RWCString TWSwar::vernacularName(bool hindustani) const {
  const TWSwarAlias* forms = formsOf(*this);
  if (forms == nullptr) return RWCString();
  return hindustani ? forms->hindustaniVernacular : forms->carnaticVernacular;
}

RWCString TWSwar::fullName(bool hindustani) const {
  RWCString text = name(hindustani);
  if (!hindustani || text.isNull()) return text;
  // Position 2 becomes "Re (komal)", while position 3 stays plain "Re".
  if (komal()) text += " (" + TWSwarAlias::komalMark().hindustaniName.str() + ")";
  else if (tivra()) text += " (" + TWSwarAlias::tivraMark().hindustaniName.str() + ")";
  return text;
}

void TWSwar::saveGuts(RWvostream& out) const {
  RWCollectable::saveGuts(out);
  out << fields_.key << fields_.position << fields_.octave;
  out << std::int32_t{fields_.komal ? 1 : 0} << std::int32_t{fields_.tivra ? 1 : 0};
}

void TWSwar::restoreGuts(RWvistream& in) {
  RWCollectable::restoreGuts(in);
  if (!in.readsAtLeast("VN300")) {
    auto texts = std::make_unique<TWSwarLegacyTexts>();
    // The fields and texts are stored only after the whole read, so an exception leaves the note
    // unchanged.
    fields_ = readLegacySwarFields(in, *texts);
    legacyTexts_ = std::move(texts);
    return;
  }
  TWSwarFields read;
  std::int32_t komal = 0;
  std::int32_t tivra = 0;
  in >> read.key >> read.position >> read.octave >> komal >> tivra;
  // Any non-zero flag counts as set, although saving writes only 0 or 1.
  read.komal = komal != 0;
  read.tivra = tivra != 0;
  fields_ = read;
}
