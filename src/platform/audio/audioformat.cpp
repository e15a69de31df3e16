#include "platform/audio/audioformat.h"
