#include "frfa.h"
