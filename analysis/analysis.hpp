// The numerical core: the stored real type and the Fourier series of the step function.
#pragma once

#include "analysis/accuracy.hpp"
#include "analysis/harmonics.hpp"
#include "analysis/real.hpp"
#include "analysis/series.hpp"
