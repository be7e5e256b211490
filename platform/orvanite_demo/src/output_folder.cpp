#include "output_folder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "arguments.hpp"

namespace orvanite_demo
{

namespace
{
// Kept after the run: removing it would let a third run lock a fresh file while a second still
// holds the old one.
constexpr char kLockFile[] = "orvanite_demo.lock";

std::string LastError() { return std::generic_category().message(errno); }
}  // namespace

OutputFolder::OutputFolder(const std::filesystem::path & folder)
{
  const std::string option = "--output " + folder.string() + ": ";
  std::error_code error;
  if (std::filesystem::exists(folder, error) && !std::filesystem::is_directory(folder, error)) {
    throw UsageError(option + "is a file, not a folder");
  }
  std::filesystem::create_directories(folder, error);
  if (error) {
    throw UsageError(option + "cannot be created: " + error.message());
  }
  // An existing folder may still refuse files (/sys, /proc/self), even to root: the lock file is
  // the first file the run makes there.
  lock_fd_ = open((folder / kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock_fd_ < 0) {
    throw UsageError(option + "cannot be written: " + LastError());
  }
  // A record lock rather than flock(): the kernel names its holder.
  for (;;) {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;  // l_start = l_len = 0: the whole file
    if (fcntl(lock_fd_, F_SETLK, &lock) == 0) {
      return;
    }
    const bool held = errno == EACCES || errno == EAGAIN;
    if (!held || fcntl(lock_fd_, F_GETLK, &lock) != 0) {
      const std::string reason = LastError();
      close(lock_fd_);
      throw UsageError(option + "cannot be locked: " + reason);
    }
    if (lock.l_type != F_UNLCK) {
      close(lock_fd_);
      // A holder in another PID namespace shows as 0.
      const std::string holder =
        lock.l_pid > 0 ? " (process " + std::to_string(lock.l_pid) + ")" : "";
      throw FolderInUse(
        "the output folder " + folder.string() + " is in use by another orvanite_demo run" +
        holder + ": wait for it to end or give this run a folder of its own with --output DIR");
    }
    // The holder ended between the two calls: try again.
  }
}

OutputFolder::~OutputFolder() { close(lock_fd_); }

}  // namespace orvanite_demo
