#include "fprogress.h"
