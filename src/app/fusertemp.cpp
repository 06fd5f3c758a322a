#include "fusertemp.h"
