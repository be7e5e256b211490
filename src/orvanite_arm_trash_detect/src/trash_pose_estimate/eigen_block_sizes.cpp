/*
 * Sets Eigen's cache sizes once per process from this header's constants, guarded by a
 * function-local once_flag.
 */
#include "trash_pose_estimate/eigen_block_sizes.hpp"

#include <mutex>

#include <Eigen/Core>

namespace orvanite
{
void FixEigenBlockSizes()
{
  static std::once_flag fixed;
  std::call_once(
    fixed, [] { Eigen::setCpuCacheSizes(kEigenL1Bytes, kEigenL2Bytes, kEigenL3Bytes); });
}
}  // namespace orvanite
