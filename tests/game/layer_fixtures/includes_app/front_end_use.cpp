#include "app/app_window.h"
