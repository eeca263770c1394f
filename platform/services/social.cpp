/*
 * Keeps activations in memory and the log; ActivateApp counts even if Initialize never ran.
 */
#include "platform/services/social.h"

#include "platform/services/log.h"

namespace ink {

void LocalSocial::Initialize() {
  initialized_ = true;
  log_.Info("social", "initialised");
}

void LocalSocial::ActivateApp() {
  ++activations_;
  log_.Info("social", "app activation reported");
}

}  // namespace ink
