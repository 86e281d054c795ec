// The pictures: screen mapping, the scene, the display modes and the exploring of the orders.
#pragma once

#include "plot/explore.hpp"
#include "plot/mapping.hpp"
#include "plot/modes.hpp"
#include "plot/scene.hpp"
