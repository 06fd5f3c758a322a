#include "fmeds.h"
