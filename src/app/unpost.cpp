#include "unpost.h"
