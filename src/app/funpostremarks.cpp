#include "funpostremarks.h"
