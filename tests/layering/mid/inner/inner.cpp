#include "mid/inner/inner.h"
#include "../mid.h"
