#include "platform/db/engine/engineconnection.h"

const std::string& TEngineRowSource::BaseTable() const {
  static const std::string Empty;
  return Empty;
}

const std::vector<std::string>& TEngineRowSource::BaseColumns() const {
  static const std::vector<std::string> Empty;
  return Empty;
}

std::string TEngineConnection::QuoteName(const std::string& Name) const {
  std::string Result = "\"";
  for (char Ch : Name) {
    if (Ch == '"') Result += '"';
    Result += Ch;
  }
  return Result + "\"";
}
