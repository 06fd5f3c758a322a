#include "froute.h"
