#include "core/ScreenshotManager.h"
