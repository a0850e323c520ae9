#include "platform/db/database.h"
#include "platform/db/engine/engineerror.h"

std::unique_ptr<TEngineConnection> OpenServerConnection(const std::string& Type, const TEngineParams&) {
  EngineError(engNotSupported, "Driver " + Type);
}
