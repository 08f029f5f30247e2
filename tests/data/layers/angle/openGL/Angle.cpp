// A GL helper that reaches up into the assets with angle brackets: the check
// must refuse it.
#include <assets/Image.h>
