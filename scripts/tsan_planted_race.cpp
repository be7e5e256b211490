// A race of ours on a buffer that OpenCV copies or fills, planted on purpose: the TSan run proves
// with it that scripts/tsan.supp hides no race of ours that passes through OpenCV.
// Usage: tsan_planted_race copy|fill|ordered
//   copy:    one thread writes the buffer with plain stores while another copies it (copyTo)
//   fill:    one thread writes the buffer with plain stores while another fills it (setTo)
//   ordered: the copy only after the writer was joined, so there is nothing to report
// Exit status 2 on a wrong argument; otherwise whatever ThreadSanitizer makes of the run.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>

#include <opencv2/core.hpp>

namespace
{
// Our side of the race: byte by byte, as any loop of ours over an image would.
void WriteWithPlainStores(cv::Mat & image)
{
  for (int row = 0; row < image.rows; ++row) {
    std::uint8_t * data = image.ptr<std::uint8_t>(row);
    for (int column = 0; column < image.cols; ++column) {
      data[column] = static_cast<std::uint8_t>(row + column);
    }
  }
}
}  // namespace

int main(int argc, char ** argv)
{
  const char * mode = argc == 2 ? argv[1] : "";
  const bool copy = std::strcmp(mode, "copy") == 0;
  const bool fill = std::strcmp(mode, "fill") == 0;
  const bool ordered = std::strcmp(mode, "ordered") == 0;
  if (!copy && !fill && !ordered) {
    std::fprintf(stderr, "usage: %s copy|fill|ordered\n", argv[0]);
    return 2;
  }
  cv::Mat image(48, 64, CV_8UC1, cv::Scalar(0));
  cv::Mat copied;
  // Nothing orders the two threads' accesses unless the writer is joined first: TSan reports the
  // race whichever thread runs first.
  std::thread writer([&image] { WriteWithPlainStores(image); });
  if (ordered) {
    writer.join();
  }
  std::thread other([&] {
    if (fill) {
      image.setTo(cv::Scalar(7));
    } else {
      image.copyTo(copied);
    }
  });
  other.join();
  if (writer.joinable()) {
    writer.join();
  }
  return 0;
}
