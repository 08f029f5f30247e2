// Game code that includes SDL itself: the check must refuse it.
#include <SDL.h>
