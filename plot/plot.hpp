// The pictures: screen mapping, the scene and the display modes.
#pragma once

#include "plot/mapping.hpp"
#include "plot/modes.hpp"
#include "plot/scene.hpp"
