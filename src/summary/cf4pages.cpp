#include "cf4pages.h"
