#pragma once
// TConversion: how a rich edit's lines read and write the bytes of a stream. The default one
// passes them through unchanged; a descendant may translate a file format on the way. Streaming
// asks it for at most BufSize bytes at a time and stops when it gives none.

#include "platform/classes/object.h"
#include "platform/rtl/streams.h"

class TConversion : public TObject {
  KORCAM_CLASS(TConversion, TObject)

 public:
  TConversion() = default;
  // The bytes read into Buffer (0 at the end).
  virtual int ConvertReadStream(TStream& Stream, char* Buffer, int BufSize);
  // The bytes of Buffer taken.
  virtual int ConvertWriteStream(TStream& Stream, const char* Buffer, int BufSize);
};
