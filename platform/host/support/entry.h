#pragma once

#include "qev/host/faults.h"

#define QEV_HOST_RETURN_IF_FAILED(call)                 \
  do {                                                  \
    if (const int32_t failure = (call); failure != 0) { \
      return failure;                                   \
    }                                                   \
  } while (false)

// The first statement of a stand-in that returns a status: obeys the rules of "qev/host/faults.h".
#define QEV_HOST_ENTER(name) QEV_HOST_RETURN_IF_FAILED(::qev::host::enterCall(name))
#define QEV_HOST_ENTER_RELIABLE(name) \
  QEV_HOST_RETURN_IF_FAILED(::qev::host::enterReliableCall(name))
