#include "medicinerecord.h"
