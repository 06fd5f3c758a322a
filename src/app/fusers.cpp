#include "fusers.h"
