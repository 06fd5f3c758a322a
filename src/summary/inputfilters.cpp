#include "inputfilters.h"
