// The numerical core: the stored real type and the Fourier series of the step function.
#pragma once

#include "analysis/accuracy.hpp"   // IWYU pragma: export
#include "analysis/harmonics.hpp"  // IWYU pragma: export
#include "analysis/real.hpp"       // IWYU pragma: export
#include "analysis/series.hpp"     // IWYU pragma: export
