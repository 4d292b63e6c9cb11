// The lowest service that names a header of a service above it.
#include "screen/Screen.hpp"
