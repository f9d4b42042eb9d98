/*
 * Makes a folder on demand and, when that fails, broadcasts a message naming it and the reason.
 */
#include "platform/working_folder.h"

#include <filesystem>
#include <system_error>

#include "platform/host_messages.h"

namespace {

std::string workingFolderMessage(const std::string& path, const std::string& reason) {
  return "The folder " + path + " cannot be created (" + reason + "); files cannot be saved there.";
}

}  // namespace

bool ensureWorkingFolder(const std::string& path) {
  if (path.empty()) return false;
  std::error_code failed;
  // An existing folder returns here without a message. An error from this look does not count,
  // since create_directories() sets `failed` afresh.
  if (std::filesystem::is_directory(path, failed)) return true;
  std::filesystem::create_directories(path, failed);
  if (!failed && std::filesystem::is_directory(path, failed)) return true;
  // A file where the folder should be need not leave an error code.
  BroadcastCoreMessage(workingFolderMessage(path, failed ? failed.message() : "a file of that name is in the way"));
  return false;
}
