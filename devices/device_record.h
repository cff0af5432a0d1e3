// The device record the selection dialogs list. It is the record the connection to the agents
// delivers, so it is defined beside that connection (protocol/) and used from there.
#pragma once

#include "protocol/device_record.h"
