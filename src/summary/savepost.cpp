#include "savepost.h"
