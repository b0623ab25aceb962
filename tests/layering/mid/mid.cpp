#include "mid/mid.h"
#include "mid_internal.h"
#include "mid/inner/inner.h"
#include "low/low.h"
#include <vector>
#include "not_ours.h"
