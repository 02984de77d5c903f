#include "chat_ia.h"
