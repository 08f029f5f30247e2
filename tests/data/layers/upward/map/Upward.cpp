// A terrain file that reaches up into the level: the check must refuse it.
#include "level/Level.h"
