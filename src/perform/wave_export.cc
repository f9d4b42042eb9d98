/*
 * Exports in two stages: the playback manager writes a composition as a MIDI file, then a separate
 * converter process renders that file to a wave. Both save methods work out the frame count first
 * and meet in exportComposition, which calls runConverter; a failure at either stage ends the
 * export with false. The frame count serves twice, as the length given to the converter and as the
 * basis of its time limit. The MIDI file has one fixed name, so exports in the same working
 * directory must not overlap.
 */
#include "perform/wave_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <limits>
#include <memory>
#include <string_view>

#include "compose/composition.h"
#include "compose/compositions_mgr.h"
#include "compose/instrument_track.h"
#include "library/names_list.h"
#include "model/fraction.h"
#include "model/rhythmic_sequence.h"
#include "perform/midi_export.h"
#include "perform/playback_mgr.h"
#include "platform/file_system.h"
#include "platform/module_path.h"
#include "platform/native_path.h"
#include "platform/process.h"
#include "platform/rw_cstring.h"
#include "settings/preferences.h"

namespace {

constexpr const char* kMidiFileName = "Default.mid";
constexpr const char* kBankFolder = "DLS";

bool isRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Directories can carry the execute permission too, so the regular file test has to come with it.
bool isExecutableFile(const std::string& path) { return isRegularFile(path) && ::access(path.c_str(), X_OK) == 0; }

// The arrangement a composition's length is measured on.
const TWRhythmicSequence* arrangementOf(const TWComposition* composition) {
  // A null composition comes out as a null arrangement, so callers need to test only the result.
  const TWInstrumentTrack* track = composition != nullptr ? composition->firstPlayableTrack() : nullptr;
  return track != nullptr ? track->arrangement() : nullptr;
}

}  // namespace

TWWaveExporter::TWWaveExporter(TWCompositionsMgr& compositions, TWPreferences& preferences, TWPlaybackMgr& playback)
    : compositions_(compositions), preferences_(preferences), playback_(playback) {}

TWWaveExporter::WaveLength TWWaveExporter::waveLength(const LMFraction& beats, const LMFraction& tempo) {
  // beats × 60 ÷ tempo × 1000 ms, exactly: the numerators and denominators
  // are 32-bit, so the products need more than 64 bits.
  if (beats.numerator() <= 0 || tempo.numerator() <= 0) return {};
  __extension__ typedef __int128 Wide;
  // Multiplies everything before the one division so that nothing is rounded early: 16 beats at
  // 120 give 960000 ÷ 120 = 8000 ms.
  const Wide numerator = Wide(beats.numerator()) * tempo.denominator() * 60000;
  const Wide denominator = Wide(beats.denominator()) * tempo.numerator();
  const Wide ms = numerator / denominator;
  // Caps the milliseconds so that multiplying them by the sample rate below still fits in 64 bits.
  const Wide limit = std::numeric_limits<std::int64_t>::max() / kSampleRate;
  WaveLength length;
  length.milliseconds = static_cast<std::int64_t>(std::min(ms, limit));
  // Counts from the truncated milliseconds: 7 beats at 90 last 4666 ms, which makes 205770 frames.
  length.frames = length.milliseconds * kSampleRate / 1000;
  return length;
}

std::int32_t TWWaveExporter::kilobytes(std::int64_t frames) {
  if (frames <= 0) return 0;
  // 352800 frames, or 8 seconds, come to 1378 KB; the remainder is dropped.
  const std::int64_t kb = frames / 256;  // × 4 bytes ÷ 1024
  return static_cast<std::int32_t>(std::min<std::int64_t>(kb, std::numeric_limits<std::int32_t>::max()));
}

std::int64_t TWWaveExporter::waveFrames(std::int64_t slot) const {
  const TWComposition* composition = compositions_.composition(slot);
  const TWRhythmicSequence* arrangement = arrangementOf(composition);
  if (arrangement == nullptr) return 0;
  return waveLength(arrangement->length(), composition->tempo()).frames;
}

std::int64_t TWWaveExporter::itemWaveFrames() const {
  const TWRhythmicSequence* item = compositions_.currentSequence();
  if (item == nullptr) return 0;
  return waveLength(item->length(), item->tempo()).frames;
}

std::string TWWaveExporter::waveFileName(const std::string& path) {
  // Only the end of the name counts: "take.wav.old" still needs one.
  constexpr std::string_view suffix = ".WAV";
  // The size is tested first, since stepping back four characters in a shorter name would leave
  // the string.
  const bool has = path.size() >= suffix.size() &&
                   std::equal(suffix.begin(), suffix.end(), path.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                              [](char want, char got) { return want == std::toupper(static_cast<unsigned char>(got)); });
  return has ? path : path + ".wav";
}

std::vector<std::string> TWWaveExporter::bankList(const RWCString& soundBanks) {
  std::vector<std::string> names;
  const std::string_view list = soundBanks.view();
  std::size_t from = 0;
  while (from < list.size()) {
    std::size_t at = list.find(kNamesSeparator, from);
    // A last name without a separator runs to the end of the list; the step below then passes the
    // end and stops the loop.
    if (at == std::string_view::npos) at = list.size();
    std::string name(list.substr(from, at - from));
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    from = at + kNamesSeparator.size();
  }
  return names;
}

std::vector<std::string> TWWaveExporter::converterArguments(const std::string& input, const std::string& output,
                                                            const std::string& bankDirectory,
                                                            const std::vector<std::string>& banks,
                                                            std::int64_t frames) {
  // The banks follow "/d" at the very end because their number varies. A negative frame count is
  // passed as 0.
  std::vector<std::string> arguments{"/i", input, "/o", output, "/n", std::to_string(std::max<std::int64_t>(frames, 0)),
                                     "/f", bankDirectory, "/d"};
  arguments.insert(arguments.end(), banks.begin(), banks.end());
  return arguments;
}

std::string TWWaveExporter::workingDirectory() const {
  if (!preferences_.workingDirectory.empty()) return nativePath(preferences_.workingDirectory);
  const std::string here = currentDirectory();
  return here.empty() ? std::string(".") : here;
}

std::string TWWaveExporter::converter() const {
  // A converter set by hand is final: when it is not executable the result is empty, and the usual
  // places are not searched.
  if (!converter_.empty()) return isExecutableFile(converter_) ? converter_ : std::string();
  for (const std::string& directory : {coreModuleDirectory(), workingDirectory()}) {
    if (directory.empty()) continue;
    const std::string path = joinPath(directory, kConverterName);
    if (isExecutableFile(path)) return path;
  }
  return {};
}

std::chrono::milliseconds TWWaveExporter::timeLimit(std::int64_t frames) const {
  // The bound keeps 2 × music × 1000 within 64 bits. For 352800 frames the music part is 16000 ms,
  // so with the default fixed part the limit is 136 seconds.
  const std::int64_t music = std::clamp<std::int64_t>(frames, 0, std::numeric_limits<std::int64_t>::max() / 4000);
  return fixedLimit_ + std::chrono::milliseconds(2 * music * 1000 / kSampleRate);
}

bool TWWaveExporter::runConverter(const std::string& input, const std::string& output,
                                  const std::string& bankDirectory, const std::vector<std::string>& banks,
                                  std::int64_t frames) {
  // Looked up anew for each run, so a converter installed or set since the last export is found.
  const std::string program = converter();
  if (program.empty()) return false;
  const std::string here = workingDirectory();
  // The converter runs in the working directory: a relative name is made
  // absolute against that directory, the one the paths of an export start from.
  std::string target = waveFileName(output);
  if (!target.empty() && target.front() != '/') target = joinPath(here, target);
  const TWProcessOutcome outcome =
      runProcess(program, converterArguments(input, target, bankDirectory, banks, frames), here, timeLimit(frames));
  if (outcome.status == TWProcessOutcome::Status::timedOut) {
    // Killed while writing: what it wrote beside the target goes with it.
    removeFile(target + ".tmp-" + std::to_string(outcome.pid));
    return false;
  }
  // A successful exit alone is not enough; the wave file must be there too.
  return outcome.succeeded() && isRegularFile(target);
}

bool TWWaveExporter::exportComposition(const std::string& path, TWComposition& composition, std::int64_t frames) {
  const std::string here = workingDirectory();
  const std::string midiFile = joinPath(here, kMidiFileName);
  // Both playback settings must be made before the MIDI file is written, and they stay this way
  // after the export.
  playback_.setMidiExport(false);
  playback_.setCompositionPlay(false);
  if (!playback_.writeMidiFile(&composition, midiFile)) return false;
  const std::vector<std::string> banks = bankList(playback_.soundBanks(composition));
  return runConverter(midiFile, nativePath(path), joinPath(here, kBankFolder), banks, frames);
}

bool TWWaveExporter::saveAsWave(std::int32_t flag, const std::string& path) {
  // Stored before any check, so the directory is remembered even when the export then fails.
  preferences_.exportDirectory = RWCollectableString(TWMidiExporter::directoryOf(path));
  const std::int64_t slot = flag == 0 ? 0 : 1;
  TWComposition* composition = compositions_.composition(slot);
  const TWRhythmicSequence* arrangement = arrangementOf(composition);
  if (arrangement == nullptr || !TWMidiExporter::namesAFile(path)) return false;
  try {
    // The duration is counted in tenths of a second: 16 beats at 120 give 9600 ÷ 120 = 80. It is
    // set on the composition itself and stays there after the export.
    composition->setDuration((arrangement->length() * LMFraction(600) / composition->tempo()).integerPart());
  } catch (const LMFractionError&) {
    // When the fraction arithmetic fails, the longest duration is used and the export goes on; the
    // frame count is computed separately.
    composition->setDuration(std::numeric_limits<std::int32_t>::max());
  }
  return exportComposition(path, *composition, waveFrames(slot));
}

bool TWWaveExporter::saveItemAsWave(const std::string& path) {
  preferences_.exportDirectory = RWCollectableString(TWMidiExporter::directoryOf(path));
  TWRhythmicSequence* item = compositions_.currentSequence();
  if (item == nullptr || !TWMidiExporter::namesAFile(path)) return false;
  const std::int64_t frames = itemWaveFrames();
  // The temporary composition is owned here and must outlive the export call, which takes it by
  // reference.
  const std::unique_ptr<TWComposition> composition = TWMidiExporter::itemComposition(compositions_, *item, 1);
  // The performance prepared before, if any, is another composition; this
  // one lives only while its file is written.
  return exportComposition(path, *composition, frames);
}
