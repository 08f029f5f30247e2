// A terrain file that reaches up into the level through a relative path:
// the check must refuse it.
#include "../level/Level.h"
