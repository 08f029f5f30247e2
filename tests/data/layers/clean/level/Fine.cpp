// Includes of its own folder and below are fine.
#include "level/Level.h"
#include "map/Map.h"
#include "platform/Window.h"
#include <vector>
#include "../map/MapUtils.h"
#include <utils/Logger.h>
