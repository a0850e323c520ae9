/*
 * Opens a server connection chosen by driver type. Only POSTGRESQL is recognised: it is built from
 * the CONNECTION, USER NAME and PASSWORD parameters and a lock timeout taken from BUSY TIMEOUT.
 * Any other type is reported as engNotSupported.
 */
#include "platform/db/database.h"
#include "platform/db/engine/engineerror.h"
#include "platform/db/engine/pgconnection.h"
#include "platform/rtl/sysutils.h"

std::unique_ptr<TEngineConnection> OpenServerConnection(const std::string& Type,
                                                        const TEngineParams& Params) {
  if (SameText(Type, "POSTGRESQL")) {
    int32_t LockTimeout = TPgConnection::DefaultLockTimeoutMs;
    // A missing or non-numeric BUSY TIMEOUT keeps the driver's default lock timeout.
    if (!TryStrToInt(EngineParam(Params, "BUSY TIMEOUT"), LockTimeout))
      LockTimeout = TPgConnection::DefaultLockTimeoutMs;
    return std::make_unique<TPgConnection>(EngineParam(Params, "CONNECTION"),
                                           EngineParam(Params, "USER NAME"), EngineParam(Params, "PASSWORD"),
                                           LockTimeout);
  }
  EngineError(engNotSupported, "Driver " + Type);
}
