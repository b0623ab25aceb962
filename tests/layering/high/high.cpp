#include "high/high.h"
#include "mid/mid_internal.h"
#include "mid/mid.h"
