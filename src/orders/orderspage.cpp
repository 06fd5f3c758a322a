#include "orderspage.h"
