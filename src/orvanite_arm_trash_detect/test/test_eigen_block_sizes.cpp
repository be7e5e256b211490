// The estimator's measurements do not depend on the cache sizes of the processor it runs on.
// A binary of its own: Eigen keeps one block-size setting per process, fixed once.
#include <cstddef>
#include <random>

#include <gtest/gtest.h>
#include <Eigen/Core>
#include <pcl/common/pca.h>

#include "support/grab_pose_config_file.hpp"
#include "support/synthetic_clouds.hpp"
#include "trash_pose_estimate/eigen_block_sizes.hpp"
#include "trash_pose_estimate/grab_pose_estimate.hpp"

namespace
{

struct CacheSizes
{
  std::ptrdiff_t l1;
  std::ptrdiff_t l2;
  std::ptrdiff_t l3;
};

CacheSizes EigenCacheSizes()
{
  CacheSizes sizes{};
  Eigen::internal::manage_caching_sizes(Eigen::GetAction, &sizes.l1, &sizes.l2, &sizes.l3);
  return sizes;
}

// An item-sized cloud of 20000 points: its covariance is a product deep enough to be split into
// blocks.
orvanite_test::Cloud::Ptr ScatteredCloud()
{
  std::mt19937 generator(7);
  std::uniform_real_distribution<float> offset(-0.1f, 0.1f);
  std::vector<Eigen::Vector3f> points;
  for (int i = 0; i < 20000; ++i) {
    points.emplace_back(0.4f + offset(generator), offset(generator), -0.15f + offset(generator));
  }
  return orvanite_test::MakeCloud(points);
}

Eigen::Vector3f PcaEigenValues(const orvanite_test::Cloud::Ptr & cloud)
{
  pcl::PCA<pcl::PointXYZ> pca;
  pca.setInputCloud(cloud);
  return pca.getEigenValues();
}

TEST(EigenBlockSizes, TheEstimatorFixesThemWhateverTheProcessorReports)
{
  const auto cloud = ScatteredCloud();
  // A processor with a 48 KiB level-1 cache, as many of today's server processors have, splits
  // the covariance differently from the fixed sizes' 32 KiB, and its last bits change.
  Eigen::setCpuCacheSizes(48 * 1024, 2 * 1024 * 1024, 64 * 1024 * 1024);
  const Eigen::Vector3f on_that_processor = PcaEigenValues(cloud);
  Eigen::setCpuCacheSizes(
    orvanite::kEigenL1Bytes, orvanite::kEigenL2Bytes, orvanite::kEigenL3Bytes);
  const Eigen::Vector3f with_fixed_sizes = PcaEigenValues(cloud);
  ASSERT_NE(on_that_processor, with_fixed_sizes)
    << "the cloud no longer shows that block sizes change a product's last bits";

  Eigen::setCpuCacheSizes(48 * 1024, 2 * 1024 * 1024, 64 * 1024 * 1024);
  orvanite_test::GrabPoseConfigFile config;
  const auto estimate = config.MakeEstimator();
  const CacheSizes sizes = EigenCacheSizes();
  EXPECT_EQ(sizes.l1, orvanite::kEigenL1Bytes);
  EXPECT_EQ(sizes.l2, orvanite::kEigenL2Bytes);
  EXPECT_EQ(sizes.l3, orvanite::kEigenL3Bytes);
  EXPECT_EQ(PcaEigenValues(cloud), with_fixed_sizes);
}

}  // namespace
