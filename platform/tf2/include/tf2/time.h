#ifndef TF2__TIME_H_
#define TF2__TIME_H_

#include <chrono>
#include <string>

namespace tf2
{
using Duration = std::chrono::nanoseconds;
using TimePoint = std::chrono::time_point<std::chrono::system_clock, Duration>;
using IDuration = std::chrono::duration<int, std::nano>;

// As a look-up time it means "the latest time all frames of the chain have in common".
static const TimePoint TimePointZero = TimePoint(IDuration::zero());

TimePoint get_now();

// Whole seconds by floor, the fraction rounded to the nearest nanosecond.
Duration durationFromSec(double t_sec);
TimePoint timeFromSec(double t_sec);
double durationToSec(const tf2::Duration & input);
double timeToSec(const TimePoint & timepoint);

// Seconds with six decimals, as used in the buffer's error texts.
std::string displayTimePoint(const TimePoint & stamp);
}  // namespace tf2

#endif  // TF2__TIME_H_
