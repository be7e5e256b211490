// The --output folder of one orvanite_demo run: created, checked for writing and owned by the run
// from before anything in it is written until the run ends, so that two runs never rewrite each
// other's configuration overlay or debug files.
#ifndef ORVANITE_DEMO__OUTPUT_FOLDER_HPP_
#define ORVANITE_DEMO__OUTPUT_FOLDER_HPP_

#include <filesystem>
#include <stdexcept>

namespace orvanite_demo
{

// Another run holds the folder; the message names the folder, that run's process and the way out.
class FolderInUse : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

class OutputFolder
{
public:
  // Creates `folder` (and its parents) and locks it through its lock file. Throws UsageError
  // naming --output, the path and the reason when it is a file or cannot be created or written,
  // FolderInUse when another process holds the lock. The lock is advisory: it keeps out other
  // runs of the demo, which all take it.
  explicit OutputFolder(const std::filesystem::path & folder);
  // Releases the lock (the kernel also does when the process ends, however it ends).
  ~OutputFolder();

  OutputFolder(const OutputFolder &) = delete;
  OutputFolder & operator=(const OutputFolder &) = delete;

private:
  int lock_fd_ = -1;
};

}  // namespace orvanite_demo

#endif  // ORVANITE_DEMO__OUTPUT_FOLDER_HPP_
