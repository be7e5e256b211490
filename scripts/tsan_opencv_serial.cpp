// Linked into every executable of the ThreadSanitizer build (scripts/sanitize.sh tsan): OpenCV runs
// its loops on the calling thread instead of its TBB workers. TBB is not instrumented, so TSan
// cannot see how a worker hands its results back to the caller and would report every buffer a
// worker allocates and the caller frees. Run on the caller, each access OpenCV makes to our
// buffers is on one of our threads, where TSan follows every hand-over.
#include <opencv2/core/utility.hpp>

namespace
{
struct OpenCvOnTheCallingThread
{
  OpenCvOnTheCallingThread() { cv::setNumThreads(0); }
} opencv_on_the_calling_thread;
}  // namespace
