#pragma once
#include "common/result.h"

namespace orvanta::service {

// Opens and at once closes a TCP listener on 127.0.0.1:`port`, so a launch never starts a service that
// could not bind. Fails with the user's text for a taken port or any other socket error.
Status probe_service_port(int port);

}  // namespace orvanta::service
