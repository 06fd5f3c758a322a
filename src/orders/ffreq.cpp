#include "ffreq.h"
