/*
 * Gives each new request the user id, service label and async flag that are the queue's defaults
 * at its construction.
 */
#include "qev/toolkit/request.h"

#include "core/request_queue.h"

namespace qev::toolkit::zul {

RequestBase::RequestBase(ServiceType serviceType, RequestType functionType)
    : serviceType_(serviceType), functionType_(functionType) {
  const RequestDefaults defaults = RequestQueue::getInstance().getRequestDefaults();
  userId = defaults.userId;
  serviceLabel = defaults.serviceLabel;
  async = defaults.async;
}

}  // namespace qev::toolkit::zul
