// Fixed block sizes for Eigen's matrix products.
#ifndef ORVANITE_ARM_TRASH_DETECT__TRASH_POSE_ESTIMATE__EIGEN_BLOCK_SIZES_HPP_
#define ORVANITE_ARM_TRASH_DETECT__TRASH_POSE_ESTIMATE__EIGEN_BLOCK_SIZES_HPP_

#include <cstddef>

namespace orvanite
{
// The cache sizes, bytes, from which Eigen sizes the blocks of a large matrix product.
constexpr std::ptrdiff_t kEigenL1Bytes = 32 * 1024;
constexpr std::ptrdiff_t kEigenL2Bytes = 1024 * 1024;
constexpr std::ptrdiff_t kEigenL3Bytes = 32 * 1024 * 1024;

// Eigen reads the processor's cache sizes at run time and splits a large product into blocks of
// them; the blocks decide the order in which each entry's sum is taken. pcl::PCA's covariance
// is such a product over every point of an item, so without fixed sizes the last bits of the
// measured sizes (obb_size) would depend on the processor the node runs on. Sets the sizes above
// for the whole process (Eigen keeps one setting per process); the first call does it, later
// calls return at once, so it may be called from any thread.
void FixEigenBlockSizes();
}  // namespace orvanite

#endif  // ORVANITE_ARM_TRASH_DETECT__TRASH_POSE_ESTIMATE__EIGEN_BLOCK_SIZES_HPP_
