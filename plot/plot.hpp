// The pictures: screen mapping, the scene and the display modes.
#pragma once

#include "plot/mapping.hpp"  // IWYU pragma: export
#include "plot/modes.hpp"    // IWYU pragma: export
#include "plot/scene.hpp"    // IWYU pragma: export
